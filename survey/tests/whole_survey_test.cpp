// The whole survey in the scripted console over the shipped text files: from the loading message
// to the printed report and the start of "preview", with the values handed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "console/scripted/scripted_console.h"
#include "console/testing/rows_shown_tally.h"
#include "console/testing/screen_text.h"
#include "launcher/chain/chain_block.h"
#include "survey/csv.h"
#include "survey/phases.h"
#include "survey/session_file.h"
#include "survey/tests/phase_fixtures.h"

namespace {

// The survey as terminals of 24, 23 and 20 rows show it: no screen leaves out the row where an
// answer is typed or a prompt stands, down to 23 rows none a row with something on it, and the
// figures say how many do, and how many timed screens (flashed phrases, timed passages) a window
// of that height cannot show whole, which the terminal covers with the notice instead.
void expect_every_prompt_in_twenty_to_twenty_four_rows(const console::ScriptedConsole& con) {
  for (const int rows : {24, 23, 20}) {
    const testing_support::RowsShownTally tally = testing_support::tally_rows_shown(
        con.presented(),
        {"PRESS ANY KEY", "Press any key", "press a key", "(Enter)", "press X", "press its number",
         "Type the new answer", "Which one of these four", "Your choice", "Press P to print",
         "press Enter"},
        rows, con.presented_timed());
    std::cout << "A whole survey in " << rows << " rows: " << tally.hiding_text << " of "
              << tally.screens << " screens leave out a row with something on it, "
              << tally.timed_not_whole << " of them timed\n";
    EXPECT_EQ(tally.prompts_hidden, std::vector<std::string>{}) << rows << " rows";
    if (rows >= 23) {
      EXPECT_EQ(tally.hiding_text, 0) << rows << " rows";
    }
  }  // The flashed phrases and the timed passages are timed screens, shown whole or not at all.
  const std::vector<bool>& timed = con.presented_timed();
  ASSERT_EQ(timed.size(), con.presented().size());
  for (std::size_t frame = 0; frame < timed.size(); ++frame) {
    if (testing_support::shows(con.presented()[frame], "as soon as you reach the end")) {
      EXPECT_TRUE(timed[frame]) << "frame " << frame;
    }
  }
  EXPECT_GT(std::count(timed.begin(), timed.end(), true), 20) << "the twenty flashed phrases";
}

// The survey's shipped text files, copied into the folder it runs in.
void copy_the_data_files(const std::filesystem::path& folder) {
  for (const char* name : {"RDQVERB1", "RDQCOPY1"}) {
    std::filesystem::copy_file(std::filesystem::path(SOURCE_DIR) / "survey" / "data" / name,
                               folder / name);
  }
}

// The survey as the launcher starts it, at speed factor 5, with the colour flag given.
void start_as_from_the_launcher(console::ScriptedConsole& con, const std::string& colour_flag) {
  launcher::ChainBlock from_launcher;
  from_launcher.colour_flag = colour_flag;
  from_launcher.speed_factor = 5;
  con.set_received_chain(launcher::launcher_slots(from_launcher));
}

TEST(WholeSurvey, FromLoadingToThePrintedReportAndPreview) {
  phase_fixtures::WorkFolder folder;
  copy_the_data_files(folder.path());
  console::ScriptedConsole con;
  start_as_from_the_launcher(con, "1");

  con.type("xx");                                                  // loading prompt, title page
  con.type("Wren\rHalloway\rf\rPinecrest School\rDunmore\r9\rx");  // the form, accepted
  con.type("xx");                                                  // flash instructions
  for (int n = 1; n <= 20; ++n) con.type("r1");
  con.type("x");   // flash results
  con.type("xx");  // closing page, get ready
  con.pause(42);
  con.type("xx");  // passage 1 read in 42 seconds, its rate page
  con.type(
      "1234123412"
      "x"
      "x"
      "x");  // questions, results, introduction of passage 2, get ready
  con.pause(40);
  con.type("xx");  // passage 2 in 40 seconds, its rate page
  con.type(
      "1234123412"
      "x"
      "x"
      "x");  // questions, results, passage-3 intro, paced rate page
  con.type(
      "1234123412"
      "x");
  con.type(
      "+++"
      "e"
      "p"
      "x");  // the last report page, end screen, print

  const auto outcome = con.run([] { survey::run_survey(); });
  expect_every_prompt_in_twenty_to_twenty_four_rows(con);
  ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::program_started) << con.dump();
  EXPECT_EQ(con.key_polls(), 0) << "every prompt sleeps until its key comes";
  EXPECT_EQ(outcome.started_program, "preview");
  const launcher::ChainBlock handed_on = launcher::chain_from_slots(outcome.chain);
  EXPECT_EQ(handed_on.colour_flag, "1");
  EXPECT_EQ(handed_on.chain_tag, "1");
  EXPECT_EQ(handed_on.speed_factor, 5);
  EXPECT_EQ(handed_on.chain_pad, std::string(40, ' '));
  EXPECT_EQ(handed_on.start_clock[1], 10);

