// How dupl reads its source list and its target: the target's kind, drives mapped to folders,
// prefixes carried from one specification to the next, and the "Not found" report.
#include <gtest/gtest.h>

#include "copy/tests/dupl_runner.h"

namespace copy {

namespace {

// The target as typed, as dupl prints it, and as it must exist on disk relative to the test
// folder. The last two differ because the output is in capitals while the disk keeps its own case.
struct TargetCase {
  const char* target_word;
  const char* shown_target;
  const char* created_file;
};

void PrintTo(const TargetCase& c, std::ostream* os) {
  *os << c.target_word;
}

// A source in src/, a folder dest/, and drive B mapped to the folder bdrive/.
class TargetKinds : public ::testing::TestWithParam<TargetCase> {
 protected:
  // The folder is stored as Inner so that targets typed as inner must be matched without regard to
  // case.
  TargetKinds() {
    folder.make_folder("src");
    folder.write("src/NOTE.TXT", "note");
    folder.make_folder("dest");
    folder.make_folder("bdrive/Inner");
  }
  TempFolder folder;
};

TEST_P(TargetKinds, NameTheCopyAsClassified) {
  const TargetCase& c = GetParam();
  // Drive B is mapped for every case, also for those whose target names no drive.
  RunResult result = run_dupl({"src/note.txt", c.target_word},
                              {folder.root(), "", {{'B', folder.path("bdrive")}}});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, crlf_lines({std::string("Copying SRC/NOTE.TXT --> ") + c.shown_target +
                                       " ... 4 bytes"}));
  EXPECT_EQ(folder.read(c.created_file), "note");
}

// A separator typed at the end is kept, as in dest/ giving DEST/NOTE.TXT. When a folder lacks one,
// dest gets a backslash but ./Dest gets a slash, and a bare b: gets none. A last part that names
// no folder becomes the new file's name, created in the case typed: Copy.Txt is printed as
// COPY.TXT but stored as Copy.Txt.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetKinds,
    ::testing::Values(TargetCase{"dest", "DEST\\NOTE.TXT", "dest/NOTE.TXT"},
                      TargetCase{"DEST", "DEST\\NOTE.TXT", "dest/NOTE.TXT"},
                      TargetCase{"dest/", "DEST/NOTE.TXT", "dest/NOTE.TXT"},
                      TargetCase{"dest\\", "DEST\\NOTE.TXT", "dest/NOTE.TXT"},
                      TargetCase{"./Dest", "./DEST/NOTE.TXT", "dest/NOTE.TXT"},
                      TargetCase{"b:", "B:NOTE.TXT", "bdrive/NOTE.TXT"},
                      TargetCase{"B:\\", "B:\\NOTE.TXT", "bdrive/NOTE.TXT"},
                      TargetCase{"B:/", "B:/NOTE.TXT", "bdrive/NOTE.TXT"},
                      TargetCase{"B:\\inner\\", "B:\\INNER\\NOTE.TXT", "bdrive/Inner/NOTE.TXT"},
                      TargetCase{"b:inner", "B:INNER\\NOTE.TXT", "bdrive/Inner/NOTE.TXT"},
                      TargetCase{"Copy.Txt", "COPY.TXT", "Copy.Txt"},
                      TargetCase{"dest/Renamed.txt", "DEST/RENAMED.TXT", "dest/Renamed.txt"},
                      TargetCase{"B:\\inner\\Kept.Case", "B:\\INNER\\KEPT.CASE",
                                 "bdrive/Inner/Kept.Case"}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

// Both list lines lead to the same file, all.txt. The first is copied there and its source
// deleted; the second is refused, which makes the exit code 3.
TEST(OneFileTarget, TakesTheFirstMatchAndRefusesToOverwriteItWithTheNext) {
  TempFolder folder;
  folder.write("FIRST.TXT", "1");
  folder.write("SECOND.TXT", "22");
  RunResult result =
      run_dupl({"-d", "-i", "all.txt"}, {folder.root(), "FIRST.TXT\nSECOND.TXT\n", {}});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.output,
            crlf_lines({"Copying FIRST.TXT --> ALL.TXT ... 1 bytes", "FIRST.TXT deleted",
                        "Can't copy SECOND.TXT onto ALL.TXT, written earlier in this run"}));
  EXPECT_EQ(folder.read("all.txt"), "1");
  // Under -d a refused source must survive, or its contents would be lost, since all.txt holds
  // only the first file.
  EXPECT_EQ(folder.read("SECOND.TXT"), "22");
  EXPECT_EQ(folder.names_in(""), (std::vector<std::string>{"SECOND.TXT", "all.txt"}));
}

// The unmapped drive Z carries over to the second specification, so NOTE.TXT is not found although
// it lies in the current folder. The second run finds its source and fails on the target drive
// instead.
TEST(DriveWithoutSetting, FindsAndCreatesNothing) {
  TempFolder folder;
  folder.write("NOTE.TXT", "note");
  RunResult result = run_dupl({"Z:NOTE.TXT,NOTE.TXT", "q:"}, {folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.output, crlf_lines({"Z:NOTE.TXT: Not found", "Z:NOTE.TXT: Not found"}));
  result = run_dupl({"NOTE.TXT", "q:"}, {folder.root(), "", {}});
  EXPECT_EQ(result.output, crlf_lines({"Can't create Q:NOTE.TXT"}));
  // The listing also shows that no file with a name such as q:NOTE.TXT was made in the current
  // folder.
  EXPECT_EQ(folder.names_in(""), (std::vector<std::string>{"NOTE.TXT"}));
}

TEST(PrefixCarryOver, KeepsDriveAndDirectoryUntilASpecificationNamesNew) {
  TempFolder folder;
  // The folders are stored in another case than typed, which matching must not mind.
  folder.make_folder("adrive/src");
  folder.make_folder("adrive/Lib");
  folder.make_folder("bdrive");
  folder.make_folder("out");
  folder.write("adrive/src/X.C", "x");
  folder.write("adrive/src/Y.C", "yy");
  folder.write("adrive/Lib/Z.C", "zzz");
  folder.write("bdrive/W.C", "wwww");
  // If a prefix were lost, Y.C or W.C would be found here instead, and the longer decoy text would
  // change both the byte count printed and the contents read back from out/.
  folder.write("Y.C", "decoy in the current folder");
  folder.write("W.C", "decoy in the current folder");
  RunResult result =
      run_dupl({"A:\\SRC\\X.C,Y.C,\\LIB\\Z.C,B:W.C", "out"},
               {folder.root(), "", {{'A', folder.path("adrive")}, {'B', folder.path("bdrive")}}});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, crlf_lines({"Copying A:\\SRC\\X.C --> OUT\\X.C ... 1 bytes",
                                       "Copying A:\\SRC\\Y.C --> OUT\\Y.C ... 2 bytes",
                                       "Copying A:\\LIB\\Z.C --> OUT\\Z.C ... 3 bytes",
                                       "Copying B:W.C --> OUT\\W.C ... 4 bytes"}));
  EXPECT_EQ(folder.read("out/Y.C"), "yy");
  EXPECT_EQ(folder.read("out/W.C"), "wwww");
}

// The source list is passed as one argument and split at its commas; output holds the expected
// lines in order, copies included.
struct NotFoundCase {
  const char* source_list;
  std::vector<std::string> output;
};

void PrintTo(const NotFoundCase& c, std::ostream* os) {
  *os << c.source_list;
}

class NotFound : public ::testing::TestWithParam<NotFoundCase> {};

// Each list has at least one specification that finds nothing, so the exit code is 3 even when
// another one is copied.
TEST_P(NotFound, NamesTheSpecificationAndGoesOn) {
  TempFolder folder;
  folder.make_folder("src/SUBDIR");
  folder.make_folder("out");
  folder.write("src/A.TXT", "a");
  RunResult result = run_dupl({GetParam().source_list, "out"}, {folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.output, crlf_lines(GetParam().output));
}

// An empty specification is reported by its carried prefix alone: SRC/ after src/a.txt, nothing at
// the start of the list. It does not clear the prefix, so in src/a.txt,,a.txt the last a.txt is
// again SRC/A.TXT and is refused because the first one already wrote OUT\A.TXT. A trailing comma
// adds one more empty specification.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotFound,
    ::testing::Values(
        NotFoundCase{"src/*.xyz,a.txt",
                     {"SRC/*.XYZ: Not found", "Copying SRC/A.TXT --> OUT\\A.TXT ... 1 bytes"}},
        NotFoundCase{"src/a.txt,,a.txt",
                     {"Copying SRC/A.TXT --> OUT\\A.TXT ... 1 bytes", "SRC/: Not found",
                      "Can't copy SRC/A.TXT onto OUT\\A.TXT, written earlier in this run"}},
        NotFoundCase{"src/a.txt,",
                     {"Copying SRC/A.TXT --> OUT\\A.TXT ... 1 bytes", "SRC/: Not found"}},
        NotFoundCase{",a.txt", {": Not found", "A.TXT: Not found"}},
        NotFoundCase{"nowhere/a.txt", {"NOWHERE/A.TXT: Not found"}},
        // A match that cannot be opened (a folder) leaves its own path in the report.
        NotFoundCase{"src/sub*", {"SRC/SUBDIR: Not found"}}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

}  // namespace

namespace {

// Needs a file system that tells names apart by case, since src and Src must exist side by side.
// No entry is spelled SRC as typed, so an exact lookup cannot find the folder.
TEST(FolderInAnotherCase, IsFoundPastFilesOfTheSameName) {
  TempFolder folder;
  // Files equal to the folder's name but for case, which a folder lookup must pass over in
  // whatever order the directory lists them.
  for (const char* decoy : {"src", "sRc", "srC", "SRc"}) folder.write(decoy, "a file");
  folder.make_folder("Src");
  folder.write("Src/A.TXT", "in the folder");
  folder.make_folder("out");
  RunResult result = run_dupl({"SRC/a.txt", "out"}, {folder.root(), "", {}});
  // The 13 bytes are the length of "in the folder", the text of Src/A.TXT.
  EXPECT_EQ(result.output, crlf_lines({"Copying SRC/A.TXT --> OUT\\A.TXT ... 13 bytes"}));
  EXPECT_EQ(folder.read("out/A.TXT"), "in the folder");
}

}  // namespace

}  // namespace copy
