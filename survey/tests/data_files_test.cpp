// The shipped texts checked against the rules of the screens that show them: line counts and
// lengths, how the pieces join, the copy file's blocks, the passages, the questions and the
// fairness of the flash items at every level. Also that the build shipped them unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "survey/copy_blocks.h"
#include "survey/survey_state.h"
#include "survey/tests/survey_folder.h"
#include "survey/texts.h"

namespace {

using survey_testing::file_lines;
using survey_testing::shipped_data;

constexpr int page_width = 64;

std::vector<std::string> text_table() {
  return file_lines(shipped_data("RDQVERB1"));
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

int whole_number(const std::string& text, bool* ok) {
  *ok = !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
    return std::isdigit(static_cast<unsigned char>(ch));
  });
  return *ok ? std::stoi(text) : 0;
}

// ---- the text table

const std::vector<int> unused_entries = {};

bool unused(int k) {
  return std::find(unused_entries.begin(), unused_entries.end(), k) != unused_entries.end();
}

TEST(TextTable, HasEveryEntryAndOnlyTheShownOnesFilled) {
  const auto t = text_table();
  ASSERT_EQ(t.size(), static_cast<std::size_t>(survey::text_table_size));
  for (int k = 0; k < survey::text_table_size; ++k) {
    const std::string& text = t[static_cast<std::size_t>(k)];
    if (unused(k))
      EXPECT_EQ(text, "") << "entry " << k;
    else
      EXPECT_FALSE(text.empty()) << "entry " << k;
    EXPECT_LE(text.size(), static_cast<std::size_t>(page_width)) << "entry " << k;
  }
}

// Where a number, a digit string or another piece is joined on, the space must be on the
// right side: number_text brings its own sign position, the rate digits do not.
TEST(TextTable, PiecesJoinWithSingleSpaces) {
  const auto t = text_table();
  ASSERT_EQ(t.size(), static_cast<std::size_t>(survey::text_table_size));
  const auto entry = [&t](int k) { return t[static_cast<std::size_t>(k)]; };
  // (Entry 47 keeps two spaces so that its number stands under entry 45's.)
  const std::vector<int> before_signed_number = {10, 12,  31,  42,  43,  45,  50,  69,  85,  87, 91,
                                                 99, 105, 106, 108, 112, 113, 114, 115, 151, 153};
  for (int k : before_signed_number) {
    EXPECT_NE(entry(k).back(), ' ') << "entry " << k << " is followed by a signed number";
  }
  const std::vector<int> ends_in_space = {5,  11, 17, 29, 30,  49,  51,  64,  65,  66,  67,  76,
                                          90, 93, 94, 95, 101, 102, 116, 130, 132, 143, 152, 154};
  for (int k : ends_in_space) EXPECT_EQ(entry(k).back(), ' ') << "entry " << k;
  const std::vector<int> starts_with_space = {11, 18, 19, 30,  32,  41,  46,  48,  51,  53,  70, 76,
                                              86, 88, 92, 100, 102, 103, 104, 107, 119, 120, 133};
  for (int k : starts_with_space) EXPECT_EQ(entry(k).front(), ' ') << "entry " << k;
  for (int k : {68, 20, 23, 26, 15, 16, 13, 14, 39, 40, 54, 72}) {
    EXPECT_NE(entry(k).front(), ' ') << "entry " << k << " follows a piece ending in a space";
    EXPECT_NE(entry(k).back(), ' ') << "entry " << k;
  }
  EXPECT_EQ(entry(8).size(), 20u);  // between two rules of 22 on the 64 columns
}

struct ComposedLine {
  const char* where;
  std::string text;
  int columns;  // room from where it starts
};

