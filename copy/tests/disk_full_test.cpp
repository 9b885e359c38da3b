// A full target disk, made real by a file-size limit on the dupl process so that a write
// comes back short: the partial copy goes, the prompt waits for a key on the terminal, a key
// retries the whole copy and Ctrl-C ends the run with the source kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "copy/tests/dupl_runner.h"

namespace copy {

namespace {

constexpr std::size_t source_size = 100000;
constexpr unsigned long limit_below_source = 40000;
const std::string prompt = "Change disks; strike a key when ready (^C aborts): ";

std::string source_bytes() {
  std::string bytes(source_size, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 253);
  return bytes;
}

// A terminal as a user's shell leaves it: line editing, echo and Ctrl-C as an interrupt on.
struct termios cooked_terminal() {
  struct termios settings {};
  settings.c_iflag = ICRNL;
  settings.c_oflag = 0;  // bytes reach the test as the program wrote them
  settings.c_cflag = CS8 | CREAD;
  settings.c_lflag = ISIG | ICANON | ECHO | IEXTEN;
  settings.c_cc[VINTR] = 3;
  settings.c_cc[VQUIT] = 28;
  settings.c_cc[VERASE] = 127;
  settings.c_cc[VKILL] = 21;
  settings.c_cc[VEOF] = 4;
  settings.c_cc[VMIN] = 1;
  cfsetspeed(&settings, B38400);
  return settings;
}

// dupl on the slave side of a pseudo-terminal, which is its controlling terminal.
class TerminalRun {
 public:
  // With `output_file`, standard output goes to that file instead of the terminal. With
  // `set_up`, the driver linked into the test runs after it instead of the program.
  TerminalRun(const std::vector<std::string>& arguments, const RunOptions& options,
              const std::filesystem::path& output_file = {}, void (*set_up)() = nullptr) {
    struct termios settings = cooked_terminal();
    child_ = ::forkpty(&master_, nullptr, &settings, nullptr);
    if (child_ == 0) {
      if (!output_file.empty()) {
        int file = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(file, STDOUT_FILENO);
      }
      prepare_child(options);
      if (set_up == nullptr)
        exec_dupl(arguments);
      set_up();
      run_linked_dupl(arguments);
    }
  }
  ~TerminalRun() {
    if (child_ > 0 && !ended_) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0)
      ::close(master_);
  }
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  bool started() const { return child_ > 0; }
  const std::string& output() const { return output_; }

  // Reads until `text` has appeared `times` times in all output so far. A slow program
  // (a loaded machine, sanitizers) may be silent for a while; only its end or the
  // deadline, far beyond any normal run, give up.
  bool wait_for(const std::string& text, int times = 1) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (occurrences(text) < times) {
      if (std::chrono::steady_clock::now() > deadline || read_some(200) == Read::ended)
        return false;
    }
    return true;
  }

