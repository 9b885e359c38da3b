// Key decoding for the real terminal: CSI and SS3 sequences of the cursor and function keys,
// the different bytes terminals send for Enter and Backspace, and Escape without any delay.
#include "console/key_decoder.h"

#include <algorithm>
#include <cstddef>

namespace console {
namespace {

constexpr char escape = '\x1b';

struct NamedSequence {
  std::string_view after_escape;  // the bytes that follow ESC
  std::string_view scan_code;     // the second byte of the PC form
};

// Both the normal and the application forms, and the forms of the common terminal types.
constexpr NamedSequence known_sequences[] = {
    {"[A", "H"},    {"[B", "P"},   {"[C", "M"},   {"[D", "K"},   {"OA", "H"},      {"OB", "P"},
    {"OC", "M"},    {"OD", "K"},   {"[H", "G"},   {"[F", "O"},   {"OH", "G"},      {"OF", "O"},
    {"[1~", "G"},   {"[4~", "O"},  {"[7~", "G"},  {"[8~", "O"},  {"[2~", "R"},     {"[3~", "S"},
    {"[5~", "I"},   {"[6~", "Q"},  {"OP", ";"},   {"OQ", "<"},   {"OR", "="},      {"OS", ">"},
    {"[11~", ";"},  {"[12~", "<"}, {"[13~", "="}, {"[14~", ">"}, {"[15~", "?"},    {"[17~", "@"},
    {"[18~", "A"},  {"[19~", "B"}, {"[20~", "C"}, {"[21~", "D"}, {"[23~", "\x85"}, {"[24~", "\x86"},
    {"[Z", "\x0f"},
};

bool is_csi_final(char ch) {
  return ch >= 0x40 && ch <= 0x7e;
}

// Length of the escape sequence at the start of text (which begins with ESC), or 0 for a lone
// Escape key.
std::size_t sequence_length(std::string_view text) {
  if (text.size() < 2 || text[1] == escape) {
    return 0;
  }
  if (text[1] == '[') {
    std::size_t end = 2;
    while (end < text.size() && !is_csi_final(text[end])) {
      ++end;
    }
    return end < text.size() ? end + 1 : text.size();
  }
  if (text[1] == 'O') {
    return text.size() >= 3 ? 3 : 2;
  }
  return 2;  // ESC and a character: Alt with that key
}

bool is_unfinished(std::string_view sequence) {
  if (sequence.size() == 1)
    return true;
  if (sequence[1] == '[') {
    return std::none_of(sequence.begin() + 2, sequence.end(), is_csi_final);
  }
  return sequence[1] == 'O' && sequence.size() == 2;
}

std::string name_of_sequence(std::string_view after_escape) {
  for (const NamedSequence& known : known_sequences) {
    if (known.after_escape == after_escape) {
      return std::string(1, '\0') + std::string(known.scan_code);
    }
  }
  return std::string(1, '\0') + std::string(after_escape);
}

// Bytes in a UTF-8 sequence that starts with lead (1 for anything that is not a lead byte).
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xf0 && lead < 0xf8)
    return 4;
  if (lead >= 0xe0)
    return lead < 0xf0 ? 3 : 1;
  if (lead >= 0xc0)
    return 2;
  return 1;
}

std::string plain_key(char ch) {
  switch (ch) {
    case '\n':
    case '\r':
      return "\r";
    case '\x7f':
    case '\b':
      return "\b";
    default:
      return std::string(1, ch);
  }
}

}  // namespace

std::vector<std::string> decode_keys(std::string_view bytes) {
  std::vector<std::string> keys;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    const auto lead = static_cast<unsigned char>(rest[0]);
    if (rest[0] == escape) {
      const std::size_t length = sequence_length(rest);
      if (length == 0) {
        keys.emplace_back(1, escape);
        at += 1;
      } else {
        keys.push_back(name_of_sequence(rest.substr(1, length - 1)));
        at += length;
      }
    } else if (lead >= 0x80) {
      // A character beyond ASCII: no prompt lists one, and it must not read as several keys.
      const std::size_t length = std::min(utf8_length(lead), rest.size());
      keys.push_back(std::string(1, '\0') + std::string(rest.substr(0, length)));
      at += length;
    } else {
      keys.push_back(plain_key(rest[0]));
      at += 1;
    }
  }
  return keys;
}

bool ends_in_unfinished_sequence(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    if (rest[0] != escape) {
      ++at;
    } else if (is_unfinished(rest)) {
      return true;
    } else {
      at += std::max<std::size_t>(sequence_length(rest), 1);
    }
  }
  return false;
}

}  // namespace console
