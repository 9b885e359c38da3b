// Runs a program in a tmux pane for the end-to-end tests and, once it has ended, records what
// the pane cannot tell afterwards: the terminal's settings (`stty -a`) and the exit status.
//
//   pane_wrapper REPORT_FOLDER PROGRAM [ARGUMENTS...]
//
// Writes REPORT_FOLDER/stty-before before the program starts, REPORT_FOLDER/stty, then the pane's
// title that says the program has ended (see pane_wrapper.h) and then REPORT_FOLDER/status (the
// program's status, 128 + the signal's number when a signal ended it), and stays until SIGHUP or
// SIGTERM, so that the pane
// keeps the terminal's state as the program left it (tmux resets some of it in a dead pane).
// SIGTERM and SIGHUP sent while the program runs are passed on to it; Ctrl-C reaches the
// program straight from the terminal. After 15 minutes the wrapper ends, and the program with it,
// so that a test that died leaves no tmux server behind.
#include "console/testing/pane_wrapper.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

pid_t program_pid = -1;

// A test that dies without ending its session leaves nothing running for longer than this.
constexpr unsigned lifetime_seconds = 15 * 60;

extern "C" void on_lifetime_over(int) {
  if (program_pid > 0)
    kill(program_pid, SIGKILL);
  _exit(124);
}

extern "C" void pass_on(int signal_number) {
  if (program_pid > 0)
    kill(program_pid, signal_number);
}

void set_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

int status_of(int wait_status) {
  if (WIFEXITED(wait_status))
    return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status))
    return 128 + WTERMSIG(wait_status);
  return 255;
}

int wait_for(pid_t pid) {
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR)
      return 255;
  }
  return status_of(wait_status);
}

void record_terminal_settings(const std::string& file) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0)
      dup2(out, STDOUT_FILENO);
    execlp("stty", "stty", "-a", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0)
    wait_for(pid);
}

// Whole or not at all: the harness takes the file's presence as the program's end.
void write_file(const std::string& file, const std::string& text) {
  const std::string part = file + ".part";
  if (std::FILE* out = std::fopen(part.c_str(), "w")) {
    std::fputs(text.c_str(), out);
    std::fclose(out);
    std::rename(part.c_str(), file.c_str());
  }
}

// After everything the program wrote, so that tmux shows the title only once it has read that.
void mark_program_ended() {
  const std::string mark = std::string("\x18\x1b]2;") + testing_tmux::program_ended_title + "\x07";
  std::size_t sent = 0;
  while (sent < mark.size()) {
    const ssize_t count = write(STDOUT_FILENO, mark.data() + sent, mark.size() - sent);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return;
    sent += static_cast<std::size_t>(count);
  }
}

// Until tmux closes the terminal (or a signal ends us); typed keys are read and dropped.
void stay_until_hangup() {
  for (;;) {
    pollfd terminal{STDIN_FILENO, POLLIN, 0};
    if (poll(&terminal, 1, -1) < 0) {
      if (errno == EINTR)
        continue;
      std::exit(0);
    }
    if ((terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
      std::exit(0);
    char bytes[64];
    if (read(STDIN_FILENO, bytes, sizeof bytes) <= 0)
      std::exit(0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pane_wrapper REPORT_FOLDER PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const std::string report = argv[1];
  record_terminal_settings(report + "/stty-before");
  program_pid = fork();
  if (program_pid < 0)
    return 255;
  if (program_pid == 0) {
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(127);
  }
  set_handler(SIGALRM, on_lifetime_over);
  alarm(lifetime_seconds);
  for (int signal_number : {SIGINT, SIGQUIT, SIGTSTP}) set_handler(signal_number, SIG_IGN);
  for (int signal_number : {SIGTERM, SIGHUP}) set_handler(signal_number, pass_on);
  const int status = wait_for(program_pid);
  program_pid = -1;
  for (int signal_number : {SIGTERM, SIGHUP}) set_handler(signal_number, SIG_DFL);
  record_terminal_settings(report + "/stty");
  mark_program_ended();
  write_file(report + "/status", std::to_string(status) + "\n");
  stay_until_hangup();
}
