// Shared pieces of the game's tests: a temporary folder holding copies of the game's data
// files as the current directory, and a small game state with known stars and candidates.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/testing/work_folder.h"
#include "game/state.h"

namespace game_test {

inline std::string data_source_folder() {
  return std::string(SOURCE_DIR) + "/game/data";
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The current directory while it lives: a fresh folder with the four data files copied in.
class DataFolder : public testing_support::WorkFolder {
 public:
  DataFolder() : WorkFolder("zarno-test") {
    for (const char* name : {"movies.dat", "moviesst.dat", "ACTOR.DAT", "ACTRESS.DAT"}) {
      write_file(file(name), read_file(data_source_folder() + "/" + name));
    }
  }

  void replace(const std::string& name, const std::string& bytes) const {
    write_file(file(name), bytes);
  }
  void remove(const std::string& name) const {
    std::error_code ignored;
    std::filesystem::remove(file(name), ignored);
  }
  std::string contents(const std::string& name) const { return read_file(file(name)); }
  std::string file(const std::string& name) const { return (path() / name).string(); }
};

inline game::Traits traits_of(const std::string& digits) {
  game::Traits traits{};
  for (std::size_t k = 1; k <= 8 && k <= digits.size(); ++k) {
    traits[k] = static_cast<float>(digits[k - 1] - '0');
  }
  return traits;
}

// A record of the performer files: the name padded to 21 characters, then the eight digits.
inline std::string performer_record(const std::string& name, const std::string& digits) {
  std::string record = name;
  record.resize(21, ' ');
  return record + digits;
}

}  // namespace game_test
