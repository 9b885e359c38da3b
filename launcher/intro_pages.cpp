// The introduction: the lines of "INTRO.COP", the cover and the four pages they fill.
#include <string>

#include "console/console.h"
#include "launcher/launcher.h"

namespace launcher {
namespace {

constexpr int intro_file = 1;
constexpr int first_page_row = 7;  // page row r is screen row r + 6
constexpr int page_col = 5;
constexpr int frame_col = 9;
constexpr int frame_length = 63;

// Only a file that is not there is let through; any other failure is a drive error.
bool intro_file_missing(const console::Failure& failure) {
  return failure.kind == console::FailureKind::not_there;
}

// A line is shown after three spaces from column 5; a longer one would run into the next row.
constexpr int intro_line_room = 80 - (page_col - 1) - 3;

// Data that cannot be shown is no drive error that a restart could mend: the launcher ends,
// naming the file and the line.
void refuse_unless_fitting(const std::string& line, int line_number) {
  const std::size_t characters = console::character_count(line);
  if (characters <= static_cast<std::size_t>(intro_line_room))
    return;
  console::end_with_failure(console::Failure{
      "read", intro_file_name,
      "line " + std::to_string(line_number) + " has " + std::to_string(characters) +
          " characters, more than the " + std::to_string(intro_line_room) + " a row holds"});
}

}  // namespace

const std::array<std::array<int, intro_page_rows>, intro_page_count> intro_page_table{{
    {1, 0, 0, 2, 3, 4, 0, 5, 6, 7, 8, 9, 0, 0},
    {0, 10, 11, 12, 13, 14, 15, 0, 16, 17, 18, 0, 0, 0},
    {0, 19, 20, 21, 22, 23, 24, 0, 25, 26, 27, 28, 0, 0},
    {0, 29, 30, 31, 32, 0, 33, 34, 35, 36, 37, 0, 0, 0},
}};

std::optional<IntroLines> read_intro_lines(console::FailureTrap& trap) {
  IntroLines lines{};
  console::open_input(intro_file, intro_file_name);
  if (trap.failed()) {
    if (!intro_file_missing(trap.failure()))
      return std::nullopt;
    // Without its file the introduction shows empty pages and the survey can still be reached.
    trap.clear();
    return lines;
  }
  int count = 0;
  while (!console::at_end(intro_file) && !trap.failed()) {
    std::string line = console::read_text_line(intro_file);
    if (trap.failed() || ++count > intro_line_count)
      break;
    refuse_unless_fitting(line, count);
    lines[static_cast<std::size_t>(count)] = std::move(line);
  }
  console::close_all();
  if (trap.failed() || count > intro_line_count)
    return std::nullopt;
  return lines;
}

void intro_frame() {
  console::locate(21, frame_col);
  console::print_text(std::string(frame_length, '_'));
  console::locate(22, frame_col);
  console::print_text(std::string(frame_length, ' '));
}

void show_cover() {
  console::clear_screen();
  intro_frame();
}

void show_key_prompt() {
  const std::string prompt = key_prompt;
  console::locate(22, frame_col + (frame_length - static_cast<int>(prompt.size())) / 2);
  console::print_text(prompt);
}

void show_intro_page(const IntroLines& lines, int page) {
  console::clear_screen();
  const auto& rows = intro_page_table[static_cast<std::size_t>(page - 1)];
  for (int r = 1; r <= intro_page_rows; ++r) {
    const int line = rows[static_cast<std::size_t>(r - 1)];
    console::locate(r + first_page_row - 1, page_col);
    console::print_line("   " + lines[static_cast<std::size_t>(line)]);
  }
  intro_frame();
}

}  // namespace launcher
