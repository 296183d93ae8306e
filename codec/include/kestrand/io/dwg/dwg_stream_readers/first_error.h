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
  // A copied reader (a retry from a saved state) carries its own copy of the
  // text; copying and assigning are not safe against racing stores.
  FirstErrorSlot(const FirstErrorSlot& other) : m_text(clone(other)) {}
  FirstErrorSlot(FirstErrorSlot&& other) noexcept
      : m_text(other.m_text.exchange(nullptr, std::memory_order_acq_rel)) {}
  FirstErrorSlot& operator=(const FirstErrorSlot& other) {
    if (this != &other) delete m_text.exchange(clone(other), std::memory_order_acq_rel);
    return *this;
  }
  FirstErrorSlot& operator=(FirstErrorSlot&& other) noexcept {
    if (this != &other) {
      delete m_text.exchange(other.m_text.exchange(nullptr, std::memory_order_acq_rel), std::memory_order_acq_rel);
    }
    return *this;
  }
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
  static std::string* clone(const FirstErrorSlot& other) {
    const std::string* text = other.text();
    return text != nullptr ? new std::string(*text) : nullptr;
  }

  std::atomic<std::string*> m_text{nullptr};
};

// Stores a copy of the message when the slot is empty.
inline void record_first_error(FirstErrorSlot& slot, std::string_view message) {
  if (!slot.filled()) slot.store(std::string(message));
}

// Stores the text when the slot is empty, else drops it.
inline void record_first_error_text(FirstErrorSlot& slot, std::string text) { slot.store(std::move(text)); }

}  // namespace kestrand
