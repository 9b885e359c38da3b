// The benchmarks' child process on an 80 x 25 pseudo-terminal of type xterm-256color, whose
// reading side the parent watches.
#pragma once

#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

// Starts `child` in a new process on the terminal and sets `master` to its reading side.
// Returns the child's process id, or -1 (reported) when no pseudo-terminal could be had. The
// child's settings are those of a plain terminal; its status is what `child` returns.
inline pid_t start_on_pseudo_terminal(int& master, const std::function<int()>& child) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    std::perror("forkpty");
    return -1;
  }
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    unsetenv("CONSOLE_HANDOVER");
    std::_Exit(child());
  }
  return pid;
}
