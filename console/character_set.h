// The PC character set that the programs' texts, screen cells and typed answers use (one byte a
// character, code page 437), and its meeting with UTF-8: what a UTF-8 terminal sends and shows,
// what a UTF-8 text file holds, and what a UTF-8 printer takes. Pure: no I/O, no locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

// The Unicode character that the PC shows for a byte. Codes 0 to 127 are ASCII (the control
// codes stay control codes here); 128 to 255 are the PC's accented letters, symbols and lines.
char32_t unicode_of_pc(unsigned char pc);

// The PC byte for a Unicode character, or nothing when the PC set has no such character.
std::optional<unsigned char> pc_of_unicode(char32_t character);

// One UTF-8 character at the start of the bytes: the character and the bytes it took, or nothing
// when they do not start with a whole, well-formed one.
struct Utf8Character {
  char32_t character = 0;
  std::size_t length = 0;
};
std::optional<Utf8Character> first_utf8_character(std::string_view bytes);

// UTF-8 as text in the PC set; characters the PC does not have become '?'.
std::string pc_text_from_utf8(std::string_view utf8);
// Text in the PC set as UTF-8.
std::string utf8_from_pc_text(std::string_view pc_text);

// A text file's bytes as PC text: a file in UTF-8 (well-formed, with some character beyond
// ASCII) is converted; anything else is taken to be in the PC set already.
std::string pc_text_of_file(std::string_view bytes);

}  // namespace console
