// The options of a run and the one table of its option letters, which the word scan, the
// help text and the test of the manual page all read.
#pragma once

#include <array>
#include <string_view>

namespace copy {

// Set by the word scan; the copy engine reads `quiet` and `delete_after`.
struct Options {
  bool quiet = false;
  bool delete_after = false;
  bool list_mode = false;
};

struct OptionLetter {
  char letter;  // as the help shows it; either case is taken
  bool Options::*flag;
  std::string_view meaning;  // the help's line, and the start of the manual page's entry
};

inline constexpr std::array<OptionLetter, 3> option_letters = {{
    {'d', &Options::delete_after, "delete each source after a good copy"},
    {'i', &Options::list_mode, "read the source specifications from standard input, one per line"},
    {'q', &Options::quiet, "quiet: no progress lines"},
}};

}  // namespace copy
