// The reader's comparison group from the form's grade entry, and a rate's band within it.
#include "survey/reading_norms.h"

#include <cstddef>

namespace survey {

// Turns the leading digits of a form entry into a row of a constant table, whose rising figures
// then cut rates into four bands.
const RateNorms& norms_for_grade(const std::string& grade_entry) {
  std::size_t i = grade_entry.find_first_not_of(' ');
  int grade = 0;
  bool digits = false;
  for (; i < grade_entry.size() && grade_entry[i] >= '0' && grade_entry[i] <= '9'; ++i) {
    digits = true;
    grade = grade * 10 + (grade_entry[i] - '0');
    // Tested after each digit, so grade never passes 129 and a long entry cannot overflow.
    if (grade > highest_normed_grade)
      return adult_norms;
  }
  if (!digits)
    return adult_norms;
  if (grade < lowest_normed_grade)
    grade = lowest_normed_grade;
  // Grade 2 is index 0 and grade 12 index 10, so the rows must stay in order without gaps.
  return grade_norms[static_cast<std::size_t>(grade - lowest_normed_grade)];
}

RateBand rate_band(float rate, const RateNorms& norms) {
  if (rate < norms.lower)
    return RateBand::slower_than_most;
  // A rate equal to a figure goes up: 150 in grade 5 is above_middle.
  if (rate < norms.middle)
    return RateBand::below_middle;
  if (rate < norms.upper)
    return RateBand::above_middle;
  return RateBand::faster_than_most;
}

}  // namespace survey
