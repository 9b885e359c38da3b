// The reading passages: rates and ratings, the comparisons of passage 2 with passage 1, the
// timed readings with their zero-time guard and the midnight change, the question rounds with
// their category counts, the results pages and the paced display.
#include "survey/reading_passages.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "console/scripted/scripted_console.h"
#include "survey/phases.h"
#include "survey/tests/phase_fixtures.h"
#include "survey/tests/survey_folder.h"

namespace {

using phase_fixtures::slot;

// The fixture's grade entry is no grade, so its rates are compared with adults (text 68).
TEST(ReadingRates, RateAndRatingOfAReadingTime) {
  struct RateCase {
    int seconds;
    float rate;
    std::string rating;
  };
  const std::vector<RateCase> cases = {
      {60, 139, "<65><68>."}, {42, 198, "<64><68>."}, {30, 278, "<66><68>."},
      {16, 521, "<67><68>."}, {50, 166, "<65><68>."}, {35, 238, "<66><68>."},
  };
  for (const RateCase& c : cases) {
    survey::SurveyState s = phase_fixtures::prepared_state();
    const float rate = survey::reading_rate_for(c.seconds);
    EXPECT_EQ(rate, c.rate) << c.seconds << " seconds";
    survey::rate_text(s, rate);
    EXPECT_EQ(s.rate_word, c.rating) << c.seconds << " seconds";
  }
}

// The rating names the group the rate was compared with, the reader's grade or adults, and every
// rate gets one: none keeps the rating of the rate before it.
TEST(ReadingRates, RatingNamesTheGroupOfTheReadersGrade) {
  struct GroupCase {
    std::string grade_entry;
    float rate;
    std::string rating;
  };
  const std::vector<GroupCase> cases = {
      {"5", 150, "<66><143>5."}, {"5t", 122, "<65><143>5."}, {" 12", 225, "<67><143>12."},
      {"1", 107, "<66><143>2."}, {"A", 499, "<67><68>."},    {"", 237, "<64><68>."},
      {"13", 174, "<65><68>."},  {"3", 499, "<67><143>3."},  {"9", 168, "<64><143>9."},
  };
  for (const GroupCase& c : cases) {
    survey::SurveyState s = phase_fixtures::prepared_state();
    s.entry(survey::Entry::grade) = c.grade_entry;
    s.rate_word = "before";
    survey::rate_text(s, c.rate);
    EXPECT_EQ(s.rate_word, c.rating) << "grade \"" << c.grade_entry << "\" at " << c.rate;
  }
}

TEST(ReadingRates, ComparisonWordOfPassage2AgainstPassage1) {
  const std::vector<std::pair<float, std::string>> cases = {
      {205, "about the same as"},
      {195, "about the same as"},
      {209, "about the same as"},
      {191, "about the same as"},
      {210, "<15>"},
      {190, "<15>"},
      {211, "<15>"},
      {189, "<16>"},
      {100, "<16>"},
  };
  for (const auto& [second, word] : cases) {
    survey::SurveyState s = phase_fixtures::prepared_state();
    s.survey_record[93] = 200;
    s.survey_record[128] = second;
    EXPECT_EQ(survey::comparison_word(s), word) << "passage 2 at " << second;
  }
}

TEST(ReadingRates, ScoreComparisonTexts) {
  const std::vector<std::pair<float, std::string>> cases = {
      {6, "<23><24><25>"}, {7, "<26><27><28>"}, {8, "<20><21><22>"}};
  for (const auto& [second, texts] : cases) {
    survey::SurveyState s = phase_fixtures::prepared_state();
    s.survey_record[124] = 7;
    s.survey_record[159] = second;
    const survey::ScoreComparison c = survey::score_comparison(s);
    EXPECT_EQ(c.a + c.b + c.c, texts) << "passage 2 score " << second;
  }
}

// ---------------------------------------------------------------------------------------------
// The whole phase from a copy file of our own.

struct QuestionSet {
  std::vector<std::string> categories;  // ten
  std::string correct;                  // ten digits
};

const QuestionSet default_questions = {
    {"C", "C", "c", "D", "D", "M", "M", "X", "Comprehension", "d"}, "1234123412"};

std::vector<std::string> question_block(const std::string& tag, const QuestionSet& set) {
  std::vector<std::string> lines;
  for (int q = 1; q <= survey::record::questions_per_passage; ++q) {
    const std::size_t i = static_cast<std::size_t>(q - 1);
    lines.push_back(set.categories[i]);
    lines.push_back(std::string(1, set.correct[i]));
    lines.push_back(tag + " question " + std::to_string(q) + "?");
    for (int j = 1; j <= 4; ++j) {
      lines.push_back(j == 2 ? "the longest choice " + std::to_string(j)
                             : "choice " + std::to_string(j));
    }
  }
  return lines;
}

const std::vector<std::string> pace_lines = [] {
  std::vector<std::string> lines = {"abcdefghijklmnopqrstuvwxyz0123456789", "short line here"};
  for (int i = 3; i <= survey::copy_blocks::pace_lines; ++i) {
    std::string line = "paced line " + std::to_string(i + 10) + " ";
    line.resize(40, '-');
    lines.push_back(line);
  }
  return lines;
}();

std::vector<std::string> passages_copy_file(const QuestionSet& q1 = default_questions,
                                            const QuestionSet& q2 = default_questions,
                                            const QuestionSet& q3 = default_questions) {
  using phase_fixtures::append;
  using phase_fixtures::numbered_block;
  using enum survey::copy_blocks::Block;
  std::vector<std::string> lines = numbered_block(passage_1, "A");
  append(lines, numbered_block(passage_1_rate_page, "B"));
  append(lines, question_block("first", q1));
  append(lines, numbered_block(passage_2_introduction, "N"));
  append(lines, numbered_block(passage_2, "E"));
  append(lines, numbered_block(passage_2_rate_page, "F"));
  append(lines, question_block("second", q2));
  append(lines, numbered_block(passage_3_introduction, "G"));
  append(lines, pace_lines);
  append(lines, numbered_block(paced_rate_page, "H"));
  append(lines, question_block("third", q3));
  return lines;
}

struct Walk {
  double first_seconds = 42;
  double second_seconds = 40;
  std::string answers1 = "1234123412";
  std::string answers2 = "1234123412";
  std::string answers3 = "1234123412";
};

// Every key of the phase, in order. With `keep` given, only the first `keep` keys are typed, so
// that the run stops on the screen that waits for the next one.
void script_walk(console::ScriptedConsole& con, const Walk& w, int keep = -1) {
  std::vector<std::pair<double, std::string>> keys = {
      {0, "x"}, {0, "x"}, {w.first_seconds, "x"}, {0, "x"}};
  for (const char ch : w.answers1) keys.push_back({0, std::string(1, ch)});
  for (int i = 0; i < 4; ++i) keys.push_back({i == 3 ? w.second_seconds : 0, "x"});
  keys.push_back({0, "x"});
  for (const char ch : w.answers2) keys.push_back({0, std::string(1, ch)});
  keys.push_back({0, "x"});
  keys.push_back({0, "x"});
  keys.push_back({0, "x"});
  for (const char ch : w.answers3) keys.push_back({0, std::string(1, ch)});
  keys.push_back({0, "x"});
  if (keep >= 0)
    keys.resize(static_cast<std::size_t>(keep));
  for (const auto& [pause, key] : keys) {
    con.pause(pause);
    con.type(key);
  }
}

// How many keys bring the reader to each screen.
constexpr int keys_to_first_rate_page = 3;
constexpr int keys_to_first_question = 4;
constexpr int keys_to_first_results = 14;
constexpr int keys_to_second_rate_page = 18;
constexpr int keys_to_third_introduction = 30;
constexpr int keys_to_paced_rate_page = 31;

// The state the flash test leaves: the next slot is 93.
survey::SurveyState passages_state() {
  survey::SurveyState s = phase_fixtures::prepared_state();
  s.record_pos = survey::Slot{93};
  return s;
}

console::RunOutcome run_passages(console::ScriptedConsole& con, survey::SurveyState& s) {
  return con.run([&] {
    phase_fixtures::open_copy_file();
    survey::reading_passages(s);
  });
}

TEST(ReadingPassages, WholePhaseFillsTheRecordInItsSlots) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
  console::ScriptedConsole con;
  survey::SurveyState s = passages_state();
  Walk w;
  w.answers2 = "1111111111";  // right on questions 1, 5 and 9
  script_walk(con, w);
  const auto outcome = run_passages(con, s);
  ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::returned) << con.dump();

  EXPECT_EQ(slot(s, 93), 198);
  EXPECT_EQ(slot(s, 94), 1);
  EXPECT_EQ(slot(s, 95), 1);
  EXPECT_EQ(slot(s, 96), 'C');
  EXPECT_EQ(slot(s, 102), 'c');
  EXPECT_EQ(slot(s, 123), 'd');
  // All right: "c", "d" and "X" count in the score only; "C" and "Comprehension" in the C slot.
  EXPECT_EQ(slot(s, 124), 10);
  EXPECT_EQ(slot(s, 125), 3);
  EXPECT_EQ(slot(s, 126), 2);
  EXPECT_EQ(slot(s, 127), 2);

  EXPECT_EQ(slot(s, 128), 208);
  EXPECT_EQ(slot(s, 129), 1);
  EXPECT_EQ(slot(s, 130), 1);
  EXPECT_EQ(slot(s, 132), 1);
  EXPECT_EQ(slot(s, 133), 0);
  EXPECT_EQ(slot(s, 159), 3);
  EXPECT_EQ(slot(s, 160), 2);  // questions 1 and 9
  EXPECT_EQ(slot(s, 161), 1);  // question 5
  EXPECT_EQ(slot(s, 162), 0);
  EXPECT_EQ(slot(s, 163), 0);
  EXPECT_EQ(slot(s, 164), 0);

  // The paced display: 7428 busy-wait counts of 1/335 s from a whole second, 22 seconds.
  EXPECT_EQ(slot(s, 165), 379);
  EXPECT_EQ(slot(s, 166), 1);
  EXPECT_EQ(slot(s, 195), 'd');
  EXPECT_EQ(slot(s, 196), 10);
  EXPECT_EQ(slot(s, 197), 3);
  EXPECT_EQ(slot(s, 198), 2);
  EXPECT_EQ(slot(s, 199), 2);
  EXPECT_EQ(phase_fixtures::record_pos(s), 200);
  EXPECT_EQ(s.reading_rate, 379);
  EXPECT_EQ(con.text_at(12, 31, 4), "<36>");  // the phase ends on the waiting message
}

