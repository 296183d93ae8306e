// SPLINE, HELIX and CIRCLE readers.
#include <vector>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {
namespace {

// A point of a spline's control or fit list being read: the X group starts a
// new one, the Y and Z groups fill the one in progress.
struct PendingListPoint {
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> z;

  // Appends the point in progress when it has X and Y, then clears it.
  void flush(std::vector<Vector3>& list) {
    if (x && y) list.push_back({*x, *y, z.value_or(0.0)});
    *this = PendingListPoint{};
  }
};

// The spline groups of a SPLINE, and of a HELIX outside its helix part.
struct SplineListState {
  PendingListPoint control;
  PendingListPoint fit;
  PointAccumulator start_tangent;
  PointAccumulator end_tangent;
  PointAccumulator normal;

  void finish(Spline& spline) {
    control.flush(spline.control_points);
    fit.flush(spline.fit_points);
    store_point(start_tangent, spline.start_tangent);
    store_point(end_tangent, spline.end_tangent);
    store_point(normal, spline.normal);
  }
};

// Group 70 of a SPLINE or HELIX: the flags as read, the five shape flags, bit
// 512, the knot parameterization when exactly one of bits 32-256 is set, and
// the method bits (9 for a fit-point spline, 13 when also closed, plus 2 for
// bit 512).
void apply_spline_flags(Spline& spline, std::uint16_t value) {
  spline.set_dxf_flags(value);
  switch (value & 0x1E0u) {
    case 64: spline.knot_parameterization = 1; break;
    case 128: spline.knot_parameterization = 2; break;
    case 256: spline.knot_parameterization = 15; break;
    default: spline.knot_parameterization = 0; break;  // bit 32, none or several
  }
}

// The groups SPLINE reads, applied to `spline` and `state`; false for others.
bool apply_spline_group(const DxfPair& pair, Spline& spline, SplineListState& state) {
  switch (pair.code) {
    case 10:
      if (const auto x = pair_as_real(pair)) {
        state.control.flush(spline.control_points);
        state.control.x = *x;
      }
      return true;
    case 20:
      if (const auto y = pair_as_real(pair)) state.control.y = *y;
      return true;
    case 30:
      if (const auto z = pair_as_real(pair)) state.control.z = *z;
      return true;
    case 11:
      if (const auto x = pair_as_real(pair)) {
        state.fit.flush(spline.fit_points);
        state.fit.x = *x;
      }
      return true;
    case 21:
      if (const auto y = pair_as_real(pair)) state.fit.y = *y;
      return true;
    case 31:
      if (const auto z = pair_as_real(pair)) state.fit.z = *z;
      return true;
    case 12: case 22: case 32: state.start_tangent.accept(pair); return true;
    case 13: case 23: case 33: state.end_tangent.accept(pair); return true;
    case 40:
      if (const auto knot = pair_as_real(pair)) spline.knots.push_back(*knot);
      return true;
    case 41:
      if (const auto weight = pair_as_real(pair)) spline.weights.push_back(*weight);
      return true;
    case 42: take_real(pair, spline.knot_tolerance); return true;
    case 43: take_real(pair, spline.control_tolerance); return true;
    case 44: take_real(pair, spline.fit_tolerance); return true;
    case 70:
      if (const auto flags = pair_as_int16(pair)) apply_spline_flags(spline, static_cast<std::uint16_t>(*flags));
      return true;
    case 71:
      if (const auto degree = pair_as_int32(pair)) spline.degree = *degree;
      return true;
    case 210: case 220: case 230: state.normal.accept(pair); return true;
    default: return false;
  }
}

// Layer, colour and line weight, which the curve readers apply at once.
bool apply_curve_common_group(const DxfPair& pair, CadEntityCommon& common) {
  switch (pair.code) {
    case 8: common.layer = std::string_view(pair.text); return true;
    case 62:
      if (const auto color = color_of_pair(pair)) common.color = *color;
      return true;
    case 370:
      if (const auto weight = line_weight_of_pair(pair)) common.line_weight = *weight;
      return true;
    default: return false;
  }
}

}  // namespace

CadResult<Spline> read_spline(DxfPairStream& stream) {
  Spline spline = Spline::new_default();
  SplineListState state;
  KESTRAND_TRY(read_entity_pairs(stream, spline.common, [&](const DxfPair& pair) {
    return apply_curve_common_group(pair, spline.common) || apply_spline_group(pair, spline, state);
  }));
  state.finish(spline);
  return spline;
}

CadResult<Helix> read_helix(DxfPairStream& stream) {
  Helix helix = Helix::new_default();
  SplineListState state;
  PointAccumulator axis_base;
  PointAccumulator start;
  PointAccumulator axis_vector;
  bool helix_mode = false;
  KESTRAND_TRY(read_entity_pairs(stream, helix.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 100: helix_mode = pair.text == "AcDbHelix"; return false;
      case 13: case 23: case 33: case 43: case 44: case 70: case 71: case 210: case 220: case 230:
        return apply_spline_group(pair, helix.spline, state);
      case 280:
        if (const auto type = pair_as_int16(pair)) {
          helix.constraint = *type == 1 || *type == 2 ? static_cast<std::uint8_t>(*type) : 0;
        }
        return true;
      case 290:
        if (const auto flag = pair_as_int16(pair)) helix.handedness = *flag != 0;
        return true;
      default: break;
    }
    if (apply_curve_common_group(pair, helix.common)) return true;
    if (!helix_mode) {
      // 90 and 91 outside the helix part are no spline groups either.
      return apply_spline_group(pair, helix.spline, state);
    }
    switch (pair.code) {
      case 10: case 20: case 30: axis_base.accept(pair); return true;
      case 11: case 21: case 31: start.accept(pair); return true;
      case 12: case 22: case 32: axis_vector.accept(pair); return true;
      case 40: take_real(pair, helix.radius); return true;
      case 41: take_real(pair, helix.turns); return true;
      case 42: take_real(pair, helix.turn_height); return true;
      case 90:
        if (const auto value = pair_as_int32(pair)) helix.major_release = *value;
        return true;
      case 91:
        if (const auto value = pair_as_int32(pair)) helix.maintenance_release = *value;
        return true;
      default: return false;
    }
  }));
  state.finish(helix.spline);
  store_point(axis_base, helix.axis_base_point);
  store_point(start, helix.start_point);
  store_point(axis_vector, helix.axis_vector);
  return helix;
}

CadResult<Circle> read_circle(DxfPairStream& stream) {
  Circle circle;
  PointAccumulator center;
  PointAccumulator normal;
  KESTRAND_TRY(read_entity_pairs(stream, circle.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 10: case 20: case 30: center.accept(pair); return true;
      case 39: take_real(pair, circle.thickness); return true;
      case 40: take_real(pair, circle.radius); return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      default: return apply_curve_common_group(pair, circle.common);
    }
  }));
  store_point(center, circle.center);
  store_point(normal, circle.normal);
  return circle;
}

}  // namespace kestrand
