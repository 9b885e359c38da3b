// Reading, checking and rewriting the score file. The file is always read and written whole;
// a rewrite replaces it through a temporary file of its own, so an interruption leaves either the
// old tables or the new ones, never half of them. Two games that end together take turns: the
// one that saves holds a lock beside the file, reads the file again under it and adds its own
// entries to what another game may have saved since this one read it.
#include "game/score_file.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/user_folders.h"
#include "game/score_folder.h"

namespace game {
namespace {

constexpr int items_per_entry = 3;
constexpr int score_file_items = score_table_count * score_rank_count * items_per_entry + 1;
constexpr const char* lock_file_name = "TOPSC.lock";
constexpr std::string_view start_afresh = start_afresh_advice;

std::string in_score_folder(const char* name) {
  return console::path_in(score_folder(), name);
}

// XDG_DATA_HOME naming a file where the folder of an installed game's scores should start.
std::optional<console::Failure> user_folder_fault() {
  if (!per_user_score_folder()) {
    return std::nullopt;
  }
  return console::user_data_folder_fault();
}

struct ReadTables {
  ScoreTables tables;  // empty entries; "{}" here crashes clang++ 14 with libstdc++
  float score_check = 0;
};

// A value as the file keeps it: finite and no larger than the print form writes in full.
float storable(float value) {
  return std::clamp(value, -largest_score_value, largest_score_value);
}

// Takes the items of the score file one after another under a trap, counting them, and notes
// the first thing wrong: the file ending early (or not opening), or a value that is no number.
class ScoreItemReader {
 public:
  ScoreItemReader() : path_(score_file_path()) {
    console::open_input(3, path_);
    opened_ = !trap_.failed();
    missing_ = !opened_ && trap_.failure().kind == console::FailureKind::not_there;
  }
  ScoreItemReader(const ScoreItemReader&) = delete;
  ScoreItemReader& operator=(const ScoreItemReader&) = delete;

  std::string text() {
    if (!sound()) {
      return {};
    }
    std::string item = console::read_item(3);
    if (!trap_.failed()) {
      ++items_read_;
    }
    return item;
  }

  // No file of that name: anything else that keeps it from being read (a loop of links, a file
  // the player may not read) is reported, lest the first save replace what could not be read.
  bool missing() const { return missing_; }

  float number() {
    const std::string item = text();
    if (!sound()) {
      return 0;
    }
    if (!console::is_number_text(item)) {
      damaged_ =
          "item " + std::to_string(items_read_) + " should be a number but is \"" + item + "\"";
      return 0;
    }
    return console::value_of(item);
  }

  // Closes the file and says what was wrong, if anything; the file stays as it is.
  ScoreFileRead finish() {
    console::close(3);
    if (!damaged_.empty()) {
      return damaged_file("damaged score file: " + damaged_);
    }
    if (!trap_.failed()) {
      return {};
    }
    const console::Failure failure = trap_.failure();
    if (!opened_) {
      // There, but not a file the game can take in (a device, a folder, far too large).
      return ScoreFileRead{
          ScoreFileFault::unusable,
          console::Failure{failure.operation, path_, failure.reason + std::string(start_afresh)}};
    }
    return damaged_file("short score file: it ends after " + std::to_string(items_read_) +
                        " of its " + std::to_string(score_file_items) + " items (" +
                        failure.reason + ")");
  }

 private:
  bool sound() const { return !trap_.failed() && damaged_.empty(); }

  ScoreFileRead damaged_file(const std::string& reason) const {
    return ScoreFileRead{ScoreFileFault::damaged,
                         console::Failure{"read", path_, reason + std::string(start_afresh)}};
  }

