// Choosing the rows a short terminal leaves out of the screen, and the screen as it then shows.
#include "console/terminal/screen_view.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace console {
namespace {

bool shows_nothing(char ch) {
  return ch == ' ' || ch == '\0' || ch == '\xff';
}

// Rows from the bottom up, the top one second: leaving out the bottom row moves nothing, the top
// one moves the whole picture up evenly, one between cuts it in two.
constexpr std::array<int, Screen::rows> blank_row_order = [] {
  std::array<int, Screen::rows> order{};
  order[0] = Screen::rows;
  order[1] = 1;
  for (int i = 2; i < Screen::rows; ++i) order[static_cast<std::size_t>(i)] = Screen::rows + 1 - i;
  return order;
}();

// A prompt written with its line ended leaves the print position at the start of the next row.
bool holds_print_position(const Screen& screen, int row) {
  return row == screen.row() || (screen.col() == 1 && row == screen.row() - 1);
}

// The PC's box and line characters.
bool is_line_drawing(unsigned char ch) {
  return ch >= 0xb0 && ch <= 0xdf;
}

Cell mark_cell(const Cell& under, char mark) {
  Cell cell = under;
  cell.ch = mark;
  cell.fg = under.bg == 7 ? 0 : 15;
  cell.blink = false;
  return cell;
}

}  // namespace

bool row_has_no_words(const Screen& screen, int row) {
  for (int col = 1; col <= screen.width(); ++col) {
    const auto ch = static_cast<unsigned char>(screen.cell(row, col).ch);
    if (std::isalnum(ch) || (ch >= 0x80 && !is_line_drawing(ch)))
      return false;
  }
  return true;
}

bool row_is_blank(const Screen& screen, int row) {
  const std::uint8_t background = screen.cell(row, 1).bg;
  for (int col = 1; col <= screen.width(); ++col) {
    const Cell& cell = screen.cell(row, col);
    if (!shows_nothing(cell.ch) || cell.bg != background)
      return false;
  }
  return true;
}

int RowsShown::hidden_count() const {
  int count = 0;
  for (int row = 1; row <= Screen::rows; ++row) count += hidden[static_cast<std::size_t>(row)];
  return count;
}

int RowsShown::screen_row(int line) const {
  int shown = 0;
  for (int row = 1; row <= Screen::rows; ++row) {
    if (!hidden[static_cast<std::size_t>(row)] && ++shown == line)
      return row;
  }
  return Screen::rows;
}

int RowsShown::line_of(int row) const {
  if (row < 1 || row > Screen::rows || hidden[static_cast<std::size_t>(row)])
    return 0;
  int line = 0;
  for (int above = 1; above <= row; ++above)
    line += hidden[static_cast<std::size_t>(above)] ? 0 : 1;
  return line;
}

RowsShown RowChooser::choose(const Screen& screen, int terminal_rows) {
  note_changes(screen);
  RowsShown shown;
  if (terminal_rows >= Screen::rows) {
    hidden_blank_ = {};
    window_start_ = -1;
    return shown;
  }
  const int wanted = Screen::rows - std::max(terminal_rows, fewest_rows_shown);
  hide_blank_rows(screen, wanted, shown);
  hidden_blank_ = shown.hidden;
  if (shown.hidden_count() < wanted) {
    hide_beyond_window(screen, wanted - shown.hidden_count(), shown);
  } else {
    window_start_ = -1;
  }
  return shown;
}

void RowChooser::note_changes(const Screen& screen) {
  ++frame_;
  for (int row = 1; row <= Screen::rows; ++row) {
    bool changed = !last_ || last_->width() != screen.width();
    for (int col = 1; !changed && col <= screen.width(); ++col)
      changed = last_->cell(row, col) != screen.cell(row, col);
    if (changed)
      changed_at_[static_cast<std::size_t>(row)] = frame_;
  }
  last_ = screen;
}

// The print position's own row may go when it is blank, the cursor hidden and the position at
// its start: a prompt's line just ended there, and nothing on it can be seen.
bool RowChooser::may_hide(const Screen& screen, int row) const {
  if (row == screen.row() && screen.col() == 1 && !screen.cursor_visible())
    return row_is_blank(screen, row);
  return !holds_print_position(screen, row);
}

