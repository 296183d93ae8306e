// Entity explode dispatch.
#include "geometry/explode_dispatch.h"

#include "geometry/explode_dimension.h"
#include "geometry/explode_hatch.h"
#include "geometry/explode_meshes.h"
#include "geometry/explode_mtext.h"
#include "geometry/explode_primitives.h"

namespace kestrand {

namespace {

// Sends an entity to the routine that breaks its kind into simpler ones, and handles a few kinds
// on the spot. A circle becomes a full arc, while splines, helices and leaders become chains of
// lines made by this helper. The remaining composite kinds go through call to routines in the
// other explode sources. Kinds with no simpler form give an empty list, which a caller can take to
// mean that there is nothing to replace the entity with. The source entity is only read, and each
// result gets its own copy of the common data.
Line segment_line(const CadEntityCommon& source, const Vector3& start, const Vector3& end, const Vector3& normal) {
  Line line;
  line.common = clone_entity_common(source);
  line.start = start;
  line.end = end;
  line.thickness = 0.0;
  line.normal = normal;
  return line;
}

// Lines along the polyline that stands for the spline; pairs of equal points
// (exact comparison, so NaN never matches) give nothing.
std::vector<CadEntity> spline_lines(const Spline& spline) {
  const std::vector<Vector3> points = spline_polyline_points(spline);
  std::vector<CadEntity> out;
  // Returning early also protects the reserve below, where size() - 1 on an empty list would wrap
  // round to a huge number.
  if (points.size() < 2) return out;
  out.reserve(points.size() - 1);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Vector3& a = points[i];
    const Vector3& b = points[i + 1];
    if (a.x == b.x && a.y == b.y && a.z == b.z) continue;
    out.emplace_back(segment_line(spline.common, a, b, spline.normal));
  }
  return out;
}

// Unwraps the entity as Record and passes it to the routine. The pointer is not tested, so Record
// must be the type that belongs to the case label; a mismatched pair would dereference null.
template <class Record, class Routine>
std::vector<CadEntity> call(const CadEntity& entity, Routine routine) {
  return routine(*entity.get_if<Record>());
}

}  // namespace

std::vector<CadEntity> explode_entity(const CadEntity& entity) {
  switch (entity.kind()) {
    case EntityKind::Circle: {
      const Circle& circle = *entity.get_if<Circle>();
      Arc arc;
      arc.common = clone_entity_common(circle.common);
      arc.center = circle.center;
      arc.radius = circle.radius;
      arc.thickness = circle.thickness;
      arc.normal = circle.normal;
      arc.start_angle = 0.0;
      // A full turn is written as 2π rather than 0, so the start and end angles differ and the arc
      // spans the whole circle.
      arc.end_angle = 6.283185307179586;
      return {CadEntity(arc)};
    }
    case EntityKind::Spline: return spline_lines(*entity.get_if<Spline>());
    // A helix is drawn from the spline it holds, so the lines take their common data and normal
    // from that inner spline, not from the helix's own parameters.
    case EntityKind::Helix: return spline_lines(entity.get_if<Helix>()->spline);
    case EntityKind::Leader: {
      const Leader& leader = *entity.get_if<Leader>();
      std::vector<CadEntity> out;
      if (leader.vertices.size() < 2) return out;
      out.reserve(leader.vertices.size() - 1);
      // Joins neighbouring vertices, so 5 vertices give 4 lines. Unlike spline_lines, this keeps
      // the line between two equal vertices.
      for (size_t i = 0; i + 1 < leader.vertices.size(); ++i) {
        out.emplace_back(segment_line(leader.common, leader.vertices[i], leader.vertices[i + 1], leader.normal));
      }
      return out;
    }
    case EntityKind::Ellipse: return call<Ellipse>(entity, explode_ellipse);
    case EntityKind::Polyline: return call<Polyline>(entity, explode_polyline);
    case EntityKind::Polyline2D: return call<Polyline2D>(entity, explode_polyline_2d);
    case EntityKind::Polyline3D: return call<Polyline3D>(entity, explode_polyline_3d);
    case EntityKind::LwPolyline: return call<LwPolyline>(entity, explode_lwpolyline);
    case EntityKind::MText: return call<MText>(entity, explode_mtext);
    case EntityKind::Dimension: return call<Dimension>(entity, explode_dimension);
    case EntityKind::Hatch: return call<Hatch>(entity, explode_hatch);
    case EntityKind::Solid: return call<Solid>(entity, explode_solid);
    case EntityKind::Face3D: return call<Face3D>(entity, explode_face);
    case EntityKind::MultiLeader: return call<MultiLeader>(entity, explode_leader);
    case EntityKind::MLine: return call<MLine>(entity, explode_mline);
    case EntityKind::Mesh: return call<Mesh>(entity, explode_mesh);
    case EntityKind::PolyfaceMesh: return call<PolyfaceMesh>(entity, explode_polyface_mesh);
    case EntityKind::PolygonMesh: return call<PolygonMesh>(entity, explode_polygon_mesh);
    // The kinds without an explode are listed one by one instead of under a default label, so a
    // compiler that checks enum switches can report a newly added kind that has no case here.
    case EntityKind::Point:
    case EntityKind::Line:
    case EntityKind::Arc:
    case EntityKind::Text:
    case EntityKind::Insert:
    case EntityKind::Block:
    case EntityKind::BlockEnd:
    case EntityKind::Ray:
    case EntityKind::XLine:
    case EntityKind::Viewport:
    case EntityKind::AttDef:
    case EntityKind::Attrib:
    case EntityKind::RasterImage:
    case EntityKind::Solid3D:
    case EntityKind::Region:
    case EntityKind::Body:
    case EntityKind::Surface:
    case EntityKind::TableEntity:
    case EntityKind::Tolerance:
    case EntityKind::Wipeout:
    case EntityKind::Shape:
    case EntityKind::Underlay:
    case EntityKind::Seqend:
    case EntityKind::Ole2Frame:
    case EntityKind::Light:
    case EntityKind::SectionLine:
    case EntityKind::DrawingView:
    case EntityKind::ExtendedEntity:
    case EntityKind::UnknownEntity:
      return {};
  }
  // Reached only when the kind matches none of the labels above.
  return {};
}

}  // namespace kestrand
