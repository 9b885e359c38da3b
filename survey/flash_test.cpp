// The phrase-flash test: two instruction pages, twenty phrases each flashed for an exposure that
// adapts to the reader's answers, a four-way choice after each, the results page, and the
// closing page that stays on the screen for the reading passages.
//
// Our own choices where the data could break the rules: an answer is right when its choice
// shows what was flashed, so an item where no choice matches counts every answer wrong and one
// where several match counts each of them right; a level rise after the rise at level 5 keeps
// slot 220.
//
// A test that ended at level 1 completed no level: slots 200, 205 and 206 stay 0 and the
// results page and the report say that nothing was measured, instead of naming a level 1 that
// was never completed. A completed level counts only when the answers up to it are unlikely to
// come from guessing (guessing_chance_limit); the last completed level is the highest that
// counts, and a level that does not count gets no level value. A flash hidden by the size
// notice (the window made too small while it showed) is shown again.
#include "survey/flash_test.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "console/console.h"
#include "survey/pages.h"
#include "survey/phases.h"
#include "survey/record_layout.h"
#include "survey/session_file.h"
#include "survey/texts.h"

namespace survey {

namespace {

constexpr float starting_exposure = 50;

// 1-based substring; positions outside the text give less, never a read past it.
std::string part_of(std::string_view text, int start, int length) {
  if (start < 1 || length <= 0 || start > static_cast<int>(text.size())) {
    return "";
  }
  return std::string(
      text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
}

std::string rest_of(std::string_view text, int start) {
  return part_of(text, start, static_cast<int>(text.size()));
}

// The position of the first space at or after `from` (1-based), 0 when there is none.
int space_at_or_after(std::string_view text, int from) {
  if (from < 1) {
    from = 1;
  }
  const std::size_t found = text.find(' ', static_cast<std::size_t>(from - 1));
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

std::string repeated(char ch, int count) {
  return std::string(static_cast<std::size_t>(count), ch);
}

struct FlashItem {
  int k = 1;
  std::string target;
  std::array<std::string, 5> choices{};  // 1 to 4
};

FlashItem read_flash_item() {
  FlashItem item;
  const std::string target_line = console::read_text_line(copy_file);
  item.k = static_cast<int>(console::value_of(target_line.substr(0, 1)));
  item.target = target_line.empty() ? "" : target_line.substr(1);
  for (int j = 1; j < copy_blocks::lines_per_flash_item; ++j) {
    item.choices[static_cast<std::size_t>(j)] = console::read_text_line(copy_file);
  }
  return item;
}

// The adaptive values of the test while the twenty items run.
struct FlashRun {
  float exposure = 0;
  int level = 1;
  Slot level_slot = record::first_level_exposure;
  float step_fraction = 0.3f;
  std::array<bool, flash_items + 1> right{};  // item n answered right
  std::array<int, flash_items + 1> levels{};  // the level item n was shown at
  // The chance of answering item n right by guessing: its matching choices out of four.
  std::array<double, flash_items + 1> guess_chance{};
};

void shorten(FlashRun& run) {
  run.exposure = run.exposure - console::floor(run.exposure * run.step_fraction);
  run.step_fraction = 0.2f;
}

void lengthen(FlashRun& run) {
  run.exposure = run.exposure + console::floor(run.exposure * run.step_fraction);
  run.step_fraction = 0.2f;
}

void level_rise(SurveyState& state, FlashRun& run) {
  run.level = std::min(run.level + 1, highest_level);
  state.slot(run.level_slot) = run.exposure;
  // The record ends at slot 220: a second rise after the one at level 5 stays there.
  run.level_slot = std::min(run.level_slot + 1, record::last_level_exposure);
  run.exposure = starting_exposure;
}

bool last_three_right(const FlashRun& run, int n) {
  return run.right[static_cast<std::size_t>(n)] && run.right[static_cast<std::size_t>(n - 1)] &&
         run.right[static_cast<std::size_t>(n - 2)];
}

// Items n - 3 to n all shown at one level, at least three of them answered right.
bool steady_at_level(const FlashRun& run, int n) {
  int right_count = 0;
  for (int i = n - 3; i <= n; ++i) {
    if (run.levels[static_cast<std::size_t>(i)] != run.levels[static_cast<std::size_t>(n)]) {
      return false;
    }
    right_count += run.right[static_cast<std::size_t>(i)] ? 1 : 0;
  }
  return right_count >= 3;
}

void adapt(SurveyState& state, FlashRun& run, int n) {
  const bool right = run.right[static_cast<std::size_t>(n)];
  if (n <= 2) {
    run.step_fraction = 0.3f;
    if (right) {
      shorten(run);
    } else {
      lengthen(run);
    }
    return;
  }
  if (right) {
    state.slot(run.level_slot) = run.exposure;
    if (run.exposure > 5) {
      if (last_three_right(run, n)) {
        run.exposure = run.exposure - console::floor(run.exposure * 0.5f);
      }
      shorten(run);
    } else {
      level_rise(state, run);
    }
    return;
  }
  if (n >= 4 && steady_at_level(run, n)) {
    level_rise(state, run);
  } else {
    lengthen(run);
  }
}

void show_instructions(SurveyState& state) {
  clear_page(state);
  read_page_rows(state, copy_blocks::flash_instructions_1);
  show_page(state);
  clear_page(state);
  read_page_rows(state, copy_blocks::flash_instructions_2);
  prompt_continue(state);
  show_page(state);
  prompt_continue(state);
  please_wait(state);
}

void show_get_ready(const SurveyState& state) {
  console::clear_screen();
  console::locate(12, 9);
  colour(state.palette.body_colour);
  console::print_text(repeated('_', 22));
  colour(state.palette.accent_colour);
  console::print_text(state.text(texts::watch_banner));
  colour(state.palette.body_colour);
  console::print_text(repeated('_', 22));
  colour(state.palette.plain_colour);
  prompt_ready(state);
}

// The phrase stays visible for exactly the time the results credit its exposure with: the wait
// is measured from the moment the phrase has reached the terminal, and the clear is sent at once.
// Returns how long it was really shown, in seconds.
double flash_phrase(SurveyState& state, const std::string& phrase, float exposure, int n) {
  console::busy_wait(50);
  const float column = static_cast<float>(64 - static_cast<int>(phrase.size())) * 0.5f + 9;
  double shown = 0;
  {
    const console::TimedScreen timed;
    console::locate(12, centred_column(column));
    console::print_line(phrase);
    state.flash_trials[static_cast<std::size_t>(n)].onset_ms = state.session_ms();
    shown = console::wait_seconds(exposure_seconds(exposure));
  }
  console::clear_screen();
  console::flush_screen();
  return shown;
}

// A phrase shown while the size notice hid the screen was not seen whole: the reader gets the
// get-ready screen again and the same phrase at the same exposure.
void flash_until_seen(SurveyState& state, const std::string& phrase, float exposure, int n) {
  for (;;) {
    const console::HiddenMark mark = console::mark_hidden_time();
    state.flash_shown_seconds[static_cast<std::size_t>(n)] =
        flash_phrase(state, phrase, exposure, n);
    state.flash_showings[static_cast<std::size_t>(n)] += 1;
    if (console::seconds_hidden_since(mark) <= 0) {
      return;
    }
    show_get_ready(state);
  }
}

void show_choices(const SurveyState& state, int n, const std::array<std::string, 5>& cut_choices) {
  console::locate(10, 19);
  console::print_line(state.text(texts::flash_question));
  console::locate(6, 9);
  colour(state.palette.body_colour);
  console::print_line(state.text(texts::flash_heading) +
                      console::number_text(static_cast<float>(n)));
  colour(state.palette.plain_colour);
  std::size_t longest = 0;
  for (int j = 1; j <= 4; ++j) {
    longest = std::max(longest, cut_choices[static_cast<std::size_t>(j)].size());
  }
  const int column =
      centred_column(static_cast<float>(64 - static_cast<int>(longest)) * 0.5f - 3 + 9);
  for (int j = 1; j <= 4; ++j) {
    console::locate(j + 12, column);
    console::print_line(console::number_text(static_cast<float>(j)) + ". " +
                        cut_choices[static_cast<std::size_t>(j)]);
  }
}

void run_item(SurveyState& state, FlashRun& run, int n) {
  const FlashItem item = read_flash_item();
  const std::string target = cut_phrase(item.target, run.level, item.k);
  std::array<std::string, 5> cut_choices{};
  for (int j = 1; j <= 4; ++j) {
    cut_choices[static_cast<std::size_t>(j)] =
        cut_phrase(item.choices[static_cast<std::size_t>(j)], run.level, item.k);
  }
  show_get_ready(state);
  flash_until_seen(state, target, run.exposure, n);
  show_choices(state, n, cut_choices);
  console::flush_keys();  // what was typed while the phrase showed answers nothing
  console::flush_screen();
  const double choices_shown = console::steady_seconds();
  const int answer = read_choice();
  const double answered = console::steady_seconds();
  please_wait(state);

  // Any choice that shows what was flashed is right: at level 1 two choices may show the same
  // word, and the reader cannot tell them apart.
  const bool right = cut_choices[static_cast<std::size_t>(answer)] == target;
  Trial& trial = state.flash_trials[static_cast<std::size_t>(n)];
  trial.shown = target;
  trial.choices = cut_choices;
  const auto first_right = std::find(cut_choices.begin() + 1, cut_choices.end(), target);
  trial.correct =
      first_right == cut_choices.end() ? 0 : static_cast<int>(first_right - cut_choices.begin());
  trial.answer = answer;
  trial.right = right;
  trial.response_ms = (answered - choices_shown) * 1000;
  run.right[static_cast<std::size_t>(n)] = right;
  run.levels[static_cast<std::size_t>(n)] = run.level;
  run.guess_chance[static_cast<std::size_t>(n)] =
      static_cast<double>(std::count(cut_choices.begin() + 1, cut_choices.end(), target)) / 4;
  const record::FlashItemSlots slots = record::flash_item_at(state.record_pos);
  state.slot(slots.exposure) = run.exposure;
  state.slot(slots.level) = static_cast<float>(run.level);
  state.slot(slots.answer) = static_cast<float>(answer);
  state.slot(slots.right) = right ? 1.0f : 0.0f;
  state.record_pos += record::slots_per_flash_item;
  adapt(state, run, n);
}

// Each level's items, right answers and chance of coming from guessing; which were completed
// (the test rose past them, ending in level ended_in) and which count. A level is judged with
// the levels below it, on all the answers that led up to it: a reader who rises with one
// mistake a level shows by the whole run what four answers alone could not.
void count_levels(SurveyState& state, const FlashRun& run, int ended_in) {
  std::vector<double> chances;  // of every item up to this level
  int right_so_far = 0;
  for (int level = 1; level <= highest_level; ++level) {
    FlashLevel& counted = state.flash_levels[static_cast<std::size_t>(level)];
    counted = FlashLevel{};
    for (int n = 1; n <= flash_items; ++n) {
      if (run.levels[static_cast<std::size_t>(n)] == level) {
        chances.push_back(run.guess_chance[static_cast<std::size_t>(n)]);
        ++counted.items;
        counted.right += run.right[static_cast<std::size_t>(n)] ? 1 : 0;
      }
    }
    right_so_far += counted.right;
    counted.guess_chance = chance_of_guessing(chances, right_so_far);
    counted.completed = level < ended_in;
    counted.counted = counted.completed && counted.guess_chance <= guessing_chance_limit;
  }
}

// Slots 1 to 5, 200, 205 and 206 from the exposures reached; returns the last completed level
// that counts.
int summarise_levels(SurveyState& state, const FlashRun& run) {
  state.slot(run.level_slot) += 1000;
  Slot ended_slot = record::last_level_exposure;
  for (Slot n = record::first_level_exposure; n < record::last_level_exposure; ++n) {
    if (state.slot(n) > 999) {
      ended_slot = n;
      break;
    }
  }
  count_levels(state, run, ended_slot - record::first_level_exposure + 1);
  int last_level = 0;
  for (int level = 1; level <= highest_level; ++level) {
    const float e = state.slot(record::level_exposure(level));
    const bool counts = state.flash_levels[static_cast<std::size_t>(level)].counted;
    state.slot(record::level_value_of(level)) =
        (!counts || e == 0 || e > 999) ? 0.0f : level_value(level, exposure_figure(e));
    last_level = counts ? level : last_level;
  }
  state.slot(record::last_level_value) =
      last_level == 0 ? 0.0f : state.slot(record::level_value_of(last_level));
  return last_level;
}

// "Well done, Name." after a completed level, "Thank you, Name." otherwise; without a name
// the greeting ends at its first word.
std::string greeting(const SurveyState& state, int last_level) {
  const std::string name = reader_name(state);
  const std::string& opening =
      last_level == 0 ? state.text(texts::no_level_greeting) : state.text(texts::well_done);
  return opening + (name.empty() ? "" : ", " + name) + state.text(texts::greeting_end);
}

std::string level_sentence(const SurveyState& state, int last_level, float figure) {
  if (last_level == 0) {
    return state.text(state.levels_only_guessed() ? texts::flash_guessing : texts::no_level_result);
  }
  const std::string level_words = last_level == 1
                                      ? state.text(texts::single_words)
                                      : state.text(texts::phrases_of) +
                                            console::number_text(static_cast<float>(last_level)) +
                                            state.text(texts::level_words);
  return level_words + state.text(texts::flash_figure_start) + "1/" + digits_of(figure) +
         state.text(texts::flash_figure_end);
}

void show_results(SurveyState& state, int last_level) {
  const float figure =
      last_level == 0 ? 0.0f : exposure_figure(state.slot(record::level_exposure(last_level)));
  state.slot(record::last_level_figure) = figure;
  state.slot(record::last_level) = static_cast<float>(last_level);
  console::clear_screen();
  console::locate(6, 9);
  console::print_text(greeting(state, last_level));
  console::locate(7, 9);
  console::print_line(state.text(texts::flash_end));
  console::locate(9, 9);
  console::print_text(state.text(texts::your_result));
  console::locate(10, 9);
  console::print_line(level_sentence(state, last_level, figure));
  if (last_level == 0 && state.levels_only_guessed()) {
    // The rule under the result, so that a reader who missed one phrase at each level is not
    // left thinking the answers were taken for guesses.
    console::locate(11, 9);
    console::print_line(state.text(texts::flash_guessing_rule));
  }
  const std::array<std::pair<int, Text>, 6> rows = {{{12, texts::figure_explained_1},
                                                     {13, texts::figure_explained_2},
                                                     {14, texts::figure_explained_3},
                                                     {16, texts::eye_span_advice_1},
                                                     {17, texts::eye_span_advice_2},
                                                     {18, texts::eye_span_advice_3}}};
  for (const auto& [row, text] : rows) {
    console::locate(row, 9);
    console::print_text(state.text(text));
  }
}

void show_closing_page(SurveyState& state) {
  clear_page(state);
  read_page_rows(state, copy_blocks::flash_closing_page);
  prompt_continue(state);
  show_page(state);
}

}  // namespace

std::string cut_phrase(std::string_view phrase, int level, int k) {
  k = std::clamp(k, 1, 4);
  std::array<int, 7> word_starts{};  // w(1) to w(6)
  word_starts[1] = 1;
  for (std::size_t j = 2; j <= 5; ++j) {
    word_starts[j] = space_at_or_after(phrase, word_starts[j - 1]) + 1;
  }
  word_starts[6] = static_cast<int>(phrase.size()) + 2;
  const auto at = [&word_starts](int j) { return word_starts[static_cast<std::size_t>(j)]; };
  switch (level) {
    case 1:
      return part_of(phrase, at(k), at(k + 1) - at(k) - 1);
    case 2:
      return part_of(phrase, at(k), at(k + 2) - at(k) - 1);
    case 3:
      return k > 2 ? rest_of(phrase, at(3)) : part_of(phrase, 1, at(4) - 2);
    case 4:
      return rest_of(phrase, at(2));
    default:
      return std::string(phrase);
  }
}

// The time rounded to hundredths is kept as a whole count of hundredths: taking it to 0.01 and
// back by 100 in single precision gives 9.999999 for 10 (and so for a quarter of all figures),
// which the results page would show and the level values would floor one lower.
float exposure_figure(float e) {
  const float t = e / 335 + 0.07f;
  const float sign = t > 0 ? 1.0f : (t < 0 ? -1.0f : 0.0f);
  return sign * console::floor(std::fabs(t * 100) + 0.5f);
}

float level_value(int level, float figure) {
  if (figure <= 0) {
    return 0;
  }
  return console::floor(static_cast<float>(level) * level_value_scale / figure);
}

double chance_of_guessing(const std::vector<double>& chances, int right) {
  std::vector<double> exactly(chances.size() + 1, 0.0);  // [j]: j of the items so far right
  exactly[0] = 1;
  for (std::size_t i = 0; i < chances.size(); ++i) {
    for (std::size_t j = i + 1; j > 0; --j) {
      exactly[j] = exactly[j] * (1 - chances[i]) + exactly[j - 1] * chances[i];
    }
    exactly[0] *= 1 - chances[i];
  }
  double at_least = 0;
  for (std::size_t j = static_cast<std::size_t>(std::max(right, 0)); j < exactly.size(); ++j) {
    at_least += exactly[j];
  }
  return std::min(at_least, 1.0);
}

double exposure_seconds(float e) {
  return std::max(0.0, static_cast<double>(e)) / console::iterations_per_second + 0.07;
}

void flash_test(SurveyState& state) {
  show_instructions(state);

  state.test_start = console::clock_seconds();
  FlashRun run;
  run.exposure = console::floor(starting_exposure / state.calibration);
  state.record_pos = record::first_flash_item;
  for (int n = 1; n <= flash_items; ++n) {
    run_item(state, run, n);
    keep_session_progress(state);
  }

  const int last_level = summarise_levels(state, run);
  show_results(state, last_level);
  show_closing_page(state);
}

}  // namespace survey
