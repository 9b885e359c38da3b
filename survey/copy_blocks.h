// The copy file's layout: its sixteen blocks in the order they are read, and, for each block
// shown on the page block, the page rows its lines go to. The file is read strictly in order,
// so a line added to one block moves every later one: the static_asserts tie the row lists and
// the record-like blocks (form, flash items, questions) to the block sizes.
#pragma once

#include <array>
#include <initializer_list>
#include <numeric>

#include "survey/flash_test.h"
#include "survey/record_layout.h"

namespace survey::copy_blocks {

struct Block {
  const char* content;
  int lines;
};
inline constexpr std::array<Block, 16> blocks{{
    {"title page", 7},
    {"reader form", 15},
    {"flash-test instructions", 14},
    {"flash items", 100},
    {"page after the flash-test results", 10},
    {"passage 1", 14},
    {"passage-1 rate page", 6},
    {"passage-1 questions", 70},
    {"passage-2 introduction", 3},
    {"passage 2", 14},
    {"passage-2 rate page", 6},
    {"passage-2 questions", 70},
    {"passage-3 introduction", 9},
    {"passage 3, the paced passage", 14},
    {"paced-passage rate page", 10},
    {"passage-3 questions", 70},
}};
constexpr int block_lines(int block) {
  return blocks[static_cast<std::size_t>(block - 1)].lines;
}
inline constexpr int total_lines = 432;

// Lines of a block that go to page rows: each after `indent` spaces, or centred in the page.
enum class Placement { indented, centred };
struct PageRows {
  Placement placement = Placement::indented;
  int indent = 0;
  std::array<int, 16> rows{};  // page rows 1 to 16, in the order the lines are read
  int count = 0;
  std::array<int, 2> blank_rows{};  // rows of a passage that hold 10 spaces between paragraphs
};
constexpr PageRows page_rows(Placement placement, int indent, std::initializer_list<int> rows) {
  PageRows layout;
  layout.placement = placement;
  layout.indent = indent;
  for (const int r : rows) layout.rows[static_cast<std::size_t>(layout.count++)] = r;
  return layout;
}
// A passage: 14 lines on the 16 page rows, the two rows given left as paragraph breaks.
constexpr PageRows passage_rows(int blank_a, int blank_b) {
  PageRows layout;
  for (int r = 1; r <= 16; ++r) {
    if (r != blank_a && r != blank_b)
      layout.rows[static_cast<std::size_t>(layout.count++)] = r;
  }
  layout.blank_rows = {blank_a, blank_b};
  return layout;
}

using enum Placement;
inline constexpr PageRows title_page = page_rows(centred, 0, {1, 3, 6, 7, 10, 14, 16});
inline constexpr PageRows flash_instructions_1 = page_rows(indented, 6, {4, 5, 6, 7, 9, 10, 12});
inline constexpr PageRows flash_instructions_2 = page_rows(indented, 3, {3, 4, 5, 8, 9, 10, 13});
inline constexpr PageRows flash_closing_page =
    page_rows(indented, 0, {1, 2, 4, 5, 7, 8, 10, 11, 12, 14});
inline constexpr PageRows passage_1 = passage_rows(5, 11);
inline constexpr PageRows passage_1_rate_page = page_rows(indented, 0, {1, 2, 5, 6, 8, 9});
inline constexpr PageRows passage_2_introduction = page_rows(indented, 0, {7, 8, 9});
inline constexpr PageRows passage_2 = passage_rows(6, 14);
inline constexpr PageRows passage_2_rate_page = page_rows(indented, 0, {1, 6, 7, 9, 10, 12});
inline constexpr PageRows passage_3_introduction =
    page_rows(indented, 0, {4, 5, 6, 8, 9, 10, 11, 13, 14});
inline constexpr PageRows paced_rate_page =
    page_rows(indented, 0, {2, 3, 4, 6, 7, 8, 10, 11, 12, 14});

// The blocks read as records rather than page rows.
inline constexpr int form_labels = 7;  // then a line not shown, 6 widths, a line not shown
inline constexpr int form_widths = 6;
inline constexpr int lines_per_flash_item = 5;  // the target, then the four choices
inline constexpr int lines_per_question = 7;    // category, right choice, question, 4 choices
inline constexpr int pace_lines = 14;

static_assert(std::accumulate(blocks.begin(), blocks.end(), 0, [](int sum, const Block& b) {
                return sum + b.lines;
              }) == total_lines);
static_assert(title_page.count == block_lines(1));
static_assert(form_labels + 1 + form_widths + 1 == block_lines(2));
static_assert(flash_instructions_1.count + flash_instructions_2.count == block_lines(3));
static_assert(flash_items * lines_per_flash_item == block_lines(4));
static_assert(flash_closing_page.count == block_lines(5));
static_assert(passage_1.count == block_lines(6));
static_assert(passage_1_rate_page.count == block_lines(7));
static_assert(record::questions_per_passage * lines_per_question == block_lines(8));
static_assert(passage_2_introduction.count == block_lines(9));
static_assert(passage_2.count == block_lines(10));
static_assert(passage_2_rate_page.count == block_lines(11));
static_assert(record::questions_per_passage * lines_per_question == block_lines(12));
static_assert(passage_3_introduction.count == block_lines(13));
static_assert(pace_lines == block_lines(14));
static_assert(paced_rate_page.count == block_lines(15));
static_assert(record::questions_per_passage * lines_per_question == block_lines(16));

}  // namespace survey::copy_blocks
