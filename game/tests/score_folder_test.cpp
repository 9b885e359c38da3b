// Where the score file lives: beside data files of the current folder, as always; per user
// (XDG_DATA_HOME, else ~/.local/share) when the data come from the installed folder, the folder
// made only when scores are first written.
#include "game/score_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/data_folder.h"
#include "console/scripted/scripted_console.h"
#include "console/testing/scoped_setting.h"
#include "game/phases.h"
#include "game/score_file.h"
#include "game/score_keeping.h"
#include "game/score_tables.h"
#include "game/tests/ending_test_support.h"

namespace game {
namespace {

using console::RunOutcome;
using ending_tests::read_file;
using ending_tests::ScratchFolder;
using ending_tests::write_file;

using testing_support::ScopedSetting;

// An installed data folder holding the game's data, a home folder, and an empty folder to play
// in, which is the current one.
class ScoreLocation : public ::testing::Test {
 protected:
  ScoreLocation() {
    std::filesystem::create_directories(installed);
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(play);
    write_file(installed / "movies.dat", "installed\r\n");
    console::set_installed_data_folder(installed.string());
    std::filesystem::current_path(play);
  }
  ~ScoreLocation() override {
    console::set_installed_data_folder({});
    std::filesystem::current_path(scratch.path());
  }

  std::filesystem::path project_folder(const std::filesystem::path& data_home) const {
    return data_home / console::project_name();
  }

  RunOutcome settle_a_winning_film() {
    GameState game;
    game.script_lines[1] = "HOME MOVIES";
    game.total_cost = 20000;
    game.total_gross = 40000;
    ScoreBoard board;
    con.type(" abc\r ");  // the last key for the screen of a save that failed
    return con.run([&] {
      console::set_width(40);
      settle_accounts(game, board);
    });
  }

  ScratchFolder scratch;
  std::filesystem::path installed = scratch.path() / "prefix" / "share" / "studio";
  std::filesystem::path home = scratch.path() / "home";
  std::filesystem::path play = scratch.path() / "play";
  console::ScriptedConsole con;
};

struct SettingsCase {
  const char* description;
  std::optional<std::string> data_home;  // XDG_DATA_HOME, under the scratch folder when relative
  bool data_home_is_absolute;
  const char* expected_under;  // "data_home" or "home"
};

TEST_F(ScoreLocation, InstalledGameKeepsScoresPerUser) {
  const SettingsCase cases[] = {
      {"XDG_DATA_HOME set", "xdg", true, "data_home"},
      {"XDG_DATA_HOME set with a trailing slash", "xdg/", true, "data_home"},
      {"XDG_DATA_HOME unset", std::nullopt, true, "home"},
      {"XDG_DATA_HOME empty", "", false, "home"},
      {"XDG_DATA_HOME relative: ignored", "relative/data", false, "home"},
  };
  const ScopedSetting home_setting("HOME", home.string());
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.description);
    std::optional<std::string> value = c.data_home;
    if (value && c.data_home_is_absolute)
      value = (scratch.path() / *value).string();
    const ScopedSetting data_home("XDG_DATA_HOME", value);
    const std::filesystem::path expected = std::string(c.expected_under) == "home"
                                               ? project_folder(home / ".local" / "share")
                                               : project_folder(scratch.path() / "xdg");
    EXPECT_EQ(score_folder(), expected);
  }
}

TEST_F(ScoreLocation, FolderIsMadeWhenScoresAreFirstWritten) {
  const ScopedSetting home_setting("HOME", home.string());
  const ScopedSetting data_home("XDG_DATA_HOME", std::nullopt);
  const std::filesystem::path folder = home / ".local" / "share" / console::project_name();

  ScoreBoard board;
  ASSERT_EQ(con.run([&] { load_score_file(board); }).kind, RunOutcome::Kind::returned);
  EXPECT_FALSE(std::filesystem::exists(home / ".local")) << "reading makes nothing";

  ASSERT_EQ(settle_a_winning_film().kind, RunOutcome::Kind::returned) << con.dump();
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "TOPSC.dat"));
  EXPECT_FALSE(std::filesystem::exists(play / "TOPSC.dat"));
  EXPECT_FALSE(std::filesystem::exists(folder / "TOPSC.new"));
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "a new folder is the user's alone";

  ScoreBoard read_back;
  ASSERT_EQ(con.run([&] { load_score_file(read_back); }).kind, RunOutcome::Kind::returned);
  EXPECT_EQ(read_back.score_tables[1][1].title, "HOME MOVIES") << "read back from there";
  EXPECT_FALSE(read_back.check_failed);
}

TEST_F(ScoreLocation, ResetWritesThePerUserFile) {
  const ScopedSetting data_home("XDG_DATA_HOME", (scratch.path() / "xdg").string());
  ScoreBoard board;
  con.type("y");
  ASSERT_EQ(con.run([&] { reset_scores_dialogue(board); }).kind, RunOutcome::Kind::returned);
  const std::filesystem::path folder = scratch.path() / "xdg" / console::project_name();
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "topsc.dat"));
  EXPECT_TRUE(std::filesystem::is_empty(play));
}

