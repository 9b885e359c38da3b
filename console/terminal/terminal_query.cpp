// The terminal's answers to the version and device-attributes queries, read with a time limit
// and told apart from keys typed meanwhile.
#include "console/terminal/terminal_query.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace console {
namespace {

// ask_terminal sends three queries together and hands all the bytes read so far to scan_answers,
// again after each read, until the last query is answered or the time is up. scan_answers keeps no
// state: it sorts its input into answers, other bytes and an unfinished tail, so that keys typed
// meanwhile are not lost. terminal_kind turns the answers into a kind, on which alone the two
// yes-or-no functions after it decide. Bytes arriving after ask_terminal has returned can go
// through remove_late_answers, which uses the same scanner.
constexpr std::string_view queries = "\x1b[>0q\x1b[>c\x1b[c";
constexpr std::string_view version_start = "\x1bP>|";  // DCS > | text ST
constexpr std::string_view string_end = "\x1b\\";
constexpr std::string_view attributes_start = "\x1b[?";  // CSI ? numbers c
constexpr std::string_view secondary_start = "\x1b[>";   // CSI > numbers c

// The type numbers of the secondary attributes: rxvt-unicode gives the code of 'U'; mlterm
// calls itself a VT320, as xterm's 41 is a VT420.
constexpr int rxvt_unicode_type = 85;
constexpr int mlterm_type = 24;

bool is_attribute_byte(char ch) {
  return (ch >= '0' && ch <= '9') || ch == ';';
}

// Monotonic, so that setting the system's clock cannot stretch or cut short the wait in
// ask_terminal.
double monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

void write_to_terminal(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

TerminalAnswers scan_answers(std::string_view bytes) {
  TerminalAnswers answers;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    if (rest.starts_with(version_start)) {
      const std::size_t end = rest.find(string_end);
      if (end == std::string_view::npos) {
        // Without its end mark the text may still be growing, so all of it waits in `unfinished`.
        answers.unfinished = rest;
        break;
      }
      answers.version = std::string(rest.substr(version_start.size(), end - version_start.size()));
      at += end + string_end.size();
    } else if (rest.starts_with(attributes_start) || rest.starts_with(secondary_start)) {
      // Both starts are three bytes long, so this one size serves for either.
      std::size_t end = attributes_start.size();
      while (end < rest.size() && is_attribute_byte(rest[end])) ++end;
      if (end == rest.size()) {
        answers.unfinished = rest;
        break;
      }
      if (rest[end] != 'c') {
        answers.other_bytes += rest.substr(0, end);
      } else if (rest.starts_with(secondary_start)) {
        answers.secondary =
            std::string(rest.substr(secondary_start.size(), end - secondary_start.size()));
      } else {
        answers.complete = true;
      }
      // A final 'c' is consumed with its answer. Any other byte is scanned afresh on the next
      // turn, since it may be an Escape that opens an answer.
      at += rest[end] == 'c' ? end + 1 : end;
    } else if (version_start.starts_with(rest) || attributes_start.starts_with(rest) ||
               secondary_start.starts_with(rest)) {
      // Only the beginning of an answer is here, such as a lone Escape; whether it is a key cannot
      // be told until more bytes come.
      answers.unfinished = rest;
      break;
    } else {
      answers.other_bytes += rest.front();
      ++at;
    }
  }
  return answers;
}

bool logs_unknown_queries(const char* term) {
  if (term == nullptr)
    return false;
  const std::string_view name(term);
  for (const std::string_view st : {"st", "stterm"}) {
    // The hyphen keeps out longer names that merely begin alike: "st-256color" matches, "st52"
    // does not.
    if (name == st || (name.starts_with(st) && name.substr(st.size()).starts_with('-')))
      return true;
  }
  return false;
}

TerminalAnswers ask_terminal(int input_fd, int output_fd, int time_limit_ms) {
  write_to_terminal(output_fd, queries);
  const double give_up = monotonic_ms() + time_limit_ms;
  std::string bytes;
  for (;;) {
    TerminalAnswers answers = scan_answers(bytes);
    const double left = give_up - monotonic_ms();
    if (answers.complete || left <= 0)
      return answers;
    pollfd terminal{input_fd, POLLIN, 0};
    // The cast cuts 0.4 ms to 0, with which poll would not wait at all; the added one keeps it
    // from giving up early.
    const int ready = poll(&terminal, 1, static_cast<int>(left) + 1);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return answers;
    char buffer[256];
    const ssize_t count = read(input_fd, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
      continue;
    if (count <= 0)
      return answers;
    if (count > 0)
      bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

TerminalKind terminal_kind(const TerminalAnswers& answers) {
  if (answers.version.starts_with("XTerm("))
    return TerminalKind::xterm;
  // The type number counts only when no version text came, so a terminal that names itself
  // otherwise is not mistaken for one of these.
  if (answers.version.empty() && !answers.secondary.empty()) {
    // atoi stops at the first semicolon: "24;279;0" gives 24.
    const int type = std::atoi(answers.secondary.c_str());
    if (type == mlterm_type)
      return TerminalKind::mlterm;
    if (type == rxvt_unicode_type)
      return TerminalKind::rxvt_unicode;
  }
  return TerminalKind::unknown;
}

// Only terminals seen to do so: a wrong yes would show half of every row, or an error.
bool draws_double_width(TerminalKind kind) {
  return kind == TerminalKind::xterm || kind == TerminalKind::mlterm;
}

bool takes_size_request(TerminalKind kind) {
  return kind != TerminalKind::unknown;
}

bool remove_late_answers(std::string& bytes) {
  TerminalAnswers answers = scan_answers(bytes);
  // The unfinished tail goes back behind the keys, so a later call can complete it once more bytes
  // are appended.
  bytes = answers.other_bytes + answers.unfinished;
  return answers.complete;
}

}  // namespace console
