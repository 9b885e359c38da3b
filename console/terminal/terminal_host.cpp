// Drawing the screen model and reading keys on the real terminal. Every present() writes the
// whole model into ncurses' window; ncurses compares it with what the terminal shows and sends
// only the difference.
#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include "console/terminal/terminal_host.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "console/character_set.h"
#include "console/native/printer_spooler.h"
#include "console/platform.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/screen_view.h"
#include "console/terminal/size_notice.h"
#include "console/terminal/terminal_query.h"
#include "console/terminal/terminal_type.h"
#include "console/user_locale.h"

namespace console {
namespace {

// How long poll_key idles for a key. A key or a resize ends the wait at once, so this only sets
// how often a program polling for a key wakes up while nothing happens: at 10 ms the wake-ups
// alone cost about one per cent of a processor.
constexpr int brief_wait_ms = 50;

// How long the rest of a key's sequence is waited for once its first bytes are here. Over a slow
// link the pieces of one sequence come a few milliseconds apart; a lone Escape is taken as
// Escape after this, without a delay anyone notices.
constexpr int rest_of_sequence_ms = 20;

// A terminal on the same machine answers its queries within milliseconds; this leaves room for a
// remote one, and is spent only once, and only by a terminal that answers nothing.
constexpr int answer_time_limit_ms = 300;

// The PC's colour numbers in the order of the terminal's colour numbers.
constexpr short terminal_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Pairs of the sixteen-colour form: 1 + fg * 8 + bg for the cells, then the bright borders.
constexpr int first_bright_border_pair = 1 + 16 * 8;
constexpr int sixteen_colour_pairs_needed = first_bright_border_pair + 8;

short terminal_colour_of(int pc_colour) {
  const short base = terminal_colour[pc_colour & 7];
  return static_cast<short>(pc_colour >= 8 ? base + 8 : base);
}

// In the eight-colour form pair 0 is light grey on black (declared so at start-up), which
// leaves exactly the 64 pairs that such terminals usually have.
int eight_colour_pair(int fg, int bg) {
  return ((fg & 7) ^ 7) * 8 + (bg & 7);
}

// What a cell shows: ASCII as itself, the PC's characters beyond it as their Unicode form where
// the terminal takes UTF-8. Elsewhere, and for control bytes, '?': they could take any number
// of columns.
wchar_t display_character(char ch, CellCharacters characters) {
  const auto byte = static_cast<unsigned char>(ch);
  if (byte >= 0x20 && byte < 0x7f)
    return byte;
  if (ch == mark_row_above || ch == mark_row_below)
    return characters == CellCharacters::unicode ? static_cast<wchar_t>(unicode_of_mark(ch))
                                                 : ascii_of_mark(ch);
  if (byte >= 0x80 && characters == CellCharacters::unicode)
    return static_cast<wchar_t>(unicode_of_pc(byte));
  return L'?';
}

cchar_t cell_of(wchar_t character, chtype attributes) {
  const wchar_t text[2] = {character, L'\0'};
  cchar_t cell{};
  setcchar(&cell, text, static_cast<attr_t>(attributes & ~A_COLOR),
           static_cast<short>(PAIR_NUMBER(static_cast<int>(attributes))), nullptr);
  return cell;
}

// The terminal's own sequences for the function, cursor and editing keys. Only those that start
// with Escape: a key described as a control character (a left arrow sending Backspace, say)
// keeps the meaning the programs know.
TerminalKeys terminal_keys() {
  TerminalKeys keys;
  for (const KeyCapability& known : key_capabilities()) {
    std::string sequence = terminal_capability(known.name);
    if (sequence.size() >= 2 && sequence[0] == '\x1b')
      keys.push_back(TerminalKey{std::move(sequence), std::string(known.key)});
  }
  return keys;
}

chtype cell_attributes(ColourDepth depth, int fg, int bg, bool blink) {
  chtype attributes = blink ? A_BLINK : A_NORMAL;
  switch (depth) {
    case ColourDepth::sixteen:
      return attributes | static_cast<chtype>(COLOR_PAIR(1 + fg * 8 + bg));
    case ColourDepth::eight:
      attributes |= static_cast<chtype>(COLOR_PAIR(eight_colour_pair(fg, bg)));
      return fg >= 8 ? attributes | A_BOLD : attributes;
    case ColourDepth::none:
      if (fg >= 8)
        attributes |= A_BOLD;
      return bg != 0 ? attributes | A_REVERSE : attributes;
  }
  return attributes;
}

chtype border_attributes(ColourDepth depth, int border) {
  if (depth == ColourDepth::sixteen && border >= 8) {
    return static_cast<chtype>(COLOR_PAIR(first_bright_border_pair + border - 8));
  }
  return cell_attributes(depth, 0, border & 7, false);
}

}  // namespace

TerminalHost::TerminalHost(std::string started_as) : started_as_(std::move(started_as)) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    setup_failure_ = "standard input and output must be a terminal";
    return;
  }
  adopt_user_character_type();
  if (std::optional<std::string> refusal = terminal_refusal()) {
    setup_failure_ = std::move(*refusal);
    return;
  }
  guard_.emplace();
  platform::size_screen_from_terminal();  // the window's real size before any LINES or COLUMNS left
                                          // in the environment
  curses_ = newterm(nullptr, stdout, stdin);
  if (curses_ == nullptr) {
    guard_->restore(TerminalGuard::LeaveSequence::not_needed);
    guard_.reset();
    setup_failure_ = "the terminal cannot be set up";
    return;
  }
  active_ = true;
  // A UTF-8 terminal shows the PC's characters and types them; any other is left to ASCII.
  const bool utf8 = user_characters_are_utf8();
  characters_ = utf8 ? CellCharacters::unicode : CellCharacters::ascii_only;
  key_assembly_ =
      KeyAssembly(KeyDecoding{terminal_keys(), utf8 ? Typing::utf8_to_pc_set : Typing::unmapped});
  cbreak();  // keeps ISIG, so Ctrl-C arrives as SIGINT at once
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // keys are read and decoded by us, straight from the terminal
  typeahead(-1);          // and ncurses must neither look at them nor cut an update short
  set_up_colours();
  const char* resize = std::getenv("STUDIO_RESIZE");
  size_request_allowed_ = resize == nullptr || std::string_view(resize) != "off";
  enter_sequence_ = terminal_capability("smcup");
  set_leave_sequence();
  guard_->save_program_modes();
}

