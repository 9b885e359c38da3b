// The page services every screen of the survey is drawn with: a block of page rows on the
// screen, page_width columns wide, filled from the copy file (copy_file) read in order.
#pragma once

#include <initializer_list>

#include "survey/copy_blocks.h"
#include "survey/survey_state.h"

namespace survey {

inline constexpr int copy_file = 2;  // open from start-up to the end screen
inline constexpr const char* copy_file_name = "RDQCOPY1.";
inline constexpr int page_width = 64;

// Ends the survey when a line of a data file has more characters than the place it is shown
// in holds: it would run into the rows below. The message names the file and the line.
void check_fits(const std::string& line, int room, const char* file_name, int line_number);

void show_page(const SurveyState& state);           // clear, then the page rows
void show_page_kept(const SurveyState& state);      // the same over what is on the screen
void clear_page(SurveyState& state);                // the page rows empty
void clear_page_all(SurveyState& state);            // the page rows and the scratch line empty
void read_page_line(SurveyState& state, int r);     // page_indent spaces, then the next line
void read_centred_line(SurveyState& state, int r);  // the next line, centred in page_width
// The next lines of the copy file into the page rows of a block, as its layout places them.
void read_page_rows(SurveyState& state, const copy_blocks::PageRows& layout);
std::string centred(const std::string& text);  // floor((page_width - length) / 2) spaces first
// The column round(x) for a text centred on the screen; never left of the screen.
int centred_column(float x);
// The reader's name from the form's first and last name, a space only between two parts given.
std::string reader_name(const SurveyState& state);
// The digits of a number: its print form without the sign position.
std::string digits_of(float x);

// Texts of the table, each shown at its row and column (then on to the next row).
struct PlacedText {
  int row;
  int col;
  Text text;
};
void show_texts(const SurveyState& state, std::initializer_list<PlacedText> texts);

void wait_any_key();  // drops keys typed ahead, then waits for a fresh one
void wait_and_clear();
// The prompt of each at its place on the screen, then the key wait or the choice.
void prompt_continue(const SurveyState& state);  // texts::press_to_continue, then a key
void prompt_ready(const SurveyState& state);     // texts::ready_prompt, then a key
// The caller drops the keys typed ahead (console::flush_keys) before the choices are presented,
// so that a key typed once they are in sight is never lost: the screen may reach the terminal
// well before the program reads a key.
int read_choice();                              // a key 1 to 4, nothing echoed
int ask_choice(const SurveyState& state);       // texts::choice_prompt, then read_choice
void please_wait(const SurveyState& state);     // texts::one_moment on a clear screen
void get_ready_page(const SurveyState& state);  // texts::get_ready blinking, prompt_continue

struct ClockReading {
  int hours = 0;
  int seconds = 0;  // minutes * 60 + seconds within the hour
};
ClockReading read_clock();
int elapsed_seconds(const ClockReading& start);  // across midnight too

// Colour c of the survey: the foreground changes, background and border stay.
void colour(int c);

}  // namespace survey
