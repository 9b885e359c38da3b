// End-to-end tests of what a person sees in a real terminal window: a program runs in xterm (or
// another terminal) on a private X server (Xvfb, started for the window and ended with it), keys
// are typed into the window, and what the window shows is taken as a picture of its pixels.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/testing/child_environment.h"
#include "console/testing/watchdog.h"

namespace testing_x {

// The terminals a window can be, each as Debian installs it.
enum class TerminalProgram { xterm, mlterm, rxvt_unicode, st, kitty };

struct WindowOptions : testing_harness::ProgramOptions {
  TerminalProgram program = TerminalProgram::xterm;
  // Off: xterm ignores the switch to the alternate screen, so that what a program leaves on the
  // terminal stays in sight after it ends (xterm only).
  bool alternate_screen = true;
  // On: the terminal opens at the size it opens at by itself, as a user's first window does;
  // columns and rows are then left unsaid.
  bool own_size = false;
};

// The window's pixels, as red, green and blue bytes, row after row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  struct Pixel {
    int red, green, blue;
  };
  Pixel pixel(int x, int y) const;
  friend bool operator==(const Picture&, const Picture&) = default;
};

class XtermWindow {
 public:
  // Runs `shell_command` (for /bin/sh, in the working directory) in a new xterm on a new X
  // server. started() says whether the window came up; failure() why not.
  XtermWindow(const std::string& shell_command, const WindowOptions& options);
  ~XtermWindow();
  XtermWindow(const XtermWindow&) = delete;
  XtermWindow& operator=(const XtermWindow&) = delete;

  bool started() const { return failure_.empty(); }
  const std::string& failure() const { return failure_; }

  // What the window shows now; also written as a PNG file when a path is given.
  std::optional<Picture> picture(const std::string& png_path = "") const;
  // The picture once it has stopped changing and satisfies the condition (or the last one
  // taken when the timeout passes without that).
  std::optional<Picture> steady_picture(const std::function<bool(const Picture&)>& condition,
                                        double timeout_seconds = 30) const;

  // Typed into the window as a person types: text, or a key by its X name ("Return").
  void type_text(const std::string& text) const;
  void press_key(const std::string& key_name) const;
  // Puts each character (by its X name, "eacute") on a key of its own, as a keyboard that has
  // them does. Without, xdotool lends one spare key to each such character in turn while typing.
  void put_on_keys(const std::vector<std::string>& key_names) const;
  // The terminal changes size, as when the user drags the window's corner.
  void resize(int columns, int rows) const;

  // The program the shell runs (its first child, or the shell itself after an exec).
  pid_t program_pid() const;
  void send_signal_to_program(int signal_number) const;

 private:
  bool run_tool(const std::vector<std::string>& arguments) const;

  std::string folder_;
  std::string display_;
  std::string window_id_;
  pid_t server_ = -1;
  pid_t xterm_ = -1;
  std::string failure_;
  testing_harness::Watchdog watchdog_;  // ends both if the test ends without ending them
};

// Xvfb, xterm, import (ImageMagick) and xdotool are all installed.
bool x_tools_available();
// The same with this terminal in place of xterm; its program's name for messages.
bool x_tools_available(TerminalProgram program);
const char* program_name(TerminalProgram program);

// Where a test keeps a picture to be looked at: NAME.png in the build's test-screenshots folder
// (made when missing).
std::string screenshot_path(const std::string& name);

}  // namespace testing_x
