// The reading passages' arithmetic and wording choices, shared with the final report: the rate
// of a reading time, its rating, and the texts comparing passage 2 with passage 1.
#pragma once

#include <string>

#include "survey/survey_state.h"

namespace survey {

inline constexpr float passage_words = 139;

// The reading ceiling: no reader understands text read faster than this, so a higher rate is
// that of a passage left too soon to have been read. Carver (1985, "How good are some of the
// world's best readers?", Reading Research Quarterly 20, 389-419) tested readers chosen as the
// best to be found, trained speed readers among them, and found none who understood what they
// read at much above 600 words per minute; Rayner, Schotter, Masson, Potter and Treiman (2016,
// "So much to read, so little time", Psychological Science in the Public Interest 17, 4-34)
// come to the same limit from the eye-movement research. The ceiling is half as much again, so
// that a fast reader of an easy passage, timed in whole seconds, is never told otherwise: the
// survey's 139 words left within 9 seconds.
inline constexpr float reading_ceiling = 900;

// A rate above the ceiling is one of a passage left too soon to have been read; the ceiling
// itself is still a rate.
bool above_reading_ceiling(float rate);

// A rate as the report and the session's figures give it: never above the ceiling that the
// report applies to every rate, so that the phrase reading rate of a level reached at the
// shortest flash (960 at level 4) is given as 900.
float within_ceiling(float rate);

// The rate within reach with practice: three times the best rate, within the ceiling.
float within_reach_rate(float best_rate);

// The whole seconds a timed passage was seen: the clock's whole seconds less the time the size
// notice hid it, to the nearest second (0 when it was hardly seen at all).
int seconds_seen(int elapsed_seconds, double hidden_seconds);

// Words per minute for a passage read in `seconds` whole seconds (more than 0).
float reading_rate_for(int seconds);

// Who the reader's rates are compared with, as the page names them: "grade 5" or "adults",
// from the form's grade entry (reading_norms.h).
std::string comparison_group(const SurveyState& state);

// Where rate r falls among that group, naming it: "a little above the middle for grade 5".
std::string rate_rating(const SurveyState& state, float r);

// Sets state.rate_word to the rating of rate r, as a sentence's end.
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