// The longest forms of the lines that are pieced together, against the room they have.
std::vector<ComposedLine> composed_lines(const std::vector<std::string>& t) {
  const auto e = [&t](int k) { return t[static_cast<std::size_t>(k)]; };
  const std::string rate = "9999";     // rate digits
  const std::string number = " 9999";  // a number as number_text shows it
  std::vector<ComposedLine> lines;
  // Every band of every group the rates are compared with: grades 2 to 12 and adults.
  std::vector<std::string> ratings;
  for (int band = 64; band <= 67; ++band) {
    for (int grade = 2; grade <= 12; ++grade)
      ratings.push_back(e(band) + e(143) + std::to_string(grade) + ".");
    ratings.push_back(e(band) + e(68) + ".");
  }
  for (const std::string& rating : ratings) {
    lines.push_back({"passage-1 rate line", rate + e(11) + rating, page_width});
    lines.push_back({"report line 43", e(130) + rating, page_width});
    lines.push_back({"report line 43, paced", e(154) + rating, page_width});
  }
  lines.push_back({"passage-2 rate line", e(17) + rate + e(18), page_width});
  for (const std::string& word : {std::string("about the same as"), e(15), e(16)}) {
    lines.push_back({"passage-2 comparison", word + e(19), page_width});
  }
  for (int set : {20, 23, 26}) {
    lines.push_back({"passage-3 introduction", e(29) + e(set) + e(30) + e(set + 1), page_width});
    lines.push_back({"passage-3 introduction row 2", e(set + 2), page_width});
    lines.push_back({"report line 46", e(132) + e(set) + e(133), page_width});
    lines.push_back({"report line 47", e(set + 1) + " " + e(set + 2), page_width});
  }
  lines.push_back({"paced rate line", e(31) + number + e(32), page_width});
  for (int verdict : {39, 40}) {
    lines.push_back({"results row 17", e(50) + number + e(41) + e(51) + e(verdict), 58});
  }
  lines.push_back({"results row 17, paced", e(151) + number + e(41) + ".", 58});
  for (int verdict : {39, 40}) lines.push_back({"results row 18, paced", e(152) + e(verdict), 58});
  lines.push_back({"report line 34", e(153) + number + e(107), page_width});
  lines.push_back({"results row 6", std::string(16, ' ') + e(42) + " 3", page_width});
  lines.push_back({"results row 8", e(43) + " 100%", 58});
  lines.push_back({"results row 12", e(45) + " 10" + e(46), 58});
  lines.push_back({"results row 13", e(47) + " 10" + e(48), 58});
  for (int m : {13, 14}) lines.push_back({"results row 14", e(49) + e(m), 58});
  lines.push_back(
      {"flash level sentence", e(69) + " 5" + e(70) + e(76) + "1/999" + e(77), page_width});
  lines.push_back({"flash level sentence", e(71) + e(76) + "1/999" + e(77), page_width});
  lines.push_back({"flash level sentence, no level", e(55), page_width});
  lines.push_back({"flash level sentence, levels guessed", e(81), page_width});
  lines.push_back({"passage-1 rate line, left too soon", e(58), page_width});
  lines.push_back({"passage-2 rate line, left too soon", e(59), page_width});
  lines.push_back({"passage-2 rate line, alone", e(17) + rate + e(60), page_width});
  lines.push_back({"paced rate line, not measured", e(63), page_width});
  for (int verdict : {39, 40}) lines.push_back({"results row 17, no rate", e(61) + e(verdict), 58});
  for (int k : {117, 118})
    lines.push_back({"report line 20, left too soon", e(112) + e(62) + e(k), page_width});
  lines.push_back({"report line 3, one minute",
                   e(90) + "12/31/99" + std::string(10, ' ') + e(91) + " 1" + e(37), page_width});
  for (int opening : {54, 72}) {
    lines.push_back(
        {"flash greeting", e(opening) + ", " + std::string(36, 'N') + e(73), page_width});
  }
  lines.push_back({"flash heading", e(10) + " 20", page_width});
  lines.push_back({"question heading", e(12) + " 10:", page_width});
  lines.push_back({"best line", e(85) + number + e(86), page_width});
  lines.push_back({"best line", e(87) + number + e(88), page_width});
  lines.push_back({"report line 3",
                   e(90) + "12/31/99" + std::string(10, ' ') + e(91) + " 999.9" + e(92),
                   page_width});
  lines.push_back(
      {"report line 11", e(101) + "1/999" + e(97) + e(102) + e(99) + " 5" + e(100), page_width});
  lines.push_back({"report line 11", e(101) + "1/999" + e(97) + e(102) + e(98), page_width});
  lines.push_back({"report line 12", e(105) + " 5" + e(104), page_width});
  lines.push_back({"report line 12", e(105) + e(103), page_width});
  lines.push_back({"report line 11, no level", e(52), page_width});
  for (int k : {105, 106, 108})
    lines.push_back({"report line, not measured", e(k) + e(53), page_width});
  lines.push_back({"report line 5, neutral", e(95) + std::string(36, 'N'), page_width});
  lines.push_back({"too-soon message", e(56), page_width});
  lines.push_back({"reading prompt", e(57), page_width});
  for (int k : {106, 108})
    lines.push_back({"report rate line", e(k) + number + e(107), page_width});
  for (int k : {117, 118})
    lines.push_back({"report line 20", e(112) + number + e(107) + e(k), page_width});
  lines.push_back({"report line 21", e(113) + " 100%", page_width});
  lines.push_back({"report line 22", e(114) + " 5" + e(119), page_width});
  lines.push_back({"report line 23", e(115) + " 4" + e(120), page_width});
  for (int k : {121, 122}) lines.push_back({"report line 24", e(116) + e(k), page_width});
  lines.push_back({"form title", std::string(19, ' ') + e(0), page_width});
  lines.push_back({"review line 17", e(2), 72 - 14 + 1});
  lines.push_back({"review line 18", e(3), 72 - 19 + 1});
  lines.push_back({"review line 19", e(4), 72 - 19 + 1});
  lines.push_back({"correction heading", e(5) + "6:", 72 - 24 + 1});
  lines.push_back({"prompt to continue", e(33), 72 - 27 + 1});
  lines.push_back({"ready prompt", e(34), 72 - 30 + 1});
  lines.push_back({"choice prompt", e(35), 72 - 29 + 1});
  lines.push_back({"waiting message", e(36), 72 - 31 + 1});
  lines.push_back({"get-ready message", e(38), 72 - 15 + 1});
  lines.push_back({"end screen 1", e(141), 80 - 21 + 1});
  lines.push_back({"end screen 2", e(142), 80 - 39 + 1});
  lines.push_back({"end screen 3", e(144), 80 - 25 + 1});
  lines.push_back({"printing message", e(145), 80 - 24 + 1});
  lines.push_back({"report key help", e(148), 63});
  return lines;
}