std::string TerminalHost::message_line(std::string_view text) const {
  const std::size_t slash = started_as_.rfind('/');
  const std::string name = started_as_.substr(slash == std::string::npos ? 0 : slash + 1);
  return (name.empty() ? std::string() : name + ": ") + std::string(text) + "\n";
}

TerminalHost::~TerminalHost() {
  shut_down();
}

void TerminalHost::set_up_colours() {
  if (!has_colors() || start_color() == ERR)
    return;
  if (COLORS >= 16 && COLOR_PAIRS >= sixteen_colour_pairs_needed) {
    depth_ = ColourDepth::sixteen;
    use_default_colors();
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        init_pair(static_cast<short>(1 + fg * 8 + bg), terminal_colour_of(fg),
                  terminal_colour_of(bg));
      }
    }
    for (int border = 8; border < 16; ++border) {
      init_pair(static_cast<short>(first_bright_border_pair + border - 8), COLOR_BLACK,
                terminal_colour_of(border));
    }
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    depth_ = ColourDepth::eight;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int fg = 0; fg < 8; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        const int pair = eight_colour_pair(fg, bg);
        if (pair != 0) {
          init_pair(static_cast<short>(pair), terminal_colour_of(fg), terminal_colour_of(bg));
        }
      }
    }
  }
}

// What a way out by a signal writes: attributes off, the picture cleared away with the cursor on
// the bottom row (see clear_for_shell), the cursor shown and the alternate screen left. It names
// the bottom row, so it is made again when the size changes.
void TerminalHost::set_leave_sequence() {
  leave_sequence_ = "\x18" + terminal_capability("sgr0") + terminal_capability("clear") +
                    cursor_move_to(LINES - 1, 0) + terminal_capability("cnorm") +
                    terminal_capability("rmcup");
  guard_->set_sequences(wide_.rows != 0 ? wide_leave_sequence() : leave_sequence_, enter_sequence_);
}

// One rule for every way out: the program's picture goes with it. Where the alternate screen is
// real, leaving it takes the picture away and brings back what the shell showed; where there is
// none (TERM=linux, or screen as it is set up by default) the picture is cleared here, so that
// it does not stay behind on one terminal and vanish on another. The shell then goes on at the
// bottom row, where ncurses leaves the cursor.
void TerminalHost::clear_for_shell() {
  vidattr(A_NORMAL);  // the cleared screen takes the colour in force on many terminals
  putp(terminal_capability("clear").c_str());
  mvcur(-1, -1, LINES - 1, 0);
  std::fflush(stdout);  // before a message on standard error, which the clear would wipe
}

