// How a file name is shown on a terminal: a name is data, and its bytes must not act as
// terminal controls in a progress or error line.
#pragma once

#include <string>
#include <string_view>

namespace copy::sys {

// Appends `name` to `shown`: control characters in caret form (escape as "^[", line feed as
// "^J", delete as "^?"), and the controls 80h to 9Fh and bytes that are no UTF-8 text as
// "\xHH". All other text, UTF-8 included, stays as it is.
void append_shown_name(std::string_view name, std::string& shown);

}  // namespace copy::sys
