// SharedName: an immutable text shared between its copies, for the names that
// many records repeat (the layer and linetype of every entity). It costs one
// pointer; copies share one reference-counted text. Names made on the same
// thread in a row share one text too: a small per-thread table remembers the
// names made last, so a drawing read entity by entity keeps each layer name
// about once. The empty name and "0" need no allocation at all.
//
// It reads like a `std::string_view` (and converts to `std::string`), compares
// with any text, and is assigned from any text.
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace kestrand {

class SharedName {
 public:
  SharedName() noexcept = default;
  SharedName(std::string_view text) : m_rep(make(text)) {}
  SharedName(const SharedName& other) noexcept : m_rep(other.m_rep) { acquire(m_rep); }
  SharedName(SharedName&& other) noexcept : m_rep(std::exchange(other.m_rep, nullptr)) {}
  SharedName& operator=(const SharedName& other) noexcept {
    acquire(other.m_rep);
    release(std::exchange(m_rep, other.m_rep));
    return *this;
  }
  SharedName& operator=(SharedName&& other) noexcept {
    if (this != &other) release(std::exchange(m_rep, std::exchange(other.m_rep, nullptr)));
    return *this;
  }
  SharedName& operator=(std::string_view text) {
    if (text != view()) release(std::exchange(m_rep, make(text)));
    return *this;
  }
  ~SharedName() { release(m_rep); }

  std::string_view view() const noexcept { return m_rep ? std::string_view(m_rep->text, m_rep->size) : std::string_view(); }
  operator std::string_view() const noexcept { return view(); }
  operator std::string() const { return std::string(view()); }
  std::string str() const { return std::string(view()); }

  bool empty() const noexcept { return m_rep == nullptr; }
  std::size_t size() const noexcept { return m_rep ? m_rep->size : 0; }
  std::size_t length() const noexcept { return size(); }
  // The characters, always followed by a zero byte.
  const char* data() const noexcept { return m_rep ? m_rep->text : ""; }
  const char* c_str() const noexcept { return data(); }
  std::string_view::const_iterator begin() const noexcept { return view().begin(); }
  std::string_view::const_iterator end() const noexcept { return view().end(); }
  char operator[](std::size_t i) const noexcept { return m_rep->text[i]; }
  void clear() noexcept { release(std::exchange(m_rep, nullptr)); }

  friend bool operator==(const SharedName& a, const SharedName& b) noexcept {
    return a.m_rep == b.m_rep || a.view() == b.view();
  }
  friend bool operator==(const SharedName& a, std::string_view b) noexcept { return a.view() == b; }
  friend auto operator<=>(const SharedName& a, const SharedName& b) noexcept { return a.view() <=> b.view(); }
  friend auto operator<=>(const SharedName& a, std::string_view b) noexcept { return a.view() <=> b; }
  friend std::ostream& operator<<(std::ostream& out, const SharedName& name);

  // The shared text: a reference count, the size and the characters with a
  // zero byte after them. Texts with `immortal` set are never counted or freed.
  struct Rep {
    mutable std::atomic<std::uint32_t> references;
    bool immortal;
    std::size_t size;
    const char* text;
  };

 private:
  // A text holding `text`: none for the empty text, a static one for "0",
  // else one from the thread's table of recent names or a new one.
  static const Rep* make(std::string_view text);
  static void acquire(const Rep* rep) noexcept {
    if (rep != nullptr && !rep->immortal) rep->references.fetch_add(1, std::memory_order_relaxed);
  }
  static void release(const Rep* rep) noexcept {
    if (rep != nullptr && !rep->immortal && rep->references.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(rep);
  }
  static void destroy(const Rep* rep) noexcept;

  friend struct SharedNameTable;
  const Rep* m_rep = nullptr;
};

}  // namespace kestrand
