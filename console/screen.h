// The screen as a value: 25 rows of cells and a print position, with the text-mode rules of
// wrapping and scrolling. No I/O: a host draws it, tests read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

struct Cell {
  char ch = ' ';
  std::uint8_t fg = 7;  // 0-15
  std::uint8_t bg = 0;  // 0-7
  bool blink = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  static constexpr int rows = 25;
  static constexpr int max_columns = 80;

  Screen();

  int width() const { return width_; }
  void set_width(int columns);  // 40 or 80; clears

  // fg 0-31 (16-31 blinking), bg 0-7, border 0-15.
  void set_foreground(int fg);
  void set_background(int bg);
  void set_border(int border);
  int foreground() const { return foreground_; }  // 0-31 as set
  int background() const { return background_; }
  int border() const { return border_; }

  void clear();
  void locate(int row, int col);
  void locate_col(int col);
  // The print position. The column is width() + 1 after a text that exactly filled its row:
  // the next character wraps, and ending the line then adds no empty row.
  int row() const { return row_; }
  int col() const { return col_; }

  void print_text(std::string_view text);
  void end_line();  // column 1 of the next row, scrolling at the bottom
  void tab_to(int col);

  void set_cursor_visible(bool visible) { cursor_visible_ = visible; }
  bool cursor_visible() const { return cursor_visible_; }

  const Cell& cell(int row, int col) const;  // 1-based, col up to width()
  std::string row_text(int row) const;       // the row's characters, width() of them

  // For restoring a screen handed over by another program, and for line editing: any cell
  // (col up to max_columns), and a print position that may be the pending one (col width() + 1).
  void set_cell(int row, int col, const Cell& cell);
  void set_position(int row, int col);

  friend bool operator==(const Screen&, const Screen&) = default;

 private:
  void put_char(char ch);
  void scroll_up();

  std::array<std::array<Cell, max_columns>, rows> cells_{};
  int width_ = 80;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  int row_ = 1;
  int col_ = 1;
  bool cursor_visible_ = true;
};

}  // namespace console
