// The 40-column screen drawn wide: every terminal row a DEC double-width line (ESC # 6), so that
// the 40 columns take the 80 of the window as the PC's 40-column mode took its whole screen.
//
// ncurses knows nothing of line widths (on a double-width line its cursor moves and the last
// column's pending wrap would land on the wrong cells), so while the screen is drawn wide this
// writer alone draws: it keeps its own picture of what the terminal shows and sends only what
// changed. Pure: it returns the bytes for the host to send. Private to the console library.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace console {

// tmux and screen drop the line-width sequences; they say they are there through the variables
// TMUX and STY and the TERM they give their windows.
bool inside_multiplexer(const char* tmux, const char* sty, const char* term);

// The screen is drawn wide only on a terminal this wide: each of its 40 cells takes two columns.
inline constexpr int wide_columns_needed = 80;

// How the colours are sent: sixteen of them; eight, bright foregrounds as bold and the bright
// borders dark; or none, bright as bold and any background as reverse. As in the narrow drawing.
enum class WidePalette { sixteen, eight, monochrome };

// The terminal's attributes for the next character: the SGR numbers in force.
struct WidePen {
  int foreground = 39;
  int background = 49;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  friend bool operator==(const WidePen&, const WidePen&) = default;
};

// A place on the terminal, from 0, counted in double-width cells. A column equal to the cells
// of a line is the cursor left on the last cell after writing it, with a wrap pending.
struct WideSpot {
  int row = 0;
  int col = 0;
  friend bool operator==(const WideSpot&, const WideSpot&) = default;
};

// What the terminal shows since the screen was first drawn wide, as this writer left it.
struct WideLines {
  int rows = 0;  // the terminal's size when drawn; 0 while no line is drawn wide
  int columns = 0;
  std::vector<Cell> cells;  // rows x columns / 2 cells, row after row; empty when unknown
  std::optional<WidePen> pen;
  std::optional<WideSpot> cursor;
};

// The text the terminal is sent for a cell's character.
using GlyphText = std::string (*)(char ch);

// The bytes that make a terminal of `rows` x `columns` (at least 80 x `screen_rows`) show the
// first `screen_rows` rows of the 40-column `screen` wide and centred, the border colour filling
// what is left, and the cursor on its cell when the screen shows it. `lines` is brought up to date.
std::string draw_wide(WideLines& lines, const Screen& screen, int rows, int columns,
                      WidePalette palette, GlyphText glyph, int screen_rows = Screen::rows);

// The terminal's content is no longer known (a resize, a return from a suspension): the next
// draw sends every line again.
void forget_wide_picture(WideLines& lines);

// The bytes that put each of the `rows` lines back to single width and the attributes back to
// normal; nothing when no line was drawn wide. `lines` is emptied.
std::string leave_wide(WideLines& lines, int rows);

// For the signal handlers, whose leave sequence is prepared in advance and has a fixed room:
// erasing the whole display also makes every line single width.
inline constexpr std::string_view wide_lines_reset_by_erase = "\x1b[0m\x1b[2J";

}  // namespace console
