// Asking the terminal what it is: its name and version (the query XTVERSION, CSI > 0 q), its
// secondary device attributes (CSI > c: a type number and a version), then its primary device
// attributes (CSI c). Every terminal of the VT family answers the last, and answers in order, so
// that answer says the others are complete or will never come. Private to the console library.
#pragma once

#include <string>
#include <string_view>

namespace console {

struct TerminalAnswers {
  bool complete = false;    // the device attributes arrived
  std::string version;      // the version answer's text, such as "XTerm(379)"; empty for none
  std::string secondary;    // the secondary attributes' numbers, such as "24;279;0"; or empty
  std::string other_bytes;  // everything else that came: keys typed meanwhile
  std::string unfinished;   // the start of an answer (or an Escape key) at the end
};

// Writes all of the bytes, going on after an interrupted write; a failed write drops the rest,
// since a terminal that is gone cannot be told.
void write_to_terminal(int fd, std::string_view bytes);

// The answers in the bytes read so far (pure).
TerminalAnswers scan_answers(std::string_view bytes);

// Whether the terminal type names st (st, st-256color, stterm-256color ...), which writes every
// sequence it does not know, the version and secondary-attributes queries among them, to its
// error output. It is not asked: it draws no double-width lines and takes no size request, as
// a terminal that does not answer.
bool logs_unknown_queries(const char* term);

// Sends the queries and reads the answers for at most `time_limit_ms`.
TerminalAnswers ask_terminal(int input_fd, int output_fd, int time_limit_ms);

// The terminals told apart by their answers, where it matters what they do.
enum class TerminalKind { unknown, xterm, mlterm, rxvt_unicode };
TerminalKind terminal_kind(const TerminalAnswers& answers);
// Whether such a terminal draws DEC double-width lines whole (rxvt-unicode, st and kitty show
// only their left half), and whether it takes the request to resize its window (st and kitty
// log it as an error).
bool draws_double_width(TerminalKind kind);
bool takes_size_request(TerminalKind kind);

// Answers that came after the time limit, taken out of bytes read as keys. True when the device
// attributes were among them: nothing more is on its way.
bool remove_late_answers(std::string& bytes);

}  // namespace console
