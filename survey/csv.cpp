/*
 * Writes rows of fields as comma-separated lines and reads such text back. Reading is one forward
 * pass: a single position moves through the text, each field reader leaves it on a comma, a line
 * end or the end of the text, and the row loop decides from that character whether the row goes
 * on. The first malformed field makes the whole parse return nothing, with no partial rows.
 */
#include "survey/csv.h"

#include <cstddef>
#include <utility>

namespace survey::csv {
namespace {

bool needs_quotes(std::string_view text) {
  return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

// Reads the text one field at a time.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // A blank line gives a row of one empty field, while empty text gives no rows; a line end at the
  // very end adds no extra row.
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
        // For "a," the loop stops here, so the empty last field must be added now; in "a,\r\n" the
        // next pass reads it.
        if (at_ == text_.size())
          current.emplace_back();
        continue;
      }
      skip_line_end();
      rows.push_back(std::move(current));
      // A moved-from vector has no guaranteed content, so it is emptied before reuse.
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
      // Inside quotes, commas and line breaks are plain text; a"b arrives as "a""b", and a quote
      // not followed by another closes the field.
      const char ch = text_[at_++];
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

  // CR LF counts as one end, otherwise the LF would add a blank row; a lone CR also ends a row.
  void skip_line_end() {
    if (at_ < text_.size() && text_[at_] == '\r')
      ++at_;
    if (at_ < text_.size() && text_[at_] == '\n')
      ++at_;
  }

  // Only a view, so the caller's text must outlive the reader.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::string field(std::string_view text) {
  if (!needs_quotes(text))
    return std::string(text);
  std::string quoted = "\"";
  for (const char ch : text) {
    quoted += ch;
    if (ch == '"')
      quoted += '"';
  }
  return quoted + "\"";
}

// No fields and one empty field both give an empty line.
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
