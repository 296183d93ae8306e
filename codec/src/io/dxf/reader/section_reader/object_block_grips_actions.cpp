// Grip and action bodies of dynamic blocks.
#include <algorithm>
#include <limits>
#include <string>

#include "io/dxf/reader/section_reader/group_values.h"
#include "io/dxf/reader/section_reader/object_block_bodies.h"
#include "io/dxf/reader/section_reader/object_block_elements.h"
#include "io/r12_values.h"
#include "vorn/base/numbers.h"

namespace kestrand {
namespace {

template <typename Grip>
Grip plain_grip(const PairsBySubclass& pairs) {
  Grip grip;
  static_cast<BlockGrip&>(grip) = read_block_grip(pairs);
  return grip;
}

template <typename Grip>
Grip oriented_grip(const PairsBySubclass& pairs, std::string_view marker) {
  Grip grip;
  grip.grip = read_block_grip(pairs);
  grip.grip_vector = pairs.vector_140(marker);
  return grip;
}

std::uint8_t low_byte(std::int32_t value) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value)); }

std::vector<Point2Value> frame_points(const PairsBySubclass& pairs, std::string_view marker) {
  const std::vector<std::string_view> xs = pairs.values(marker, 1011);
  const std::vector<std::string_view> ys = pairs.values(marker, 1021);
  std::vector<Point2Value> out(std::min(xs.size(), ys.size()));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = Point2Value{collected_double(xs[i]), collected_double(ys[i])};
  return out;
}

// Members of the flat list from the shared cursor on: none when the count
// runs past the end; the cursor moves on by the count either way.
std::vector<std::int32_t> take_members(const std::vector<std::int32_t>& flat, std::uint64_t& cursor,
                                       std::uint64_t count) {
  const std::uint64_t end = vorn::saturating_add(cursor, count);
  std::vector<std::int32_t> out;
  if (end <= flat.size()) {
    out.assign(flat.begin() + static_cast<std::ptrdiff_t>(cursor), flat.begin() + static_cast<std::ptrdiff_t>(end));
  }
  cursor = end;
  return out;
}

// One entry per key; counts by index (0 past the end of the count list).
std::vector<StretchFrameEntry> entries_by_key(const std::vector<std::string_view>& keys,
                                              const std::vector<std::string_view>& counts, bool by_handle,
                                              const std::vector<std::int32_t>& flat, std::uint64_t& cursor) {
  std::vector<StretchFrameEntry> out(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::uint64_t count = i < counts.size() ? collected_unsigned(counts[i]) : 0;
    out[i].indices = take_members(flat, cursor, count);
    if (by_handle) out[i].handle = parse_hex_u64(keys[i]);
    else out[i].id = collected_int32(keys[i]).value_or(0);
  }
  return out;
}

// One entry per index of the shorter of keys and counts.
std::vector<StretchFrameEntry> entries_paired(const std::vector<std::string_view>& keys,
                                              const std::vector<std::string_view>& counts, bool by_handle,
                                              const std::vector<std::int32_t>& flat, std::uint64_t& cursor) {
  std::vector<std::string_view> shorter(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(
                                                                          std::min(keys.size(), counts.size())));
  return entries_by_key(shorter, counts, by_handle, flat, cursor);
}

