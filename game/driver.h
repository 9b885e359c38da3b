// New-game initialisation and the replay seed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "game/state.h"

namespace game {

// The setting that replays a game: a whole number seeds the generator instead of the clock.
inline constexpr const char* replay_seed_setting = "ZARNO_SEED";

// The seed a setting's text stands for: decimal digits only, at most 4294967295.
std::optional<std::uint32_t> parse_replay_seed(std::string_view text);

// The replay seed as a command-line word: zarno --seed N stands for ZARNO_SEED=N.
inline constexpr const char* replay_seed_word = "--seed";
bool takes_replay_seed(std::string_view text);

// The line said after the run for each game played: its seed and the command that plays it
// again (the program as it was started, with --seed).
std::string replay_line(std::uint32_t game_number, std::uint32_t seed);

// The replay seed the setting holds, or none when it is unset or empty. A value that is not a
// whole number parse_replay_seed takes ends the program with a message naming the setting.
std::optional<std::uint32_t> replay_seed();

// Fills a fresh game: publicity 3, the generator seeded, the suffix and the built-in table.
// game_number counts the games of this run from 0; with a replay seed game n is seeded with
// seed + n, so playing again gives a new game that can itself be replayed.
void start_new_game(GameState& game, std::uint32_t game_number);

}  // namespace game
