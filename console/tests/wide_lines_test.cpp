// The 40-column screen on double-width lines: the bytes the writer sends are played on a small
// model of a terminal with DEC line widths (as xterm treats them: columns counted in double
// cells, a wrap pending after the last cell), and what that terminal then shows must be the
// screen, centred in the border colour, with the cursor on its cell. Also the setting, the
// multiplexer check and the reading of the terminal's answers.
#include "console/terminal/wide_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/terminal_query.h"

namespace console {
namespace {

// What the model remembers for one cell: the last character put there and the pen that was set at
// that moment, so a later colour change does not touch it.
struct ShownCell {
  char ch = ' ';
  WidePen pen;
};

// A terminal that understands exactly the sequences the writer may send; anything else, a move
// past a line's last cell, a scroll or a wrap is a failure of the test.
class LineWidthTerminal {
 public:
  // Every row gets storage for the full column count, although a double-width row uses only the
  // first half of it. Rows start single width, so the writer has to switch each one itself.
  LineWidthTerminal(int rows, int columns)
      : rows_(rows),
        columns_(columns),
        double_(static_cast<std::size_t>(rows), false),
        cells_(static_cast<std::size_t>(rows), std::vector<ShownCell>(columns)) {
    // Whatever the terminal showed before: junk in odd colours.
    for (auto& line : cells_) {
      // The filling must differ from anything the tests draw: a cell the writer leaves unpainted
      // then still holds '#' and fails the comparison instead of passing as a blank.
      for (ShownCell& cell : line) cell = ShownCell{'#', WidePen{33, 45, true, false, false}};
    }
  }

  // Cursor, pen, line widths and a pending wrap carry over from one call to the next, but a
  // half-received sequence does not, so each call must be given whole sequences. Every step
  // consumes at least one byte, which is what ends the loop.
  void play(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) at = step(bytes, at);
  }

  bool is_double(int row) const { return double_[static_cast<std::size_t>(row)]; }
  // Integer division drops an odd last column: 81 columns give 40 double cells, 133 give 66.
  int width(int row) const { return is_double(row) ? columns_ / 2 : columns_; }
  // The column counts the row's own cells, so on a double-width row column 39 is the fortieth
  // double cell, not the fortieth single column.
  const ShownCell& cell(int row, int col) const {
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  }
  int row() const { return row_; }
  int col() const { return col_; }
  const WidePen& pen() const { return pen_; }

