// The survey's start-up: the chain block's own slots, the palette, the calibration divisor and
// the date; the text table loaded whole, the copy file opened for the whole run, the title page.
#include <array>
#include <string>

#include "console/console.h"
#include "survey/pages.h"
#include "survey/phases.h"
#include "survey/session_file.h"
#include "survey/texts.h"

namespace survey {
namespace {

constexpr int text_table_file = 1;
constexpr const char* text_table_name = "RDQVERB1.";
constexpr int chain_pad_length = 40;
constexpr int survey_width = 80;

// Characters `start` (from 1) on, at most `length`, of a text that may be shorter.
std::string characters(const std::string& text, std::size_t start, std::size_t length) {
  if (start < 1 || start > text.size())
    return {};
  return text.substr(start - 1, length);
}

// The busy-wait of this host takes the same time per iteration on every machine, so nothing
// needs measuring: the pad yields 100 for every 40 characters, which makes the divisor 1 for
// the 40 spaces set at start-up and the first exposure 50 iterations.
float calibration_from(const std::string& pad) {
  const float whole = console::floor(static_cast<float>(pad.size()) * 2.5f);
  const float divisor = whole / 100.0f;
  return divisor > 0 ? divisor : 1.0f;
}

// "MM-DD-YYYY" becomes "MM/DD/YY".
std::string survey_date_from(const std::string& today) {
  return characters(today, 1, 2) + "/" + characters(today, 4, 2) + "/" + characters(today, 9, 2);
}

void set_chain_slots(SurveyState& state) {
  const console::TimeOfDay now = console::time_of_day();
  state.chain.start_clock[1] = static_cast<std::int16_t>(now.hours);
  state.chain.start_clock[2] = static_cast<std::int16_t>(now.minutes);
  state.chain.start_clock[3] = static_cast<std::int16_t>(now.seconds);
  state.chain.chain_tag.assign(1, '1');
  state.chain.chain_pad.assign(chain_pad_length, ' ');
}

void show_loading_message() {
  console::hide_key_labels();
  console::locate(22, 1);
  console::print_text(std::string(79, ' '));
  console::locate(22, 30);
  console::print_text("LOADING UP. PLEASE WAIT.");
  console::flush_screen();  // seen while the files load
}

void load_text_table(SurveyState& state) {
  console::open_input(text_table_file, text_table_name);
  std::size_t k = 0;
  while (!console::at_end(text_table_file)) {
    if (k >= state.text_table.size()) {
      console::end_with_failure(console::Failure{
          "read", text_table_name, "more than " + std::to_string(text_table_size) + " lines"});
    }
    state.text_table[k] = console::read_text_line(text_table_file);
    // Every text is shown within the page block or in less room.
    check_fits(state.text_table[k], page_width, text_table_name,
               console::line_number(text_table_file));
    ++k;
  }
  console::close(text_table_file);
}

int title_row_colour(const Palette& palette, int r) {
  if (r == 3 || r == 10)
    return palette.accent_colour;
  if (r == 14)
    return palette.blink_colour;
  return palette.body_colour;
}

void show_title_page(const SurveyState& state) {
  const Palette& palette = state.palette;
  console::set_colour(palette.body_colour, palette.bg_colour, palette.body_colour);
  console::clear_screen();
  for (int r = 1; r <= 16; ++r) {
    console::locate(r + 5, 9);
    colour(title_row_colour(palette, r));
    console::print_line(state.page_lines[static_cast<std::size_t>(r)]);
  }
  colour(palette.plain_colour);
}

}  // namespace

void start_up(SurveyState& state) {
  state.session_start = console::steady_seconds();
  // Every page is laid out for 80 columns, whatever screen came with the hand-over.
  console::require_width(survey_width);
  set_chain_slots(state);
  state.palette = palette_for(state.chain.colour_flag);
  state.calibration = calibration_from(state.chain.chain_pad);
  console::close_all();
  state.survey_date = survey_date_from(console::today_date());
  show_loading_message();

  load_text_table(state);
  state.data_hash = data_files_hash({text_table_name, copy_file_name});
  console::open_input(copy_file, copy_file_name);
  read_page_rows(state, copy_blocks::title_page);

  console::locate(22, 9);
  console::print_text(std::string(63, ' '));
  console::locate(22, 29);
  console::print_text(state.text(texts::press_to_continue));
  wait_and_clear();

  show_title_page(state);
  clear_page(state);
  wait_and_clear();  // no prompt line here: the title's own blinking row asks for the key
}

}  // namespace survey
