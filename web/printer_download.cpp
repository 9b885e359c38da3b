// The printer in the page: the lines of a print job are gathered, and when the job is handed
// over the page offers them as a text file to save and as a printout of the page, in UTF-8
// (the PC's letters beyond ASCII as their Unicode characters).
#include <emscripten.h>

#include <string>

#include "console/character_set.h"
#include "console/console.h"
#include "console/service_state.h"

namespace console {
namespace {

std::string& print_job() {
  static std::string job;
  return job;
}

// clang-format off
EM_JS(void, page_offer_printout, (const char* text), {
  StudioPage.offerPrintout(UTF8ToString(text));
});
// clang-format on

}  // namespace

void printer_line(std::string_view text) {
  print_job().append(utf8_from_pc_text(text)).append("\r\n");
}

void end_print_job() {
  if (print_job().empty())
    return;
  page_offer_printout(print_job().c_str());
  print_job().clear();
}

void detail::discard_print_job() {
  end_print_job();
}

}  // namespace console
