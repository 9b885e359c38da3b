// The score file: the four high-score tables and a check value in 61 lines, in the folder that
// score_folder() gives (the current one, or a per-user one for an installed game: score_folder.h).
// It is the only thing the game keeps from one run to the next.
#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "game/score_tables.h"

namespace game {

// The name the game reads and rewrites the file by, and the one the reset writes. Lookups
// ignore case, so both reach the one file.
inline constexpr const char* score_file_name = "TOPSC.dat";
inline constexpr const char* reset_score_file_name = "topsc.dat";
inline constexpr int score_file_lines = 61;
// What the line that reports a damaged file ends with, when the game ends for it.
inline constexpr std::string_view start_afresh_advice =
    "; move the file away to start afresh with the first tables";

// The largest score a table keeps (seven digits, all of which the file's number form writes):
// larger values, or values edited in by hand, are kept at it.
inline constexpr float largest_score_value = 9999999;

// The folder the score file lives in, and the file's path there; failures name the path.
std::string score_folder();
std::string score_file_path();

// What reading the score file found: nothing wrong (a missing file included), a file that is
// there but holds no tables (damaged), or one that cannot be read at all (unusable).
enum class ScoreFileFault { none, damaged, unusable };
struct ScoreFileRead {
  ScoreFileFault fault = ScoreFileFault::none;
  console::Failure failure;  // what was wrong, for a fault
};

// Reads the tables into the board and checks them. A missing file reads as the default tables,
// and so does one that is damaged or cannot be read, which stays untouched and is reported.
ScoreFileRead read_score_file_into(ScoreBoard& board);
// The same, where a fault ends the program.
void load_score_file(ScoreBoard& board);
// What would keep the score file from being replaced now: a folder in which no file can be
// made, a file the player may not write, a link that leads nowhere or to no regular file,
// XDG_DATA_HOME naming a file. Nothing when a save could go through.
std::optional<console::Failure> score_file_obstacle();
// Adds this game's entries to the file. Under a lock that other games wait for, the file is
// read again and the entries go into the tables as they are now, so that a game that saved in
// the meantime keeps its entries too. Without entries of insert_score, the tables in memory are
// written as they stand. The check value is lowered when the file failed its check. The board
// is left holding the tables as written. A save that fails leaves the file as it was and gives
// the failure, with the entries the file did not get in the board's not_kept.
std::optional<console::Failure> save_score_file(ScoreBoard& board);
// Replaces the file with the default tables and their check value, or gives the failure.
std::optional<console::Failure> write_default_score_file();
// Renames a damaged file aside, beside it (the stem and ".dat", with "-2" and on before it
// while that is taken), and writes the default tables in its place: the path it got, and what
// failed, if anything (a failure with a path is of the writing of the new tables).
struct DamagedFileAside {
  std::string path;
  std::optional<console::Failure> failure;
};
DamagedFileAside keep_damaged_file_aside(const std::string& aside_stem);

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
