// The final report: the 56 lines and the best rate they name, the minutes since the flash test
// began, paging through the report, the end screen, printing to a file and a printer that
// cannot be reached, and the hand-over to "preview".
#include "survey/final_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/scripted/scripted_console.h"
#include "launcher/chain/chain_block.h"
#include "survey/phases.h"
#include "survey/record_layout.h"
#include "survey/session_file.h"
#include "survey/tests/phase_fixtures.h"
#include "survey/tests/survey_folder.h"

namespace {

using phase_fixtures::marker;

namespace record = survey::record;
using survey::Slot;

void set(survey::SurveyState& s, Slot slot, float value) {
  s.slot(slot) = value;
}

// A reader who ended the flash test at level 4 and read passages 1 and 2 well, passage 3 less so.
survey::SurveyState finished_state() {
  survey::SurveyState s = phase_fixtures::prepared_state();
  s.test_start = 36000;  // 10:00:00
  set(s, record::last_level_value, 960);
  set(s, record::last_level_figure, 8);
  set(s, record::last_level, 4);
  struct PassageResults {
    float rate, right, category_c, category_d, category_m;
  };
  const std::array<PassageResults, 3> passages = {{
      {198, 8, 3, 2, 1}, {208, 7, 2, 1, 0}, {379, 6, 1, 3, 2},  // the paced passage
  }};
  for (int n = 1; n <= 3; ++n) {
    const record::PassageSlots& slots = record::passage(n);
    const PassageResults& results = passages[static_cast<std::size_t>(n - 1)];
    set(s, slots.rate, results.rate);
    set(s, slots.right, results.right);
    set(s, slots.category_c, results.category_c);
    set(s, slots.category_d, results.category_d);
    set(s, slots.category_m, results.category_m);
  }
  return s;
}

TEST(FinalReport, TheFiftySixLines) {
  survey::SurveyState s = finished_state();
  const survey::ReportLines lines = survey::compose_report(s, 36000 + 125);
  const std::vector<std::string> expected = {
      "",  // line 0 is not part of the report
      "<89>",
      "",
      "<90>03/10/26          <91> 2<92>",
      "",
      "<94>Wren Halloway",
      "Pinecrest School",
      "Year 9",
      "",
      "",
      "<96>",
      "<101>1/8<97><102><99> 4<100>",
      "<105> 4<104>",
      "",
      "<106> 900<107>",  // level 4's 960, within the ceiling
      "<108> 624<107>",  // three times passage 2's 208
      "<109>",
      "",
      "<110>",
      "<111>",
      "<112> 198<107><117>",
      "<113> 80%",
      "<114> 2<119>",
      "<115> 3<120>",
      "<116><122>",
      "",
      "<123>",
      "<112> 208<107><117>",
      "<113> 70%",
      "<114> 1<119>",
      "<115> 2<120>",
      "<116><121>",
      "",
      "<124>",
      "<112> 379<107>",
      "<113> 60%",
      "<114> 3<119>",
      "<115> 1<120>",
      "<116><121>",
      "",
      "<125>",
      "<129>",
      "<85> 208<86>",
      "<130><64><68>.",
      "<131>",
      "",
      "<132><23><133>",
      "<24> <25>",
      "",
      "<135>",
      "<136>",
      "",
      "<137>",
      "<138>",
      "<139>",
      "",
      "<140>",
  };
  ASSERT_EQ(expected.size(), lines.size());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], expected[i]) << "line " << i;
  }
}

TEST(FinalReport, MinutesSinceTheFlashTestBegan) {
  const std::vector<std::pair<float, float>> cases = {
      {125, 2}, {150, 2.5f}, {59, 0.9f}, {0, 0}, {3600, 60}};
  for (const auto& [seconds, minutes] : cases) {
    EXPECT_EQ(survey::report_minutes(36000 + seconds, 36000), minutes) << seconds;
  }
  EXPECT_EQ(survey::report_minutes(20, 86390), 0.5f);  // across midnight
  survey::SurveyState s = finished_state();
  // Under a minute with the 0 before the point; one minute in the singular.
  const std::vector<std::pair<float, std::string>> lines = {{150, " 2.5<92>"}, {42, " 0.7<92>"},
                                                            {60, " 1<37>"},    {65, " 1<37>"},
                                                            {0, " 0<92>"},     {120, " 2<92>"}};
  for (const auto& [seconds, minutes] : lines) {
    EXPECT_EQ(survey::compose_report(s, 36000 + seconds)[3], "<90>03/10/26          <91>" + minutes)
        << seconds;
  }
}

