// The HATCH and MPOLYGON records: the gradient block, the hatch plane, the
// boundary paths, the pattern and the tail fields of each form.
#include <algorithm>
#include <cmath>

#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "support/hatch_origin.h"

namespace kestrand {

namespace {

constexpr std::size_t kMaxShortCount = 32767;

bool any_bulge(const std::vector<HatchPolylineVertex>& vertices) {
  for (const HatchPolylineVertex& vertex : vertices) {
    if (vertex.bulge != 0.0 || std::isnan(vertex.bulge)) return true;
  }
  return false;
}

void write_hatch_vertices(BitWriter& m, const std::vector<HatchPolylineVertex>& vertices, bool bulges) {
  m.write_bit_long(static_cast<std::int32_t>(vertices.size()));
  for (const HatchPolylineVertex& vertex : vertices) {
    m.write_2rd(vertex.x, vertex.y);
    if (bulges) m.write_bit_double(vertex.bulge);
  }
}

// How many edges an edge path's count says: a polyline edge inside an edge
// path goes out as one line edge per segment.
std::size_t written_edge_count(const HatchBoundaryPath& path) {
  std::size_t count = 0;
  for (const HatchEdge& edge : path.edges) {
    if (const auto* polyline = std::get_if<PolylineEdge>(&edge)) {
      count += polyline->vertices.size() > 1 ? polyline->vertices.size() - 1 : 0;
    } else {
      ++count;
    }
  }
  return count;
}

void write_hatch_edge(DwgObjectWriter& writer, const HatchEdge& edge) {
  BitWriter& m = writer.main();
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, LineEdge>) {
          m.write_raw_char(1);
          m.write_2rd(e.start.x, e.start.y);
          m.write_2rd(e.end.x, e.end.y);
        } else if constexpr (std::is_same_v<E, CircularArcEdge>) {
          m.write_raw_char(2);
          m.write_2rd(e.center.x, e.center.y);
          m.write_bit_double(e.radius);
          m.write_bit_double(e.start_angle);
          m.write_bit_double(e.end_angle);
          m.write_bit(e.counter_clockwise);
        } else if constexpr (std::is_same_v<E, EllipticArcEdge>) {
          m.write_raw_char(3);
          m.write_2rd(e.center.x, e.center.y);
          m.write_2rd(e.major_axis_end.x, e.major_axis_end.y);
          m.write_bit_double(e.minor_ratio);
          m.write_bit_double(e.start_angle);
          m.write_bit_double(e.end_angle);
          m.write_bit(e.counter_clockwise);
        } else if constexpr (std::is_same_v<E, SplineEdge>) {
          m.write_raw_char(4);
          m.write_bit_long(e.degree);
          m.write_bit(e.rational);
          m.write_bit(e.periodic);
          m.write_bit_long(static_cast<std::int32_t>(e.knots.size()));
          m.write_bit_long(static_cast<std::int32_t>(e.control_points.size()));
          for (double knot : e.knots) m.write_bit_double(knot);
          for (const HatchSplineControlPoint& point : e.control_points) {
            m.write_2rd(point.x, point.y);
            if (e.rational) m.write_bit_double(point.weight);
          }
          if (writer.version_class >= 5) {
            m.write_bit_long(static_cast<std::int32_t>(e.fit_points.size()));
            if (!e.fit_points.empty()) {
              for (const Point2d& point : e.fit_points) m.write_2rd(point.x, point.y);
              m.write_2rd(e.start_tangent.x, e.start_tangent.y);
              m.write_2rd(e.end_tangent.x, e.end_tangent.y);
            }
          }
        } else {
          // One line edge per segment; the closing segment and the bulges are
          // not part of an edge path.
          for (std::size_t i = 1; i < e.vertices.size(); ++i) {
            m.write_raw_char(1);
            m.write_2rd(e.vertices[i - 1].x, e.vertices[i - 1].y);
            m.write_2rd(e.vertices[i].x, e.vertices[i].y);
          }
        }
      },
      edge);
}

void write_gradient_block(DwgObjectWriter& writer, const Hatch& hatch) {
  if (writer.version_class < 3) return;
  BitWriter& m = writer.main();
  m.write_bit_long(hatch.is_gradient ? 1 : 0);
  m.write_bit_long(static_cast<std::int32_t>(hatch.gradient_reserved));
  m.write_bit_double(hatch.gradient_angle);
  m.write_bit_double(hatch.gradient_shift);
  m.write_bit_long(hatch.single_color_gradient ? 1 : 0);
  m.write_bit_double(hatch.gradient_tint);
  m.write_bit_long(static_cast<std::int32_t>(hatch.gradient_colors.size()));
  for (const GradientColor& stop : hatch.gradient_colors) {
    m.write_bit_double(stop.value);
    writer.streams.write_named_color(stop.color, stop.color_name, stop.book_name);
  }
  writer.text().write_variable_text(hatch.gradient_name);
}

void write_pattern_block(DwgObjectWriter& writer, const Hatch& hatch) {
  if (hatch.solid_fill) return;
  BitWriter& m = writer.main();
  m.write_bit_double(hatch.pattern_angle);
  m.write_bit_double(hatch.pattern_scale);
  m.write_bit(hatch.pattern_double);
  // Both counts are BS: a longer list is cut to what the count can hold.
  const std::size_t lines = std::min<std::size_t>(hatch.pattern_lines.size(), kMaxShortCount);
  m.write_bit_short(static_cast<std::int16_t>(lines));
  for (std::size_t i = 0; i < lines; ++i) {
    const HatchPatternLine& line = hatch.pattern_lines[i];
    m.write_bit_double(line.angle);
    m.write_2bd(line.base_point.x, line.base_point.y);
    m.write_2bd(line.offset.x, line.offset.y);
    const std::size_t dashes = std::min<std::size_t>(line.dashes.size(), kMaxShortCount);
    m.write_bit_short(static_cast<std::int16_t>(dashes));
    for (std::size_t k = 0; k < dashes; ++k) m.write_bit_double(line.dashes[k]);
  }
}

