// Steps of the casting call: the candidates drawn from the performer files, their list with
// the pay each demands, and the casting of the three roles.
#pragma once

#include <string>
#include <string_view>

#include "game/state.h"

namespace game {

// floor(talent * 0.5 + popularity) * multiplier, raised by 100 when below 100.
float salary_demand(const Traits& traits, float multiplier);
// The line shown once a role is cast; one leading word of the role name goes when it would
// not fit the 40-column row.
std::string cast_line(std::string_view role_name, std::string_view star_name);

void show_casting_header(const GameState& game);
void draw_candidates(GameState& game);
void show_candidate_list(GameState& game);  // rolls each candidate's pay as it is listed
void cast_role(GameState& game, int role);  // role 1-3, asked at rows 16, 19 and 22

}  // namespace game
