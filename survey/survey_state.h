// The survey's working values: the palette, the page buffer, the two text files' contents and
// every result. One SurveyState lives for the whole run; the phases read and write it directly.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "console/console.h"
#include "launcher/chain/chain_block.h"
#include "survey/flash_test.h"
#include "survey/texts.h"

namespace survey {

struct Palette {
  int bg_colour = 7;
  int body_colour = 0;
  int accent_colour = 0;
  int blink_colour = 16;
  int plain_colour = 0;
};
Palette palette_for(const std::string& colour_flag);  // "1" colour, anything else monochrome

inline constexpr int text_table_size = 155;
inline constexpr int record_size = 221;

// A slot of the survey record, 0 to 220. The phases step through the record from a slot to the
// next ones, so a slot and a count of slots add up to a slot (record_layout.h names them).
enum class Slot : int {};
constexpr Slot operator+(Slot slot, int count) {
  return static_cast<Slot>(static_cast<int>(slot) + count);
}
constexpr Slot operator-(Slot slot, int count) {
  return slot + -count;
}
constexpr int operator-(Slot later, Slot earlier) {
  return static_cast<int>(later) - static_cast<int>(earlier);
}
constexpr Slot& operator+=(Slot& slot, int count) {
  return slot = slot + count;
}
constexpr Slot& operator++(Slot& slot) {
  return slot += 1;
}

// The six entries of the reader form, in the order they are typed and numbered at the review.
enum class Entry : int { first_name = 1, last_name, sex, school, town, grade };
inline constexpr int entry_count = 6;
constexpr Entry entry_numbered(int n) {
  return static_cast<Entry>(n);
}
constexpr int number_of(Entry entry) {
  return static_cast<int>(entry);
}
static_assert(number_of(Entry::grade) == entry_count);

// What the program does with a session's results beyond keeping their file (the web page offers
// them to save): the file's name and its text in UTF-8.
using ResultsOffer = void (*)(const std::string& file_name, const std::string& text);

// How a passage's reading rate stands. A key so soon after the passage appeared that it cannot
// have been read leaves a rate that stays in its slot but is neither rated nor counted; the
// paced display without delays (the survey started on its own) measures no rate at all, and
// with them it measures its own pace, which the reader kept up with or not.
enum class RateStatus { measured, left_too_soon, not_measured, display_pace };

// What a passage's rate rests on, with its times in milliseconds from the steady clock.
struct PassageTiming {
  RateStatus status = RateStatus::measured;
  double hidden_seconds = 0;  // the window too small to show the passage: left out of its time
  double onset_ms = -1;       // when it appeared, since the session began; -1 before that
  double reading_ms = 0;      // from then to the key (the display's end), less the time hidden
};

// One trial as the reader met it: what was shown (a flashed phrase as cut for its level, or a
// question), the four choices as shown, the first that is right, the answer and whether it was
// right; when it was shown, in milliseconds since the session began, and how long the reader
// took from the moment the choices appeared to the key. A trial not reached has an onset of -1.
struct Trial {
  std::string shown;
  std::array<std::string, 5> choices{};  // 1 to 4
  int correct = 0;
  int answer = 0;
  bool right = false;
  double onset_ms = -1;
  double response_ms = 0;
};
inline constexpr int questions_per_passage = 10;

// Where the session's results are kept while it runs: the file, once its first version was
// written, with what it holds; none kept (SURVEY_RESULTS=off); or the failure that kept it from
// being written, after which it is tried again only at the end.
struct KeptSession {
  std::string file;  // the path written
  std::string text;  // what it holds, in UTF-8
  bool off = false;
  std::optional<console::Failure> failure;
  std::string date;     // YYYY-MM-DD, when the session's file was first written
  std::string started;  // HH:MM:SS, when the survey started
};

// A level of the flash test as its results count it.
struct FlashLevel {
  int items = 0;  // shown at this level
  int right = 0;
  double guess_chance = 1;  // that pressing at random answers as many right up to this level
  bool completed = false;   // the test rose past it
  bool counted = false;     // completed, with answers unlikely to come from guessing
};

struct SurveyState {
  launcher::ChainBlock chain;
  Palette palette;
  float calibration = 1;

