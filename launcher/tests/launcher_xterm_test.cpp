// The launcher as a person sees it in a real xterm: the machine menu's lines at the top of the
// window, nothing drawn below them. Its picture is kept in the build's test-screenshots folder,
// where the metainfo's screenshot of the survey is taken from (dist/update_screenshots.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>

#include "console/testing/xterm_window.h"

namespace {

using testing_x::Picture;
using testing_x::screenshot_path;
using testing_x::WindowOptions;
using testing_x::XtermWindow;

// The menu's text, light grey (colour 7) or white, whatever shade the terminal gives it.
bool is_text(const Picture::Pixel& p) {
  return std::min({p.red, p.green, p.blue}) >= 150;
}

bool is_black(const Picture::Pixel& p) {
  return std::max({p.red, p.green, p.blue}) <= 30;
}

int count_in_rows(const Picture& picture, int from_y, int to_y,
                  bool (*test)(const Picture::Pixel&)) {
  int count = 0;
  for (int y = from_y; y < to_y; ++y) {
    for (int x = 0; x < picture.width; ++x) count += test(picture.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

// The text in the middle half of a row of the 25 (counted from 1), clear of the descenders of
// the row above and of the window's edges.
int text_on_row(const Picture& picture, int row) {
  return count_in_rows(picture, picture.height * (4 * row - 3) / 100,
                       picture.height * (4 * row - 1) / 100, is_text);
}

// The menu is up: its last line, "Enter Selection" on row 11.
bool shows_menu(const Picture& picture) {
  return text_on_row(picture, 11) > 0;
}

TEST(LauncherInXterm, TheMachineMenuStandsInTheTopHalfOfAnOtherwiseBlackWindow) {
  if (!testing_x::x_tools_available())
    GTEST_SKIP() << "Xvfb, xterm, import (ImageMagick) or xdotool is not installed";
  WindowOptions options;
  options.rows = 25;
  options.working_directory = RUN_DIR;
  XtermWindow window("exec ./RDQINTRO", options);
  ASSERT_TRUE(window.started()) << window.failure();
  const std::optional<Picture> picture = window.steady_picture(shows_menu);
  ASSERT_TRUE(picture && shows_menu(*picture)) << "the machine menu never showed";
  window.picture(screenshot_path("survey-menu"));
  const int width = picture->width;
  const int height = picture->height;
  std::cout << "menu: " << width << " x " << height << " pixels\n";

  // The heading on row 4, the four machines on rows 6 to 9: text on each, none between.
  for (int row : {4, 6, 7, 8, 9}) EXPECT_GT(text_on_row(*picture, row), 0) << "row " << row;
  for (int row : {1, 5, 10}) EXPECT_EQ(text_on_row(*picture, row), 0) << "row " << row;
  // Below the prompt nothing is drawn: black from edge to edge down to the last row.
  const int below = height * 12 / 25;
  EXPECT_EQ(count_in_rows(*picture, below, height, is_text), 0);
  EXPECT_GE(count_in_rows(*picture, below, height, is_black), width * (height - below) * 99 / 100);
}

}  // namespace
