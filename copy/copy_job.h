// What the driver hands to the copy engine: the flags and the two paths with their name slots.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "copy/options.h"

namespace copy {

// A path in two spellings of equal length: `shown` is the text of the messages (upper case
// where the command line is upper-cased), `typed` the text as the user wrote it, which names
// the files so that a created file keeps the case it was typed in.
struct JobPath {
  std::string shown;
  std::string typed;

  // Replaces everything from `slot` to the end with `name`, in both spellings.
  void write_at(std::size_t slot, std::string_view name) {
    shown.resize(slot);
    shown.append(name);
    typed.resize(slot);
    typed.append(name);
  }
};

struct CopyJob {
  Options options;
  JobPath source_path;
  std::size_t source_name_slot = 0;
  JobPath target_path;
  // None when the target is one file, whose name never changes.
  std::optional<std::size_t> target_name_slot;
};

}  // namespace copy
