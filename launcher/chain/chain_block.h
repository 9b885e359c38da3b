// The values handed from the launcher to the survey and on to the program after it. They are
// seen by position: the launcher declares the first three slots, the survey all five.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace launcher {

struct ChainBlock {
  std::string colour_flag;                    // slot 1: "1" selects the survey's colour palette
  std::string chain_tag;                      // slot 2
  float speed_factor = 0;                     // slot 3: scales the paced reading display
  std::string chain_pad;                      // slot 4
  std::array<std::int16_t, 4> start_clock{};  // slot 5: [1] hours, [2] minutes, [3] seconds
};

// Machine types 1 to 4 of the launcher's menu and the speed factor each gives: the faster the
// machine, the larger the factor, so the paced display keeps a similar speed.
struct MachineType {
  std::string_view name;
  float speed_factor;
};
inline constexpr std::array<MachineType, 4> machine_types{{
    {"IBM PC, PC-XT or compatible", 6},
    {"IBM PC compatible with turbo speed", 10},
    {"IBM PC-AT", 30},
    {"IBM PC jr or Tandy 1000", 5},
}};
// The machine type (1 to 4) whose factor this is, or 0 for none.
int machine_type_of(float speed_factor);
// Whether a factor is one the menu gives, or 0 (none): nothing else can come from the launcher.
bool is_launcher_speed_factor(float factor);

// The launcher's three slots.
std::vector<console::ChainValue> launcher_slots(const ChainBlock& chain);
// All five slots, as the survey declares and passes them on.
std::vector<console::ChainValue> survey_slots(const ChainBlock& chain);
// The block as a program declaring all five slots sees what it received; slots that did not
// arrive, or arrived as another kind of value, are empty or 0, and so is a speed factor that
// is not one of the menu's.
ChainBlock chain_from_slots(const std::vector<console::ChainValue>& slots);

}  // namespace launcher
