// Laying out the notice of a window too small for the screen.
#include "console/terminal/size_notice.h"

#include <algorithm>

namespace console {

std::vector<std::string> size_notice_lines(int columns, int rows, int width) {
  // The size is one word: "40 x" at the end of a line and "24." on the next would not read.
  // 38 characters in all, so that the notice fits on one row of the 40 columns the game asks for.
  return lines_of_words({"Please", "enlarge", "this", "window", "to",
                         std::to_string(columns) + " x " + std::to_string(rows) + "."},
                        width);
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
