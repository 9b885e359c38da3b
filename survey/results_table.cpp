#include "survey/results_table.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "console/character_set.h"
#include "console/console.h"
#include "console/user_folders.h"
#include "survey/session_file.h"

namespace survey {
namespace {

constexpr int session_file_number = 3;
constexpr std::string_view program_name = "QSTNR1";
constexpr std::string_view session_extension = ".csv";

// A session file's summary, field by field, each value the text it stands for (the table guards
// it again). Its columns are found by name, so that a file with fewer or more of them (kept by
// another version of the survey) is read all the same.
std::optional<std::map<std::string, std::string>> summary_of(const std::vector<csv::Row>& rows) {
  if (rows.empty())
    return std::nullopt;
  const csv::Row& columns = rows.front();
  const auto at = [&columns](std::string_view name) {
    return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) -
                                    columns.begin());
  };
  const std::size_t record = at("record"), field = at("field"), value = at("value");
  if (record == columns.size() || field == columns.size() || value == columns.size())
    return std::nullopt;
  std::map<std::string, std::string> summary;
  for (const csv::Row& row : rows) {
    if (row.size() == columns.size() && row[record] == "summary")
      summary[row[field]] = csv::text_of(row[value]);
  }
  if (!summary.contains("date"))
    return std::nullopt;
  return summary;
}

using Summary = std::map<std::string, std::string>;

std::string field_of(const Summary& summary, std::string_view name) {
  const auto found = summary.find(std::string(name));
  return found == summary.end() ? std::string() : found->second;
}

std::string reader_of(const Summary& summary) {
  const std::string first = field_of(summary, "first_name");
  const std::string last = field_of(summary, "last_name");
  return first.empty() || last.empty() ? first + last : first + " " + last;
}

// Files kept before sessions were kept as they went were written only once complete.
std::string state_of(const Summary& summary) {
  const std::string state = field_of(summary, "state");
  return state.empty() ? "complete" : state;
}

// The columns a class is sorted by, after the file and the reader, from the summary's fields.
constexpr std::string_view class_fields[] = {"grade",   "sex",  "school",  "town",
                                             "machine", "date", "started", "finished"};

// The file's lines joined again, so that a quoted field may span them.
std::optional<std::string> read_session_file(const std::string& path, std::ostream& errors) {
  // Failures are collected by the trap, so the loop asks it before at_end: after a failed open
  // nothing is read, and a failure midway ends the loop and discards the partial text.
  console::FailureTrap trap;
  console::open_input(session_file_number, path);
  std::string text;
  while (!trap.failed() && !console::at_end(session_file_number))
    text += console::read_text_line(session_file_number) + "\r\n";
  console::close(session_file_number);
  if (!trap.failed())
    return text;
  errors << program_name << ": " << console::failure_message(trap.failure()) << "\n";
  return std::nullopt;
}

void write_row(std::ostream& out, const csv::Row& row) {
  out << console::utf8_from_pc_text(csv::row(row)) << "\r\n";
}

std::optional<std::string> results_folder(std::ostream& errors) {
  const ResultsPlace place = results_place();
  if (place.kind == ResultsPlace::Kind::folder)
    return place.folder;
  if (place.kind == ResultsPlace::Kind::off)
    errors << program_name << ": no results are kept: " << results_setting << " is off\n";
  else
    errors << program_name << ": no results folder: set HOME, XDG_DATA_HOME or " << results_setting
           << "\n";
  return std::nullopt;
}

}  // namespace

csv::Row results_table_columns() {
  csv::Row columns = {"file", "state", "reader"};
  columns.insert(columns.end(), std::begin(class_fields), std::end(class_fields));
  columns.insert(columns.end(), std::begin(report_figure_fields), std::end(report_figure_fields));
  return columns;
}

std::optional<csv::Row> results_table_row(const std::string& file_name,
                                          const std::vector<csv::Row>& session) {
  const std::optional<Summary> summary = summary_of(session);
  if (!summary)
    return std::nullopt;
  csv::Row row = {file_name, state_of(*summary), reader_of(*summary)};
  for (const std::string_view name : class_fields) row.push_back(field_of(*summary, name));
  for (const std::string_view name : report_figure_fields) row.push_back(field_of(*summary, name));
  return row;
}

int write_results_table(std::ostream& out, std::ostream& errors) {
  const std::optional<std::string> folder = results_folder(errors);
  if (!folder)
    return 1;
  std::vector<std::string> names;
  {
    console::FailureTrap trap;
    names = console::file_names_in(*folder);
    // No session kept yet: a table with no rows.
    if (trap.failed() && trap.failure().kind == console::FailureKind::not_there) {
      write_row(out, results_table_columns());
      return 0;
    }
    if (trap.failed()) {
      errors << program_name << ": " << console::failure_message(trap.failure()) << "\n";
      return 1;
    }
  }
  int status = 0;
  write_row(out, results_table_columns());
  // A survey killed while it replaced its file left the newer version beside it.
  for (const std::string& path : console::abandoned_replacements_in(*folder)) {
    errors << program_name << ": "
           << console::failure_message(
                  {"keep", path, "a session left unsaved: its survey ended while writing it"})
           << "\n";
  }
  for (const std::string& name : names) {
    if (!name.ends_with(session_extension))
      continue;
    const std::string path = console::path_in(*folder, name);
    const std::optional<std::string> text = read_session_file(path, errors);
    const std::optional<std::vector<csv::Row>> rows = text ? csv::parse(*text) : std::nullopt;
    const std::optional<csv::Row> row = rows ? results_table_row(name, *rows) : std::nullopt;
    if (row) {
      write_row(out, *row);
      continue;
    }
    if (text) {
      errors << program_name << ": "
             << console::failure_message({"read", path, "not a session file of the survey"})
             << "\n";
    }
    status = 1;
  }
  return status;
}

}  // namespace survey
