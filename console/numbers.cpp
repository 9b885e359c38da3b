// Numbers as the programs see them: the numeric print form of single-precision values, the value
// at the start of a text, whole-number rounding, and the random generator (our own, so that a
// seed gives the same draws on every machine).
//
// The C library's conversions are used rather than <charconv>'s: the web edition's standard
// library has no floating-point to_chars or from_chars. The programs never set a locale, so the
// decimal point is always '.'.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/host.h"

namespace console {
namespace {

constexpr int significant_digits = 7;

// The value rounded to seven significant digits: the digits without trailing zeros and the
// decimal exponent of the first one (value = d.ddd x 10^exponent).
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// Enough digits to write any float exactly, so that a half in the eighth digit is seen as one.
constexpr int exact_digits = 120;

// Adds one in the last digit place; false when that carries out of the first digit (9999999).
bool increment(std::string& digits) {
  for (auto at = digits.rbegin(); at != digits.rend(); ++at) {
    if (*at != '9') {
      ++*at;
      return true;
    }
    *at = '0';
  }
  return false;
}

Decimal to_decimal(float magnitude) {
  char buffer[exact_digits + 16];
  const int length =
      std::snprintf(buffer, sizeof buffer, "%.*e", exact_digits, static_cast<double>(magnitude));
  const std::string text(buffer, static_cast<std::size_t>(length));  // d.ddd...e+xx, every digit
  const auto e_at = text.find('e');
  Decimal decimal;
  for (std::size_t i = 0; i < e_at; ++i) {
    if (text[i] != '.')
      decimal.digits += text[i];
  }
  decimal.exponent = std::stoi(text.substr(e_at + 1));
  // Halves go away from zero, as round() takes them.
  const bool round_up = decimal.digits[significant_digits] >= '5';
  decimal.digits.resize(significant_digits);
  if (round_up && !increment(decimal.digits)) {
    decimal.digits = "1";
    ++decimal.exponent;
  }
  while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();
  return decimal;
}

std::string exponent_form(const Decimal& decimal) {
  std::string text = decimal.digits.substr(0, 1);
  if (decimal.digits.size() > 1)
    text += "." + decimal.digits.substr(1);
  const int exponent = std::abs(decimal.exponent);
  text += decimal.exponent < 0 ? "E-" : "E+";
  if (exponent < 10)
    text += '0';
  text += std::to_string(exponent);
  return text;
}

std::string fixed_form(const Decimal& decimal) {
  const int count = static_cast<int>(decimal.digits.size());
  if (decimal.exponent < 0) {
    return "." + std::string(static_cast<std::size_t>(-decimal.exponent - 1), '0') + decimal.digits;
  }
  const int whole = decimal.exponent + 1;
  if (count <= whole)
    return decimal.digits + std::string(static_cast<std::size_t>(whole - count), '0');
  return decimal.digits.substr(0, static_cast<std::size_t>(whole)) + "." +
         decimal.digits.substr(static_cast<std::size_t>(whole));
}

// The fixed form is used while it needs at most seven digit places, as the old print routine
// did: 1E-07 still prints as .0000001, 1E-08 no longer does.
bool fits_fixed_form(const Decimal& decimal) {
  if (decimal.exponent >= significant_digits)
    return false;
  if (decimal.exponent >= 0)
    return true;
  const int places = -decimal.exponent - 1 + static_cast<int>(decimal.digits.size());
  return places <= significant_digits;
}

// The random generator: xorshift32 over a state that is never zero.
constexpr std::uint32_t mix_seed(std::uint32_t seed) {
  std::uint32_t z = seed + 0x9E3779B9u;
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  z ^= z >> 16;
  return z == 0 ? 0x2545F491u : z;
}

std::uint32_t random_state = mix_seed(0);

bool is_digit(char ch) {
  return ch >= '0' && ch <= '9';
}

bool is_blank(char ch) {
  return ch == ' ' || ch == '\t';
}

std::size_t end_of_digits(std::string_view text, std::size_t at) {
  while (at < text.size() && is_digit(text[at])) ++at;
  return at;
}

// An exponent counts only when digits follow its letter; "D" is the old double-precision one.
std::string exponent_part(std::string_view text, std::size_t at) {
  if (at >= text.size() || std::string_view("EeDd").find(text[at]) == std::string_view::npos)
    return {};
  std::size_t digits_start = at + 1;
  std::string sign;
  if (digits_start < text.size() && (text[digits_start] == '-' || text[digits_start] == '+'))
    sign = text[digits_start++];
  const std::size_t end = end_of_digits(text, digits_start);
  if (end == digits_start)
    return {};
  return "e" + sign + std::string(text.substr(digits_start, end - digits_start));
}

// The number at the front of a text in the plain decimal form: blanks skipped, no "+".
// Empty when no digit comes before the end of the mantissa.
std::string numeric_prefix(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && is_blank(text[at])) ++at;
  std::string number;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    if (text[at] == '-')
      number += '-';
    ++at;
  }
  const std::size_t mantissa_start = at;
  at = end_of_digits(text, at);
  std::size_t digit_count = at - mantissa_start;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction_end = end_of_digits(text, at + 1);
    digit_count += fraction_end - at - 1;
    at = fraction_end;
  }
  if (digit_count == 0)
    return {};
  return number + std::string(text.substr(mantissa_start, at - mantissa_start)) +
         exponent_part(text, at);
}