TEST_F(ScoreLocation, DataFilesOfTheCurrentFolderKeepTheScoresThere) {
  const ScopedSetting data_home("XDG_DATA_HOME", (scratch.path() / "xdg").string());
  write_file(play / "movies.dat", "here\r\n");
  EXPECT_EQ(score_folder(), std::filesystem::current_path());
  ASSERT_EQ(settle_a_winning_film().kind, RunOutcome::Kind::returned) << con.dump();
  EXPECT_TRUE(std::filesystem::is_regular_file(play / "TOPSC.dat"));
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "xdg"));
}

// A link to nowhere where the folder should be: there is no score file yet, but no folder can be
// made for one either. The result is not kept, and the failure names the link.
TEST_F(ScoreLocation, AFolderThatCannotBeMadeKeepsNoResultNamingIt) {
  const std::filesystem::path data_home = scratch.path() / "xdg";
  std::filesystem::create_directories(data_home);
  std::filesystem::create_symlink(scratch.path() / "nowhere", project_folder(data_home));
  const ScopedSetting data_home_setting("XDG_DATA_HOME", data_home.string());
  const RunOutcome outcome = settle_a_winning_film();
  ASSERT_EQ(outcome.kind, RunOutcome::Kind::returned) << con.dump();
  const std::optional<console::Failure> failure = console::closing_words().failure;
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->file, (project_folder(data_home) / "TOPSC.dat").string());
  EXPECT_EQ(failure->reason, project_folder(data_home).string() + " is a link to " +
                                 (scratch.path() / "nowhere").string() + ", which is not there");
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "nowhere"));
}

struct NotAFolderCase {
  const char* description;
  const char* data_home;  // under the scratch folder; none: unset
  const char* file;       // the plain file, under the scratch folder
  const char* home;       // HOME, under the scratch folder
  const char* why;        // with the scratch folder as "@"
};

void PrintTo(const NotAFolderCase& c, std::ostream* out) {
  *out << c.description;
}

class NotAFolder : public ScoreLocation, public ::testing::WithParamInterface<NotAFolderCase> {};

// A plain file where the folder of the scores should be, or a part of it: there is no score file
// to move away, so the setting that leads through the file is named (or, below the folder it
// names, the folder), before the title and again when a result cannot be saved; the file is
// left alone.
TEST_P(NotAFolder, TheStartAndTheSaveNameTheSettingOrTheFolder) {
  const NotAFolderCase& c = GetParam();
  const std::filesystem::path file = scratch.path() / c.file;
  std::filesystem::create_directories(file.parent_path());
  write_file(file, "x");
  const ScopedSetting home_setting("HOME", (scratch.path() / c.home).string());
  const ScopedSetting data_home(
      "XDG_DATA_HOME", c.data_home
                           ? std::optional<std::string>((scratch.path() / c.data_home).string())
                           : std::nullopt);
  std::string why = c.why;
  for (std::size_t at; (at = why.find('@')) != std::string::npos;) {
    why.replace(at, 1, scratch.path().string());
  }

  con.type(" ");
  ASSERT_EQ(con.run([] { prepare_score_file(); }).kind, RunOutcome::Kind::returned) << con.dump();
  ASSERT_FALSE(con.presented().empty());
  std::string told;
  for (int row = 1; row <= 25; ++row) {
    std::string text = con.presented().back().row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    told += text;  // the message was cut at a space, or a long path anywhere
  }
  std::string expected = "Scores will not be kept: " + why;
  std::erase(expected, ' ');
  std::erase(told, ' ');
  EXPECT_NE(told.find(expected), std::string::npos) << con.dump();
  EXPECT_EQ(told.find("movethefileaway"), std::string::npos) << told;

  const RunOutcome outcome = settle_a_winning_film();
  ASSERT_EQ(outcome.kind, RunOutcome::Kind::returned) << con.dump();
  const std::optional<console::Failure> failure = console::closing_words().failure;
  ASSERT_TRUE(failure);
  EXPECT_EQ(console::failure_message(*failure), why);
  EXPECT_EQ(read_file(file), "x");
}

INSTANTIATE_TEST_SUITE_P(
    Places, NotAFolder,
    ::testing::Values(
        NotAFolderCase{"XDG_DATA_HOME a file", "not-a-folder", "not-a-folder", "home",
                       "read setting XDG_DATA_HOME: @/not-a-folder is not a folder"},
        NotAFolderCase{
            "XDG_DATA_HOME under a file", "not-a-folder/data", "not-a-folder", "home",
            "read setting XDG_DATA_HOME: @/not-a-folder/data: @/not-a-folder is not a folder"},
        NotAFolderCase{"the game's folder a file", "data", "data/studio-disk", "home",
                       "use folder @/data/studio-disk: it is not a folder"},
        NotAFolderCase{"~/.local a file", nullptr, "home/.local", "home",
                       "use folder @/home/.local/share/studio-disk: @/home/.local is not a folder"},
        NotAFolderCase{"HOME a file", nullptr, "home-file", "home-file",
                       "read setting HOME: @/home-file is not a folder"}));

}  // namespace
}  // namespace game