 private:
  // Handles one character or one whole sequence at the given index and returns the index after it.
  // An escape that fits neither accepted form falls through to the printable check and is reported
  // there.
  std::size_t step(std::string_view bytes, std::size_t at) {
    const char ch = bytes[at];
    if (ch == '\r') {
      col_ = 0;
      pending_ = false;
      return at + 1;
    }
    if (ch == '\n') {
      // The expectations here record a failure without stopping the test, so the row is limited as
      // well to keep later indexing inside the vectors.
      EXPECT_LT(row_ + 1, rows_) << "a line feed on the last row scrolls";
      row_ = std::min(row_ + 1, rows_ - 1);
      pending_ = false;
      // A line feed keeps the column, and the next row may have fewer cells: from column 79 of a
      // single-width row of 80 it lands on column 39 of a double one.
      clamp();
      return at + 1;
    }
    if (ch == '\x1b' && at + 2 < bytes.size() && bytes[at + 1] == '#') {
      EXPECT_TRUE(bytes[at + 2] == '5' || bytes[at + 2] == '6');
      // The width belongs to the row the cursor is on, so the writer has to visit each row to
      // change it. The stored cells stay as they are; only the number that counts changes, hence
      // the clamp after it.
      double_[static_cast<std::size_t>(row_)] = bytes[at + 2] == '6';
      clamp();
      return at + 3;
    }
    if (ch == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[')
      return control(bytes, at + 2);
    EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << "unexpected byte " << int(ch);
    put(ch);
    return at + 1;
  }

  // Starts just after the opening bracket and returns the index past the final letter. For example
  // 23;33H collects 23 and 33 and becomes a move to row 22, column 32, because the model counts
  // from zero.
  std::size_t control(std::string_view bytes, std::size_t at) {
    // The list starts with one zero so that a sequence without parameters still has a first number
    // to read.
    std::vector<int> numbers{0};
    bool given = false;
    for (; at < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[at])) || bytes[at] == ';');
         ++at) {
      if (bytes[at] == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (bytes[at] - '0');
        given = true;
      }
    }
    EXPECT_LT(at, bytes.size()) << "a sequence cut off";
    // The expectation above does not return, so this keeps the switch from reading past the end of
    // the bytes.
    if (at >= bytes.size())
      return at;
    // For moves, a missing or zero parameter means 1, so a bare H goes to the top left cell. The
    // SGR case uses the raw numbers instead, since zero means a reset there.
    const int first = std::max(numbers[0], 1);
    const int second = numbers.size() > 1 ? std::max(numbers[1], 1) : 1;
    // With a wrap pending the cursor still counts as being on the last cell, so relative moves
    // start from it: one step left on a full row of 40 ends on column 38.
    const int from_col = pending_ ? width(row_) - 1 : col_;
    switch (bytes[at]) {
      case 'H':
        move(first - 1, second - 1);
        break;
      case 'G':
        move(row_, first - 1);
        break;
      case 'd':
        // Changing only the row keeps the column, which is an error if the target row is too
        // narrow for it.
        move(first - 1, from_col);
        break;
      case 'C':
        // A real terminal stops a relative move at the edge; here the move reports it, so a
        // miscounted distance cannot hide behind that stop.
        move(row_, from_col + first);
        break;
      case 'D':
        move(row_, from_col - first);
        break;
      case 'A':
        move(row_ - first, from_col);
        break;
      case 'B':
        move(row_ + first, from_col);
        break;
      case 'm':
        set_pen(numbers, given);
        break;
      default:
        ADD_FAILURE() << "unexpected control " << bytes[at];
    }
    return at + 1;
  }

  void move(int row, int col) {
    EXPECT_TRUE(row >= 0 && row < rows_) << "row " << row;
    // The row is limited before the column is checked, because the width depends on the row and
    // would otherwise be looked up outside the vector.
    row_ = std::clamp(row, 0, rows_ - 1);
    EXPECT_TRUE(col >= 0 && col < width(row_)) << "column " << col << " of row " << row_;
    col_ = std::clamp(col, 0, width(row_) - 1);
    // An explicit move cancels a pending wrap, so the writer can fill a last cell and go on
    // elsewhere without wrapping.
    pending_ = false;
  }

  void clamp() { col_ = std::min(col_, width(row_) - 1); }

  // Parameters apply from left to right, so 0;1;33 resets and then sets bold and the foreground.
  // Without any digit the sequence is a full reset.
  void set_pen(const std::vector<int>& numbers, bool given) {
    if (!given) {
      pen_ = WidePen{};
      return;
    }
    for (int number : numbers) {
      if (number == 0) {
        pen_ = WidePen{};
      } else if (number == 1 || number == 22) {
        // Each attribute has an on number and an off number; both are accepted so that the writer
        // may drop one attribute without resetting the whole pen.
        pen_.bold = number == 1;
      } else if (number == 5 || number == 25) {
        pen_.blink = number == 5;
      } else if (number == 7 || number == 27) {
        pen_.reverse = number == 7;
      } else if ((number >= 30 && number <= 37) || (number >= 90 && number <= 97) || number == 39) {
        // The SGR number itself is stored, not a colour index, so 33 with bold and 93 remain
        // different pens although they may look alike on a screen.
        pen_.foreground = number;
      } else if ((number >= 40 && number <= 47) || (number >= 100 && number <= 107) ||
                 number == 49) {
        pen_.background = number;
      } else {
        ADD_FAILURE() << "unexpected SGR " << number;
      }
    }
  }

