// The box-office arithmetic of the theatrical run, apart from its screens so that each rule can
// be checked on its own. Money is in thousands of dollars, all of it single precision.
#pragma once

#include "game/state.h"

namespace game {

// What the three roles promise: their talent and popularity requirements, compounded by 1.1.
float script_appeal(const GameState& game);
// 0 or less: minus every shortfall of a star against its role in traits 3 to 8.
float casting_fit(const GameState& game);
float publicity_bonus(float publicity);  // publicity already floored at -1
float budget_bonus(float effective_budget);
float opening_potential(const GameState& game);  // reads publicity as the phase leaves it

// The takings before week 1, from the opening potential and a draw of random().
float opening_gross(float potential, float draw);
// How fast the takings fall for run profile 1, 2 or 3.
float weekly_drop_rate(int run_profile);
// One week: the fixed amount taken off, then the percentage drop, and never below 200.
float next_weekly_gross(float weekly_gross, float taken_off, float drop_rate);
// A week of 500 or more earns the film another week.
bool stays_in_theaters(float weekly_gross);

}  // namespace game
