// The session's results file: where it goes (SURVEY_RESULTS, the data's folder, the user's data
// folder) and which folders it refuses, what it is named, the rows it holds and how each row
// stands alone, the figures it gives when the report says one was not measured, and the file
// kept as the session goes.
#include "survey/session_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/data_folder.h"
#include "console/fault_hooks.h"
#include "console/scripted/scripted_console.h"
#include "console/testing/plain_user.h"
#include "survey/record_layout.h"
#include "survey/results_table.h"
#include "survey/tests/phase_fixtures.h"

namespace {

using phase_fixtures::ScopedSetting;
using survey::ResultsPlace;

TEST(ResultsPlace, FollowsTheSettingThenTheDataFilesFolder) {
  phase_fixtures::WorkFolder folder;
  const std::filesystem::path installed = folder.path() / "installed";
  const std::filesystem::path play = folder.path() / "play";
  std::filesystem::create_directories(installed);
  std::filesystem::create_directories(play);
  std::filesystem::current_path(play);
  enum class Data { here, in_installed, nowhere };
  struct Case {
    const char* what;
    std::optional<std::string> setting, data_home, home;
    Data data;
    ResultsPlace::Kind kind;
    std::string folder;
  };
  const std::string here = play.string();
  const std::vector<Case> cases = {
      {"off", "off", "/data", "/home/r", Data::here, ResultsPlace::Kind::off, ""},
      {"a folder named", "/srv/results", "/data", "/home/r", Data::here, ResultsPlace::Kind::folder,
       "/srv/results"},
      {"empty counts as not set", "", "/data", "/home/r", Data::here, ResultsPlace::Kind::folder,
       here + "/results"},
      {"data here", std::nullopt, "/data", "/home/r", Data::here, ResultsPlace::Kind::folder,
       here + "/results"},
      {"installed data", std::nullopt, "/data", "/home/r", Data::in_installed,
       ResultsPlace::Kind::folder, "/data/studio-disk/results"},
      {"installed, home only", std::nullopt, std::nullopt, "/home/r", Data::in_installed,
       ResultsPlace::Kind::folder, "/home/r/.local/share/studio-disk/results"},
      // The package removed while a session ran: never the current folder, which may be
      // anyone's.
      {"data found nowhere", std::nullopt, "/data", "/home/r", Data::nowhere,
       ResultsPlace::Kind::folder, "/data/studio-disk/results"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedSetting setting(survey::results_setting, c.setting);
    const ScopedSetting data_home("XDG_DATA_HOME", c.data_home);
    const ScopedSetting home("HOME", c.home);
    std::filesystem::remove("RDQCOPY1");
    std::filesystem::remove(installed / "RDQCOPY1");
    if (c.data == Data::here)
      phase_fixtures::write_lines("RDQCOPY1", {"here"});
    if (c.data == Data::in_installed)
      phase_fixtures::write_lines((installed / "RDQCOPY1").string(), {"installed"});
    console::set_installed_data_folder(installed.string());
    const ResultsPlace place = survey::results_place();
    EXPECT_EQ(place.kind, c.kind);
    EXPECT_EQ(place.folder, c.folder);
  }
  console::set_installed_data_folder({});
  std::filesystem::current_path(folder.path());
}

TEST(SessionFile, NamedByDateTimeAndReader) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Wren Halloway", "2026-03-10_102407_Wren-Halloway.csv"},
      {"", "2026-03-10_102407_reader.csv"},
      {"O'Neil, Jo ", "2026-03-10_102407_O-Neil-Jo.csv"},
      {"../..", "2026-03-10_102407_reader.csv"},
      {"Jos\x82", "2026-03-10_102407_Jos\xc3\xa9.csv"},  // the PC's e acute, named in UTF-8
  };
  for (const auto& [reader, name] : cases)
    EXPECT_EQ(survey::session_file_name("2026-03-10", "10:24:07", reader), name);
}

// The report's figures of a state, each under its field's name.
std::map<std::string, std::string> named_figures(const survey::SurveyState& s) {
  const survey::ReportFigures figures = survey::report_figures(s, 12.5f);
  std::map<std::string, std::string> named;
  for (std::size_t i = 0; i < figures.size(); ++i)
    named[std::string(survey::report_figure_fields[i])] = figures[i];
  return named;
}

