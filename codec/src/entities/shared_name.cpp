// The shared texts of SharedName and the per-thread table of recent names.
#include "entities/shared_name.h"

#include <array>
#include <functional>
#include <new>
#include <ostream>

namespace kestrand {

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
    for (const SharedName::Rep* rep : slots) SharedName::release(rep);
  }

  static SharedNameTable& of_this_thread() {
    thread_local SharedNameTable table;
    return table;
  }
};

namespace {

constexpr char kZeroText[] = "0";
const SharedName::Rep kZeroName{{1}, true, 1, kZeroText};

// A new text with one reference, its characters stored after the header.
const SharedName::Rep* new_shared_text(std::string_view text) {
  void* memory = ::operator new(sizeof(SharedName::Rep) + text.size() + 1);
  char* characters = static_cast<char*>(memory) + sizeof(SharedName::Rep);
  if (!text.empty()) std::char_traits<char>::copy(characters, text.data(), text.size());
  characters[text.size()] = '\0';
  return new (memory) SharedName::Rep{{1}, false, text.size(), characters};
}

}  // namespace

const SharedName::Rep* SharedName::make(std::string_view text) {
  if (text.empty()) return nullptr;
  if (text.size() == 1 && text[0] == '0') return &kZeroName;
  SharedNameTable& table = SharedNameTable::of_this_thread();
  const Rep*& slot = table.slots[std::hash<std::string_view>{}(text) % SharedNameTable::kSlots];
  if (slot != nullptr && std::string_view(slot->text, slot->size) == text) {
    acquire(slot);
    return slot;
  }
  const Rep* rep = new_shared_text(text);
  acquire(rep);  // the table's reference
  release(std::exchange(slot, rep));
  return rep;
}

void SharedName::destroy(const Rep* rep) noexcept {
  rep->~Rep();
  ::operator delete(const_cast<Rep*>(rep));
}

std::ostream& operator<<(std::ostream& out, const SharedName& name) { return out << name.view(); }

}  // namespace kestrand
