// The notice a window too small for the screen shows instead of it, laid out for the window's
// width: broken between words, and a word cut only where it alone is wider than the window.
// Pure: no I/O. Private to the console library.
#pragma once

#include <string>
#include <vector>

namespace console {

// The notice's lines for a window `width` columns wide, asking for `columns` x `rows`.
std::vector<std::string> size_notice_lines(int columns, int rows, int width);

// Words laid out in lines of at most `width` characters, one space between words on a line.
std::vector<std::string> lines_of_words(const std::vector<std::string>& words, int width);

}  // namespace console
