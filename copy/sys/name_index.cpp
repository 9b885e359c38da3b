// Open-addressing hash of directory names keyed by their case-folded spelling.
#include "copy/sys/name_index.h"

#include <algorithm>

#include "common/ascii_case.h"

namespace copy::sys {
namespace {

constexpr std::size_t no_entry = static_cast<std::size_t>(-1);
// The length of a name is kept in one byte, and 255 is the most that byte can hold.
constexpr std::size_t longest_name = 255;

// FNV-1a over the upper-cased bytes, so "Readme" and "README" get the same hash and share one
// probe chain. The folding has to agree with `ascii::equal_ignoring_case`, or a lookup would miss
// names that it counts as equal.
std::uint32_t folded_hash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(ascii::upper(c));
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

std::string_view NameIndex::name_at(std::size_t entry) const {
  // Where `char` is signed, a length of 200 is stored as -56; the cast brings back 200.
  auto length = static_cast<unsigned char>(arena_[entry + 1]);
  return std::string_view(arena_).substr(entry + 2, length);
}

template <typename Visit>
void NameIndex::probe(std::string_view name, Visit visit) const {
  // Nothing has been inserted yet, and a mask made from a size of zero would be all ones.
  if (slots_.empty())
    return;
  const std::uint32_t hash = folded_hash(name);
  const std::size_t mask = slots_.size() - 1;
  // Ends at the first empty slot; `insert` keeps at least half of the slots empty, so there is one
  // to meet.
  for (std::size_t slot = hash & mask; slots_[slot].offset != 0; slot = (slot + 1) & mask) {
    if (slots_[slot].hash == hash && visit(slots_[slot].offset - 1))
      return;
  }
}

// The view returned points into the arena, so a later insertion that makes the arena grow leaves
// it dangling.
std::optional<std::string_view> NameIndex::find(std::string_view name) const {
  if (name.size() > longest_name)
    return std::nullopt;
  std::optional<std::string_view> exact_match;
  std::optional<std::string_view> folded_match;
  probe(name, [&](std::size_t entry) {
    std::string_view stored = name_at(entry);
    Presence presence = presence_at(entry);
    if (presence == Presence::absent || !ascii::equal_ignoring_case(stored, name))
      return false;
    if (stored == name) {
      exact_match = stored;
      return true;
    }
    // A name this run made must not stand in for another spelling: two sources that differ
    // only in case keep both their names where the folder can hold them.
    if (presence != Presence::created_by_run && (!folded_match || stored < *folded_match))
      folded_match = stored;
    // Goes on even after a folded match, since the exact spelling may stand further along the
    // chain.
    return false;
  });
  return exact_match ? exact_match : folded_match;
}

std::vector<std::string_view> NameIndex::twins(std::string_view name) const {
  std::vector<std::string_view> found;
  if (name.size() > longest_name)
    return found;
  probe(name, [&](std::size_t entry) {
    std::string_view stored = name_at(entry);
    Presence presence = presence_at(entry);
    if (presence == Presence::present && stored != name && ascii::equal_ignoring_case(stored, name))
      found.push_back(stored);
    return false;
  });
  std::sort(found.begin(), found.end());
  return found;
}

std::size_t NameIndex::entry_of_exact(std::string_view name) const {
  std::size_t found = no_entry;
  probe(name, [&](std::size_t entry) {
    if (name_at(entry) != name)
      return false;
    found = entry;
    return true;
  });
  return found;
}

void NameIndex::set_present(std::string_view stored_name, Presence presence) {
  // A name too long for the host is never stored; lookups then simply miss it.
  if (stored_name.empty() || stored_name.size() > longest_name)
    return;
  std::size_t entry = entry_of_exact(stored_name);
  if (entry != no_entry) {
    // A removed name keeps its entry and slot and only its presence byte changes. Emptying the
    // slot would cut the chain for names placed beyond it.
    arena_[entry] = static_cast<char>(presence);
  } else if (presence != Presence::absent) {
    insert(stored_name, presence);
  }
}

void NameIndex::insert(std::string_view name, Presence presence) {
  // With 64 slots the 32nd name still fits (64 > 64 is false), while the 33rd doubles the table.
  // The first name of all finds no slots and makes the first 64.
  if ((entries_ + 1) * 2 > slots_.size())
    grow();
  std::size_t entry = arena_.size();
  arena_.push_back(static_cast<char>(presence));
  arena_.push_back(static_cast<char>(static_cast<unsigned char>(name.size())));
  arena_.append(name);
  // The first entry lies at 0 and is stored as 1, because 0 marks an empty slot. After a first
  // name "ab", which takes four bytes, the next entry lies at 4 and is stored as 5.
  place(Slot{folded_hash(name), static_cast<std::uint32_t>(entry + 1)});
  ++entries_;
}

void NameIndex::place(Slot slot) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = slot.hash & mask;
  while (slots_[at].offset != 0) at = (at + 1) & mask;
  slots_[at] = slot;
}

void NameIndex::grow() {
  std::vector<Slot> old = std::move(slots_);
  // The size stays a power of two, which `hash & mask` relies on to reach every slot.
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  // The arena does not move, so offsets stay good and the kept hashes place each entry without
  // reading its name.
  for (Slot slot : old) {
    if (slot.offset != 0)
      place(slot);
  }
}

}  // namespace copy::sys
