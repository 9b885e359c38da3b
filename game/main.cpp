// zarno: the movie-studio game on a 40-column colour screen.
#include "console/terminal/terminal.h"
#include "game/phases.h"

int main(int argc, char** argv) {
  return console::run_program(argc, argv, {"zarno", game::help_text, "6 zarno"}, game::run_game);
}