// A reader who completed no level and no passage with 7 right: the report says those figures
// were not measured, and so does the file, with empty fields.
TEST(SessionFile, FiguresNotMeasuredAreEmpty) {
  survey::SurveyState s = phase_fixtures::prepared_state();
  std::map<std::string, std::string> named = named_figures(s);
  EXPECT_EQ(named["minutes"], "12.5");
  EXPECT_EQ(named["flash_level"], "0");
  EXPECT_EQ(named["flash_guessed"], "0");
  EXPECT_EQ(named["flash_figure"], "");
  EXPECT_EQ(named["phrase_rate"], "");
  EXPECT_EQ(named["within_reach"], "");
  EXPECT_EQ(named["best_rate"], "");
  EXPECT_EQ(named["best_rate_passage"], "");

  s.survey_record[206] = 4;
  s.survey_record[205] = 8;
  s.survey_record[200] = 720;
  s.survey_record[93] = 198;
  s.survey_record[124] = 8;
  s.survey_record[125] = 3;  // conclusions
  s.survey_record[126] = 2;  // details
  s.survey_record[127] = 1;  // the main idea found
  named = named_figures(s);
  // The report's 1/8 as the number 8: a fraction would be a date to a spreadsheet.
  EXPECT_EQ(named["flash_figure"], "8");
  EXPECT_EQ(named["phrase_rate"], "720");
  EXPECT_EQ(named["within_reach"], "594");
  EXPECT_EQ(named["best_rate"], "198");
  EXPECT_EQ(named["best_rate_passage"], "1");
  EXPECT_EQ(named["passage_1_percent"], "80");
  EXPECT_EQ(named["passage_1_conclusions"], "3");
  EXPECT_EQ(named["passage_1_details"], "2");
  EXPECT_EQ(named["passage_1_main_idea"], "1");
  EXPECT_EQ(named["passage_2_main_idea"], "0");
  EXPECT_EQ(named["passage_1_rate_status"], "measured");

  // A passage left too soon: the report gives it no rate, and neither does the summary, which
  // tells why.
  s.timing(1).status = survey::RateStatus::left_too_soon;
  s.timing(2).status = survey::RateStatus::not_measured;
  named = named_figures(s);
  EXPECT_EQ(named["passage_1_rate"], "");
  EXPECT_EQ(named["passage_1_rate_status"], "left too soon");
  EXPECT_EQ(named["passage_2_rate_status"], "not measured");
  EXPECT_EQ(named["best_rate"], "");
  EXPECT_EQ(named["passage_1_percent"], "80");
}

// Three times a best rate of 350 would be 1050, and level 4 reached at the shortest flash gives
// a phrase reading rate of 960: rates the report itself calls too fast to have been read. Both
// figures stop at the ceiling.
TEST(SessionFile, NoRateGivenPassesTheCeiling) {
  survey::SurveyState s = phase_fixtures::prepared_state();
  s.survey_record[124] = 8;
  for (const auto& [rate, within] : std::vector<std::pair<float, std::string>>{
           {350, "900"}, {300, "900"}, {299, "897"}, {208, "624"}}) {
    s.survey_record[93] = rate;
    EXPECT_EQ(named_figures(s)["within_reach"], within) << rate;
  }
  s.survey_record[206] = 4;
  s.survey_record[205] = 8;
  for (const auto& [rate, given] : std::vector<std::pair<float, std::string>>{
           {1200, "900"}, {960, "900"}, {900, "900"}, {720, "720"}}) {
    s.survey_record[200] = rate;
    EXPECT_EQ(named_figures(s)["phrase_rate"], given) << rate;
  }
}

