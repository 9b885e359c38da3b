// What the fuzz targets share: a scratch folder that is the current folder while they run (the
// parsers read their files from there), whole-file writes, and a check that aborts so that
// libFuzzer, or the replay test, reports the input that broke an invariant.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz {

// Made once per process under the system's temporary folder and left in place of the current
// folder; the files of one input overwrite those of the last.
inline void enter_scratch_folder() {
  static const bool entered = [] {
    std::error_code ignored;
    std::string pattern = (std::filesystem::temp_directory_path(ignored) / "fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0)
      std::abort();
    return true;
  }();
  (void)entered;
}

inline void write_file(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A data file the programs ship, copied into the scratch folder.
inline void copy_shipped(const std::string& source, const std::string& name) {
  std::error_code ignored;
  std::filesystem::copy_file(std::string(SOURCE_DIR) + "/" + source, name,
                             std::filesystem::copy_options::overwrite_existing, ignored);
}

// An invariant of the code under test.
inline void expect(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
  }
}

}  // namespace fuzz
