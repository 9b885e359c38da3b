// A fresh temporary folder that a test works in: the current directory while it lives, removed
// with everything in it afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/testing/work_folder.h"

namespace console::testing_support {

class TempFolder : public ::testing_support::WorkFolder {
 public:
  TempFolder() : WorkFolder("console-test") {}
};

inline void write_file(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
}

inline std::string file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace console::testing_support
