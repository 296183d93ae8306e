// Record helpers shared by every DXF record reader of the import.
#include <cmath>
#include <limits>

#include "dxf/entities/record_helpers_p.h"
#include "vorn/base/text.h"
#include "vorn/geom/curves.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

// Reads numbers, text and points out of a tag slice, cuts out extended data, and turns planar
// outlines given in an object coordinate system into world coordinates. Lookups of a single value
// go through first_tag, so the first tag of a code wins, and reals go through tag_number, so they
// are finite. Slices returned for extended data are views into the caller's tags and live no
// longer than those. Outline conversion expands bulges through arc_points before it applies the
// arbitrary axis matrix, and ocs_outline_needs_transform uses the same expansion to measure
// whether converting makes a difference.
double tag_number(const dxf::DxfTag& tag) {
  switch (tag.kind()) {
    case dxf::DxfValueKind::Hex: return 0.0;
    case dxf::DxfValueKind::Text: {
      const auto v = dxf::parse_dxf_decimal(trim_unicode_space(tag.stored_text()));
      return v && std::isfinite(*v) ? *v : 0.0;
    }
    case dxf::DxfValueKind::Real: {
      const double v = tag.value.real_value();
      return std::isfinite(v) ? v : 0.0;
    }
    case dxf::DxfValueKind::Int: return static_cast<double>(tag.value.int_value());
    case dxf::DxfValueKind::Bool: return tag.value.bool_value() ? 1.0 : 0.0;
  }
  return 0.0;
}

// The pointer leads into the caller's tag storage and must not outlive it.
const dxf::DxfTag* first_tag(Tags tags, std::int32_t code) {
  for (const auto& t : tags) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

bool has_tag_with_code(Tags tags, std::int32_t code) { return first_tag(tags, code) != nullptr; }

std::string first_text(Tags tags, std::int32_t code) {
  const dxf::DxfTag* t = first_tag(tags, code);
  return t ? t->text() : std::string{};
}

std::int64_t first_int_or(Tags tags, std::int32_t code, std::int64_t fallback) {
  const dxf::DxfTag* t = first_tag(tags, code);
  return t ? t->as_int() : fallback;
}

geom::Point3 read_tag_point(Tags tags, std::int32_t code) {
  return {tag_real_or(tags, code, 0.0), tag_real_or(tags, code + 10, 0.0), tag_real_or(tags, code + 20, 0.0)};
}

std::optional<double> find_tag_number(Tags tags, std::int32_t code) {
  const dxf::DxfTag* t = first_tag(tags, code);
  if (t == nullptr) return std::nullopt;
  return tag_number(*t);
}

double tag_real_or(Tags tags, std::int32_t code, double fallback) {
  const dxf::DxfTag* t = first_tag(tags, code);
  return t ? tag_number(*t) : fallback;
}

geom::Vec2 rotated_tag_point(Tags tags, std::int32_t a, std::int32_t b, double angle) {
  const double x = tag_real_or(tags, a, 0.0);
  const double y = tag_real_or(tags, a + 10, 0.0);
  double ox = tag_real_or(tags, b, 0.0);
  double oy = tag_real_or(tags, b + 10, 0.0);
  if (!std::isfinite(ox) || !std::isfinite(oy)) ox = oy = 0.0;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // Turns the point clockwise by the angle, then adds the origin: (1, 0) at a quarter turn with
  // origin (10, 20) gives (10, 19).
  const geom::Vec2 r{x * c + y * s + ox, -x * s + y * c + oy};
  // A non-finite angle makes the sum NaN; the fallback then drops the origin as well as the
  // rotation.
  return r.is_finite() ? r : geom::Vec2{x, y};
}

std::vector<geom::Vec2> tag_points_2d(Tags tags, std::int32_t code) {
  std::vector<double> xs;
  std::vector<double> ys;
  for (const auto& t : tags) {
    if (t.code == code) xs.push_back(tag_number(t));
    else if (t.code == code + 10) ys.push_back(tag_number(t));
  }
  // Pairing goes by position in the two lists, not by neighbouring tags: x values 1 and 2 with the
  // single y value 5 give just (1, 5).
  const std::size_t n = std::min(xs.size(), ys.size());
  std::vector<geom::Vec2> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back({xs[i], ys[i]});
  return out;
}

namespace {

std::string_view stored_trimmed(const dxf::DxfTag& t) { return trim_unicode_space(t.stored_text()); }

// Text of a tag for comparisons: stored text where there is one, else the
// formatted number (a 1000 tag is always text, but binary files may vary).
bool tag_text_is(const dxf::DxfTag& t, std::string_view wanted) {
  if (t.value.has_stored_text()) return stored_trimmed(t) == wanted;
  return trim_unicode_space(t.text()) == wanted;
}

}  // namespace

Tags xdata_of_application(Tags tags, std::string_view application) {
  const std::string_view wanted = trim_unicode_space(application);
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 1001) continue;
    if (!equals_ignoring_ascii_case(stored_trimmed(tags[i]), wanted)) continue;
    std::size_t end = i + 1;
    while (end < tags.size() && tags[end].code != 1001) ++end;
    // Leaves out the 1001 tag itself. An application named with nothing after it gives an empty
    // slice, and a later 1001 of the same name is not looked at.
    return tags.subspan(i + 1, end - i - 1);
  }
  return {};
}

