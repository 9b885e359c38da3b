// Choosing the row a 24-row terminal leaves out of the screen, and the screen as it then shows.
#include "console/terminal/screen_view.h"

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

Cell mark_cell(const Cell& under, char mark) {
  Cell cell = under;
  cell.ch = mark;
  cell.fg = under.bg == 7 ? 0 : 15;
  cell.blink = false;
  return cell;
}

}  // namespace

bool row_is_blank(const Screen& screen, int row) {
  const std::uint8_t background = screen.cell(row, 1).bg;
  for (int col = 1; col <= screen.width(); ++col) {
    const Cell& cell = screen.cell(row, col);
    if (!shows_nothing(cell.ch) || cell.bg != background)
      return false;
  }
  return true;
}

RowsShown RowChooser::choose(const Screen& screen, int terminal_rows) {
  note_changes(screen);
  if (terminal_rows >= Screen::rows) {
    hidden_ = 0;
    return RowsShown{};
  }
  if (hidden_ == 0 || !row_is_blank(screen, hidden_) || !may_hide(screen, hidden_))
    hidden_ = blank_row_to_hide(screen);
  if (hidden_ != 0)
    return RowsShown{hidden_, false};
  return RowsShown{edge_row_to_hide(screen), true};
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

bool RowChooser::may_hide(const Screen& screen, int row) const {
  return !holds_print_position(screen, row);
}

int RowChooser::blank_row_to_hide(const Screen& screen) const {
  for (int row : blank_row_order) {
    if (row_is_blank(screen, row) && may_hide(screen, row))
      return row;
  }
  return 0;
}

// The top or the bottom row: the one the newest change and the print position are not on.
int RowChooser::edge_row_to_hide(const Screen& screen) const {
  const int top = 1;
  const int bottom = Screen::rows;
  if (!may_hide(screen, top))
    return bottom;
  if (!may_hide(screen, bottom))
    return top;
  const long top_changed = changed_at_[top];
  const long bottom_changed = changed_at_[bottom];
  if (top_changed != bottom_changed)
    return top_changed < bottom_changed ? top : bottom;
  return screen.row() - top > bottom - screen.row() ? top : bottom;
}

Screen viewed_screen(const Screen& screen, const RowsShown& shown) {
  if (shown.hidden == 0)
    return screen;
  Screen view;
  view.set_border(screen.border());
  view.set_width(screen.width());
  for (int line = 1; line <= shown.count(); ++line) {
    const int row = shown.screen_row(line);
    for (int col = 1; col <= Screen::max_columns; ++col)
      view.set_cell(line, col, screen.cell(row, col));
  }
  if (shown.marked) {
    const bool above = shown.hidden == 1;
    const int line = above ? 1 : shown.count();
    const Cell& under = view.cell(line, screen.width());
    view.set_cell(line, screen.width(), mark_cell(under, above ? mark_row_above : mark_row_below));
  }
  const int row = screen.row() > shown.hidden ? screen.row() - 1 : screen.row();
  view.set_position(row, screen.col());
  view.set_cursor_visible(screen.cursor_visible());
  return view;
}

}  // namespace console
