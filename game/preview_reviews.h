// Steps of the sneak preview and the reviews: the layout of the stars' names, the rating and
// the critics' verdicts.
#pragma once

#include <string>

#include "game/state.h"

namespace game {

// Where the three stars stand on the preview screen: one name alone on row 13, two on row 15.
// A name that fills the whole 21-character field is moved to row 13.
struct PreviewNames {
  std::string alone;
  std::string left;
  std::string right;
};
PreviewNames preview_name_layout(const std::array<std::string, 4>& star_names);
int centred_column(std::size_t length);      // 20 - floor(length / 2)
int pair_column(const PreviewNames& names);  // the column of row 15, at least 1

const char* rating_for_draw(int draw);  // 1-3

struct Verdict {
  const char* text;
  float publicity_change;
};
Verdict verdict_for_draw(int r);  // r 1-10

// Draws one verdict, prints it at the print position and moves publicity by it.
void critic_verdict(GameState& game);

}  // namespace game
