// Object-context data records: the scale-dependent placement an annotative
// text, block reference, dimension, leader or tolerance keeps per annotation
// scale. Their classes have no fixed type code; the layouts are read here
// into the typed context records.
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "io/dwg/object_decoders.h"

namespace kestrand {

namespace {

Vector3 read_point(MergedReader& r) {
  const auto p = r.read_3bd();
  return {p[0], p[1], p[2]};
}

Point2Value read_raw_point(MergedReader& r) {
  Point2Value p;
  p.x = r.read_raw_double();
  p.y = r.read_raw_double();
  return p;
}

MTextContext read_mtext(MergedReader& r) {
  MTextContext out;
  out.attachment = r.read_bit_long();
  out.insertion = read_point(r);
  out.direction = read_point(r);
  for (double& size : out.sizes) size = r.read_bit_double();
  out.column_type = r.read_bit_long();
  if (out.column_type == 0) return out;
  MTextContextColumns columns;
  columns.count = r.read_bit_long();
  columns.width = r.read_bit_double();
  columns.gutter = r.read_bit_double();
  columns.auto_height = r.read_bit();
  columns.flow_reversed = r.read_bit();
  if (out.column_type == 2 && !columns.auto_height && columns.count > 0) {
    const std::int32_t heights = r.checked_array_count(columns.count);
    columns.heights.reserve(static_cast<std::size_t>(std::max(heights, 0)));
    for (std::int32_t i = 0; i < heights; ++i) columns.heights.push_back(r.read_bit_double());
  }
  out.columns = std::move(columns);
  return out;
}

// Dimension context classes: their stored kind and whether they read two
// points.
struct DimensionContextClass {
  std::string_view name;
  std::uint8_t kind;
  bool two_points;
};

constexpr std::array<DimensionContextClass, 6> kDimensionContexts = {{
    {"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS", 0, false},
    {"ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS", 1, false},
    {"ACDB_DMDIMOBJECTCONTEXTDATA_CLASS", 2, true},
    {"ACDB_RADIMOBJECTCONTEXTDATA_CLASS", 3, false},
    {"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", 4, true},
    {"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS", 5, true},
}};

// The sub-kind of a class name with a layout read here; none for the others
// (multileader, hatch and MTEXT attribute contexts stay raw records).
std::optional<std::uint8_t> context_kind(std::string_view name) {
  if (name == "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS") return 0;
  if (name == "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS") return 1;
  if (name == "ACDB_TEXTOBJECTCONTEXTDATA_CLASS") return 2;
  if (name == "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS") return 3;
  for (const DimensionContextClass& d : kDimensionContexts) {
    if (name == d.name) return 4;
  }
  if (name == "ACDB_LEADEROBJECTCONTEXTDATA_CLASS") return 7;
  if (name == "ACDB_FCFOBJECTCONTEXTDATA_CLASS") return 8;
  return std::nullopt;
}

}  // namespace

std::optional<ObjectContextData> read_object_context_data(MergedReader& r, std::string_view name) {
  const auto kind = context_kind(name);
  if (!kind) return std::nullopt;
  ObjectContextData out;
  out.sub_kind = *kind;
  out.version = r.read_bit_short();
  out.default_flag = r.read_bit();
  switch (*kind) {
    case 0: break;
    case 1: {
      BlockRefContext block;
      block.rotation = r.read_bit_double();
      block.insertion = read_point(r);
      block.scale_factors = read_point(r);
      out.payload = block;
      break;
    }
    case 2: {
      TextContext text;
      text.horizontal_mode = r.read_bit_short();
      text.rotation = r.read_bit_double();
      text.insertion = read_raw_point(r);
      text.alignment = read_raw_point(r);
      out.payload = text;
      break;
    }
    case 3: out.payload = read_mtext(r); break;
    case 4: {
      const auto* d = std::find_if(kDimensionContexts.begin(), kDimensionContexts.end(),
                                   [&](const DimensionContextClass& e) { return e.name == name; });
      out.dimension_kind = d->kind;
      DimensionContext dimension;
      dimension.text_position = read_raw_point(r);
      // Read order 294, 140, 293, 298, 291, 70, 292, 71; kept in written order.
      dimension.flags[1] = r.read_bit();
      dimension.value_140 = r.read_bit_double();
      dimension.flags[0] = r.read_bit();
      for (std::size_t i = 2; i < 7; ++i) dimension.flags[i] = r.read_bit();
      dimension.value_280 = r.read_raw_char();
      for (std::size_t i = 7; i < 10; ++i) dimension.flags[i] = r.read_bit();
      dimension.first_point = read_point(r);
      if (d->two_points) dimension.second_point = read_point(r);
      out.scale = r.read_handle_reference();
      dimension.block = r.read_handle_reference();
      out.payload = dimension;
      return out;
    }
    case 7: {
      LeaderContext leader;
      const std::int32_t count = r.read_checked_count();
      leader.vertices.reserve(static_cast<std::size_t>(std::max(count, 0)));
      for (std::int32_t i = 0; i < count; ++i) leader.vertices.push_back(read_point(r));
      leader.point_11 = read_point(r);
      leader.flag_290 = r.read_bit();
      leader.point_12 = read_point(r);
      leader.point_13 = read_point(r);
      out.payload = std::move(leader);
      break;
    }
    default: {
      ToleranceContext tolerance;
      tolerance.insertion = read_point(r);
      tolerance.direction = read_point(r);
      out.payload = tolerance;
      break;
    }
  }
  out.scale = r.read_handle_reference();
  return out;
}

}  // namespace kestrand
