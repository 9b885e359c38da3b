// The rules that keep a copy from losing, truncating or exposing a file: a plain name is one
// file, no copy overwrites what the run wrote, the source is never truncated, matched names
// are never parsed again, -d waits for a copy known to be good, an interrupted copy leaves
// nothing behind, permissions are kept private, and folders do not use up descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "copy/copy_engine.h"
#include "copy/sys/fault_hooks.h"
#include "copy/tests/dupl_runner.h"

namespace copy {

namespace fs = std::filesystem;

namespace {

// The two files differ only in case, so both the copy and the delete have to settle on the one
// spelled as typed. README surviving with its own contents shows that -d did not reach the other
// spelling.
TEST(PlainName, MatchesItsExactSpellingOnly) {
  TempFolder folder;
  folder.write("readme", "lower");
  folder.write("README", "upper");
  folder.make_folder("o");
  RunResult result = run_dupl({"-d", "readme", "o"}, {folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output,
            crlf_lines({"Copying readme --> O\\readme ... 5 bytes", "readme deleted"}));
  EXPECT_EQ(folder.names_in("o"), std::vector<std::string>{"readme"});
  EXPECT_EQ(folder.read("o/readme"), "lower");
  EXPECT_EQ(folder.read("README"), "upper");
  EXPECT_FALSE(folder.exists("readme"));
}

// No file is spelled readme here, so one of the three spellings is taken. Upper case sorts before
// lower case in bytes: README comes before Readme at its second letter, and both come before
// readMe at the first. -d then removes README alone, and the other two stay in the source folder.
TEST(PlainName, WithoutItsSpellingTakesOneMatchTheFirstInByteOrder) {
  TempFolder folder;
  for (const char* name : {"readMe", "Readme", "README"}) folder.write(name, name);
  folder.make_folder("o");
  RunResult result = run_dupl({"-d", "readme", "o"}, {folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(folder.names_in("o"), std::vector<std::string>{"README"});
  EXPECT_EQ(folder.names_in(""), (std::vector<std::string>{"Readme", "o", "readMe"}));
}

TEST(PlainName, FolderComponentsTooTakeOneFolder) {
  TempFolder folder;
  // Enough spellings that the order of the directory cannot pick the right one by chance.
  for (const char* name : {"src", "sRc", "srC", "sRC", "SrC", "SRc", "SRC"}) {
    // Each folder's a.txt holds the folder's own name, so the contents of the one copy tell which
    // folder was read.
    folder.make_folder(name);
    folder.write(std::string(name) + "/a.txt", name);
  }
  folder.make_folder("o");
  // Src matches no folder exactly, so SRC is taken as the first in byte order. The wildcard then
  // applies inside that folder alone: a single Copying line shows that the other six were not
  // searched.
  RunResult result = run_dupl({"Src/*", "o"}, {folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, crlf_lines({"Copying SRC/a.txt --> O\\a.txt ... 3 bytes"}));
  EXPECT_EQ(folder.read("o/a.txt"), "SRC");
}

// Both copies go to one folder under names that differ only in case. The contents differ in text
// and length, so a copy that landed on the other one's name would show. It would also be a real
// loss, as -d removes the sources.
TEST(SameRun, SourcesThatDifferInCaseKeepBothNames) {
  TempFolder folder;
  folder.write("a.txt", "lower");
  folder.write("A.TXT", "UPPER!");
  folder.make_folder("out");
  RunResult result = run_dupl({"-d", "*.txt", "out"}, {folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(folder.names_in("out"), (std::vector<std::string>{"A.TXT", "a.txt"}));
  EXPECT_EQ(folder.read("out/a.txt"), "lower");
  EXPECT_EQ(folder.read("out/A.TXT"), "UPPER!");
}

// By the time s2/a is reached, s1/a has been deleted, so out/a is the only place that still holds
// "first". Overwriting it would lose that file for good. The refused source stays although -d was
// given, and the run ends with code 3.
TEST(SameRun, NeverOverwritesACopyItMadeAndKeepsThatSource) {
  TempFolder folder;
  folder.make_folder("s1");
  folder.make_folder("s2");
  folder.make_folder("out");
  folder.write("s1/a", "first");
  folder.write("s2/a", "second");
  RunResult result = run_dupl({"-d", "s1/a,s2/a", "out"}, {folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.output,
            crlf_lines({"Copying S1/a --> OUT\\a ... 5 bytes", "S1/a deleted",
                        "Can't copy S2/a onto OUT\\a, written earlier in this run"}));
  EXPECT_EQ(folder.read("out/a"), "first");
  EXPECT_EQ(folder.read("s2/a"), "second");
}

// A list read line by line, with `between` called once `first_lines` have been copied, which
// `copied` tells.
RunResult run_list_in_two_parts(const TempFolder& folder, const std::vector<std::string>& arguments,
                                const std::string& first_lines, const std::function<bool()>& copied,
                                const std::function<void()>& between, const std::string& rest) {
  int input[2];
  int output[2];
  EXPECT_EQ(::pipe(input), 0);
  EXPECT_EQ(::pipe(output), 0);
  pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::close(input[1]);
    ::close(output[0]);
    prepare_child({folder.root(), "", {}});
    exec_dupl(arguments);
  }
  ::close(input[0]);
  ::close(output[1]);
  EXPECT_EQ(::write(input[1], first_lines.data(), first_lines.size()),
            static_cast<ssize_t>(first_lines.size()));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!copied() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  between();
  EXPECT_EQ(::write(input[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  ::close(input[1]);
  return collect_run(child, output[0]);
}

// The same, with `between` called once the first line's copy `first_copy` is there.
RunResult run_list_with_pause(const TempFolder& folder, const std::vector<std::string>& arguments,
                              const std::string& first_line, const std::string& first_copy,
                              void (*between)(const TempFolder&), const std::string& rest) {
  return run_list_in_two_parts(
      folder, arguments, first_line, [&] { return folder.exists(first_copy); },
      [&] { between(folder); }, rest);
}

ino_t inode_number(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

// Makes a new file `name` in `folder` under the inode number `wanted`, which a deleted file
// had, by making files until the file system hands that number out again; false where it
// does not within a few thousand files.
bool make_file_in_inode(const fs::path& folder, const std::string& name, ino_t wanted) {
  // Made in the folder itself, where the file system looks for a free inode first.
  std::vector<fs::path> trials;
  bool made = false;
  for (int i = 0; i < 4000 && !made; ++i) {
    const fs::path& trial = trials.emplace_back(folder / ("trial-" + std::to_string(i)));
    int file = ::open(trial.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    EXPECT_GE(file, 0);
    EXPECT_EQ(::write(file, "someone else's", 14), 14);
    ::close(file);
    if (inode_number(trial) == wanted) {
      fs::rename(trial, folder / name);
      trials.pop_back();
      made = true;
    }
  }
  for (const fs::path& trial : trials) fs::remove(trial);
  return made;
}

// A copy of this run that another process deleted, its inode then given to a new file: that
// file is not one the run wrote, and it may be replaced like any other.
TEST(SameRun, TakesNoOtherFileInAReusedInodeForItsOwnCopy) {
  TempFolder folder;
  folder.make_folder("A");
  folder.make_folder("T");
  folder.write("A/f1", "one");
  folder.write("A/f2", "two");
  folder.write("A/f3", "three");
  folder.write("T/f2", "old two");
  bool reused = false;
  RunResult result = run_list_in_two_parts(
      folder, {"-q", "-i", "T"}, "A/f1\nA/f2\n",
      [&] { return folder.exists("T/f2") && folder.read("T/f2") == "two"; },
      [&] {
        const ino_t freed = inode_number(folder.path("T/f1"));
        fs::remove(folder.path("T/f1"));
        reused = make_file_in_inode(folder.path("T"), "f3", freed);
      },
      "A/f3\n");
  if (!reused)
    GTEST_SKIP() << "this file system gave the deleted file's inode to no new file";
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(folder.read("T/f3"), "three");
}

// The link in out leads back to the source, as ../note.txt is resolved from the folder that holds
// the link. Opening the target for truncation through it would empty note.txt before a byte was
// read, so the intact contents matter as much as the message.
TEST(SelfCopy, IsSeenInTheFileOpenedNotInTheFolderListing) {
  TempFolder folder;
  folder.write("first.txt", "1");
  folder.write("note.txt", "precious");
  folder.make_folder("out");
  // The link appears after dupl has read the folder's names for the first copy.
  RunResult result = run_list_with_pause(
      folder, {"-i", "out"}, "first.txt\n", "out/first.txt",
      [](const TempFolder& f) { fs::create_symlink("../note.txt", f.path("out/note.txt")); },
      "note.txt\n");
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.output, crlf_lines({"Copying first.txt --> OUT\\first.txt ... 1 bytes",
                                       "Can't copy note.txt onto itself"}));
  EXPECT_EQ(folder.read("note.txt"), "precious");
}

// The two names are one file without any link to follow, so comparing paths cannot reveal it. Mode
// 0333 on the folder lets names in it be opened but not listed, which rules out finding the target
// by reading the folder.
TEST(SelfCopy, IsSeenThroughAHardLinkInAFolderThatCannotBeListed) {
  TempFolder folder;
  folder.write("note.txt", "precious");
  folder.make_folder("locked");
  fs::create_hard_link(folder.path("note.txt"), folder.path("locked/note.txt"));
  RunOptions options{folder.root(), "", {}};
  // Root lists any folder: the run takes on a plain user.
  options.user = unprivileged_user();
  // The temporary folder is private to its creator, so a run under another user could not even
  // enter it without this change of owner.
  if (options.user)
    folder.give_to(*options.user);
  fs::permissions(folder.path("locked"), static_cast<fs::perms>(0333));
  RunResult result = run_dupl({"note.txt", "locked"}, options);
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.output, crlf_lines({"Can't copy note.txt onto itself"}));
  EXPECT_EQ(folder.read("note.txt"), "precious");
}

struct LiteralNameCase {
  const char* what;
  const char* stored_name;  // the file the pattern matches
  const char* pattern;
  const char* decoy;  // the file that its name would name as a path
};

// GoogleTest finds this overload through the namespace of its argument and uses it to name the
// case in a failure.
void PrintTo(const LiteralNameCase& c, std::ostream* os) {
  *os << c.what;
}

class LiteralName : public ::testing::TestWithParam<LiteralNameCase> {};

// The pattern's question mark stands for the one character that would mean something in a path.
// Parsed again, a\b would lead to a/b, and C:note to cdrive/note through the drive set below. With
// -d the decoy would then be copied and deleted in place of the match. The folder out/a exists, so
// a target name split at the backslash would find a place too.
TEST_P(LiteralName, IsCopiedAndDeletedAsTheOneFileItIs) {
  const LiteralNameCase& c = GetParam();
  TempFolder folder;
  folder.make_folder("a");
  folder.make_folder("cdrive");
  folder.make_folder("out/a");
  folder.write(c.stored_name, "matched");
  folder.write(c.decoy, "never named");
  RunResult result =
      run_dupl({"-d", c.pattern, "out"}, {folder.root(), "", {{'C', folder.path("cdrive")}}});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(folder.read(std::string("out/") + c.stored_name), "matched");
  EXPECT_FALSE(folder.exists(c.stored_name));
  EXPECT_EQ(folder.read(c.decoy), "never named");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LiteralName,
    ::testing::Values(LiteralNameCase{"a backslash in the name", "a\\b", "a?b", "a/b"},
                      LiteralNameCase{"a drive in the name", "C:note", "c?note", "cdrive/note"}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

struct FailedFlushCase {
  const char* what;
  int (*flush)(int descriptor);
};

void PrintTo(const FailedFlushCase& c, std::ostream* os) {
  *os << c.what;
}

class FailedFlush : public ::testing::TestWithParam<FailedFlushCase> {};

int (*chosen_flush)(int) = nullptr;

bool is_folder(int descriptor) {
  struct stat info {};
  return ::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode);
}

TEST_P(FailedFlush, KeepsTheSourceOfAWholeCopy) {
  TempFolder folder;
  folder.write("NOTE.TXT", "note");
  folder.make_folder("out");
  chosen_flush = GetParam().flush;
  RunResult result = run_dupl_in_child({"-d", "note.txt", "out"}, {folder.root(), "", {}}, [] {
    sys::FaultHooks hooks;
    hooks.move_refused = [] { return true; };
    hooks.flush = chosen_flush;
    sys::set_fault_hooks(hooks);
  });
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.output, crlf_lines({"Copying NOTE.TXT --> OUT\\NOTE.TXT ... 4 bytes",
                                       "Can't delete NOTE.TXT"}));
  EXPECT_EQ(folder.read("NOTE.TXT"), "note");
  EXPECT_EQ(folder.read("out/NOTE.TXT"), "note");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedFlush,
    ::testing::Values(FailedFlushCase{"every flush fails", [](int) { return -1; }},
                      FailedFlushCase{
                          "the folder's flush fails, or its file system's",
                          [](int descriptor) { return is_folder(descriptor) ? -1 : 0; }}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

// What the flushes of a run saw, written by the run's process to a log file: for each, the
// inode and size of what was flushed and how many of the sources were still there.
constexpr bool linux_host = std::string_view(HOST_PLATFORM) == "linux";

std::string flush_log;
std::vector<std::string> sources_to_watch;

int note_flush(int descriptor) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0)
    return -1;
  int present = 0;
  for (const std::string& source : sources_to_watch) present += ::access(source.c_str(), F_OK) == 0;
  const std::string line = std::string(S_ISDIR(info.st_mode) ? "folder " : "file ") +
                           std::to_string(info.st_ino) + " " + std::to_string(info.st_size) + " " +
                           std::to_string(present) + "\r\n";
  int log = ::open(flush_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  const bool written =
      log >= 0 && ::write(log, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(log);
  return written ? ::fsync(descriptor) : -1;
}

std::string flush_line(const std::string& kind, const fs::path& path, int sources_present) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return kind + " " + std::to_string(info.st_ino) + " " + std::to_string(info.st_size) + " " +
         std::to_string(sources_present);
}

const std::vector<std::string> watched_names = {"A.TXT", "B.TXT", "C.TXT"};

// The watched sources written into the folder, with an empty folder "out" for their copies; the
// flushes are logged to flushes.log.
void watch_sources(const TempFolder& folder) {
  folder.make_folder("out");
  sources_to_watch.clear();
  for (const std::string& name : watched_names) {
    folder.write(name, name + " holds this");
    sources_to_watch.push_back(folder.path(name).string());
  }
  flush_log = folder.path("flushes.log").string();
}

// The watched sources moved into out as if out stood on another file system, each flush logged.
RunResult move_to_another_file_system(const RunOptions& options) {
  return run_dupl_in_child({"-q", "-d", "?.txt", "out"}, options, [] {
    sys::FaultHooks hooks;
    hooks.move_refused = [] { return true; };
    hooks.flush = note_flush;
    sys::set_fault_hooks(hooks);
  });
}

TEST(MoveToAnotherFileSystem, FlushesEveryCopyAndItsFolderBeforeAnySourceGoes) {
  TempFolder folder;
  watch_sources(folder);
  RunResult result = move_to_another_file_system({folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "");
  // Each copy's data and then their folder; on Linux their whole file system at once, through
  // their folder.
  std::vector<std::string> expected;
  for (const std::string& name : watched_names) {
    EXPECT_FALSE(folder.exists(name));
    if (!linux_host)
      expected.push_back(flush_line("file", folder.path("out/" + name), 3));
  }
  expected.push_back(flush_line("folder", folder.path("out"), 3));
  const std::string log = folder.read("flushes.log");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted_lines(log), expected);
  // The folder, which holds the copies' names, after the copies.
  EXPECT_TRUE(log.ends_with(flush_line("folder", folder.path("out"), 3) + "\r\n")) << log;
}

// A target folder that may be written but not read (a drop box) cannot be opened to flush its
// file system, so each copy is flushed on its own before any source goes.
TEST(MoveToAnotherFileSystem, IntoAFolderThatCannotBeReadFlushesEachCopyBeforeAnySourceGoes) {
  TempFolder folder;
  watch_sources(folder);
  RunOptions options{folder.root(), "", {}};
  // Root opens any folder: the run takes on a plain user.
  options.user = unprivileged_user();
  if (options.user)
    folder.give_to(*options.user);
  fs::permissions(folder.path("out"), static_cast<fs::perms>(0333));
  RunResult result = move_to_another_file_system(options);
  fs::permissions(folder.path("out"), static_cast<fs::perms>(0755));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "");
  std::vector<std::string> expected;
  for (const std::string& name : watched_names) {
    EXPECT_FALSE(folder.exists(name));
    EXPECT_EQ(folder.read("out/" + name), name + " holds this");
    expected.push_back(flush_line("file", folder.path("out/" + name), 3));
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted_lines(folder.read("flushes.log")), expected);
}

std::size_t files_begun = 0;
constexpr std::size_t batch = CopyEngine::batch_files;

// A run killed in its second batch: the sources of the first are gone, their copies whole;
// each file of the second is still at its source, and its copy, if any, is whole.
TEST(MoveToAnotherFileSystem, KilledInABatchKeepsThatBatchsSources) {
  TempFolder folder;
  folder.make_folder("src");
  folder.make_folder("out");
  constexpr std::size_t files = batch + 6;
  for (std::size_t i = 0; i < files; ++i)
    folder.write("src/F" + std::to_string(i), "file " + std::to_string(i));
  RunResult result = run_dupl_in_child({"-d", "src/*", "out"}, {folder.root(), "", {}}, [] {
    sys::FaultHooks hooks;
    hooks.move_refused = [] { return true; };
    hooks.after_write = [](std::size_t blocks) {
      if (blocks == 1 && ++files_begun == batch + 3)
        ::raise(SIGKILL);
    };
    sys::set_fault_hooks(hooks);
  });
  EXPECT_EQ(result.signal, SIGKILL);
  EXPECT_EQ(folder.names_in("src").size(), files - batch);
  std::size_t copies = 0;
  for (const std::string& name : folder.names_in("out")) {
    if (name.starts_with(".dupl-"))
      continue;  // the copy under way, where the system has no files without a name
    ++copies;
    EXPECT_EQ(folder.read("out/" + name), "file " + name.substr(1));
  }
  EXPECT_EQ(copies, batch + 2);
  // The first batch's lines: each copy, then each source deleted once all were flushed.
  const std::vector<std::string> lines = sorted_lines(result.output);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.ends_with(" deleted"); }),
            static_cast<long>(batch));
  const std::string before_deletions = result.output.substr(0, result.output.find(" deleted\r\n"));
  std::size_t copies_begun = 0;
  for (std::size_t at = 0; (at = before_deletions.find("Copying ", at)) != std::string::npos; ++at)
    ++copies_begun;
  EXPECT_EQ(copies_begun, batch);
}

TEST(FailedClose, IsAFailedCopyThatKeepsTheSource) {
  TempFolder folder;
  folder.write("NOTE.TXT", "note");
  folder.write("OTHER.TXT", "other");
  folder.make_folder("out");
  RunResult result = run_dupl_in_child({"-d", "note.txt", "out"}, {folder.root(), "", {}}, [] {
    sys::FaultHooks hooks;
    hooks.close_fails = [] { return true; };
    hooks.move_refused = [] { return true; };
    sys::set_fault_hooks(hooks);
  });
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.output, crlf_lines({"Copying NOTE.TXT --> OUT\\NOTE.TXT ... ",
                                       "Can't write OUT\\NOTE.TXT; deleted"}));
  EXPECT_EQ(folder.read("NOTE.TXT"), "note");
  EXPECT_TRUE(folder.names_in("out").empty());
}

class Interrupted : public ::testing::TestWithParam<int> {};

// Set before the fork and read by the hook in the child, in the same way as chosen_hooks.
int chosen_signal = 0;

// The file is longer than six blocks of 32256 bytes, so after the first write the target is still
// partial. The run has to end by the signal itself and not with an exit code, so that its parent
// can tell it was interrupted.
TEST_P(Interrupted, LeavesNoPartialTargetAndEndsByTheSignal) {
  TempFolder folder;
  folder.write("BIG.BIN", std::string(200000, 'x'));
  folder.make_folder("out");
  chosen_signal = GetParam();
  RunResult result = run_dupl_in_child({"-d", "big.bin", "out"}, {folder.root(), "", {}}, [] {
    sys::FaultHooks hooks;
    hooks.move_refused = [] { return true; };
    // The signal comes in the middle of the copy, once its first step is written.
    hooks.after_write = [](std::size_t blocks) {
      if (blocks == 1)
        ::raise(chosen_signal);
    };
    sys::set_fault_hooks(hooks);
  });
  EXPECT_EQ(result.signal, GetParam());
  EXPECT_TRUE(folder.names_in("out").empty());
  EXPECT_EQ(folder.read("BIG.BIN"), std::string(200000, 'x'));
}

INSTANTIATE_TEST_SUITE_P(Cases, Interrupted, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& case_info) {
                           return "case" + std::to_string(case_info.index);
                         });

// Here the signal comes from outside while the copier sleeps, not from a call within its own code.
// At 32256 bytes a write the file takes 63 writes, over 12 seconds with the pause after each,
// against 20 milliseconds until the signal.
TEST(InterruptedFromOutside, ASignalFromAnotherProcessLeavesNoPartialTarget) {
  TempFolder folder;
  const std::string contents(2000000, 'y');
  folder.write("BIG.BIN", contents);
  folder.make_folder("out");
  RunResult result = run_dupl_in_child({"-d", "big.bin", "out"}, {folder.root(), "", {}}, [] {
    sys::FaultHooks hooks;
    hooks.move_refused = [] { return true; };
    // A slow disk: the copy takes far longer than the other process waits before it signals.
    hooks.after_write = [](std::size_t blocks) {
      if (blocks == 1) {
        // The id is taken before the fork, because in the new process getpid would return that
        // process's own id.
        const pid_t copier = ::getpid();
        if (::fork() == 0) {
          ::usleep(20000);
          ::kill(copier, SIGTERM);
          ::_exit(0);
        }
      }
      ::usleep(200000);
    };
    sys::set_fault_hooks(hooks);
  });
  EXPECT_EQ(result.signal, SIGTERM);
  EXPECT_TRUE(folder.names_in("out").empty());
  EXPECT_EQ(folder.read("BIG.BIN"), contents);
}

struct PermissionCase {
  mode_t source;
  mode_t mask;
  mode_t copy;
};

void PrintTo(const PermissionCase& c, std::ostream* os) {
  *os << std::oct << "source " << c.source << " umask " << c.mask;
}

class Permissions : public ::testing::TestWithParam<PermissionCase> {};

// The expected mode is the source's bits without those in the mask, with owner write then added.
// Source 0444 under 022 stays 0444 and becomes 0644; source 0666 under 0277 is cut to 0400 and
// becomes 0600.
TEST_P(Permissions, AreTheSourcesLessTheUmaskAndNeverReadOnly) {
  const PermissionCase& c = GetParam();
  TempFolder folder;
  folder.write("FILE", "private");
  // The mode is set after the file is written, and explicitly, so the test's own umask does not
  // alter it.
  fs::permissions(folder.path("FILE"), static_cast<fs::perms>(c.source));
  RunOptions options{folder.root(), "", {}};
  options.creation_mask = c.mask;
  RunResult result = run_dupl({"file", "copy"}, options);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(mode_of(folder.path("copy")), c.copy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Permissions,
    ::testing::Values(PermissionCase{0600, 022, 0600}, PermissionCase{0640, 022, 0640},
                      PermissionCase{0644, 077, 0600}, PermissionCase{0755, 022, 0755},
                      PermissionCase{0444, 022, 0644}, PermissionCase{0666, 0277, 0600}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

// Each file lies in a folder of its own. Keeping one descriptor open for each source folder would
// use up the limit of 32 long before the 120th. The file names carry the number too, since equal
// names would meet in dest and be refused.
TEST(ManyFolders, AreCopiedFromUnderASmallDescriptorLimit) {
  TempFolder folder;
  constexpr int folders = 120;
  std::string list;
  for (int i = 0; i < folders; ++i) {
    const std::string number = std::to_string(i);
    std::string name = std::string("d").append(number);
    std::string file = name + "/f" + number + ".txt";
    folder.make_folder(name);
    folder.write(file, name);
    list += file + "\n";
  }
  folder.make_folder("dest");
  RunOptions options{folder.root(), list, {}};
  options.open_file_limit = 32;
  RunResult result = run_dupl({"-q", "-i", "dest"}, options);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(folder.names_in("dest").size(), static_cast<std::size_t>(folders));
  EXPECT_EQ(folder.read("dest/f119.txt"), "d119");
}

}  // namespace

}  // namespace copy
