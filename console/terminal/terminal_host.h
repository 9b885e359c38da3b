// The real terminal as the console's host: the screen model drawn through ncurses (which sends
// only what changed), keys read and decoded from the terminal's bytes, the monotonic clock,
// precise sleeps and the start of another program. Private to the console library.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "console/screen.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/screen_view.h"
#include "console/terminal/size_notice.h"
#include "console/terminal/terminal_guard.h"
#include "console/terminal/terminal_query.h"
#include "console/terminal/wide_lines.h"

struct screen;  // ncurses' own screen, kept opaque here

namespace console {

// The name of the environment variable that carries the screen and the values handed on from
// one program to the next across exec; the started program reads and removes it.
inline constexpr const char* handover_variable = "CONSOLE_HANDOVER";

enum class ColourDepth { none, eight, sixteen };
// What the cells beyond ASCII can be drawn as.
enum class CellCharacters { ascii_only, unicode };

class TerminalHost final : public Host {
 public:
  // Takes over the terminal; on failure the terminal is left as it was and setup_failure()
  // says why. started_as is the program's path as started (argv[0]).
  explicit TerminalHost(std::string started_as);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  const std::string& setup_failure() const { return setup_failure_; }
  // What the program said for after its end (closing_words), once the terminal is the shell's
  // again: its lines on standard output, a failure it went on past on standard error. Returns
  // the status to end with: 1 after such a failure, else the one given.
  int say_closing_words(int status);
  // A line for standard error, under the program's own name (as it was started).
  std::string message_line(std::string_view text) const;
  // The terminal already shows the screen the program will display first (the program that
  // started this one left it there): no clearing before the first display.
  void take_over_display();
  // Puts the terminal back as the shell had it (idempotent).
  void shut_down();

  void present(const Screen& screen) override;
  std::optional<std::string> take_key(KeyWait wait) override;
  void drop_typed_ahead() override;
  double monotonic_seconds() override;
  void sleep_until(double monotonic_deadline, WaitPrecision precision) override;
  LocalTime local_time() override;
  double hidden_seconds() override;
  void set_screen_timed(bool timed) override;
  // The terminal's display cannot be seen from here: the wait's own length stands for it.
  std::optional<double> measured_exposure_seconds() override { return std::nullopt; }
  Printer& printer() override;
  [[noreturn]] void end(int status, const std::optional<Failure>& failure) override;
  StartFailure start(const std::string& name, Program kind, const Screen& screen,
                     const std::vector<ChainValue>& chain) override;
  void ring_bell() override;
  void closing_words_changed() override;

 private:
  enum class CursorState { unknown, shown, hidden };
  enum class WideDrawing { allowed, never };

  void set_up_colours();
  void set_leave_sequence();
  void clear_for_shell();
  void draw(const Screen& screen, WideDrawing wide = WideDrawing::allowed);
  void draw_screen(const Screen& screen, int rows);
  std::optional<WindowShortfall> shortfall(const Screen& screen, const RowsShown& shown) const;
  void draw_notice(const WindowShortfall& shortfall);
  void set_notice_showing(bool showing);
  void place_cursor(const Screen& screen, int top, int left);
  void show_cursor(bool visible);
  void ask_for_size(int columns_needed);
  void redraw_after_resize();
  void leave_for_outside_program();
  void come_back_from_outside_program();
  void read_typed_keys();
  std::string read_arrived_bytes();
  static bool input_within(int milliseconds);
  [[noreturn]] void end_after_hangup();

  // The 40-column screen on double-width lines (terminal_host_wide.cpp).
  bool wide_wanted(const Screen& screen);
  TerminalKind terminal_kind_asked();
  void draw_wide(const Screen& screen, int rows);
  void leave_wide_lines();
  std::string wide_leave_sequence() const;
  // What say_closing_words writes on standard output and on standard error.
  std::string closing_output() const;
  std::string closing_errors() const;
  void narrow_for_next_program(const Screen& screen);

  std::string started_as_;
  std::optional<TerminalGuard> guard_;
  ::screen* curses_ = nullptr;
  bool active_ = false;
  std::string setup_failure_;
  ColourDepth depth_ = ColourDepth::none;
  CellCharacters characters_ = CellCharacters::ascii_only;
  CursorState cursor_ = CursorState::unknown;
  // The window may be asked to grow only at start-up, and never by a program another started
  // (the user has already seen the window at its size) nor when STUDIO_RESIZE is "off".
  bool size_request_allowed_ = true;
  bool screen_timed_ = false;
  bool timed_changed_ = false;
  bool showing_notice_ = false;
  double notice_since_ = 0;      // the monotonic moment the notice showing now came up
  double hidden_before_ = 0;     // the time earlier notices showed, in all
  std::optional<Screen> shown_;  // the last screen presented, for redraws after a resize
  RowChooser rows_shown_;
  KeyAssembly key_assembly_;
  std::deque<std::string> typed_;
  std::string leave_sequence_;  // what the guard writes on a way out, and on return
  std::string enter_sequence_;
  std::optional<TerminalKind> terminal_kind_;  // asked when it first matters
  bool late_answers_ = false;                  // the terminal's answers may still come, as keys
  WideLines wide_;
};

// Where start() finds a program: one of ours in the folder of the running executable, an
// outside one in the folder of outside programs installed with it (installed_helper_folder_for);
// a name with a slash is a path of its own. Never PATH, nor an outside program beside the
// executable: an unrelated program may bear the same name there.
std::optional<std::string> find_program(const std::string& name, Host::Program kind,
                                        const std::string& started_as);

}  // namespace console
