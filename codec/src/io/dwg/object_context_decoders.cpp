// Object-context data records: the scale-dependent placement an annotative
// text, block reference, dimension, leader or tolerance keeps per annotation
// scale. Their classes have no fixed type code; the layouts are read here,
// value by value, into group-coded items.
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "io/dwg/object_decoders.h"

namespace kestrand {

namespace {

struct ContextReader {
  MergedReader& r;
  ObjectContextData& out;

  void bd(std::int32_t code) { out.data.items.push_back({code, r.read_bit_double()}); }
  void rd(std::int32_t code) { out.data.items.push_back({code, r.read_raw_double()}); }
  void bit(std::int32_t code) { out.data.items.push_back({code, r.read_bit()}); }
  void bs(std::int32_t code) { out.data.items.push_back({code, r.read_bit_short()}); }
  void bl(std::int32_t code) { out.data.items.push_back({code, r.read_bit_long()}); }
  void point(std::int32_t code) {
    const auto p = r.read_3bd();
    out.data.items.push_back({code, Vector3{p[0], p[1], p[2]}});
  }
  void scale() { out.scale = r.read_handle_reference(); }

  void mtext() {
    const std::int32_t attachment = r.read_bit_long();
    out.data.items.push_back({70, attachment});
    point(10);
    point(11);
    for (std::int32_t code : {40, 41, 42, 43}) bd(code);
    const std::int32_t column_type = r.read_bit_long();
    out.data.items.push_back({71, column_type});
    if (column_type == 0) return;
    const std::int32_t count = r.read_bit_long();
    out.data.items.push_back({72, count});
    bd(44);
    bd(45);
    const bool auto_height = r.read_bit();
    out.data.items.push_back({73, auto_height});
    bit(74);
    if (column_type == 2 && !auto_height && count > 0) {
      const std::int32_t heights = r.checked_array_count(count);
      for (std::int32_t i = 0; i < heights; ++i) bd(46);
    }
  }
};

// Dimension context classes: their stored kind and whether they read two
// points.
struct DimensionContext {
  std::string_view name;
  std::uint8_t kind;
  bool two_points;
};

constexpr std::array<DimensionContext, 6> kDimensionContexts = {{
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
  for (const DimensionContext& d : kDimensionContexts) {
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
  ContextReader c{r, out};
  c.bs(70);
  c.bit(290);
  switch (*kind) {
    case 0: c.scale(); break;
    case 1:
      c.bd(50);
      c.point(10);
      c.point(41);
      c.scale();
      break;
    case 2:
      c.bs(70);
      c.bd(50);
      c.rd(10);
      c.rd(20);
      c.rd(11);
      c.rd(21);
      c.scale();
      break;
    case 3:
      c.mtext();
      c.scale();
      break;
    case 4: {
      const auto* d = std::find_if(kDimensionContexts.begin(), kDimensionContexts.end(),
                                   [&](const DimensionContext& e) { return e.name == name; });
      out.dimension_kind = d->kind;
      c.rd(10);
      c.rd(20);
      c.bit(294);
      c.bd(140);
      for (std::int32_t code : {293, 298, 291, 70, 292, 71}) c.bit(code);
      out.data.items.push_back({280, r.read_raw_char()});
      for (std::int32_t code : {295, 296, 297}) c.bit(code);
      c.point(11);
      if (d->two_points) c.point(12);
      c.scale();
      out.data.handles.push_back(r.read_handle_reference());
      break;
    }
    case 7: {
      const std::int32_t count = r.read_checked_count();
      out.data.items.push_back({70, count});
      for (std::int32_t i = 0; i < count; ++i) c.point(10);
      c.point(11);
      c.bit(290);
      c.point(12);
      c.point(13);
      c.scale();
      break;
    }
    default:
      c.point(10);
      c.point(11);
      c.scale();
      break;
  }
  return out;
}

}  // namespace kestrand
