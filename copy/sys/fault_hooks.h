// Faults that tests can make the file services meet, for the failures a real system gives
// only rarely (a close that reports lost data) or at no chosen moment (a signal mid-copy).
#pragma once

#include <cstddef>

namespace copy::sys {

struct FaultHooks {
  // Asked after each close of a file that was written: true makes the close report failure.
  bool (*close_fails)() = nullptr;
  // Asked after each flush to the device: true makes it report failure.
  bool (*flush_fails)() = nullptr;
  // Called after each block written, with the number of blocks written to that file so far.
  void (*after_write)(std::size_t blocks_written) = nullptr;
};

void set_fault_hooks(const FaultHooks& hooks);

}  // namespace copy::sys
