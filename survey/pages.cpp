// The page services every survey screen is drawn with: the 16-row page block from screen row 6,
// column 9, the copy file read strictly in order, the prompts, the key waits and the clock.
#include "survey/pages.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/console.h"
#include "survey/texts.h"

namespace survey {
namespace {

constexpr int page_col = 9;
// Page row 16 lands on screen row 21, the row the prompts below write on, so a prompt is drawn
// over that page row from the prompt's column on.
constexpr int first_page_screen_row = 6;  // page row r is screen row r + 5
constexpr int page_row_count = 16;

constexpr Palette colour_palette{7, 1, 4, 20, 0};
constexpr Palette monochrome_palette{7, 0, 0, 16, 0};

// Rows are indexed by their own number, from 1, and r is not checked here: a caller must pass a
// row that page_lines holds.
std::string& page_line(SurveyState& state, int r) {
  return state.page_lines[static_cast<std::size_t>(r)];
}

void draw_page_rows(const SurveyState& state) {
  for (int r = 1; r <= page_row_count; ++r) {
    console::locate(r + first_page_screen_row - 1, page_col);
    console::print_text(state.page_lines[static_cast<std::size_t>(r)]);
  }
}

void show_at(int row, int col, const std::string& text) {
  console::locate(row, col);
  console::print_text(text);
}

}  // namespace

Palette palette_for(const std::string& colour_flag) {
  return console::value_of(colour_flag) == 1 ? colour_palette : monochrome_palette;
}

void show_page(const SurveyState& state) {
  console::clear_screen();
  draw_page_rows(state);
}

// Draws over the screen as it stands, so whatever is outside the page block stays visible;
// show_page clears the screen first.
void show_page_kept(const SurveyState& state) {
  draw_page_rows(state);
}

void clear_page(SurveyState& state) {
  for (int r = 1; r <= page_row_count; ++r) page_line(state, r).clear();
}

// Empties every element of page_lines, element 0 included, where clear_page stops at the 16 rows
// that are drawn.
void clear_page_all(SurveyState& state) {
  for (std::string& line : state.page_lines) line.clear();
}

namespace {

// The next line of the copy file, when it fits the room it is shown in.
std::string fitting_copy_line(int room) {
  std::string line = console::read_text_line(copy_file);
  check_fits(line, room, copy_file_name, console::line_number(copy_file));
  return line;
}

}  // namespace

void check_fits(const std::string& line, int room, const char* file_name, int line_number) {
  const std::size_t characters = console::character_count(line);
  // A negative room counts as 0, so only an empty line fits it. Without the max, the cast would
  // turn it into a huge number and let any line through.
  if (characters <= static_cast<std::size_t>(std::max(room, 0)))
    return;
  console::end_with_failure(console::Failure{
      "read", file_name,
      "line " + std::to_string(line_number) + " has " + std::to_string(characters) +
          " characters, more than the " + std::to_string(room) + " its place on the page holds"});
}

void read_page_line(SurveyState& state, int r) {
  // The indent is taken from the room as well as put before the text: with an indent of 10, the
  // copy line may hold page_width - 10 characters.
  const int indent = std::max(state.page_indent, 0);
  page_line(state, r) =
      std::string(static_cast<std::size_t>(indent), ' ') + fitting_copy_line(page_width - indent);
}

void read_centred_line(SurveyState& state, int r) {
  page_line(state, r) = centred(fitting_copy_line(page_width));
}

// Takes one copy line for each listed row, in the order of layout.rows, so a changed count shifts
// every later read. Centred layouts leave page_indent alone; the others set it, and it stays set
// for later read_page_line calls.
void read_page_rows(SurveyState& state, const copy_blocks::PageRows& layout) {
  if (layout.placement == copy_blocks::Placement::centred) {
    for (int i = 0; i < layout.count; ++i)
      read_centred_line(state, layout.rows[static_cast<std::size_t>(i)]);
    return;
  }
  state.page_indent = layout.indent;
  // Blank rows use up no copy line, and a 0 marks an unused entry. They are filled first, so a row
  // that is also in layout.rows ends up with its copy text.
  for (const int r : layout.blank_rows) {
    if (r != 0)
      page_line(state, r) = std::string(10, ' ');
  }
  for (int i = 0; i < layout.count; ++i)
    read_page_line(state, layout.rows[static_cast<std::size_t>(i)]);
}

std::string centred(const std::string& text) {
  const int spare = page_width - static_cast<int>(text.size());
  const int lead = spare > 0 ? spare / 2 : 0;  // floor of half, none for a full or long line
  return std::string(static_cast<std::size_t>(lead), ' ') + text;
}

int centred_column(float x) {
  // Keeps the column on the screen when a long text pushes x below 1: in flash_phrase, 10
  // characters give 27 + 9 = 36, while 84 give -10 + 9 = -1, which becomes 1.
  return std::max(1, static_cast<int>(console::round(x)));
}

std::string reader_name(const SurveyState& state) {
  const std::string& first = state.entry(Entry::first_name);
  const std::string& last = state.entry(Entry::last_name);
  // With one name missing, no stray space is added; with both missing the result is empty, which
  // greeting tests for.
  return first.empty() || last.empty() ? first + last : first + " " + last;
}

std::string digits_of(float x) {
  return console::number_text(x).substr(1);
}

void wait_any_key() {
  console::wait_for_fresh_key();
}

void wait_and_clear() {
  wait_any_key();
  console::clear_screen();
}

// Returns with the screen cleared, so the next page can be read before this call while the old one
// is still showing, as show_instructions does.
void prompt_continue(const SurveyState& state) {
  show_at(21, 27, state.text(texts::press_to_continue));
  wait_and_clear();
}

void prompt_ready(const SurveyState& state) {
  show_at(21, 30, state.text(texts::ready_prompt));
  wait_and_clear();
}

// A key that is no choice drops what was typed after it, and the choice is read again.
int read_choice() {
  for (;;) {
    const std::optional<int> value = console::digit_of_key(console::read_key());
    // Callers rely on this range: run_item uses the answer as an index into its choices without
    // checking it.
    if (value && *value >= 1 && *value <= 4)
      return *value;
    console::flush_keys();
  }
}

int ask_choice(const SurveyState& state) {
  show_at(21, 29, state.text(texts::choice_prompt));
  return read_choice();
}

void show_texts(const SurveyState& state, std::initializer_list<PlacedText> texts) {
  for (const PlacedText& placed : texts) {
    console::locate(placed.row, placed.col);
    console::print_line(state.text(placed.text));
  }
}

void please_wait(const SurveyState& state) {
  console::clear_screen();
  console::locate(12, 31);
  console::print_line(state.text(texts::one_moment));
}

void get_ready_page(const SurveyState& state) {
  console::clear_screen();
  console::locate(13, 15);
  colour(state.palette.blink_colour);
  console::print_line(state.text(texts::get_ready));
  colour(state.palette.plain_colour);
  prompt_continue(state);
}

ClockReading read_clock() {
  const console::TimeOfDay now = console::time_of_day();
  // The seconds count from the start of the hour: 14:05:30 is kept as hours 14, seconds 330.
  return ClockReading{now.hours, now.minutes * 60 + now.seconds};
}

int elapsed_seconds(const ClockReading& start) {
  const ClockReading now = read_clock();
  // From 23:59:50 to 0:00:10 the hours give -82800, raised to 3600 by the added day; the seconds
  // give 10 - 3590, and the sum is 20.
  int hours_apart = (now.hours - start.hours) * 3600;
  if (hours_apart < 0)
    hours_apart += 86400;  // the reading went past midnight
  return (now.seconds - start.seconds) + hours_apart;
}

void colour(int c) {
  console::set_colour(c);
}

}  // namespace survey
