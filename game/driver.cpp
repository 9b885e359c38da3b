// The game's main loop: the title screen once, then one game after another, each a fresh
// state run through the eight phases in their fixed order.
#include "game/driver.h"

#include <cstdlib>
#include <string>

#include "console/console.h"
#include "game/data_files.h"
#include "game/phases.h"
#include "game/score_keeping.h"
#include "game/score_tables.h"

namespace game {
namespace {

// Returns the seed, which replays the game as the first of a run.
std::uint32_t seed_new_game(std::uint32_t game_number) {
  if (const std::optional<std::uint32_t> seed = replay_seed()) {
    const std::uint32_t this_game = *seed + game_number;  // wraps around, as unsigned sums do
    console::seed_random(this_game);
    return this_game;
  }
  return console::seed_from_clock();
}

}  // namespace

std::optional<std::uint32_t> parse_replay_seed(std::string_view text) {
  if (text.empty() || text.size() > 10) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

bool takes_replay_seed(std::string_view text) {
  return parse_replay_seed(text).has_value();
}

std::string replay_line(std::uint32_t game_number, std::uint32_t seed) {
  const std::string& started_as = console::command_started_as();
  const std::string command = started_as.empty() ? std::string("zarno") : started_as;
  return "zarno: game " + std::to_string(game_number + 1) + " was seed " + std::to_string(seed) +
         "; to play it again: " + command + " " + replay_seed_word + " " + std::to_string(seed);
}

std::optional<std::uint32_t> replay_seed() {
  const char* setting = std::getenv(replay_seed_setting);
  if (setting == nullptr || *setting == '\0') {
    return std::nullopt;
  }
  const std::optional<std::uint32_t> seed = parse_replay_seed(setting);
  if (!seed) {
    // A game seeded from the clock instead would look like a replay and not be one.
    console::end_with_failure(
        {"read setting", replay_seed_setting,
         "\"" + std::string(setting) + "\" is not a whole number from 0 to 4294967295"});
  }
  return seed;
}

void start_new_game(GameState& game, std::uint32_t game_number) {
  game.publicity = 3;
  game.seed = seed_new_game(game_number);
  game.thousands_suffix = std::string(thousands_suffix);
  for (int t = 1; t <= script_count; ++t) {
    const ScriptRow& row = built_in_scripts[t];
    game.script_titles[t] = row.title;
    game.budget_limits[t][1] = row.minimum_budget;
    game.budget_limits[t][2] = row.budget_cap;
  }
}

void run_game() {
  replay_seed();  // a bad setting is refused before the title is drawn
  check_data_files();
  prepare_score_file();
  title_screen();
  ScoreBoard board;  // the tables as the last game end read them, shown by the end menu
  for (std::uint32_t game_number = 0;; ++game_number) {
    GameState game;  // every field empty or 0: nothing of one game reaches the next
    start_new_game(game, game_number);
    console::say_at_end(replay_line(game_number, game.seed));
    offer_scripts(game);
    casting_call(game);
    production(game);
    show_sneak_preview(game);
    show_reviews(game);
    run_theatrical_release(game);
    academy_awards(game);
    settle_accounts(game, board);
    console::offer_replay(replay_seed_setting, std::to_string(game.seed));
    end_menu(game, board);  // returns only when the player plays again
  }
}

}  // namespace game
