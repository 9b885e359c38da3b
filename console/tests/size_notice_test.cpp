// The notice of a window too small for the screen: what is short, in words broken between words
// at any width.
#include "console/terminal/size_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

using Lines = std::vector<std::string>;

// The notice says what the window has, what is needed, and which of the two to grow.
TEST(SizeNotice, SaysWhatIsShortInWords) {
  using Needed = WindowShortfall::Needed;
  const struct {
    WindowShortfall shortfall;
    std::string text;
  } cases[] = {
      {{80, 19, 80, 20}, "This window has 19 rows; the program needs 20. Please make it taller."},
      {{71, 20, 80, 20}, "This window has 71 columns; the program needs 80. Please make it wider."},
      {{30, 10, 40, 20},
       "This window has 30 columns and 10 rows; the program needs 40 columns and 20 rows. "
       "Please make it wider and taller."},
      {{80, 1, 80, 20}, "This window has 1 row; the program needs 20. Please make it taller."},
      {{80, 22, 80, 24, Needed::by_timed_screen},
       "This window has 22 rows; this timed page needs 24. Please make it taller."},
  };
  for (const auto& c : cases) {
    const Lines lines = size_notice_lines(c.shortfall, 200);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.text);
  }
}

TEST(SizeNotice, BreaksBetweenWordsAtAnyWidth) {
  const WindowShortfall shortfall{40, 19, 40, 20};
  const struct {
    int width;
    Lines lines;
  } cases[] = {
      {40, {"This window has 19 rows; the program", "needs 20. Please make it taller."}},
      {20, {"This window has 19", "rows; the program", "needs 20. Please", "make it taller."}},
      {6,
       {"This", "window", "has 19", "rows;", "the", "progra", "m", "needs", "20.", "Please", "make",
        "it", "taller", "."}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(size_notice_lines(shortfall, c.width), c.lines) << "width " << c.width;
  }
}

TEST(SizeNotice, WordsLongerThanTheLineAreCutAndNoLineIsEmpty) {
  EXPECT_EQ(lines_of_words({"abcdefgh", "ij"}, 3), (Lines{"abc", "def", "gh", "ij"}));
  EXPECT_EQ(lines_of_words({"ab", "cd"}, 5), (Lines{"ab cd"}));
  EXPECT_EQ(lines_of_words({}, 5), Lines{});
  // A width of 0 is treated as 1, so each letter gets its own line.
  EXPECT_EQ(lines_of_words({"abc"}, 0), (Lines{"a", "b", "c"}));
}

}  // namespace
}  // namespace console
