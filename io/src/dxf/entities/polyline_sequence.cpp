// POLYLINE sequences: the POLYLINE record, its VERTEX records and the closing
// SEQEND become a 2-D polyline, a 3-D polyline, a polyface mesh, or one
// 3DFACE per quad of a polygon mesh.
#include <cmath>
#include <limits>

#include "dxf/entities/kind_readers_p.h"
#include "dxf/driver/section_steps_p.h"

namespace vorn::io {
namespace {

// Gathers the VERTEX records that follow a POLYLINE into positions and face index quadruples, then
// builds one shape from them. The polyline's own flags (code 70) choose the shape, tested in the
// order 64 polyface mesh, 16 polygon mesh, 8 3-D polyline, otherwise 2-D polyline. The caller's
// position must stand on the record after the POLYLINE. It moves on as records are read, even when
// the result is nullopt because no face or grid could be made.
struct SequenceVertex {
  double x = 0.0, y = 0.0, z = 0.0, bulge = 0.0, start_width = 0.0, end_width = 0.0;
};

// Saturates instead of wrapping: a plain cast would turn 4294967297 into 1 and point the face at a
// real vertex. Values below the range get the same large number.
std::int32_t index_of(std::int64_t v) {
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(v);
}

// The M x N grid of a polygon mesh, or none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> mesh_grid(Tags tags, std::uint64_t vertex_count) {
  // Accepts a pair of counts only when it accounts for the whole vertex list: 3 and 4 pass with 12
  // vertices, not with 13. Each side is compared with the count first, so a huge value is refused
  // before it is multiplied.
  auto exact = [&](std::int32_t a, std::int32_t b) -> std::optional<std::pair<std::uint64_t, std::uint64_t>> {
    const dxf::DxfTag* ta = first_tag(tags, a);
    const dxf::DxfTag* tb = first_tag(tags, b);
    if (!ta || !tb) return std::nullopt;
    const std::int64_t m = ta->as_int();
    const std::int64_t n = tb->as_int();
    if (m < 2 || n < 2) return std::nullopt;
    const auto um = static_cast<std::uint64_t>(m);
    const auto un = static_cast<std::uint64_t>(n);
    if (um > vertex_count || un > vertex_count || um * un != vertex_count) return std::nullopt;
    return std::make_pair(um, un);
  };
  if (auto g = exact(71, 72)) return g;
  if (auto g = exact(73, 74)) return g;
  // Without an exact fit, 71/72 still serves if it needs no more vertices than there are: a 3 x 4
  // grid over 14 vertices uses the first 12.
  const dxf::DxfTag* ta = first_tag(tags, 71);
  const dxf::DxfTag* tb = first_tag(tags, 72);
  if (!ta || !tb) return std::nullopt;
  const std::int64_t m = ta->as_int();
  const std::int64_t n = tb->as_int();
  if (m < 2 || n < 2) return std::nullopt;
  const auto um = static_cast<std::uint64_t>(m);
  const auto un = static_cast<std::uint64_t>(n);
  if (um > vertex_count || un > vertex_count || um * un > vertex_count) return std::nullopt;
  return std::make_pair(um, un);
}

}  // namespace

