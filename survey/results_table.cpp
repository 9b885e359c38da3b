/*
 * Turns the session files of the results folder into one CSV table, a heading and then one line
 * per session. write_results_table gets the folder from results_place and takes each file name
 * through reading, csv::parse and results_table_row, which draws on the name-to-value map
 * summary_of builds. An empty optional at any of these steps drops that file alone: a message goes
 * to `errors`, the status becomes 1 and the loop carries on. Heading and rows both walk
 * report_figure_fields, which keeps cells under their columns.
 */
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

// A session file's summary, field by field. Its columns are found by name, so that a file with
// fewer or more of them (kept by another version of the survey) is read all the same.
std::optional<std::map<std::string, std::string>> summary_of(const std::vector<csv::Row>& rows) {
  // The first heading cell must be "record"; this turns away other CSV files, and it lets the loop
  // below take row.front() as the kind of row.
  if (rows.empty() || rows.front().empty() || rows.front().front() != "record")
    return std::nullopt;
  const csv::Row& columns = rows.front();
  const auto at = [&columns](std::string_view name) {
    return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) -
                                    columns.begin());
  };
  // A name that is not found gives an index equal to columns.size(), which the next test looks
  // for.
  const std::size_t field = at("field"), value = at("value");
  if (field == columns.size() || value == columns.size())
    return std::nullopt;
  std::map<std::string, std::string> summary;
  for (const csv::Row& row : rows) {
    // Requiring the heading's length keeps row[field] and row[value] in range. If a field occurs
    // twice, the later row wins.
    if (row.size() == columns.size() && row.front() == "summary")
      summary[row[field]] = row[value];
  }
  // results_table_row fetches these two with at(), which would throw if either were absent.
  if (!summary.contains("date") || !summary.contains("finished"))
    return std::nullopt;
  return summary;
}

std::string reader_of(const std::map<std::string, std::string>& summary) {
  const auto part = [&summary](const char* name) {
    const auto found = summary.find(name);
    return found == summary.end() ? std::string() : found->second;
  };
  const std::string first = part("first_name");
  const std::string last = part("last_name");
  // The space goes in only between two names, so a lone first or last name stands without one.
  return first.empty() || last.empty() ? first + last : first + " " + last;
}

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
  csv::Row columns = {"reader", "date", "time"};
  columns.insert(columns.end(), std::begin(report_figure_fields), std::end(report_figure_fields));
  return columns;
}

std::optional<csv::Row> results_table_row(const std::vector<csv::Row>& session) {
  const std::optional<std::map<std::string, std::string>> summary = summary_of(session);
  if (!summary)
    return std::nullopt;
  csv::Row row = {reader_of(*summary), summary->at("date"), summary->at("finished")};
  for (const std::string_view name : report_figure_fields) {
    const auto found = summary->find(std::string(name));
    // A figure the file lacks still gets an empty cell; skipping it would shift the later figures
    // one column to the left.
    row.push_back(found == summary->end() ? std::string() : found->second);
  }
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
    if (trap.failed()) {
      errors << program_name << ": " << console::failure_message(trap.failure()) << "\n";
      return 1;
    }
  }
  int status = 0;
  write_row(out, results_table_columns());
  for (const std::string& name : names) {
    // The comparison is case-sensitive, and names with another ending are passed over without a
    // message or a change of status.
    if (!name.ends_with(session_extension))
      continue;
    const std::string path = console::path_in(*folder, name);
    const std::optional<std::string> text = read_session_file(path, errors);
    const std::optional<std::vector<csv::Row>> rows = text ? csv::parse(*text) : std::nullopt;
    const std::optional<csv::Row> row = rows ? results_table_row(*rows) : std::nullopt;
    if (row) {
      write_row(out, *row);
      continue;
    }
    // Without text, read_session_file has already reported the failure, so this message is for
    // files that were read but did not parse or had no usable summary.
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
