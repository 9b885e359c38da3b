// The results of one session, kept as a CSV file of its own in the results folder from the
// moment the reader form is complete: a row per flash item, per question and per passage as each
// is finished, then the session's summary as one row per field (its state, what made the file,
// the form's entries, the machine, the date and time, every figure of the report). Every row
// stands alone: it names the session, the reader and its own number.
#pragma once

#include <array>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "survey/csv.h"
#include "survey/survey_state.h"

namespace survey {

// The columns of every row, in order; each kind of row fills its own. The summary's rows name
// their field and its value. The README and QSTNR1(6) describe each of them.
inline constexpr std::string_view session_columns[] = {
    "session",    "reader",      "row",         "record",   "passage",     "item",
    "level",      "shown",       "choice_1",    "choice_2", "choice_3",    "choice_4",
    "correct",    "answer",      "right",       "onset_ms", "response_ms", "category",
    "nominal_ms", "measured_ms", "showings",    "reading",  "reading_ms",  "hidden_ms",
    "words",      "rate",        "rate_status", "field",    "value"};

// The report's figures as the summary names them, in the order they are written; --results
// gives each session's in these columns.
inline constexpr std::string_view report_figure_fields[] = {
    "minutes",
    "flash_level",
    "flash_guessed",
    "flash_figure",
    "phrase_rate",
    "within_reach",
    "passage_1_rate",
    "passage_1_rate_status",
    "passage_1_rating",
    "passage_1_percent",
    "passage_1_details",
    "passage_1_conclusions",
    "passage_1_main_idea",
    "passage_2_rate",
    "passage_2_rate_status",
    "passage_2_percent",
    "passage_2_details",
    "passage_2_conclusions",
    "passage_2_main_idea",
    "passage_3_rate",
    "passage_3_rate_status",
    "passage_3_percent",
    "passage_3_details",
    "passage_3_conclusions",
    "passage_3_main_idea",
    "best_rate",
    "best_rate_passage",
    "best_rate_rating",
};
using ReportFigures = std::array<std::string, std::size(report_figure_fields)>;

// The report's figures for the session; a figure the report says was not measured is empty.
// `minutes` is the time the report gives for the tests.
ReportFigures report_figures(const SurveyState& state, float minutes);

// The words a passage's rate status is written in.
std::string rate_status_text(RateStatus status);

// A session is incomplete until its report is reached.
enum class SessionState { incomplete, complete };

// When the session was taken: the date (YYYY-MM-DD), the time the survey started and the time its
// results were complete (HH:MM:SS; empty before).
struct SessionTime {
  std::string date;
  std::string started;
  std::string finished;
};

// Every row of the session's file, the column names first, for the session named `session` (the
// file's stem). `minutes` is the time the report gives for the tests.
std::vector<csv::Row> session_rows(const SurveyState& state, const std::string& session,
                                   const SessionTime& time, SessionState progress, float minutes);

// The file's name: date, time and reader ("2026-03-10_141503_Wren-Halloway.csv").
std::string session_file_name(const std::string& date, const std::string& clock,
                              const std::string& reader);

// Where the results are kept: the folder SURVEY_RESULTS names, or none when it is "off";
// without the setting, results/ in the current folder when the survey's data came from there,
// else results/ in the user's data folder ($XDG_DATA_HOME/studio-disk, ~/.local/share/...).
struct ResultsPlace {
  enum class Kind { folder, off, nowhere };
  Kind kind = Kind::nowhere;
  std::string folder;
};
ResultsPlace results_place();
inline constexpr const char* results_setting = "SURVEY_RESULTS";

// The session's file as the session goes: begun once the form is complete, written again after
// each finished row (each version takes the last one's place whole), and at the report written
// complete with the report's figures. Once a write fails the session goes on without the file
// until the report, which tries again; state.kept says what became of it.
void begin_session_file(SurveyState& state);
void keep_session_progress(SurveyState& state);
const KeptSession& keep_completed_session(SurveyState& state, float minutes);

// The file's lines as one text in UTF-8, as it stands on the disk.
std::string session_text(const std::vector<csv::Row>& rows);

// A hash of the data files, read as lines by these names: 64-bit FNV-1a over each line and its
// CR LF, "fnv1a64:" and 16 hexadecimal digits. A file that cannot be read ends the program, as
// it would at start-up.
std::string data_files_hash(std::initializer_list<const char*> names);

}  // namespace survey
