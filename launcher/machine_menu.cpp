// The machine-type menu and the speed factor each type of machine gets.
#include <cstddef>
#include <string>

#include "console/console.h"
#include "launcher/chain/chain_block.h"
#include "launcher/launcher.h"

namespace launcher {
namespace {

// The rows drawn, the digits accepted and the factor looked up all come from the one machine_types
// table, where entry i is type i + 1, so the three stay in step when an entry changes.
constexpr int first_menu_row = 6;
constexpr int menu_col = 15;

}  // namespace

float speed_factor_for(int machine_type) {
  // Type 0 would otherwise wrap to a huge index; out-of-range types give 0.
  if (machine_type < 1 || machine_type > static_cast<int>(machine_types.size()))
    return 0;
  return machine_types[static_cast<std::size_t>(machine_type - 1)].speed_factor;
}

int machine_menu() {
  console::locate(4, 20);
  console::print_line("Enter the type of computer you have");
  for (std::size_t i = 0; i < machine_types.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    console::locate(first_menu_row + number - 1, menu_col);
    console::print_line(std::to_string(number) + " - " + std::string(machine_types[i].name));
  }
  // The prompt's row is fixed: entries start on row 6, so a sixth would land on it.
  console::locate(11, menu_col);
  console::print_text("Enter Selection");
  return console::read_menu_digit(1, static_cast<int>(machine_types.size()));
}

}  // namespace launcher