// A state with every trial of a finished session: flash item n answered n % 4 + 1, question q
// of passage p answered q % 4 + 1, and the three passages read.
survey::SurveyState finished_trials() {
  survey::SurveyState s = phase_fixtures::prepared_state();
  for (int n = 1; n <= survey::flash_items; ++n) {
    survey::Trial& trial = s.flash_trials[static_cast<std::size_t>(n)];
    trial.shown = "the red fox";
    trial.choices = {"", "the red box", "the red fox", "a red fox", "the red fox"};
    trial.correct = 2;
    trial.answer = n % 4 + 1;
    trial.right = trial.answer == 2 || trial.answer == 4;
    trial.onset_ms = 1000.0 * n;
    trial.response_ms = 812.25;
    s.flash_showings[static_cast<std::size_t>(n)] = 1;
  }
  for (int p = 1; p <= 3; ++p) {
    for (int q = 1; q <= 10; ++q) {
      survey::Trial& trial = s.question_trial(p, q);
      trial.shown = "Where did the barge tie up?";
      trial.choices = {"", "At the mill", "At the bridge", "=1+1", "-1-1"};
      trial.correct = 3;
      trial.answer = q % 4 + 1;
      trial.right = trial.answer == 3;
      trial.onset_ms = 100000.0 * p + 1000 * q;
      trial.response_ms = 4000;
    }
    s.timing(p).onset_ms = 90000.0 * p;
    s.timing(p).reading_ms = 9437.5;
  }
  return s;
}

std::vector<survey::csv::Row> rows_of(
    const survey::SurveyState& s, survey::SessionState progress = survey::SessionState::complete) {
  return survey::session_rows(s, "2026-03-10_100000_Wren-Halloway", {"2026-03-10", "", ""},
                              progress, 1);
}

// Every row can stand alone once files are put together: it names its session, its reader and
// its own number, and has every column.
TEST(SessionFile, EveryRowCarriesItsSession) {
  const std::vector<survey::csv::Row> rows = rows_of(finished_trials());
  const survey::csv::Row& columns = rows.front();
  ASSERT_EQ(columns, survey::csv::Row(std::begin(survey::session_columns),
                                      std::end(survey::session_columns)));
  ASSERT_GT(rows.size(), 1u + 20 + 30 + 3);
  for (std::size_t n = 1; n < rows.size(); ++n) {
    ASSERT_EQ(rows[n].size(), columns.size());
    EXPECT_EQ(rows[n][phase_fixtures::column_of(columns, "session")],
              "2026-03-10_100000_Wren-Halloway");
    EXPECT_EQ(rows[n][phase_fixtures::column_of(columns, "reader")], "Wren Halloway");
    EXPECT_EQ(rows[n][phase_fixtures::column_of(columns, "row")], std::to_string(n));
  }
}

// A trial row carries what was shown and what was answered, and when, in milliseconds; a
// passage row its time in milliseconds and the time the size notice hid it.
TEST(SessionFile, TrialRowsCarryWhatWasShownAndAnswered) {
  survey::SurveyState s = finished_trials();
  s.flash_shown_seconds[3] = 0.21934;
  s.flash_showings[3] = 2;
  s.timing(2).status = survey::RateStatus::left_too_soon;
  s.timing(2).hidden_seconds = 5.04;
  s.timing(3).status = survey::RateStatus::display_pace;
  const std::vector<survey::csv::Row> rows = rows_of(s);
  const survey::csv::Row& columns = rows.front();
  const auto at = [&columns](const survey::csv::Row& row, const std::string& name) {
    return row[phase_fixtures::column_of(columns, name)];
  };
  const survey::csv::Row& item_3 = rows[3];
  ASSERT_EQ(at(item_3, "record"), "flash");
  EXPECT_EQ(at(item_3, "item"), "3");
  EXPECT_EQ(at(item_3, "shown"), "the red fox");
  EXPECT_EQ(at(item_3, "choice_1"), "the red box");
  EXPECT_EQ(at(item_3, "choice_4"), "the red fox");
  EXPECT_EQ(at(item_3, "correct"), "2");
  EXPECT_EQ(at(item_3, "answer"), "4");
  EXPECT_EQ(at(item_3, "right"), "1");
  EXPECT_EQ(at(item_3, "onset_ms"), "3000.0");
  EXPECT_EQ(at(item_3, "response_ms"), "812.3");
  EXPECT_EQ(at(item_3, "measured_ms"), "219.3");
  EXPECT_EQ(at(item_3, "showings"), "2");
  EXPECT_EQ(at(rows[1], "measured_ms"), "") << "not measured";
  EXPECT_EQ(at(rows[1], "nominal_ms"), "70.0") << "a leading zero and one decimal";

  // Passage 1's row, then its ten questions, and so on.
  const survey::csv::Row& passage_1 = rows[21];
  ASSERT_EQ(at(passage_1, "record"), "passage");
  EXPECT_EQ(at(passage_1, "reading_ms"), "9437.5");
  EXPECT_EQ(at(passage_1, "onset_ms"), "90000.0");
  EXPECT_EQ(at(passage_1, "rate_status"), "measured");
  EXPECT_EQ(at(passage_1, "hidden_ms"), "0.0");
  const survey::csv::Row& question_1 = rows[22];
  ASSERT_EQ(at(question_1, "record"), "question");
  EXPECT_EQ(at(question_1, "passage"), "1");
  EXPECT_EQ(at(question_1, "shown"), "Where did the barge tie up?");
  EXPECT_EQ(at(question_1, "correct"), "3");
  EXPECT_EQ(at(question_1, "answer"), "2");
  EXPECT_EQ(at(question_1, "right"), "0");
  EXPECT_EQ(at(question_1, "onset_ms"), "101000.0");
  EXPECT_EQ(at(question_1, "response_ms"), "4000.0");
  const survey::csv::Row& passage_2 = rows[32];
  ASSERT_EQ(at(passage_2, "record"), "passage");
  EXPECT_EQ(at(passage_2, "rate_status"), "left too soon");
  EXPECT_EQ(at(passage_2, "hidden_ms"), "5040.0");
  EXPECT_EQ(at(rows[43], "rate_status"), "display pace");
  EXPECT_EQ(at(rows[43], "reading"), "paced");

  // What a spreadsheet would run as a formula is written as text.
  const std::string line = survey::csv::row(question_1);
  EXPECT_NE(line.find(",'=1+1,'-1-1,"), std::string::npos) << line;
}

