// Proxy-entity graphics decoder.
#include "vorn/doc/proxy_graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>

#include "vorn/base/text.h"
#include "vorn/doc/entity_helpers.h"
#include "vorn/geom/curves.h"

namespace vorn::doc {

namespace {

// Turns a proxy entity's graphics stream into a list of plain entities. The decoder at the end
// walks the records, each with a size, a type and a payload, and hands the payload to the state's
// command method. A record either changes the state (colour, layer, linetype, lineweight, fill,
// transform stack) or draws with it, so record order matters: a property affects only what is
// emitted after it. Shapes are mapped through the stack in 3D and then flattened to z = 0. Circles
// and arcs that do not stay circular become ellipses, or lines when seen edge-on.
constexpr std::size_t kMaxEntities = 100000;
// One less than kMaxEntities, so a fill that is accepted leaves room for the outline emitted after
// it.
constexpr std::size_t kMaxFillEntities = 99999;
constexpr std::size_t kMaxStack = 64;
constexpr std::uint64_t kMaxPolylinePoints = 1000000;
constexpr double kFullSweep = 6.283185306179586;

struct P3 {
  double x = 0, y = 0, z = 0;
};
P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 operator*(double s, P3 a) { return {s * a.x, s * a.y, s * a.z}; }
double dot3(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 cross3(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double len3(P3 a) { return std::hypot(std::hypot(a.x, a.y), a.z); }
bool finite3(P3 a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

double reduce(double a) {
  double r = std::fmod(a, geom::kTwoPi);
  if (r < 0) r += geom::kTwoPi;
  // Adding a full turn to a tiny negative angle such as -1e-20 rounds to the full turn itself,
  // which must become 0 to keep the result below it.
  if (r >= geom::kTwoPi) r = 0;
  return r;
}

// A bounded little-endian reader over one record's payload.
class Payload {
 public:
  explicit Payload(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
  std::size_t size() const { return m_bytes.size(); }
  // m_pos stays within the payload in each method that moves it, so this subtraction cannot wrap.
  std::size_t remaining() const { return m_bytes.size() - m_pos; }
  // On failure neither the position nor the output changes.
  bool u32(std::uint32_t& out) {
    if (remaining() < 4) return false;
    out = 0;
    for (int i = 3; i >= 0; --i) out = (out << 8) | m_bytes[m_pos + static_cast<std::size_t>(i)];
    m_pos += 4;
    return true;
  }
  bool i32(std::int32_t& out) {
    std::uint32_t v = 0;
    if (!u32(v)) return false;
    out = static_cast<std::int32_t>(v);
    return true;
  }
  bool real(double& out) {
    if (remaining() < 8) return false;
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | m_bytes[m_pos + static_cast<std::size_t>(i)];
    out = std::bit_cast<double>(bits);
    m_pos += 8;
    return true;
  }
  // A point cut short leaves its first coordinates read and consumed, so the callers give up the
  // record when this fails.
  bool point(P3& out) { return real(out.x) && real(out.y) && real(out.z); }
  // The unread rest as a graphics cursor, and taking back the position it reached.
  GraphicsCursor cursor() const { return {m_bytes, m_pos}; }
  void resume(const GraphicsCursor& cursor) { m_pos = std::min(cursor.position, m_bytes.size()); }
  bool skip(std::size_t n) {
    if (remaining() < n) return false;
    m_pos += n;
    return true;
  }
  // An 8-bit (Latin-1) text up to NUL, then aligned to 4 bytes from the payload start.
  std::u32string text8() {
    std::u32string out;
    while (m_pos < m_bytes.size() && m_bytes[m_pos] != 0) out += static_cast<char32_t>(m_bytes[m_pos++]);
    // Steps over the NUL. Text that runs to the end of the payload without one is accepted as it
    // is.
    if (m_pos < m_bytes.size()) ++m_pos;
    align();
    return out;
  }
  // A UTF-16LE text up to a NUL unit; unpaired surrogates become U+FFFD.
  std::u32string text16() {
    std::u32string out;
    while (m_pos + 2 <= m_bytes.size()) {
      const char32_t unit = m_bytes[m_pos] | (static_cast<char32_t>(m_bytes[m_pos + 1]) << 8);
      m_pos += 2;
      if (unit == 0) break;
      if (unit >= 0xD800 && unit <= 0xDBFF && m_pos + 2 <= m_bytes.size()) {
        const char32_t low = m_bytes[m_pos] | (static_cast<char32_t>(m_bytes[m_pos + 1]) << 8);
        // If the second unit is not a low surrogate it is not consumed, and the loop reads it
        // again as a character of its own. For a valid pair, D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = U+1F600.
        if (low >= 0xDC00 && low <= 0xDFFF) {
          m_pos += 2;
          out += 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          continue;
        }
      }
      out += (unit >= 0xD800 && unit <= 0xDFFF) ? char32_t{0xFFFD} : unit;
    }
    // A single byte left over cannot form a unit, so it is passed over and the next read finds the
    // end.
    if (m_pos + 2 > m_bytes.size()) m_pos = m_bytes.size();
    align();
    return out;
  }

 private:
  // Rounds up to a multiple of four, so 78 becomes 80, and stops at the end of a payload that
  // lacks the padding.
  void align() { m_pos = std::min(m_bytes.size(), (m_pos + 3) / 4 * 4); }
  std::span<const std::uint8_t> m_bytes;
  std::size_t m_pos = 0;
};

// Encodes one to four bytes per code point: U+00E9 becomes C3 A9. The text readers have already
// replaced lone surrogates, so none is encoded here.
std::string to_utf8(const std::u32string& s) {
  std::string out;
  for (char32_t cp : s) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// A font name reduced for comparison: trimmed, after the last '/' or '\',
// before the first '.', ASCII lower case.
std::string reduce_font(std::string_view name) {
  std::string_view s = trim_unicode_space(name);
  // The folder goes before the suffix is cut, or a dot in a folder name would end the text too
  // early. "C:\Fonts\Arial.TTF" reduces to "arial".
  if (const auto slash = s.find_last_of("/\\"); slash != std::string_view::npos) s.remove_prefix(slash + 1);
  if (const auto dot = s.find('.'); dot != std::string_view::npos) s = s.substr(0, dot);
  return ascii_lowercase(s);
}

// The state of one decoded stream: current properties, model transforms,
// output, the caller's name tables, the proxy's handle and the fill flag.
struct ProxyGraphicsState {
  EntityCommon current;
  // Each entry holds three rows of four: a 3 by 3 matrix with the translation as the fourth
  // column.
  std::vector<std::array<double, 12>> stack;
  std::vector<Entity> out;
  // A reference to the caller's tables, which must outlive this state.
  const ProxyNameTables& tables;
  Handle handle;
  bool fill = false;

  P3 map_point(P3 p) const {
    // The transform pushed last is applied first, so a nested one works inside those around it.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      const auto& m = *it;
      p = {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
           m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
    }
    return p;
  }
  // Directions use the matrix part alone: a translation must not change them.
  P3 map_dir(P3 p) const {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      const auto& m = *it;
      p = {m[0] * p.x + m[1] * p.y + m[2] * p.z, m[4] * p.x + m[5] * p.y + m[6] * p.z,
           m[8] * p.x + m[9] * p.y + m[10] * p.z};
    }
    return p;
  }
  double stack_scale() const {
    double s = 1.0;
    // Each transform contributes the square root of its area factor in the XY plane. Factors of 2
    // and 3 nested give 6, and stretching x by 2 and y by 8 counts as 4.
    for (const auto& m : stack) s *= std::sqrt(std::fabs(m[0] * m[5] - m[1] * m[4]));
    return s;
  }

  void emit(EntityKind kind) {
    if (out.size() >= kMaxEntities) return;
    Entity e;
    e.kind = std::move(kind);
    // The properties are copied, so later records do not alter entities already emitted.
    e.common = current;
    e.handle = handle;
    out.push_back(std::move(e));
  }

  void emit_fill(std::vector<LwVertex> vertices) {
    if (out.size() >= kMaxFillEntities) return;
    Hatch h;
    h.pattern_name = "SOLID";
    h.solid = true;
    h.pattern_scale = 1.0;
    BoundaryLoop loop;
    loop.vertices = std::move(vertices);
    h.loops.push_back(std::move(loop));
    emit(std::move(h));
  }

  void emit_line(Vec2 a, Vec2 b) { emit(Line{{a.x, a.y, 0}, {b.x, b.y, 0}}); }

  // Ellipse from conjugate semi-axes A, B about c over [t0, t1] (t0 <= t1).
  std::optional<Ellipse> ellipse_from_conjugates(Vec2 c, Vec2 a, Vec2 b, double t0, double t1) const {
    // The angle that turns the slanted pair a, b into perpendicular axes p, q. As a cos t + b sin
    // t equals p cos(t - phi) + q sin(t - phi), the parameters merely shift by phi.
    const double phi = 0.5 * std::atan2(2.0 * geom::dot(a, b), geom::dot(a, a) - geom::dot(b, b));
    const Vec2 p = a * std::cos(phi) + b * std::sin(phi);
    Vec2 q = b * std::cos(phi) - a * std::sin(phi);
    double r0 = t0 - phi;
    double r1 = t1 - phi;
    // Here q lies clockwise from p. Reversing q makes the pair counter-clockwise but negates the
    // parameters, so the limits also change places and the range still runs upwards.
    if (p.y * q.x > p.x * q.y) {
      q = -q;
      r0 = phi - t1;
      r1 = phi - t0;
    }
    Vec2 major = p;
    double minor = q.length();
    // When q is the longer axis it becomes the major one. It sits a quarter turn after p, so the
    // parameters drop by that much.
    if (p.length() < q.length()) {
      major = q;
      minor = p.length();
      r0 -= geom::kPi / 2;
      r1 -= geom::kPi / 2;
    }
    const double major_len = major.length();
    // Written as a negated comparison so that NaN is refused too. The callers answer an empty
    // result by trying collapsed_line.
    if (!c.is_finite() || !major.is_finite() || !(major_len > 0.0)) return std::nullopt;
    const double ratio = minor / major_len;
    if (!(std::isfinite(ratio) && ratio > 0.0)) return std::nullopt;
    Ellipse e;
    e.center = {c.x, c.y, 0};
    e.major_axis = {major.x, major.y, 0};
    e.ratio = ratio;
    // Reducing both ends of a full turn would give the same angle twice, that is, an empty arc, so
    // the range is set outright.
    if (t1 - t0 >= kFullSweep) {
      e.start_param = 0.0;
      e.end_param = geom::kTwoPi;
    } else {
      e.start_param = reduce(r0);
      e.end_param = reduce(r1);
    }
    return e;
  }

  // Draws a circle or arc that has been flattened to a segment. Every point lies on direction d at
  // offset ad cos t + bd sin t, so the line runs from the smallest to the largest offset. With a =
  // (2, 0), b = (0, 0) and a full turn, it reaches from c - (2, 0) to c + (2, 0).
  void collapsed_line(Vec2 c, Vec2 a, Vec2 b, double t0, double t1) {
    const Vec2 d_vec = a.length() >= b.length() ? a : b;
    const double dl = d_vec.length();
    if (!c.is_finite() || !d_vec.is_finite() || dl == 0.0) return;
    const Vec2 d = d_vec / dl;
    const double ad = geom::dot(a, d);
    const double bd = geom::dot(b, d);
    auto s = [&](double t) { return ad * std::cos(t) + bd * std::sin(t); };
    double lo = std::min(s(t0), s(t1));
    double hi = std::max(s(t0), s(t1));
    const double t_star = std::atan2(bd, ad);
    // The offset turns back at these two angles. They count only if the sweep passes them;
    // otherwise its ends give the extremes.
    for (double t : {t_star, t_star + geom::kPi}) {
      if (reduce(t - t0) <= t1 - t0) {
        lo = std::min(lo, s(t));
        hi = std::max(hi, s(t));
      }
    }
    if (hi > lo) emit_line(c + lo * d, c + hi * d);
  }

  // The image is a circle when the mapped axes are equally long and perpendicular, each within
  // 1e-9 relative to the size. Rotations, mirrorings and uniform scalings in the plane pass.
  static bool image_is_circle(Vec2 a, Vec2 b) {
    const double la = a.length();
    const double lb = b.length();
    const double m = std::max(la, lb);
    return std::isfinite(la) && la > 0.0 && std::fabs(la - lb) <= 1e-9 * m &&
           std::fabs(geom::dot(a, b)) <= m * 1e-9 * m;
  }

  // The circle is given by its centre and two perpendicular unit vectors in its plane. The filled
  // shape is emitted before the outline, so the outline follows it in the output.
  void emit_circle(P3 center, P3 u, P3 v, double r) {
    if (!(std::isfinite(r) && r > 0.0)) return;
    const P3 c3 = map_point(center);
    if (!finite3(c3)) return;
    const P3 u3 = map_dir(u);
    const P3 v3 = map_dir(v);
    const Vec2 c{c3.x, c3.y};
    const Vec2 a{r * u3.x, r * u3.y};
    const Vec2 b{r * v3.x, r * v3.y};
    if (image_is_circle(a, b)) {
      const double ra = a.length();
      // Two opposite points, each with a bulge of 1.0, describe the ring as two half circles.
      if (fill) emit_fill({{c.x + ra, c.y, 1.0, 0, 0}, {c.x - ra, c.y, 1.0, 0, 0}});
      emit(Circle{{c.x, c.y, 0}, ra});
      return;
    }
    if (auto e = ellipse_from_conjugates(c, a, b, 0.0, geom::kTwoPi)) {
      if (fill) {
        std::vector<LwVertex> ring;
        ring.reserve(72);
        // Steps of 5 degrees. The last point is at 355, as the loop closes without repeating the
        // first.
        for (int i = 0; i < 72; ++i) {
          const double t = geom::kTwoPi * i / 72.0;
          const Vec2 p = c + a * std::cos(t) + b * std::sin(t);
          ring.push_back({p.x, p.y, 0, 0, 0});
        }
        emit_fill(std::move(ring));
      }
      emit(*e);
      return;
    }
    collapsed_line(c, a, b, 0.0, geom::kTwoPi);
  }

  void emit_arc_in_plane(Vec2 p1, Vec2 p2, Vec2 p3) {
    const auto circle = geom::circle_through_points(p1, p2, p3);
    // Points on one line have no circle, so the arc becomes a line between its ends.
    if (!circle || !(circle->radius > 0.0)) {
      emit_line(p1, p3);
      return;
    }
    const Vec2 c = circle->center;
    const double a1 = std::atan2(p1.y - c.y, p1.x - c.x);
    const double a2 = std::atan2(p2.y - c.y, p2.x - c.x);
    const double a3 = std::atan2(p3.y - c.y, p3.x - c.x);
    const double d2 = reduce(a2 - a1);
    const double d3 = reduce(a3 - a1);
    Arc arc;
    arc.center = {c.x, c.y, 0};
    arc.radius = circle->radius;
    // Arcs are stored counter-clockwise, so the ends are exchanged when the middle point is not
    // met between p1 and p3 on that way round. For (1, 0), (0, -1), (-1, 0), d2 is 270 degrees and
    // d3 is 180, so the arc runs from 180 to 0 through the lower half.
    if (d3 >= d2) {
      arc.start_angle = a1;
      arc.end_angle = a3;
    } else {
      arc.start_angle = a3;
      arc.end_angle = a1;
    }
    emit(arc);
  }

  void emit_arc(P3 center, P3 u, P3 v, double r, double t0, double t1) {
    if (!(std::isfinite(r) && r > 0.0)) return;
    const P3 c3 = map_point(center);
    if (!finite3(c3)) return;
    const P3 u3 = map_dir(u);
    const P3 v3 = map_dir(v);
    const Vec2 c{c3.x, c3.y};
    const Vec2 a{r * u3.x, r * u3.y};
    const Vec2 b{r * v3.x, r * v3.y};
    if (image_is_circle(a, b)) {
      auto at = [&](double t) { return c + a * std::cos(t) + b * std::sin(t); };
      // Passing three mapped points lets the plane version find the direction again, so a
      // mirroring transform needs no special treatment.
      emit_arc_in_plane(at(t0), at((t0 + t1) / 2.0), at(t1));
      return;
    }
    // The two helpers below need an ascending range. A clockwise sweep covers the same points with
    // its limits exchanged.
    const double lo = std::min(t0, t1);
    const double hi = std::max(t0, t1);
    if (auto e = ellipse_from_conjugates(c, a, b, lo, hi)) {
      emit(*e);
      return;
    }
    collapsed_line(c, a, b, lo, hi);
  }

  struct SpaceCircle {
    P3 center;
    double radius;
    P3 u;
    P3 v;
  };
  static std::optional<SpaceCircle> circle_in_space(P3 p1, P3 p2, P3 p3) {
    const P3 a = p2 - p1;
    const P3 b = p3 - p1;
    const P3 n = cross3(a, b);
    const double n2 = dot3(n, n);
    if (!std::isfinite(n2) || !(n2 > 0.0)) return std::nullopt;
    const double nl = std::sqrt(n2);
    // Compares the sine of the angle between the two chords with 1e-12, so nearly straight triples
    // are refused at any size.
    if (nl <= len3(a) * len3(b) * 1e-12) return std::nullopt;
    // The centre of the circle through three points. For (0, 0, 0), (2, 0, 0) and (0, 2, 0), n is
    // (0, 0, 4) and the centre comes out as (1, 1, 0).
    const P3 center = p1 + (1.0 / (2.0 * n2)) * (dot3(a, a) * cross3(b, n) + dot3(b, b) * cross3(n, a));
    const double radius = len3(center - p1);
    P3 normal = (1.0 / nl) * n;
    // Turning the normal upwards makes angles in the u, v frame run counter-clockwise as seen from
    // above, whatever the order of the points.
    if (normal.z < 0) normal = -1.0 * normal;
    P3 u = P3{1, 0, 0} - dot3(P3{1, 0, 0}, normal) * normal;
    // u is the X axis projected into the plane. In a plane perpendicular to X nothing is left of
    // it, so Y is projected instead.
    if (len3(u) <= 1e-6) u = P3{0, 1, 0} - dot3(P3{0, 1, 0}, normal) * normal;
    const double ul = len3(u);
    u = ul <= 1e-9 ? P3{} : (1.0 / ul) * u;
    const P3 v = cross3(normal, u);
    if (!finite3(center) || !(std::isfinite(radius) && radius > 0.0) || !finite3(u) || !finite3(v)) return std::nullopt;
    return SpaceCircle{center, radius, u, v};
  }

  void polyline(Payload& p, bool closed) {
    std::uint32_t count = 0;
    if (!p.u32(count)) return;
    // The count comes from the stream, so it is capped before it reaches the point reader.
    const std::uint64_t wanted = std::min<std::uint64_t>(count, kMaxPolylinePoints);
    GraphicsCursor cursor = p.cursor();
    std::vector<Vec2> points = read_graphics_points(cursor, wanted, stack);
    p.resume(cursor);
    if (points.empty()) return;
    if (closed && fill && points.size() > 2) {
      std::vector<LwVertex> ring;
      ring.reserve(points.size());
      for (Vec2 q : points) ring.push_back({q.x, q.y, 0, 0, 0});
      emit_fill(std::move(ring));
    }
    // An open polyline of two points becomes a Line; a closed one stays a polyline.
    if (!closed && points.size() == 2) {
      emit_line(points[0], points[1]);
      return;
    }
    LwPolyline poly;
    poly.closed = closed;
    poly.vertices.reserve(points.size());
    for (Vec2 q : points) poly.vertices.push_back({q.x, q.y, 0, 0, 0});
    emit(std::move(poly));
  }

  void text(P3 position, P3 direction, double height, double width_factor, double oblique, std::u32string value,
            const std::u32string* font) {
    const double scaled = height * stack_scale();
    if (!(std::isfinite(scaled) && scaled > 0.0) || value.empty()) return;
    const P3 mapped = map_point(position);
    if (!finite3(mapped)) return;
    // Mapping a second point along the text direction makes the rotation follow the transforms,
    // including turns and mirrorings.
    const P3 tip = map_point(position + direction);
    const double dx = tip.x - mapped.x;
    const double dy = tip.y - mapped.y;
    // A direction that ends up pointing straight along z has no angle in the plane, so the text is
    // left unrotated.
    const double rotation = std::hypot(dx, dy) > 1e-12 ? std::atan2(dy, dx) : 0.0;
    Text t;
    t.text = to_utf8(value);
    t.style = "Standard";
    if (font != nullptr && !tables.text_styles.empty()) {
      const std::string wanted = reduce_font(to_utf8(*font));
      // The first style whose font file reduces to the same name wins. Without a match, or without
      // a font in the record, the style stays "Standard".
      for (const auto& [name, file] : tables.text_styles) {
        if (reduce_font(file) == wanted) {
          t.style = name;
          break;
        }
      }
    }
    t.insertion = {mapped.x, mapped.y, 0};
    t.height = scaled;
    t.rotation = rotation;
    t.width_factor = std::isfinite(width_factor) && width_factor > 0.0 ? width_factor : 1.0;
    t.oblique = std::isfinite(oblique) ? oblique : 0.0;
    emit(std::move(t));
  }

  // Handles one record. A payload that is too short or holds a coordinate that is not finite ends
  // the command without output, and decoding goes on with the next record. Type numbers that have
  // no case are ignored.
  void command(std::uint32_t type, std::span<const std::uint8_t> bytes) {
    Payload p(bytes);
    switch (type) {
      case 2: {
        P3 c;
        double r = 0;
        if (bytes.size() < 32 || !p.point(c) || !p.real(r) || !finite3(c)) return;
        emit_circle(c, {1, 0, 0}, {0, 1, 0}, r);
        return;
      }
      case 3: {
        P3 a, b, c;
        if (!p.point(a) || !p.point(b) || !p.point(c)) return;
        if (!finite3(a) || !finite3(b) || !finite3(c)) return;
        // Three points on one line draw nothing here, whereas the three-point arc of type 5 falls
        // back to a line.
        if (const auto circle = circle_in_space(a, b, c)) emit_circle(circle->center, circle->u, circle->v, circle->radius);
        return;
      }
      case 4: {
        P3 c, normal, start;
        double r = 0, sweep = 0;
        if (!p.point(c) || !p.real(r) || !p.point(normal) || !p.point(start) || !p.real(sweep)) return;
        if (!finite3(c) || !finite3(normal) || !finite3(start)) return;
        if (!(std::isfinite(r) && r > 0.0) || !(std::isfinite(sweep) && std::fabs(sweep) > 0.0)) return;
        // Only the direction of start is used, and it needs a part in the XY plane to have an
        // angle.
        if (std::hypot(start.x, start.y) < 1e-12) return;
        const double t0 = std::atan2(start.y, start.x);
        if (std::fabs(sweep) >= kFullSweep) {
          emit_circle(c, {1, 0, 0}, {0, 1, 0}, r);
          return;
        }
        // Seen from above, a positive turn about a downward normal runs clockwise.
        if (normal.z < 0) sweep = -sweep;
        emit_arc(c, {1, 0, 0}, {0, 1, 0}, r, t0, t0 + sweep);
        return;
      }
      case 5: {
        P3 a, b, c;
        if (!p.point(a) || !p.point(b) || !p.point(c)) return;
        if (!finite3(a) || !finite3(b) || !finite3(c)) return;
        // Without transforms and at a single height, the points can be used in the plane directly,
        // with no need for the circle in space.
        if (stack.empty() && a.z == b.z && b.z == c.z) {
          emit_arc_in_plane({a.x, a.y}, {b.x, b.y}, {c.x, c.y});
          return;
        }
        const auto circle = circle_in_space(a, b, c);
        if (!circle) {
          const P3 ma = map_point(a);
          const P3 mc = map_point(c);
          emit_line({ma.x, ma.y}, {mc.x, mc.y});
          return;
        }
        auto angle = [&](P3 q) {
          const P3 d = q - circle->center;
          return std::atan2(dot3(d, circle->v), dot3(d, circle->u));
        };
        const double a1 = angle(a);
        const double a2 = angle(b);
        const double a3 = angle(c);
        const double d2 = reduce(a2 - a1);
        const double d3 = reduce(a3 - a1);
        // When the way from a to c passes b, the arc runs that way; otherwise it runs from c on to
        // a. Both calls give an ascending range starting at the chosen end.
        if (d3 >= d2) {
          emit_arc(circle->center, circle->u, circle->v, circle->radius, a1, a1 + d3);
        } else {
          emit_arc(circle->center, circle->u, circle->v, circle->radius, a3, a3 + reduce(a1 - a3));
        }
        return;
      }
      case 6:
      case 32: polyline(p, false); return;
      case 7: polyline(p, true); return;
      case 10:
      case 36: {
        P3 position, normal, direction;
        double height = 0, width = 0, oblique = 0;
        if (!p.point(position) || !p.point(normal) || !p.point(direction)) return;
        if (!p.real(height) || !p.real(width) || !p.real(oblique)) return;
        if (!finite3(position) || !finite3(normal) || !finite3(direction)) return;
        // The text follows three points and three reals, so it begins at byte 96. The two types
        // differ in how the characters are stored.
        std::u32string value = type == 10 ? p.text8() : p.text16();
        text(position, direction, height, width, oblique, std::move(value), nullptr);
        return;
      }
      case 11:
      case 38: {
        P3 position, normal, direction;
        if (!p.point(position) || !p.point(normal) || !p.point(direction)) return;
        if (!finite3(position) || !finite3(normal) || !finite3(direction)) return;
        // In these types the text comes before the height, width and oblique values, so it must be
        // read first to reach them.
        std::u32string value = type == 11 ? p.text8() : p.text16();
        std::int32_t length = 0;
        double height = 0, width = 0, oblique = 0;
        if (!p.i32(length) || !p.skip(4) || !p.real(height) || !p.real(width) || !p.real(oblique)) return;
        const auto ulength = static_cast<std::uint32_t>(length);
        // A length of 0 keeps the whole text. A negative one becomes a huge unsigned number and
        // also cuts nothing, while 3 shortens "ABCDE" to "ABC".
        if (length != 0 && ulength < value.size()) value.resize(ulength);
        // A record that ends before its font name gives none, so no style is matched against it.
        std::optional<std::u32string> font;
        if (type == 11) {
          if (p.skip(28)) font = p.text8();
        } else if (p.skip(44)) {
          (void)p.text16();
          // Two strings follow each other here. The first is read just to get past it, and the
          // second is taken as the font name.
          font = p.text16();
        }
        text(position, direction, height, width, oblique, std::move(value), font ? &*font : nullptr);
        return;
      }
      case 14: {
        std::uint32_t n = 0;
        if (!p.u32(n)) return;
        if (n == 0) {
          current.color = Color::by_block();
        } else if (n <= 255) {
          current.color = Color::index(static_cast<std::uint8_t>(n));
        } else {
          current.color = Color::by_layer();
        }
        return;
      }
      case 16: {
        std::uint32_t i = 0;
        if (!p.u32(i)) return;
        // An index beyond the table, or one with an empty name, leaves the current layer in force.
        // A linetype in the same situation falls back to "ByLayer".
        if (i < tables.layers.size() && !tables.layers[i].empty()) current.layer = tables.layers[i];
        return;
      }
      case 18: {
        std::uint32_t i = 0;
        if (!p.u32(i)) return;
        // Tested before the table, so an entry at this index cannot take its place.
        if (i == 32766) {
          current.linetype = "ByBlock";
        } else if (i < tables.linetypes.size() && !tables.linetypes[i].empty()) {
          current.linetype = tables.linetypes[i];
        } else {
          current.linetype = "ByLayer";
        }
        return;
      }
      case 20: {
        std::int32_t f = 0;
        if (!p.i32(f)) return;
        fill = f == 1;
        return;
      }
      case 22: {
        std::uint32_t v = 0;
        if (!p.u32(v)) return;
        // The top byte chooses how to read the rest: 0xC2FF8000 is the true colour 255, 128, 0.
        // Other top bytes leave the colour unchanged.
        switch (v >> 24) {
          case 0xC0: current.color = Color::by_layer(); break;
          case 0xC1: current.color = Color::by_block(); break;
          case 0xC2:
            current.color = Color::true_color(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                              static_cast<std::uint8_t>(v));
            break;
          case 0xC3:
            current.color = (v & 0xFF) == 0 ? Color::by_block() : Color::index(static_cast<std::uint8_t>(v));
            break;
          default: break;
        }
        return;
      }
      case 23: {
        std::int32_t w = 0;
        if (!p.i32(w)) return;
        // A value outside 16 bits is treated as -1, which ends in the by-layer branch together
        // with widths above 211.
        if (w < INT16_MIN || w > INT16_MAX) w = -1;
        if (w == -3) {
          current.lineweight = Lineweight::default_weight();
        } else if (w == -2) {
          current.lineweight = Lineweight::by_block();
        } else if (w >= 0 && w <= 211) {
          current.lineweight = Lineweight::value(static_cast<std::int16_t>(w));
        } else {
          current.lineweight = Lineweight::by_layer();
        }
        return;
      }
      case 24: {
        double s = 0;
        if (!p.real(s)) return;
        if (std::isfinite(s) && s > 0.0) current.linetype_scale = s;
        return;
      }
      case 29:
      case 30: {
        std::array<double, 16> reals{};
        std::size_t n = 0;
        while (n < 16 && p.real(reals[n])) ++n;
        // Twelve reals are enough. If a fourth row is present it is read but not used.
        if (n < 12 || stack.size() >= kMaxStack) return;
        for (std::size_t i = 0; i < 12; ++i) {
          if (!std::isfinite(reals[i])) return;
        }
        std::array<double, 12> m{};
        std::copy_n(reals.begin(), 12, m.begin());
        stack.push_back(m);
        return;
      }
      case 31:
        // A pop without a matching push is ignored.
        if (!stack.empty()) stack.pop_back();
        return;
      default: return;
    }
  }
};

}  // namespace

std::vector<Entity> decode_proxy_graphics(std::span<const std::uint8_t> bytes, const ProxyNameTables& tables,
                                          Handle handle) {
  ProxyGraphicsState d{EntityCommon{}, {}, {}, tables, handle, false};
  // These properties hold until the stream sets its own.
  d.current.layer = "0";
  d.current.linetype = "ByBlock";
  d.current.color = Color::by_block();
  d.current.lineweight = Lineweight::by_block();
  // The first 8 bytes of the stream are passed over; records start after them.
  std::size_t pos = 8;
  // The length test must come first: with fewer than 8 bytes the subtraction would wrap to a huge
  // number.
  while (bytes.size() >= 8 && pos <= bytes.size() - 8 && d.out.size() < kMaxEntities) {
    std::uint32_t size = 0;
    std::uint32_t type = 0;
    for (int i = 3; i >= 0; --i) size = (size << 8) | bytes[pos + static_cast<std::size_t>(i)];
    for (int i = 3; i >= 0; --i) type = (type << 8) | bytes[pos + 4 + static_cast<std::size_t>(i)];
    // The size includes the record's own 8-byte header, so a size of 40 means a payload of 32. A
    // smaller value than 8 could stop the walk from advancing.
    if (size < 8) break;
    const std::size_t end = pos + size;  // no overflow: size is 32-bit and pos is within the stream
    // A record reaching past the end stops the decoding, and the entities gathered so far are
    // still returned.
    if (end < pos + 8 || end > bytes.size()) break;
    if (type >= 2 && type <= 38) d.command(type, bytes.subspan(pos + 8, end - pos - 8));
    pos = end;
  }
  // out is a member, so without the explicit move the list would be copied.
  return std::move(d.out);
}

}  // namespace vorn::doc