// A number beyond double precision: too large saturates at the largest single-precision value,
// too small is zero.
float out_of_range_value(const std::string& number) {
  const bool negative = number[0] == '-';
  const auto exponent_at = number.find('e');
  bool huge = false;
  if (exponent_at != std::string::npos) {
    huge = number.compare(exponent_at, 2, "e-") != 0;
  } else {
    const std::string whole = number.substr(0, number.find('.'));
    huge = whole.find_first_of("123456789") != std::string::npos;
  }
  const float magnitude = huge ? std::numeric_limits<float>::max() : 0.0f;
  return negative ? -magnitude : magnitude;
}

// The double nearest to a text from numeric_prefix; nothing when it lies beyond double range.
std::optional<double> parsed_double(const std::string& number) {
  errno = 0;
  const double parsed = std::strtod(number.c_str(), nullptr);
  if (errno == ERANGE)
    return std::nullopt;
  return parsed;
}

}  // namespace

std::string number_text(float value) {
  if (std::isnan(value))
    return " NaN";
  const std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
  if (std::isinf(value))
    return sign + "Inf";
  if (value == 0)
    return " 0";
  const Decimal decimal = to_decimal(std::fabs(value));
  return sign + (fits_fixed_form(decimal) ? fixed_form(decimal) : exponent_form(decimal));
}

float value_of(std::string_view text) {
  const std::string number = numeric_prefix(text);
  if (number.empty())
    return 0;
  const std::optional<double> parsed = parsed_double(number);
  if (!parsed)
    return out_of_range_value(number);
  constexpr double largest = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(*parsed, -largest, largest));
}

bool is_number_text(std::string_view text) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
    }
    return i - start;
  };
  while (i < text.size() && text[i] == ' ') {
    ++i;
  }
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    ++i;
  }
  std::size_t mantissa_digits = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa_digits += digits();
  }
  if (mantissa_digits == 0) {
    return false;
  }
  if (i < text.size() && std::strchr("EeDd", text[i]) != nullptr) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
      ++i;
    }
    if (digits() == 0) {
      return false;
    }
  }
  while (i < text.size() && text[i] == ' ') {
    ++i;
  }
  return i == text.size();
}

double value_of_exactly(std::string_view text) {
  const std::string number = numeric_prefix(text);
  if (number.empty())
    return 0;
  return parsed_double(number).value_or(0);
}

float floor(float x) {
  return std::floor(x);
}

float round(float x) {
  return std::round(x);
}

float random() {
  random_state ^= random_state << 13;
  random_state ^= random_state >> 17;
  random_state ^= random_state << 5;
  // 24 bits are what a float holds exactly, so the result is never rounded up to 1.
  return static_cast<float>(random_state >> 8) * (1.0f / 16777216.0f);
}

void seed_random(std::uint32_t seed) {
  random_state = mix_seed(seed);
}

std::uint32_t seed_from_clock() {
  const LocalTime now = current_host().local_time();
  const double since_midnight =
      now.hours * 3600.0 + now.minutes * 60.0 + now.seconds + now.fraction;
  const auto day = static_cast<std::uint32_t>(now.year * 400 + now.month * 31 + now.day);
  const std::uint32_t seed = static_cast<std::uint32_t>(since_midnight * 1000.0) ^ (day << 20);
  seed_random(seed);
  return seed;
}

}  // namespace console
