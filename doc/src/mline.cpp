// Multilines: style normalisation and the geometry of a multiline: element
// pieces with their gaps, cap lines and arcs, miter lines and fill rings.
#include "vorn/doc/mline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorn::doc {

using geom::Vec2;

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// The IEEE total order of doubles as a signed integer key.
std::int64_t total_order_key(double value) {
  std::int64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  // For a negative double the arithmetic shift gives all ones, and the mask flips every bit but
  // the sign, so a larger magnitude gets a smaller key. Positive values are unchanged. -0.0 gets
  // key -1, just below 0 for +0.0, and NaN gets a fixed place too, which keeps the sorts below
  // well defined.
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

// {3, 4} becomes {0.6, 0.8}. A vector no longer than 1e-9 becomes exactly zero, the mark for "no
// direction" that is_zero tests for. The negated comparison also catches a NaN length.
Vec2 unit_or_zero(Vec2 v) {
  double length = std::hypot(v.x, v.y);
  if (!(length > 1e-9)) return {0.0, 0.0};
  return {v.x / length, v.y / length};
}

// Maps an angle in radians into [0, 2π); a non-finite one becomes 0.
double normalized_angle(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  double r = std::fmod(angle, kTwoPi);
  if (r < 0) r += kTwoPi;
  // A tiny negative remainder such as -1e-20 rounds to 2π itself after the addition, which would
  // fall outside the range.
  if (r >= kTwoPi) r = 0.0;
  return r;
}

// The midpoint without overflow for huge coordinates.
double midpoint(double a, double b) {
  // The limit is about half the largest double. Below it the sum cannot overflow; above it each
  // half is taken first.
  if (std::fabs(a) > 8.988465674311579e307 || std::fabs(b) > 8.988465674311579e307) return a / 2 + b / 2;
  return (a + b) / 2;
}

bool is_zero(Vec2 v) { return v.x == 0.0 && v.y == 0.0; }

}  // namespace

// The two elements are already in the descending order that sanitized() produces, and both caps
// are square to the line.
MlineStyle MlineStyle::standard() {
  MlineStyle style;
  style.name = "STANDARD";
  style.elements = {MlineElement{"ByLayer", 0.5, color::Color::by_layer()},
                    MlineElement{"ByLayer", -0.5, color::Color::by_layer()}};
  style.start_cap = MlineCap{kHalfPi, MlineCapSettings{}};
  style.end_cap = MlineCap{kHalfPi, MlineCapSettings{}};
  return style;
}

// Returns a style with 1 to 16 elements, each with a finite offset below 1e12 in magnitude, sorted
// from largest offset to smallest, and with cap angles inside a fixed range.
MlineStyle MlineStyle::sanitized(MlineStyle style) {
  std::vector<MlineElement> kept;
  kept.reserve(std::min<std::size_t>(style.elements.size(), 16));
  for (MlineElement& element : style.elements) {
    // The limit counts the elements kept, so unusable ones do not take up a place.
    if (kept.size() == 16) break;
    if (std::isfinite(element.offset) && std::fabs(element.offset) < 1e12) kept.push_back(std::move(element));
  }
  // Elements with equal offsets keep their given order because the sort is stable.
  std::stable_sort(kept.begin(), kept.end(), [](const MlineElement& a, const MlineElement& b) {
    return total_order_key(a.offset) > total_order_key(b.offset);
  });
  if (kept.empty()) kept.push_back(MlineElement{"ByLayer", 0.0, color::Color::by_layer()});
  style.elements = std::move(kept);
  for (MlineCap* cap : {&style.start_cap, &style.end_cap}) {
    if (!std::isfinite(cap->angle)) {
      cap->angle = kHalfPi;
    } else {
      // The bounds are 10 and 170 degrees in radians. They keep the sine at 0.17 or more, so the
      // division in end_miter stretches a cap by less than 6 times.
      cap->angle = std::clamp(cap->angle, 0.17453292519943295, 2.9670597283903604);
    }
  }
  return style;
}

