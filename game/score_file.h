// The score file: the four high-score tables and a check value in 61 lines, in the folder that
// score_folder() gives (the current one, or a per-user one for an installed game: score_folder.h).
// It is the only thing the game keeps from one run to the next.
#pragma once

#include <string>

#include "game/score_tables.h"

namespace game {

// The name the game reads and rewrites the file by, and the one the reset writes. Lookups
// ignore case, so both reach the one file.
inline constexpr const char* score_file_name = "TOPSC.dat";
inline constexpr const char* reset_score_file_name = "topsc.dat";
inline constexpr int score_file_lines = 61;

// The largest score a table keeps (seven digits, all of which the file's number form writes):
// larger values, or values edited in by hand, are kept at it.
inline constexpr float largest_score_value = 9999999;

// The folder the score file lives in, and the file's path there; failures name the path.
std::string score_folder();
std::string score_file_path();

// Reads the file before the first game, so that a damaged one is reported (and the program
// ended) before a player's result could be lost to it. A missing file is fine.
void check_score_file_at_start();
// Reads the tables into the board and checks them. A missing file reads as the default tables; a
// file that is there but short or holds a value that is not a number ends the program and stays
// untouched.
void load_score_file(ScoreBoard& board);
// Adds this game's entries to the file. Under a lock that other games wait for, the file is
// read again and the entries go into the tables as they are now, so that a game that saved in
// the meantime keeps its entries too. Without entries of insert_score, the tables in memory are
// written as they stand. The check value is lowered when the file failed its check. The board
// is left holding the tables as written.
void save_score_file(ScoreBoard& board);
// Replaces the file with the default tables and their check value.
void write_default_score_file();

// The check value of twenty table values: a weighted sum that moves with every value and
// with the rank and table it stands at, and the sum of its terms' sizes, which sets how much
// rounding the file's number form may bring into it.
struct CheckSum {
  double sum = 0;
  double magnitude = 0;
};
CheckSum check_sum(const ScoreTables& tables);
float check_value(const ScoreTables& tables);
// Whether a check value read back agrees with the one computed from the values read.
bool check_matches(const CheckSum& computed, float score_check);
// The check value a rewrite writes: the computed one, or for a file that failed its check one
// lowered by far more than the tolerance (at least failed_check_offset), so it fails again.
enum class CheckState { passed, failed };
float check_value_to_write(const CheckSum& computed, CheckState state);
inline constexpr float failed_check_offset = 10000;

}  // namespace game
