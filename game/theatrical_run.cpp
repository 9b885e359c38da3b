// Phase 5: the theatrical run. The opening potential comes from the roles, the cast's fit,
// publicity and budget; the weekly takings then fall until a week brings in less than $500,000,
// and a closing screen tells how long the film ran and what it took.
#include "game/theatrical_run.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "game/colours.h"
#include "game/phases.h"

namespace game {
namespace {

constexpr int last_compared_trait = 8;
constexpr int role_count = 3;

constexpr int subtotal_row = 14;

constexpr float takings_floor = 200;
constexpr float hold_over_takings = 500;

void show_week(float week, float weekly_gross) {
  console::locate(1, 17);
  console::print_text("WEEK ");
  console::print_number(week);
  console::print_line();
  console::locate(7, 1);
  console::print_text("WEEKLY GROSS - $");
  console::print_text(money_text(weekly_gross));
  console::print_line("   ");  // blanks the tail of a longer figure from the week before
}

void show_total(const GameState& game) {
  console::locate(12, 1);
  console::print_text("TOTAL GROSS - $");
  console::print_line(money_text(game.total_gross));
}

void show_closing_screen(const GameState& game, float week) {
  console::clear_screen();
  console::locate(10, 4);
  // Stars in role order, whatever order the preview used.
  print_wrapped("\"" + game.script_title() + "\" starring " + game.star_names[1] + ", " +
                game.star_names[2] + " and " + game.star_names[3] +
                " has been pulled from theaters after" + console::number_text(week) + " weeks.");
  // Row 14, or the first row below a message long enough to reach it.
  console::locate(std::max(subtotal_row, console::cursor_row()), 1);
  console::print_text("Subtotal = $");
  console::print_line(money_text(game.total_gross));
  press_key_to_continue();
}

}  // namespace

float script_appeal(const GameState& game) {
  float appeal = 0;
  for (int role = 1; role <= role_count; ++role) {
    const Traits& wanted = game.role_traits[role];
    appeal = console::floor((wanted[talent_trait] + wanted[popularity_trait] + appeal) * 1.1f);
  }
  return appeal;
}

float casting_fit(const GameState& game) {
  float fit = 0;
  for (int trait = talent_trait; trait <= last_compared_trait; ++trait) {
    for (int role = 1; role <= role_count; ++role) {
      const float wanted = game.role_traits[role][trait];
      const float has = game.star_traits[role][trait];
      if (has < wanted) {
        fit = fit - wanted + has;
      }
    }
  }
  return fit;
}

float publicity_bonus(float publicity) {
  return publicity * 90 + 50;
}

float budget_bonus(float effective_budget) {
  return console::floor(effective_budget / 100);
}

float opening_potential(const GameState& game) {
  return (script_appeal(game) + casting_fit(game)) * 38 + publicity_bonus(game.publicity) +
         budget_bonus(game.effective_budget);
}

float opening_gross(float potential, float draw) {
  return (potential - console::floor(draw * 950 + 1)) * 8;
}

float weekly_drop_rate(int run_profile) {
  switch (run_profile) {
    case 1:
      return 0.02f;
    case 2:
      return 0.07f;
    default:
      return 0.15f;
  }
}

float next_weekly_gross(float weekly_gross, float taken_off, float drop_rate) {
  float gross = weekly_gross - taken_off;
  gross = gross - console::floor(gross * drop_rate);
  return gross < takings_floor ? takings_floor : gross;
}

bool stays_in_theaters(float weekly_gross) {
  return weekly_gross >= hold_over_takings;
}

void run_theatrical_release(GameState& game) {
  use(colours().run_page);
  console::clear_screen();
  use(colours().run_weeks);

  // A film the reviews sank counts as publicity -1, however far below it fell.
  if (game.publicity < 0) {
    game.publicity = -1;
  }
  float weekly_gross = opening_gross(opening_potential(game), console::random());
  const float drop_rate = weekly_drop_rate(draw_one_to(3));

  float week = 1;
  for (;;) {
    const float taken_off = draw_from(100, 1200);
    weekly_gross = next_weekly_gross(weekly_gross, taken_off, drop_rate);
    show_week(week, weekly_gross);
    game.total_gross = game.total_gross + weekly_gross;
    show_total(game);
    press_key_to_continue();
    if (!stays_in_theaters(weekly_gross)) {
      break;
    }
    week = week + 1;
  }
  show_closing_screen(game, week);
}

}  // namespace game
