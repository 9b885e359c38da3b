// QSTNR1 --results: every session kept in the results folder as one CSV table on standard
// output, a row per session (the reader, the date and time, the report's figures), ready for a
// spreadsheet.
#pragma once

#include <iosfwd>
#include <optional>
#include <vector>

#include "survey/csv.h"

namespace survey {

// The table's columns: reader, date, time, then the report's figures.
csv::Row results_table_columns();

// A session file's row of the table; nothing when the rows are not those of a session file.
std::optional<csv::Row> results_table_row(const std::vector<csv::Row>& session);

// Writes the table of the sessions in the results folder, oldest first. A file that cannot be
// read or is no session file is named on `errors` and left out; the status is then 1, as it is
// when there is no results folder to read.
int write_results_table(std::ostream& out, std::ostream& errors);

}  // namespace survey
