// The survey's final report as values: the 56 lines composed from the survey record, the reader
// form and the text table, and the best reading rate it names.
#pragma once

#include <array>
#include <string>

#include "survey/survey_state.h"

namespace survey {

inline constexpr int report_line_count = 56;
using ReportLines = std::array<std::string, report_line_count + 1>;  // lines 1 to 56

// The best rate among the passages answered with 7 or more right, and the sentence naming it
// (empty with a rate of 0).
struct BestRate {
  float best_rate = 0;
  std::string best_line;
};
BestRate find_best_rate(const SurveyState& state);

// Minutes from test_start to now (seconds since midnight, across midnight too), to one decimal.
float report_minutes(float now_seconds, float test_start);

// The report as it stands at now_seconds; rates the best rate with rate_text, so rate_word
// changes as it does in the phase.
ReportLines compose_report(SurveyState& state, float now_seconds);

}  // namespace survey