// Blank rows, then rows of lines and borders only; of each, those left out before first, while
// they are still what they were, then others in their order.
void RowChooser::hide_blank_rows(const Screen& screen, int wanted, RowsShown& shown) const {
  int hidden = 0;
  using RowTest = bool (*)(const Screen&, int);
  for (const RowTest kind : {RowTest{row_is_blank}, RowTest{row_has_no_words}}) {
    for (const bool earlier : {true, false}) {
      for (int row : blank_row_order) {
        auto& left_out = shown.hidden[static_cast<std::size_t>(row)];
        if (hidden == wanted || left_out)
          continue;
        if (earlier && !hidden_blank_[static_cast<std::size_t>(row)])
          continue;
        if (kind(screen, row) && may_hide(screen, row)) {
          left_out = true;
          ++hidden;
        }
      }
    }
  }
}

// Of the rows not left out, a run that holds the print position. Left out are the rows that
// changed longest ago, so that what a prompt was just written with stays; between runs alike,
// the one shown before, so that the picture holds still, and else the one that has the print
// position nearest its middle.
void RowChooser::hide_beyond_window(const Screen& screen, int more, RowsShown& shown) {
  std::vector<int> kept;
  for (int row = 1; row <= Screen::rows; ++row) {
    if (!shown.hidden[static_cast<std::size_t>(row)])
      kept.push_back(row);
  }
  const int length = static_cast<int>(kept.size()) - more;
  const auto index_of = [&](int row) {
    return static_cast<int>(std::find(kept.begin(), kept.end(), row) - kept.begin());
  };
  const bool after_prompt = screen.col() == 1 && screen.row() > 1;
  const int prompt_index = after_prompt ? index_of(screen.row() - 1) : index_of(screen.row());
  const int print_index =
      shown.hidden[static_cast<std::size_t>(screen.row())] ? prompt_index : index_of(screen.row());
  const auto newest_left_out = [&](int start) {
    long newest = 0;
    for (int i = 0; i < static_cast<int>(kept.size()); ++i) {
      if (i < start || i >= start + length)
        newest = std::max(newest,
                          changed_at_[static_cast<std::size_t>(kept[static_cast<std::size_t>(i)])]);
    }
    return newest;
  };
  const auto off_middle = [&](int start) {
    return std::abs(2 * (start - print_index) + length - 1);
  };
  int best = -1;
  for (int start = 0; start <= more; ++start) {
    if (std::min(print_index, prompt_index) < start ||
        std::max(print_index, prompt_index) >= start + length)
      continue;
    if (best < 0) {
      best = start;
      continue;
    }
    const long newest = newest_left_out(start);
    const long best_newest = newest_left_out(best);
    if (newest != best_newest) {
      if (newest < best_newest)
        best = start;
      continue;
    }
    if ((start == window_start_) != (best == window_start_)) {
      if (start == window_start_)
        best = start;
      continue;
    }
    if (off_middle(start) < off_middle(best))
      best = start;
  }
  if (best < 0)
    best = std::clamp(print_index - length + 1, 0, more);
  window_start_ = best;
  for (int i = 0; i < static_cast<int>(kept.size()); ++i) {
    if (i < best || i >= best + length)
      shown.hidden[static_cast<std::size_t>(kept[static_cast<std::size_t>(i)])] = true;
  }
  shown.marked_above = best > 0;
  shown.marked_below = best < more;
}

Screen viewed_screen(const Screen& screen, const RowsShown& shown) {
  if (shown.hidden_count() == 0)
    return screen;
  Screen view;
  view.set_border(screen.border());
  view.set_width(screen.width());
  for (int line = 1; line <= shown.count(); ++line) {
    const int row = shown.screen_row(line);
    for (int col = 1; col <= Screen::max_columns; ++col)
      view.set_cell(line, col, screen.cell(row, col));
  }
  const auto mark = [&](int line, char which) {
    view.set_cell(line, screen.width(), mark_cell(view.cell(line, screen.width()), which));
  };
  if (shown.marked_above)
    mark(1, mark_row_above);
  if (shown.marked_below)
    mark(shown.count(), mark_row_below);
  // A print position on a row left out (blank, the cursor hidden) stands below the rows above it.
  int line = 1;
  for (int row = 1; row < screen.row(); ++row)
    line += shown.hidden[static_cast<std::size_t>(row)] ? 0 : 1;
  view.set_position(std::min(line, shown.count()), screen.col());
  view.set_cursor_visible(screen.cursor_visible());
  return view;
}

}  // namespace console
