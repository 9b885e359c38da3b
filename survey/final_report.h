// The survey's final report as values: the 56 lines composed from the survey record, the reader
// form and the text table, and the best reading rate it names.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "survey/survey_state.h"

namespace survey {

inline constexpr int report_line_count = 56;

// The lines of the report that are set, by what each holds; the others stay empty.
enum class ReportLine : int {
  title = 1,
  date_and_time = 3,
  reader = 5,
  school = 6,
  town = 7,
  flash_heading = 10,
  flash_figure = 11,
  eye_span = 12,
  phrase_rate = 14,
  within_reach = 15,
  span_advice = 16,
  passages_heading = 18,
  passage_1_heading = 19,
  passage_1_rate = 20,  // then its score, details, conclusions and main idea (21 to 24)
  passage_2_heading = 26,
  passage_2_rate = 27,  // 28 to 31 as for passage 1
  passage_3_heading = 33,
  passage_3_rate = 34,  // 35 to 38 as for passage 1
  best_heading = 40,
  best_note = 41,
  best_sentence = 42,
  best_rating = 43,
  best_care = 44,
  scores_compared = 46,
  score_judgement = 47,
  paced_verdict = 49,
  advice_1 = 50,
  advice_2 = 52,
  advice_3 = 53,
  advice_4 = 54,
  end = 56,
};
static_assert(static_cast<int>(ReportLine::end) == report_line_count);

// One passage's five lines, from its rate line on.
struct PassageLines {
  ReportLine rate, score, details, conclusions, main_idea;
};
constexpr PassageLines passage_lines(ReportLine rate) {
  const auto after = [rate](int n) { return static_cast<ReportLine>(static_cast<int>(rate) + n); };
  return {rate, after(1), after(2), after(3), after(4)};
}
static_assert(passage_lines(ReportLine::passage_1_rate).main_idea < ReportLine::passage_2_heading);
static_assert(passage_lines(ReportLine::passage_2_rate).main_idea < ReportLine::passage_3_heading);
static_assert(passage_lines(ReportLine::passage_3_rate).main_idea < ReportLine::best_heading);

using ReportLines = std::array<std::string, report_line_count + 1>;  // lines 1 to 56
inline std::string& line_of(ReportLines& lines, ReportLine line) {
  return lines[static_cast<std::size_t>(line)];
}
inline const std::string& line_of(const ReportLines& lines, ReportLine line) {
  return lines[static_cast<std::size_t>(line)];
}

// The best rate among the passages answered with 7 or more right, and the sentence naming it
// (empty with a rate of 0).
struct BestRate {
  float best_rate = 0;
  std::string best_line;
  int passage_no = 0;  // the passage that gave it, 0 with none
};
BestRate find_best_rate(const SurveyState& state);

// Minutes from test_start to now (seconds since midnight, across midnight too), to one decimal.
float report_minutes(float now_seconds, float test_start);

// The report as it stands at now_seconds; rates the best rate with rate_text, so rate_word
// changes as it does in the phase.
ReportLines compose_report(SurveyState& state, float now_seconds);

}  // namespace survey
