// The static texts of SharedName and the per-thread table of recent names.
#include "vorn/base/shared_name.h"

#include <array>
#include <ostream>

namespace vorn {

// The names one thread made last, by hash slot. The table holds a reference
// to each, so a name repeated by the records read in a row is allocated once.
// A name has two slots (from two parts of its hash): two names that share one
// slot seldom share the other, so a few names in turn (the layers of a
// drawing) do not keep replacing each other. A new name takes a free one of
// its slots, or else replaces the name in its second slot.
struct SharedNameTable {
  static constexpr std::size_t kSlots = 256;
  std::array<const SharedName::Rep*, kSlots> slots{};

  SharedNameTable() = default;
  SharedNameTable(const SharedNameTable&) = delete;
  SharedNameTable& operator=(const SharedNameTable&) = delete;
  ~SharedNameTable() {
    for (const SharedName::Rep* rep : slots)
      if (rep != nullptr) SharedName::release(rep);
  }

  static SharedNameTable& of_this_thread() {
    thread_local SharedNameTable table;
    return table;
  }
};

const SharedName::Rep& SharedName::empty_rep() noexcept {
  static const Rep rep{{1}, true, {}};
  return rep;
}
const SharedName::Rep& SharedName::zero_rep() noexcept {
  static const Rep rep{{1}, true, "0"};
  return rep;
}
const SharedName::Rep& SharedName::by_layer_rep() noexcept {
  static const Rep rep{{1}, true, "ByLayer"};
  return rep;
}
const SharedName::Rep& SharedName::by_block_rep() noexcept {
  static const Rep rep{{1}, true, "ByBlock"};
  return rep;
}

const SharedName::Rep* SharedName::make(std::string_view text) {
  if (text.empty()) return &empty_rep();
  if (text == "0") return &zero_rep();
  if (text == "ByLayer") return &by_layer_rep();
  if (text == "ByBlock") return &by_block_rep();
  SharedNameTable& table = SharedNameTable::of_this_thread();
  const std::size_t hash = std::hash<std::string_view>{}(text);
  const Rep*& first = table.slots[hash % SharedNameTable::kSlots];
  const Rep*& second = table.slots[(hash / SharedNameTable::kSlots) % SharedNameTable::kSlots];
  for (const Rep* held : {first, second}) {
    if (held != nullptr && held->text == text) {
      retain(held);
      return held;
    }
  }
  const Rep*& slot = first == nullptr ? first : second;
  const Rep* rep = new Rep{{1}, false, std::string(text)};
  retain(rep);  // the table's reference
  if (slot != nullptr) release(slot);
  slot = rep;
  return rep;
}

std::ostream& operator<<(std::ostream& out, const SharedName& name) { return out << name.view(); }

}  // namespace vorn