  std::array<std::string, 17> page_lines{};  // [0] scratch, [1..16] the page rows
  int page_indent = 0;
  std::array<std::string, text_table_size> text_table{};  // text k is text_table[k]
  std::array<float, record_size> survey_record{};
  Slot record_pos{};
  std::string survey_date;  // "MM/DD/YY"

  // The reader form.
  std::array<std::string, 10> form_labels{};                // form rows 3 to 9, right-aligned
  std::array<int, entry_count + 1> entry_widths{};          // entries 1 to 6
  std::array<std::string, entry_count + 1> form_entries{};  // entries 1 to 6
  int value_column = 0;

  float test_start = 0;  // clock_seconds() when the first flash item began
  // How often item n was flashed: more than once when the size notice covered it.
  std::array<int, flash_items + 1> flash_showings{};
  std::array<FlashLevel, highest_level + 1> flash_levels{};  // levels 1 to 5
  // How long flash phrase n (1 to 20) was really shown, in seconds, as the console measured it
  // (the page counts its display frames); the record keeps the exposure asked for. A phrase
  // flashed again after the size notice hid it counts its last showing.
  std::array<double, flash_items + 1> flash_shown_seconds{};

  // The reading passages: the rate of the passage just read and its rating, which keeps its
  // last value between ratings (the report rates its best rate with it too).
  float reading_rate = 0;
  std::string rate_word;
  std::array<int, 4> passage_seconds{};           // passages 1 to 3: the time each took, in seconds
  std::array<PassageTiming, 4> passage_timing{};  // passages 1 to 3

  ResultsOffer offer_results = nullptr;

  // What the session file records beside the record: when the session began on the steady
  // clock, each trial, a hash of the data files read, and the file itself.
  double session_start = 0;
  std::array<Trial, flash_items + 1> flash_trials{};                   // items 1 to 20
  std::array<Trial, 3 * questions_per_passage + 1> question_trials{};  // see question_trial
  std::string data_hash;
  KeptSession kept;

  Trial& question_trial(int passage_no, int q) {
    return question_trials[static_cast<std::size_t>((passage_no - 1) * questions_per_passage + q)];
  }
  const Trial& question_trial(int passage_no, int q) const {
    return question_trials[static_cast<std::size_t>((passage_no - 1) * questions_per_passage + q)];
  }
  // Milliseconds since the session began, on the steady clock.
  double session_ms() const { return (console::steady_seconds() - session_start) * 1000; }

  PassageTiming& timing(int passage_no) {
    return passage_timing[static_cast<std::size_t>(passage_no)];
  }
  const PassageTiming& timing(int passage_no) const {
    return passage_timing[static_cast<std::size_t>(passage_no)];
  }
  // Levels of the flash test were completed, but none with answers that guessing can't explain.
  bool levels_only_guessed() const {
    bool completed = false;
    for (const FlashLevel& level : flash_levels) {
      if (level.counted)
        return false;
      completed = completed || level.completed;
    }
    return completed;
  }
  // The passage gave a rate: the reader's, or the pace the reader kept up with.
  bool rate_measured(int passage_no) const {
    const RateStatus status = timing(passage_no).status;
    return status == RateStatus::measured || status == RateStatus::display_pace;
  }

  const std::string& text(Text k) const { return text_table[static_cast<std::size_t>(k)]; }
  float& slot(Slot n) { return survey_record[static_cast<std::size_t>(n)]; }
  float slot(Slot n) const { return survey_record[static_cast<std::size_t>(n)]; }
  std::string& entry(Entry n) { return form_entries[static_cast<std::size_t>(n)]; }
  const std::string& entry(Entry n) const { return form_entries[static_cast<std::size_t>(n)]; }
  int width_of(Entry n) const { return entry_widths[static_cast<std::size_t>(n)]; }
};

}  // namespace survey