  ASSERT_EQ(con.print_jobs().size(), 1u);
  std::vector<std::string> report = con.print_jobs().front();
  ASSERT_EQ(report.size(), 57u);
  EXPECT_EQ(report.back(), "\f");  // the form feed that ends the printed report
  report.pop_back();
  for (const std::string& line : report) {
    EXPECT_EQ(line.substr(0, 5), "     ");
    EXPECT_LE(line.size(), 5u + 72u) << line;  // each fits its row of the report page
  }
  EXPECT_EQ(report[0], "     READING SKILLS SURVEY: YOUR REPORT");
  EXPECT_NE(report[2].find("03/10/26"), std::string::npos) << report[2];
  EXPECT_EQ(report[4], "     Reader: Wren Halloway");  // in grade 9: no "Ms." for a pupil
  EXPECT_EQ(report[5], "     Pinecrest School");
  EXPECT_EQ(report[19].substr(0, 32), "     Reading rate: 198 words per");
  EXPECT_EQ(report[26].substr(0, 32), "     Reading rate: 208 words per");
}

// The session files kept in results/ of a folder: how many, and the first one's name, rows and
// summary (its fields' values by name).
struct KeptSession {
  int files = 0;
  std::string name;
  std::vector<survey::csv::Row> rows;
  std::map<std::string, std::string> summary;
};

KeptSession kept_session(const std::filesystem::path& folder) {
  KeptSession kept;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "results", error)) {
    if (kept.files++ > 0)
      continue;
    kept.name = entry.path().filename().string();
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    kept.rows = survey::csv::parse(text).value_or(std::vector<survey::csv::Row>{});
  }
  if (kept.rows.empty())
    return kept;
  const survey::csv::Row& columns = kept.rows.front();
  const std::size_t record = phase_fixtures::column_of(columns, "record");
  const std::size_t field = phase_fixtures::column_of(columns, "field");
  const std::size_t value = phase_fixtures::column_of(columns, "value");
  for (const survey::csv::Row& row : kept.rows) {
    if (row.size() == columns.size() && row[record] == "summary")
      kept.summary[row[field]] = row[value];
  }
  return kept;
}

