// The phrase-flash test: the word cuts, the exposure figure, the adaptive exposure and level
// rules over whole runs of twenty items, the flash itself and the pages around it.
#include "survey/flash_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "console/scripted/scripted_console.h"
#include "survey/phases.h"
#include "survey/tests/phase_fixtures.h"
#include "survey/tests/survey_folder.h"

namespace {

using phase_fixtures::slot;

struct CutCase {
  int level;
  int k;
  std::string expected;
};

TEST(FlashWordCuts, EveryLevelAndDigit) {
  const std::string phrase = "one two three four five";
  const std::vector<CutCase> cases = {
      {1, 1, "one"},
      {1, 2, "two"},
      {1, 3, "three"},
      {1, 4, "four"},
      {2, 1, "one two"},
      {2, 2, "two three"},
      {2, 3, "three four"},
      {2, 4, "four five"},
      {3, 1, "one two three"},
      {3, 2, "one two three"},
      {3, 3, "three four five"},
      {3, 4, "three four five"},
      {4, 1, "two three four five"},
      {4, 2, "two three four five"},
      {4, 3, "two three four five"},
      {4, 4, "two three four five"},
      {5, 1, phrase},
      {5, 2, phrase},
      {5, 3, phrase},
      {5, 4, phrase},
  };
  for (const CutCase& c : cases) {
    EXPECT_EQ(survey::cut_phrase(phrase, c.level, c.k), c.expected)
        << "level " << c.level << ", k " << c.k;
  }
}

TEST(FlashWordCuts, PhrasesOfOtherLengthsCutToWholeWords) {
  EXPECT_EQ(survey::cut_phrase("a bb ccc dddd eeeee", 1, 4), "dddd");
  EXPECT_EQ(survey::cut_phrase("a bb ccc dddd eeeee", 2, 4), "dddd eeeee");
  EXPECT_EQ(survey::cut_phrase("a bb ccc dddd eeeee", 3, 3), "ccc dddd eeeee");
  EXPECT_EQ(survey::cut_phrase("a bb ccc dddd eeeee", 3, 1), "a bb ccc");
}

TEST(FlashWordCuts, MalformedPhrasesNeverCutOutsideThePhrase) {
  for (const std::string phrase : {"", "single", "only three words", "two  spaces here x"}) {
    for (int level = 1; level <= 5; ++level) {
      for (int k = 0; k <= 9; ++k) {
        const std::string cut = survey::cut_phrase(phrase, level, k);
        EXPECT_NE(phrase.find(cut), std::string::npos) << phrase << " " << level << " " << k;
      }
    }
  }
}

TEST(FlashExposureFigure, HundredthsOfTheExposureTime) {
  EXPECT_EQ(survey::exposure_figure(25), 14);  // 0.1446 s
  EXPECT_EQ(survey::exposure_figure(0), 7);    // 0.07 s
  EXPECT_EQ(survey::exposure_figure(5), 8);
  EXPECT_EQ(survey::exposure_figure(50), 22);
  // 0.1028 s is ten hundredths; the round trip through 0.01 would give 9.999999.
  EXPECT_EQ(survey::exposure_figure(11), 10);
  EXPECT_EQ(console::number_text(survey::exposure_figure(11)), " 10");
}

TEST(FlashExposureFigure, ExposureSecondsCountFromTheCount) {
  EXPECT_DOUBLE_EQ(survey::exposure_seconds(0), 0.07);
  EXPECT_DOUBLE_EQ(survey::exposure_seconds(335), 1.07);
  EXPECT_DOUBLE_EQ(survey::exposure_seconds(-4), 0.07);
}

// ---------------------------------------------------------------------------------------------
// Whole runs of the test from a copy file of our own.

// Item n: digit k (cycling 1 to 4), target words "red<n> orange<n> ...", the right choice at
// `right_choice(n)` and three choices that share no word with it.
int right_choice(int n) {
  return (n * 3) % 4 + 1;
}
int target_digit(int n) {
  return (n - 1) % 4 + 1;
}

std::string target_phrase(int n) {
  const std::string t = std::to_string(n);
  return "red" + t + " orange" + t + " yellow" + t + " green" + t + " blue" + t;
}

std::vector<std::string> flash_copy_file() {
  using enum survey::copy_blocks::Block;
  std::vector<std::string> lines = phase_fixtures::numbered_block(flash_instructions, "I");
  for (int n = 1; n <= survey::flash_items; ++n) {
    lines.push_back(std::to_string(target_digit(n)) + target_phrase(n));
    for (int j = 1; j <= 4; ++j) {
      const std::string w = "w" + std::to_string(j);
      lines.push_back(j == right_choice(n)
                          ? target_phrase(n)
                          : w + "one " + w + "two " + w + "three " + w + "four " + w + "five");
    }
  }
  phase_fixtures::append(lines, phase_fixtures::numbered_block(flash_closing_page, "Z"));
  return lines;
}

// The keys of a reader who answers item n right when rights[n - 1] is 'R'.
std::string flash_keys(const std::string& rights) {
  std::string keys = "xx";
  for (int n = 1; n <= 20; ++n) {
    const int right = right_choice(n);
    const int answer = rights[static_cast<std::size_t>(n - 1)] == 'R' ? right : right % 4 + 1;
    keys += "r" + std::to_string(answer);
  }
  return keys + "x";
}

struct FlashRunResult {
  console::RunOutcome outcome;
  survey::SurveyState state;
  std::vector<float> exposures;
  std::vector<float> levels;
};

// The flash test from the copy file written, over the keys scripted so far.
console::RunOutcome run_flash_test(console::ScriptedConsole& con, survey::SurveyState& s) {
  return con.run([&] {
    phase_fixtures::open_copy_file();
    survey::flash_test(s);
  });
}

FlashRunResult run_flash(console::ScriptedConsole& con, const std::string& rights,
                         float calibration = 1) {
  phase_fixtures::write_lines(phase_fixtures::copy_name, flash_copy_file());
  FlashRunResult result;
  result.state = phase_fixtures::prepared_state();
  result.state.calibration = calibration;
  con.type(flash_keys(rights));
  result.outcome = run_flash_test(con, result.state);
  for (int n = 1; n <= 20; ++n) {
    result.exposures.push_back(slot(result.state, 13 + 4 * (n - 1)));
    result.levels.push_back(slot(result.state, 14 + 4 * (n - 1)));
  }
  return result;
}

struct ExposureCase {
  std::string name;
  std::string rights;
  float calibration;
  std::vector<float> exposures;
  std::vector<float> levels;
  std::vector<std::pair<int, float>> slots;  // survey_record slot and value after the test
};

TEST(FlashExposure, SequencesFollowTheAnswers) {
  const std::vector<ExposureCase> cases = {
      {"all right",
       std::string(20, 'R'),
       1,
       {50, 35, 25, 11, 5, 50, 20, 8, 4, 50, 20, 8, 4, 50, 20, 8, 4, 50, 20, 8},
       {1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5},
       {{215, 5},
        {216, 4},
        {217, 4},
        {218, 4},
        {219, 1008},
        {220, 0},
        {1, 240},
        {2, 480},
        {3, 720},
        {4, 960},
        {5, 0},
        {200, 960},
        {205, 8},
        {206, 4}}},
      {"all wrong",
       std::string(20, 'W'),
       1,
       {50,  65,  84,  100, 120, 144, 172,  206,  247,  296,
        355, 426, 511, 613, 735, 882, 1058, 1269, 1522, 1826},
       std::vector<float>(20, 1),
       {{215, 1000}, {216, 0}, {1, 0}, {2, 0}, {200, 0}, {205, 0}, {206, 0}}},
      {"all wrong from an exposure of 0",
       std::string(20, 'W'),
       100,
       std::vector<float>(20, 0),
       std::vector<float>(20, 1),
       {{215, 1000}, {200, 0}, {205, 0}, {206, 0}}},
      {"three right then a wrong one at item 4",
       "RRRW" + std::string(16, 'W'),
       1,
       {50, 35, 25, 11, 50, 60, 72, 86, 103, 123, 147, 176, 211, 253, 303, 363, 435, 522, 626, 751},
       {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
       // Level 1 is completed by the rise rule, but three right of four, at one chance in four
       // each, come from guessing once in twenty tries: it does not count.
       {{215, 11}, {216, 1000}, {1, 0}, {2, 0}, {200, 0}, {205, 0}, {206, 0}}},
      {"two right of four at one level keep it",
       "RWRW" + std::string(16, 'W'),
       1,
       {50, 35, 45, 36, 43, 51, 61, 73, 87, 104, 124, 148, 177, 212, 254, 304, 364, 436, 523, 627},
       std::vector<float>(20, 1),
       {{215, 1045}, {216, 0}, {200, 0}, {205, 0}, {206, 0}}},
      {"a rise at level 5 ends the test past it",
       "RRRWRRRWRRRWRRRWRRRW",
       1,
       {50, 35, 25, 11, 50, 40, 32, 13, 50, 40, 32, 13, 50, 40, 32, 13, 50, 40, 32, 13},
       {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5},
       {{215, 11},
        {216, 13},
        {217, 13},
        {218, 13},
        {219, 13},
        {220, 1000},
        // Each level completed with three right of four: the first alone could be guessed; from
        // the second on, the answers that led up to each level could not.
        {1, 0},
        {5, 872},
        {200, 872},
        {205, 11},
        {206, 5}}},
      {"a second rise after level 5 stays in slot 220",
       std::string(19, 'R') + "W",
       10,
       {5, 4, 3, 50, 20, 8, 4, 50, 20, 8, 4, 50, 20, 8, 4, 50, 20, 8, 4, 50},
       {1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5},
       {{215, 3}, {216, 4}, {217, 4}, {218, 4}, {219, 4}, {220, 1050}, {206, 5}}},
  };
  for (const ExposureCase& c : cases) {
    SCOPED_TRACE(c.name);
    phase_fixtures::WorkFolder folder;
    console::ScriptedConsole con;
    const FlashRunResult r = run_flash(con, c.rights, c.calibration);
    ASSERT_EQ(r.outcome.kind, console::RunOutcome::Kind::returned) << con.dump();
    EXPECT_EQ(r.exposures, c.exposures);
    EXPECT_EQ(r.levels, c.levels);
    for (const auto& [n, value] : c.slots) {
      EXPECT_EQ(slot(r.state, n), value) << "slot " << n;
    }
    EXPECT_EQ(phase_fixtures::record_pos(r.state), 93);
  }
}

// The level value is level x 1920 / figure: a level completed at a longer exposure gives a
// lower phrase rate, never a higher one.
TEST(FlashLevelValues, ASlowReaderIsGivenLessThanAFastOne) {
  struct LevelCase {
    std::string rights;
    float figure;               // slot 205
    float level;                // slot 206
    float value;                // slot 200
    std::vector<float> values;  // slots 1 to 5
  };
  const std::vector<LevelCase> cases = {
      // Level 1 completed slowly, but with answers that guessing explains less than once in fifty
      // tries: 1920 / 12.
      {"WWWWRRWRWRRWRRWWRRRW", 12, 1, 160, {160, 0, 0, 0, 0}},
      // Every item right: level 4 completed at figure 8.
      {std::string(20, 'R'), 8, 4, 960, {240, 480, 720, 960, 0}},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.rights);
    phase_fixtures::WorkFolder folder;
    console::ScriptedConsole con;
    const FlashRunResult r = run_flash(con, c.rights);
    ASSERT_EQ(r.outcome.kind, console::RunOutcome::Kind::returned) << con.dump();
    EXPECT_EQ(slot(r.state, 205), c.figure);
    EXPECT_EQ(slot(r.state, 206), c.level);
    EXPECT_EQ(slot(r.state, 200), c.value);
    for (int level = 1; level <= 5; ++level) {
      EXPECT_EQ(slot(r.state, level), c.values[static_cast<std::size_t>(level - 1)]) << level;
    }
  }
  for (const auto& [level, figure, value] : std::vector<std::tuple<int, float, float>>{
           {1, 7, 274}, {1, 8, 240}, {4, 8, 960}, {1, 26, 73}, {3, 14, 411}, {2, 0, 0}}) {
    EXPECT_EQ(survey::level_value(level, figure), value) << level << " at " << figure;
  }
}

TEST(FlashGuessing, ChanceOfAnsweringAsManyRightAtRandom) {
  const std::vector<double> four_quarters = {0.25, 0.25, 0.25, 0.25};
  EXPECT_DOUBLE_EQ(survey::chance_of_guessing(four_quarters, 4), 1.0 / 256);
  EXPECT_DOUBLE_EQ(survey::chance_of_guessing(four_quarters, 3), 13.0 / 256);
  EXPECT_DOUBLE_EQ(survey::chance_of_guessing(four_quarters, 0), 1.0);
  EXPECT_DOUBLE_EQ(survey::chance_of_guessing({0.5, 0.25}, 2), 0.125);
  EXPECT_DOUBLE_EQ(survey::chance_of_guessing({0.5, 0.25}, 1), 1 - 0.5 * 0.75);
  EXPECT_DOUBLE_EQ(survey::chance_of_guessing({}, 0), 1.0);
  EXPECT_DOUBLE_EQ(survey::chance_of_guessing({0.25}, 2), 0.0);
}

// What each level rests on: its items, right answers and the chance of guessing them, and
// whether it was completed and counts.
TEST(FlashGuessing, ALevelCountsOnlyWithAnswersGuessingCannotExplain) {
  struct LevelCase {
    int level;
    int items;
    int right;
    double guess_chance;
    bool completed;
    bool counted;
  };
  const std::vector<std::pair<std::string, std::vector<LevelCase>>> cases = {
      {std::string(20, 'R'),
       {{1, 5, 5, 1.0 / 1024, true, true},
        // Each level judged on every answer up to it: 9, 17 and 20 items all right.
        {2, 4, 4, std::ldexp(1.0, -18), true, true},
        {4, 4, 4, std::ldexp(1.0, -34), true, true},
        {5, 3, 3, std::ldexp(1.0, -40), false, false}}},
      {"RRRW" + std::string(16, 'W'),
       // Three or more right of twenty at a quarter each.
       {{1, 4, 3, 13.0 / 256, true, false},
        {2, 16, 0,
         1 - std::pow(0.75, 20) - 20 * 0.25 * std::pow(0.75, 19) -
             190 * 0.0625 * std::pow(0.75, 18),
         false, false}}},
  };
  for (const auto& [rights, levels] : cases) {
    SCOPED_TRACE(rights);
    phase_fixtures::WorkFolder folder;
    console::ScriptedConsole con;
    const FlashRunResult r = run_flash(con, rights);
    ASSERT_EQ(r.outcome.kind, console::RunOutcome::Kind::returned) << con.dump();
    for (const LevelCase& c : levels) {
      const survey::FlashLevel& level = r.state.flash_levels[static_cast<std::size_t>(c.level)];
      EXPECT_EQ(level.items, c.items) << "level " << c.level;
      EXPECT_EQ(level.right, c.right) << "level " << c.level;
      EXPECT_DOUBLE_EQ(level.guess_chance, c.guess_chance) << "level " << c.level;
      EXPECT_EQ(level.completed, c.completed) << "level " << c.level;
      EXPECT_EQ(level.counted, c.counted) << "level " << c.level;
    }
  }
}

// Over the shipped items, where most show the right word twice at level 1, a reader who answers
// every item right keeps the results every level gave before guessing was weighed.
TEST(FlashGuessing, AReaderWithEveryItemRightKeepsTheResults) {
  survey_testing::SurveyFolder folder;
  const std::vector<std::string> blocks = survey_testing::shipped_flash_blocks();
  folder.write_lines(phase_fixtures::copy_name, blocks);

  // Every item right takes the levels 1, 1, 1, 1, 1, 2, 2, 2, 2, 3 ... 5; the key is the first
  // choice that shows what is flashed at the item's level.
  const std::vector<int> levels = {1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5};
  const auto items = blocks.begin() + survey::copy_blocks::block_lines(
                                          survey::copy_blocks::Block::flash_instructions);
  std::string keys = "xx";
  for (int n = 1; n <= 20; ++n) {
    const std::string& target_line = items[5 * (n - 1)];
    const int k = target_line[0] - '0';
    const int level = levels[static_cast<std::size_t>(n - 1)];
    const std::string target = survey::cut_phrase(target_line.substr(1), level, k);
    int right = 1;
    while (survey::cut_phrase(items[5 * (n - 1) + right], level, k) != target) ++right;
    keys += "r" + std::to_string(right);
  }
  console::ScriptedConsole con;
  survey::SurveyState s = phase_fixtures::prepared_state();
  con.type(keys);
  const auto outcome = run_flash_test(con, s);
  ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::keys_exhausted) << con.dump();
  for (int n = 1; n <= 20; ++n) {
    EXPECT_EQ(slot(s, 16 + 4 * (n - 1)), 1) << "item " << n;
  }
  const std::vector<std::pair<int, float>> today = {
      {215, 5}, {216, 4}, {217, 4}, {218, 4},   {219, 1008}, {1, 240}, {2, 480},
      {3, 720}, {4, 960}, {5, 0},   {200, 960}, {205, 8},    {206, 4}};
  for (const auto& [n, value] : today) EXPECT_EQ(slot(s, n), value) << "slot " << n;
  EXPECT_EQ(con.text_at(6, 9, 23), "<72>, Wren Halloway<73>");
  EXPECT_EQ(con.text_at(10, 9, 21), "<69> 4<70><76>1/8<77>");
}