Tags own_app_xdata(Tags tags) {
  const Tags own = xdata_of_application(tags, "VORN");
  return own.empty() ? xdata_of_application(tags, "TOLVERIN") : own;
}

Tags xdata_braced_list(Tags tags, std::string_view name) {
  const std::string_view wanted = trim_unicode_space(name);
  std::size_t i = 0;
  while (i < tags.size() &&
         !(tags[i].code == 1000 && equals_ignoring_ascii_case(stored_trimmed(tags[i]), wanted))) {
    ++i;
  }
  // Covers both a name that was not found (i equals the size) and a name in the last tag, so
  // tags[i + 1] below is in range.
  if (i + 1 >= tags.size()) return {};
  if (tags[i + 1].code != 1002 || !tag_text_is(tags[i + 1], "{")) return {};
  const std::size_t begin = i + 2;
  // Counts only the braces inside the list, so a "}" at depth 0 is the list's own. For "{ a { b }
  // c }" the slice is "a { b } c", inner braces included.
  std::size_t depth = 0;
  for (std::size_t k = begin; k < tags.size(); ++k) {
    if (tags[k].code != 1002) continue;
    if (tag_text_is(tags[k], "{")) {
      ++depth;
    } else if (tag_text_is(tags[k], "}")) {
      if (depth == 0) return tags.subspan(begin, k - begin);
      --depth;
    }
  }
  // A list that is never closed runs to the end of the slice.
  return tags.subspan(begin);
}

bool has_paperview_marker(Tags tags) {
  for (const auto& t : own_app_xdata(tags)) {
    if (t.code != 1000) continue;
    // The first 1000 tag decides alone; a "paperview" in a later one does not count.
    return equals_ignoring_ascii_case(trim_unicode_space(t.text()), "paperview");
  }
  return false;
}

std::optional<std::string> owner_handle_text(Tags tags) {
  bool in_group = false;
  for (const auto& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == 102) {
      // A "{" tag opens a group and the next 102 tag, whatever its text, closes it.
      in_group = !in_group && stored_trimmed(t).starts_with("{");
      continue;
    }
    if (t.code == 330 && !in_group) return t.text();
  }
  return std::nullopt;
}

// --- OCS helpers -------------------------------------------------------------

geom::Point3 transform_point4(const geom::Mat4& m, geom::Point3 p) { return m.apply_point(p); }