  std::string path_;
  console::FailureTrap trap_;
  bool opened_ = false;
  bool missing_ = false;
  int items_read_ = 0;
  std::string damaged_;
};

// The file's tables (none when there is no score file), or what was wrong with it.
struct ScoreFileContents {
  std::optional<ReadTables> tables;
  ScoreFileRead read;
};

ScoreFileContents read_score_file() {
  ScoreFileContents contents;
  if (user_folder_fault()) {
    return contents;  // no file can be there; the save says why
  }
  ReadTables read;
  ScoreItemReader reader;
  if (reader.missing()) {
    return contents;
  }
  for (int table = 1; table <= score_table_count; ++table) {
    for (int rank = 1; rank <= score_rank_count; ++rank) {
      ScoreEntry& entry = read.tables[table][rank];
      entry.title = reader.text();
      entry.initials = reader.text();
      entry.value = reader.number();
    }
  }
  read.score_check = reader.number();
  contents.read = reader.finish();
  if (contents.read.fault == ScoreFileFault::none) {
    contents.tables = read;
  }
  return contents;
}

// The tables of the file as it stands (the default tables when there is none, or when it cannot
// be read), with the result of its check.
ScoreFileRead load_into(ScoreBoard& board) {
  const ScoreFileContents contents = read_score_file();
  if (!contents.tables) {
    // A fresh folder plays with the default tables; the file appears at the first entry.
    board.score_tables = default_score_tables();
    board.computed_check = check_value(board.score_tables);
    board.score_check = board.computed_check;
    board.check_failed = false;
    return contents.read;
  }
  const ReadTables& read = *contents.tables;
  board.score_tables = read.tables;
  board.score_check = read.score_check;
  // The check is over the values as read; a value beyond what the file holds then fails it.
  const CheckSum computed = check_sum(board.score_tables);
  board.computed_check = static_cast<float>(computed.sum);
  board.check_failed = !check_matches(computed, board.score_check);
  for (int table = 1; table <= score_table_count; ++table) {
    for (int rank = 1; rank <= score_rank_count; ++rank) {
      float& value = board.score_tables[table][rank].value;
      value = storable(value);
    }
  }
  return {};
}

// The new contents go through a temporary file that then takes the score file's place (keeping
// the case of the name already on disk, and a link that leads to it).
std::optional<console::Failure> replace_score_file(int file_number, const char* new_file_name,
                                                   const console::LineWriter& write_lines) {
  return console::replace_file_or_failure(file_number, in_score_folder(new_file_name), write_lines);
}

std::string plain_number(float value) {
  std::string text = console::number_text(value);
  if (!text.empty() && text.front() == ' ') {
    text.erase(0, 1);
  }
  return text;
}

// A title or initials as the file holds them so that they read back the same: plain, as the
// game's own texts always are, or in quotes when the text would otherwise be cut at a comma or
// lose spaces at its ends. Control characters cannot stand in a line and a quote cannot stand
// inside quotes; such characters (only ever in a hand-edited file) are dropped.
std::string storable_text(const std::string& text) {
  std::string kept;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      kept += c;
    }
  }
  const bool needs_quotes =
      kept.find(',') != std::string::npos ||
      (!kept.empty() && (kept.front() == ' ' || kept.front() == '"' || kept.back() == ' '));
  if (!needs_quotes) {
    return kept;
  }
  kept.erase(std::remove(kept.begin(), kept.end(), '"'), kept.end());
  return "\"" + kept + "\"";
}

void write_tables_in_print_form(const ScoreBoard& board, int file_number) {
  ScoreTables tables = board.score_tables;
  for (int table = 1; table <= score_table_count; ++table) {
    for (int rank = 1; rank <= score_rank_count; ++rank) {
      ScoreEntry& entry = tables[table][rank];
      entry.value = storable(entry.value);
      console::write_line(file_number, {storable_text(entry.title)});
      console::write_line(file_number, {storable_text(entry.initials)});
      console::write_line(file_number, {entry.value});
    }
  }
  const CheckState state = board.check_failed ? CheckState::failed : CheckState::passed;
  console::write_line(file_number, {check_value_to_write(check_sum(tables), state)});
}

