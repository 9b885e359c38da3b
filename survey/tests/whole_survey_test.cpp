// The whole survey in the scripted console over the shipped text files: from the loading message
// to the printed report and the start of "preview", with the values handed on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/scripted/scripted_console.h"
#include "launcher/chain/chain_block.h"
#include "survey/phases.h"
#include "survey/tests/phase_fixtures.h"

namespace {

TEST(WholeSurvey, FromLoadingToThePrintedReportAndPreview) {
  phase_fixtures::WorkFolder folder;
  for (const char* name : {"RDQVERB1", "RDQCOPY1"}) {
    std::filesystem::copy_file(std::filesystem::path(SOURCE_DIR) / "survey" / "data" / name,
                               folder.path() / name);
  }
  console::ScriptedConsole con;
  launcher::ChainBlock from_launcher;
  from_launcher.colour_flag = "1";
  from_launcher.speed_factor = 5;
  con.set_received_chain(launcher::launcher_slots(from_launcher));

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
  ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::program_started) << con.dump();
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
  EXPECT_EQ(report[4], "     Reader: Ms. Wren Halloway");
  EXPECT_EQ(report[5], "     Pinecrest School");
  EXPECT_EQ(report[19].substr(0, 32), "     Reading rate: 198 words per");
  EXPECT_EQ(report[26].substr(0, 32), "     Reading rate: 208 words per");
}

}  // namespace
