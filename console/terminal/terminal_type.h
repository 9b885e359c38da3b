// Whether the terminal named by TERM can show the screen. Private to the console library.
#pragma once

#include <optional>
#include <string>

namespace console {

// Why the terminal cannot show the screen (an unknown type, one without cursor addressing), or
// nothing when it can.
std::optional<std::string> terminal_refusal();

}  // namespace console
