// ELLIPSE and TOLERANCE readers.
#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {

// Scalars go straight into the entity, while each point waits in an accumulator because its x, y
// and z come as separate pairs, such as 10, 20 and 30.
CadResult<Ellipse> read_ellipse_entity(DxfPairStream& stream) {
  Ellipse ellipse;
  PointAccumulator center;
  PointAccumulator major_axis;
  PointAccumulator normal;
  KESTRAND_TRY(read_entity_pairs(stream, ellipse.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 8: ellipse.common.layer = std::string_view(pair.text); return true;
      case 10: case 20: case 30: center.accept(pair); return true;
      case 11: case 21: case 31: major_axis.accept(pair); return true;
      case 40: take_real(pair, ellipse.ratio); return true;
      case 41: take_real(pair, ellipse.start_parameter); return true;
      case 42: take_real(pair, ellipse.end_parameter); return true;
      case 62:
        // A colour that cannot be read leaves the current one in place, and the pair still counts
        // as taken.
        if (const auto color = color_of_pair(pair)) ellipse.common.color = *color;
        return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      case 370:
        if (const auto weight = line_weight_of_pair(pair)) ellipse.common.line_weight = *weight;
        return true;
      default: return false;
    }
  }));
  // Points are stored once the loop has ended, when all their coordinates have been seen in
  // whatever order they came.
  store_point(center, ellipse.center);
  store_point(major_axis, ellipse.major_axis);
  store_point(normal, ellipse.normal);
  return ellipse;
}

CadResult<Tolerance> read_tolerance_entity(DxfPairStream& stream) {
  // Starts from the type's own defaults, so a field such as the dimension style name has a value
  // even when its pair is missing.
  Tolerance tolerance = Tolerance::new_default();
  PointAccumulator insertion;
  PointAccumulator direction;
  PointAccumulator normal;
  // The three accumulators are independent, so pairs of the insertion point, direction and normal
  // may be mixed. An error while reading pairs leaves the function here, and no partly filled
  // tolerance is returned.
  KESTRAND_TRY(read_entity_pairs(stream, tolerance.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 1: tolerance.text = pair.text; return true;
      case 3: tolerance.dimension_style_name = pair.text; return true;
      case 8: tolerance.common.layer = std::string_view(pair.text); return true;
      case 10: case 20: case 30: insertion.accept(pair); return true;
      case 11: case 21: case 31: direction.accept(pair); return true;
      case 62:
        if (const auto color = color_of_pair(pair)) tolerance.common.color = *color;
        return true;
      case 210: case 220: case 230: normal.accept(pair); return true;
      default: return false;
    }
  }));
  store_point(insertion, tolerance.insertion_point);
  store_point(direction, tolerance.x_direction);
  store_point(normal, tolerance.normal);
  return tolerance;
}

}  // namespace kestrand