// A survey started on its own chose no machine; the file says so rather than naming type 1.
// The summary also says what made the file.
TEST(SessionFile, TheSummarySaysWhatMadeTheFile) {
  survey::SurveyState s = phase_fixtures::prepared_state();
  s.chain.speed_factor = 0;
  s.data_hash = "fnv1a64:0123456789abcdef";
  const std::vector<survey::csv::Row> rows = rows_of(s);
  const auto field = phase_fixtures::column_of(rows.front(), "field");
  const auto value = phase_fixtures::column_of(rows.front(), "value");
  std::map<std::string, std::string> summary;
  for (const survey::csv::Row& row : rows) {
    if (row[phase_fixtures::column_of(rows.front(), "record")] == "summary")
      summary[row[field]] = row[value];
  }
  EXPECT_EQ(summary["state"], "complete");
  EXPECT_EQ(summary["program"], "QSTNR1");
  EXPECT_EQ(summary["version"], std::string(console::project_version()));
  EXPECT_EQ(summary["data_hash"], "fnv1a64:0123456789abcdef");
  EXPECT_EQ(summary["utc_offset_minutes"], std::to_string(console::utc_offset_seconds() / 60));
  EXPECT_EQ(summary["machine_type"], "");
  EXPECT_EQ(summary["machine"], "none chosen");
  EXPECT_EQ(summary["speed_factor"], "0");
  EXPECT_EQ(summary["grade"], "x");
  s.chain.speed_factor = 0.5f;
  for (const survey::csv::Row& row : rows_of(s)) {
    if (row[field] == "speed_factor") {
      EXPECT_EQ(row[value], "0.5");
    }
  }
}

