// The hand-over text: a screen and the chain values in one line of printable ASCII. Fields are
// separated by ';' and tagged by their first letter; bytes travel as hexadecimal digits so that
// no character of a text can be mistaken for a separator.
//
//   H1;w80;f7;b0;o0;r1;c1;v1;s<cells>;t<text>;n<float bits>;a<16-bit integers>...
#include "console/handover.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "console/host.h"

namespace console {
namespace {

// Turns a screen and a list of chain values into one line of text and back. Encoding writes nine
// fields in a fixed order and then one field for each chain value; decoding splits the line at the
// separators and checks the nine by position, so both sides must keep the same order. Decoding
// builds a separate screen and list and assigns them to the caller's only after the whole text has
// parsed. The start-up entry point decodes into locals and passes them on only on success.
constexpr std::string_view version_tag = "H1";
constexpr int cell_count = Screen::rows * Screen::max_columns;
constexpr char hex_digits[] = "0123456789abcdef";

// Writes exactly the given number of digits, highest first, keeping leading zeros and dropping
// higher bits: 0x1F with two digits gives "1f", 5 gives "05". The fixed width lets the decoder cut
// a run of values apart without separators.
void append_hex(std::string& text, std::uint32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    text += hex_digits[(value >> shift) & 0xF];
}

// Takes one to eight lowercase digits, so the shifts never push a bit out of the 32. "1f" goes
// from 1 to 1 << 4 | 15, which is 31.
std::optional<std::uint32_t> parse_hex(std::string_view text) {
  if (text.empty() || text.size() > 8)
    return std::nullopt;
  std::uint32_t value = 0;
  for (char ch : text) {
    std::uint32_t digit = 0;
    if (ch >= '0' && ch <= '9') {
      digit = static_cast<std::uint32_t>(ch - '0');
    } else if (ch >= 'a' && ch <= 'f') {
      digit = static_cast<std::uint32_t>(ch - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value << 4 | digit;
  }
  return value;
}

// The limit of three digits keeps the value at 999 or less, so it cannot overflow; signs and
// spaces are refused like other non-digits.
std::optional<int> parse_decimal(std::string_view text) {
  if (text.empty() || text.size() > 3)
    return std::nullopt;
  int value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9')
      return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  return value;
}

// Packs a cell's look into one byte: foreground in bits 0 to 3, background in bits 4 to 6, blink
// in bit 7. Foreground 7 on background 1, blinking, is 0x07 | 0x10 | 0x80 = 0x97. decode_cells
// takes it apart the same way.
std::uint32_t cell_attribute(const Cell& cell) {
  return static_cast<std::uint32_t>(cell.fg & 0xF) |
         static_cast<std::uint32_t>(cell.bg & 0x7) << 4 | (cell.blink ? 0x80u : 0u);
}

// The bits of a float and back (memcpy rather than std::bit_cast, which the web edition's
// standard library lacks).
std::uint32_t bits_of(float number) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &number, sizeof bits);
  return bits;
}
float float_of(std::uint32_t bits) {
  float number = 0;
  std::memcpy(&number, &bits, sizeof number);
  return number;
}

// A float travels as its bit pattern, so no decimal rounding can change it. An empty string or
// list becomes the tag letter alone.
std::string encode_value(const ChainValue& value) {
  std::string text;
  if (const auto* words = std::get_if<std::string>(&value)) {
    text = "t";
    for (char ch : *words) append_hex(text, static_cast<unsigned char>(ch), 2);
  } else if (const auto* number = std::get_if<float>(&value)) {
    text = "n";
    append_hex(text, bits_of(*number), 8);
  } else {
    text = "a";
    for (std::int16_t entry : std::get<std::vector<std::int16_t>>(value)) {
      append_hex(text, static_cast<std::uint16_t>(entry), 4);
    }
  }
  return text;
}

// Appends the value that one field holds; false when the field is malformed.
bool decode_value(std::string_view field, std::vector<ChainValue>& values) {
  // The field must not be empty; decode_handover checks that before calling.
  const char tag = field.front();
  const std::string_view body = field.substr(1);
  if (tag == 'n') {
    // The size test is needed because parse_hex alone would also accept fewer digits.
    const auto bits = body.size() == 8 ? parse_hex(body) : std::nullopt;
    if (!bits)
      return false;
    values.emplace_back(std::in_place_type<float>, float_of(*bits));
    return true;
  }
  const std::size_t width = tag == 't' ? 2 : 4;
  // An unknown tag gets width 4 above and is turned away here. An empty body passes and yields an
  // empty string or list.
  if ((tag != 't' && tag != 'a') || body.size() % width != 0)
    return false;
  std::string words;
  std::vector<std::int16_t> entries;
  for (std::size_t at = 0; at < body.size(); at += width) {
    const auto part = parse_hex(body.substr(at, width));
    if (!part)
      return false;
    if (tag == 't') {
      words += static_cast<char>(static_cast<unsigned char>(*part));
    } else {
      // Going through the unsigned 16-bit type restores negative entries: ffff becomes -1.
      entries.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(*part)));
    }
  }
  if (tag == 't') {
    values.emplace_back(std::in_place_type<std::string>, std::move(words));
  } else {
    values.emplace_back(std::in_place_type<std::vector<std::int16_t>>, std::move(entries));
  }
  return true;
}

