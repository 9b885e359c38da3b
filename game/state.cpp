// The built-in script table and the small screen and money helpers every phase shares.
#include "game/state.h"

#include "console/console.h"
#include "game/colours.h"

namespace game {

const std::array<ScriptRow, script_count + 1> built_in_scripts = {{
    {"", 0, 0},
    {"SPACE WARS", 5000, 30000},
    {"SLASHER NIGHTS", 500, 12000},
    {"DEMON DUSTERS", 1500, 26000},
    {"THE LAST BATTLE", 2500, 19000},
    {"GUNS & RIFLES", 2000, 17000},
    {"FINAL REUNION", 1000, 15000},
    {"BONKERS!", 250, 7000},
    {"QUEST FOR HONOR", 3000, 27000},
    {"I'VE GOT MUSIC", 1200, 16000},
    {"CONSENT TO KILL", 750, 18000},
    {"EXECUTIVE DECISIONS", 1000, 15000},
    {"STRANGE BEDFELLOWS", 1000, 15000},
}};

int draw_one_to(int n) {
  return static_cast<int>(console::floor(console::random() * static_cast<float>(n))) + 1;
}

float draw_from(float first, int count) {
  return console::floor(console::random() * static_cast<float>(count)) + first;
}

std::string group_thousands(std::string_view digits) {
  // Only one comma ever goes in: amounts of millions read "1234,567".
  if (digits.size() <= 3) {
    return std::string(digits);
  }
  const std::size_t split = digits.size() - 3;
  std::string text(digits.substr(0, split));
  text += ',';
  text += digits.substr(split);
  return text;
}

std::string money_digits(float amount) {
  const std::string printed = console::number_text(amount);
  return group_thousands(std::string_view(printed).substr(1));  // without the sign position
}

std::string with_thousands(std::string_view digits) {
  return std::string(digits) + std::string(thousands_suffix);
}

std::string money_text(float amount) {
  return with_thousands(money_digits(amount));
}

void print_wrapped(std::string_view message) {
  for (;;) {
    // A piece ends at a word's end and keeps off the last column of its row: from column 1 a
    // piece is at most 39 characters, from column 4 at most 36. Later rows start at column 1.
    const int room = console::screen_width() - console::cursor_col();
    const std::size_t piece_limit = static_cast<std::size_t>(room > 1 ? room : 1);
    if (message.size() < piece_limit) {
      break;
    }
    const std::size_t space = message.substr(0, piece_limit).rfind(' ');
    // A piece with no space in reach is broken hard at the limit; the game's own messages
    // never hold one.
    const std::size_t piece_length = space == std::string_view::npos ? piece_limit : space + 1;
    console::print_line(message.substr(0, piece_length));
    message.remove_prefix(piece_length);
  }
  console::print_line(message);
}

void press_key_to_continue() {
  console::locate(24, 1);
  console::print_text(" HIT ANY KEY TO CONTINUE");
  console::read_key();
}

void page_pause() {
  console::locate(24, 7);
  use(colours().pause_prompt);
  console::print_text("PRESS ANY KEY TO CONTINUE");
  console::read_key();
}

void blank_answer_area() {
  const int width = console::screen_width();
  const int row = console::cursor_row();
  const int col = console::cursor_col();
  if (col > width) {
    return;  // a pending position cannot be gone back to: the answer starts on the next row
  }
  console::print_text(std::string(static_cast<std::size_t>(width - col + 1), ' '));
  // A long answer wraps over several rows; all of them lie below the question, where nothing
  // else stands yet while it is asked.
  for (int below = row + 1; below <= console::screen_rows; ++below) {
    console::locate(below, 1);
    console::print_text(std::string(static_cast<std::size_t>(width), ' '));
  }
  console::locate(row, col);
}

}  // namespace game
