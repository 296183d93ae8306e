// Entity explode dispatch.
#include "document/explode_dispatch.h"

namespace kestrand {

namespace {

// Turns one entity into a list of simpler ones by switching on its kind. Circles, splines, helices
// and leaders are converted here, composite kinds are handed to their slot in the caller's
// ExplodeRoutines, and the remaining kinds give an empty list. Every line or arc built here takes
// its common data from exploded_common. An empty result can therefore mean a kind that does not
// explode, an empty or placeholder slot, or too few points.
std::vector<CadEntity> placeholder_explode(const CadEntity&) { return {}; }

// The stored points are returned as they are, with no sampling of the curve: a spline with four
// control points and no fit points ends up as at most three lines.
std::vector<Vector3> placeholder_spline_polyline_points(const Spline& spline) {
  return spline.fit_points.empty() ? spline.control_points : spline.fit_points;
}

// Shared by splines and leaders. Thickness is set to zero whatever the source has, while the
// normal is handed in by the caller.
Line make_line(const CadEntityCommon& source, const Vector3& start, const Vector3& end, const Vector3& normal) {
  Line line;
  line.common = exploded_common(source);
  line.start = start;
  line.end = end;
  line.thickness = 0.0;
  line.normal = normal;
  return line;
}

// Joins neighbouring points, so n points give at most n - 1 lines. The spline_polyline_points slot
// must be filled: it is called directly, without the empty check that call() makes for the other
// slots.
std::vector<CadEntity> spline_lines(const Spline& spline, const ExplodeRoutines& routines) {
  std::vector<Vector3> points = routines.spline_polyline_points(spline);
  std::vector<CadEntity> out;
  if (points.size() < 2) return out;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Vector3& a = points[i];
    const Vector3& b = points[i + 1];
    // Drops zero-length lines. The comparison is exact, so points A, A, B give the single line
    // A-B, while points that differ by the smallest amount still give a line.
    if (a.x == b.x && a.y == b.y && a.z == b.z) continue;
    out.emplace_back(make_line(spline.common, a, b, spline.normal));
  }
  return out;
}

// Calling an empty std::function throws std::bad_function_call; the check lets a caller leave a
// slot unset and get an empty list instead.
std::vector<CadEntity> call(const ExplodeRoutines::Routine& routine, const CadEntity& entity) {
  return routine ? routine(entity) : std::vector<CadEntity>{};
}

}  // namespace

const ExplodeRoutines& placeholder_explode_routines() {
  // Built once, on the first call, and kept until the program ends, so the reference can serve as
  // the default argument of explode_entity.
  static const ExplodeRoutines routines = [] {
    ExplodeRoutines r;
    r.spline_polyline_points = placeholder_spline_polyline_points;
    for (ExplodeRoutines::Routine* slot :
         {&r.ellipse, &r.polyline, &r.polyline_2d, &r.polyline_3d, &r.lwpolyline, &r.mtext, &r.dimension, &r.hatch,
          &r.solid, &r.face, &r.multileader, &r.mline, &r.mesh, &r.polyface_mesh, &r.polygon_mesh}) {
      *slot = placeholder_explode;
    }
    return r;
  }();
  return routines;
}

// Starts from a default object and copies field by field, so a field not named here keeps its
// default. The handle must stay out: a leader with five vertices gives four lines, which would
// otherwise share one handle.
CadEntityCommon exploded_common(const CadEntityCommon& source) {
  CadEntityCommon common;
  common.layer = source.layer;
  common.layer_handle = source.layer_handle;
  common.linetype = source.linetype;
  common.linetype_handle = source.linetype_handle;
  common.color = source.color;
  common.color_name = source.color_name;
  common.color_handle = source.color_handle;
  common.line_weight = source.line_weight;
  common.transparency = source.transparency;
  common.invisible = source.invisible;
  common.linetype_scale = source.linetype_scale;
  common.full_visual_style = source.full_visual_style;
  common.face_visual_style = source.face_visual_style;
  common.edge_visual_style = source.edge_visual_style;
  common.material_handle = source.material_handle;
  common.plot_style_handle = source.plot_style_handle;
  return common;
}

std::vector<CadEntity> explode_entity(const CadEntity& entity, const ExplodeRoutines& routines) {
  switch (entity.kind()) {
    case EntityKind::Circle: {
      const Circle& circle = *entity.get_if<Circle>();
      Arc arc;
      arc.common = exploded_common(circle.common);
      arc.center = circle.center;
      arc.radius = circle.radius;
      arc.thickness = circle.thickness;
      arc.normal = circle.normal;
      // A full turn from 0 to 2π in radians, so the arc covers the whole circle.
      arc.start_angle = 0.0;
      arc.end_angle = 6.283185307179586;
      return {CadEntity(arc)};
    }
    case EntityKind::Spline: return spline_lines(*entity.get_if<Spline>(), routines);
    case EntityKind::Helix: return spline_lines(entity.get_if<Helix>()->spline, routines);
    case EntityKind::Leader: {
      const Leader& leader = *entity.get_if<Leader>();
      std::vector<CadEntity> out;
      if (leader.vertices.size() < 2) return out;
      // Repeated vertices are kept here, unlike in spline_lines, so the count is exactly one less
      // than the vertices.
      out.reserve(leader.vertices.size() - 1);
      for (size_t i = 0; i + 1 < leader.vertices.size(); ++i) {
        out.emplace_back(make_line(leader.common, leader.vertices[i], leader.vertices[i + 1], leader.normal));
      }
      return out;
    }
    case EntityKind::Ellipse: return call(routines.ellipse, entity);
    case EntityKind::Polyline: return call(routines.polyline, entity);
    case EntityKind::Polyline2D: return call(routines.polyline_2d, entity);
    case EntityKind::Polyline3D: return call(routines.polyline_3d, entity);
    case EntityKind::LwPolyline: return call(routines.lwpolyline, entity);
    case EntityKind::MText: return call(routines.mtext, entity);
    case EntityKind::Dimension: return call(routines.dimension, entity);
    case EntityKind::Hatch: return call(routines.hatch, entity);
    case EntityKind::Solid: return call(routines.solid, entity);
    case EntityKind::Face3D: return call(routines.face, entity);
    case EntityKind::MultiLeader: return call(routines.multileader, entity);
    case EntityKind::MLine: return call(routines.mline, entity);
    case EntityKind::Mesh: return call(routines.mesh, entity);
    case EntityKind::PolyfaceMesh: return call(routines.polyface_mesh, entity);
    case EntityKind::PolygonMesh: return call(routines.polygon_mesh, entity);
    // These kinds are listed rather than left to a default label, so a compiler can warn when a
    // new kind is not handled.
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
  return {};
}

}  // namespace kestrand
