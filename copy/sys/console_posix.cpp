// Console services on POSIX: standard output with CR LF line ends, list lines from standard
// input, and single raw keys from the controlling terminal, all held by the run's console;
// and the watch on the signals that end the program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "copy/sys/shown_name.h"
#include "copy/sys/sys.h"

namespace copy::sys {
namespace {

// The state that signal handlers reach, which can only be the process's own: the signal that
// asks the program to end, and the terminal's settings to restore while a key is awaited.
volatile sig_atomic_t pending_signal = 0;
int raw_terminal = -1;
struct termios saved_settings;
volatile sig_atomic_t settings_changed = 0;

void note_signal(int signal_number) {
  pending_signal = signal_number;
}

// 0, or the system's reason why not all could be written.
int write_all(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t count = ::write(descriptor, data, size);
    // A reader that does not read must not keep a signal from ending the program.
    if (count < 0 && errno == EINTR && pending_signal == 0)
      continue;
    if (count <= 0)
      return count < 0 ? errno : EIO;  // nowhere left to report to
    data += count;
    size -= static_cast<std::size_t>(count);
  }
  return 0;
}

constexpr int ctrl_z = 26;
constexpr unsigned char ctrl_c = 3;
constexpr unsigned char escape = 27;

void restore_terminal() {
  if (settings_changed)
    ::tcsetattr(raw_terminal, TCSANOW, &saved_settings);
  settings_changed = 0;
}

void restore_and_reraise(int signal_number) {
  restore_terminal();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

constexpr std::array<int, 4> ending_signals = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};

// The terminal in raw mode while a key is awaited. A signal that was ignored (as under nohup)
// stays ignored; the others restore the terminal before they end the program.
class RawTerminal {
 public:
  explicit RawTerminal(int descriptor) {
    if (::tcgetattr(descriptor, &saved_settings) != 0)
      return;
    engaged_ = true;
    raw_terminal = descriptor;
    catch_ending_signals();
    struct termios raw = saved_settings;
    // No echo, no line editing, and no interrupt: Ctrl-C arrives as the byte 3.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    settings_changed = 1;
    ::tcsetattr(descriptor, TCSANOW, &raw);
  }
  ~RawTerminal() {
    if (!engaged_)
      return;
    restore_terminal();
    for (std::size_t i = 0; i < ending_signals.size(); ++i)
      ::sigaction(ending_signals[i], &earlier_actions_[i], nullptr);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  void catch_ending_signals() {
    struct sigaction restoring {};
    restoring.sa_handler = restore_and_reraise;
    sigemptyset(&restoring.sa_mask);
    for (std::size_t i = 0; i < ending_signals.size(); ++i) {
      ::sigaction(ending_signals[i], nullptr, &earlier_actions_[i]);
      if (earlier_actions_[i].sa_handler != SIG_IGN)
        ::sigaction(ending_signals[i], &restoring, nullptr);
    }
  }

  bool engaged_ = false;
  std::array<struct sigaction, ending_signals.size()> earlier_actions_{};
};

// A byte of the terminal, or -1 when it is closed or fails.
int terminal_byte(int descriptor) {
  unsigned char byte = 0;
  ssize_t count;
  do {
    count = ::read(descriptor, &byte, 1);
  } while (count < 0 && errno == EINTR);
  return count == 1 ? byte : -1;
}

bool more_bytes_follow(int descriptor) {
  struct pollfd ready = {descriptor, POLLIN, 0};
  return ::poll(&ready, 1, 50) == 1 && (ready.revents & POLLIN) != 0;
}

// Reads the rest of a sequence that began with escape: "[" and parameters up to a final
// byte, "O" and one byte, or any one byte (Alt with a key). False when the terminal failed.
bool skip_escape_sequence(int descriptor) {
  int introducer = terminal_byte(descriptor);
  if (introducer == 'O')
    return terminal_byte(descriptor) >= 0;
  if (introducer != '[')
    return introducer >= 0;
  for (;;) {
    int byte = terminal_byte(descriptor);
    if (byte < 0)
      return false;
    if (byte >= 0x40 && byte <= 0x7e)
      return true;
  }
}

// Calls `put` with the pieces of `text`, each line feed as carriage return and line feed.
template <typename Put>
void with_line_ends(std::string_view text, Put put) {
  for (;;) {
    std::size_t line_end = text.find('\n');
    put(text.substr(0, line_end));
    if (line_end == std::string_view::npos)
      break;
    put("\r\n");
    text.remove_prefix(line_end + 1);
  }
}

}  // namespace

Console::~Console() {
  flush_output();
  if (terminal_ >= 0)
    ::close(terminal_);
}

void Console::flush_output() {
  const int error = write_all(STDOUT_FILENO, output_.data(), output_used_);
  if (output_error_ == 0)
    output_error_ = error;
  output_used_ = 0;
}

void Console::put_bytes(std::string_view bytes) {
  while (!bytes.empty()) {
    if (output_used_ == output_.size())
      flush_output();
    std::size_t count = std::min(bytes.size(), output_.size() - output_used_);
    std::memcpy(output_.data() + output_used_, bytes.data(), count);
    output_used_ += count;
    bytes.remove_prefix(count);
  }
}

void Console::write_finished_lines() {
  if (output_is_terminal_ < 0)
    output_is_terminal_ = ::isatty(STDOUT_FILENO) ? 1 : 0;
  if (line_ended_ || output_is_terminal_ == 1)
    flush_output();
  line_ended_ = false;
}

std::string_view Console::shown(std::string_view name) {
  shown_.clear();
  append_shown_name(name, shown_);
  return shown_;
}

void Console::append_piece(std::string_view text) {
  with_line_ends(text, [this](std::string_view piece) { put_bytes(piece); });
  if (text.find('\n') != std::string_view::npos)
    line_ended_ = true;
}

void Console::append_piece(Name name) {
  put_bytes(shown(name.text));
}

void Console::put_text(std::string_view text) {
  append_piece(text);
  write_finished_lines();
}

void Console::put_name(std::string_view name) {
  append_piece(Name{name});
  write_finished_lines();
}

// One byte of standard input, or -1 at its end.
int Console::next_input_byte() {
  if (input_used_ == input_size_) {
    ssize_t count;
    do {
      count = ::read(STDIN_FILENO, input_.data(), input_.size());
    } while (count < 0 && errno == EINTR && pending_signal == 0);
    // A signal ends the list; the program then ends as the signal asks.
    if (count <= 0)
      return -1;
    input_size_ = static_cast<std::size_t>(count);
    input_used_ = 0;
  }
  return static_cast<unsigned char>(input_[input_used_++]);
}

int Console::controlling_terminal() {
  if (terminal_ == -2)
    terminal_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  return terminal_;
}

// The controlling terminal when standard output goes elsewhere, else -1: a prompt written
// only to a file or pipe would leave the user waiting on a silent terminal.
int Console::separate_terminal() {
  if (separate_terminal_ == -2) {
    // A terminal is the controlling terminal of one session only: standard output is that
    // terminal when it is a terminal of this process's session.
    bool same = ::isatty(STDOUT_FILENO) && ::tcgetsid(STDOUT_FILENO) == ::getsid(0);
    separate_terminal_ = same ? -1 : controlling_terminal();
  }
  return separate_terminal_;
}

void Console::put_on_terminal(std::string_view text) {
  int descriptor = separate_terminal();
  if (descriptor < 0)
    return;
  with_line_ends(
      text, [&](std::string_view piece) { write_all(descriptor, piece.data(), piece.size()); });
}

std::optional<std::string> Console::output_failure() {
  flush_output();
  if (output_error_ == 0)
    return std::nullopt;
  return std::string(std::strerror(output_error_));
}

void put_error_line(std::string_view text) {
  std::string line(text);
  line += '\n';
  write_all(STDERR_FILENO, line.data(), line.size());
}

void Console::put_prompt(std::string_view text) {
  put_text(text);
  put_on_terminal(text);
}

void Console::put_prompt_name(std::string_view name) {
  put_name(name);
  put_on_terminal(shown(name));
}

std::string decimal_text(std::uint64_t number) {
  std::array<char, 20> digits{};
  std::size_t start = digits.size();
  do {
    digits[--start] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  return std::string(digits.data() + start, digits.size() - start);
}

std::optional<std::string_view> Console::read_list_line() {
  list_line_.clear();
  bool any_byte_taken = false;
  for (;;) {
    int byte = next_input_byte();
    if (byte < 0 || byte == ctrl_z)
      break;
    any_byte_taken = true;
    if (byte == '\n')
      return list_line_;
    if (byte != '\r')
      list_line_.push_back(static_cast<char>(byte));
  }
  if (!any_byte_taken)
    return std::nullopt;
  return list_line_;
}

void Console::discard_typeahead() {
  int descriptor = controlling_terminal();
  if (descriptor >= 0)
    ::tcflush(descriptor, TCIFLUSH);
}

unsigned char Console::read_raw_key() {
  flush_output();
  int descriptor = controlling_terminal();
  // An unattended run has nobody to change disks: it is taken as Ctrl-C.
  if (descriptor < 0)
    return ctrl_c;
  RawTerminal raw(descriptor);
  for (;;) {
    int byte = terminal_byte(descriptor);
    if (byte < 0)
      return ctrl_c;
    if (byte != escape || !more_bytes_follow(descriptor))
      return static_cast<unsigned char>(byte);
    // Function and cursor keys send escape and more bytes; such keys have no character
    // code and are passed over, as the keyboard service does.
    if (!skip_escape_sequence(descriptor))
      return ctrl_c;
  }
}

void Console::end_by_signal() {
  flush_output();
  sys::end_by_signal();
}

void Console::end_program(int code) {
  flush_output();
  sys::end_program(code);
}

void watch_ending_signals() {
  // A reader that went away must not end the program between a target's creation and its
  // copy; the messages are then simply lost.
  ::signal(SIGPIPE, SIG_IGN);
  struct sigaction noting {};
  noting.sa_handler = note_signal;
  sigemptyset(&noting.sa_mask);
  // No SA_RESTART: a blocked read or write comes back, so that the signal is seen.
  for (int signal_number : ending_signals) {
    struct sigaction earlier {};
    ::sigaction(signal_number, nullptr, &earlier);
    if (earlier.sa_handler != SIG_IGN)
      ::sigaction(signal_number, &noting, nullptr);
  }
}

bool ending_signal_pending() {
  return pending_signal != 0;
}

void end_by_signal() {
  const int signal_number = pending_signal;
  ::signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal_number);
  ::_exit(128 + signal_number);
}

void end_program(int code) {
  if (pending_signal != 0)
    end_by_signal();
  std::exit(code);
}

}  // namespace copy::sys
