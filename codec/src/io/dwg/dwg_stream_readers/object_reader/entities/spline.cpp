// The SPLINE body (also the curve of HELIX and of splines stored inside other
// records): control points with knots and weights, or fit points with tangents.
#include <algorithm>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;
using entity_fields::read_list;

void DwgObjectReader::read_spline(SplineRecord& out, MergedReader& reader, DwgVersionClass /*version_class*/,
                                  DwgVersion version) {
  out = SplineRecord{};
  const std::int32_t stored_scenario = reader.read_bit_long();
  if (version_at_least(version, DwgVersion::AC1027)) {
    // From AC1027 the flags decide: fit points unless the knots are custom.
    out.spline_flags = reader.read_bit_long();
    out.knot_parameter = reader.read_bit_long();
    out.scenario = ((out.spline_flags & 0x8) != 0 && out.knot_parameter != 15) ? 2 : 1;
  } else {
    out.scenario = stored_scenario;
  }
  out.degree = reader.read_bit_long();

  if (out.scenario == 2) {
    out.fit_tolerance = reader.read_bit_double();
    out.start_tangent = bd3(reader);
    out.end_tangent = bd3(reader);
    read_list(reader, out.fit_points, reader.read_checked_count(), 6, [&] { return bd3(reader); });
    out.closed = (out.spline_flags & 0x4) != 0;
    return;
  }
  // Any other scenario value is read as control points.
  out.rational = flag(reader);
  out.closed = flag(reader);
  out.periodic = flag(reader);
  out.knot_tolerance = reader.read_bit_double();
  out.control_tolerance = reader.read_bit_double();
  const std::int32_t knots = reader.read_checked_count();
  const std::int32_t points = reader.read_checked_count();
  const bool weighted = flag(reader);
  read_list(reader, out.knots, knots, 2, [&] { return reader.read_bit_double(); });
  // One weight per point: reserved once, bounded like the points themselves
  // (a weighted point takes at least 8 bits): a corrupt count reserves no more
  // than the record can hold.
  if (weighted && points > 0) {
    out.weights.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(points), reader.main_bits_remaining() / 8)));
  }
  read_list(reader, out.control_points, points, 6, [&] {
    const Vector3 point = bd3(reader);
    if (weighted) out.weights.push_back(reader.read_bit_double());
    return point;
  });
}

}  // namespace kestrand