TEST(FlashExposure, EachItemRecordsItsAnswerAndWhetherItWasRight) {
  phase_fixtures::WorkFolder folder;
  console::ScriptedConsole con;
  const std::string rights = "RWRRWWRWRRRWWRWRWWRR";
  const FlashRunResult r = run_flash(con, rights);
  ASSERT_EQ(r.outcome.kind, console::RunOutcome::Kind::returned) << con.dump();
  for (int n = 1; n <= 20; ++n) {
    const bool right = rights[static_cast<std::size_t>(n - 1)] == 'R';
    const int answer = right ? right_choice(n) : right_choice(n) % 4 + 1;
    EXPECT_EQ(slot(r.state, 15 + 4 * (n - 1)), answer) << "item " << n;
    EXPECT_EQ(slot(r.state, 16 + 4 * (n - 1)), right ? 1 : 0) << "item " << n;
  }
}

// A reader who answers each item the moment its choices come into sight, before the program
// reads a key: every answer counts, none is dropped as typed ahead. Keys typed while the phrase
// showed answer nothing.
TEST(FlashExposure, AnAnswerTypedAsSoonAsTheChoicesShowIsTaken) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, flash_copy_file());
  console::ScriptedConsole con;
  survey::SurveyState s = phase_fixtures::prepared_state();
  con.type("xx");
  for (int n = 1; n <= 20; ++n) {
    con.type("r");
    con.type_once_shown("<10>" + console::number_text(static_cast<float>(n)),
                        std::to_string(right_choice(n)));
    con.type_once_shown(target_phrase(n), "4");  // while the phrase shows
  }
  con.type("x");
  const auto outcome = run_flash_test(con, s);
  ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::returned) << con.dump();
  for (int n = 1; n <= 20; ++n) {
    EXPECT_EQ(slot(s, 15 + 4 * (n - 1)), right_choice(n)) << "item " << n;
  }
}

