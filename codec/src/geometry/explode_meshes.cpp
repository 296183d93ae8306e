// Explode of meshes and multileaders.
#include "geometry/explode_meshes.h"

#include <algorithm>
#include <cmath>
#include <compare>

#include "core/transform_math.h"
#include "geometry/explode_primitives.h"

namespace kestrand {

namespace {

// Turns meshes into separate faces, and multileaders into lines, splines, arrowheads and text. The
// three mesh routines differ in how they find their vertices, by index lists, by grid position or
// by signed one-based indices, but all build their faces here. A triangle is a face whose last two
// corners are equal. explode_leader treats each leader line in turn: it joins the line to its
// root, draws the arrowhead, trims the line behind it and cuts out the breaks, which the two break
// helpers supply as intervals along a segment.
Face3D make_face(const CadEntityCommon& source, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                 std::uint8_t flags) {
  Face3D face;
  face.common = clone_entity_common(source);
  face.corners = {a, b, c, d};
  face.invisible_edges = flags;
  return face;
}

Line make_line(const CadEntityCommon& source, const Vector3& a, const Vector3& b) {
  Line line;
  line.common = clone_entity_common(source);
  line.start = a;
  line.end = b;
  return line;
}

// The break pairs of segment s of a leader line: the pairs of every break
// group whose segment index is s, in order; a line without groups holds one
// list of pairs that belongs to the segment `break_segment`.
std::vector<PointPair> segment_break_pairs(const MultiLeaderLine& line, std::size_t s) {
  std::vector<PointPair> pairs;
  const auto segment = static_cast<std::int64_t>(s);
  if (line.break_groups.empty()) {
    if (line.break_segment == segment) pairs = line.breaks;
    return pairs;
  }
  std::size_t next = 0;
  // The groups share one flat list of pairs, so next must advance through the groups of other
  // segments too. With groups (0,1) and (2,2), segment 2 gets the second and third pairs. A count
  // larger than what is left stops at the end of the list.
  for (const auto& [index, count] : line.break_groups) {
    for (std::uint32_t i = 0; i < count && next < line.breaks.size(); ++i, ++next) {
      if (index == segment) pairs.push_back(line.breaks[next]);
    }
  }
  return pairs;
}

// The break pairs as parameter intervals of the segment from a to a + d: each
// point projected onto the segment and clamped to it, sorted by their start.
std::vector<std::pair<double, double>> break_intervals(const std::vector<PointPair>& breaks, const Vector3& a,
                                                       const Vector3& d) {
  std::vector<std::pair<double, double>> intervals;
  const double length_squared = d.length_squared();
  // Divides by the squared length, so d must not be zero; explode_leader skips such segments
  // before it calls this.
  const auto parameter = [&](const Vector3& x) { return std::clamp((x - a).dot(d) / length_squared, 0.0, 1.0); };
  for (const PointPair& pair : breaks) {
    const double ts = parameter(pair.start);
    const double te = parameter(pair.end);
    const double lo = std::min(ts, te);
    const double hi = std::max(ts, te);
    // A break wholly beyond one end has both its points clamped to the same value, so it has no
    // width and drops out here.
    if (hi - lo > 1e-12) intervals.emplace_back(lo, hi);
  }
  std::stable_sort(intervals.begin(), intervals.end(),
                   [](const auto& x, const auto& y) { return std::strong_order(x.first, y.first) < 0; });
  return intervals;
}

}  // namespace

std::vector<CadEntity> explode_mesh(const Mesh& mesh) {
  std::vector<CadEntity> out;
  // An index past the end gives the origin instead of reading outside the list.
  const auto vertex = [&mesh](std::uint64_t i) { return i < mesh.vertices.size() ? mesh.vertices[i] : Vector3{}; };
  for (const MeshFace& face : mesh.faces) {
    const auto& idx = face.indices;
    if (idx.size() < 3) continue;
    // Cuts the face into a fan around its first vertex: indices 0, 1, 2, 3 give the triangles
    // 0-1-2 and 0-2-3.
    for (std::size_t t = 1; t + 1 < idx.size(); ++t) {
      const Vector3 c = vertex(idx[t + 1]);
      out.emplace_back(make_face(mesh.common, vertex(idx[0]), vertex(idx[t]), c, c, 0));
    }
  }
  return out;
}

std::vector<CadEntity> explode_polygon_mesh(const PolygonMesh& mesh) {
  std::vector<CadEntity> out;
  const int m = mesh.m_vertex_count;
  const int n = mesh.n_vertex_count;
  // The sizes are tested before the casts, so a negative count is never turned into a huge
  // unsigned one. The vertex list must cover the whole grid, or nothing is produced.
  if (m < 2 || n < 2 || mesh.vertices.size() < static_cast<std::size_t>(m) * static_cast<std::size_t>(n)) return out;
  out.reserve(static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(n - 1));
  // Vertices are stored row by row, n to a row: with n = 4, at(1, 2) is vertex 6. A 3 by 4 grid
  // gives 2 * 3 = 6 faces.
  const auto at = [&](int i, int j) { return mesh.vertices[static_cast<std::size_t>(i * n + j)].location; };
  for (int i = 0; i + 1 < m; ++i) {
    for (int j = 0; j + 1 < n; ++j) {
      out.emplace_back(make_face(mesh.common, at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), 0));
    }
  }
  return out;
}

