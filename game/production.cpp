// The third phase of a game: the salary total, the production budget typed and checked, one
// production event, one cost overrun, and the film's total cost.
#include "game/production.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "game/colours.h"
#include "game/phases.h"

namespace game {
namespace {

// Runs the production phase on amounts kept in thousands of dollars. The budget question repeats
// until an answer passes the checks, then one draw picks an event and another an overrun. Events
// change publicity or total_cost directly, while the overrun raises production_budget, which joins
// total_cost only at the end. The order matters: the salary screen shows total_cost before
// anything else is added to it.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

void show_salary_total_and_question(const GameState& game) {
  console::clear_screen();
  use(colours().salary_total);
  console::print_text("Total cost of salaries: $");
  console::print_line(money_text(game.total_cost));
  console::locate(3, 1);
  console::print_line("How much do you want to spend on:");
  console::print_text("production(");
  console::print_text(money_text(game.budget_min));
  console::print_line("-30,000,000)");
}

void apply_cost_overrun(GameState& game) {
  use(colours().cost_overrun);
  const int q = draw_one_to(100);
  const Overrun overrun = overrun_for_draw(q);
  console::locate(14, 1);
  console::print_line(overrun.message);
  game.production_budget = budget_after_overrun(game.production_budget, overrun.fraction);
}

// Adds the budget to the running total, so it must run once, after the overrun has raised the
// budget. Event costs are already in total_cost and so escape the overrun percentage.
void show_total_cost(GameState& game) {
  game.total_cost += game.production_budget;
  console::locate(19, 1);
  console::print_text("TOTAL COST = $");
  console::print_line(money_text(game.total_cost));
  press_key_to_continue();
}

}  // namespace

// Checks from the right, where commas must stand at offsets 3 and 7 and digits everywhere else.
// "5,000,000" loses its last four characters to become "5,000", then its comma, and yields 5000.
// The last three digits are dropped, not rounded: "5,000,999" also yields 5000.
GroupedAmount parse_grouped_amount(std::string_view text) {
  const std::size_t length = text.size();
  for (std::size_t p = 0; p < length; ++p) {
    const char c = text[length - 1 - p];
    const bool comma_place = p == 3 || p == 7;
    if (comma_place ? c != ',' : !is_digit(c)) {
      return {};
    }
  }
  // Empty and very short texts pass the loop, so they are refused here, before length - 4 could
  // wrap around.
  if (length < 4) {
    return {};
  }
  std::string digits(text.substr(0, length - 4));
  // With the last group gone, the remaining comma is the fourth character from the end.
  if (digits.size() > 3) {
    digits.erase(digits.size() - 4, 1);
  }
  float amount = 0;
  for (const char c : digits) {
    amount = amount * 10 + static_cast<float>(c - '0');
  }
  return {true, amount};
}

// Tries the answer as a plain number first: "5000000" becomes 5000. If that falls below the
// minimum, the answer must pass as a grouped amount, so plain digits that are too low are refused
// there for want of commas.
std::optional<float> accepted_budget(std::string_view answer, float budget_min) {
  if (answer.size() < 7 || answer.size() > 11) {
    return std::nullopt;
  }
  const double thousands = console::value_of_exactly(answer) / 1000;
  float amount = 0;
  if (thousands >= budget_min) {
    // Floored before it goes to single precision, where 30000.999 would round up to 30001.
    amount = static_cast<float>(std::floor(thousands));
  } else {
    const GroupedAmount grouped = parse_grouped_amount(answer);
    if (!grouped.ok) {
      return std::nullopt;
    }
    amount = grouped.amount;
  }
  // Both readings meet here: a grouped amount has not been compared with the minimum yet, and
  // neither reading with the upper limit.
  if (amount < budget_min || amount > largest_budget) {
    return std::nullopt;
  }
  return amount;
}

void apply_production_event(GameState& game, int r) {
  // Returns before the colour or print position changes, so the screen stays as it was. For draws
  // from 1 up, this leaves only 7 to the default case.
  if (r >= 8) {
    return;
  }
  use(colours().production_event);
  console::locate(8, 1);
  const auto& stars = game.star_names;
  switch (r) {
    case 1:
      print_wrapped(stars[1] +
                    " has been arrested for possession of cocaine. The bad publicity could hurt "
                    "the movie.");
      game.publicity -= 2;
      break;
    case 2:
      print_wrapped(stars[2] +
                    " is suing the National Enquirer. The publicity could be good for the movie.");
      game.publicity += 3;
      break;
    case 3:
      console::print_line("A stunt man is killed while filming.");
      console::print_line("The publicity could be bad.");
      game.publicity -= 2;
      break;
    case 4:
      print_wrapped(stars[3] + " is injured in a car accident. The delay will cost you $200,000.");
      game.total_cost += 200;
      break;
    case 5:
      print_wrapped(stars[1] + " hates the director. Getting a new one will cost $450,000.");
      game.total_cost += 450;
      break;
    case 6: {
      const char* partner = game.star_traits[2][sex_trait] == female ? "athlete" : "singer";
      print_wrapped(stars[2] + " has started dating a famous " + partner +
                    ". The publicity could be good for the movie.");
      game.publicity += 2;
      break;
    }
    default:
      print_wrapped(stars[1] +
                    " has just written an autobiography. The publicity could be good for the "
                    "movie.");
      game.publicity += 1;
      break;
  }
}

// Thresholds are tested from the top down, so each test relies on the ones above it. Of the
// hundred draws, 31 stay on budget, 40 give 2%, 15 give 5%, 8 give 10%, 4 give 20% and 2 give 30%.
Overrun overrun_for_draw(int q) {
  if (q >= 70) {
    return {"The movie comes in on budget", 0.0f};
  }
  if (q >= 30) {
    return {"The production went 2% over budget", 0.02f};
  }
  if (q >= 15) {
    return {"The production went 5% over budget", 0.05f};
  }
  if (q >= 7) {
    return {"The production went 10% over budget", 0.1f};
  }
  if (q >= 3) {
    return {"The production went 20% over budget", 0.2f};
  }
  return {"The production went 30% over budget", 0.3f};
}

// A budget of 1234 with a 5% overrun grows by 61.7, floored to 61, giving 1295.
float budget_after_overrun(float budget, float fraction) {
  const float increase = budget * fraction;
  return budget + console::floor(increase);
}

void ask_production_budget(GameState& game) {
  std::optional<float> budget;
  // A refused answer shows no message; the same row is prompted again with the answer area
  // blanked.
  while (!budget) {
    console::locate(5, 1);
    use(colours().budget_entry);
    console::print_text("$");
    blank_answer_area();
    budget = accepted_budget(console::read_line(""), game.budget_min);
  }
  game.production_budget = *budget;
  // Spending above budget_cap still counts as cost but not here. This is set before the overrun,
  // which therefore raises the cost without raising effective_budget.
  game.effective_budget = std::min(*budget, game.budget_cap);
}

void production(GameState& game) {
  show_salary_total_and_question(game);
  ask_production_budget(game);
  const int r = draw_one_to(10);
  apply_production_event(game, r);
  apply_cost_overrun(game);
  show_total_cost(game);
}

}  // namespace game
