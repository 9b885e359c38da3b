// Turning the bytes a terminal sends for the keyboard into the keys the programs compare.
// Pure: no I/O, so that a table of cases can pin it down.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// A sequence that the terminal's own description gives for a key, and the key it stands for
// (in the form decode_keys returns).
struct TerminalKey {
  std::string sequence;
  std::string key;
};
using TerminalKeys = std::vector<TerminalKey>;

// The terminal description's names for the keys' sequences ("kf1", "kcuu1", ...) and the key
// each stands for.
struct KeyCapability {
  const char* name;
  std::string_view key;
};
std::span<const KeyCapability> key_capabilities();

// The keys in the bytes of one read from the terminal. Enter (CR or LF) is "\r", Backspace and
// Delete-left (DEL or BS) are "\b", a lone Escape at the end of the read is "\x1b". Function,
// cursor and editing keys become a text starting with '\0' (the PC form: "\0" and the key's scan
// code, e.g. "\0H" for the up arrow), which no prompt lists; sequences we do not know become
// "\0" followed by their bytes without the Escape. The terminal's own sequences (terminal_keys)
// come before the built-in forms of the common terminal types.
std::vector<std::string> decode_keys(std::string_view bytes,
                                     const TerminalKeys& terminal_keys = {});

// The bytes stop inside an escape sequence (or at a lone Escape): the rest may still be on its
// way.
bool ends_in_unfinished_sequence(std::string_view bytes, const TerminalKeys& terminal_keys = {});

// Keys from bytes as they arrive, in pieces: a sequence cut at the end of one piece waits for
// the next, and is taken as it is (a lone Escape, say) when the host gives up waiting for its
// rest.
class KeyAssembly {
 public:
  explicit KeyAssembly(TerminalKeys terminal_keys = {});

  // The keys complete once these bytes have arrived.
  std::vector<std::string> add(std::string_view bytes);
  // An unfinished sequence is held back, waiting for its rest.
  bool waiting_for_rest() const { return !held_.empty(); }
  // The rest did not come: the held bytes as keys.
  std::vector<std::string> without_rest();

 private:
  TerminalKeys terminal_keys_;
  std::string held_;
};

}  // namespace console
