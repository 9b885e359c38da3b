// The scripted console of the tests: keys from a script, a virtual clock, and the screen model
// read back. A run ends by an exception private to this file, thrown where a real host would
// end or replace the process, and caught by run().
#include "console/scripted/scripted_console.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "console/native/printer_spooler.h"
#include "console/service_state.h"

namespace console {
namespace {

// Thrown by end(), start() and next_scripted_key(), it carries the outcome up to run(), and the
// program's local objects are destroyed on the way. It has no base class, so a handler for
// std::exception lets it pass.
struct RunEnded {
  RunOutcome outcome;
};

// A poll loop must move the clock itself, or a scripted pause would never end for it.
constexpr double poll_step_seconds = 0.01;
constexpr double seconds_per_day = 86400.0;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
long days_from_civil(int year, int month, int day) {
  // Years are counted from March, so a leap day comes last and January and February belong to the
  // year before. 2026-03-10 gives era 5, year 26 and day 9 of that year, hence 20522.
  year -= month <= 2;
  // Division truncates toward zero; the shift by 399 puts negative years in the era below.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long year_of_era = year - era * 400;
  const long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

void civil_from_days(long days, LocalTime& time) {
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const long day_of_era = days - era * 146097;
  // The corrections take out the leap days: day 1460 still belongs to year 3, since (1460 - 1) /
  // 365 is 3, where a plain division would give 4.
  const long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long month_index = (5 * day_of_year + 2) / 153;
  time.day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  time.month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  // Months 1 and 2 close a year counted from March, so the civil year is one higher; the month
  // must be set first.
  time.year = static_cast<int>(year_of_era + era * 400 + (time.month <= 2));
}

}  // namespace

// The services are reset before this host is installed, so a print job left over goes to the
// previous host's printer and not to this one's.
ScriptedConsole::ScriptedConsole(ScriptedPrinter printer)
    : printer_(printer == ScriptedPrinter::machine ? &system_printer() : &recorded_printer_) {
  detail::reset_services();
  install_host(this);
  start_time_ = LocalTime{2026, 3, 10, 10, 0, 0, 0.0};  // a Tuesday
}

// The reset comes while this host can still take the unfinished print job. A host installed since
// then stays in place.
ScriptedConsole::~ScriptedConsole() {
  detail::reset_services();
  if (&current_host() == this)
    install_host(nullptr);
}

void ScriptedConsole::type(const std::string& keys) {
  for (char ch : keys) script_.push_back(Event{std::string(1, ch), 0});
}

// An empty key is left out because an event with an empty key counts as a pause.
void ScriptedConsole::type_key(const std::string& key) {
  if (!key.empty())
    script_.push_back(Event{key, 0});
}

void ScriptedConsole::pause(double seconds) {
  if (seconds > 0)
    script_.push_back(Event{std::string(), seconds});
}

void ScriptedConsole::shrink_window(double seconds) {
  if (seconds > 0)
    script_.push_back(Event{std::string(), 0, seconds});
}

void ScriptedConsole::type_ahead(const std::string& keys) {
  for (char ch : keys) typed_ahead_.emplace_back(1, ch);
}

// Only the local time moves: elapsed_seconds() and a pause under way keep to now_.
void ScriptedConsole::set_local_time(const LocalTime& time) {
  start_time_ = time;
  start_time_at_ = now_;
}

double ScriptedConsole::elapsed_seconds() const {
  return now_;
}

void ScriptedConsole::set_received_chain(std::vector<ChainValue> chain) {
  adopt_handover(current_screen(), std::move(chain));
}

void ScriptedConsole::make_unavailable(const std::string& program) {
  unavailable_.push_back(program);
}

void ScriptedConsole::before_turn(std::function<void(const std::string& lock)> work) {
  before_turn_ = std::move(work);
}

bool ScriptedConsole::take_turn(const std::string& lock, TurnWait /*wait*/) {
  if (before_turn_)
    before_turn_(lock);
  return true;
}

void ScriptedConsole::ring_bell() {
  ++bells_;
}

void ScriptedConsole::offer_replay(const std::string& setting, const std::string& value) {
  replay_offers_.push_back(ReplayOffer{setting, value});
}

// A plain return gives the default outcome, and exceptions other than RunEnded pass through to the
// test. The script position, clock and screen carry over to a later run.
RunOutcome ScriptedConsole::run(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RunEnded& ended) {
    return ended.outcome;
  }
  return RunOutcome{};
}

const Screen& ScriptedConsole::screen() const {
  return current_screen();
}

std::string ScriptedConsole::row_text(int row) const {
  return current_screen().row_text(row);
}

std::string ScriptedConsole::text_at(int row, int col, int length) const {
  const std::string text = row_text(row);
  // A length past the row's end is cut by substr: at width 80, column 79 with length 5 gives two
  // characters.
  if (col < 1 || length <= 0 || col > static_cast<int>(text.size()))
    return {};
  return text.substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(length));
}

