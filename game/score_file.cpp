// Reading, checking and rewriting the score file. The file is always read and written whole;
// a rewrite goes to a temporary file in the same folder that then replaces the old one, so an
// interruption leaves either the old tables or the new ones, never half of them.
#include "game/score_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "console/console.h"

namespace game {
namespace {

constexpr const char* temporary_score_file_name = "TOPSC.new";
constexpr int items_per_entry = 3;
constexpr int score_file_items = score_table_count * score_rank_count * items_per_entry + 1;

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) {
      return false;
    }
  }
  return true;
}

// The file of the current folder that the console opens under this name: the exact name if
// it exists, else the first in name order of those that differ from it only in case.
std::optional<std::filesystem::path> existing_file(std::string_view name) {
  std::error_code error;
  const std::filesystem::path exact(name);
  if (std::filesystem::exists(exact, error)) {
    return exact;
  }
  std::vector<std::string> matches;
  std::filesystem::directory_iterator entry(".", error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::string file_name = entry->path().filename().string();
    if (same_name_ignoring_case(file_name, name)) {
      matches.push_back(file_name);
    }
  }
  if (matches.empty()) {
    return std::nullopt;
  }
  std::sort(matches.begin(), matches.end());
  return std::filesystem::path(matches.front());
}

// Numbers as the game writes them (" 9000 ", "-1.5E+07") and as the reset writes them
// ("9000"); anything else in a value's place means the file is damaged.
bool is_number_text(std::string_view text) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
    }
    return i - start;
  };
  while (i < text.size() && text[i] == ' ') {
    ++i;
  }
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    ++i;
  }
  std::size_t mantissa_digits = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa_digits += digits();
  }
  if (mantissa_digits == 0) {
    return false;
  }
  if (i < text.size() && std::strchr("EeDd", text[i]) != nullptr) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
      ++i;
    }
    if (digits() == 0) {
      return false;
    }
  }
  while (i < text.size() && text[i] == ' ') {
    ++i;
  }
  return i == text.size();
}

struct ReadTables {
  ScoreTables tables{};
  float score_check = 0;
};

// Takes the items of the score file one after another under a trap, counting them, and notes
// the first thing wrong: the file ending early (or not opening), or a value that is no number.
class ScoreItemReader {
 public:
  ScoreItemReader() { console::open_input(3, score_file_name); }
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

  float number() {
    const std::string item = text();
    if (!sound()) {
      return 0;
    }
    if (!is_number_text(item)) {
      damaged_ =
          "item " + std::to_string(items_read_) + " should be a number but is \"" + item + "\"";
      return 0;
    }
    return console::value_of(item);
  }

  // Closes the file; anything wrong ends the program with a message saying what, and the file
  // stays as it is.
  void finish() {
    console::close(3);
    if (!damaged_.empty()) {
      end_with_damaged_file("damaged score file: " + damaged_);
    }
    if (!trap_.failed()) {
      return;
    }
    const console::Failure failure = trap_.failure();
    if (failure.operation == "open") {
      console::end_with_failure(failure);
    }
    end_with_damaged_file("short score file: it ends after " + std::to_string(items_read_) +
                          " of its " + std::to_string(score_file_items) + " items (" +
                          failure.reason + ")");
  }

 private:
  bool sound() const { return !trap_.failed() && damaged_.empty(); }

  [[noreturn]] static void end_with_damaged_file(const std::string& reason) {
    console::end_with_failure(console::Failure{"read", score_file_name, reason});
  }

  console::FailureTrap trap_;
  int items_read_ = 0;
  std::string damaged_;
};

ReadTables read_score_file() {
  ReadTables read;
  ScoreItemReader reader;
  for (int table = 1; table <= score_table_count; ++table) {
    for (int rank = 1; rank <= score_rank_count; ++rank) {
      ScoreEntry& entry = read.tables[table][rank];
      entry.title = reader.text();
      entry.initials = reader.text();
      entry.value = reader.number();
    }
  }
  read.score_check = reader.number();
  reader.finish();
  return read;
}

std::string system_reason(int error_number) {
  return std::strerror(error_number);
}

