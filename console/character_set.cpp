// Code page 437 and UTF-8. The upper half of the table is laid out as the PC's character set is
// published: sixteen rows of sixteen, from 128.
#include "console/character_set.h"

#include <array>

#include "console/console.h"

namespace console {
namespace {

constexpr std::array<char32_t, 128> upper_half = {
    // 128: Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    // 144: É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    // 160: á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    // 176: shades and single/double box lines ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    // 192: └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    // 208: ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    // 224: α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    // 240: ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ and the no-break space
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x00A0,
};

// Characters that the PC shows with a glyph of another name: the sharp s served as beta, the
// omega as the ohm sign, the micro sign as mu.
struct Alias {
  char32_t character;
  unsigned char pc;
};
constexpr Alias aliases[] = {{0x03B2, 0xE1}, {0x2126, 0xEA}, {0x03BC, 0xE6}};

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

// The accented letters of the first three rows (but the currency signs), the Spanish letters,
// the sharp s.
bool is_letter_beyond_ascii(char ch) {
  const auto pc = static_cast<unsigned char>(ch);
  return (pc >= 0x80 && pc <= 0x9A) || pc == 0x9F || (pc >= 0xA0 && pc <= 0xA5) || pc == 0xE1;
}

// Latin-1's small letters à to þ (but the division sign) have their capitals 32 below them.
char capital_beyond_ascii(char ch) {
  const char32_t small = unicode_of_pc(static_cast<unsigned char>(ch));
  if (!is_letter_beyond_ascii(ch) || small < 0xE0 || small > 0xFE || small == 0xF7)
    return ch;
  const std::optional<unsigned char> capital = pc_of_unicode(small - 0x20);
  return capital ? static_cast<char>(*capital) : ch;
}

// Such a character arrives as "\0" and its UTF-8 bytes, where a key without a character has a
// scan code or the ASCII bytes of its sequence.
bool is_character_beyond_pc_set(std::string_view key) {
  return key.size() >= 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) >= 0x80;
}

char32_t unicode_of_pc(unsigned char pc) {
  return pc < 0x80 ? pc : upper_half[pc - 0x80];
}

std::optional<unsigned char> pc_of_unicode(char32_t character) {
  if (character < 0x80)
    return static_cast<unsigned char>(character);
  for (std::size_t i = 0; i < upper_half.size(); ++i) {
    if (upper_half[i] == character)
      return static_cast<unsigned char>(0x80 + i);
  }
  for (const Alias& alias : aliases) {
    if (alias.character == character)
      return alias.pc;
  }
  return std::nullopt;
}

std::optional<Utf8Character> first_utf8_character(std::string_view bytes) {
  if (bytes.empty())
    return std::nullopt;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80)
    return Utf8Character{lead, 1};
  std::size_t length = 0;
  char32_t character = 0;
  char32_t smallest = 0;  // below it the form is overlong
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, character = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, character = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, character = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() < length)
    return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (!is_continuation(byte))
      return std::nullopt;
    character = (character << 6) | (byte & 0x3F);
  }
  if (character < smallest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
    return std::nullopt;
  return Utf8Character{character, length};
}

std::string pc_text_from_utf8(std::string_view utf8) {
  std::string text;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<Utf8Character> next = first_utf8_character(utf8.substr(at));
    if (!next) {
      text += '?';
      ++at;
      continue;
    }
    text += static_cast<char>(pc_of_unicode(next->character).value_or('?'));
    at += next->length;
  }
  return text;
}

std::string utf8_from_pc_text(std::string_view pc_text) {
  std::string utf8;
  for (char byte : pc_text) {
    const char32_t character = unicode_of_pc(static_cast<unsigned char>(byte));
    if (character < 0x80) {
      utf8 += static_cast<char>(character);
    } else if (character < 0x800) {
      utf8 += static_cast<char>(0xC0 | (character >> 6));
      utf8 += static_cast<char>(0x80 | (character & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (character >> 12));
      utf8 += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (character & 0x3F));
    }
  }
  return utf8;
}

std::string pc_text_of_file(std::string_view bytes) {
  bool beyond_ascii = false;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::optional<Utf8Character> next = first_utf8_character(bytes.substr(at));
    if (!next)
      return std::string(bytes);
    beyond_ascii = beyond_ascii || next->length > 1;
    at += next->length;
  }
  return beyond_ascii ? pc_text_from_utf8(bytes) : std::string(bytes);
}

}  // namespace console