std::vector<CadEntity> explode_polyface_mesh(const PolyfaceMesh& mesh) {
  std::vector<CadEntity> out;
  out.reserve(mesh.faces.size());
  // The cap keeps the count well within an int, so it can be compared with the absolute index.
  const auto count = static_cast<int>(std::min<std::size_t>(mesh.vertices.size(), 1u << 20));
  const auto vertex = [&](int index) {
    const int k = std::abs(index);
    // Indices count from 1 and their sign is not part of the position, so both 3 and -3 mean
    // vertices[2]. Zero or an index past the count gives the origin.
    return (index != 0 && k <= count) ? mesh.vertices[static_cast<std::size_t>(k - 1)].location : Vector3{};
  };
  for (const PolyfaceFaceRecord& face : mesh.faces) {
    const auto& v = face.vertex_indices;
    const Vector3 c1 = vertex(v[0]);
    const Vector3 c2 = vertex(v[1]);
    const Vector3 c3 = vertex(v[2]);
    // A fourth index that is zero or repeats the third marks a triangle, so the third corner is
    // used twice.
    const Vector3 c4 = (v[3] == 0 || std::abs(v[3]) == std::abs(v[2])) ? c3 : vertex(v[3]);
    std::uint8_t flags = 0;
    for (int k = 0; k < 4; ++k) {
      // A negative index hides the edge that starts at that corner: indices 1, -2, 3, 0 give flags
      // of 2.
      if (v[static_cast<std::size_t>(k)] < 0) flags = static_cast<std::uint8_t>(flags | (1u << k));
    }
    out.emplace_back(make_face(mesh.common, c1, c2, c3, c4, flags));
  }
  return out;
}

std::vector<CadEntity> explode_leader(const MultiLeader& leader) {
  std::vector<CadEntity> out;
  const MultiLeaderContext& context = leader.context;
  if (leader.leader_line_type != 0) {
    for (const MultiLeaderRoot& root : context.roots) {
      for (const MultiLeaderLine& line : root.lines) {
        std::vector<Vector3> points = line.vertices;
        // Works on a copy of the vertices, and adds the root's connection point unless the line
        // already ends there. A line without vertices stays empty and draws nothing.
        if (!points.empty() && points.back().distance(root.connection_point) > kAxisEpsilonSquared) {
          points.push_back(root.connection_point);
        }
        const std::optional<std::uint64_t> arrowhead =
            (line.override_flags & 32) ? line.arrowhead_handle : leader.arrowhead_handle;
        // The built-in triangle is drawn only when no arrowhead is referenced. The handle, like
        // the size below, comes from the line itself if its override bit is set, and otherwise
        // from the whole leader.
        if (!(arrowhead && *arrowhead != 0)) {
          const double h = (line.override_flags & 16) ? line.arrow_size : context.arrowhead_size;
          if (points.size() >= 2) {
            const double length = points[1].distance(points[0]);
            // An arrowhead longer than the first segment is left out, and the line then keeps its
            // full length.
            if (h > 0.0 && h <= length) {
              const Vector3 e = (points[1] - points[0]) / length;
              const Vector3 base = points[0] + e * h;
              const Vector3 side = Vector3{e.y, -e.x, 0.0} * (h / 6.0);
              Solid solid;
              solid.common = clone_entity_common(leader.common);
              solid.corner1 = points[0];
              solid.corner2 = base + side;
              solid.corner3 = base - side;
              solid.corner4 = base - side;
              out.emplace_back(std::move(solid));
              // The line now starts at the back of the arrowhead. This must follow the corner
              // assignments, which need the original tip. If the arrowhead is as long as the
              // segment, the segment shrinks to nothing and is skipped below.
              points[0] = base;
            }
          }
        }
        if (line.leader_type == 2 && points.size() > 2) {
          // The degree is at most 3 and always below the number of points: 3 points give degree 2,
          // while 4 or more give 3.
          const auto degree = static_cast<std::int32_t>(std::min<std::size_t>(points.size() - 1, 3));
          Spline spline = build_explode_entity(degree, points);
          spline.common = clone_entity_common(leader.common);
          out.emplace_back(std::move(spline));
          continue;
        }
        for (std::size_t s = 0; s + 1 < points.size(); ++s) {
          const Vector3 a = points[s];
          const Vector3 d = points[s + 1] - a;
          if (d.length_squared() <= 1e-20) continue;
          double c = 0.0;
          for (const auto& [lo, hi] : break_intervals(segment_break_pairs(line, s), a, d)) {
            if (lo > c + 1e-12) out.emplace_back(make_line(leader.common, a + d * c, a + d * lo));
            c = std::max(c, hi);
          }
          if (c < 0.999999999999) out.emplace_back(make_line(leader.common, a + d * c, points[s + 1]));
        }
      }
      const double direction_length = root.dogleg_direction.length();
      // The dogleg is drawn once per root, not once per line. Dividing by the direction's length
      // makes the result dogleg_length long even if the direction is not a unit vector.
      if (root.dogleg_length > 0.0 && leader.dogleg_enabled && direction_length > kAxisEpsilonSquared) {
        out.emplace_back(make_line(leader.common, root.connection_point,
                                   root.connection_point + root.dogleg_direction * (root.dogleg_length / direction_length)));
      }
    }
  }
  // Stands outside the test of the line type, so the text appears even when the leader lines are
  // turned off.
  if (context.has_text && !context.text.empty()) {
    MText mtext = MText::from_owned_text(context.text, context.text_location);
    mtext.common = clone_entity_common(leader.common);
    mtext.height = context.text_height;
    mtext.reference_width = context.text_width;
    mtext.rotation = context.text_rotation;
    mtext.line_spacing_factor = context.line_spacing_factor;
    mtext.normal = context.text_normal;
    mtext.style_name = "Standard";
    mtext.attachment_point = 1;
    out.emplace_back(std::move(mtext));
  }
  return out;
}

}  // namespace kestrand