// The paced passage's rate is the pace the display set: the report's line says so.
TEST(FinalReport, ThePacedRateIsCalledTheDisplaysPace) {
  survey::SurveyState s = finished_state();
  set(s, record::passage_3.rate, 308);
  s.timing(3).status = survey::RateStatus::display_pace;
  EXPECT_EQ(survey::compose_report(s, 36000)[34], "<153> 308<107>");
  s.timing(1).status = survey::RateStatus::measured;
  EXPECT_EQ(survey::compose_report(s, 36000)[20].substr(0, 5), "<112>");
}

// No rate on the report passes the ceiling the report applies to a passage left too soon: the
// phrase reading rate and the rate within reach are given as 900 where they would pass it.
TEST(FinalReport, NoRateOnTheReportPassesTheCeiling) {
  struct CeilingCase {
    float phrase_rate, best_rate;
    std::string phrase_line, within_line;
  };
  const std::vector<CeilingCase> cases = {
      {720, 208, "<106> 720<107>", "<108> 624<107>"},
      {900, 299, "<106> 900<107>", "<108> 897<107>"},
      {960, 300, "<106> 900<107>", "<108> 900<107>"},
      {1200, 695, "<106> 900<107>", "<108> 900<107>"},
  };
  for (const CeilingCase& c : cases) {
    SCOPED_TRACE(c.phrase_line + " " + c.within_line);
    survey::SurveyState s = finished_state();
    set(s, record::last_level_value, c.phrase_rate);
    set(s, record::passage_1.rate, c.best_rate);
    set(s, record::passage_2.right, 6);  // passage 1's rate is the best
    const survey::ReportLines lines = survey::compose_report(s, 36000);
    EXPECT_EQ(lines[14], c.phrase_line);
    EXPECT_EQ(lines[15], c.within_line);
  }
}

struct BestRateCase {
  std::string name;
  float right1, right2, right3;
  float rate1, rate2, paced;
  float best;
  std::string line;
};

TEST(FinalReport, BestRateAmongThePassagesAnsweredWell) {
  const std::vector<BestRateCase> cases = {
      {"only the paced passage", 6, 6, 7, 200, 210, 300, 300, "<87> 300<88>"},
      {"both, passage 2 faster", 7, 8, 9, 250, 300, 400, 300, "<85> 300<86>"},
      {"both, passage 1 faster", 8, 7, 9, 300, 250, 400, 300, "<85> 300<86>"},
      {"both, equal", 7, 7, 0, 250, 250, 400, 250, "<85> 250<86>"},
      {"passage 1 only", 7, 6, 9, 250, 300, 400, 250, "<85> 250<86>"},
      {"passage 2 only", 6, 10, 9, 250, 300, 400, 300, "<85> 300<86>"},
      {"none", 6, 6, 6, 250, 300, 400, 0, ""},
      {"three times above the ceiling", 7, 6, 9, 350, 300, 400, 350, "<85> 350<86>"},
  };
  for (const BestRateCase& c : cases) {
    SCOPED_TRACE(c.name);
    survey::SurveyState s = finished_state();
    set(s, record::passage_1.right, c.right1);
    set(s, record::passage_2.right, c.right2);
    set(s, record::passage_3.right, c.right3);
    set(s, record::passage_1.rate, c.rate1);
    set(s, record::passage_2.rate, c.rate2);
    set(s, record::passage_3.rate, c.paced);
    const survey::BestRate best = survey::find_best_rate(s);
    EXPECT_EQ(best.best_rate, c.best);
    EXPECT_EQ(best.best_line, c.line);
    const survey::ReportLines lines = survey::compose_report(s, 36000);
    // Three times the best rate, but never more than the ceiling the report applies.
    EXPECT_EQ(lines[15],
              c.best > 0 ? "<108>" + console::number_text(std::min(3 * c.best, 900.0f)) + "<107>"
                         : std::string("<108><53>"));  // not measured
    if (c.best > 0) {
      EXPECT_EQ(lines[41], "<129>");
      EXPECT_EQ(lines[42], c.line);
      // The paced passage's figure is rated as the pace the reader kept up with.
      const bool paced = c.line.starts_with("<87>");
      EXPECT_TRUE(lines[43].starts_with(paced ? "<154>" : "<130>")) << lines[43];
      EXPECT_EQ(lines[44], "<131>");
    } else {
      EXPECT_EQ(lines[41], "");
      EXPECT_EQ(lines[42], "<126>");
      EXPECT_EQ(lines[43], "<127>");
      EXPECT_EQ(lines[44], "<128>");
    }
  }
}

