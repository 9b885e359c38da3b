// The text-mode screen model: wrapping with a pending column, scrolling at the bottom, TAB-style
// moves, and colours with the blinking forms of the foregrounds. Out-of-range arguments are
// brought into range rather than refused, so that a program can never write outside the grid.
#include "console/screen.h"

#include <algorithm>

namespace console {
namespace {

constexpr int blinking_offset = 16;

int clamp(int value, int low, int high) {
  return std::min(std::max(value, low), high);
}

// Colour numbers wrap the way the attribute bits of the display would.
int wrap_into(int value, int count) {
  return ((value % count) + count) % count;
}

// A blank cell in the colours in force; blanks never blink.
Cell blank_cell(int foreground, int background) {
  Cell cell;
  cell.fg = static_cast<std::uint8_t>(foreground % blinking_offset);
  cell.bg = static_cast<std::uint8_t>(background);
  return cell;
}

}  // namespace

Screen::Screen() {
  clear();
}

void Screen::set_width(int columns) {
  width_ = columns <= 40 ? 40 : max_columns;
  clear();
}

void Screen::set_foreground(int fg) {
  foreground_ = wrap_into(fg, 2 * blinking_offset);
}
void Screen::set_background(int bg) {
  background_ = wrap_into(bg, 8);
}
void Screen::set_border(int border) {
  border_ = wrap_into(border, 16);
}

void Screen::clear() {
  const Cell blank = blank_cell(foreground_, background_);
  for (auto& row : cells_) row.fill(blank);
  row_ = 1;
  col_ = 1;
}

void Screen::locate(int row, int col) {
  row_ = clamp(row, 1, rows);
  col_ = clamp(col, 1, width_);
}

void Screen::locate_col(int col) {
  col_ = clamp(col, 1, width_);
}

void Screen::set_position(int row, int col) {
  row_ = clamp(row, 1, rows);
  col_ = clamp(col, 1, width_ + 1);
}

void Screen::print_text(std::string_view text) {
  for (char ch : text) put_char(ch);
}

void Screen::put_char(char ch) {
  if (col_ > width_)
    end_line();  // the pending wrap happens only when a character follows
  Cell& target = cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(col_ - 1)];
  target.ch = ch;
  target.fg = static_cast<std::uint8_t>(foreground_ % blinking_offset);
  target.bg = static_cast<std::uint8_t>(background_);
  target.blink = foreground_ >= blinking_offset;
  ++col_;
}

void Screen::end_line() {
  col_ = 1;
  if (row_ == rows) {
    scroll_up();
  } else {
    ++row_;
  }
}

void Screen::scroll_up() {
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(blank_cell(foreground_, background_));
}

void Screen::tab_to(int col) {
  const int target = clamp(col, 1, width_);
  if (col_ > target)
    end_line();
  while (col_ < target) put_char(' ');
}

const Cell& Screen::cell(int row, int col) const {
  static const Cell outside{};
  if (row < 1 || row > rows || col < 1 || col > max_columns)
    return outside;
  return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
}

void Screen::set_cell(int row, int col, const Cell& cell) {
  if (row < 1 || row > rows || col < 1 || col > max_columns)
    return;
  Cell& target = cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
  target = cell;
  target.fg = static_cast<std::uint8_t>(cell.fg % blinking_offset);
  target.bg = static_cast<std::uint8_t>(cell.bg % 8);
}

std::string Screen::row_text(int row) const {
  std::string text;
  text.reserve(static_cast<std::size_t>(width_));
  for (int col = 1; col <= width_; ++col) text += cell(row, col).ch;
  return text;
}

}  // namespace console
