// The chain block as the values start_program hands on by position, and back again.
#include "launcher/chain/chain_block.h"

#include <cstddef>
#include <variant>

namespace launcher {
namespace {

// The value in slot `index` (from 0) when it arrived with the kind the slot declares.
template <typename Value>
const Value* slot_value(const std::vector<console::ChainValue>& slots, std::size_t index) {
  if (index >= slots.size())
    return nullptr;
  return std::get_if<Value>(&slots[index]);
}

std::vector<std::int16_t> clock_slot(const std::array<std::int16_t, 4>& start_clock) {
  return std::vector<std::int16_t>(start_clock.begin(), start_clock.end());
}

}  // namespace

int machine_type_of(float speed_factor) {
  for (std::size_t i = 0; i < machine_types.size(); ++i) {
    if (machine_types[i].speed_factor == speed_factor)
      return static_cast<int>(i) + 1;
  }
  return 0;
}

bool is_launcher_speed_factor(float factor) {
  return factor == 0 || machine_type_of(factor) != 0;
}

std::vector<console::ChainValue> launcher_slots(const ChainBlock& chain) {
  return {chain.colour_flag, chain.chain_tag, chain.speed_factor};
}

std::vector<console::ChainValue> survey_slots(const ChainBlock& chain) {
  return {chain.colour_flag, chain.chain_tag, chain.speed_factor, chain.chain_pad,
          clock_slot(chain.start_clock)};
}

ChainBlock chain_from_slots(const std::vector<console::ChainValue>& slots) {
  ChainBlock chain;
  if (const auto* flag = slot_value<std::string>(slots, 0))
    chain.colour_flag = *flag;
  if (const auto* tag = slot_value<std::string>(slots, 1))
    chain.chain_tag = *tag;
  // The hand-over comes from outside the program: a factor the launcher cannot have set (an
  // infinite one would stall the paced display for ever) is taken as none.
  if (const auto* factor = slot_value<float>(slots, 2); factor && is_launcher_speed_factor(*factor))
    chain.speed_factor = *factor;
  if (const auto* pad = slot_value<std::string>(slots, 3))
    chain.chain_pad = *pad;
  if (const auto* clock = slot_value<std::vector<std::int16_t>>(slots, 4)) {
    for (std::size_t i = 0; i < clock->size() && i < chain.start_clock.size(); ++i) {
      chain.start_clock[i] = (*clock)[i];
    }
  }
  return chain;
}

}  // namespace launcher
