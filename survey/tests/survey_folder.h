// Helpers of the survey tests: a fresh temporary folder that is the current directory while it
// lives, text files written into it, the shipped data files read or copied from the sources, and
// screen rows compared without their trailing spaces.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/scripted/scripted_console.h"
#include "console/testing/work_folder.h"
#include "survey/copy_blocks.h"

namespace survey_testing {

inline std::filesystem::path shipped_data(const std::string& name) {
  return std::filesystem::path(SOURCE_DIR) / "survey" / "data" / name;
}

// The lines of a text file, without their ends (CR LF or LF).
inline std::vector<std::string> file_lines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The shipped copy file's blocks that the flash test reads: its instructions, its twenty items
// and its closing page.
inline std::vector<std::string> shipped_flash_blocks() {
  using survey::copy_blocks::Block;
  using survey::copy_blocks::block_lines;
  const std::vector<std::string> copy = file_lines(shipped_data("RDQCOPY1"));
  const auto first =
      copy.begin() + block_lines(Block::title_page) + block_lines(Block::reader_form);
  return {first, first + block_lines(Block::flash_instructions) + block_lines(Block::flash_items) +
                     block_lines(Block::flash_closing_page)};
}

// The text without its trailing spaces, as a screen row is compared.
inline std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// How a scripted run ended, for failure output.
inline std::string describe(const console::RunOutcome& outcome) {
  switch (outcome.kind) {
    case console::RunOutcome::Kind::returned:
      return "returned";
    case console::RunOutcome::Kind::keys_exhausted:
      return "waiting for a key";
    case console::RunOutcome::Kind::program_started:
      return "started " + outcome.started_program;
    case console::RunOutcome::Kind::ended:
      return outcome.failure ? "ended: " + console::failure_message(*outcome.failure) : "ended";
  }
  return {};
}

// A work folder with the survey's own data files at hand.
class SurveyFolder : public testing_support::WorkFolder {
 public:
  SurveyFolder() : WorkFolder("qstnr1") {}
  // Both shipped files, under the names the survey opens.
  void copy_shipped_data() const {
    for (const char* name : {"RDQVERB1", "RDQCOPY1"}) {
      write_lines(name, file_lines(shipped_data(name)));
    }
  }
};

}  // namespace survey_testing
