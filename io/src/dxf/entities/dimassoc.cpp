// Dimension associations: which geometry each definition point of a
// DIMENSION is attached to, read from its DIMASSOC object.
#include <cmath>
#include <cstring>

#include "dxf/entities/dimassoc_p.h"
#include "dxf/entities/entity_updates_p.h"
#include "dxf/entities/record_helpers_p.h"
#include "dxf/objects/walks_p.h"

namespace vorn::io {
namespace {

using Tags = std::span<const dxf::DxfTag>;

// What an association follows on its object. The document's record keeps it as
// `snap` and the kind's value in `parameter`, `second_handle` or `index`.
enum DimAssociationKind : std::uint8_t { StartPoint = 0, EndPoint = 1, MidPoint = 2, Centre = 3,
                                         // AngleOnCircle fills `parameter` with radians,
                                         // Intersection fills `second_handle`, and VertexIndex
                                         // fills `index`, counted from zero. The other kinds need
                                         // only the object's handle.
                                         AngleOnCircle = 4, Intersection = 5, VertexIndex = 6 };

// Accepts a null tag, so the result of first_tag can be passed straight in; a missing group and an
// unreadable handle both come out as none.
std::optional<doc::Handle> handle_of(const dxf::DxfTag* t) {
  if (!t) return std::nullopt;
  auto h = doc::parse_hex_handle(t->text());
  if (!h) return std::nullopt;
  return doc::Handle{*h};
}

// Point references: one per group 1 (at most eight), each up to the next group 1.
std::vector<Tags> point_references(Tags tags) {
  // The spans point into the caller's tags and are valid only as long as those are.
  std::vector<Tags> refs;
  const std::vector<std::size_t> starts = collect_code1_positions(tags, kPointReferenceCap);
  for (std::size_t k = 0; k < starts.size(); ++k) {
    std::size_t end = starts[k] + 1;
    while (end < tags.size() && tags[end].code != 1) ++end;
    // The opening group 1 is left out. With group 1 at positions 4 and 9 the first reference
    // covers 5 to 8; the last reference runs to the next group 1 or the end of the tags.
    refs.push_back(tags.subspan(starts[k] + 1, end - starts[k] - 1));
  }
  return refs;
}

// The direction from c to p in the XY plane, in radians from 0 up to but not including a full
// turn. A point straight below the centre gives -pi/2 from atan2 and so 3*pi/2 here.
double angle_about(geom::Point3 p, geom::Point3 c) {
  constexpr double kTwoPi = 6.283185307179586;
  double a = std::fmod(std::atan2(p.y - c.y, p.x - c.x), kTwoPi);
  if (a < 0) a += kTwoPi;
  // A tiny negative angle plus a full turn can round to the full turn itself, which has to become
  // 0 to stay in range.
  if (a >= kTwoPi) a = 0.0;
  return a;
}

// Circles and arcs are the only objects with a centre here; callers drop the association for
// anything else.
std::optional<geom::Point3> circle_centre(const doc::Entity& e) {
  if (const auto* c = e.get_if<doc::Circle>()) return c->center;
  if (const auto* a = e.get_if<doc::Arc>()) return a->center;
  return std::nullopt;
}

doc::DimAssoc make(DimAssociationKind kind, std::string point, doc::Handle handle) {
  doc::DimAssoc a;
  a.point = std::move(point);
  a.handle = handle;
  a.snap = kind;
  return a;
}

// The associations of a diameter or radius dimension.
std::vector<doc::DimAssoc> radial_dim_associations(SpaceStores& spaces, const doc::Dimension& dim,
                                                   Tags tags) {
  // The first reference that leads to a circle or arc settles the whole dimension. Both points are
  // derived from that one object, and later references are not looked at.
  for (Tags ref : point_references(tags)) {
    const dxf::DxfTag* snap = first_tag(ref, 72);
    if (!snap || (snap->as_int() != 3 && snap->as_int() != 4)) continue;
    const auto handle = handle_of(first_tag(ref, 331));
    if (!handle) continue;
    const doc::Entity* object = spaces.find(*handle);
    if (!object) continue;
    const auto centre = circle_centre(*object);
    if (!centre) continue;
    std::vector<doc::DimAssoc> out;
    // A radius dimension has its definition point at the centre and point 15 on the curve. A
    // diameter has both points on the curve, so each needs its own angle.
    if (dim.kind.tag == doc::DimensionKind::Tag::Radius) {
      out.push_back(make(Centre, "defpt", *handle));
      doc::DimAssoc a = make(AngleOnCircle, "p15", *handle);
      a.parameter = angle_about(dim.point15, *centre);
      out.push_back(std::move(a));
    } else {
      doc::DimAssoc a1 = make(AngleOnCircle, "defpt", *handle);
      a1.parameter = angle_about(dim.definition_point, *centre);
      doc::DimAssoc a2 = make(AngleOnCircle, "p15", *handle);
      a2.parameter = angle_about(dim.point15, *centre);
      out.push_back(std::move(a1));
      out.push_back(std::move(a2));
    }
    return out;
  }
  return {};
}

std::optional<doc::DimAssoc> intersection(SpaceStores& spaces, Tags ref, std::string point,
                                          doc::Handle handle) {
  const auto second = handle_of(first_tag(ref, 332));
  // The second object must exist in the drawing as well; a handle that leads nowhere drops the
  // association.
  if (!second || !spaces.find(*second)) return std::nullopt;
  doc::DimAssoc a = make(Intersection, std::move(point), handle);
  a.second_handle = *second;
  return a;
}

// Attaches one definition point to the object its reference names. None means that this point
// stays unattached; the caller carries on with the others.
std::optional<doc::DimAssoc> associate(SpaceStores& spaces, Tags ref, const std::string& point) {
  const auto handle = handle_of(first_tag(ref, 331));
  if (!handle) return std::nullopt;
  const geom::Point3 snap_point = read_tag_point(ref, 10);
  const dxf::DxfTag* marker_tag = first_tag(ref, 91);
  const std::int64_t marker = marker_tag ? marker_tag->as_int() : 0;
  const dxf::DxfTag* sub_type = first_tag(ref, 73);
  // The marker counts as a segment number, starting at 1, only when the subtype is 2. Otherwise a
  // polyline is handled by the general switch, which looks for the nearest vertex.
  const bool edge = marker > 0 && sub_type && sub_type->as_int() == 2;
  const dxf::DxfTag* snap_tag = first_tag(ref, 72);
  const std::int64_t snap = snap_tag ? snap_tag->as_int() : 0;
  const doc::Entity* object = spaces.find(*handle);
  if (!object) return std::nullopt;

  const auto* poly = object->get_if<doc::LwPolyline>();
  if (edge && poly) {
    const auto c = static_cast<std::int64_t>(poly->vertices.size());
    if (snap == 1 || snap == 13) {
      // An open polyline of c vertices has c - 1 segments, a closed one c, because the closing
      // segment counts too.
      const std::int64_t last = poly->closed ? c : (c == 0 ? 0 : c - 1);
      if (marker > last || c == 0) return std::nullopt;
      doc::DimAssoc a = make(VertexIndex, point, *handle);
      // Segment m runs from vertex m - 1 to vertex m, counted from zero; 13 asks for its start and
      // 1 for its end. The remainder wraps the closing segment: with 4 vertices, marker 4 gives
      // start 3 and end 0.
      a.index = snap == 13 ? marker - 1 : marker % c;
      return a;
    }
    if (snap == 2) return make(MidPoint, point, *handle);
    if (snap == 3 || snap == 4) return make(Centre, point, *handle);
    if (snap == 6) return intersection(spaces, ref, point, *handle);
    return std::nullopt;
  }
  // These are the file's snap numbers, not the values of DimAssociationKind: 13 becomes StartPoint
  // (0) and 10 becomes AngleOnCircle (4).
  switch (snap) {
    case 1:
    case 13:
      if (const auto* line = object->get_if<doc::Line>()) {
        if (snap == 13) return make(StartPoint, point, *handle);
        // A snap point of exactly 0, 0 is not measured against the line; the association goes to
        // the end point.
        if (snap_point.x == 0.0 && snap_point.y == 0.0) return make(EndPoint, point, *handle);
        const double ds = std::hypot(line->start.x - snap_point.x, line->start.y - snap_point.y);
        const double de = std::hypot(line->end.x - snap_point.x, line->end.y - snap_point.y);
        // Snap 1 does not say which end is meant, so the nearer one in XY is taken. At equal
        // distances the start wins.
        return make(de < ds ? EndPoint : StartPoint, point, *handle);
      }
      if (object->is<doc::Point>()) return make(StartPoint, point, *handle);
      if (object->is<doc::Arc>()) return make(snap == 13 ? StartPoint : EndPoint, point, *handle);
      if (poly) {
        const auto i = nearest_vertex_index(poly->vertices, {snap_point.x, snap_point.y});
        if (!i) return std::nullopt;
        doc::DimAssoc a = make(VertexIndex, point, *handle);
        a.index = static_cast<std::int64_t>(*i);
        return a;
      }
      return std::nullopt;
    case 2: return make(MidPoint, point, *handle);
    case 3:
    case 4: return make(Centre, point, *handle);
    case 5:
    case 10: {
      const auto centre = circle_centre(*object);
      if (!centre) return std::nullopt;
      doc::DimAssoc a = make(AngleOnCircle, point, *handle);
      a.parameter = std::atan2(snap_point.y - centre->y, snap_point.x - centre->x);
      return a;
    }
    case 6: return intersection(spaces, ref, point, *handle);
    default: return std::nullopt;
  }
}

}  // namespace

// Among equally near vertices the lowest index wins, since only a strictly smaller key replaces
// the best one.
std::optional<std::size_t> nearest_vertex_index(std::span<const doc::LwVertex> vertices, geom::Vec2 p) {
  if (vertices.empty()) return std::nullopt;
  // Distances compared in the total order of doubles: NaN sorts last.
  auto key = [](double d) {
    std::int64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    // Positive doubles already order like their bits read as integers. For negative ones the shift
    // builds a mask of all bits but the sign, and flipping those reverses their order to match.
    return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
  };
  std::size_t best = 0;
  std::int64_t best_key = key(std::hypot(vertices[0].x - p.x, vertices[0].y - p.y));
  for (std::size_t i = 1; i < vertices.size(); ++i) {
    const std::int64_t k = key(std::hypot(vertices[i].x - p.x, vertices[i].y - p.y));
    if (k < best_key) {
      best_key = k;
      best = i;
    }
  }
  return best;
}

// For callers that hold only the drawing; the lookup is built for this one call.
void read_dim_assoc(doc::Drawing& drawing, std::span<const dxf::DxfTag> tags) {
  SpaceStores spaces(drawing);
  read_dim_assoc(spaces, tags);
}

void read_dim_assoc(SpaceStores& spaces, std::span<const dxf::DxfTag> all) {
  std::size_t start = all.size();
  for (std::size_t i = 0; i < all.size(); ++i) {
    // The search for group 330 must begin at this marker, because a 330 before it names the
    // object's owner and not the dimension. The test for stored text comes first, ahead of reading
    // it.
    if (all[i].code == 100 && all[i].value.has_stored_text() && all[i].stored_text() == "AcDbDimAssoc") {
      start = i;
      break;
    }
  }
  if (start == all.size()) return;
  const Tags tags = all.subspan(start);
  const auto handle = handle_of(first_tag(tags, 330));
  if (!handle) return;
  const doc::Entity* record = spaces.find(*handle);
  if (!record) return;
  const auto* dim = record->get_if<doc::Dimension>();
  // A dimension that already has associations is left as it is.
  if (!dim || !dim->association.empty()) return;

  std::vector<doc::DimAssoc> list;
  using Tag = doc::DimensionKind::Tag;
  if (dim->kind.tag == Tag::Diameter || dim->kind.tag == Tag::Radius) {
    list = radial_dim_associations(spaces, *dim, tags);
  } else {
    static const std::vector<std::string> kLinear{"p13", "p14"};
    static const std::vector<std::string> kAngular{"p13", "p14", "p15", "p16"};
    static const std::vector<std::string> kThreePoint{"p13", "p14", "p15"};
    static const std::vector<std::string> kOrdinate{"p13"};
    // Rotated, aligned and other kinds without a case of their own use the two extension line
    // origins.
    const std::vector<std::string>& names = dim->kind.tag == Tag::Angular2Line    ? kAngular
                                            : dim->kind.tag == Tag::Angular3Point ? kThreePoint
                                            : dim->kind.tag == Tag::Ordinate      ? kOrdinate
                                                                                  : kLinear;
    const dxf::DxfTag* flags_tag = first_tag(tags, 90);
    const std::int64_t flags = flags_tag ? flags_tag->as_int() : 0;
    const std::vector<std::string> associated = select_names_by_mask(names, static_cast<std::uint64_t>(flags), 0);
    const auto refs = point_references(tags);
    // Pairing is by position among the selected names, not the full list: if only p14 is selected,
    // the first reference belongs to p14. A reference that cannot be attached is skipped without
    // shifting the pairs after it.
    for (std::size_t k = 0; k < refs.size() && k < associated.size(); ++k) {
      if (auto a = associate(spaces, refs[k], associated[k])) list.push_back(std::move(*a));
    }
  }
  // With nothing attached the dimension is not updated at all.
  if (list.empty()) return;
  (void)update_entity_for_dimassoc(spaces, *handle, std::move(list));
}

}  // namespace vorn::io
