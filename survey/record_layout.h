// Where each result stands in the survey record. The flash test and the question rounds write
// through the running record_pos; the report and the comparisons read the same slots back by
// these names, and the static_asserts below keep the two in step: a change to what a phase
// writes that moves a later slot does not build.
#pragma once

#include "survey/flash_test.h"
#include "survey/survey_state.h"

namespace survey::record {

// Slots 1 to 5: the level value of phrase lengths 1 to 5 (slot L for level L).
inline constexpr int first_level_value = 1;

// The survey date as the form takes it.
inline constexpr int survey_month = 10;
inline constexpr int survey_day = 11;
inline constexpr int survey_year = 12;

// Flash items 1 to 20, four slots each: exposure count, level, answer, 1 if right.
inline constexpr int first_flash_item = 13;
inline constexpr int slots_per_flash_item = 4;

// One passage: its rate, ten questions of three slots (answer, 1 if right, category code),
// then the right answers in all and in categories "C", "D" and "M".
inline constexpr int questions_per_passage = 10;
inline constexpr int slots_per_question = 3;
struct PassageSlots {
  int rate;
  int first_question;
  int right;
  int category_c;
  int category_d;
  int category_m;
};
constexpr PassageSlots passage_at(int rate) {
  const int right = rate + 1 + questions_per_passage * slots_per_question;
  return {rate, rate + 1, right, right + 1, right + 2, right + 3};
}
inline constexpr int slots_per_passage = passage_at(0).category_m + 1;

inline constexpr PassageSlots passage_1 =
    passage_at(first_flash_item + flash_items * slots_per_flash_item);
inline constexpr PassageSlots passage_2 = passage_at(passage_1.rate + slots_per_passage);
// After passage 2 the questions of passage 3 start three slots on; its paced rate is written
// directly into the slot just before them.
inline constexpr int skipped_after_passage_2 = 3;
inline constexpr int passage_3_first_question =
    passage_2.rate + slots_per_passage + skipped_after_passage_2;
inline constexpr PassageSlots passage_3 = passage_at(passage_3_first_question - 1);

// The flash test's summary.
inline constexpr int last_level_value = 200;   // the level value of the last completed level
inline constexpr int last_level_figure = 205;  // its exposure figure
inline constexpr int last_level = 206;         // its number, 0 to 5

// The exposure reached at level 1 (215) to level 5 (219), and after a rise at level 5 (220).
inline constexpr int first_level_exposure = 215;
inline constexpr int last_level_exposure = 220;
// The slot that holds the exposure reached at a level, 1 to 5; level 0 reads slot 214, which
// holds nothing.
constexpr int level_exposure(int level) {
  return first_level_exposure - 1 + level;
}

// The absolute slots the results are read from, as the phases reach them.
static_assert(first_level_value + highest_level - 1 < survey_month);
static_assert(first_flash_item == survey_year + 1);
static_assert(passage_1.rate == 93 && passage_1.right == 124 && passage_1.category_m == 127);
static_assert(passage_2.rate == 128 && passage_2.right == 159 && passage_2.category_m == 162);
static_assert(passage_3.rate == 165 && passage_3.first_question == 166);
static_assert(passage_3.right == 196 && passage_3.category_m == 199);
static_assert(passage_3.category_m < last_level_value);
static_assert(level_exposure(highest_level) + 1 == last_level_exposure);
static_assert(last_level_exposure == record_size - 1);

}  // namespace survey::record
