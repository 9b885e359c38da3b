// QSTNR1 --results: the sessions kept in the results folder as one table, a row per session in
// the order they were taken; what it says when there is no folder or a file is no session.
#include "survey/results_table.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/scripted/scripted_console.h"
#include "survey/csv.h"
#include "survey/session_file.h"
#include "survey/tests/phase_fixtures.h"

namespace {

using phase_fixtures::ScopedSetting;

struct Table {
  int status = 0;
  std::string out;
  std::string errors;
};

// Calls the writer directly, with a stream each for the table and the messages so that they can be
// checked apart. The folder comes from the setting in force at the time of the call.
Table results_table() {
  std::ostringstream out, errors;
  Table table;
  table.status = survey::write_results_table(out, errors);
  table.out = out.str();
  table.errors = errors.str();
  return table;
}

// Keeps three sessions of three readers, taken at 10:00, 11:30 and 14:05, their passage-1 rates
// 150, 250 and 350.
class ThreeSessions : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::array<std::string, 3> first_names = {"Ann", "Bea", "Cy"};
    const std::array<int, 3> minutes_past_ten = {0, 90, 245};
    for (std::size_t i = 0; i < 3; ++i) {
      console::ScriptedConsole con;
      con.set_local_time({2026, 3, 10, 10 + minutes_past_ten[i] / 60, minutes_past_ten[i] % 60, 0});
      survey::SurveyState s = phase_fixtures::prepared_state();
      s.entry(survey::Entry::first_name) = first_names[i];
      s.entry(survey::Entry::last_name) = i == 2 ? "" : "Lee, Jr";
      s.survey_record[93] = static_cast<float>(150 + 100 * i);
      s.survey_record[124] = 8;
      s.entry(survey::Entry::grade) = std::to_string(4 + i);
      s.timing(2).status =
          i == 1 ? survey::RateStatus::left_too_soon : survey::RateStatus::not_measured;
      ASSERT_EQ(con.run([&] { kept.push_back(survey::keep_completed_session(s, 20)); }).kind,
                console::RunOutcome::Kind::returned);
      ASSERT_FALSE(kept.back().failure) << console::failure_message(*kept.back().failure);
    }
  }

  // The order of these members matters: results is built from folder, and setting from results,
  // and C++ initialises members in the order they are declared.
  phase_fixtures::WorkFolder folder;
  const std::string results = (folder.path() / "results").string();
  const ScopedSetting setting{survey::results_setting, results};
  std::vector<survey::KeptSession> kept;
};

TEST_F(ThreeSessions, OneRowEachInTheOrderTaken) {
  const Table table = results_table();
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.errors, "");
  const auto rows = survey::csv::parse(table.out);
  ASSERT_TRUE(rows) << table.out;
  ASSERT_EQ(rows->size(), 4u) << table.out;
  EXPECT_EQ(rows->front(), survey::results_table_columns());
  EXPECT_EQ(survey::csv::row(rows->front()).substr(0, 98),
            "file,state,reader,grade,sex,school,town,machine,date,started,finished,minutes,"
            "flash_level,flash_gu");
  const std::vector<std::vector<std::string>> expected = {
      {"2026-03-10_100000_Ann-Lee-Jr.csv", "complete", "Ann Lee, Jr", "4", "F", "Pinecrest School",
       "Year 9", "IBM PC, PC-XT or compatible", "2026-03-10", "10:00:00", "150", "not measured"},
      {"2026-03-10_113000_Bea-Lee-Jr.csv", "complete", "Bea Lee, Jr", "5", "F", "Pinecrest School",
       "Year 9", "IBM PC, PC-XT or compatible", "2026-03-10", "11:30:00", "250", "left too soon"},
      {"2026-03-10_140500_Cy.csv", "complete", "Cy", "6", "F", "Pinecrest School", "Year 9",
       "IBM PC, PC-XT or compatible", "2026-03-10", "14:05:00", "350", "not measured"},
  };
  const auto& columns = rows->front();
  const std::vector<std::string> names = {
      "file", "state",    "reader",         "grade",
      "sex",  "school",   "town",           "machine",
      "date", "finished", "passage_1_rate", "passage_2_rate_status"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const survey::csv::Row& row = (*rows)[i + 1];
    ASSERT_EQ(row.size(), columns.size());
    for (std::size_t k = 0; k < names.size(); ++k)
      EXPECT_EQ(row[phase_fixtures::column_of(columns, names[k])], expected[i][k]) << names[k];
    EXPECT_EQ(row[phase_fixtures::column_of(columns, "minutes")], "20.0") << "the report's minutes";
    EXPECT_EQ(row[phase_fixtures::column_of(columns, "passage_2_rate")], "")
        << "neither left too soon nor not measured gives a rate";
  }
  EXPECT_NE(table.out.find("\"Ann Lee, Jr\""), std::string::npos) << "a comma is quoted";
  EXPECT_NE(table.out.find("\r\n"), std::string::npos);
}

