// Steps of the script offers: three different scripts drawn and read, shown as coloured bands,
// and the player's choice.
#pragma once

#include <string>
#include <string_view>

#include "game/state.h"

namespace game {

int offer_colour(int offer);  // 1 blue, 2 red, 3 magenta
// Prints text at column 1 of the row and fills the rest of the row with spaces.
void print_band_line(int row, std::string_view text);

void draw_offers(GameState& game);  // the "Buying script number" screen and the file reads
void show_offers(const GameState& game);
void choose_offer(GameState& game);  // waits for "1", "2" or "3"

}  // namespace game