struct TimingCase {
  std::string name;
  console::LocalTime start;
  double seconds;
  float rate;
  std::string rate_line;
};

TEST(ReadingPassages, FirstPassageRateComesFromTheClockInWholeSeconds) {
  const std::vector<TimingCase> cases = {
      {"60 seconds", {2026, 3, 10, 10, 0, 0, 0}, 60, 139, "139<11><65><68>."},
      {"42 seconds", {2026, 3, 10, 10, 0, 0, 0}, 42, 198, "198<11><64><68>."},
      {"30 seconds", {2026, 3, 10, 10, 0, 0, 0}, 30, 278, "278<11><66><68>."},
      {"16 seconds", {2026, 3, 10, 10, 0, 0, 0}, 16, 521, "521<11><67><68>."},
      {"over midnight", {2026, 3, 10, 23, 59, 50, 0}, 50, 166, "166<11><65><68>."},
      {"into the next hour", {2026, 3, 10, 10, 59, 30, 0}, 60, 139, "139<11><65><68>."},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.name);
    phase_fixtures::WorkFolder folder;
    phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
    console::ScriptedConsole con;
    con.set_local_time(c.start);
    survey::SurveyState s = passages_state();
    Walk w;
    w.first_seconds = c.seconds;
    script_walk(con, w, keys_to_first_rate_page);
    ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(slot(s, 93), c.rate);
    EXPECT_EQ(phase_fixtures::record_pos(s), 94);
    // The rate page: block 7 on page rows 1, 2, 5, 6, 8, 9 and the rate on row 3.
    EXPECT_EQ(con.text_at(6, 9, 3), "B1 ");
    EXPECT_EQ(con.text_at(7, 9, 3), "B2 ");
    EXPECT_EQ(con.text_at(8, 9, static_cast<int>(c.rate_line.size()) + 1), c.rate_line + " ");
    EXPECT_EQ(con.text_at(10, 9, 3), "B3 ");
    EXPECT_EQ(con.text_at(14, 9, 3), "B6 ");
    EXPECT_EQ(con.text_at(21, 27, 4), "<33>");
  }
}

