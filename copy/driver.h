// The driver of dupl: the word scan, the target, and the source specifications worked
// through one by one, each match handed to the copy engine.
#pragma once

#include <string>
#include <vector>

namespace copy {

// `words` holds an unused empty word at position 0, then the arguments. Returns the program's
// return code; a usage error or Ctrl-C at the disk-change prompt ends the program inside.
int run_dupl(std::vector<std::string> words);

// Whether the memory a run needs at its start can be had. Asked before anything allocates:
// short of memory, even the report of a failed allocation could not be made.
bool enough_memory_to_start();

}  // namespace copy