namespace {

bool is_world_z(geom::Point3 n) {
  return std::abs(n.x) < 1e-12 && std::abs(n.y) < 1e-12 && std::abs(n.z - 1.0) < 1e-12;
}

}  // namespace

geom::Point3 ocs_point_to_wcs(geom::Point3 extrusion, geom::Point3 p) {
  // For the default extrusion the point comes back bit for bit, with no rounding from a matrix.
  if (is_world_z(extrusion)) return p;
  return transform_point4(geom::arbitrary_axis(extrusion), p);
}

std::array<geom::Point3, 4> ocs_corners_to_wcs(const std::array<geom::Point3, 4>& corners,
                                               const doc::EntityCommon& common) {
  std::array<geom::Point3, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) out[i] = ocs_point_to_wcs(common.extrusion(), corners[i]);
  return out;
}

double reduce_angle(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  double r = std::fmod(angle, geom::kTwoPi);
  if (r < 0.0) r += geom::kTwoPi;
  // A tiny negative remainder such as -1e-20 rounds to exactly 2pi after the addition, which would
  // fall outside the half-open range.
  if (r >= geom::kTwoPi) r = 0.0;
  return r;
}

// Sends the unit direction of the angle through the matrix and measures it again in the world XY
// plane. With extrusion (0, 0, -1) x is mirrored, so pi/4 becomes 3pi/4. The matrix must carry no
// translation, since the direction is transformed as a point.
double ocs_angle_to_wcs(const geom::Mat4& m, double angle) {
  const geom::Point3 d = transform_point4(m, {std::cos(angle), std::sin(angle), 0.0});
  // The direction stands almost upright on the XY plane and has no usable angle there, so the
  // input is returned as it is, not reduced.
  if (std::hypot(d.x, d.y) <= 1e-9) return angle;
  const double a = std::atan2(d.y, d.x);
  if (!std::isfinite(a)) return 0.0;
  return reduce_angle(a);
}

namespace {

// Upper limit for the points of a single arc.
constexpr std::uint64_t kArcPointBudget = 4'000'000;

// The points of the arc from vertex `from` to `to`, both ends included.
std::vector<geom::Vec2> arc_points(const PolylineVertex& from, const PolylineVertex& to, double relative_tolerance,
                                   std::uint64_t& budget) {
  // The end vertex is copied with bulge 0, so the pair holds just the one arc segment.
  const PolylineVertex pair[2] = {from, {to.x, to.y, 0.0, 0.0, 0.0}};
  const geom::Extents box = geom::polyline_extents(pair, false);
  const double diagonal = box.is_valid() ? std::hypot(box.max_x - box.min_x, box.max_y - box.min_y) : 0.0;
  // The tolerance follows the size of the arc's box: a diagonal of 50 at 0.001 allows a deviation
  // of 0.05. A degenerate or non-finite box falls back to a small fixed value.
  double tolerance = relative_tolerance * diagonal;
  if (!std::isfinite(tolerance) || tolerance <= 0.0) tolerance = 1e-6;
  return geom::polyline_to_points(pair, false, tolerance, budget);
}

bool bulged(double bulge) { return bulge != 0.0 || std::isnan(bulge); }

}  // namespace

std::vector<geom::Point3> bulge_outline_points(std::span<const PolylineVertex> vertices, bool closed, double z) {
  std::vector<geom::Point3> out;
  out.reserve(vertices.size());
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back({vertices[i].x, vertices[i].y, z});
    const bool has_next = i + 1 < n || closed;
    if (!bulged(vertices[i].bulge) || !has_next) continue;
    std::uint64_t budget = kArcPointBudget;
    // Both arc ends come along, so vertices beside an arc appear twice. That does not disturb
    // ocs_outline_needs_transform, which only takes maxima over the points.
    for (const geom::Vec2 p : arc_points(vertices[i], vertices[(i + 1) % n], 0.05, budget)) {
      out.push_back({p.x, p.y, z});
    }
  }
  return out;
}

