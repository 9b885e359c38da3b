// A fresh temporary folder that a test runs in (the current directory while it lives), removed
// afterwards, with the text files the test writes into it. The survey's tests use it too.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/testing/work_folder.h"

namespace launcher_testing {

class WorkFolder : public testing_support::WorkFolder {
 public:
  explicit WorkFolder(const std::string& prefix = "rdqintro")
      : testing_support::WorkFolder(prefix) {}

  // A text file of these lines, each ended by CR LF.
  void write_lines(const std::string& name, const std::vector<std::string>& lines) const {
    std::ofstream out(path() / name, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }
};

}  // namespace launcher_testing
