// The printer service: the report's lines go to the printer of the host in use.
#include "console/printer.h"

#include "console/console.h"
#include "console/host.h"
#include "console/service_state.h"

namespace console {

void printer_line(std::string_view text) {
  current_host().printer().line(text);
}

void end_print_job() {
  current_host().printer().end_job();
}

void detail::discard_print_job() {
  current_host().printer().discard_job();
}

}  // namespace console
