// Laying out the notice of a window too small for the screen.
#include "console/terminal/size_notice.h"

#include <algorithm>

namespace console {

namespace {

void add_words(std::vector<std::string>& words, const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t space = text.find(' ', start);
    const std::size_t end = space == std::string::npos ? text.size() : space;
    if (end > start)
      words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string count_of(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::vector<std::string> size_notice_lines(const WindowShortfall& shortfall, int width) {
  const bool narrow = shortfall.columns < shortfall.columns_needed;
  const bool short_of_rows = shortfall.rows < shortfall.rows_needed;
  const std::string needer = shortfall.needed_by == WindowShortfall::Needed::by_timed_screen
                                 ? "this timed page needs"
                                 : "the program needs";
  std::string has, needs, grow;
  if (narrow && short_of_rows) {
    has = count_of(shortfall.columns, "column", "columns") + " and " +
          count_of(shortfall.rows, "row", "rows");
    needs = count_of(shortfall.columns_needed, "column", "columns") + " and " +
            count_of(shortfall.rows_needed, "row", "rows");
    grow = "wider and taller";
  } else if (narrow) {
    has = count_of(shortfall.columns, "column", "columns");
    needs = std::to_string(shortfall.columns_needed);
    grow = "wider";
  } else {
    has = count_of(shortfall.rows, "row", "rows");
    needs = std::to_string(shortfall.rows_needed);
    grow = "taller";
  }
  std::vector<std::string> words;
  add_words(words, "This window has " + has + "; " + needer + " " + needs + ". Please make it " +
                       grow + ".");
  return lines_of_words(words, width);
}

std::vector<std::string> lines_of_words(const std::vector<std::string>& words, int width) {
  const std::size_t room = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty() && line.size() + 1 + word.size() <= room) {
      line += " " + word;
      continue;
    }
    if (!line.empty())
      lines.push_back(line);
    line = word;
    while (line.size() > room) {
      lines.push_back(line.substr(0, room));
      line.erase(0, room);
    }
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

}  // namespace console
