// SharedName: an immutable text that records share (layer, linetype and
// plot-style names). A name is one pointer; copies share the text through a
// reference count, so a million entities on one layer hold one copy of its
// name. The defaults "0", "ByLayer" and "ByBlock" cost no allocation.
// It reads like a `const std::string&` and is assigned like one.
#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vorn::doc {

class SharedName {
 public:
  SharedName() noexcept : m_rep(&empty_rep()) {}
  SharedName(std::string text) : m_rep(make_rep(std::move(text))) {}
  SharedName(std::string_view text) : m_rep(make_rep(std::string(text))) {}
  SharedName(const char* text) : m_rep(make_rep(std::string(text))) {}
  SharedName(const SharedName& other) noexcept : m_rep(other.m_rep) { retain(); }
  SharedName(SharedName&& other) noexcept : m_rep(std::exchange(other.m_rep, &empty_rep())) {}
  SharedName& operator=(const SharedName& other) noexcept {
    if (m_rep != other.m_rep) {
      other.retain();
      release();
      m_rep = other.m_rep;
    }
    return *this;
  }
  SharedName& operator=(SharedName&& other) noexcept {
    if (this != &other) {
      release();
      m_rep = std::exchange(other.m_rep, &empty_rep());
    }
    return *this;
  }
  SharedName& operator=(std::string text) { return *this = SharedName(std::move(text)); }
  SharedName& operator=(std::string_view text) { return *this = SharedName(text); }
  SharedName& operator=(const char* text) { return *this = SharedName(text); }
  ~SharedName() { release(); }

  // Names that need no allocation.
  static SharedName zero() noexcept { return SharedName(&zero_rep()); }
  static SharedName by_layer() noexcept { return SharedName(&by_layer_rep()); }
  static SharedName by_block() noexcept { return SharedName(&by_block_rep()); }

  const std::string& str() const noexcept { return m_rep->text; }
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

 private:
  struct Rep {
    std::atomic<std::uint32_t> refs;
    bool immortal;
    std::string text;
  };
  explicit SharedName(Rep* rep) noexcept : m_rep(rep) {}
  static Rep* make_rep(std::string text) { return new Rep{1, false, std::move(text)}; }
  static Rep& empty_rep() noexcept {
    static Rep rep{1, true, {}};
    return rep;
  }
  static Rep& zero_rep() noexcept {
    static Rep rep{1, true, "0"};
    return rep;
  }
  static Rep& by_layer_rep() noexcept {
    static Rep rep{1, true, "ByLayer"};
    return rep;
  }
  static Rep& by_block_rep() noexcept {
    static Rep rep{1, true, "ByBlock"};
    return rep;
  }
  void retain() const noexcept {
    if (!m_rep->immortal) m_rep->refs.fetch_add(1, std::memory_order_relaxed);
  }
  void release() noexcept {
    if (!m_rep->immortal && m_rep->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_rep;
  }

  Rep* m_rep;
};

// The text form for fmt and the like.
inline const std::string& format_as(const SharedName& name) { return name.str(); }

// NameInterner hands out one SharedName per distinct text, so records read from one file
// share their names. Not thread-safe: one table per worker.
class NameInterner {
 public:
  SharedName get(std::string_view text) {
    if (text == "0") return SharedName::zero();
    if (text == "ByLayer") return SharedName::by_layer();
    if (text == "ByBlock") return SharedName::by_block();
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

}  // namespace vorn::doc

template <>
struct std::hash<vorn::doc::SharedName> {
  std::size_t operator()(const vorn::doc::SharedName& n) const noexcept {
    return std::hash<std::string_view>{}(n.str());
  }
};
