// The numeric print form, the value of a text, whole-number rounding and the random generator.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted/scripted_console.h"

namespace console {
namespace {

// Checks how numbers become text, how text becomes numbers, and how rounding and random draws
// behave. Most tests walk a table of inputs and expected results, with the input in the failure
// message. The print form is also tested on many drawn values by reading each text back with
// value_of. The random functions share one generator, so a test seeds it before drawing and its
// results do not depend on which tests ran earlier.
struct PrintCase {
  float value;
  const char* text;
};

TEST(Numbers, NumberTextHasTheSignPositionAndAtMostSevenSignificantDigits) {
  // A value that is not negative gets a blank in the sign position, and this includes -0.0f. No
  // zero stands before the point, so 0.5 gives " .5". Digits are cut by rounding: 999999.9375
  // keeps seven and becomes 999999.9.
  const PrintCase cases[] = {
      {5000.0f, " 5000"},
      {-3.0f, "-3"},
      {0.5f, " .5"},
      {2.5f, " 2.5"},
      {-0.25f, "-.25"},
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {1.0f, " 1"},
      {100.0f, " 100"},
      {1234567.0f, " 1234567"},
      {9999999.0f, " 9999999"},
      {0.1f, " .1"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {123.456f, " 123.456"},
      {999999.9375f, " 999999.9"},
      {0.001234f, " .001234"},
      {0.000015f, " .000015"},
      {1e-7f, " .0000001"},
      {-4290.0f, "-4290"},
  };
  for (const PrintCase& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

TEST(Numbers, NumbersTooLargeOrTooSmallForSevenPlacesUseTheExponentForm) {
  // For small values the places needed decide, not the size alone: 0.000015 fits in six places and
  // stays plain, while 0.00001234567 would need eleven and takes an exponent. For large ones the
  // limit is seven digits before the point.
  const PrintCase cases[] = {
      {12345678.0f, " 1.234568E+07"},
      {10000000.0f, " 1E+07"},
      {16777216.0f, " 1.677722E+07"},
      {-25000000.0f, "-2.5E+07"},
      {3.4e38f, " 3.4E+38"},
      {1e-8f, " 1E-08"},
      {5e-8f, " 5E-08"},
      {0.00001234567f, " 1.234567E-05"},
      {-0.0001234567f, "-1.234567E-04"},
  };
  for (const PrintCase& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

// Over the whole range: the print form reads back to the value within its seven digits, and
// holds at most seven digits with no zeros trailing after a point.
TEST(Numbers, ThePrintFormReadsBackWithinSevenSignificantDigits) {
  seed_random(2026);
  for (int i = 0; i < 20000; ++i) {
    const float exponent = random() * 80.0f - 40.0f;
    const float sign = random() < 0.5f ? -1.0f : 1.0f;
    const float value = sign * std::pow(10.0f, exponent) * (1.0f + random());
    const std::string text = number_text(value);
    ASSERT_EQ(text[0], value < 0 ? '-' : ' ') << text;
    const float back = value_of(text);
    // Rounding to seven digits is off by at most 5e-7 of the value, and reading back into a float
    // adds about 0.6e-7, which together stay under 6e-7.
    ASSERT_LE(std::fabs(back - value), std::fabs(value) * 6e-7f) << value << " as " << text;
    // Drops the sign position and the exponent: in " 1.5E+07" the E is at 4, so three characters
    // from 1 give "1.5". Without an E the count is huge and substr stops at the end of the text.
    const std::string mantissa = text.substr(1, text.find('E') - 1);
    int digits = 0;
    for (char ch : mantissa) digits += ch >= '0' && ch <= '9';
    ASSERT_LE(digits, 7) << text;
    // Zeros at the end are wrong only after a point; a whole number such as 100 needs them.
    if (mantissa.find('.') != std::string::npos) {
      ASSERT_NE(mantissa.back(), '0') << text;
    }
    ASSERT_NE(mantissa.back(), '.') << text;
  }
}

TEST(Numbers, RoundingToSevenDigitsCanCarryIntoTheExponentForm) {
  EXPECT_EQ(number_text(9999999.5f), " 1E+07");  // the float nearest is 10000000
  EXPECT_EQ(number_text(0.99999999f), " 1");
}

// Floats that lie exactly halfway between two seven-digit forms.
TEST(Numbers, AHalfInTheEighthDigitRoundsAwayFromZero) {
  // 1234568.5 is the telling case: rounding halves to even would give 1234568, not 1234569.
  const PrintCase cases[] = {
      {1234567.5f, " 1234568"}, {1234568.5f, " 1234569"},  {-2345678.5f, "-2345679"},
      {8388607.5f, " 8388608"}, {1234567.25f, " 1234567"},
  };
  for (const PrintCase& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

TEST(Numbers, ALineItemOfANumberIsItsPrintForm) {
  // A number used as a line item gains a blank after it, while a text item is passed on unchanged.
  EXPECT_EQ(LineItem(5000.0f).text(), " 5000 ");
  EXPECT_EQ(LineItem(-2.5f).text(), "-2.5 ");
  EXPECT_EQ(LineItem("text").text(), "text");
}

struct ValueCase {
  const char* text;
  float value;
};

TEST(Numbers, ValueOfTakesTheNumberAtTheStart) {
  // An exponent without digits is ignored, so "1e" is 1, and D works like E. The words "inf" and
  // "nan" and the hexadecimal "0x10" give 0, which a bare strtof would not do.
  const ValueCase cases[] = {
      {"12", 12.0f},  {"  3.5xyz", 3.5f}, {"-2", -2.0f},       {"+4", 4.0f},      {".5", 0.5f},
      {"-.5", -0.5f}, {"7.", 7.0f},       {"1E3", 1000.0f},    {"1.5e-1", 0.15f}, {"2D2", 200.0f},
      {"1e", 1.0f},   {"3e+", 3.0f},      {" 5000 ", 5000.0f}, {" 7 8", 7.0f},    {"abc", 0.0f},
      {"", 0.0f},     {"-", 0.0f},        {".", 0.0f},         {"inf", 0.0f},     {"nan", 0.0f},
      {"0x10", 0.0f}, {"1e-60", 0.0f},    {"\t9", 9.0f},       {"00042", 42.0f},
  };
  for (const ValueCase& c : cases)
    EXPECT_FLOAT_EQ(value_of(c.text), c.value) << '"' << c.text << '"';
}

struct NumberTextCase {
  const char* text;
  bool number;
};

// Unlike value_of, the check takes the whole text: a number with anything after it is none.
TEST(Numbers, IsNumberTextTakesOnlyAWholeNumber) {
  // Blanks around the number are accepted but a tab is not, although value_of skips one. An
  // unfinished exponent makes the whole text fail here, where value_of still returns the 1 of
  // "1e".
  const NumberTextCase cases[] = {
      {" 9000 ", true}, {"9000", true},  {"-1.5E+07", true}, {"+2.5D3", true}, {".5", true},
      {"7.", true},     {"1e-3", true},  {"", false},        {" ", false},     {"-", false},
      {".", false},     {"1e", false},   {"3e+", false},     {"7 8", false},   {"12x", false},
      {"x12", false},   {"0x10", false}, {"1..2", false},    {"\t9", false},   {"1,000", false},
  };
  for (const NumberTextCase& c : cases)
    EXPECT_EQ(is_number_text(c.text), c.number) << '"' << c.text << '"';
}

TEST(Numbers, ValueOfAHugeNumberStaysAFiniteSinglePrecisionValue) {
  EXPECT_EQ(value_of("1e99"), FLT_MAX);
  EXPECT_EQ(value_of("-1e400"), -FLT_MAX);
  // The value is 1e397, too large even for a double, so the cap must hold beyond double range as
  // well.
  EXPECT_EQ(value_of("0.001e400"), FLT_MAX);
  EXPECT_EQ(value_of("1" + std::string(400, '0')), FLT_MAX);
  EXPECT_EQ(value_of("1e-400"), 0.0f);
  EXPECT_EQ(value_of("." + std::string(400, '0') + "1"), 0.0f);
}

TEST(Numbers, ValueOfExactlyKeepsEveryDigitOfALongAnswer) {
  EXPECT_EQ(value_of("30000999"), 30001000.0f);  // single precision loses the last digit
  EXPECT_EQ(value_of_exactly("30000999"), 30000999.0);
  EXPECT_EQ(value_of_exactly(" \t12.5D2 dollars"), 1250.0);
  EXPECT_EQ(value_of_exactly("-7"), -7.0);
  EXPECT_EQ(value_of_exactly("abc"), 0.0);
  // Out of range gives 0 here, whereas value_of stops at FLT_MAX.
  EXPECT_EQ(value_of_exactly("1e999"), 0.0);  // out of range
}

struct RoundingCase {
  float x;
  float floor_of_x;
  float round_of_x;
};

TEST(Numbers, FloorIsMathematicalAndRoundTakesHalvesAwayFromZero) {
  // The negative rows tell floor from truncation: -2.4 goes down to -3. The last row catches
  // rounding done as floor(x + 0.5) in single precision, where 0.49999997f + 0.5f already becomes
  // 1.
  const RoundingCase cases[] = {
      {2.7f, 2.0f, 3.0f},    {2.5f, 2.0f, 3.0f},    {2.49f, 2.0f, 2.0f},
      {-2.5f, -3.0f, -3.0f}, {-2.4f, -3.0f, -2.0f}, {0.5f, 0.0f, 1.0f},
      {-0.5f, -1.0f, -1.0f}, {7.0f, 7.0f, 7.0f},    {0.49999997f, 0.0f, 0.0f},
  };
  for (const RoundingCase& c : cases) {
    EXPECT_EQ(console::floor(c.x), c.floor_of_x) << c.x;
    EXPECT_EQ(console::round(c.x), c.round_of_x) << c.x;
  }
}

TEST(Numbers, RandomStaysInsideZeroToOneAndSpreadsEvenly) {
  seed_random(12345);
  int per_tenth[10] = {};
  constexpr int draws = 200000;
  for (int i = 0; i < draws; ++i) {
    const float r = random();
    ASSERT_GE(r, 0.0f);
    // Keeps the index below in range: a draw of 1 would give 10, one past the last counter, and
    // the assertion ends the test first.
    ASSERT_LT(r, 1.0f);
    ++per_tenth[static_cast<int>(r * 10)];
  }
  for (int count : per_tenth) {
    // Each tenth expects 20000 draws and may hold between 19000 and 21000, both ends excluded.
    EXPECT_GT(count, draws / 10 * 95 / 100);
    EXPECT_LT(count, draws / 10 * 105 / 100);
  }
}

TEST(Numbers, DrawsOfTheProgramsFormReachEveryValue) {
  seed_random(7);
  bool seen[5] = {};
  for (int i = 0; i < 1000; ++i) {
    // A draw in [0, 1) times 5 plus 4 lies in [4, 9), so floor gives the whole numbers 4 to 8:
    // 0.99 becomes 8.95 and then 8.
    const float actors = console::floor(random() * 5 + 4);
    ASSERT_GE(actors, 4.0f);
    ASSERT_LE(actors, 8.0f);
    seen[static_cast<int>(actors) - 4] = true;
  }
  for (bool value_seen : seen) EXPECT_TRUE(value_seen);
}

// Reseeds on each call, so two calls can be compared whatever was drawn in between.
std::vector<float> draws_after_seed(std::uint32_t seed) {
  seed_random(seed);
  std::vector<float> draws;
  for (int i = 0; i < 20; ++i) draws.push_back(random());
  return draws;
}

TEST(Numbers, ASeedRepeatsItsDraws) {
  EXPECT_EQ(draws_after_seed(42), draws_after_seed(42));
  EXPECT_NE(draws_after_seed(42), draws_after_seed(43));
  EXPECT_NE(draws_after_seed(0), draws_after_seed(1));
}

std::vector<float> draws_seeded_at(int hours, int minutes, int seconds, double fraction) {
  ScriptedConsole console;
  // The time must be set before seed_from_clock, which takes no argument and has to find the time
  // itself.
  console.set_local_time(LocalTime{2026, 3, 10, hours, minutes, seconds, fraction});
  seed_from_clock();
  std::vector<float> draws;
  for (int i = 0; i < 10; ++i) draws.push_back(random());
  return draws;
}

TEST(Numbers, SeedFromClockDependsOnTheTimeOfDay) {
  EXPECT_EQ(draws_seeded_at(10, 0, 0, 0.0), draws_seeded_at(10, 0, 0, 0.0));
  EXPECT_NE(draws_seeded_at(10, 0, 0, 0.0), draws_seeded_at(10, 0, 1, 0.0));
  // Half a second is enough to change the draws, so the fraction counts towards the seed too.
  EXPECT_NE(draws_seeded_at(10, 0, 0, 0.0), draws_seeded_at(10, 0, 0, 0.5));
}

}  // namespace
}  // namespace console
