// IMAGE, WIPEOUT and underlay readers. IMAGE and WIPEOUT share their groups;
// they differ in group 90, in how 281-283 are narrowed and in how the 340 and
// 360 handles are read.
#include <algorithm>
#include <type_traits>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {
namespace {

// Turns the group pairs of one IMAGE, WIPEOUT or underlay entity into a filled record.
// read_entity_pairs feeds each pair to a lambda that switches on the group code and returns true
// when it took the pair; false leaves it to the loop. Simple values go straight into the record,
// while points are gathered in accumulators, because their components arrive as separate pairs,
// and are stored once the loop has ended. IMAGE and WIPEOUT run through one template that picks
// their differences at compile time; underlays have a switch of their own.
template <class Record>
CadResult<Record> read_image_like(DxfPairStream& stream, Record record) {
  constexpr bool kWipeout = std::is_same_v<Record, Wipeout>;
  PointAccumulator insertion;
  PointAccumulator u_vector;
  PointAccumulator v_vector;
  // IMAGE takes a handle text as it stands (0 included); WIPEOUT trims it and
  // keeps only a value that is not 0.
  auto handle_of = [](const DxfPair& pair) -> std::optional<std::uint64_t> {
    // An empty optional makes the 340 and 360 cases leave the record's handle as it is, so a
    // WIPEOUT handle of 0 never overwrites one.
    if constexpr (kWipeout) {
      const std::uint64_t value = parse_hex_u64(pair.text);
      return value != 0 ? std::optional<std::uint64_t>(value) : std::nullopt;
    } else {
      return untrimmed_handle(pair.text);
    }
  };
  auto byte_of = [](std::int16_t value) -> std::uint8_t {
    // WIPEOUT limits the value to 0 through 100, so 150 becomes 100 and -5 becomes 0. IMAGE keeps
    // the low eight bits instead: 300 becomes 44 and -1 becomes 255.
    if constexpr (kWipeout) {
      return static_cast<std::uint8_t>(std::clamp<std::int16_t>(value, 0, 100));
    } else {
      return static_cast<std::uint8_t>(value & 0xFF);
    }
  };
  KESTRAND_TRY(read_entity_pairs(stream, record.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 8: record.common.layer = std::string_view(pair.text); return true;
      case 62:
        // A colour that cannot be read leaves the earlier one standing, yet the pair still counts
        // as taken. The other optional reads in this switch follow the same pattern.
        if (const auto color = color_of_pair(pair)) record.common.color = *color;
        return true;
      case 10: case 20: case 30: insertion.accept(pair); return true;
      case 11: case 21: case 31: u_vector.accept(pair); return true;
      case 12: case 22: case 32: v_vector.accept(pair); return true;
      case 13: take_real(pair, record.width); return true;
      case 23: take_real(pair, record.height); return true;
      // The vertex count itself is not used. The pair marks the start of a new boundary, so
      // vertices read before it are dropped.
      case 91: record.clip_boundary.clear(); return true;
      case 14:
        // Each 14 opens a vertex with y at 0, and the 24 after it fills in the y. The pairs 14=3,
        // 24=4 give the vertex (3, 4).
        if (const auto x = pair_as_real(pair)) record.clip_boundary.push_back({*x, 0.0});
        return true;
      case 24:
        // A 24 with no vertex before it is ignored; the emptiness test has to come before back(),
        // which is undefined on an empty vector.
        if (const auto y = pair_as_real(pair); y && !record.clip_boundary.empty()) record.clip_boundary.back().y = *y;
        return true;
      case 70:
        // Only the low four bits are kept, so 23 is stored as 7.
        if (const auto flags = pair_as_int16(pair)) record.display_flags = static_cast<std::uint16_t>(*flags & 15);
        return true;
      case 71:
        // Type 2 needs both the number 2 and a pair value held as an integer. Any other readable
        // value gives 1.
        if (const auto type = pair_as_int16(pair)) record.clip_boundary_type = *type == 2 && pair.value.is_int() ? 2 : 1;
        return true;
      case 90:
        if constexpr (kWipeout) {
          if (const auto version = pair_as_int32(pair)) record.class_version = *version;
          return true;
        }
        // For IMAGE the 90 is not taken here and goes back to the loop.
        return false;
      case 280:
        if (const auto flag = pair_as_int16(pair)) record.clipping = *flag != 0;
        return true;
      case 281: case 282: case 283:
        if (const auto value = pair_as_int16(pair)) {
          // One reference picks the target field, so the three codes share the narrowing rule of
          // byte_of.
          std::uint8_t& field = pair.code == 281 ? record.brightness : pair.code == 282 ? record.contrast : record.fade;
          field = byte_of(*value);
        }
        return true;
      case 290:
        if (const auto mode = pair.value.as_bool()) record.clip_mode = *mode;
        return true;
      case 340:
        if (const auto handle = handle_of(pair)) record.image_def_handle = *handle;
        return true;
      case 360:
        if (const auto handle = handle_of(pair)) record.image_def_reactor_handle = *handle;
        return true;
      default: return false;
    }
  }));
  store_point(insertion, record.insertion_point);
  store_point(u_vector, record.u_vector);
  store_point(v_vector, record.v_vector);
  return record;
}

}  // namespace

