// Whole files written and read back byte for byte, for the tests of the file services.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace console::testing_support {

inline void write_file(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
}

inline std::string file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace console::testing_support
