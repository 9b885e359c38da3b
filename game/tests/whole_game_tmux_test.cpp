// Two whole games in one run of the built program on a real terminal (tmux): a fixed replay
// seed, the initials typed, both score pages viewed, the reset refused and then accepted, and
// the game quit; the score file on disk is checked, and a second run with the same seed and
// keys must show the same screens and leave the same file. Everything sent to the terminal is
// recorded, so that the screens drawn without a key wait are found in it too.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/scripted/scripted_console.h"
#include "console/testing/plain_user.h"
#include "console/testing/screen_text.h"
#include "console/testing/tmux_session.h"
#include "game/holds.h"
#include "game/score_file.h"
#include "game/score_tables.h"
#include "game/state.h"
#include "game/tests/ending_test_support.h"

namespace game {
namespace {

using ending_tests::crlf_lines;
using ending_tests::read_file;
using ending_tests::ScratchFolder;
using testing_support::shows;
using testing_tmux::TmuxSession;

constexpr const char* replay_seed = "7";
// Generous: a step waits this long for its screen before the test gives up, however slow a
// loaded machine or a sanitizer build is. A healthy run takes a fraction of a second per step.
constexpr double step_timeout_seconds = 60;
// A screen counts as drawn once this many reads in a row agree, so that a frame still on its
// way through the terminal is never taken.
constexpr int agreeing_reads = 3;

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    return "";
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

using Rows = std::vector<std::string>;

// Row n (from 1) of a screen as read, empty past the rows tmux gave.
std::string row_of(const Rows& rows, int n) {
  return n >= 1 && n <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(n - 1)] : "";
}

// Whether the text stands on the screen, also when it runs on from one row to the next, as a
// long line does at the end of a 40-column row.
bool shows_across_rows(const Rows& rows, const std::string& text) {
  std::string all;
  for (const std::string& row : rows) {
    all += (row + std::string(40, ' ')).substr(0, std::max<std::size_t>(row.size(), 40));
  }
  return all.find(text) != std::string::npos;
}

// Whether the text stands on the screen, however its lines were cut: at a space by the game's
// wrapping or at the last column by the terminal's (spaces are not compared).
bool shows_wrapped(const Rows& rows, const std::string& text) {
  const auto without_spaces = [](std::string all) {
    all.erase(std::remove(all.begin(), all.end(), ' '), all.end());
    return all;
  };
  std::string all;
  for (const std::string& row : rows) {
    all += row;
  }
  return without_spaces(all).find(without_spaces(text)) != std::string::npos;
}

std::string joined(const Rows& rows) {
  std::string text;
  for (const std::string& row : rows) {
    text += row + "\n";
  }
  return text;
}

// The printable text of terminal output: escape sequences and control bytes left out, so that
// what ncurses wrote in one go reads as the text it is.
std::string printable_text(const std::string& output) {
  std::string text;
  for (std::size_t i = 0; i < output.size(); ++i) {
    const char c = output[i];
    if (c == '\x1b' && i + 1 < output.size()) {
      const char kind = output[++i];
      if (kind == '[') {  // parameters, then a final byte from @ to ~
        while (i + 1 < output.size() && (output[i + 1] < '@' || output[i + 1] > '~')) {
          ++i;
        }
        ++i;
      } else if (kind == ']') {  // to BEL or ST
        while (i + 1 < output.size() && output[i + 1] != '\x07' && output[i + 1] != '\x1b') {
          ++i;
        }
        ++i;
      } else if (kind == '(' || kind == ')') {
        ++i;  // a character set
      }
      continue;
    }
    if (static_cast<unsigned char>(c) >= ' ' && c != '\x7f') {
      text += c;
    }
  }
  return text;
}

// The screens drawn with no key wait, each found in the output sent while it was up.
struct HeldScreensSeen {
  bool chosen_digit = false;
  bool casting_call = false;
  // From the chosen digit's key to the first sight of the casting question: no sooner than the
  // digit's hold and the casting call's hold after it. A busy machine only makes it longer.
  double choice_to_question_seconds = 0;
  bool last_cast_line = false;
};

// Everything the run showed at the moments it waited for a key, and the score file after
// the second game and at the end.
struct Transcript {
  std::vector<std::string> screens;
  std::vector<HeldScreensSeen> held;  // per game
  std::string file_after_games;
  std::string file_at_end;
  std::vector<std::string> titles;  // the film of each game
  std::vector<bool> initials_asked;
  std::string output;  // the printable text of everything sent to the terminal
};

// Plays through the terminal: every step sends keys, then waits for the screen the game draws
// in answer, judged on what tmux shows, never on how long it took.
class Player {
 public:
  Player(TmuxSession& session, Transcript& transcript)
      : session_(session), transcript_(transcript) {}