// Unit directions of segments first to last - 1, where segment i runs from vertex i to vertex (i +
// 1) % n. With n = 4, segment 3 leads back to vertex 0. A segment without length gives a zero
// vector, and a vertex beyond the list reads as the origin.
std::vector<Vec2> ring_segment_directions(const std::vector<Vec2>& vertices, std::size_t n, std::size_t first,
                                          std::size_t last) {
  std::vector<Vec2> out;
  if (last <= first) return out;
  out.reserve(last - first);
  // Avoids a remainder by zero below.
  if (n == 0) n = 1;
  auto vertex = [&](std::size_t i) { return i < vertices.size() ? vertices[i] : Vec2{}; };
  for (std::size_t i = first; i < last; ++i) out.push_back(unit_or_zero(vertex((i + 1) % n) - vertex(i)));
  return out;
}

// Computes one vector per vertex, scaled so that vertex + offset * miter lies on the parallel line
// at that offset. Here n counts vertices and d segments; both direction lists are indexed by
// segment.
std::vector<Vec2> mline_miter_vectors(std::size_t n, std::size_t d, bool closed, double start_angle,
                                      double end_angle, const std::vector<Vec2>& outgoing,
                                      const std::vector<Vec2>& incoming) {
  std::vector<Vec2> miters;
  miters.reserve(n);
  auto at = [](const std::vector<Vec2>& list, std::size_t i) {
    return i < list.size() ? list[i] : Vec2{1.0, 0.0};
  };
  // Turns the direction f by theta and divides by the sine, so the part at right angles to f is
  // exactly 1 whatever the angle. For f = {1, 0}, 90 degrees gives {0, 1} and 45 degrees gives {1,
  // 1}.
  auto end_miter = [](Vec2 f, double theta) {
    double s = std::sin(theta);
    double c = std::cos(theta);
    // With almost no sine the division would blow up, so the plain left normal is used.
    if (std::fabs(s) < 1e-6) return Vec2{-f.y, f.x};
    return Vec2{(c * f.x - s * f.y) / s, (c * f.y + s * f.x) / s};
  };
  for (std::size_t k = 0; k < n; ++k) {
    if (d == 0) {
      miters.push_back({0.0, 1.0});
      continue;
    }
    if (!closed && k == 0) {
      miters.push_back(end_miter(at(outgoing, 0), start_angle));
      continue;
    }
    if (!closed && k == n - 1) {
      // Measuring from π mirrors the end against the start: on a line along x, 45 degrees gives
      // {1, 1} at the start and {-1, 1} at the end.
      miters.push_back(end_miter(at(incoming, k - 1), kPi - end_angle));
      continue;
    }
    // Adding d before the remainder lets vertex 0 of a closed line wrap to the last segment
    // without an unsigned underflow.
    Vec2 e = at(incoming, (k + d - 1) % d);
    Vec2 f = at(outgoing, k % d);
    // The sum of the two left normals points along the bisector. For e = {1, 0} and f = {0, 1}, m
    // is {-0.707, 0.707}, t is 0.707 and the miter is {-1, 1}.
    Vec2 m = unit_or_zero(Vec2{-(e.y + f.y), e.x + f.x});
    if (!is_zero(m)) {
      double t = m.y * e.x - m.x * e.y;
      // t is the cosine of half the turn. The floor of 0.05 limits a miter to 20 times the offset
      // at very sharp corners, and the negated test also catches NaN.
      if (!(t >= 0.05)) t = 0.05;
      miters.push_back(m / t);
    } else {
      // The line doubles back on itself, so the normals cancel and the incoming segment's own
      // normal is used.
      miters.push_back({-e.y, e.x});
    }
  }
  return miters;
}

