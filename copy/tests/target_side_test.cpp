// What a copy may do on the target side: never write into a file or through a link it did
// not create, never take one of several case twins, replace an existing target only by a
// whole copy, keep a source that changed while it was copied, say why a match that exists
// was not copied, and leave every finished line in a log however the run ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "copy/sys/fault_hooks.h"
#include "copy/tests/dupl_runner.h"

namespace copy {

namespace fs = std::filesystem;

namespace {

// The names in a folder that a run writes while a copy is under way.
std::vector<std::string> pending_copies_in(const TempFolder& folder, const std::string& relative) {
  // The prefix and the suffix must both match, so a name such as .dupl-123-0.part counts while a
  // file that merely ends in .part does not. names_in sorts, so the result is in a fixed order,
  // and it is empty when the folder holds no pending copy.
  std::vector<std::string> pending;
  for (const std::string& name : folder.names_in(relative)) {
    if (name.starts_with(".dupl-") && name.ends_with(".part"))
      pending.push_back(name);
  }
  return pending;
}

// One run of dupl over the twins: the words it is given and the lines it must write. `what` names
// the case when a check fails.
struct TwinCase {
  const char* what;
  std::vector<std::string> arguments;
  std::vector<std::string> output;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter of a failed
// case, so it has to stay in the namespace of TwinCase. Without it the struct would be shown as
// raw bytes.
void PrintTo(const TwinCase& c, std::ostream* os) {
  *os << c.what;
}

// A private source, and in t/ two files whose names differ from it only in case, one of
// them a link to a file outside t/, and three that differ from "notes.txt" only in case.
class CaseTwins : public ::testing::TestWithParam<TwinCase> {
 protected:
  // GoogleTest builds the fixture anew for each parameter, so no case sees what an earlier one
  // left in the folder.
  CaseTwins() {
    folder.write("readme", "secret");
    // The source is readable by its owner alone, whereas the link's file is open to everyone at
    // 0666: writing through the link would put private contents where any user can read them.
    fs::permissions(folder.path("readme"), fs::perms::owner_read | fs::perms::owner_write);
    folder.make_folder("t");
    folder.make_folder("elsewhere");
    folder.write("t/README", "upper");
    folder.write("elsewhere/victim", "victim");
    fs::permissions(folder.path("elsewhere/victim"), static_cast<fs::perms>(0666));
    // A relative link is resolved from the folder it stands in, so from t/ this leads to
    // elsewhere/victim beside t/.
    fs::create_symlink("../elsewhere/victim", folder.path("t/Readme"));
    folder.write("t/Notes.TXT", "notes one");
    folder.write("t/NOTES.txt", "notes two");
    folder.write("t/notes.TXT", "notes three");
  }
  TempFolder folder;
};

TEST_P(CaseTwins, AreNamedAndLeftAsTheyAre) {
  // Only the first three options are given here; the limits, the umask and the user keep their
  // defaults.
  RunResult result = run_dupl(GetParam().arguments, {folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.output, crlf_lines(GetParam().output));
  EXPECT_EQ(folder.read("t/README"), "upper");
  // is_symlink looks at the name itself, so this fails if the link was replaced by a regular file,
  // which a read through the name could not tell.
  EXPECT_TRUE(fs::is_symlink(folder.path("t/Readme")));
  EXPECT_EQ(folder.read("elsewhere/victim"), "victim");
  EXPECT_EQ(folder.read("t/Notes.TXT"), "notes one");
  EXPECT_EQ(folder.read("t/NOTES.txt"), "notes two");
  EXPECT_EQ(folder.read("t/notes.TXT"), "notes three");
  // The first case passes -d, so a source still in place also shows that a refused move deletes
  // nothing.
  EXPECT_EQ(folder.read("readme"), "secret");
  EXPECT_TRUE(pending_copies_in(folder, "t").empty());
}

// The cases are named case0, case1 and so on by their index, because GoogleTest takes only
// letters, digits and underscores in a test name and the `what` texts hold spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaseTwins,
    ::testing::Values(
        TwinCase{"a file and a link",
                 {"-d", "readme", "t"},
                 {"Can't create T\\readme: its name matches README and Readme"}},
        TwinCase{"one file target",
                 {"readme", "t/notes.txt"},
                 {"Can't create T/NOTES.TXT: its name matches NOTES.txt, Notes.TXT and notes.TXT"}},
        TwinCase{"the link by its own name", {"readme", "t/Readme"}, {"Can't create T/README"}}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

// Here the link is the one name in t/ that matches "readme", so the refusal can't come from having
// several twins to choose between. The message accordingly names no other files.
TEST(LinkTwin, AloneIsNotWrittenThrough) {
  TempFolder folder;
  folder.write("readme", "secret");
  folder.make_folder("t");
  folder.write("victim", "victim");
  fs::create_symlink("../victim", folder.path("t/Readme"));
  RunResult result = run_dupl({"readme", "t"}, {folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.output, crlf_lines({"Can't create T\\readme"}));
  EXPECT_EQ(folder.read("victim"), "victim");
  EXPECT_TRUE(fs::is_symlink(folder.path("t/Readme")));
}

struct FolderLinkCase {
  const char* what;
  std::vector<std::string> arguments;
  std::string input;
  std::vector<std::string> output;
  // Also decides the exit code the test expects: an empty list means the copy was refused (3), a
  // list with notes.txt means it went into the folder (0).
  std::vector<std::string> in_outside;  // the names the link's folder holds afterwards
};

void PrintTo(const FolderLinkCase& c, std::ostream* os) {
  *os << c.what;
}

class LinkToAFolder : public ::testing::TestWithParam<FolderLinkCase> {};

// t/notes.txt is a link to the folder outside/.
TEST_P(LinkToAFolder, AtTheNameOfOneTargetFileIsNotFollowed) {
  const FolderLinkCase& c = GetParam();
  TempFolder folder;
  folder.write("notes.txt", "notes");
  folder.make_folder("t");
  folder.make_folder("outside");
  fs::create_symlink("../outside", folder.path("t/notes.txt"));
  RunResult result = run_dupl(c.arguments, {folder.root(), c.input, {}});
  // With in_outside empty the run must end with 3, otherwise with 0. The names in outside/ are
  // compared as well, so a copy that was reported as refused but still landed there fails the
  // test.
  EXPECT_EQ(result.exit_code, c.in_outside.empty() ? 3 : 0);
  EXPECT_EQ(result.output, crlf_lines(c.output));
  EXPECT_EQ(folder.names_in("outside"), c.in_outside);
  EXPECT_TRUE(fs::is_symlink(folder.path("t/notes.txt")));
}

// The same link is refused when it stands for one target file, whether named directly or met
// inside t/. It is followed when the words can only mean a folder: a trailing slash, a wildcard
// source or a list read by -i.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkToAFolder,
    ::testing::Values(FolderLinkCase{"one source onto the link",
                                     {"notes.txt", "t/notes.txt"},
                                     "",
                                     {"Can't create T/NOTES.TXT"},
                                     {}},
                      FolderLinkCase{"into the folder the link names, as its word says",
                                     {"-q", "notes.txt", "t/notes.txt/"},
                                     "",
                                     {},
                                     {"notes.txt"}},
                      FolderLinkCase{"several sources, which only a folder takes",
                                     {"-q", "notes.*", "t/notes.txt"},
                                     "",
                                     {},
                                     {"notes.txt"}},
                      FolderLinkCase{"a list of sources, which only a folder takes",
                                     {"-q", "-i", "t/notes.txt"},
                                     "notes.txt\n",
                                     {},
                                     {"notes.txt"}},
                      FolderLinkCase{"the link met as the name in a target folder",
                                     {"notes.txt", "t"},
                                     "",
                                     {"Can't create T\\notes.txt"},
                                     {}}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

// An old target in out/ and a source of 100,000 bytes.
class Replacement : public ::testing::Test {
 protected:
  Replacement() {
    folder.write("BIG.BIN", std::string(100000, 'n'));
    folder.make_folder("out");
    folder.write("out/BIG.BIN", "the old target");
    // fs::permissions sets the bits exactly, whatever the umask, so expect_old_target_kept can
    // compare the mode with 0640 on any machine.
    fs::permissions(folder.path("out/BIG.BIN"), static_cast<fs::perms>(0640));
    options.directory = folder.root();
  }
  // Checks contents and mode together: a target that was rewritten with the same bytes but a
  // different mode would still fail.
  void expect_old_target_kept() const {
    EXPECT_EQ(folder.read("out/BIG.BIN"), "the old target");
    EXPECT_EQ(mode_of(folder.path("out/BIG.BIN")), 0640u);
  }
  TempFolder folder;
  // A test changes these before its run; the constructor has already set the folder.
  RunOptions options;
};

TEST_F(Replacement, ABadCopyOnAFullDiskKeepsTheOldTarget) {
  // The limit lies between nothing and the 100,000 bytes of the source, so the copy starts and
  // then fails partway. The run stops at the prompt to change disks and ends with 1, not with the
  // 3 of a file that was skipped.
  options.file_size_limit = 40000;
  RunResult result = run_dupl({"big.bin", "out"}, options);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.output,
            "Overwriting BIG.BIN --> OUT\\BIG.BIN ... \r\n\r\nTarget disk full; OUT\\BIG.BIN "
            "unchanged\r\nChange disks; strike a key when ready (^C aborts): ^C\r\n");
  expect_old_target_kept();
  // The folder's full list of names is compared, so a partial copy left beside the target would
  // show up here.
  EXPECT_EQ(folder.names_in("out"), std::vector<std::string>{"BIG.BIN"});
}

TEST_F(Replacement, ASourceThatCannotBeReadKeepsTheOldTarget) {
  // The regular file has to go first, since create_symlink fails on a name that exists.
  fs::remove(folder.path("BIG.BIN"));
  // Reading another process's memory at offset 0 fails: a source that opens but cannot be read.
  fs::create_symlink("/proc/self/mem", folder.path("BIG.BIN"));
  RunResult result = run_dupl({"big.bin", "out"}, options);
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.output, crlf_lines({"Overwriting BIG.BIN --> OUT\\BIG.BIN ... ",
                                       "Can't read BIG.BIN; OUT\\BIG.BIN unchanged"}));
  expect_old_target_kept();
  EXPECT_EQ(folder.names_in("out"), std::vector<std::string>{"BIG.BIN"});
}

TEST_F(Replacement, ACopyThatCannotBeClosedWellKeepsTheOldTarget) {
  // The lambda captures nothing, so it converts to the plain function pointer that
  // run_dupl_in_child takes. It runs in the forked child, which keeps the hooks out of the test's
  // own process.
  RunResult result = run_dupl_in_child({"big.bin", "out"}, options, [] {
    sys::FaultHooks hooks;
    hooks.close_fails = [] { return true; };
    sys::set_fault_hooks(hooks);
  });
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.output, crlf_lines({"Overwriting BIG.BIN --> OUT\\BIG.BIN ... ",
                                       "Can't write OUT\\BIG.BIN; unchanged"}));
  expect_old_target_kept();
  EXPECT_EQ(folder.names_in("out"), std::vector<std::string>{"BIG.BIN"});
}

TEST_F(Replacement, AKilledCopyLeavesTheOldTargetAndAPendingCopyTheNextRunRemoves) {
  // Taken before the run, to be compared with the time afterwards: a target written again with the
  // same contents would pass a check of its bytes but not one of its modification time.
  struct stat before {};
  ASSERT_EQ(::stat(folder.path("out/BIG.BIN").c_str(), &before), 0);
  RunResult killed = run_dupl_in_child({"big.bin", "out"}, options, [] {
    sys::FaultHooks hooks;
    // SIGKILL can't be caught, so the run gets no chance to tidy up and its pending copy stays
    // behind. The hook is called after a write, so some of the copy has been written by then.
    hooks.after_write = [](std::size_t) { ::raise(SIGKILL); };
    sys::set_fault_hooks(hooks);
  });
  // Ends the test here if the run was not killed, since the checks below describe what a killed
  // run leaves.
  ASSERT_EQ(killed.signal, SIGKILL);
  expect_old_target_kept();
  struct stat after {};
  ASSERT_EQ(::stat(folder.path("out/BIG.BIN").c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  // An ASSERT because the next line calls front(), which is undefined on an empty vector.
  ASSERT_EQ(pending_copies_in(folder, "out").size(), 1u);
  // A pending copy is open to its owner alone while it is incomplete, whatever the mode the
  // finished file will have.
  EXPECT_EQ(mode_of(folder.path("out/" + pending_copies_in(folder, "out").front())), 0600u);

  // The next run copies a different file, so the removal of the pending copy does not depend on
  // copying BIG.BIN again.
  folder.write("OTHER.TXT", "other");
  RunResult next = run_dupl({"other.txt", "out"}, options);
  EXPECT_EQ(next.exit_code, 0);
  EXPECT_EQ(folder.names_in("out"), (std::vector<std::string>{"BIG.BIN", "OTHER.TXT"}));
}

TEST_F(Replacement, APendingCopyOfARunningWriterIsLeftAlone) {
  // This test process stands for a run still writing: its copy is not stale.
  const std::string name = ".dupl-" + std::to_string(::getpid()) + "-0.part";
  folder.write("out/" + name, "in progress");
  folder.write("OTHER.TXT", "other");
  RunResult result = run_dupl({"other.txt", "out"}, options);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(folder.read("out/" + name), "in progress");
}

TEST_F(Replacement, AWholeCopyTakesTheTargetsPlaceWithTheSourcesMode) {
  // 0604 is a mode neither the old target (0640) nor a pending copy (0600) has, so finding it
  // afterwards shows that it came from the source. The umask 022 would turn a plain 0666 into
  // 0644, but it takes no bit from 0604.
  fs::permissions(folder.path("BIG.BIN"), static_cast<fs::perms>(0604));
  options.creation_mask = 022;
  RunResult result = run_dupl({"big.bin", "out"}, options);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(folder.read("out/BIG.BIN"), std::string(100000, 'n'));
  EXPECT_EQ(mode_of(folder.path("out/BIG.BIN")), 0604u);
  EXPECT_EQ(folder.names_in("out"), std::vector<std::string>{"BIG.BIN"});
}

// The number of a process that has ended, as a killed run's is.
pid_t ended_process() {
  pid_t child = ::fork();
  // _exit leaves at once, without running the test program's exit handlers or flushing its
  // buffered output a second time. The waitpid that follows matters too: until the child is
  // reaped, its number still belongs to a process entry and would look alive.
  if (child == 0)
    ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

struct StaleCopyCase {
  const char* what;
  std::vector<std::string> arguments;
  // The path, from the root of the temporary folder, at which the contents "new" must stand after
  // the run.
  const char* copy;
  void (*set_up)();  // in the run's process, before it starts
};

void PrintTo(const StaleCopyCase& c, std::ostream* os) {
  *os << c.what;
}

class StaleCopy : public ::testing::TestWithParam<StaleCopyCase> {};

TEST_P(StaleCopy, IsRemovedByARunThatWritesIntoItsFolderWhicheverWay) {
  TempFolder folder;
  folder.make_folder("k2");
  folder.write("x", "new");
  folder.write("k2/old", "old");
  // The number in the name is what tells this copy from that of a running writer: its process has
  // ended, so a later run may remove it.
  const std::string stale = ".dupl-" + std::to_string(ended_process()) + "-0.part";
  folder.write("k2/" + stale, std::string(1000, 'p'));
  RunResult result =
      run_dupl_in_child(GetParam().arguments, {folder.root(), "", {}}, GetParam().set_up);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_FALSE(folder.exists("k2/" + stale));
  EXPECT_EQ(folder.read(GetParam().copy), "new");
}

// The four cases reach k2/ by different routes: a plain copy, a rename to a new name, a rename
// onto an existing file, and a copy with a delete once renames are made to fail. Clearing stale
// copies has to work on each of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaleCopy,
    ::testing::Values(
        StaleCopyCase{"a copy", {"-q", "x", "k2"}, "k2/x", [] {}},
        StaleCopyCase{"a move by a rename", {"-q", "-d", "x", "k2"}, "k2/x", [] {}},
        StaleCopyCase{
            "a move onto a file by a rename", {"-q", "-d", "x", "k2/old"}, "k2/old", [] {}},
        StaleCopyCase{
            "a copy then a delete", {"-q", "-d", "x", "k2"}, "k2/x", copy_instead_of_moving}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

// Holds the path for the hook, which sits in a captureless lambda and so can't carry it. It must
// be set before run_dupl_in_child forks, as the child works on its own copy of this memory.
std::string changing_source;

TEST(ChangedSource, IsCopiedButNotDeleted) {
  TempFolder folder;
  folder.write("LOG.TXT", std::string(50000, 'l'));
  folder.make_folder("out");
  changing_source = folder.path("LOG.TXT").string();
  RunResult result = run_dupl_in_child({"-d", "log.txt", "out"}, {folder.root(), "", {}}, [] {
    sys::FaultHooks hooks;
    // With renames refused, -d has to copy and then delete. A rename would move the file without
    // copying its contents, and there would be no time in which the source could change.
    hooks.move_refused = [] { return true; };
    // Another program appends to the source while it is being copied.
    hooks.after_write = [](std::size_t) {
      // Append once: adding bytes after each write could keep giving the copy more to read.
      static bool appended = false;
      if (appended)
        return;
      appended = true;
      int file = ::open(changing_source.c_str(), O_WRONLY | O_APPEND);
      // A failed check made in the child would not reach the parent's test results, so trouble
      // here is turned into exit code 125, which the test sees in place of the 3 it expects.
      if (file < 0 || ::write(file, "more", 4) != 4)
        ::_exit(125);
      ::close(file);
    };
    sys::set_fault_hooks(hooks);
  });
  EXPECT_EQ(result.exit_code, 3);
  // The copy holds what was read, appended bytes included.
  EXPECT_TRUE(result.output.starts_with("Copying LOG.TXT --> OUT\\LOG.TXT ... ")) << result.output;
  // Just the start and the end of the output are compared; the byte count between them is left
  // open.
  EXPECT_TRUE(
      result.output.ends_with(crlf_lines({"Can't delete LOG.TXT: it changed while it was copied"})))
      << result.output;
  // The source must hold 50,004 bytes, the original ones and the four appended: deleting it would
  // have lost what the other program wrote.
  EXPECT_EQ(folder.read("LOG.TXT"), std::string(50000, 'l') + "more");
}

struct UnreadableCase {
  const char* what;
  std::vector<std::string> arguments;
  std::vector<std::string> output;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) {
  *os << c.what;
}

class UnreadableMatch : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableMatch, IsNamedWithItsReason) {
  TempFolder folder;
  folder.make_folder("src");
  folder.make_folder("locked");
  folder.make_folder("out");
  folder.write("src/secret", "secret");
  folder.write("src/plain", "plain");
  folder.write("locked/inside", "inside");
  RunOptions options{folder.root(), "", {}};
  // Root reads any file: the run takes on a plain user.
  options.user = unprivileged_user();
  // The plain user must own the folders to be able to write into out/. When the tests don't run as
  // root there is no such user, and the files already belong to whoever runs them.
  if (options.user)
    folder.give_to(*options.user);
  fs::permissions(folder.path("src/secret"), fs::perms::none);
  fs::permissions(folder.path("locked"), static_cast<fs::perms>(0333));
  RunResult result = run_dupl(GetParam().arguments, options);
  EXPECT_EQ(result.exit_code, 3);
  // The first case also matches src/plain, which -q copies without a line, so the one line left is
  // the reason for src/secret.
  EXPECT_EQ(sorted_lines(result.output), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableMatch,
    ::testing::Values(
        UnreadableCase{
            "matched by a wildcard", {"-q", "src\\*", "out"}, {"Can't read SRC\\secret"}},
        UnreadableCase{"named exactly", {"src\\secret", "out"}, {"Can't read SRC\\secret"}},
        UnreadableCase{
            "in a folder that cannot be listed", {"locked/*", "out"}, {"Can't read LOCKED/*"}}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

// Another user's file in a folder this user may write: its owner may write it, this user may
// not, so it is read-only here: neither replaced nor, under -d, deleted.
TEST(OtherUsersFile, IsNeitherReplacedNorDeleted) {
  // The folder stays empty until the user is known, so that a skipped test makes no temporary
  // folder.
  RunOptions options{{}, "", {}};
  options.user = unprivileged_user();
  if (!options.user)
    GTEST_SKIP() << "only root can give a file to another user";
  TempFolder folder;
  options.directory = folder.root();
  folder.write("mine.txt", "mine");
  folder.write("theirs.txt", "theirs");
  folder.make_folder("out");
  folder.write("out/mine.txt", "theirs");
  // First everything goes to the plain user, then the two files go back to root. The other way
  // round, give_to would take them away from root again.
  folder.give_to(*options.user);
  for (const char* theirs : {"out/mine.txt", "theirs.txt"}) {
    ASSERT_EQ(::lchown(folder.path(theirs).c_str(), 0, 0), 0);
    // Others may read but not write, so the run can copy theirs.txt yet must treat it as
    // read-only.
    fs::permissions(folder.path(theirs), static_cast<fs::perms>(0644));
  }
  // The run's user owns out/, and the system would let it rename a file over root's. The refusal
  // therefore has to come from a look at the file's own permissions.
  RunResult copied = run_dupl({"mine.txt", "out"}, options);
  EXPECT_EQ(copied.exit_code, 3);
  EXPECT_EQ(copied.output, crlf_lines({"Can't create OUT\\mine.txt"}));
  EXPECT_EQ(folder.read("out/mine.txt"), "theirs");

  RunResult moved = run_dupl({"-d", "theirs.txt", "out"}, options);
  EXPECT_EQ(moved.exit_code, 3);
  // The source is readable, so the copy is made and reported; the missing delete alone makes the
  // run end with 3.
  EXPECT_EQ(moved.output, crlf_lines({"Copying theirs.txt --> OUT\\theirs.txt ... 6 bytes",
                                      "Can't delete theirs.txt"}));
  EXPECT_EQ(folder.read("theirs.txt"), "theirs");
}

// Folders nested deeper than the system takes in one path, made and removed one step at a
// time from the folder before.
class DeepFolders {
 public:
  DeepFolders(const TempFolder& folder, int depth) : depth_(depth) {
    // O_PATH gives a descriptor that merely marks a place in the tree, which is enough for the
    // mkdirat and openat calls below.
    int at = ::open(folder.root().c_str(), O_PATH | O_DIRECTORY);
    for (int i = 0; i < depth_; ++i) {
      EXPECT_EQ(::mkdirat(at, component().c_str(), 0755), 0);
      // The next folder is opened relative to the current one, so the current descriptor can be
      // closed only after this.
      int next = ::openat(at, component().c_str(), O_PATH | O_DIRECTORY);
      ::close(at);
      at = next;
      // Ends with a slash, so that a test can add a file name to path() directly.
      path_ += component() + "/";
    }
    int file = ::openat(at, "deep.txt", O_WRONLY | O_CREAT, 0644);
    EXPECT_EQ(::write(file, "deep", 4), 4);
    ::close(file);
    ::close(at);
    root_ = folder.root();
  }
  // Has to run before the TempFolder it was given is destroyed, which holds when it is declared
  // after that folder, as LongPath does. TempFolder then finds no overlong path left to remove.
  ~DeepFolders() { remove_from(::open(root_.c_str(), O_RDONLY | O_DIRECTORY), 0); }
  // A copy would remove the same tree a second time in its destructor.
  DeepFolders(const DeepFolders&) = delete;
  DeepFolders& operator=(const DeepFolders&) = delete;

  const std::string& path() const { return path_; }

 private:
  // 200 characters stay below the usual limit of 255 for one name; the length comes from the
  // nesting.
  std::string component() const { return std::string(200, 'd'); }
  // Takes over the descriptor `at` and closes it before returning. It goes down first and removes
  // each folder on the way back, when it is empty; at level depth_ it deletes deep.txt instead.
  // With a depth of 25, 26 descriptors are open at the deepest point.
  void remove_from(int at, int level) {
    if (level == depth_) {
      ::unlinkat(at, "deep.txt", 0);
    } else {
      remove_from(::openat(at, component().c_str(), O_RDONLY | O_DIRECTORY), level + 1);
      ::unlinkat(at, component().c_str(), AT_REMOVEDIR);
    }
    ::close(at);
  }
  int depth_;
  std::string path_;
  fs::path root_;
};

TEST(LongPath, IsRefusedInWordsNotReportedAsMissing) {
  TempFolder folder;
  // 25 folders of 200 characters and a slash each make 5,025 bytes, more than the 4,096 that Linux
  // takes in one path.
  DeepFolders deep(folder, 25);
  folder.make_folder("out");
  // Tries an exact name and a wildcard, since a wildcard needs the folder listed while an exact
  // name does not.
  for (const std::string& name : {std::string("deep.txt"), std::string("d*.txt")}) {
    RunResult result = run_dupl({deep.path() + name, "out"}, {folder.root(), "", {}});
    EXPECT_EQ(result.exit_code, 3) << name;
    ASSERT_TRUE(result.output.starts_with("Can't read ")) << result.output;
    EXPECT_EQ(result.output.find("Not found"), std::string::npos) << name;
  }
}

TEST(Log, KeepsEveryFinishedLineOfAKilledRun) {
  TempFolder folder;
  folder.write("A.TXT", "first");
  folder.write("B.BIN", std::string(300000, 'b'));
  folder.make_folder("out");
  RunResult result = run_dupl_in_child({"a.txt,b.bin", "out"}, {folder.root(), "", {}}, [] {
    sys::FaultHooks hooks;
    // Killed within the second file's copy.
    hooks.after_write = [](std::size_t) {
      // The count lives in the child alone and runs across both files: the write of A.TXT's five
      // bytes brings it to 1, and the next, in B.BIN, brings it to 2 and ends the run.
      static int writes = 0;
      if (++writes == 2)
        ::raise(SIGKILL);
    };
    sys::set_fault_hooks(hooks);
  });
  ASSERT_EQ(result.signal, SIGKILL);
  // Compares the start alone, because what the run had written about B.BIN by the time it was
  // killed is left open.
  EXPECT_TRUE(result.output.starts_with(crlf_lines({"Copying A.TXT --> OUT\\A.TXT ... 5 bytes"})))
      << result.output;
  EXPECT_FALSE(folder.exists("out/B.BIN"));
  // On Linux a copy to a new name has no name of its own until it is whole.
  if (std::string_view(HOST_PLATFORM) == "linux") {
    // Elsewhere a pending copy may remain in out/, so there the test asks only that B.BIN itself
    // is absent.
    EXPECT_EQ(folder.names_in("out"), std::vector<std::string>{"A.TXT"});
  }
}

}  // namespace

}  // namespace copy
