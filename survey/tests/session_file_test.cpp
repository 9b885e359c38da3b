// The session's results file: where it goes (SURVEY_RESULTS, the data's folder, the user's data
// folder), what it is named, and the figures it gives when the report says one was not measured.
#include "survey/session_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/data_folder.h"
#include "console/scripted/scripted_console.h"
#include "survey/record_layout.h"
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
  phase_fixtures::write_lines((installed / "RDQCOPY1").string(), {"installed"});
  console::set_installed_data_folder(installed.string());
  std::filesystem::current_path(play);
  struct Case {
    const char* what;
    std::optional<std::string> setting, data_home, home;
    bool data_here;
    ResultsPlace::Kind kind;
    std::string folder;
  };
  const std::string here = play.string();
  const std::vector<Case> cases = {
      {"off", "off", "/data", "/home/r", true, ResultsPlace::Kind::off, ""},
      {"a folder named", "/srv/results", "/data", "/home/r", true, ResultsPlace::Kind::folder,
       "/srv/results"},
      {"empty counts as not set", "", "/data", "/home/r", true, ResultsPlace::Kind::folder,
       here + "/results"},
      {"data here", std::nullopt, "/data", "/home/r", true, ResultsPlace::Kind::folder,
       here + "/results"},
      {"installed data", std::nullopt, "/data", "/home/r", false, ResultsPlace::Kind::folder,
       "/data/studio-disk/results"},
      {"installed, home only", std::nullopt, std::nullopt, "/home/r", false,
       ResultsPlace::Kind::folder, "/home/r/.local/share/studio-disk/results"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedSetting setting(survey::results_setting, c.setting);
    const ScopedSetting data_home("XDG_DATA_HOME", c.data_home);
    const ScopedSetting home("HOME", c.home);
    if (c.data_here)
      phase_fixtures::write_lines("RDQCOPY1", {"here"});
    else
      std::filesystem::remove("RDQCOPY1");
    const ResultsPlace place = survey::results_place();
    EXPECT_EQ(place.kind, c.kind);
    EXPECT_EQ(place.folder, c.folder);
  }
  console::set_installed_data_folder({});
  std::filesystem::current_path(folder.path());
}

TEST(SessionFile, NamedByDateTimeAndReader) {
  const survey::SessionTime time{"2026-03-10", "10:00:00", "10:24:07"};
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Wren Halloway", "2026-03-10_102407_Wren-Halloway.csv"},
      {"", "2026-03-10_102407_reader.csv"},
      {"O'Neil, Jo ", "2026-03-10_102407_O-Neil-Jo.csv"},
      {"../..", "2026-03-10_102407_reader.csv"},
      {"Jos\x82", "2026-03-10_102407_Jos\xc3\xa9.csv"},  // the PC's e acute, named in UTF-8
  };
  for (const auto& [reader, name] : cases) EXPECT_EQ(survey::session_file_name(time, reader), name);
}

// A reader who completed no level and no passage with 7 right: the report says those figures
// were not measured, and so does the file, with empty fields.
// The report's figures of a state, each under its field's name.
std::map<std::string, std::string> named_figures(const survey::SurveyState& s) {
  const survey::ReportFigures figures = survey::report_figures(s, 12.5f);
  std::map<std::string, std::string> named;
  for (std::size_t i = 0; i < figures.size(); ++i)
    named[std::string(survey::report_figure_fields[i])] = figures[i];
  return named;
}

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

  s.survey_record[206] = 4;
  s.survey_record[205] = 8;
  s.survey_record[200] = 960;
  s.survey_record[93] = 198;
  s.survey_record[124] = 8;
  s.survey_record[125] = 3;  // conclusions
  s.survey_record[126] = 2;  // details
  s.survey_record[127] = 1;  // the main idea found
  named = named_figures(s);
  EXPECT_EQ(named["flash_figure"], "1/8");
  EXPECT_EQ(named["phrase_rate"], "960");
  EXPECT_EQ(named["within_reach"], "594");
  EXPECT_EQ(named["best_rate"], "198");
  EXPECT_EQ(named["passage_1_percent"], "80");
  EXPECT_EQ(named["passage_1_conclusions"], "3");
  EXPECT_EQ(named["passage_1_details"], "2");
  EXPECT_EQ(named["passage_1_main_idea"], "1");
  EXPECT_EQ(named["passage_2_main_idea"], "0");

  // A passage left too soon: the report gives it no rate, and neither does the summary.
  s.timing(1).status = survey::RateStatus::left_too_soon;
  named = named_figures(s);
  EXPECT_EQ(named["passage_1_rate"], "");
  EXPECT_EQ(named["best_rate"], "");
  EXPECT_EQ(named["passage_1_percent"], "80");
}

