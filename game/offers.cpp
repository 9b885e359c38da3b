// The first phase of a game: three different scripts are drawn from the built-in table, read
// from the script files, shown in three bands of seven rows, and the player picks one.
#include "game/offers.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "game/colours.h"
#include "game/data_files.h"
#include "game/holds.h"
#include "game/phases.h"

namespace game {
namespace {

constexpr int offer_count = 3;

// The slot the drawn title goes into: the first empty offer, unless an earlier offer already
// holds the same title (0 then, and the draw is repeated).
int free_offer_slot(const GameState& game, const std::string& title) {
  for (int o = 1; o <= offer_count; ++o) {
    const std::string& placed = game.offer_lines[o][1];
    if (placed.empty()) {
      return o;
    }
    if (placed == title) {
      return 0;
    }
  }
  return 0;
}

int draw_distinct_title(GameState& game) {
  for (;;) {
    const int t = draw_one_to(script_count);
    const std::string& title = game.script_titles[t];
    const int slot = free_offer_slot(game, title);
    if (slot != 0) {
      game.offer_lines[slot][1] = title;
      return t;
    }
  }
}

}  // namespace

int offer_colour(int offer) {
  return colours().offer_bands[static_cast<std::size_t>(offer)];
}

void print_band_line(int row, std::string_view text) {
  console::locate(row, 1);
  console::print_text(text);
  const int filler = std::max(0, screen_columns - static_cast<int>(text.size()));
  console::print_line(std::string(static_cast<std::size_t>(filler), ' '));
}

void draw_offers(GameState& game) {
  use(colours().offers_page);
  console::clear_screen();
  console::print_line();
  console::print_line();
  for (int o = 1; o <= offer_count; ++o) {
    const int t = draw_distinct_title(game);
    use(Ink{offer_colour(o)});
    console::print_text("Buying script number");
    console::print_number(static_cast<float>(o));
    console::print_line();
    console::flush_screen();  // each row is seen before its script is read
    const ScriptData data = read_script_data(t);
    for (int i = 2; i <= 6; ++i) {
      game.offer_lines[o][i] = data.lines[i];
    }
    game.offer_role_traits[o] = data.role_traits;
  }
  hold_screen(Hold::scripts_bought);
}

void show_offers(const GameState& game) {
  const std::string role_indent(10, ' ');
  console::clear_screen();
  int row = 1;
  for (int o = 1; o <= offer_count; ++o) {
    const int colour = offer_colour(o);
    const auto& lines = game.offer_lines[o];
    use(colours().offer_rule);
    console::locate(row, 1);
    console::print_line(std::string(screen_columns, '_'));
    ++row;
    use({colour, colours().offer_paper});
    print_band_line(row++, console::number_text(static_cast<float>(o)) + ")  " + lines[1]);
    use({colours().offer_paper, colour});
    print_band_line(row++, lines[2]);
    print_band_line(row++, lines[3]);
    print_band_line(row++, "*Roles==> " + lines[4]);
    print_band_line(row++, role_indent + lines[5]);
    print_band_line(row++, role_indent + lines[6]);
  }
  use(colours().offers_page);
  console::print_line();
  use(colours().offers_question);
  console::print_line("You have been sent three scripts.");
  console::print_text("Which do you want to produce(1 - 3)?");
}

void choose_offer(GameState& game) {
  const int choice = console::read_menu_digit(1, offer_count);
  console::print_line(std::to_string(choice));
  game.script_lines = game.offer_lines[choice];
  game.role_traits = game.offer_role_traits[choice];
  for (int t = 1; t <= script_count; ++t) {
    if (game.script_titles[t] == game.script_title()) {
      game.budget_min = game.budget_limits[t][1];
      game.budget_cap = game.budget_limits[t][2];
      break;
    }
  }
}

void offer_scripts(GameState& game) {
  draw_offers(game);
  show_offers(game);
  choose_offer(game);
  hold_screen(Hold::script_chosen);
}

}  // namespace game
