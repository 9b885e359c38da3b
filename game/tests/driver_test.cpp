// New-game initialisation, the replay seed, and the order in which the driver runs the title
// and the phases.
#include "game/driver.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

#include "console/scripted/scripted_console.h"
#include "console/testing/rows_shown_tally.h"
#include "game/offers.h"
#include "game/phases.h"
#include "game_test_support.h"

namespace {

using console::RunOutcome;
using console::ScriptedConsole;

// Sets ZARNO_SEED for the life of the object, putting back what was there before.
class ReplaySeed {
 public:
  explicit ReplaySeed(const char* value) {
    const char* before = std::getenv("ZARNO_SEED");
    if (before != nullptr) {
      previous_ = before;
    }
    if (value != nullptr) {
      ::setenv("ZARNO_SEED", value, 1);
    } else {
      ::unsetenv("ZARNO_SEED");
    }
  }
  ~ReplaySeed() {
    if (previous_) {
      ::setenv("ZARNO_SEED", previous_->c_str(), 1);
    } else {
      ::unsetenv("ZARNO_SEED");
    }
  }
  ReplaySeed(const ReplaySeed&) = delete;
  ReplaySeed& operator=(const ReplaySeed&) = delete;

 private:
  std::optional<std::string> previous_;
};

TEST(ParseReplaySeed, OnlyWholeNumbersThatFitCount) {
  const struct {
    const char* text;
    std::optional<std::uint32_t> seed;
  } cases[] = {
      {"0", 0u},          {"42", 42u},         {"007", 7u}, {"4294967295", 4294967295u},
      {"4294967296", {}}, {"99999999999", {}}, {"", {}},    {"-1", {}},
      {"12a", {}},        {" 12", {}},         {"12 ", {}}, {"1.5", {}},
      {"+3", {}},         {"seed", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(game::parse_replay_seed(c.text), c.seed) << c.text;
  }
}

TEST(ReplaySetting, ABadValueIsRefusedBeforeTheTitleNamingTheSetting) {
  for (const char* value : {"abc", "-1", " 7", "7 ", "4294967296"}) {
    ReplaySeed seed(value);
    ScriptedConsole con;
    const console::RunOutcome outcome = con.run(game::run_game);
    ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::ended) << value;
    EXPECT_NE(outcome.status, 0) << value;
    ASSERT_TRUE(outcome.failure.has_value()) << value;
    EXPECT_EQ(outcome.failure->file, "ZARNO_SEED") << value;
    const std::string line = console::failure_message(*outcome.failure);
    EXPECT_NE(line.find(value), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_TRUE(con.presented().empty() || con.presented().back().row_text(23).find(
                                               "Do you need instructions") == std::string::npos)
        << "refused before the title is shown";
  }
}

TEST(ReplaySetting, AnEmptyValueCountsAsNotSet) {
  game_test::DataFolder folder;
  ReplaySeed seed("");
  ScriptedConsole con;
  EXPECT_EQ(con.run(game::run_game).kind, console::RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(con.text_at(23, 2, 30), "Do you need instructions(Y/N)?");
  EXPECT_EQ(game::replay_seed(), std::nullopt);
}

// Every data file is read before anything is shown: one that is missing ends the program with
// the message the phase that reads it would give, before the title and its instructions.
TEST(RunGame, AMissingDataFileIsReportedBeforeTheTitle) {
  for (const char* file : {"movies.dat", "moviesst.dat", "ACTOR.DAT", "ACTRESS.DAT"}) {
    SCOPED_TRACE(file);
    game_test::DataFolder folder;
    folder.remove(file);
    ScriptedConsole con;
    con.type("y" + std::string(40, ' '));
    const RunOutcome outcome = con.run(game::run_game);
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::ended);
    ASSERT_TRUE(outcome.failure.has_value());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(console::failure_message(*outcome.failure),
              std::string("open ") + file + ": " + std::strerror(ENOENT));
    for (const console::Screen& frame : con.presented()) {
      EXPECT_EQ(frame.row_text(23).find("Do you need instructions"), std::string::npos)
          << "the title was shown";
    }
  }
}

TEST(StartNewGame, FillsPublicitySuffixAndTheBuiltInTable) {
  ScriptedConsole con;
  game::GameState game;
  con.run([&] { game::start_new_game(game, 0); });
  EXPECT_EQ(game.publicity, 3);
  EXPECT_EQ(game.thousands_suffix, ",000");
  EXPECT_EQ(game.script_titles[1], "SPACE WARS");
  EXPECT_EQ(game.script_titles[7], "BONKERS!");
  EXPECT_EQ(game.script_titles[12], "STRANGE BEDFELLOWS");
  EXPECT_EQ(game.budget_limits[1][1], 5000);
  EXPECT_EQ(game.budget_limits[1][2], 30000);
  EXPECT_EQ(game.budget_limits[7][1], 250);
  EXPECT_EQ(game.budget_limits[7][2], 7000);
  EXPECT_EQ(game.budget_limits[9][1], 1200);
  EXPECT_EQ(game.budget_limits[9][2], 16000);
  EXPECT_EQ(game.total_cost, 0);
  EXPECT_TRUE(game.offer_lines[1][1].empty());
}

std::vector<float> draws_after_new_game(std::uint32_t game_number) {
  ScriptedConsole con;
  std::vector<float> draws;
  con.run([&] {
    game::GameState game;
    game::start_new_game(game, game_number);
    for (int i = 0; i < 8; ++i) {
      draws.push_back(console::random());
    }
  });
  return draws;
}

TEST(StartNewGame, AWholeNumberSettingReplaysTheSameDraws) {
  ReplaySeed seed("4242");
  const std::vector<float> first = draws_after_new_game(0);
  EXPECT_EQ(draws_after_new_game(0), first);
  // The next game of the same run is another game, and it too replays.
  const std::vector<float> second = draws_after_new_game(1);
  EXPECT_NE(second, first);
  EXPECT_EQ(draws_after_new_game(1), second);
}

TEST(StartNewGame, ADifferentSeedGivesOtherDraws) {
  std::vector<float> first;
  {
    ReplaySeed seed("4242");
    first = draws_after_new_game(0);
  }
  ReplaySeed other("4243");
  EXPECT_NE(draws_after_new_game(0), first);
}

std::string screen_text(const console::Screen& screen) {
  std::string text;
  for (int row = 1; row <= console::Screen::rows; ++row) {
    text += screen.row_text(row) + "\n";
  }
  return text;
}

// Answers from the title to the accepted budget that cast any three candidates whatever
// their sex: each role takes the first number it accepts, and the numbers left over are
// refused at the budget question.
void type_answers_to_the_budget(ScriptedConsole& con) {
  con.type("n2");
  for (int round = 0; round < 3; ++round) {
    for (int pick = 1; pick <= 12; ++pick) {
      con.type(std::to_string(pick) + "\r");
    }
  }
  con.type("30,000,000\r");
}

// A whole game and then "P": the later phases take "p" and Enter as any key, an answer or the
// menu's "play again".
void type_a_game_then_play_again(ScriptedConsole& con) {
  type_answers_to_the_budget(con);
  for (int i = 0; i < 150; ++i) {
    con.type("p\r");
  }
}

std::vector<std::string> frames_presented(const ScriptedConsole& con) {
  std::vector<std::string> frames;
  for (const console::Screen& screen : con.presented()) {
    frames.push_back(screen_text(screen));
  }
  return frames;
}

// The frames a whole game shows up to the first theatrical week.
std::vector<std::string> frames_of_one_game() {
  ScriptedConsole con;
  type_answers_to_the_budget(con);
  con.type("abc");  // total cost, sneak preview, reviews
  const RunOutcome outcome = con.run([] { game::run_game(); });
  EXPECT_EQ(outcome.kind, RunOutcome::Kind::keys_exhausted);
  return frames_presented(con);
}

std::size_t first_frame_with(const std::vector<std::string>& frames, const std::string& text) {
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].find(text) != std::string::npos) {
      return i;
    }
  }
  return frames.size();
}