// The hash of the data files changes with any line of them.
TEST(SessionFile, TheDataHashFollowsTheFilesContents) {
  phase_fixtures::WorkFolder folder;
  console::ScriptedConsole con;
  std::vector<std::string> hashes;
  for (const std::vector<std::string>& copy :
       std::vector<std::vector<std::string>>{{"one", "two"}, {"one", "two"}, {"one", "tw0"}}) {
    phase_fixtures::write_lines("TEXTS", {"a", "b"});
    phase_fixtures::write_lines("COPY", copy);
    ASSERT_EQ(con.run([&] {
                   hashes.push_back(survey::data_files_hash({"TEXTS.", "COPY."}));
                 })
                  .kind,
              console::RunOutcome::Kind::returned);
  }
  ASSERT_EQ(hashes.size(), 3u);
  EXPECT_EQ(hashes[0].size(), 8u + 16u);
  EXPECT_EQ(hashes[0].substr(0, 8), "fnv1a64:");
  EXPECT_EQ(hashes[0], hashes[1]);
  EXPECT_NE(hashes[0], hashes[2]);
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the work on the scripted console, which must return.
void run_scripted(const std::function<void()>& work) {
  console::ScriptedConsole con;
  ASSERT_EQ(con.run(work).kind, console::RunOutcome::Kind::returned);
}

// Two sessions of one reader within the same second keep a file each, the reader's alone.
TEST(SessionFile, ASecondSessionInTheSameSecondGetsAFileOfItsOwn) {
  phase_fixtures::WorkFolder folder;
  const ScopedSetting setting(survey::results_setting, (folder.path() / "kept").string());
  std::vector<survey::KeptSession> kept;
  run_scripted([&kept] {
    for (int i = 0; i < 2; ++i) {
      survey::SurveyState s = phase_fixtures::prepared_state();
      kept.push_back(survey::keep_completed_session(s, 3));
    }
  });
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_FALSE(kept[0].failure);
  EXPECT_FALSE(kept[1].failure);
  EXPECT_EQ(std::filesystem::path(kept[0].file).filename(), "2026-03-10_100000_Wren-Halloway.csv");
  EXPECT_EQ(std::filesystem::path(kept[1].file).filename(),
            "2026-03-10_100000_Wren-Halloway-2.csv");
  const std::string text = file_text(kept[1].file);
  EXPECT_EQ(text, kept[1].text);
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "session,reader,row,record,passage,item,level,shown,choice_1,choice_2,choice_3,"
            "choice_4,correct,answer,right,onset_ms,response_ms,category,nominal_ms,measured_ms,"
            "showings,reading,reading_ms,hidden_ms,words,rate,rate_status,field,value");
  EXPECT_NE(text.find("\r\n2026-03-10_100000_Wren-Halloway-2,Wren Halloway,1,summary,"),
            std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(kept[1].file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// A reader's name beyond ASCII: the file's name and every row's session and reader are the
// same letters in UTF-8.
TEST(SessionFile, TheSessionIsNamedInUtf8Once) {
  phase_fixtures::WorkFolder folder;
  const ScopedSetting setting(survey::results_setting, (folder.path() / "kept").string());
  run_scripted([] {
    survey::SurveyState s = phase_fixtures::prepared_state();
    s.entry(survey::Entry::first_name) = "Jos\x82";
    const survey::KeptSession& kept = survey::keep_completed_session(s, 1);
    EXPECT_EQ(std::filesystem::path(kept.file).filename(),
              "2026-03-10_100000_Jos\u00e9-Halloway.csv");
    EXPECT_NE(file_text(kept.file).find("\r\n2026-03-10_100000_Jos\u00e9-Halloway,"
                                        "Jos\u00e9 Halloway,1,summary,"),
              std::string::npos)
        << file_text(kept.file);
  });
}

// The summary's field of a kept file.
std::string summary_field(const std::string& text, const std::string& name) {
  const auto rows = survey::csv::parse(text);
  if (!rows || rows->empty())
    return "(unreadable)";
  const auto field = phase_fixtures::column_of(rows->front(), "field");
  for (const survey::csv::Row& row : *rows) {
    if (row.size() > field && row[field] == name)
      return row[field + 1];
  }
  return "(none)";
}

std::size_t rows_of_kind(const std::string& text, const std::string& record) {
  const auto rows = survey::csv::parse(text);
  std::size_t count = 0;
  for (const survey::csv::Row& row : rows.value_or(std::vector<survey::csv::Row>{})) {
    count += row.size() > 3 && row[3] == record ? 1 : 0;
  }
  return count;
}

// Once the form is complete the session has a file, marked incomplete, with a row for each
// finished trial only; the report makes it complete, under the same name.
TEST(SessionFile, AnUnfinishedSessionKeepsWhatItGathered) {
  phase_fixtures::WorkFolder folder;
  const ScopedSetting setting(survey::results_setting, (folder.path() / "kept").string());
  run_scripted([] {
    survey::SurveyState s = phase_fixtures::prepared_state();
    survey::begin_session_file(s);
    ASSERT_FALSE(s.kept.failure);
    const std::string file = s.kept.file;
    EXPECT_EQ(summary_field(file_text(file), "state"), "incomplete");
    EXPECT_EQ(rows_of_kind(file_text(file), "flash"), 0u);
    EXPECT_EQ(summary_field(file_text(file), "first_name"), "Wren");
    const survey::SurveyState all = finished_trials();
    for (int n = 1; n <= 7; ++n) {
      s.flash_trials[static_cast<std::size_t>(n)] = all.flash_trials[static_cast<std::size_t>(n)];
      survey::keep_session_progress(s);
    }
    EXPECT_EQ(rows_of_kind(file_text(file), "flash"), 7u);
    EXPECT_EQ(summary_field(file_text(file), "state"), "incomplete");
    EXPECT_EQ(summary_field(file_text(file), "minutes"), "") << "no figures before the report";
    EXPECT_EQ(summary_field(file_text(file), "finished"), "");
    survey::keep_completed_session(s, 4);
    EXPECT_EQ(s.kept.file, file);
    EXPECT_EQ(summary_field(file_text(file), "state"), "complete");
    EXPECT_EQ(summary_field(file_text(file), "minutes"), "4.0");
    EXPECT_EQ(summary_field(file_text(file), "finished"), "10:00:00");
  });
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "kept"),
                          std::filesystem::directory_iterator{}),
            1);
}

