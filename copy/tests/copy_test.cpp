// The copy of each matched file: contents, progress lines, date and time, permissions,
// refusals, deletion of the source, a copy onto itself and a source that cannot be read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string_view>
#include <thread>

#include "copy/sys/fault_hooks.h"
#include "copy/tests/dupl_runner.h"

namespace copy {

namespace fs = std::filesystem;

namespace {

// Linux's host calls keep file times to the nanosecond and holes in a copy; the plain POSIX ones
// keep whole seconds and write every byte.
constexpr bool linux_host = std::string_view(HOST_PLATFORM) == "linux";

// The part of a second that a copy of a file so stamped carries.
long nanoseconds_kept(long nanoseconds) {
  // On a Linux host 123456789 is expected back unchanged; elsewhere 0, because only whole seconds
  // survive the copy there.
  return linux_host ? nanoseconds : 0;
}

// The mask can be read only by setting it, so it is set to 0 and put straight back. It belongs to
// the whole process: no other thread should create files during the call. With a mask of 022 the
// result is 0666 & ~022 = 0644.
mode_t normal_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Follows symbolic links. A failed call is recorded as a test failure without ending the test, and
// the caller then gets a structure of zeros.
struct stat stat_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

void set_modification_time(const fs::path& path, time_t seconds, long nanoseconds) {
  // The first entry is the access time, the second the modification time; only the second carries
  // the nanoseconds.
  const struct timespec times[2] = {{seconds, 0}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string patterned_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  // i * 7 alone repeats every 256 bytes, so a block written twice or at the wrong place could go
  // unseen. The slow term i / 251 shifts the pattern: byte 0 is 0, while byte 256 is (1792 + 1) &
  // 0xff = 1.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return bytes;
}

// How the bytes move: in the system's own steps, or through the program's buffer where the
// system refuses such copies.
enum class BytePath { system_steps, buffer };

struct SizeCase {
  std::size_t size;
  BytePath path;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the parameter in failure
// messages, so it has to stay in the namespace of its type.
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.size << (c.path == BytePath::buffer ? " bytes through the buffer" : " bytes");
}

class SourceSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SourceSizes, CopyEveryByteAndCountThem) {
  TempFolder folder;
  const std::string contents = patterned_bytes(GetParam().size);
  folder.write("DATA.BIN", contents);
  folder.make_folder("out");
  auto refuse_system_copies = [] {
    sys::FaultHooks hooks;
    hooks.system_copy_refused = [] { return true; };
    sys::set_fault_hooks(hooks);
  };
  auto keep_hooks = [] {};
  // The two lambdas have different types; the unary + turns both into plain function pointers,
  // which gives the conditional one type. That works only as long as neither captures anything, so
  // the choice is made here and not inside a lambda.
  RunResult result =
      run_dupl_in_child({"data.bin", "out"}, {folder.root(), "", {}},
                        GetParam().path == BytePath::buffer ? +refuse_system_copies : +keep_hooks);
  // The folder given as "out" is shown in capitals, while the file appears under its stored name,
  // DATA.BIN, and not as it was typed.
  EXPECT_EQ(result.output, crlf_lines({"Copying DATA.BIN --> OUT\\DATA.BIN ... " +
                                       std::to_string(GetParam().size) + " bytes"}));
  EXPECT_EQ(folder.read("out/DATA.BIN"), contents);
}

// This is 8388611 bytes, 3 more than 8 MiB, so a copy made in steps of 8 MiB has to go round again
// for a tail of 3 bytes.
constexpr std::size_t past_one_system_step = 8 * 1024 * 1024 + 3;

// The buffered sizes lie around multiples of 32256: one byte less, exact, one byte more, exactly
// twice (64512), and 100001 = 3 * 32256 + 3233. Size 0 checks on both paths that an empty file is
// still created and reported as 0 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceSizes,
    ::testing::Values(SizeCase{0, BytePath::system_steps}, SizeCase{1, BytePath::system_steps},
                      SizeCase{32257, BytePath::system_steps},
                      SizeCase{past_one_system_step, BytePath::system_steps},
                      SizeCase{0, BytePath::buffer}, SizeCase{1, BytePath::buffer},
                      SizeCase{32255, BytePath::buffer}, SizeCase{32256, BytePath::buffer},
                      SizeCase{32257, BytePath::buffer}, SizeCase{64512, BytePath::buffer},
                      SizeCase{100001, BytePath::buffer}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

TEST(ExistingTarget, IsReplacedWithTheSourceTimeAndNormalPermissions) {
  TempFolder folder;
  folder.write("NEW.TXT", "fresh text");
  folder.make_folder("out");
  // The old text has 24 bytes against 10 new ones, so a target overwritten in place without being
  // cut would show a leftover tail.
  folder.write("out/NEW.TXT", "an older and longer text");
  // Mode 0710 differs from what a fresh file gets, so the mode check below fails if the copy
  // inherits the old target's permissions.
  fs::permissions(folder.path("out/NEW.TXT"), fs::perms::owner_all | fs::perms::group_exec);
  set_modification_time(folder.path("NEW.TXT"), 981173106, 123456789);
  RunResult result = run_dupl({"new.txt", "out"}, {folder.root(), "", {}});
  EXPECT_EQ(result.output, crlf_lines({"Overwriting NEW.TXT --> OUT\\NEW.TXT ... 10 bytes"}));
  EXPECT_EQ(folder.read("out/NEW.TXT"), "fresh text");
  struct stat copy = stat_of(folder.path("out/NEW.TXT"));
  EXPECT_EQ(copy.st_mtim.tv_sec, 981173106);
  EXPECT_EQ(copy.st_mtim.tv_nsec, nanoseconds_kept(123456789));
  // The mask 07777 drops the file type bits and keeps the permissions together with the set-id and
  // sticky bits.
  EXPECT_EQ(copy.st_mode & 07777, normal_mode());
}

TEST(ExistingTarget, IsFoundInAnotherCaseAndReplacedUnderTheSourceName) {
  TempFolder folder;
  folder.write("Report.txt", "new");
  folder.make_folder("out");
  folder.write("out/REPORT.TXT", "old");
  RunResult result = run_dupl({"report.txt", "out"}, {folder.root(), "", {}});
  EXPECT_EQ(result.output, crlf_lines({"Overwriting Report.txt --> OUT\\Report.txt ... 3 bytes"}));
  // Comparing the whole listing shows that REPORT.TXT is gone: a copy that merely added Report.txt
  // beside it would leave two names.
  EXPECT_EQ(folder.names_in("out"), std::vector<std::string>{"Report.txt"});
  EXPECT_EQ(folder.read("out/Report.txt"), "new");
}

TEST(NewTarget, CarriesTheSourceTimeToTheFullResolution) {
  // An empty source is copied by no write at all and must still pass on its time.
  for (const std::string contents : {"kept in time", ""}) {
    // A new folder in each round keeps copy.txt a new target; in a shared one the second round
    // would test an overwrite instead.
    TempFolder folder;
    folder.write("OLD.TXT", contents);
    set_modification_time(folder.path("OLD.TXT"), 631152000, 987654321);
    RunResult result = run_dupl({"old.txt", "copy.txt"}, {folder.root(), "", {}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(folder.read("copy.txt"), contents);
    struct stat copy = stat_of(folder.path("copy.txt"));
    EXPECT_EQ(copy.st_mtim.tv_sec, 631152000) << "contents \"" << contents << '"';
    EXPECT_EQ(copy.st_mtim.tv_nsec, nanoseconds_kept(987654321))
        << "contents \"" << contents << '"';
  }
}

TEST(NewTarget, IsNeverReadOnlyWhateverTheUmask) {
  TempFolder folder;
  folder.write("NOTE.TXT", "note");
  RunOptions options{folder.root(), "", {}};
  // Under this mask a plain creation with 0666 would give 0666 & ~0277 = 0400, a file its owner
  // cannot write.
  options.creation_mask = 0277;
  RunResult first = run_dupl({"note.txt", "copy.txt"}, options);
  EXPECT_EQ(first.output, crlf_lines({"Copying NOTE.TXT --> COPY.TXT ... 4 bytes"}));
  EXPECT_NE(stat_of(folder.path("copy.txt")).st_mode & S_IWUSR, 0u);
  // The same copy again, now onto the first one. A read-only target is refused, as RefusedTarget
  // shows, so this run succeeds only if the first copy was left writable.
  RunResult second = run_dupl({"note.txt", "copy.txt"}, options);
  EXPECT_EQ(second.output, crlf_lines({"Overwriting NOTE.TXT --> COPY.TXT ... 4 bytes"}));
}

// One target that stands in the way. The target is out/NOTE.TXT in all cases, either as a folder
// or as a read-only file, with and without -q.
struct RefusedCase {
  const char* what;
  bool make_folder;  // else a read-only file
  bool quiet;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.what;
}

class RefusedTarget : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTarget, IsReportedAndLeftUnchanged) {
  const RefusedCase& c = GetParam();
  TempFolder folder;
  folder.write("NOTE.TXT", "note");
  folder.make_folder("out");
  if (c.make_folder) {
    folder.make_folder("out/NOTE.TXT");
  } else {
    folder.write("out/NOTE.TXT", "read only");
    fs::permissions(folder.path("out/NOTE.TXT"), fs::perms::owner_read | fs::perms::group_read);
  }
  std::vector<std::string> arguments = {"NOTE.TXT", "out"};
  if (c.quiet)
    arguments.push_back("-q");
  RunResult result = run_dupl(arguments, {folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, 3);
  // The same single line is expected with and without -q: quiet mode does not hide a refusal, and
  // no "Copying" line comes before it because the target is refused before the copy is announced.
  EXPECT_EQ(result.output, crlf_lines({"Can't create OUT\\NOTE.TXT"}));
  if (c.make_folder) {
    EXPECT_TRUE(fs::is_directory(folder.path("out/NOTE.TXT")));
  } else {
    EXPECT_EQ(folder.read("out/NOTE.TXT"), "read only");
  }
  EXPECT_EQ(folder.read("NOTE.TXT"), "note");
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedTarget,
                         ::testing::Values(RefusedCase{"read-only file", false, false},
                                           RefusedCase{"read-only file quietly", false, true},
                                           RefusedCase{"folder of that name", true, false},
                                           RefusedCase{"folder quietly", true, true}),
                         [](const auto& case_info) {
                           return "case" + std::to_string(case_info.index);
                         });

TEST(HiddenSource, IsMatchedAndCopiedKeepingItPrivate) {
  // All three match ".hidden": "*" takes a leading dot like any other character, "*.*" stands for
  // every name, and ".h*" spells the dot out.
  for (const char* pattern : {"*", "*.*", ".h*"}) {
    TempFolder folder;
    folder.make_folder("src");
    folder.make_folder("out");
    folder.write("src/.hidden", "secret");
    fs::permissions(folder.path("src/.hidden"), fs::perms::owner_read);
    RunResult result = run_dupl({std::string("src/") + pattern, "out"}, {folder.root(), "", {}});
    // The source keeps the slash it was typed with, while the target's folder and name are joined
    // by a backslash.
    EXPECT_EQ(result.output, crlf_lines({"Copying SRC/.hidden --> OUT\\.hidden ... 6 bytes"}))
        << pattern;
    EXPECT_EQ(folder.read("out/.hidden"), "secret");
    // Private stays private; the owner may write the copy.
    EXPECT_EQ(stat_of(folder.path("out/.hidden")).st_mode & 07777, 0600u);
  }
}

// The options to run with, whether the source is made read-only first, and the exact lines
// expected, which are none for a quiet success.
struct DeleteCase {
  std::vector<std::string> options;
  bool source_read_only;
  std::vector<std::string> output;
};

void PrintTo(const DeleteCase& c, std::ostream* os) {
  *os << words_of(c.options) << (c.source_read_only ? " read-only source" : "");
}

class DeleteAfter : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteAfter, DeletesAGoodCopysSourceAndReportsAFailureEvenQuietly) {
  const DeleteCase& c = GetParam();
  TempFolder folder;
  folder.write("NOTE.TXT", "note");
  folder.make_folder("out");
  // POSIX decides on a deletion by the folder's permissions, not the file's, so the system itself
  // would let this file go. The refusal expected below has to come from the program.
  if (c.source_read_only)
    fs::permissions(folder.path("NOTE.TXT"), fs::perms::owner_read);
  std::vector<std::string> arguments = c.options;
  arguments.insert(arguments.end(), {"note.txt", "out"});
  RunResult result = run_dupl(arguments, {folder.root(), "", {}});
  // A source that -d could not delete is reported in the return code too.
  EXPECT_EQ(result.exit_code, c.source_read_only ? 3 : 0);
  EXPECT_EQ(result.output, crlf_lines(c.output));
  EXPECT_EQ(folder.read("out/NOTE.TXT"), "note");
  // The source must survive exactly when it was read-only. The copy checked just above is expected
  // in either case, so a failed deletion does not undo it.
  EXPECT_EQ(folder.exists("NOTE.TXT"), c.source_read_only);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteAfter,
    ::testing::Values(
        DeleteCase{
            {"-d"}, false, {"Copying NOTE.TXT --> OUT\\NOTE.TXT ... 4 bytes", "NOTE.TXT deleted"}},
        DeleteCase{{"-dq"}, false, {}},
        DeleteCase{{"-d"},
                   true,
                   {"Copying NOTE.TXT --> OUT\\NOTE.TXT ... 4 bytes", "Can't delete NOTE.TXT"}},
        DeleteCase{{"-q", "-d"}, true, {"Can't delete NOTE.TXT"}}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

ino_t inode_of(const fs::path& path) {
  return stat_of(path).st_ino;
}

// With source and target on one file system, -d may rename instead of copying. The inode numbers
// prove it: a renamed file keeps its inode, while a copy would get another one as long as the
// source exists.
TEST(MoveOnOneFileSystem, GivesTheSourceItselfTheTargetsNameWithTheCopysMode) {
  TempFolder folder;
  folder.make_folder("out");
  folder.write("NOTE.TXT", "note");
  folder.write("OLD.TXT", "old text");
  folder.write("out/OLD.TXT", "older");
  // The source is writable by its group. Under the mask 022 a copy would get 0664 & ~022 = 0644,
  // and the moved file is expected to end with that same mode.
  fs::permissions(folder.path("NOTE.TXT"), static_cast<fs::perms>(0664));
  set_modification_time(folder.path("NOTE.TXT"), 981173106, 123456789);
  // Both numbers are taken before the run, since the source names no longer exist after it.
  const ino_t note = inode_of(folder.path("NOTE.TXT"));
  const ino_t old = inode_of(folder.path("OLD.TXT"));
  RunOptions options{folder.root(), "", {}};
  options.creation_mask = 022;
  RunResult result = run_dupl({"-d", "note.txt,old.txt", "out"}, options);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output,
            crlf_lines({"Copying NOTE.TXT --> OUT\\NOTE.TXT ... 4 bytes", "NOTE.TXT deleted",
                        "Overwriting OLD.TXT --> OUT\\OLD.TXT ... 8 bytes", "OLD.TXT deleted"}));
  EXPECT_EQ(inode_of(folder.path("out/NOTE.TXT")), note);
  EXPECT_EQ(inode_of(folder.path("out/OLD.TXT")), old);
  EXPECT_EQ(folder.read("out/OLD.TXT"), "old text");
  struct stat moved = stat_of(folder.path("out/NOTE.TXT"));
  EXPECT_EQ(moved.st_mode & 07777, 0644u);
  EXPECT_EQ(moved.st_mtim.tv_sec, 981173106);
  // The full nanoseconds are expected on every host, without nanoseconds_kept: the file itself has
  // moved, so its time was not written anew.
  EXPECT_EQ(moved.st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(folder.names_in(""), std::vector<std::string>{"out"});
}

TEST(MoveOnOneFileSystem, LeavesTheModeOfASourceWithOtherNamesAlone) {
  TempFolder folder;
  folder.make_folder("dest");
  folder.write("h1", "x");
  fs::permissions(folder.path("h1"), static_cast<fs::perms>(0666));
  // h1 and h2 are two names of one inode, and the mode belongs to the inode. Reducing 0666 to 0644
  // for the moved name would change h2 as well, a file the user did not name.
  fs::create_hard_link(folder.path("h1"), folder.path("h2"));
  RunOptions options{folder.root(), "", {}};
  options.creation_mask = 022;
  RunResult result = run_dupl({"-q", "-d", "h1", "dest"}, options);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(folder.read("dest/h1"), "x");
  EXPECT_FALSE(folder.exists("h1"));
  EXPECT_EQ(mode_of(folder.path("h2")), 0666u);
  EXPECT_EQ(inode_of(folder.path("h2")), inode_of(folder.path("dest/h1")));
}

TEST(MoveOnOneFileSystem, CopiesALinkedSourceRatherThanMovingTheLink) {
  TempFolder folder;
  folder.make_folder("src");
  folder.make_folder("out");
  folder.write("data.txt", "data");
  fs::create_symlink("../data.txt", folder.path("src/LINK.TXT"));
  RunResult result = run_dupl({"-d", "src/link.txt", "out"}, {folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, 0);
  // This is the check that tells a copy from a moved link. The link's text "../data.txt" leads to
  // the same file from out as from src, so reading out/LINK.TXT would give "data" either way.
  EXPECT_FALSE(fs::is_symlink(folder.path("out/LINK.TXT")));
  EXPECT_EQ(folder.read("out/LINK.TXT"), "data");
  EXPECT_FALSE(folder.exists("src/LINK.TXT"));
  // -d removes the link that was named as the source, not the file it leads to.
  EXPECT_EQ(folder.read("data.txt"), "data");
}

// The arguments of one way to name the source as its own target, and the spelling under which the
// refusal must show that source.
struct SelfCase {
  const char* what;
  std::vector<std::string> arguments;
  std::string shown_source;
};

void PrintTo(const SelfCase& c, std::ostream* os) {
  *os << c.what;
}

class CopyOntoItself : public ::testing::TestWithParam<SelfCase> {};

// One file is reachable here by its own name, by a symbolic link and by a hard link, and drive C
// is mapped to its folder. Comparing paths as text would miss most of these cases.
TEST_P(CopyOntoItself, IsRefusedWithTheSourceIntact) {
  const SelfCase& c = GetParam();
  TempFolder folder;
  folder.write("note.txt", "precious");
  folder.make_folder("linked");
  fs::create_symlink("../note.txt", folder.path("linked/note.txt"));
  folder.make_folder("hard");
  fs::create_hard_link(folder.path("note.txt"), folder.path("hard/NOTE.TXT"));
  RunResult result = run_dupl(c.arguments, {folder.root(), "", {{'C', folder.root()}}});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.output, crlf_lines({"Can't copy " + c.shown_source + " onto itself"}));
  // A target opened with truncation before the check would leave this file empty even though the
  // refusal was printed, so the contents are compared as well as the message.
  EXPECT_EQ(folder.read("note.txt"), "precious");
  EXPECT_EQ(folder.read("hard/NOTE.TXT"), "precious");
}

// In the last case hard/note.txt finds hard/NOTE.TXT, and its target in "." is the existing
// note.txt: another spelling and another folder, but the same inode.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyOntoItself,
    ::testing::Values(SelfCase{"no target", {"note.txt"}, "note.txt"},
                      SelfCase{"no target and -d", {"-d", "note.txt"}, "note.txt"},
                      SelfCase{"one file in another case", {"NOTE.TXT", "./Note.Txt"}, "note.txt"},
                      SelfCase{"the folder itself", {"*.txt", "."}, "note.txt"},
                      SelfCase{
                          "a drive mapped to the folder", {"-q", "note.txt", "c:"}, "note.txt"},
                      SelfCase{"through a symbolic link", {"note.txt", "linked"}, "note.txt"},
                      SelfCase{"through a hard link", {"hard/note.txt", "."}, "HARD/NOTE.TXT"}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

TEST(UnreadableSource, EndsThatCopyKeepsTheSourceAndGoesOn) {
  TempFolder folder;
  // Reading another process's memory at offset 0 fails: a source that opens but cannot be read.
  fs::create_symlink("/proc/self/mem", folder.path("BAD.BIN"));
  folder.write("GOOD.TXT", "good");
  folder.make_folder("out");
  RunResult result = run_dupl({"-d", "bad.bin,good.txt", "out"}, {folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, 3);
  // The first line stops after the dots, with no byte count, because the read failed after the
  // copy had been announced. The error then starts on a line of its own.
  EXPECT_EQ(result.output,
            crlf_lines({"Copying BAD.BIN --> OUT\\BAD.BIN ... ",
                        "Can't read BAD.BIN; OUT\\BAD.BIN deleted",
                        "Copying GOOD.TXT --> OUT\\GOOD.TXT ... 4 bytes", "GOOD.TXT deleted"}));
  EXPECT_EQ(folder.names_in("out"), std::vector<std::string>{"GOOD.TXT"});
  // -d was given, but it applies only to a source whose copy succeeded.
  EXPECT_TRUE(folder.exists("BAD.BIN"));
}

}  // namespace

namespace {

// Opening a pipe normally waits until someone opens its other end, and nobody does here. A program
// that opened either pipe in blocking mode would stop for good, so both must be recognised by
// their type first.
TEST(SpecialFiles, APipeIsNeitherReadNorWrittenAndCannotHangTheRun) {
  TempFolder folder;
  folder.make_folder("src");
  folder.make_folder("out");
  ASSERT_EQ(::mkfifo(folder.path("src/PIPE").c_str(), 0666), 0);
  ASSERT_EQ(::mkfifo(folder.path("out/NOTE.TXT").c_str(), 0666), 0);
  folder.write("NOTE.TXT", "note");
  RunResult result = run_dupl({"src/pipe,./note.txt", "out"}, {folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.output,
            crlf_lines({"Can't read SRC/PIPE: not a regular file", "Can't create OUT\\NOTE.TXT"}));
}

// A listening socket bound to `path` for as long as the object lives.
class BoundSocket {
 public:
  // Binding creates the socket's name in the file system, which is what the test needs. The
  // address starts as zeros and at most size - 1 characters are copied, so the path stays
  // terminated; a path that is too long is reported as a test failure.
  explicit BoundSocket(const fs::path& path) : socket_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    EXPECT_LT(text.size(), sizeof address.sun_path);
    text.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  ~BoundSocket() { ::close(socket_); }
  // A second object would hold the same descriptor and close it twice.
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;

 private:
  int socket_;
};

enum class SpecialKind { pipe, device, socket, folder };

struct NotRegularCase {
  const char* what;
  SpecialKind kind;
  std::vector<std::string> arguments;
  std::vector<std::string> output;
  int exit_code;
};

void PrintTo(const NotRegularCase& c, std::ostream* os) {
  *os << c.what;
}

class NotRegularSource : public ::testing::TestWithParam<NotRegularCase> {};

TEST_P(NotRegularSource, NamedOnItsOwnIsThereButNotCopied) {
  const NotRegularCase& c = GetParam();
  TempFolder folder;
  folder.make_folder("out");
  folder.write("NOTE.TXT", "note");
  const fs::path special = folder.path("SPECIAL");
  // Declared outside the switch so that the socket stays bound during the run, and after the
  // folder so that it is closed before the folder object is destroyed.
  std::optional<BoundSocket> bound;
  switch (c.kind) {
    case SpecialKind::pipe:
      ASSERT_EQ(::mkfifo(special.c_str(), 0666), 0);
      break;
    case SpecialKind::device:
      fs::create_symlink("/dev/null", special);
      break;
    case SpecialKind::socket:
      bound.emplace(special);
      break;
    case SpecialKind::folder:
      folder.make_folder("SPECIAL");
      break;
  }
  RunResult result = run_dupl(c.arguments, {folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, c.exit_code);
  EXPECT_EQ(result.output, crlf_lines(c.output));
  // NOTE.TXT must arrive in all cases: a special file is reported or passed over, and the run goes
  // on to the next name.
  EXPECT_EQ(folder.names_in("out"), std::vector<std::string>{"NOTE.TXT"});
}

// The message depends on how the file was named. A pipe, device or socket named outright is "not a
// regular file", and a folder is "Not found". A wildcard skips a pipe silently if it matches a
// regular file too, but reports "Not found" if the pipe was its only match.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotRegularSource,
    ::testing::Values(NotRegularCase{"a pipe",
                                     SpecialKind::pipe,
                                     {"-q", "special,note.txt", "out"},
                                     {"Can't read SPECIAL: not a regular file"},
                                     3},
                      NotRegularCase{"a link to a device, under -d",
                                     SpecialKind::device,
                                     {"-q", "-d", "special,note.txt", "out"},
                                     {"Can't read SPECIAL: not a regular file"},
                                     3},
                      NotRegularCase{"a socket",
                                     SpecialKind::socket,
                                     {"-q", "special,note.txt", "out"},
                                     {"Can't read SPECIAL: not a regular file"},
                                     3},
                      NotRegularCase{"a pipe found by a wildcard is passed over",
                                     SpecialKind::pipe,
                                     {"-q", "*", "out"},
                                     {},
                                     0},
                      NotRegularCase{"a folder is no file",
                                     SpecialKind::folder,
                                     {"-q", "special,note.txt", "out"},
                                     {"SPECIAL: Not found"},
                                     3},
                      NotRegularCase{"a wildcard that finds only a pipe names it as not found",
                                     SpecialKind::pipe,
                                     {"-q", "spec*,note.txt", "out"},
                                     {"SPECIAL: Not found"},
                                     3}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

}  // namespace

namespace {

// A process that waits to open `fifo` (for writing, or for reading) and writes a mark file
// once it has; so a test can see whether anyone opened the other end.
class FifoPeer {
 public:
  FifoPeer(const fs::path& fifo, int flags, const fs::path& mark) : fifo_(fifo), flags_(flags) {
    child_ = ::fork();
    // The child blocks in open until the other end is opened, so the mark file appears only after
    // that. It leaves by _exit, which skips the destructors and exit handlers it inherited from
    // the test process.
    if (child_ == 0) {
      int descriptor = ::open(fifo.c_str(), flags);
      int marked = ::open(mark.c_str(), O_WRONLY | O_CREAT, 0644);
      // O_RDONLY is 0 on the usual systems and cannot be tested as a bit, so the access mode is
      // masked out and compared whole. A writing peer sends four bytes so that a reader would get
      // data.
      if (descriptor >= 0 && (flags & O_ACCMODE) == O_WRONLY)
        (void)!::write(descriptor, "data", 4);
      ::_exit(descriptor >= 0 && marked >= 0 ? 0 : 1);
    }
  }
  // The pipe must still exist at this point, or a waiting child could not be released and waitpid
  // would not return.
  ~FifoPeer() {
    // Opening the other end lets a peer that is still waiting go.
    int other = ::open(fifo_.c_str(),
                       ((flags_ & O_ACCMODE) == O_WRONLY ? O_RDONLY : O_WRONLY) | O_NONBLOCK);
    ::waitpid(child_, nullptr, 0);
    // Closed only after the child has ended, so that a writing child still has a reader for its
    // bytes. The descriptor can be negative: a non-blocking open for writing fails when no reader
    // has the pipe open.
    if (other >= 0)
      ::close(other);
  }
  FifoPeer(const FifoPeer&) = delete;
  FifoPeer& operator=(const FifoPeer&) = delete;

 private:
  fs::path fifo_;
  int flags_;
  pid_t child_ = -1;
};

// Where the pipe stands, which end the peer waits to open, and the output and return code the run
// must still give.
struct FifoCase {
  const char* what;
  const char* fifo;
  int peer_flags;
  std::vector<std::string> output;
  int exit_code;
};

void PrintTo(const FifoCase& c, std::ostream* os) {
  *os << c.what;
}

class WaitingFifo : public ::testing::TestWithParam<FifoCase> {};

TEST_P(WaitingFifo, IsNeverOpened) {
  const FifoCase& c = GetParam();
  TempFolder folder;
  folder.make_folder("src");
  folder.make_folder("out");
  folder.write("src/NOTE.TXT", "note");
  ASSERT_EQ(::mkfifo(folder.path(c.fifo).c_str(), 0666), 0);
  // Created after the pipe, which the child opens at once, and declared after the folder, so that
  // its destructor runs while the pipe is still there.
  FifoPeer peer(folder.path(c.fifo), c.peer_flags, folder.path("opened"));
  // Time for the peer to reach its open, where it waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  RunResult result = run_dupl({"src/*", "out"}, {folder.root(), "", {}});
  EXPECT_EQ(result.exit_code, c.exit_code);
  EXPECT_EQ(sorted_lines(result.output), c.output);
  // Gives a peer that was released during the run time to write its mark; checking at once could
  // miss it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(folder.exists("opened"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitingFifo,
    ::testing::Values(FifoCase{"a source with a writer waiting",
                               "src/PIPE",
                               O_WRONLY,
                               {"Copying SRC/NOTE.TXT --> OUT\\NOTE.TXT ... 4 bytes"},
                               0},
                      FifoCase{"a target with a reader waiting",
                               "out/NOTE.TXT",
                               O_RDONLY,
                               {"Can't create OUT\\NOTE.TXT"},
                               3}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

TEST(ShownNames, EscapeControlCharactersInEveryMessage) {
  TempFolder folder;
  // Control characters are shown as a caret and the character 64 places higher: escape, 27,
  // becomes ^[ (91) and line feed, 10, becomes ^J (74). The second bracket in the expected "^[["
  // is the name's own.
  const std::string name = "x\x1b[31mred\nline";
  folder.write(name, "x");
  folder.make_folder("out");
  folder.write("out/" + name, "old");
  // The second source is the file in out, copied to out, so the escaped name is checked in an
  // error message as well as in the progress line.
  RunResult result = run_dupl({"x*,out/x*", "out"}, {folder.root(), "", {}});
  EXPECT_EQ(result.output,
            crlf_lines({"Overwriting x^[[31mred^Jline --> OUT\\x^[[31mred^Jline ... 1 bytes",
                        "Can't copy OUT/x^[[31mred^Jline onto itself"}));
}

// The source is 25165824 bytes long but holds only ten bytes of data: "head" at 0 and "middle" at
// 8388608, with a gap between them and another up to the end.
TEST(SparseSource, IsCopiedWithTheSameBytesAndHolesOfItsOwn) {
  TempFolder folder;
  constexpr off_t hole = 8 * 1024 * 1024;
  {
    int file = ::open(folder.path("SPARSE").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "head", 4), 4);
    ASSERT_EQ(::pwrite(file, "middle", 6, hole), 6);
    ASSERT_EQ(::ftruncate(file, 3 * hole), 0);  // ends in a hole
    ::close(file);
  }
  folder.make_folder("out");
  RunResult result = run_dupl({"sparse", "out"}, {folder.root(), "", {}});
  EXPECT_EQ(result.output, crlf_lines({"Copying SPARSE --> OUT\\SPARSE ... " +
                                       std::to_string(3 * hole) + " bytes"}));
  // Holes read as zeros, so this compares the gaps too, including the last one, which a copy that
  // stopped after the final data would lack.
  EXPECT_EQ(folder.read("out/SPARSE"), folder.read("SPARSE"));
  struct stat source = stat_of(folder.path("SPARSE"));
  struct stat copy = stat_of(folder.path("out/SPARSE"));
  EXPECT_EQ(copy.st_size, source.st_size);
  // st_blocks counts units of 512 bytes, so the condition holds only if the source really takes
  // less space than its length; otherwise there are no holes to compare. The copy may use 64
  // blocks, or 32 KiB, more than the source, far less than one filled gap of 8 MiB.
  if (linux_host && source.st_blocks * 512 < source.st_size) {
    // The file system keeps holes and the host finds them: the copy must not be filled in.
    EXPECT_LE(copy.st_blocks, source.st_blocks + 64) << "blocks of the copy";
  }
}

}  // namespace

}  // namespace copy
