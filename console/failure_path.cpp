// The failure path every service takes: a failure is caught by an armed trap, or else ends the
// program with one line naming the operation, the file and the reason, made safe to print.
#include <string>

#include "console/console.h"
#include "console/service_state.h"

namespace console {
namespace {

// A longer part (a file name, or a reason quoting a damaged item) is cut here.
constexpr std::size_t longest_message_part = 200;

}  // namespace

// A file name or a reason may carry text from a file or a setting: escape sequences in it
// would act on the terminal and arbitrary bytes could run on for kilobytes.
std::string printable_text(std::string_view text) {
  static constexpr char hex_digits[] = "0123456789abcdef";
  std::string shown;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    std::string piece(1, ch);
    if (byte < 0x20 || byte >= 0x7f)
      piece = std::string("\\x") + hex_digits[byte >> 4] + hex_digits[byte & 0xf];
    if (shown.size() + piece.size() > longest_message_part)
      return shown + "...";
    shown += piece;
  }
  return shown;
}

namespace {

struct TrapState {
  bool failed = false;
  Failure failure;
};

// The traps alive and the first failure they caught; one record per process.
struct TrapRecord {
  int trap_depth = 0;
  TrapState trap;
};

TrapRecord& trap_record() {
  static TrapRecord record;
  return record;
}

}  // namespace

std::string name_on_host(std::string_view name) {
  std::string path(name);
  const bool dot_ended = path.size() > 1 && path.back() == '.' && path[path.size() - 2] != '.' &&
                         path[path.size() - 2] != '/';
  if (dot_ended)
    path.pop_back();
  return path;
}

std::string failure_message(const Failure& failure) {
  std::string message = printable_text(failure.operation);
  if (!failure.file.empty())
    message += " " + printable_text(name_on_host(failure.file));
  return message + ": " + (failure.reason.empty() ? "failed" : printable_text(failure.reason));
}

void end_with_failure(const Failure& failure) {
  detail::end_program(1, failure);
}

void detail::report_failure(const Failure& failure) {
  TrapRecord& state = trap_record();
  if (state.trap_depth == 0)
    end_program(1, failure);
  if (!state.trap.failed)
    state.trap = TrapState{true, failure};
}

// Traps do not nest: an inner trap shares the outer one's record, and the record is cleared only
// when the outermost trap is armed.
FailureTrap::FailureTrap() {
  TrapRecord& state = trap_record();
  if (state.trap_depth++ == 0)
    state.trap = TrapState{};
}

FailureTrap::~FailureTrap() {
  TrapRecord& state = trap_record();
  if (state.trap_depth > 0)
    --state.trap_depth;
}

bool FailureTrap::failed() const {
  return trap_record().trap.failed;
}

const Failure& FailureTrap::failure() const {
  return trap_record().trap.failure;
}

void FailureTrap::clear() {
  trap_record().trap = TrapState{};
}

void detail::reset_failure_trap() {
  trap_record() = TrapRecord{};
}

}  // namespace console
