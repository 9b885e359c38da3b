// The driver, the search and the copy engine run in the test's own process: what a run
// learns of its folders and what it has written lives in the objects it holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "copy/driver.h"
#include "copy/sys/sys.h"
#include "copy/tests/dupl_runner.h"

namespace copy {

namespace {

// Runs the driver in this process from `folder`, with its output captured.
RunResult run_here(const TempFolder& folder, const std::vector<std::string>& arguments) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.root());
  std::vector<std::string> words(1);
  words.insert(words.end(), arguments.begin(), arguments.end());
  ::testing::internal::CaptureStdout();
  RunResult result;
  result.exit_code = run_dupl(std::move(words));
  result.output = ::testing::internal::GetCapturedStdout();
  std::filesystem::current_path(before);
  return result;
}

TEST(InProcess, EachRunKnowsOnlyTheFilesItWrote) {
  TempFolder folder;
  folder.make_folder("s1");
  folder.make_folder("s2");
  folder.make_folder("out");
  folder.write("s1/a", "first");
  folder.write("s2/a", "second");
  RunResult first = run_here(folder, {"s1/a,s2/a", "out"});
  EXPECT_EQ(first.exit_code, 3);
  EXPECT_EQ(first.output, crlf_lines({"Copying S1/a --> OUT\\a ... 5 bytes",
                                      "Can't copy S2/a onto OUT\\a, written earlier in this run"}));
  // A later run may replace what an earlier one wrote.
  RunResult second = run_here(folder, {"s2/a", "out"});
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(second.output, crlf_lines({"Overwriting S2/a --> OUT\\a ... 6 bytes"}));
  EXPECT_EQ(folder.read("out/a"), "second");
}

TEST(InProcess, AFreshRunSeesFoldersAsTheyAreNow) {
  TempFolder folder;
  folder.write("note.txt", "note");
  folder.write("readme", "new");
  folder.make_folder("out");
  run_here(folder, {"note.txt", "out"});
  // Made after the first run had read the folder's names.
  folder.write("out/README", "old");
  RunResult second = run_here(folder, {"readme", "out"});
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(second.output, crlf_lines({"Overwriting readme --> OUT\\readme ... 3 bytes"}));
  EXPECT_EQ(folder.names_in("out"), (std::vector<std::string>{"note.txt", "readme"}));
}

// A copy that replaces its target is written under a name of this process's beside it. What
// already stands under such a name (a link to another file, a file left there) is never opened:
// the copy takes the next name, and the link's file and the file left keep what they held.
TEST(InProcess, AReplacingCopyNeverWritesThroughWhatStandsUnderItsPendingName) {
  TempFolder folder;
  folder.make_folder("out");
  folder.write("out/a", "old");
  folder.write("victim", "not to be written");
  folder.write("new", "the new contents");
  const std::string own = ".dupl-" + std::to_string(::getpid());
  std::filesystem::create_symlink(folder.path("victim"), folder.path("out/" + own + "-0.part"));
  folder.write("out/" + own + "-1.part", "left here");
  RunResult result = run_here(folder, {"new", "out/a"});
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_EQ(folder.read("out/a"), "the new contents");
  EXPECT_FALSE(std::filesystem::is_symlink(folder.path("out/a")));
  EXPECT_EQ(folder.read("victim"), "not to be written");
  EXPECT_EQ(folder.read("out/" + own + "-1.part"), "left here");
}

std::vector<std::string> all_matches(sys::DirectorySearch& search, const std::string& pattern) {
  std::vector<std::string> names;
  search.find_reset();
  while (auto entry = search.find_match(pattern)) names.emplace_back(entry->name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(InProcess, TwoSearchesKeepTheirOwnPlaces) {
  TempFolder folder;
  folder.make_folder("a");
  folder.make_folder("b");
  for (const char* name : {"a/1", "a/2", "a/3", "b/x", "b/y"}) folder.write(name, name);
  sys::Files files;
  sys::DirectorySearch in_a(files);
  sys::DirectorySearch in_b(files);
  const std::string a = folder.path("a/*").string();
  const std::string b = folder.path("b/*").string();
  std::vector<std::string> found_a;
  std::vector<std::string> found_b;
  in_a.find_reset();
  in_b.find_reset();
  // Taken in turns: each search goes on from its own place.
  for (bool more = true; more;) {
    auto from_a = in_a.find_match(a);
    auto from_b = in_b.find_match(b);
    if (from_a)
      found_a.emplace_back(from_a->name);
    if (from_b)
      found_b.emplace_back(from_b->name);
    more = from_a || from_b;
  }
  std::sort(found_a.begin(), found_a.end());
  std::sort(found_b.begin(), found_b.end());
  EXPECT_EQ(found_a, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(found_b, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(all_matches(in_a, a), found_a);
}

}  // namespace

}  // namespace copy