// What a results folder can be that the survey refuses to write into: a link planted where it
// should be, a folder someone else made, and one anybody may write to.
TEST(SessionFile, AResultsFolderOthersControlIsRefused) {
  phase_fixtures::WorkFolder folder;
  const std::filesystem::path theirs = folder.path() / "theirs";
  std::filesystem::create_directory(theirs);
  std::filesystem::create_symlink(theirs, folder.path() / "linked");
  std::filesystem::create_directory(folder.path() / "open");
  ::chmod((folder.path() / "open").c_str(), 0777);
  std::filesystem::create_directory(folder.path() / "group");
  ::chmod((folder.path() / "group").c_str(), 0770);
  struct Case {
    const char* folder;
    const char* reason;
  };
  std::vector<Case> cases = {{"linked", "it is a symbolic link, which is not followed"},
                             {"open", "others may write to it"},
                             {"group", "others may write to it"}};
  if (testing_support::running_as_superuser()) {
    std::filesystem::create_directory(folder.path() / "nobodys");
    testing_support::give_to_plain_user(folder.path() / "nobodys");
    cases.push_back({"nobodys", "it belongs to another user"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string results = (folder.path() / c.folder).string();
    const ScopedSetting setting(survey::results_setting, results);
    run_scripted([&] {
      survey::SurveyState s = phase_fixtures::prepared_state();
      survey::begin_session_file(s);
      ASSERT_TRUE(s.kept.failure);
      EXPECT_EQ(s.kept.failure->file, results);
      EXPECT_EQ(s.kept.failure->reason, c.reason);
      EXPECT_TRUE(s.kept.file.empty());
      // And again at the report: still refused, and nothing written there.
      survey::keep_completed_session(s, 1);
      ASSERT_TRUE(s.kept.failure);
      EXPECT_EQ(s.kept.failure->reason, c.reason);
    });
    EXPECT_TRUE(std::filesystem::is_empty(results));
  }
}

// In a folder shared by everyone (1777), another user prepares "results" before the reader's
// first session: a link to a folder of theirs, or a folder of their own that they may read. The
// reader's results go into neither, and the session says why.
TEST(SessionFile, AResultsFolderASecondUserPreparedInASharedFolderIsRefused) {
  if (!testing_support::running_as_superuser())
    GTEST_SKIP() << "needs a second user: run as root";
  enum class Prepared { link_to_theirs, folder_of_theirs };
  struct Case {
    const char* what;
    Prepared prepared;
    const char* reason;
  };
  for (const Case& c :
       {Case{"a link", Prepared::link_to_theirs, "it is a symbolic link, which is not followed"},
        Case{"their folder", Prepared::folder_of_theirs, "it belongs to another user"}}) {
    SCOPED_TRACE(c.what);
    phase_fixtures::WorkFolder folder;
    const std::filesystem::path shared = folder.path() / "shared";
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    ::chmod(folder.path().c_str(), 0755);
    const std::optional<std::string> planted = testing_support::run_as_plain_user([&] {
      std::error_code error;
      if (c.prepared == Prepared::link_to_theirs) {
        std::filesystem::create_directory(shared / "collected", error);
        std::filesystem::create_directory_symlink(shared / "collected", shared / "results", error);
      } else {
        std::filesystem::create_directory(shared / "results", error);
        ::chmod((shared / "results").c_str(), 0755);
      }
      return error ? error.message() : std::string("planted");
    });
    ASSERT_EQ(planted, "planted");
    std::filesystem::current_path(shared);
    phase_fixtures::write_lines("RDQCOPY1", {"data here"});
    const ScopedSetting no_setting(survey::results_setting, std::nullopt);
    run_scripted([&c] {
      survey::SurveyState s = phase_fixtures::prepared_state();
      survey::begin_session_file(s);
      ASSERT_TRUE(s.kept.failure);
      EXPECT_EQ(s.kept.failure->reason, c.reason);
      survey::keep_completed_session(s, 1);
      ASSERT_TRUE(s.kept.failure);
      EXPECT_EQ(s.kept.failure->reason, c.reason);
    });
    EXPECT_TRUE(std::filesystem::is_empty(shared / "results"));
    std::filesystem::current_path(folder.path());
  }
}

// A survey killed while replacing its file leaves the temporary file; the next session that
// writes into the folder removes it, and leaves one whose writer still runs.
TEST(SessionFile, AbandonedVersionsAreRemovedByTheNextSession) {
  phase_fixtures::WorkFolder folder;
  const std::filesystem::path kept = folder.path() / "kept";
  std::filesystem::create_directory(kept);
  ::chmod(kept.c_str(), 0700);
  const pid_t gone = ::fork();
  if (gone == 0)
    ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const std::string abandoned =
      ".2026-03-09_090000_Ann-Case.csv." + std::to_string(gone) + "-1.new";
  const std::string running = ".2026-03-09_090000_Bo.csv." + std::to_string(::getppid()) + "-1.new";
  std::ofstream(kept / abandoned) << "session,reader\r\n";
  std::ofstream(kept / running) << "session,reader\r\n";
  std::ofstream(kept / ".notes.txt") << "not a replacement";
  const ScopedSetting setting(survey::results_setting, kept.string());
  run_scripted([] {
    survey::SurveyState s = phase_fixtures::prepared_state();
    survey::begin_session_file(s);
    ASSERT_FALSE(s.kept.failure);
  });
  EXPECT_FALSE(std::filesystem::exists(kept / abandoned));
  EXPECT_TRUE(std::filesystem::exists(kept / running));
  EXPECT_TRUE(std::filesystem::exists(kept / ".notes.txt"));
}

// A survey killed while it replaces its file (after the new version is on the disk, before it
// takes the old one's place) leaves that version beside the file; --results names it as a
// session left unsaved, and the next session removes it.
TEST(SessionFile, ASurveyKilledWhileWritingLeavesNothingForEver) {
  phase_fixtures::WorkFolder folder;
  const std::filesystem::path kept = folder.path() / "kept";
  const ScopedSetting setting(survey::results_setting, kept.string());
  const pid_t survey = ::fork();
  if (survey == 0) {
    console::ScriptedConsole con;
    con.run([] {
      survey::SurveyState s = phase_fixtures::prepared_state();
      survey::begin_session_file(s);
      s.flash_trials[1] = finished_trials().flash_trials[1];
      console::set_fault_hooks({[] {
        ::raise(SIGKILL);
        return false;
      }});
      survey::keep_session_progress(s);
    });
    ::_exit(0);
  }
  ASSERT_GT(survey, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(survey, &status, 0), survey);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kept))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  const std::string file = "2026-03-10_100000_Wren-Halloway.csv";
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1], file);
  const std::string left = names[0];
  EXPECT_TRUE(left.starts_with("." + file + "." + std::to_string(survey) + "-")) << left;
  EXPECT_TRUE(left.ends_with(".new")) << left;
  EXPECT_EQ(rows_of_kind(file_text((kept / file).string()), "flash"), 0u)
      << "the version before the kill";
  EXPECT_EQ(rows_of_kind(file_text((kept / left).string()), "flash"), 1u);

  std::ostringstream out, errors;
  EXPECT_EQ(survey::write_results_table(out, errors), 0);
  EXPECT_EQ(errors.str(), "QSTNR1: keep " + (kept / left).string() +
                              ": a session left unsaved: its survey ended while writing it\n");

  run_scripted([] {
    survey::SurveyState s = phase_fixtures::prepared_state();
    survey::begin_session_file(s);
  });
  EXPECT_FALSE(std::filesystem::exists(kept / left));
  EXPECT_TRUE(std::filesystem::exists(kept / file));
}