// The common data the record is written under: with a pattern origin in the
// "ACAD" extended data, the stored "ACAD" bytes are dropped so that the data
// is encoded afresh from the parsed records, which hold the current origin.
CadEntityCommon hatch_written_common(const DwgObjectWriter& writer, const Hatch& hatch) {
  CadEntityCommon common = hatch.common;
  if (!hatch_origin_from_xdata(hatch)) return common;
  const AppIdRecord* acad = writer.document->app_ids.get("ACAD");
  if (acad == nullptr) return common;
  std::vector<RawExtendedDataBlock> kept;
  for (const RawExtendedDataBlock& block : hatch.common.extended_data.raw_blocks) {
    if (block.application_handle != acad->handle) kept.push_back(block);
  }
  common.extended_data.raw_blocks = std::move(kept);
  return common;
}

}  // namespace

std::vector<const PolylineEdge*> collect_polyline_paths(const std::vector<HatchBoundaryPath>& paths) {
  std::vector<const PolylineEdge*> picked;
  for (const HatchBoundaryPath& path : paths) {
    if (path.edges.size() != 1) continue;
    if (const auto* polyline = std::get_if<PolylineEdge>(&path.edges.front())) picked.push_back(polyline);
  }
  return picked;
}

void write_hatch_data(DwgObjectWriter& writer, const HatchBoundaryPath& path, std::uint32_t flags,
                      bool with_handle_count) {
  BitWriter& m = writer.main();
  if (flags & 2) {
    const PolylineEdge* polyline =
        path.edges.empty() ? nullptr : std::get_if<PolylineEdge>(&path.edges.front());
    if (polyline != nullptr) {
      const bool bulges = any_bulge(polyline->vertices);
      m.write_bit(bulges);
      m.write_bit(polyline->closed);
      write_hatch_vertices(m, polyline->vertices, bulges);
    } else {
      m.write_bit(false);
      m.write_bit(false);
      m.write_bit_long(0);
    }
  } else {
    m.write_bit_long(static_cast<std::int32_t>(written_edge_count(path)));
    for (const HatchEdge& edge : path.edges) write_hatch_edge(writer, edge);
  }
  if (with_handle_count) m.write_bit_long(static_cast<std::int32_t>(path.boundary_handles.size()));
}

void write_mpolygon_paths(DwgObjectWriter& writer, const std::vector<HatchBoundaryPath>& paths, bool second_list) {
  BitWriter& m = writer.main();
  const std::vector<const PolylineEdge*> picked = collect_polyline_paths(paths);
  m.write_bit_long(static_cast<std::int32_t>(picked.size()));
  for (const PolylineEdge* polyline : picked) {
    m.write_bit(false);
    if (second_list) m.write_bit(false);
    const bool bulges = any_bulge(polyline->vertices);
    m.write_bit(bulges);
    write_hatch_vertices(m, polyline->vertices, bulges);
  }
}

void write_hatch_record(DwgObjectWriter& writer, const Hatch& hatch) {
  const CadEntityCommon common = hatch_written_common(writer, hatch);
  BitWriter& m = writer.main();
  if (hatch.is_mpolygon) {
    write_common_entity_data(writer, entity_class_code(writer, "MPOLYGON", 65508), common);
    m.write_bit_short(1);
  } else {
    write_common_entity_data(writer, 78, common);
  }
  write_gradient_block(writer, hatch);
  m.write_bit_double(hatch.elevation);
  m.write_bd_point(hatch.normal.x, hatch.normal.y, hatch.normal.z);
  writer.text().write_variable_text(hatch.pattern_name);
  m.write_bit(hatch.solid_fill);
  if (hatch.is_mpolygon) {
    write_mpolygon_paths(writer, hatch.boundary_paths, false);
    m.write_bit_short(hatch.pattern_type);
    write_pattern_block(writer, hatch);
    m.write_color_by_version(hatch.fill_color);
    m.write_2rd(hatch.x_direction.x, hatch.x_direction.y);
    write_mpolygon_paths(writer, hatch.degenerate_paths, true);
    finish_object_record(writer, hatch.common.handle);
    return;
  }
  m.write_bit(hatch.associative);
  m.write_bit_long(static_cast<std::int32_t>(hatch.boundary_paths.size()));
  bool pixel_size = false;
  for (const HatchBoundaryPath& path : hatch.boundary_paths) {
    m.write_bit_long(static_cast<std::int32_t>(path.flags));
    write_hatch_data(writer, path, path.flags, true);
    pixel_size = pixel_size || (path.flags & 4) != 0;
  }
  m.write_bit_short(hatch.hatch_style);
  m.write_bit_short(hatch.pattern_type);
  write_pattern_block(writer, hatch);
  if (pixel_size) m.write_bit_double(hatch.pixel_size);
  m.write_bit_long(static_cast<std::int32_t>(hatch.seed_points.size()));
  for (const Point2d& seed : hatch.seed_points) m.write_2rd(seed.x, seed.y);
  for (const HatchBoundaryPath& path : hatch.boundary_paths) {
    for (std::uint64_t handle : path.boundary_handles) writer.handles().write_handle_reference(4, handle);
  }
  finish_object_record(writer, hatch.common.handle);
}

}  // namespace kestrand
