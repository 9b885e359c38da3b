// Asking the terminal what it is: its name and version (the query XTVERSION, CSI > 0 q), then
// its primary device attributes (CSI c). Every terminal of the VT family answers the second, and
// answers in order, so that answer says the first is complete or will never come. Private to the
// console library.
#pragma once

#include <string>
#include <string_view>

namespace console {

struct TerminalAnswers {
  bool complete = false;    // the device attributes arrived
  std::string version;      // the version answer's text, such as "XTerm(379)"; empty for none
  std::string other_bytes;  // everything else that came: keys typed meanwhile
  std::string unfinished;   // the start of an answer (or an Escape key) at the end
};

// Writes all of the bytes, going on after an interrupted write; a failed write drops the rest,
// since a terminal that is gone cannot be told.
void write_to_terminal(int fd, std::string_view bytes);

// The answers in the bytes read so far (pure).
TerminalAnswers scan_answers(std::string_view bytes);

// Sends the queries and reads the answers for at most `time_limit_ms`.
TerminalAnswers ask_terminal(int input_fd, int output_fd, int time_limit_ms);

// Answers that came after the time limit, taken out of bytes read as keys. True when the device
// attributes were among them: nothing more is on its way.
bool remove_late_answers(std::string& bytes);

}  // namespace console
