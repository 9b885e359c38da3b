// The four high-score tables: what they hold in memory, how a finished film enters them, the
// two score pages with the player's own result under them, and the reset dialogue. The file
// that keeps the tables between runs is read and written by the functions of score_file.h.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/state.h"

namespace game {

inline constexpr int score_table_count = 4;  // 1 profit, 2 revenues, 3 percent returned, 4 bombs
inline constexpr int score_rank_count = 5;   // rank 1 is the best

// The four tables by the number the score file and the pages know them by.
enum ScoreTableId : int {
  highest_profit = 1,
  greatest_revenues = 2,
  best_percentage_returned = 3,
  biggest_bombs = 4,
};

// How a table is shown: its heading and the column it starts at, the page it is on (two to a
// page, in table order), and whether its values are money or a percentage.
struct ScoreTableLayout {
  ScoreTableId table;
  const char* heading;
  int heading_col;
  int page;
  bool money;
};
inline constexpr ScoreTableLayout score_table_layouts[score_table_count] = {
    {highest_profit, "HIGHEST PROFIT", 13, 1, true},
    {greatest_revenues, "GREATEST REVENUES", 12, 1, true},
    {best_percentage_returned, "BEST PERCENTAGE RETURNED", 9, 2, false},
    {biggest_bombs, "BIGGEST BOMBS", 14, 2, true},
};
const ScoreTableLayout& layout_of(int table);

struct ScoreEntry {
  std::string title;
  std::string initials;  // up to three letters, a fourth when a repeat marker was added
  float value = 0;
};

using ScoreTable = std::array<ScoreEntry, score_rank_count + 1>;    // ranks 1-5
using ScoreTables = std::array<ScoreTable, score_table_count + 1>;  // tables 1-4

// One entry a game made, to be made again in the file as it stands when the game saves. Its
// initials are those typed, without a repeat marker: the marker is worked out again against
// the file as it stands then, which another game may have given the same title and initials.
struct NewScore {
  int table = 0;
  ScoreEntry entry;
  std::string placed_initials;  // with the marker it got in the tables it went into
};

// The tables as the last load left them plus this game's entries, and the result of the check
// of the file last read (it decides the check value of the next rewrite). The run holds one
// from its first game end to the last; playing again empties it.
struct ScoreBoard {
  // Each entry starts empty through ScoreEntry's own initialisers. (Written without "{}":
  // clang++ 14 with libstdc++ crashes on that initialiser here.)
  ScoreTables score_tables;
  float score_check = 0;
  float computed_check = 0;
  bool check_failed = false;
  std::vector<NewScore> entries_this_game;
  // The entries the last save could not put in the file: they stand in the tables in memory,
  // and the pages mark them as not kept.
  std::vector<NewScore> not_kept;
};
// The tables a new or reset score file starts with, in the order they are written.
const ScoreTables& default_score_tables();

// What the finished film comes to.
struct FilmResult {
  float profit = 0;
  float loss = 0;
  float percent_returned = 0;
  std::string result_text;  // the digits of the profit or loss, without sign or comma
};
FilmResult film_result(const GameState& game);
// The film's value in a table: its profit, its revenue, its percentage returned or its loss.
float film_value(const GameState& game, const FilmResult& result, int table);

// What one game end has done to the tables so far.
struct ScoreRound {
  bool scored_this_game = false;
  std::string typed_initials;   // asked at the first table the film enters
  std::string player_initials;  // the same with the repeat marker the tables called for
};

// Puts the entry at the rank its value earns in the table; the old rank 5 drops out.
void place_entry(ScoreTable& ranks, const ScoreEntry& entry);
// Enters the film at the rank its value earns in the table (the first entry of the game shows
// the page of that table and asks for the initials first). The old rank 5 drops out.
void insert_score(GameState& game, ScoreBoard& board, ScoreRound& round, int table, float value);

// The initials prompt on row 24: asked again while empty, then cut to three characters and
// raised to capitals.
std::string enter_initials();
// Typed initials as they are stored: the first three characters, lower case raised.
std::string normalised_initials(std::string_view typed);
// The letter that tells this film from earlier ones of the same title and initials already in
// the tables, or ' ' when there is none.
char repeat_marker(const ScoreTables& tables, std::string_view title, std::string_view initials);
// The initials with that letter after them, when the tables call for one.
std::string marked_initials(const ScoreTables& tables, std::string_view title,
                            const std::string& initials);

// Page 1 shows tables 1 and 2, page 2 tables 3 and 4; sets score_page to 1 or -1. Entries the
// score file did not get are marked with a "*" after their value.
void draw_score_page(GameState& game, const ScoreTables& tables, int page,
                     const std::vector<NewScore>& not_kept = {});
// Whether the page holds such an entry.
bool page_shows_not_kept(const ScoreBoard& board, int page);
// The three lines of the player's result, from where the page left the print position.
void show_your_score(const GameState& game);
// Asks whether to go back to the default tables and on "Y" writes them to the score file, which
// then passes its check.
void reset_scores_dialogue(ScoreBoard& board);

}  // namespace game
