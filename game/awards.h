// The rules of the awards ceremony and the re-release, apart from its screens so that each can
// be checked on its own.
#pragma once

#include <array>
#include <cstdint>

#include "game/state.h"

namespace game {

// The traits of an unhired candidate who won an acting award, rounded to whole numbers.
using WinnerTraits = std::array<std::int16_t, trait_count + 1>;

// Whether built-in title f may be credited to an unhired candidate who won an acting award.
bool film_allowed(const GameState& game, int f, const WinnerTraits& winner_traits);
// Whether title f may be named best picture when the player's film did not win.
bool picture_film_allowed(const GameState& game, int f);

// The star that wins the acting award for this sex at threshold t (6 to 35), or 0 for none.
int winning_star(const GameState& game, int sex, float threshold);

// Awards won above 1 count as 1.3.
float capped_oscar_factor(float oscar_factor);
// The takings factor of the re-release, from the gross so far and a draw of random().
float takings_factor(float total_gross, float draw);
// The re-release takings, from the capped factor and the two draws taken in this order.
float rerelease_takings(float oscar_factor, float total_gross, float base_draw, float band_draw);

}  // namespace game
