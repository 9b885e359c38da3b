// QSTNR1 in the web page, started by the launcher's page.
#include "survey/phases.h"
#include "web/run_in_page.h"

int main() {
  return web::run_in_page({"QSTNR1", web::Storage::for_this_visit, survey::run_survey});
}
