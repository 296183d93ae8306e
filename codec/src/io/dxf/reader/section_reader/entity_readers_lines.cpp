// ARC, LINE (and 3DLINE) and RAY readers.
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {

// Reads ARC, LINE and RAY entities, gathering each point from its separate coordinate pairs and
// setting it once the pair loop has ended. Arcs and lines write layer, colour and line weight
// straight into the entity as they come. A ray is made only after the loop, from its finished
// points, so its common data is collected apart and moved in afterwards. In all three an
// unreadable colour leaves the earlier one in place.
CadResult<Arc> read_arc_entity(DxfPairStream& stream) {
  Arc arc;
  PointAccumulator center;
  PointAccumulator normal;
  KESTRAND_TRY(read_entity_pairs(stream, arc.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 8: arc.common.layer = std::string_view(pair.text); return true;
      case 10: case 20: case 30: center.accept(pair); return true;
      case 39: take_real(pair, arc.thickness); return true;
      case 40: take_real(pair, arc.radius); return true;
      // The two angles go through the degree conversion, unlike the radius and thickness, which
      // are stored as read.
      case 50: take_degrees(pair, arc.start_angle); return true;
      case 51: take_degrees(pair, arc.end_angle); return true;
      case 62:
        if (const auto color = color_of_pair(pair)) arc.common.color = *color;
        return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      case 370:
        if (const auto weight = line_weight_of_pair(pair)) arc.common.line_weight = *weight;
        return true;
      default: return false;
    }
  }));
  store_point(center, arc.center);
  store_point(normal, arc.normal);
  return arc;
}

// The last digit of a code tells the points apart: 10, 20, 30 feed the start and 11, 21, 31 the
// end. The two accumulators are separate, so the groups may come interleaved.
CadResult<Line> read_line_entity(DxfPairStream& stream) {
  Line line;
  PointAccumulator start;
  PointAccumulator end;
  PointAccumulator normal;
  KESTRAND_TRY(read_entity_pairs(stream, line.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 8: line.common.layer = std::string_view(pair.text); return true;
      case 10: case 20: case 30: start.accept(pair); return true;
      case 11: case 21: case 31: end.accept(pair); return true;
      case 39: take_real(pair, line.thickness); return true;
      case 62:
        if (const auto color = color_of_pair(pair)) line.common.color = *color;
        return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      case 370:
        if (const auto weight = line_weight_of_pair(pair)) line.common.line_weight = *weight;
        return true;
      default: return false;
    }
  }));
  store_point(start, line.start);
  store_point(end, line.end);
  store_point(normal, line.normal);
  return line;
}

// Line weight and normal have no case of their own here, so 370 and 210 are declined by the
// handler.
CadResult<Ray> read_ray_entity(DxfPairStream& stream) {
  CadEntityCommon common;
  PointAccumulator base;
  PointAccumulator direction;
  std::optional<std::string> layer;
  CadColor color = CadColor::by_layer();
  KESTRAND_TRY(read_entity_pairs(stream, common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 8: layer = pair.text; return true;
      case 10: case 20: case 30: base.accept(pair); return true;
      case 11: case 21: case 31: direction.accept(pair); return true;
      case 62:
        if (const auto c = color_of_pair(pair)) color = *c;
        return true;
      default: return false;
    }
  }));
  // A missing base becomes Vector3{}, and a missing direction the X axis, so the ray still points
  // somewhere.
  Ray ray = Ray::make(base.finish().value_or(Vector3{}), direction.finish().value_or(Vector3{1.0, 0.0, 0.0}));
  // Replaces the whole common data, so it must come before the layer and colour are set; after
  // them it would wipe both.
  ray.common = std::move(common);
  // Only a missing group 8 gives "0"; this also overrides a layer the pair loop may have left in
  // the common data.
  ray.common.layer = layer ? std::string_view(*layer) : std::string_view("0");
  merge_held_color(ray.common, color);
  return ray;
}

}  // namespace kestrand
