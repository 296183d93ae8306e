// Readers of the simple kinds: points, lines, circles, arcs, ellipses, rays,
// xlines, the quadrilateral fills SOLID and TRACE, 3DFACE, WIPEOUT, LEADER
// and TOLERANCE.
#include <cmath>

#include "dxf/entities/kind_readers_p.h"
#include "dxf/driver/section_steps_p.h"
#include "dxf/objects/walks_p.h"
#include "vorn/base/utf8.h"
#include "vorn/geom/curves.h"
#include "vorn/base/angle_units.h"

namespace vorn::io {
namespace {

doc::EntityKind read_circle(Tags tags, const doc::EntityCommon& common) {
  doc::Circle c;
  c.center = ocs_point_to_wcs(common.extrusion(), read_tag_point(tags, 10));
  c.radius = std::abs(tag_real_or(tags, 40, 1.0));
  return c;
}

doc::EntityKind read_arc(Tags tags, const doc::EntityCommon& common) {
  doc::Arc a;
  a.center = ocs_point_to_wcs(common.extrusion(), read_tag_point(tags, 10));
  a.radius = std::abs(tag_real_or(tags, 40, 1.0));
  const double start = tag_real_or(tags, 50, 0.0) * kRadiansPerDegree;
  const double end = has_tag_with_code(tags, 51) ? tag_real_or(tags, 51, 0.0) * kRadiansPerDegree : geom::kTwoPi;
  if (common.extrusion().z < 0.0) {
    a.start_angle = reduce_angle(geom::kPi - end);
    a.end_angle = reduce_angle(geom::kPi - start);
  } else {
    a.start_angle = start;
    a.end_angle = end;
  }
  return a;
}

// Some exporters write the minor axis as the major one, with an axis ratio
// above 1. The ellipse keeps its shape: the longer axis (the given one turned
// a quarter turn counter-clockwise and scaled by the ratio) becomes the major
// axis, the ratio is inverted and the parameters move back by a quarter turn,
// so that every parameter still names the same point of the curve.
void swap_ellipse_axes(doc::Ellipse& e, double ratio) {
  const geom::Point3 major{-e.major_axis.y * ratio, e.major_axis.x * ratio, 0.0};
  if (!std::isfinite(major.x) || !std::isfinite(major.y)) return;  // keeps the clamped ratio 1
  e.major_axis = major;
  e.ratio = std::max(1.0 / ratio, 1e-9);
  e.start_param -= geom::kPi / 2.0;
  e.end_param -= geom::kPi / 2.0;
  if (e.start_param < 0.0) {
    e.start_param += geom::kTwoPi;
    e.end_param += geom::kTwoPi;
  }
}

doc::EntityKind read_ellipse(Tags tags, const doc::EntityCommon& common) {
  doc::Ellipse e;
  e.center = read_tag_point(tags, 10);
  e.major_axis = read_tag_point(tags, 11);
  const double ratio = tag_real_or(tags, 40, 1.0);
  e.ratio = std::min(std::max(ratio, 1e-9), 1.0);
  e.start_param = tag_real_or(tags, 41, 0.0);
  e.end_param = tag_real_or(tags, 42, geom::kTwoPi);
  if (common.extrusion().z < 0.0) {
    const double d = e.end_param - e.start_param;
    if (std::isfinite(d)) {
      double s = std::fmod(d, geom::kTwoPi);
      if (s < 0.0) s += geom::kTwoPi;
      const bool full = s >= geom::kTwoPi || s <= 1e-9 || std::abs(s - geom::kTwoPi) <= 1e-9;
      if (!full) {
        const double start = e.start_param;
        e.start_param = reduce_angle(-e.end_param);
        e.end_param = reduce_angle(-start);
      }
    }
  }
  // Clamping a ratio above 1 to 1 alone would turn the curve into a circle; the axes are swapped instead.
  if (ratio > 1.0 && std::isfinite(ratio)) swap_ellipse_axes(e, ratio);
  return e;
}

std::array<geom::Point3, 4> quad_corners(Tags tags) {
  const geom::Point3 third = read_tag_point(tags, 12);
  return {read_tag_point(tags, 10), read_tag_point(tags, 11), third,
          has_tag_with_code(tags, 13) ? read_tag_point(tags, 13) : third};
}

doc::EntityKind read_wipeout(Tags tags) {
  const geom::Point3 p = read_tag_point(tags, 10);
  const geom::Point3 u = read_tag_point(tags, 11);
  const geom::Point3 v = read_tag_point(tags, 12);
  doc::Wipeout w;
  w.outline = image_clip_to_world(tag_points_2d(tags, 14), p, u, v);
  return w;
}

doc::EntityKind read_leader(Tags tags) {
  doc::Leader l;
  const std::vector<double> xs = collect_tag_reals(tags, 10);
  l.vertices.reserve(xs.size());
  std::size_t vertex = 0;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 10) continue;
    geom::Point3 p{xs[vertex++], 0.0, 0.0};
    bool y_set = false;
    bool z_set = false;
    for (std::size_t k = i + 1; k < tags.size() && tags[k].code != 10; ++k) {
      if (tags[k].code == 20 && !y_set) {
        p.y = tag_number(tags[k]);
        y_set = true;
      } else if (tags[k].code == 30 && !z_set) {
        p.z = tag_number(tags[k]);
        z_set = true;
      }
    }
    l.vertices.push_back(p);
  }
  const dxf::DxfTag* arrow = first_tag(tags, 71);
  l.arrowhead = arrow == nullptr || arrow->as_int() != 0;
  const dxf::DxfTag* spline = first_tag(tags, 72);
  l.spline_path = spline != nullptr && spline->as_int() != 0;
  l.style = has_tag_with_code(tags, 3) ? first_text(tags, 3) : std::string("Standard");
  return l;
}