void write_default_tables(int file_number) {
  const ScoreTables& tables = default_score_tables();
  for (int table = 1; table <= score_table_count; ++table) {
    for (int rank = 1; rank <= score_rank_count; ++rank) {
      const ScoreEntry& entry = tables[table][rank];
      console::write_line(file_number, {entry.title});
      console::write_line(file_number, {entry.initials});
      console::write_line(file_number, {plain_number(entry.value)});
    }
  }
  console::write_line(file_number, {plain_number(check_value(tables))});
}

// Every rank of every table has a weight of its own between 1.05 and 2, so a value moved to
// another place changes the sum; the added 1 keeps a file of zeros from checking as zero.
double check_weight(int table, int rank) {
  const int place = (table - 1) * score_rank_count + rank;
  return 1.0 + place / 20.0;
}

double check_term(double weighted_value) {
  return weighted_value + 1.0;
}

// The values and the check value are written with seven significant digits: each may come back
// off by half a unit of its seventh digit, a few parts in ten million of the largest terms. The
// tolerance is measured against the sum of the terms' sizes, so that terms that cancel out
// cannot make it smaller than those roundings.
constexpr double relative_check_tolerance = 2e-6;
// A failed file's check value is lowered by a thousand times the tolerance, and at least by
// failed_check_offset: beyond any rounding, whatever the values.
constexpr double relative_failed_offset = 1e-3;

double check_scale(const CheckSum& computed) {
  return std::fmax(computed.magnitude, 20.0);
}

// Serialises the saves of games that run at the same time, for as long as one save takes. The
// lock file stands beside the file that is replaced (the end of a link), so that games reaching
// one file through links in several folders take turns too. A game that has to wait says so, so
// that a pause at the end does not look like a hang.
class ScoreFileLock {
 public:
  ScoreFileLock() {
    console::FailureTrap trap;
    make_score_folder(score_folder());
    const std::string lock_path =
        console::path_in(console::replacement_target(score_file_path()).folder, lock_file_name);
    if (!trap.failed()) {
      lock_.emplace(lock_path);
    }
    if (!trap.failed() && !lock_->take_within(patience_seconds)) {
      console::locate(console::screen_rows, 1);
      console::print_text(waiting_notice);
      console::flush_screen();
      lock_->take();
    }
    if (trap.failed()) {
      failure_ =
          trap.failure().file == score_folder()
              ? trap.failure()
              : console::Failure{"write", score_file_path(),
                                 "its lock file " + lock_path + ": " + trap.failure().reason};
    }
  }

  // Why the lock could not be had, or nothing once it is held.
  const std::optional<console::Failure>& failure() const { return failure_; }

 private:
  static constexpr double patience_seconds = 1.0;
  static constexpr const char* waiting_notice = "WAITING FOR THE SCORE FILE...";
  std::optional<console::FileLock> lock_;
  std::optional<console::Failure> failure_;
};

}  // namespace

std::string score_folder() {
  if (const std::optional<std::string> own = per_user_score_folder())
    return *own;
  return console::current_folder();
}

std::string score_file_path() {
  return in_score_folder(score_file_name);
}

CheckSum check_sum(const ScoreTables& tables) {
  CheckSum computed;
  for (int table = 1; table <= score_table_count; ++table) {
    for (int rank = 1; rank <= score_rank_count; ++rank) {
      const double term = check_term(tables[table][rank].value / check_weight(table, rank));
      computed.sum += term;
      computed.magnitude += std::fabs(term);
    }
  }
  return computed;
}

float check_value(const ScoreTables& tables) {
  return static_cast<float>(check_sum(tables).sum);
}

bool check_matches(const CheckSum& computed, float score_check) {
  if (!std::isfinite(score_check) || !std::isfinite(computed.sum)) {
    return false;
  }
  return std::fabs(computed.sum - score_check) <= check_scale(computed) * relative_check_tolerance;
}