  void put(char ch) {
    // Filling the last cell is allowed; only the next character without a move in between is an
    // error. The model then wraps so that the rest of the bytes can still be played.
    if (pending_) {
      ADD_FAILURE() << "a character wrapped past the end of row " << row_;
      pending_ = false;
      col_ = 0;
      row_ = std::min(row_ + 1, rows_ - 1);
    }
    cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(col_)] = ShownCell{ch, pen_};
    if (col_ == width(row_) - 1) {
      // The cursor stays on the last cell instead of moving past it, so the column is a valid
      // index at all times.
      pending_ = true;
    } else {
      ++col_;
    }
  }

  int rows_, columns_;
  std::vector<bool> double_;
  std::vector<std::vector<ShownCell>> cells_;
  int row_ = 0, col_ = 0;
  // Set by a character in a row's last cell, and cleared by a carriage return, a line feed or any
  // move.
  bool pending_ = false;
  WidePen pen_;
};

// The SGR numbers of the PC's colours, written out apart from the writer's own table.
constexpr int sixteen_foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                                        90, 94, 92, 96, 91, 95, 93, 97};

// Works out the pen a screen cell should have. For foreground 14 on background 1, sixteen colours
// give 93 on 44, eight colours give 33 on 44 with bold, and monochrome gives bold and reverse in
// the default colours.
WidePen expected_pen(const Cell& cell, WidePalette palette) {
  WidePen pen;
  pen.blink = cell.blink;
  if (palette == WidePalette::sixteen) {
    pen.foreground = sixteen_foreground[cell.fg];
    pen.background = sixteen_foreground[cell.bg] + 10;
  } else if (palette == WidePalette::eight) {
    pen.foreground = sixteen_foreground[cell.fg & 7];
    pen.background = sixteen_foreground[cell.bg & 7] + 10;
    pen.bold = cell.fg >= 8;
  } else {
    pen.bold = cell.fg >= 8;
    // Without colours, any background other than black is shown as reverse.
    pen.reverse = cell.bg != 0;
  }
  return pen;
}

std::string ascii(char ch) {
  return std::string(1, ch);
}

// The terminal shows the screen wide: every row double, the screen's cells centred, the margin
// in the border colour, the cursor on its cell.
void expect_shows(const LineWidthTerminal& terminal, const Screen& screen, int rows, int columns,
                  WidePalette palette) {
  // Everything is measured in double cells. A terminal of 30 by 100 has 50 per line, so the screen
  // starts at row 2 and column 5; the odd spare row falls below the screen.
  const int per_line = columns / 2;
  const int top = (rows - Screen::rows) / 2;
  const int left = (per_line - 40) / 2;
  // Only sixteen colours have bright backgrounds, so otherwise the border loses its bright bit: 14
  // becomes 6, and 8 would count as black even in monochrome.
  const int border = palette == WidePalette::sixteen ? screen.border() : screen.border() & 7;
  const Cell margin{' ', 0, static_cast<std::uint8_t>(border), false};
  // Counts over the whole terminal and stops the cell comparison after five mismatches, so one
  // misplaced drawing does not flood the log. The width of each row is still checked.
  int wrong = 0;
  for (int row = 0; row < rows; ++row) {
    EXPECT_TRUE(terminal.is_double(row)) << "row " << row;
    for (int col = 0; col < per_line && wrong < 5; ++col) {
      // The terminal counts from zero and the screen from one: with two margin rows above,
      // terminal row 2 is screen row 1.
      const int screen_row = row - top + 1;
      const int screen_col = col - left + 1;
      const bool inside =
          screen_row >= 1 && screen_row <= Screen::rows && screen_col >= 1 && screen_col <= 40;
      const Cell& wanted = inside ? screen.cell(screen_row, screen_col) : margin;
      const ShownCell& shown = terminal.cell(row, col);
      // The whole pen is compared, so even a blank must have the expected foreground and
      // attributes.
      if (shown.ch != wanted.ch || shown.pen != expected_pen(wanted, palette)) {
        ++wrong;
        ADD_FAILURE() << "cell " << row << "," << col << " shows '" << shown.ch << "' in "
                      << shown.pen.foreground << "/" << shown.pen.background << ", wanted '"
                      << wanted.ch << "'";
      }
    }
  }
  if (screen.cursor_visible()) {
    EXPECT_EQ(terminal.row(), top + screen.row() - 1);
    // After text that fills column 40 the screen's column may lie beyond it; the terminal's cursor
    // is then expected on the last cell.
    EXPECT_EQ(terminal.col(), left + std::min(screen.col(), 40) - 1);
  }
}