void TerminalHost::take_over_display() {
  if (!active_)
    return;
  // ncurses would clear the terminal before its first update; here the terminal already shows
  // the screen, so the first update only writes over it.
  clearok(curscr, FALSE);
  clearok(stdscr, FALSE);
  clearok(newscr, FALSE);
  size_request_allowed_ = false;
}

void TerminalHost::shut_down() {
  if (!active_)
    return;
  active_ = false;
  leave_wide_lines();
  clear_for_shell();
  endwin();
  guard_->restore(TerminalGuard::LeaveSequence::not_needed);
  guard_.reset();
  delscreen(curses_);
  curses_ = nullptr;
}

void TerminalHost::present(const Screen& screen) {
  const bool unchanged = shown_ && *shown_ == screen;
  shown_ = screen;
  if (!active_)
    return;
  if (guard_->take_resize()) {
    redraw_after_resize();
    return;
  }
  // Poll loops present the same screen a hundred times a second; building the whole window
  // for ncurses to compare each time would keep the processor busy while nothing happens.
  if (!unchanged || timed_changed_)
    draw(screen);
}

void TerminalHost::draw(const Screen& screen, WideDrawing wide) {
  timed_changed_ = false;
  const RowsShown shown = rows_shown_.choose(screen, LINES);
  const std::optional<WindowShortfall> too_small = shortfall(screen, shown);
  if (!too_small && wide == WideDrawing::allowed && wide_wanted(screen)) {
    draw_wide(viewed_screen(screen, shown), shown.count());
    return;
  }
  leave_wide_lines();
  // Between the screen and the notice the terminal is cleared whole: what it showed may not be
  // what ncurses believes (a screen taken over from the program that started this one).
  if (too_small.has_value() != showing_notice_)
    clearok(curscr, TRUE);
  set_notice_showing(too_small.has_value());
  if (too_small) {
    ask_for_size(screen.width());
    draw_notice(*too_small);
  } else {
    draw_screen(viewed_screen(screen, shown), shown.count());
  }
}

// What the window lacks for this screen, if anything: the columns of the screen and the fewest
// rows the view shows it in, or, while the screen is timed, every row with something on it.
std::optional<WindowShortfall> TerminalHost::shortfall(const Screen& screen,
                                                       const RowsShown& shown) const {
  if (COLS < screen.width() || LINES < fewest_rows_shown)
    return WindowShortfall{COLS, LINES, screen.width(), fewest_rows_shown};
  if (!screen_timed_ || !shown.marked())
    return std::nullopt;
  int rows_needed = Screen::rows;
  for (int row = 1; row <= Screen::rows; ++row) {
    if (shown.hidden[static_cast<std::size_t>(row)] && row_is_blank(screen, row))
      --rows_needed;
  }
  return WindowShortfall{COLS, LINES, screen.width(), rows_needed,
                         WindowShortfall::Needed::by_timed_screen};
}

void TerminalHost::set_screen_timed(bool timed) {
  if (timed == screen_timed_)
    return;
  screen_timed_ = timed;
  timed_changed_ = true;  // drawn anew at the next present, whole or as the notice
}

// `rows` of the screen are shown: all 25, or the 24 of a view.
void TerminalHost::draw_screen(const Screen& screen, int rows) {
  const int width = screen.width();
  const int top = (LINES - rows) / 2;
  const int left = (COLS - width) / 2;
  const cchar_t margin = cell_of(L' ', border_attributes(depth_, screen.border()));
  std::vector<cchar_t> line(static_cast<std::size_t>(COLS), margin);
  for (int y = 0; y < LINES; ++y) {
    const int row = y - top + 1;
    const bool inside = row >= 1 && row <= rows;
    for (int col = 1; col <= width; ++col) {
      cchar_t& target = line[static_cast<std::size_t>(left + col - 1)];
      if (inside) {
        const Cell& cell = screen.cell(row, col);
        target = cell_of(display_character(cell.ch, characters_),
                         cell_attributes(depth_, cell.fg, cell.bg, cell.blink));
      } else {
        target = margin;
      }
    }
    mvwadd_wchnstr(stdscr, y, 0, line.data(), COLS);
  }
  place_cursor(screen, top, left);
}

