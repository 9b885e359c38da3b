// The command line of an interactive program: --help and --version answer on standard output
// without touching the terminal; anything else is refused with a usage line on standard error.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// A word of the program's own (QSTNR1 --results), answered like --help: on standard output,
// without the terminal, with the status the answer returns.
struct ProgramCommand {
  std::string_view word;  // "--results"
  std::string_view help;  // its line in --help, after the word
  int (*answer)(std::ostream& out, std::ostream& errors);
};

struct ProgramAbout {
  std::string_view name;         // as installed, for usage lines and the version
  std::string_view description;  // the lines --help shows under the usage line
  std::string_view manual;       // the manual page as man takes it: section, then name ("6 zarno")
  std::span<const ProgramCommand> commands = {};
};

inline constexpr int usage_error_status = 2;
// An answer that could not be written out (a full disk, a closed output): said on standard
// error as "NAME: write error: REASON".
inline constexpr int write_failure_status = 1;

// The exit status when the arguments (without the program's own name) are answered here, or
// nothing when the program is to run.
std::optional<int> answer_arguments(const std::vector<std::string>& arguments,
                                    const ProgramAbout& about, std::ostream& out,
                                    std::ostream& errors);

// The same for main's arguments, on standard output and standard error.
std::optional<int> answer_command_line(int argc, char** argv, const ProgramAbout& about);

}  // namespace console
