// Curve records: SPLINE, HELIX, RAY, XLINE and SHAPE.
#include "io/dwg/entity_decoders_p.h"

namespace kestrand::entity_decoding {

namespace {

// Shared by the SPLINE and HELIX cases. The knots, control points, weights and fit points are
// moved out of the record, so the caller must not read those lists from it afterwards; the plain
// values are copied and stay usable.
Spline make_spline(SplineRecord& r) {
  Spline spline = Spline::new_default();
  spline.knots = std::move(r.knots);
  spline.control_points = std::move(r.control_points);
  spline.weights = std::move(r.weights);
  spline.fit_points = std::move(r.fit_points);
  spline.knot_tolerance = r.knot_tolerance;
  spline.control_tolerance = r.control_tolerance;
  spline.fit_tolerance = r.fit_tolerance;
  spline.start_tangent = r.start_tangent;
  spline.end_tangent = r.end_tangent;
  spline.degree = r.degree;
  spline.knot_parameterization = static_cast<std::uint32_t>(r.knot_parameter);
  // Only scenario 2 sets method flag 1; every other scenario gives 0.
  spline.method_flags = r.scenario == 2 ? 1u : 0u;
  spline.closed = r.closed;
  spline.rational = r.rational;
  // From AC1027 the periodic state sits in the spline flags (value 2).
  spline.periodic = r.periodic || (r.spline_flags & 0x2) != 0;
  return spline;
}

}  // namespace

// Gives code outside this file the same conversion. The parameter is a non-const reference because
// its lists are emptied into the result.
Spline spline_from_record(SplineRecord& record) { return make_spline(record); }

// Returns false only for a dispatch code with no case here, and then neither the record nor the
// common data has been touched. After true, the common data has been moved into the stored entity.
bool decode_curve_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                         CadEntityCommon& common, DecodedChunk& chunk) {
  const DwgVersionClass vc = context.reader->version_class();
  const DwgVersion version = context.reader->version();
  switch (item.dispatch_code) {
    case 33: {
      Shape shape = Shape::new_default();
      DwgObjectReader::read_shape(shape, record);
      shape.common = std::move(common);
      // The shape number is a signed 16-bit value in the record.
      shape.shape_number = static_cast<std::int16_t>(static_cast<std::uint16_t>(shape.shape_number));
      if (!shape.style_handle) shape.style_handle = 0;
      push_decoded_entity(chunk, std::move(shape));
      return true;
    }
    case 36: {
      SplineRecord r;
      DwgObjectReader::read_spline(r, record, vc, version);
      Spline spline = make_spline(r);
      spline.common = std::move(common);
      push_decoded_entity(chunk, std::move(spline));
      return true;
    }
    case 40:
    case 41: {
      const Vector3 base = entity_fields::vec(record.read_3bd());
      const Vector3 direction = entity_fields::vec(record.read_3bd());
      // Both kinds have the same body, a base point and then a direction, so only the dispatch
      // code tells them apart: 40 stores a ray, 41 an xline.
      if (item.dispatch_code == 40) {
        Ray ray = Ray::make(base, direction);
        ray.common = std::move(common);
        push_decoded_entity(chunk, std::move(ray));
      } else {
        XLine xline = XLine::make(base, direction);
        xline.common = std::move(common);
        push_decoded_entity(chunk, std::move(xline));
      }
      return true;
    }
    case -15: {
      SplineRecord r;
      // A helix record opens with a complete spline body. It has to be read first, because the
      // helix's own values start where that body ends, and the reads below must keep their order.
      DwgObjectReader::read_spline(r, record, vc, version);
      Helix helix = Helix::new_default();
      helix.common = std::move(common);
      helix.spline = make_spline(r);
      helix.major_release = record.read_bit_long();
      helix.maintenance_release = record.read_bit_long();
      helix.axis_base_point = entity_fields::vec(record.read_3bd());
      helix.start_point = entity_fields::vec(record.read_3bd());
      helix.axis_vector = entity_fields::vec(record.read_3bd());
      helix.radius = record.read_bit_double();
      helix.turns = record.read_bit_double();
      helix.turn_height = record.read_bit_double();
      helix.handedness = record.read_bit();
      const std::uint8_t constraint = record.read_raw_char();
      // Only 1 and 2 are kept; any other byte becomes 0, so a stored 3 ends as 0.
      helix.constraint = (constraint == 1 || constraint == 2) ? constraint : 0;
      push_decoded_entity(chunk, std::move(helix));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace kestrand::entity_decoding