// The same run keeps its results in results/ beside the data: read back and parsed, a row for
// each flash item, question and passage, then the summary.
TEST(WholeSurvey, KeepsTheSessionsResultsBesideTheData) {
  phase_fixtures::WorkFolder folder;
  copy_the_data_files(folder.path());
  const phase_fixtures::ScopedSetting no_setting(survey::results_setting, std::nullopt);
  console::ScriptedConsole con;
  start_as_from_the_launcher(con, "1");
  con.type("xx");
  con.type("Wren\rHalloway\rf\rPinecrest, West\rDunmore\r9\rx");
  con.type("xx");
  for (int n = 1; n <= 20; ++n) con.type(n % 2 == 0 ? "r1" : "r2");
  con.type("xxx");
  con.pause(42);
  con.type("xx1234123412xxx");
  con.pause(40);
  con.type("xx1234123412xxx1234123412x");
  con.type("e\r");
  ASSERT_EQ(con.run([] { survey::run_survey(); }).kind, console::RunOutcome::Kind::program_started)
      << con.dump();

  const KeptSession kept = kept_session(folder.path());
  ASSERT_EQ(kept.files, 1);
  EXPECT_EQ(kept.name.substr(0, 13), "2026-03-10_10");
  EXPECT_EQ(kept.name.substr(kept.name.size() - 18), "_Wren-Halloway.csv");
  ASSERT_FALSE(kept.rows.empty());
  const survey::csv::Row& columns = kept.rows.front();
  const auto column = [&columns](const std::string& name) {
    return phase_fixtures::column_of(columns, name);
  };
  std::vector<survey::csv::Row> flashes, questions, passages;
  for (const survey::csv::Row& row : kept.rows) {
    ASSERT_EQ(row.size(), columns.size()) << survey::csv::row(row);
    const std::string& record = row[column("record")];
    if (record == "flash")
      flashes.push_back(row);
    else if (record == "question")
      questions.push_back(row);
    else if (record == "passage")
      passages.push_back(row);
  }
  std::map<std::string, std::string> summary = kept.summary;
  ASSERT_EQ(flashes.size(), 20u);
  for (std::size_t i = 0; i < flashes.size(); ++i) {
    EXPECT_EQ(flashes[i][column("item")], std::to_string(i + 1));
    EXPECT_EQ(flashes[i][column("answer")], i % 2 == 1 ? "1" : "2");
    EXPECT_FALSE(flashes[i][column("shown")].empty());
    EXPECT_FALSE(flashes[i][column("choice_4")].empty());
    EXPECT_FALSE(flashes[i][column("level")].empty());
    EXPECT_FALSE(flashes[i][column("measured_ms")].empty());
    EXPECT_EQ(flashes[i][column("showings")], "1");
  }
  EXPECT_EQ(flashes[0][column("nominal_ms")], "219.3");  // 50 counts: 50 / 335 s + 70 ms
  ASSERT_EQ(questions.size(), 30u);
  for (std::size_t i = 0; i < questions.size(); ++i) {
    EXPECT_EQ(questions[i][column("passage")], std::to_string(i / 10 + 1));
    EXPECT_EQ(questions[i][column("item")], std::to_string(i % 10 + 1));
    EXPECT_EQ(questions[i][column("answer")], std::string(1, "1234123412"[i % 10]));
    EXPECT_EQ(questions[i][column("category")].size(), 1u);
  }
  ASSERT_EQ(passages.size(), 3u);
  EXPECT_EQ(passages[0][column("reading_ms")], "42000.0");
  EXPECT_EQ(passages[0][column("rate")], "198");
  EXPECT_EQ(passages[0][column("reading")], "timed");
  EXPECT_EQ(passages[0][column("rate_status")], "measured");
  EXPECT_EQ(passages[1][column("reading_ms")], "40000.0");
  EXPECT_EQ(passages[1][column("words")], "139");
  EXPECT_EQ(passages[2][column("reading")], "paced");
  EXPECT_EQ(summary["first_name"], "Wren");
  EXPECT_EQ(summary["school"], "Pinecrest, West");
  EXPECT_EQ(summary["grade"], "9");
  EXPECT_EQ(summary["machine_type"], "4");
  EXPECT_EQ(summary["machine"], "IBM PC jr or Tandy 1000");
  EXPECT_EQ(summary["speed_factor"], "5");
  EXPECT_EQ(summary["date"], "2026-03-10");
  EXPECT_EQ(summary["started"], "10:00:00");
  EXPECT_EQ(summary["passage_1_rate"], "198");
  EXPECT_EQ(summary["passage_2_rate"], "208");
  EXPECT_EQ(summary["state"], "complete");
  EXPECT_EQ(summary.size(), 17 + std::size(survey::report_figure_fields));
}

// A reader in grade 5 who read passage 1 in 55 seconds, 151 words per minute, and answered its
// questions right: the rate page, the report's best rate and the session file name the same band
// of the same group, a little above the middle of grade 5 (150 to 178).
TEST(WholeSurvey, ThePageTheReportAndTheFileRateAgainstTheSameGroup) {
  phase_fixtures::WorkFolder folder;
  copy_the_data_files(folder.path());
  const phase_fixtures::ScopedSetting results_here(survey::results_setting, std::nullopt);
  console::ScriptedConsole con;
  start_as_from_the_launcher(con, "1");
  con.type("xx");
  con.type("Tam\rOrley\rm\rBrook Lane School\rDunmore\r5th\rx");
  con.type("xx");
  for (int n = 1; n <= 20; ++n) con.type("r1");
  con.type("xxx");
  con.pause(55);
  con.type("xx2421321431xxx");  // passage 1's questions, all right
  con.pause(40);
  con.type("xx1111111111xxx1111111111x");
  con.type("ep\r");
  ASSERT_EQ(con.run([] { survey::run_survey(); }).kind, console::RunOutcome::Kind::program_started)
      << con.dump();

  const std::string rating = "a little above the middle for grade 5.";
  bool page_seen = false;
  for (const console::Screen& frame : con.presented()) {
    page_seen =
        page_seen || frame.row_text(8).substr(8).starts_with("151 words per minute, " + rating);
  }
  EXPECT_TRUE(page_seen) << "the passage-1 rate page";
  ASSERT_EQ(con.print_jobs().size(), 1u);
  const std::vector<std::string>& report = con.print_jobs().front();
  EXPECT_EQ(report[41], "     Your best rate with good understanding: 151 words per minute.");
  EXPECT_EQ(report[42], "     That rate is " + rating);
  EXPECT_EQ(report[4], "     Reader: Tam Orley");
  const KeptSession kept = kept_session(folder.path());
  ASSERT_EQ(kept.files, 1);
  EXPECT_EQ(kept.summary.at("grade"), "5t");
  EXPECT_EQ(kept.summary.at("passage_1_rate"), "151");
  EXPECT_EQ(kept.summary.at("passage_1_rating") + ".", rating);
  EXPECT_EQ(kept.summary.at("best_rate"), "151");
  EXPECT_EQ(kept.summary.at("best_rate_rating") + ".", rating);
}