// A key in the passage's first second is too soon to time it: the screen says so and waits
// for a key, which brings the passage back, timed afresh from then on.
TEST(ReadingPassages, AKeyInTheFirstSecondShowsThePassageAgainTimedAfresh) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
  const std::string too_soon = survey::centred("<56>").insert(0, 8, ' ');
  {
    console::ScriptedConsole con;
    survey::SurveyState s = passages_state();
    con.type("xxx");  // the third key comes at once
    ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(survey_testing::trimmed(con.row_text(12)), too_soon);
    EXPECT_EQ(con.text_at(21, 27, 4), "<33>");
    EXPECT_EQ(con.text_at(6, 9, 4), "    ") << "the passage is gone";
    EXPECT_EQ(phase_fixtures::record_pos(s), 93);  // no rate yet
  }
  {
    console::ScriptedConsole con;
    survey::SurveyState s = passages_state();
    con.type("xxx");
    con.pause(5);
    con.type("x");
    ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(con.text_at(6, 9, 3), "A1 ") << "the passage is back";
    EXPECT_EQ(con.text_at(21, 9, 4), "A14 ");
    EXPECT_EQ(survey_testing::trimmed(con.row_text(23)), survey::centred("<57>").insert(0, 8, ' '));
    EXPECT_EQ(phase_fixtures::record_pos(s), 93);
  }
  console::ScriptedConsole con;
  survey::SurveyState s = passages_state();
  con.type("xxx");
  con.pause(5);
  con.type("x");
  con.pause(30);
  con.type("x");
  ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(slot(s, 93), 278);  // 30 seconds from the passage's second showing
  EXPECT_EQ(con.text_at(8, 9, 16), "278<11><66><68>.");
  EXPECT_EQ(con.text_at(6, 9, 3), "B1 ") << "block 7 was read once, after the passage";
}

