// The request to grow the window, seen from the terminal's side: a pseudo-terminal that answers
// the program's queries as xterm does (a terminal that takes the request). It is made once, at
// start-up, for a window too small for the screen; a window the user makes smaller later is left
// as the user made it, and the setting STUDIO_RESIZE=off keeps even the first request back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/tests/test_programs.h"

namespace console {
namespace {

using console::testing_support::probe;

constexpr std::string_view size_request_start = "\x1b[8;";
constexpr std::string_view last_query = "\x1b[c";
constexpr std::string_view xterm_answers = "\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1;2c";

std::size_t occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The probe on a pseudo-terminal of the given size; what it writes is kept, its queries
// answered. The probe ends with the object, however the test ends.
class AnsweringTerminal {
 public:
  AnsweringTerminal(int columns, int rows, const std::vector<std::string>& settings) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    child_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) {
      ::unsetenv("TMUX");
      ::unsetenv("STY");
      ::unsetenv("STUDIO_RESIZE");
      ::setenv("TERM", "xterm-256color", 1);
      for (const std::string& setting : settings) ::putenv(const_cast<char*>(setting.c_str()));
      ::execl(probe.c_str(), probe.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~AnsweringTerminal() {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0)
      ::close(master_);
  }
  AnsweringTerminal(const AnsweringTerminal&) = delete;
  AnsweringTerminal& operator=(const AnsweringTerminal&) = delete;

  bool started() const { return child_ > 0; }
  const std::string& output() const { return output_; }

  // Reads until the output since `from` holds the text, or the time runs out.
  bool wait_for(std::string_view text, std::size_t from = 0, double seconds = 20) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (output_.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up || !read_some(100))
        return output_.find(text, from) != std::string::npos;
    }
    return true;
  }
  // Whatever comes within this time.
  void read_for(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) read_some(50);
  }
  void resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  void type(std::string_view keys) {
    [[maybe_unused]] const ssize_t ignored = ::write(master_, keys.data(), keys.size());
  }

 private:
  // False once the program's side is gone.
  bool read_some(int milliseconds) {
    pollfd watched{master_, POLLIN, 0};
    if (::poll(&watched, 1, milliseconds) <= 0)
      return true;
    char buffer[4096];
    const ssize_t count = ::read(master_, buffer, sizeof buffer);
    if (count <= 0)
      return false;
    output_.append(buffer, static_cast<std::size_t>(count));
    while (output_.find(last_query, answered_up_to_) != std::string::npos) {
      answered_up_to_ = output_.find(last_query, answered_up_to_) + last_query.size();
      type(xterm_answers);
    }
    return true;
  }

  int master_ = -1;
  pid_t child_ = -1;
  std::string output_;
  std::size_t answered_up_to_ = 0;
};

TEST(SizeRequest, AWindowTooSmallAtStartUpIsAskedToGrowOnce) {
  AnsweringTerminal terminal(60, 18, {});
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.wait_for("\x1b[8;25;80t")) << terminal.output();
  ASSERT_TRUE(terminal.wait_for("wider")) << terminal.output();
  terminal.resize(80, 25);  // as the terminal does on the request
  ASSERT_TRUE(terminal.wait_for("COLOUR PROBE")) << terminal.output();
  EXPECT_EQ(occurrences(terminal.output(), size_request_start), 1u);
}

// Made smaller by the user, before or after the first key: the notice says what is short, and
// the window is never asked to grow back.
TEST(SizeRequest, AWindowMadeSmallerLaterIsNotGrownAgain) {
  for (const bool key_first : {false, true}) {
    SCOPED_TRACE(key_first ? "after a key" : "before any key");
    AnsweringTerminal terminal(80, 25, {});
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.wait_for("COLOUR PROBE")) << terminal.output();
    if (key_first) {
      terminal.type("~");
      ASSERT_TRUE(terminal.wait_for("KEY 126")) << terminal.output();
    }
    const std::size_t shrunk = terminal.output().size();
    terminal.resize(60, 18);
    ASSERT_TRUE(terminal.wait_for("wider", shrunk)) << terminal.output().substr(shrunk);
    terminal.read_for(0.5);
    EXPECT_EQ(occurrences(terminal.output(), size_request_start), 0u);
  }
}

TEST(SizeRequest, TheSettingOffKeepsTheRequestBack) {
  AnsweringTerminal terminal(60, 18, {"STUDIO_RESIZE=off"});
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.wait_for("wider")) << terminal.output();
  terminal.read_for(0.5);
  EXPECT_EQ(occurrences(terminal.output(), size_request_start), 0u);
}

}  // namespace
}  // namespace console
