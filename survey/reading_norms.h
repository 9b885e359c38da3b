// Who a reading rate is compared with, and where it falls among them: readers of the grade the
// form gives, or adults when it gives none.
//
// The grade norms are those of Spichtig, Hiebert, Vorstius, Pascoe, Pearson and Radach (2016,
// "The decline of comprehension-based silent reading efficiency in the United States",
// Reading Research Quarterly 51(2), 239-259): 2,203 students of grades 2 to 12 reading passages
// of their own grade's level with at least 70 % comprehension, given here as the rates at the
// 25th, 50th and 75th percentile of each grade. The adult figures are Brysbaert's (2019, "How
// many words do we read per minute? A review and meta-analysis of reading rate", Journal of
// Memory and Language 109): a mean of 238 words per minute for non-fiction read silently, with
// most adults between 175 and 300.
#pragma once

#include <array>
#include <string>

namespace survey {

struct RateNorms {
  int grade;     // 0 for adults
  float lower;   // below it the rate is slower than most of the group
  float middle;  // the group's middle
  float upper;   // from it on the rate is faster than most of the group
};

inline constexpr int lowest_normed_grade = 2;
inline constexpr int highest_normed_grade = 12;
inline constexpr std::array<RateNorms, 11> grade_norms{{
    {2, 87, 107, 136},
    {3, 99, 124, 155},
    {4, 114, 142, 171},
    {5, 123, 150, 179},
    {6, 128, 158, 191},
    {7, 133, 159, 191},
    {8, 134, 159, 193},
    {9, 141, 169, 202},
    {10, 149, 173, 208},
    {11, 150, 174, 217},
    {12, 151, 176, 225},
}};
inline constexpr RateNorms adult_norms{0, 175, 238, 300};

// The group a reader's rates are compared with, from the form's grade entry: a whole number at
// its start (spaces before it and anything after it left aside, so "5", " 5" and "5t", all that
// fits of "5th", are grade 5). Grades 2 to 12 are their own group; a grade below 2 is compared
// with grade 2, the youngest measured; a grade above 12, an "A" for adult, a blank entry and
// anything else are compared with adults.
const RateNorms& norms_for_grade(const std::string& grade_entry);

// Where a rate falls in its group: below the lower figure, from it to below the middle, from
// the middle to below the upper figure, or from the upper figure on.
enum class RateBand { slower_than_most, below_middle, above_middle, faster_than_most };
RateBand rate_band(float rate, const RateNorms& norms);

}  // namespace survey
