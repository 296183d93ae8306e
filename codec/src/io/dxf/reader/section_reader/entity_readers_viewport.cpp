// VIEWPORT reader. The legacy viewport settings some files carry as "ACAD"
// extended data are kept as extended data here.
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {
namespace {

// A component of the snap base and the snap and grid spacings: the last pair
// of its code counts, and one that is no real sends it back to its default.
struct Component {
  // Empty both when no pair came and when the last one was unreadable; the reader fills in the
  // default at the end.
  std::optional<double> value;
  // Assigns even an empty result: a 14 pair of 2.5 followed by an unreadable 14 ends as the
  // default 10.0, not 2.5.
  void take(const DxfPair& pair) { value = pair_as_real(pair); }
};

// The flag bits of group 90, bits 0-21.
constexpr std::uint32_t kOffBit = 17;  // value 131072

}  // namespace

// Simple values go straight into the viewport as their pairs come. Points, snap and grid
// components and the status wait in locals, because they are spread over several pairs or depend
// on other codes, and are settled after the loop.
CadResult<Viewport> read_viewport_entity(DxfPairStream& stream) {
  // Starts from the defaults, so a field whose pair is absent keeps a usable value.
  Viewport viewport = Viewport::new_default();
  PointAccumulator center;
  PointAccumulator view_center;
  PointAccumulator view_direction;
  PointAccumulator view_target;
  PointAccumulator ucs_origin;
  PointAccumulator ucs_x_axis;
  PointAccumulator ucs_y_axis;
  Component snap_base[2];
  Component snap_spacing[2];
  Component grid_spacing[2];
  // Kept aside until the loop ends, since what is stored depends on the 69 and 90 pairs, which may
  // come after the 68.
  std::optional<std::int16_t> status;
  KESTRAND_TRY(read_entity_pairs(stream, viewport.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 8: viewport.common.layer = std::string_view(pair.text); return true;
      case 62:
        if (const auto color = color_of_pair(pair)) viewport.common.color = *color;
        return true;
      case 10: case 20: case 30: center.accept(pair); return true;
      case 12: case 22: view_center.accept(pair); return true;
      case 16: case 26: case 36: view_direction.accept(pair); return true;
      case 17: case 27: case 37: view_target.accept(pair); return true;
      case 110: case 120: case 130: ucs_origin.accept(pair); return true;
      case 111: case 121: case 131: ucs_x_axis.accept(pair); return true;
      case 112: case 122: case 132: ucs_y_axis.accept(pair); return true;
      case 13: snap_base[0].take(pair); return true;
      case 23: snap_base[1].take(pair); return true;
      case 14: snap_spacing[0].take(pair); return true;
      case 24: snap_spacing[1].take(pair); return true;
      case 15: grid_spacing[0].take(pair); return true;
      case 25: grid_spacing[1].take(pair); return true;
      case 40: take_real(pair, viewport.width); return true;
      case 41: take_real(pair, viewport.height); return true;
      case 42: take_real(pair, viewport.lens_length); return true;
      case 43: take_real(pair, viewport.front_clip); return true;
      case 44: take_real(pair, viewport.back_clip); return true;
      case 45: take_real(pair, viewport.view_height); return true;
      case 141: take_real(pair, viewport.brightness); return true;
      case 142: take_real(pair, viewport.contrast); return true;
      case 146: take_real(pair, viewport.elevation); return true;
      case 50: take_degrees(pair, viewport.snap_angle); return true;
      case 51: take_degrees(pair, viewport.twist_angle); return true;
      case 61:
        if (const auto v = pair_as_int16(pair)) viewport.grid_major = *v;
        return true;
      case 69:
        if (const auto v = pair_as_int16(pair)) viewport.viewport_id = *v;
        return true;
      case 72:
        if (const auto v = pair_as_int16(pair)) viewport.circle_zoom = *v;
        return true;
      case 170:
        if (const auto v = pair_as_int16(pair)) viewport.shade_plot_mode = *v;
        return true;
      case 282:
        if (const auto v = pair_as_int16(pair)) viewport.default_lighting_type = *v;
        return true;
      case 71:
        if (const auto v = pair_as_int16(pair)) viewport.ucs_per_viewport = *v != 0;
        return true;
      case 281:
        // Render modes outside 0 to 6 become 0; the check precedes the cast to 8 bits, so 258
        // cannot turn into 2.
        if (const auto v = pair_as_int16(pair)) viewport.render_mode = *v >= 0 && *v <= 6 ? static_cast<std::uint8_t>(*v) : 0;
        return true;
      case 292:
        if (const auto v = pair.value.as_bool()) viewport.default_lighting = *v;
        return true;
      case 68:
        status = pair_as_int16(pair);
        // An unreadable 68 empties the status and so also resets this to false.
        viewport.off_screen = status && *status == -1;
        return true;
      case 90:
        if (const auto bits = pair_as_int32(pair)) {
          // The loop runs over the size of status_flags, so higher bits of the 32-bit value are
          // ignored.
          for (std::uint32_t bit = 0; bit < viewport.status_flags.size(); ++bit) {
            // The value is made unsigned before the shift, so a negative number is read by its
            // plain bit pattern. For example, 131072 is 1 << 17 and sets flag 17 alone.
            viewport.status_flags[bit] = ((static_cast<std::uint32_t>(*bits) >> bit) & 1u) != 0;
          }
          viewport.is_on = viewport.status_flags[15];
        }
        return true;
      case 331:
        // One handle per pair, appended in file order with repeats kept; text that gives no handle
        // is skipped.
        if (const auto handle = untrimmed_handle(pair.text)) viewport.frozen_layers.push_back(*handle);
        return true;
      case 340: viewport.clip_boundary = parse_hex_u64(pair.text); return true;
      default: return false;
    }
  }));
  store_point(center, viewport.center);
  // The view center is a 2D point with only the codes 12 and 22, so its Z is fixed at 0. Without a
  // finished point the default center stays.
  if (const auto point = view_center.finish()) viewport.view_center = {point->x, point->y, 0.0};
  store_point(view_direction, viewport.view_direction);
  store_point(view_target, viewport.view_target);
  store_point(ucs_origin, viewport.ucs_origin);
  store_point(ucs_x_axis, viewport.ucs_x_axis);
  store_point(ucs_y_axis, viewport.ucs_y_axis);
  // These three assignments replace the values from new_default even when no pair came, so the
  // defaults that count are the ones written here.
  viewport.snap_base = {snap_base[0].value.value_or(0.0), snap_base[1].value.value_or(0.0), 0.0};
  // X and Y fall back separately: a lone 14 pair of 2.5 gives (2.5, 10.0, 0.0).
  viewport.snap_spacing = {snap_spacing[0].value.value_or(10.0), snap_spacing[1].value.value_or(10.0), 0.0};
  viewport.grid_spacing = {grid_spacing[0].value.value_or(10.0), grid_spacing[1].value.value_or(10.0), 0.0};
  if (status && !viewport.status_flags[kOffBit]) viewport.is_on = *status != 0;
  // A status equal to the viewport id is not stored: status 2 with id 2 leaves it empty, while
  // status -1 with id 3 is kept. The comparison has to wait for the final id.
  viewport.status = status && *status != viewport.viewport_id ? status : std::nullopt;
  return viewport;
}

}  // namespace kestrand