TEST(RunGame, TitleThenThePhasesInTheirOrder) {
  game_test::DataFolder folder;
  ReplaySeed seed("99");
  const std::vector<std::string> frames = frames_of_one_game();
  const char* markers[] = {
      "Do you need instructions(Y/N)?",
      "Which do you want to produce(1 - 3)?",
      "Who will you cast as the",
      "How much do you want to spend on:",
      "TOTAL COST = $",
      "Major Studio Sneak Preview",
      "THE REVIEWS ARE IN...",
  };
  std::size_t previous = 0;
  for (const char* marker : markers) {
    const std::size_t at = first_frame_with(frames, marker);
    ASSERT_LT(at, frames.size()) << marker;
    EXPECT_GE(at, previous) << marker;
    previous = at;
  }
  // The title is shown once, before everything else.
  EXPECT_EQ(first_frame_with(frames, "M O V I E    Z A R N O"), 0u);
}

// As on the original screen, the cursor stands only where a line is typed.
TEST(RunGame, TheCursorShowsOnlyWhileALineIsTyped) {
  game_test::DataFolder folder;
  ReplaySeed seed("99");
  ScriptedConsole con;
  type_answers_to_the_budget(con);
  con.type("abc");
  ASSERT_EQ(con.run([] { game::run_game(); }).kind, RunOutcome::Kind::keys_exhausted);
  int casting_frames_with_cursor = 0;
  int budget_frames_with_cursor = 0;
  for (const console::Screen& frame : con.presented()) {
    const std::string text = screen_text(frame);
    const bool line_input = text.find("Who will you cast as the") != std::string::npos ||
                            text.find("How much do you want to spend on:") != std::string::npos;
    const bool key_wait = text.find("Do you need instructions") != std::string::npos ||
                          text.find("Which do you want to produce") != std::string::npos ||
                          text.find("HIT ANY KEY") != std::string::npos;
    if (key_wait || !line_input) {
      EXPECT_FALSE(frame.cursor_visible()) << text;
    }
    if (frame.cursor_visible()) {
      casting_frames_with_cursor += text.find("Who will you cast") != std::string::npos;
      budget_frames_with_cursor += text.find("How much do you want") != std::string::npos;
    }
  }
  EXPECT_GT(casting_frames_with_cursor, 0);
  EXPECT_GT(budget_frames_with_cursor, 0);
}