// The prompt is 30 characters from column 2, so it ends in column 31 and leaves the cursor at
// 23,32. The tests of exact bytes rely on that position and on these colours.
Screen title_like_screen() {
  Screen screen;
  screen.set_width(40);
  screen.set_foreground(1);
  screen.set_background(7);
  screen.set_border(4);
  screen.clear();
  screen.locate(5, 10);
  screen.print_text("M O V I E    Z A R N O");
  screen.locate(23, 2);
  screen.print_text("Do you need instructions(Y/N)?");
  return screen;
}

// Edits a program makes between two presents, each drawn on the last.
struct Edit {
  const char* what;
  // A plain function pointer: the edits capture nothing, so all their state is in the screen they
  // are given.
  void (*apply)(Screen&);
};

// The order matters, since all edits are applied in turn to one screen and colours set by one
// remain in force for the next.
const Edit edits[] = {
    {"a field rewritten",
     [](Screen& s) {
       s.locate(3, 3);
       s.set_foreground(14);
       s.set_background(1);
       s.print_text("WEEK  2 ");
     }},
    {"a text to the last column, then one earlier on the same row",
     [](Screen& s) {
       // The ten characters fill columns 31 to 40 and leave a wrap pending, while the cursor has
       // to end up after the x in column 5.
       s.locate(10, 31);
       s.set_foreground(10);
       s.set_background(0);
       s.print_text("$1,317,000");
       s.locate(10, 5);
       s.print_text("x");
     }},
    {"the last cell of the bottom row",
     [](Screen& s) {
       // The riskiest cell: a wrap after it would scroll a real terminal.
       s.locate(25, 40);
       s.print_text("Z");
     }},
    {"blinking and bright text",
     [](Screen& s) {
       s.locate(12, 1);
       // Adding 16 to colour 12 asks for blinking; the plain 15 after it makes the writer switch
       // blinking off again within the row.
       s.set_foreground(16 + 12);
       s.print_text("FLASH");
       s.set_foreground(15);
       s.print_text(" bright");
     }},
    {"scrolling at the bottom",
     [](Screen& s) {
       s.locate(25, 1);
       s.print_text("last row");
       // This scrolls the screen's contents, but the model rejects a scroll of the terminal, so
       // the moved rows have to be repainted in place.
       s.end_line();
       s.print_text("new bottom row");
     }},
    {"the cursor hidden", [](Screen& s) { s.set_cursor_visible(false); }},
    {"the cursor shown after a full row",
     [](Screen& s) {
       s.set_cursor_visible(true);
       s.locate(7, 1);
       // Exactly 40 characters, so the cursor is shown again just when it stands at the end of a
       // full row.
       s.print_text(std::string(40, '='));
     }},
    {"the border changed to a bright colour", [](Screen& s) { s.set_border(14); }},
    {"cells one apart in the same colours",
     [](Screen& s) {
       s.set_foreground(7);
       s.set_background(0);
       s.locate(15, 3);
       s.print_text("a b c d e f");
       s.locate(15, 3);
       s.print_text("A");
       s.locate(15, 7);
       s.print_text("C");
     }},
    {"cleared in new colours",
     [](Screen& s) {
       s.set_background(2);
       s.clear();
       s.locate(1, 1);
     }},
};

struct Size {
  int rows, columns;
};

// An exact fit without margins, the same with an odd column left over, margins on all sides, and
// odd numbers of both rows and columns.
constexpr Size sizes[] = {{25, 80}, {25, 81}, {30, 100}, {41, 133}};
constexpr WidePalette palettes[] = {WidePalette::sixteen, WidePalette::eight,
                                    WidePalette::monochrome};

