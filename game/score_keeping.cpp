// The screens of a score file that cannot do its work: a damaged one found at start (kept aside
// for the first tables, or the game ends), one that could not be replaced (the game plays on
// without keeping scores), and a save that failed after a game.
#include "game/score_keeping.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "console/user_folders.h"
#include "game/colours.h"
#include "game/score_file.h"
#include "game/score_tables.h"
#include "game/state.h"

namespace game {
namespace {

// In the colours of the score pages.
void start_notice(std::string_view heading) {
  console::set_width(40);
  use(colours().score_page);
  console::clear_screen();
  console::locate(2, 1);
  console::print_line(heading);
  console::print_line();
}

// The failure's line as the screen shows it: its bytes from outside escaped.
std::string shown_failure(const console::Failure& why) {
  return console::failure_message(why);
}

// The damaged file's failure without the advice to move it away, which the screen's choice does.
console::Failure without_advice(console::Failure why) {
  if (why.reason.ends_with(start_afresh_advice)) {
    why.reason.resize(why.reason.size() - start_afresh_advice.size());
  }
  return why;
}

enum class DamagedChoice { keep_aside, quit };

DamagedChoice ask_about_damaged_file(const console::Failure& why) {
  start_notice("THE SCORE FILE IS DAMAGED:");
  print_wrapped(shown_failure(without_advice(why)));
  console::locate(19, 1);
  print_wrapped("K)EEP IT ASIDE UNDER A DATED NAME AND START WITH THE FIRST TABLES");
  console::locate(22, 1);
  console::print_text("Q)UIT");
  for (;;) {
    const std::string key = console::read_key();
    if (key == "K" || key == "k") {
      return DamagedChoice::keep_aside;
    }
    if (key == "Q" || key == "q") {
      return DamagedChoice::quit;
    }
  }
}

// The file kept aside by its name where the player stands in its folder, else by its whole
// path (a score folder of an installed game, or the folder a link leads to).
std::string shown_aside(const std::string& path) {
  const std::filesystem::path kept(path);
  const bool here = kept.parent_path().lexically_normal() ==
                    std::filesystem::path(console::current_folder()).lexically_normal();
  return console::printable_text(here ? kept.filename().string() : path);
}

// Keeps the damaged file aside; whatever happens is shown until a key is pressed.
void keep_aside() {
  const DamagedFileAside aside = keep_damaged_file_aside(damaged_file_stem());
  if (!aside.path.empty()) {
    start_notice("THE DAMAGED FILE IS KEPT AS");
    print_wrapped(shown_aside(aside.path));
    console::print_line();
  }
  if (!aside.failure) {
    console::print_line("THE FIRST TABLES START AFRESH.");
  } else {
    if (aside.path.empty()) {
      start_notice("IT COULD NOT BE KEPT ASIDE:");
    } else {
      console::print_line("THE FIRST TABLES COULD NOT BE WRITTEN:");
    }
    print_wrapped(shown_failure(*aside.failure));
    console::print_line();
    console::print_line("SCORES WILL NOT BE KEPT.");
  }
  press_key_to_continue();
}

std::string two_digits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

std::string damaged_file_stem() {
  const std::string date = console::today_date();  // MM-DD-YYYY
  const console::TimeOfDay now = console::time_of_day();
  return "TOPSC-damaged-" + date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2) +
         "-" + two_digits(now.hours) + two_digits(now.minutes) + two_digits(now.seconds);
}

void prepare_score_file() {
  if (const std::optional<console::Failure> link =
          console::replacement_target(score_file_path()).failure) {
    console::end_with_failure(*link);
  }
  ScoreBoard board;
  const ScoreFileRead read = read_score_file_into(board);
  if (read.fault == ScoreFileFault::unusable) {
    console::end_with_failure(read.failure);
  }
  if (read.fault == ScoreFileFault::damaged) {
    if (ask_about_damaged_file(read.failure) == DamagedChoice::quit) {
      console::end_with_failure(read.failure);
    }
    keep_aside();
    return;  // what kept it from going aside has been shown
  }
  if (const std::optional<console::Failure> obstacle = score_file_obstacle()) {
    tell_scores_not_kept(*obstacle);
  }
}

void tell_scores_not_kept(const console::Failure& why) {
  start_notice("THE SCORE FILE CANNOT BE WRITTEN.");
  print_wrapped("Scores will not be kept: " + shown_failure(why));
  press_key_to_continue();
}

void show_result_not_kept(const console::Failure& why) {
  start_notice("YOUR RESULT COULD NOT BE SAVED:");
  print_wrapped(shown_failure(why));
  console::print_line();
  console::print_line("IT SHOWS IN THE TABLES, MARKED *,");
  console::print_line("BUT THE SCORE FILE DOES NOT KEEP IT.");
  press_key_to_continue();
}

}  // namespace game