// The rating ends the sentence wherever it is shown, the passage-1 rate line and report line 43,
// so its band and group read as one phrase: a band ending in "for " and a group, then the stop.
TEST(TextTable, RatingsReadAsOnePhraseNamingTheGroup) {
  const auto t = text_table();
  ASSERT_EQ(t.size(), static_cast<std::size_t>(survey::text_table_size));
  for (int k = 64; k <= 67; ++k) {
    EXPECT_TRUE(t[static_cast<std::size_t>(k)].ends_with(" for ")) << "entry " << k;
  }
  for (int k : {68, 143}) {
    const std::string& group = t[static_cast<std::size_t>(k)];
    EXPECT_EQ(group.find('.'), std::string::npos) << "entry " << k << " is followed by a stop";
    EXPECT_NE(group.front(), ' ') << "entry " << k;
  }
  EXPECT_EQ(t[11].back(), ' ') << "the rating follows the rate on the passage-1 rate line";
}

// The report's line on the paced passage is chosen by its score alone, below 7 right or not, with
// no comparison to the other passages: the low one must not claim that understanding fell, which
// is false for a reader who did no better on the passages before.
TEST(TextTable, PacedScoreLinesMakeNoComparison) {
  const auto t = text_table();
  ASSERT_EQ(t.size(), static_cast<std::size_t>(survey::text_table_size));
  for (const int k : {static_cast<int>(survey::Text::report_paced_held),
                      static_cast<int>(survey::Text::report_paced_fell)}) {
    for (const std::string word : {"fell", "fall", "drop", "lower", "worse", "less"}) {
      EXPECT_EQ(t[static_cast<std::size_t>(k)].find(word), std::string::npos)
          << "entry " << k << ": " << t[static_cast<std::size_t>(k)];
    }
  }
}

// Rows whose start columns are fixed but which are meant to stand centred on the screen: the
// review's three instructions and the end screen's two sentences with the "or" between them.
TEST(TextTable, RowsPlacedAroundTheMiddleStandCentred) {
  const auto t = text_table();
  ASSERT_EQ(t.size(), static_cast<std::size_t>(survey::text_table_size));
  struct Placed {
    int entry;
    int col;
  };
  for (const Placed p : {Placed{2, 14}, Placed{3, 19}, Placed{4, 19}, Placed{141, 21},
                         Placed{142, 39}, Placed{144, 25}}) {
    const std::string& text = t[static_cast<std::size_t>(p.entry)];
    const double centre = p.col + (static_cast<double>(text.size()) - 1) / 2;
    EXPECT_NEAR(centre, 40.5, 2.0) << "entry " << p.entry << ": " << text;
  }
}

