// Key decoding for the real terminal: the sequences of the terminal's own description, CSI and
// SS3 sequences of the cursor and function keys of the common terminal types, the different
// bytes terminals send for Enter and Backspace, and sequences that arrive in pieces.
#include "console/terminal/key_decoder.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "console/character_set.h"

namespace console {
namespace {

using namespace std::string_view_literals;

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

std::string pc_form(std::string_view scan_code) {
  return std::string(1, '\0') + std::string(scan_code);
}

std::string name_of_sequence(std::string_view after_escape) {
  for (const NamedSequence& known : known_sequences) {
    if (known.after_escape == after_escape)
      return pc_form(known.scan_code);
  }
  return pc_form(after_escape);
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
    case '\0':
      // Ctrl-@ (Ctrl-Space on many terminals) sends NUL: the PC reports it as NUL and code 3,
      // a key without a character like the others, never a lone "\0".
      return std::string("\0\x03", 2);
    default:
      return std::string(1, ch);
  }
}

// One key's bytes at the start of a text: how many, the key, and whether they stop short of
// what they began (the rest may be on its way).
struct Piece {
  std::size_t length = 1;
  std::string key;
  bool unfinished = false;
};

Piece common_form_piece(std::string_view rest) {
  const std::size_t length = sequence_length(rest);
  if (length == 0)
    return Piece{1, std::string(1, escape), rest.size() == 1};
  const std::string_view sequence = rest.substr(0, length);
  return Piece{length, name_of_sequence(sequence.substr(1)), is_unfinished(sequence)};
}

// The terminal's own sequences first: the longest that the text starts with. A text that ends
// inside one of them is unfinished, and reads as the common forms read it if its rest never
// comes (a lone Escape as Escape).
Piece escape_piece(std::string_view rest, const TerminalKeys& terminal_keys) {
  const TerminalKey* longest = nullptr;
  bool inside_one = false;
  for (const TerminalKey& known : terminal_keys) {
    if (rest.starts_with(known.sequence)) {
      if (longest == nullptr || known.sequence.size() > longest->sequence.size())
        longest = &known;
    } else if (std::string_view(known.sequence).starts_with(rest)) {
      inside_one = true;
    }
  }
  if (longest != nullptr)
    return Piece{longest->sequence.size(), longest->key, false};
  Piece piece = common_form_piece(rest);
  piece.unfinished = piece.unfinished || inside_one;
  return piece;
}

// A character beyond ASCII: never several keys; the PC's letter for it where the typing is
// known to be UTF-8 and the PC set has one, else a key that no prompt lists.
Piece character_piece(std::string_view rest, Typing typing) {
  const std::size_t wanted = utf8_length(static_cast<unsigned char>(rest[0]));
  const std::size_t length = std::min(wanted, rest.size());
  Piece piece{length, pc_form(rest.substr(0, length)), length < wanted};
  if (typing != Typing::utf8_to_pc_set)
    return piece;
  if (const std::optional<Utf8Character> typed = first_utf8_character(rest)) {
    if (const std::optional<unsigned char> pc = pc_of_unicode(typed->character))
      return Piece{typed->length, std::string(1, static_cast<char>(*pc)), false};
  }
  return piece;
}

Piece next_piece(std::string_view rest, const KeyDecoding& decoding) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  if (rest[0] == escape)
    return escape_piece(rest, decoding.terminal_keys);
  if (lead >= 0x80)
    return character_piece(rest, decoding.typing);
  return Piece{1, plain_key(rest[0]), false};
}

// Where the unfinished piece that ends the bytes begins, or npos.
std::size_t unfinished_tail(std::string_view bytes, const KeyDecoding& decoding) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Piece piece = next_piece(bytes.substr(at), decoding);
    if (piece.unfinished)
      return at;
    at += piece.length;
  }
  return std::string_view::npos;
}

constexpr KeyCapability capabilities[] = {
    {"kcuu1", "\0H"sv},   {"kcud1", "\0P"sv},   {"kcuf1", "\0M"sv},   {"kcub1", "\0K"sv},
    {"khome", "\0G"sv},   {"kend", "\0O"sv},    {"kich1", "\0R"sv},   {"kdch1", "\0S"sv},
    {"kpp", "\0I"sv},     {"knp", "\0Q"sv},     {"kf1", "\0;"sv},     {"kf2", "\0<"sv},
    {"kf3", "\0="sv},     {"kf4", "\0>"sv},     {"kf5", "\0?"sv},     {"kf6", "\0@"sv},
    {"kf7", "\0A"sv},     {"kf8", "\0B"sv},     {"kf9", "\0C"sv},     {"kf10", "\0D"sv},
    {"kf11", "\0\x85"sv}, {"kf12", "\0\x86"sv}, {"kcbt", "\0\x0f"sv}, {"kent", "\r"sv},
};

}  // namespace

std::span<const KeyCapability> key_capabilities() {
  return capabilities;
}

std::vector<std::string> decode_keys(std::string_view bytes, const KeyDecoding& decoding) {
  std::vector<std::string> keys;
  for (std::size_t at = 0; at < bytes.size();) {
    Piece piece = next_piece(bytes.substr(at), decoding);
    keys.push_back(std::move(piece.key));
    at += piece.length;
  }
  return keys;
}

bool ends_in_unfinished_sequence(std::string_view bytes, const KeyDecoding& decoding) {
  return unfinished_tail(bytes, decoding) != std::string_view::npos;
}

KeyAssembly::KeyAssembly(KeyDecoding decoding) : decoding_(std::move(decoding)) {}

std::vector<std::string> KeyAssembly::add(std::string_view bytes) {
  held_ += bytes;
  const std::size_t tail = unfinished_tail(held_, decoding_);
  const std::size_t complete = tail == std::string_view::npos ? held_.size() : tail;
  std::vector<std::string> keys =
      decode_keys(std::string_view(held_).substr(0, complete), decoding_);
  held_.erase(0, complete);
  return keys;
}

std::vector<std::string> KeyAssembly::without_rest() {
  std::vector<std::string> keys = decode_keys(held_, decoding_);
  held_.clear();
  return keys;
}

}  // namespace console