// Pushes the written file to the disk before it replaces the old one.
std::optional<console::Failure> sync_to_disk(const std::filesystem::path& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY);
  if (descriptor < 0) {
    return console::Failure{"write", path.string(), system_reason(errno)};
  }
  std::optional<console::Failure> failure;
  if (::fsync(descriptor) != 0) {
    failure = console::Failure{"write", path.string(), system_reason(errno)};
  }
  ::close(descriptor);
  return failure;
}

// Only a file of our own goes: whatever else stands under the temporary name is left alone.
void discard(const std::filesystem::path& path) {
  std::error_code ignored;
  if (std::filesystem::is_regular_file(path, ignored)) {
    std::filesystem::remove(path, ignored);
  }
}

using LineWriter = void (*)(int file_number);

// Writes the new contents under the temporary name through the console's file services, then
// renames it over the score file (keeping the case of the name already on disk).
void replace_score_file(int file_number, const char* new_file_name, LineWriter write_lines) {
  std::optional<console::Failure> failure;
  {
    console::FailureTrap trap;
    console::open_output(file_number, temporary_score_file_name);
    if (!trap.failed()) {
      write_lines(file_number);
    }
    console::close(file_number);
    if (trap.failed()) {
      failure = trap.failure();
    }
  }
  const std::filesystem::path temporary =
      existing_file(temporary_score_file_name).value_or(temporary_score_file_name);
  if (!failure) {
    failure = sync_to_disk(temporary);
  }
  if (failure) {
    discard(temporary);
    console::end_with_failure(*failure);
  }
  const std::filesystem::path target = existing_file(score_file_name).value_or(new_file_name);
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) {
    discard(temporary);
    console::end_with_failure(console::Failure{"rename", target.string(), error.message()});
  }
}

std::string plain_number(float value) {
  std::string text = console::number_text(value);
  if (!text.empty() && text.front() == ' ') {
    text.erase(0, 1);
  }
  return text;
}

void write_tables_in_print_form(int file_number) {
  const ScoreBoard& board = score_board();
  for (int table = 1; table <= score_table_count; ++table) {
    for (int rank = 1; rank <= score_rank_count; ++rank) {
      const ScoreEntry& entry = board.score_tables[table][rank];
      console::write_line(file_number, {entry.title});
      console::write_line(file_number, {entry.initials});
      console::write_line(file_number, {entry.value});
    }
  }
  const float computed = check_value(board.score_tables);
  console::write_line(file_number,
                      {board.check_failed ? computed - failed_check_offset : computed});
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
float check_weight(int table, int rank) {
  const int place = (table - 1) * score_rank_count + rank;
  return 1.0f + static_cast<float>(place) / 20.0f;
}

float check_term(float weighted_value) {
  return weighted_value + 1.0f;
}

// A check value is written with seven significant digits: it may come back off by half a unit
// of its seventh digit, a few parts in ten million.
constexpr float relative_check_tolerance = 1e-6f;

}  // namespace

float check_value(const ScoreTables& tables) {
  float sum = 0;
  for (int table = 1; table <= score_table_count; ++table) {
    for (int rank = 1; rank <= score_rank_count; ++rank) {
      sum += check_term(tables[table][rank].value / check_weight(table, rank));
    }
  }
  return sum;
}

bool check_matches(float computed_check, float score_check) {
  const float scale = std::fmax(std::fabs(computed_check), 1.0f);
  return std::fabs(computed_check - score_check) <= scale * relative_check_tolerance;
}

void load_score_file() {
  ScoreBoard& board = score_board();
  if (!existing_file(score_file_name)) {
    // A fresh folder plays with the default tables; the file appears at the first entry.
    board.score_tables = default_score_tables();
    board.computed_check = check_value(board.score_tables);
    board.score_check = board.computed_check;
    board.check_failed = false;
    return;
  }
  const ReadTables read = read_score_file();
  board.score_tables = read.tables;
  board.score_check = read.score_check;
  board.computed_check = check_value(board.score_tables);
  board.check_failed = !check_matches(board.computed_check, board.score_check);
}

void save_score_file() {
  replace_score_file(3, score_file_name, write_tables_in_print_form);
}

void write_default_score_file() {
  replace_score_file(1, reset_score_file_name, write_default_tables);
}

}  // namespace game
