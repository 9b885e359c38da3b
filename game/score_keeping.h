// What the player is told about the score file when it cannot do its work: before the title, a
// damaged file (with the choice of keeping it aside and starting afresh) and a file that could
// not be replaced; after a game, a result that could not be saved.
#pragma once

#include <string>

#include "console/console.h"

namespace game {

// Before the title. A link that leads nowhere or to no regular file, and a file that cannot be
// read at all, end the program; a damaged file offers to be kept aside under a dated name for
// the first tables, or to quit; a file that could not be replaced is said to keep no scores,
// and the game plays on.
void prepare_score_file();

// The name a damaged file is kept aside under, from the date and time: "TOPSC-damaged-" and
// the year, month, day, hours, minutes and seconds (then ".dat", or a number and ".dat").
std::string damaged_file_stem();

// The screen before the title when scores will not be kept, and why.
void tell_scores_not_kept(const console::Failure& why);
// After a save that failed: why, and that the result shows in the tables but is not kept.
void show_result_not_kept(const console::Failure& why);

}  // namespace game