// A file that is no session is named and left out; the others are still given, and the status
// says that something was left out.
TEST_F(ThreeSessions, AFileThatIsNoSessionIsNamedAndLeftOut) {
  // The quote that never closes keeps this file from being read as a session. The text file below
  // is passed over silently, so errors must hold exactly one message.
  std::ofstream(results + "/2026-03-10_120000_odd.csv") << "a,b\r\n\"unclosed\r\n";
  std::ofstream(results + "/notes.txt") << "not a session, and not read";
  const Table table = results_table();
  EXPECT_EQ(table.status, 1);
  EXPECT_EQ(table.errors, "QSTNR1: read " + results +
                              "/2026-03-10_120000_odd.csv: not a session file of the survey\n");
  const auto rows = survey::csv::parse(table.out);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->size(), 4u);
}

// A session kept with other columns (an earlier survey had fewer) is read by the names of its
// columns; a figure it lacks is empty.
TEST_F(ThreeSessions, ASessionWithOtherColumnsIsReadByTheirNames) {
  std::ofstream(results + "/2026-03-09_090000_Dee.csv") << "record,item,field,value\r\n"
                                                           "flash,1,,\r\n"
                                                           "summary,,first_name,Dee\r\n"
                                                           "summary,,date,2026-03-09\r\n"
                                                           "summary,,finished,09:00:00\r\n"
                                                           "summary,,passage_1_rate,240\r\n";
  const Table table = results_table();
  EXPECT_EQ(table.status, 0) << table.errors;
  const auto rows = survey::csv::parse(table.out);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 5u);
  const survey::csv::Row& dee = (*rows)[1];
  EXPECT_EQ(dee[0], "2026-03-09_090000_Dee.csv");
  EXPECT_EQ(dee[1], "complete") << "files kept before sessions were kept as they went";
  EXPECT_EQ(dee[2], "Dee");
  EXPECT_EQ(dee[phase_fixtures::column_of(rows->front(), "passage_1_rate")], "240");
  EXPECT_EQ(dee[phase_fixtures::column_of(rows->front(), "minutes")], "");
}

// No session kept yet, so no folder: the table has its header alone. A folder that cannot be
// read is a failure.
TEST(ResultsTable, NoFolderYetGivesTheHeaderAlone) {
  phase_fixtures::WorkFolder folder;
  const std::string missing = (folder.path() / "none here").string();
  {
    const ScopedSetting setting(survey::results_setting, missing);
    const Table table = results_table();
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.out, survey::csv::row(survey::results_table_columns()) + "\r\n");
    EXPECT_EQ(table.errors, "");
  }
  std::ofstream(folder.path() / "a file") << "not a folder";
  const std::string file = (folder.path() / "a file").string();
  {
    const ScopedSetting setting(survey::results_setting, file);
    const Table table = results_table();
    EXPECT_EQ(table.status, 1);
    EXPECT_EQ(table.out, "");
    EXPECT_EQ(table.errors, "QSTNR1: read folder " + file + ": " + std::strerror(ENOTDIR) + "\n");
  }
  const ScopedSetting off(survey::results_setting, "off");
  const Table table = results_table();
  EXPECT_EQ(table.status, 1);
  EXPECT_EQ(table.errors, "QSTNR1: no results are kept: SURVEY_RESULTS is off\n");
}

TEST(ResultsTable, AnEmptyFolderGivesTheColumnsAlone) {
  phase_fixtures::WorkFolder folder;
  const ScopedSetting setting(survey::results_setting, folder.path().string());
  const Table table = results_table();
  EXPECT_EQ(table.status, 0);
  // csv::row gives the line without its ending, which is why it is added here.
  EXPECT_EQ(table.out, survey::csv::row(survey::results_table_columns()) + "\r\n");
}

