// What a harness starts outside the test process (a tmux server, Xvfb, a terminal) must end
// when the test ends, however it ends: a test interrupted by Ctrl-C, killed at its time limit
// or crashed runs no destructor. A Watchdog is a process of its own, outside the test's process
// group and not its child, that waits on a pipe from the test; when the pipe closes without
// a word, the test is gone, and it ends what it was given: it runs the ending command and
// sends SIGTERM to the processes, and a second later runs the command again and sends SIGKILL.
// A harness that ends them itself lets its watchdog go first.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_harness {

class Watchdog {
 public:
  Watchdog() = default;
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Starts the watch, before anything it is to end is started, so that no moment is left
  // unwatched; `ending_command` (a program and its arguments, or none) is what ends the lot
  // where no process can be named yet (`tmux -S socket kill-server`). Once only.
  void start(const std::vector<std::string>& ending_command = {});
  // One more process to end; at most max_processes.
  void watch(pid_t process);
  // The owner has ended everything itself: the watchdog goes without touching it.
  void stand_down();

  static constexpr int max_processes = 8;

 private:
  int pipe_to_watchdog_ = -1;
};

}  // namespace testing_harness
