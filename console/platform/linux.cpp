// The console's host calls on Linux with glibc and ncurses.
#include <curses.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "console/platform.h"

namespace console::platform {

bool open_pipe(int ends[2]) {
  return pipe2(ends, O_CLOEXEC) == 0;
}

void discard_pending_signal(int signal_number) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, signal_number);
  const timespec no_wait{0, 0};
  // The zero timeout makes the call return at once when the signal is not pending, where a plain
  // wait would block.
  sigtimedwait(&signals, nullptr, &no_wait);
}

SleepEnd sleep_until_monotonic(const timespec& deadline) {
  // The deadline is absolute, so a caller can sleep again to the same one after an interruption
  // without drifting. The call returns its error number and leaves errno alone.
  return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR
             ? SleepEnd::interrupted
             : SleepEnd::deadline_reached;
}

void size_screen_from_terminal() {
  use_tioctl(TRUE);
}

std::string executable_path(const std::string& started_as) {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink writes no terminating zero, so the string is built from the returned length.
  if (length > 0)
    return std::string(path, static_cast<std::size_t>(length));
  return path_started_as(started_as);
}

}  // namespace console::platform
