// Drawing the 40-column screen on double-width lines: when to, the picture of the terminal, and
// the shortest bytes from the picture the terminal shows to the one it should show.
#include "console/terminal/wide_lines.h"

#include <algorithm>

namespace console {
namespace {

// Works out the bytes that lead from the picture recorded in WideLines to the one now wanted.
// draw_wide has wide_picture lay out the wanted cells, compares them with the recorded ones and
// passes those that differ to put_cell, which moves the cursor, changes the pen and adds the
// glyph. The pen and cursor in WideLines follow along as the bytes will leave them. The record
// holds only if the bytes are sent whole and in order and nothing else writes to the terminal;
// after anything else, forget_wide_picture has to come before the next draw.
constexpr std::string_view double_width_line = "\x1b#6";
constexpr std::string_view single_width_line = "\x1b#5";

// The PC's colour numbers (blue 1, red 4) as the terminal's (red 1, blue 4).
constexpr int terminal_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool starts_with(const char* text, std::string_view prefix) {
  return text != nullptr && std::string_view(text).starts_with(prefix);
}

int cells_per_line(int columns) {
  // An odd last column is left over: 81 columns give 40 cells.
  return columns / 2;
}

// Cells that look alike under the palette get equal pens, which lets pen_change send nothing
// between them. Foreground 12 becomes 91 with sixteen colours (90 plus the terminal's red, 1), and
// 31 with bold on with eight.
WidePen pen_for(const Cell& cell, WidePalette palette) {
  WidePen pen;
  pen.blink = cell.blink;
  switch (palette) {
    case WidePalette::sixteen:
      pen.foreground = (cell.fg >= 8 ? 90 : 30) + terminal_colour[cell.fg & 7];
      pen.background = (cell.bg >= 8 ? 100 : 40) + terminal_colour[cell.bg & 7];
      break;
    case WidePalette::eight:
      pen.foreground = 30 + terminal_colour[cell.fg & 7];
      pen.background = 40 + terminal_colour[cell.bg & 7];
      pen.bold = cell.fg >= 8;
      break;
    case WidePalette::monochrome:
      pen.bold = cell.fg >= 8;
      pen.reverse = cell.bg != 0;
      break;
  }
  return pen;
}

// "\e[" parameters final, a parameter of 1 (or of 0 for SGR) left out as the default.
std::string control(int parameter, char final) {
  std::string text = "\x1b[";
  if (parameter != 1)
    text += std::to_string(parameter);
  return text + final;
}

std::string pen_change(const std::optional<WidePen>& from, const WidePen& to) {
  std::vector<int> numbers;
  const WidePen known = from.value_or(WidePen{});  // what SGR 0 leaves
  // With the pen unknown, a reset comes first and the differences are counted from the default
  // look: 37 on 40 gives "\e[0;37;40m".
  if (!from)
    numbers.push_back(0);
  if (known.bold != to.bold)
    numbers.push_back(to.bold ? 1 : 22);
  if (known.blink != to.blink)
    numbers.push_back(to.blink ? 5 : 25);
  if (known.reverse != to.reverse)
    numbers.push_back(to.reverse ? 7 : 27);
  if (known.foreground != to.foreground)
    numbers.push_back(to.foreground);
  if (known.background != to.background)
    numbers.push_back(to.background);
  // Nothing may be sent here: an empty parameter list, "\e[m", would reset the look instead of
  // keeping it.
  if (from && numbers.empty())
    return {};
  std::string text = "\x1b[";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0)
      text += ';';
    if (numbers[i] != 0 || numbers.size() > 1)
      text += std::to_string(numbers[i]);
  }
  return text + 'm';
}

// One frame being written: the bytes so far, and the terminal's state as they leave it.
struct Frame {
  // The caller's record: its pen and cursor change with each step, while its cells stay the old
  // picture until draw_wide has finished comparing.
  WideLines& lines;
  const std::vector<Cell>& wanted;
  int per_line;
  WidePalette palette;
  GlyphText glyph;
  std::string bytes;
};

void keep_shorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size())
    best = std::move(candidate);
}

const Cell& wanted_cell(const Frame& frame, int row, int col) {
  return frame.wanted[static_cast<std::size_t>(row * frame.per_line + col)];
}

// Writing the cells between again, when they already show the pen's look, is a move too.
std::optional<std::string> bridge(const Frame& frame, WideSpot from, WideSpot to) {
  std::string text;
  for (int col = from.col; col < to.col; ++col) {
    // draw_wide goes through a row from left to right, so the cells before `to` already show what
    // is wanted and writing them again alters nothing.
    const Cell& cell = wanted_cell(frame, to.row, col);
    if (!frame.lines.pen || pen_for(cell, frame.palette) != *frame.lines.pen)
      return std::nullopt;
    text += frame.glyph(cell.ch);
    // A longer text could not win: the move by column number takes only 5 bytes for a two-digit
    // column.
    if (text.size() > 8)
      return std::nullopt;
  }
  return text;
}

