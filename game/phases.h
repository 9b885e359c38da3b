// The phases of one game, called by the driver in this order. Each works on the one GameState;
// the last two also on the score tables, which the run holds from one game to the next.
#pragma once

#include <string_view>

#include "game/state.h"

namespace game {

struct ScoreBoard;

void offer_scripts(GameState& game);           // script offers and selection
void casting_call(GameState& game);            // the casting call
void production(GameState& game);              // budget, production event, overrun
void show_sneak_preview(GameState& game);      // preview and rating
void show_reviews(GameState& game);            // the critics' verdicts
void run_theatrical_release(GameState& game);  // week by week until the film is pulled
void academy_awards(GameState& game);          // awards and re-release
// Profit and loss, then the film's entries into the score tables and the score file.
void settle_accounts(GameState& game, ScoreBoard& board);
// The end-of-game menu. Returns when the player chose to play again, with the score tables in
// memory emptied; quitting leaves the program through start_outside_program and never returns.
void end_menu(GameState& game, ScoreBoard& board);

// The title screen and the instructions prompt, once per run (instruction pages on "Y").
void title_screen();
void show_instructions();

// The whole program: title, then games until the player quits.
void run_game();

// What --help says of the program, under its usage line.
inline constexpr std::string_view help_text =
    "Movie Zarno: run a movie studio on a 40-column colour screen. Pick a script,\n"
    "cast three stars, set a budget, and follow the film through its reviews, the\n"
    "box office and the awards into the high-score tables. The scores are kept in\n"
    "TOPSC.dat: in the current folder when the data files are there, else in\n"
    "$XDG_DATA_HOME/studio-disk (by default ~/.local/share/studio-disk).";

}  // namespace game
