// RDQINTRO in the web page: it starts the survey's page.
#include "launcher/launcher.h"
#include "web/run_in_page.h"

int main() {
  return web::run_in_page({"RDQINTRO", web::Storage::for_this_visit, launcher::run_launcher});
}