TEST(ReadingRates, SecondsSeenLeaveOutTheTimeTheNoticeHidTheScreen) {
  const std::vector<std::tuple<int, double, int>> cases = {
      {20, 0, 20}, {20, 5.0, 15}, {20, 5.4, 15}, {20, 4.6, 15}, {1, 0.6, 0}, {3, 5, 0}};
  for (const auto& [elapsed, hidden, seen] : cases) {
    EXPECT_EQ(survey::seconds_seen(elapsed, hidden), seen) << elapsed << " less " << hidden;
  }
}

// Above the reading ceiling a passage was left too soon to have been read: its rate stays in its
// slot, unrated (the rating before it is kept), and the rate page and results page say so.
TEST(ReadingPassages, APassageLeftTooSoonIsNotRated) {
  struct CeilingCase {
    double seconds;
    float rate;
    survey::RateStatus status;
    std::string rate_line;
  };
  const std::vector<CeilingCase> cases = {
      {3, 2780, survey::RateStatus::left_too_soon, "<58>"},
      {9, 926, survey::RateStatus::left_too_soon, "<58>"},
      {10, 834, survey::RateStatus::measured, "834<11><67><68>."},
  };
  for (const CeilingCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    phase_fixtures::WorkFolder folder;
    phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
    console::ScriptedConsole con;
    survey::SurveyState s = passages_state();
    s.rate_word = "before";
    Walk w;
    w.first_seconds = c.seconds;
    script_walk(con, w, keys_to_first_results);
    ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(slot(s, 93), c.rate);
    EXPECT_EQ(s.timing(1).status, c.status);
    const bool measured = c.status == survey::RateStatus::measured;
    EXPECT_EQ(s.rate_word, measured ? "<67><68>." : "before");
    const auto& frames = con.presented();
    bool rate_page_seen = false;
    for (const console::Screen& frame : frames) {
      rate_page_seen = rate_page_seen ||
                       (frame.row_text(6).substr(8, 3) == "B1 " &&
                        frame.row_text(8).substr(8, c.rate_line.size() + 1) == c.rate_line + " ");
    }
    EXPECT_TRUE(rate_page_seen) << c.rate_line;
    // The results page: the understanding alone when there is no rate to give.
    EXPECT_EQ(survey_testing::trimmed(con.text_at(17, 15, 60)),
              measured ? "<50> 834<41><51><39>" : "<61><39>");
  }
}

// A rate of exactly the ceiling is still a rate; only one above it was left too soon.
TEST(ReadingPassages, ARateOfExactlyTheCeilingIsNotTooSoon) {
  EXPECT_FALSE(survey::above_reading_ceiling(survey::reading_ceiling));
  EXPECT_TRUE(survey::above_reading_ceiling(survey::reading_ceiling + 1));
  EXPECT_FALSE(survey::above_reading_ceiling(834));
  EXPECT_TRUE(survey::above_reading_ceiling(926));
}

TEST(ReadingPassages, SecondRatePageWhenAPassageWasLeftTooSoon) {
  struct SecondCase {
    double first_seconds, second_seconds;
    std::string row_3, row_4;
  };
  const std::vector<SecondCase> cases = {
      {42, 3, "<59>", ""},
      {3, 40, "<17>208<60>", ""},
      {42, 40, "<17>208<18>", "<15><19>"},
  };
  for (const SecondCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.first_seconds) + " then " + std::to_string(c.second_seconds));
    phase_fixtures::WorkFolder folder;
    phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
    console::ScriptedConsole con;
    survey::SurveyState s = passages_state();
    Walk w;
    w.first_seconds = c.first_seconds;
    w.second_seconds = c.second_seconds;
    script_walk(con, w, keys_to_second_rate_page);
    ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(survey_testing::trimmed(con.text_at(8, 9, 64)), c.row_3);
    EXPECT_EQ(survey_testing::trimmed(con.text_at(9, 9, 64)), c.row_4);
  }
}

