// The real terminal seen through tmux: colours at their places, keys as the programs compare
// them, the terminal restored on every way out, the screen kept across a program start, and a
// window larger or smaller than the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/data_folder.h"
#include "console/testing/program_table.h"
#include "console/testing/tmux_session.h"
#include "console/testing/work_folder.h"
#include "console/tests/test_programs.h"

namespace {

using testing_tmux::SessionOptions;
using testing_tmux::TmuxSession;

using console::testing_support::probe;

// How long a test waits for what it expects to see. Generous: on a loaded machine a program and
// tmux may be slow to start, and a wait ends as soon as the text is there.
constexpr double patience_seconds = 60;

bool eventually(const std::function<bool()>& condition) {
  return testing_tmux::wait_until(condition, patience_seconds);
}

bool has_setting(const std::string& settings, const std::string& wanted) {
  std::istringstream words(settings);
  for (std::string word; words >> word;) {
    if (word == wanted)
      return true;
  }
  return false;
}

// `stty -a` without its first line, which holds the window's size.
std::string modes_of(const std::string& settings) {
  return settings.substr(std::min(settings.find('\n'), settings.size()));
}

// Once the program has ended. tmux reads the program's last bytes in its own time, so its view
// of the cursor and the alternate screen is waited for.
void expect_terminal_restored(const TmuxSession& session) {
  const std::string settings = session.tty_settings();
  for (const char* wanted : {"icanon", "echo", "isig", "icrnl", "opost"}) {
    EXPECT_TRUE(has_setting(settings, wanted)) << wanted << " in\n" << settings;
  }
  EXPECT_EQ(modes_of(settings), modes_of(session.tty_settings_before()));
  EXPECT_TRUE(eventually([&] { return !session.alternate_screen(); }));
  EXPECT_TRUE(session.cursor_visible());
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_tmux::tmux_available())
      GTEST_SKIP() << "tmux is not installed";
  }

  std::unique_ptr<TmuxSession> start_probe(SessionOptions options = {},
                                           std::vector<std::string> arguments = {}) {
    std::vector<std::string> command = {probe};
    command.insert(command.end(), arguments.begin(), arguments.end());
    options.working_directory = ::testing::TempDir();
    return std::make_unique<TmuxSession>(command, options);
  }

  // The probe shows the bytes of each key it reads on row 20. A marker key goes first, so
  // that the same key twice is seen too.
  static void expect_key(TmuxSession& session, const std::string& tmux_key,
                         const std::string& bytes, int left = 0) {
    session.send_text("~");
    ASSERT_TRUE(wait_for_row(session, 20, std::string(left, ' ') + "KEY 126"))
        << session.screen_text();
    session.send_keys(tmux_key);
    EXPECT_TRUE(wait_for_row(session, 20, std::string(left, ' ') + "KEY " + bytes))
        << tmux_key << "\n"
        << session.screen_text();
  }

  // Waits until the row, trailing spaces cut, is the text.
  static bool wait_for_row(const TmuxSession& session, int row, const std::string& text) {
    return eventually([&] {
      std::string shown = session.row(row, 200);
      while (!shown.empty() && shown.back() == ' ') shown.pop_back();
      return shown == text;
    });
  }
};

TEST_F(TerminalTest, DrawsColouredTextReadsKeysAndEndsAtCtrlCWithTheTerminalSane) {
  SessionOptions options;
  options.erase = testing_tmux::Erase::every_cell_written;  // blank cells keep their colour
  auto session = start_probe(options);
  ASSERT_TRUE(session->wait_for_text("READY", patience_seconds)) << session->screen_text();
  EXPECT_EQ(session->row(1, 200).substr(0, 12), "COLOUR PROBE");
  EXPECT_EQ(session->row(3, 200).substr(4, 13), "YELLOW ON RED");
  EXPECT_EQ(session->row(5, 200).substr(9, 14), "BLINKING GREEN");
  EXPECT_EQ(session->row(7, 200).substr(19, 13), "BLACK ON GREY");
  EXPECT_EQ(session->row(25, 200).substr(0, 5), "READY");

  // Terminal colour numbers: bright white 15 on blue 4, bright yellow 11 on red 1, ...
  const testing_tmux::ShownCell title = session->cell(1, 1);
  EXPECT_EQ(title.fg, 15);
  EXPECT_EQ(title.bg, 4);
  const testing_tmux::ShownCell yellow = session->cell(3, 5);
  EXPECT_EQ(yellow.ch, 'Y');
  EXPECT_EQ(yellow.fg, 11);
  EXPECT_EQ(yellow.bg, 1);
  EXPECT_FALSE(yellow.blink);
  const testing_tmux::ShownCell blinking = session->cell(5, 10);
  EXPECT_EQ(blinking.fg, 2);
  EXPECT_TRUE(blinking.blink);
  const testing_tmux::ShownCell inverse = session->cell(7, 20);
  EXPECT_EQ(inverse.fg, 0);
  EXPECT_EQ(inverse.bg, 7);
  // The cleared screen is black, not the terminal's default, to its last row and column.
  for (const auto& [row, col] :
       {std::pair{1, 13}, std::pair{2, 1}, std::pair{12, 80}, std::pair{25, 80}}) {
    EXPECT_EQ(session->cell(row, col).bg, 0) << "row " << row << ", column " << col;
  }

  expect_key(*session, "Enter", "13");
  expect_key(*session, "BSpace", "8");
  expect_key(*session, "Escape", "27");
  expect_key(*session, "Up", "0 72");
  expect_key(*session, "C-h", "8");
  expect_key(*session, "N", "78");

  session->send_keys("C-c");
  ASSERT_TRUE(session->wait_for_exit(patience_seconds));
  EXPECT_EQ(session->exit_status(), 130);
  expect_terminal_restored(*session);
}