std::optional<PolylineSequenceResult> read_polyline_sequence(std::span<const dxf::DxfRecordView> records,
                                                             std::size_t& position, Tags tags,
                                                             EntityBudgets& budgets) {
  const std::int64_t flags = first_int_or(tags, 70, 0);
  std::vector<SequenceVertex> vertices;
  std::vector<std::array<std::int64_t, 4>> faces;
  while (position < records.size()) {
    const dxf::DxfRecordView& r = records[position];
    if (r.type_name == "SEQEND") {
      ++position;
      break;
    }
    // If SEQEND is missing, the first foreign record ends the sequence and is not consumed, so the
    // caller can still read it.
    if (r.type_name != "VERTEX") break;
    ++position;
    const std::int64_t vflags = first_int_or(r.tags, 70, 0);
    // 128 without 64 marks a face, whose codes 71 to 74 are vertex numbers. With both bits set the
    // record is a position and goes on to the checks below.
    if ((vflags & 128) != 0 && (vflags & 64) == 0) {
      faces.push_back({first_int_or(r.tags, 71, 0), first_int_or(r.tags, 72, 0), first_int_or(r.tags, 73, 0),
                       first_int_or(r.tags, 74, 0)});
      continue;
    }
    if ((vflags & 16) != 0) continue;  // a spline frame control point
    vertices.push_back({tag_real_or(r.tags, 10, 0.0), tag_real_or(r.tags, 20, 0.0), tag_real_or(r.tags, 30, 0.0),
                        tag_real_or(r.tags, 42, 0.0), tag_real_or(r.tags, 40, 0.0), tag_real_or(r.tags, 41, 0.0)});
  }

  // The Line only fills the slot; a branch that returns a result puts its own kind there first.
  PolylineSequenceResult result{common_properties(tags), doc::Line{}, {}};
  if ((flags & 64) != 0) {
    doc::PolyfaceMesh mesh;
    mesh.vertices.reserve(vertices.size());
    for (const auto& v : vertices) mesh.vertices.push_back({v.x, v.y, v.z});
    for (const auto& f : faces) {
      doc::PolyfaceFace face{{index_of(f[0]), index_of(f[1]), index_of(f[2]), index_of(f[3])}};
      // Faces are tested once the whole sequence is read, so a face record may come before the
      // vertices it names.
      if (doc::PolyfaceFace::resolve(face, mesh.vertices)) mesh.faces.push_back(face);
    }
    if (mesh.faces.empty()) return std::nullopt;
    result.kind = std::move(mesh);
    return result;
  }
  if ((flags & 16) != 0) {
    const auto grid = mesh_grid(tags, vertices.size());
    if (!grid) return std::nullopt;
    const auto [m, n] = *grid;
    const bool closed_m = (flags & 1) != 0;
    const bool closed_n = (flags & 32) != 0;
    // A closed direction has one more strip, which joins the last line to the first: 3 x 4
    // vertices give 2 x 3 = 6 quads when open and 12 when closed both ways.
    const std::uint64_t rows = closed_m ? m : m - 1;
    const std::uint64_t columns = closed_n ? n : n - 1;
    auto corner = [&](std::uint64_t i, std::uint64_t j) {
      // N runs fastest: in a 3 x 4 grid, i = 2 and j = 1 is vertex 9.
      const auto& v = vertices[i * n + j];
      return geom::Point3{v.x, v.y, v.z};
    };
    std::vector<doc::Face3d> faces;
    for (std::uint64_t i = 0; i < rows; ++i) {
      for (std::uint64_t j = 0; j < columns; ++j) {
        // The remainder takes effect only in a closed direction; in an open one i + 1 stays below
        // m.
        const std::uint64_t i2 = (i + 1) % m;
        const std::uint64_t j2 = (j + 1) % n;
        faces.push_back(doc::Face3d{{corner(i, j), corner(i, j2), corner(i2, j2), corner(i2, j)}, 0});
      }
    }
    if (faces.empty()) return std::nullopt;
    std::vector<doc::Face3d> quads = faces_to_3dface_payloads(faces);
    result.kind = std::move(quads.front());
    result.further.reserve(quads.size() - 1);
    for (std::size_t k = 1; k < quads.size(); ++k) result.further.push_back(std::move(quads[k]));
    return result;
  }
  if ((flags & 8) != 0) {
    doc::Polyline3d p;
    p.vertices.reserve(vertices.size());
    for (const auto& v : vertices) p.vertices.push_back({v.x, v.y, v.z});
    p.closed = (flags & 1) != 0;
    result.kind = std::move(p);
    return result;
  }
  doc::LwPolyline p;
  p.vertices.reserve(vertices.size());
  for (const auto& v : vertices) p.vertices.push_back({v.x, v.y, v.bulge, v.start_width, v.end_width});
  p.elevation = tag_real_or(tags, 30, 0.0);
  // The smaller of the two default widths counts, so 0.5 and 0.2 give 0.2; a negative one becomes
  // 0.
  const double width = std::min(tag_real_or(tags, 40, 0.0), tag_real_or(tags, 41, 0.0));
  p.constant_width = width < 0.0 ? 0.0 : width;
  p.closed = (flags & 1) != 0;
  p.linetype_generation = (flags & 128) != 0;
  resolve_polyline_ocs(p, result.common, budgets.outline_points);
  result.kind = std::move(p);
  return result;
}

}  // namespace vorn::io
