// The bytes terminals send for keys, and the keys the programs see.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "console/terminal/key_decoder.h"

namespace {

using Keys = std::vector<std::string>;

// Checks how raw terminal bytes become keys: a key is one character, or a zero byte followed by
// more when it has no character, and this helper builds the second form. decode_keys takes the
// bytes of one read as complete, while ends_in_unfinished_sequence tells whether their end could
// still continue. KeyAssembly joins the two ideas for bytes arriving in pieces, holding back an
// unfinished end until its rest comes or the wait is given up. A terminal's own sequences and the
// handling of UTF-8 letters are passed in as options.
std::string non_key(const std::string& rest) {
  return std::string(1, '\0') + rest;
}

struct DecodeCase {
  const char* what;
  std::string bytes;
  Keys keys;
  // GoogleTest finds this function by the argument's type and prints the short description in
  // place of the raw bytes of the struct.
  friend void PrintTo(const DecodeCase& test_case, std::ostream* out) { *out << test_case.what; }
};

class KeyDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoderTest, DecodesTheKeysOfOneRead) {
  EXPECT_EQ(console::decode_keys(GetParam().bytes), GetParam().keys) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyDecoderTest,
    ::testing::Values(
        DecodeCase{"letter", "a", {"a"}}, DecodeCase{"typed ahead", "N1", {"N", "1"}},
        DecodeCase{"Enter as CR", "\r", {"\r"}}, DecodeCase{"Enter as LF", "\n", {"\r"}},
        DecodeCase{"Backspace as DEL", "\x7f", {"\b"}}, DecodeCase{"Backspace as BS", "\b", {"\b"}},
        DecodeCase{"lone Escape", "\x1b", {"\x1b"}},
        DecodeCase{"two Escapes in one read", "\x1b\x1b", {"\x1b", "\x1b"}},
        DecodeCase{"Escape then an arrow", "\x1b\x1b[A", {"\x1b", non_key("H")}},
        DecodeCase{"up arrow", "\x1b[A", {non_key("H")}},
        DecodeCase{"down arrow, application mode", "\x1bOB", {non_key("P")}},
        DecodeCase{"right arrow", "\x1b[C", {non_key("M")}},
        DecodeCase{"left arrow", "\x1b[D", {non_key("K")}},
        DecodeCase{"Home", "\x1b[H", {non_key("G")}},
        DecodeCase{"End, vt form", "\x1b[4~", {non_key("O")}},
        DecodeCase{"forward Delete is not Backspace", "\x1b[3~", {non_key("S")}},
        DecodeCase{"Page Up", "\x1b[5~", {non_key("I")}},
        DecodeCase{"Page Down", "\x1b[6~", {non_key("Q")}},
        DecodeCase{"Insert", "\x1b[2~", {non_key("R")}},
        DecodeCase{"End, xterm form", "\x1b[F", {non_key("O")}},
        DecodeCase{"Home, vt form", "\x1b[1~", {non_key("G")}},
        DecodeCase{"F10", "\x1b[21~", {non_key("D")}},
        DecodeCase{"Shift-Tab", "\x1b[Z", {non_key("\x0f")}},
        DecodeCase{"F1", "\x1bOP", {non_key(";")}}, DecodeCase{"F5", "\x1b[15~", {non_key("?")}},
        DecodeCase{"F12", "\x1b[24~", {non_key("\x86")}},
        DecodeCase{"shifted arrow, unknown", "\x1b[1;2A", {non_key("[1;2A")}},
        DecodeCase{"arrow between letters", "a\x1b[Bb", {"a", non_key("P"), "b"}},
        DecodeCase{"Alt and a letter", "\x1bx", {non_key("x")}},
        DecodeCase{"cut-off sequence", "\x1b[", {non_key("[")}},
        DecodeCase{"character beyond ASCII is one key", "\xc3\xa9y", {non_key("\xc3\xa9"), "y"}},
        DecodeCase{"Tab", "\t", {"\t"}},
        DecodeCase{"Ctrl-At sends NUL", std::string("a\0b", 3), {"a", non_key("\x03"), "b"}}),
    [](const auto& test_case) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "Enter as CR"
      // becomes "Enter_as_CR". Two descriptions must not turn into the same name, or the suite
      // cannot be registered.
      std::string name = test_case.param.what;
      // The cast is needed because isalnum is undefined for negative values, which a plain char
      // may have.
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

struct UnfinishedCase {
  std::string bytes;
  bool unfinished;
};

TEST(KeyDecoder, SeesASequenceCutOffAtTheEndOfTheBytes) {
  // A lone Escape counts as unfinished because an arrow also begins with it. In "\x1b\x1b" the
  // first is settled and the second may still start a sequence, while a letter after a complete
  // sequence leaves nothing open.
  const UnfinishedCase cases[] = {
      {"", false},          {"a", false},          {"\x1b", true},   {"a\x1b", true},
      {"\x1b[", true},      {"\x1b[1;5", true},    {"\x1bO", true},  {"\x1b[A", false},
      {"\x1bOA", false},    {"\x1b[A\x1b[", true}, {"\x1bx", false}, {"\x1b\x1b", true},
      {"\x1b[15~a", false}, {"\x1b\x1b[B", false},
  };
  for (const UnfinishedCase& test_case : cases) {
    EXPECT_EQ(console::ends_in_unfinished_sequence(test_case.bytes), test_case.unfinished)
        << ::testing::PrintToString(test_case.bytes);
  }
}

TEST(KeyDecoder, NoKeyWithoutACharacterLooksLikeAPromptKey) {
  // Whatever a terminal sends, a key is either one character or starts with '\0' and has more.
  const std::string samples[] = {"\x1b[A",
                                 "\x1b[1;5C",
                                 "\x1bOZ",
                                 "\x1b[200~",
                                 "\xe2\x82\xac",
                                 std::string(1, '\0'),
                                 std::string("\x1bOP\x1b\0\0", 6),
                                 std::string("\0\0\r", 3)};
  for (const std::string& bytes : samples) {
    for (const std::string& key : console::decode_keys(bytes)) {
      // Keys of one character are accepted as they are. An empty key would pass the '\0' check,
      // because key[0] of an empty string is '\0', but it fails the size check that follows.
      if (key.size() != 1) {
        EXPECT_EQ(key[0], '\0') << bytes.substr(1);
        EXPECT_GE(key.size(), 2u);
      }
    }
  }
}

// The Linux console's entry: F1 to F5 as ESC [ [ A to E, which the common forms read as an
// unknown sequence followed by a letter.
const console::TerminalKeys linux_console_keys = {
    {"\x1b[[A", non_key(";")}, {"\x1b[[B", non_key("<")}, {"\x1b[[C", non_key("=")},
    {"\x1b[[D", non_key(">")}, {"\x1b[[E", non_key("?")}, {"\x1b[1~", non_key("G")},
    {"\x1b[A", non_key("H")},
};

// A terminal whose keys no common form knows, one sequence the prefix of another.
const console::TerminalKeys unusual_keys = {
    {"\x1b!1", non_key(";")},
    {"\x1b!12", non_key("\x86")},
    {"\x1bOM", "\r"},
};

struct TerminalKeysCase {
  const char* what;
  // Null means that the terminal has no sequences of its own and just the common forms apply.
  const console::TerminalKeys* terminal_keys;
  std::string bytes;
  Keys keys;
};

TEST(KeyDecoder, TheTerminalsOwnSequencesComeFirst) {
  // The same bytes "\x1b[[A" are F1 with the Linux table, but an unknown sequence and the letter A
  // without it. Where one sequence begins another, the longer match wins: "\x1b!12" is one key,
  // while "\x1b!1x" falls back to the shorter one and leaves x.
  const TerminalKeysCase cases[] = {
      {"F1 on the Linux console", &linux_console_keys, "\x1b[[A", {non_key(";")}},
      {"F5 on the Linux console", &linux_console_keys, "\x1b[[E", {non_key("?")}},
      {"F1 unknown to the common forms", nullptr, "\x1b[[A", {non_key("[["), "A"}},
      {"F3 between letters", &linux_console_keys, "x\x1b[[Cy", {"x", non_key("="), "y"}},
      {"common forms still known",
       &linux_console_keys,
       "\x1b[B\x1bOP",
       {non_key("P"), non_key(";")}},
      {"the longest of two sequences", &unusual_keys, "\x1b!12", {non_key("\x86")}},
      {"the shorter one, then a letter", &unusual_keys, "\x1b!1x", {non_key(";"), "x"}},
      {"keypad Enter", &unusual_keys, "\x1bOM", {"\r"}},
      {"Escape, then a sequence", &linux_console_keys, "\x1b\x1b[[A", {"\x1b", non_key(";")}},
  };
  for (const TerminalKeysCase& c : cases) {
    const console::TerminalKeys none;
    EXPECT_EQ(console::decode_keys(c.bytes, {c.terminal_keys ? *c.terminal_keys : none}), c.keys)
        << c.what;
  }
}

TEST(KeyDecoder, BytesThatStopInsideOneOfTheTerminalsSequencesAreUnfinished) {
  EXPECT_TRUE(console::ends_in_unfinished_sequence("\x1b[[", {linux_console_keys}));
  // Without the table the second bracket already completes an unknown sequence, so nothing is left
  // to wait for; with it, as above, a letter is still expected.
  EXPECT_FALSE(console::ends_in_unfinished_sequence("\x1b[[", {}));
  EXPECT_TRUE(console::ends_in_unfinished_sequence("a\x1b!", {unusual_keys}));
  EXPECT_FALSE(console::ends_in_unfinished_sequence("\x1b[[A", {linux_console_keys}));
  // The byte \xc3 announces a two-byte character, so waiting applies to split letters as well as
  // to Escape sequences.
  EXPECT_TRUE(console::ends_in_unfinished_sequence("\xc3", {})) << "half a UTF-8 character";
}

// Bytes arriving in pieces: what each piece completes, and what the held bytes are taken as when
// their rest does not come.
struct ArrivalCase {
  const char* what;
  const console::TerminalKeys* terminal_keys;
  std::vector<std::string> pieces;
  // One list for each piece: the loop uses the same index for both, so the two vectors must have
  // equal length.
  std::vector<Keys> keys_after_each;
  // An empty list also states that nothing is held back after the last piece, which the test
  // checks through waiting_for_rest.
  Keys given_up;  // when the host stops waiting after the last piece
  console::Typing typing = console::Typing::unmapped;
};

TEST(KeyAssembly, JoinsASequenceThatArrivesInPieces) {
  const ArrivalCase cases[] = {
      {"arrow after its Escape", nullptr, {"\x1b", "[A"}, {{}, {non_key("H")}}, {}},
      {"arrow a byte at a time", nullptr, {"\x1b", "[", "A"}, {{}, {}, {non_key("H")}}, {}},
      {"F5 in three pieces", nullptr, {"\x1b[1", "5", "~"}, {{}, {}, {non_key("?")}}, {}},
      {"Linux F1 split after ESC [",
       &linux_console_keys,
       {"\x1b[", "[A"},
       {{}, {non_key(";")}},
       {}},
      {"Linux F2 split after ESC [ [",
       &linux_console_keys,
       {"\x1b[[", "B"},
       {{}, {non_key("<")}},
       {}},
      {"letters before the piece", nullptr, {"ab\x1b", "OP"}, {{"a", "b"}, {non_key(";")}}, {}},
      {"a lone Escape", nullptr, {"\x1b"}, {{}}, {"\x1b"}},
      {"a lone Escape where the terminal's keys start with it",
       &linux_console_keys,
       {"\x1b"},
       {{}},
       {"\x1b"}},
      {"Alt and a letter where a terminal's key starts so",
       &unusual_keys,
       {"\x1b!"},
       {{}},
       {non_key("!")}},
      {"Escape, then an arrow", nullptr, {"\x1b", "\x1b[A"}, {{}, {"\x1b", non_key("H")}}, {}},
      {"two lone Escapes", nullptr, {"\x1b\x1b"}, {{"\x1b"}}, {"\x1b"}},
      {"a sequence whose rest never came", nullptr, {"\x1b["}, {{}}, {non_key("[")}},
      {"half a Linux F1", &linux_console_keys, {"\x1b[["}, {{}}, {non_key("[[")}},
      {"an accented letter split in two",
       nullptr,
       {"\xc3", "\xa9"},
       {{}, {non_key("\xc3\xa9")}},
       {}},
      {"an accented letter split in two, typed in UTF-8",
       nullptr,
       {"Jos\xc3", "\xa9"},
       {{"J", "o", "s"}, {"\x82"}},
       {},
       console::Typing::utf8_to_pc_set},
      {"half a letter that never ends",
       nullptr,
       {"\xe2\x94"},
       {{}},
       {non_key("\xe2\x94")},
       console::Typing::utf8_to_pc_set},
  };
  for (const ArrivalCase& c : cases) {
    // Each case gets a new assembly, since held bytes would otherwise carry over into the next
    // case.
    console::KeyAssembly assembly(
        {c.terminal_keys ? *c.terminal_keys : console::TerminalKeys{}, c.typing});
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      // Whatever is complete comes out at once: "Jos\xc3" gives J, o and s and keeps the last
      // byte, and "\xa9" then completes the letter.
      EXPECT_EQ(assembly.add(c.pieces[i]), c.keys_after_each[i]) << c.what << ", piece " << i;
    }
    EXPECT_EQ(assembly.waiting_for_rest(), !c.given_up.empty()) << c.what;
    // Giving up decodes the held bytes as they stand, so a lone "\x1b" becomes the Escape key and
    // "\x1b[" a key without a character. It also empties the store, so the order of these checks
    // matters.
    EXPECT_EQ(assembly.without_rest(), c.given_up) << c.what;
    EXPECT_FALSE(assembly.waiting_for_rest()) << c.what;
  }
}

