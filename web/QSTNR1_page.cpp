// QSTNR1 in the web page, started by the launcher's page. Its folder is kept in the browser, so
// that the sessions' results last; each session's file is also offered to save.
#include <emscripten.h>

#include <string>

#include "survey/phases.h"
#include "web/run_in_page.h"

namespace {

// clang-format off
EM_JS(void, page_offer_results, (const char* name, const char* text), {
  StudioPage.offerResults(UTF8ToString(name), UTF8ToString(text));
});
// clang-format on

void offer_results(const std::string& file_name, const std::string& text) {
  page_offer_results(file_name.c_str(), text.c_str());
}

}  // namespace

int main() {
  return web::run_in_page({"QSTNR1", web::Storage::kept_in_browser,
                           [] { survey::run_survey_offering(offer_results); }});
}