// Keeps at most `limit` UTF-8 characters of the text.
std::string cut_characters(std::string text, std::size_t limit) {
  text.resize(utf8_prefix(text, limit).size());
  return text;
}

doc::EntityKind read_tolerance(Tags tags) {
  doc::Tolerance t;
  t.insertion = read_tag_point(tags, 10);
  const geom::Point3 d = read_tag_point(tags, 11);
  const bool usable = std::isfinite(d.x) && std::isfinite(d.y) && std::hypot(d.x, d.y) > 1e-12;
  // Kept as read, not made unit length: its users take only its angle.
  t.direction = usable ? d : geom::Point3{1.0, 0.0, 0.0};
  t.style = has_tag_with_code(tags, 3) ? first_text(tags, 3) : std::string("Standard");
  t.text = cut_characters(first_text(tags, 1), 4096);
  return t;
}

}  // namespace

std::optional<doc::EntityKind> read_simple_kind(SimpleKind kind, Tags tags, const doc::EntityCommon& common) {
  switch (kind) {
    case SimpleKind::line: return doc::Line{read_tag_point(tags, 10), read_tag_point(tags, 11)};
    case SimpleKind::point:
      return doc::Point{read_tag_point(tags, 10), tag_real_or(tags, 50, 0.0) * kRadiansPerDegree};
    case SimpleKind::circle: return read_circle(tags, common);
    case SimpleKind::arc: return read_arc(tags, common);
    case SimpleKind::ellipse: return read_ellipse(tags, common);
    case SimpleKind::ray: return doc::Ray{read_tag_point(tags, 10), read_tag_point(tags, 11)};
    case SimpleKind::xline: return doc::XLine{read_tag_point(tags, 10), read_tag_point(tags, 11)};
    case SimpleKind::solid: return doc::Solid{ocs_corners_to_wcs(quad_corners(tags), common)};
    case SimpleKind::trace: return doc::Trace{ocs_corners_to_wcs(quad_corners(tags), common)};
    case SimpleKind::face3d:
      // World corners as read; unlike SOLID and TRACE a missing fourth corner
      // does not repeat the third, it reads as the origin like any missing point.
      return doc::Face3d{{read_tag_point(tags, 10), read_tag_point(tags, 11), read_tag_point(tags, 12),
                          read_tag_point(tags, 13)},
                         static_cast<std::uint8_t>(first_int_or(tags, 70, 0) & 0xFF)};
    case SimpleKind::wipeout: return read_wipeout(tags);
    case SimpleKind::leader: return read_leader(tags);
    case SimpleKind::tolerance: return read_tolerance(tags);
  }
  return std::nullopt;
}

}  // namespace vorn::io
