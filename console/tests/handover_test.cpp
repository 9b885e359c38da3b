// The hand-over text between programs: a screen and the chain values survive the round trip
// exactly, the text is one printable line, and damaged texts are refused.
#include "console/handover.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace console {
namespace {

// Checks that encode_handover and decode_handover undo each other, and that a text which fails to
// decode leaves both outputs as they were. The two fixture functions build a crowded 80-column
// screen and a chain with awkward values. The round trip, the character check and the damaged
// texts all start from that pair. Whole screens are compared with ==, and a few fields are also
// checked against literal values.
Screen launcher_last_page() {
  Screen screen;
  screen.set_foreground(7);
  screen.set_background(1);
  screen.set_border(1);
  screen.clear();
  screen.locate(7, 5);
  screen.print_text("   Welcome; \"quoted\", 100% \x01\xff");
  screen.set_foreground(30);
  screen.locate(21, 9);
  screen.print_text(std::string(63, '_'));
  screen.locate(22, 1);
  screen.print_text(std::string(80, '='));  // leaves the position pending
  screen.set_cursor_visible(false);
  return screen;
}

// An empty string, a string of blanks only and both ends of the 16-bit range are here because a
// text form loses or confuses these most easily.
std::vector<ChainValue> survey_chain() {
  return {std::string("1"), std::string(), 30.0f, std::string(40, ' '),
          std::vector<std::int16_t>{0, 23, -59, 32767, -32768}};
}

TEST(Handover, AScreenAndTheValuesSurviveTheRoundTrip) {
  const Screen sent = launcher_last_page();
  const std::vector<ChainValue> chain = survey_chain();
  Screen received;
  std::vector<ChainValue> values;
  ASSERT_TRUE(decode_handover(encode_handover(sent, chain), received, values));
  EXPECT_TRUE(received == sent);
  // Printing 80 characters from column 1 leaves the column at 81, one past the edge, and that
  // pending state has to be carried too.
  EXPECT_EQ(received.col(), 81);
  EXPECT_EQ(received.foreground(), 30);
  EXPECT_FALSE(received.cursor_visible());
  EXPECT_EQ(values, chain);
}

TEST(Handover, AFortyColumnScreenAndAnEmptyChainSurvive) {
  Screen sent;
  sent.set_width(40);
  sent.print_text("zarno");
  Screen received;
  // The vector starts filled, so finding it empty afterwards proves that decoding replaces old
  // values instead of adding to them.
  std::vector<ChainValue> values = survey_chain();
  ASSERT_TRUE(decode_handover(encode_handover(sent, {}), received, values));
  EXPECT_EQ(received.width(), 40);
  EXPECT_TRUE(received == sent);
  EXPECT_TRUE(values.empty());
}

TEST(Handover, NumbersKeepEveryBit) {
  const std::vector<ChainValue> chain = {0.1f, -0.0f, 1e-40f, 3.4e38f, 6.0f};
  Screen received;
  std::vector<ChainValue> values;
  ASSERT_TRUE(decode_handover(encode_handover(Screen(), chain), received, values));
  ASSERT_EQ(values.size(), chain.size());
  for (std::size_t i = 0; i < chain.size(); ++i) {
    // Bits are compared because == calls -0.0f and 0.0f equal and would miss a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(values[i])),
              std::bit_cast<std::uint32_t>(std::get<float>(chain[i])));
  }
}

TEST(Handover, TheTextIsOneLineOfPrintableCharactersWithoutSpacesOrQuotes) {
  const std::string text = encode_handover(launcher_last_page(), survey_chain());
  for (char ch : text) {
    // A byte above 127 fails either way: it is negative where char is signed, and not below 127
    // where it is unsigned.
    ASSERT_TRUE(ch > ' ' && ch < 127 && ch != '"' && ch != '\'' && ch != '\\') << int(ch);
  }
}

TEST(Handover, DamagedTextsAreRefusedAndChangeNothing) {
  const std::string good = encode_handover(launcher_last_page(), survey_chain());
  const std::string cases[] = {
      "",
      "H1",
      "H2" + good.substr(2),
      good.substr(0, good.size() / 2),
      good + ";x12",
      good + ";",
      good + ";n123",
      good + ";a123",
      good + ";tq0",
      [&] {
        // If the field were not in the text, find would give npos and replace would throw, so this
        // case cannot silently test an undamaged text.
        std::string text = good;
        text.replace(text.find(";w80"), 4, ";w60");
        return text;
      }(),
      [&] {
        std::string text = good;
        text.replace(text.find(";r22"), 4, ";r26");
        return text;
      }(),
      [&] {
        std::string text = good;
        // Overwrites one character in place, so the length stays right and only the content is
        // wrong.
        text[text.find(";s") + 5] = 'Z';
        return text;
      }(),
  };
  for (const std::string& text : cases) {
    Screen screen;
    screen.print_text("untouched");
    const Screen before = screen;
    std::vector<ChainValue> values = {std::string("kept")};
    EXPECT_FALSE(decode_handover(text, screen, values)) << text.substr(0, 40);
    EXPECT_TRUE(screen == before);
    EXPECT_EQ(values, std::vector<ChainValue>{std::string("kept")});
  }
}

}  // namespace
}  // namespace console