// Item 1 without a choice that matches its target counts any answer wrong and moves no later
// slot; in item 2 two choices match and either of them is right (the reader cannot tell them
// apart), here the first.
TEST(FlashExposure, ItemsWithoutOrWithSeveralMatchingChoices) {
  phase_fixtures::WorkFolder folder;
  std::vector<std::string> lines = flash_copy_file();
  const auto choice_line = [&lines](int n, int j) -> std::string& {
    return lines[static_cast<std::size_t>(14 + 5 * (n - 1) + j)];
  };
  choice_line(1, right_choice(1)) = "w9one w9two w9three w9four w9five";
  choice_line(2, 1) = target_phrase(2);  // right_choice(2) is 3, the other match
  phase_fixtures::write_lines(phase_fixtures::copy_name, lines);

  std::string keys = flash_keys(std::string(20, 'R'));
  keys[5] = '1';  // item 2 answered with the first of its two matching choices
  console::ScriptedConsole con;
  survey::SurveyState s = phase_fixtures::prepared_state();
  con.type(keys);
  const auto outcome = run_flash_test(con, s);
  ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::returned) << con.dump();
  const std::vector<float> first_items = {50, 1, 4, 0, 65, 1, 1, 1, 46, 1, 2, 1};
  for (std::size_t i = 0; i < first_items.size(); ++i) {
    EXPECT_EQ(slot(s, 13 + static_cast<int>(i)), first_items[i]) << "slot " << 13 + i;
  }
  EXPECT_EQ(slot(s, 92), 1);  // item 20 still in its own slots
  EXPECT_EQ(phase_fixtures::record_pos(s), 93);
}