void TerminalHost::place_cursor(const Screen& screen, int top, int left) {
  if (!screen.cursor_visible()) {
    show_cursor(false);  // before the update, so that it does not flicker along
    leaveok(stdscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    return;
  }
  leaveok(stdscr, FALSE);
  // After a text that exactly filled its row the cursor stays on the last column.
  const int col = std::min(screen.col(), screen.width());
  wmove(stdscr, top + screen.row() - 1, left + col - 1);
  wnoutrefresh(stdscr);
  doupdate();
  show_cursor(true);
}

void TerminalHost::show_cursor(bool visible) {
  const CursorState wanted = visible ? CursorState::shown : CursorState::hidden;
  if (cursor_ == wanted)
    return;
  // Unknown after a suspension, whose leave sequence showed the cursor behind ncurses' back:
  // ncurses would take a hidden cursor for hidden still and send nothing.
  if (cursor_ == CursorState::unknown)
    curs_set(visible ? 0 : 1);
  curs_set(visible ? 1 : 0);
  cursor_ = wanted;
}

// The time the notice shows is time the user could not see the screen (hidden_seconds).
void TerminalHost::set_notice_showing(bool showing) {
  if (showing == showing_notice_)
    return;
  if (showing) {
    notice_since_ = monotonic_seconds();
  } else {
    hidden_before_ += monotonic_seconds() - notice_since_;
  }
  showing_notice_ = showing;
}

double TerminalHost::hidden_seconds() {
  return hidden_before_ + (showing_notice_ ? monotonic_seconds() - notice_since_ : 0.0);
}

void TerminalHost::draw_notice(const WindowShortfall& shortfall) {
  const std::vector<std::string> notice = size_notice_lines(shortfall, COLS);
  werase(stdscr);
  for (int y = 0; y < static_cast<int>(notice.size()) && y < LINES; ++y) {
    mvwaddnstr(stdscr, y, 0, notice[static_cast<std::size_t>(y)].c_str(), COLS);
  }
  show_cursor(false);
  leaveok(stdscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

// Terminals that take the window-size request grow to fit; to the others it is not sent (some
// log it as an error), and the notice asks the user instead. Asked at most once, and only while
// the program starts: a window the user makes smaller later on is theirs to keep so.
void TerminalHost::ask_for_size(int columns_needed) {
  if (!size_request_allowed_)
    return;
  size_request_allowed_ = false;
  if (!takes_size_request(terminal_kind_asked()))
    return;
  const std::string request = "\x1b[8;" + std::to_string(std::max(LINES, Screen::rows)) + ";" +
                              std::to_string(std::max(COLS, columns_needed)) + "t";
  [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, request.data(), request.size());
}

// What the terminal is, asked once, the first time it matters. Inside tmux or screen the answer
// would be theirs, and they pass on neither double-width lines nor a size request.
TerminalKind TerminalHost::terminal_kind_asked() {
  if (terminal_kind_)
    return *terminal_kind_;
  terminal_kind_ = TerminalKind::unknown;
  const char* term = std::getenv("TERM");
  if (inside_multiplexer(std::getenv("TMUX"), std::getenv("STY"), term) ||
      logs_unknown_queries(term))
    return *terminal_kind_;
  const TerminalAnswers answers = ask_terminal(STDIN_FILENO, STDOUT_FILENO, answer_time_limit_ms);
  late_answers_ = !answers.complete;
  std::string typed = answers.other_bytes;
  // Past the time limit, the start of an answer is not a key; an Escape may be one.
  if (answers.unfinished == "\x1b")
    typed += answers.unfinished;
  std::vector<std::string> keys = key_assembly_.add(typed);
  if (!showing_notice_)
    typed_.insert(typed_.end(), keys.begin(), keys.end());
  terminal_kind_ = terminal_kind(answers);
  return *terminal_kind_;
}

void TerminalHost::redraw_after_resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  set_leave_sequence();
  clearok(curscr, TRUE);  // the whole screen, whatever the terminal did with it
  forget_wide_picture(wide_);
  cursor_ = CursorState::unknown;
  if (shown_)
    draw(*shown_);
}

// As at the end of the program: ncurses leaves the full-screen mode (attributes off, cursor
// shown, alternate screen left), then the shell's own settings.
void TerminalHost::leave_for_outside_program() {
  clear_for_shell();
  endwin();
  guard_->to_shell_modes();
}

// The program could not be started: the full-screen mode again, and the screen drawn whole.
void TerminalHost::come_back_from_outside_program() {
  guard_->to_program_modes();
  clearok(curscr, TRUE);
  cursor_ = CursorState::unknown;
  if (shown_)
    draw(*shown_);
}

std::optional<std::string> TerminalHost::take_key(KeyWait wait) {
  size_request_allowed_ = false;  // the program is under way: start-up is over
  const double give_up = monotonic_seconds() + brief_wait_ms / 1000.0;
  for (;;) {
    if (!typed_.empty()) {
      std::string key = std::move(typed_.front());
      typed_.pop_front();
      return key;
    }
    if (!active_)
      return std::nullopt;
    int timeout_ms = -1;
    if (wait == KeyWait::brief) {
      timeout_ms = std::max(0, static_cast<int>(std::ceil((give_up - monotonic_seconds()) * 1000)));
    }
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {guard_->resize_fd(), POLLIN, 0}};
    const int ready = poll(watched, 2, timeout_ms);
    // Keys before the resize: those typed while the notice still hid the screen are dropped.
    if (ready > 0 && watched[0].revents != 0) {
      read_typed_keys();
    }
    if (ready > 0 && watched[1].revents != 0 && guard_->take_resize()) {
      redraw_after_resize();
    }
    if (!typed_.empty())
      continue;
    if (ready == 0 && wait != KeyWait::forever)
      return std::nullopt;
    if (wait == KeyWait::brief && monotonic_seconds() >= give_up)
      return std::nullopt;
  }
}

void TerminalHost::read_typed_keys() {
  std::vector<std::string> keys = key_assembly_.add(read_arrived_bytes());
  // A sequence cut in two by the way it travelled: its rest is waited for a moment, so that
  // neither the sequence falls apart into letters nor Escape comes late.
  while (key_assembly_.waiting_for_rest()) {
    std::vector<std::string> more = input_within(rest_of_sequence_ms)
                                        ? key_assembly_.add(read_arrived_bytes())
                                        : key_assembly_.without_rest();
    keys.insert(keys.end(), more.begin(), more.end());
  }
  // A key typed while the notice hides the screen answers a prompt nobody could see.
  if (showing_notice_)
    return;
  for (std::string& key : keys) typed_.push_back(std::move(key));
}

std::string TerminalHost::read_arrived_bytes() {
  char buffer[256];
  for (;;) {
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count > 0 && late_answers_) {
      std::string bytes(buffer, static_cast<std::size_t>(count));
      late_answers_ = !remove_late_answers(bytes);
      return bytes;
    }
    if (count > 0)
      return std::string(buffer, static_cast<std::size_t>(count));
    if (count == 0 || (errno != EINTR && errno != EAGAIN))
      end_after_hangup();
    if (errno == EAGAIN)
      return {};
  }
}

