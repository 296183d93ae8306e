// SharedName: an immutable text that records share (the layer, linetype and
// plot-style names every entity repeats). A name is one pointer; copies share
// the text through a reference count, so a million entities on one layer hold
// one copy of its name. Names made on one thread in a row share one text too:
// a small per-thread table remembers the names made last, so a drawing read
// record by record keeps each layer name about once. The empty name, "0",
// "ByLayer" and "ByBlock" cost no allocation at all.
//
// It reads like a `const std::string&` (and like a `std::string_view`),
// compares with any text and is assigned from any text.
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vorn {

class SharedName {
 public:
  SharedName() noexcept : m_rep(&empty_rep()) {}
  SharedName(std::string_view text) : m_rep(make(text)) {}
  SharedName(const std::string& text) : m_rep(make(text)) {}
  SharedName(const char* text) : m_rep(make(text)) {}
  SharedName(const SharedName& other) noexcept : m_rep(other.m_rep) { retain(m_rep); }
  SharedName(SharedName&& other) noexcept : m_rep(std::exchange(other.m_rep, &empty_rep())) {}
  SharedName& operator=(const SharedName& other) noexcept {
    retain(other.m_rep);
    release(std::exchange(m_rep, other.m_rep));
    return *this;
  }
  SharedName& operator=(SharedName&& other) noexcept {
    if (this != &other) release(std::exchange(m_rep, std::exchange(other.m_rep, &empty_rep())));
    return *this;
  }
  SharedName& operator=(std::string_view text) {
    if (text != view()) release(std::exchange(m_rep, make(text)));
    return *this;
  }
  SharedName& operator=(const std::string& text) { return *this = std::string_view(text); }
  SharedName& operator=(const char* text) { return *this = std::string_view(text); }
  ~SharedName() { release(m_rep); }

  // Names that need no allocation.
  static SharedName zero() noexcept { return SharedName(&zero_rep()); }
  static SharedName by_layer() noexcept { return SharedName(&by_layer_rep()); }
  static SharedName by_block() noexcept { return SharedName(&by_block_rep()); }

  const std::string& str() const noexcept { return m_rep->text; }
  std::string_view view() const noexcept { return m_rep->text; }
  operator const std::string&() const noexcept { return m_rep->text; }
  operator std::string_view() const noexcept { return m_rep->text; }

  const char* c_str() const noexcept { return m_rep->text.c_str(); }
  const char* data() const noexcept { return m_rep->text.data(); }
  std::size_t size() const noexcept { return m_rep->text.size(); }
  std::size_t length() const noexcept { return m_rep->text.size(); }
  bool empty() const noexcept { return m_rep->text.empty(); }
  std::string::const_iterator begin() const noexcept { return m_rep->text.begin(); }
  std::string::const_iterator end() const noexcept { return m_rep->text.end(); }
  char operator[](std::size_t i) const noexcept { return m_rep->text[i]; }
  void clear() noexcept { release(std::exchange(m_rep, &empty_rep())); }
  // True when both names share one text (a cheap equality test).
  bool same_text_as(const SharedName& other) const noexcept { return m_rep == other.m_rep; }

  friend bool operator==(const SharedName& a, const SharedName& b) noexcept {
    return a.m_rep == b.m_rep || a.m_rep->text == b.m_rep->text;
  }
  friend bool operator==(const SharedName& a, std::string_view b) noexcept { return a.m_rep->text == b; }
  friend bool operator==(const SharedName& a, const std::string& b) noexcept { return a.m_rep->text == b; }
  friend bool operator==(const SharedName& a, const char* b) noexcept { return a.m_rep->text == b; }
  friend std::strong_ordering operator<=>(const SharedName& a, const SharedName& b) noexcept {
    return a.m_rep->text <=> b.m_rep->text;
  }
  friend std::strong_ordering operator<=>(const SharedName& a, std::string_view b) noexcept {
    return std::string_view(a.m_rep->text) <=> b;
  }
  friend std::string operator+(const SharedName& a, std::string_view b) { return a.m_rep->text + std::string(b); }
  friend std::string operator+(std::string_view a, const SharedName& b) { return std::string(a) + b.m_rep->text; }
  friend std::string operator+(const SharedName& a, const char* b) { return a.m_rep->text + b; }
  friend std::string operator+(const char* a, const SharedName& b) { return a + b.m_rep->text; }
  friend std::ostream& operator<<(std::ostream& out, const SharedName& name);

  // The shared text with its reference count. Texts with `immortal` set are
  // never counted or freed.
  struct Rep {
    mutable std::atomic<std::uint32_t> refs;
    bool immortal;
    std::string text;
  };

 private:
  explicit SharedName(const Rep* rep) noexcept : m_rep(rep) {}
  // A text holding `text`: a static one for the empty text, "0", "ByLayer"
  // and "ByBlock", else one from the thread's table of recent names or a new one.
  static const Rep* make(std::string_view text);
  static const Rep& empty_rep() noexcept;
  static const Rep& zero_rep() noexcept;
  static const Rep& by_layer_rep() noexcept;
  static const Rep& by_block_rep() noexcept;
  static void retain(const Rep* rep) noexcept {
    if (!rep->immortal) rep->refs.fetch_add(1, std::memory_order_relaxed);
  }
  static void release(const Rep* rep) noexcept {
    if (!rep->immortal && rep->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete rep;
  }

  friend struct SharedNameTable;
  const Rep* m_rep;
};

// The text form for fmt and the like.
inline const std::string& format_as(const SharedName& name) { return name.str(); }

// NameInterner hands out one SharedName per distinct text, so records read
// from one file share their names whatever their order. Not thread-safe: one
// table per worker.
class NameInterner {
 public:
  SharedName get(std::string_view text) {
    if (auto it = m_names.find(text); it != m_names.end()) return it->second;
    SharedName name{text};
    m_names.emplace(name.str(), name);
    return name;
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string_view, SharedName, Hash, std::equal_to<>> m_names;
};

}  // namespace vorn

template <>
struct std::hash<vorn::SharedName> {
  std::size_t operator()(const vorn::SharedName& n) const noexcept { return std::hash<std::string_view>{}(n.view()); }
};