TEST(RunGame, TheSameSeedReplaysTheSameGame) {
  game_test::DataFolder folder;
  ReplaySeed seed("31337");
  const std::vector<std::string> first = frames_of_one_game();
  const std::vector<std::string> second = frames_of_one_game();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

// A finished game offers its seed, so that it can be shared: a game of a seeded run offers the
// seed of that game, and a game seeded from the clock the seed it was given, which played as
// ZARNO_SEED replays it exactly (the frames up to the score tables, which the first runs filled).
std::vector<console::ScriptedConsole::ReplayOffer> offers_of_two_games(
    std::vector<std::string>* first_game_frames) {
  ScriptedConsole con;
  type_a_game_then_play_again(con);
  type_answers_to_the_budget(con);
  for (int i = 0; i < 150; ++i) {
    con.type("z\r");
  }
  EXPECT_EQ(con.run([] { game::run_game(); }).kind, RunOutcome::Kind::keys_exhausted);
  if (first_game_frames != nullptr) {
    const std::vector<std::string> frames = frames_presented(con);
    *first_game_frames = std::vector<std::string>(
        frames.begin(),
        frames.begin() + static_cast<std::ptrdiff_t>(first_frame_with(frames, "HIGH SCORES")));
  }
  return con.replay_offers();
}

TEST(RunGame, AFinishedGameOffersTheSeedThatReplaysIt) {
  game_test::DataFolder folder;
  {
    ReplaySeed seed("4000");
    const auto offers = offers_of_two_games(nullptr);
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0].setting, "ZARNO_SEED");
    EXPECT_EQ(offers[0].value, "4000");
    EXPECT_EQ(offers[1].value, "4001");
  }
  std::vector<std::string> from_clock;
  std::vector<console::ScriptedConsole::ReplayOffer> offers;
  {
    ReplaySeed seed(nullptr);
    offers = offers_of_two_games(&from_clock);
  }
  ASSERT_FALSE(offers.empty());
  ReplaySeed seed(offers[0].value.c_str());
  std::vector<std::string> replayed;
  offers_of_two_games(&replayed);
  ASSERT_FALSE(replayed.empty());
  EXPECT_TRUE(replayed == from_clock) << "the first game's frames up to its score tables";
}

