// The reading passages: two passages timed from their appearance to the reader's key, one shown
// through a moving 18-character window, each followed by ten four-way questions and a results
// page; between them the rate pages and the comparison of passage 2 with passage 1.
//
// A paced display that ends within the second it started counts as one second (the shortest
// time the whole-second clock tells), so that its rate stays a number.
//
// The paced display keeps one pace whatever machine type was chosen: the speed factor grows
// the iteration counts as the machine gets faster, so one iteration of its waits lasts as long
// as it did on the machine named, 1/335 s x 6 / speed_factor (type 1, factor 6, as the
// reference). A factor of 0 (the survey started on its own) runs the display without waits.
#include "survey/reading_passages.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "console/console.h"
#include "survey/pages.h"
#include "survey/phases.h"
#include "survey/reading_norms.h"
#include "survey/record_layout.h"
#include "survey/session_file.h"
#include "survey/texts.h"

namespace survey {

namespace {

constexpr int questions_per_round = record::questions_per_passage;
constexpr int pace_line_count = copy_blocks::pace_lines;
constexpr int window_width = 18;
constexpr float reference_speed_factor = 6;  // machine type 1

std::string& page_line(SurveyState& state, int r) {
  return state.page_lines[static_cast<std::size_t>(r)];
}

std::string spaces(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

void wait_for_key() {
  console::read_key();
}

void record_rate(SurveyState& state, float rate) {
  state.reading_rate = rate;
  state.slot(state.record_pos) = rate;
  state.record_pos += 1;
}

// A line of its own under the page block, centred on it.
void show_under_page(int row, const std::string& text) {
  console::locate(row, 9);
  console::print_text(centred(text));
}

// The screen left after a key in the passage's first second: it says why the passage went and
// that a key brings it back.
void show_too_soon(const SurveyState& state) {
  console::clear_screen();
  show_under_page(12, state.text(texts::too_soon));
  console::locate(21, 27);
  console::print_text(state.text(texts::press_to_continue));
}

// When a timed passage appeared: by the clock, and by the time hidden behind the size notice.
struct PassageStart {
  ClockReading clock;
  console::HiddenMark hidden;
  double steady = 0;
};

// The passage on the screen with the line that says a key ends the reading; the clock starts.
PassageStart show_passage(const SurveyState& state) {
  show_page(state);
  show_under_page(23, state.text(texts::reading_prompt));
  console::flush_screen();
  return {read_clock(), console::mark_hidden_time(), console::steady_seconds()};
}

// The passage's onset and the milliseconds it could be seen, from its start to now.
void time_on_steady_clock(SurveyState& state, PassageTiming& timing, const PassageStart& start) {
  timing.onset_ms = (start.steady - state.session_start) * 1000;
  timing.reading_ms =
      std::max(0.0, (console::steady_seconds() - start.steady - timing.hidden_seconds) * 1000);
}

// Passages 1 and 2: timed from the moment the passage is shown to the reader's key, in whole
// seconds. A key within the same second is too soon to time the passage and tells nothing of
// the reading: the reader is told so, and the passage comes back to be timed from then on. The
// time the size notice hid the passage is not reading time, and a rate above the reading
// ceiling is one of a passage left too soon to have been read: it is kept, not rated.
void timed_reading(SurveyState& state, int passage_no) {
  std::array<std::string, 17> passage = state.page_lines;  // kept to be shown again
  std::optional<console::TimedScreen> timed(std::in_place);
  PassageStart start = show_passage(state);
  if (passage_no == 1) {
    clear_page(state);
    read_page_rows(state, copy_blocks::passage_1_rate_page);
  }
  int seconds = 0;
  PassageTiming& timing = state.timing(passage_no);
  for (;;) {
    wait_for_key();
    timed.reset();
    timing.hidden_seconds = console::seconds_hidden_since(start.hidden);
    time_on_steady_clock(state, timing, start);
    console::clear_screen();
    seconds = seconds_seen(elapsed_seconds(start.clock), timing.hidden_seconds);
    if (seconds > 0) {
      break;
    }
    show_too_soon(state);
    wait_any_key();
    std::swap(state.page_lines, passage);
    timed.emplace();
    start = show_passage(state);
    std::swap(state.page_lines, passage);
  }
  if (passage_no == 2) {
    please_wait(state);
  }
  state.passage_seconds[static_cast<std::size_t>(passage_no)] = seconds;
  record_rate(state, reading_rate_for(seconds));
  if (above_reading_ceiling(state.reading_rate)) {
    timing.status = RateStatus::left_too_soon;
  } else {
    rate_text(state, state.reading_rate);
  }
}

void show_passage_1_rate(SurveyState& state) {
  const std::string rate_digits = digits_of(state.reading_rate);
  page_line(state, 3) =
      state.rate_measured(1)
          ? rate_digits + state.text(texts::passage_1_rate_middle) + state.rate_word
          : state.text(texts::rate_left_too_soon);
  show_page(state);
  prompt_continue(state);
  please_wait(state);
}

void show_passage_2_rate(SurveyState& state) {
  clear_page(state);
  read_page_rows(state, copy_blocks::passage_2_rate_page);
  const std::string rate_digits = digits_of(state.reading_rate);
  if (!state.rate_measured(2)) {
    page_line(state, 3) = state.text(texts::passage_2_left_too_soon);
  } else if (!state.rate_measured(1)) {  // no rate of passage 1 to compare it with
    page_line(state, 3) = state.text(texts::passage_2_rate_start) + rate_digits +
                          state.text(texts::passage_2_rate_alone_end);
  } else {
    page_line(state, 3) = state.text(texts::passage_2_rate_start) + rate_digits +
                          state.text(texts::passage_2_rate_end);
    page_line(state, 4) = comparison_word(state) + state.text(texts::passage_2_comparison_end);
  }
  show_page(state);
  prompt_continue(state);
}

struct Question {
  std::string category;
  float correct = 0;
  std::string text;
  std::array<std::string, 5> choices{};  // 1 to 4
};

Question read_question(int q) {
  Question question;
  question.category = console::read_text_line(copy_file);
  if (question.category.empty()) {
    console::end_with_failure(
        {"read", copy_file_name, "question " + std::to_string(q) + " has an empty category line"});
  }
  question.correct = console::value_of(console::read_text_line(copy_file));
  question.text = console::read_text_line(copy_file);
  for (int j = 1; j <= 4; ++j) {
    question.choices[static_cast<std::size_t>(j)] = console::read_text_line(copy_file);
  }
  return question;
}

void show_question(const SurveyState& state, int q, const Question& question) {
  console::clear_screen();
  console::locate(6, 9);
  colour(state.palette.body_colour);
  console::print_line(state.text(texts::question_heading) +
                      console::number_text(static_cast<float>(q)) + ":");
  colour(state.palette.plain_colour);
  std::size_t longest = 0;
  for (int j = 1; j <= 4; ++j) {
    longest = std::max(longest, question.choices[static_cast<std::size_t>(j)].size());
  }
  const float k = static_cast<float>(longest) + 3;
  console::locate(
      9,
      centred_column(static_cast<float>(64 - static_cast<int>(question.text.size())) * 0.5f + 9));
  console::print_text(question.text);
  const int column = centred_column((64 - k) * 0.5f + 9);
  for (int j = 1; j <= 4; ++j) {
    console::locate(j + 11, column);
    console::print_text(console::number_text(static_cast<float>(j)) + ". " +
                        question.choices[static_cast<std::size_t>(j)]);
  }
}

void question_round(SurveyState& state, int passage_no) {
  for (int q = 1; q <= questions_per_round; ++q) {
    const Question question = read_question(q);
    show_question(state, q, question);
    console::flush_keys();
    console::flush_screen();
    Trial& trial = state.question_trial(passage_no, q);
    trial.onset_ms = state.session_ms();
    const double choices_shown = console::steady_seconds();
    const int answer = ask_choice(state);
    trial.response_ms = (console::steady_seconds() - choices_shown) * 1000;
    trial.shown = question.text;
    trial.choices = question.choices;
    trial.correct =
        question.correct >= 1 && question.correct <= 4 ? static_cast<int>(question.correct) : 0;
    trial.answer = answer;
    trial.right = static_cast<float>(answer) == question.correct;
    console::clear_screen();
    const record::QuestionSlots slots = record::question_at(state.record_pos);
    state.slot(slots.answer) = static_cast<float>(answer);
    state.slot(slots.right) = static_cast<float>(answer) == question.correct ? 1.0f : 0.0f;
    state.slot(slots.category) =
        static_cast<float>(static_cast<unsigned char>(question.category[0]));
    state.record_pos += record::slots_per_question;
    keep_session_progress(state);
  }
}

// The score and the right answers in categories "C", "D" and "M", from the slots just written.
void score_round(SurveyState& state) {
  please_wait(state);
  const Slot first = state.record_pos - record::slots_per_question * questions_per_round;
  float right = 0, category_c = 0, category_d = 0, category_m = 0;
  for (int q = 0; q < questions_per_round; ++q) {
    const record::QuestionSlots slots = record::question_at(first + record::slots_per_question * q);
    const float is_right = state.slot(slots.right);
    const float code = state.slot(slots.category);
    right += is_right;
    category_c += code == 'C' ? is_right : 0;
    category_d += code == 'D' ? is_right : 0;
    category_m += code == 'M' ? is_right : 0;
  }
  for (const float count : {right, category_c, category_d, category_m}) {
    state.slot(state.record_pos) = count;
    state.record_pos += 1;
  }
}

void finish_results(SurveyState& state, int passage_no) {
  colour(state.palette.plain_colour);
  if (passage_no == 1) {
    clear_page(state);
    read_page_rows(state, copy_blocks::passage_2_introduction);
  }
  prompt_continue(state);
}

// The paced passage's rate is the display's: the page says so, then how well the reader
// understood at that pace.
void show_paced_understanding(const SurveyState& state, bool good) {
  const Palette& palette = state.palette;
  console::print_text(state.text(texts::paced_results_pace) +
                      console::number_text(state.reading_rate) +
                      state.text(texts::results_rate_unit) + ".");
  console::locate(18, 15);
  console::print_text(state.text(texts::paced_results_understanding));
  colour(palette.accent_colour);
  console::print_text(good ? state.text(texts::understanding_good)
                           : state.text(texts::understanding_below_par));
}

void show_results(SurveyState& state, int passage_no) {
  clear_page_all(state);
  const record::PassageSlots& slots = record::passage(passage_no);
  const float right = state.slot(slots.right);
  const float category_c = state.slot(slots.category_c);
  const float category_d = state.slot(slots.category_d);
  const float category_m = state.slot(slots.category_m);
  const Palette& palette = state.palette;
  console::locate(6, 9);
  colour(palette.body_colour);
  console::print_text(spaces(16) + state.text(texts::results_heading) +
                      console::number_text(static_cast<float>(passage_no)));
  console::locate(8, 15);
  colour(palette.accent_colour);
  console::print_text(state.text(texts::results_score) + console::number_text(right * 10) + "%");
  console::locate(10, 15);
  colour(palette.body_colour);
  console::print_text(state.text(texts::results_kinds));
  console::locate(12, 15);
  console::print_text(state.text(texts::results_conclusions));
  colour(palette.accent_colour);
  console::print_text(console::number_text(category_c) +
                      state.text(texts::results_conclusions_end));
  console::locate(13, 15);
  colour(palette.body_colour);
  console::print_text(state.text(texts::results_details));
  colour(palette.accent_colour);
  console::print_text(console::number_text(category_d) + state.text(texts::results_details_end));
  console::locate(14, 15);
  colour(palette.body_colour);
  console::print_text(state.text(texts::results_main_idea));
  colour(palette.accent_colour);
  console::print_text(category_m == 0 ? state.text(texts::main_idea_missed)
                                      : state.text(texts::main_idea_found));
  console::locate(17, 15);
  colour(palette.body_colour);
  if (state.timing(passage_no).status == RateStatus::display_pace) {
    show_paced_understanding(state, right >= 7);
    return finish_results(state, passage_no);
  }
  console::print_text(
      state.rate_measured(passage_no)
          ? state.text(texts::results_rate_start) + console::number_text(state.reading_rate) +
                state.text(texts::results_rate_unit) + state.text(texts::results_understanding)
          : state.text(texts::understanding_alone));
  colour(palette.accent_colour);
  console::print_text(right >= 7 ? state.text(texts::understanding_good)
                                 : state.text(texts::understanding_below_par));
  finish_results(state, passage_no);
}

void passage_questions(SurveyState& state, int passage_no) {
  question_round(state, passage_no);
  score_round(state);
  show_results(state, passage_no);
}

// A busy-wait of the paced display: floor(iterations), each lasting 6 / speed_factor of an
// ordinary one.
void paced_wait(float iterations, float speed_factor) {
  if (speed_factor <= 0) {
    return;
  }
  console::busy_wait(console::floor(iterations) * reference_speed_factor / speed_factor);
}

// The window's last position ends at column m + 11 for a line of m characters.
constexpr int longest_pace_line = 69;

// The display waits while the size notice hides it: a step during which the notice showed is
// taken again once the window is large enough, so the reader sees every step at its pace.
constexpr float notice_check_iterations = 34;  // about a tenth of a second

void wait_while_hidden() {
  for (;;) {
    const console::HiddenMark mark = console::mark_hidden_time();
    console::busy_wait(notice_check_iterations);
    if (console::seconds_hidden_since(mark) <= 0)
      return;
  }
}

// One step of the display, taken again after a wait when the size notice hid any of it.
template <typename Step>
void seen_step(const Step& step) {
  for (;;) {
    const console::HiddenMark mark = console::mark_hidden_time();
    step();
    if (console::seconds_hidden_since(mark) <= 0)
      return;
    wait_while_hidden();
  }
}

// Passage 3 runs along each line through an 18-character window led by a space that wipes the
// character leaving it, so every character keeps its own column. Its time is the time it could
// be seen: the pauses behind the size notice are left out.
void paced_display(SurveyState& state,
                   const std::array<std::string, pace_line_count + 1>& pace_lines) {
  const float speed = state.chain.speed_factor;
  const float calibration = state.calibration;
  const console::TimedScreen timed;
  console::clear_screen();
  console::flush_screen();
  const PassageStart start{read_clock(), console::mark_hidden_time(), console::steady_seconds()};
  int d = 1;
  for (int i = 1; i <= pace_line_count; ++i) {
    const std::string& line = pace_lines[static_cast<std::size_t>(i)];
    const int m = static_cast<int>(line.size());
    for (int x = 1; x <= m - 16; ++x) {
      seen_step([&] {
        console::locate(d + 5, x + 9);
        console::print_line(" " + line.substr(static_cast<std::size_t>(x - 1), window_width));
        if (x == 1) {
          paced_wait(speed / calibration * 50, speed);
        }
        paced_wait((1 / calibration) * speed, speed);
      });
    }
    seen_step([&] { paced_wait(speed / calibration * 20, speed); });
    console::locate(d + 5, 9);
    console::print_line(spaces(69));
    d = d == 16 ? 1 : d + 1;
  }
  PassageTiming& timing = state.timing(3);
  timing.hidden_seconds = console::seconds_hidden_since(start.hidden);
  time_on_steady_clock(state, timing, start);
  const int seconds =
      std::max(1, seconds_seen(elapsed_seconds(start.clock), timing.hidden_seconds));
  state.passage_seconds[3] = seconds;
  // Without delays the display only shows how fast the screen is drawn: no reading rate. With
  // them it measures its own pace, which the reader kept up with, not a rate the reader chose.
  if (speed <= 0) {
    timing.status = RateStatus::not_measured;
    state.reading_rate = 0;
  } else {
    timing.status = RateStatus::display_pace;
    state.reading_rate = reading_rate_for(seconds);
  }
  state.slot(record::passage_3.rate) = state.reading_rate;
}

// Without a machine type (the survey started on its own) the display runs without waits.
bool runs_without_delays(const SurveyState& state) {
  return state.chain.speed_factor <= 0;
}

// Row 13 of the introduction says that the window sets the speed; without delays it sets
// none, and the reader is told so there before the display runs.
constexpr int no_delays_note_row = 13;

// Rows 2 to 8 of the paced rate page speak of the speed set for the reader and of comparing it
// with the timed rates: without delays neither was there, and one true line stands instead.
constexpr int first_row_about_the_pace = 2;
constexpr int last_row_about_the_pace = 8;

void show_no_pace_set(SurveyState& state) {
  for (int r = first_row_about_the_pace; r <= last_row_about_the_pace; ++r) {
    page_line(state, r).clear();
  }
  page_line(state, first_row_about_the_pace + 1) = state.text(texts::paced_no_pace_set);
}

void paced_passage(SurveyState& state) {
  const ScoreComparison comparison = score_comparison(state);
  clear_page(state);
  page_line(state, 1) = state.text(texts::passage_3_intro_start) + comparison.a +
                        state.text(texts::passage_3_intro_middle) + comparison.b;
  page_line(state, 2) = comparison.c;
  read_page_rows(state, copy_blocks::passage_3_introduction);
  if (runs_without_delays(state)) {
    page_line(state, no_delays_note_row) = state.text(texts::paced_without_delays_note);
  }
  show_page(state);
  std::array<std::string, pace_line_count + 1> pace_lines{};
  for (int i = 1; i <= pace_line_count; ++i) {
    pace_lines[static_cast<std::size_t>(i)] = console::read_text_line(copy_file);
    check_fits(pace_lines[static_cast<std::size_t>(i)], longest_pace_line, copy_file_name,
               console::line_number(copy_file));
  }
  clear_page(state);
  read_page_rows(state, copy_blocks::paced_rate_page);
  prompt_continue(state);
  paced_display(state, pace_lines);
  keep_session_progress(state);
  if (state.rate_measured(3)) {
    page_line(state, 1) = state.text(texts::paced_rate_start) +
                          console::number_text(state.slot(record::passage_3.rate)) +
                          state.text(texts::paced_rate_end);
  } else {
    page_line(state, 1) = state.text(texts::paced_not_measured);
    show_no_pace_set(state);
  }
  console::clear_screen();
  show_page_kept(state);
  prompt_continue(state);
}

}  // namespace

int seconds_seen(int elapsed_seconds, double hidden_seconds) {
  const double seen = static_cast<double>(elapsed_seconds) - std::max(hidden_seconds, 0.0);
  return seen > 0 ? static_cast<int>(console::round(static_cast<float>(seen))) : 0;
}

bool above_reading_ceiling(float rate) {
  return rate > reading_ceiling;
}

float within_ceiling(float rate) {
  return std::min(rate, reading_ceiling);
}

float within_reach_rate(float best_rate) {
  return within_ceiling(3 * best_rate);
}

float reading_rate_for(int seconds) {
  return console::floor(passage_words / (static_cast<float>(seconds) / 60));
}

std::string comparison_group(const SurveyState& state) {
  const RateNorms& norms = norms_for_grade(state.entry(Entry::grade));
  if (norms.grade == 0)
    return state.text(texts::group_adults);
  return state.text(texts::group_grade) + std::to_string(norms.grade);
}

std::string rate_rating(const SurveyState& state, float r) {
  static constexpr std::array<Text, 4> band_texts = {
      texts::rating_slower_than_most, texts::rating_below_middle, texts::rating_above_middle,
      texts::rating_faster_than_most};
  const RateBand band = rate_band(r, norms_for_grade(state.entry(Entry::grade)));
  return state.text(band_texts[static_cast<std::size_t>(band)]) + comparison_group(state);
}

void rate_text(SurveyState& state, float r) {
  state.rate_word = rate_rating(state, r) + ".";
}

std::string comparison_word(const SurveyState& state) {
  const float first = state.slot(record::passage_1.rate);
  const float second = state.slot(record::passage_2.rate);
  if (first + 10 > second && first - 10 < second) {
    return "about the same as";
  }
  return first - 10 > second ? state.text(texts::slower_than) : state.text(texts::faster_than);
}

ScoreComparison score_comparison(const SurveyState& state) {
  const float first = state.slot(record::passage_1.right);
  const float second = state.slot(record::passage_2.right);
  const Text from = second < first ? texts::score_lower
                                   : (second == first ? texts::score_equal : texts::score_higher);
  return {state.text(from), state.text(comparison_text(from, ComparisonPart::note)),
          state.text(comparison_text(from, ComparisonPart::sentence))};
}

void reading_passages(SurveyState& state) {
  // Passage 1 is read while the flash test's closing page is on the screen.
  read_page_rows(state, copy_blocks::passage_1);
  prompt_continue(state);
  get_ready_page(state);
  timed_reading(state, 1);
  keep_session_progress(state);
  show_passage_1_rate(state);
  passage_questions(state, 1);

  show_page(state);
  read_page_rows(state, copy_blocks::passage_2);
  prompt_continue(state);
  get_ready_page(state);
  console::clear_screen();
  timed_reading(state, 2);
  keep_session_progress(state);
  show_passage_2_rate(state);
  passage_questions(state, 2);

  state.record_pos += record::skipped_after_passage_2;
  please_wait(state);
  paced_passage(state);
  passage_questions(state, 3);
  please_wait(state);
}

}  // namespace survey
