// The game's score file reader, for the start page: before the page takes a file the player
// chose as the game's scores, it writes the file as the score file into this module's folder
// and runs it (web/site/kept_scores.js). A file the game would refuse ends the module as it ends
// the game, with the game's message on standard error and status 1; one it reads prints
// "sound", or "check failed" when its check value does not agree with its tables (the game then
// keeps the tables but lowers the value it writes back, so the file keeps failing).
#include <unistd.h>

#include <cstdio>

#include "game/score_file.h"

namespace {

// Where the page puts the file (see kept_scores.js).
constexpr const char* check_folder = "/check";

}  // namespace

int main() {
  if (::chdir(check_folder) != 0) {
    std::perror(check_folder);
    return 2;
  }
  game::ScoreBoard board;
  game::load_score_file(board);
  std::puts(board.check_failed ? "check failed" : "sound");
  return 0;
}