TEST(FinalReport, LinesThatDependOnTheReader) {
  survey::SurveyState s = finished_state();
  s.entry(survey::Entry::sex) = "M";
  set(s, record::last_level_value, 240);  // a test that completed level 1 only, at figure 8
  set(s, record::last_level_figure, 8);
  set(s, record::last_level, 1);
  set(s, record::passage_1.right, 6);
  set(s, record::passage_1.category_m, 0);
  set(s, record::passage_2.right, 7);
  set(s, record::passage_3.right, 7);
  const survey::ReportLines lines = survey::compose_report(s, 36000);
  EXPECT_EQ(lines[5], "<93>Wren Halloway");
  EXPECT_EQ(lines[11], "<101>1/8<97><102><98>");
  EXPECT_EQ(lines[12], "<105><103>");
  EXPECT_EQ(lines[14], "<106> 240<107>");
  EXPECT_EQ(lines[20], "<112> 198<107><118>");
  EXPECT_EQ(lines[24], "<116><121>");
  EXPECT_EQ(lines[46], "<132><20><133>");  // passage 2 scored higher
  EXPECT_EQ(lines[47], "<21> <22>");
  EXPECT_EQ(lines[49], "<134>");
  // The best rate, 208, is rated against adults' rates, the form giving no grade.
  EXPECT_EQ(lines[43], "<130><64><68>.");
}

// A reader who answered every flash item wrong completed no level: the report says that the
// flash figure, the eye span and the phrase rate were not measured, and with no passage of 7
// right answers the rate within reach is not measured either.
TEST(FinalReport, NothingMeasuredIsNamedAsSuch) {
  survey::SurveyState s = finished_state();
  set(s, record::last_level_value, 0);
  set(s, record::last_level_figure, 0);
  set(s, record::last_level, 0);
  set(s, record::passage_1.right, 6);
  set(s, record::passage_2.right, 6);
  set(s, record::passage_3.right, 6);
  const survey::ReportLines lines = survey::compose_report(s, 36000);
  EXPECT_EQ(lines[11], "<52>");
  EXPECT_EQ(lines[12], "<105><53>");
  EXPECT_EQ(lines[14], "<106><53>");
  EXPECT_EQ(lines[15], "<108><53>");
  EXPECT_EQ(lines[16], "<109>");
  EXPECT_EQ(lines[42], "<126>");
  EXPECT_EQ(lines[43], "<127>");
  EXPECT_EQ(lines[44], "<128>");
}

// Levels completed by the rise rule with answers that guessing explains: the report counts none
// and says why.
TEST(FinalReport, LevelsOnlyGuessedAreNamedAsSuch) {
  survey::SurveyState s = finished_state();
  set(s, record::last_level_value, 0);
  set(s, record::last_level_figure, 0);
  set(s, record::last_level, 0);
  s.flash_levels[1].completed = true;
  const survey::ReportLines lines = survey::compose_report(s, 36000);
  EXPECT_EQ(lines[11], "<81>");
  EXPECT_EQ(lines[12], "<105><53>");
  EXPECT_EQ(lines[14], "<106><53>");
}

// Started on its own, the survey measured no paced rate: the report says so, and the paced
// passage, answered well, gives no best rate and no rate within reach. The lines under the best
// rate's heading say that the passage answered well gave no reading rate, not that none was
// answered well.
TEST(FinalReport, APacedRateNotMeasuredIsNoBestRate) {
  survey::SurveyState s = finished_state();
  set(s, record::passage_1.right, 6);
  set(s, record::passage_2.right, 6);
  set(s, record::passage_3.rate, 0);
  set(s, record::passage_3.right, 9);
  s.timing(3).status = survey::RateStatus::not_measured;
  const survey::ReportLines lines = survey::compose_report(s, 36000);
  EXPECT_EQ(lines[34], "<112><53>");
  EXPECT_EQ(lines[15], "<108><53>");
  EXPECT_EQ(lines[41], "");
  EXPECT_EQ(lines[42], "<149>");
  EXPECT_EQ(lines[43], "<150>");
  EXPECT_EQ(lines[44], "<147>");
  EXPECT_EQ(survey::find_best_rate(s).best_rate, 0);
}

