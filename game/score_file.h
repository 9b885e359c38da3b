// The score file: the four high-score tables and a check value in 61 lines, in the current
// folder. It is the only thing the game keeps from one run to the next.
#pragma once

#include "game/score_tables.h"

namespace game {

// The name the game reads and rewrites the file by, and the one the reset writes. Lookups
// ignore case, so both reach the one file.
inline constexpr const char* score_file_name = "TOPSC.dat";
inline constexpr const char* reset_score_file_name = "topsc.dat";
inline constexpr int score_file_lines = 61;

// Reads the tables and checks them. A missing file reads as the default tables; a file that is
// there but short or holds a value that is not a number ends the program and stays untouched.
void load_score_file();
// Replaces the file with the tables in memory. The check value is lowered by
// failed_check_offset when the file last read failed its check, so it keeps failing.
void save_score_file();
// Replaces the file with the default tables and their check value.
void write_default_score_file();

// The check value of twenty table values: a weighted sum that moves with every value and
// with the rank and table it stands at.
float check_value(const ScoreTables& tables);
// Whether a check value read back agrees with the one computed from the values read.
bool check_matches(float computed_check, float score_check);
inline constexpr float failed_check_offset = 10000;

}  // namespace game
