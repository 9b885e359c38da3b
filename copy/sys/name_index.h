// The names of one host directory, looked up without regard to case. Names live in one
// growing arena, so adding or reviving a name allocates nothing per file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace copy::sys {

// Whether a name is in the directory, and whether this run made it.
enum class Presence : char { absent = 0, present = 1, created_by_run = 2 };

class NameIndex {
 public:
  // The stored name equal to `name`: the exact spelling, else the first in byte order that is
  // equal but for case and was not created by this run.
  std::optional<std::string_view> find(std::string_view name) const;
  // Every stored name equal to `name` but for case, not spelt exactly so and not created by
  // this run, in byte order.
  std::vector<std::string_view> twins(std::string_view name) const;
  // Records that `stored_name` now exists as `presence` says.
  void set_present(std::string_view stored_name, Presence presence);

 private:
  // The folded hash of a name, kept so that most probes need not look at the name itself,
  // and the offset of its entry plus one; an offset of zero marks an empty slot.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t offset = 0;
  };
  // Calls `visit` with each entry whose folded hash is the name's, until it returns true.
  template <typename Visit>
  void probe(std::string_view name, Visit visit) const;
  std::size_t entry_of_exact(std::string_view name) const;
  void insert(std::string_view name, Presence presence);
  void grow();
  void place(Slot slot);
  std::string_view name_at(std::size_t entry) const;
  Presence presence_at(std::size_t entry) const { return static_cast<Presence>(arena_[entry]); }

  // Each entry: a presence byte, a length byte and the name.
  std::string arena_;
  std::vector<Slot> slots_;
  std::size_t entries_ = 0;
};

}  // namespace copy::sys