// Shifts vertices first to last - 1 along their miters. Indices wrap at n, so a caller may pass
// last = n + 1 to repeat the first point. A missing offset counts as 0 and a missing miter as
// zero, which both leave the vertex in place.
std::vector<Vec2> mline_element_offsets(const std::vector<Vec2>& vertices, const std::vector<Vec2>& miters,
                                        std::size_t n, const std::vector<double>& offsets,
                                        std::size_t element, std::size_t first, std::size_t last) {
  std::vector<Vec2> out;
  if (last <= first || n == 0) return out;
  out.reserve(last - first);
  double offset = element < offsets.size() ? offsets[element] : 0.0;
  for (std::size_t i = first; i < last; ++i) {
    std::size_t j = i % n;
    Vec2 vertex = j < vertices.size() ? vertices[j] : Vec2{};
    Vec2 miter = j < miters.size() ? miters[j] : Vec2{};
    out.push_back(vertex + offset * miter);
  }
  return out;
}

// Returns the next usable gap of the element and moves the cursor past every break it looked at.
// Start with cursor 0 and call until nullopt. The ends may come in either order: on a length of
// 10, a break from 12 to 8 gives 8 to 10.
std::optional<std::pair<double, double>> mline_break_interval(const std::vector<MlineBreak>& breaks,
                                                              std::size_t& cursor, std::uint64_t element,
                                                              double length) {
  while (cursor < breaks.size()) {
    const MlineBreak& gap = breaks[cursor++];
    if (gap.element != element || !std::isfinite(gap.from) || !std::isfinite(gap.to)) continue;
    double lo = std::max(std::min(gap.from, gap.to), 0.0);
    double hi =
        std::isnan(length) ? std::max(gap.from, gap.to) : std::min(std::max(gap.from, gap.to), length);
    // A break wholly outside the segment is dropped here: 12 to 15 on a length of 10 gives lo 12
    // and hi 10.
    if (lo < hi) return std::make_pair(lo, hi);
  }
  return std::nullopt;
}

// The pieces come first, as lines, followed by the given segments in their own order.
std::vector<geom::PolylineSegment> mline_piece_segments(const std::vector<MlinePiece>& pieces,
                                                        const std::vector<geom::PolylineSegment>& segments) {
  std::vector<geom::PolylineSegment> out;
  out.reserve(pieces.size() + segments.size());
  for (const MlinePiece& piece : pieces) out.emplace_back(geom::Line{piece.start, piece.end});
  out.insert(out.end(), segments.begin(), segments.end());
  return out;
}

namespace {

// The gaps of one element on one segment of the given length: every usable
// break of the vertex, clamped to the segment, in break-list order.
void mline_element_breaks(const std::vector<MlineBreak>& breaks, std::size_t element, double length,
                          std::vector<std::pair<double, double>>& gaps) {
  // The caller reuses one vector for all elements, so gaps from the previous call must go.
  gaps.clear();
  std::size_t cursor = 0;
  while (auto gap = mline_break_interval(breaks, cursor, element, length)) gaps.push_back(*gap);
}

// The points of one element at every vertex, in vertex order.
std::vector<Vec2> mline_element_polyline(const std::vector<Vec2>& points, const std::vector<Vec2>& miters,
                                         const std::vector<double>& offsets, std::size_t element) {
  return mline_element_offsets(points, miters, points.size(), offsets, element, 0, points.size());
}

}  // namespace

