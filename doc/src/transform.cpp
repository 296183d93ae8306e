// Entity transforms.
#include "vorn/doc/transform.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "vorn/doc/drawing.h"
#include "vorn/doc/ole_frame.h"
#include "vorn/geom/curves.h"

namespace vorn::doc {

// Applies an affine map to drawing entities in place, and builds the maps and copies that depend
// on it. transform_entity derives a signed determinant, one length scale and one rotation from the
// matrix, then dispatches on the entity type: positions go through the full matrix, while plain
// lengths and angles use the derived values. Nested inserts and embedded text are wrapped in a
// temporary Entity and sent through the same dispatcher. Array copying clones a source, fixes its
// handles and tag, and moves it with a translation. Angles are normalized to [0, 2*pi), with
// non-finite ones becoming 0.
double normalize_angle_n(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  double r = std::fmod(angle, geom::kTwoPi);
  if (r < 0.0) r += geom::kTwoPi;
  // Adding two pi to a tiny negative remainder can round to exactly two pi; folding that to 0
  // keeps the upper end excluded.
  if (r >= geom::kTwoPi) r = 0.0;
  return r;
}

namespace {

using geom::Affine2;

// Summary of the matrix for values that cannot be mapped as points. s is the square root of the
// area factor, so uneven scaling by 2 and 8 counts as 4 for lengths. rot is the angle of the
// mapped x axis. A mirror that negates x has det -1, s 1 and rot pi.
struct Derived {
  double det;
  double s;
  double rot;
  bool mirrored() const { return det < 0.0; }
};

Derived derive(const Affine2& m) {
  const double det = m.a * m.d - m.c * m.b;
  return {det, std::sqrt(std::fabs(det)), normalize_angle_n(std::atan2(m.b, m.a))};
}

// Maps x and y; z is left as it was.
void map_point(Point3& p, const Affine2& m) {
  const Vec2 q = m.apply_point({p.x, p.y});
  p.x = q.x;
  p.y = q.y;
}

Vec2 map_point2(Vec2 p, const Affine2& m) { return m.apply_point(p); }

// Maps a direction by the linear part; its z becomes 0.
void map_vector_flat(Point3& v, const Affine2& m) {
  const Vec2 q = m.apply_vector({v.x, v.y});
  v = {q.x, q.y, 0.0};
}

// The result is rescaled to length 1, because a scaling matrix would stretch it. A direction that
// the matrix flattens to almost nothing becomes the zero vector.
void map_unit_direction(Point3& v, const Affine2& m) {
  const Vec2 q = m.apply_vector({v.x, v.y});
  const double len = q.length();
  if (len > 1e-9) {
    v = {q.x / len, q.y / len, 0.0};
  } else {
    v = {0.0, 0.0, 0.0};
  }
}

void transform_mtext_data(MTextData& t, const Affine2& m, const Derived& k) {
  map_point(t.insertion, m);
  t.height *= k.s;
  t.reference_width *= k.s;
  if (t.columns) {
    t.columns->gutter *= k.s;
    t.columns->height *= k.s;
    for (double& h : t.columns->heights) h *= k.s;
  }
  t.rotation = normalize_angle_n(t.rotation + k.rot);
}

// With mirror_keeps_rotation set, a mirroring map moves and scales the text but leaves its angle
// alone, and non-mirroring maps add rot.
void transform_text_fields(Text& t, const Affine2& m, const Derived& k, bool mirror_keeps_rotation) {
  map_point(t.insertion, m);
  if (t.alignment_point) map_point(*t.alignment_point, m);
  t.height *= k.s;
  if (!(mirror_keeps_rotation && k.mirrored())) t.rotation = normalize_angle_n(t.rotation + k.rot);
}

void transform_loops(std::vector<BoundaryLoop>& loops, const Affine2& m, const Derived& k) {
  for (BoundaryLoop& loop : loops) {
    for (LwVertex& v : loop.vertices) {
      const Vec2 q = m.apply_point({v.x, v.y});
      v.x = q.x;
      v.y = q.y;
      // A bulge's sign tells which way the arc turns, and a mirror reverses that: 0.5 becomes
      // -0.5. Its size is independent of scale.
      if (k.mirrored()) v.bulge = -v.bulge;
    }
  }
}

void transform_insert_data(InsertData& ins, const Affine2& m, const Derived& k) {
  map_point(ins.insertion, m);
  ins.scale = ins.scale * k.s;
  ins.rotation = normalize_angle_n(ins.rotation + k.rot);
  // A mirrored insert is expressed as a negative x scale plus a new angle. As rho already includes
  // rot, the sum comes to rot - old + pi. For the mirror that negates x (rot pi) and an old angle
  // of 0.5 that is -0.5 modulo two pi, and with the flipped x scale both block axes land on their
  // mirror images. Columns run along the block's x axis, so their spacing changes sign too.
  if (k.mirrored()) {
    ins.scale.x = -ins.scale.x;
    const double rho = ins.rotation;
    ins.rotation = normalize_angle_n((k.rot - rho) + (geom::kPi + k.rot));
    ins.column_spacing = -ins.column_spacing;
  }
  ins.column_spacing *= k.s;
  ins.row_spacing *= k.s;
  // Attributes hold their own positions, not ones relative to the insert, so each is mapped
  // separately along with its embedded text.
  for (AttributeRecord& att : ins.attributes) {
    map_point(att.insertion, m);
    if (att.alignment_point) map_point(*att.alignment_point, m);
    att.height *= k.s;
    att.rotation = normalize_angle_n(att.rotation + k.rot);
    transform_attribute_mtext(att, m);
  }
}

void transform_arc(Arc& arc, const Affine2& m, const Derived& k) {
  const Vec2 c{arc.center.x, arc.center.y};
  // The end points must be taken from the old centre, radius and angles before those change; the
  // new angles are then read back from the mapped points around the mapped centre.
  const Vec2 s = c + arc.radius * Vec2{std::cos(arc.start_angle), std::sin(arc.start_angle)};
  const Vec2 e = c + arc.radius * Vec2{std::cos(arc.end_angle), std::sin(arc.end_angle)};
  map_point(arc.center, m);
  arc.radius *= k.s;
  const Vec2 c2{arc.center.x, arc.center.y};
  const Vec2 s2 = m.apply_point(s) - c2;
  const Vec2 e2 = m.apply_point(e) - c2;
  const double a_s = normalize_angle_n(std::atan2(s2.y, s2.x));
  const double a_e = normalize_angle_n(std::atan2(e2.y, e2.x));
  // Arcs run counterclockwise from start to end, and a mirror reverses that, so the ends trade
  // places. An arc from 0 to 90 degrees with x negated has its ends at 180 and 90, and is stored
  // as 90 to 180.
  if (k.mirrored()) {
    arc.start_angle = a_e;
    arc.end_angle = a_s;
  } else {
    arc.start_angle = a_s;
    arc.end_angle = a_e;
  }
}

void transform_ellipse(Ellipse& el, const Affine2& m, const Derived& k) {
  // Copies of the old centre and axis are needed because the end points are evaluated on the old
  // ellipse after the entity has been updated.
  const Vec2 c_old{el.center.x, el.center.y};
  const Vec2 major_old{el.major_axis.x, el.major_axis.y};
  map_point(el.center, m);
  map_vector_flat(el.major_axis, m);
  const double w = el.end_param - el.start_param;
  if (!std::isfinite(w)) return;
  double r = std::fmod(w, geom::kTwoPi);
  if (r < 0.0) r += geom::kTwoPi;
  // A full turn has a remainder of about 0 or two pi. Its two ends are the same point, so
  // recomputing the parameters would collapse the ellipse to nothing; they are left as they are.
  if (r >= geom::kTwoPi || r <= 1e-9 || std::fabs(r - geom::kTwoPi) < 1e-9) return;
  // A quarter turn of the major axis, with the same length; point_at applies the ratio to get the
  // true minor axis.
  const Vec2 minor_dir{-major_old.y, major_old.x};
  auto point_at = [&](double t) { return c_old + std::cos(t) * major_old + el.ratio * std::sin(t) * minor_dir; };
  const Vec2 ps = m.apply_point(point_at(el.start_param));
  const Vec2 pe = m.apply_point(point_at(el.end_param));
  geom::Ellipse2 fresh;
  fresh.center = {el.center.x, el.center.y};
  fresh.major_axis = {el.major_axis.x, el.major_axis.y};
  fresh.ratio = el.ratio;
  // The parameters are looked up on the ellipse as already mapped, and swapped below for a mirror
  // for the same reason as in transform_arc.
  const double ts = geom::ellipse_param_at_point(fresh, ps);
  const double te = geom::ellipse_param_at_point(fresh, pe);
  if (k.mirrored()) {
    el.start_param = te;
    el.end_param = ts;
  } else {
    el.start_param = ts;
    el.end_param = te;
  }
}

void transform_helix(Helix& h, const Affine2& m, const Derived& k) {
  // Taken before the axis moves; the new start angle is the direction from the mapped axis to this
  // mapped point. A mirror also reverses the sense of winding, hence the ccw flip.
  const Vec2 start{h.axis_base.x + h.radius * std::cos(h.start_angle), h.axis_base.y + h.radius * std::sin(h.start_angle)};
  map_point(h.axis_base, m);
  h.radius *= k.s;
  h.top_radius *= k.s;
  h.height *= k.s;
  const Vec2 mapped = m.apply_point(start);
  h.start_angle = normalize_angle_n(std::atan2(mapped.y - h.axis_base.y, mapped.x - h.axis_base.x));
  if (k.mirrored()) h.ccw = !h.ccw;
}

void transform_dimension(Dimension& dim, const Affine2& m, const Derived& k) {
  map_point(dim.definition_point, m);
  map_point(dim.text_midpoint, m);
  map_point(dim.point13, m);
  map_point(dim.point14, m);
  map_point(dim.point15, m);
  map_point(dim.point16, m);
  // For the other kinds angle is left untouched, and their points alone carry the orientation.
  if (dim.kind.tag == DimensionKind::Tag::Rotated) dim.kind.angle = normalize_angle_n(dim.kind.angle + k.rot);
  if (dim.extension_angle) {
    // A mirror reflects directions: for a reflection in a line at angle t the
    // x axis goes to 2t = rot and a direction at angle phi to rot - phi.
    dim.extension_angle = k.mirrored() ? normalize_angle_n(k.rot - *dim.extension_angle)
                                       : normalize_angle_n(*dim.extension_angle + k.rot);
  }
  if (dim.jog_line) map_point(*dim.jog_line, m);
  if (dim.jogged) {
    map_point(dim.jogged->first, m);
    map_point(dim.jogged->second, m);
  }
  for (DimBreak& b : dim.breaks) {
    map_point(b.point, m);
    b.size *= k.s;
  }
  // The named block is not transformed along with the dimension, so the name is dropped instead of
  // referring to graphics in the old position.
  dim.block_name.reset();
}

void transform_multileader(MultiLeader& ml, const Affine2& m, const Derived& k) {
  for (LeaderLine& leader : ml.leaders) {
    for (auto& line : leader.lines) {
      for (Point3& p : line) map_point(p, m);
    }
    map_point(leader.connection, m);
  }
  if (ml.content) {
    MTextData& c = *ml.content;
    map_point(c.insertion, m);
    c.height *= k.s;
    c.reference_width *= k.s;
    if (c.columns) {
      c.columns->gutter *= k.s;
      c.columns->height *= k.s;
      for (double& h : c.columns->heights) h *= k.s;
    }
  }
  for (InsertData& block : ml.blocks) {
    // Each block is moved into a temporary Insert so that it gets the same treatment as a
    // stand-alone one, mirror handling included, and is then moved back into its slot.
    Entity wrapped;
    wrapped.kind = Insert{std::move(block)};
    transform_entity(wrapped, m);
    block = std::move(static_cast<InsertData&>(kind_get<Insert>(wrapped.kind)));
  }
}

void transform_table(Table& table, const Affine2& m, const Derived& k) {
  if (table.breaks) {
    table.breaks->height *= k.s;
    table.breaks->spacing *= k.s;
    for (double& h : table.breaks->heights) h *= k.s;
    // Offsets are displacements, so they take the linear part alone; a pure translation leaves
    // them unchanged while the insertion point moves.
    for (Vec2& o : table.breaks->offsets) o = m.apply_vector(o);
  }
  map_point(table.insertion, m);
  for (double& w : table.column_widths) w *= k.s;
  for (double& h : table.row_heights) h *= k.s;
  table.text_height *= k.s;
}

// Rewrites the direction as a unit vector with z 0. An unusable direction counts as angle 0, as in
// tolerance_rotation. A mirror keeps the angle, and other maps add rot: (0, 2) under a quarter
// turn becomes (-1, 0).
void transform_tolerance(Tolerance& tol, const Affine2& m, const Derived& k) {
  map_point(tol.insertion, m);
  double alpha = 0.0;
  const double x = tol.direction.x;
  const double y = tol.direction.y;
  if (std::isfinite(x) && std::isfinite(y) && std::hypot(x, y) > 1e-12) alpha = normalize_angle_n(std::atan2(y, x));
  const double angle = k.mirrored() ? alpha : normalize_angle_n(alpha + k.rot);
  tol.direction = {std::cos(angle), std::sin(angle), 0.0};
}

void transform_corners(std::array<Point3, 4>& corners, const Affine2& m) {
  for (Point3& p : corners) map_point(p, m);
}

}  // namespace

// Changes the entity's kind data and leaves its handle and common data alone. A type without a
// case here passes through unchanged, so a new entity type needs its own case.
void transform_entity(Entity& entity, const geom::Affine2& m) {
  const Derived k = derive(m);
  switch (entity.type()) {
    case EntityType::Line: {
      auto& p = kind_get<Line>(entity.kind);
      map_point(p.start, m);
      map_point(p.end, m);
      break;
    }
    case EntityType::Point: map_point(kind_get<Point>(entity.kind).position, m); break;
    case EntityType::Circle: {
      auto& p = kind_get<Circle>(entity.kind);
      map_point(p.center, m);
      p.radius *= k.s;
      break;
    }
    case EntityType::Arc: transform_arc(kind_get<Arc>(entity.kind), m, k); break;
    case EntityType::Ellipse: transform_ellipse(kind_get<Ellipse>(entity.kind), m, k); break;
    case EntityType::LwPolyline: {
      auto& p = kind_get<LwPolyline>(entity.kind);
      for (LwVertex& v : p.vertices) {
        const Vec2 q = m.apply_point({v.x, v.y});
        v.x = q.x;
        v.y = q.y;
        v.start_width *= k.s;
        v.end_width *= k.s;
        if (k.mirrored()) v.bulge = -v.bulge;
      }
      p.constant_width *= k.s;
      break;
    }
    case EntityType::Polyline3d:
      for (Point3& v : kind_get<Polyline3d>(entity.kind).vertices) map_point(v, m);
      break;
    case EntityType::Spline: kind_get<Spline>(entity.kind).transform(m); break;
    case EntityType::Helix: transform_helix(kind_get<Helix>(entity.kind), m, k); break;
    case EntityType::Ray: {
      auto& p = kind_get<Ray>(entity.kind);
      map_point(p.base, m);
      map_unit_direction(p.direction, m);
      break;
    }
    case EntityType::XLine: {
      auto& p = kind_get<XLine>(entity.kind);
      map_point(p.base, m);
      map_unit_direction(p.direction, m);
      break;
    }
    case EntityType::Text: transform_text_fields(kind_get<Text>(entity.kind), m, k, true); break;
    case EntityType::MText: transform_mtext_data(kind_get<MText>(entity.kind), m, k); break;
    case EntityType::AttDef: {
      auto& p = kind_get<AttDef>(entity.kind);
      // AttDef serves both as a text and as an attribute record, so its plain text fields and its
      // embedded multiline text are transformed in two steps.
      transform_text_fields(p, m, k, true);
      transform_attribute_mtext(p, m);
      break;
    }
    case EntityType::Insert: transform_insert_data(kind_get<Insert>(entity.kind), m, k); break;
    case EntityType::Dimension: transform_dimension(kind_get<Dimension>(entity.kind), m, k); break;
    case EntityType::MLine: {
      auto& p = kind_get<MLine>(entity.kind);
      for (MlineVertex& v : p.vertices) {
        map_point(v.position, m);
        for (MlineBreak& b : v.breaks) {
          b.from *= k.s;
          b.to *= k.s;
        }
      }
      // The sign of the scale decides on which side the offset lines lie, so a mirror negates it:
      // 2 becomes -2 when s is 1.
      p.scale *= k.mirrored() ? -k.s : k.s;
      break;
    }
    case EntityType::Leader:
      for (Point3& v : kind_get<Leader>(entity.kind).vertices) map_point(v, m);
      break;
    case EntityType::MultiLeader: transform_multileader(kind_get<MultiLeader>(entity.kind), m, k); break;
    case EntityType::Hatch: {
      auto& p = kind_get<Hatch>(entity.kind);
      transform_loops(p.loops, m, k);
      p.pattern_scale *= k.s;
      p.pattern_angle = normalize_angle_n(p.pattern_angle + k.rot);
      // The pattern origin is a position and moves with the matrix, whereas the pattern's scale
      // and angle use the derived values.
      p.origin = map_point2(p.origin, m);
      break;
    }
    case EntityType::MPolygon: {
      auto& p = kind_get<MPolygon>(entity.kind);
      transform_loops(p.loops, m, k);
      p.pattern_scale *= k.s;
      p.pattern_angle = normalize_angle_n(p.pattern_angle + k.rot);
      p.origin = map_point2(p.origin, m);
      break;
    }
    case EntityType::Trace: transform_corners(kind_get<Trace>(entity.kind).corners, m); break;
    case EntityType::Solid: transform_corners(kind_get<Solid>(entity.kind).corners, m); break;
    case EntityType::Face3d: transform_corners(kind_get<Face3d>(entity.kind).corners, m); break;
    case EntityType::PolyfaceMesh:
      for (Point3& v : kind_get<PolyfaceMesh>(entity.kind).vertices) map_point(v, m);
      break;
    case EntityType::Region: transform_loops(kind_get<Region>(entity.kind).loops, m, k); break;
    case EntityType::Viewport: {
      auto& p = kind_get<Viewport>(entity.kind);
      map_point(p.center, m);
      p.width *= k.s;
      p.height *= k.s;
      break;
    }
    case EntityType::Image: {
      auto& p = kind_get<Image>(entity.kind);
      map_point(p.insertion, m);
      // The u and v vectors carry size and orientation together, so a mirror or uneven scale needs
      // no separate handling.
      map_vector_flat(p.u, m);
      map_vector_flat(p.v, m);
      break;
    }
    case EntityType::Underlay: {
      auto& p = kind_get<Underlay>(entity.kind);
      map_point(p.insertion, m);
      map_vector_flat(p.u, m);
      map_vector_flat(p.v, m);
      break;
    }
    case EntityType::Wipeout:
      for (Vec2& v : kind_get<Wipeout>(entity.kind).outline) v = m.apply_point(v);
      break;
    case EntityType::Table: transform_table(kind_get<Table>(entity.kind), m, k); break;
    case EntityType::Tolerance: transform_tolerance(kind_get<Tolerance>(entity.kind), m, k); break;
    case EntityType::Unsupported: {
      auto& p = kind_get<Unsupported>(entity.kind);
      // Other unsupported entities keep their raw groups unchanged.
      if (is_ole_frame(p.type_name)) transform_ole_frame_groups(p.groups, m);
      break;
    }
  }
}

// Works on a copy and returns it, leaving form unmodified. The string in the second place is
// passed through as it is.
std::pair<MTextData, std::string> transform_embedded_mtext(const std::pair<MTextData, std::string>& form,
                                                           const geom::Affine2& m) {
  Entity wrapped;
  wrapped.kind = MText{form.first};
  transform_entity(wrapped, m);
  return {static_cast<MTextData&>(kind_get<MText>(wrapped.kind)), form.second};
}

void transform_attribute_mtext(AttributeRecord& attribute, const geom::Affine2& m) {
  if (attribute.multiline) attribute.multiline = transform_embedded_mtext(*attribute.multiline, m);
}

// Builds the map from view coordinates to the sheet: scale by height over view height, turn by the
// twist, then shift so that view_center lands on center. With height 10, view height 100, no
// twist, view centre (50, 20) and centre (5, 5), k is 0.1 and the shift (0, 3), which takes (50,
// 20) to (5, 5). view_height must not be zero.
geom::Affine2 viewport_transform(const Viewport& vp) {
  const double k = vp.height / vp.view_height;
  const double theta = std::isfinite(vp.twist) ? vp.twist : 0.0;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const double vx = vp.view_center.x;
  const double vy = vp.view_center.y;
  return geom::Affine2{k * c, k * s, -k * s, k * c, vp.center.x - k * (c * vx - s * vy),
                       vp.center.y - k * (s * vx + c * vy)};
}

// Lists offsets row by row for rows first_row up to but not including end_row. Rows keep their
// absolute number, so a later band continues the grid: rows 1 to 3 with 2 columns and spacings 10
// and 5 give (0, 5), (10, 5), (0, 10), (10, 10).
std::vector<Vec2> array_offsets(std::uint64_t first_row, std::uint64_t end_row, std::uint64_t columns,
                                double column_spacing, double row_spacing) {
  std::vector<Vec2> out;
  // Reserve only a sane amount up front; a larger array grows as it is filled.
  constexpr std::uint64_t kReserveLimit = 1u << 20;
  // Dividing the limit avoids the overflow that multiplying rows by columns could cause, and the
  // test for columns before it keeps the division valid.
  if (end_row > first_row && columns > 0 && (end_row - first_row) <= kReserveLimit / columns)
    out.reserve(static_cast<std::size_t>((end_row - first_row) * columns));
  for (std::uint64_t r = first_row; r < end_row; ++r) {
    for (std::uint64_t c = 0; c < columns; ++c) {
      out.push_back({static_cast<double>(c) * column_spacing, static_cast<double>(r) * row_spacing});
    }
  }
  return out;
}

void array_action_tag(std::vector<RawGroup>& groups, bool tagged) {
  // Every tag section goes (its name compared ignoring ASCII case, like other
  // application names), each up to the next 1001 group: removing only the first
  // would leave an untagged entity still marked as a copy, and a tagged one with
  // a stale section beside the one appended below, where it must end with one.
  constexpr std::string_view kTag = "AcDbBlockArrayActionTag";
  bool in_tag = false;
  // The predicate carries state from one group to the next, so it depends on the groups being
  // tested front to back. in_tag is captured by reference, so copies of the predicate share it.
  std::erase_if(groups, [&](const RawGroup& g) {
    if (g.code == 1001) in_tag = equals_ignoring_ascii_case(g.text, kTag);
    return in_tag;
  });
  if (tagged) {
    groups.push_back({std::string(kTag), 1001});
    groups.push_back({"1", 1070});
  }
}

// One step of the array copies: copy `index` of the source, with its handle
// (given earlier, else a fresh one), its hatch boundary links, its 1005 groups
// and its array tag updated, moved by its offset; the pair (source handle,
// copy handle) is appended to `new_handles`.
Entity next_array_copy(const ArrayCopyInput& input, std::size_t index, Drawing& drawing,
                       std::vector<std::pair<Handle, Handle>>& new_handles) {
  const Entity& source = *input.source;
  const Vec2 offset = input.offsets[index];
  Entity copy = Entity::clone(source);
  Handle handle;
  bool recorded = false;
  if (input.given_handles != nullptr) {
    // Looked up by source handle and copy index. A recorded handle is reused as it stands, without
    // allocating or moving the seed.
    const auto it = input.given_handles->find({source.handle, index});
    if (it != input.given_handles->end()) {
      handle = it->second;
      recorded = true;
    }
  }
  if (!recorded) {
    handle = drawing.allocate_handle();
    drawing.advance_handle_seed(handle);
  }
  if (auto* hatch = copy.get_if<Hatch>(); hatch != nullptr && input.boundary_offsets != nullptr) {
    const auto& source_loops = kind_get<Hatch>(source.kind).loops;
    const std::size_t loops = std::min(hatch->loops.size(), source_loops.size());
    for (std::size_t l = 0; l < loops; ++l) {
      auto& sources = hatch->loops[l].sources;
      const std::size_t count = std::min(sources.size(), source_loops[l].sources.size());
      for (std::size_t s = 0; s < count; ++s) {
        const Handle object = sources[s];
        const auto off = input.boundary_offsets->find(object);
        if (off == input.boundary_offsets->end() || index >= off->second.size()) continue;
        const Vec2 recorded_offset = off->second[index];
        // A boundary link is redirected to the copied boundary object only if that object was
        // offset by exactly the same amount at this index and has a given handle; otherwise the
        // copied hatch stays linked to the source's boundary.
        if (recorded_offset.x != offset.x || recorded_offset.y != offset.y) continue;
        if (input.given_handles == nullptr) continue;
        const auto given = input.given_handles->find({object, index});
        if (given != input.given_handles->end()) sources[s] = given->second;
      }
    }
  }
  // 1005 groups hold handles as hex text. Those naming input.repoint are changed to this copy's
  // handle; other or unparsable ones stay.
  for (RawGroup& g : copy.common.xdata_mut()) {
    if (g.code != 1005) continue;
    const auto parsed = parse_hex_handle(g.text);
    if (parsed && *parsed == input.repoint.value) g.text = hex_text(handle);
  }
  array_action_tag(copy.common.xdata_mut(), true);
  // A translation has det 1, s 1 and rot 0, so sizes and orientation are kept.
  transform_entity(copy, geom::Affine2::translation(offset.x, offset.y));
  copy.handle = handle;
  new_handles.emplace_back(source.handle, handle);
  return copy;
}

std::vector<Entity> array_copies(const ArrayCopyInput& input, Drawing& drawing,
                                 std::vector<std::pair<Handle, Handle>>& new_handles) {
  std::vector<Entity> out;
  // Without a source there is nothing to copy, and new_handles stays untouched. Otherwise the
  // copies follow the order of the offsets, with one pair appended for each.
  if (input.source == nullptr) return out;
  out.reserve(input.offsets.size());
  for (std::size_t index = 0; index < input.offsets.size(); ++index)
    out.push_back(next_array_copy(input, index, drawing, new_handles));
  return out;
}

// Collects points together with the handle and vertex index needed to write a moved point back.
// Index 0 is a line's start and 1 its end; for a polyline it is the position in vertices. Handles
// that are not in the store and other entity types are skipped.
std::vector<StretchVertex> stretch_vertices(const ObjectStore& store, std::span<const Handle> handles) {
  std::vector<StretchVertex> out;
  for (const Handle handle : handles) {
    const SharedEntity record = store.get(handle);
    if (!record) continue;
    if (const auto* line = record->get_if<Line>()) {
      out.push_back({{line->start.x, line->start.y}, handle, 0});
      out.push_back({{line->end.x, line->end.y}, handle, 1});
    } else if (const auto* poly = record->get_if<LwPolyline>();
               poly != nullptr && record->common.extrusion().x == 0.0 && record->common.extrusion().y == 0.0) {
      // Polylines with a tilted extrusion do not get here: their vertices lie in a plane of their
      // own, so x and y are not drawing coordinates.
      for (std::size_t i = 0; i < poly->vertices.size(); ++i)
        out.push_back({{poly->vertices[i].x, poly->vertices[i].y}, handle, i});
    }
  }
  return out;
}

}  // namespace vorn::doc
