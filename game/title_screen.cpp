// The title screen, shown once per run, and its instructions prompt.
#include "game/title_screen.h"

#include "console/console.h"
#include "game/colours.h"
#include "game/phases.h"

namespace game {
namespace {

bool is_one_of(const std::string& key, std::string_view keys) {
  return key.size() == 1 && keys.find(key[0]) != std::string_view::npos;
}

}  // namespace

void draw_title_block() {
  console::locate(5, 10);
  console::print_line(title_text);
  console::locate(8, 14);
  console::print_line(credit_line);
  console::tab_to(9);
  console::print_line(author_line);
}

void title_screen() {
  console::set_width(40);
  // The cursor shows only where the player types a line.
  console::hide_cursor();
  use(colours().title_page);
  console::clear_screen();
  draw_title_block();
  console::locate(16, 5);
  console::print_line("A game of scripts, stars and money");
  console::print_line();
  console::print_line("Free to play, to copy and to share.");
  console::locate(23, 2);
  console::print_text("Do you need instructions(Y/N)?");
  std::string key;
  while (!is_one_of(key, "YyNn")) {
    key = console::read_key();
  }
  if (key == "Y" || key == "y") {
    show_instructions();
  }
}

}  // namespace game