// Every game of a run is named, for after the run, with its seed and the command that plays it
// again: the setting's seed and the next one in a seeded run, the clock's otherwise.
TEST(RunGame, EachGameIsNamedWithItsSeedForAfterTheRun) {
  game_test::DataFolder folder;
  for (const char* setting : {"4000", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(setting == nullptr ? "from the clock" : setting);
    ReplaySeed seed(setting);
    ScriptedConsole con;
    type_a_game_then_play_again(con);
    type_answers_to_the_budget(con);
    ASSERT_EQ(con.run([] { game::run_game(); }).kind, RunOutcome::Kind::keys_exhausted);
    const std::vector<std::string>& lines = console::closing_words().lines;
    ASSERT_EQ(lines.size(), 2u) << "the game played and the one begun";
    ASSERT_FALSE(con.replay_offers().empty());
    const std::string first = con.replay_offers()[0].value;
    if (setting != nullptr) {
      EXPECT_EQ(first, "4000");
    }
    EXPECT_EQ(lines[0],
              "zarno: game 1 was seed " + first + "; to play it again: zarno --seed " + first);
    EXPECT_EQ(lines[1].rfind("zarno: game 2 was seed ", 0), 0u) << lines[1];
    if (setting != nullptr) {
      EXPECT_EQ(lines[1], "zarno: game 2 was seed 4001; to play it again: zarno --seed 4001");
    }
  }
}

// The second game's offer prompt ignores the keys left over from the first.
TEST(RunGame, PlayingAgainGoesStraightToFreshOffersOfTheNextSeed) {
  game_test::DataFolder folder;
  ReplaySeed seed("555");
  ScriptedConsole con;
  type_a_game_then_play_again(con);
  con.type("3");
  ASSERT_EQ(con.run([] { game::run_game(); }).kind, RunOutcome::Kind::keys_exhausted);
  const std::vector<std::string> frames = frames_presented(con);
  std::size_t offers_shown = 0;
  std::size_t titles_shown = 0;
  std::size_t last_offers = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const bool offers = frames[i].find("Which do you want to produce(1 - 3)?") != std::string::npos;
    const bool was_offers =
        i > 0 && frames[i - 1].find("Which do you want to produce(1 - 3)?") != std::string::npos;
    if (offers && !was_offers) {
      ++offers_shown;
      last_offers = i;
    }
    titles_shown += frames[i].find("Do you need instructions(Y/N)?") != std::string::npos &&
                    (i == 0 || frames[i - 1].find("Do you need") == std::string::npos);
  }
  ASSERT_EQ(offers_shown, 2u);
  EXPECT_EQ(titles_shown, 1u);
  EXPECT_GT(first_frame_with(frames, "P)LAY AGAIN"),
            first_frame_with(frames, "THE REVIEWS ARE IN..."));
  // The second game's offers are those of the seed plus one.
  ScriptedConsole replay;
  game::GameState second;
  replay.run([&] {
    game::start_new_game(second, 1);
    game::draw_offers(second);
  });
  for (std::size_t o = 1; o <= 3; ++o) {
    EXPECT_NE(frames[last_offers].find(" " + std::to_string(o) + ")  " + second.offer_lines[o][1]),
              std::string::npos)
        << frames[last_offers];
  }
}

// A whole game, from the title through two films to the end menu, as terminals of 24, 23 (tmux's
// status line in a window of 24) and 20 rows show it: no screen leaves out the row where an
// answer is typed or a prompt stands, down to 23 rows none leaves out a row with something on
// it, and the figures say how many do.
TEST(RunGame, InTwentyToTwentyFourRowsNoPromptIsLeftOut) {
  game_test::DataFolder folder;
  ReplaySeed seed("555");
  ScriptedConsole con;
  type_a_game_then_play_again(con);
  ASSERT_EQ(con.run([] { game::run_game(); }).kind, RunOutcome::Kind::keys_exhausted);
  ASSERT_LT(first_frame_with(frames_presented(con), "P)LAY AGAIN"), con.presented().size());
  for (const int rows : {24, 23, 20}) {
    const testing_support::RowsShownTally tally = testing_support::tally_rows_shown(
        con.presented(),
        {"(Y/N)?", "Which do you want to produce", "Who will you cast as the",
         "How much do you want to spend on:", "HIT ANY KEY", "ENTER YOUR INITIALS", "P)LAY AGAIN"},
        rows);
    std::cout << "A whole game in " << rows << " rows: " << tally.hiding_text << " of "
              << tally.screens << " screens leave out a row with something on it\n";
    EXPECT_EQ(tally.prompts_hidden, std::vector<std::string>{}) << rows << " rows";
    if (rows >= 23) {
      EXPECT_EQ(tally.hiding_text, 0) << rows << " rows";
    }
  }
}

}  // namespace