// A window shrunk 3 s into passage 1 and restored 5 s later: the 15 seconds the passage could be
// seen of the 20 give its rate, 556 words per minute, not the 417 of all 20.
TEST(ReadingPassages, TheTimeTheNoticeHidAPassageIsNotReadingTime) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
  console::ScriptedConsole con;
  survey::SurveyState s = passages_state();
  con.type("xx");
  con.pause(3);
  con.shrink_window(5);
  con.pause(12);
  con.type("x");
  ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(slot(s, 93), 556);
  EXPECT_DOUBLE_EQ(s.timing(1).hidden_seconds, 5);
  EXPECT_EQ(con.text_at(8, 9, 16), "556<11><67><68>.");
}

TEST(ReadingPassages, SecondPassageInTheFirstSecondSaysItWaitsAndComesBack) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
  {
    console::ScriptedConsole con;
    survey::SurveyState s = passages_state();
    Walk w;
    w.second_seconds = 0;
    script_walk(con, w, keys_to_second_rate_page);  // the key that ends passage 2 comes at once
    ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
    // It waits for a key, and says so instead of "one moment".
    EXPECT_EQ(con.text_at(12, 31, 4), "    ");
    EXPECT_EQ(survey_testing::trimmed(con.row_text(12)), survey::centred("<56>").insert(0, 8, ' '));
    EXPECT_EQ(con.text_at(21, 27, 4), "<33>");
    EXPECT_EQ(phase_fixtures::record_pos(s), 128);
  }
  console::ScriptedConsole con;
  survey::SurveyState s = passages_state();
  Walk w;
  w.second_seconds = 0;
  script_walk(con, w, keys_to_second_rate_page);
  con.type("x");
  con.pause(40);
  con.type("x");
  ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(slot(s, 128), 208);
}

// While a timed passage is on the screen, the line under the page says that a key ends it.
TEST(ReadingPassages, TimedPassagesSayThatAKeyEndsTheReading) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
  const std::string prompt = survey::centred("<57>").insert(0, 8, ' ');
  for (const int keys : {keys_to_first_rate_page - 1, keys_to_second_rate_page - 1}) {
    SCOPED_TRACE(keys);
    console::ScriptedConsole con;
    survey::SurveyState s = passages_state();
    script_walk(con, Walk{}, keys);
    ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(survey_testing::trimmed(con.row_text(23)), prompt) << con.dump();
    EXPECT_EQ(con.text_at(6, 9, 2), keys < 10 ? "A1" : "E1");
  }
}

TEST(ReadingPassages, SecondRatePageComparesWithTheFirst) {
  struct ComparisonCase {
    double second_seconds;  // the first passage takes 42 seconds: 198
    std::string rate_row;
    std::string comparison_row;
  };
  const std::vector<ComparisonCase> cases = {
      {40, "<17>208<18>", "<15><19>"},               // exactly 10 faster
      {41, "<17>203<18>", "about the same as<19>"},  // 5 faster
      {44, "<17>189<18>", "about the same as<19>"},  // 9 slower
      {45, "<17>185<18>", "<16><19>"},               // 13 slower
  };
  for (const ComparisonCase& c : cases) {
    SCOPED_TRACE(c.second_seconds);
    phase_fixtures::WorkFolder folder;
    phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
    console::ScriptedConsole con;
    survey::SurveyState s = passages_state();
    Walk w;
    w.second_seconds = c.second_seconds;
    script_walk(con, w, keys_to_second_rate_page);
    ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(con.text_at(6, 9, 3), "F1 ");
    EXPECT_EQ(con.text_at(8, 9, static_cast<int>(c.rate_row.size())), c.rate_row);
    EXPECT_EQ(con.text_at(9, 9, static_cast<int>(c.comparison_row.size())), c.comparison_row);
    EXPECT_EQ(con.text_at(11, 9, 3), "F2 ");
    EXPECT_EQ(con.text_at(17, 9, 3), "F6 ");
  }
}

TEST(ReadingPassages, QuestionScreenCentresTheQuestionAndItsChoices) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
  console::ScriptedConsole con;
  survey::SurveyState s = passages_state();
  script_walk(con, Walk{}, keys_to_first_question);  // stop at question 1
  ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(con.text_at(6, 9, 8), "<12> 1: ");
  EXPECT_EQ(con.cell(6, 9).fg, 1);
  // "first question 1?" (17): column round(47 / 2 + 9) = 33 (halves away from zero).
  EXPECT_EQ(con.text_at(9, 32, 19), " first question 1? ");
  // Longest choice 20 + 3 = 23: column round(41 / 2 + 9) = 30.
  EXPECT_EQ(con.text_at(12, 29, 11), "  1. choice");
  EXPECT_EQ(con.text_at(13, 30, 24), " 2. the longest choice 2");
  EXPECT_EQ(con.text_at(15, 30, 12), " 4. choice 4");
  EXPECT_EQ(con.text_at(21, 29, 4), "<35>");
}

