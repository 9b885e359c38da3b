// The copy file's layout: its sixteen blocks in the order they are read, and, for each block
// shown on the page block, the page rows its lines go to. The file is read strictly in order,
// so a line added to one block moves every later one: the static_asserts tie the row lists and
// the record-like blocks (form, flash items, questions) to the block sizes.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <numeric>

#include "survey/flash_test.h"
#include "survey/record_layout.h"

namespace survey::copy_blocks {

// The blocks in the order they are read, 1 to 16.
enum class Block : int {
  title_page = 1,
  reader_form,
  flash_instructions,
  flash_items,
  flash_closing_page,
  passage_1,
  passage_1_rate_page,
  passage_1_questions,
  passage_2_introduction,
  passage_2,
  passage_2_rate_page,
  passage_2_questions,
  passage_3_introduction,
  passage_3,
  paced_rate_page,
  passage_3_questions,
};
inline constexpr int block_count = 16;

struct BlockSize {
  Block block;
  const char* content;
  int lines;
};
inline constexpr std::array<BlockSize, block_count> blocks{{
    {Block::title_page, "title page", 7},
    {Block::reader_form, "reader form", 15},
    {Block::flash_instructions, "flash-test instructions", 14},
    {Block::flash_items, "flash items", 100},
    {Block::flash_closing_page, "page after the flash-test results", 10},
    {Block::passage_1, "passage 1", 14},
    {Block::passage_1_rate_page, "passage-1 rate page", 6},
    {Block::passage_1_questions, "passage-1 questions", 70},
    {Block::passage_2_introduction, "passage-2 introduction", 3},
    {Block::passage_2, "passage 2", 14},
    {Block::passage_2_rate_page, "passage-2 rate page", 6},
    {Block::passage_2_questions, "passage-2 questions", 70},
    {Block::passage_3_introduction, "passage-3 introduction", 9},
    {Block::passage_3, "passage 3, the paced passage", 14},
    {Block::paced_rate_page, "paced-passage rate page", 10},
    {Block::passage_3_questions, "passage-3 questions", 70},
}};
constexpr const BlockSize& block_size(Block block) {
  return blocks[static_cast<std::size_t>(static_cast<int>(block) - 1)];
}
constexpr int block_lines(Block block) {
  return block_size(block).lines;
}
inline constexpr int total_lines = 432;

// Lines of a block that go to page rows: each after `indent` spaces, or centred in the page.
enum class Placement { indented, centred };
struct PageRows {
  Block block;
  Placement placement = Placement::indented;
  int indent = 0;
  std::array<int, 16> rows{};  // page rows 1 to 16, in the order the lines are read
  int count = 0;
  std::array<int, 2> blank_rows{};  // rows of a passage that hold 10 spaces between paragraphs
};
constexpr PageRows page_rows(Block block, Placement placement, int indent,
                             std::initializer_list<int> rows) {
  PageRows layout{block};
  layout.placement = placement;
  layout.indent = indent;
  for (const int r : rows) layout.rows[static_cast<std::size_t>(layout.count++)] = r;
  return layout;
}
// A passage: 14 lines on the 16 page rows, the two rows given left as paragraph breaks.
constexpr PageRows passage_rows(Block block, int blank_a, int blank_b) {
  PageRows layout{block};
  for (int r = 1; r <= 16; ++r) {
    if (r != blank_a && r != blank_b)
      layout.rows[static_cast<std::size_t>(layout.count++)] = r;
  }
  layout.blank_rows = {blank_a, blank_b};
  return layout;
}

using enum Placement;
inline constexpr PageRows title_page =
    page_rows(Block::title_page, centred, 0, {1, 3, 6, 7, 10, 14, 16});
inline constexpr PageRows flash_instructions_1 =
    page_rows(Block::flash_instructions, indented, 6, {4, 5, 6, 7, 9, 10, 12});
inline constexpr PageRows flash_instructions_2 =
    page_rows(Block::flash_instructions, indented, 3, {3, 4, 5, 8, 9, 10, 13});
inline constexpr PageRows flash_closing_page =
    page_rows(Block::flash_closing_page, indented, 0, {1, 2, 4, 5, 7, 8, 10, 11, 12, 14});
inline constexpr PageRows passage_1 = passage_rows(Block::passage_1, 5, 11);
inline constexpr PageRows passage_1_rate_page =
    page_rows(Block::passage_1_rate_page, indented, 0, {1, 2, 5, 6, 8, 9});
inline constexpr PageRows passage_2_introduction =
    page_rows(Block::passage_2_introduction, indented, 0, {7, 8, 9});
inline constexpr PageRows passage_2 = passage_rows(Block::passage_2, 6, 14);
inline constexpr PageRows passage_2_rate_page =
    page_rows(Block::passage_2_rate_page, indented, 0, {1, 6, 7, 9, 10, 12});
inline constexpr PageRows passage_3_introduction =
    page_rows(Block::passage_3_introduction, indented, 0, {4, 5, 6, 8, 9, 10, 11, 13, 14});
inline constexpr PageRows paced_rate_page =
    page_rows(Block::paced_rate_page, indented, 0, {2, 3, 4, 6, 7, 8, 10, 11, 12, 14});

// The blocks read as records rather than page rows.
inline constexpr int form_labels = 7;  // then a line not shown, 6 widths, a line not shown
inline constexpr int form_widths = entry_count;
inline constexpr int lines_per_flash_item = 5;  // the target, then the four choices
inline constexpr int lines_per_question = 7;    // category, right choice, question, 4 choices
inline constexpr int pace_lines = 14;

// A block shown whole on its page rows.
constexpr bool fills(const PageRows& layout) {
  return layout.count == block_lines(layout.block);
}

static_assert(std::accumulate(blocks.begin(), blocks.end(), 0, [](int sum, const BlockSize& b) {
                return sum + b.lines;
              }) == total_lines);
static_assert([] {
  for (int b = 1; b <= block_count; ++b) {
    if (blocks[static_cast<std::size_t>(b - 1)].block != static_cast<Block>(b))
      return false;
  }
  return true;
}());
static_assert(fills(title_page));
static_assert(form_labels + 1 + form_widths + 1 == block_lines(Block::reader_form));
static_assert(flash_instructions_1.count + flash_instructions_2.count ==
              block_lines(Block::flash_instructions));
static_assert(flash_items * lines_per_flash_item == block_lines(Block::flash_items));
static_assert(fills(flash_closing_page));
static_assert(fills(passage_1));
static_assert(fills(passage_1_rate_page));
static_assert(fills(passage_2_introduction));
static_assert(fills(passage_2));
static_assert(fills(passage_2_rate_page));
static_assert(fills(passage_3_introduction));
static_assert(pace_lines == block_lines(Block::passage_3));
static_assert(fills(paced_rate_page));
inline constexpr int question_block_lines = record::questions_per_passage * lines_per_question;
static_assert(question_block_lines == block_lines(Block::passage_1_questions));
static_assert(question_block_lines == block_lines(Block::passage_2_questions));
static_assert(question_block_lines == block_lines(Block::passage_3_questions));

}  // namespace survey::copy_blocks