  // The program is waiting for its key once it has turned the interrupt and echo off.
  bool wait_for_raw_mode() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      struct termios settings {};
      if (::tcgetattr(master_, &settings) == 0 && (settings.c_lflag & (ISIG | ECHO)) == 0) {
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Line editing, echo and the interrupt on, as before the program changed them.
  bool terminal_cooked() const {
    struct termios settings {};
    return ::tcgetattr(master_, &settings) == 0 &&
           (settings.c_lflag & (ISIG | ECHO | ICANON)) == (ISIG | ECHO | ICANON);
  }

  void type(const std::string& keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  void send(int signal_number) { ASSERT_EQ(::kill(child_, signal_number), 0); }

  void lift_limit() {
    struct rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(child_, RLIMIT_FSIZE, &unlimited, nullptr), 0);
  }

  // Reads to the end of the output and returns the exit code.
  int wait_for_exit() {
    // A minute of silence: the program hangs, and the test fails on what it has read.
    while (read_some(60000) == Read::data) {
    }
    int status = 0;
    ::waitpid(child_, &status, 0);
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int occurrences(const std::string& text) const {
    int count = 0;
    for (std::size_t at = output_.find(text); at != std::string::npos;
         at = output_.find(text, at + text.size())) {
      ++count;
    }
    return count;
  }

  enum class Read { data, silence, ended };

  // `silence` when nothing came within `timeout_ms`; `ended` when the slave side closed.
  Read read_some(int timeout_ms) {
    struct pollfd ready = {master_, POLLIN, 0};
    int polled = ::poll(&ready, 1, timeout_ms);
    if (polled == 0)
      return Read::silence;
    if (polled < 0)
      return errno == EINTR ? Read::silence : Read::ended;
    char buffer[4096];
    ssize_t count = ::read(master_, buffer, sizeof buffer);
    if (count <= 0)
      return Read::ended;
    output_.append(buffer, static_cast<std::size_t>(count));
    return Read::data;
  }

  int master_ = -1;
  pid_t child_ = -1;
  std::string output_;
  bool ended_ = false;
};

class DiskFull : public ::testing::Test {
 protected:
  DiskFull() {
    folder.write("BIG.BIN", source_bytes());
    folder.make_folder("out");
    options.directory = folder.root();
    options.file_size_limit = limit_below_source;
  }
  TempFolder folder;
  RunOptions options;
};

const std::string first_attempt =
    "Copying BIG.BIN --> OUT\\BIG.BIN ... \r\n\r\nTarget disk full; OUT\\BIG.BIN deleted\r\n" +
    prompt;

TEST_F(DiskFull, DeletesThePartCopyAndRetriesAfterAKeyUntilTheCopyFits) {
  TerminalRun run({"-d", "big.bin", "out"}, options, {}, copy_instead_of_moving);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for(prompt));
  EXPECT_EQ(run.output(), first_attempt);
  EXPECT_TRUE(folder.names_in("out").empty());

  // Still limited: the copy fails again from its first byte and asks again.
  ASSERT_TRUE(run.wait_for_raw_mode());
  run.type("x");
  ASSERT_TRUE(run.wait_for(prompt, 2));
  EXPECT_EQ(run.output(), first_attempt + "\r\n\r\n" + first_attempt);
  EXPECT_TRUE(folder.names_in("out").empty());

  ASSERT_TRUE(run.wait_for_raw_mode());
  run.lift_limit();
  run.type("y");
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_EQ(run.output(), first_attempt + "\r\n\r\n" + first_attempt + "\r\n\r\n" +
                              "Copying BIG.BIN --> OUT\\BIG.BIN ... 100000 bytes\r\n" +
                              "BIG.BIN deleted\r\n");
  EXPECT_EQ(folder.read("out/BIG.BIN"), source_bytes());
  EXPECT_FALSE(folder.exists("BIG.BIN"));
}

TEST_F(DiskFull, CtrlCEndsWithCodeOneAndKeepsTheSourceUnderDelete) {
  TerminalRun run({"-d", "big.bin", "out"}, options, {}, copy_instead_of_moving);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for(prompt));
  ASSERT_TRUE(run.wait_for_raw_mode());
  // A cursor key has no character code and is passed over; Ctrl-C then answers.
  run.type("\x1b[A\x03");
  EXPECT_EQ(run.wait_for_exit(), 1);
  EXPECT_EQ(run.output(), first_attempt + "^C\r\n");
  EXPECT_EQ(folder.read("BIG.BIN"), source_bytes());
  EXPECT_TRUE(folder.names_in("out").empty());
}

// The files copied before the disk filled go with their batch before the prompt waits, their
// lines after the disk-full line, so that Ctrl-C there keeps only the source of the file that
// did not fit.
TEST_F(DiskFull, AMoveFinishesItsBatchBeforeThePrompt) {
  folder.write("A.TXT", "first");
  folder.write("B.TXT", "second");
  TerminalRun run({"-d", "a.txt,b.txt,big.bin", "out"}, options, {}, copy_instead_of_moving);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for(prompt));
  EXPECT_EQ(run.output(),
            "Copying A.TXT --> OUT\\A.TXT ... 5 bytes\r\n"
            "Copying B.TXT --> OUT\\B.TXT ... 6 bytes\r\n"
            "Copying BIG.BIN --> OUT\\BIG.BIN ... \r\n\r\n"
            "Target disk full; OUT\\BIG.BIN deleted\r\n"
            "A.TXT deleted\r\nB.TXT deleted\r\n" +
                prompt);
  EXPECT_FALSE(folder.exists("A.TXT"));
  EXPECT_FALSE(folder.exists("B.TXT"));
  ASSERT_TRUE(run.wait_for_raw_mode());
  run.type("\x03");
  EXPECT_EQ(run.wait_for_exit(), 1);
  EXPECT_EQ(folder.read("BIG.BIN"), source_bytes());
  EXPECT_EQ(folder.names_in("out"), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_EQ(folder.read("out/B.TXT"), "second");
}