TEST(ReadingPassages, ResultsPageShowsScoreCategoriesAndVerdict) {
  struct ResultsCase {
    std::string answers;
    std::string score_row;
    std::string c_row;
    std::string d_row;
    std::string m_row;
    std::string verdict;
  };
  const std::vector<ResultsCase> cases = {
      {"1234123412", "<43> 100%", "<45> 3<46>", "<47> 2<48>", "<49><13>", "<39>"},
      {"1234124123", "<43> 60%", "<45> 2<46>", "<47> 2<48>", "<49><13>", "<40>"},
      {"1234134413", "<43> 70%", "<45> 3<46>", "<47> 2<48>", "<49><14>", "<39>"},
  };
  for (const ResultsCase& c : cases) {
    SCOPED_TRACE(c.answers);
    phase_fixtures::WorkFolder folder;
    phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
    console::ScriptedConsole con;
    survey::SurveyState s = passages_state();
    Walk w;
    w.answers1 = c.answers;
    script_walk(con, w, keys_to_first_results);
    ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(con.text_at(6, 9, 22), std::string(16, ' ') + "<42> 1");
    EXPECT_EQ(con.text_at(8, 15, static_cast<int>(c.score_row.size())), c.score_row);
    EXPECT_EQ(con.text_at(10, 15, 4), "<44>");
    EXPECT_EQ(con.text_at(12, 15, static_cast<int>(c.c_row.size())), c.c_row);
    EXPECT_EQ(con.text_at(13, 15, static_cast<int>(c.d_row.size())), c.d_row);
    EXPECT_EQ(con.text_at(14, 15, static_cast<int>(c.m_row.size())), c.m_row);
    const std::string rate_row = "<50> 198<41><51>" + c.verdict;
    EXPECT_EQ(con.text_at(17, 15, static_cast<int>(rate_row.size())), rate_row);
    EXPECT_EQ(con.cell(8, 15).fg, 4);   // accent
    EXPECT_EQ(con.cell(12, 15).fg, 1);  // body label
    EXPECT_EQ(con.cell(12, 20).fg, 4);  // accent count
    EXPECT_EQ(con.cell(17, 15).fg, 1);
    EXPECT_EQ(con.cell(17, 31).fg, 4);  // the verdict
  }
}

TEST(ReadingPassages, PassageThreeIntroductionComparesTheScores) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
  console::ScriptedConsole con;
  survey::SurveyState s = passages_state();
  Walk w;
  w.answers2 = "1234123411";  // 9 right against 10: lower
  script_walk(con, w, keys_to_third_introduction);
  ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(con.text_at(6, 9, 16), "<29><23><30><24>");
  EXPECT_EQ(con.text_at(7, 9, 4), "<25>");
  EXPECT_EQ(con.text_at(9, 9, 3), "G1 ");
  EXPECT_EQ(con.text_at(19, 9, 3), "G9 ");
}

TEST(ReadingPassages, PacedDisplayMovesAWindowAlongEachLine) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
  console::ScriptedConsole con;
  survey::SurveyState s = passages_state();
  script_walk(con, Walk{}, keys_to_paced_rate_page);
  ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);

  const std::string& first = pace_lines[0];
  const auto& frames = con.presented();
  std::size_t i = 0;
  while (i < frames.size() &&
         frames[i].row_text(6).find(first.substr(0, 18)) == std::string::npos) {
    ++i;
  }
  ASSERT_LT(i + 20, frames.size());
  // Position x: a space at column x + 9, then up to 18 characters of the line, each at its own
  // column; positions 1 to 36 - 16.
  for (std::size_t x = 1; x <= 20; ++x, ++i) {
    std::string expected = std::string(x + 9, ' ') + first.substr(x - 1, 18);
    expected.resize(80, ' ');
    EXPECT_EQ(frames[i].row_text(6), expected) << "position " << x;
  }
  EXPECT_EQ(frames[i].row_text(6), std::string(80, ' '));  // wiped after the line
  bool short_line_seen = false;
  bool third_line_on_row_8 = false;
  for (const console::Screen& frame : frames) {
    short_line_seen = short_line_seen || frame.row_text(7).find("short") != std::string::npos;
    third_line_on_row_8 =
        third_line_on_row_8 || frame.row_text(8).substr(9, 19) == " paced line 13 ----";
  }
  EXPECT_FALSE(short_line_seen);
  EXPECT_TRUE(third_line_on_row_8);

  // The paced rate page over the cleared display: its rate on page row 1, block 15 below.
  EXPECT_EQ(con.text_at(6, 9, 12), "<31> 379<32>");
  EXPECT_EQ(con.text_at(7, 9, 3), "H1 ");
  EXPECT_EQ(con.text_at(19, 9, 3), "H10");
  EXPECT_EQ(slot(s, 165), 379);
}

