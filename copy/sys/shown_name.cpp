// Escaping of names for the terminal.
#include "copy/sys/shown_name.h"

#include <cstddef>

namespace copy::sys {
namespace {

bool is_continuation(unsigned char byte) {
  return byte >= 0x80 && byte <= 0xbf;
}

// The length of the UTF-8 sequence that starts at `at`, or 0 when none starts there.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upwards lies beyond U+10FFFF, so none
  // of them counts as a lead byte.
  std::size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                       : lead >= 0xe0 && lead <= 0xef ? 3
                       : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                      : 0;
  // A sequence cut off by the end of the name counts as none, which also keeps the loop below
  // inside the text.
  if (length == 0 || at + length > text.size())
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!is_continuation(static_cast<unsigned char>(text[at + i])))
      return 0;
  }
  return length;
}

void append_hex(unsigned char byte, std::string& shown) {
  constexpr char digits[] = "0123456789ABCDEF";
  shown += "\\x";
  shown.push_back(digits[byte >> 4]);
  shown.push_back(digits[byte & 0x0f]);
}

}  // namespace

void append_shown_name(std::string_view name, std::string& shown) {
  std::size_t at = 0;
  while (at < name.size()) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if (byte < 0x20 || byte == 0x7f) {
      shown.push_back('^');
      // Flipping bit 6 gives the caret letter: 0x1B becomes 0x5B, "[", and 0x7F becomes 0x3F, "?".
      shown.push_back(static_cast<char>(byte ^ 0x40));
      ++at;
    } else if (byte < 0x80) {
      shown.push_back(static_cast<char>(byte));
      ++at;
    } else if (std::size_t length = sequence_length(name, at); length == 0) {
      append_hex(byte, shown);
      // Only one byte is passed over, so the next is judged afresh: 0xE2 followed by "A" shows as
      // "\xE2A".
      ++at;
    } else if (byte == 0xc2 && static_cast<unsigned char>(name[at + 1]) <= 0x9f) {
      // U+0080 to U+009F: terminals may take these as controls too.
      append_hex(byte, shown);
      // The second byte exists, since the sequence length was found to be 2. U+009B, stored as C2
      // 9B, shows as "\xC2\x9B".
      append_hex(static_cast<unsigned char>(name[at + 1]), shown);
      at += 2;
    } else {
      shown.append(name.substr(at, length));
      at += length;
    }
  }
}

}  // namespace copy::sys
