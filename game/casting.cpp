// The second phase of a game: twelve candidates from the actor and actress files, listed with
// their pay, and three roles cast from them under each role's sex requirement.
#include "game/casting.h"

#include "console/console.h"
#include "game/colours.h"
#include "game/data_files.h"
#include "game/holds.h"
#include "game/phases.h"

namespace game {
namespace {

// Draws performers until one whose name no candidate has yet, and puts it in the first empty
// candidate slot.
void draw_new_candidate(GameState& game, int record_count) {
  for (;;) {
    const Performer performer = draw_performer(1, record_count);
    int j = 1;
    while (j <= candidate_count && !game.candidate_names[j].empty() &&
           game.candidate_names[j] != performer.name) {
      ++j;
    }
    if (j <= candidate_count && game.candidate_names[j].empty()) {
      game.candidate_names[j] = performer.name;
      game.candidate_traits[j] = performer.traits;
      return;
    }
  }
}

void draw_from_file(GameState& game, std::string_view file, int drawable, char sex_code,
                    int count) {
  open_performer_file(1, file, drawable, sex_code);
  for (int c = 0; c < count; ++c) {
    draw_new_candidate(game, drawable);
  }
  console::close(1);
}

bool can_play(const GameState& game, int role, int pick) {
  if (game.candidate_names[pick].empty()) {
    return false;  // already hired
  }
  const float required = game.role_traits[role][sex_trait];
  return required == either_sex || game.candidate_traits[pick][sex_trait] == required;
}

// The candidate number typed for the role, or 0 when the answer is refused.
int ask_for_candidate(const GameState& game, int role, int prompt_row) {
  console::locate(prompt_row, 1);
  console::print_line("Who will you cast as the");
  console::print_text(game.script_lines[3 + role]);
  console::print_text(" ");
  blank_answer_area();
  const std::string answer = console::read_line("");
  if (answer.size() > 2) {
    return 0;
  }
  const float pick = console::value_of(answer);
  if (pick < 1 || pick > candidate_count) {
    return 0;
  }
  const int candidate = static_cast<int>(console::round(pick));
  return can_play(game, role, candidate) ? candidate : 0;
}

}  // namespace

float salary_demand(const Traits& traits, float multiplier) {
  const float pay =
      console::floor(traits[talent_trait] * 0.5f + traits[popularity_trait]) * multiplier;
  return pay < 100 ? pay + 100 : pay;
}

std::string cast_line(std::string_view role_name, std::string_view star_name) {
  std::string line = std::string(role_name) + ":  " + std::string(star_name);
  if (line.size() > static_cast<std::size_t>(screen_columns)) {
    const std::size_t space = line.find(' ');
    if (space != std::string::npos) {
      line.erase(0, space + 1);
    }
  }
  return line;
}

void show_casting_header(const GameState& game) {
  use(colours().casting_page);
  console::clear_screen();
  use(colours().casting_heading);
  console::locate(7, 14);
  console::print_line("CASTING CALL");
  use(colours().casting_text);
  console::locate(10, 19);
  console::print_line("FOR");
  const float half = console::floor(static_cast<float>(game.script_title().size()) * 0.5f);
  console::locate(13, 19 - static_cast<int>(half));
  console::print_line("\"" + game.script_title() + "\"");
  console::locate(20, 15);
  console::print_line("PLEASE WAIT");
}

void draw_candidates(GameState& game) {
  // 4 to 8 actors. The 4 is added before the floor, as the rules have it: at the very top of
  // the generator's range that can differ from draw_from(4, 5).
  game.actor_count = static_cast<std::int16_t>(console::floor(console::random() * 5 + 4));
  draw_from_file(game, actor_file, drawable_actors, actor_sex_code, game.actor_count);
  draw_from_file(game, actress_file, drawable_actresses, actress_sex_code,
                 candidate_count - game.actor_count);
}

void show_candidate_list(GameState& game) {
  console::clear_screen();
  use(colours().candidate_headings);
  console::tab_to(6);
  console::print_text("NAME");
  console::locate_col(34);
  console::print_line("PAY");
  use(colours().actors);
  console::print_line();
  for (int i = 1; i <= candidate_count; ++i) {
    if (i == game.actor_count + 1) {
      use(colours().actresses);
    }
    console::locate_col(i < 10 ? 2 : 1);
    console::print_number(static_cast<float>(i));
    console::print_text(") ");
    console::print_text(game.candidate_names[i]);
    console::locate_col(30);
    const float multiplier = draw_from(31, 300);
    game.candidate_pay[i] = salary_demand(game.candidate_traits[i], multiplier);
    std::string digits = money_digits(game.candidate_pay[i]);
    if (digits.size() < 4) {
      digits = "  " + digits;
    }
    console::print_line("$" + with_thousands(digits));
  }
  use(colours().candidate_headings);
  console::print_line();
}

void cast_role(GameState& game, int role) {
  const int prompt_row = 16 + 3 * (role - 1);
  int pick = 0;
  while (pick == 0) {
    pick = ask_for_candidate(game, role, prompt_row);
  }
  // The row is blanked first: a shortened line may be shorter than the answer it replaces.
  console::locate(prompt_row + 1, 1);
  console::print_text(std::string(screen_columns, ' '));
  console::locate(prompt_row + 1, 1);
  console::print_text(cast_line(game.script_lines[3 + role], game.candidate_names[pick]));
  if (role < 3) {
    console::print_line();
  }
  game.star_names[role] = game.candidate_names[pick];
  game.total_cost += game.candidate_pay[pick];
  game.candidate_names[pick].clear();
  game.star_traits[role] = game.candidate_traits[pick];
}

void casting_call(GameState& game) {
  show_casting_header(game);
  console::flush_screen();  // the header stays up while the performer files are read
  draw_candidates(game);
  hold_screen(Hold::casting_call);
  show_candidate_list(game);
  for (int role = 1; role <= 3; ++role) {
    cast_role(game, role);
  }
  hold_screen(Hold::last_role_cast);  // no prompt follows to keep its line up
}

}  // namespace game