TEST_F(DiskFull, ThePromptIsShownOnTheTerminalWhenTheOutputGoesElsewhere) {
  const std::string terminal_part = "\r\n\r\nTarget disk full; OUT\\BIG.BIN deleted\r\n" + prompt;
  TerminalRun run({"big.bin", "out"}, options, folder.path("log"));
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for(prompt));
  EXPECT_EQ(run.output(), terminal_part);
  ASSERT_TRUE(run.wait_for_raw_mode());
  run.type("\x03");
  EXPECT_EQ(run.wait_for_exit(), 1);
  EXPECT_EQ(run.output(), terminal_part + "^C\r\n");
  EXPECT_EQ(folder.read("log"), first_attempt + "^C\r\n");
}

TEST_F(DiskFull, TheTerminalIsRestoredAfterTheKey) {
  TerminalRun run({"big.bin", "out"}, options);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for(prompt));
  ASSERT_TRUE(run.wait_for_raw_mode());
  run.type("\x03");
  EXPECT_EQ(run.wait_for_exit(), 1);
  EXPECT_TRUE(run.terminal_cooked());
}

TEST_F(DiskFull, AnEndingSignalAtThePromptRestoresTheTerminal) {
  TerminalRun run({"big.bin", "out"}, options);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for(prompt));
  ASSERT_TRUE(run.wait_for_raw_mode());
  run.send(SIGTERM);
  EXPECT_EQ(run.wait_for_exit(), -1);  // ended by the signal itself
  EXPECT_TRUE(run.terminal_cooked());
  EXPECT_EQ(folder.read("BIG.BIN"), source_bytes());
}

TEST_F(DiskFull, ThePartialCopyGoesUnderAUmaskThatDeniesWriting) {
  options.creation_mask = 0277;
  RunResult result = run_dupl({"big.bin", "out"}, options);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.output, first_attempt + "^C\r\n");
  EXPECT_TRUE(folder.names_in("out").empty());
}

struct UnattendedCase {
  std::vector<std::string> arguments;
  std::string output;
  unsigned long file_size_limit = limit_below_source;
};

// At a limit of whole copy blocks the write after them starts at the limit: the system
// refuses it outright and signals the program, rather than writing part of it.
constexpr unsigned long limit_of_two_blocks = 2 * 32256;

void PrintTo(const UnattendedCase& c, std::ostream* os) {
  *os << words_of(c.arguments) << ", file-size limit " << c.file_size_limit;
}

class UnattendedDiskFull : public DiskFull, public ::testing::WithParamInterface<UnattendedCase> {};

TEST_P(UnattendedDiskFull, WithoutTerminalIsAnsweredAsCtrlC) {
  options.file_size_limit = GetParam().file_size_limit;
  RunResult result = run_dupl_in_child(GetParam().arguments, options, copy_instead_of_moving);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.output, GetParam().output);
  EXPECT_EQ(folder.read("BIG.BIN"), source_bytes());
  EXPECT_TRUE(folder.names_in("out").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnattendedDiskFull,
    ::testing::Values(
        UnattendedCase{{"-d", "big.bin", "out"}, first_attempt + "^C\r\n"},
        UnattendedCase{{"-dq", "big.bin", "out"},
                       "\r\n\r\nTarget disk full; OUT\\BIG.BIN deleted\r\n" + prompt + "^C\r\n"},
        UnattendedCase{{"-d", "big.bin", "out"}, first_attempt + "^C\r\n", limit_of_two_blocks}),
    [](const auto& case_info) { return "case" + std::to_string(case_info.index); });

}  // namespace

}  // namespace copy
