// The groups a reading rate is compared with: every boundary of every grade's bands and of the
// adults', as published, and how the form's grade entry picks the group.
#include "survey/reading_norms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using survey::RateBand;

// The published figures, written out here on their own so that a slip in the program's table
// shows: each boundary, the band a rate at it falls in, and the band one word per minute less.
struct BoundaryCase {
  std::string grade_entry;
  float boundary;
  RateBand at;
  RateBand just_below;
};

constexpr RateBand slower = RateBand::slower_than_most;
constexpr RateBand below = RateBand::below_middle;
constexpr RateBand above = RateBand::above_middle;
constexpr RateBand faster = RateBand::faster_than_most;

std::vector<BoundaryCase> boundaries_of(const std::string& grade, float lower, float middle,
                                        float upper) {
  return {
      {grade, lower, below, slower}, {grade, middle, above, below}, {grade, upper, faster, above}};
}

TEST(ReadingNorms, EveryBoundaryOfEveryGroup) {
  std::vector<BoundaryCase> cases;
  // Spichtig et al. (2016), 25th / 50th / 75th percentile of grades 2 to 12.
  const std::vector<std::vector<float>> grades = {
      {2, 87, 107, 136},   {3, 99, 124, 155},   {4, 114, 142, 171},  {5, 123, 150, 179},
      {6, 128, 158, 191},  {7, 133, 159, 191},  {8, 134, 159, 193},  {9, 141, 169, 202},
      {10, 149, 173, 208}, {11, 150, 174, 217}, {12, 151, 176, 225},
  };
  for (const std::vector<float>& g : grades) {
    for (const BoundaryCase& c :
         boundaries_of(std::to_string(static_cast<int>(g[0])), g[1], g[2], g[3]))
      cases.push_back(c);
  }
  // Brysbaert (2019): most adults between 175 and 300, a mean of 238.
  for (const BoundaryCase& c : boundaries_of("A", 175, 238, 300)) cases.push_back(c);

  for (const BoundaryCase& c : cases) {
    const survey::RateNorms& norms = survey::norms_for_grade(c.grade_entry);
    EXPECT_EQ(survey::rate_band(c.boundary, norms), c.at)
        << "grade " << c.grade_entry << " at " << c.boundary;
    EXPECT_EQ(survey::rate_band(c.boundary - 1, norms), c.just_below)
        << "grade " << c.grade_entry << " at " << c.boundary - 1;
  }
}

// The entry is 2 characters wide, so "5th" arrives as "5t" and "adult" as "ad".
TEST(ReadingNorms, TheGradeEntryPicksTheGroup) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"5", 5},  {"5t", 5}, {" 5", 5}, {"05", 5}, {"2", 2},  {"12", 12}, {"1", 2},
      {"0", 2},  {"13", 0}, {"99", 0}, {"A", 0},  {"a", 0},  {"ad", 0},  {"", 0},
      {"  ", 0}, {"x", 0},  {"-3", 0}, {"K", 0},  {"Y5", 0}, {"9 ", 9},
  };
  for (const auto& [entry, grade] : cases) {
    EXPECT_EQ(survey::norms_for_grade(entry).grade, grade) << "entry \"" << entry << "\"";
  }
  EXPECT_EQ(survey::norms_for_grade("A").middle, 238);
  EXPECT_EQ(survey::norms_for_grade("7").middle, 159);
}

}  // namespace
