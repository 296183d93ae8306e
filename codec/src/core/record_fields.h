// One description of a DWG record's fields for both directions. A record's
// `visit_fields(stream, record)` names its fields in stream order; the DWG
// reader instantiates it with a stream that fills the record, the object
// writer with one that writes it, so the two cannot drift apart.
//
// A field stream offers, for a value of the matching type (a non-const
// reference when reading, any reference when writing):
//   bl (BL), bs (BS), bd (BD), rd (RD), rc (RC), b (B), t (text), bll (BLL),
//   p3 (3BD), bd2 (2BD), rd2 (2RD), color (colour by release),
//   h(code, handle) (H in the handle stream), main_h(code, handle) (H in the
//   main stream), count_bl(size) and count_bs(size) (a list count: read and
//   checked against the record, or written from the list's size), failed(),
//   version(), version_class(), and `kReading`.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace kestrand::record_fields {

// `R` is `T`, const or not: descriptions take both the record being filled
// and the record being written.
template <class R, class T>
concept Is = std::same_as<std::remove_const_t<R>, T>;

// Storage reserved up front for a list read with `count` items. The count
// check allows one record bit per item, but an item may take hundreds of
// bytes in memory, and its fields may lie in any stream: no more than a modest
// fixed number is reserved, and a list that really is longer grows as it is
// read.
inline constexpr std::size_t kListReserveLimit = 1024;
inline std::size_t list_reserve(std::int64_t count) {
  return count <= 0 ? 0 : static_cast<std::size_t>(std::min<std::int64_t>(count, kListReserveLimit));
}

// A list with its count before it: read, the list holds what the record
// holds (no item is made once a stream has run out); written, the count is
// the list's size.
template <class S, class V, class Each>
void list_of(S& s, std::int32_t count, V& items, Each&& each) {
  if constexpr (S::kReading) {
    items.clear();
    items.reserve(list_reserve(count));
    for (std::int32_t i = 0; i < count && !s.failed(); ++i) {
      items.emplace_back();
      each(items.back());
    }
  } else {
    for (std::int32_t i = 0; i < count; ++i) each(items[static_cast<std::size_t>(i)]);
  }
}

template <class S, class V, class Each>
void list_bl(S& s, V& items, Each&& each) {
  list_of(s, s.count_bl(items.size()), items, each);
}

template <class S, class V, class Each>
void list_bs(S& s, V& items, Each&& each) {
  list_of(s, s.count_bs(items.size()), items, each);
}

// A BL-counted list of which at most `cap` entries are kept (the others are
// counted in `dropped`); the writer writes the list it holds. With
// `read_dropped` the reader reads the entries past the cap and leaves them
// out, so the fields after the list stay in place; without it they stay
// unread, for a list that ends its record.
template <class S, class V, class Dropped, class Each>
void bl_list_up_to(S& s, V& items, std::uint32_t cap, Dropped& dropped, bool read_dropped, Each&& each) {
  const std::int32_t count = s.count_bl(items.size());
  if constexpr (S::kReading) {
    const std::uint32_t n = count <= 0 ? 0u : static_cast<std::uint32_t>(count);
    const std::uint32_t keep = std::min(n, cap);
    items.clear();
    items.reserve(list_reserve(keep));
    for (std::uint32_t i = 0; i < keep && !s.failed(); ++i) {
      items.emplace_back();
      each(items.back());
    }
    if (read_dropped) {
      typename std::remove_cvref_t<V>::value_type scratch{};
      for (std::uint32_t i = keep; i < n && !s.failed(); ++i) each(scratch);
    }
    dropped = n - keep;
  } else {
    for (std::int32_t i = 0; i < count; ++i) each(items[static_cast<std::size_t>(i)]);
  }
}

// A capped list with fields after it: the entries past the cap are read.
template <class S, class V, class Dropped, class Each>
void capped_list_bl(S& s, V& items, std::uint32_t cap, Dropped& dropped, Each&& each) {
  bl_list_up_to(s, items, cap, dropped, true, each);
}

// A capped list that ends its record: the entries past the cap stay unread,
// since no field follows them.
template <class S, class V, class Dropped, class Each>
void trailing_capped_list_bl(S& s, V& items, std::uint32_t cap, Dropped& dropped, Each&& each) {
  bl_list_up_to(s, items, cap, dropped, false, each);
}

// A fixed run of values of one field type.
template <class A, class Each>
void each_of(A& values, Each&& each) {
  for (auto& value : values) each(value);
}

// A 64-bit value as eight raw bytes, least significant first.
template <class S, class U>
void u64_bytes(S& s, U& value) {
  if constexpr (S::kReading) {
    std::uint64_t out = 0;
    for (int i = 0; i < 8; ++i) {
      std::uint8_t byte = 0;
      s.rc(byte);
      out |= std::uint64_t{byte} << (8 * i);
    }
    value = out;
  } else {
    for (int i = 0; i < 8; ++i) {
      const auto byte = static_cast<std::uint8_t>(value >> (8 * i));
      s.rc(byte);
    }
  }
}

// A BL kept with an offset: the record holds `stored - offset`, the model
// the stored value plus the offset (wrapping like the 32-bit field does).
template <class S, class I>
void bl_offset(S& s, I& value, std::int32_t offset) {
  if constexpr (S::kReading) {
    std::int32_t raw = 0;
    s.bl(raw);
    value = static_cast<std::int32_t>(static_cast<std::int64_t>(raw) + offset);
  } else {
    const auto raw = static_cast<std::int32_t>(static_cast<std::int64_t>(value) - offset);
    s.bl(raw);
  }
}

// A list count as it is written: the size, cut to what the count field holds.
inline std::int32_t written_count(std::size_t size, std::uint32_t limit) {
  return static_cast<std::int32_t>(std::min<std::uint64_t>(size, limit));
}

}  // namespace kestrand::record_fields
