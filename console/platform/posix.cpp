// The console's host calls with nothing beyond POSIX.1-2008 and curses: for the BSDs, macOS and
// any system without the Linux calls.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/platform.h"

namespace console::platform {

bool open_pipe(int ends[2]) {
  if (pipe(ends) != 0)
    return false;
  for (int end = 0; end < 2; ++end) {
    if (fcntl(ends[end], F_SETFD, FD_CLOEXEC) != 0) {
      const int error = errno;
      ::close(ends[0]);
      ::close(ends[1]);
      errno = error;
      return false;
    }
  }
  return true;
}

void discard_pending_signal(int signal_number) {
  sigset_t pending;
  sigemptyset(&pending);
  if (sigpending(&pending) != 0 || sigismember(&pending, signal_number) != 1)
    return;
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, signal_number);
  int taken = 0;
  sigwait(&signals, &taken);  // returns at once: the signal is pending
}

SleepEnd sleep_until_monotonic(const timespec& deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  timespec remaining{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
  if (remaining.tv_nsec < 0) {
    remaining.tv_nsec += 1000000000L;
    --remaining.tv_sec;
  }
  if (remaining.tv_sec < 0)
    return SleepEnd::deadline_reached;
  return nanosleep(&remaining, nullptr) != 0 && errno == EINTR ? SleepEnd::interrupted
                                                               : SleepEnd::deadline_reached;
}

void size_screen_from_terminal() {
  // Curses prefers LINES and COLUMNS to the terminal's own size: a program never wants a size
  // left behind in the environment.
  unsetenv("LINES");
  unsetenv("COLUMNS");
}

std::string executable_path(const std::string& started_as) {
  return path_started_as(started_as);
}

}  // namespace console::platform
