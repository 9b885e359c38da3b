/*
 * Turns cells into comma-separated text and reads such text back. On the way out, row() passes
 * each cell through field(), which adds the apostrophe first and the quotes last. On the way in,
 * parse() hands the text to a Reader, whose methods share one position, at_, that only moves
 * forward. parse() leaves the apostrophes in place, so a caller who wants the cell as it was
 * passes each field to text_of().
 */
#include "survey/csv.h"

#include <cstddef>
#include <utility>

namespace survey::csv {
namespace {

bool needs_quotes(std::string_view text) {
  return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

// An optional minus, digits, and at most one point between digits.
bool plain_number(std::string_view text) {
  if (text.starts_with('-'))
    text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const auto digits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // Both sides of the point must hold digits, so "5.", ".5" and "1.2.3" are not plain numbers, nor
  // is "-" alone.
  return point == std::string_view::npos
             ? digits(text)
             : digits(text.substr(0, point)) && digits(text.substr(point + 1));
}

bool read_as_formula(std::string_view text) {
  return !text.empty() &&
         std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos &&
         !plain_number(text);
}

// Reads the text one field at a time.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<std::vector<Row>> rows() {
    std::vector<Row> rows;
    Row current;
    while (at_ < text_.size()) {
      std::optional<std::string> next = next_field();
      if (!next)
        return std::nullopt;
      current.push_back(std::move(*next));
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        // A comma that ends the text still opens an empty field: "a," gives "a" and "". The loop
        // then stops, and the row is added after it.
        if (at_ == text_.size())
          current.emplace_back();
        continue;
      }
      // next_field() succeeds only at a comma, a line end or the end of the text, so the row is
      // complete here. An empty line gives a row of one empty field.
      skip_line_end();
      rows.push_back(std::move(current));
      current.clear();
    }
    if (!current.empty())
      rows.push_back(std::move(current));  // the text ended after a comma
    return rows;
  }

 private:
  bool at_field_end() const {
    return at_ == text_.size() || text_[at_] == ',' || text_[at_] == '\r' || text_[at_] == '\n';
  }

  std::optional<std::string> next_field() {
    if (at_ < text_.size() && text_[at_] == '"')
      return quoted_field();
    std::string plain;
    while (!at_field_end()) {
      if (text_[at_] == '"')
        return std::nullopt;
      plain += text_[at_++];
    }
    return plain;
  }

  std::optional<std::string> quoted_field() {
    std::string quoted;
    ++at_;
    for (;;) {
      if (at_ == text_.size())
        return std::nullopt;
      const char ch = text_[at_++];
      // In "a""b" the second quote has another after it, so one is kept and both are passed; the
      // last closes the field.
      if (ch != '"') {
        quoted += ch;
      } else if (at_ < text_.size() && text_[at_] == '"') {
        quoted += '"';
        ++at_;
      } else {
        break;
      }
    }
    if (!at_field_end())
      return std::nullopt;
    return quoted;
  }

  void skip_line_end() {
    // CR LF counts as one line end, and a CR alone also ends the row.
    if (at_ < text_.size() && text_[at_] == '\r')
      ++at_;
    if (at_ < text_.size() && text_[at_] == '\n')
      ++at_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::string field(std::string_view cell) {
  // The apostrophe goes on before the quotes, so it lands inside them: =A1,B1 becomes "'=A1,B1".
  const std::string text = read_as_formula(cell) ? "'" + std::string(cell) : std::string(cell);
  if (!needs_quotes(text))
    return text;
  std::string quoted = "\"";
  for (const char ch : text) {
    quoted += ch;
    if (ch == '"')
      quoted += '"';
  }
  return quoted + "\"";
}

std::string text_of(std::string_view cell) {
  // '=A1 loses its apostrophe, but 'tis and '-12 keep theirs, as field() would not have guarded
  // what follows.
  const bool guarded = cell.starts_with('\'') && read_as_formula(cell.substr(1));
  return std::string(guarded ? cell.substr(1) : cell);
}

std::string row(const Row& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0)
      line += ',';
    line += field(fields[i]);
  }
  return line;
}

std::optional<std::vector<Row>> parse(std::string_view text) {
  return Reader(text).rows();
}

}  // namespace survey::csv
