// Whether the terminal in use can show the screen at all, looked up in its description before
// anything of it is taken over: an unknown type, or one without cursor addressing (such as
// "dumb"), would otherwise show a blank screen or garbage.
#include "console/terminal/terminal_type.h"

#include "console/console.h"

// After our own headers: the description's header defines a macro for every capability name.
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace console {
namespace {

std::string terminal_type() {
  const char* term = std::getenv("TERM");
  return term != nullptr ? printable_text(term) : "(TERM unset)";
}

bool is_string(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

bool has_string(const char* name) {
  const char* value = tigetstr(name);
  return is_string(value) && *value != '\0';
}

// What the screen needs and the described terminal lacks, or "".
std::string missing_capability() {
  if (!has_string("cup"))
    return "cursor addressing";
  if (!has_string("clear"))
    return "way to clear the screen";
  return {};
}

std::string without_padding(std::string_view value) {
  std::string text;
  for (std::string_view rest = value; !rest.empty();) {
    if (rest.starts_with("$<")) {
      const std::size_t end = rest.find('>');
      if (end != std::string_view::npos) {
        rest.remove_prefix(end + 1);
        continue;
      }
    }
    text += rest.front();
    rest.remove_prefix(1);
  }
  return text;
}

}  // namespace

std::string terminal_capability(const char* name) {
  const char* value = tigetstr(name);
  return is_string(value) ? without_padding(value) : std::string();
}

std::string cursor_move_to(int row, int col) {
  const char* move = tigetstr("cup");
  if (!is_string(move))
    return {};
  const char* text = tiparm(move, row, col);
  return text != nullptr ? without_padding(text) : std::string();
}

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
