// The session's CSV file. Rows are built from the survey record, the trials and the form as the
// phases left them; every version of the file goes through the console's file replacement, so a
// reader of the folder (a spreadsheet, QSTNR1 --results, another computer on a shared drive)
// never sees half of one, and a survey killed outright leaves the version of its last finished
// row. The file is the reader's alone (0600), in a folder that must be the reader's own.
#include "survey/session_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "console/character_set.h"
#include "console/data_folder.h"
#include "console/user_folders.h"
#include "launcher/chain/chain_block.h"
#include "survey/final_report.h"
#include "survey/flash_test.h"
#include "survey/pages.h"
#include "survey/reading_passages.h"
#include "survey/record_layout.h"

namespace survey {
namespace {

constexpr int results_file = 3;
constexpr std::size_t column_count = std::size(session_columns);
constexpr const char* results_folder_name = "results";
constexpr const char* program_name = "QSTNR1";

// The place of a named column; a name that is not a column does not build.
consteval std::size_t column(std::string_view name) {
  for (std::size_t i = 0; i < column_count; ++i) {
    if (session_columns[i] == name)
      return i;
  }
  // Reaching the throw during constant evaluation is what stops the build, so a misspelt name
  // can't turn into a wrong index at run time.
  throw "not a column of the session file";
}

// Builds one row at the full width of 18 columns, each empty until set. Columns that a kind of row
// leaves alone therefore stay as empty cells, and every row matches the heading's length, without
// which summary_of would skip it.
struct RowBuilder {
  csv::Row fields = csv::Row(column_count);
  RowBuilder& set(std::size_t at, std::string text) {
    fields[at] = std::move(text);
    return *this;
  }
};

// A figure as the report's numbers are written, without the sign position and with the 0 the
// print form leaves out before a point (0.5, not .5).
std::string figure(float x) {
  std::string text = console::number_text(x);
  if (!text.empty() && text.front() == ' ')
    text.erase(0, 1);
  const std::size_t digits = text.starts_with('-') ? 1 : 0;
  if (text.size() > digits && text[digits] == '.')
    text.insert(digits, "0");
  return text;
}

std::string whole(int n) {
  return std::to_string(n);
}

// A time to a tenth, written with a point whatever the locale.
std::string tenths(double x) {
  const long long count = std::llround(std::max(0.0, x) * 10);
  return std::to_string(count / 10) + "." + std::to_string(count % 10);
}

std::string milliseconds(double seconds) {
  return tenths(seconds * 1000);
}

std::string two_digits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

std::string clock_text(int hours, int minutes, int seconds) {
  return two_digits(hours) + ":" + two_digits(minutes) + ":" + two_digits(seconds);
}

std::string right_text(bool right) {
  return right ? "1" : "0";
}

// What every row of one session carries first.
struct SessionMark {
  std::string session;
  std::string reader;
};

RowBuilder session_row(const SessionMark& mark, std::string_view record) {
  RowBuilder row;
  row.set(column("session"), mark.session)
      .set(column("reader"), mark.reader)
      .set(column("record"), std::string(record));
  return row;
}

RowBuilder& with_trial(RowBuilder& row, const Trial& trial) {
  row.set(column("shown"), trial.shown)
      .set(column("choice_1"), trial.choices[1])
      .set(column("choice_2"), trial.choices[2])
      .set(column("choice_3"), trial.choices[3])
      .set(column("choice_4"), trial.choices[4])
      .set(column("correct"), trial.correct > 0 ? whole(trial.correct) : "")
      .set(column("answer"), whole(trial.answer))
      .set(column("right"), right_text(trial.right))
      .set(column("onset_ms"), tenths(trial.onset_ms))
      .set(column("response_ms"), tenths(trial.response_ms));
  return row;
}

// A trial is finished once answered.
bool finished(const Trial& trial) {
  return trial.answer != 0;
}

void add_flash_items(const SurveyState& state, const SessionMark& mark,
                     std::vector<csv::Row>& rows) {
  for (int n = 1; n <= flash_items; ++n) {
    const auto index = static_cast<std::size_t>(n);
    const Trial& trial = state.flash_trials[index];
    if (!finished(trial))
      continue;
    const record::FlashItemSlots item = record::flash_item(n);
    // As the console measured it, from the moment the phrase reached the screen to its clearing.
    const double shown = state.flash_shown_seconds[index];
    RowBuilder row = session_row(mark, "flash");
    with_trial(row, trial)
        .set(column("item"), whole(n))
        .set(column("level"), figure(state.slot(item.level)))
        .set(column("nominal_ms"), milliseconds(exposure_seconds(state.slot(item.exposure))))
        .set(column("measured_ms"), shown > 0 ? milliseconds(shown) : "")
        .set(column("showings"), whole(state.flash_showings[index]));
    rows.push_back(std::move(row.fields));
  }
}

void add_questions(const SurveyState& state, const SessionMark& mark, int passage_no,
                   std::vector<csv::Row>& rows) {
  const record::PassageSlots& passage = record::passage(passage_no);
  for (int q = 1; q <= record::questions_per_passage; ++q) {
    const Trial& trial = state.question_trial(passage_no, q);
    if (!finished(trial))
      continue;
    const record::QuestionSlots question = passage.question(q);
    const auto code =
        static_cast<unsigned char>(std::clamp(state.slot(question.category), 0.0f, 255.0f));
    RowBuilder row = session_row(mark, "question");
    with_trial(row, trial)
        .set(column("passage"), whole(passage_no))
        .set(column("item"), whole(q))
        .set(column("category"), std::string(1, static_cast<char>(code)));
    rows.push_back(std::move(row.fields));
  }
}

void add_passage(const SurveyState& state, const SessionMark& mark, int p,
                 std::vector<csv::Row>& rows) {
  const PassageTiming& timing = state.timing(p);
  if (timing.onset_ms < 0)
    return;
  RowBuilder row = session_row(mark, "passage");
  row.set(column("passage"), whole(p))
      .set(column("onset_ms"), tenths(timing.onset_ms))
      .set(column("reading"), p == 3 ? "paced" : "timed")
      .set(column("reading_ms"), tenths(timing.reading_ms))
      .set(column("hidden_ms"), milliseconds(timing.hidden_seconds))
      .set(column("words"), figure(passage_words))
      .set(column("rate"), figure(state.slot(record::passage(p).rate)))
      .set(column("rate_status"), rate_status_text(timing.status));
  rows.push_back(std::move(row.fields));
}

// Each passage's row once it was read, before its questions.
void add_passages_and_questions(const SurveyState& state, const SessionMark& mark,
                                std::vector<csv::Row>& rows) {
  for (int p = 1; p <= 3; ++p) {
    add_passage(state, mark, p, rows);
    add_questions(state, mark, p, rows);
  }
}

std::string machine_name(int type) {
  // Machine types count from 1 and the table from 0, hence the subtraction; 0 stands for no
  // machine and must not reach the index.
  return type == 0 ? "none chosen"
                   : std::string(launcher::machine_types[static_cast<std::size_t>(type - 1)].name);
}

std::string state_text(SessionState progress) {
  return progress == SessionState::complete ? "complete" : "incomplete";
}

void add_summary(const SurveyState& state, const SessionMark& mark, const SessionTime& time,
                 SessionState progress, float minutes, std::vector<csv::Row>& rows) {
  const auto add = [&](std::string_view field, std::string value) {
    rows.push_back(session_row(mark, "summary")
                       .set(column("field"), std::string(field))
                       .set(column("value"), std::move(value))
                       .fields);
  };
  add("state", state_text(progress));
  add("program", program_name);
  add("version", std::string(console::project_version()));
  add("data_hash", state.data_hash);
  add("first_name", state.entry(Entry::first_name));
  add("last_name", state.entry(Entry::last_name));
  add("sex", state.entry(Entry::sex));
  add("school", state.entry(Entry::school));
  add("town", state.entry(Entry::town));
  add("grade", state.entry(Entry::grade));
  const float factor = state.chain.speed_factor;
  const int type = launcher::machine_type_of(factor);
  add("machine_type", type == 0 ? "" : whole(type));
  add("machine", machine_name(type));
  add("speed_factor", figure(factor));
  add("date", time.date);
  add("started", time.started);
  add("finished", time.finished);
  add("utc_offset_minutes", whole(console::utc_offset_seconds() / 60));
  const bool complete = progress == SessionState::complete;
  const ReportFigures figures = report_figures(state, minutes);
  for (std::size_t i = 0; i < figures.size(); ++i)
    add(report_figure_fields[i], complete ? figures[i] : std::string());
}

// The reader's name as a part of a file name: letters and digits kept (beyond ASCII in UTF-8),
// anything else a hyphen, none at either end.
std::string name_part(const std::string& reader) {
  std::string part;
  for (const char ch : reader) {
    const auto byte = static_cast<unsigned char>(ch);
    // Explicit ranges keep the result independent of the locale. A run of other characters gives a
    // single hyphen and zero bytes vanish without one, so "Mary  Ann " becomes "Mary-Ann".
    const bool kept = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') ||
                      (ch >= 'a' && ch <= 'z') || console::is_letter_beyond_ascii(ch);
    if (kept)
      part += console::utf8_from_pc_text(std::string(1, ch));
    else if (!part.empty() && part.back() != '-' && byte != 0)
      part += '-';
  }
  while (!part.empty() && part.back() == '-') part.pop_back();
  // A name with nothing to keep still yields a usable part, so the file name does not end in a
  // bare underscore.
  return part.empty() ? "reader" : part;
}

// A name no session in the folder has yet: two sessions of one reader within a second (or on
// two computers writing to one folder) keep a file each.
std::string free_path(const std::string& folder, const std::string& name) {
  const std::string stem = name.substr(0, name.rfind('.'));
  std::string path = console::path_in(folder, name);
  // Numbering starts at 2 and goes before the extension: if x.csv exists, x-2.csv is tried, then
  // x-3.csv.
  for (int n = 2; console::file_exists(path); ++n)
    path = console::path_in(folder, stem + "-" + whole(n) + ".csv");
  return path;
}

std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stem_of(const std::string& path) {
  const std::string name = file_name_of(path);
  return name.substr(0, name.rfind('.'));
}

// "YYYY-MM-DD" from the console's "MM-DD-YYYY".
std::string date_now() {
  const std::string today = console::today_date();
  return today.substr(6, 4) + "-" + today.substr(0, 2) + "-" + today.substr(3, 2);
}

std::string time_now() {
  const console::TimeOfDay now = console::time_of_day();
  return clock_text(now.hours, now.minutes, now.seconds);
}

std::string started_text(const SurveyState& state) {
  const auto& start = state.chain.start_clock;
  return clock_text(start[1], start[2], start[3]);
}

// The folder made (the reader's own, or refused) and cleared of the replacements that surveys
// killed while they wrote left behind, then the session's path chosen in it.
void choose_session_file(SurveyState& state) {
  KeptSession& kept = state.kept;
  const ResultsPlace place = results_place();
  if (place.kind == ResultsPlace::Kind::off) {
    kept.off = true;
    return;
  }
  if (place.kind == ResultsPlace::Kind::nowhere) {
    kept.failure = console::Failure{
        "write", "the results", "no folder for them: set HOME, XDG_DATA_HOME or SURVEY_RESULTS"};
    return;
  }
  console::FailureTrap trap;
  console::make_private_folder(place.folder);
  if (trap.failed()) {
    kept.failure = trap.failure();
    return;
  }
  console::remove_abandoned_replacements_in(place.folder);
  kept.date = date_now();
  kept.started = started_text(state);
  kept.file = free_path(place.folder, session_file_name(kept.date, time_now(), reader_name(state)));
}

void write_session(SurveyState& state, SessionState progress, float minutes) {
  KeptSession& kept = state.kept;
  const SessionTime time{kept.date, kept.started,
                         progress == SessionState::complete ? time_now() : std::string()};
  // The rows are the PC's text, written out in UTF-8; the file's name is UTF-8 already.
  const std::vector<csv::Row> rows =
      session_rows(state, console::pc_text_from_utf8(stem_of(kept.file)), time, progress, minutes);
  kept.failure = console::replace_file_or_failure(
      results_file, kept.file,
      [&rows](int n) {
        for (const csv::Row& row : rows) console::write_line(n, {csv::row(row)});
      },
      console::FileAccess::owner_only);
  kept.text = kept.failure ? std::string() : session_text(rows);
}

}  // namespace

std::string rate_status_text(RateStatus status) {
  switch (status) {
    case RateStatus::left_too_soon:
      return "left too soon";
    case RateStatus::not_measured:
      return "not measured";
    case RateStatus::display_pace:
      return "display pace";
    case RateStatus::measured:
      break;
  }
  return "measured";
}

ReportFigures report_figures(const SurveyState& state, float minutes) {
  const float last_level = state.slot(record::last_level);
  const bool level_completed = last_level > 0;
  const BestRate best = find_best_rate(state);
  ReportFigures figures;
  std::size_t next = 0;
  const auto add = [&figures, &next](std::string value) { figures[next++] = std::move(value); };
  add(tenths(minutes));
  add(figure(last_level));
  add(state.levels_only_guessed() ? "1" : "0");
  // The 8 of the report's 1/8: written as the fraction, a spreadsheet would take it for a date.
  add(level_completed ? figure(state.slot(record::last_level_figure)) : "");
  add(level_completed ? figure(within_ceiling(state.slot(record::last_level_value))) : "");
  add(best.best_rate > 0 ? figure(within_reach_rate(best.best_rate)) : "");
  for (int p = 1; p <= 3; ++p) {
    const record::PassageSlots& passage = record::passage(p);
    add(state.rate_measured(p) ? figure(state.slot(passage.rate)) : "");
    add(rate_status_text(state.timing(p).status));
    if (p == 1)  // the rating the rate page gave, naming the group
      add(state.rate_measured(1) ? rate_rating(state, state.slot(passage.rate)) : "");
    add(figure(state.slot(passage.right) * 10));
    add(figure(state.slot(passage.category_d)));
    add(figure(state.slot(passage.category_c)));
    add(state.slot(passage.category_m) == 1 ? "1" : "0");
  }
  add(best.best_rate > 0 ? figure(best.best_rate) : "");
  add(best.best_rate > 0 ? whole(best.passage_no) : "");
  add(best.best_rate > 0 ? rate_rating(state, best.best_rate) : "");  // the report's rating
  return figures;
}

std::vector<csv::Row> session_rows(const SurveyState& state, const std::string& session,
                                   const SessionTime& time, SessionState progress, float minutes) {
  const SessionMark mark{session, reader_name(state)};
  std::vector<csv::Row> rows;
  rows.emplace_back(std::begin(session_columns), std::end(session_columns));
  add_flash_items(state, mark, rows);
  add_passages_and_questions(state, mark, rows);
  add_summary(state, mark, time, progress, minutes, rows);
  for (std::size_t n = 1; n < rows.size(); ++n) rows[n][column("row")] = whole(static_cast<int>(n));
  return rows;
}

std::string session_file_name(const std::string& date, const std::string& clock,
                              const std::string& reader) {
  std::string digits;
  for (const char ch : clock) {
    if (ch != ':')
      digits += ch;
  }
  return date + "_" + digits + "_" + name_part(reader) + ".csv";
}

ResultsPlace results_place() {
  const char* setting = std::getenv(results_setting);
  if (setting != nullptr && std::string_view(setting) == "off")
    return {ResultsPlace::Kind::off, {}};
  if (setting != nullptr && setting[0] != '\0')
    return {ResultsPlace::Kind::folder, setting};
  // Only data found in the current folder keep their results beside them: data found nowhere
  // (the package removed while a session ran) are no reason to write into the current folder.
  if (console::data_file_origin(copy_file_name) == console::DataOrigin::current_folder)
    return {ResultsPlace::Kind::folder,
            console::path_in(console::current_folder(), results_folder_name)};
  if (const std::optional<std::string> own = console::user_data_folder())
    return {ResultsPlace::Kind::folder, console::path_in(*own, results_folder_name)};
  return {ResultsPlace::Kind::nowhere, {}};
}

void begin_session_file(SurveyState& state) {
  if (state.kept.file.empty() && !state.kept.off && !state.kept.failure)
    choose_session_file(state);
  keep_session_progress(state);
}

void keep_session_progress(SurveyState& state) {
  if (state.kept.file.empty() || state.kept.off || state.kept.failure)
    return;
  write_session(state, SessionState::incomplete, 0);
}

const KeptSession& keep_completed_session(SurveyState& state, float minutes) {
  KeptSession& kept = state.kept;
  if (kept.off)
    return kept;
  if (kept.file.empty()) {
    kept.failure.reset();
    choose_session_file(state);
  }
  if (!kept.file.empty())
    write_session(state, SessionState::complete, minutes);
  return kept;
}

std::string session_text(const std::vector<csv::Row>& rows) {
  std::string text;
  // Rows are held in the PC character set and converted here line by line; every line, the last
  // included, ends in CR LF.
  for (const csv::Row& row : rows) text += console::utf8_from_pc_text(csv::row(row)) + "\r\n";
  return text;
}

std::string data_files_hash(std::initializer_list<const char*> names) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const auto take = [&hash](std::string_view text) {
    for (const char ch : text) {
      hash ^= static_cast<unsigned char>(ch);
      hash *= 0x100000001b3ULL;
    }
  };
  for (const char* name : names) {
    console::open_input(results_file, name);
    while (!console::at_end(results_file)) {
      take(console::read_text_line(results_file));
      take("\r\n");
    }
    console::close(results_file);
  }
  char digits[24];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return std::string("fnv1a64:") + digits;
}

}  // namespace survey
