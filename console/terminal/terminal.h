// Running a program on the real terminal: sets the terminal up, installs the terminal host,
// runs the program and restores the terminal on every way out (a normal end, a failure,
// Ctrl-C, SIGTERM, SIGHUP).
#pragma once

#include <functional>

#include "console/command_line.h"

namespace console {

// argv0 is the program's own path as started (used to find the programs it starts). Returns the
// process's exit status; a program that ends through start_program never returns here.
int run_on_terminal(const char* argv0, const std::function<void()>& program);

// A program's main: its command line answered (--help, --version, anything else refused), and
// otherwise the program run on the terminal.
int run_program(int argc, char** argv, const ProgramAbout& about,
                const std::function<void()>& program);

}  // namespace console
