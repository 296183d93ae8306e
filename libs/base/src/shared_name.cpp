// The static texts of SharedName and the per-thread table of recent names.
#include "vorn/base/shared_name.h"

#include <array>
#include <ostream>

namespace vorn {

// The names one thread made last, by hash slot. The table holds a reference
// to each, so a name repeated by the records read in a row is allocated once;
// a name whose slot is taken by another replaces it.
struct SharedNameTable {
  static constexpr std::size_t kSlots = 64;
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
  const Rep*& slot = table.slots[std::hash<std::string_view>{}(text) % SharedNameTable::kSlots];
  if (slot != nullptr && slot->text == text) {
    retain(slot);
    return slot;
  }
  const Rep* rep = new Rep{{1}, false, std::string(text)};
  retain(rep);  // the table's reference
  if (slot != nullptr) release(slot);
  slot = rep;
  return rep;
}

std::ostream& operator<<(std::ostream& out, const SharedName& name) { return out << name.view(); }

}  // namespace vorn
