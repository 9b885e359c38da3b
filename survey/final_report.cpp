// The final report: 56 lines composed from the survey record, paged fourteen at a time with
// "+" and "-", then the end screen, from which the reader prints the report or goes straight on
// to "preview" with the chain block.
//
// A printer that cannot be reached does not end the survey: the end screen says so, with the
// whole reason, and the reader can try again or go on with Enter.
#include "survey/final_report.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "console/character_set.h"
#include "console/console.h"
#include "launcher/chain/chain_block.h"
#include "survey/pages.h"
#include "survey/phases.h"
#include "survey/reading_norms.h"
#include "survey/reading_passages.h"
#include "survey/record_layout.h"
#include "survey/session_file.h"
#include "survey/texts.h"

namespace survey {

namespace {

constexpr int lines_per_page = 14;
constexpr std::size_t page_width = 64;
constexpr char next_program[] = "preview";
constexpr char printer_unreachable[] =
    "The printer could not be reached: P tries again, Enter goes on.";
constexpr char form_feed[] = "\f";  // ends each printed report on a page of its own
constexpr char results_not_kept[] = "The results could not be kept; the report still prints.";
constexpr char results_kept[] = "The results are kept in";

std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string number(float x) {
  return console::number_text(x);
}

// "Mr." for M, "Ms." for F, and a greeting without either for any other entry; a reader who
// gave a school grade may be a child, whom neither fits, and is named alone.
const std::string& form_of_address(const SurveyState& state, const std::string& sex) {
  if (norms_for_grade(state.entry(Entry::grade)).grade != 0) {
    return state.text(texts::reader_neutral);
  }
  if (sex == "F") {
    return state.text(texts::reader_ms);
  }
  return sex == "M" ? state.text(texts::reader_mr) : state.text(texts::reader_neutral);
}

// " 0.7 minutes", " 1 minute", " 2.5 minutes": the number's print form, with the 0 it leaves
// out before a point.
std::string minutes_text(const SurveyState& state, float minutes) {
  std::string text = number(minutes);
  if (text.size() > 1 && text[1] == '.') {
    text.insert(1, "0");
  }
  return text + state.text(minutes == 1 ? texts::one_minute : texts::report_minutes);
}

// One passage's block of the report: the rate line (with its verdict when asked), the score,
// and the right answers in the three categories.
enum class Verdict { shown, left_out };

// The rate as the passage gave it: its figure, or why there is none.
std::string rate_words(const SurveyState& state, int passage_no) {
  switch (state.timing(passage_no).status) {
    case RateStatus::left_too_soon:
      return state.text(texts::report_left_too_soon);
    case RateStatus::not_measured:
      return state.text(texts::not_measured);
    case RateStatus::display_pace:
    case RateStatus::measured:
      break;
  }
  return number(state.slot(record::passage(passage_no).rate)) +
         state.text(texts::report_words_per_minute);
}

// The rate line's opening: the reader's rate, or the pace the display set.
Text rate_opening(const SurveyState& state, int passage_no) {
  return state.timing(passage_no).status == RateStatus::display_pace ? texts::report_display_pace
                                                                     : texts::report_rate;
}

void compose_passage(const SurveyState& state, ReportLines& lines, ReportLine first_line,
                     int passage_no, Verdict verdict) {
  const record::PassageSlots& passage = record::passage(passage_no);
  const PassageLines at = passage_lines(first_line);
  std::string& rate_line = line_of(lines, at.rate);
  rate_line = state.text(rate_opening(state, passage_no)) + rate_words(state, passage_no);
  if (verdict == Verdict::shown) {
    rate_line += state.slot(passage.right) >= 7 ? state.text(texts::report_understanding_good)
                                                : state.text(texts::report_understanding_below_par);
  }
  line_of(lines, at.score) =
      state.text(texts::report_right) + number(state.slot(passage.right) * 10) + "%";
  line_of(lines, at.details) = state.text(texts::report_details) +
                               number(state.slot(passage.category_d)) +
                               state.text(texts::report_of_five);
  line_of(lines, at.conclusions) = state.text(texts::report_conclusions) +
                                   number(state.slot(passage.category_c)) +
                                   state.text(texts::report_of_four);
  line_of(lines, at.main_idea) =
      state.text(texts::report_main_idea) + (state.slot(passage.category_m) == 1
                                                 ? state.text(texts::report_found)
                                                 : state.text(texts::report_missed));
}

void report_page(const ReportLines& lines, int& line_pos, const SurveyState& state) {
  console::clear_screen();
  for (int i = 1; i <= lines_per_page; ++i) {
    console::locate(i + 5, 9);
    console::print_line(line_pos <= report_line_count ? lines[static_cast<std::size_t>(line_pos)]
                                                      : std::string());
    line_pos += 1;
  }
  console::locate(21, 9);
  console::print_text(std::string(63, ' '));
  console::locate(20, 9);
  console::print_text(std::string(65, '_'));
  console::locate(21, 9);
  console::print_text(state.text(texts::report_keys));
}

void page_through(const ReportLines& lines, const SurveyState& state) {
  int line_pos = 1;
  report_page(lines, line_pos, state);
  for (;;) {
    const std::string key = console::read_key();
    if (key == "+" || key == "=") {
      if (line_pos > report_line_count) {
        line_pos = 1;
      }
      report_page(lines, line_pos, state);
    } else if (key == "-" || key == "_") {
      line_pos = std::max(1, line_pos - 2 * lines_per_page);
      report_page(lines, line_pos, state);
    } else if (key == "e" || key == "E") {
      return;
    }
  }
}

// Prints the report, ended by a form feed; the failure when the printer could not be reached.
std::optional<console::Failure> print_report(const ReportLines& lines, const SurveyState& state) {
  console::clear_screen();
  console::locate(12, 24);
  console::print_line(state.text(texts::ready_printer));
  console::read_key();
  console::FailureTrap trap;
  for (int i = 1; i <= report_line_count && !trap.failed(); ++i) {
    console::printer_line("     " + lines[static_cast<std::size_t>(i)]);
  }
  if (!trap.failed()) {
    console::printer_line(form_feed);
  }
  if (!trap.failed()) {
    console::end_print_job();
  }
  if (!trap.failed()) {
    return std::nullopt;
  }
  return trap.failure();
}

// The system's reason, after the name of the printer when the reason does not begin with it.
std::string failure_reason(const console::Failure& failure) {
  if (failure.reason.starts_with(failure.file + ":")) {
    return failure.reason;
  }
  return failure.file + ": " + failure.reason;
}

// A text of the system's (a path, a reason) as the page shows it: in the PC's letters, control
// bytes as "?".
std::string shown_text(const std::string& text) {
  std::string shown;
  for (const char c : console::pc_text_from_utf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    shown += byte < 0x20 || byte == 0x7f ? '?' : c;
  }
  return shown;
}

// The text in lines of the page's width, broken after the last space or "/" that fits, or
// within a word longer than a line.
std::vector<std::string> wrapped(std::string text) {
  std::vector<std::string> lines;
  while (text.size() > page_width) {
    std::size_t cut = text.find_last_of(" /", page_width - 1);
    cut = cut == std::string::npos || cut == 0 ? page_width : cut + 1;
    std::string line = text.substr(0, cut);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    text.erase(0, cut);
  }
  lines.push_back(text);
  return lines;
}

// The rows under the end screen's prompts that its notes may take: why the printer could not
// be reached, when it could not, then the note about the results.
constexpr int printer_note_row = 17;
constexpr int results_note_row = 19;
constexpr int last_note_row = console::screen_rows;

// A heading, then the detail whole, in lines of the page's width.
std::vector<std::string> note(const std::string& heading, const std::string& detail) {
  std::vector<std::string> lines = {heading};
  for (std::string& line : wrapped(shown_text(detail))) lines.push_back(std::move(line));
  return lines;
}

// Where the session's results were kept, or why they could not be.
std::vector<std::string> results_note(const KeptSession& kept) {
  if (kept.off)
    return {};
  if (kept.failure)
    return note(results_not_kept, console::failure_message(*kept.failure));
  return note(results_kept, kept.file);
}

// The end screen: its prompts, and under them its notes, each line centred.
void show_end_screen(const SurveyState& state, const KeptSession& kept,
                     const std::optional<console::Failure>& printer_failure = std::nullopt) {
  console::clear_screen();
  show_texts(state,
             {{12, 21, texts::end_print}, {13, 39, texts::end_or}, {14, 25, texts::end_skip}});
  std::vector<std::string> lines;
  if (printer_failure)
    lines = note(printer_unreachable, failure_reason(*printer_failure));
  int row = printer_failure ? printer_note_row : results_note_row;
  for (std::string& line : results_note(kept)) lines.push_back(std::move(line));
  for (const std::string& line : lines) {
    if (row > last_note_row)
      break;
    console::locate(row++, 9);
    console::print_text(centred(line));
  }
  console::close_all();
}

// Why no best rate is named: no passage was understood well enough, or those that were gave
// no reading rate (left too soon, or the moving window ran without delays).
struct NoBestTexts {
  Text sentence;
  Text rest;
  Text advice;
};

NoBestTexts no_best_texts(const SurveyState& state) {
  for (int passage_no = 1; passage_no <= 3; ++passage_no) {
    if (state.slot(record::passage(passage_no).right) > 6) {
      return {texts::report_no_reading_rate_1, texts::report_no_reading_rate_2,
              texts::report_no_reading_rate_3};
    }
  }
  return {texts::report_no_best_1, texts::report_no_best_2, texts::report_no_best_3};
}

}  // namespace

BestRate find_best_rate(const SurveyState& state) {
  BestRate best;
  const float rate_1 = state.slot(record::passage_1.rate);
  const float rate_2 = state.slot(record::passage_2.rate);
  // A rate counts when the passage was understood and the rate was measured for reading it.
  const bool passage_1_good = state.slot(record::passage_1.right) > 6 && state.rate_measured(1);
  const bool passage_2_good = state.slot(record::passage_2.right) > 6 && state.rate_measured(2);
  if (passage_1_good) {
    best.best_rate = rate_1;
    best.passage_no = 1;
  }
  if (passage_2_good) {
    best.best_rate = rate_2;
    best.passage_no = 2;
  }
  if (passage_1_good && passage_2_good && rate_1 > rate_2) {
    best.best_rate = rate_1;
    best.passage_no = 1;
  }
  if (best.best_rate > 0) {
    best.best_line = state.text(texts::best_rate_start) + number(best.best_rate) +
                     state.text(texts::best_rate_end);
  } else if (state.slot(record::passage_3.right) > 6 && state.rate_measured(3)) {
    best.best_rate = state.slot(record::passage_3.rate);
    best.passage_no = best.best_rate > 0 ? 3 : 0;
    best.best_line = state.text(texts::paced_best_start) + number(best.best_rate) +
                     state.text(texts::paced_best_end);
  }
  return best;
}

float report_minutes(float now_seconds, float test_start) {
  float seconds = now_seconds - test_start;
  if (seconds < 0) {
    seconds += 86400;
  }
  const float minutes = seconds / 60;
  return console::floor(minutes * 10) / 10;
}

ReportLines compose_report(SurveyState& state, float now_seconds) {
  ReportLines lines{};
  const auto at = [&lines](ReportLine line) -> std::string& { return line_of(lines, line); };
  using enum ReportLine;
  const float last_level = state.slot(record::last_level);
  const bool level_completed = last_level > 0;
  const float best_rate = find_best_rate(state).best_rate;

  at(title) = state.text(texts::report_title);
  at(date_and_time) = state.text(texts::report_date) + state.survey_date + std::string(10, ' ') +
                      state.text(texts::report_time) +
                      minutes_text(state, report_minutes(now_seconds, state.test_start));
  at(reader) = form_of_address(state, state.entry(Entry::sex)) + reader_name(state);
  at(school) = state.entry(Entry::school);
  at(town) = state.entry(Entry::town);
  at(flash_heading) = state.text(texts::report_flash_heading);
  if (level_completed) {
    at(flash_figure) = state.text(texts::report_figure) + "1/" +
                       digits_of(state.slot(record::last_level_figure)) +
                       state.text(texts::report_figure_comma) + state.text(texts::report_reading) +
                       (last_level > 1 ? state.text(texts::report_phrases_of) + number(last_level) +
                                             state.text(texts::report_words)
                                       : state.text(texts::report_single_words));
    at(eye_span) = state.text(texts::report_eye_span) +
                   (last_level > 1 ? number(last_level) + state.text(texts::report_words_span)
                                   : state.text(texts::report_one_word_span));
    at(phrase_rate) = state.text(texts::report_phrase_rate) +
                      number(within_ceiling(state.slot(record::last_level_value))) +
                      state.text(texts::report_words_per_minute);
  } else {
    at(flash_figure) =
        state.text(state.levels_only_guessed() ? texts::flash_guessing : texts::report_no_level);
    at(eye_span) = state.text(texts::report_eye_span) + state.text(texts::not_measured);
    at(phrase_rate) = state.text(texts::report_phrase_rate) + state.text(texts::not_measured);
  }
  at(within_reach) = state.text(texts::report_within_reach) +
                     (best_rate > 0 ? number(within_reach_rate(best_rate)) +
                                          state.text(texts::report_words_per_minute)
                                    : state.text(texts::not_measured));
  at(span_advice) = state.text(texts::report_span_advice);
  at(passages_heading) = state.text(texts::report_passages_heading);
  at(passage_1_heading) = state.text(texts::report_passage_1);
  compose_passage(state, lines, passage_1_rate, 1, Verdict::shown);
  at(passage_2_heading) = state.text(texts::report_passage_2);
  compose_passage(state, lines, passage_2_rate, 2, Verdict::shown);
  at(passage_3_heading) = state.text(texts::report_passage_3);
  compose_passage(state, lines, passage_3_rate, 3, Verdict::left_out);
  at(best_heading) = state.text(texts::report_best_heading);

  const BestRate best = find_best_rate(state);
  rate_text(state, best.best_rate);
  if (best.best_rate > 0) {
    at(best_note) = state.text(texts::report_best_note);
    at(best_sentence) = best.best_line;
    // The paced passage's figure is the display's pace, which the reader kept up with.
    at(best_rating) = state.text(best.passage_no == 3 ? texts::report_pace_compared
                                                      : texts::report_rate_compared) +
                      state.rate_word;
    at(best_care) = state.text(texts::report_keep_care);
  } else {
    const NoBestTexts why = no_best_texts(state);
    at(best_sentence) = state.text(why.sentence);
    at(best_rating) = state.text(why.rest);
    at(best_care) = state.text(why.advice);
  }

  const ScoreComparison comparison = score_comparison(state);
  at(scores_compared) =
      state.text(texts::report_score_start) + comparison.a + state.text(texts::report_score_end);
  at(score_judgement) = comparison.b + " " + comparison.c;
  at(paced_verdict) = state.slot(record::passage_3.right) < 7
                          ? state.text(texts::report_paced_fell)
                          : state.text(texts::report_paced_held);
  at(advice_1) = state.text(texts::report_advice_1);
  at(advice_2) = state.text(texts::report_advice_2);
  at(advice_3) = state.text(texts::report_advice_3);
  at(advice_4) = state.text(texts::report_advice_4);
  at(end) = state.text(texts::report_end);
  return lines;
}

void final_report(SurveyState& state) {
  colour(state.palette.plain_colour);
  const float now = console::clock_seconds();
  const ReportLines report_lines = compose_report(state, now);
  const KeptSession& kept = keep_completed_session(state, report_minutes(now, state.test_start));
  if (kept.failure)
    console::fail_at_end(*kept.failure);  // said again once the terminal is the shell's
  if (!kept.text.empty() && state.offer_results != nullptr)
    state.offer_results(file_name_of(kept.file), kept.text);
  page_through(report_lines, state);

  show_end_screen(state, kept);
  for (;;) {
    const std::string key = console::read_key();
    if (key == "p" || key == "P") {
      const std::optional<console::Failure> failure = print_report(report_lines, state);
      if (!failure) {
        console::start_outside_program(next_program, launcher::survey_slots(state.chain));
        return;
      }
      show_end_screen(state, kept, failure);
    } else if (key == "\r") {
      console::clear_screen();
      console::start_outside_program(next_program, launcher::survey_slots(state.chain));
      return;
    } else {
      show_end_screen(state, kept);
    }
  }
}

}  // namespace survey