// The pieces are views into the text, which must outlive them. There is always at least one piece,
// and a separator at the end adds an empty one.
std::vector<std::string_view> split_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(';', start);
    fields.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos)
      return fields;
    start = end + 1;
  }
}

// The tagged small number of a screen field ("w80"), when it is in range.
std::optional<int> screen_field(std::string_view field, char tag, int low, int high) {
  if (field.empty() || field.front() != tag)
    return std::nullopt;
  const auto value = parse_decimal(field.substr(1));
  if (!value || *value < low || *value > high)
    return std::nullopt;
  return value;
}

// Checking the exact length first keeps every substr below in range. A bad digit can leave the
// screen partly filled, so the caller passes a scratch one.
bool decode_cells(std::string_view field, Screen& screen) {
  if (field.size() != 1 + static_cast<std::size_t>(cell_count) * 4 || field.front() != 's')
    return false;
  for (int index = 0; index < cell_count; ++index) {
    const auto at = 1 + static_cast<std::size_t>(index) * 4;
    const auto ch = parse_hex(field.substr(at, 2));
    const auto attribute = parse_hex(field.substr(at + 2, 2));
    if (!ch || !attribute)
      return false;
    Cell cell;
    cell.ch = static_cast<char>(static_cast<unsigned char>(*ch));
    cell.fg = static_cast<std::uint8_t>(*attribute & 0xF);
    cell.bg = static_cast<std::uint8_t>(*attribute >> 4 & 0x7);
    cell.blink = (*attribute & 0x80) != 0;
    // Turns the running index into a row and column counted from 1: with 80 columns, index 85 is
    // row 2, column 6.
    screen.set_cell(index / Screen::max_columns + 1, index % Screen::max_columns + 1, cell);
  }
  return true;
}

}  // namespace

std::string encode_handover(const Screen& screen, const std::vector<ChainValue>& chain) {
  std::string text(version_tag);
  text += ";w" + std::to_string(screen.width()) + ";f" + std::to_string(screen.foreground()) +
          ";b" + std::to_string(screen.background()) + ";o" + std::to_string(screen.border()) +
          ";r" + std::to_string(screen.row()) + ";c" + std::to_string(screen.col()) + ";v" +
          (screen.cursor_visible() ? "1" : "0") + ";s";
  // The whole grid is written whatever the current width, so the cell field has the same length
  // that decode_cells demands.
  for (int row = 1; row <= Screen::rows; ++row) {
    for (int col = 1; col <= Screen::max_columns; ++col) {
      const Cell& cell = screen.cell(row, col);
      append_hex(text, static_cast<unsigned char>(cell.ch), 2);
      append_hex(text, cell_attribute(cell), 2);
    }
  }
  for (const ChainValue& value : chain) text += ";" + encode_value(value);
  return text;
}

bool decode_handover(std::string_view text, Screen& screen, std::vector<ChainValue>& chain) {
  const std::vector<std::string_view> fields = split_fields(text);
  // The version tag, seven small numbers and the cells; whatever follows is a chain value.
  constexpr std::size_t screen_fields = 9;
  if (fields.size() < screen_fields || fields[0] != version_tag)
    return false;
  const auto width = screen_field(fields[1], 'w', 40, 80);
  const auto foreground = screen_field(fields[2], 'f', 0, 31);
  const auto background = screen_field(fields[3], 'b', 0, 7);
  const auto border = screen_field(fields[4], 'o', 0, 15);
  const auto row = screen_field(fields[5], 'r', 1, Screen::rows);
  // The column may stand one past the last. This bound is for the widest screen; the test below
  // narrows it to the width read, so at width 40 column 41 passes and 42 does not.
  const auto col = screen_field(fields[6], 'c', 1, Screen::max_columns + 1);
  const auto cursor = screen_field(fields[7], 'v', 0, 1);
  // The order matters: width and column are tested for presence before their values are compared.
  if (!width || (*width != 40 && *width != 80) || !foreground || !background || !border || !row ||
      !col || *col > *width + 1 || !cursor) {
    return false;
  }
  Screen restored;
  restored.set_width(*width);
  if (!decode_cells(fields[8], restored))
    return false;
  restored.set_foreground(*foreground);
  restored.set_background(*background);
  restored.set_border(*border);
  restored.set_position(*row, *col);
  restored.set_cursor_visible(*cursor == 1);
  std::vector<ChainValue> values;
  for (std::size_t index = screen_fields; index < fields.size(); ++index) {
    if (fields[index].empty() || !decode_value(fields[index], values))
      return false;
  }
  // Nothing can be refused from here on, so the caller's screen and chain change together or not
  // at all.
  screen = restored;
  chain = std::move(values);
  return true;
}

bool take_in_handover(std::string_view text) {
  Screen screen;
  std::vector<ChainValue> chain;
  if (!decode_handover(text, screen, chain))
    return false;
  adopt_handover(screen, std::move(chain));
  return true;
}

}  // namespace console
