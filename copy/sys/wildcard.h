// Name patterns of the directory search: "*" any run of characters (dots included), "?" one
// character, letters without regard to case; "*.*" matches every name.
#pragma once

#include <string_view>

namespace copy::sys {

bool matches_pattern(std::string_view pattern, std::string_view name);

}  // namespace copy::sys
