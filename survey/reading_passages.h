// The reading passages' arithmetic and wording choices, shared with the final report: the rate
// of a reading time, its rating, and the texts comparing passage 2 with passage 1.
#pragma once

#include <string>

#include "survey/survey_state.h"

namespace survey {

inline constexpr float passage_words = 139;

// Words per minute for a passage read in `seconds` whole seconds (more than 0).
float reading_rate_for(int seconds);

// Sets state.rate_word from the rating bands of rate r; a rate of 499 keeps the rating before it.
void rate_text(SurveyState& state, float r);

// How passage 2's rate compares with passage 1's (slots 128 and 93).
std::string comparison_word(const SurveyState& state);

// Texts a, b and c comparing passage 2's score with passage 1's (slots 159 and 124).
struct ScoreComparison {
  std::string a;
  std::string b;
  std::string c;
};
ScoreComparison score_comparison(const SurveyState& state);

}  // namespace survey
