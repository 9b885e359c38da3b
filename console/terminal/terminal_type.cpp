// Whether the terminal in use can show the screen at all, looked up in its description before
// anything of it is taken over: an unknown type, or one without cursor addressing (such as
// "dumb"), would otherwise show a blank screen or garbage.
#include "console/terminal/terminal_type.h"

// After our own header: the description's header defines a macro for every capability name.
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace console {
namespace {

std::string terminal_type() {
  const char* term = std::getenv("TERM");
  return term != nullptr ? term : "(TERM unset)";
}

bool has_string(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

// What the screen needs and the described terminal lacks, or "".
std::string missing_capability() {
  if (!has_string("cup"))
    return "cursor addressing";
  if (!has_string("clear"))
    return "way to clear the screen";
  return {};
}

}  // namespace

std::optional<std::string> terminal_refusal() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK)
    return "unknown terminal type " + terminal_type();
  const std::string missing = missing_capability();
  TERMINAL* looked_up = cur_term;
  set_curterm(nullptr);
  del_curterm(looked_up);
  if (missing.empty())
    return std::nullopt;
  return "terminal type " + terminal_type() + " cannot show the screen: it has no " + missing;
}

}  // namespace console
