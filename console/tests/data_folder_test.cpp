// Where data files are read from: the current folder first, then the installed data folder,
// and a failure naming the file when neither has it.
#include "console/data_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "console/scripted/scripted_console.h"
#include "console/testing/work_folder.h"
#include "console/tests/test_files.h"

namespace console {
namespace {

using ::testing_support::WorkFolder;
using testing_support::write_file;

// The current folder and an installed data folder beside it, both empty at first.
class DataLookup : public ::testing::Test {
 protected:
  DataLookup() {
    std::filesystem::create_directory(installed);
    set_installed_data_folder(installed.string());
  }
  ~DataLookup() override { set_installed_data_folder({}); }

  std::string first_line_of(std::string_view name) {
    open_input(1, name);
    std::string line = read_text_line(1);
    close(1);
    return line;
  }

  WorkFolder folder;
  ScriptedConsole console;
  std::filesystem::path installed = folder.path() / "installed-data";
};

struct LookupCase {
  const char* description;
  const char* in_current_folder;    // file name there, or nullptr
  const char* in_installed_folder;  // file name there, or nullptr
  const char* opened_as;
  const char* expected_line;
  DataOrigin expected_origin;
};

TEST_F(DataLookup, CurrentFolderFirstThenInstalledFolder) {
  const LookupCase cases[] = {
      {"only here", "movies.dat", nullptr, "movies.dat", "here", DataOrigin::current_folder},
      {"only installed", nullptr, "movies.dat", "movies.dat", "installed",
       DataOrigin::installed_folder},
      {"both: a user's own copy wins", "movies.dat", "movies.dat", "movies.dat", "here",
       DataOrigin::current_folder},
      {"installed, case differs", nullptr, "RDQVERB1", "rdqverb1.", "installed",
       DataOrigin::installed_folder},
      {"here in another case beats installed exact", "ACTOR.dat", "ACTOR.DAT", "ACTOR.DAT", "here",
       DataOrigin::current_folder},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.description);
    std::filesystem::remove_all("probe");
    std::filesystem::create_directory("probe");
    std::filesystem::current_path("probe");
    std::filesystem::remove_all(installed);
    std::filesystem::create_directory(installed);
    if (c.in_current_folder)
      write_file(c.in_current_folder, "here\r\n");
    if (c.in_installed_folder)
      write_file((installed / c.in_installed_folder).string(), "installed\r\n");
    EXPECT_EQ(data_file_origin(c.opened_as), c.expected_origin);
    EXPECT_EQ(first_line_of(c.opened_as), c.expected_line);
    std::filesystem::current_path(folder.path());
  }
}

// A user who goes into the installed data folder still plays from the installed data (so the
// scores do not go into that folder, which is not the user's to write).
TEST_F(DataLookup, TheInstalledFolderAsCurrentFolderCountsAsInstalled) {
  write_file((installed / "movies.dat").string(), "installed\r\n");
  std::filesystem::current_path(installed);
  EXPECT_EQ(data_file_origin("movies.dat"), DataOrigin::installed_folder);
  EXPECT_EQ(first_line_of("movies.dat"), "installed");
  std::filesystem::current_path(folder.path());
}

TEST_F(DataLookup, RecordFilesAreFoundInTheInstalledFolderToo) {
  write_file((installed / "ACTRESS.DAT").string(), "abcdefghij");
  open_records(2, "ACTRESS.DAT", 5);
  EXPECT_EQ(get_record(2, 2), "fghij");
  close(2);
}

TEST_F(DataLookup, AFileInNeitherFolderFailsNamingIt) {
  write_file((installed / "other.dat").string(), "x\r\n");
  EXPECT_EQ(data_file_origin("movies.dat"), DataOrigin::nowhere);
  FailureTrap trap;
  open_input(1, "movies.dat");
  ASSERT_TRUE(trap.failed());
  EXPECT_EQ(trap.failure().operation, "open");
  EXPECT_EQ(trap.failure().file, "movies.dat");
  EXPECT_EQ(trap.failure().reason, std::strerror(ENOENT));
}

TEST_F(DataLookup, ANameWithAFolderIsLookedForOnlyThere) {
  std::filesystem::create_directory(installed / "sub");
  write_file((installed / "sub" / "movies.dat").string(), "installed\r\n");
  std::filesystem::create_directory("sub");
  EXPECT_EQ(data_file_origin("sub/movies.dat"), DataOrigin::nowhere);
  FailureTrap trap;
  open_input(1, "sub/movies.dat");
  EXPECT_TRUE(trap.failed());
}

TEST_F(DataLookup, WithoutAnInstalledFolderOnlyTheCurrentFolderCounts) {
  write_file((installed / "movies.dat").string(), "installed\r\n");
  set_installed_data_folder({});
  EXPECT_EQ(data_file_origin("movies.dat"), DataOrigin::nowhere);
}

TEST_F(DataLookup, FilesWrittenStayInTheCurrentFolder) {
  write_file((installed / "OUT.TXT").string(), "installed\r\n");
  open_output(1, "OUT.TXT");
  write_line(1, {"new"});
  close(1);
  EXPECT_EQ(testing_support::file_bytes("OUT.TXT"), "new\r\n");
  EXPECT_EQ(testing_support::file_bytes((installed / "OUT.TXT").string()), "installed\r\n");
}

// The installed tree keeps its data in share/<project> at a fixed place from the programs'
// folder, so a moved tree still finds it.
TEST(InstalledDataFolder, LiesAtAFixedPlaceFromTheProgramsFolder) {
  const std::string folder = installed_data_folder_for("/opt/games/bin");
  EXPECT_EQ(folder.find(".."), std::string::npos) << folder;
  EXPECT_TRUE(folder.ends_with("/" + std::string(project_name()))) << folder;
  const std::string moved = installed_data_folder_for("/moved/elsewhere/opt/games/bin");
  EXPECT_EQ(moved, "/moved/elsewhere" + folder);
}

// The outside programs are looked for in a folder of this project's own in the same tree, never
// in the programs' folder, which other packages share.
TEST(InstalledHelperFolder, IsTheProjectsOwnFolderInTheSameTree) {
  const std::string folder = installed_helper_folder_for("/opt/games/bin");
  EXPECT_TRUE(folder.starts_with("/opt/games/")) << folder;
  EXPECT_EQ(folder.find(".."), std::string::npos) << folder;
  EXPECT_TRUE(folder.ends_with("/" + std::string(project_name()))) << folder;
  EXPECT_NE(folder, "/opt/games/bin");
  EXPECT_NE(folder, installed_data_folder_for("/opt/games/bin"));
  EXPECT_EQ(installed_helper_folder_for("/moved/opt/games/bin"), "/moved" + folder);
}

}  // namespace
}  // namespace console
