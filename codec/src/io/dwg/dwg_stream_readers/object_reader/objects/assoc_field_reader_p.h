// The field stream that reads the associative records' field descriptions:
// the shared reading stream plus the list, count and typed-value steps these
// records use. Counts pass the array-count check.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/dwg/assoc_record_fields.h"
#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/field_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand::assoc_reading {

AssocTypedValue read_assoc_typed_value(MergedReader& r);

class AssocFieldReader : public record_fields::FieldReader {
 public:
  AssocFieldReader(MergedReader& r, DwgVersion version) : FieldReader(r), r_(r), version_(version) {}

  // The release the records' own conditions test (not always the stream's).
  DwgVersion version() const { return version_; }

  void optional_text(std::optional<std::string>& v) {
    if (object_reading::read_flag(r_)) v = r_.read_text();
  }
  void typed_value(AssocTypedValue& v) { v = read_assoc_typed_value(r_); }
  void dependency_part_present(bool& v) { v = true; }
  void implied(bool& v, bool value) { v = value; }

  template <class L>
  std::int32_t count(L& /*values*/) {
    return r_.read_checked_count();
  }
  // A count the record keeps as a field of its own.
  template <class L>
  void stored_count(std::int32_t& v, L& /*values*/) {
    v = r_.read_checked_count();
  }
  // Items of these lists may lie in any stream (handles, texts, BLs): a fixed
  // modest reservation, and no item is made once a stream has run out.
  template <class L, class F>
  void items(L& values, std::int32_t n, F each) {
    values.reserve(object_reading::list_reserve(n));
    for (std::int32_t i = 0; i < n && !r_.any_failed(); ++i) each(values.emplace_back());
  }
  // Every item of these lists starts with a BS or BL code (two main bits):
  // storage is reserved for no more items than the main data can hold.
  template <class L, class F>
  void healthy_items(L& values, std::int32_t n, F each) {
    values.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(n, 0)), r_.main_bits_remaining() / 2)));
    for (std::int32_t i = 0; i < n && !r_.any_failed(); ++i) each(values.emplace_back());
  }
  template <class L, class F>
  void items_while_bits(L& values, std::int32_t n, F each) {
    values.reserve(object_reading::main_room(r_, n, 2));
    for (std::int32_t i = 0; i < n && !r_.any_failed() && r_.main_bits_remaining() > 0; ++i) {
      each(values.emplace_back());
    }
  }
  template <class L, class F>
  void list_if_bits(L& values, F each) {
    if (r_.main_bits_remaining() < 2) return;
    items(values, r_.read_checked_count(), each);
  }
  // BL values to the end of the main data, while every stream is healthy. The
  // reads are tried ones bounded by the main data's end: a value cut off there
  // gives 0 and the run records no overrun of its own.
  void bit_long_run(std::vector<std::int32_t>& values) {
    BitReader& main = r_.main();
    while (!r_.any_failed() && r_.main_bits_remaining() >= 2) {
      const std::int64_t limit = main.end_limit();
      main.set_end_limit(main.bit_position() + static_cast<std::int64_t>(r_.main_bits_remaining()));
      const std::optional<std::int32_t> value = main.try_read_bit_long();
      main.set_end_limit(limit);
      if (!value) break;
      values.push_back(*value);
    }
  }
  void reals(std::array<double, 16>& v) {
    for (double& value : v) value = r_.read_bit_double();
  }
  void optional_reals(std::optional<std::array<double, 16>>& v) { reals(v.emplace()); }

 private:
  MergedReader& r_;
  DwgVersion version_;
};

}  // namespace kestrand::assoc_reading
