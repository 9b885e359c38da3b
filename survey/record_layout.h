// Where each result stands in the survey record. The flash test and the question rounds write
// through the running record_pos; the report and the comparisons read the same slots back by
// these names, and the static_asserts below keep the two in step: a change to what a phase
// writes that moves a later slot does not build.
#pragma once

#include <array>
#include <cstddef>

#include "survey/flash_test.h"
#include "survey/survey_state.h"

namespace survey::record {

// Slots 1 to 5: the level value of phrase lengths 1 to 5 (slot L for level L).
inline constexpr Slot first_level_value{1};
constexpr Slot level_value_of(int level) {
  return first_level_value + (level - 1);
}

// The survey date as the form takes it.
inline constexpr Slot survey_month{10};
inline constexpr Slot survey_day{11};
inline constexpr Slot survey_year{12};

// Flash items 1 to 20, four slots each: exposure count, level, answer, 1 if right.
inline constexpr Slot first_flash_item{13};
inline constexpr int slots_per_flash_item = 4;
struct FlashItemSlots {
  Slot exposure;
  Slot level;
  Slot answer;
  Slot right;
};
constexpr FlashItemSlots flash_item_at(Slot first) {
  return {first, first + 1, first + 2, first + 3};
}
constexpr FlashItemSlots flash_item(int n) {
  return flash_item_at(first_flash_item + slots_per_flash_item * (n - 1));
}

// One passage: its rate, ten questions of three slots (answer, 1 if right, category code),
// then the right answers in all and in categories "C", "D" and "M".
inline constexpr int questions_per_passage = survey::questions_per_passage;
inline constexpr int slots_per_question = 3;
struct QuestionSlots {
  Slot answer;
  Slot right;
  Slot category;
};
constexpr QuestionSlots question_at(Slot first) {
  return {first, first + 1, first + 2};
}
struct PassageSlots {
  Slot rate;
  Slot first_question;
  Slot right;
  Slot category_c;
  Slot category_d;
  Slot category_m;
  // Question q, 1 to 10.
  constexpr QuestionSlots question(int q) const {
    return question_at(first_question + slots_per_question * (q - 1));
  }
};
constexpr PassageSlots passage_at(Slot rate) {
  const Slot right = rate + 1 + questions_per_passage * slots_per_question;
  return {rate, rate + 1, right, right + 1, right + 2, right + 3};
}
inline constexpr int slots_per_passage = passage_at(Slot{0}).category_m - Slot{0} + 1;

inline constexpr PassageSlots passage_1 =
    passage_at(first_flash_item + flash_items * slots_per_flash_item);
inline constexpr PassageSlots passage_2 = passage_at(passage_1.rate + slots_per_passage);
// After passage 2 the questions of passage 3 start three slots on; its paced rate is written
// directly into the slot just before them.
inline constexpr int skipped_after_passage_2 = 3;
inline constexpr Slot passage_3_first_question =
    passage_2.rate + slots_per_passage + skipped_after_passage_2;
inline constexpr PassageSlots passage_3 = passage_at(passage_3_first_question - 1);
inline constexpr std::array<PassageSlots, 3> passages{passage_1, passage_2, passage_3};
// Passage 1, 2 or 3.
constexpr const PassageSlots& passage(int passage_no) {
  return passages[static_cast<std::size_t>(passage_no - 1)];
}

// The flash test's summary.
inline constexpr Slot last_level_value{200};   // the level value of the last completed level
inline constexpr Slot last_level_figure{205};  // its exposure figure
inline constexpr Slot last_level{206};         // its number, 0 to 5

// The exposure reached at level 1 (215) to level 5 (219), and after a rise at level 5 (220).
inline constexpr Slot first_level_exposure{215};
inline constexpr Slot last_level_exposure{220};
// The slot that holds the exposure reached at a level, 1 to 5; level 0 reads slot 214, which
// holds nothing.
constexpr Slot level_exposure(int level) {
  return first_level_exposure - 1 + level;
}

// The absolute slots the results are read from, as the phases reach them.
constexpr bool at(Slot slot, int n) {
  return static_cast<int>(slot) == n;
}
static_assert(level_value_of(highest_level) - survey_month < 0);
static_assert(first_flash_item - survey_year == 1);
static_assert(flash_item(flash_items).right - passage_1.rate == -1);
static_assert(at(passage_1.rate, 93) && at(passage_1.right, 124) && at(passage_1.category_m, 127));
static_assert(at(passage_2.rate, 128) && at(passage_2.right, 159) && at(passage_2.category_m, 162));
static_assert(at(passage_3.rate, 165) && at(passage_3.first_question, 166));
static_assert(at(passage_3.right, 196) && at(passage_3.category_m, 199));
static_assert(passage_3.category_m - last_level_value < 0);
static_assert(last_level_exposure - level_exposure(highest_level) == 1);
static_assert(at(last_level_exposure, record_size - 1));

}  // namespace survey::record
