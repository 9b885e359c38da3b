// The survey's working values: the palette, the page buffer, the two text files' contents and
// every result. One SurveyState lives for the whole run; the phases read and write it directly.
#pragma once

#include <array>
#include <string>

#include "launcher/chain/chain_block.h"

namespace survey {

struct Palette {
  int bg_colour = 7;
  int body_colour = 0;
  int accent_colour = 0;
  int blink_colour = 16;
  int plain_colour = 0;
};
Palette palette_for(const std::string& colour_flag);  // "1" colour, anything else monochrome

inline constexpr int text_table_size = 151;
inline constexpr int record_size = 221;

struct SurveyState {
  launcher::ChainBlock chain;
  Palette palette;
  float calibration = 1;

  std::array<std::string, 17> page_lines{};  // [0] scratch, [1..16] the page rows
  int page_indent = 0;
  std::array<std::string, text_table_size> text_table{};  // text k is text_table[k]
  std::array<float, record_size> survey_record{};
  int record_pos = 0;
  std::string survey_date;  // "MM/DD/YY"

  // The reader form.
  std::array<std::string, 10> form_labels{};  // form rows 3 to 9, right-aligned
  std::array<int, 7> entry_widths{};          // entries 1 to 6
  std::array<std::string, 7> form_entries{};  // entries 1 to 6
  int value_column = 0;

  float test_start = 0;  // clock_seconds() when the first flash item began

  // The reading passages: the rate of the passage just read and its rating, which keeps its
  // last value between ratings (the report rates its best rate with it too).
  float reading_rate = 0;
  std::string rate_word;

  const std::string& text(int k) const { return text_table[static_cast<std::size_t>(k)]; }
  float& slot(int n) { return survey_record[static_cast<std::size_t>(n)]; }
  float slot(int n) const { return survey_record[static_cast<std::size_t>(n)]; }
};

}  // namespace survey
