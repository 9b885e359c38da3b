// The pure rules of the phrase-flash test: how a five-word phrase is cut to the words shown at
// a level, and the exposure figure the results give an exposure count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace survey {

inline constexpr int flash_items = 20;
inline constexpr int highest_level = 5;

// The words of `phrase` shown at `level` (1 to 5) for the target digit `k` (1 to 4): one word
// from word k, two words from word k, three words at the end (k > 2) or the start, the last
// four words, or the whole phrase. Digits outside 1 to 4 count as the nearest of them; a phrase
// with fewer than five words gives a shorter cut, never one from outside the phrase.
std::string cut_phrase(std::string_view phrase, int level, int k);

// figure(e): the exposure time of e busy-wait counts, e / 335 + 0.07 seconds, rounded to
// hundredths and written in hundredths (25 gives 14, 0 gives 7).
float exposure_figure(float e);

// The phrase rate of a level completed at an exposure figure: level x 1920 / figure, so that a
// shorter exposure gives the higher value (960 for level 4 at 1/8) and a longer one a lower
// value in proportion. A figure of 0 or less gives 0.
inline constexpr float level_value_scale = 1920;
float level_value(int level, float figure);

// A level counts only when the answers at it are unlikely to come from guessing: pressing at
// random answers as many of its items right at most once in fifty tries. A reader who answers
// every item right passes it at every level (four right of four at one chance in four each is
// once in 256), while nineteen random pressers in twenty are given no level at all.
inline constexpr double guessing_chance_limit = 0.02;

// The chance that pressing at random answers at least `right` of some items right, item i being
// answered right by chance with chances[i] (its matching choices out of four).
double chance_of_guessing(const std::vector<double>& chances, int right);

// The time a phrase of exposure count e stays on the screen, in seconds.
double exposure_seconds(float e);

}  // namespace survey
