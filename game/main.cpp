// zarno: the movie-studio game on a 40-column colour screen.
#include <cstdlib>

#include "console/console.h"
#include "console/terminal/terminal.h"
#include "game/phases.h"

int main(int argc, char** argv) {
  // ZARNO_WIDE: whether the 40-column screen goes on double-width lines (README, Settings).
  console::choose_wide_screen(console::wide_screen_from(std::getenv("ZARNO_WIDE")));
  return console::run_program(argc, argv, {"zarno", game::help_text, "6 zarno"}, game::run_game);
}
