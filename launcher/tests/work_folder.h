// A fresh temporary folder that a test runs in (the current directory while it lives), removed
// afterwards, with the text files the test writes into it. The survey's tests use it too.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace launcher_testing {

class WorkFolder {
 public:
  explicit WorkFolder(const std::string& prefix = "rdqintro") {
    std::error_code ignored;
    previous_ = std::filesystem::current_path(ignored);
    std::string pattern =
        (std::filesystem::temp_directory_path(ignored) / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
      std::abort();
    path_ = pattern;
    std::filesystem::current_path(path_, ignored);
  }
  ~WorkFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  // A text file of these lines, each ended by CR LF.
  void write_lines(const std::string& name, const std::vector<std::string>& lines) const {
    std::ofstream out(path_ / name, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace launcher_testing