// ---- the data dictionary: the README and QSTNR1(6) describe every column and summary field
// the writer writes, in its order, and every rate status.

struct Dictionary {
  std::vector<std::string> columns;
  std::vector<std::string> fields;
  std::map<std::string, std::string> meaning;  // the text that describes each name
};

std::string source_text(const std::string& name) {
  return file_text((std::filesystem::path(SOURCE_DIR) / name).string());
}

// The README's two tables under "### Columns of a session file": rows "| `name` | ...".
Dictionary readme_dictionary() {
  const std::string readme = source_text("README.md");
  Dictionary dictionary;
  const std::size_t start = readme.find("### Columns of a session file");
  if (start == std::string::npos)
    return dictionary;
  const std::size_t end = readme.find("\n#", start + 1);
  std::istringstream section(readme.substr(start, end - start));
  int table = 0;
  bool in_table = false;
  for (std::string line; std::getline(section, line);) {
    if (line.starts_with("|") && !in_table)
      ++table;
    in_table = line.starts_with("|");
    if (!line.starts_with("| `"))
      continue;
    const std::string name = line.substr(3, line.find('`', 3) - 3);
    (table == 1 ? dictionary.columns : dictionary.fields).push_back(name);
    dictionary.meaning[name] = line;
  }
  return dictionary;
}

