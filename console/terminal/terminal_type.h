// Whether the terminal named by TERM can show the screen. Private to the console library.
#pragma once

#include <optional>
#include <string>

namespace console {

// Why the terminal cannot show the screen (an unknown type, one without cursor addressing), or
// nothing when it can.
std::optional<std::string> terminal_refusal();

// Of the terminal in use (once ncurses has set it up): a capability as text, without the padding
// marks that only old terminals need, or "" when it has none; and the sequence that moves the
// cursor to a row and column (from 0).
std::string terminal_capability(const char* name);
std::string cursor_move_to(int row, int col);

}  // namespace console
