// The machine-type menu and the speed factor each type of machine gets.
#include <array>
#include <string>

#include "console/console.h"
#include "launcher/chain/chain_block.h"
#include "launcher/launcher.h"

namespace launcher {
namespace {

struct MachineType {
  const char* menu_text;
  float speed_factor;
};

constexpr std::array<MachineType, 4> machine_types{{
    {"1 - IBM PC, PC-XT or compatible", machine_speed_factors[0]},
    {"2 - IBM PC compatible with turbo speed", machine_speed_factors[1]},
    {"3 - IBM PC-AT", machine_speed_factors[2]},
    {"4 - IBM PC jr or Tandy 1000", machine_speed_factors[3]},
}};

constexpr int first_menu_row = 6;
constexpr int menu_col = 15;

int menu_digit(const std::string& key) {
  if (key.size() != 1 || key[0] < '1' || key[0] > '4')
    return 0;
  return key[0] - '0';
}

}  // namespace

float speed_factor_for(int machine_type) {
  if (machine_type < 1 || machine_type > static_cast<int>(machine_types.size()))
    return 0;
  return machine_types[static_cast<std::size_t>(machine_type - 1)].speed_factor;
}

int machine_menu() {
  console::locate(4, 20);
  console::print_line("Enter the type of computer you have");
  int row = first_menu_row;
  for (const MachineType& type : machine_types) {
    console::locate(row++, menu_col);
    console::print_line(type.menu_text);
  }
  console::locate(11, menu_col);
  console::print_text("Enter Selection");
  for (;;) {
    if (const int digit = menu_digit(console::read_key()))
      return digit;
  }
}

}  // namespace launcher
