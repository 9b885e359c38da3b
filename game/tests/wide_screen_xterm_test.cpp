// The game as a person sees it in a real xterm: on double-width lines the title screen's grey
// fills the window as the PC's 40-column mode filled its screen; drawn narrow, it is the column
// in the middle with black margins. The pictures are kept in the build's test-screenshots folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "console/testing/tmux_session.h"
#include "console/testing/watchdog.h"
#include "console/testing/xterm_window.h"
#include "game_test_support.h"

namespace {

using testing_x::Picture;
using testing_x::screenshot_path;
using testing_x::TerminalProgram;
using testing_x::WindowOptions;
using testing_x::XtermWindow;

// The title's background, light grey (colour 7), whatever shade the terminal gives it.
bool is_grey(const Picture::Pixel& p) {
  const int low = std::min({p.red, p.green, p.blue});
  const int high = std::max({p.red, p.green, p.blue});
  return low >= 150 && high <= 245 && high - low <= 12;
}

bool is_black(const Picture::Pixel& p) {
  return std::max({p.red, p.green, p.blue}) <= 30;
}

struct Span {
  int first = -1;
  int last = -1;
  int length() const { return first < 0 ? 0 : last - first + 1; }
};

Span grey_span(const Picture& picture, int y) {
  Span span;
  for (int x = 0; x < picture.width; ++x) {
    if (is_grey(picture.pixel(x, y))) {
      if (span.first < 0)
        span.first = x;
      span.last = x;
    }
  }
  return span;
}

// The title is up: grey in the middle of the window, in either drawing.
bool shows_title(const Picture& picture) {
  return is_grey(picture.pixel(picture.width / 2, picture.height / 2));
}

// Rows of the title screen with no text on them, as fractions of the window's height.
constexpr double blank_rows[] = {0.08, 0.5, 0.6};

// The title as `command` (the game, or a program that runs it) shows it in a window, kept as
// the screenshot NAME.
Picture title_picture_of(const std::string& command, WindowOptions options,
                         const std::string& name) {
  game_test::DataFolder folder;
  options.working_directory = folder.path().string();
  XtermWindow window(command, options);
  EXPECT_TRUE(window.started()) << window.failure();
  std::optional<Picture> picture = window.steady_picture(shows_title);
  EXPECT_TRUE(picture && shows_title(*picture)) << "the title screen never showed";
  window.picture(screenshot_path(name));
  return picture.value_or(Picture{});
}

const std::string game_command = "exec " + std::string(RUN_DIR) + "/zarno";

Picture title_picture(const std::map<std::string, std::string>& env, const std::string& name,
                      TerminalProgram program = TerminalProgram::xterm, int rows = 25) {
  WindowOptions options;
  options.program = program;
  options.rows = rows;
  options.env = env;
  return title_picture_of(game_command, options, name);
}

TEST(WideScreenInXterm, WideTheTitlesGreySpansTheWindowsWidth) {
  if (!testing_x::x_tools_available())
    GTEST_SKIP() << "Xvfb, xterm, import (ImageMagick) or xdotool is not installed";
  // 24 rows: the size xterm opens at, the screen less its blank bottom row.
  for (const auto& [setting, rows] : {std::pair{"on", 25}, {"auto", 25}, {"auto", 24}}) {
    SCOPED_TRACE(std::string("ZARNO_WIDE=") + setting + ", " + std::to_string(rows) + " rows");
    const Picture picture =
        title_picture({{"ZARNO_WIDE", setting}},
                      "title-wide-" + std::string(setting) + "-" + std::to_string(rows),
                      TerminalProgram::xterm, rows);
    ASSERT_GT(picture.width, 0);
    std::cout << "ZARNO_WIDE=" << setting << ": " << picture.width << " x " << picture.height
              << " pixels\n";
    for (double at : blank_rows) {
      const Span span = grey_span(picture, static_cast<int>(at * picture.height));
      EXPECT_GE(span.length(), picture.width * 95 / 100)
          << "grey from " << span.first << " to " << span.last << " of " << picture.width;
    }
  }
}

TEST(WideScreenInXterm, NarrowTheTitleIsTheColumnInTheMiddleWithBlackMargins) {
  if (!testing_x::x_tools_available())
    GTEST_SKIP() << "Xvfb, xterm, import (ImageMagick) or xdotool is not installed";
  const Picture picture = title_picture({{"ZARNO_WIDE", "off"}}, "title-narrow");
  ASSERT_GT(picture.width, 0);
  std::cout << "ZARNO_WIDE=off: " << picture.width << " x " << picture.height << " pixels\n";
  for (double at : blank_rows) {
    const int y = static_cast<int>(at * picture.height);
    const Span span = grey_span(picture, y);
    EXPECT_GE(span.length(), picture.width * 45 / 100) << "at y " << y;
    EXPECT_LE(span.length(), picture.width * 55 / 100) << "at y " << y;
    const int left = span.first;
    const int right = picture.width - 1 - span.last;
    EXPECT_NEAR(left, right, 6) << "centred, at y " << y;
    EXPECT_TRUE(is_black(picture.pixel(left / 2, y)));
    EXPECT_TRUE(is_black(picture.pixel(picture.width - 1 - right / 2, y)));
  }
}

// With ZARNO_WIDE unset, the terminals that draw double-width lines whole get the wide screen;
// those that draw only their left half keep the narrow one, as xterm's narrow drawing shows it.
TEST(WideScreenInOtherTerminals, AutoDrawsWideOnlyWhereTheLinesAreDrawnWhole) {
  const struct {
    TerminalProgram program;
    bool wide;
  } terminals[] = {{TerminalProgram::mlterm, true},
                   {TerminalProgram::rxvt_unicode, false},
                   {TerminalProgram::st, false},
                   {TerminalProgram::kitty, false}};
  int tried = 0;
  for (const auto& terminal : terminals) {
    const std::string name = testing_x::program_name(terminal.program);
    SCOPED_TRACE(name);
    if (!testing_x::x_tools_available(terminal.program)) {
      std::cout << name << " is not installed: not tried\n";
      continue;
    }
    ++tried;
    const Picture picture = title_picture({}, "title-auto-" + name, terminal.program);
    ASSERT_GT(picture.width, 0);
    for (double at : blank_rows) {
      const Span span = grey_span(picture, static_cast<int>(at * picture.height));
      if (terminal.wide) {
        EXPECT_GE(span.length(), picture.width * 95 / 100)
            << "grey from " << span.first << " to " << span.last << " of " << picture.width;
      } else {
        EXPECT_GE(span.length(), picture.width * 45 / 100) << span.length();
        EXPECT_LE(span.length(), picture.width * 55 / 100) << span.length();
      }
    }
  }
  if (tried == 0)
    GTEST_SKIP() << "none of mlterm, urxvt, st and kitty is installed";
}

// Ctrl-Z and fg typed in a shell: the program stops, gives the terminal back, and when it
// continues draws its screen again, wide or narrow, exactly as before, the title's cursor still
// hidden.
TEST(WideScreenInXterm, AfterCtrlZAndFgTheScreenIsAsBefore) {
  if (!testing_x::x_tools_available())
    GTEST_SKIP() << "Xvfb, xterm, import (ImageMagick) or xdotool is not installed";
  for (const char* setting : {"on", "off"}) {
    SCOPED_TRACE(std::string("ZARNO_WIDE=") + setting);
    game_test::DataFolder folder;
    WindowOptions options;
    options.working_directory = folder.path().string();
    options.env["ZARNO_WIDE"] = setting;
    XtermWindow window("exec bash --norc --noprofile", options);
    ASSERT_TRUE(window.started()) << window.failure();
    window.type_text(std::string(RUN_DIR) + "/zarno");
    window.press_key("Return");
    const std::optional<Picture> before = window.steady_picture(shows_title);
    ASSERT_TRUE(before && shows_title(*before));
    window.press_key("ctrl+z");
    const auto given_back = [](const Picture& p) { return !shows_title(p); };
    ASSERT_TRUE(given_back(window.steady_picture(given_back, 10).value_or(*before)))
        << "the terminal was not given back";
    window.type_text("fg");
    window.press_key("Return");
    const std::optional<Picture> after = window.steady_picture(shows_title);
    ASSERT_TRUE(after);
    window.picture(screenshot_path(std::string("title-after-fg-") + setting));
    EXPECT_TRUE(*after == *before) << "the screen differs after fg";
  }
}

// The tmux server that the shell in the window starts is no child of the window: it is ended
// with the test, however the test ends.
struct ServerInTheWindow {
  explicit ServerInTheWindow(const std::string& server_name) : name(server_name) {
    watchdog.start({"tmux", "-L", name, "kill-server"});
  }
  ~ServerInTheWindow() { std::system(("tmux -L " + name + " kill-server 2>/dev/null").c_str()); }
  std::string name;
  testing_harness::Watchdog watchdog;
};

// The windows a user first opens the game in, each at the size it opens at by itself: kitty's
// (640 x 400 pixels, some 71 x 20 cells) and a tmux pane inside xterm's (80 x 23, its status line
// taking a row). Each shows the title, the 40 columns of grey in the middle, not the notice that
// the window is too small.
TEST(GameInTerminalsOwnWindows, KittyAndTmuxInsideXtermShowTheTitle) {
  const ServerInTheWindow server("zarno-own-size-" + std::to_string(getpid()));
  const std::string& tmux_server = server.name;
  const struct {
    const char* name;
    TerminalProgram program;
    std::string command;
  } windows[] = {
      {"kitty", TerminalProgram::kitty, game_command},
      {"tmux-in-xterm", TerminalProgram::xterm,
       "exec tmux -L " + tmux_server + " -f /dev/null new-session " + RUN_DIR + "/zarno"},
  };
  int tried = 0;
  for (const auto& window : windows) {
    SCOPED_TRACE(window.name);
    if (!testing_x::x_tools_available(window.program) ||
        (window.program == TerminalProgram::xterm && !testing_tmux::tmux_available())) {
      std::cout << window.name << ": not installed, not tried\n";
      continue;
    }
    ++tried;
    WindowOptions options;
    options.program = window.program;
    options.own_size = true;
    const Picture picture =
        title_picture_of(window.command, options, std::string("title-own-size-") + window.name);
    ASSERT_GT(picture.width, 0);
    std::cout << window.name << ": " << picture.width << " x " << picture.height << " pixels\n";
    for (double at : blank_rows) {
      const Span span = grey_span(picture, static_cast<int>(at * picture.height));
      EXPECT_GE(span.length(), picture.width * 40 / 100) << "at " << at << ": " << span.length();
    }
  }
  if (tried == 0)
    GTEST_SKIP() << "neither kitty nor xterm with tmux is installed";
}

// A window the user makes smaller while the game runs, even too small to show it, stays as
// small as it was made, the notice saying what it lacks: the game asks a terminal to grow only
// when it starts. mlterm and rxvt-unicode grow on that request; xterm, as Debian sets it up,
// does not.
TEST(GameInXterm, AWindowMadeSmallerIsNotGrownBack) {
  int tried = 0;
  for (const TerminalProgram program :
       {TerminalProgram::xterm, TerminalProgram::mlterm, TerminalProgram::rxvt_unicode}) {
    const std::string name = testing_x::program_name(program);
    SCOPED_TRACE(name);
    if (!testing_x::x_tools_available(program)) {
      std::cout << name << " is not installed: not tried\n";
      continue;
    }
    ++tried;
    game_test::DataFolder folder;
    WindowOptions options;
    options.program = program;
    options.working_directory = folder.path().string();
    XtermWindow window(game_command, options);
    ASSERT_TRUE(window.started()) << window.failure();
    const std::optional<Picture> full = window.steady_picture(shows_title);
    ASSERT_TRUE(full && shows_title(*full)) << "the title screen never showed";
    window.resize(80, 16);
    const auto shrunk = [&](const Picture& p) { return p.height < full->height; };
    const std::optional<Picture> smaller = window.steady_picture(shrunk, 10);
    ASSERT_TRUE(smaller && shrunk(*smaller)) << "the window never became smaller";
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::optional<Picture> later = window.picture(screenshot_path("made-smaller-" + name));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->height, smaller->height)
        << full->height << " pixels high at first, " << smaller->height << " once made smaller";
  }
  if (tried == 0)
    GTEST_SKIP() << "none of xterm, mlterm and urxvt is installed";
}

}  // namespace
