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

// How typed characters beyond ASCII arrive and what they become.
enum class Typing {
  // The terminal sends UTF-8: a character becomes the PC's byte for it, one key of one byte
  // like any letter; one the PC set lacks is a non-key.
  utf8_to_pc_set,
  // Bytes of no known character set: a character beyond ASCII is a non-key.
  unmapped,
};

struct KeyDecoding {
  TerminalKeys terminal_keys;  // the terminal's own sequences
  Typing typing = Typing::unmapped;
};

// The keys in the bytes of one read from the terminal. Enter (CR or LF) is "\r", Backspace and
// Delete-left (DEL or BS) are "\b", a lone Escape at the end of the read is "\x1b". Function,
// cursor and editing keys become a text starting with '\0' (the PC form: "\0" and the key's scan
// code, e.g. "\0H" for the up arrow), which no prompt lists; sequences we do not know become
// "\0" followed by their bytes without the Escape. The terminal's own sequences come before the
// built-in forms of the common terminal types.
std::vector<std::string> decode_keys(std::string_view bytes, const KeyDecoding& decoding = {});

// The bytes stop inside an escape sequence, at a lone Escape or inside a UTF-8 character: the
// rest may still be on its way.
bool ends_in_unfinished_sequence(std::string_view bytes, const KeyDecoding& decoding = {});

// Keys from bytes as they arrive, in pieces: a sequence cut at the end of one piece waits for
// the next, and is taken as it is (a lone Escape, say) when the host gives up waiting for its
// rest.
class KeyAssembly {
 public:
  explicit KeyAssembly(KeyDecoding decoding = {});

  // The keys complete once these bytes have arrived.
  std::vector<std::string> add(std::string_view bytes);
  // An unfinished sequence is held back, waiting for its rest.
  bool waiting_for_rest() const { return !held_.empty(); }
  // The rest did not come: the held bytes as keys.
  std::vector<std::string> without_rest();

 private:
  KeyDecoding decoding_;
  std::string held_;
};

}  // namespace console
