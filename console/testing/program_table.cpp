/*
 * Reads the text file PROGRAM_TABLE afresh on each call, one entry per line with fields split at
 * '|'; a file that cannot be opened gives an empty table.
 */
#include "console/testing/program_table.h"

#include <fstream>
#include <sstream>

namespace testing_support {
namespace {

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos)
    return "";
  // Some character is kept by now, so this second search cannot fail.
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::optional<std::string> unless_dash(const std::string& field) {
  if (field == "-")
    return std::nullopt;
  return field;
}

}  // namespace

std::vector<ProgramEntry> program_table() {
  std::vector<ProgramEntry> table;
  std::ifstream in(PROGRAM_TABLE);
  std::string line;
  while (std::getline(in, line)) {
    const std::string content = trimmed(line);
    if (content.empty() || content[0] == '#')
      continue;
    std::vector<std::string> fields;
    std::istringstream columns(content);
    for (std::string field; std::getline(columns, field, '|');) fields.push_back(trimmed(field));
    // An empty last field is not counted: "a|b|c|d|e|" splits into five and is skipped, whereas
    // "a|b|c|d|e|-" is kept.
    if (fields.size() < 6)
      continue;
    table.push_back({fields[0], fields[1], fields[2], unless_dash(fields[3]), fields[4] == "yes",
                     unless_dash(fields[5])});
  }
  return table;
}

std::vector<ProgramEntry> programs_of_section(const std::string& section) {
  std::vector<ProgramEntry> found;
  // The loop owns this fresh table, so matching entries can be moved out.
  for (ProgramEntry& entry : program_table()) {
    if (entry.section == section)
      found.push_back(std::move(entry));
  }
  return found;
}

}  // namespace testing_support
