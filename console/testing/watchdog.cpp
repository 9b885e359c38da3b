// The watchdog is forked twice, so that the system, not the test, becomes its parent: what ends
// the test's own children (a test runner that kills the tree at a time limit) passes it by.
// Everything it needs is made before the fork; after it, it runs only calls that are safe
// there, with no allocation.
#include "console/testing/watchdog.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace testing_harness {
namespace {

constexpr char stand_down_word = 'x';
constexpr char process_word = 'p';
constexpr int highest_inherited_descriptor = 1024;

struct Charge {
  std::array<pid_t, Watchdog::max_processes> processes{};
  int count = 0;
  char* const* ending_command = nullptr;  // null-ended, or null for none
};

// Only its own end of the pipe stays, and /dev/null for the ending command: any other copy of
// a watchdog's pipe kept here would keep that one waiting.
void keep_only(int from_test) {
  for (int fd = 0; fd < highest_inherited_descriptor; ++fd) {
    if (fd != from_test)
      ::close(fd);
  }
  for (int fd = 0; fd < 3; ++fd) ::open("/dev/null", O_RDWR);
  for (int signal_number : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE}) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(signal_number, &ignore, nullptr);
  }
}

bool read_whole(int fd, void* into, size_t size) {
  char* at = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t count = ::read(fd, at, size);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return false;
    at += count;
    size -= static_cast<size_t>(count);
  }
  return true;
}

void run(char* const* command) {
  if (command == nullptr)
    return;
  const pid_t child = ::fork();
  if (child == 0) {
    ::execvp(command[0], command);
    ::_exit(127);
  }
  if (child > 0) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

void end_all(const Charge& charge, int signal_number) {
  run(charge.ending_command);
  for (int i = 0; i < charge.count; ++i) ::kill(charge.processes[i], signal_number);
}

[[noreturn]] void keep_watch(int from_test, Charge charge) {
  keep_only(from_test);
  char word = 0;
  while (read_whole(from_test, &word, 1)) {
    pid_t process = 0;
    if (word == stand_down_word)
      ::_exit(0);
    if (word == process_word && read_whole(from_test, &process, sizeof process) &&
        charge.count < Watchdog::max_processes) {
      charge.processes[charge.count++] = process;
    }
  }
  end_all(charge, SIGTERM);
  struct timespec second {
    1, 0
  };
  while (::nanosleep(&second, &second) != 0 && errno == EINTR) {
  }
  end_all(charge, SIGKILL);
  ::_exit(0);
}

}  // namespace

void Watchdog::start(const std::vector<std::string>& ending_command) {
  if (pipe_to_watchdog_ >= 0)
    return;
  std::vector<char*> argv;
  for (const std::string& word : ending_command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  Charge charge;
  charge.ending_command = ending_command.empty() ? nullptr : argv.data();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    return;
  const pid_t first = ::fork();
  if (first == 0) {
    ::setsid();  // away from the terminal's Ctrl-C and from the test's process group
    if (::fork() == 0)
      keep_watch(ends[0], charge);
    ::_exit(0);
  }
  ::close(ends[0]);
  if (first < 0) {
    ::close(ends[1]);
    return;
  }
  while (::waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
  }
  pipe_to_watchdog_ = ends[1];
}

void Watchdog::watch(pid_t process) {
  if (pipe_to_watchdog_ < 0 || process <= 0)
    return;
  char message[1 + sizeof process];
  message[0] = process_word;
  std::memcpy(message + 1, &process, sizeof process);
  [[maybe_unused]] const ssize_t said = ::write(pipe_to_watchdog_, message, sizeof message);
}

void Watchdog::stand_down() {
  if (pipe_to_watchdog_ < 0)
    return;
  [[maybe_unused]] const ssize_t said = ::write(pipe_to_watchdog_, &stand_down_word, 1);
  ::close(pipe_to_watchdog_);
  pipe_to_watchdog_ = -1;
}

Watchdog::~Watchdog() {
  stand_down();
}

}  // namespace testing_harness