// A passage left too soon to have been read keeps its rate out of the report's best rate: here
// passage 2's 208 is the best, though passage 1 "ran" at 2780.
TEST(FinalReport, APassageLeftTooSoonGivesNoBestRate) {
  survey::SurveyState s = finished_state();
  set(s, record::passage_1.rate, 2780);
  s.timing(1).status = survey::RateStatus::left_too_soon;
  const survey::ReportLines lines = survey::compose_report(s, 36000);
  EXPECT_EQ(lines[20], "<112><62><117>");
  EXPECT_EQ(lines[27], "<112> 208<107><117>");
  EXPECT_EQ(lines[15], "<108> 624<107>");
  EXPECT_EQ(lines[42], "<85> 208<86>");
  s.timing(2).status = survey::RateStatus::left_too_soon;
  set(s, record::passage_3.right, 6);
  EXPECT_EQ(survey::find_best_rate(s).best_rate, 0);
  // Both passages answered well and both left too soon: no best rate, and the report says why.
  const survey::ReportLines none = survey::compose_report(s, 36000);
  EXPECT_EQ(none[41], "");
  EXPECT_EQ(none[42], "<149>");
  EXPECT_EQ(none[43], "<150>");
  EXPECT_EQ(none[44], "<147>");
}

// The name on line 5 has a space only between two parts that were given.
TEST(FinalReport, ReaderLineWithPartsOfTheNameLeftEmpty) {
  const std::vector<std::array<std::string, 3>> cases = {
      {"Wren", "", "<94>Wren"}, {"", "Halloway", "<94>Halloway"}, {"", "", "<94>"}};
  for (const auto& [first, last, line] : cases) {
    survey::SurveyState s = finished_state();
    s.entry(survey::Entry::first_name) = first;
    s.entry(survey::Entry::last_name) = last;
    EXPECT_EQ(survey::compose_report(s, 36000)[5], line);
  }
}

// "Mr." and "Ms." only for the entries M and F of an adult reader; any other entry, empty too,
// and any reader who gave a school grade get the neutral form of address.
TEST(FinalReport, FormOfAddressFollowsTheSexEntry) {
  struct AddressCase {
    std::string sex;
    std::string grade;
    std::string address;
  };
  const std::vector<AddressCase> cases = {
      {"M", "A", "<93>"},  {"F", "A", "<94>"}, {"", "A", "<95>"},   {"q", "A", "<95>"},
      {"m", "A", "<95>"},  {"F", "", "<94>"},  {"M", "13", "<93>"}, {"F", "5", "<95>"},
      {"M", "12", "<95>"}, {"M", "1", "<95>"},
  };
  for (const AddressCase& c : cases) {
    survey::SurveyState s = finished_state();
    s.entry(survey::Entry::sex) = c.sex;
    s.entry(survey::Entry::grade) = c.grade;
    EXPECT_EQ(survey::compose_report(s, 36000)[5], c.address + "Wren Halloway")
        << "\"" << c.sex << "\", grade \"" << c.grade << "\"";
  }
}

// ---------------------------------------------------------------------------------------------
// The phase in the scripted console.

// The phase with no results kept, so that the pages and the printer are seen alone.
console::RunOutcome run_report(console::ScriptedConsole& con, survey::SurveyState& s) {
  const phase_fixtures::ScopedSetting no_results(survey::results_setting, "off");
  return con.run([&] { survey::final_report(s); });
}

void expect_page(const console::ScriptedConsole& con, const survey::ReportLines& lines,
                 int first_line) {
  for (int i = 0; i < 14; ++i) {
    std::string line = lines[static_cast<std::size_t>(first_line + i)];
    line.resize(72, ' ');
    EXPECT_EQ(con.text_at(i + 6, 9, 72), line) << "report line " << first_line + i;
  }
  EXPECT_EQ(con.text_at(20, 9, 66), std::string(65, '_') + " ");
  EXPECT_EQ(con.text_at(21, 9, 6), "<148> ");
}