// A window shrunk for 8 seconds while the moving window runs: the display waits behind the size
// notice and goes on where it stopped, so its rate is the one it has without the notice, and the
// seconds hidden are recorded.
TEST(ReadingPassages, PacedDisplayWaitsWhileTheNoticeHidesIt) {
  const auto run_with = [](double shrunk_seconds) {
    phase_fixtures::WorkFolder folder;
    phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
    console::ScriptedConsole con;
    survey::SurveyState s = passages_state();
    script_walk(con, Walk{}, keys_to_third_introduction);
    con.type("x");  // the display starts; the window shrinks at its first wait
    if (shrunk_seconds > 0)
      con.shrink_window(shrunk_seconds);
    EXPECT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
    return std::make_pair(con.elapsed_seconds(), s);
  };
  const auto [seen_seconds, seen] = run_with(0);
  const auto [hidden_seconds, hidden] = run_with(8);
  EXPECT_EQ(slot(hidden, 165), slot(seen, 165));
  EXPECT_EQ(slot(hidden, 165), 379);
  EXPECT_NEAR(hidden.timing(3).hidden_seconds, 8, 0.2);
  EXPECT_EQ(seen.timing(3).hidden_seconds, 0);
  EXPECT_NEAR(hidden_seconds - seen_seconds, 8, 0.5);
  EXPECT_NEAR(hidden.timing(3).reading_ms, seen.timing(3).reading_ms, 200);
  EXPECT_EQ(hidden.timing(3).status, survey::RateStatus::display_pace);
}

// The paced passage's rate is the display's pace: its results page says so, and then how well
// the reader understood at that pace.
TEST(ReadingPassages, PacedResultsSayTheRateIsTheDisplays) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
  console::ScriptedConsole con;
  survey::SurveyState s = passages_state();
  script_walk(con, Walk{});
  ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::returned);
  bool paced_results_seen = false;
  for (const console::Screen& frame : con.presented()) {
    paced_results_seen =
        paced_results_seen ||
        (frame.row_text(6).find("<42> 3") != std::string::npos &&
         survey_testing::trimmed(frame.row_text(17)) == std::string(14, ' ') + "<151> 379<41>." &&
         survey_testing::trimmed(frame.row_text(18)) == std::string(14, ' ') + "<152><39>");
  }
  EXPECT_TRUE(paced_results_seen);
  EXPECT_EQ(s.timing(3).status, survey::RateStatus::display_pace);
}

// The paced display runs at one pace whatever machine type was chosen: the waits of every
// speed factor the launcher sets add up to the same time, 7428 iterations of machine type 1
// (1/335 s each) for this copy file, and so to the same rate.
TEST(ReadingPassages, PacedDisplayTakesTheSameTimeForEveryMachineType) {
  const auto run_with = [](float speed_factor) {
    phase_fixtures::WorkFolder folder;
    phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
    console::ScriptedConsole con;
    survey::SurveyState s = passages_state();
    s.chain.speed_factor = speed_factor;
    script_walk(con, Walk{}, keys_to_paced_rate_page);
    EXPECT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
    return std::make_pair(con.elapsed_seconds(), slot(s, 165));
  };
  const double without_waits = run_with(0).first;
  for (const float factor : {6.0f, 10.0f, 30.0f, 5.0f}) {
    SCOPED_TRACE(factor);
    const auto [seconds, rate] = run_with(factor);
    EXPECT_NEAR(seconds - without_waits, 7428 / 335.0, 1e-6);
    EXPECT_EQ(rate, 379);
  }
}

// Started on its own the survey has a speed factor of 0: the display runs without delays, as
// fast as the screen is drawn, which is no reading rate. The page says so and the slot stays 0;
// the lines of the page that speak of a speed set for the reader give way to one saying none
// was, and the introduction says beforehand that the window will run without delays.
TEST(ReadingPassages, PacedDisplayWithoutDelaysMeasuresNoRate) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
  console::ScriptedConsole con;
  survey::SurveyState s = passages_state();
  s.chain.speed_factor = 0;
  script_walk(con, Walk{}, keys_to_paced_rate_page);
  ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(slot(s, 165), 0);
  EXPECT_EQ(s.timing(3).status, survey::RateStatus::not_measured);
  EXPECT_EQ(con.text_at(6, 9, 5), "<63> ");
  EXPECT_EQ(con.text_at(8, 9, 4), "<7> ");
  for (const int row : {7, 9, 11, 12, 13})
    EXPECT_EQ(con.text_at(row, 9, 64), std::string(64, ' ')) << "row " << row;
  EXPECT_EQ(con.text_at(15, 9, 3), "H7 ");
  EXPECT_EQ(con.text_at(19, 9, 3), "H10");

  bool note_on_introduction = false;
  for (const console::Screen& frame : con.presented()) {
    note_on_introduction =
        note_on_introduction || (frame.row_text(9).find("G1") != std::string::npos &&
                                 frame.row_text(18).substr(8, 4) == "<6> ");
  }
  EXPECT_TRUE(note_on_introduction);
}

