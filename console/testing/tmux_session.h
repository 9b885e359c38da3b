// End-to-end tests of what a person sees: a built program runs in a detached tmux session of
// a given size on a private tmux server, keys are sent to it, and the screen is read back.
//
// The program runs under a small wrapper (no shell) that waits for it and then records its exit
// status and the terminal's settings, so that a test can check that the terminal was left sane.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/testing/child_environment.h"
#include "console/testing/watchdog.h"

namespace testing_tmux {

// How the program's terminal erases. A terminal type with back-colour erase (bce) fills erased
// cells with the background colour, and tmux's capture leaves such cells out, so that blank
// coloured areas read as default. The tests' own type, the same less bce, makes the program write
// every cell, so that the capture shows each cell's colour: for the tests that check colours.
enum class Erase { as_the_terminal_type_does, every_cell_written };

struct SessionOptions : testing_harness::ProgramOptions {
  Erase erase = Erase::as_the_terminal_type_does;
};

// One character as the terminal shows it, with its colour numbers (0-15; -1 the default).
struct ShownCell {
  char ch = ' ';
  int fg = -1;
  int bg = -1;
  bool blink = false;
  bool bold = false;
};

class TmuxSession {
 public:
  // Starts `command` (a path and its arguments, no shell) in a new session. The session and its
  // private server end with the object, or with the test's process if that ends first.
  TmuxSession(const std::vector<std::string>& command, const SessionOptions& options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys as tmux names them ("Enter", "Escape", "BSpace", "C-c") or literal text.
  void send_keys(const std::string& tmux_key_name);
  void send_text(const std::string& literal);

  // The visible screen, one string per row (trailing spaces kept as tmux gives them).
  std::vector<std::string> screen() const;
  std::string screen_text() const;  // rows joined by newlines
  // Waits until the text appears anywhere on the screen (true) or the timeout passes (false).
  // The default is generous, since a loaded machine can be slow to start a program and tmux;
  // the wait ends as soon as the text is there.
  bool wait_for_text(const std::string& text, double timeout_seconds = 30) const;
  // The screen with colour escapes (capture-pane -e), for colour checks.
  std::string screen_with_attributes() const;
  // The screen as rows of cells with their colours, and one cell (row and column from 1; a
  // blank cell in the default colours where tmux shows nothing).
  std::vector<std::vector<ShownCell>> cells() const;
  ShownCell cell(int row, int col) const;
  // Row `row` (from 1) padded with spaces to `width`, since tmux drops them at the end.
  std::string row(int row, int width = 80) const;

  // The program has ended and tmux shows all it wrote (or the pane is dead).
  bool program_exited() const;
  bool wait_for_exit(double timeout_seconds = 30) const;
  int exit_status() const;           // once exited
  std::string tty_settings() const;  // `stty -a` of the pane's terminal after the program ended
  std::string tty_settings_before() const;  // and before it started
  // What the program is doing, for a failure message: its exit status once it has ended, else
  // its process state and where the system has it wait ("S poll", "R", "D ..."), so that a
  // screen that never came can be told from a program that stands still or has gone.
  std::string program_state() const;

  // The window changes size, as when the user drags its corner (the program gets SIGWINCH).
  void resize(int columns, int rows);
  // A signal sent to the program (e.g. SIGTERM, SIGHUP), as another process would send it.
  void send_signal(int signal_number);
  // The terminal's state as tmux tracks it: is the cursor shown, is the alternate screen on,
  // where is the cursor (row and column from 1).
  bool cursor_visible() const;
  bool alternate_screen() const;
  int cursor_row() const;
  int cursor_col() const;
  // Every byte the program writes from now on is kept; recorded_output() returns them so far.
  void start_recording_output();
  std::string recorded_output() const;

  // The tmux format value for the pane (e.g. "#{pane_width}"), for checks not covered above.
  std::string pane_format(const std::string& format) const;

 private:
  std::string socket_;
  std::string session_;
  std::string work_folder_;             // the wrapper's report and the recorded output
  testing_harness::Watchdog watchdog_;  // ends the server if the test ends without ending it
};

bool tmux_available();

// Waits until the condition holds (true) or the timeout passes (false), looking again every
// 20 ms: for what a test expects tmux to show a little later, such as the cursor's state.
bool wait_until(const std::function<bool()>& condition, double timeout_seconds = 30);

}  // namespace testing_tmux
