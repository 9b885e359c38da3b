// A file replaced whole in one call, for the files a program rewrites from what it holds (the
// game's score file): the lines go to a temporary file beside it that takes its place at close.
#include <optional>
#include <string>

#include "console/console.h"

namespace console {

void replace_file(int n, std::string_view name, const LineWriter& write_lines) {
  std::optional<Failure> failure;
  {
    FailureTrap trap;
    open_replacement(n, name);
    if (!trap.failed()) {
      write_lines(n);
    }
    close(n);
    if (trap.failed()) {
      failure = trap.failure();
    }
  }
  if (failure) {
    end_with_failure(*failure);
  }
}

}  // namespace console