TEST_F(TerminalTest, OnlyEightColoursMakeTheBrightOnesBold) {
  SessionOptions options;
  options.term = "xterm";
  auto session = start_probe(options);
  ASSERT_TRUE(session->wait_for_text("READY", patience_seconds)) << session->screen_text();
  const testing_tmux::ShownCell title = session->cell(1, 1);  // bright white on blue
  EXPECT_EQ(title.fg, 7);
  EXPECT_EQ(title.bg, 4);
  EXPECT_TRUE(title.bold);
  const testing_tmux::ShownCell yellow = session->cell(3, 5);  // yellow (bright brown) on red
  EXPECT_EQ(yellow.fg, 3);
  EXPECT_EQ(yellow.bg, 1);
  EXPECT_TRUE(yellow.bold);
  const testing_tmux::ShownCell green = session->cell(5, 10);  // dark green, blinking
  EXPECT_EQ(green.fg, 2);
  EXPECT_FALSE(green.bold);
  EXPECT_TRUE(green.blink);
  expect_key(*session, "Enter", "13");
  EXPECT_FALSE(session->cell(20, 1).bold);  // grey
}

// The keys of the terminal's own description: on the Linux console F1 to F5 send ESC [ [ A to
// E, which the common forms would read as a sequence and a letter typed into a field.
TEST_F(TerminalTest, KeysAreReadAsTheTerminalsDescriptionGivesThem) {
  SessionOptions options;
  options.term = "linux";
  auto session = start_probe(options);
  ASSERT_TRUE(session->wait_for_text("READY", patience_seconds)) << session->screen_text();
  const std::pair<const char*, const char*> keys[] = {
      {"\x1b[[A", "0 59"}, {"\x1b[[E", "0 63"}, {"\x1b[1~", "0 71"}, {"\x1b[A", "0 72"}};
  for (const auto& [bytes, shown] : keys) {
    session->send_text("~");
    ASSERT_TRUE(wait_for_row(*session, 20, "KEY 126")) << session->screen_text();
    session->send_text(bytes);
    EXPECT_TRUE(wait_for_row(*session, 20, std::string("KEY ") + shown)) << bytes + 1 << "\n"
                                                                         << session->screen_text();
  }
}

struct CharacterCase {
  const char* locale;
  const char* typed;  // sent to the terminal in that locale's characters
  const char* key_bytes;
  const char* row_18;
};

// The PC's characters beyond ASCII are drawn as their Unicode characters on a UTF-8 terminal,
// and a letter typed there arrives as the PC's byte for it; elsewhere, as ever, such a cell
// shows "?" and such a key is none that a prompt lists.
TEST_F(TerminalTest, ThePcsCharactersAreShownAndTypedInTheUsersLocale) {
  const CharacterCase cases[] = {
      {"C.UTF-8", "\u00e9", "130", "Jos\u00e9 \u250c\u2500\u2510 \u00bd \u00df"},
      {"C", "\xe9", "0 233", "Jos? ??? ? ?"},
  };
  for (const CharacterCase& c : cases) {
    SessionOptions options;
    options.env["LC_ALL"] = c.locale;
    auto session = start_probe(options);
    ASSERT_TRUE(session->wait_for_text("READY", patience_seconds)) << session->screen_text();
    session->send_text("u");
    EXPECT_TRUE(wait_for_row(*session, 18, c.row_18)) << c.locale << "\n" << session->screen_text();
    session->send_text("~");
    ASSERT_TRUE(wait_for_row(*session, 20, "KEY 126")) << session->screen_text();
    session->send_text(c.typed);
    EXPECT_TRUE(wait_for_row(*session, 20, std::string("KEY ") + c.key_bytes))
        << c.locale << "\n"
        << session->screen_text();
    EXPECT_EQ(session->row(3, 200).substr(4, 13), "YELLOW ON RED") << "the row still in place";
  }
}

