// The HATCH and MPOLYGON body: gradient, plane, boundary paths, pattern lines,
// seeds and, for MPOLYGON, the fill colour, offset and second loop list.
#include <algorithm>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/hatch_paths.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;
using entity_fields::rd2;
using entity_fields::read_list;

namespace {

std::int64_t checked_count(MergedReader& reader) { return reader.read_checked_count(); }

// A polyline path carries its closed bit after the bulge bit; an MPOLYGON loop
// has none.
void read_polyline_vertices(MergedReader& reader, HatchPathRecord& path, bool with_closed_bit) {
  const bool has_bulges = flag(reader);
  if (with_closed_bit) path.closed = flag(reader);
  read_list(reader, path.vertices, checked_count(reader), 128, [&] {
    const Point2d p = rd2(reader);
    return HatchPolylineVertex{p.x, p.y, has_bulges ? reader.read_bit_double() : 0.0};
  });
}

SplineEdge read_spline_edge(MergedReader& reader, DwgVersionClass version_class) {
  SplineEdge edge;
  edge.degree = reader.read_bit_long();
  edge.rational = flag(reader);
  edge.periodic = flag(reader);
  const std::int64_t knots = checked_count(reader);
  const std::int64_t points = checked_count(reader);
  read_list(reader, edge.knots, knots, 2, [&] { return reader.read_bit_double(); });
  read_list(reader, edge.control_points, points, 128, [&] {
    const Point2d p = rd2(reader);
    return HatchSplineControlPoint{p.x, p.y, edge.rational ? reader.read_bit_double() : 1.0};
  });
  if (version_class >= 5) {
    const std::int64_t fit = checked_count(reader);
    if (fit > 0) {
      read_list(reader, edge.fit_points, fit, 128, [&] { return rd2(reader); });
      edge.start_tangent = rd2(reader);
      edge.end_tangent = rd2(reader);
    }
  }
  return edge;
}

void read_edges(MergedReader& reader, DwgVersionClass version_class, HatchPathRecord& path) {
  const std::int64_t count = checked_count(reader);
  path.edges.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
      static_cast<std::uint64_t>(std::max<std::int64_t>(count, 0)), reader.main_bits_remaining() / 8)));
  for (std::int64_t i = 0; i < count && !reader.any_failed(); ++i) {
    switch (reader.read_raw_char()) {
      case 1: {
        LineEdge edge;
        edge.start = rd2(reader);
        edge.end = rd2(reader);
        path.edges.emplace_back(edge);
        break;
      }
      case 2: {
        CircularArcEdge edge;
        edge.center = rd2(reader);
        edge.radius = reader.read_bit_double();
        edge.start_angle = reader.read_bit_double();
        edge.end_angle = reader.read_bit_double();
        edge.counter_clockwise = flag(reader);
        path.edges.emplace_back(edge);
        break;
      }
      case 3: {
        EllipticArcEdge edge;
        edge.center = rd2(reader);
        edge.major_axis_end = rd2(reader);
        edge.minor_ratio = reader.read_bit_double();
        edge.start_angle = reader.read_bit_double();
        edge.end_angle = reader.read_bit_double();
        edge.counter_clockwise = flag(reader);
        path.edges.emplace_back(edge);
        break;
      }
      case 4: path.edges.emplace_back(read_spline_edge(reader, version_class)); break;
      default: break;  // unknown edge type: nothing more belongs to it
    }
  }
}

}  // namespace

