// The real terminal drawing the 40-column screen on double-width lines: when it does (the
// setting, the window's size, and for "auto" the terminal's own answer), and the hand-over
// between this drawing and ncurses'. While the lines are wide ncurses draws nothing; its picture
// of the terminal is out of date, so it redraws the whole screen when it takes over again.
#define NCURSES_NOMACROS
#include <curses.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "console/character_set.h"
#include "console/terminal/screen_view.h"
#include "console/terminal/terminal_host.h"
#include "console/terminal/terminal_query.h"

namespace console {
namespace {

// The characters the narrow drawing shows (display_character): printable ASCII, the PC's
// characters beyond it in UTF-8 where the terminal takes it, '?' for the rest.
std::string ascii_glyph(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  if (ch == mark_row_above || ch == mark_row_below)
    return std::string(1, ascii_of_mark(ch));
  return std::string(1, byte >= 0x20 && byte < 0x7f ? ch : '?');
}

std::string unicode_glyph(char ch) {
  if (ch == mark_row_above || ch == mark_row_below)
    return utf8_of_mark(ch);
  if (static_cast<unsigned char>(ch) >= 0x80)
    return utf8_from_pc_text(std::string_view(&ch, 1));
  return ascii_glyph(ch);
}

WidePalette palette_of(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::sixteen:
      return WidePalette::sixteen;
    case ColourDepth::eight:
      return WidePalette::eight;
    case ColourDepth::none:
      break;
  }
  return WidePalette::monochrome;
}

void send(std::string_view bytes) {
  std::fflush(stdout);
  write_to_terminal(STDOUT_FILENO, bytes);
}

}  // namespace

bool TerminalHost::wide_wanted(const Screen& screen) {
  if (screen.width() != 40 || COLS < wide_columns_needed || LINES < Screen::rows - 1)
    return false;
  switch (chosen_wide_screen()) {
    case WideScreen::on:
      return true;
    case WideScreen::off:
      return false;
    case WideScreen::automatic:
      break;
  }
  return draws_double_width(terminal_kind_asked());
}

void TerminalHost::draw_wide(const Screen& screen, int rows) {
  set_notice_showing(false);
  if (wide_.rows == 0) {
    // Lines left wide would stay so under the shell's text: a way out by a signal erases them.
    guard_->set_sequences(wide_leave_sequence(), enter_sequence_);
  }
  if (!screen.cursor_visible())
    show_cursor(false);  // before the update, so that it does not flicker along
  send(console::draw_wide(wide_, screen, LINES, COLS, palette_of(depth_),
                          characters_ == CellCharacters::unicode ? unicode_glyph : ascii_glyph,
                          rows));
  if (screen.cursor_visible())
    show_cursor(true);
}

std::string TerminalHost::wide_leave_sequence() const {
  return "\x18" + std::string(wide_lines_reset_by_erase) + leave_sequence_;
}

void TerminalHost::leave_wide_lines() {
  if (wide_.rows == 0)
    return;
  send(leave_wide(wide_, LINES));
  guard_->set_sequences(leave_sequence_, enter_sequence_);
  clearok(curscr, TRUE);
}

// The next program is handed the screen as the narrow drawing shows it, which is what it expects
// to find when it takes the display over.
void TerminalHost::narrow_for_next_program(const Screen& screen) {
  if (active_ && wide_.rows != 0)
    draw(screen, WideDrawing::never);
}

}  // namespace console