float check_value_to_write(const CheckSum& computed, CheckState state) {
  if (state == CheckState::passed) {
    return static_cast<float>(computed.sum);
  }
  const double offset =
      std::fmax(failed_check_offset, check_scale(computed) * relative_failed_offset);
  return static_cast<float>(computed.sum - offset);
}

ScoreFileRead read_score_file_into(ScoreBoard& board) {
  const ScoreFileRead read = load_into(board);
  board.entries_this_game.clear();
  return read;
}

void load_score_file(ScoreBoard& board) {
  const ScoreFileRead read = read_score_file_into(board);
  if (read.fault != ScoreFileFault::none) {
    console::end_with_failure(read.failure);
  }
}

std::optional<console::Failure> score_file_obstacle() {
  if (std::optional<console::Failure> fault = user_folder_fault()) {
    return fault;
  }
  return console::replacement_obstacle(score_file_path());
}

std::optional<console::Failure> save_score_file(ScoreBoard& board) {
  // The entries stand in the tables in memory as insert_score put them, until the file has them.
  board.not_kept = board.entries_this_game;
  if (std::optional<console::Failure> obstacle = score_file_obstacle()) {
    return obstacle;
  }
  const ScoreFileLock lock;
  if (lock.failure()) {
    return lock.failure();
  }
  console::remove_abandoned_replacements(score_file_path());
  // What is on disk now, which another game may have changed since this one read it; this
  // game's entries go in as they went into the tables it read, each with the repeat marker the
  // tables call for now (all worked out before the first goes in, so they share it).
  std::vector<NewScore> entries = board.entries_this_game;
  if (!entries.empty()) {
    const ScoreBoard as_entered = board;
    if (const ScoreFileRead read = load_into(board); read.fault != ScoreFileFault::none) {
      board = as_entered;  // the tables with this game's entries, shown as not kept
      return read.failure;
    }
  }
  for (NewScore& entry : entries) {
    entry.placed_initials =
        marked_initials(board.score_tables, entry.entry.title, entry.entry.initials);
  }
  board.not_kept.clear();
  for (const NewScore& entry : entries) {
    ScoreTable& ranks = board.score_tables[entry.table];
    if (entry.entry.value > ranks[score_rank_count].value) {
      place_entry(ranks, {entry.entry.title, entry.placed_initials, entry.entry.value});
      board.not_kept.push_back(entry);
    }
  }
  std::optional<console::Failure> failure = replace_score_file(
      3, score_file_name,
      [&board](int file_number) { write_tables_in_print_form(board, file_number); });
  board.entries_this_game.clear();
  if (!failure) {
    board.not_kept.clear();
  }
  return failure;
}

std::optional<console::Failure> write_default_score_file() {
  if (std::optional<console::Failure> obstacle = score_file_obstacle()) {
    return obstacle;
  }
  const ScoreFileLock lock;
  if (lock.failure()) {
    return lock.failure();
  }
  console::remove_abandoned_replacements(score_file_path());
  return replace_score_file(1, reset_score_file_name, write_default_tables);
}

DamagedFileAside keep_damaged_file_aside(const std::string& aside_stem) {
  if (std::optional<console::Failure> obstacle = score_file_obstacle()) {
    return {{}, obstacle};
  }
  const ScoreFileLock lock;
  if (lock.failure()) {
    return {{}, lock.failure()};
  }
  // The file itself, in its own folder when a link leads to it, under a name not taken yet.
  const console::ReplacementTarget damaged = console::replacement_target(score_file_path());
  std::string name = aside_stem + ".dat";
  for (int taken = 2; console::file_exists(console::path_in(damaged.folder, name)); ++taken) {
    name = aside_stem + "-" + std::to_string(taken) + ".dat";
  }
  if (std::optional<console::Failure> failure = console::rename_file(damaged.file, name)) {
    return {{}, failure};
  }
  // In its place the first tables, so that a link to it leads to a score file again.
  return {console::path_in(damaged.folder, name),
          console::replace_file_or_failure(1, damaged.file, write_default_tables)};
}

}  // namespace game