// The results page of a passage is drawn over the waiting message without clearing the screen,
// so its row 12 (from column 15) must cover that message (from column 31).
TEST(TextTable, ResultsRow12CoversTheWaitingMessage) {
  const auto t = text_table();
  ASSERT_EQ(t.size(), static_cast<std::size_t>(survey::text_table_size));
  const std::string row_12 = t[45] + " 0" + t[46];
  EXPECT_GE(15 + static_cast<int>(row_12.size()), 31 + static_cast<int>(t[36].size()))
      << row_12 << " leaves part of " << t[36];
}

TEST(TextTable, PiecedLinesFitWhereTheyAreShown) {
  const auto t = text_table();
  ASSERT_EQ(t.size(), static_cast<std::size_t>(survey::text_table_size));
  for (const ComposedLine& line : composed_lines(t)) {
    EXPECT_LE(static_cast<int>(line.text.size()), line.columns) << line.where << ": " << line.text;
  }
}

// ---- the copy file

using survey::copy_blocks::Block;
using enum Block;

int number(Block block) {
  return static_cast<int>(block);
}

// The shipped file cut into blocks as the block table sizes them.
struct CopyFile {
  std::vector<std::vector<std::string>> blocks;  // [0] is block 1
  const std::vector<std::string>& block(Block b) const {
    return blocks[static_cast<std::size_t>(number(b) - 1)];
  }
};

CopyFile copy_file() {
  const auto lines = file_lines(shipped_data("RDQCOPY1"));
  CopyFile file;
  std::size_t at = 0;
  for (const survey::copy_blocks::BlockSize& size : survey::copy_blocks::blocks) {
    std::vector<std::string> block;
    for (int i = 0; i < size.lines && at < lines.size(); ++i) block.push_back(lines[at++]);
    file.blocks.push_back(block);
  }
  return file;
}

TEST(CopyFile, HasItsSixteenBlocks) {
  EXPECT_EQ(file_lines(shipped_data("RDQCOPY1")).size(), 432u);
  EXPECT_EQ(survey::copy_blocks::total_lines, 432);
}

// Lines shown on the page block after the indent they are read with.
TEST(CopyFile, PageLinesStayInsideThePage) {
  const CopyFile file = copy_file();
  ASSERT_EQ(file.blocks.back().size(), 70u);
  for (const Block b :
       {title_page, flash_closing_page, passage_1, passage_1_rate_page, passage_2_introduction,
        passage_2, passage_2_rate_page, passage_3_introduction, passage_3, paced_rate_page}) {
    for (const std::string& line : file.block(b)) {
      EXPECT_LE(static_cast<int>(line.size()), page_width) << "block " << number(b) << ": " << line;
      EXPECT_FALSE(line.empty()) << "block " << number(b);
    }
  }
  const auto& instructions = file.block(flash_instructions);
  for (std::size_t i = 0; i < instructions.size(); ++i) {
    const int indent = i < 7 ? 6 : 3;
    EXPECT_LE(static_cast<int>(instructions[i].size()) + indent, page_width) << instructions[i];
  }
}

TEST(CopyFile, FormLabelsAndWidthsFitTheForm) {
  const CopyFile file = copy_file();
  const auto& form = file.block(reader_form);
  ASSERT_EQ(form.size(), 15u);
  std::size_t longest = 0;
  for (int i = 0; i < 7; ++i) {
    EXPECT_FALSE(form[static_cast<std::size_t>(i)].empty());
    longest = std::max(longest, form[static_cast<std::size_t>(i)].size());
  }
  const int value_col = static_cast<int>(longest) + 2 + 9;
  EXPECT_LE(value_col + 37 - 1, 80) << "the form's entry field runs off the screen";
  std::vector<int> widths;
  for (int i = 8; i < 14; ++i) {
    bool ok = false;
    widths.push_back(whole_number(form[static_cast<std::size_t>(i)], &ok));
    EXPECT_TRUE(ok) << form[static_cast<std::size_t>(i)];
  }
  EXPECT_EQ(widths[2], 1) << "entry 3 holds the one-letter sex code";
  const auto text_1 = text_table()[1];
  for (int width : widths) {
    EXPECT_GE(width, 1);
    EXPECT_LE(width + static_cast<int>(text_1.size()), 37) << "placeholder wider than its field";
    EXPECT_LE(9 + static_cast<int>(longest) + 7 + width - 1, 72) << "review row too long";
    const int correction_col = static_cast<int>(std::lround((64 - width) * 0.5 + 9));
    EXPECT_LE(correction_col + width + 7 - 1, 72) << "correction field too long";
  }
  // The greeting after the flash test names the reader by entries 1 and 2.
  const auto t = text_table();
  for (int opening : {54, 72}) {
    EXPECT_LE(static_cast<int>(t[static_cast<std::size_t>(opening)].size() + 2 + t[73].size()) +
                  widths[0] + 1 + widths[1],
              page_width);
  }
}

