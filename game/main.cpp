// zarno: the movie-studio game on a 40-column colour screen.
#include "console/terminal.h"
#include "game/phases.h"

int main(int /*argc*/, char** argv) {
  return console::run_on_terminal(argv[0], game::run_game);
}
