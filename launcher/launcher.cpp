// The launcher's run: menu, introduction, start of the survey, and the drive-error restart that
// any failure after the menu leads to.
#include "launcher/launcher.h"

#include <string>

#include "console/console.h"
#include "launcher/chain/chain_block.h"

namespace launcher {
namespace {

// Stands for the 2000 iterations of the old pause: long enough to read the message.
constexpr double restart_pause_seconds = 2.0;
constexpr const char* survey_program = "QSTNR1";
constexpr int launcher_width = 80;  // the menu and the pages are laid out for it

void show_introduction(const IntroLines& lines) {
  show_cover();
  show_key_prompt();
  console::wait_for_fresh_key();
  for (int page = 1; page <= intro_page_count; ++page) {
    show_intro_page(lines, page);
    if (page < intro_page_count) {
      show_key_prompt();
      console::wait_for_fresh_key();
    }
  }
}

}  // namespace

void drive_error_restart() {
  console::clear_screen();
  console::locate(1, 1);
  console::print_line("DRIVE ERROR. PROGRAM WILL RE-START.");
  console::wait_seconds(restart_pause_seconds);
}

void launch_once() {
  console::require_width(launcher_width);
  console::clear_screen();
  console::hide_key_labels();
  console::hide_cursor();
  ChainBlock chain;
  chain.speed_factor = speed_factor_for(machine_menu());
  chain.colour_flag.assign(1, '1');  // the survey's colour palette
  console::set_colour(7, 1, 1);
  console::clear_screen();

  console::FailureTrap trap;
  const std::optional<IntroLines> lines = read_intro_lines(trap);
  if (!lines)
    return;
  show_introduction(*lines);
  console::start_program(survey_program, launcher_slots(chain));
  // Still here: the survey could not be started. Page 4 stays up until a key is pressed.
  console::wait_for_fresh_key();
}

void run_launcher() {
  for (;;) {
    launch_once();
    drive_error_restart();
  }
}

}  // namespace launcher
