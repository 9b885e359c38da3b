// The printer of a POSIX system, which the terminal host gives (and the scripted console, for
// the tests of this printer): the file named by PRINTER_FILE, or else the print spooler (lp).
#pragma once

#include "console/printer.h"

namespace console {

// One for the process: the job under way is the machine's.
Printer& system_printer();

}  // namespace console
