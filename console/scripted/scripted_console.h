// A console for tests: keys come from a script, the clock is virtual (timed waits and clock
// reads advance it at once), and the screen can be read back as text and colours. Installing
// one makes every console service of this process use it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "console/screen.h"

namespace console {

// How a scripted run of a program ended.
struct RunOutcome {
  enum class Kind {
    returned,         // the function returned
    keys_exhausted,   // the program waited for a key after the last one in the script
    program_started,  // start_program was called (or the program ended normally through it)
    ended,            // the program ended (a failure, or an end with a status)
  };
  Kind kind = Kind::returned;
  int status = 0;
  std::optional<Failure> failure;  // for ended with a failure
  std::string started_program;     // for program_started: the name asked for
  std::vector<ChainValue> chain;   // the values handed on
};

// Where the scripted console's print jobs go: kept for the test to read back, or to the
// machine's printer (PRINTER_FILE or the spooler), for the tests of that printer.
enum class ScriptedPrinter { recorded, machine };

// The lines of one print job, in the PC's characters, as the program printed them.
using PrintJob = std::vector<std::string>;

class ScriptedConsole final : public Host {
 public:
  // The time of day the virtual clock starts at (a weekday in 2026 at 10:00:00).
  explicit ScriptedConsole(ScriptedPrinter printer = ScriptedPrinter::recorded);
  ~ScriptedConsole() override;  // uninstalls, and resets the services' state (files, screen...)

  // Keys the user will type, one after another, as the program asks for them.
  void type(const std::string& keys);     // each character one key ("\r" is Enter)
  void type_key(const std::string& key);  // one key of several bytes (e.g. "\0H")
  // A literal key keeps the bytes after an embedded "\0": type_key("\0H") is two bytes.
  template <std::size_t N>
  void type_key(const char (&key)[N]) {
    type_key(std::string(key, N - 1));
  }
  // The user does nothing for this long before the next scripted key (poll loops see no key).
  void pause(double seconds);
  // The window is made too small for the screen at the program's next wait (for a key or for
  // time) after the previous scripted event, and made large again this long after: the screen
  // is hidden behind the notice meanwhile, and nobody types until it shows again.
  void shrink_window(double seconds);
  // Keys already typed ahead now; flush_keys drops these.
  void type_ahead(const std::string& keys);
  // Keys typed the moment a screen showing `text` is first presented, as by a user who answers
  // as soon as the question is in sight: typed ahead of whatever the program does next.
  void type_once_shown(const std::string& text, const std::string& keys);

  void set_local_time(const LocalTime& time);  // moves the virtual clock to this moment
  double elapsed_seconds() const;              // virtual time since construction

  // Values as if handed on by the program that started this one.
  void set_received_chain(std::vector<ChainValue> chain);

  // A program that start_program will not find (every other one is found and "started").
  void make_unavailable(const std::string& program);

  // Work another program sharing the files does just before this one's turn at a file lock
  // comes (a page that saved its scores while this one played); given the lock's name.
  void before_turn(std::function<void(const std::string& lock)> work);
  // The settings the program offered to replay what it showed, in order (offer_replay).
  struct ReplayOffer {
    std::string setting;
    std::string value;
  };
  const std::vector<ReplayOffer>& replay_offers() const { return replay_offers_; }
  // How often the program rang the bell.
  int bells() const { return bells_; }

  // Runs fn as the program, catching the ways a program ends.
  RunOutcome run(const std::function<void()>& fn);

  // Reading the screen.
  const Screen& screen() const;
  std::string row_text(int row) const;  // the whole row, width() characters
  std::string text_at(int row, int col, int length) const;
  const Cell& cell(int row, int col) const;
  // Every frame sent to the display by present(), for tests that need what was shown between.
  const std::vector<Screen>& presented() const { return presented_; }
  // For each of those frames, whether the screen was timed while it showed (TimedScreen).
  const std::vector<bool>& presented_timed() const { return presented_timed_; }
  // The screen text as rows joined by newlines, trailing spaces cut (handy in failure output).
  std::string dump() const;

  // How often the program polled for a key (poll_key) instead of waiting for one.
  int key_polls() const { return key_polls_; }

  // The print jobs handed over so far (at end_print_job, a program start or the end), oldest
  // first; with ScriptedPrinter::machine, none.
  const std::vector<PrintJob>& print_jobs() const { return recorded_printer_.jobs; }

  // Host
  void present(const Screen& screen) override;
  std::optional<std::string> take_key(KeyWait wait) override;
  void drop_typed_ahead() override;
  double monotonic_seconds() override;
  void sleep_until(double monotonic_deadline, WaitPrecision precision) override;
  LocalTime local_time() override;
  double hidden_seconds() override;
  void set_screen_timed(bool timed) override { screen_timed_ = timed; }
  // On the virtual clock a screen is shown exactly as long as the wait.
  std::optional<double> measured_exposure_seconds() override { return std::nullopt; }
  Printer& printer() override;
  [[noreturn]] void end(int status, const std::optional<Failure>& failure) override;
  StartFailure start(const std::string& name, Program kind, const Screen& screen,
                     const std::vector<ChainValue>& chain) override;
  bool take_turn(const std::string& lock, TurnWait wait) override;
  void offer_replay(const std::string& setting, const std::string& value) override;
  void ring_bell() override;

 private:
  class RecordedPrinter final : public Printer {
   public:
    void line(std::string_view pc_text) override;
    void end_job() override;
    void discard_job() override;

    std::vector<PrintJob> jobs;

   private:
    PrintJob under_way_;
  };

  struct Event {
    std::string key;    // empty for a pause or a shrink
    double pause = 0;   // seconds
    double shrink = 0;  // seconds the window stays too small
  };
  std::optional<std::string> next_scripted_key(KeyWait wait);
  void start_scripted_shrink();
  double hidden_until() const;

  std::vector<Event> script_;
  std::size_t next_event_ = 0;
  double pause_end_ = -1;  // when the pause under way ends; negative while none has begun
  std::vector<std::string> typed_ahead_;
  struct HiddenSpan {
    double from = 0;
    double until = 0;
  };
  std::vector<HiddenSpan> hidden_;  // the virtual times the notice showed
  double now_ = 0;
  LocalTime start_time_{};  // the local time at the virtual moment start_time_at_
  double start_time_at_ = 0;
  std::vector<std::pair<std::string, std::string>> typed_once_shown_;  // text, keys
  std::vector<Screen> presented_;
  std::vector<bool> presented_timed_;
  bool screen_timed_ = false;
  std::vector<std::string> unavailable_;
  int key_polls_ = 0;
  RecordedPrinter recorded_printer_;
  Printer* printer_;
  std::function<void(const std::string&)> before_turn_;
  std::vector<ReplayOffer> replay_offers_;
  int bells_ = 0;
};

}  // namespace console
