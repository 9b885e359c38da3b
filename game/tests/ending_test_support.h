// Small helpers of the tests of the game's last phases: a scratch folder that is the current
// folder while a test runs, whole-file reads and writes, and performer files made to order.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "console/testing/work_folder.h"

namespace ending_tests {

// A fresh folder under the system's temporary folder, made the current one for the test's
// lifetime; the old current folder comes back and the folder goes at the end.
class ScratchFolder : public testing_support::WorkFolder {
 public:
  ScratchFolder() : WorkFolder("zarno-end") {}

  // The names of the files in the folder, sorted.
  std::vector<std::string> file_names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// The lines of a text whose lines end in CR LF (a missing last end is reported as a line
// ending "<no line end>", so layout faults show).
inline std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// One 29-byte performer record: the name padded to 21 characters, then eight trait digits.
inline std::string performer_record(const std::string& name, const std::string& traits) {
  std::string record = name.substr(0, 21);
  record.resize(21, ' ');
  return record + traits;
}

}  // namespace ending_tests