// In a UTF-8 locale a typed letter the PC set has is one key, its PC byte, like any letter;
// one it lacks is a key that no prompt lists. Elsewhere every character beyond ASCII is such a
// key, as it has always been.
TEST(KeyDecoder, TypedCharactersBeyondAsciiBecomeThePcsLetters) {
  // No terminal sequences are given, so the last case, an accented letter and then an arrow, also
  // shows that the common forms still work with this typing.
  const console::KeyDecoding utf8{{}, console::Typing::utf8_to_pc_set};
  const std::pair<std::string, Keys> cases[] = {
      {"Jos\xc3\xa9", {"J", "o", "s", "\x82"}},
      {"\xc3\xb1\xc3\x91", {"\xa4", "\xa5"}},       // ñ Ñ
      {"\xc3\x9c\xc3\x9f", {"\x9a", "\xe1"}},       // Ü ß
      {"\xc2\xbd", {"\xab"}},                       // ½
      {"\xe2\x82\xac", {non_key("\xe2\x82\xac")}},  // € is not in the PC set
      {"\xc5\x81x", {non_key("\xc5\x81"), "x"}},    // Ł
      {"\xa9", {non_key("\xa9")}},                  // a stray continuation byte
      {"\xc3\xa9\x1b[A", {"\x82", non_key("H")}},
  };
  for (const auto& [bytes, keys] : cases) {
    EXPECT_EQ(console::decode_keys(bytes, utf8), keys) << ::testing::PrintToString(bytes);
  }
  // With the default decoding the same letter stays one key, but in the form without a character,
  // holding its two UTF-8 bytes.
  EXPECT_EQ(console::decode_keys("Jos\xc3\xa9"), (Keys{"J", "o", "s", non_key("\xc3\xa9")}));
}

}  // namespace
