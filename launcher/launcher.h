// RDQINTRO: the machine-type menu, the introduction pages read from "INTRO.COP", and the start
// of the survey with the chain block; any failure after the menu restarts it from the menu.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace launcher {

// ---- the menu
// Draws the machine-type menu and waits for "1" to "4"; other keys are ignored unshown.
int machine_menu();
// The number the survey scales its paced display by: 6, 10, 30 or 5 for machine types 1 to 4.
float speed_factor_for(int machine_type);

// ---- the introduction
inline constexpr int intro_line_count = 37;
inline constexpr int intro_page_count = 4;
inline constexpr int intro_page_rows = 14;
inline constexpr const char* intro_file_name = "INTRO.COP";

using IntroLines = std::array<std::string, intro_line_count + 1>;  // [0] always empty
// Which line stands on each row of each page, 0 for a blank row.
extern const std::array<std::array<int, intro_page_rows>, intro_page_count> intro_page_table;

// The lines of "INTRO.COP" read with `trap` armed, or nothing when the file cannot be used (a
// read failure or more than 37 lines). A file that is not there gives empty pages.
std::optional<IntroLines> read_intro_lines(console::FailureTrap& trap);
void intro_frame();
void show_cover();
void show_intro_page(const IntroLines& lines, int page);
// Under the frame of a screen that waits for a key: the cover and pages 1 to 3 say so.
inline constexpr const char* key_prompt = "Press any key to go on.";
void show_key_prompt();

// ---- the run
// Clears the screen, shows the drive-error message and pauses about two seconds.
void drive_error_restart();
// One pass from the menu to the start of the survey; returns only after a failure.
void launch_once();
// The whole program: passes from the menu until the survey starts.
void run_launcher();

// What --help says of the program, under its usage line.
inline constexpr std::string_view help_text =
    "The reading-skills survey: asks which kind of computer is in use, shows the\n"
    "introduction pages and starts the survey (QSTNR1).";

}  // namespace launcher
