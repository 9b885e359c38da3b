// The high-score tables in memory: entering a film, the initials prompt with its repeat marker,
// the two score pages, the player's own score lines and the reset dialogue.
#include "game/score_tables.h"

#include <cmath>
#include <cstddef>

#include "console/console.h"
#include "console/line_editor.h"
#include "game/colours.h"
#include "game/holds.h"
#include "game/score_file.h"

namespace game {
namespace {

// Index 0 of every table and rank stays empty. Table 3 is kept as listed, 300 above 336: the
// defaults are never sorted.
const ScoreTables defaults = {{
    {},
    {{{},
      {"E.T.", "QLX", 10000},
      {"Star Trek IV", "ZTV", 9000},
      {"Jewel of the Nile", "BKW", 7000},
      {"Ghostbusters", "YUF", 7000},
      {"Jaws", "PMD", 6000}}},
    {{{},
      {"E.T.", "QLX", 30000},
      {"Star Trek IV", "ZTV", 28000},
      {"Jewel of the Nile", "BKW", 26000},
      {"Ghostbusters", "YUF", 24000},
      {"Jaws", "PMD", 22000}}},
    {{{},
      {"Animal House", "QLX", 500},
      {"Rocky IV", "ZTV", 450},
      {"Porky's IV", "BKW", 300},
      {"Halloween", "YUF", 336},
      {"Friday the 13th V", "PMD", 270}}},
    {{{},
      {"Heaven's Gate", "QLX", 3000},
      {"Cleopatra", "ZTV", 2600},
      {"Inchon", "BKW", 2100},
      {"Exorcist II", "YUF", 1800},
      {"The Right Stuff", "PMD", 1000}}},
}};

constexpr int initials_row = 24;
// Typing stops short of the row's end, so the answer never wraps onto the bar below.
constexpr std::size_t longest_typed_initials = 19;

// Commas and quotes would split or quote an item of the score file; spaces at either end
// would be lost when it is read back. None of them is taken into the initials. The PC set's
// accented letters are, as the file keeps them (in UTF-8) and the pages show them.
bool taken_into_initials(std::string_view key) {
  if (key.size() != 1) {
    return false;
  }
  const char c = key[0];
  return (c > ' ' && c <= '~' && c != ',' && c != '"') || console::is_letter_beyond_ascii(c);
}

// A character typed that the initials do not take: one of the refused ASCII marks or the PC's
// symbols and lines, or a letter the PC set does not hold. Keys without a character (arrows,
// function keys) are ignored in silence, as at every prompt.
bool typed_character_refused(std::string_view key) {
  if (console::is_character_beyond_pc_set(key)) {
    return true;
  }
  return key.size() == 1 && static_cast<unsigned char>(key[0]) >= ' ' && key[0] != '\x7f' &&
         !taken_into_initials(key);
}

// Echoed typing with Backspace, like a typed line, but keys that would break the file are
// refused as they are typed.
std::string read_initials() {
  const int start_col = console::cursor_col();
  std::string typed;
  console::show_cursor();
  const console::LineRules rules{taken_into_initials, longest_typed_initials};
  for (;;) {
    const std::string key = console::read_key();
    const console::LineKey done = console::apply_line_key(typed, key, rules);
    if (done == console::LineKey::ended) {
      console::print_line();
      console::hide_cursor();
      return typed;
    }
    if (done == console::LineKey::erased) {
      const int col = start_col + static_cast<int>(typed.size());
      console::locate(initials_row, col);
      console::print_text(" ");
      console::locate(initials_row, col);
    } else if (done == console::LineKey::added) {
      console::print_text(key);
    } else if (typed_character_refused(key) ||
               (taken_into_initials(key) && typed.size() == longest_typed_initials)) {
      console::ring_bell();
    }
  }
}

// Short initials such as "A+" make the character after their last one the marker, which
// could be a comma or a quote and break the file: those are passed over. A marker past the
// last printable character stays at it.
char storable_marker(char marker) {
  if (marker == ' ') {
    return marker;
  }
  if (marker == ',' || marker == '"') {
    ++marker;
  }
  const bool printable = static_cast<unsigned char>(marker) > ' ' && marker <= '~';
  return printable ? marker : '~';
}

void print_heading(int col, std::string_view heading) {
  console::locate_col(col);
  console::print_line(heading);
  console::print_line();
}

int money_column(float value) {
  if (value > 99999) {
    return 27;
  }
  return value > 9999 ? 28 : 29;
}

int percent_column(float value) {
  if (value > 99999) {
    return 32;
  }
  if (value > 9999) {
    return 33;
  }
  return value > 999 ? 34 : 35;
}

std::string without_sign(float value) {
  return console::number_text(value).substr(1);
}

// Every value ends by column 39, so the mark of an entry not kept has the last column.
constexpr int not_kept_mark_col = 40;

enum class Kept { yes, no };

void print_entry_line(int table, const ScoreEntry& entry, Kept kept) {
  console::locate_col(1);
  console::print_text(entry.title);
  console::locate_col(21);
  console::print_text(std::string_view(entry.initials).substr(0, 3));
  if (entry.initials.size() == 4) {
    use(colours().repeat_letter);
    console::print_text(std::string_view(entry.initials).substr(3));
    use(colours().score_page);
  }
  if (layout_of(table).money) {
    console::locate_col(money_column(entry.value));
    console::print_text("$" + money_text(entry.value));
  } else {
    console::locate_col(percent_column(entry.value));
    console::print_text(without_sign(entry.value));
    console::print_text("%");
  }
  if (kept == Kept::no) {
    console::locate_col(not_kept_mark_col);
    console::print_line("*");
  } else {
    console::print_line();
  }
}

bool is_not_kept(int table, const ScoreEntry& entry, const std::vector<NewScore>& not_kept) {
  for (const NewScore& score : not_kept) {
    if (score.table == table && score.entry.title == entry.title &&
        score.placed_initials == entry.initials && score.entry.value == entry.value) {
      return true;
    }
  }
  return false;
}

void print_table(const ScoreTables& tables, int table, const std::vector<NewScore>& not_kept) {
  for (int rank = 1; rank <= score_rank_count; ++rank) {
    const ScoreEntry& entry = tables[table][rank];
    print_entry_line(table, entry, is_not_kept(table, entry, not_kept) ? Kept::no : Kept::yes);
  }
}

// Other keys are ignored without echo.
bool answered_yes() {
  for (;;) {
    const std::string key = console::read_key();
    if (key == "Y" || key == "y") {
      return true;
    }
    if (key == "N" || key == "n") {
      return false;
    }
  }
}

}  // namespace

const ScoreTables& default_score_tables() {
  return defaults;
}

const ScoreTableLayout& layout_of(int table) {
  return score_table_layouts[table - 1];
}

float film_value(const GameState& game, const FilmResult& result, int table) {
  switch (table) {
    case highest_profit:
      return result.profit;
    case greatest_revenues:
      return game.total_gross;
    case best_percentage_returned:
      return result.percent_returned;
    default:
      return result.loss;
  }
}

FilmResult film_result(const GameState& game) {
  FilmResult result;
  result.profit = game.total_gross - game.total_cost;
  result.loss = game.total_cost - game.total_gross;
  // Every film costs something; the guard only keeps a division by zero out of the tables.
  if (game.total_cost > 0) {
    result.percent_returned = console::floor(game.total_gross / game.total_cost * 100 + 0.5f);
  }
  result.result_text = without_sign(std::fabs(result.profit));
  return result;
}

// Codes 97 to 126 move down by 32, small letters to capitals; the PC's accented small letters
// become the capitals it holds for them, and those it holds none for stay as typed.
std::string normalised_initials(std::string_view typed) {
  std::string initials(typed.substr(0, 3));
  for (char& c : initials) {
    const auto code = static_cast<unsigned char>(c);
    if (code > 96 && code < 127) {
      c = static_cast<char>(c - 32);
    } else if (code >= 128) {
      c = console::capital_beyond_ascii(c);
    }
  }
  return initials;
}

char repeat_marker(const ScoreTables& tables, std::string_view title, std::string_view initials) {
  char marker = ' ';
  for (int table = 1; table <= score_table_count; ++table) {
    for (int rank = 1; rank <= score_rank_count; ++rank) {
      const ScoreEntry& entry = tables[table][rank];
      if (entry.title != title || std::string_view(entry.initials).substr(0, 3) != initials) {
        continue;
      }
      if (entry.initials.size() == 3) {
        if (marker == ' ') {
          marker = 'A';
        }
      } else if (!entry.initials.empty() && static_cast<unsigned char>(entry.initials.back()) >=
                                                static_cast<unsigned char>(marker)) {
        marker = static_cast<char>(entry.initials.back() + 1);
      }
    }
  }
  return storable_marker(marker);
}

std::string marked_initials(const ScoreTables& tables, std::string_view title,
                            const std::string& initials) {
  const char marker = repeat_marker(tables, title, initials);
  return marker == ' ' ? initials : initials + marker;
}

std::string enter_initials() {
  std::string typed;
  while (typed.empty()) {
    console::locate(initials_row, 1);
    console::print_text("ENTER YOUR INITIALS:");
    typed = read_initials();
  }
  return normalised_initials(typed);
}

void insert_score(GameState& game, ScoreBoard& board, ScoreRound& round, int table, float value) {
  if (!round.scored_this_game) {
    // The page shows the tables as they stand before the film goes in.
    draw_score_page(game, board.score_tables, layout_of(table).page);
    show_your_score(game);
    round.typed_initials = enter_initials();
    // One marker for all the film's entries, worked out before the first goes in.
    round.player_initials =
        marked_initials(board.score_tables, game.script_title(), round.typed_initials);
  }
  place_entry(board.score_tables[table], {game.script_title(), round.player_initials, value});
  board.entries_this_game.push_back(
      NewScore{table, {game.script_title(), round.typed_initials, value}, round.player_initials});
  round.scored_this_game = true;
}

void place_entry(ScoreTable& ranks, const ScoreEntry& entry) {
  // Strictly greater moves up, so a film ties below an older equal value; the scan stops at
  // the first value at least as high and the table is never re-sorted.
  int rank = score_rank_count;
  while (rank > 1 && entry.value > ranks[rank - 1].value) {
    ranks[rank] = ranks[rank - 1];
    --rank;
  }
  ranks[rank] = entry;
}

bool page_shows_not_kept(const ScoreBoard& board, int page) {
  for (const ScoreTableLayout& layout : score_table_layouts) {
    for (int rank = 1; layout.page == page && rank <= score_rank_count; ++rank) {
      if (is_not_kept(layout.table, board.score_tables[layout.table][rank], board.not_kept)) {
        return true;
      }
    }
  }
  return false;
}

void draw_score_page(GameState& game, const ScoreTables& tables, int page,
                     const std::vector<NewScore>& not_kept) {
  use(colours().score_page);
  console::clear_screen();
  console::locate_col(15);
  console::print_line("HIGH SCORES");
  console::print_line();
  bool first_on_page = true;
  for (const ScoreTableLayout& layout : score_table_layouts) {
    if (layout.page != page) {
      continue;
    }
    if (!first_on_page) {
      console::print_line();
    }
    first_on_page = false;
    print_heading(layout.heading_col, layout.heading);
    print_table(tables, layout.table, not_kept);
  }
  game.score_page = page == 1 ? 1 : -1;
}

void show_your_score(const GameState& game) {
  const FilmResult result = film_result(game);
  console::print_line("");
  console::print_line("");
  console::print_text("YOUR SCORE - $");
  const std::string revenue = money_digits(game.total_gross);
  console::tab_to(22 - static_cast<int>(revenue.size()));
  console::print_text(with_thousands(revenue));
  console::print_line(" REVENUE");

  // The profit or loss and the percentage start in one column, below the revenue's digits.
  const std::string profit = group_thousands(result.result_text);
  const int figure_col = 22 - static_cast<int>(profit.size());
  console::tab_to(figure_col);
  console::print_text(with_thousands(profit));
  console::print_line(result.profit >= 0 ? " PROFIT" : " LOSS");
  console::locate_col(figure_col);
  console::print_text(without_sign(result.percent_returned));
  console::print_line("% RETURNED");
}

void reset_scores_dialogue(ScoreBoard& board) {
  console::clear_screen();
  console::locate(2, 9);
  use(colours().reset_heading);
  console::print_line("RESET ZARNO SCORES");
  use(colours().reset_text);
  console::locate(6, 1);
  console::print_line("THIS WILL DELETE THE CURRENT");
  console::print_line("\"MOVIE ZARNO\" HIGH SCORE FILE AND");
  console::print_line("RESETS THE SCORES TO THEIR ORIGINAL");
  console::print_line("VALUE.");
  console::print_line();
  console::print_line();
  console::print_text("IS THAT WHAT YOU WANT(Y/N)?");
  const bool yes = answered_yes();
  console::print_line("");
  console::print_line("");
  if (!yes) {
    console::print_line("THE OLD SCORES ARE STILL INTACT.");
    hold_screen(Hold::scores_kept);
    return;
  }
  console::print_line("KISS THE OLD SCORES GOODBYE.....");
  console::flush_screen();  // seen before the file is written
  if (const std::optional<console::Failure> failure = write_default_score_file()) {
    // The old file stays; the player reads why before the menu comes back.
    console::print_line();
    console::print_line("THE SCORE FILE COULD NOT BE WRITTEN:");
    print_wrapped(console::failure_message(*failure));
    press_key_to_continue();
    return;
  }
  board.check_failed = false;
  hold_screen(Hold::scores_reset);
}

}  // namespace game
