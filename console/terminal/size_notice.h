// The notice a window too small for the screen shows instead of it, laid out for the window's
// width: broken between words, and a word cut only where it alone is wider than the window.
// Pure: no I/O. Private to the console library.
#pragma once

#include <string>
#include <vector>

namespace console {

// What the window has and what is needed of it. A timed screen (a flashed phrase, a passage
// read against the clock) needs every row with something on it, which may be more than the
// program needs elsewhere.
struct WindowShortfall {
  int columns = 0, rows = 0;                // the window's
  int columns_needed = 0, rows_needed = 0;  // the screen's
  enum class Needed { by_program, by_timed_screen } needed_by = Needed::by_program;
};

// The notice's lines for a window `width` columns wide: its size, what is needed, and which of
// the two to grow ("This window has 23 rows; the program needs 24. Please make it taller.").
std::vector<std::string> size_notice_lines(const WindowShortfall& shortfall, int width);

// Words laid out in lines of at most `width` characters, one space between words on a line.
std::vector<std::string> lines_of_words(const std::vector<std::string>& words, int width);

}  // namespace console
