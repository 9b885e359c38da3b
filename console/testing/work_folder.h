// A fresh folder for a test to work in: made under the system's temporary folder, the current
// directory while it lives; the old current directory comes back and the folder goes, with
// everything in it, at the end. Every program's tests share it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

class WorkFolder {
 public:
  explicit WorkFolder(const std::string& prefix = "work") {
    std::error_code ignored;
    previous_ = std::filesystem::current_path(ignored);
    std::string pattern =
        (std::filesystem::temp_directory_path(ignored) / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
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

  const std::filesystem::path& path() const { return path_; }

  // A text file of these lines, each ended by CR LF, as the programs' own data files are.
  void write_lines(const std::string& name, const std::vector<std::string>& lines) const {
    std::ofstream out(path_ / name, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace testing_support
