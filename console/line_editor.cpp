/*
 * Tests one key for ending, then erasing, then adding to the caller's text, so a full line can
 * still end or shrink.
 */
#include "console/line_editor.h"

#include "console/console.h"

namespace console {

LineKey apply_line_key(std::string& text, std::string_view key, const LineRules& rules) {
  if (key == enter_key || (rules.end == LineEnd::enter_or_line_feed && key == "\n"))
    return LineKey::ended;
  if (is_backspace_key(key)) {
    if (text.empty())
      return LineKey::ignored;
    // Removes one byte, so rules.takes must accept only single-byte keys.
    text.pop_back();
    return LineKey::erased;
  }
  if (!rules.takes(key) || text.size() >= rules.longest)
    return LineKey::ignored;
  text += key;
  return LineKey::added;
}

}  // namespace console