// A session the reader left after the form and a few flash items is listed as incomplete,
// with no figures; one left unsaved by a survey killed while it wrote is named.
TEST_F(ThreeSessions, UnfinishedAndUnsavedSessionsAreNamed) {
  {
    console::ScriptedConsole con;
    con.set_local_time({2026, 3, 10, 15, 0, 0});
    survey::SurveyState s = phase_fixtures::prepared_state();
    s.entry(survey::Entry::first_name) = "Di";
    ASSERT_EQ(con.run([&] { survey::begin_session_file(s); }).kind,
              console::RunOutcome::Kind::returned);
    ASSERT_FALSE(s.kept.failure);
  }
  const pid_t gone = ::fork();
  if (gone == 0)
    ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string unsaved =
      results + "/.2026-03-10_160000_Ed.csv." + std::to_string(gone) + "-3.new";
  std::ofstream(unsaved) << "session,reader\r\n";
  const Table table = results_table();
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.errors, "QSTNR1: keep " + unsaved +
                              ": a session left unsaved: its survey ended while writing it\n");
  const auto rows = survey::csv::parse(table.out);
  ASSERT_TRUE(rows) << table.out;
  ASSERT_EQ(rows->size(), 5u);
  const survey::csv::Row& di = rows->back();
  EXPECT_EQ(di[0], "2026-03-10_150000_Di-Halloway.csv");
  EXPECT_EQ(di[1], "incomplete");
  EXPECT_EQ(di[phase_fixtures::column_of(rows->front(), "minutes")], "");
  EXPECT_EQ(di[phase_fixtures::column_of(rows->front(), "finished")], "");
}

// The flash figure stays a number: 8 for the report's 1/8.
TEST(ResultsTable, TheFlashFigureIsANumber) {
  phase_fixtures::WorkFolder folder;
  const ScopedSetting setting(survey::results_setting, (folder.path() / "kept").string());
  console::ScriptedConsole con;
  survey::SurveyState s = phase_fixtures::prepared_state();
  s.survey_record[206] = 3;
  s.survey_record[205] = 8;
  ASSERT_EQ(con.run([&] { survey::keep_completed_session(s, 2); }).kind,
            console::RunOutcome::Kind::returned);
  const Table table = results_table();
  const auto rows = survey::csv::parse(table.out);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[1][phase_fixtures::column_of(rows->front(), "flash_figure")], "8");
  EXPECT_EQ(table.out.find("1/8"), std::string::npos);
}

// Entries that a spreadsheet would run as formulas stay text in the table as in the session
// file, and each cell is what the reader typed: the apostrophe that keeps one as text stands
// only at the start of a cell, never inside the reader's name made of two entries.
TEST(ResultsTable, EntriesThatLookLikeFormulasAreTextAsTyped) {
  phase_fixtures::WorkFolder folder;
  const ScopedSetting setting(survey::results_setting, (folder.path() / "kept").string());
  struct Case {
    std::string first, last, school;
    std::string reader_cell, school_cell;  // as the table writes them
  };
  const std::vector<Case> cases = {
      {"Ann", "-Smith", "=Hill", "Ann -Smith", "'=Hill"},
      {"-1-1", "Roe", "@School", "'-1-1 Roe", "'@School"},
      {"+Di", "", "-12", "'+Di", "-12"},  // a plain number is no formula
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " " + c.last);
    std::filesystem::remove_all(folder.path() / "kept");
    console::ScriptedConsole con;
    survey::SurveyState s = phase_fixtures::prepared_state();
    s.entry(survey::Entry::first_name) = c.first;
    s.entry(survey::Entry::last_name) = c.last;
    s.entry(survey::Entry::school) = c.school;
    ASSERT_EQ(con.run([&] { survey::keep_completed_session(s, 2); }).kind,
              console::RunOutcome::Kind::returned);
    const Table table = results_table();
    const auto rows = survey::csv::parse(table.out);
    ASSERT_TRUE(rows && rows->size() == 2u) << table.out;
    EXPECT_EQ((*rows)[1][phase_fixtures::column_of(rows->front(), "reader")], c.reader_cell);
    EXPECT_EQ((*rows)[1][phase_fixtures::column_of(rows->front(), "school")], c.school_cell);
  }
}

// The program itself answers --results on standard output, without a terminal.
TEST_F(ThreeSessions, TheProgramAnswersOnStandardOutput) {
  const std::string command =
      "SURVEY_RESULTS='" + results + "' " + RUN_DIR + "/QSTNR1 --results 2>&1 </dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  const auto rows = survey::csv::parse(out);
  ASSERT_TRUE(rows) << out;
  ASSERT_EQ(rows->size(), 4u) << out;
  EXPECT_EQ((*rows)[3][2], "Cy");
}

}  // namespace
