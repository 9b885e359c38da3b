// The console services on top of the installed host: screen output into the screen model, keys,
// line input, the clock and timed waits, program start and the failure path. The printer is a
// service of its own (printer_spooler.cpp on the terminal).
#include "console/console.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "console/host.h"
#include "console/screen.h"
#include "console/service_state.h"

namespace console {
namespace {

// Serves a process that installed no host: no display, no keys, the real clock.
class DetachedHost final : public Host {
 public:
  void present(const Screen&) override {}
  std::optional<std::string> take_key(KeyWait wait) override {
    if (wait == KeyWait::forever)
      end(1, Failure{"read", "keyboard", "no console is attached"});
    if (wait == KeyWait::brief)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::nullopt;
  }
  void drop_typed_ahead() override {}
  double monotonic_seconds() override {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
  }
  void sleep_until(double deadline, WaitPrecision /*precision*/) override {
    const double left = deadline - monotonic_seconds();
    if (left > 0)
      std::this_thread::sleep_for(
          std::chrono::duration<double>(std::min(left, longest_wait_seconds)));
  }
  LocalTime local_time() override {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return LocalTime{parts.tm_year + 1900,
                     parts.tm_mon + 1,
                     parts.tm_mday,
                     parts.tm_hour,
                     parts.tm_min,
                     parts.tm_sec,
                     0.0};
  }
  [[noreturn]] void end(int status, const std::optional<Failure>& failure) override {
    if (failure)
      std::fprintf(stderr, "%s\n", failure_message(*failure).c_str());
    std::exit(status);
  }
  StartFailure start(const std::string&, Program, const Screen&,
                     const std::vector<ChainValue>&) override {
    return StartFailure{true, "no console is attached"};
  }
};

struct TrapState {
  bool failed = false;
  Failure failure;
};

// What the services hold between calls; one set per process.
struct Services {
  Host* host = nullptr;
  Screen screen;
  std::vector<ChainValue> received;
  int trap_depth = 0;  // traps alive
  TrapState trap;
};

Services& services() {
  static Services state;
  return state;
}

Screen& screen() {
  return services().screen;
}

// Ends the program; whatever is still open is let go first, since nothing can be reported after.
[[noreturn]] void end_program(int status, const std::optional<Failure>& failure) {
  detail::discard_print_job();
  detail::discard_open_files();
  current_host().end(status, failure);
  std::abort();  // a host's end never returns; the compiler cannot see that through the call
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Host and hand-over

Host& current_host() {
  static DetachedHost detached;
  Host* host = services().host;
  return host ? *host : detached;
}

void install_host(Host* host) {
  services().host = host;
}

Screen& current_screen() {
  return screen();
}

void adopt_handover(const Screen& handed_screen, std::vector<ChainValue> chain) {
  services().screen = handed_screen;
  services().received = std::move(chain);
}

const std::vector<ChainValue>& received_chain() {
  return services().received;
}

// ---------------------------------------------------------------------------------------------
// Screen

void set_width(int columns) {
  screen().set_width(columns);
}
int screen_width() {
  return screen().width();
}
void require_width(int columns) {
  if (screen().width() != columns)
    screen().set_width(columns);
}
void hide_key_labels() {}

void set_colour(int fg) {
  screen().set_foreground(fg);
}
void set_colour(int fg, int bg) {
  screen().set_foreground(fg);
  screen().set_background(bg);
}
void set_colour(int fg, int bg, int border) {
  set_colour(fg, bg);
  screen().set_border(border);
}
void clear_screen() {
  screen().clear();
}

void locate(int row, int col) {
  screen().locate(row, col);
}
void locate_col(int col) {
  screen().locate_col(col);
}
int cursor_row() {
  return screen().row();
}
int cursor_col() {
  return screen().col();
}
void hide_cursor() {
  screen().set_cursor_visible(false);
}
void show_cursor() {
  screen().set_cursor_visible(true);
}

void print_text(std::string_view text) {
  screen().print_text(text);
}
void print_line(std::string_view text) {
  screen().print_text(text);
  screen().end_line();
}
void tab_to(int col) {
  screen().tab_to(col);
}
void print_number(float value) {
  print_text(number_text(value) + " ");
}

void flush_screen() {
  current_host().present(screen());
}

// ---------------------------------------------------------------------------------------------
// Keyboard

std::string read_key() {
  flush_screen();
  for (;;) {
    const auto key = current_host().take_key(KeyWait::forever);
    if (key && !key->empty())
      return *key;
  }
}

std::string poll_key() {
  flush_screen();
  const auto key = current_host().take_key(KeyWait::brief);
  return key ? *key : std::string();
}

void flush_keys() {
  current_host().drop_typed_ahead();
}

namespace {

constexpr std::size_t longest_line = 255;

bool is_backspace(const std::string& key) {
  return key == "\b" || key == "\x7f";
}
// A printable ASCII character or one of the PC's characters beyond it (an accented letter typed
// on a UTF-8 terminal arrives as its PC byte).
bool is_typed_character(const std::string& key) {
  const auto ch = static_cast<unsigned char>(key.empty() ? 0 : key[0]);
  return key.size() == 1 && ((ch >= ' ' && ch <= '~') || ch >= 0x80);
}

struct Position {
  int row;
  int col;
};

// The row the next printed character lands on (the next one after a row exactly filled).
int next_character_row(const Screen& shown) {
  return shown.col() > shown.width() ? shown.row() + 1 : shown.row();
}

}  // namespace

std::string read_line(std::string_view prompt) {
  // The cursor stands where the next character goes while the line is typed, whatever the
  // program shows at its other waits.
  const bool cursor_was_visible = screen().cursor_visible();
  screen().set_cursor_visible(true);
  print_text(prompt);
  std::string text;
  std::vector<Position> echoed;  // where each typed character stands, for Backspace
  const int first_row = next_character_row(screen());
  for (;;) {
    const std::string key = read_key();
    if (key == "\r")
      break;
    Screen& shown = screen();
    if (is_backspace(key)) {
      if (text.empty())
        continue;
      const Position last = echoed.back();
      text.pop_back();
      echoed.pop_back();
      shown.set_position(last.row, last.col);
      shown.print_text(" ");
      shown.set_position(last.row, last.col);
    } else if (is_typed_character(key) && text.size() < longest_line) {
      // Typing never makes the screen scroll, neither now nor at Enter: that would move what
      // the program shows above the answer. A line that starts on the bottom row may fill it.
      const int landing_row = next_character_row(shown);
      if (landing_row > Screen::rows || (landing_row == Screen::rows && landing_row != first_row))
        continue;
      shown.print_text(key);
      text += key;
      echoed.push_back(Position{shown.row(), shown.col() - 1});
    }
  }
  screen().end_line();
  screen().set_cursor_visible(cursor_was_visible);
  return text;
}

// ---------------------------------------------------------------------------------------------
// Clock and timed waits

namespace {

double seconds_since_midnight(const LocalTime& time) {
  return time.hours * 3600.0 + time.minutes * 60.0 + time.seconds + time.fraction;
}

std::string two_digits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

void wait_after_flush(double seconds, WaitPrecision precision) {
  flush_screen();
  Host& host = current_host();
  const double start = host.monotonic_seconds();
  if (seconds > 0)  // false for NaN too
    host.sleep_until(start + std::min(seconds, longest_wait_seconds), precision);
}

}  // namespace

float clock_seconds() {
  return static_cast<float>(seconds_since_midnight(current_host().local_time()));
}

TimeOfDay time_of_day() {
  const LocalTime now = current_host().local_time();
  return TimeOfDay{now.hours, now.minutes, now.seconds};
}

std::string today_date() {
  const LocalTime now = current_host().local_time();
  char year[16];
  std::snprintf(year, sizeof year, "%04d", now.year);
  return two_digits(now.month) + "-" + two_digits(now.day) + "-" + year;
}

void busy_wait(float iterations) {
  const float whole = floor(iterations);
  wait_after_flush(whole >= 1 ? static_cast<double>(whole) / iterations_per_second : 0.0,
                   WaitPrecision::ordinary);
}

void wait_seconds(double seconds) {
  wait_after_flush(seconds, WaitPrecision::exact);
}

// ---------------------------------------------------------------------------------------------
// Program start

void start_program(std::string_view name, const std::vector<ChainValue>& chain) {
  end_print_job();
  close_all();
  const std::string program(name);
  // The programs the system leaves to lie outside it; without them, leaving is the end.
  const bool outside = program == "return" || program == "preview";
  const Host::StartFailure failure = current_host().start(
      program, outside ? Host::Program::outside : Host::Program::ours, screen(), chain);
  if (failure.not_found && outside) {
    end_program(0, std::nullopt);
  }
  if (failure.not_found)
    detail::report_failure(Failure{"start", program, "no such program", FailureKind::not_there});
  else
    detail::report_failure(Failure{"start", program, failure.reason});
}

// ---------------------------------------------------------------------------------------------
// Failures

namespace {

// A longer part (a file name, or a reason quoting a damaged item) is cut here.
constexpr std::size_t longest_message_part = 200;

// A file name or a reason may carry text from a file or a setting: escape sequences in it
// would act on the terminal and arbitrary bytes could run on for kilobytes. Control bytes and
// bytes beyond ASCII are written as \xHH, and the part is cut to a length one line can carry.
std::string printable_part(std::string_view text) {
  static constexpr char hex_digits[] = "0123456789abcdef";
  std::string shown;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    std::string piece(1, ch);
    if (byte < 0x20 || byte >= 0x7f)
      piece = std::string("\\x") + hex_digits[byte >> 4] + hex_digits[byte & 0xf];
    if (shown.size() + piece.size() > longest_message_part)
      return shown + "...";
    shown += piece;
  }
  return shown;
}

}  // namespace

std::string failure_message(const Failure& failure) {
  std::string message = printable_part(failure.operation);
  if (!failure.file.empty())
    message += " " + printable_part(failure.file);
  return message + ": " + (failure.reason.empty() ? "failed" : printable_part(failure.reason));
}

void end_with_failure(const Failure& failure) {
  end_program(1, failure);
}

void detail::report_failure(const Failure& failure) {
  Services& state = services();
  if (state.trap_depth == 0)
    end_program(1, failure);
  if (!state.trap.failed)
    state.trap = TrapState{true, failure};
}

// Traps do not nest: an inner trap shares the outer one's record, and the record is cleared only
// when the outermost trap is armed.
FailureTrap::FailureTrap() {
  Services& state = services();
  if (state.trap_depth++ == 0)
    state.trap = TrapState{};
}

FailureTrap::~FailureTrap() {
  Services& state = services();
  if (state.trap_depth > 0)
    --state.trap_depth;
}

bool FailureTrap::failed() const {
  return services().trap.failed;
}

const Failure& FailureTrap::failure() const {
  return services().trap.failure;
}

void FailureTrap::clear() {
  services().trap = TrapState{};
}

// ---------------------------------------------------------------------------------------------

void detail::reset_services() {
  discard_print_job();
  discard_open_files();
  Services& state = services();
  state.screen = Screen();
  state.received.clear();
  state.trap_depth = 0;
  state.trap = TrapState{};
  seed_random(0);
}

}  // namespace console
