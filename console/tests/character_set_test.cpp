// The PC character set and UTF-8, both ways: typed letters, text files and printed lines.
#include "console/character_set.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/console.h"

namespace console {
namespace {

// Checks the conversion between UTF-8 text and one-byte PC characters in both directions. Spot
// values pin the layout, a sweep over the upper half shows that no two bytes share a character,
// and whole texts show what happens to letters without a PC byte. The last tests cover the strict
// decoding of a single UTF-8 character and the choice of encoding for a file. The tests share only
// constant tables and case types, so their order does not matter.
struct MappingCase {
  const char* utf8;
  unsigned char pc;
};

// Places in the published layout: the first and last of each row and some letters between.
const MappingCase layout[] = {
    {"\u00C7", 0x80}, {"\u00E9", 0x82}, {"\u00C5", 0x8F}, {"\u00C9", 0x90}, {"\u00D6", 0x99},
    {"\u20A7", 0x9E}, {"\u0192", 0x9F}, {"\u00E1", 0xA0}, {"\u00F1", 0xA4}, {"\u00BB", 0xAF},
    {"\u2591", 0xB0}, {"\u2502", 0xB3}, {"\u2510", 0xBF}, {"\u2514", 0xC0}, {"\u2500", 0xC4},
    {"\u2567", 0xCF}, {"\u2568", 0xD0}, {"\u2588", 0xDB}, {"\u2580", 0xDF}, {"\u03B1", 0xE0},
    {"\u00DF", 0xE1}, {"\u2229", 0xEF}, {"\u2261", 0xF0}, {"\u00B0", 0xF8}, {"\u25A0", 0xFE},
    {"\u00A0", 0xFF},
};

TEST(CharacterSet, EachPlaceOfTheLayoutMapsBothWays) {
  for (const MappingCase& c : layout) {
    EXPECT_EQ(pc_text_from_utf8(c.utf8), std::string(1, static_cast<char>(c.pc))) << c.utf8;
    EXPECT_EQ(utf8_from_pc_text(std::string(1, static_cast<char>(c.pc))), c.utf8) << int(c.pc);
  }
}

TEST(CharacterSet, EveryUpperByteIsADistinctCharacterThatComesBack) {
  std::set<char32_t> seen;
  // The counter is an int because an unsigned char wraps from 0xFF to 0 and the loop would never
  // end.
  for (int pc = 0x80; pc <= 0xFF; ++pc) {
    const char32_t character = unicode_of_pc(static_cast<unsigned char>(pc));
    EXPECT_GE(character, 0xA0u) << pc;  // never ASCII, never a control character
    EXPECT_TRUE(seen.insert(character).second) << pc;
    EXPECT_EQ(pc_of_unicode(character), pc);
    const std::string one(1, static_cast<char>(pc));
    EXPECT_EQ(pc_text_from_utf8(utf8_from_pc_text(one)), one);
  }
}

TEST(CharacterSet, TheLettersBeyondAsciiAreTheAccentedOnes) {
  // Collected in byte order, so the expected string fixes the order too: 0x80 comes first, and the
  // sharp s at 0xE1 last, while the alpha at 0xE0 is left out.
  std::string letters;
  for (int pc = 0x80; pc <= 0xFF; ++pc) {
    if (is_letter_beyond_ascii(static_cast<char>(pc)))
      letters += static_cast<char>(pc);
  }
  EXPECT_EQ(utf8_from_pc_text(letters),
            "\u00c7\u00fc\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb\u00e8\u00ef\u00ee\u00ec"
            "\u00c4\u00c5"
            "\u00c9\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff\u00d6\u00dc\u0192"
            "\u00e1\u00ed\u00f3\u00fa\u00f1\u00d1\u00df");
}

struct TextCase {
  const char* what;
  std::string utf8;
  std::string pc;
};

TEST(CharacterSet, TextsConvertAndWhatThePcLacksBecomesAQuestionMark) {
  const TextCase cases[] = {
      {"plain ASCII", "Reading 101, row 2", "Reading 101, row 2"},
      {"a name", "Jos\u00e9 Pe\u00f1a",
       "Jos\x82 Pe\xa4"
       "a"},
      {"German", "\u00dcber \u00c4rger",
       "\x9a"
       "ber \x8erger"},
      {"a box line", "\u250c\u2500\u2510", "\xda\xc4\xbf"},
      {"a letter the PC lacks", "\u0141\u00f3d\u017a",
       "?\xa2"
       "d?"},
      {"an emoji", "ok \U0001F600", "ok ?"},
      {"beta as the sharp s", "\u03b2", "\xe1"},
  };
  // Only this direction holds for every row: two rows lose letters to '?', and beta becomes 0xE1,
  // which reads back as the sharp s.
  for (const TextCase& c : cases) {
    EXPECT_EQ(pc_text_from_utf8(c.utf8), c.pc) << c.what;
  }
  EXPECT_EQ(utf8_from_pc_text("Jos\x82 Pe\xa4"
                              "a"),
            "Jos\u00e9 Pe\u00f1a");
}

TEST(CharacterSet, OnlyWellFormedUtf8IsACharacter) {
  // Decoded loosely, the overlong forms would give 0x29 and 0x2F, the surrogate 0xD800, and the
  // last row 0x140000, beyond Unicode's end at 0x10FFFF.
  const std::string malformed[] = {
      "\x80",          // a continuation alone
      "\xc3",          // cut short
      "\xc3(",         // lead without its continuation
      "\xc0\xa9",      // overlong
      "\xe0\x80\xaf",  // overlong
      "\xed\xa0\x80",  // a surrogate
      "\xf5\x80\x80\x80",
  };
  for (const std::string& bytes : malformed) {
    EXPECT_FALSE(first_utf8_character(bytes)) << ::testing::PrintToString(bytes);
  }
  const auto euro = first_utf8_character("\xe2\x82\xac!");
  ASSERT_TRUE(euro);
  EXPECT_EQ(euro->character, 0x20ACu);
  EXPECT_EQ(euro->length, 3u);
}

TEST(CharacterSet, ATextFileMayBeInUtf8OrInThePcSet) {
  // The utf8 field holds the file's raw bytes here, whatever their encoding. In the last row the
  // first two bytes alone would be valid UTF-8, but the lone 0x82 after them makes the whole text
  // count as PC bytes.
  const TextCase cases[] = {
      {"UTF-8", "Caf\u00e9 \u00bd price\r\n", "Caf\x82 \xab price\r\n"},
      {"the PC set", "Caf\x82 \xab price\r\n", "Caf\x82 \xab price\r\n"},
      {"ASCII", "plain\r\n", "plain\r\n"},
      {"PC bytes that are not UTF-8 in the middle of UTF-8-like ones", "\xc3\xa9\x82",
       "\xc3\xa9\x82"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(pc_text_of_file(c.utf8), c.pc) << c.what;
  }
}

}  // namespace
}  // namespace console
