// The core that every typed line shares (the console's read_line, the game's initials, the
// survey's form entries): what one key does to the text typed so far. Each caller has its own
// rules (which characters a line takes, how long it may grow, which keys end it) and shows the
// text its own way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

// Whether a line ends at Enter only, or also at a line feed (some terminals send one for Enter).
enum class LineEnd { enter, enter_or_line_feed };

struct LineRules {
  bool (*takes)(std::string_view key);  // a key that adds a character to the line
  std::size_t longest;                  // characters beyond this are refused
  LineEnd end = LineEnd::enter;
};

// What a key did: ended the line, added its character, erased the last one, or nothing (a key
// the rules refuse, a full line, Backspace on an empty one).
enum class LineKey { ended, added, erased, ignored };

LineKey apply_line_key(std::string& text, std::string_view key, const LineRules& rules);

}  // namespace console