WcsOutline bulge_vertices_to_wcs(geom::Point3 extrusion, std::span<const PolylineVertex> vertices, bool closed,
                                 double z, std::uint64_t& point_budget) {
  constexpr std::size_t kMaxExpandedVertices = 999'999;
  WcsOutline result;
  auto& out = result.vertices;
  out.reserve(vertices.size());
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    const PolylineVertex& v = vertices[i];
    const bool has_next = i + 1 < n || closed;
    // An arc is expanded only while fewer than 1,000,000 vertices are written and shared points
    // remain; the last arc let in may go past the vertex limit.
    if (bulged(v.bulge) && has_next && out.size() <= kMaxExpandedVertices && point_budget > 0) {
      std::uint64_t budget = std::min(point_budget, kArcPointBudget);
      std::vector<geom::Vec2> pts = arc_points(v, vertices[(i + 1) % n], 0.001, budget);
      // The arc's end is the next vertex, which its own turn writes, or vertex 0 of a closed
      // outline, which is already there.
      if (pts.size() > 1) pts.pop_back();
      const std::uint64_t used = pts.size();
      point_budget = point_budget > used ? point_budget - used : 0;
      const double u = static_cast<double>(pts.size());
      for (std::size_t k = 0; k < pts.size(); ++k) {
        const double s = v.start_width;
        const double e = v.end_width;
        const double kk = static_cast<double>(k);
        // The width runs linearly over the pieces, each starting where the last one ended: from 0
        // to 4 over four pieces, piece k = 1 goes from 1 to 2.
        out.push_back({pts[k].x, pts[k].y, 0.0, s + (e - s) * kk / u, s + (e - s) * (kk + 1.0) / u});
      }
      continue;
    }
    out.push_back({v.x, v.y, 0.0, v.start_width, v.end_width});
  }
  // Arcs have to be expanded before this step, because a circle in a tilted plane is no longer a
  // circular arc in world x/y and a bulge could not describe it.
  const geom::Mat4 m = geom::arbitrary_axis(extrusion);
  double z_sum = 0.0;
  for (auto& v : out) {
    const geom::Point3 w = transform_point4(m, {v.x, v.y, z});
    v.x = w.x;
    v.y = w.y;
    z_sum += w.z;
  }
  // A tilted outline has a different height at each point while the result holds one, so the mean
  // stands for them; an empty outline keeps the given z.
  result.mean_z = out.empty() ? z : z_sum / static_cast<double>(out.size());
  return result;
}

bool ocs_outline_needs_transform(geom::Point3 n, std::span<const std::vector<PolylineVertex>> outlines, double z) {
  if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) return false;
  if (geom::vec3_length(n) < 1e-12) return false;
  // An exactly vertical normal needs no conversion: the plain or mirrored reading already
  // describes it.
  if (n.x == 0.0 && n.y == 0.0) return false;
  const geom::Mat4 m = geom::arbitrary_axis(n);
  double d = 0.0;
  double s = 1.0;
  for (const auto& outline : outlines) {
    for (const geom::Point3 p : bulge_outline_points(outline, true, z)) {
      const geom::Point3 w = transform_point4(m, p);
      // The plain reading keeps x and y, with x mirrored for a downward normal; d becomes the
      // largest distance of a converted point from it.
      const double plain_x = n.z < 0.0 ? -p.x : p.x;
      const double dist = std::hypot(w.x - plain_x, w.y - p.y);
      if (dist > d) d = dist;
      for (const double c : {std::abs(p.x), std::abs(p.y), std::abs(p.z)}) {
        if (c > s) s = c;
      }
    }
  }
  // The threshold grows with the largest coordinate, taken as at least 1, so rounding at big
  // coordinates does not count: at 5,000,000 a shift must exceed 0.005.
  return d > s * 1e-9;
}

}  // namespace vorn::io
