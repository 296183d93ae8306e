// MLINE entity records: vertices with their element parameter lists, and the
// entity's own style rebuilt from the first vertex's element offsets.
#include <algorithm>
#include <cmath>

#include "dxf/entities/mline_breaks_p.h"
#include "dxf/entities/mline_p.h"
#include "dxf/objects/walks_p.h"

namespace vorn::io {
namespace {

// The reader keeps at most this many vertices, lists per vertex and numbers per list. 2002 is two
// leading numbers plus 1000 from/to pairs, matching the 1000 breaks per vertex that
// collect_mline_break_ranges keeps.
constexpr std::size_t kMaxVertices = 100'000;
constexpr std::size_t kMaxElementLists = 16;
constexpr std::size_t kMaxListNumbers = 2'002;

// Direction and miter are read for each vertex, but only the first vertex's pair is used, to
// rebuild the style; parameters go on to the break ranges.
struct VertexAsRead {
  MlineVertexParameters parameters;
  geom::Vec2 direction;
  geom::Vec2 miter;
};

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// The unit vector, or none for a zero or non-finite vector.
std::optional<geom::Vec2> unit(geom::Vec2 v) {
  // Finite components can still overflow to an infinite length, so the length is tested rather
  // than the components.
  const double length = std::hypot(v.x, v.y);
  if (!std::isfinite(length) || length <= 0.0) return std::nullopt;
  return geom::Vec2{v.x / length, v.y / length};
}

}  // namespace

doc::MLine read_mline(std::span<const dxf::DxfTag> tags) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    // Reading from the marker keeps earlier groups with the same codes out of the switch below.
    // Without a marker start stays 0 and the whole record is read.
    if (tags[i].code == 100 && tags[i].stored_text() == "AcDbMline") {
      start = i;
      break;
    }
  }
  std::string style_name;
  double scale = 1.0;
  std::int64_t flags = 0;
  std::uint8_t justification = 0;
  std::vector<VertexAsRead> vertices;
  // True only between a group 74 that opened a list and the next vertex or refused list; group 41
  // values outside that span are ignored.
  bool accept_41 = false;
  for (std::size_t i = start; i < tags.size(); ++i) {
    const dxf::DxfTag& t = tags[i];
    // Taken anew for each tag, because emplace_back may move the vertices in memory.
    VertexAsRead* last = vertices.empty() ? nullptr : &vertices.back();
    switch (t.code) {
      case 2: style_name = t.text(); break;
      case 11:
        if (vertices.size() >= kMaxVertices) {
          // The break leaves only the switch; moving i to the end is what stops the loop.
          i = tags.size();
          break;
        }
        vertices.emplace_back();
        vertices.back().parameters.position.x = finite_or_zero(t.as_real());
        accept_41 = false;
        break;
      case 21:
        if (last) last->parameters.position.y = finite_or_zero(t.as_real());
        break;
      case 31:
        if (last) last->parameters.position.z = finite_or_zero(t.as_real());
        break;
      case 12:
        if (last) last->direction.x = finite_or_zero(t.as_real());
        break;
      case 22:
        if (last) last->direction.y = finite_or_zero(t.as_real());
        break;
      case 13:
        if (last) last->miter.x = finite_or_zero(t.as_real());
        break;
      case 23:
        if (last) last->miter.y = finite_or_zero(t.as_real());
        break;
      case 74:
        // A list past the sixteenth turns accept_41 off, so its numbers are not appended to the
        // sixteenth.
        accept_41 = last != nullptr && last->parameters.elements.size() < kMaxElementLists;
        if (accept_41) last->parameters.elements.emplace_back();
        break;
      case 41:
        if (accept_41 && last && last->parameters.elements.back().size() < kMaxListNumbers) {
          // Stored as read, without finite_or_zero: a NaN bound is dropped later by the break
          // test, while a zero could pass as a real bound.
          last->parameters.elements.back().push_back(t.as_real());
        }
        break;
      case 40: scale = t.as_real(); break;
      case 70: {
        const std::int64_t v = t.as_int();
        justification = v == 1 ? 1 : v == 2 ? 2 : 0;
        break;
      }
      case 71: flags = t.as_int(); break;
      default: break;
    }
  }

  // The element offsets are measured along the first vertex's miter; its sign
  // against the travel direction decides on which side they lie.
  geom::Vec2 c{1.0, 0.0};
  geom::Vec2 m{};
  std::size_t lists = 0;
  const std::vector<std::vector<double>>* first_lists = nullptr;
  if (!vertices.empty()) {
    const VertexAsRead& first = vertices.front();
    first_lists = &first.parameters.elements;
    lists = first.parameters.elements.size();
    m = first.miter;
    // The travel direction falls back from the stored one to the line towards the second vertex,
    // then to +x when those two coincide in plan.
    if (auto d = unit(first.direction)) {
      c = *d;
    } else if (vertices.size() > 1) {
      const geom::Point3 a = first.parameters.position, b = vertices[1].parameters.position;
      c = unit(geom::Vec2{b.x - a.x, b.y - a.y}).value_or(geom::Vec2{1.0, 0.0});
    }
  }
  const double m_length = std::hypot(m.x, m.y);
  // Without a usable miter the normal to the left of travel stands in, which makes cross 1.
  const geom::Vec2 u = m_length > 1e-9 ? geom::Vec2{m.x / m_length, m.y / m_length} : geom::Vec2{-c.y, c.x};
  // The sine of the angle from travel direction to miter: for c = (1, 0), a miter of (0, 1) gives
  // 1 and (0, -1) gives -1.
  const double cross = u.y * c.x - u.x * c.y;
  // A zero or NaN scale counts as 1 for the style only; mline.scale below keeps the value read.
  const double s = std::fabs(scale) > 1e-12 ? scale : 1.0;

  doc::MLine mline;
  mline.style_name = style_name.empty() ? "STANDARD" : style_name;
  mline.style = doc::MlineStyle::standard();
  mline.style.name = mline.style_name;
  const std::size_t n = std::clamp<std::size_t>(lists, 1, kMaxElementLists);
  // Must run before the loop below moves the parameters out, since first_lists points into the
  // first vertex.
  mline.style.elements = synthesize_mline_elements(0, n, first_lists, cross, s);
  std::vector<MlineVertexParameters> parameters;
  parameters.reserve(vertices.size());
  for (VertexAsRead& v : vertices) parameters.push_back(std::move(v.parameters));
  mline.vertices = collect_mline_break_ranges(parameters);
  mline.scale = scale;
  // Flags are tested bit by bit: 10 is 2 + 8, a closed multiline with its end caps suppressed.
  mline.closed = (flags & 2) != 0;
  mline.suppress_start_caps = (flags & 4) != 0;
  mline.suppress_end_caps = (flags & 8) != 0;
  mline.justification = justification;
  return mline;
}

}  // namespace vorn::io
