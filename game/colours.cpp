// The palette in force and the one way the game sets a colour.
#include "game/colours.h"

#include "console/console.h"

namespace game {

const Palette& colours() {
  return standard_palette;
}

void use(const Ink& ink) {
  if (ink.background == background_in_force) {
    console::set_colour(ink.foreground);
  } else {
    console::set_colour(ink.foreground, ink.background);
  }
}

}  // namespace game