// ---- the flash items

// The cut of a phrase as the flash test makes it, from the word positions w(1) to w(6).
std::string cut_phrase(const std::string& p, int level, int k) {
  const int m = static_cast<int>(p.size());
  std::array<int, 7> w{};
  w[1] = 1;
  for (int j = 2; j <= 5; ++j) {
    const auto space = p.find(' ', static_cast<std::size_t>(w[j - 1] - 1));
    w[j] = (space == std::string::npos ? m + 1 : static_cast<int>(space) + 1) + 1;
  }
  w[6] = m + 2;
  const auto from = [&p](int start, int length) {
    return p.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
  };
  const auto rest = [&p](int start) { return p.substr(static_cast<std::size_t>(start - 1)); };
  switch (level) {
    case 1:
      return from(w[k], w[k + 1] - w[k] - 1);
    case 2:
      return from(w[k], w[k + 2] - w[k] - 1);
    case 3:
      return k > 2 ? rest(w[3]) : from(1, w[4] - 2);
    case 4:
      return rest(w[2]);
    default:
      return p;
  }
}

bool five_words(const std::string& phrase) {
  return words_of(phrase).size() == 5 && phrase.find("  ") == std::string::npos &&
         phrase.front() != ' ' && phrase.back() != ' ';
}

TEST(FlashItems, TheCutRuleMatchesItsWorkedCases) {
  const std::string p = "one two three four five";
  EXPECT_EQ(cut_phrase(p, 1, 2), "two");
  EXPECT_EQ(cut_phrase(p, 2, 4), "four five");
  EXPECT_EQ(cut_phrase(p, 3, 2), "one two three");
  EXPECT_EQ(cut_phrase(p, 3, 3), "three four five");
  EXPECT_EQ(cut_phrase(p, 4, 1), "two three four five");
  EXPECT_EQ(cut_phrase(p, 5, 1), p);
}

// The highest level item n can be shown at. From the first exposure of 50, and 50 again after
// each rise, the exposure comes down to 5 or less only after three right answers, so a rise on a
// right answer comes with a level's fourth item at the soonest, and one on a wrong answer needs
// four items at the level: item n is shown at level 1 + (n - 1) / 4 at most.
int highest_level_for_item(int n) {
  return std::min(5, 1 + (n - 1) / 4);
}

// Which choices show what the target shows at a level.
std::vector<bool> matching(const std::string& target, const std::vector<std::string>& choices,
                           int level, int k) {
  std::vector<bool> matches;
  for (const std::string& choice : choices) {
    matches.push_back(cut_phrase(choice, level, k) == cut_phrase(target, level, k));
  }
  return matches;
}

TEST(FlashItems, EveryItemHasOneRightChoiceAtEveryLevelAboveTheFirst) {
  const CopyFile file = copy_file();
  const auto& items = file.block(flash_items);
  ASSERT_EQ(items.size(), 100u);
  std::map<int, int> digits;
  for (int n = 0; n < 20; ++n) {
    const std::string& target_line = items[static_cast<std::size_t>(n * 5)];
    ASSERT_GE(target_line.size(), 2u);
    const int k = target_line[0] - '0';
    ASSERT_TRUE(k >= 1 && k <= 4) << "item " << n + 1 << ": " << target_line;
    ++digits[k];
    const std::string target = target_line.substr(1);
    EXPECT_TRUE(five_words(target)) << "item " << n + 1;
    std::vector<std::string> choices;
    for (int j = 1; j <= 4; ++j) {
      choices.push_back(items[static_cast<std::size_t>(n * 5 + j)]);
      EXPECT_TRUE(five_words(choices.back())) << "item " << n + 1 << " choice " << j;
    }
    for (int level = 1; level <= 5; ++level) {
      const std::vector<bool> matches = matching(target, choices, level, k);
      const auto right = std::count(matches.begin(), matches.end(), true);
      if (level > 1 || highest_level_for_item(n + 1) == 1) {
        EXPECT_EQ(right, 1) << "item " << n + 1 << " at level " << level;
      } else {
        // Level 1 of an item that may be shown higher: the choice that shares the target's
        // first shown word shows the same word here; two different words are left to choose.
        EXPECT_GE(right, 1) << "item " << n + 1;
        EXPECT_LE(right, 2) << "item " << n + 1;
      }
      EXPECT_LE(static_cast<int>(cut_phrase(target, level, k).size()), page_width);
    }
  }
  EXPECT_EQ(digits.size(), 4u) << "every start word 1 to 4 is used";
}