// The flash rows carry the time the console measured each phrase on the screen and how often
// it was shown; the passage rows whether their rate stands and the time hidden from the reader.
TEST(SessionFile, RowsCarryWhatWasMeasured) {
  survey::SurveyState s = phase_fixtures::prepared_state();
  s.flash_shown_seconds[3] = 0.21934;
  s.flash_showings[3] = 2;
  s.passage_seconds[2] = 25;
  s.timing(2).status = survey::RateStatus::left_too_soon;
  s.timing(2).hidden_seconds = 5.04;
  s.timing(3).status = survey::RateStatus::not_measured;
  const std::vector<survey::csv::Row> rows = survey::session_rows(s, {"2026-03-10", "", ""}, 1);
  const survey::csv::Row& columns = rows.front();
  const auto at = [&columns](const survey::csv::Row& row, const std::string& name) {
    return row[phase_fixtures::column_of(columns, name)];
  };
  const survey::csv::Row& item_3 = rows[3];
  EXPECT_EQ(at(item_3, "item"), "3");
  EXPECT_EQ(at(item_3, "measured_ms"), "219.3");
  EXPECT_EQ(at(item_3, "showings"), "2");
  EXPECT_EQ(at(rows[1], "measured_ms"), "") << "not measured";
  const survey::csv::Row& passage_2 = rows[1 + 20 + 30 + 1];
  ASSERT_EQ(at(passage_2, "record"), "passage");
  EXPECT_EQ(at(passage_2, "seconds"), "25");
  EXPECT_EQ(at(passage_2, "rate_status"), "left too soon");
  EXPECT_EQ(at(passage_2, "hidden_seconds"), "5.0");
  EXPECT_EQ(at(rows[1 + 20 + 30], "rate_status"), "measured");
  EXPECT_EQ(at(rows[1 + 20 + 30 + 2], "rate_status"), "not measured");
}

// A survey started on its own chose no machine; the file says so rather than naming type 1.
TEST(SessionFile, NoMachineChosenWithoutTheLauncher) {
  survey::SurveyState s = phase_fixtures::prepared_state();
  s.chain.speed_factor = 0;
  std::map<std::string, std::string> summary;
  for (const survey::csv::Row& row : survey::session_rows(s, {"2026-03-10", "", ""}, 1)) {
    if (row[0] == "summary")
      summary[row[16]] = row[17];
  }
  EXPECT_EQ(summary["machine_type"], "");
  EXPECT_EQ(summary["machine"], "none chosen");
  EXPECT_EQ(summary["speed_factor"], "0");
  EXPECT_EQ(summary["grade"], "x");
}

// Two sessions of one reader within the same second keep a file each.
TEST(SessionFile, ASecondSessionInTheSameSecondGetsAFileOfItsOwn) {
  phase_fixtures::WorkFolder folder;
  const ScopedSetting setting(survey::results_setting, (folder.path() / "kept").string());
  console::ScriptedConsole con;
  std::vector<survey::KeptSession> kept;
  ASSERT_EQ(con.run([&kept] {
                 const survey::SurveyState s = phase_fixtures::prepared_state();
                 kept.push_back(survey::keep_session(s, 3));
                 kept.push_back(survey::keep_session(s, 3));
               })
                .kind,
            console::RunOutcome::Kind::returned);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_FALSE(kept[0].failure);
  EXPECT_FALSE(kept[1].failure);
  EXPECT_EQ(std::filesystem::path(kept[0].file).filename(), "2026-03-10_100000_Wren-Halloway.csv");
  EXPECT_EQ(std::filesystem::path(kept[1].file).filename(),
            "2026-03-10_100000_Wren-Halloway-2.csv");
  std::ifstream in(kept[1].file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, kept[1].text);
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "record,passage,item,level,nominal_ms,measured_ms,showings,category,choice,right,"
            "seconds,words,rate,reading,rate_status,hidden_seconds,field,value");
}

}  // namespace