// With a machine type chosen, the introduction keeps the line that the window sets the speed.
TEST(ReadingPassages, PacedIntroductionWithAMachineTypeHasNoNote) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file());
  console::ScriptedConsole con;
  survey::SurveyState s = passages_state();
  script_walk(con, Walk{}, keys_to_third_introduction);
  ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(con.text_at(9, 9, 3), "G1 ");
  EXPECT_EQ(con.text_at(18, 9, 3), "G8 ");
}

TEST(ReadingPassages, EmptyCategoryLineEndsTheSurvey) {
  phase_fixtures::WorkFolder folder;
  QuestionSet broken = default_questions;
  broken.categories[3] = "";
  phase_fixtures::write_lines(phase_fixtures::copy_name, passages_copy_file(broken));
  console::ScriptedConsole con;
  survey::SurveyState s = passages_state();
  script_walk(con, Walk{});
  const auto outcome = run_passages(con, s);
  ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::ended);
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_EQ(outcome.failure->file, "RDQCOPY1.");
  EXPECT_NE(outcome.failure->reason.find("question 4"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// The shipped passages as the reader sees them.

// The copy file from passage 1 on, as the phase reads it after the flash test.
std::vector<std::string> shipped_passage_blocks() {
  using survey::copy_blocks::Block;
  const std::vector<std::string> copy =
      survey_testing::file_lines(survey_testing::shipped_data("RDQCOPY1"));
  int first = 0;
  for (int b = 1; b < static_cast<int>(Block::passage_1); ++b)
    first += survey::copy_blocks::block_lines(static_cast<Block>(b));
  return {copy.begin() + first, copy.end()};
}

int words_in(const std::string& text) {
  std::istringstream in(text);
  std::string word;
  int count = 0;
  while (in >> word) ++count;
  return count;
}

// The words the rate formula counts for each passage are the words on the screen: the timed
// passages as their page shows them, the paced one as its window passes over every line.
TEST(ReadingPassages, EveryPassageShowsTheWordsItsRateCounts) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, shipped_passage_blocks());
  const auto page_words = [](const console::ScriptedConsole& con) {
    int words = 0;
    for (int row = 6; row <= 21; ++row) words += words_in(con.text_at(row, 9, 72));
    return words;
  };
  for (const auto& [passage, keys] :
       {std::pair{1, 2}, std::pair{2, keys_to_second_rate_page - 1}}) {
    SCOPED_TRACE(passage);
    console::ScriptedConsole con;
    survey::SurveyState s = passages_state();
    script_walk(con, Walk{}, keys);
    ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
    ASSERT_EQ(survey_testing::trimmed(con.row_text(23)), survey::centred("<57>").insert(0, 8, ' '))
        << "the passage waits for the key that ends the reading";
    EXPECT_EQ(page_words(con), survey::passage_words);
  }

  console::ScriptedConsole con;
  survey::SurveyState s = passages_state();
  script_walk(con, Walk{}, keys_to_paced_rate_page);
  ASSERT_EQ(run_passages(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
  const std::vector<std::string> lines = [] {
    const std::vector<std::string> blocks = shipped_passage_blocks();
    using survey::copy_blocks::Block;
    int first = 0;
    for (int b = static_cast<int>(Block::passage_1); b < static_cast<int>(Block::passage_3); ++b)
      first += survey::copy_blocks::block_lines(static_cast<Block>(b));
    return std::vector<std::string>(blocks.begin() + first,
                                    blocks.begin() + first + survey::copy_blocks::pace_lines);
  }();
  // Line i is drawn on screen row i + 5, its character x at column x + 10, after the space that
  // wipes the one before: what each column of the row ever showed while the window ran.
  int shown_words = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string seen(lines[i].size(), ' ');
    for (const console::Screen& frame : con.presented()) {
      const std::string row = frame.row_text(static_cast<int>(i) + 6);
      for (std::size_t x = 0; x < lines[i].size(); ++x) {
        if (row[x + 10] == lines[i][x])
          seen[x] = lines[i][x];
      }
    }
    EXPECT_EQ(seen, lines[i]) << "paced line " << i + 1;
    shown_words += words_in(seen);
  }
  EXPECT_EQ(shown_words, survey::passage_words);
}

}  // namespace
