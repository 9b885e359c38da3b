// The word scan: options and the positions of the source list and the target.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "copy/options.h"

namespace copy {

struct CommandLine {
  Options options;
  std::size_t source_index = 0;  // 0: none
  std::size_t target_index = 0;  // 0: none
};

// `words` holds an unused empty word at position 0, then the arguments in order.
// None on a usage error; words after the faulty one are not looked at.
std::optional<CommandLine> scan_words(std::span<const std::string> words);

}  // namespace copy
