// What the harnesses hand a program they start (through tmux or in an xterm): the tests' own
// environment less the variables that would mislead it, and argument lists in the form exec
// takes.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_harness {

// How a harness starts a program: on a terminal of this size and type, in this folder.
struct ProgramOptions {
  int columns = 80;
  int rows = 25;
  std::string working_directory;           // the program's current folder
  std::map<std::string, std::string> env;  // settings for the program (e.g. ZARNO_SEED)
  std::string term = "xterm-256color";
};

// The tests' environment less the dropped variables and less any that `settings` gives, then
// the settings themselves.
std::vector<std::string> environment_without(
    std::initializer_list<std::string_view> dropped,
    const std::map<std::string, std::string>& settings = {});

// Pointers to the texts, ending in a null pointer: argv or envp for exec.
std::vector<char*> pointers_to(std::vector<std::string>& texts);

}  // namespace testing_harness