bool TerminalHost::input_within(int milliseconds) {
  pollfd terminal{STDIN_FILENO, POLLIN, 0};
  return poll(&terminal, 1, milliseconds) > 0 && (terminal.revents & POLLIN) != 0;
}

// The terminal is gone: nobody can answer a prompt any more.
void TerminalHost::end_after_hangup() {
  end(128 + SIGHUP, std::nullopt);
}

void TerminalHost::drop_typed_ahead() {
  typed_.clear();
  if (active_)
    tcflush(STDIN_FILENO, TCIFLUSH);
}

Printer& TerminalHost::printer() {
  return system_printer();
}

void TerminalHost::end(int status, const std::optional<Failure>& failure) {
  shut_down();
  status = say_closing_words(status);
  if (failure) {
    const std::string line = message_line(failure_message(*failure));
    std::fputs(line.c_str(), stderr);
  }
  std::fflush(nullptr);
  std::exit(status);
}

std::string TerminalHost::closing_output() const {
  std::string text;
  for (const std::string& line : closing_words().lines) text += line + "\n";
  return text;
}

std::string TerminalHost::closing_errors() const {
  const std::optional<Failure>& failure = closing_words().failure;
  return failure ? message_line(failure_message(*failure)) : std::string();
}

int TerminalHost::say_closing_words(int status) {
  std::fputs(closing_output().c_str(), stdout);
  std::fflush(stdout);
  if (!closing_words().failure)
    return status;
  std::fputs(closing_errors().c_str(), stderr);
  return status == 0 ? 1 : status;
}

// A signal may end the program at any moment: the guard says these words then.
void TerminalHost::closing_words_changed() {
  if (guard_)
    guard_->set_closing_words(closing_output(), closing_errors());
}

void TerminalHost::ring_bell() {
  if (active_)
    ::beep();
}

}  // namespace console