// The manual page's entries under "Columns" and "Summary fields" of SESSION FILES: ".TP", then
// ".B name", then the text.
Dictionary manual_dictionary() {
  std::istringstream page(source_text("man/QSTNR1.6"));
  Dictionary dictionary;
  std::vector<std::string>* list = nullptr;
  std::string current;
  for (std::string line; std::getline(page, line);) {
    if (line == ".SS Columns")
      list = &dictionary.columns;
    else if (line == ".SS Summary fields")
      list = &dictionary.fields;
    else if (line.starts_with(".SH") || line.starts_with(".SS"))
      list = nullptr;
    else if (list != nullptr && line.starts_with(".B ")) {
      current = line.substr(3);
      list->push_back(current);
    } else if (list != nullptr && !current.empty() && !line.starts_with(".")) {
      dictionary.meaning[current] += line + " ";
    }
  }
  return dictionary;
}

// The summary fields the writer writes for a complete session, in order.
std::vector<std::string> written_fields() {
  const std::vector<survey::csv::Row> rows = rows_of(finished_trials());
  const auto record = phase_fixtures::column_of(rows.front(), "record");
  const auto field = phase_fixtures::column_of(rows.front(), "field");
  std::vector<std::string> fields;
  for (const survey::csv::Row& row : rows) {
    if (row[record] == "summary")
      fields.push_back(row[field]);
  }
  return fields;
}

TEST(DataDictionary, DescribesEveryColumnAndFieldTheWriterWrites) {
  const std::vector<std::string> columns(std::begin(survey::session_columns),
                                         std::end(survey::session_columns));
  const std::vector<std::string> fields = written_fields();
  ASSERT_FALSE(fields.empty());
  for (const auto& [where, dictionary] : std::vector<std::pair<std::string, Dictionary>>{
           {"README.md", readme_dictionary()}, {"QSTNR1.6", manual_dictionary()}}) {
    SCOPED_TRACE(where);
    EXPECT_EQ(dictionary.columns, columns);
    EXPECT_EQ(dictionary.fields, fields);
    // Every code a rate status is written in, and the question categories counted.
    for (const survey::RateStatus status :
         {survey::RateStatus::measured, survey::RateStatus::left_too_soon,
          survey::RateStatus::not_measured, survey::RateStatus::display_pace}) {
      const std::string code = survey::rate_status_text(status);
      EXPECT_NE(dictionary.meaning.at("rate_status").find(code), std::string::npos) << code;
    }
    for (const std::string code : {"C", "D", "M"}) {
      const std::string& meaning = dictionary.meaning.at("category");
      EXPECT_TRUE(meaning.find("`" + code + "`") != std::string::npos ||
                  meaning.find("\\fB" + code + "\\fR") != std::string::npos)
          << code << " in " << meaning;
    }
  }
}

}  // namespace
