// Phase 6: the invitation, the awards ceremony (best actress, best actor, best picture, each
// handed over by a presenter from the performer files who is none of this game's candidates or
// stars), and the re-release that any award won brings.
#include "game/awards.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "game/colours.h"
#include "game/data_files.h"
#include "game/phases.h"

namespace game {
namespace {

// These four are film numbers, indexes into script_titles. The first two are never credited to
// others; the last two depend on the winner's traits.
constexpr int slasher_nights = 2;
constexpr int bonkers = 7;
constexpr int final_reunion = 6;
constexpr int got_music = 9;

// Both ends of the range first to last are included. The three stars are compared whatever their
// sex.
bool is_candidate_or_star(const GameState& game, const std::string& name, int first, int last) {
  for (int c = first; c <= last; ++c) {
    if (game.candidate_names[c] == name) {
      return true;
    }
  }
  for (int n = 1; n <= 3; ++n) {
    if (game.star_names[n] == name) {
      return true;
    }
  }
  return false;
}

// The candidates of the presenter's sex are first to last; hired ones left the list when
// they were cast, which is why the stars are compared as well.
void announce_presenter(const GameState& game, std::string_view file_name, int record_count,
                        int first, int last) {
  console::flush_screen();  // the introduction is up while the file is read
  console::open_records(1, file_name, performer_record_length);
  std::string name;
  // Draws again until the name is free, so the file must hold at least one drawable performer
  // outside the candidates and stars.
  do {
    name = draw_performer(1, record_count).name;
  } while (is_candidate_or_star(game, name, first, last));
  console::tab_to(7);
  console::print_line(name);
  console::close_all();
}

// Actors were drawn first and fill slots 1 to actor_count; actresses fill the rest. With
// actor_count 5, the actresses are 6 to 12.
void announce_actor_presenter(const GameState& game) {
  announce_presenter(game, actor_file, drawable_actors, 1, game.actor_count);
}

void announce_actress_presenter(const GameState& game) {
  announce_presenter(game, actress_file, drawable_actresses, game.actor_count + 1, candidate_count);
}

// No star won: an unhired candidate of that sex wins, credited with another built-in film.
std::string candidate_wins(const GameState& game, float sex) {
  // Casting clears the name of a hired candidate, so an empty slot is skipped. The loop needs at
  // least one unhired candidate of this sex to end.
  int c = 0;
  do {
    c = draw_one_to(candidate_count);
  } while (game.candidate_names[c].empty() || game.candidate_traits[c][sex_trait] != sex);
  console::print_line(game.candidate_names[c]);
  WinnerTraits winner_traits{};
  for (int k = 1; k <= trait_count; ++k) {
    // The film rules compare traits with whole numbers, so the fractions go first.
    winner_traits[k] = static_cast<std::int16_t>(console::round(game.candidate_traits[c][k]));
  }
  int f = 0;
  do {
    f = draw_one_to(script_count);
  } while (!film_allowed(game, f, winner_traits));
  return game.script_titles[f];
}

// Only a win by one of the player's stars raises oscar_factor, by 0.4. The threshold is a whole
// number from 6 to 35, drawn afresh for each acting award.
void acting_award(GameState& game, float sex) {
  use(colours().award_winner);
  const float threshold = draw_from(6, 30);
  std::string winning_film;
  if (const int star = winning_star(game, static_cast<int>(sex), threshold); star != 0) {
    console::print_line(game.star_names[star]);
    winning_film = game.script_title();
    game.oscar_factor = game.oscar_factor + 0.4f;
  } else {
    winning_film = candidate_wins(game, sex);
  }
  console::locate_col(3);
  use(colours().award_words);
  console::print_text(" for ");
  use(colours().award_film);
  console::print_line(winning_film);
  use(colours().award_words);
  press_key_to_continue();
}

void best_picture(GameState& game) {
  console::locate_col(6);
  use(colours().award_film);
  // A whole number from 21 to 150, set against the talent of all three roles and all three stars
  // together. A sum equal to it loses.
  const float threshold = draw_from(21, 130);
  const float picture_score =
      game.role_traits[1][talent_trait] + game.role_traits[2][talent_trait] +
      game.role_traits[3][talent_trait] + game.star_traits[1][talent_trait] +
      game.star_traits[2][talent_trait] + game.star_traits[3][talent_trait];
  if (picture_score > threshold) {
    console::print_line(game.script_title());
    game.oscar_factor = game.oscar_factor + 1;
  } else {
    int f = 0;
    do {
      f = draw_one_to(script_count);
    } while (!picture_film_allowed(game, f));
    console::print_line(game.script_titles[f]);
  }
  use(colours().award_words);
  press_key_to_continue();
}

void show_invitation() {
  use(colours().invitation);
  console::clear_screen();
  const std::string_view edge = "+-------------------------------------+";
  console::print_line(edge);
  for (int row = 2; row <= 21; ++row) {
    console::locate(row, 1);
    console::print_line("!");
    console::locate(row, 39);
    console::print_line("!");
  }
  console::locate(22, 1);
  console::print_line(edge);
  const struct {
    int row;
    int col;
    const char* text;
  } lines[] = {
      {4, 3, "*  I  n  v  i  t  a  t  i  o  n   *"}, {7, 4, "= = = = = = = = = = = = = = = = ="},
      {11, 5, "The Academy of Motion Pictures"},     {13, 6, "Arts and Sciences cordially"},
      {15, 4, "invites you to attend its annual"},   {17, 8, "Academy Awards ceremony."},
  };
  // The frame is already up, so each line is placed by its own row and column inside it.
  for (const auto& line : lines) {
    console::locate(line.row, line.col);
    console::print_line(line.text);
  }
  console::locate(24, 1);
  console::print_text(" PRESS A KEY TO ATTEND");
  console::read_key();
}

void welcome_to_the_ceremony() {
  use(colours().ceremony);
  console::clear_screen();
  console::print_line();
  console::tab_to(5);
  console::print_line("Welcome to the annual Academy");
  console::tab_to(10);
  console::print_line("Awards presentation.");
}

// Rows 5 and 6: who hands the award over.
void introduce_presenter(std::string_view introduction) {
  console::locate(5, 1);
  console::print_line(introduction);
}

// Best actress is shown under the welcome; the later awards each have a screen of their own.
void best_actress(GameState& game) {
  introduce_presenter("   Here to present the first award is ");
  // An actor presents the actress award and an actress the actor award.
  announce_actor_presenter(game);
  console::locate(10, 1);
  console::print_line(" The winner of the Oscar for Best");
  console::print_text("  Actress is ");
  acting_award(game, female);
}

void best_actor(GameState& game) {
  console::clear_screen();
  introduce_presenter("   Here to award the next Oscar is");
  announce_actress_presenter(game);
  console::locate(10, 1);
  console::print_line(" The winner of the Academy Award for");
  console::print_text("  Best Actor is ");
  acting_award(game, male);
}

void best_picture_award(GameState& game) {
  console::clear_screen();
  introduce_presenter("   Here to award the final Oscar is");
  // Either sex may present the last award, with about even chances.
  if (console::random() > 0.5f) {
    announce_actor_presenter(game);
  } else {
    announce_actress_presenter(game);
  }
  console::locate(10, 1);
  console::print_line(" The award for Best Picture goes to");
  best_picture(game);
}

void rerelease(GameState& game) {
  use(colours().rerelease);
  console::clear_screen();
  console::locate(5, 1);
  // The factor is above zero only if the film or one of its stars won something.
  if (!(game.oscar_factor > 0)) {
    console::locate(15, 1);
    console::print_line("Your movie will not be re-released.");
  } else {
    console::print_line("Because of the Oscars, your movie");
    console::print_line("will be re-released.");
    press_key_to_continue();
    game.oscar_factor = capped_oscar_factor(game.oscar_factor);
    // The draws are taken in separate statements because C++ does not fix the order in which
    // arguments are evaluated, and swapping them would change the result.
    const float base_draw = console::random();
    const float band_draw = console::random();
    game.rerelease_gross =
        rerelease_takings(game.oscar_factor, game.total_gross, base_draw, band_draw);
    // Added only after the takings were worked out from the earlier gross. The profit and loss
    // statement prints this total as revenue.
    game.total_gross = game.total_gross + game.rerelease_gross;
    console::locate(10, 1);
    console::print_text("The re-release grosses $");
    console::print_line(money_text(game.rerelease_gross));
  }
  press_key_to_continue();
}

}  // namespace

// On top of the best picture rules, film 9 needs a winner with a music trait of at least 5, and
// film 6 refuses a woman whose age trait is below 5.
bool film_allowed(const GameState& game, int f, const WinnerTraits& winner_traits) {
  if (!picture_film_allowed(game, f)) {
    return false;
  }
  if (f == got_music && winner_traits[music_trait] < 5) {
    return false;
  }
  return !(f == final_reunion && winner_traits[sex_trait] == female &&
           winner_traits[age_trait] < 5);
}

bool picture_film_allowed(const GameState& game, int f) {
  // The player's own film is recognised by its title text, not by its number.
  return game.script_titles[f] != game.script_title() && f != slasher_nights && f != bonkers;
}

// Star and role talent are added and must exceed the threshold: 7 and 5 win against 11 but not
// against 12.
int winning_star(const GameState& game, int sex, float threshold) {
  for (int n = 1; n <= 3; ++n) {
    if (game.star_traits[n][sex_trait] == static_cast<float>(sex) &&
        game.star_traits[n][talent_trait] + game.role_traits[n][talent_trait] > threshold) {
      return n;  // the first star that qualifies; the others are not looked at
    }
  }
  return 0;
}

float capped_oscar_factor(float oscar_factor) {
  // One acting award gives 0.4 and two give 0.8, both kept; best picture alone stays at 1. Best
  // picture with one or two acting awards, 1.4 or 1.8, becomes 1.3.
  return oscar_factor > 1 ? 1.3f : oscar_factor;
}

// With a draw from 0 up to but not including 1, a gross below 20000 gives 9501 to 29500, one above
// 80000 gives 15 to 20 percent of itself, and the rest, both limits included, give 20 to 39
// percent. A gross of 50000 and a draw of 0.5 give 30 percent, 15000.
float takings_factor(float total_gross, float draw) {
  if (total_gross < 20000) {
    return console::floor(draw * 20000) + 9501;  // the same whatever the film earned
  }
  if (total_gross > 80000) {
    return (console::floor(draw * 6) + 15) * total_gross / 100;
  }
  return (console::floor(draw * 20) + 20) * total_gross / 100;
}

// The base, 0 to 499, is added after the factor is applied and so is not scaled by it. Factor 0.4,
// gross 50000 and both draws 0.5 give 0.4 * 15000 + 250 = 6250.
float rerelease_takings(float oscar_factor, float total_gross, float base_draw, float band_draw) {
  const float base = console::floor(base_draw * 500);
  return console::floor(oscar_factor * takings_factor(total_gross, band_draw) + base);
}

// The order matters: best actress goes on under the welcome without clearing the screen, and the
// re-release reads the oscar_factor that the three awards have built up.
void academy_awards(GameState& game) {
  show_invitation();
  welcome_to_the_ceremony();
  best_actress(game);
  best_actor(game);
  best_picture_award(game);
  rerelease(game);
}

}  // namespace game