// Gives an empty geometry for fewer than two vertices, no elements or any non-finite x or y. The
// style is used as it stands, without a call to sanitized().
MlineGeometry mline_geometry(const MLine& mline) {
  MlineGeometry geometry;
  const std::size_t n = mline.vertices.size();
  const std::vector<MlineElement>& elements = mline.style.elements;
  if (n < 2 || elements.empty()) return geometry;
  std::vector<Vec2> points;
  points.reserve(n);
  for (const MlineVertex& vertex : mline.vertices) {
    if (!std::isfinite(vertex.position.x) || !std::isfinite(vertex.position.y)) return geometry;
    points.push_back({vertex.position.x, vertex.position.y});
  }
  const bool closed = mline.closed;
  const std::size_t segment_count = closed ? n : n - 1;

  // Segment directions, with zero-length segments borrowing a neighbour's.
  std::vector<Vec2> directions = ring_segment_directions(points, n, 0, segment_count);
  // These defaults remain only if every segment has zero length.
  std::vector<Vec2> forward(segment_count, Vec2{1.0, 0.0});
  std::vector<Vec2> backward(segment_count, Vec2{1.0, 0.0});
  // The searches below end only because at least one direction is non-zero.
  bool any_direction = std::any_of(directions.begin(), directions.end(), [](Vec2 v) { return !is_zero(v); });
  if (any_direction) {
    for (std::size_t k = 0; k < segment_count; ++k) {
      std::size_t next = k;
      while (is_zero(directions[next])) next = (next + 1) % segment_count;
      forward[k] = directions[next];
      std::size_t previous = k;
      while (is_zero(directions[previous])) previous = (previous + segment_count - 1) % segment_count;
      backward[k] = directions[previous];
    }
  }
  const std::vector<Vec2> miters = mline_miter_vectors(n, segment_count, closed, mline.style.start_cap.angle,
                                                       mline.style.end_cap.angle, forward, backward);

  // Scaled offsets, shifted by the justification.
  double shift = 0.0;
  // Justification 0 puts the largest offset on the vertices and 2 the smallest; other values leave
  // the offsets unshifted. Offsets 0.5 and -0.5 become 0 and -1 for 0, and 1 and 0 for 2.
  if (mline.justification == 0) {
    shift = -1e12;
    for (const MlineElement& element : elements) {
      if (!std::isnan(element.offset)) shift = std::max(shift, element.offset);
    }
  } else if (mline.justification == 2) {
    shift = 1e12;
    for (const MlineElement& element : elements) {
      if (!std::isnan(element.offset)) shift = std::min(shift, element.offset);
    }
  }
  const double scale = std::isfinite(mline.scale) ? mline.scale : 1.0;
  std::vector<double> offsets;
  offsets.reserve(elements.size());
  for (const MlineElement& element : elements) offsets.push_back((element.offset - shift) * scale);
  const std::size_t p = elements.size();

  // Element pieces, segment by segment, with the gaps of each element cut out.
  std::vector<std::pair<double, double>> gaps;
  for (std::size_t k = 0; k < segment_count; ++k) {
    const std::size_t k1 = (k + 1) % n;
    for (std::size_t j = 0; j < p; ++j) {
      // The ends sit on the miters, so an element's length can differ from the segment's. Breaks
      // are measured along the element's own line, starting at a.
      Vec2 a = points[k] + offsets[j] * miters[k];
      Vec2 b = points[k1] + offsets[j] * miters[k1];
      double length = std::hypot(b.x - a.x, b.y - a.y);
      if (!(length > 1e-12)) continue;
      mline_element_breaks(mline.vertices[k].breaks, j, length, gaps);
      // The sweep below needs the gaps by rising start, while the break list may have any order.
      std::stable_sort(gaps.begin(), gaps.end(), [](const auto& x, const auto& y) {
        return total_order_key(x.first) < total_order_key(y.first);
      });
      Vec2 u = (b - a) / length;
      // c marks how far the line is drawn or cut. On a length of 10 with gaps 2 to 4 and 3 to 6,
      // the pieces are 0 to 2 and 6 to 10.
      double c = 0.0;
      for (const auto& [lo, hi] : gaps) {
        if (c + 1e-12 < lo) geometry.pieces.push_back({a + c * u, j, a + lo * u});
        // The maximum keeps a short gap inside a longer one from moving c backwards.
        c = std::max(c, hi);
      }
      if (c + 1e-12 < length) geometry.pieces.push_back({a + c * u, j, a + length * u});
    }
  }

  // Element order by offset, largest first, for caps, miters and fill.
  std::vector<std::size_t> order(p);
  // Sorts indices rather than elements, since the pieces already refer to elements by their
  // position in the style.
  for (std::size_t j = 0; j < p; ++j) order[j] = j;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return total_order_key(elements[x].offset) > total_order_key(elements[y].offset);
  });
  const double first_offset = offsets[order.front()];
  const double last_offset = offsets[order.back()];
  // With an odd count the middle element has no partner and gets no arc.
  const std::size_t pairs = p / 2;

  if (!closed) {
    struct CapSpec {
      const MlineCap* cap;
      std::size_t vertex;
      bool suppressed;
      bool start;
    };
    const CapSpec caps[] = {{&mline.style.start_cap, 0, mline.suppress_start_caps, true},
                            {&mline.style.end_cap, n - 1, mline.suppress_end_caps, false}};
    for (const CapSpec& spec : caps) {
      if (!spec.cap->settings) break;
      if (spec.suppressed) continue;
      const MlineCapSettings& settings = *spec.cap->settings;
      const Vec2 at = points[spec.vertex];
      const Vec2 m = miters[spec.vertex];
      if (settings.line && p >= 2) {
        geometry.segments.emplace_back(geom::Line{at + first_offset * m, at + last_offset * m});
      }
      // Pairs run from the outside in: with four elements, pair 0 joins the first and last in
      // order and pair 1 the two between. The outer and inner arcs have separate settings.
      for (std::size_t k = 0; k < pairs; ++k) {
        if (!((k == 0 && settings.outer_arc) || (k >= 1 && settings.inner_arcs))) continue;
        Vec2 a = at + offsets[order[k]] * m;
        Vec2 b = at + offsets[order[p - 1 - k]] * m;
        double radius = std::hypot(a.x - b.x, a.y - b.y) / 2;
        if (!(radius > 1e-12)) continue;
        Vec2 center{midpoint(a.x, b.x), midpoint(a.y, b.y)};
        // Seen from the centre, the two ends lie opposite each other. If a is straight above b,
        // alpha is π/2, and beta comes from atan2 as -π/2 and is normalised to 3π/2.
        double alpha = normalized_angle(std::atan2(a.y - center.y, a.x - center.x));
        double beta = normalized_angle(std::atan2(b.y - center.y, b.x - center.x));
        if (spec.start) {
          geometry.segments.emplace_back(geom::Arc2{center, radius, alpha, beta, true});
        } else {
          geometry.segments.emplace_back(geom::Arc2{center, radius, beta, alpha, false});
        }
      }
    }
  }

  if (mline.style.show_miters && p >= 2) {
    // The end vertices of an open line are left to the caps.
    std::size_t from = closed ? 0 : 1;
    std::size_t to = closed ? n : n - 1;
    for (std::size_t v = from; v < to; ++v) {
      geometry.segments.emplace_back(
          geom::Line{points[v] + first_offset * miters[v], points[v] + last_offset * miters[v]});
    }
  }

  // The fill spans the outermost elements and ignores the gaps cut into them. A closed line gives
  // two rings, one per outermost element.
  if (mline.style.fill) {
    std::vector<Vec2> outer = mline_element_polyline(points, miters, offsets, order.front());
    std::vector<Vec2> inner = mline_element_polyline(points, miters, offsets, order.back());
    if (closed) {
      geometry.fill_rings.push_back(std::move(outer));
      geometry.fill_rings.push_back(std::move(inner));
    } else {
      // Going back along the other side in reverse makes one ring around the strip; three vertices
      // give six points. In forward order the outline would cross itself.
      outer.insert(outer.end(), inner.rbegin(), inner.rend());
      geometry.fill_rings.push_back(std::move(outer));
    }
  }
  return geometry;
}

}  // namespace vorn::doc