std::int32_t saturating_product(std::int32_t a, std::int32_t b) {
  const std::int64_t product = std::int64_t{a} * std::int64_t{b};
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(product, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

LookupAction read_lookup_action(const PairsBySubclass& pairs) {
  constexpr std::string_view kMarker = "AcDbBlockLookupAction";
  LookupAction out;
  out.row_count = pairs.last_int32(kMarker, 92);
  out.column_count = pairs.last_int32(kMarker, 93);
  const std::int32_t cells = std::max(0, saturating_product(out.row_count, out.column_count));
  const auto list = [&](std::int32_t code) { return pairs.values(kMarker, code); };
  // One entry per column, but no more than the pairs the record holds under
  // its marker: every column with a value brings a pair of its own, so a sound
  // record keeps all its columns, while a hostile count alone cannot make
  // entries beyond the record's own size (a fixed cap still let each small
  // record claim megabytes).
  const std::vector<CollectedPair>* held = pairs.list(kMarker);
  const std::size_t columns =
      std::min(static_cast<std::size_t>(std::max(0, out.column_count)), held != nullptr ? held->size() : 0);
  out.columns.reserve(columns);
  fold_group_pairs({list(305), list(304), list(94), list(95), list(96), list(282), list(281)}, columns, out.columns);
  out.action = read_block_action(pairs);
  const std::vector<std::string_view> texts = pairs.values(kMarker, 302);
  const std::size_t taken = std::min(static_cast<std::size_t>(cells), texts.size());
  out.cells.assign(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(taken));
  out.flag280 = last_flag(pairs, kMarker, 280);
  return out;
}

StretchAction read_stretch_action(const PairsBySubclass& pairs) {
  constexpr std::string_view kMarker = "AcDbBlockStretchAction";
  StretchAction out;
  out.connections = read_numbered_connections<2>(pairs, kMarker, 92, 301);
  out.points = frame_points(pairs, kMarker);
  const std::vector<std::int32_t> flat = collect_int32_values(pairs.values(kMarker, 94));
  std::uint64_t cursor = 0;
  out.handle_entries = entries_by_key(pairs.values(kMarker, 331), pairs.values(kMarker, 74), true, flat, cursor);
  out.id_entries = entries_by_key(pairs.values(kMarker, 95), pairs.values(kMarker, 76), false, flat, cursor);
  out.action = read_block_action(pairs);
  out.value140 = pairs.last_double(kMarker, 140);
  out.value141 = pairs.last_double(kMarker, 141);
  out.byte280 = low_byte(pairs.last_int32(kMarker, 280));
  return out;
}

CadResult<PolarStretchAction> read_polar_stretch_action(const PairsBySubclass& pairs) {
  constexpr std::string_view kMarker = "AcDbBlockPolarStretchAction";
  if (pairs.last_int32(kMarker, 77) != 0) return CadError::not_implemented("DXF polar stretch extension data");
  PolarStretchAction out;
  out.connections = read_numbered_connections<6>(pairs, kMarker, 92, 301);
  out.points = frame_points(pairs, kMarker);
  const std::vector<std::int32_t> flat = collect_int32_values(pairs.values(kMarker, 76));
  std::uint64_t cursor = 0;
  out.handle_entries = entries_paired(pairs.values(kMarker, 332), pairs.values(kMarker, 75), true, flat, cursor);
  out.id_entries = entries_paired(pairs.values(kMarker, 98), pairs.values(kMarker, 79), false, flat, cursor);
  out.action = read_block_action(pairs);
  out.handles = collect_handle_values(pairs.values(kMarker, 331));
  out.value141 = pairs.last_double(kMarker, 141);
  out.value140 = pairs.last_double(kMarker, 140);
  return out;
}

ActionWithBasePoint read_base_point_action(const PairsBySubclass& pairs) {
  constexpr std::string_view kMarker = "AcDbBlockActionWithBasePt";
  ActionWithBasePoint out;
  out.action = read_block_action(pairs);
  out.offset1011 = pairs.point3(kMarker, 1011);
  out.connections = read_numbered_connections<2>(pairs, kMarker, 92, 301);
  out.flag280 = last_flag(pairs, kMarker, 280);
  out.base_point = pairs.point3(kMarker, 1012);
  return out;
}

}  // namespace

std::optional<DynamicBlockBody> read_block_grip_body(const PairsBySubclass& pairs, std::string_view type_name) {
  if (type_name == "BLOCKALIGNMENTGRIP") return oriented_grip<AlignmentGrip>(pairs, "AcDbBlockAlignmentGrip");
  if (type_name == "BLOCKLINEARGRIP") return oriented_grip<LinearGrip>(pairs, "AcDbBlockLinearGrip");
  if (type_name == "BLOCKFLIPGRIP") {
    FlipGrip grip;
    grip.grip = read_block_grip(pairs);
    grip.flip_word = pairs.last_int32("AcDbBlockFlipGrip", 93);
    grip.grip_vector = pairs.vector_140("AcDbBlockFlipGrip");
    return grip;
  }
  if (type_name == "BLOCKLOOKUPGRIP") return plain_grip<LookupGrip>(pairs);
  if (type_name == "BLOCKPOLARGRIP") return plain_grip<PolarGrip>(pairs);
  if (type_name == "BLOCKROTATIONGRIP") return plain_grip<RotationGrip>(pairs);
  if (type_name == "BLOCKVISIBILITYGRIP") return plain_grip<VisibilityGrip>(pairs);
  if (type_name == "BLOCKXYGRIP") return plain_grip<XYGrip>(pairs);
  if (type_name == "BLOCKPROPERTIESTABLEGRIP") return plain_grip<PropertiesTableGrip>(pairs);
  return std::nullopt;
}

CadResult<std::optional<DynamicBlockBody>> read_block_action_body(const PairsBySubclass& pairs,
                                                                  std::string_view type_name) {
  using Body = std::optional<DynamicBlockBody>;
  if (type_name == "BLOCKMOVEACTION") {
    constexpr std::string_view kMarker = "AcDbBlockMoveAction";
    MoveAction out;
    out.action = read_block_action(pairs);
    out.connections = read_numbered_connections<2>(pairs, kMarker, 92, 301);
    out.value140 = pairs.last_double(kMarker, 140);
    out.value141 = pairs.last_double(kMarker, 141);
    out.byte280 = low_byte(pairs.last_int32(kMarker, 280));
    return Body(std::move(out));
  }
  if (type_name == "BLOCKFLIPACTION") {
    FlipAction out;
    out.action = read_block_action(pairs);
    out.connections = read_numbered_connections<4>(pairs, "AcDbBlockFlipAction", 92, 301);
    return Body(std::move(out));
  }
  if (type_name == "BLOCKROTATEACTION") {
    RotateAction out;
    out.action = read_base_point_action(pairs);
    out.extra_connections = read_numbered_connections<1>(pairs, "AcDbBlockRotationAction", 94, 303);
    return Body(std::move(out));
  }
  if (type_name == "BLOCKSCALEACTION") {
    ScaleAction out;
    out.action = read_base_point_action(pairs);
    out.extra_connections = read_numbered_connections<3>(pairs, "AcDbBlockScaleAction", 94, 303);
    return Body(std::move(out));
  }
  if (type_name == "BLOCKARRAYACTION") {
    constexpr std::string_view kMarker = "AcDbBlockArrayAction";
    ArrayAction out;
    out.action = read_block_action(pairs);
    out.connections = read_numbered_connections<4>(pairs, kMarker, 92, 301);
    out.value140 = pairs.last_double(kMarker, 140);
    out.value141 = pairs.last_double(kMarker, 141);
    return Body(std::move(out));
  }
  if (type_name == "BLOCKLOOKUPACTION") return Body(read_lookup_action(pairs));
  if (type_name == "BLOCKSTRETCHACTION") return Body(read_stretch_action(pairs));
  if (type_name == "BLOCKPOLARSTRETCHACTION") return Body(KESTRAND_TRY(read_polar_stretch_action(pairs)));
  return Body();
}

}  // namespace kestrand
