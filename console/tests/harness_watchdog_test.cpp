// What the terminal harness starts ends with the test that started it, however the test ends:
// a test process interrupted by Ctrl-C or killed at its time limit runs no destructor, yet its
// tmux server, the GNU screen inside it, a terminal window and the program in them all go.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "console/testing/tmux_session.h"
#include "console/testing/work_folder.h"
#include "console/testing/xterm_window.h"

namespace {

using testing_tmux::SessionOptions;
using testing_tmux::TmuxSession;

enum class Terminal { tmux, screen_in_tmux, xterm };

struct Ending {
  const char* what;
  Terminal terminal;
  int signal_number;
};

const Ending endings[] = {
    {"tmux, the test interrupted by Ctrl-C", Terminal::tmux, SIGINT},
    {"tmux, the test killed at its time limit", Terminal::tmux, SIGKILL},
    {"GNU screen in tmux, the test interrupted by Ctrl-C", Terminal::screen_in_tmux, SIGINT},
    {"xterm on its own X server, the test killed", Terminal::xterm, SIGKILL},
};

bool available(Terminal terminal) {
  switch (terminal) {
    case Terminal::tmux:
      return testing_tmux::tmux_available();
    case Terminal::screen_in_tmux:
      return testing_tmux::tmux_available() &&
             std::system("command -v screen >/dev/null 2>&1") == 0;
    case Terminal::xterm:
      return testing_x::x_tools_available();
  }
  return false;
}

bool wait_until(const std::function<bool()>& condition, double seconds) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A process that has ended but not been waited for yet is a zombie: it no longer runs.
bool running(pid_t pid) {
  if (::kill(pid, 0) != 0)
    return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string number, name, state;
  if (!(stat >> number >> name >> state))
    return true;  // no /proc here: kill() has answered
  return state != "Z";
}

pid_t pid_in(const std::string& path) {
  std::ifstream in(path);
  long pid = 0;
  return in >> pid ? static_cast<pid_t>(pid) : 0;
}

// In the child: the terminal started over a program that writes its pid and then waits ten
// minutes; then the child waits to be ended.
[[noreturn]] void start_and_wait(Terminal terminal, const std::string& folder) {
  const std::string program = "echo $$ > " + folder + "/program.pid.new && mv " + folder +
                              "/program.pid.new " + folder + "/program.pid && exec sleep 600";
  try {
    if (terminal == Terminal::xterm) {
      const testing_x::XtermWindow window(program, {});
      while (true) ::pause();
    }
    SessionOptions options;
    std::vector<std::string> command = {"/bin/sh", "-c", program};
    if (terminal == Terminal::screen_in_tmux) {
      options.env["SCREENDIR"] = folder + "/sockets";
      std::ofstream(folder + "/screenrc") << "startup_message off\nautodetach off\n";
      command.insert(command.begin(), {"screen", "-c", folder + "/screenrc"});
    }
    const TmuxSession session(command, options);
    while (true) ::pause();
  } catch (...) {
  }
  ::_exit(1);
}

TEST(HarnessWatchdog, WhatATestStartedEndsWithTheTestHoweverItEnds) {
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    if (!available(ending.terminal)) {
      std::cout << "not installed, left out: " << ending.what << "\n";
      continue;
    }
    const testing_support::WorkFolder folder("watchdog");
    ASSERT_EQ(::mkdir((folder.path() / "sockets").c_str(), 0700), 0);
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0)
      start_and_wait(ending.terminal, folder.path().string());
    const std::string pid_file = (folder.path() / "program.pid").string();
    const bool started = wait_until([&] { return pid_in(pid_file) > 0; }, 60);
    ::kill(test, ending.signal_number);
    ::waitpid(test, nullptr, 0);
    ASSERT_TRUE(started) << "the program in the terminal did not start";
    const pid_t program = pid_in(pid_file);
    EXPECT_TRUE(wait_until([&] { return !running(program); }, 10))
        << "the program in the terminal still runs after its test ended";
    if (running(program))
      ::kill(program, SIGKILL);
  }
}

}  // namespace