TEST(WideLines, FirstDrawingMakesEveryRowDoubleWithTheScreenCentredInItsBorder) {
  for (const Size size : sizes) {
    for (const WidePalette palette : palettes) {
      SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows) + " palette " +
                   std::to_string(static_cast<int>(palette)));
      LineWidthTerminal terminal(size.rows, size.columns);
      // A new writer state for each combination remembers no picture, so the first drawing has to
      // cover all the junk.
      WideLines lines;
      const Screen screen = title_like_screen();
      terminal.play(draw_wide(lines, screen, size.rows, size.columns, palette, ascii));
      expect_shows(terminal, screen, size.rows, size.columns, palette);
    }
  }
}

TEST(WideLines, EachUpdateLeavesTheTerminalShowingTheScreen) {
  for (const Size size : sizes) {
    for (const WidePalette palette : palettes) {
      // The terminal and the writer's state live through all the edits, so a wrong belief about
      // cursor, pen or cells left by one edit shows up in a later one.
      LineWidthTerminal terminal(size.rows, size.columns);
      WideLines lines;
      Screen screen = title_like_screen();
      terminal.play(draw_wide(lines, screen, size.rows, size.columns, palette, ascii));
      for (const Edit& edit : edits) {
        SCOPED_TRACE(std::string(edit.what) + " on " + std::to_string(size.columns) + " x " +
                     std::to_string(size.rows) + " palette " +
                     std::to_string(static_cast<int>(palette)));
        edit.apply(screen);
        terminal.play(draw_wide(lines, screen, size.rows, size.columns, palette, ascii));
        expect_shows(terminal, screen, size.rows, size.columns, palette);
      }
    }
  }
}

TEST(WideLines, OnlyWhatChangedIsSent) {
  WideLines lines;
  Screen screen = title_like_screen();
  // The bytes are dropped here; the call is made so that the state records this picture as shown.
  draw_wide(lines, screen, 25, 80, WidePalette::sixteen, ascii);
  EXPECT_EQ(draw_wide(lines, screen, 25, 80, WidePalette::sixteen, ascii), "");
  screen.locate(23, 32);
  screen.print_text("Y");
  // The cell after the prompt, in the prompt's colours, where the cursor already is.
  EXPECT_EQ(draw_wide(lines, screen, 25, 80, WidePalette::sixteen, ascii), "Y");
  screen.locate(1, 1);
  screen.print_text("A");
  screen.locate(23, 33);
  // At 25 by 80 there is no margin, so screen positions and terminal positions agree. The colours
  // have not changed either, which is why no SGR may appear.
  const std::string far_move = draw_wide(lines, screen, 25, 80, WidePalette::sixteen, ascii);
  EXPECT_EQ(far_move, "\x1b[HA\x1b[23;33H") << "a move there, the cell, and back to the cursor";
}

// A character beyond ASCII is sent as the glyph's bytes and still takes one cell.
TEST(WideLines, AGlyphOfSeveralBytesTakesOneCell) {
  // Turns one byte of the screen into two bytes for the terminal and passes the others through.
  const GlyphText utf8 = [](char ch) {
    return ch == '\x82' ? std::string("\xc3\xa9") : std::string(1, ch);
  };
  WideLines lines;
  Screen screen = title_like_screen();
  draw_wide(lines, screen, 25, 80, WidePalette::sixteen, utf8);
  screen.locate(12, 1);
  screen.print_text("Jos\x82");
  // The row alone is enough in the move, since a missing column means the first.
  EXPECT_EQ(draw_wide(lines, screen, 25, 80, WidePalette::sixteen, utf8), "\x1b[12HJos\xc3\xa9");
  screen.print_text("!");
  // If the writer counted bytes instead of cells, it would think the cursor one column too far
  // right and send a move before this character.
  EXPECT_EQ(draw_wide(lines, screen, 25, 80, WidePalette::sixteen, utf8), "!");
}