// At every level above the first that an item can be shown at, no single word of what was
// flashed is enough to find it: for each word shown, a wrong choice has the same word there.
TEST(FlashItems, EveryWordShownIsNeededToFindTheRightChoice) {
  const CopyFile file = copy_file();
  const auto& items = file.block(flash_items);
  ASSERT_EQ(items.size(), 100u);
  for (int n = 0; n < 20; ++n) {
    const std::string& target_line = items[static_cast<std::size_t>(n * 5)];
    const int k = target_line[0] - '0';
    const std::string target = target_line.substr(1);
    std::vector<std::string> choices;
    for (int j = 1; j <= 4; ++j) choices.push_back(items[static_cast<std::size_t>(n * 5 + j)]);
    for (int level = 2; level <= highest_level_for_item(n + 1); ++level) {
      const std::vector<std::string> shown = words_of(cut_phrase(target, level, k));
      const std::vector<bool> matches = matching(target, choices, level, k);
      for (std::size_t position = 0; position < shown.size(); ++position) {
        bool shared = false;
        for (std::size_t j = 0; j < choices.size(); ++j) {
          const std::vector<std::string> words = words_of(cut_phrase(choices[j], level, k));
          shared = shared ||
                   (!matches[j] && position < words.size() && words[position] == shown[position]);
        }
        EXPECT_TRUE(shared) << "item " << n + 1 << " at level " << level << ": the word \""
                            << shown[position] << "\" alone finds the right choice";
      }
    }
  }
}

// ---- the passages and their questions

std::string lower_letters(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (std::isalpha(static_cast<unsigned char>(ch)) || ch == ' ')
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    else
      out += ' ';
  }
  return out;
}

TEST(Passages, EachHasFourteenLinesOf139Words) {
  const CopyFile file = copy_file();
  for (const Block b : {passage_1, passage_2, passage_3}) {
    const auto& passage = file.block(b);
    ASSERT_EQ(passage.size(), 14u);
    std::size_t words = 0;
    for (const std::string& line : passage) words += words_of(line).size();
    EXPECT_EQ(words, 139u) << "block " << number(b);
  }
  // No row of a shown passage holds a word or two alone.
  for (const Block b : {passage_1, passage_2, passage_3}) {
    for (const std::string& line : file.block(b)) {
      EXPECT_GE(words_of(line).size(), 3u) << "block " << number(b) << ": " << line;
    }
  }
  // The moving window has no position on a line shorter than 17 characters.
  for (const std::string& line : file.block(passage_3)) EXPECT_GE(line.size(), 17u) << line;
}

struct QuestionSet {
  Block block;
  Block passage_block;
};

