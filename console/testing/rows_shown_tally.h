// What a terminal of fewer than 25 rows would have left out of the screens a program showed: fed
// the frames a scripted run presented, in order, as the terminal host is fed them. For the tests
// that measure the view over a whole run and check that no prompt was ever out of sight.
#pragma once

#include <string>
#include <vector>

#include "console/screen.h"
#include "console/terminal/screen_view.h"

namespace testing_support {

struct RowsShownTally {
  int screens = 0;      // frames that differ from the one before
  int hiding_text = 0;  // of those, the ones that leave out a row with something on it
  // Timed frames (a flashed phrase, a timed passage) that would leave out a row with something
  // on it, which the terminal shows as the notice instead.
  int timed_not_whole = 0;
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

// The print position's row, but a blank one that only a hidden cursor stands on at its start.
inline bool holds_what_is_typed(const console::Screen& screen, int row) {
  return row == screen.row() &&
         !(screen.col() == 1 && !screen.cursor_visible() && console::row_is_blank(screen, row));
}

inline RowsShownTally tally_rows_shown(const std::vector<console::Screen>& frames,
                                       const std::vector<std::string>& prompts,
                                       int terminal_rows = console::Screen::rows - 1,
                                       const std::vector<bool>& timed = {}) {
  RowsShownTally tally;
  console::RowChooser chooser;
  const console::Screen* previous = nullptr;
  for (std::size_t frame = 0; frame < frames.size(); ++frame) {
    const console::Screen& screen = frames[frame];
    const console::RowsShown shown = chooser.choose(screen, terminal_rows);
    if (previous != nullptr && *previous == screen)
      continue;
    previous = &screen;
    ++tally.screens;
    tally.hiding_text += shown.marked() ? 1 : 0;
    tally.timed_not_whole += shown.marked() && frame < timed.size() && timed[frame] ? 1 : 0;
    for (int row = 1; row <= console::Screen::rows; ++row) {
      if (shown.hidden[static_cast<std::size_t>(row)] &&
          (holds_what_is_typed(screen, row) || row_holds_any(screen, row, prompts))) {
        tally.prompts_hidden.push_back("row " + std::to_string(row) +
                                       " left out: " + screen.row_text(row));
      }
    }
  }
  return tally;
}

}  // namespace testing_support