TEST(FinalReportPhase, PagingForwardWrapsAndBackStopsAtTheFirstPage) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"", 1},   {"+", 15},   {"++", 29},   {"+++", 43}, {"++++", 1}, {"+++++", 15}, {"-", 1},
      {"+-", 1}, {"++-", 15}, {"+++-", 29}, {"==", 29},  {"+_", 1},   {"+q?\r", 15}, {"++++-", 1},
  };
  for (const auto& [keys, first_line] : cases) {
    SCOPED_TRACE("keys \"" + keys + "\"");
    console::ScriptedConsole con;
    survey::SurveyState s = finished_state();
    survey::SurveyState copy = s;
    const survey::ReportLines lines = survey::compose_report(copy, 36000);
    con.type(keys);
    ASSERT_EQ(run_report(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
    expect_page(con, lines, first_line);
    EXPECT_EQ(con.cell(6, 9).fg, 0);  // plain colour
  }
}

TEST(FinalReportPhase, EndScreenClosesTheCopyFileAndRedrawsOnOtherKeys) {
  phase_fixtures::WorkFolder folder;
  phase_fixtures::write_lines(phase_fixtures::copy_name, {"left over"});
  for (const std::string keys : {"+e", "+E", "eab"}) {
    SCOPED_TRACE(keys);
    console::ScriptedConsole con;
    survey::SurveyState s = finished_state();
    con.type(keys);
    const auto outcome = con.run([&] {
      phase_fixtures::open_copy_file();
      survey::final_report(s);
    });
    ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(con.text_at(12, 21, 6), "<141> ");
    EXPECT_EQ(con.text_at(13, 39, 6), "<142> ");
    EXPECT_EQ(con.text_at(14, 25, 6), "<144> ");
    EXPECT_EQ(con.text_at(6, 9, 4), "    ");  // the report is gone
    // File 2 is free again: opening it does not fail.
    EXPECT_EQ(con.run([] { phase_fixtures::open_copy_file(); }).kind,
              console::RunOutcome::Kind::returned);
  }
}

TEST(FinalReportPhase, EnterStartsPreviewWithAllFiveSlots) {
  console::ScriptedConsole con;
  survey::SurveyState s = finished_state();
  s.chain.chain_tag = "1";
  s.chain.chain_pad = std::string(40, ' ');
  s.chain.start_clock = {0, 10, 0, 0};
  con.type("e\r");
  const auto outcome = run_report(con, s);
  ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::program_started);
  EXPECT_EQ(outcome.started_program, "preview");
  EXPECT_EQ(outcome.chain, launcher::survey_slots(s.chain));
  EXPECT_EQ(con.dump(), std::string(24, '\n'));  // cleared first
}

// PRINTER_FILE for the life of a test.
class PrinterFile {
 public:
  explicit PrinterFile(const std::string& path) { setenv("PRINTER_FILE", path.c_str(), 1); }
  ~PrinterFile() { unsetenv("PRINTER_FILE"); }
};

