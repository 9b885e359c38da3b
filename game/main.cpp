// zarno: the movie-studio game on a 40-column colour screen.
#include "console/command_line.h"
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
  if (const auto status = console::answer_command_line(argc, argv, about))
    return *status;
  return console::run_on_terminal(argv[0], game::run_game);
}
