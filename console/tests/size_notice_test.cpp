// The notice of a window too small for the screen, at any width: broken between words.
#include "console/terminal/size_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

using Lines = std::vector<std::string>;

// Compares the lines of the notice with exact expectations at several widths, then calls the
// word-filling function directly for its edge cases. The full sentence has 38 characters, so width
// 38 holds it and 37 does not. "40 x 24." moves down as one word and is cut only at width 6, where
// its 8 characters cannot fit.
TEST(SizeNotice, BreaksBetweenWordsAndKeepsTheSizeWhole) {
  const struct {
    int width;
    Lines lines;
  } cases[] = {
      {80, {"Please enlarge this window to 40 x 24."}},
      {38, {"Please enlarge this window to 40 x 24."}},
      {37, {"Please enlarge this window to", "40 x 24."}},
      {20, {"Please enlarge this", "window to 40 x 24."}},
      {9, {"Please", "enlarge", "this", "window to", "40 x 24."}},
      {6, {"Please", "enlarg", "e this", "window", "to", "40 x 2", "4."}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(size_notice_lines(40, 24, c.width), c.lines) << "width " << c.width;
  }
}

TEST(SizeNotice, NamesTheSizeAskedFor) {
  EXPECT_EQ(size_notice_lines(80, 24, 100), Lines{"Please enlarge this window to 80 x 24."});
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