TEST_F(TerminalTest, TheScreenHasEveryRowOfThePane) {
  SessionOptions options;
  options.rows = 30;
  auto session = start_probe(options);
  ASSERT_TRUE(session->wait_for_text("READY", patience_seconds));
  const auto rows = session->screen();
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[29], "");                    // below the screen, in the black border
  EXPECT_EQ(rows[26].substr(0, 5), "READY");  // row 25 of the screen, 2 rows down
}

TEST_F(TerminalTest, TheCursorStandsAtThePrintPosition) {
  auto session = start_probe();
  ASSERT_TRUE(session->wait_for_text("READY", patience_seconds));
  expect_key(*session, "a", "97");
  // After "KEY 97" and ten spaces on row 20; the cursor moves after the text is drawn.
  EXPECT_TRUE(eventually([&] { return session->cursor_col() == 17; }));
  EXPECT_EQ(session->cursor_row(), 20);
  EXPECT_TRUE(session->cursor_visible());
}

TEST_F(TerminalTest, TheCursorIsHiddenAndShownAgain) {
  auto session = start_probe();
  ASSERT_TRUE(session->wait_for_text("READY", patience_seconds));
  expect_key(*session, "h", "104");
  EXPECT_TRUE(eventually([&] { return !session->cursor_visible(); }));
  expect_key(*session, "v", "118");
  EXPECT_TRUE(eventually([&] { return session->cursor_visible(); }));
  EXPECT_EQ(session->cursor_row(), 20);
}

struct EndingCase {
  const char* what;
  const char* keys;  // typed to make the probe end, or ""
  int signal;        // sent to the probe instead, or 0
  int status;
  const char* message;  // shown after the end on the shell's screen, or ""
  friend void PrintTo(const EndingCase& ending, std::ostream* out) { *out << ending.what; }
};