TEST(FinalReportPhase, PrintingSendsTheFiftySixLinesThenStartsPreview) {
  {
    console::ScriptedConsole con;
    survey::SurveyState s = finished_state();
    con.type("ep");  // the message before printing waits for a key
    ASSERT_EQ(run_report(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(con.text_at(12, 24, 6), "<145> ");
    EXPECT_TRUE(con.print_jobs().empty());
  }
  console::ScriptedConsole con;
  survey::SurveyState s = finished_state();
  survey::SurveyState copy = s;
  const survey::ReportLines lines = survey::compose_report(copy, 36000);
  con.type(
      "e"
      "P"
      "x");
  const auto outcome = run_report(con, s);
  ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::program_started);
  EXPECT_EQ(outcome.started_program, "preview");
  EXPECT_EQ(outcome.chain, launcher::survey_slots(s.chain));
  ASSERT_EQ(con.print_jobs().size(), 1u) << "one job, handed over before preview starts";
  const console::PrintJob& got = con.print_jobs().front();
  ASSERT_EQ(got.size(), 57u);
  for (std::size_t i = 0; i < 56; ++i) {
    EXPECT_EQ(got[i], "     " + lines[i + 1]) << "printed line " << i + 1;
  }
  EXPECT_EQ(got[56], "\f") << "a form feed ends the report";
}

// Two reports printed one after the other into the same file stand apart, a form feed between.
TEST(FinalReportPhase, ReportsPrintedOneAfterAnotherAreSeparatedByAFormFeed) {
  phase_fixtures::WorkFolder folder;
  const std::string printed = (folder.path() / "printed.txt").string();
  const PrinterFile printer(printed);
  for (int run = 0; run < 2; ++run) {
    console::ScriptedConsole con(console::ScriptedPrinter::machine);
    survey::SurveyState s = finished_state();
    con.type("epx");
    ASSERT_EQ(run_report(con, s).kind, console::RunOutcome::Kind::program_started);
  }
  const std::vector<std::string> got = survey_testing::file_lines(printed);
  ASSERT_EQ(got.size(), 114u);
  EXPECT_EQ(got[56], "\f");
  EXPECT_EQ(got[57], got[0]);
  EXPECT_EQ(got[113], "\f");
}

// The rows of the screen from `first` on, each without its margins, up to the first blank one.
std::vector<std::string> rows_from(const console::ScriptedConsole& con, int first) {
  std::vector<std::string> rows;
  for (int row = first; row <= console::screen_rows; ++row) {
    std::string text = survey_testing::trimmed(con.row_text(row));
    text.erase(0, text.find_first_not_of(' '));
    if (text.empty())
      break;
    rows.push_back(text);
  }
  return rows;
}

// Rows `from` to `to` (all from `from` when to is 0) as the one text they were wrapped from:
// a row broken after a "/" goes on at once, one broken at a space after that space.
std::string joined(const std::vector<std::string>& rows, std::size_t from, std::size_t to = 0) {
  std::string text;
  for (std::size_t i = from; i < rows.size() && (to == 0 || i <= to); ++i) {
    text += (text.empty() || text.ends_with('/') ? "" : " ") + rows[i];
  }
  return text;
}

// The spooler's own reason for refusing the job stands under the printer message, so that the
// reader can tell a missing printer from a full queue; bytes the screen cannot show are "?".
TEST(FinalReportPhase, TheSpoolersReasonIsShownUnderThePrinterMessage) {
  phase_fixtures::WorkFolder folder;
  std::filesystem::create_directory("bin");
  {
    std::ofstream lp("bin/lp");
    lp << "#!/bin/sh\n/bin/cat > /dev/null\nprintf 'lp: the \\033[31mqueue\\033[0m is paused\\n' "
          ">&2\n"
          "exit 1\n";
  }
  ::chmod("bin/lp", 0755);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (folder.path() / "bin").c_str(), 1);
  unsetenv("PRINTER_FILE");
  console::ScriptedConsole con(console::ScriptedPrinter::machine);
  survey::SurveyState s = finished_state();
  con.type("epx");
  const auto outcome = run_report(con, s);
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::keys_exhausted);
  EXPECT_NE(con.row_text(17).find("printer could not be reached"), std::string::npos) << con.dump();
  const std::string reason = con.row_text(18);
  EXPECT_NE(reason.find("lp: the ?[31mqueue?[0m is paused"), std::string::npos) << con.dump();
}

