// The files rule: a writer's temporary file is made new and held, and another writer's goes
// only when its writer has gone and nothing holds it.
#include "posix_files/temporary_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "console/testing/plain_user.h"
#include "console/testing/work_folder.h"

namespace posix_files {
namespace {

using testing_support::WorkFolder;

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::optional<std::string> bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool name_is_there(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// A process id that no process has (for as long as the test needs it): a child that ended.
long gone_writer() {
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A child process that runs until it is ended; `part` runs in it first, and it answers on a
// pipe once `part` is done.
class RunningWriter {
 public:
  template <typename Part>
  explicit RunningWriter(Part part) {
    int ready[2];
    if (::pipe(ready) != 0)
      std::abort();
    id_ = ::fork();
    if (id_ == 0) {
      part();
      [[maybe_unused]] const ssize_t sent = ::write(ready[1], "x", 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
  }
  ~RunningWriter() { end(); }
  RunningWriter(const RunningWriter&) = delete;
  RunningWriter& operator=(const RunningWriter&) = delete;

  long id() const { return id_; }
  void end() {
    if (id_ <= 0)
      return;
    ::kill(id_, SIGKILL);
    ::waitpid(id_, nullptr, 0);
    id_ = -1;
  }

 private:
  pid_t id_ = -1;
};

class TemporaryFiles : public ::testing::Test {
 protected:
  WorkFolder folder{"temporary-files"};
};

// A temporary file is always a new one: whatever stands under its name (a file, a link to a
// file, a link to where a file could be made) is left as it is, and nothing is written through
// a link.
TEST_F(TemporaryFiles, AreCreatedNewAndNeverThroughALink) {
  std::filesystem::create_directory("elsewhere");
  write_file("elsewhere/kept", "theirs");
  struct Case {
    const char* what;
    void (*stand)();      // what stands under the name first
    const char* outside;  // a file that must hold "theirs" or stay missing, or null
  };
  const std::vector<Case> cases = {
      {"a file", [] { write_file(".target.new", "theirs"); }, ".target.new"},
      {"a link to a file", [] { std::filesystem::create_symlink("elsewhere/kept", ".target.new"); },
       "elsewhere/kept"},
      {"a link to no file",
       [] { std::filesystem::create_symlink("elsewhere/made", ".target.new"); }, "elsewhere/made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.stand();
    const std::optional<std::string> before = bytes_of(c.outside);
    errno = 0;
    const int descriptor = create_temporary(AT_FDCWD, ".target.new", 0644);
    const int error = errno;
    if (descriptor >= 0) {
      [[maybe_unused]] const ssize_t written = ::write(descriptor, "ours", 4);
      ::close(descriptor);
    }
    EXPECT_LT(descriptor, 0);
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(bytes_of(c.outside), before);
    std::filesystem::remove(".target.new");
  }

  const int descriptor = create_temporary(AT_FDCWD, ".target.new", 0640);
  ASSERT_GE(descriptor, 0) << std::strerror(errno);
  struct stat info {};
  ASSERT_EQ(::fstat(descriptor, &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0077 & ~0640, 0u) << "no more than the permissions asked";
  EXPECT_EQ(::write(descriptor, "ours", 4), 4) << "open for writing";
  ::close(descriptor);
}

// Who wrote a file and what it is decide whether it goes.
TEST_F(TemporaryFiles, GoOnlyWhenTheirWriterHasGone) {
  const long gone = gone_writer();
  RunningWriter running([] {});
  const long own = ::getpid();
  struct Case {
    const char* what;
    long writer;
    WrittenHere here;
    Removal expected;
  };
  const std::vector<Case> cases = {
      {"a writer that has ended", gone, WrittenHere::no, Removal::removed},
      {"a writer still running", running.id(), WrittenHere::no, Removal::kept},
      {"this process, writing it", own, WrittenHere::yes, Removal::kept},
      {"this process's id, left by another", own, WrittenHere::no, Removal::removed},
      {"no id", 0, WrittenHere::no, Removal::kept},
      {"an id below any process", -gone, WrittenHere::no, Removal::kept},
      {"an id beyond any process", 1L << 40, WrittenHere::no, Removal::kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(".left.new", "left");
    EXPECT_EQ(remove_if_abandoned(AT_FDCWD, ".left.new", c.writer, c.here), c.expected);
    EXPECT_EQ(name_is_there(".left.new"), c.expected == Removal::kept);
    std::filesystem::remove(".left.new");
  }
}

// Only a regular file goes: a folder, a FIFO or a link under the name stays, and what a link
// leads to is never touched.
TEST_F(TemporaryFiles, AreRegularFilesAndNothingElse) {
  const long gone = gone_writer();
  write_file("kept", "theirs");
  std::filesystem::create_directory(".folder.new");
  std::filesystem::create_symlink("kept", ".link.new");
  ASSERT_EQ(::mkfifo(".fifo.new", 0644), 0) << std::strerror(errno);
  for (const char* name : {".folder.new", ".link.new", ".fifo.new"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(remove_if_abandoned(AT_FDCWD, name, gone, WrittenHere::no), Removal::kept);
    EXPECT_TRUE(name_is_there(name));
  }
  EXPECT_EQ(bytes_of("kept"), "theirs");
}

// A writer holds its file while it runs, whatever id its file's name gives (a writer whose id
// reads differently here, or a name that lies); once it has ended, the file may go.
TEST_F(TemporaryFiles, AreHeldByTheirWriterWhileItRuns) {
  const long gone = gone_writer();
  RunningWriter writer([] {
    if (create_temporary(AT_FDCWD, ".held.new", 0644) < 0)
      ::_exit(1);
  });
  ASSERT_TRUE(name_is_there(".held.new"));
  EXPECT_EQ(remove_if_abandoned(AT_FDCWD, ".held.new", gone, WrittenHere::no), Removal::kept);
  EXPECT_TRUE(name_is_there(".held.new"));
  writer.end();
  EXPECT_EQ(remove_if_abandoned(AT_FDCWD, ".held.new", gone, WrittenHere::no), Removal::removed);
  EXPECT_FALSE(name_is_there(".held.new"));
}

// A writer of another user, whom this process may not signal, is running: its file stays
// although this user could remove it.
TEST_F(TemporaryFiles, OfAnotherUsersRunningWriterStay) {
  // Run as the plain user, the tests' own process is another user's when they run as the
  // superuser; otherwise the first process is taken, which is the superuser's.
  const long writer = testing_support::running_as_superuser() ? ::getpid() : 1;
  if (!testing_support::running_as_superuser() && ::kill(1, 0) == 0)
    GTEST_SKIP() << "the first process is this user's own";
  write_file(".theirs.new", "theirs");
  testing_support::give_to_plain_user(folder.path());
  testing_support::give_to_plain_user(folder.path() / ".theirs.new");
  const std::optional<std::string> said = testing_support::run_as_plain_user([writer] {
    const bool signal_refused = ::kill(static_cast<pid_t>(writer), 0) != 0 && errno == EPERM;
    const Removal removal = remove_if_abandoned(AT_FDCWD, ".theirs.new", writer, WrittenHere::no);
    return std::string(signal_refused ? "refused " : "answered ") +
           (removal == Removal::kept ? "kept" : "removed");
  });
  EXPECT_EQ(said, "refused kept");
  EXPECT_TRUE(name_is_there(".theirs.new"));
}

// The folder may be a descriptor of an open folder, as dupl reaches its target folders.
TEST_F(TemporaryFiles, AreFoundInAFolderGivenByItsDescriptor) {
  std::filesystem::create_directory("sub");
  const int sub = ::open("sub", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(sub, 0);
  const int descriptor = create_temporary(sub, ".made.new", 0600);
  ASSERT_GE(descriptor, 0) << std::strerror(errno);
  ::close(descriptor);
  EXPECT_TRUE(name_is_there("sub/.made.new"));
  EXPECT_EQ(remove_if_abandoned(sub, ".made.new", gone_writer(), WrittenHere::no),
            Removal::removed);
  EXPECT_FALSE(name_is_there("sub/.made.new"));
  ::close(sub);
}

}  // namespace
}  // namespace posix_files