  // Waits until the screen passes the test and stays the same over several reads, then keeps
  // it (the very rows the test judged) in the transcript.
  bool wait_until(const std::function<bool(const Rows&)>& test, const std::string& what) {
    Rows rows;
    int agreeing = 0;
    const bool seen = testing_tmux::wait_until(
        [&] {
          Rows now = session_.screen();
          agreeing = now == rows ? agreeing + 1 : 1;
          rows = std::move(now);
          return agreeing >= agreeing_reads && test(rows);
        },
        step_timeout_seconds);
    if (seen) {
      screen_ = rows;
      transcript_.screens.push_back(joined(rows));
      return true;
    }
    std::string earlier;
    for (std::size_t i = transcript_.screens.size() > 3 ? transcript_.screens.size() - 3 : 0;
         i < transcript_.screens.size(); ++i) {
      earlier += transcript_.screens[i] + "----\n";
    }
    ADD_FAILURE() << "never saw " << what << "; the program: " << session_.program_state()
                  << "; the screen:\n"
                  << joined(rows) << "screens before it:\n"
                  << earlier;
    return false;
  }

  bool wait_for(const std::string& text) {
    return wait_until([&](const Rows& rows) { return testing_support::shows(rows, text); }, text);
  }

  // What the screen last waited for showed.
  bool shows(const std::string& text) const { return testing_support::shows(screen_, text); }
  std::string row(int number) const { return row_of(screen_, number); }

  void key(const std::string& text) { session_.send_text(text); }
  // The output sent to the terminal so far, for finding what was drawn after a given moment.
  std::string output() const { return session_.recorded_output(); }
  TmuxSession& session() { return session_; }
  void named_key(const std::string& tmux_name) { session_.send_keys(tmux_name); }
  void enter(const std::string& text) {
    session_.send_text(text);
    session_.send_keys("Enter");
  }