CadResult<RasterImage> read_image_entity(DxfPairStream& stream) {
  // Fields such as width and height keep what new_image set when the stream has no pair for them.
  return read_image_like(stream, new_image("", Vector3{}, 1.0, 1.0));
}

CadResult<Wipeout> read_wipeout_entity(DxfPairStream& stream) { return read_image_like(stream, Wipeout{}); }

CadResult<Underlay> read_underlay_entity(DxfPairStream& stream, std::string_view type_name) {
  // The comparison is exact and case-sensitive; a name other than these two gives kind 0. The kind
  // selects the defaults and is then written to the record as well.
  const std::uint8_t kind = type_name == "DWFUNDERLAY" ? 1 : type_name == "DGNUNDERLAY" ? 2 : 0;
  Underlay underlay = Underlay::default_of_kind(kind);
  underlay.kind = kind;
  PointAccumulator insertion;
  PointAccumulator normal;
  KESTRAND_TRY(read_entity_pairs(stream, underlay.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 8: underlay.common.layer = std::string_view(pair.text); return true;
      case 62:
        if (const auto color = color_of_pair(pair)) underlay.common.color = *color;
        return true;
      case 370:
        if (const auto weight = line_weight_of_pair(pair)) underlay.common.line_weight = *weight;
        return true;
      case 10: case 20: case 30: insertion.accept(pair); return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      case 11:
        // Underlay vertices use 11 and 21 in the same open-then-fill way as 14 and 24 above, but
        // here no count pair clears the list.
        if (const auto x = pair_as_real(pair)) underlay.clip_boundary.push_back({*x, 0.0});
        return true;
      case 21:
        if (const auto y = pair_as_real(pair); y && !underlay.clip_boundary.empty()) underlay.clip_boundary.back().y = *y;
        return true;
      case 41: take_real(pair, underlay.scale_x); return true;
      case 42: take_real(pair, underlay.scale_y); return true;
      case 43: take_real(pair, underlay.scale_z); return true;
      // Rotation goes through take_degrees, unlike the scales, which are taken as plain reals.
      case 50: take_degrees(pair, underlay.rotation); return true;
      case 280:
        if (const auto flags = pair_as_int16(pair)) {
          // Five bits are kept, and bit 4 is also copied to a field of its own: 18 gives flags 18
          // with flags_bit4 true, while 3 gives flags 3 with it false. Code that changes one has
          // to keep the other in step.
          underlay.flags = static_cast<std::uint8_t>(*flags & 31);
          underlay.flags_bit4 = (*flags & 16) != 0;
        }
        return true;
      case 281:
        // Contrast and fade keep the low eight bits, as IMAGE does, with no clamping to 100.
        if (const auto value = pair_as_int16(pair)) underlay.contrast = static_cast<std::uint8_t>(*value & 0xFF);
        return true;
      case 282:
        if (const auto value = pair_as_int16(pair)) underlay.fade = static_cast<std::uint8_t>(*value & 0xFF);
        return true;
      case 340:
        if (const auto handle = untrimmed_handle(pair.text)) underlay.definition_handle = *handle;
        return true;
      default: return false;
    }
  }));
  store_point(insertion, underlay.insertion_point);
  store_point(normal, underlay.normal);
  return underlay;
}

}  // namespace kestrand
