// zarno: the movie-studio game on a 40-column colour screen.
#include <cstdlib>

#include "console/console.h"
#include "console/terminal/terminal.h"
#include "game/driver.h"
#include "game/phases.h"

namespace {

constexpr console::ProgramSetting seed_word[] = {
    {game::replay_seed_word, "N", "play the game of seed N, as ZARNO_SEED=N does",
     game::replay_seed_setting, game::takes_replay_seed, "a whole number from 0 to 4294967295"},
};

}  // namespace

int main(int argc, char** argv) {
  // ZARNO_WIDE: whether the 40-column screen goes on double-width lines (README, Settings).
  console::choose_wide_screen(console::wide_screen_from(std::getenv("ZARNO_WIDE")));
  return console::run_program(argc, argv, {"zarno", game::help_text, "6 zarno", {}, seed_word},
                              game::run_game);
}