TEST(Questions, TenPerPassageOfTheFourWayFormThatThePassageAnswers) {
  const CopyFile file = copy_file();
  for (const QuestionSet set :
       {QuestionSet{passage_1_questions, passage_1}, QuestionSet{passage_2_questions, passage_2},
        QuestionSet{passage_3_questions, passage_3}}) {
    const auto& q = file.block(set.block);
    ASSERT_EQ(q.size(), 70u);
    std::string passage;
    for (const std::string& line : file.block(set.passage_block)) passage += " " + line;
    const std::string passage_words = " " + lower_letters(passage) + " ";
    std::map<char, int> categories;
    std::map<int, int> answers;
    for (int n = 0; n < 10; ++n) {
      const auto line = [&](int i) { return q[static_cast<std::size_t>(n * 7 + i)]; };
      ASSERT_FALSE(line(0).empty());
      ++categories[line(0)[0]];
      bool ok = false;
      const int answer = whole_number(line(1), &ok);
      EXPECT_TRUE(ok && answer >= 1 && answer <= 4)
          << "block " << number(set.block) << " q " << n + 1;
      ++answers[answer];
      EXPECT_LE(line(2).size(), static_cast<std::size_t>(page_width));
      std::vector<std::string> choices;
      for (int j = 3; j <= 6; ++j) {
        EXPECT_FALSE(line(j).empty());
        EXPECT_LE(line(j).size() + 4, static_cast<std::size_t>(page_width));  // " 1. " first
        choices.push_back(line(j));
      }
      std::sort(choices.begin(), choices.end());
      EXPECT_EQ(std::adjacent_find(choices.begin(), choices.end()), choices.end())
          << "two choices alike, block " << number(set.block) << " q " << n + 1;
      // A detail question's right answer is there in the passage, word for word.
      if (line(0)[0] == 'D' && ok && answer >= 1 && answer <= 4) {
        for (const std::string& word : words_of(lower_letters(line(2 + answer)))) {
          if (word.size() >= 3) {
            EXPECT_NE(passage_words.find(" " + word + " "), std::string::npos)
                << "block " << number(set.block) << " q " << n + 1 << ": " << word;
          }
        }
      }
    }
    // The results and the report speak of 4 conclusions, 5 details and one main idea.
    EXPECT_EQ(categories, (std::map<char, int>{{'C', 4}, {'D', 5}, {'M', 1}})) << number(set.block);
    EXPECT_GE(answers.size(), 4u) << "the right answers stand at every position";
  }
}

// Guessing by the look of the options gains nothing: the right answer is the longest option
// (or as long as the longest) no more often than chance, a quarter of the questions, and it
// stands at each of the four positions at least twice in every passage.
TEST(Questions, NeitherTheLongestOptionNorAPositionGivesTheAnswerAway) {
  const CopyFile file = copy_file();
  int longest_right_in_all = 0;
  for (const Block b : {passage_1_questions, passage_2_questions, passage_3_questions}) {
    const auto& q = file.block(b);
    ASSERT_EQ(q.size(), 70u);
    int longest_right = 0;
    std::map<int, int> positions;
    for (int n = 0; n < 10; ++n) {
      const auto line = [&](int i) { return q[static_cast<std::size_t>(n * 7 + i)]; };
      bool ok = false;
      const int answer = whole_number(line(1), &ok);
      ASSERT_TRUE(ok && answer >= 1 && answer <= 4) << "block " << number(b) << " q " << n + 1;
      ++positions[answer];
      const std::size_t right_length = line(2 + answer).size();
      bool longest = true;
      for (int j = 3; j <= 6; ++j) longest = longest && line(j).size() <= right_length;
      longest_right += longest ? 1 : 0;
    }
    EXPECT_LE(longest_right, 3) << "block " << number(b);
    for (int position = 1; position <= 4; ++position) {
      EXPECT_GE(positions[position], 2)
          << "block " << number(b) << ": right answers at " << position;
    }
    longest_right_in_all += longest_right;
  }
  EXPECT_LE(longest_right_in_all, 30 / 4) << "of the 30 questions";
}

// ---- the introduction and the shipped copies

TEST(IntroFile, AtMost37LinesThatStayOnTheirRows) {
  const auto lines =
      file_lines(std::filesystem::path(SOURCE_DIR) / "launcher" / "data" / "INTRO.COP");
  EXPECT_GE(lines.size(), 1u);
  EXPECT_LE(lines.size(), 37u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 73u) << line;
}

TEST(ShippedData, TheRunFolderHoldsTheFilesUnderTheirOwnNames) {
  const std::filesystem::path run(RUN_DIR);
  const std::vector<std::pair<std::filesystem::path, std::string>> files = {
      {shipped_data("RDQVERB1"), "RDQVERB1"},
      {shipped_data("RDQCOPY1"), "RDQCOPY1"},
      {std::filesystem::path(SOURCE_DIR) / "launcher" / "data" / "INTRO.COP", "INTRO.COP"}};
  for (const auto& [source, name] : files) {
    ASSERT_TRUE(std::filesystem::exists(run / name)) << name;
    EXPECT_EQ(file_lines(run / name), file_lines(source)) << name;
  }
}

}  // namespace
