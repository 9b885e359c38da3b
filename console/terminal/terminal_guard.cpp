// Terminal restoration on every way out. The signal handlers use only async-signal-safe calls:
// tcsetattr with settings saved beforehand, write() of sequences computed beforehand, _exit,
// sigaction and raise.
#include "console/terminal/terminal_guard.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "console/ending_signals.h"

namespace console {
namespace {

constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int handled_signals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP,
                                   SIGSEGV, SIGBUS,  SIGFPE, SIGILL,  SIGABRT};
constexpr std::size_t sequence_capacity = 256;
constexpr std::size_t closing_capacity = 4096;
// A crash from a stack overflow has no stack left to run its handler on.
constexpr std::size_t crash_stack_size = 64 * 1024;

// Everything the handlers read is set before they are installed or while the terminal is in a
// state where either value would do.
struct GuardState {
  int tty_fd = STDIN_FILENO;
  termios shell_modes{};
  bool have_shell_modes = false;
  termios program_modes{};
  bool have_program_modes = false;
  std::array<char, sequence_capacity> leave{};
  volatile sig_atomic_t leave_length = 0;
  std::array<char, sequence_capacity> enter{};
  volatile sig_atomic_t enter_length = 0;
  std::array<char, closing_capacity> closing_out{};
  volatile sig_atomic_t closing_out_length = 0;
  std::array<char, closing_capacity> closing_errors{};
  volatile sig_atomic_t closing_errors_length = 0;
  int resize_read = -1;
  int resize_write = -1;
  bool armed = false;
  struct sigaction previous[std::size(handled_signals)]{};
  bool own_crash_stack = false;
  stack_t previous_crash_stack{};
};

alignas(16) char crash_stack[crash_stack_size];

GuardState state;

void write_all(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, text, length);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void put_shell_modes_back() {
  if (state.have_shell_modes) {
    tcsetattr(state.tty_fd, TCSANOW, &state.shell_modes);
  }
}

void write_leave_sequence() {
  write_all(STDOUT_FILENO, state.leave.data(), static_cast<std::size_t>(state.leave_length));
}

void write_closing_words() {
  write_all(STDOUT_FILENO, state.closing_out.data(),
            static_cast<std::size_t>(state.closing_out_length));
  write_all(STDERR_FILENO, state.closing_errors.data(),
            static_cast<std::size_t>(state.closing_errors_length));
}

extern "C" void on_ending_signal(int signal_number) {
  put_shell_modes_back();
  write_leave_sequence();
  write_closing_words();
  _exit(128 + signal_number);
}

void take_default_action(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
}

// A crash: the terminal back as the shell had it, then the signal's default course (a core dump
// where enabled, the status of a death by that signal). A fault returns to the faulting
// instruction and a raised signal is pending until the handler returns; either way the default
// action then ends the process.
extern "C" void on_crash(int signal_number) {
  put_shell_modes_back();
  write_leave_sequence();
  write_closing_words();
  take_default_action(signal_number);
  raise(signal_number);
}

extern "C" void on_resize(int) {
  const int saved_errno = errno;
  if (state.resize_write >= 0) {
    const char byte = 'r';
    [[maybe_unused]] const ssize_t ignored = write(state.resize_write, &byte, 1);
  }
  errno = saved_errno;
}

void install(int signal_number, void (*handler)(int), int flags);

// Ctrl-Z: the shell gets its terminal back while we are stopped, and the screen is drawn anew
// when we continue.
extern "C" void on_suspend(int) {
  const int saved_errno = errno;
  put_shell_modes_back();
  write_leave_sequence();
  take_default_action(SIGTSTP);
  sigset_t suspend_only;
  sigemptyset(&suspend_only);
  sigaddset(&suspend_only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &suspend_only, nullptr);
  raise(SIGTSTP);
  // Continued.
  install(SIGTSTP, on_suspend, SA_RESTART);
  if (state.have_program_modes) {
    tcsetattr(state.tty_fd, TCSANOW, &state.program_modes);
  }
  write_all(STDOUT_FILENO, state.enter.data(), static_cast<std::size_t>(state.enter_length));
  on_resize(SIGCONT);
  errno = saved_errno;
}

void install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

void copy_sequence(const std::string& text, std::array<char, sequence_capacity>& into,
                   volatile sig_atomic_t& length) {
  length = 0;  // the handlers write nothing while the text changes
  const std::size_t size = std::min(text.size(), into.size());
  std::memcpy(into.data(), text.data(), size);
  length = static_cast<sig_atomic_t>(size);
}

// Lines of text cut to the capacity by leaving out whole lines from the front.
template <std::size_t capacity>
void copy_last_lines(const std::string& text, std::array<char, capacity>& into,
                     volatile sig_atomic_t& length) {
  std::size_t from = 0;
  if (text.size() > capacity) {
    from = text.find('\n', text.size() - capacity - 1);
    from = from == std::string::npos ? text.size() : from + 1;
  }
  length = 0;  // the handlers write nothing while the text changes
  std::memcpy(into.data(), text.data() + from, text.size() - from);
  length = static_cast<sig_atomic_t>(text.size() - from);
}

void use_crash_stack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0)
    return;  // one is in place already (a sanitizer's, say), and it will do
  stack_t ours{};
  ours.ss_sp = crash_stack;
  ours.ss_size = sizeof crash_stack;
  if (sigaltstack(&ours, &state.previous_crash_stack) == 0)
    state.own_crash_stack = true;
}

