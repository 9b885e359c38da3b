// The programs the terminal tests run in tmux and xterm, built beside the tests.
#pragma once

#include <string>

namespace console::testing_support {

// Shows the palette and the line widths, then waits for keys.
inline const std::string probe = std::string(TEST_PROGRAMS_DIR) + "/colour_probe";

}  // namespace console::testing_support
