// The 25-row screen on a terminal of 20 to 24 rows: rows are left out, chosen so that what
// matters stays in sight. Blank rows go first (the bottom one, then the top one, then those
// between, from the bottom up), then rows without words (rules and the sides of boxes), and once
// left out they stay out while they are so, so that the picture does not jump. Where blank rows are
// too few, the view is a run of the remaining rows that follows the print position (where a line is
// typed or a prompt was written, never left out): it keeps in sight what changed last, that is what
// the prompt asks about, and marks on its first and last rows say that the picture goes on beyond
// them. Pure: no I/O.
#pragma once

#include <array>
#include <optional>

#include "console/screen.h"

namespace console {

// The rows a terminal has room for at the least: with fewer the screen is not shown.
inline constexpr int fewest_rows_shown = 20;

// The PC characters of the marks: a triangle pointing to the rows left out.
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
  // Per screen row (from 1), whether it is left out.
  std::array<bool, Screen::rows + 1> hidden{};
  // Rows with something on them are left out above the first row shown, or below the last.
  bool marked_above = false;
  bool marked_below = false;

  int hidden_count() const;
  int count() const { return Screen::rows - hidden_count(); }
  bool marked() const { return marked_above || marked_below; }
  // The screen row on the picture's line `line` (from 1).
  int screen_row(int line) const;
  // The picture's line of screen row `row`, or 0 when it is left out.
  int line_of(int row) const;
};

// Whether a row shows nothing: spaces only, on one background.
bool row_is_blank(const Screen& screen, int row);
// Whether a row holds no words: no letter or digit, only lines, borders and marks (a rule of
// "____", the sides of a box), which say less than any row of text when one must go.
bool row_has_no_words(const Screen& screen, int row);

class RowChooser {
 public:
  // The rows to show of this screen on a terminal with `terminal_rows` rows (at least
  // fewest_rows_shown), remembering the screen for the next choice.
  RowsShown choose(const Screen& screen, int terminal_rows);

 private:
  void note_changes(const Screen& screen);
  bool may_hide(const Screen& screen, int row) const;
  void hide_blank_rows(const Screen& screen, int wanted, RowsShown& shown) const;
  void hide_beyond_window(const Screen& screen, int wanted, RowsShown& shown);

  std::optional<Screen> last_;
  std::array<long, Screen::rows + 1> changed_at_{};  // per row, the frame of its last change
  long frame_ = 0;
  std::array<bool, Screen::rows + 1> hidden_blank_{};  // the blank rows left out last time
  int window_start_ = -1;  // of the last run of rows shown, its first among those kept
};

// The screen as the view shows it: its rows moved up past those left out, the marks at the end
// of the first and last rows shown, and the print position on its line. The rows below the
// picture are not drawn.
Screen viewed_screen(const Screen& screen, const RowsShown& shown);

}  // namespace console
