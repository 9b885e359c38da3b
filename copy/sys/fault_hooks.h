// Faults that tests can make the file services meet, for the failures a real system gives
// only rarely (a close that reports lost data) or at no chosen moment (a signal mid-copy).
#pragma once

#include <cstddef>

namespace copy::sys {

struct FaultHooks {
  // Asked after each close of a file that was written: true makes the close report failure.
  bool (*close_fails)() = nullptr;
  // Called in place of the system's flush to the device of a file or of a folder's names,
  // with the descriptor it is given: what it returns is the flush's result (0 when flushed,
  // -1 for a failure).
  int (*flush)(int descriptor) = nullptr;
  // Called after each block written (or each step the system copied), with the number of
  // blocks written to that file so far.
  void (*after_write)(std::size_t blocks_written) = nullptr;
  // Asked before each step the system would copy: true makes it refuse, as a host or file
  // system without such copies does, so that the copy goes through the buffer.
  bool (*system_copy_refused)() = nullptr;
  // Asked before a source is moved by a rename: true makes the move fail, as between two
  // file systems, so that the source is copied and deleted instead.
  bool (*move_refused)() = nullptr;
};

void set_fault_hooks(const FaultHooks& hooks);

}  // namespace copy::sys
