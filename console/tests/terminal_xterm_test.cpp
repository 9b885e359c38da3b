// The 40-column screen on double-width lines in a real xterm, as a person sees it: the border
// colour fills what the wide screen leaves at any size, a terminal too narrow for it gets the
// narrow screen and a too small one the notice, and every way out leaves the lines single width
// again for whatever the shell shows next.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "console/testing/xterm_window.h"
#include "console/tests/test_programs.h"

namespace {

using testing_x::Picture;
using testing_x::screenshot_path;
using testing_x::WindowOptions;
using testing_x::XtermWindow;

using console::testing_support::probe;

// The probe's margin (border 4) and the reverse bar the shell prints after it.
bool is_red(const Picture::Pixel& p) {
  return p.red >= 150 && p.green <= 60 && p.blue <= 60;
}

bool is_white(const Picture::Pixel& p) {
  return std::min({p.red, p.green, p.blue}) >= 200;
}

int count_in_row(const Picture& picture, int y, bool (*test)(const Picture::Pixel&)) {
  int count = 0;
  for (int x = 0; x < picture.width; ++x) count += test(picture.pixel(x, y)) ? 1 : 0;
  return count;
}

bool any_red(const Picture& picture) {
  for (int y = 0; y < picture.height; y += 4) {
    if (count_in_row(picture, y, is_red) > 0)
      return true;
  }
  return false;
}

// The probe's first screen is up: its red "YELLOW ON RED" near the top.
bool shows_probe(const Picture& picture) {
  return any_red(picture);
}

// The middle row of the window, where the probe writes nothing: the red margin's share of it.
double red_share_of_middle_row(const Picture& picture) {
  return static_cast<double>(count_in_row(picture, picture.height / 2, is_red)) / picture.width;
}

bool skip_without_x() {
  return !testing_x::x_tools_available();
}

TEST(WideLinesInXterm, TheBorderFillsWhatTheScreenLeavesAsTheWindowChangesSize) {
  if (skip_without_x())
    GTEST_SKIP() << "Xvfb, xterm, import (ImageMagick) or xdotool is not installed";
  WindowOptions options;
  options.env["PROBE_WIDE"] = "on";
  XtermWindow window("exec " + probe + " 40", options);
  ASSERT_TRUE(window.started()) << window.failure();
  std::optional<Picture> picture = window.steady_picture(shows_probe);
  ASSERT_TRUE(picture && shows_probe(*picture));
  EXPECT_LT(red_share_of_middle_row(*picture), 0.02) << "80 columns: the screen is the window";
  const int width_at_80 = picture->width;
  const int cell_width = width_at_80 / 80;  // the window's few pixels of border aside

  struct Step {
    int columns, rows;
    double red_share_low, red_share_high;  // of the middle row
    const char* what;
  };
  const Step steps[] = {
      {100, 30, 0.17, 0.23, "wide, 80 of 100 columns, margins of 10 either side"},
      {60, 25, 0.30, 0.37, "narrow, 40 of 60 columns"},
      {30, 20, 0, 0, "the notice, in the terminal's own colours"},
      {80, 25, 0, 0.02, "wide again"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    window.resize(step.columns, step.rows);
    const int expected_width = width_at_80 + (step.columns - 80) * cell_width;
    picture =
        window.steady_picture([&](const Picture& p) { return p.width == expected_width; }, 10);
    ASSERT_TRUE(picture);
    window.picture(
        screenshot_path("probe-" + std::to_string(step.columns) + "x" + std::to_string(step.rows)));
    EXPECT_EQ(picture->width, expected_width) << "the window took the new size";
    const double share = red_share_of_middle_row(*picture);
    EXPECT_GE(share, step.red_share_low);
    EXPECT_LE(share, step.red_share_high);
    if (step.red_share_high == 0) {
      EXPECT_FALSE(any_red(*picture));
    }
  }

  // Keys count again once the notice has gone: the probe shows the one typed on row 20.
  const auto key_row_has_text = [](const Picture& p) {
    return count_in_row(p, p.height * 39 / 50, is_white) > 0;
  };
  ASSERT_FALSE(key_row_has_text(*picture));
  window.type_text("a");
  picture = window.steady_picture(key_row_has_text, 10);
  EXPECT_TRUE(picture && key_row_has_text(*picture)) << "the key typed after the notice was lost";
}

// After the program, the shell prints a bar of 40 reverse cells on row 12: on a single-width
// line it covers half the window, on a line left double width all of it.
TEST(WideLinesInXterm, EveryWayOutLeavesSingleWidthLines) {
  if (skip_without_x())
    GTEST_SKIP() << "Xvfb, xterm, import (ImageMagick) or xdotool is not installed";
  struct WayOut {
    const char* what;
    int signal_number;  // 0: typed "q"
  };
  for (const WayOut way : {WayOut{"the end", 0}, WayOut{"SIGTERM", SIGTERM},
                           WayOut{"SIGHUP", SIGHUP}, WayOut{"Ctrl-C", SIGINT}}) {
    SCOPED_TRACE(way.what);
    WindowOptions options;
    options.env["PROBE_WIDE"] = "on";
    options.alternate_screen = false;  // what the program leaves stays in sight
    XtermWindow window(probe + " 40; printf '\\033[12;1H\\033[7m%40s\\033[m' ''; sleep 600",
                       options);
    ASSERT_TRUE(window.started()) << window.failure();
    std::optional<Picture> picture = window.steady_picture(shows_probe);
    ASSERT_TRUE(picture && shows_probe(*picture));
    if (way.signal_number == 0) {
      window.type_text("q");
    } else {
      window.send_signal_to_program(way.signal_number);
    }
    const auto bar_shown = [](const Picture& p) {
      return count_in_row(p, p.height * 23 / 50, is_white) > p.width / 4;
    };
    picture = window.steady_picture(bar_shown, 15);
    ASSERT_TRUE(picture && bar_shown(*picture)) << "the shell's bar never showed";
    const int bar = count_in_row(*picture, picture->height * 23 / 50, is_white);
    EXPECT_LE(bar, picture->width * 55 / 100) << bar << " of " << picture->width << " pixels";
  }
}

// Letters beyond ASCII typed into kitty one after another on keys of their own, as on a keyboard
// that has them, all reach the program (as the PC's bytes: Z o \x89 \x87 1 \x82): kitty sends
// them as UTF-8, since nothing asks for its own keyboard protocol. Left to xdotool, which lends
// one spare key code to each such letter in turn, kitty itself sends nothing for some of them
// (the second of two in a row, and more when the machine is busy): it looks the key up after the
// code has changed again.
TEST(KeysInKitty, AccentedLettersTypedOneAfterAnotherAllArrive) {
  if (!testing_x::x_tools_available(testing_x::TerminalProgram::kitty))
    GTEST_SKIP() << "Xvfb, kitty, import (ImageMagick) or xdotool is not installed";
  const std::string keys = ::testing::TempDir() + "kitty-keys-" + std::to_string(getpid()) + ".txt";
  std::filesystem::remove(keys);
  WindowOptions options;
  options.program = testing_x::TerminalProgram::kitty;
  options.env = {{"PROBE_KEYS", keys}, {"LC_ALL", "C.UTF-8"}};
  XtermWindow window("exec " + probe, options);
  ASSERT_TRUE(window.started()) << window.failure();
  const std::optional<Picture> picture = window.steady_picture(shows_probe);
  ASSERT_TRUE(picture && shows_probe(*picture));
  window.put_on_keys({"ediaeresis", "ccedilla", "eacute"});
  window.type_text("Zo\u00eb\u00e71\u00e9");
  const std::vector<std::string> expected = {"90", "111", "137", "135", "49", "130"};
  std::vector<std::string> read;
  for (int tries = 0; tries < 100 && read.size() < expected.size(); ++tries) {
    usleep(100 * 1000);
    std::ifstream in(keys);
    read.clear();
    for (std::string line; std::getline(in, line);) read.push_back(line);
  }
  EXPECT_EQ(read, expected);
  std::filesystem::remove(keys);
}

}  // namespace
