// The results of one completed survey, kept as a CSV file of its own in the results folder:
// a row per flash item, per question and per passage, then the session's summary as one row per
// field (the form's entries, the machine, the date and time, every figure of the report).
#pragma once

#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "survey/csv.h"
#include "survey/survey_state.h"

namespace survey {

// The columns of every row; each kind of row fills its own. The summary's rows name their
// field and its value.
inline constexpr std::string_view session_columns[] = {
    "record",   "passage",  "item",        "level",          "nominal_ms", "measured_ms",
    "showings", "category", "choice",      "right",          "seconds",    "words",
    "rate",     "reading",  "rate_status", "hidden_seconds", "field",      "value"};

// The report's figures as the summary names them, in the order they are written; --results
// gives each session's in these columns.
inline constexpr std::string_view report_figure_fields[] = {"minutes",
                                                            "flash_level",
                                                            "flash_guessed",
                                                            "flash_figure",
                                                            "phrase_rate",
                                                            "within_reach",
                                                            "passage_1_rate",
                                                            "passage_1_percent",
                                                            "passage_1_details",
                                                            "passage_1_conclusions",
                                                            "passage_1_main_idea",
                                                            "passage_2_rate",
                                                            "passage_2_percent",
                                                            "passage_2_details",
                                                            "passage_2_conclusions",
                                                            "passage_2_main_idea",
                                                            "passage_3_rate",
                                                            "passage_3_percent",
                                                            "passage_3_details",
                                                            "passage_3_conclusions",
                                                            "passage_3_main_idea",
                                                            "best_rate"};
using ReportFigures = std::array<std::string, std::size(report_figure_fields)>;

// The report's figures for the session; a figure the report says was not measured is empty.
// `minutes` is the time the report gives for the tests.
ReportFigures report_figures(const SurveyState& state, float minutes);

// When the session was taken: the date (YYYY-MM-DD), the time it started and the time its
// results were kept (HH:MM:SS).
struct SessionTime {
  std::string date;
  std::string started;
  std::string finished;
};
SessionTime session_time_now(const SurveyState& state);

// Every row of the session's file, the column names first; `minutes` is the time the report
// gives for the tests.
std::vector<csv::Row> session_rows(const SurveyState& state, const SessionTime& time,
                                   float minutes);

// The file's name: date, time and reader ("2026-03-10_141503_Wren-Halloway.csv").
std::string session_file_name(const SessionTime& time, const std::string& reader);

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

// What became of the session's file: kept under this name, not kept (SURVEY_RESULTS=off), or
// the failure that kept it from being written.
struct KeptSession {
  std::string file;  // the path written
  std::string text;  // what it holds, in UTF-8
  bool off = false;
  std::optional<console::Failure> failure;
};
KeptSession keep_session(const SurveyState& state, float minutes);

// The file's lines as one text in UTF-8, as it stands on the disk.
std::string session_text(const std::vector<csv::Row>& rows);

}  // namespace survey