 private:
  TmuxSession& session_;
  Transcript& transcript_;
  Rows screen_;
};

// The names in the actor file: a candidate who is one of them is a man.
std::set<std::string> actor_names(const std::filesystem::path& folder) {
  const std::string records = read_file(folder / "ACTOR.DAT");
  std::set<std::string> names;
  for (std::size_t at = 0; at + 29 <= records.size(); at += 29) {
    const std::string field = records.substr(at, 21);
    names.insert(field.substr(0, field.find("   ")));
  }
  return names;
}

// The sex each role of built-in script t asks for (1, 9 or 5 for either).
std::vector<int> role_sexes(const std::filesystem::path& folder, int t) {
  std::string numbers = read_file(folder / "moviesst.dat");
  for (char& c : numbers) {
    if (c == '\r' || c == '\n') {
      c = ',';
    }
  }
  std::vector<int> values;
  std::stringstream items(numbers);
  for (std::string item; std::getline(items, item, ',');) {
    if (!trimmed(item).empty()) {
      values.push_back(std::stoi(item));
    }
  }
  std::vector<int> sexes;
  for (int role = 0; role < 3; ++role) {
    sexes.push_back(values.at(static_cast<std::size_t>((t - 1) * 24 + role * 8)));
  }
  return sexes;
}

int script_number(const std::string& title) {
  for (int t = 1; t <= script_count; ++t) {
    if (title == built_in_scripts[t].title) {
      return t;
    }
  }
  return 0;
}

// One game from the script offers to the end menu (or to another last screen). The first offer
// is taken, each role goes to the first free candidate of the sex it asks for, the budget is
// $5,000,000 (every script's minimum or more), and the initials are typed if the film enters a
// table.
bool play_one_game(Player& player, const std::filesystem::path& folder, Transcript& transcript,
                   const std::function<void(Player&)>& type_initials,
                   const std::string& last_screen = "P)LAY AGAIN") {
  if (!player.wait_for("Which do you want to produce(1 - 3)?")) {
    return false;
  }
  const std::string band = player.row(2);
  const std::string title = trimmed(band.substr(band.find(')') + 1));
  transcript.titles.push_back(title);
  const int t = script_number(title);
  EXPECT_NE(t, 0) << band;
  if (t == 0) {
    return false;
  }
  HeldScreensSeen held;
  const std::size_t before_choice = player.output().size();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point chosen = Clock::now();
  player.key("1");

  // The casting call is up while the performer files are read and for its hold after: it must
  // be seen on the terminal, and the question must not come before the holds are over.
  testing_tmux::wait_until(
      [&] {
        const Rows rows = player.session().screen();
        if (shows(rows, "CASTING CALL") && shows(rows, "PLEASE WAIT")) {
          held.casting_call = true;
        }
        return shows(rows, "Who will you cast as the");
      },
      step_timeout_seconds);
  held.choice_to_question_seconds = std::chrono::duration<double>(Clock::now() - chosen).count();
  if (!player.wait_for("Who will you cast as the")) {
    return false;
  }
  {
    // Between the question and the casting call, the first thing written is the digit. The
    // output is cut at texts of its own, since the recording may lag behind the screen.
    const std::string question = "produce(1 - 3)?";
    const std::string output = player.output();
    const std::size_t header = output.find("CASTING CALL", before_choice);
    const std::size_t asked =
        header == std::string::npos ? std::string::npos : output.rfind(question, header);
    held.chosen_digit =
        asked != std::string::npos &&
        printable_text(output.substr(asked + question.size(), header - asked - question.size()))
                .rfind("1", 0) == 0;
  }
  const std::set<std::string> men = actor_names(folder);
  std::vector<std::string> candidates(13);
  for (int i = 1; i <= 12; ++i) {
    candidates[i] = trimmed((player.row(i + 2) + std::string(40, ' ')).substr(6, 22));
  }
  const std::vector<int> sexes = role_sexes(folder, t);
  std::vector<bool> hired(13, false);
  for (int role = 0; role < 3; ++role) {
    int pick = 0;
    for (int c = 1; c <= 12 && pick == 0; ++c) {
      const bool man = men.count(candidates[c]) != 0;
      const bool fits = sexes[role] == 5 || (sexes[role] == 1) == man;
      if (!hired[c] && fits) {
        pick = c;
      }
    }
    EXPECT_NE(pick, 0) << "no candidate for role " << role + 1;
    hired[pick] = true;
    player.enter(std::to_string(pick));
    if (role == 2) {
      // Role 3's line is sent before the salary total replaces it.
      if (!player.wait_for("production(")) {
        return false;
      }
      const std::string output = player.output();
      const std::size_t total = output.find("Total cost of salaries", before_choice);
      const std::size_t asked = total == std::string::npos
                                    ? std::string::npos
                                    : output.rfind("Who will you cast as the", total);
      held.last_cast_line =
          asked != std::string::npos &&
          printable_text(output.substr(asked, total - asked)).find(candidates[pick]) !=
              std::string::npos;
    }
    const int next_prompt_row = 16 + 3 * (role + 1);
    if (role < 2 &&
        !player.wait_until(
            [&](const Rows& rows) {
              return row_of(rows, next_prompt_row).rfind("Who will you cast as the", 0) == 0;
            },
            "the prompt of role " + std::to_string(role + 2))) {
      return false;
    }
  }

  if (!player.wait_for("production(")) {
    return false;
  }
  player.enter("5000000");
  for (const char* screen :
       {"TOTAL COST = $", "Major Studio Sneak Preview", "HIT ANY KEY TO RELEASE THE MOVIE"}) {
    if (!player.wait_for(screen)) {
      return false;
    }
    player.key(" ");
  }

  for (int week = 1;; ++week) {
    const std::string week_line = "WEEK  " + std::to_string(week);
    if (!player.wait_until(
            [&](const Rows& rows) {
              return trimmed(row_of(rows, 1)) == week_line || shows(rows, "Subtotal = $");
            },
            week_line)) {
      return false;
    }
    if (player.shows("Subtotal = $")) {
      break;
    }
    player.key(" ");
  }
  player.key(" ");

  for (const char* screen :
       {"PRESS A KEY TO ATTEND", "Actress is", "Best Actor is", "Best Picture goes to"}) {
    if (!player.wait_for(screen)) {
      return false;
    }
    player.key(" ");
  }
  if (!player.wait_until(
          [](const Rows& rows) {
            return shows(rows, "will not be re-released.") || shows(rows, "Because of the Oscars");
          },
          "the re-release")) {
    return false;
  }
  if (player.shows("Because of the Oscars")) {
    player.key(" ");
    if (!player.wait_for("The re-release grosses $")) {
      return false;
    }
  }
  player.key(" ");

  if (!player.wait_for("PROFIT & LOSS STATEMENT")) {
    return false;
  }
  player.key(" ");
  if (!player.wait_until(
          [](const Rows& rows) {
            return shows(rows, "ENTER YOUR INITIALS:") || shows(rows, "P)LAY AGAIN");
          },
          "the initials or the end menu")) {
    return false;
  }
  transcript.held.push_back(held);
  const bool asked = player.shows("ENTER YOUR INITIALS:");
  transcript.initials_asked.push_back(asked);
  if (asked) {
    type_initials(player);
  }
  return player.wait_until([&](const Rows& rows) { return shows_across_rows(rows, last_screen); },
                           last_screen);
}

// The tables the file on disk holds, read with the game's own reader.
ScoreBoard score_file_tables() {
  console::ScriptedConsole con;
  ScoreBoard board;
  EXPECT_EQ(con.run([&] { load_score_file(board); }).kind, console::RunOutcome::Kind::returned);
  return board;
}

bool entries_with(const ScoreBoard& board, const std::string& title, const std::string& initials) {
  for (int table = 1; table <= score_table_count; ++table) {
    for (int rank = 1; rank <= score_rank_count; ++rank) {
      const ScoreEntry& entry = board.score_tables[table][rank];
      if (entry.title == title && entry.initials == initials) {
        return true;
      }
    }
  }
  return false;
}

// Between the games the revenues' rank 5 drops to 0 on disk (the game reads the file only at
// the end of a game), so the second film enters a table and its initials are typed whatever
// the data files make of the replay seed. The file still passes its check.
void open_the_revenue_table() {
  console::ScriptedConsole con;
  ScoreBoard board;
  EXPECT_EQ(con.run([&] {
                 load_score_file(board);
                 board.score_tables[2][score_rank_count].value = 0;
                 save_score_file(board);
               })
                .kind,
            console::RunOutcome::Kind::returned);
}

void copy_data_files(const std::filesystem::path& folder) {
  for (const char* name : {"ACTOR.DAT", "ACTRESS.DAT", "movies.dat", "moviesst.dat"}) {
    std::filesystem::copy_file(std::filesystem::path(RUN_DIR) / name, folder / name);
  }
}

// The game's window: 40 columns by 25 rows, in folder, the game replaying seed.
testing_tmux::SessionOptions game_window(const std::filesystem::path& folder,
                                         const std::string& seed = replay_seed) {
  testing_tmux::SessionOptions options;
  options.columns = 40;
  options.rows = 25;
  options.working_directory = folder.string();
  options.env["ZARNO_SEED"] = seed;
  return options;
}

// The whole run: title, two games, both pages, a reset, and quitting.
Transcript play_two_games() {
  Transcript transcript;
  ScratchFolder folder;  // the program's current folder, and this process's while it runs
  copy_data_files(folder.path());
  TmuxSession session({std::string(RUN_DIR) + "/zarno"}, game_window(folder.path()));
  session.start_recording_output();
  Player player(session, transcript);

  if (!player.wait_for("Do you need instructions(Y/N)?")) {
    return transcript;
  }
  player.key("n");
  if (!play_one_game(player, folder.path(), transcript, [](Player& p) { p.enter("xyz"); })) {
    return transcript;
  }
  // Both pages, then back to the first.
  const bool first_on_page_two = player.shows("BEST PERCENTAGE RETURNED");
  player.key("v");
  if (!player.wait_for(first_on_page_two ? "HIGHEST PROFIT" : "BEST PERCENTAGE RETURNED")) {
    return transcript;
  }
  player.key("V");
  if (!player.wait_for(first_on_page_two ? "BEST PERCENTAGE RETURNED" : "HIGHEST PROFIT")) {
    return transcript;
  }
  if (transcript.initials_asked.back()) {
    const ScoreBoard after_first = score_file_tables();
    EXPECT_FALSE(after_first.check_failed);
    EXPECT_TRUE(entries_with(after_first, transcript.titles[0], "XYZ"));
  }
  open_the_revenue_table();

  player.key("p");
  // A comma is refused as it is typed; Backspace takes back the x.
  const auto type_abc = [](Player& p) {
    p.key("ab,x");
    p.named_key("BSpace");
    p.enter("c");
  };
  if (!play_one_game(player, folder.path(), transcript, type_abc)) {
    return transcript;
  }
  transcript.file_after_games = read_file(folder.path() / "TOPSC.dat");
  const ScoreBoard after_second = score_file_tables();
  EXPECT_FALSE(after_second.check_failed);
  EXPECT_TRUE(entries_with(after_second, transcript.titles[1], "ABC"))
      << "the initials as typed, less the comma and the erased x";

  // Refused first: the file stays, and the menu comes back on page 1.
  player.key("r");
  if (!player.wait_for("IS THAT WHAT YOU WANT(Y/N)?")) {
    return transcript;
  }
  player.key("n");
  if (!player.wait_until(
          [](const Rows& rows) {
            return shows(rows, "HIGHEST PROFIT") && shows(rows, "P)LAY AGAIN");
          },
          "page 1 after the refused reset")) {
    return transcript;
  }
  EXPECT_EQ(read_file(folder.path() / "TOPSC.dat"), transcript.file_after_games);
  player.key("r");
  if (!player.wait_for("IS THAT WHAT YOU WANT(Y/N)?")) {
    return transcript;
  }
  player.key("y");
  if (!player.wait_until(
          [](const Rows& rows) {
            return row_of(rows, 5).rfind("E.T.", 0) == 0 && shows(rows, "P)LAY AGAIN");
          },
          "page 1 of the default tables")) {
    return transcript;
  }
  player.key("q");
  EXPECT_TRUE(session.wait_for_exit(step_timeout_seconds)) << session.screen_text();
  EXPECT_EQ(session.exit_status(), 0);
  transcript.file_at_end = read_file(folder.path() / "TOPSC.dat");
  transcript.output = printable_text(session.recorded_output());
  EXPECT_EQ(folder.file_names(),
            (std::vector<std::string>{"ACTOR.DAT", "ACTRESS.DAT", "TOPSC.dat", "TOPSC.lock",
                                      "movies.dat", "moviesst.dat"}))
      << "one score file, its lock file, and nothing left behind";
  return transcript;
}

TEST(WholeGame, TwoGamesScoresResetAndQuit) {
  if (!testing_tmux::tmux_available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  const Transcript first = play_two_games();
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(first.initials_asked.size(), 2u);
  EXPECT_TRUE(first.initials_asked[1]) << "the second film always enters the revenues";

  const std::vector<std::string> after_games = crlf_lines(first.file_after_games);
  ASSERT_EQ(after_games.size(), 61u);
  const std::vector<std::string> at_end = crlf_lines(first.file_at_end);
  ASSERT_EQ(at_end.size(), 61u);
  EXPECT_EQ(at_end[0], "E.T.");
  EXPECT_EQ(at_end[2], "10000");
  EXPECT_EQ(at_end[59], "1000");
  EXPECT_NE(first.file_after_games, first.file_at_end);

  // The screens that wait for no key reached the terminal, in both games.
  std::size_t buying_rows = 0;
  for (std::size_t at = 0;
       (at = first.output.find("Buying script number", at)) != std::string::npos; ++at) {
    ++buying_rows;
  }
  EXPECT_GE(buying_rows, 6u) << "three rows for each game's offers";
  ASSERT_EQ(first.held.size(), 2u);
  for (std::size_t g = 0; g < first.held.size(); ++g) {
    EXPECT_TRUE(first.held[g].chosen_digit) << "game " << g + 1;
    EXPECT_TRUE(first.held[g].casting_call) << "game " << g + 1;
    EXPECT_GE(first.held[g].choice_to_question_seconds,
              hold_seconds(Hold::script_chosen) + hold_seconds(Hold::casting_call))
        << "game " << g + 1;
    EXPECT_TRUE(first.held[g].last_cast_line) << "game " << g + 1;
  }
  EXPECT_NE(first.output.find("THE OLD SCORES ARE STILL INTACT."), std::string::npos);
  EXPECT_NE(first.output.find("KISS THE OLD SCORES GOODBYE....."), std::string::npos);

  // The same seed and the same keys: the same screens and the same score file.
  const Transcript second = play_two_games();
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(second.titles, first.titles);
  ASSERT_EQ(second.screens.size(), first.screens.size());
  for (std::size_t i = 0; i < first.screens.size(); ++i) {
    EXPECT_EQ(second.screens[i], first.screens[i]) << "screen " << i;
  }
  EXPECT_EQ(second.file_after_games, first.file_after_games);
  EXPECT_EQ(second.file_at_end, first.file_at_end);
}

// One game, in a process of its own, from the title to the initials in a folder that another
// game uses too. With the initials typed it says so on `ready` and presses Enter when `go`
// arrives; its film's title comes back on `result` once the end menu is up.
[[noreturn]] void play_to_the_shared_save(const std::filesystem::path& folder,
                                          const std::string& seed, const std::string& initials,
                                          int ready, int go, int result) {
  bool entered = false;
  std::string title;
  {
    TmuxSession session({std::string(RUN_DIR) + "/zarno"}, game_window(folder, seed));
    Transcript transcript;
    Player player(session, transcript);
    if (player.wait_for("Do you need instructions(Y/N)?")) {
      player.key("n");
      entered = play_one_game(player, folder, transcript, [&](Player& p) {
        p.key(initials);
        char byte = 'r';
        [[maybe_unused]] const ssize_t said = ::write(ready, &byte, 1);
        [[maybe_unused]] const ssize_t heard = ::read(go, &byte, 1);
        p.named_key("Enter");
      });
    }
    if (entered && transcript.initials_asked.back() && !transcript.titles.empty()) {
      title = transcript.titles.back() + "\n";
      [[maybe_unused]] const ssize_t sent = ::write(result, title.data(), title.size());
    }
  }
  ::_exit(entered && !title.empty() ? 0 : 1);
}

struct SharedSaveGame {
  pid_t process = -1;
  int ready = -1;   // read end: the game waits at its initials
  int go = -1;      // write end: press Enter
  int result = -1;  // read end: the film's title
};

SharedSaveGame start_shared_save_game(const std::filesystem::path& folder, const std::string& seed,
                                      const std::string& initials) {
  int ready[2];
  int go[2];
  int result[2];
  if (::pipe(ready) != 0 || ::pipe(go) != 0 || ::pipe(result) != 0) {
    ADD_FAILURE() << "no pipes";
    return {};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    ::close(go[1]);
    ::close(result[0]);
    play_to_the_shared_save(folder, seed, initials, ready[1], go[0], result[1]);
  }
  ::close(ready[1]);
  ::close(go[0]);
  ::close(result[1]);
  return SharedSaveGame{child, ready[0], go[1], result[0]};
}

// Waits (a minute at most) for the game to stand at its initials; false if it never does.
bool at_initials(const SharedSaveGame& game) {
  pollfd watched{game.ready, POLLIN, 0};
  char byte = 0;
  return ::poll(&watched, 1, 60 * 1000) == 1 && ::read(game.ready, &byte, 1) == 1;
}

// The film's title, after the game has ended (empty if it did not get that far).
std::string finished_title(SharedSaveGame& game) {
  std::string text;
  char buffer[256];
  ssize_t count;
  while ((count = ::read(game.result, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  int status = 0;
  ::waitpid(game.process, &status, 0);
  for (int fd : {game.ready, game.go, game.result}) {
    ::close(fd);
  }
  const bool ended_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return ended_well && !text.empty() ? text.substr(0, text.find('\n')) : std::string();
}

// Two games on two terminals end in one folder at the same moment, over and over: Enter on both
// initials prompts together, so that both games save at once. Both films are in the file every
// time, and the file passes its check.
TEST(WholeGame, TwoGamesSavingTogetherBothKeepTheirEntries) {
  if (!testing_tmux::tmux_available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  constexpr int rounds = 10;
  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScratchFolder folder;
    copy_data_files(folder.path());
    // Every value 0: any film that grosses anything enters the revenues, so both ask for initials.
    {
      console::ScriptedConsole con;
      ScoreBoard board;
      EXPECT_EQ(con.run([&] {
                     load_score_file(board);
                     for (int table = 1; table <= score_table_count; ++table) {
                       for (int rank = 1; rank <= score_rank_count; ++rank) {
                         board.score_tables[table][rank].value = 0;
                       }
                     }
                     save_score_file(board);
                   })
                    .kind,
                console::RunOutcome::Kind::returned);
    }
    SharedSaveGame first =
        start_shared_save_game(folder.path(), std::to_string(100 + round), "aaa");
    SharedSaveGame second =
        start_shared_save_game(folder.path(), std::to_string(200 + round), "bbb");
    const bool both_ready = at_initials(first) && at_initials(second);
    EXPECT_TRUE(both_ready) << "both games reach their initials";
    for (const SharedSaveGame* game : {&first, &second}) {
      [[maybe_unused]] const ssize_t sent = ::write(game->go, "g", 1);
    }
    const std::string first_title = finished_title(first);
    const std::string second_title = finished_title(second);
    ASSERT_TRUE(both_ready && !first_title.empty() && !second_title.empty())
        << "both games reached the end menu";
    const ScoreBoard board = score_file_tables();
    EXPECT_TRUE(entries_with(board, first_title, "AAA")) << first_title;
    EXPECT_TRUE(entries_with(board, second_title, "BBB")) << second_title;
    EXPECT_FALSE(board.check_failed);
  }
}

// The game as a player without privileges starts it: "nobody" when the tests run as the
// superuser, who may write any file, else the tests' own user.
std::vector<std::string> as_plain_user(const std::string& program) {
  if (!testing_support::running_as_superuser()) {
    return {program};
  }
  const std::string user = std::to_string(testing_support::nobody);
  return {"setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups", "--", program};
}

// A score file of the first tables with every value 0 in the folder (the current one), so that
// any film enters the revenues and the game saves; no lock file is left, so that the player
// makes their own.
void write_zero_tables(const std::filesystem::path& folder) {
  console::ScriptedConsole con;
  ScoreBoard board;
  board.score_tables = default_score_tables();
  for (int table = 1; table <= score_table_count; ++table) {
    for (int rank = 1; rank <= score_rank_count; ++rank) {
      board.score_tables[table][rank].value = 0;
    }
  }
  EXPECT_EQ(con.run([&] { save_score_file(board); }).kind, console::RunOutcome::Kind::returned);
  std::filesystem::remove(folder / "TOPSC.lock");
}

// A whole game whose initials are typed with accents in a UTF-8 terminal: the PC set's letters
// are taken and raised to their capitals, a letter it lacks rings the terminal's bell and is
// left out, and the menu and the file show what was kept.
TEST(WholeGame, AccentedInitialsAreTakenAndOthersRingTheBell) {
  if (!testing_tmux::tmux_available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  ScratchFolder folder;
  copy_data_files(folder.path());
  write_zero_tables(folder.path());
  testing_tmux::SessionOptions options = game_window(folder.path());
  options.env["LC_ALL"] = "C.UTF-8";
  TmuxSession session({std::string(RUN_DIR) + "/zarno"}, options);
  Transcript transcript;
  Player player(session, transcript);
  ASSERT_TRUE(player.wait_for("Do you need instructions(Y/N)?"));
  player.key("n");
  std::string typed_output;
  EXPECT_TRUE(play_one_game(player, folder.path(), transcript, [&](Player& p) {
    p.session().start_recording_output();
    p.key("é");
    p.key("ā");  // not in the PC set
    EXPECT_TRUE(p.wait_until(
        [](const Rows& rows) { return row_of(rows, 24).find("INITIALS:é") != std::string::npos; },
        "é echoed"));
    EXPECT_TRUE(testing_tmux::wait_until([&] { return p.output().find('\a') != std::string::npos; },
                                         step_timeout_seconds))
        << "the bell for ā";
    p.key("ç");
    p.enter("ü");
    typed_output = p.output();
  }));
  EXPECT_EQ(std::count(typed_output.begin(), typed_output.end(), '\a'), 1) << "one bell, for ā";
  const Rows menu = session.screen();
  bool shown = false;
  for (int row = 5; row <= 17; ++row) {
    shown = shown || row_of(menu, row).find("ÉÇÜ") != std::string::npos;
  }
  EXPECT_TRUE(shown) << joined(menu);
  player.key("q");
  ASSERT_TRUE(session.wait_for_exit(step_timeout_seconds)) << session.screen_text();
  EXPECT_EQ(session.exit_status(), 0);
  const std::string file = read_file(folder.path() / "TOPSC.dat");
  EXPECT_NE(file.find("\r\nÉÇÜ\r\n"), std::string::npos) << "kept in UTF-8";
}

// A whole game played by a player whose score file is protected: read-only, or another user's,
// in the player's own folder. The start says that scores will not be kept, and why; the game
// plays to its save, which fails and says so on the screen with the same line; the menu shows
// the film in the tables marked as not kept, and quitting ends with status 1, that line on
// standard error, the seed's line and the terminal given back. The file stays as it was and no
// temporary or lock file is left.
TEST(WholeGame, AProtectedScoreFileIsNotReplaced) {
  if (!testing_tmux::tmux_available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  struct Case {
    const char* what;
    mode_t mode;
    bool the_players_own;
  };
  for (const Case c : {Case{"read-only", 0444, true}, Case{"another user's", 0644, false}}) {
    SCOPED_TRACE(c.what);
    if (!c.the_players_own && !testing_support::running_as_superuser()) {
      continue;  // only the superuser can give a file to someone else
    }
    ScratchFolder folder;
    copy_data_files(folder.path());
    write_zero_tables(folder.path());
    const std::filesystem::path score_file = folder.path() / "TOPSC.dat";
    const std::string before = read_file(score_file);
    ::chmod(score_file.c_str(), c.mode);
    testing_support::give_to_plain_user(folder.path());
    if (c.the_players_own) {
      testing_support::give_to_plain_user(score_file);
    }

    TmuxSession session(as_plain_user(std::string(RUN_DIR) + "/zarno"), game_window(folder.path()));
    Transcript transcript;
    Player player(session, transcript);
    const std::string failure_line = "open " + score_file.string() + ": " + std::strerror(EACCES);
    ASSERT_TRUE(player.wait_for("Scores will not be kept:"));
    EXPECT_TRUE(shows_wrapped(session.screen(), failure_line)) << session.screen_text();
    player.key(" ");
    ASSERT_TRUE(player.wait_for("Do you need instructions(Y/N)?"));
    player.key("n");
    EXPECT_TRUE(play_one_game(
        player, folder.path(), transcript, [](Player& p) { p.enter("abc"); },
        "YOUR RESULT COULD NOT BE SAVED:"));
    EXPECT_TRUE(shows_wrapped(session.screen(), failure_line)) << session.screen_text();
    player.key(" ");
    ASSERT_TRUE(player.wait_for("P)LAY AGAIN"));
    const Rows menu = session.screen();
    EXPECT_EQ(trimmed(row_of(menu, 23)), "* NOT KEPT IN THE SCORE FILE") << joined(menu);
    int marked = 0;
    for (int row = 5; row <= 17; ++row) {
      const std::string text = row_of(menu, row);
      if (text.size() >= 40 && text[39] == '*') {
        ++marked;
        EXPECT_NE(text.find("ABC"), std::string::npos) << text;
      }
    }
    EXPECT_GE(marked, 1) << joined(menu);
    player.key("q");
    ASSERT_TRUE(session.wait_for_exit(step_timeout_seconds)) << session.screen_text();
    EXPECT_EQ(session.exit_status(), 1);
    // The lines after the end, as the 40-column pane wraps them.
    for (const std::string& line :
         {"zarno: " + failure_line, std::string("zarno: game 1 was seed 7; to play it again:"),
          std::string("/zarno --seed 7")}) {
      EXPECT_TRUE(testing_tmux::wait_until([&] { return shows_wrapped(session.screen(), line); },
                                           step_timeout_seconds))
          << line << "\n"
          << session.screen_text();
    }
    ASSERT_EQ(transcript.initials_asked.size(), 1u);
    EXPECT_TRUE(transcript.initials_asked[0]);
    EXPECT_TRUE(session.cursor_visible());
    EXPECT_FALSE(session.alternate_screen());
    EXPECT_EQ(read_file(score_file), before);
    EXPECT_EQ(folder.file_names(),
              (std::vector<std::string>{"ACTOR.DAT", "ACTRESS.DAT", "TOPSC.dat", "movies.dat",
                                        "moviesst.dat"}))
        << "the old score file, and neither a temporary file nor a lock file";
  }
}

// Ctrl-C, SIGTERM or SIGHUP in the middle of a run: once the terminal is given back, the seed of
// the game under way is named as at a normal end, and a result that could not be kept is said
// on standard error too.
TEST(WholeGame, ASignalStillNamesTheSeedAndTheResultNotKept) {
  if (!testing_tmux::tmux_available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  struct Case {
    const char* what;
    int signal_number;
    bool result_not_kept;  // played to the menu with a read-only score file, else to the offers
  };
  for (const Case c :
       {Case{"Ctrl-C at the offers", SIGINT, false}, Case{"SIGTERM at the offers", SIGTERM, false},
        Case{"SIGHUP at the offers", SIGHUP, false},
        Case{"SIGTERM at the menu, the result not kept", SIGTERM, true}}) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    copy_data_files(folder.path());
    const std::filesystem::path score_file = folder.path() / "TOPSC.dat";
    if (c.result_not_kept) {
      write_zero_tables(folder.path());
      ::chmod(score_file.c_str(), 0444);
      testing_support::give_to_plain_user(score_file);
    }
    testing_support::give_to_plain_user(folder.path());
    TmuxSession session(as_plain_user(std::string(RUN_DIR) + "/zarno"), game_window(folder.path()));
    Transcript transcript;
    Player player(session, transcript);
    if (c.result_not_kept) {
      ASSERT_TRUE(player.wait_for("Scores will not be kept:"));
      player.key(" ");
    }
    ASSERT_TRUE(player.wait_for("Do you need instructions(Y/N)?"));
    player.key("n");
    if (c.result_not_kept) {
      ASSERT_TRUE(play_one_game(
          player, folder.path(), transcript, [](Player& p) { p.enter("abc"); },
          "YOUR RESULT COULD NOT BE SAVED:"));
      player.key(" ");
      ASSERT_TRUE(player.wait_for("P)LAY AGAIN"));
    } else {
      ASSERT_TRUE(player.wait_for("Which do you want to produce(1 - 3)?"));
    }
    if (c.signal_number == SIGINT) {
      player.named_key("C-c");
    } else {
      session.send_signal(c.signal_number);
    }
    ASSERT_TRUE(session.wait_for_exit(step_timeout_seconds)) << session.screen_text();
    EXPECT_EQ(session.exit_status(), 128 + c.signal_number);
    std::vector<std::string> lines = {"zarno: game 1 was seed 7; to play it again:",
                                      "/zarno --seed 7"};
    if (c.result_not_kept) {
      lines.push_back("zarno: open " + score_file.string() + ": " + std::strerror(EACCES));
    }
    for (const std::string& line : lines) {
      EXPECT_TRUE(testing_tmux::wait_until([&] { return shows_wrapped(session.screen(), line); },
                                           step_timeout_seconds))
          << line << "\n"
          << session.screen_text();
    }
    EXPECT_TRUE(session.cursor_visible());
    EXPECT_FALSE(session.alternate_screen());
  }
}

}  // namespace
}  // namespace game
