// QSTNR1 --results: every session kept in the results folder as one CSV table on standard
// output, a row per session (its file and state, the reader, the form's entries a class is
// sorted by, the machine, the date and times, the report's figures), ready for a spreadsheet.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "survey/csv.h"

namespace survey {

// The table's columns: file, state, reader, grade, sex, school, town, machine, date, started,
// finished, then the report's figures.
csv::Row results_table_columns();

// A session file's row of the table; nothing when the rows are not those of a session file.
std::optional<csv::Row> results_table_row(const std::string& file_name,
                                          const std::vector<csv::Row>& session);

// Writes the table of the sessions in the results folder, oldest first, with status 0; a folder
// not made yet gives the header alone. A file that cannot be read or is no session file is named
// on `errors` and left out, with status 1, as is a results folder that cannot be read; a session
// left unsaved by a survey killed while writing it is named on `errors` too.
int write_results_table(std::ostream& out, std::ostream& errors);

}  // namespace survey
