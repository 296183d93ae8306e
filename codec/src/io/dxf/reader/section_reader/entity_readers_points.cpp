// POINT, SHAPE, SOLID/TRACE and XLINE readers.
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {

// Reads four simple entities, each with one pass over its pairs and a finishing step after it.
// Coordinates arrive as separate groups, so they are gathered in accumulators and written to the
// entity when the pass is over. A pair that a switch refuses by returning false is left to the
// shared entity code, which fills the common data. The SOLID and XLINE readers also hold layer and
// color in local variables and apply them at the end, over whatever the shared code stored.
CadResult<Point> read_point_entity(DxfPairStream& stream) {
  Point point;
  PointAccumulator location;
  PointAccumulator normal;
  KESTRAND_TRY(read_entity_pairs(stream, point.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 8: point.common.layer = std::string_view(pair.text); return true;
      case 10: case 20: case 30: location.accept(pair); return true;
      case 39: take_real(pair, point.thickness); return true;
      // Group 50 is in degrees, as every DXF angle; the record holds radians, as
      // the DWG record and the transforms do, so a DWG-to-DXF-to-DWG trip keeps it.
      case 50: take_degrees(pair, point.x_axis_angle); return true;
      case 62:
        if (const auto color = color_of_pair(pair)) point.common.color = *color;
        return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      case 370:
        if (const auto weight = line_weight_of_pair(pair)) point.common.line_weight = *weight;
        return true;
      default: return false;
    }
  }));
  store_point(location, point.location);
  store_point(normal, point.normal);
  return point;
}

// Both angles, groups 50 and 51, are converted from degrees as in the POINT reader. Group 370 has
// no case here, so a line weight is left to the shared entity code.
CadResult<Shape> read_shape_entity(DxfPairStream& stream) {
  Shape shape;
  PointAccumulator insertion;
  PointAccumulator normal;
  KESTRAND_TRY(read_entity_pairs(stream, shape.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 2: shape.shape_name = pair.text; return true;
      case 8: shape.common.layer = std::string_view(pair.text); return true;
      case 10: case 20: case 30: insertion.accept(pair); return true;
      case 39: take_real(pair, shape.thickness); return true;
      case 40: take_real(pair, shape.size); return true;
      case 41: take_real(pair, shape.width_factor); return true;
      case 50: take_degrees(pair, shape.rotation); return true;
      case 51: take_degrees(pair, shape.oblique_angle); return true;
      case 62:
        if (const auto color = color_of_pair(pair)) shape.common.color = *color;
        return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      default: return false;
    }
  }));
  store_point(insertion, shape.insertion_point);
  store_point(normal, shape.normal);
  return shape;
}

CadResult<Solid> read_solid_entity(DxfPairStream& stream) {
  Solid solid;
  // The last digit of the code selects the corner: 10, 20 and 30 fill corners[0], and 13, 23 and
  // 33 fill corners[3].
  PointAccumulator corners[4];
  PointAccumulator normal;
  // Stays empty when group 8 is missing, which is how the end of the function knows to use layer
  // "0".
  std::optional<std::string> layer;
  // Color and weight start as by-layer, and an unreadable group 62 or 370 leaves them so.
  CadColor color = CadColor::by_layer();
  LineWeight weight = LineWeight::by_layer();
  KESTRAND_TRY(read_entity_pairs(stream, solid.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 8: layer = pair.text; return true;
      case 10: case 20: case 30: corners[0].accept(pair); return true;
      case 11: case 21: case 31: corners[1].accept(pair); return true;
      case 12: case 22: case 32: corners[2].accept(pair); return true;
      case 13: case 23: case 33: corners[3].accept(pair); return true;
      case 39: take_real(pair, solid.thickness); return true;
      case 62:
        if (const auto c = color_of_pair(pair)) color = *c;
        return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      case 370:
        if (const auto w = line_weight_of_pair(pair)) weight = *w;
        return true;
      default: return false;
    }
  }));
  store_point(corners[0], solid.corner1);
  store_point(corners[1], solid.corner2);
  store_point(corners[2], solid.corner3);
  // A three-sided solid repeats its third corner.
  solid.corner4 = corners[3].finish().value_or(solid.corner3);
  store_point(normal, solid.normal);
  // Layer and weight are written after the loop and so replace anything the shared code put into
  // common. The color goes through merge_held_color, which is given both the stored data and the
  // held color.
  solid.common.layer = layer ? std::string_view(*layer) : std::string_view("0");
  solid.common.line_weight = weight;
  merge_held_color(solid.common, color);
  return solid;
}

CadResult<XLine> read_xline_entity(DxfPairStream& stream) {
  // A separate common record is needed because the XLine itself is not made until its base and
  // direction are complete.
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
  // A missing base point becomes the origin and a missing direction the positive X axis.
  XLine xline = XLine::make(base.finish().value_or(Vector3{}), direction.finish().value_or(Vector3{1.0, 0.0, 0.0}));
  xline.common = std::move(common);
  // Must follow the move above, which replaces the whole common record and would overwrite a layer
  // or color set before it.
  xline.common.layer = layer ? std::string_view(*layer) : std::string_view("0");
  merge_held_color(xline.common, color);
  return xline;
}

}  // namespace kestrand
