// The table of programs (programs.txt at the root of the source tree), for the tests that go
// over every program: one entry a program, in the table's order.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramEntry {
  std::string program;
  std::string folder;
  std::string section;                // games or utils
  std::optional<std::string> manual;  // the section of its manual page
  bool desktop = false;               // a menu entry starts it
  std::optional<std::string> page;    // the title of its page in the web edition
};

// The table as the source tree holds it; an empty list where it cannot be read.
std::vector<ProgramEntry> program_table();

// The programs of one section (games: the interactive programs over the console).
std::vector<ProgramEntry> programs_of_section(const std::string& section);

}  // namespace testing_support
