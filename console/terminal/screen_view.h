// The 25-row screen on a terminal of 24 rows: one row is left out, chosen so that what matters
// stays in sight. A blank row goes first (the bottom one, then the top one, then one between,
// from the bottom up), and once left out it stays out while it is blank, so that the picture
// does not jump. Only a screen without any blank row loses one with something on it: the top or
// the bottom row, whichever the print position is farther from and changed longer ago, and a mark
// on the row next to it says that the picture goes on beyond it. The row of the print position
// (where a line is typed or a prompt was written) is never left out. Pure: no I/O.
#pragma once

#include <array>
#include <optional>

#include "console/screen.h"

namespace console {

// The rows a terminal has room for at the least: with fewer the screen cannot be shown.
inline constexpr int fewest_rows_shown = Screen::rows - 1;

// The PC characters of the mark: a triangle pointing to the row left out.
inline constexpr char mark_row_above = '\x1e';
inline constexpr char mark_row_below = '\x1f';
// The mark as a terminal shows it: as the PC showed these characters, or in plain ASCII.
inline char32_t unicode_of_mark(char mark) {
  return mark == mark_row_above ? U'\u25b2' : U'\u25bc';
}
inline const char* utf8_of_mark(char mark) {
  return mark == mark_row_above ? "\u25b2" : "\u25bc";
}
inline char ascii_of_mark(char mark) {
  return mark == mark_row_above ? '^' : 'v';
}

struct RowsShown {
  int hidden = 0;       // the screen row left out; 0 when every row shows
  bool marked = false;  // that row has something on it
  int count() const { return hidden == 0 ? Screen::rows : Screen::rows - 1; }
  // The screen row on the picture's line `line` (from 1).
  int screen_row(int line) const { return hidden != 0 && line >= hidden ? line + 1 : line; }
};

// Whether a row shows nothing: spaces only, on one background.
bool row_is_blank(const Screen& screen, int row);

class RowChooser {
 public:
  // The rows to show of this screen on a terminal with `terminal_rows` rows (at least
  // fewest_rows_shown), remembering the screen for the next choice.
  RowsShown choose(const Screen& screen, int terminal_rows);

 private:
  void note_changes(const Screen& screen);
  bool may_hide(const Screen& screen, int row) const;
  int blank_row_to_hide(const Screen& screen) const;
  int edge_row_to_hide(const Screen& screen) const;

  std::optional<Screen> last_;
  std::array<long, Screen::rows + 1> changed_at_{};  // per row, the frame of its last change
  long frame_ = 0;
  int hidden_ = 0;
};

// The screen as the view shows it: its rows moved up past the one left out, the mark on the row
// next to a marked one, and the print position on its line. Row 25 is then not drawn.
Screen viewed_screen(const Screen& screen, const RowsShown& shown);

}  // namespace console
