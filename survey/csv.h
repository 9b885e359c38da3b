// Comma-separated values as spreadsheets read them (RFC 4180): fields joined by commas, a field
// in double quotes when it holds a comma, a quote or a line break, with each quote doubled. A
// field that a spreadsheet would take for a formula (one beginning with "=", "+", "-", "@", a
// tab or a carriage return) is written after an apostrophe, which spreadsheets show as text;
// a plain number ("-12", "0.5") is no formula and is written as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace survey::csv {

using Row = std::vector<std::string>;

std::string field(std::string_view text);
std::string row(const Row& fields);  // without its line end

// The text a field read back stands for: without the apostrophe that field() put before a
// formula, as a spreadsheet shows it.
std::string text_of(std::string_view field);

// The rows of a whole text, each ended by CR LF (or a lone LF, or the end of the text); a quoted
// field may hold line breaks. Nothing when a quote stands inside an unquoted field, text follows
// a closing quote, or a quote is never closed.
std::optional<std::vector<Row>> parse(std::string_view text);

}  // namespace survey::csv