TEST(WideLines, ANewSizeOrAForgottenPictureIsDrawnWhole) {
  WideLines lines;
  Screen screen = title_like_screen();
  draw_wide(lines, screen, 25, 80, WidePalette::sixteen, ascii);

  // The state still describes the 25 by 80 picture, while this terminal holds only junk, so
  // sending mere differences would leave '#' cells behind.
  LineWidthTerminal resized(30, 100);
  resized.play(draw_wide(lines, screen, 30, 100, WidePalette::sixteen, ascii));
  expect_shows(resized, screen, 30, 100, WidePalette::sixteen);

  LineWidthTerminal continued(30, 100);
  // Size and screen are the same as in the last drawing, so without forgetting the picture nothing
  // would be sent to this fresh terminal.
  forget_wide_picture(lines);
  continued.play(draw_wide(lines, screen, 30, 100, WidePalette::sixteen, ascii));
  expect_shows(continued, screen, 30, 100, WidePalette::sixteen);
}

TEST(WideLines, LeavingPutsEveryLineBackToSingleWidthAndTheAttributesToNormal) {
  LineWidthTerminal terminal(30, 100);
  WideLines lines;
  terminal.play(draw_wide(lines, title_like_screen(), 30, 100, WidePalette::sixteen, ascii));
  terminal.play(leave_wide(lines, 30));
  for (int row = 0; row < 30; ++row) EXPECT_FALSE(terminal.is_double(row)) << "row " << row;
  EXPECT_EQ(terminal.pen(), WidePen{});
  // The first call also clears the state, so leaving twice on different ways out does no harm.
  EXPECT_EQ(leave_wide(lines, 30), "") << "nothing left to undo";
}