class TerminalEndingTest : public TerminalTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(TerminalEndingTest, RestoresTheTerminal) {
  const EndingCase& ending = GetParam();
  auto session = start_probe();
  ASSERT_TRUE(session->wait_for_text("READY", patience_seconds));
  if (*ending.keys != '\0')
    session->send_text(ending.keys);
  if (ending.signal != 0)
    session->send_signal(ending.signal);
  ASSERT_TRUE(session->wait_for_exit(patience_seconds)) << session->screen_text();
  EXPECT_EQ(session->exit_status(), ending.status);
  expect_terminal_restored(*session);
  // The probe's screen is gone with the alternate screen.
  EXPECT_TRUE(eventually([&] { return session->screen_text().find("READY") == std::string::npos; }))
      << session->screen_text();
  if (*ending.message != '\0') {
    ASSERT_TRUE(session->wait_for_text(ending.message, patience_seconds)) << session->screen_text();
    const std::string shown = session->screen_text();
    // One line, and nothing of it drawn in full-screen style around it.
    EXPECT_EQ(shown.find(ending.message, shown.find(ending.message) + 1), std::string::npos)
        << shown;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TerminalEndingTest,
    ::testing::Values(EndingCase{"normal end", "q", 0, 0, ""},
                      EndingCase{"normal end with the cursor hidden", "hq", 0, 0, ""},
                      EndingCase{"failed open", "f", 0, 1, "open no-such-file.txt: "},
                      EndingCase{"missing program", "x", 0, 1, "no-such-program-here"},
                      EndingCase{"output file that cannot be closed at a normal end", "wq", 0, 1,
                                 "write too-big.txt: File too large"},
                      EndingCase{"SIGTERM", "", SIGTERM, 128 + SIGTERM, ""},
                      EndingCase{"SIGHUP", "", SIGHUP, 128 + SIGHUP, ""},
                      EndingCase{"segmentation fault", "!", 0, 128 + SIGSEGV, ""},
                      EndingCase{"abort", "@", 0, 128 + SIGABRT, ""},
                      EndingCase{"SIGFPE", "#", 0, 128 + SIGFPE, ""},
                      EndingCase{"SIGBUS", "$", 0, 128 + SIGBUS, ""},
                      EndingCase{"SIGILL", "%", 0, 128 + SIGILL, ""}),
    [](const auto& test_case) {
      std::string name = test_case.param.what;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// Where no alternate screen takes the picture away (TERM=linux; GNU screen as it comes), the
// picture goes all the same, as it does where there is one: the screen is cleared and the shell
// goes on at the start of a clean line, whichever way the program ended.
class CleanLineTest : public TerminalTest {
 protected:
  struct WayOut {
    const char* what;
    const char* tmux_keys;
    int status;
  };
  static constexpr WayOut ways_out[] = {{"the end", "q", 0},
                                        {"Ctrl-C", "C-c", 130},
                                        {"a failure", "f", 1},
                                        {"a crash", "@", 128 + SIGABRT}};

  // The program, then the shell's own line; Ctrl-C ends only the program.
  static std::string then_status(const std::string& program) {
    return "trap : INT; " + program + "; echo \"STATUS $?\"";
  }
  static std::string probe_then_status() { return then_status(probe); }

  // Nothing of the picture is left: the shell's line, and above it the failure's message.
  static void expect_only_the_shell(TmuxSession& session, int status,
                                    const std::string& message = "") {
    const std::string status_line = "STATUS " + std::to_string(status);
    ASSERT_TRUE(session.wait_for_text(status_line, patience_seconds)) << session.screen_text();
    std::vector<std::string> shown;
    for (std::string row : session.screen()) {
      row.erase(row.find_last_not_of(' ') + 1);
      if (!row.empty())
        shown.push_back(row);
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), status_line) << session.screen_text();
    EXPECT_EQ(shown.size(), message.empty() ? 1u : 2u) << "the picture is gone\n"
                                                       << session.screen_text();
    if (!message.empty() && shown.size() == 2) {
      EXPECT_EQ(shown.front().rfind(message, 0), 0u) << session.screen_text();
    }
  }

  static void expect_clean_line_after(TmuxSession& session, const WayOut& way) {
    ASSERT_TRUE(session.wait_for_text("READY", patience_seconds)) << session.screen_text();
    session.send_keys(way.tmux_keys);
    // A failure says why above the shell's line; after a crash the shell says what ended it.
    const std::string message = way.status == 1 ? "colour_probe: open no-such-file.txt: "
                                : way.status == 128 + SIGABRT ? "Aborted"
                                                              : "";
    expect_only_the_shell(session, way.status, message);
  }
};

TEST_F(CleanLineTest, OnATerminalWithoutAnAlternateScreen) {
  for (const WayOut& way : ways_out) {
    SCOPED_TRACE(way.what);
    SessionOptions options;
    options.term = "linux";
    options.working_directory = ::testing::TempDir();
    TmuxSession session({"/bin/sh", "-c", probe_then_status()}, options);
    expect_clean_line_after(session, way);
  }
}

// Every program of the table keeps the rule: its first screen, then Ctrl-C, leaves only the shell.
TEST_F(CleanLineTest, EveryProgramLeavesNoPictureBehind) {
  const std::vector<testing_support::ProgramEntry> programs =
      testing_support::programs_of_section("games");
  ASSERT_FALSE(programs.empty()) << "the table of programs is not read";
  for (const testing_support::ProgramEntry& entry : programs) {
    SCOPED_TRACE(entry.program);
    SessionOptions options;
    options.term = "linux";
    options.working_directory = RUN_DIR;
    TmuxSession session({"/bin/sh", "-c", then_status("./" + entry.program)}, options);
    ASSERT_TRUE(testing_tmux::wait_until([&] {
      return session.cursor_row() > 0 &&
             session.screen_text().find_first_not_of(" \n") != std::string::npos;
    })) << session.screen_text();
    sleep(1);  // the first screen drawn whole
    session.send_keys("C-c");
    expect_only_the_shell(session, 130);
  }
}

TEST_F(CleanLineTest, InGnuScreen) {
  if (std::system("command -v screen >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "GNU screen is not installed";
  const testing_support::WorkFolder folder("clean-line-screen");
  const std::string sockets = (folder.path() / "sockets").string();
  ASSERT_EQ(::mkdir(sockets.c_str(), 0700), 0);
  const std::string settings = (folder.path() / "screenrc").string();
  // Without autodetach, a screen whose terminal goes away ends with its windows, as it ends at
  // the test's end, rather than staying detached.
  std::ofstream(settings) << "startup_message off\nautodetach off\n";
  for (const WayOut& way : ways_out) {
    SCOPED_TRACE(way.what);
    SessionOptions options;
    options.rows = 26;  // screen's own window is the probe's 25 rows and its message line
    options.working_directory = ::testing::TempDir();
    options.env["SCREENDIR"] = sockets;
    // screen ends with its last program and clears its window: the shell stays a while.
    TmuxSession session(
        {"screen", "-c", settings, "/bin/sh", "-c", probe_then_status() + "; sleep 600"}, options);
    expect_clean_line_after(session, way);
  }
}

// A folder on PATH holding a file of that name that the system cannot run.
std::filesystem::path folder_with_broken(const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path program = folder / name;
  std::ofstream(program) << "neither a binary nor a script\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  return folder;
}

TEST_F(TerminalTest, AStartedProgramBeginsWithTheScreenAsLeftAndGetsTheValues) {
  // The program's own folder comes before PATH.
  const std::filesystem::path decoy = folder_with_broken("colour_probe");
  SessionOptions options;
  options.env["PATH"] = decoy.string() + ":/usr/bin:/bin";
  auto session = start_probe(options);
  ASSERT_TRUE(session->wait_for_text("READY", patience_seconds));
  session->start_recording_output();
  session->send_text("s");
  ASSERT_TRUE(session->wait_for_text("SECOND", patience_seconds)) << session->screen_text();
  EXPECT_EQ(session->row(22, 200).substr(0, 30), "SECOND \"second\"  2.5 \"third\"  ");
  // The first program's screen is still there, colours and all.
  EXPECT_EQ(session->row(1, 200).substr(0, 12), "COLOUR PROBE");
  EXPECT_EQ(session->row(3, 200).substr(4, 13), "YELLOW ON RED");
  EXPECT_EQ(session->row(20, 200).substr(0, 7), "KEY 115");
  EXPECT_EQ(session->row(25, 200).substr(0, 5), "READY");
  EXPECT_EQ(session->cell(3, 5).bg, 1);

  // Nothing between the two programs cleared the screen or left the alternate screen.
  // The recording is written by a process of its own, a little later.
  EXPECT_TRUE(
      eventually([&] { return session->recorded_output().find("SECOND") != std::string::npos; }));
  const std::string output = session->recorded_output();
  for (const std::string clearing : {"\x1b[2J", "\x1b[J", "\x1b[0J", "\x1b[?1049l", "\x1b[?47l"}) {
    EXPECT_EQ(output.find(clearing), std::string::npos) << "found " << clearing.substr(1);
  }

  expect_key(*session, "Enter", "13");
  session->send_keys("C-c");
  ASSERT_TRUE(session->wait_for_exit(patience_seconds));
  EXPECT_EQ(session->exit_status(), 130);
  expect_terminal_restored(*session);
  std::filesystem::remove_all(decoy);
}

std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of its own laid out as an installed tree: a copy of the probe in a folder of
// programs, and the folder of outside programs where the installed tree has it.
class ProbeFolder {
 public:
  ProbeFolder() {
    std::string pattern = ::testing::TempDir() + "probe-folder-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
      std::abort();
    path_ = pattern;
    programs_ = path_ / "games";
    helpers_ = console::installed_helper_folder_for(programs_.string());
    // The whole tree stays inside the folder, which is removed at the end.
    if (!helpers_.string().starts_with(path_.string() + "/"))
      std::abort();
    std::filesystem::create_directories(programs_);
    std::filesystem::create_directories(helpers_);
    std::filesystem::copy_file(probe, programs_ / "colour_probe");
  }
  ~ProbeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ProbeFolder(const ProbeFolder&) = delete;
  ProbeFolder& operator=(const ProbeFolder&) = delete;

  std::string probe_path() const { return (programs_ / "colour_probe").string(); }
  // The probe's own folder, and the folder of the outside programs it starts.
  const std::filesystem::path& programs() const { return programs_; }
  const std::filesystem::path& helpers() const { return helpers_; }
  // A shell script of that name in the folder given.
  static void add_script(const std::filesystem::path& folder, const std::string& name,
                         const std::string& body) {
    const std::filesystem::path script = folder / name;
    std::ofstream(script) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path programs_;
  std::filesystem::path helpers_;
};

TEST_F(TerminalTest, AProgramBesideUsThatCannotRunIsAFailureWithTheSystemsReason) {
  const ProbeFolder folder;
  std::ofstream(folder.programs() / "not-a-program") << "neither a binary nor a script\n";
  std::filesystem::permissions(folder.programs() / "not-a-program",
                               std::filesystem::perms::owner_all);
  SessionOptions options;
  options.working_directory = ::testing::TempDir();
  TmuxSession session({folder.probe_path()}, options);
  ASSERT_TRUE(session.wait_for_text("READY", patience_seconds));
  session.send_text("e");
  ASSERT_TRUE(session.wait_for_exit(patience_seconds)) << session.screen_text();
  EXPECT_EQ(session.exit_status(), 1);
  expect_terminal_restored(session);
  EXPECT_TRUE(session.wait_for_text("start not-a-program: Exec format error", patience_seconds))
      << session.screen_text();
}

// Only the folder of the running program is looked in: a program on PATH is never started.
TEST_F(TerminalTest, AProgramOnlyOnPathIsNotFound) {
  const std::filesystem::path folder = folder_with_broken("not-a-program");
  SessionOptions options;
  options.env["PATH"] = folder.string() + ":/usr/bin:/bin";
  auto session = start_probe(options);
  ASSERT_TRUE(session->wait_for_text("READY", patience_seconds));
  session->send_text("e");
  ASSERT_TRUE(session->wait_for_exit(patience_seconds)) << session->screen_text();
  EXPECT_EQ(session->exit_status(), 1);
  EXPECT_TRUE(session->wait_for_text("start not-a-program: no such program", patience_seconds))
      << session->screen_text();
  std::filesystem::remove_all(folder);
}

// What an outside program saw of the terminal, written where the test can read it: its modes,
// and a line on the screen once it has looked.
const std::string report_terminal =
    "stty -a > \"$(dirname \"$0\")/modes-seen\"\n"
    "echo OUTSIDE PROGRAM $(basename \"$0\") RUNNING\n"
    "read answer\n"
    "echo \"$answer\" > \"$(dirname \"$0\")/answer\"\n";

struct OutsideCase {
  const char* program;
  const char* key;
  friend void PrintTo(const OutsideCase& outside, std::ostream* out) { *out << outside.program; }
};

class OutsideProgramTest : public TerminalTest,
                           public ::testing::WithParamInterface<OutsideCase> {};

// Like the shell after us: the normal screen, the cursor shown, the shell's own modes (so that
// it reads a line with echo), and the values handed on in its environment.
TEST_P(OutsideProgramTest, InTheInstalledFolderFindsTheTerminalAsTheShellHadIt) {
  const OutsideCase& outside = GetParam();
  const ProbeFolder folder;
  ProbeFolder::add_script(folder.helpers(), outside.program, report_terminal);
  SessionOptions options;
  options.working_directory = ::testing::TempDir();
  TmuxSession session({folder.probe_path()}, options);
  ASSERT_TRUE(session.wait_for_text("READY", patience_seconds));
  session.send_text("h");  // the cursor hidden, as the game and the survey keep it
  session.send_text(outside.key);
  ASSERT_TRUE(session.wait_for_text(std::string("OUTSIDE PROGRAM ") + outside.program + " RUNNING",
                                    patience_seconds))
      << session.screen_text();
  EXPECT_FALSE(session.alternate_screen());
  EXPECT_TRUE(eventually([&] { return session.cursor_visible(); }));
  EXPECT_EQ(session.screen_text().find("READY"), std::string::npos) << session.screen_text();
  EXPECT_EQ(modes_of(file_text(folder.helpers() / "modes-seen")),
            modes_of(session.tty_settings_before()));
  session.send_text("typed back");
  session.send_keys("Enter");
  ASSERT_TRUE(session.wait_for_exit(patience_seconds)) << session.screen_text();
  EXPECT_EQ(session.exit_status(), 0);
  EXPECT_EQ(file_text(folder.helpers() / "answer"), "typed back\n");
  EXPECT_NE(session.screen_text().find("typed back"), std::string::npos) << "echoed as typed";
}

// One of that name beside the program (the folder every game shares, where another package may
// have put a program of that name) or only on PATH is never started: without one in the
// installed folder, leaving is the end.
TEST_P(OutsideProgramTest, BesideUsOrOnPathIsNeverStarted) {
  const OutsideCase& outside = GetParam();
  const ProbeFolder folder;
  const ProbeFolder elsewhere;
  ProbeFolder::add_script(folder.programs(), outside.program, report_terminal);
  ProbeFolder::add_script(elsewhere.programs(), outside.program, report_terminal);
  SessionOptions options;
  options.working_directory = ::testing::TempDir();
  options.env["PATH"] = elsewhere.programs().string() + ":/usr/bin:/bin";
  TmuxSession session({folder.probe_path()}, options);
  ASSERT_TRUE(session.wait_for_text("READY", patience_seconds));
  session.send_text(outside.key);
  ASSERT_TRUE(session.wait_for_exit(patience_seconds)) << session.screen_text();
  EXPECT_EQ(session.exit_status(), 0);
  expect_terminal_restored(session);
  EXPECT_EQ(session.screen_text().find("OUTSIDE PROGRAM"), std::string::npos)
      << session.screen_text();
  EXPECT_FALSE(std::filesystem::exists(folder.programs() / "modes-seen"));
  EXPECT_FALSE(std::filesystem::exists(elsewhere.programs() / "modes-seen"));
}

INSTANTIATE_TEST_SUITE_P(Programs, OutsideProgramTest,
                         ::testing::Values(OutsideCase{"return", "r"}, OutsideCase{"preview", "p"}),
                         [](const auto& test_case) {
                           return std::string(test_case.param.program);
                         });

struct RefusedTerminalCase {
  const char* term;
  const char* message;
};

// Refused at once with one line and status 1, the terminal untouched.
TEST_F(TerminalTest, ATerminalThatCannotShowTheScreenIsRefused) {
  const RefusedTerminalCase cases[] = {
      {"dumb",
       "colour_probe: terminal type dumb cannot show the screen: it has no cursor addressing"},
      {"no-such-terminal-type", "colour_probe: unknown terminal type no-such-terminal-type"},
  };
  for (const RefusedTerminalCase& refused : cases) {
    SessionOptions options;
    options.term = refused.term;
    options.columns = 100;  // the line on one row, under the probe's long name
    auto session = start_probe(options);
    ASSERT_TRUE(session->wait_for_exit(patience_seconds)) << refused.term;
    EXPECT_EQ(session->exit_status(), 1) << refused.term;
    ASSERT_TRUE(session->wait_for_text(refused.message, patience_seconds))
        << session->screen_text();
    std::string shown = session->screen_text();
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == ' ')) shown.pop_back();
    EXPECT_EQ(shown, refused.message) << "nothing else drawn";
    expect_terminal_restored(*session);
  }
}

// Job control needs a shell; the probe is started from one as a user would.
TEST_F(TerminalTest, CtrlZGivesTheShellASaneTerminalAndFgDrawsTheScreenAgain) {
  SessionOptions options;
  options.env["PS1"] = "shell> ";
  options.working_directory = ::testing::TempDir();
  TmuxSession session({"bash", "--norc", "--noprofile", "-i"}, options);
  ASSERT_TRUE(session.wait_for_text("shell>", patience_seconds));
  session.send_text(probe);
  session.send_keys("Enter");
  ASSERT_TRUE(session.wait_for_text("READY", patience_seconds)) << session.screen_text();
  EXPECT_TRUE(session.alternate_screen());

  session.send_keys("C-z");
  ASSERT_TRUE(session.wait_for_text("Stopped", patience_seconds)) << session.screen_text();
  EXPECT_FALSE(session.alternate_screen());
  EXPECT_TRUE(session.cursor_visible());
  session.send_text("stty -a | grep -o -e ' -icanon' -e ' icanon' | tr -d ' ' | sed s/^/mode:/");
  session.send_keys("Enter");
  ASSERT_TRUE(session.wait_for_text("mode:icanon", patience_seconds)) << session.screen_text();

  session.send_text("fg");
  session.send_keys("Enter");
  ASSERT_TRUE(session.wait_for_text("YELLOW ON RED", patience_seconds)) << session.screen_text();
  EXPECT_TRUE(session.alternate_screen());
  EXPECT_EQ(session.row(1, 200).substr(0, 12), "COLOUR PROBE");
  expect_key(session, "Enter", "13");

  session.send_keys("C-c");
  // The shell's line is typed only once the probe is gone, or the probe could read it as keys.
  ASSERT_TRUE(eventually([&] { return !session.alternate_screen(); })) << session.screen_text();
  session.send_text("echo status $? done-$((6 * 7))");
  session.send_keys("Enter");
  ASSERT_TRUE(session.wait_for_text("status 130 done-42", patience_seconds))
      << session.screen_text();
  EXPECT_FALSE(session.alternate_screen());
}

TEST_F(TerminalTest, ALargerWindowShowsTheScreenCentredInTheBorderColour) {
  SessionOptions options;
  options.columns = 100;
  options.rows = 31;
  options.erase = testing_tmux::Erase::every_cell_written;  // every margin cell in the capture
  auto session = start_probe(options, {"40"});
  ASSERT_TRUE(session->wait_for_text("READY", patience_seconds));
  // 40 columns in 100: 30 columns of margin on the left; 25 rows in 31: 3 rows above.
  EXPECT_EQ(session->row(4, 200).substr(30, 12), "COLOUR PROBE");
  EXPECT_EQ(session->row(28, 200).substr(30, 5), "READY");
  // The red border on every side, to the window's last row and column.
  const std::pair<int, int> border_cells[] = {{1, 1},   {4, 1},  {10, 30},  {28, 15}, {10, 71},
                                              {4, 100}, {31, 1}, {31, 100}, {30, 50}, {2, 50}};
  for (const auto& [row, col] : border_cells) {
    EXPECT_EQ(session->cell(row, col).bg, 1) << "row " << row << ", column " << col;
  }
  EXPECT_EQ(session->cell(10, 31).bg, 0);  // the screen's own black
  EXPECT_EQ(session->cell(28, 70).bg, 0);

  // Grown again: drawn anew in the middle of the new size.
  session->resize(80, 25);
  ASSERT_TRUE(wait_for_row(*session, 1, std::string(20, ' ') + "COLOUR PROBE"))
      << session->screen_text();
  expect_key(*session, "Enter", "13", 20);
}

TEST_F(TerminalTest, ASmallWindowShowsANoticeUntilItIsLargeEnough) {
  SessionOptions options;
  options.columns = 60;
  options.rows = 20;
  auto session = start_probe(options);
  ASSERT_TRUE(session->wait_for_text("make it wider", patience_seconds)) << session->screen_text();
  EXPECT_EQ(session->screen_text().find("COLOUR PROBE"), std::string::npos);
  // A key typed while the notice hides the screen answers nothing the user has seen: it is
  // dropped. The program reads it at once; the pause only lets a loaded machine catch up.
  session->start_recording_output();
  session->send_keys("Enter");
  sleep(1);
  session->resize(80, 25);
  ASSERT_TRUE(session->wait_for_text("COLOUR PROBE", patience_seconds)) << session->screen_text();
  EXPECT_EQ(session->screen_text().find("make it wider"), std::string::npos);
  EXPECT_EQ(session->row(3, 200).substr(4, 13), "YELLOW ON RED");
  // Keys typed once the screen shows are read as ever.
  session->send_text("~");
  ASSERT_TRUE(session->wait_for_text("KEY 126", patience_seconds)) << session->screen_text();
  EXPECT_EQ(session->recorded_output().find("KEY 13"), std::string::npos)
      << "the Enter typed under the notice was taken";
}

// The time the notice hid the screen is told to the program: at least the time the window stayed
// small, and no more than the time from the shrink to the screen seen again.
TEST_F(TerminalTest, TheTimeTheNoticeShowedCountsAsHidden) {
  auto session = start_probe(SessionOptions{});
  ASSERT_TRUE(session->wait_for_text("COLOUR PROBE", patience_seconds)) << session->screen_text();
  session->send_text("t");
  ASSERT_TRUE(session->wait_for_text("HIDDEN 0 MS", patience_seconds)) << session->screen_text();

  const auto shrunk = std::chrono::steady_clock::now();
  session->resize(60, 20);
  ASSERT_TRUE(session->wait_for_text("make it wider", patience_seconds)) << session->screen_text();
  usleep(1500 * 1000);
  session->resize(80, 25);
  ASSERT_TRUE(session->wait_for_text("COLOUR PROBE", patience_seconds)) << session->screen_text();
  const auto seen_again = std::chrono::steady_clock::now();
  session->send_text("t");
  ASSERT_TRUE(session->wait_for_text("HIDDEN 1", patience_seconds) ||
              session->wait_for_text("HIDDEN 2", patience_seconds))
      << session->screen_text();
  const std::string row = session->row(22, 200);
  const long hidden = std::stol(row.substr(row.find("HIDDEN ") + 7));
  const auto milliseconds = [](auto span) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
  };
  EXPECT_GE(hidden, 1500) << row;
  EXPECT_LE(hidden, milliseconds(seen_again - shrunk)) << row;
}

// tmux takes no request to resize its window: none is sent to it, nor to any terminal not known
// to take it.
TEST_F(TerminalTest, TheSizeRequestIsSentOnlyWhereItIsTaken) {
  auto session = start_probe();
  ASSERT_TRUE(session->wait_for_text("COLOUR PROBE", patience_seconds)) << session->screen_text();
  session->start_recording_output();
  session->resize(60, 20);
  ASSERT_TRUE(session->wait_for_text("make it wider", patience_seconds)) << session->screen_text();
  session->resize(80, 25);
  ASSERT_TRUE(session->wait_for_text("COLOUR PROBE", patience_seconds)) << session->screen_text();
  EXPECT_EQ(session->recorded_output().find("\x1b[8;"), std::string::npos);
}

// One row short of the 20 the view needs (and, at 25 columns, narrower than the screen too):
// the notice, in words, broken between words at the window's width.
TEST_F(TerminalTest, TheNoticeFitsTheWindowBrokenBetweenWords) {
  const struct {
    int columns;
    std::vector<std::string> rows;
  } cases[] = {
      {40,
       {"This window has 19 rows; the program    ", "needs 20. Please make it taller.        ",
        std::string(40, ' ')}},
      {25,
       {"This window has 25       ", "columns and 19 rows; the ", "program needs 40 columns ",
        "and 20 rows. Please make ", "it wider and taller.     ", std::string(25, ' ')}},
  };
  for (const auto& c : cases) {
    SessionOptions options;
    options.columns = c.columns;
    options.rows = 19;
    auto session = start_probe(options, {"40"});
    ASSERT_TRUE(session->wait_for_text("taller.", patience_seconds)) << session->screen_text();
    for (std::size_t row = 0; row < c.rows.size(); ++row) {
      EXPECT_EQ(session->row(static_cast<int>(row) + 1, c.columns), c.rows[row])
          << c.columns << " columns\n"
          << session->screen_text();
    }
  }
}

}  // namespace
