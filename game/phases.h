// The phases of one game, called by the driver in this order. Each works on the one GameState.
#pragma once

#include "game/state.h"

namespace game {

void offer_scripts(GameState& game);           // script offers and selection
void casting_call(GameState& game);            // the casting call
void production(GameState& game);              // budget, production event, overrun
void show_sneak_preview(GameState& game);      // preview and rating
void show_reviews(GameState& game);            // the critics' verdicts
void run_theatrical_release(GameState& game);  // week by week until the film is pulled
void academy_awards(GameState& game);          // awards and re-release
void settle_accounts(GameState& game);         // profit and loss, then the score tables
// The end-of-game menu. Returns when the player chose to play again, with the score tables in
// memory emptied; quitting leaves the program through start_program and never returns.
void end_menu(GameState& game);

// The title screen and the instructions prompt, once per run (instruction pages on "Y").
void title_screen();
void show_instructions();

// The whole program: title, then games until the player quits.
void run_game();

}  // namespace game
