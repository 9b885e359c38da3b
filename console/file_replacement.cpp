// A file replaced whole in one call, for the files a program rewrites from what it holds (the
// game's score file, the survey's results): the lines go to a temporary file beside it that
// takes its place at close.
#include <signal.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "console/ending_signals.h"

namespace console {
namespace {

// A signal that ends the program waits while a replacement runs and ends it right after: the
// file then holds the new version, and no temporary file is left behind (only a kill that
// cannot be caught leaves one, for the next writer to clear).
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : ending_signals) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace

std::optional<Failure> replace_file_or_failure(int n, std::string_view name,
                                               const LineWriter& write_lines, FileAccess access) {
  FailureTrap trap;
  {
    const EndingSignalsHeld held;
    open_replacement(n, name, access);
    if (!trap.failed()) {
      write_lines(n);
    }
    close(n);
  }
  if (trap.failed()) {
    return trap.failure();
  }
  return std::nullopt;
}

void replace_file(int n, std::string_view name, const LineWriter& write_lines) {
  if (const std::optional<Failure> failure = replace_file_or_failure(n, name, write_lines)) {
    end_with_failure(*failure);
  }
}

}  // namespace console
