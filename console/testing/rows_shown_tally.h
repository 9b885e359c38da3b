// What a terminal of 24 rows would have left out of the screens a program showed: fed the frames
// a scripted run presented, in order, as the terminal host is fed them. For the tests that
// measure the view over a whole run and check that no prompt was ever out of sight.
#pragma once

#include <string>
#include <vector>

#include "console/screen.h"
#include "console/terminal/screen_view.h"

namespace testing_support {

struct RowsShownTally {
  int screens = 0;      // frames that differ from the one before
  int hiding_text = 0;  // of those, the ones whose row left out has something on it
  // Frames that left out the print position's row or a row holding one of the prompts.
  std::vector<std::string> prompts_hidden;
};

inline bool row_holds_any(const console::Screen& screen, int row,
                          const std::vector<std::string>& prompts) {
  for (const std::string& prompt : prompts) {
    if (screen.row_text(row).find(prompt) != std::string::npos)
      return true;
  }
  return false;
}

inline RowsShownTally tally_rows_shown(const std::vector<console::Screen>& frames,
                                       const std::vector<std::string>& prompts) {
  RowsShownTally tally;
  console::RowChooser chooser;
  const console::Screen* previous = nullptr;
  for (const console::Screen& screen : frames) {
    const console::RowsShown shown = chooser.choose(screen, console::fewest_rows_shown);
    if (previous != nullptr && *previous == screen)
      continue;
    previous = &screen;
    ++tally.screens;
    tally.hiding_text += shown.marked ? 1 : 0;
    if (shown.hidden != 0 &&
        (shown.hidden == screen.row() || row_holds_any(screen, shown.hidden, prompts))) {
      tally.prompts_hidden.push_back("row " + std::to_string(shown.hidden) +
                                     " left out: " + screen.row_text(shown.hidden));
    }
  }
  return tally;
}

}  // namespace testing_support
