// zarno: the movie-studio game on a 40-column colour screen.
#include "console/terminal.h"
#include "game/phases.h"

namespace {

constexpr console::ProgramAbout about{
    "zarno",
    "Movie Zarno: run a movie studio on a 40-column colour screen. Pick a script, cast three\n"
    "stars, set a budget, and follow the film through its reviews, the box office and the\n"
    "awards into the high-score tables. The scores are kept in TOPSC.dat: in the current\n"
    "folder when the data files are there, else in $XDG_DATA_HOME/studio-disk (by default\n"
    "~/.local/share/studio-disk).",
    "6 zarno"};

}  // namespace

int main(int argc, char** argv) {
  return console::run_program(argc, argv, about, game::run_game);
}
