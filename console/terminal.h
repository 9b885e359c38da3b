// Running a program on the real terminal: sets the terminal up, installs the terminal host,
// runs the program and restores the terminal on every way out (a normal end, a failure,
// Ctrl-C, SIGTERM, SIGHUP).
#pragma once

#include <functional>

namespace console {

// argv0 is the program's own path as started (used to find the programs it starts). Returns the
// process's exit status; a program that ends through start_program never returns here.
int run_on_terminal(const char* argv0, const std::function<void()>& program);

}  // namespace console
