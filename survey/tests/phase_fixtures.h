// Small fixtures for the tests of the flash test, the reading passages and the final report: a
// private working folder, a text table whose entries name themselves, and copy-file blocks
// written line by line, opened as file 2 as start-up opens the real one.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/testing/scoped_setting.h"
#include "console/testing/work_folder.h"
#include "survey/copy_blocks.h"
#include "survey/csv.h"
#include "survey/pages.h"
#include "survey/survey_state.h"

namespace phase_fixtures {

inline constexpr char copy_name[] = "COPYTEST";  // opened as "COPYTEST.", a name without extension

using testing_support::WorkFolder;

inline void write_lines(const std::string& name, const std::vector<std::string>& lines) {
  std::ofstream out(name, std::ios::binary);
  for (const std::string& line : lines) {
    out << line << "\r\n";
  }
}

inline void append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
  to.insert(to.end(), lines.begin(), lines.end());
}

// Lines "<tag>1" to "<tag>n".
inline std::vector<std::string> numbered(const std::string& tag, int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    lines.push_back(tag + std::to_string(i));
  }
  return lines;
}

// A block of the copy file whose every line only says where it stands: "<tag>1" onwards, as
// many lines as the block table gives the block.
inline std::vector<std::string> numbered_block(survey::copy_blocks::Block block,
                                               const std::string& tag) {
  return numbered(tag, survey::copy_blocks::block_lines(block));
}

inline std::string marker(int k) {
  return "<" + std::to_string(k) + ">";
}

// A state as start-up and the form leave it: every text k reads "<k>", the colour palette,
// calibration 1, a reader named on the form.
inline survey::SurveyState prepared_state() {
  survey::SurveyState s;
  for (int k = 0; k < survey::text_table_size; ++k) {
    s.text_table[static_cast<std::size_t>(k)] = marker(k);
  }
  s.palette = {7, 1, 4, 20, 0};
  s.calibration = 1;
  s.chain.colour_flag = "1";
  s.chain.speed_factor = 6;
  s.survey_date = "03/10/26";
  s.form_entries = {"", "Wren", "Halloway", "F", "Pinecrest School", "Year 9", "x"};
  return s;
}

using testing_support::ScopedSetting;

// Where a named column stands in the header row of a CSV table (its size when it has none).
inline std::size_t column_of(const survey::csv::Row& columns, std::string_view name) {
  return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) -
                                  columns.begin());
}

inline void open_copy_file() {
  console::open_input(survey::copy_file, copy_name);
}

inline int record_pos(const survey::SurveyState& s) {
  return static_cast<int>(s.record_pos);
}

inline float slot(const survey::SurveyState& s, int n) {
  return s.survey_record[static_cast<std::size_t>(n)];
}

}  // namespace phase_fixtures
