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

// A child on the terminal that also reports to the parent through a pipe of its own.
struct ReportingChild {
  pid_t pid = -1;    // -1 (reported) when it could not be started
  int master = -1;   // the terminal's reading side
  int reports = -1;  // the pipe's reading end
};

// Starts `child` on the terminal with the writing end of the pipe as its argument.
inline ReportingChild start_reporting_child(const std::function<int(int to_parent)>& child) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) {
    std::perror("pipe");
    return {};
  }
  ReportingChild started;
  started.pid = start_on_pseudo_terminal(started.master, [&] {
    ::close(pipe_ends[0]);
    return child(pipe_ends[1]);
  });
  ::close(pipe_ends[1]);
  if (started.pid < 0) {
    ::close(pipe_ends[0]);
    return {};
  }
  started.reports = pipe_ends[0];
  return started;
}
