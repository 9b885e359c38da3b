// A file replaced whole in one call, for the files a program rewrites from what it holds (the
// game's score file, the survey's results): the lines go to a temporary file beside it that
// takes its place at close.
#include <optional>
#include <string>

#include "console/console.h"

namespace console {

std::optional<Failure> replace_file_or_failure(int n, std::string_view name,
                                               const LineWriter& write_lines, FileAccess access) {
  FailureTrap trap;
  open_replacement(n, name, access);
  if (!trap.failed()) {
    write_lines(n);
  }
  close(n);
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