// A session ended anywhere after the form keeps every row it finished: the survey is left
// waiting for a key at each point in turn (the script ends there), and its file then holds the
// flash items, passages and questions done so far, marked incomplete.
TEST(WholeSurvey, EndedAnywhereKeepsEveryRowFinishedSoFar) {
  struct Step {
    std::string keys;
    double pause = 0;  // seconds read before the keys
  };
  std::vector<Step> steps = {{"xx"}, {"Wren\rHalloway\rf\rPinecrest\rDunmore\r9\rx"}, {"xx"}};
  for (int n = 1; n <= 20; ++n) steps.push_back({"r1"});
  // Flash results, closing page, get ready; passage 1 read in 42 seconds; its rate page and four
  // questions; six more, its results, passage 2's introduction and get ready; passage 2 read in
  // 40 seconds; its rate page and five questions; five more; its results and passage 3's
  // introduction, after which the moving window runs; its rate page and two questions; eight more.
  const std::vector<Step> rest = {{"xxx"},    {"x", 42}, {"x1234"}, {"123412xxx"}, {"x", 40},
                                  {"x12341"}, {"23412"}, {"xx"},    {"x12"},       {"34123412"}};
  steps.insert(steps.end(), rest.begin(), rest.end());
  struct Cut {
    std::size_t steps;  // the steps taken before the survey waits in vain
    int flash, passages, questions;
  };
  const std::vector<Cut> cuts = {{2, 0, 0, 0},    {3 + 7, 7, 0, 0}, {3 + 20, 20, 0, 0},
                                 {25, 20, 1, 0},  {26, 20, 1, 4},   {27, 20, 1, 10},
                                 {28, 20, 2, 10}, {29, 20, 2, 15},  {30, 20, 2, 20},
                                 {31, 20, 3, 20}, {32, 20, 3, 22},  {33, 20, 3, 30}};
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(testing::Message() << "after " << cut.steps << " steps");
    phase_fixtures::WorkFolder folder;
    copy_the_data_files(folder.path());
    const phase_fixtures::ScopedSetting no_setting(survey::results_setting, std::nullopt);
    console::ScriptedConsole con;
    start_as_from_the_launcher(con, "");
    for (std::size_t n = 0; n < cut.steps; ++n) {
      if (steps[n].pause > 0)
        con.pause(steps[n].pause);
      con.type(steps[n].keys);
    }
    ASSERT_EQ(con.run([] { survey::run_survey(); }).kind, console::RunOutcome::Kind::keys_exhausted)
        << con.dump();
    const KeptSession kept = kept_session(folder.path());
    ASSERT_EQ(kept.files, 1);
    ASSERT_FALSE(kept.rows.empty());
    const std::size_t record = phase_fixtures::column_of(kept.rows.front(), "record");
    std::map<std::string, int> kinds;
    for (const survey::csv::Row& row : kept.rows) ++kinds[row[record]];
    EXPECT_EQ(kinds["flash"], cut.flash);
    EXPECT_EQ(kinds["passage"], cut.passages);
    EXPECT_EQ(kinds["question"], cut.questions);
    EXPECT_EQ(kept.summary.at("state"), "incomplete");
    EXPECT_EQ(kept.summary.at("first_name"), "Wren");
  }
}

}  // namespace
