// The field stream that writes the associative records' field descriptions:
// the shared writing stream plus the list, count and typed-value steps these
// records use. A list's count is its length (cut to what a BL holds),
// whatever count the record keeps.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "io/dwg/assoc_record_fields.h"
#include "io/dwg/dwg_stream_writers/object_writer/field_writer.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "objects/cad_object.h"

namespace kestrand {

// A group code and its value; a value its stored code would not select is
// written under the default code of its kind, so that it reads back as the
// same kind.
void write_assoc_typed_value(DwgObjectWriter& writer, const AssocTypedValue& value);

// The record of an associative-framework object, when its body has a writer.
bool assoc_object_is_writable(const DwgObjectWriter& writer, const AssociativeObject& object);
void write_assoc_object(DwgObjectWriter& writer, const AssociativeObject& object);
// The body of a 2D constraint group and one node's class-specific data.
void write_constraint_group_body(DwgObjectWriter& writer, const ConstraintGroup& group);
void write_assoc_constraint_node(DwgObjectWriter& writer, const ConstraintNode& node);

class AssocFieldWriter : public record_fields::FieldWriter {
 public:
  explicit AssocFieldWriter(DwgObjectWriter& writer) : FieldWriter(writer), w_(writer) {}

  void optional_text(const std::optional<std::string>& v) {
    b(v.has_value());
    if (v) t(*v);
  }
  void typed_value(const AssocTypedValue& v) { write_assoc_typed_value(w_, v); }
  void dependency_part_present(bool /*present*/) {}
  void implied(bool /*v*/, bool /*value*/) {}

  template <class L>
  static std::int32_t length(const L& values) {
    return static_cast<std::int32_t>(
        std::min<std::size_t>(values.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
  }
  template <class L>
  std::int32_t count(const L& values) {
    const std::int32_t n = length(values);
    bl(n);
    return n;
  }
  template <class L>
  void stored_count(const std::int32_t& /*stored*/, const L& values) {
    count(values);
  }
  // Every item goes out, up to the count written for the list.
  template <class L, class F>
  void items(const L& values, std::int32_t /*n*/, F each) {
    const std::int32_t n = length(values);
    for (std::int32_t i = 0; i < n; ++i) each(values[static_cast<std::size_t>(i)]);
  }
  template <class L, class F>
  void healthy_items(const L& values, std::int32_t n, F each) {
    items(values, n, each);
  }
  template <class L, class F>
  void items_while_bits(const L& values, std::int32_t n, F each) {
    items(values, n, each);
  }
  template <class L, class F>
  void list_if_bits(const L& values, F each) {
    items(values, count(values), each);
  }
  void bit_long_run(const std::vector<std::int32_t>& values) {
    for (std::int32_t value : values) bl(value);
  }
  void reals(const std::array<double, 16>& v) {
    for (double value : v) bd(value);
  }
  void optional_reals(const std::optional<std::array<double, 16>>& v) { reals(v.value_or(std::array<double, 16>{})); }

 private:
  DwgObjectWriter& w_;
};

}  // namespace kestrand
