// The session's CSV file. Rows are built from the survey record and the form as the phases left
// them; the file goes through the console's file replacement, so a reader of the folder (a
// spreadsheet, QSTNR1 --results, another computer on a shared drive) never sees half of one.
#include "survey/session_file.h"

#include <algorithm>
#include <cmath>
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

// A figure as the report's numbers are written, without the sign position.
std::string figure(float x) {
  // number_text can put a space where a minus sign would stand; only that one character is
  // removed, and a minus sign stays.
  std::string text = console::number_text(x);
  if (!text.empty() && text.front() == ' ')
    text.erase(0, 1);
  return text;
}

std::string whole(int n) {
  return std::to_string(n);
}

// Milliseconds to a tenth, written with a point whatever the locale.
std::string milliseconds(double seconds) {
  // Rounding happens once, on whole tenths, and the digits are then split by integer arithmetic:
  // 0.01234 s gives 123 tenths, written "12.3".
  const long long tenths = std::llround(seconds * 10000);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string two_digits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

std::string clock_text(int hours, int minutes, int seconds) {
  return two_digits(hours) + ":" + two_digits(minutes) + ":" + two_digits(seconds);
}

void add_flash_items(const SurveyState& state, std::vector<csv::Row>& rows) {
  for (int n = 1; n <= flash_items; ++n) {
    const record::FlashItemSlots item = record::flash_item(n);
    // Items count from 1 and the per-item arrays have an unused element 0, so the item number is
    // the index as it stands.
    const auto index = static_cast<std::size_t>(n);
    // As the console measured it, from the moment the phrase reached the screen to its clearing.
    const double shown = state.flash_shown_seconds[index];
    // nominal_ms comes from the exposure slot of the record, measured_ms from the console's
    // timing. An item with no measured time gets an empty cell, so it can't be mistaken for a
    // measurement of 0.0.
    rows.push_back(
        RowBuilder()
            .set(column("record"), "flash")
            .set(column("item"), whole(n))
            .set(column("level"), figure(state.slot(item.level)))
            .set(column("nominal_ms"), milliseconds(exposure_seconds(state.slot(item.exposure))))
            .set(column("measured_ms"), shown > 0 ? milliseconds(shown) : "")
            .set(column("showings"), whole(state.flash_showings[index]))
            .set(column("choice"), figure(state.slot(item.answer)))
            .set(column("right"), figure(state.slot(item.right)))
            .fields);
  }
}

void add_questions(const SurveyState& state, int passage_no, std::vector<csv::Row>& rows) {
  const record::PassageSlots& passage = record::passage(passage_no);
  for (int q = 1; q <= record::questions_per_passage; ++q) {
    const record::QuestionSlots question = passage.question(q);
    // The category is a character code held in a float slot, so 68 becomes "D". Clamping comes
    // first because converting a float outside the range of unsigned char is undefined.
    const auto code =
        static_cast<unsigned char>(std::clamp(state.slot(question.category), 0.0f, 255.0f));
    rows.push_back(RowBuilder()
                       .set(column("record"), "question")
                       .set(column("passage"), whole(passage_no))
                       .set(column("item"), whole(q))
                       .set(column("category"), std::string(1, static_cast<char>(code)))
                       .set(column("choice"), figure(state.slot(question.answer)))
                       .set(column("right"), figure(state.slot(question.right)))
                       .fields);
  }
}

std::string rate_status_text(RateStatus status) {
  switch (status) {
    case RateStatus::left_too_soon:
      return "left too soon";
    case RateStatus::not_measured:
      return "not measured";
    case RateStatus::measured:
      break;
  }
  // The measured case breaks out to here, so the function returns a text on every path while the
  // switch still lists each status.
  return "measured";
}

// Seconds to a tenth.
std::string seconds_text(double seconds) {
  // The same integer split as in milliseconds, at another scale: 12.34 s gives 123 tenths, written
  // "12.3".
  const long long tenths = std::llround(seconds * 10);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

void add_passages(const SurveyState& state, std::vector<csv::Row>& rows) {
  for (int p = 1; p <= 3; ++p) {
    // The rate is the slot's value whatever the status, so it has to be read together with
    // rate_status. report_figures differs here: it leaves a rate that was not measured empty.
    rows.push_back(
        RowBuilder()
            .set(column("record"), "passage")
            .set(column("passage"), whole(p))
            .set(column("seconds"), whole(state.passage_seconds[static_cast<std::size_t>(p)]))
            .set(column("words"), figure(passage_words))
            .set(column("rate"), figure(state.slot(record::passage(p).rate)))
            .set(column("reading"), p == 3 ? "paced" : "timed")
            .set(column("rate_status"), rate_status_text(state.timing(p).status))
            .set(column("hidden_seconds"), seconds_text(state.timing(p).hidden_seconds))
            .fields);
  }
}

std::string machine_name(int type) {
  // Machine types count from 1 and the table from 0, hence the subtraction; 0 stands for no
  // machine and must not reach the index.
  return type == 0 ? "none chosen"
                   : std::string(launcher::machine_types[static_cast<std::size_t>(type - 1)].name);
}

// Summary rows carry their data as a name and a value instead of in columns of their own.
// summary_of reads them back by these names, so renaming a field cuts --results off from it.
void add_summary_row(std::vector<csv::Row>& rows, std::string_view field, std::string value) {
  rows.push_back(RowBuilder()
                     .set(column("record"), "summary")
                     .set(column("field"), std::string(field))
                     .set(column("value"), std::move(value))
                     .fields);
}

void add_summary(const SurveyState& state, const SessionTime& time, float minutes,
                 std::vector<csv::Row>& rows) {
  // The results table joins first_name and last_name into its reader column, and rejects a file
  // whose summary lacks date or finished.
  add_summary_row(rows, "first_name", state.entry(Entry::first_name));
  add_summary_row(rows, "last_name", state.entry(Entry::last_name));
  add_summary_row(rows, "sex", state.entry(Entry::sex));
  add_summary_row(rows, "school", state.entry(Entry::school));
  add_summary_row(rows, "town", state.entry(Entry::town));
  add_summary_row(rows, "grade", state.entry(Entry::grade));
  const float factor = state.chain.speed_factor;
  // The chain's speed factor is the source here, and the type is worked out from it. Type 0 leaves
  // machine_type empty while the machine field says "none chosen".
  const int type = launcher::machine_type_of(factor);
  add_summary_row(rows, "machine_type", type == 0 ? "" : whole(type));
  add_summary_row(rows, "machine", machine_name(type));
  add_summary_row(rows, "speed_factor", figure(factor));
  add_summary_row(rows, "date", time.date);
  add_summary_row(rows, "started", time.started);
  add_summary_row(rows, "finished", time.finished);
  const ReportFigures figures = report_figures(state, minutes);
  // Names and figures are paired by position alone, so report_figures has to fill its array in the
  // order of report_figure_fields.
  for (std::size_t i = 0; i < figures.size(); ++i)
    add_summary_row(rows, report_figure_fields[i], figures[i]);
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

}  // namespace

// Works out the 22 figures as text. Each add fills the next place, so the calls must match
// report_figure_fields in number and order: six figures, five for each of three passages, then the
// best rate. A figure that does not apply is added as an empty string, since leaving out the call
// would move all later ones.
ReportFigures report_figures(const SurveyState& state, float minutes) {
  const float last_level = state.slot(record::last_level);
  const bool level_completed = last_level > 0;
  const float best_rate = find_best_rate(state).best_rate;
  ReportFigures figures;
  std::size_t next = 0;
  const auto add = [&figures, &next](std::string value) { figures[next++] = std::move(value); };
  add(figure(minutes));
  add(figure(last_level));
  add(state.levels_only_guessed() ? "1" : "0");
  // With no level completed, this figure and the next are empty, though the level itself is still
  // written as 0. A slot value of 4 would read "1/4".
  add(level_completed ? "1/" + figure(state.slot(record::last_level_figure)) : "");
  add(level_completed ? figure(state.slot(record::last_level_value)) : "");
  // Three times the best rate, so 250 gives 750; without a positive best rate it is empty, as is
  // the last figure.
  add(best_rate > 0 ? figure(3 * best_rate) : "");
  for (int p = 1; p <= 3; ++p) {
    const record::PassageSlots& passage = record::passage(p);
    add(state.rate_measured(p) ? figure(state.slot(passage.rate)) : "");
    // The count of right answers becomes a percentage by a factor of ten: 7 right gives 70.
    add(figure(state.slot(passage.right) * 10));
    add(figure(state.slot(passage.category_d)));
    add(figure(state.slot(passage.category_c)));
    add(state.slot(passage.category_m) == 1 ? "1" : "0");
  }
  add(best_rate > 0 ? figure(best_rate) : "");
  return figures;
}

// The start comes from the clock slots start_up filled, the rest from the clock now, so a session
// that runs past midnight bears the date on which it finished. The date is rearranged from
// "03-10-2026" to "2026-03-10", which sorts by time as plain text.
SessionTime session_time_now(const SurveyState& state) {
  const std::string today = console::today_date();  // MM-DD-YYYY
  const console::TimeOfDay now = console::time_of_day();
  const auto& start = state.chain.start_clock;
  return {today.substr(6, 4) + "-" + today.substr(0, 2) + "-" + today.substr(3, 2),
          clock_text(start[1], start[2], start[3]),
          clock_text(now.hours, now.minutes, now.seconds)};
}

std::vector<csv::Row> session_rows(const SurveyState& state, const SessionTime& time,
                                   float minutes) {
  std::vector<csv::Row> rows;
  // The heading row comes from the same array column() searches, so names and positions can't
  // drift apart.
  rows.emplace_back(std::begin(session_columns), std::end(session_columns));
  add_flash_items(state, rows);
  for (int p = 1; p <= 3; ++p) add_questions(state, p, rows);
  add_passages(state, rows);
  add_summary(state, time, minutes, rows);
  return rows;
}

std::string session_file_name(const SessionTime& time, const std::string& reader) {
  std::string clock;
  // "14:15:03" becomes "141503", as some file systems do not allow a colon in a name.
  for (const char ch : time.finished) {
    if (ch != ':')
      clock += ch;
  }
  return time.date + "_" + clock + "_" + name_part(reader) + ".csv";
}

// The setting is looked at first, and an empty one counts as not set. Only the exact text "off"
// turns keeping off; any other text is taken as a folder. After that, the origin of the copy file
// decides between the current folder and the user's own, and nowhere is left when the user has no
// data folder.
ResultsPlace results_place() {
  const char* setting = std::getenv(results_setting);
  if (setting != nullptr && std::string_view(setting) == "off")
    return {ResultsPlace::Kind::off, {}};
  if (setting != nullptr && setting[0] != '\0')
    return {ResultsPlace::Kind::folder, setting};
  if (console::data_file_origin(copy_file_name) != console::DataOrigin::installed_folder)
    return {ResultsPlace::Kind::folder,
            console::path_in(console::current_folder(), results_folder_name)};
  if (const std::optional<std::string> own = console::user_data_folder())
    return {ResultsPlace::Kind::folder, console::path_in(*own, results_folder_name)};
  return {ResultsPlace::Kind::nowhere, {}};
}

// Ends in one of three ways: off is set, failure is set, or file and text are both filled with no
// failure. Callers need to test failure before using file, because the name is already set when
// the write is tried.
KeptSession keep_session(const SurveyState& state, float minutes) {
  KeptSession kept;
  const ResultsPlace place = results_place();
  if (place.kind == ResultsPlace::Kind::off) {
    kept.off = true;
    return kept;
  }
  if (place.kind == ResultsPlace::Kind::nowhere) {
    kept.failure = console::Failure{
        "write", "the results", "no folder for them: set HOME, XDG_DATA_HOME or SURVEY_RESULTS"};
    return kept;
  }
  {
    console::FailureTrap trap;
    // The folder has to exist before free_path looks for names in it and the file is written.
    console::make_folder(place.folder);
    if (trap.failed()) {
      kept.failure = trap.failure();
      return kept;
    }
  }
  // The time is taken once and serves both the rows and the file name, so the finished field and
  // the name agree to the second.
  const SessionTime time = session_time_now(state);
  const std::vector<csv::Row> rows = session_rows(state, time, minutes);
  kept.file = free_path(place.folder, session_file_name(time, reader_name(state)));
  kept.failure = console::replace_file_or_failure(results_file, kept.file, [&rows](int n) {
    for (const csv::Row& row : rows) console::write_line(n, {csv::row(row)});
  });
  // The text is built from the same rows as the file, and only after the write succeeded, so a
  // failed session has no text to pass on.
  if (!kept.failure)
    kept.text = session_text(rows);
  return kept;
}

std::string session_text(const std::vector<csv::Row>& rows) {
  std::string text;
  // Rows are held in the PC character set and converted here line by line; every line, the last
  // included, ends in CR LF.
  for (const csv::Row& row : rows) text += console::utf8_from_pc_text(csv::row(row)) + "\r\n";
  return text;
}

}  // namespace survey
