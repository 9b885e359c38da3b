// Steps of the production phase: the budget answer and its checks, the production event and
// the cost overrun.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/state.h"

namespace game {

inline constexpr float largest_budget = 30000;

struct GroupedAmount {
  bool ok = false;
  float amount = 0;
};
// An amount typed in dollars with thousands commas ("5,000,000"), in thousands of dollars.
GroupedAmount parse_grouped_amount(std::string_view text);
// The budget an answer stands for, in thousands, or nothing when the answer is refused.
std::optional<float> accepted_budget(std::string_view answer, float budget_min);

// Production event r (1-10): shows its message from row 8 and applies its effect; 8 to 10
// are no event.
void apply_production_event(GameState& game, int r);

struct Overrun {
  const char* message;
  float fraction;
};
Overrun overrun_for_draw(int q);  // q 1-100
// The budget raised by the overrun, the increase floored in single precision.
float budget_after_overrun(float budget, float fraction);

void ask_production_budget(GameState& game);

}  // namespace game
