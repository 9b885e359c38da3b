// The one guard that puts the terminal back as the shell had it, on every way out: a normal
// end, a failure, Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, and a crash (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT), which then takes its default course. Also tells the host of window size changes
// through a pipe that its key wait watches.
#pragma once

#include <string>

namespace console {

class TerminalGuard {
 public:
  // Saves the shell's terminal settings and installs the signal handlers. Create it just before
  // the terminal is changed; only one may exist at a time.
  TerminalGuard();
  ~TerminalGuard();  // restores, if not done yet
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // What leaves the full-screen mode (end of the alternate screen, cursor shown, attributes
  // off), and what enters it again after a suspension; written by the signal handlers.
  void set_sequences(const std::string& leave, const std::string& enter);
  // What is said after the terminal is put back when a signal ends the program: text for
  // standard output and for standard error (the most recent lines where there are too many).
  void set_closing_words(const std::string& out, const std::string& errors);
  // The settings the program runs with, once they are in force.
  void save_program_modes();

  // Around a start of another program: the shell's settings for it, and back if it failed.
  void to_shell_modes();
  void to_program_modes();

  // The shell's settings and the leave sequence, then the handlers removed. The host calls it
  // after its own orderly shutdown, which has already left the full-screen mode (or when it
  // never entered it): the leave sequence is not needed then.
  enum class LeaveSequence { write, not_needed };
  void restore(LeaveSequence leave);

  // The read end of the pipe that gets a byte at each window size change (or continue after a
  // suspension); take_resize() says whether one happened since the last call and empties it.
  int resize_fd() const;
  bool take_resize();
};

}  // namespace console
