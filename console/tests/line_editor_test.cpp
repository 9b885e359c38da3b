// What one key does to a typed line under a caller's rules.
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

// Runs apply_line_key once per table row and checks both its return value and the text it edits in
// place. The rules passed in combine this digit filter, a limit of four characters and the line
// end of the row. The filter tests the size before it reads key[0], so an empty key or one of
// several bytes is refused without looking further.
bool takes_digits(std::string_view key) {
  return key.size() == 1 && key[0] >= '0' && key[0] <= '9';
}

struct LineKeyCase {
  const char* name;
  std::string before;
  std::string key;
  LineEnd end;
  LineKey outcome;
  std::string after;
};

TEST(LineEditor, OneKeyEndsAddsErasesOrIsIgnored) {
  // The refusals have different causes: "x" fails the filter, while "5" passes it and is stopped
  // only by the four characters already in "1234". The last key gives its length because a plain
  // literal would end at its leading zero byte.
  const LineKeyCase cases[] = {
      {"Enter ends", "12", "\r", LineEnd::enter, LineKey::ended, "12"},
      {"a line feed is a key like others", "12", "\n", LineEnd::enter, LineKey::ignored, "12"},
      {"or ends where the rules say", "12", "\n", LineEnd::enter_or_line_feed, LineKey::ended,
       "12"},
      {"a taken key is added", "12", "3", LineEnd::enter, LineKey::added, "123"},
      {"a refused key changes nothing", "12", "x", LineEnd::enter, LineKey::ignored, "12"},
      {"a full line takes no more", "1234", "5", LineEnd::enter, LineKey::ignored, "1234"},
      {"Backspace erases the last", "12", "\b", LineEnd::enter, LineKey::erased, "1"},
      {"so does Delete", "12", "\x7f", LineEnd::enter, LineKey::erased, "1"},
      {"Backspace on nothing", "", "\b", LineEnd::enter, LineKey::ignored, ""},
      {"Backspace on a full line", "1234", "\b", LineEnd::enter, LineKey::erased, "123"},
      {"a key of several bytes", "1", std::string("\0H", 2), LineEnd::enter, LineKey::ignored, "1"},
  };
  for (const LineKeyCase& c : cases) {
    // The row is const and the call changes its argument, so each case works on a copy.
    std::string text = c.before;
    const LineRules rules{takes_digits, 4, c.end};
    EXPECT_EQ(apply_line_key(text, c.key, rules), c.outcome) << c.name;
    EXPECT_EQ(text, c.after) << c.name;
  }
}

}  // namespace
}  // namespace console
