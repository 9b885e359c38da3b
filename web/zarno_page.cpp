// zarno in the web page; its score file is kept by the browser.
#include "game/phases.h"
#include "web/run_in_page.h"

int main() {
  return web::run_in_page({"zarno", web::Storage::kept_in_browser, game::run_game});
}