// The results page congratulates only a reader who completed a level, names the reader only
// with the parts of the name that were given, and never shows a figure for no level.
TEST(FlashResults, PageNamesTheLevelAndItsFigure) {
  struct ResultsCase {
    std::string rights;
    std::string first_name;
    std::string last_name;
    std::string greeting_row;
    std::string level_row;
    std::string rule_row;
  };
  const std::string no_rule;  // the row under the level sentence stays empty
  const std::vector<ResultsCase> cases = {
      {std::string(20, 'W'), "Wren", "Halloway", "<54>, Wren Halloway<73>", "<55>", no_rule},
      {std::string(20, 'W'), "", "", "<54><73>", "<55>", no_rule},
      // Level 1 completed by answers that guessing explains once in twenty tries: the rule by
      // which no level counts is told under the result.
      {"RRRW" + std::string(16, 'W'), "Wren", "Halloway", "<54>, Wren Halloway<73>", "<81>",
       "<146>"},
      // One mistake at each level: 15 of 20 right. Level 1 alone could be guessed, but the
      // answers up to the last level could not, and that level is named.
      {"RRRWRRRWRRRWRRRWRRRW", "Wren", "Halloway", "<72>, Wren Halloway<73>",
       "<69> 5<70><76>1/11<77>", no_rule},
      {"WWWWRRWRWRRWRRWWRRRW", "Wren", "Halloway", "<72>, Wren Halloway<73>", "<71><76>1/12<77>",
       no_rule},
      {std::string(20, 'R'), "Wren", "Halloway", "<72>, Wren Halloway<73>", "<69> 4<70><76>1/8<77>",
       no_rule},
      {std::string(20, 'R'), "", "", "<72><73>", "<69> 4<70><76>1/8<77>", no_rule},
      {std::string(20, 'R'), "", "Halloway", "<72>, Halloway<73>", "<69> 4<70><76>1/8<77>",
       no_rule},
      {std::string(20, 'R'), "Wren", "", "<72>, Wren<73>", "<69> 4<70><76>1/8<77>", no_rule},
  };
  for (const ResultsCase& c : cases) {
    SCOPED_TRACE(c.rights + " for \"" + c.first_name + "\" \"" + c.last_name + "\"");
    phase_fixtures::WorkFolder folder;
    console::ScriptedConsole con;
    // Without the last key the run stops on the results page.
    phase_fixtures::write_lines(phase_fixtures::copy_name, flash_copy_file());
    survey::SurveyState s = phase_fixtures::prepared_state();
    s.entry(survey::Entry::first_name) = c.first_name;
    s.entry(survey::Entry::last_name) = c.last_name;
    std::string keys = flash_keys(c.rights);
    keys.pop_back();
    con.type(keys);
    const auto outcome = run_flash_test(con, s);
    ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(con.text_at(6, 9, static_cast<int>(c.greeting_row.size()) + 1), c.greeting_row + " ");
    EXPECT_EQ(con.text_at(7, 9, 4), "<74>");
    EXPECT_EQ(con.text_at(9, 9, 4), "<75>");
    EXPECT_EQ(con.text_at(10, 9, static_cast<int>(c.level_row.size()) + 1), c.level_row + " ");
    EXPECT_EQ(con.text_at(11, 9, 6), (c.rule_row + "      ").substr(0, 6));
    EXPECT_EQ(con.text_at(12, 9, 4), "<78>");
    EXPECT_EQ(con.text_at(14, 9, 4), "<80>");
    EXPECT_EQ(con.text_at(16, 9, 4), "<82>");
    EXPECT_EQ(con.text_at(18, 9, 4), "<84>");
    EXPECT_EQ(con.text_at(22, 1, 80), std::string(80, ' '));
    EXPECT_NE(con.row_text(21).find("<33>"), std::string::npos);  // prompt_continue
  }
}

