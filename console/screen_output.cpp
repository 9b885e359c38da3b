// Screen output: every print, colour and cursor service draws into the screen model, which the
// host shows at the next flush (or wait for a key).
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/host.h"
#include "console/screen.h"

namespace console {

void set_width(int columns) {
  current_screen().set_width(columns);
}
int screen_width() {
  return current_screen().width();
}
// Setting the width clears the screen, so a screen already that wide is left as it is. Pass 40 or
// 80, the two widths the model keeps.
void require_width(int columns) {
  if (current_screen().width() != columns)
    current_screen().set_width(columns);
}
void hide_key_labels() {}

void set_colour(int fg) {
  current_screen().set_foreground(fg);
}
void set_colour(int fg, int bg) {
  current_screen().set_foreground(fg);
  current_screen().set_background(bg);
}
void set_colour(int fg, int bg, int border) {
  set_colour(fg, bg);
  current_screen().set_border(border);
}
void clear_screen() {
  current_screen().clear();
}

void locate(int row, int col) {
  current_screen().locate(row, col);
}
void locate_col(int col) {
  current_screen().locate_col(col);
}
int cursor_row() {
  return current_screen().row();
}
// This can be one more than the width: after 80 characters from column 1 of an 80-column row it is
// 81, until the next character wraps.
int cursor_col() {
  return current_screen().col();
}
void hide_cursor() {
  current_screen().set_cursor_visible(false);
}
void show_cursor() {
  current_screen().set_cursor_visible(true);
}

void print_text(std::string_view text) {
  current_screen().print_text(text);
}
void print_line(std::string_view text) {
  current_screen().print_text(text);
  current_screen().end_line();
}
// A column already passed is reached on the next row: from column 10, tab_to(5) ends the line and
// writes four blanks. Those blanks overwrite what was there.
void tab_to(int col) {
  current_screen().tab_to(col);
}
void print_number(float value) {
  print_text(number_text(value) + " ");
}

// Drawing changes only the model; the host is handed the picture here.
void flush_screen() {
  current_host().present(current_screen());
}

namespace {
WideScreen wide_screen_choice = WideScreen::automatic;
}  // namespace

void choose_wide_screen(WideScreen choice) {
  wide_screen_choice = choice;
}
WideScreen chosen_wide_screen() {
  return wide_screen_choice;
}

// The match is exact and case counts: "ON", like a null pointer or an unknown word, gives
// automatic.
WideScreen wide_screen_from(const char* word) {
  if (word == nullptr)
    return WideScreen::automatic;
  if (std::strcmp(word, "on") == 0)
    return WideScreen::on;
  if (std::strcmp(word, "off") == 0)
    return WideScreen::off;
  return WideScreen::automatic;
}

}  // namespace console
