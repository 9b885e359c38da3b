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

// A word of the program's own that stands for one of its settings and takes a value
// (zarno --seed 7 for ZARNO_SEED=7): the value is checked here, and the setting made in the
// program's environment before it runs. Given as "--seed 7" or "--seed=7"; the last one counts.
struct ProgramSetting {
  std::string_view word;        // "--seed"
  std::string_view value_name;  // "N", in the usage line and --help
  std::string_view help;        // its line in --help
  std::string_view setting;     // "ZARNO_SEED"
  bool (*takes)(std::string_view value);
  std::string_view values_taken;  // for a value refused: "a whole number from 0 to 4294967295"
};

struct ProgramAbout {
  std::string_view name;         // as installed, for usage lines and the version
  std::string_view description;  // the lines --help shows under the usage line
  std::string_view manual;       // the manual page as man takes it: section, then name ("6 zarno")
  std::span<const ProgramCommand> commands = {};
  std::span<const ProgramSetting> settings = {};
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