TEST(WideLines, InsideTmuxOrScreenByTheirVariablesOrTerminalType) {
  struct Case {
    const char *tmux, *sty, *term;
    bool inside;
  };
  // Either variable is enough by itself, and so is a terminal type of screen or tmux; with all
  // three null the answer is no.
  const Case cases[] = {
      {nullptr, nullptr, "xterm-256color", false},
      {"", "", "xterm", false},
      {"/tmp/tmux-1000/default,123,0", nullptr, "xterm-256color", true},
      {nullptr, "1234.pts-0.host", "xterm", true},
      {nullptr, nullptr, "screen-256color", true},
      {nullptr, nullptr, "tmux-256color", true},
      {nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    // Null is replaced in the message because streaming a null character pointer is not allowed.
    EXPECT_EQ(inside_multiplexer(c.tmux, c.sty, c.term), c.inside)
        << (c.tmux ? c.tmux : "-") << " " << (c.sty ? c.sty : "-") << " "
        << (c.term ? c.term : "-");
  }
}

// The answers of the terminals tried, as they come: only xterm and mlterm draw double-width
// lines whole, and only they and rxvt-unicode resize their window when asked.
TEST(TerminalAnswers, TheTerminalsTriedAreKnownByTheirAnswers) {
  struct Case {
    const char* terminal;
    std::string_view bytes;
    TerminalKind kind;
    bool draws_wide, takes_size;
  };
  // The replies come in up to three forms: a version string, secondary attributes after [> and
  // primary attributes after [?. Here mlterm and rxvt-unicode send no version, so they have to be
  // known by the first secondary number, 24 or 85.
  const Case cases[] = {
      {"xterm", "\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
       TerminalKind::xterm, true, true},
      {"mlterm", "\x1b[>24;279;0c\x1b[?63;1;2;3;4;6;7;15;18;22;29c", TerminalKind::mlterm, true,
       true},
      {"rxvt-unicode", "\x1b[>85;95;0c\x1b[?1;2c", TerminalKind::rxvt_unicode, false, true},
      {"st", "\x1b[?6c", TerminalKind::unknown, false, false},
      {"kitty", "\x1bP>|kitty(0.26.5)\x1b\\\x1b[>1;4000;26c\x1b[?62;c", TerminalKind::unknown,
       false, false},
      {"tmux", "\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c", TerminalKind::unknown, false,
       false},
      {"no answer", "", TerminalKind::unknown, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    const TerminalAnswers answers = scan_answers(c.bytes);
    // Every byte must be taken as part of an answer, even from terminals of unknown kind, or the
    // rest would reach the program as keys.
    EXPECT_EQ(answers.other_bytes, "");
    EXPECT_EQ(terminal_kind(answers), c.kind);
    EXPECT_EQ(draws_double_width(terminal_kind(answers)), c.draws_wide);
    EXPECT_EQ(takes_size_request(terminal_kind(answers)), c.takes_size);
  }
}

// st writes each sequence it does not know to its error output, so it is not asked at all; the
// other terminals tried answer or stay silent.
TEST(TerminalAnswers, StIsNotAskedSinceItLogsTheQueriesAsErrors) {
  struct Case {
    const char* term;
    bool logs;
  };
  // Beginning with st is not enough: st-meta and stterm-256color count, stx and screen do not.
  const Case cases[] = {
      {"st", true},
      {"st-256color", true},
      {"st-meta", true},
      {"stterm-256color", true},
      {"xterm-256color", false},
      {"xterm-kitty", false},
      {"rxvt-unicode-256color", false},
      {"stx", false},
      {"screen", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(logs_unknown_queries(c.term), c.logs) << (c.term ? c.term : "-");
  }
}

TEST(TerminalAnswers, VersionAndAttributesAreToldApartFromTypedKeys) {
  struct Case {
    std::string_view bytes;
    bool complete;
    std::string_view version, other, unfinished;
  };
  // The primary attributes complete the answers, whatever came before them. A tail that could
  // still grow into an answer is kept as unfinished, even a lone Escape, while a sequence with
  // another ending, such as [>1q, goes to the other bytes.
  const Case cases[] = {
      {"\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6;9;15;22c", true, "XTerm(379)", "", ""},
      {"\x1b[?62;22c", true, "", "", ""},
      {"\x1b[>24;279;0c\x1b[?63;1c", true, "", "", ""},
      {"\x1b[>85;95", false, "", "", "\x1b[>85;95"},
      {"\x1b[>", false, "", "", "\x1b[>"},
      {"x\x1b[>1q", false, "", "x\x1b[>1q", ""},
      {"y\x1bP>|XTerm(379)\x1b\\n\x1b[?1;2cq", true, "XTerm(379)", "ynq", ""},
      {"\x1b[A\x1b[?1;2c", true, "", "\x1b[A", ""},
      {"\x1bP>|XTe", false, "", "", "\x1bP>|XTe"},
      {"\x1bP>|XTerm(379)\x1b\\\x1b[?64;1", false, "XTerm(379)", "", "\x1b[?64;1"},
      {"n\x1b", false, "", "n", "\x1b"},
      {"", false, "", "", ""},
  };
  for (const Case& c : cases) {
    const TerminalAnswers answers = scan_answers(c.bytes);
    EXPECT_EQ(answers.complete, c.complete) << c.bytes.substr(1);
    EXPECT_EQ(answers.version, c.version) << c.bytes.substr(1);
    EXPECT_EQ(answers.other_bytes, c.other) << c.bytes.substr(1);
    EXPECT_EQ(answers.unfinished, c.unfinished) << c.bytes.substr(1);
  }
}

TEST(TerminalAnswers, LateAnswersAreTakenOutOfTheKeysAndTheirEndIsSeen) {
  // The string is edited in place and the keys on both sides of the answer close up. A version
  // alone does not count as the end, so the result is false.
  std::string bytes = "a\x1bP>|XTerm(379)\x1b\\b";
  EXPECT_FALSE(remove_late_answers(bytes));
  EXPECT_EQ(bytes, "ab");
  // The first c ends the primary attributes and gives true; the second is a typed key.
  bytes = "\x1b[?64;1;2cc\x1b";
  EXPECT_TRUE(remove_late_answers(bytes));
  EXPECT_EQ(bytes, "c\x1b") << "a typed Escape at the end stays a key";
}

}  // namespace
}  // namespace console