TEST(FlashPages, InstructionsAndClosingPageComeFromTheCopyFile) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, flash_copy_file());
  for (int keys_given = 0; keys_given <= 1; ++keys_given) {
    console::ScriptedConsole con;
    survey::SurveyState s = phase_fixtures::prepared_state();
    con.type(std::string(static_cast<std::size_t>(keys_given), 'x'));
    run_flash_test(con, s);
    if (keys_given == 0) {  // page 1: rows 4-7, 9, 10, 12 after six spaces
      EXPECT_EQ(con.text_at(9, 9, 8), "      I1");
      EXPECT_EQ(con.text_at(12, 9, 8), "      I4");
      EXPECT_EQ(con.text_at(17, 9, 8), "      I7");
    } else {  // page 2: rows 3-5, 8-10, 13 after three spaces
      EXPECT_EQ(con.text_at(8, 9, 6), "   I8 ");
      EXPECT_EQ(con.text_at(13, 9, 6), "   I11");
      EXPECT_EQ(con.text_at(18, 9, 6), "   I14");
    }
    EXPECT_NE(con.row_text(21).find("<33>"), std::string::npos);
  }

  console::ScriptedConsole con;
  const FlashRunResult r = run_flash(con, std::string(20, 'R'));
  ASSERT_EQ(r.outcome.kind, console::RunOutcome::Kind::returned);
  const std::vector<std::pair<int, std::string>> closing = {
      {6, "Z1"},  {7, "Z2"},  {9, "Z3"},  {10, "Z4"}, {12, "Z5"},
      {13, "Z6"}, {15, "Z7"}, {16, "Z8"}, {17, "Z9"}, {19, "Z10"}};
  for (const auto& [row, text] : closing) {
    EXPECT_EQ(con.text_at(row, 9, 3), (text + " ").substr(0, 3)) << con.dump();
  }
}

