// The fourth phase of a game: the sneak-preview screen with its random rating, and the nine
// critics whose verdicts move the film's publicity.
#include "game/preview_reviews.h"

#include <utility>

#include "console/console.h"
#include "game/colours.h"
#include "game/phases.h"

namespace game {
namespace {

// Builds two screens that each end by waiting for a key. The preview reads the title and star
// names from the game state and draws a rating that is only shown. The reviews change the state:
// each source in the table gets its own draw, whose verdict is printed and added to publicity.
constexpr std::size_t full_name_field = 21;

constexpr const char* review_sources[] = {
    "THE NY TIMES ", "ENTERTAINMENT TONIGHT ", "MILO FENTRA ", "OTTO BRASKE ", "SNEAK PREVIEWS ",
    "ZED VORN ",     "TIME MAGAZINE ",         "NEWSWEEK ",    "LA TIMES ",
};

}  // namespace

// Slot 0 of star_names is not used. Both swaps can happen: for A, B, C with B and C filling the
// field, B goes to the middle first, then C takes its place, leaving A & B with C alone.
PreviewNames preview_name_layout(const std::array<std::string, 4>& star_names) {
  PreviewNames names{star_names[1], star_names[2], star_names[3]};
  if (names.left.size() == full_name_field) {
    std::swap(names.alone, names.left);
  }
  if (names.right.size() == full_name_field) {
    std::swap(names.alone, names.right);
  }
  return names;
}

int centred_column(std::size_t length) {
  return 20 - static_cast<int>(console::floor(static_cast<float>(length) / 2));
}

// The 3 is the width of " & ". Two names of 21 characters make 45, so centring gives 20 - 22 = -2,
// which is raised to 1.
int pair_column(const PreviewNames& names) {
  const int column = centred_column(names.left.size() + names.right.size() + 3);
  return column < 1 ? 1 : column;
}

// The empty entry at index 0 lets a draw from 1 index the table directly, so draw must not exceed
// 3.
const char* rating_for_draw(int draw) {
  constexpr const char* ratings[] = {"", "Rated PG", "Rated PG13", "Rated R"};
  return ratings[draw];
}

Verdict verdict_for_draw(int r) {
  if (r >= 9) {
    return {"LOVED IT!", 2};
  }
  if (r >= 6) {
    return {"LIKED IT.", 1};
  }
  if (r >= 3) {
    return {"DIDN'T LIKE IT.", -1};
  }
  return {"HATED IT!", -3};
}

void critic_verdict(GameState& game) {
  const Verdict verdict = verdict_for_draw(draw_one_to(10));
  console::print_line(verdict.text);
  game.publicity += verdict.publicity_change;
}

void show_sneak_preview(GameState& game) {
  console::clear_screen();
  use(colours().preview);
  console::locate(3, 7);
  console::print_line("Major Studio Sneak Preview");
  console::locate(5, 19);
  console::print_line("of");
  console::locate(8, centred_column(game.script_title().size()));
  use(colours().preview_title);
  console::print_line(game.script_title());
  use(colours().preview);
  console::locate(11, 16);
  console::print_line("starring");
  const PreviewNames names = preview_name_layout(game.star_names);
  console::locate(13, centred_column(names.alone.size()));
  console::print_line(names.alone);
  console::locate(15, pair_column(names));
  console::print_text(names.left);
  console::print_text(" & ");
  console::print_line(names.right);
  console::locate(18, 30);
  console::print_line(rating_for_draw(draw_one_to(3)));
  press_key_to_continue();
}

void show_reviews(GameState& game) {
  console::clear_screen();
  use(colours().reviews);
  console::print_line("THE REVIEWS ARE IN...");
  console::locate(3, 1);
  const std::size_t source_count = std::size(review_sources);
  for (std::size_t i = 0; i < source_count; ++i) {
    console::print_text(review_sources[i]);
    critic_verdict(game);
    // The verdict has already ended its line, so this leaves a blank row between critics: nine
    // sources starting at row 3 end on row 19.
    if (i + 1 < source_count) {
      console::print_line("");
    }
  }
  console::locate(23, 1);
  console::print_text(" HIT ANY KEY TO RELEASE THE MOVIE");
  console::read_key();
}

}  // namespace game