// The printer file's folder is not there: the end screen says so, and under it the whole
// reason, the file's name and the system's words, wrapped between words inside the page.
TEST(FinalReportPhase, UnreachablePrinterLeavesTheReaderAtTheEndScreen) {
  phase_fixtures::WorkFolder folder;
  const std::string printer_file = (folder.path() / "no such folder" / "printed.txt").string();
  const PrinterFile printer(printer_file);
  console::ScriptedConsole con(console::ScriptedPrinter::machine);
  survey::SurveyState s = finished_state();
  con.type("epx");
  ASSERT_EQ(run_report(con, s).kind, console::RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(con.text_at(12, 21, 5), "<141>");
  EXPECT_EQ(con.text_at(14, 25, 5), "<144>");
  const std::string message = con.row_text(17);
  EXPECT_NE(message.find("printer could not be reached"), std::string::npos) << con.dump();
  EXPECT_EQ(message.find_first_not_of(' ') + 1, 9u);  // one line of the page columns
  EXPECT_EQ(message.find_last_not_of(' ') + 1, 71u);
  const std::vector<std::string> note = rows_from(con, 17);
  ASSERT_GE(note.size(), 3u) << con.dump();
  EXPECT_EQ(joined(note, 1), printer_file + ": " + std::strerror(ENOENT)) << con.dump();
  for (int row = 18; row < 18 + static_cast<int>(note.size()) - 1; ++row) {
    const std::string line = survey_testing::trimmed(con.row_text(row));
    EXPECT_GE(line.find_first_not_of(' ') + 1, 9u) << line;
    EXPECT_LE(line.size(), 72u) << line;
  }

  // Trying again asks for the key again; Enter then goes on without printing.
  console::ScriptedConsole again(console::ScriptedPrinter::machine);
  survey::SurveyState s2 = finished_state();
  again.type("epxp");
  ASSERT_EQ(run_report(again, s2).kind, console::RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(again.text_at(12, 24, 5), "<145>");

  console::ScriptedConsole on(console::ScriptedPrinter::machine);
  survey::SurveyState s3 = finished_state();
  on.type("epx\r");
  const auto outcome = run_report(on, s3);
  ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::program_started);
  EXPECT_EQ(outcome.started_program, "preview");

  // Any other key draws the end screen again without the message.
  console::ScriptedConsole other(console::ScriptedPrinter::machine);
  survey::SurveyState s4 = finished_state();
  other.type("epxz");
  ASSERT_EQ(run_report(other, s4).kind, console::RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(other.row_text(17), std::string(80, ' '));
  EXPECT_EQ(other.row_text(18), std::string(80, ' '));
  EXPECT_EQ(other.text_at(12, 21, 5), "<141>");
}

// The session's results are kept as the report is composed; the end screen says where, with
// the whole path, however long, broken between its folders.
TEST(FinalReportPhase, TheEndScreenSaysWhereTheResultsAreKept) {
  phase_fixtures::WorkFolder folder;
  const std::string kept =
      (folder.path() / "a-folder-with-a-rather-long-name-for-the-results-of-the-survey" / "kept")
          .string();
  const phase_fixtures::ScopedSetting setting(survey::results_setting, kept);
  console::ScriptedConsole con;
  survey::SurveyState s = finished_state();
  con.type("e");
  ASSERT_EQ(con.run([&] { survey::final_report(s); }).kind,
            console::RunOutcome::Kind::keys_exhausted);
  const std::string name = "2026-03-10_100000_Wren-Halloway.csv";
  EXPECT_TRUE(std::filesystem::exists(kept + "/" + name));
  const std::vector<std::string> note = rows_from(con, 19);
  ASSERT_GE(note.size(), 3u) << con.dump();
  EXPECT_EQ(note[0], "The results are kept in");
  EXPECT_EQ(joined(note, 1), kept + "/" + name) << con.dump();
  for (const std::string& row : note) EXPECT_LE(row.size(), 64u) << row;
  for (std::size_t i = 1; i + 1 < note.size(); ++i) EXPECT_EQ(note[i].back(), '/') << note[i];
}

// A results folder that cannot be made: the end screen gives the whole reason, the report still
// prints, and the survey ends with the reason on standard error and status 1.
TEST(FinalReportPhase, ResultsThatCannotBeKeptAreExplainedAndPrintingStillWorks) {
  phase_fixtures::WorkFolder folder;
  std::ofstream(folder.path() / "blocker") << "a file where the folder would go";
  const std::string wanted = (folder.path() / "blocker" / "results").string();
  const phase_fixtures::ScopedSetting setting(survey::results_setting, wanted);
  console::ScriptedConsole con;
  survey::SurveyState s = finished_state();
  con.type("e");
  ASSERT_EQ(con.run([&] { survey::final_report(s); }).kind,
            console::RunOutcome::Kind::keys_exhausted);
  const std::vector<std::string> note = rows_from(con, 19);
  ASSERT_GE(note.size(), 2u) << con.dump();
  EXPECT_EQ(note[0], "The results could not be kept; the report still prints.");
  const std::string reason = joined(note, 1);
  EXPECT_NE(reason.find(wanted), std::string::npos) << con.dump();
  EXPECT_TRUE(reason.ends_with(std::strerror(ENOTDIR))) << reason;
  EXPECT_EQ(con.text_at(12, 21, 5), "<141>");

  // The report still prints, and the failure is kept for the survey's closing words, which
  // the terminal says on standard error once it is restored (with status 1, or before
  // "preview" where that is installed).
  console::ScriptedConsole printing;
  survey::SurveyState again = finished_state();
  printing.type("epx");
  ASSERT_EQ(printing.run([&] { survey::final_report(again); }).kind,
            console::RunOutcome::Kind::program_started);
  ASSERT_EQ(printing.print_jobs().size(), 1u);
  EXPECT_EQ(printing.print_jobs().front().size(), 57u);
  const std::optional<console::Failure> closing = console::closing_words().failure;
  ASSERT_TRUE(closing);
  EXPECT_EQ(console::failure_message(*closing),
            "create folder " + wanted + ": " + std::strerror(ENOTDIR));

  // Kept: nothing is left to say at the end.
  const phase_fixtures::ScopedSetting kept(survey::results_setting,
                                           (folder.path() / "kept").string());
  console::ScriptedConsole fine;
  survey::SurveyState third = finished_state();
  fine.type("e\r");
  ASSERT_EQ(fine.run([&] { survey::final_report(third); }).kind,
            console::RunOutcome::Kind::program_started);
  EXPECT_FALSE(console::closing_words().failure);
}

// A printer that cannot be reached and results kept in a folder of a long name: both notes are
// whole, the printer's first, each under its heading.
TEST(FinalReportPhase, ThePrinterNoteAndTheResultsNoteAreBothWhole) {
  phase_fixtures::WorkFolder folder;
  const std::string printer_file =
      (folder.path() / "a folder for the printer that is not there" / "printed.txt").string();
  const PrinterFile printer(printer_file);
  const std::string kept =
      (folder.path() / "a-folder-with-a-rather-long-name-for-the-results-of-the-survey").string();
  const phase_fixtures::ScopedSetting setting(survey::results_setting, kept);
  console::ScriptedConsole con(console::ScriptedPrinter::machine);
  survey::SurveyState s = finished_state();
  con.type("epx");
  ASSERT_EQ(con.run([&] { survey::final_report(s); }).kind,
            console::RunOutcome::Kind::keys_exhausted);
  const std::vector<std::string> note = rows_from(con, 17);
  const auto results = std::find(note.begin(), note.end(), "The results are kept in");
  ASSERT_NE(results, note.end()) << con.dump();
  const auto results_row = static_cast<std::size_t>(results - note.begin());
  EXPECT_EQ(note[0], "The printer could not be reached: P tries again, Enter goes on.");
  EXPECT_EQ(joined(note, 1, results_row - 1), printer_file + ": " + std::strerror(ENOENT))
      << con.dump();
  EXPECT_EQ(joined(note, results_row + 1), kept + "/2026-03-10_100000_Wren-Halloway.csv")
      << con.dump();
}

// The spooler's own complaint already names it; when it cannot be started at all, the reason
// line names it before the system's reason.
TEST(FinalReportPhase, PrinterMessageNamesTheSpoolerAndItsReason) {
  struct SpoolerCase {
    std::string script;  // empty: no spooler on PATH
    std::string line;
  };
  const std::vector<SpoolerCase> cases = {
      {"echo 'lp: no default destination' >&2\nexit 1\n", "lp: no default destination"},
      {"", std::string("lp: ") + std::strerror(ENOENT)},
  };
  for (const SpoolerCase& c : cases) {
    SCOPED_TRACE(c.script);
    phase_fixtures::WorkFolder folder;
    std::filesystem::create_directory(folder.path() / "bin");
    if (!c.script.empty()) {
      const auto lp = folder.path() / "bin" / "lp";
      std::ofstream(lp) << "#!/bin/sh\n" << c.script;
      std::filesystem::permissions(lp, std::filesystem::perms::owner_all);
    }
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (folder.path() / "bin").c_str(), 1);
    unsetenv("PRINTER_FILE");
    console::ScriptedConsole con(console::ScriptedPrinter::machine);
    survey::SurveyState s = finished_state();
    con.type("epx");
    const auto outcome = run_report(con, s);
    setenv("PATH", old_path.c_str(), 1);
    ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(survey_testing::trimmed(con.row_text(18)), survey::centred(c.line).insert(0, 8, ' '));
  }
}

}  // namespace
