// What the console services need from the machine they run on. Its hosts: the real terminal
// (console/terminal/), the scripted console of the tests (console/scripted/), the web page
// (web/), the detached host that serves a process which installed none (services.cpp: no
// display, no keys), and the web tests' player (web/tests/game_transcript.cpp), which picks
// its keys screen by screen over a scripted console. Files are the same on every host and do
// not go through here, but for the turns at a file lock, which a host whose files are a copy
// of a shared store (a page's) takes with the other users of that store.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/printer.h"
#include "console/screen.h"

namespace console {

struct LocalTime {
  int year = 2000, month = 1, day = 1;
  int hours = 0, minutes = 0, seconds = 0;
  double fraction = 0;  // of the current second
};

enum class KeyWait { brief, forever };

// Whether a turn at a file lock is only tried for, or waited for as long as it takes.
enum class TurnWait { once, until_taken };

// How closely a timed wait must meet its deadline. The flashed phrases of the survey are timed
// exactly (the host may spin for the last moment); every other wait only sleeps.
enum class WaitPrecision { ordinary, exact };

// The system's local time now, to the fraction of its second: what a host with the machine's
// own clock gives as its local_time.
LocalTime system_local_time();

class Host {
 public:
  virtual ~Host() = default;

  // Brings the display up to date with the screen model (only what changed is sent).
  virtual void present(const Screen& screen) = 0;

  // A key typed by the user, or nothing. brief idles a short while (some
  // hundredths of a second, returning early when a key arrives) so that polling loops use no
  // processor time; forever blocks until a key arrives.
  virtual std::optional<std::string> take_key(KeyWait wait) = 0;
  virtual void drop_typed_ahead() = 0;

  virtual double monotonic_seconds() = 0;
  // Returns at the monotonic moment given; exact waits as precisely as the host can.
  virtual void sleep_until(double monotonic_deadline, WaitPrecision precision) = 0;
  // How long the display really showed the screen through the last exact wait, in seconds, for a
  // host that sees its display's frames; nothing where the wait's own length is the best measure.
  virtual std::optional<double> measured_exposure_seconds() = 0;
  virtual LocalTime local_time() = 0;
  // How long the screen has been hidden from the user so far, in seconds: a window too small for
  // it shows a notice in its place. While the notice shows, the time counts on to the moment
  // asked. A host that never hides the screen gives 0.
  virtual double hidden_seconds() = 0;
  // A timed screen is shown whole or not at all: while it is timed, a display that would leave
  // out a row with something on it shows the notice instead (and that time counts as hidden).
  // A host that always shows the whole screen has nothing to do.
  virtual void set_screen_timed(bool /*timed*/) {}

  // Where the report's lines go: the machine's printer, the page's download, or a record.
  virtual Printer& printer() = 0;

  // Ends the process: the terminal restored, the message (if any) written to standard error.
  [[noreturn]] virtual void end(int status, const std::optional<Failure>& failure) = 0;

  // Replaces the process with the named program (looked for only in the folder of the running
  // program), handing on the screen and the values. One of ours draws on the screen as it is;
  // an outside program finds the terminal as the shell had it. Returns only when that failed.
  struct StartFailure {
    bool not_found = false;  // no such program where it was looked for
    std::string reason;      // the system's reason otherwise
  };
  enum class Program { ours, outside };
  virtual StartFailure start(const std::string& name, Program kind, const Screen& screen,
                             const std::vector<ChainValue>& chain) = 0;

  // A file lock (named by its lock file's path) is a turn among the programs that share the
  // files. Where they share the file system itself (the terminal's) the lock file is the whole
  // turn, and nothing more is done. A host that keeps a copy of files shared elsewhere (a page's
  // folder, kept in the browser for all its pages) takes a turn of its own once the lock file is
  // held, bringing its copy up to date, and ends it before the lock is let go, writing back what
  // changed. take_turn returns false when another holds the turn (TurnWait::once only).
  virtual bool take_turn(const std::string& /*lock*/, TurnWait /*wait*/) { return true; }
  virtual void end_turn(const std::string& /*lock*/) {}

  // The setting that replays what the user has just seen (a finished game's seed), which a
  // host with room beside the program's screen (a page) offers to share. A terminal has none.
  virtual void offer_replay(const std::string& /*setting*/, const std::string& /*value*/) {}

  // Sounds the bell where the host has one.
  virtual void ring_bell() {}

  // The words for after the end (closing_words) have changed: a host that a signal may end at
  // any moment keeps them ready to say then.
  virtual void closing_words_changed() {}
};

// The host in use; set once at program start or by a test.
Host& current_host();
void install_host(Host* host);

// The screen model that the services draw on.
Screen& current_screen();

// What the program that started this one handed on: its last screen and its values. A host
// calls this once at start-up, before anything is drawn.
void adopt_handover(const Screen& screen, std::vector<ChainValue> chain);

}  // namespace console
