// The title screen's pieces shared with the last instruction page, and the page table the
// instruction pages are drawn from.
#pragma once

#include <string>
#include <vector>

#include "game/colours.h"

namespace game {

inline constexpr const char* title_text = "M O V I E    Z A R N O";
inline constexpr const char* credit_line = "Written in 2026";
inline constexpr const char* author_line = "by the Movie Zarno team";

// The title at row 5 and the two credit lines at rows 8 and 9.
void draw_title_block();

struct InstructionPage {
  Ink ink{0, 0};
  int start_row = 1;
  std::vector<std::string> lines;  // "" is an empty row
  int last_line_row = 0;           // when not 0, the last line is written at this row
  bool with_title_block = false;   // the send-off page repeats the title screen's block
};
const std::vector<InstructionPage>& instruction_page_table();

}  // namespace game
