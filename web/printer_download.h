// The printer of the page: a job is offered as a text file to save and as the page's printout.
#pragma once

#include "console/printer.h"

namespace web {

console::Printer& download_printer();

}  // namespace web
