// Faults that tests can make the file services meet, for what a real system gives only rarely
// (a flush to the disk that fails) and for the order of steps no test could see otherwise.
#pragma once

namespace console {

struct FaultHooks {
  // Asked when a replacement's data has been flushed to the disk, before it takes its target's
  // place: true makes the flush report failure (EIO).
  bool (*flush_fails)() = nullptr;
  // Asked when the folder of a replaced file has been flushed to the disk, after the rename:
  // true makes that flush report failure (EIO).
  bool (*folder_flush_fails)() = nullptr;
};

// Hooks in force until the next call; FaultHooks{} takes them away.
void set_fault_hooks(const FaultHooks& hooks);

}  // namespace console