std::vector<HatchPatternLine> read_hatch_pattern_lines(MergedReader& reader) {
  std::vector<HatchPatternLine> lines;
  const std::int16_t stored = reader.read_bit_short();
  if (stored <= 0) return lines;
  // Every line takes at least 12 bits (five BD codes and a BS code).
  const std::int64_t count = reader.checked_count_per_item(stored, 12);
  lines.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count && !reader.any_failed(); ++i) {
    HatchPatternLine line;
    line.angle = reader.read_bit_double();
    line.base_point.x = reader.read_bit_double();
    line.base_point.y = reader.read_bit_double();
    line.offset.x = reader.read_bit_double();
    line.offset.y = reader.read_bit_double();
    const std::int16_t dashes = reader.read_bit_short();
    if (dashes > 0) {
      line.dashes.resize(static_cast<std::size_t>(reader.checked_count_per_item(dashes, 2)));
      for (double& dash : line.dashes) dash = reader.read_bit_double();
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

HatchPathRecord read_hatch_boundary_path(MergedReader& reader, DwgVersionClass version_class, std::uint32_t flags,
                                         bool with_object_count) {
  HatchPathRecord path;
  path.flags = flags;
  if (flags & 2) {
    read_polyline_vertices(reader, path, true);
  } else {
    read_edges(reader, version_class, path);
  }
  if (with_object_count) path.object_count = static_cast<std::uint32_t>(reader.read_checked_count());
  return path;
}

HatchPathRecord read_mpolygon_loop(MergedReader& reader, bool two_leading_bits) {
  flag(reader);
  if (two_leading_bits) flag(reader);
  HatchPathRecord path;
  read_polyline_vertices(reader, path, false);
  // A loop stored with its first vertex repeated at the end keeps it once.
  if (path.vertices.size() > 1 && path.vertices.back().x == path.vertices.front().x &&
      path.vertices.back().y == path.vertices.front().y) {
    path.vertices.pop_back();
  }
  path.flags = 2;
  path.closed = true;
  return path;
}

void DwgObjectReader::read_hatch(HatchBody& out, MergedReader& reader, DwgVersionClass version_class,
                                 bool is_mpolygon) {
  out = HatchBody{};
  out.is_mpolygon = is_mpolygon;
  if (is_mpolygon) out.mpolygon_version = reader.read_bit_short();
  if (version_class >= 3) {
    out.is_gradient = reader.read_bit_long() != 0;
    out.gradient_reserved = static_cast<std::uint32_t>(reader.read_bit_long());
    out.gradient_angle = reader.read_bit_double();
    out.gradient_shift = reader.read_bit_double();
    out.gradient_single_color = reader.read_bit_long() != 0;
    out.gradient_tint = reader.read_bit_double();
    read_list(reader, out.gradient_colors, checked_count(reader), 8, [&] {
      GradientColor stop;
      stop.value = reader.read_bit_double();
      NamedColor color = reader.read_color_with_names();
      stop.color = color.color;
      stop.color_name = std::move(color.name);
      stop.book_name = std::move(color.book);
      return stop;
    });
    out.gradient_name = reader.read_text();
  }
  out.elevation = reader.read_bit_double();
  out.normal = bd3(reader);
  out.pattern_name = reader.read_text();
  out.solid_fill = flag(reader);
  if (!is_mpolygon) out.associative = flag(reader);

  bool derived_path = false;
  read_list(reader, out.paths, checked_count(reader), 8, [&] {
    if (is_mpolygon) return read_mpolygon_loop(reader, false);
    const auto flags = static_cast<std::uint32_t>(reader.read_bit_long());
    derived_path = derived_path || (flags & 4) != 0;
    return read_hatch_boundary_path(reader, version_class, flags, true);
  });
  if (!is_mpolygon) out.style = reader.read_bit_short();
  out.pattern_type = reader.read_bit_short();
  if (!out.solid_fill) {
    out.pattern_angle = reader.read_bit_double();
    out.pattern_scale = reader.read_bit_double();
    out.pattern_double = flag(reader);
    out.pattern_lines = read_hatch_pattern_lines(reader);
  }
  if (!is_mpolygon) {
    if (derived_path) out.pixel_size = reader.read_bit_double();
    read_list(reader, out.seeds, checked_count(reader), 128, [&] { return rd2(reader); });
    return;
  }
  out.fill_color = reader.read_color_with_names().color;
  out.offset = rd2(reader);
  read_list(reader, out.extra_loops, checked_count(reader), 8, [&] { return read_mpolygon_loop(reader, true); });
}

}  // namespace kestrand
