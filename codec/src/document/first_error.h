// FirstErrorSlot: the once-only cell in which a DWG bit reader keeps the
// first fault of a record. The first text stored stays for good; later
// stores, also racing ones from other threads, are dropped.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace kestrand {

class FirstErrorSlot {
 public:
  FirstErrorSlot() = default;
  FirstErrorSlot(const FirstErrorSlot&) = delete;
  FirstErrorSlot& operator=(const FirstErrorSlot&) = delete;
  ~FirstErrorSlot() { delete m_text.load(std::memory_order_acquire); }

  bool filled() const { return m_text.load(std::memory_order_acquire) != nullptr; }
  // The stored text, or null while the slot is empty.
  const std::string* text() const { return m_text.load(std::memory_order_acquire); }

  // Stores the text when the slot is empty; returns whether it was stored.
  bool store(std::string text) {
    if (filled()) return false;
    auto* candidate = new std::string(std::move(text));
    std::string* expected = nullptr;
    if (m_text.compare_exchange_strong(expected, candidate, std::memory_order_acq_rel)) return true;
    delete candidate;
    return false;
  }

 private:
  std::atomic<std::string*> m_text{nullptr};
};

// Stores a copy of the message when the slot is empty.
inline void record_first_error(FirstErrorSlot& slot, std::string_view message) {
  if (!slot.filled()) slot.store(std::string(message));
}

// Stores the text when the slot is empty, else drops it.
inline void record_first_error_text(FirstErrorSlot& slot, std::string text) { slot.store(std::move(text)); }

}  // namespace kestrand
