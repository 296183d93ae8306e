// Explode of hatches and multilines.
#include "geometry/explode_hatch.h"

#include <cmath>
#include <numbers>

#include "core/transform_math.h"

#include "geometry/explode_primitives.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

using angle_constants::kTwoPi;


}  // namespace

// Redraws hatch boundaries and multilines as separate curves. explode_hatch walks the edges of
// each boundary path in order and turns each edge into the matching line, arc, ellipse or spline,
// with a polyline edge giving one entity per segment; the points take their Z from the hatch
// elevation. Pattern and fill play no part in it. explode_mline draws one chain of lines per
// offset, each point shifted along the miter of its vertex.
std::vector<CadEntity> explode_hatch(const Hatch& hatch) {
  std::vector<CadEntity> out;
  const double z = hatch.elevation;
  const auto point = [z](double x, double y) { return Vector3{x, y, z}; };
  const auto line = [&](const Vector3& a, const Vector3& b) {
    Line l;
    l.common = clone_entity_common(hatch.common);
    l.start = a;
    l.end = b;
    l.normal = hatch.normal;
    out.emplace_back(std::move(l));
  };
  for (const HatchBoundaryPath& path : hatch.boundary_paths) {
    for (const HatchEdge& edge : path.edges) {
      if (const auto* e = std::get_if<LineEdge>(&edge)) {
        line(point(e->start.x, e->start.y), point(e->end.x, e->end.y));
      } else if (const auto* e = std::get_if<CircularArcEdge>(&edge)) {
        Arc arc;
        arc.common = clone_entity_common(hatch.common);
        arc.center = point(e->center.x, e->center.y);
        arc.radius = e->radius;
        // A clockwise edge is turned into a counter-clockwise arc by negating its angles and
        // swapping them. A clockwise edge from 30 to 90 degrees, for example, becomes -90 to -30,
        // which wraps to 270 to 330.
        arc.start_angle = normalize_angle_0_2pi(e->counter_clockwise ? e->start_angle : -e->end_angle);
        arc.end_angle = normalize_angle_0_2pi(e->counter_clockwise ? e->end_angle : -e->start_angle);
        arc.normal = hatch.normal;
        out.emplace_back(std::move(arc));
      } else if (const auto* e = std::get_if<EllipticArcEdge>(&edge)) {
        Ellipse ellipse;
        ellipse.common = clone_entity_common(hatch.common);
        ellipse.center = point(e->center.x, e->center.y);
        ellipse.major_axis = {e->major_axis_end.x, e->major_axis_end.y, 0.0};
        ellipse.ratio = e->minor_ratio;
        // Negated and swapped like the arc angles but not wrapped, so a clockwise range of 0 to π
        // becomes -π to 0.
        ellipse.start_parameter = e->counter_clockwise ? e->start_angle : -e->end_angle;
        ellipse.end_parameter = e->counter_clockwise ? e->end_angle : -e->start_angle;
        ellipse.normal = hatch.normal;
        out.emplace_back(std::move(ellipse));
      } else if (const auto* e = std::get_if<SplineEdge>(&edge)) {
        if (e->control_points.size() < 2) continue;
        std::vector<Vector3> points;
        points.reserve(e->control_points.size());
        for (const HatchSplineControlPoint& c : e->control_points) points.push_back(point(c.x, c.y));
        Spline spline = build_explode_entity(e->degree, std::move(points));
        spline.common = clone_entity_common(hatch.common);
        // These are set after the build so that the edge's own knots and flags replace whatever
        // the helper put there.
        spline.knots = e->knots;
        spline.rational = e->rational;
        spline.periodic = e->periodic;
        spline.normal = hatch.normal;
        out.emplace_back(std::move(spline));
      } else if (const auto* e = std::get_if<PolylineEdge>(&edge)) {
        const std::size_t n = e->vertices.size();
        // A closed edge has one more segment, from the last vertex back to the first: with 4
        // vertices, i = 3 joins vertex 3 to vertex 0 through the modulo. The test for zero keeps n
        // - 1 from wrapping round.
        const std::size_t segments = n == 0 ? 0 : (e->closed ? n : n - 1);
        for (std::size_t i = 0; i < segments; ++i) {
          const HatchPolylineVertex& a = e->vertices[i];
          const HatchPolylineVertex& b = e->vertices[(i + 1) % n];
          // The bulge belongs to the segment that starts at its vertex, so only a's bulge counts
          // here.
          if (std::fabs(a.bulge) < 1e-10) {
            line(point(a.x, a.y), point(b.x, b.y));
          } else if (std::hypot(b.x - a.x, b.y - a.y) < 1e-10) {
            Point p;
            p.common = clone_entity_common(hatch.common);
            p.location = point(a.x, a.y);
            p.normal = hatch.normal;
            out.emplace_back(std::move(p));
          } else {
            out.push_back(bulge_segment_entity(hatch.normal, hatch.common, a.x, a.y, b.x, b.y, a.bulge, z, 0.0));
          }
        }
      }
    }
  }
  return out;
}

std::vector<CadEntity> explode_mline(const MLine& mline) {
  std::vector<CadEntity> out;
  const std::size_t n = mline.vertices.size();
  if (n < 2) return out;
  // Unless the style is "Standard" with at least two elements, a single chain runs through the
  // vertices themselves. For "Standard", a scale factor of 20 gives offsets of 10 and -10.
  std::vector<double> offsets{0.0};
  if (vorn::equals_ignoring_ascii_case(mline.mline_style_name, "Standard") && mline.element_count >= 2) {
    offsets = {0.5 * mline.scale_factor, -0.5 * mline.scale_factor};
  }
  const auto at = [&mline](std::size_t k, double o) {
    const MLineVertex& v = mline.vertices[k];
    // The miter is brought to unit length first, so the offset alone sets the size of the shift.
    return v.position + v.miter.normalized_or_self() * o;
  };
  const auto line = [&](const Vector3& a, const Vector3& b) {
    Line l;
    l.common = clone_entity_common(mline.common);
    l.start = a;
    l.end = b;
    l.normal = mline.normal;
    out.emplace_back(std::move(l));
  };
  for (const double o : offsets) {
    for (std::size_t k = 1; k < n; ++k) line(at(k - 1, o), at(k, o));
  }
  // Flag bit 2 closes the multiline. With only two vertices the closing line would retrace the
  // single segment, so it is left out. Three vertices and two offsets give 4 lines, or 6 when
  // closed.
  if ((mline.mline_flags & 2) && n > 2) {
    for (const double o : offsets) line(at(n - 1, o), at(0, o));
  }
  return out;
}

}  // namespace kestrand