// Index of the first presented frame whose row shows the text, or -1.
int frame_showing(const std::vector<console::Screen>& frames, int row, const std::string& text,
                  int from = 0) {
  for (int i = from; i < static_cast<int>(frames.size()); ++i) {
    if (frames[static_cast<std::size_t>(i)].row_text(row).find(text) != std::string::npos) {
      return i;
    }
  }
  return -1;
}

bool blank(const console::Screen& screen) {
  for (int row = 1; row <= console::Screen::rows; ++row) {
    if (screen.row_text(row).find_first_not_of(' ') != std::string::npos) {
      return false;
    }
  }
  return true;
}

TEST(FlashDisplay, PhraseIsFollowedByTheClearAloneThenTheChoices) {
  phase_fixtures::WorkFolder folder;
  console::ScriptedConsole con;
  const FlashRunResult r = run_flash(con, std::string(20, 'R'));
  ASSERT_EQ(r.outcome.kind, console::RunOutcome::Kind::returned);
  const auto& frames = con.presented();

  // Item 1: level 1, k 1: the target's first word, centred on row 12.
  const int shown = frame_showing(frames, 12, "red1");
  ASSERT_GE(shown, 1);
  const console::Screen& phrase = frames[static_cast<std::size_t>(shown)];
  EXPECT_EQ(phrase.row_text(12), std::string(38, ' ') + "red1" + std::string(38, ' '));
  EXPECT_TRUE(blank(frames[static_cast<std::size_t>(shown - 1)]));  // the 50-count pause
  ASSERT_LT(shown + 2, static_cast<int>(frames.size()));
  EXPECT_TRUE(blank(frames[static_cast<std::size_t>(shown + 1)]));

  // Then the choice page: the cut choices (longest 5) from column round(59 / 2 - 3 + 9) = 36.
  const console::Screen& choices = frames[static_cast<std::size_t>(shown + 2)];
  EXPECT_EQ(choices.row_text(10).substr(18, 3), "<9>");
  EXPECT_EQ(choices.row_text(6).substr(8, 7), "<10> 1 ");
  EXPECT_EQ(choices.row_text(13).substr(35, 10), " 1. w1one ");
  EXPECT_EQ(choices.row_text(16).substr(35, 9), " 4. red1 ");  // right_choice(1) is 4
  EXPECT_EQ(choices.cell(6, 9).fg, 1);                         // body colour

  // Item 6 is shown at level 2 with k 2: "orange6 yellow6", 15 characters, column 34.
  const int level_two = frame_showing(frames, 12, "orange6 yellow6");
  ASSERT_GE(level_two, 0);
  EXPECT_EQ(frames[static_cast<std::size_t>(level_two)].row_text(12).substr(33, 16),
            "orange6 yellow6 ");
  EXPECT_TRUE(blank(frames[static_cast<std::size_t>(level_two + 1)]));
}