void stop_using_crash_stack() {
  if (state.own_crash_stack)
    sigaltstack(&state.previous_crash_stack, nullptr);
  state.own_crash_stack = false;
}

void open_resize_pipe() {
  int fds[2];
  if (pipe(fds) != 0)
    return;
  for (int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  state.resize_read = fds[0];
  state.resize_write = fds[1];
}

void close_resize_pipe() {
  for (int* fd : {&state.resize_read, &state.resize_write}) {
    if (*fd >= 0)
      ::close(*fd);
    *fd = -1;
  }
}

}  // namespace

TerminalGuard::TerminalGuard() {
  state.tty_fd = isatty(STDIN_FILENO) ? STDIN_FILENO : STDOUT_FILENO;
  state.have_shell_modes = tcgetattr(state.tty_fd, &state.shell_modes) == 0;
  state.have_program_modes = false;
  state.leave_length = 0;
  state.enter_length = 0;
  state.closing_out_length = 0;
  state.closing_errors_length = 0;
  open_resize_pipe();
  for (std::size_t i = 0; i < std::size(handled_signals); ++i) {
    sigaction(handled_signals[i], nullptr, &state.previous[i]);
  }
  for (int signal_number : ending_signals) {
    install(signal_number, on_ending_signal, 0);
  }
  install(SIGWINCH, on_resize, SA_RESTART);
  install(SIGTSTP, on_suspend, SA_RESTART);
  use_crash_stack();
  for (int signal_number : crash_signals) {
    install(signal_number, on_crash, SA_ONSTACK);
  }
  state.armed = true;
}

TerminalGuard::~TerminalGuard() {
  restore(LeaveSequence::write);
}

void TerminalGuard::set_sequences(const std::string& leave, const std::string& enter) {
  copy_sequence(leave, state.leave, state.leave_length);
  copy_sequence(enter, state.enter, state.enter_length);
}

void TerminalGuard::set_closing_words(const std::string& out, const std::string& errors) {
  copy_last_lines(out, state.closing_out, state.closing_out_length);
  copy_last_lines(errors, state.closing_errors, state.closing_errors_length);
}

void TerminalGuard::save_program_modes() {
  state.have_program_modes = tcgetattr(state.tty_fd, &state.program_modes) == 0;
}

void TerminalGuard::to_shell_modes() {
  put_shell_modes_back();
}

void TerminalGuard::to_program_modes() {
  if (state.have_program_modes) {
    tcsetattr(state.tty_fd, TCSANOW, &state.program_modes);
  }
}

void TerminalGuard::restore(LeaveSequence leave) {
  if (!state.armed)
    return;
  put_shell_modes_back();
  if (leave == LeaveSequence::write)
    write_leave_sequence();
  for (std::size_t i = 0; i < std::size(handled_signals); ++i) {
    sigaction(handled_signals[i], &state.previous[i], nullptr);
  }
  stop_using_crash_stack();
  close_resize_pipe();
  state.armed = false;
}

int TerminalGuard::resize_fd() const {
  return state.resize_read;
}

bool TerminalGuard::take_resize() {
  if (state.resize_read < 0)
    return false;
  bool resized = false;
  char buffer[64];
  while (read(state.resize_read, buffer, sizeof buffer) > 0) {
    resized = true;
  }
  return resized;
}

}  // namespace console