const Cell& ScriptedConsole::cell(int row, int col) const {
  return current_screen().cell(row, col);
}

std::string ScriptedConsole::dump() const {
  std::string text;
  for (int row = 1; row <= Screen::rows; ++row) {
    std::string line = row_text(row);
    // In a blank row nothing is found, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    if (row < Screen::rows)
      text += '\n';
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// Host

void ScriptedConsole::type_once_shown(const std::string& text, const std::string& keys) {
  typed_once_shown_.emplace_back(text, keys);
}

void ScriptedConsole::present(const Screen& shown) {
  // Poll loops present the same frame over and over; one copy of each frame is enough.
  if (presented_.empty() || !(presented_.back() == shown)) {
    presented_.push_back(shown);
    presented_timed_.push_back(screen_timed_);
  } else if (screen_timed_) {
    // A frame shown again while timed counts as timed, even if it was first presented untimed.
    presented_timed_.back() = true;
  }
  // Each entry is removed once it matches, so its keys are typed once. The text must lie within a
  // single row.
  std::erase_if(typed_once_shown_, [&](const auto& entry) {
    for (int row = 1; row <= Screen::rows; ++row) {
      if (shown.row_text(row).find(entry.first) != std::string::npos) {
        type_ahead(entry.second);
        return true;
      }
    }
    return false;
  });
}

// Keys typed ahead come before the script and take no virtual time, even while the window is too
// small.
std::optional<std::string> ScriptedConsole::take_key(KeyWait wait) {
  if (wait == KeyWait::brief)
    ++key_polls_;
  if (!typed_ahead_.empty()) {
    std::string key = typed_ahead_.front();
    typed_ahead_.erase(typed_ahead_.begin());
    return key;
  }
  return next_scripted_key(wait);
}

// The next key of the script. A pause begins when the program first looks for a key after the
// previous one; a brief look lets 10 ms of it pass, a blocking wait lets it pass whole.
std::optional<std::string> ScriptedConsole::next_scripted_key(KeyWait wait) {
  for (;;) {
    start_scripted_shrink();
    if (now_ < hidden_until()) {  // nobody types while the notice hides the screen
      if (wait == KeyWait::brief) {
        now_ = std::min(now_ + poll_step_seconds, hidden_until());
        return std::nullopt;
      }
      now_ = hidden_until();
      continue;
    }
    // This holds for brief looks too, so a poll loop that outlasts the script ends the run instead
    // of spinning forever.
    if (next_event_ >= script_.size()) {
      RunOutcome outcome;
      outcome.kind = RunOutcome::Kind::keys_exhausted;
      throw RunEnded{outcome};
    }
    const Event& event = script_[next_event_];
    if (!event.key.empty()) {
      ++next_event_;
      pause_end_ = -1;
      return event.key;
    }
    // The end is fixed at the first look, so time slept afterwards uses up the pause. With 0.025 s
    // begun at 1.0, brief looks find nothing and leave the clock at 1.01, 1.02 and 1.025; the
    // fourth look goes on to the next event.
    if (pause_end_ < 0)
      pause_end_ = now_ + event.pause;
    if (now_ >= pause_end_) {
      ++next_event_;
      pause_end_ = -1;
      continue;
    }
    if (wait == KeyWait::brief) {
      now_ = std::min(now_ + poll_step_seconds, pause_end_);
      return std::nullopt;
    }
    now_ = pause_end_;
  }
}

void ScriptedConsole::drop_typed_ahead() {
  typed_ahead_.clear();
}

double ScriptedConsole::monotonic_seconds() {
  return now_;
}

void ScriptedConsole::start_scripted_shrink() {
  if (next_event_ >= script_.size() || script_[next_event_].shrink <= 0)
    return;
  // A shrink that follows while the screen is still hidden starts where the last one ends: 2 s and
  // then 3 s from time 5 give 5 to 7 and 7 to 10. Spans therefore never overlap, and
  // hidden_seconds() can add them up.
  const double from = std::max(now_, hidden_until());
  hidden_.push_back(HiddenSpan{from, from + script_[next_event_].shrink});
  ++next_event_;
}

double ScriptedConsole::hidden_until() const {
  return hidden_.empty() ? 0.0 : hidden_.back().until;
}

double ScriptedConsole::hidden_seconds() {
  double hidden = 0;
  for (const HiddenSpan& span : hidden_) {
    // A span counts only as far as the clock has come: 7 to 10 counts 1 s at time 8, and one not
    // yet begun counts 0.
    hidden += std::clamp(now_ - span.from, 0.0, span.until - span.from);
  }
  return hidden;
}

void ScriptedConsole::sleep_until(double monotonic_deadline, WaitPrecision /*precision*/) {
  start_scripted_shrink();
  // A deadline already past leaves the clock alone; it never runs backwards.
  now_ = std::max(now_, monotonic_deadline);
}

Printer& ScriptedConsole::printer() {
  return *printer_;
}

void ScriptedConsole::RecordedPrinter::line(std::string_view pc_text) {
  under_way_.emplace_back(pc_text);
}

void ScriptedConsole::RecordedPrinter::end_job() {
  if (!under_way_.empty())
    jobs.push_back(std::move(under_way_));
  // A moved-from vector has no guaranteed contents, so it is cleared before the next job.
  under_way_.clear();
}

// The program cannot hear of a failure now, and the recorded printer has none to report.
void ScriptedConsole::RecordedPrinter::discard_job() {
  end_job();
}

LocalTime ScriptedConsole::local_time() {
  const double start = start_time_.hours * 3600.0 + start_time_.minutes * 60.0 +
                       start_time_.seconds + start_time_.fraction;
  const double moment = start + (now_ - start_time_at_);
  // Whole days are carried into the date: 15 s after 23:59:50 the moment is 86405, which is one
  // day on and 5 s into it.
  const double day_offset = std::floor(moment / seconds_per_day);
  double in_day = moment - day_offset * seconds_per_day;
  LocalTime time;
  civil_from_days(days_from_civil(start_time_.year, start_time_.month, start_time_.day) +
                      static_cast<long>(day_offset),
                  time);
  const double whole = std::floor(in_day);
  const auto seconds = static_cast<int>(whole);
  time.hours = seconds / 3600;
  time.minutes = seconds / 60 % 60;
  time.seconds = seconds % 60;
  time.fraction = in_day - whole;
  return time;
}

void ScriptedConsole::end(int status, const std::optional<Failure>& failure) {
  RunOutcome outcome;
  outcome.kind = RunOutcome::Kind::ended;
  outcome.status = status;
  outcome.failure = failure;
  throw RunEnded{outcome};
}

Host::StartFailure ScriptedConsole::start(const std::string& name, Program, const Screen&,
                                          const std::vector<ChainValue>& chain) {
  // Returning leaves the failure to the caller, which reports it or, for an outside program, ends
  // with status 0. A program that is found never returns here, as the throw stands for the process
  // being replaced.
  if (std::find(unavailable_.begin(), unavailable_.end(), name) != unavailable_.end()) {
    return StartFailure{true, std::string()};
  }
  RunOutcome outcome;
  outcome.kind = RunOutcome::Kind::program_started;
  outcome.started_program = name;
  outcome.chain = chain;
  throw RunEnded{outcome};
}

}  // namespace console
