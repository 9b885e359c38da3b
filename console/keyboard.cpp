// Keys and typed lines: the key services over the host's key queue, and the line editor of
// read_line, which echoes in place and never scrolls the screen.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "console/line_editor.h"
#include "console/screen.h"

namespace console {

std::string read_key() {
  flush_screen();
  for (;;) {
    const auto key = current_host().take_key(KeyWait::forever);
    if (key && !key->empty())
      return *key;
  }
}

std::string poll_key() {
  flush_screen();
  const auto key = current_host().take_key(KeyWait::brief);
  return key ? *key : std::string();
}

void flush_keys() {
  current_host().drop_typed_ahead();
}

void wait_for_fresh_key() {
  flush_keys();
  read_key();
}

std::optional<int> digit_of_key(std::string_view key) {
  if (key.size() != 1 || key[0] < '0' || key[0] > '9')
    return std::nullopt;
  return key[0] - '0';
}

int read_menu_digit(int lowest, int highest) {
  for (;;) {
    const std::optional<int> digit = digit_of_key(read_key());
    if (digit && *digit >= lowest && *digit <= highest)
      return *digit;
  }
}

bool is_backspace_key(std::string_view key) {
  return key == "\b" || key == "\x7f";
}

namespace {

constexpr std::size_t longest_line = 255;

// A printable ASCII character or one of the PC's characters beyond it (an accented letter typed
// on a UTF-8 terminal arrives as its PC byte).
bool is_typed_character(std::string_view key) {
  const auto ch = static_cast<unsigned char>(key.empty() ? 0 : key[0]);
  return key.size() == 1 && ((ch >= ' ' && ch <= '~') || ch >= 0x80);
}

struct Position {
  int row;
  int col;
};

// The row the next printed character lands on (the next one after a row exactly filled).
int next_character_row(const Screen& shown) {
  return shown.col() > shown.width() ? shown.row() + 1 : shown.row();
}

// Typing never makes the screen scroll, neither now nor at Enter: that would move what the
// program shows above the answer. A line that starts on the bottom row may fill it.
bool next_character_would_scroll(const Screen& shown, int first_row) {
  const int landing_row = next_character_row(shown);
  return landing_row > Screen::rows || (landing_row == Screen::rows && landing_row != first_row);
}

}  // namespace

std::string read_line(std::string_view prompt) {
  // The cursor stands where the next character goes while the line is typed, whatever the
  // program shows at its other waits.
  const bool cursor_was_visible = current_screen().cursor_visible();
  current_screen().set_cursor_visible(true);
  print_text(prompt);
  std::string text;
  std::vector<Position> echoed;  // where each typed character stands, for Backspace
  const int first_row = next_character_row(current_screen());
  const LineRules rules{is_typed_character, longest_line};
  for (;;) {
    const std::string key = read_key();
    Screen& shown = current_screen();
    if (is_typed_character(key) && next_character_would_scroll(shown, first_row))
      continue;
    const LineKey done = apply_line_key(text, key, rules);
    if (done == LineKey::ended)
      break;
    if (done == LineKey::erased) {
      const Position last = echoed.back();
      echoed.pop_back();
      shown.set_position(last.row, last.col);
      shown.print_text(" ");
      shown.set_position(last.row, last.col);
    } else if (done == LineKey::added) {
      shown.print_text(key);
      echoed.push_back(Position{shown.row(), shown.col() - 1});
    }
  }
  current_screen().end_line();
  current_screen().set_cursor_visible(cursor_was_visible);
  return text;
}

}  // namespace console
