// Helpers of the survey tests: a fresh temporary folder that is the current directory while it
// lives, text files written into it, and the shipped data files read or copied from the sources.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/scripted_console.h"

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

class SurveyFolder {
 public:
  SurveyFolder() {
    std::error_code ignored;
    previous_ = std::filesystem::current_path(ignored);
    std::string pattern =
        (std::filesystem::temp_directory_path(ignored) / "qstnr1-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
      std::abort();
    path_ = pattern;
    std::filesystem::current_path(path_, ignored);
  }
  ~SurveyFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  SurveyFolder(const SurveyFolder&) = delete;
  SurveyFolder& operator=(const SurveyFolder&) = delete;

  void write_lines(const std::string& name, const std::vector<std::string>& lines) const {
    std::ofstream out(path_ / name, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  // Both shipped files, under the names the survey opens.
  void copy_shipped_data() const {
    for (const char* name : {"RDQVERB1", "RDQCOPY1"}) {
      write_lines(name, file_lines(shipped_data(name)));
    }
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace survey_testing