// The shortest way to `to`. From the last cell with a wrap pending, only absolute moves and
// carriage return are sure: terminals differ on where a relative move starts there.
std::string move_to(const Frame& frame, WideSpot to) {
  // An absolute move works from anywhere, so it is the starting candidate. From row 0, column 3 to
  // column 5 it is "\e[1;6H", 6 bytes; "\e[6G" takes 4, and rewriting two ASCII cells in the
  // current pen only 2.
  std::string best =
      to.col == 0 ? control(to.row + 1, 'H')
                  : "\x1b[" + std::to_string(to.row + 1) + ';' + std::to_string(to.col + 1) + 'H';
  if (!frame.lines.cursor)
    return best;
  const WideSpot from = *frame.lines.cursor;
  const bool pending = from.col >= frame.per_line;
  if (from == to)
    return {};
  if (to.col == 0 && to.row == from.row)
    keep_shorter(best, "\r");
  // The target row exists, so the line feed never scrolls the screen.
  if (to.col == 0 && to.row == from.row + 1)
    keep_shorter(best, "\r\n");
  if (to.row == from.row) {
    keep_shorter(best, control(to.col + 1, 'G'));
    if (!pending && to.col > from.col) {
      keep_shorter(best, control(to.col - from.col, 'C'));
      if (std::optional<std::string> rewrite = bridge(frame, from, to))
        keep_shorter(best, *rewrite);
    }
    if (!pending && to.col < from.col)
      keep_shorter(best, control(from.col - to.col, 'D'));
  } else if (!pending && to.col == from.col) {
    keep_shorter(best, control(to.row + 1, 'd'));
    keep_shorter(best, to.row > from.row ? control(to.row - from.row, 'B')
                                         : control(from.row - to.row, 'A'));
  }
  return best;
}

void go_to(Frame& frame, WideSpot to) {
  frame.bytes += move_to(frame, to);
  frame.lines.cursor = to;
}

void put_cell(Frame& frame, WideSpot at, const Cell& cell) {
  // The move has to come before the pen change, because bridge may rewrite cells in the pen still
  // in force.
  go_to(frame, at);
  const WidePen pen = pen_for(cell, frame.palette);
  frame.bytes += pen_change(frame.lines.pen, pen);
  frame.lines.pen = pen;
  frame.bytes += frame.glyph(cell.ch);
  // After the last cell of a line this column equals per_line, which move_to takes as a pending
  // wrap.
  frame.lines.cursor = WideSpot{at.row, at.col + 1};
}

std::vector<Cell> wide_picture(const Screen& screen, int screen_rows, int rows, int per_line,
                               WidePalette palette) {
  // Border 8 becomes 0 here, so that monochrome shows it plain and not reversed.
  const int border = palette == WidePalette::sixteen ? screen.border() : screen.border() & 7;
  const Cell margin{' ', 0, static_cast<std::uint8_t>(border), false};
  std::vector<Cell> cells(static_cast<std::size_t>(rows * per_line), margin);
  // The terminal must be at least as large as the picture, or the indexes below leave the vector.
  // An odd remainder goes below and to the right: 25 rows on 30 leave 2 above and 3 below.
  const int top = (rows - screen_rows) / 2;
  const int left = (per_line - screen.width()) / 2;
  for (int row = 1; row <= screen_rows; ++row) {
    for (int col = 1; col <= screen.width(); ++col) {
      const std::size_t at = static_cast<std::size_t>((top + row - 1) * per_line + left + col - 1);
      cells[at] = screen.cell(row, col);
    }
  }
  return cells;
}

}  // namespace

bool inside_multiplexer(const char* tmux, const char* sty, const char* term) {
  // A variable that is set but empty counts as absent.
  const bool set = (tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0');
  return set || starts_with(term, "screen") || starts_with(term, "tmux");
}

std::string draw_wide(WideLines& lines, const Screen& screen, int rows, int columns,
                      WidePalette palette, GlyphText glyph, int screen_rows) {
  const int per_line = cells_per_line(columns);
  const std::vector<Cell> wanted = wide_picture(screen, screen_rows, rows, per_line, palette);
  const bool everything = lines.cells.empty() || lines.rows != rows || lines.columns != columns;
  if (everything)
    forget_wide_picture(lines);
  Frame frame{lines, wanted, per_line, palette, glyph, {}};
  for (int row = 0; row < rows; ++row) {
    if (everything) {
      go_to(frame, WideSpot{row, 0});
      // The sequence acts on the line the cursor is on, hence the move first; the row's cells then
      // follow without another move.
      frame.bytes += double_width_line;
    }
    for (int col = 0; col < per_line; ++col) {
      const std::size_t at = static_cast<std::size_t>(row * per_line + col);
      // `everything` is tested first because the recorded cells may be empty, and must not be
      // indexed then.
      if (everything || lines.cells[at] != wanted[at])
        put_cell(frame, WideSpot{row, col}, wanted[at]);
    }
  }
  if (screen.cursor_visible()) {
    const int top = (rows - screen_rows) / 2;
    const int left = (per_line - screen.width()) / 2;
    // After a text that exactly filled its row the cursor stays on the last column.
    const int col = std::min(screen.col(), screen.width());
    go_to(frame, WideSpot{top + screen.row() - 1, left + col - 1});
  }
  lines.rows = rows;
  lines.columns = columns;
  // Stored only now, since the loop needed the old cells. The palette and glyph function are not
  // recorded, so a change of either alone resends nothing.
  lines.cells = wanted;
  return std::move(frame.bytes);
}

void forget_wide_picture(WideLines& lines) {
  // rows and columns stay: the empty cells force a full draw, while a nonzero rows still tells
  // leave_wide that there are wide lines to undo.
  lines.cells.clear();
  lines.pen.reset();
  lines.cursor.reset();
}

std::string leave_wide(WideLines& lines, int rows) {
  if (lines.rows == 0)
    return {};
  std::string bytes;
  for (int row = 0; row < rows; ++row) {
    // Absolute moves, so this works even when the recorded cursor has been forgotten.
    bytes += control(row + 1, 'H');
    bytes += single_width_line;
  }
  bytes += "\x1b[0m";
  // rows is 0 again, so a second call returns nothing.
  lines = WideLines{};
  return bytes;
}

}  // namespace console