// On the virtual clock the whole test takes, per item, the 50-count pause before the phrase and
// exactly the exposure time its record slot credits it with: nothing else waits. The time each
// phrase was shown, as the console measured it, is kept beside it.
TEST(FlashDisplay, EachPhraseStaysForTheTimeItsExposureIsCredited) {
  for (const std::string& rights : {std::string(20, 'W'), std::string(20, 'R')}) {
    SCOPED_TRACE(rights);
    phase_fixtures::WorkFolder folder;
    console::ScriptedConsole con;
    const FlashRunResult r = run_flash(con, rights);
    ASSERT_EQ(r.outcome.kind, console::RunOutcome::Kind::returned);
    double expected = 0;
    for (const float e : r.exposures) {
      expected += 50 / 335.0 + (e / 335.0 + 0.07);
    }
    EXPECT_NEAR(con.elapsed_seconds(), expected, 1e-9);
    for (std::size_t n = 1; n <= 20; ++n) {
      EXPECT_NEAR(r.state.flash_shown_seconds[n], r.exposures[n - 1] / 335.0 + 0.07, 1e-9)
          << "phrase " << n;
    }
  }
}

// A window made too small while a phrase is flashed hides it behind the size notice: once the
// window is large again the reader gets the get-ready screen and the same phrase again.
TEST(FlashDisplay, APhraseTheNoticeCoveredIsShownAgain) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, flash_copy_file());
  const std::string keys = flash_keys(std::string(20, 'R'));
  console::ScriptedConsole con;
  survey::SurveyState s = phase_fixtures::prepared_state();
  con.type(keys.substr(0, 3));  // the instructions, then ready for item 1
  con.shrink_window(0.1);       // from the pause before the phrase until it has gone
  con.type("r");                // ready again, once the get-ready screen is back
  con.type(keys.substr(3));
  const auto outcome = run_flash_test(con, s);
  ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::returned) << con.dump();
  EXPECT_EQ(s.flash_showings[1], 2);
  for (int n = 2; n <= 20; ++n) EXPECT_EQ(s.flash_showings[static_cast<std::size_t>(n)], 1) << n;
  const auto& frames = con.presented();
  const int first = frame_showing(frames, 12, "red1");
  ASSERT_GE(first, 0);
  const int banner = frame_showing(frames, 12, "<8>", first);
  ASSERT_GT(banner, first);
  EXPECT_GT(frame_showing(frames, 12, "red1", banner), banner);
  EXPECT_EQ(slot(s, 13), 50);  // the same exposure, and item 1 answered once
  EXPECT_EQ(slot(s, 16), 1);
  EXPECT_EQ(slot(s, 17), 35);
}

TEST(FlashDisplay, GetReadyScreenFramesTheBanner) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, flash_copy_file());
  console::ScriptedConsole con;
  survey::SurveyState s = phase_fixtures::prepared_state();
  con.type("xx");
  run_flash_test(con, s);
  EXPECT_EQ(con.text_at(12, 9, 47), std::string(22, '_') + "<8>" + std::string(22, '_'));
  EXPECT_EQ(con.cell(12, 9).fg, 1);   // body
  EXPECT_EQ(con.cell(12, 31).fg, 4);  // accent
  EXPECT_EQ(con.text_at(21, 30, 4), "<34>");
}

TEST(FlashSetUp, TestStartIsTakenWhenTheFirstItemBegins) {
  phase_fixtures::WorkFolder folder;
  console::ScriptedConsole con;
  con.pause(90);  // the reader spends a minute and a half on the first instruction page
  const FlashRunResult r = run_flash(con, std::string(20, 'R'));
  ASSERT_EQ(r.outcome.kind, console::RunOutcome::Kind::returned);
  EXPECT_GE(r.state.test_start, 36090);
  EXPECT_LT(r.state.test_start, 36091);
}

}  // namespace
