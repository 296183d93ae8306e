/*
 * Turns a hatch entity into triangles, line segments and dots for the scene builder. build_hatch
 * first gets the boundary as flattened rings, with repeated loops and, for some styles, deeper
 * islands dropped, and then takes one of two routes. Solid, gradient and very dense hatches are
 * triangulated with the even-odd rule, and a gradient is further split into 64 flat colour bands.
 * Other hatches are cut into pieces by running parallel pattern lines across the rings. Geometry
 * stays in the hatch's own coordinates until it is pushed, so output sizes and the window are
 * first converted back through the transform. Work budgets and count limits bound the costly
 * steps, and reaching one gives a coarser or partial result, not an error.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "dispatch_p.h"
#include "hatch_p.h"
#include "vorn/base/text.h"
#include "vorn/doc/drawing_styles.h"
#include "vorn/geom/even_odd_fill.h"
#include "vorn/geom/polyline.h"

namespace vorn::render {
namespace {

// Keys compare bit patterns, not values. Folding the zeros matters because is_new_boundary_path
// negates bulges: a straight segment's 0 becomes -0 in the reversed path and would otherwise never
// match.
std::uint64_t bits_of(double v) {
  if (v == 0.0) v = 0.0;  // -0 counts as +0
  return std::bit_cast<std::uint64_t>(v);
}

// Gives the lexicographically least rotation as a flat key of 3n words, so a closed path gets the
// same key whichever vertex it starts at. For B, A, C with A < B < C, start 0 loses to 1, then 2
// loses to 1, and the key is A, C, B.
std::vector<std::uint64_t> smallest_rotation(const std::vector<std::array<std::uint64_t, 3>>& seq) {
  const std::size_t n = seq.size();
  // Two candidate starts, the losing one jumping past the run both share: linear
  // in n, where comparing every rotation with the best so far is quadratic on a
  // path of one repeated vertex or of a short repeated run. Equal rotations give
  // the same key, so which start wins among them does not matter.
  std::size_t i = 0;
  std::size_t j = 1;
  std::size_t k = 0;
  while (i < n && j < n && k < n) {
    const auto& a = seq[(i + k) % n];
    const auto& b = seq[(j + k) % n];
    if (a == b) {
      ++k;
      continue;
    }
    // After k equal entries, a loss at entry k rules out the k starts that follow the loser as
    // well, since the same offsets from the other candidate beat them.
    if (a > b) i += k + 1;
    else j += k + 1;
    // The candidates must stay distinct; a start compared with itself would match to the end and
    // stop the search early.
    if (i == j) ++j;
    k = 0;
  }
  // The loser may have run past n, so the smaller index is the surviving start. With one entry the
  // loop never runs and this gives 0.
  const std::size_t best = n == 0 ? 0 : std::min(i, j);
  std::vector<std::uint64_t> key;
  key.reserve(n * 3);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& t = seq[(best + i) % n];
    key.insert(key.end(), t.begin(), t.end());
  }
  return key;
}

// Tries each starting offset in both directions, so it costs up to 2n² distance checks, the figure
// the caller charges to its budget. Both rings must be non-empty and of equal size;
// hatch_boundary_rings ensures this by grouping kept rings by point count.
bool rings_repeat(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
  // A ring repeats its first point at its end; with that point in the cycle a
  // copy started at another vertex never lines up, so it is left out.
  const bool closed = distance(a.front(), a.back()) <= 1e-4 && distance(b.front(), b.back()) <= 1e-4;
  const std::size_t n = closed ? a.size() - 1 : a.size();
  for (std::size_t offset = 0; offset < n; ++offset) {
    bool forward = true;
    bool backward = true;
    for (std::size_t i = 0; i < n && (forward || backward); ++i) {
      if (forward && distance(a[i], b[(offset + i) % n]) > 1e-4) forward = false;
      // Adding n before subtracting i keeps the unsigned index from wrapping below zero.
      if (backward && distance(a[i], b[(offset + n - i) % n]) > 1e-4) backward = false;
    }
    if (forward || backward) return true;
  }
  return false;
}

}  // namespace

// Multiplying after each xor makes the hash depend on the order of the words, as it should for a
// key that is a sequence.
std::size_t PathKeyHash::operator()(const std::vector<std::uint64_t>& key) const noexcept {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::uint64_t v : key) h = (h ^ v) * 0x100000001b3ull;
  return static_cast<std::size_t>(h);
}

// Records the path in seen and returns false if it was there already. The key is the lesser of the
// forward and reversed canonical rotations, so neither start vertex nor direction matters, but
// coordinates must match bit for bit; nearly equal rings are left to rings_repeat.
bool is_new_boundary_path(SeenPaths& seen, const doc::BoundaryLoop& path) {
  const auto& v = path.vertices;
  const std::size_t n = v.size();
  std::vector<std::array<std::uint64_t, 3>> forward(n), reversed(n);
  for (std::size_t i = 0; i < n; ++i) forward[i] = {bits_of(v[i].x), bits_of(v[i].y), bits_of(v[i].bulge)};
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = n - 1 - i;
    // A bulge belongs to the segment leaving its vertex. Walked backwards, the segment leaving
    // v[k] is the one stored at the vertex before it, curving the other way. With three vertices
    // the reversed path starts at v[2] with the negated bulge of v[1].
    const std::size_t prev = (k + n - 1) % n;
    reversed[i] = {bits_of(v[k].x), bits_of(v[k].y), bits_of(-v[prev].bulge)};
  }
  auto a = smallest_rotation(forward);
  auto b = smallest_rotation(reversed);
  return seen.insert(std::min(a, b)).second;
}

// Counts how many other rings contain one probe point, the middle of the first edge of measurable
// length. That point speaks for the whole ring as long as rings do not cross. Of three nested
// squares the innermost has depth 2, so it fails a max_depth of 1.
bool ring_within_island_depth(const std::vector<std::vector<Vec2>>& rings, std::size_t index, std::size_t max_depth) {
  const auto& ring = rings[index];
  if (ring.empty()) return true;
  std::optional<Vec2> probe;
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = ring[i];
    const Vec2 b = ring[(i + 1) % n];
    const Vec2 m = (a + b) * 0.5;
    if (distance(a, b) > 1e-12 && m.is_finite()) {
      probe = m;
      break;
    }
  }
  // A ring with no usable edge cannot be placed among the others and is kept.
  if (!probe) return true;
  std::size_t depth = 0;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    if (r == index || rings[r].size() <= 2) continue;
    const auto& other = rings[r];
    bool inside = false;
    for (std::size_t i = 0; i < other.size(); ++i) {
      const Vec2 a = other[i];
      const Vec2 b = other[(i + 1) % other.size()];
      // One end strictly above and the other not: a vertex level with the probe is counted once,
      // and horizontal edges are skipped, so the division below never has a zero divisor.
      if ((a.y > probe->y) != (b.y > probe->y)) {
        const double x = a.x + (probe->y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > probe->x) inside = !inside;
      }
    }
    if (inside) ++depth;
  }
  return depth <= max_depth;
}

// Repeats must go because the fill and the pattern lines both use the even-odd rule: a loop
// present twice would toggle inside twice and cancel its own area. Exact repeats are caught before
// flattening, near ones after it.
std::vector<std::vector<Vec2>> hatch_boundary_rings(const doc::Hatch& hatch, double tolerance) {
  SeenPaths seen;
  std::vector<std::vector<Vec2>> rings;
  std::uint64_t budget = kFlattenBudget;
  std::uint64_t compare_budget = 50'000'000;
  bool compare = true;
  // Kept rings by point count, so a ring is only walked past the rings it can
  // repeat (a scan over every kept ring is quadratic in the number of loops).
  std::unordered_map<std::size_t, std::vector<std::size_t>> kept_by_size;
  for (const doc::BoundaryLoop& loop : hatch.loops) {
    if (!is_new_boundary_path(seen, loop)) continue;
    auto ring = geom::polyline_to_points(loop.vertices, true, tolerance, budget);
    if (ring.size() <= 2) continue;
    bool repeat = false;
    std::vector<std::size_t>& same_size = kept_by_size[ring.size()];
    for (const std::size_t index : same_size) {
      if (!compare) break;
      const std::vector<Vec2>& kept = rings[index];
      // The worst case of rings_repeat. Two rings of 5,000 points cost 50,000,000, the entire
      // budget. Once a comparison does not fit, comparing stops for the remaining loops and their
      // rings are kept.
      const std::uint64_t cost = 2 * kept.size() * kept.size();
      if (cost > compare_budget) {
        compare_budget = 0;
        compare = false;
        break;
      }
      compare_budget -= cost;
      if (rings_repeat(ring, kept)) {
        repeat = true;
        break;
      }
    }
    if (!repeat) {
      same_size.push_back(rings.size());
      rings.push_back(std::move(ring));
    }
  }
  const std::uint8_t style = hatch.style;
  // Style 1 keeps depths 0 and 1, style 2 keeps depth 0 alone, and other values keep every ring.
  if (style == 1 || style == 2) {
    std::uint64_t total = 0;
    for (const auto& r : rings) total += r.size();
    // Each ring is tested against the points of the others, so this product bounds the work: 1,000
    // rings of 20 points just reach it. Above the limit the islands stay in.
    if (total * rings.size() <= 20'000'000) {
      std::vector<std::vector<Vec2>> kept;
      // Rings are copied, not moved or erased in place, because later depth tests still count the
      // dropped and kept ones alike.
      for (std::size_t i = 0; i < rings.size(); ++i)
        if (ring_within_island_depth(rings, i, style == 1 ? 1 : 0)) kept.push_back(rings[i]);
      rings = std::move(kept);
    }
  }
  return rings;
}

// Lines stored in the hatch win, cut to the first 1,024; then the named pattern, then ANSI31. An
// empty result means that no pattern lines are drawn.
std::vector<doc::PatternLine> hatch_pattern_by_name(const doc::Drawing& drawing, const doc::Hatch& hatch) {
  if (!hatch.pattern_lines.empty()) {
    const std::size_t n = std::min<std::size_t>(hatch.pattern_lines.size(), 1024);
    return {hatch.pattern_lines.begin(), hatch.pattern_lines.begin() + static_cast<std::ptrdiff_t>(n)};
  }
  if (auto p = doc::hatch_pattern_for_drawing(drawing, hatch.pattern_name)) return p->lines;
  if (auto p = doc::hatch_pattern_for_drawing(drawing, "ANSI31")) return p->lines;
  return {};
}

// Estimates how much of the area strokes of width px would cover, adding px / spacing for each
// family weighted by its inked share. Two continuous families spaced exactly px apart add 1 each
// and reach the limit of 2, while one alone does not.
bool pattern_too_dense(const std::vector<doc::PatternLine>& lines, double scale, double px) {
  double coverage = 0.0;
  for (const doc::PatternLine& line : lines) {
    const double spacing = std::fabs(line.offset_y * scale);
    if (!(spacing != 0.0) || !std::isfinite(spacing)) continue;
    if (line.dashes.empty()) {
      if (spacing < px) return true;
      coverage += px / spacing;
      continue;
    }
    double total = 0.0;
    double ink = 0.0;
    double largest_gap = 0.0;
    for (double d : line.dashes) {
      total += std::fabs(d * scale);
      // Dots and very short dashes still count as px of ink, since they are taken to cover at
      // least a stroke width.
      if (d >= 0.0) ink += std::max(d * scale, px);
      else largest_gap = std::max(largest_gap, std::fabs(d * scale));
    }
    double f = 0.0;
    // A dash cycle shorter than two stroke widths counts as unbroken. Otherwise, dashes 3 and -1
    // at px 0.5 give 3 / 4 = 0.75.
    if (ink > 0.0 && total < 2.0 * px) f = 1.0;
    else if (total > 0.0) f = std::min(ink / total, 1.0);
    if (spacing < px && ink > 0.0 && (f >= 1.0 || largest_gap < px)) return true;
    coverage += f * px / spacing;
  }
  return std::isfinite(coverage) && coverage >= 2.0;
}

// Each family is handled in a frame with u along its lines and v across them, so every line is a
// constant v at a multiple of the spacing. Its crossings with the rings, sorted and paired, are
// the inside spans, which are then cut by window and dashes. A piece of two points is a segment,
// of one point a dot. Reaching a limit or a cancel returns the pieces found so far.
std::vector<HatchPiece> hatch_pattern_pieces(const std::vector<std::vector<Vec2>>& rings,
                                             const std::vector<doc::PatternLine>& lines, double scale, double angle,
                                             Vec2 origin, double px, const std::optional<Rect>& window_region,
                                             const std::atomic<bool>* cancel) {
  std::vector<HatchPiece> pieces;
  constexpr std::size_t kMaxPieces = 1'000'000;
  std::uint64_t budget = 50'000'000;
  std::uint64_t total_points = 0;
  for (const auto& r : rings) total_points += r.size();
  const std::uint64_t log2p = total_points > 1 ? static_cast<std::uint64_t>(std::ceil(std::log2(static_cast<double>(total_points)))) : 0;
  // Approximates one line's cost: walking every edge plus sorting the crossings. For 1,024 points
  // it is (1024 + 10240) / 8 + 1 = 1409.
  const std::uint64_t line_cost = (total_points + total_points * log2p) / 8 + 1;
  std::vector<double> crossings;
  for (const doc::PatternLine& family : lines) {
    if (pieces.size() >= kMaxPieces || budget == 0 || (cancel && cancel->load(std::memory_order_relaxed))) break;
    const std::uint64_t start_cost = total_points / 8 + 1;
    if (start_cost > budget) break;
    budget -= start_cost;
    const double spacing = std::fabs(family.offset_y * scale);
    const double stagger = family.offset_x * scale;
    bool any_dash = family.dashes.empty();
    double pattern = 0.0;
    for (double d : family.dashes) {
      if (d >= 0.0) any_dash = true;
      pattern += std::fabs(d * scale);
    }
    // A family made of gaps alone has no ink, and a spacing near zero would make the line numbers
    // below explode.
    if (!any_dash || !std::isfinite(spacing) || spacing < 1e-9) continue;
    // Times pi, then divided by 180: the factor pi/180 differs in the last bit for some angles.
    const double dir_angle = family.angle * geom::kPi / 180.0 + angle;
    // The family's origin turns by the hatch angle alone, its direction by its own angle too. The
    // family angle is in degrees, the hatch angle in radians.
    const double ca = std::cos(angle);
    const double sa = std::sin(angle);
    const Vec2 o = Vec2{family.origin_x * ca - family.origin_y * sa, family.origin_x * sa + family.origin_y * ca} *
                       scale + origin;
    const Vec2 u_axis{std::cos(dir_angle), std::sin(dir_angle)};
    const Vec2 v_axis{-u_axis.y, u_axis.x};
    std::vector<double> dashes;
    for (double d : family.dashes) dashes.push_back(d * scale);
    std::vector<std::vector<Vec2>> frame(rings.size());
    SceneBounds ext;
    for (std::size_t r = 0; r < rings.size(); ++r) {
      frame[r].reserve(rings[r].size());
      for (const Vec2 p : rings[r]) {
        const Vec2 q{dot(p - o, u_axis), dot(p - o, v_axis)};
        frame[r].push_back(q);
        ext.add(q);
      }
    }
    if (!ext.valid()) continue;
    double vmin = ext.min_y;
    double vmax = ext.max_y;
    double umin_clamp = -std::numeric_limits<double>::infinity();
    double umax_clamp = std::numeric_limits<double>::infinity();
    if (window_region) {
      SceneBounds w;
      const Vec2 corners[4] = {{window_region->min_x, window_region->min_y}, {window_region->max_x, window_region->min_y},
                               {window_region->max_x, window_region->max_y}, {window_region->min_x, window_region->max_y}};
      for (const Vec2 c : corners) w.add({dot(c - o, u_axis), dot(c - o, v_axis)});
      // The window's corners are boxed in the turned frame, so the box can be larger than the
      // window. Pieces may therefore reach somewhat outside it; the cut saves work and is not an
      // exact clip.
      if (w.max_x < ext.min_x || w.min_x > ext.max_x || w.max_y < ext.min_y || w.min_y > ext.max_y) continue;
      vmin = std::max(vmin, w.min_y);
      vmax = std::min(vmax, w.max_y);
      umin_clamp = w.min_x;
      umax_clamp = w.max_x;
    }
    // Rounding outwards cannot miss a line. For v from 2.5 to 7.2 at spacing 2, k runs from 1 to
    // 4, and the outer lines at 2 and 8 simply lie outside that range.
    const double k0 = std::floor(vmin / spacing);
    const double k1 = std::ceil(vmax / spacing);
    // A family with too many lines is skipped whole, not drawn in part.
    if (!std::isfinite(k0) || !std::isfinite(k1) || k1 - k0 + 1 > (window_region ? 100'000.0 : 20'000.0)) continue;
    // The tiny-cycle test also protects the division by pattern below.
    const bool continuous = family.dashes.empty() || pattern < 1e-12 || (px > 0.0 && pattern < 2.0 * px && any_dash);
    for (double k = k0; k <= k1; k += 1.0) {
      if (pieces.size() >= kMaxPieces || (cancel && cancel->load(std::memory_order_relaxed))) break;
      if (line_cost > budget) {
        // Zeroing the budget makes the check at the head of the family loop stop the remaining
        // families too.
        budget = 0;
        break;
      }
      budget -= line_cost;
      const double v = k * spacing;
      crossings.clear();
      for (const auto& ring : frame) {
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i) {
          const Vec2 a = ring[i];
          const Vec2 b = ring[(i + 1) % n];
          // The same one-end-above rule as in ring_within_island_depth gives each closed ring an
          // even number of crossings, so pairing them is sound.
          if ((a.y > v) != (b.y > v)) crossings.push_back(a.x + (v - a.y) * (b.x - a.x) / (b.y - a.y));
        }
      }
      geom::sort_total_order(crossings);
      auto to_entity = [&](double u) { return o + u_axis * u + v_axis * v; };
      // Crossings 1, 4, 6, 9 give the spans 1 to 4 and 6 to 9, leaving the island between them
      // empty.
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        double u0 = crossings[i];
        double u1 = crossings[i + 1];
        if (window_region) {
          u0 = std::max(u0, umin_clamp);
          u1 = std::min(u1, umax_clamp);
          if (!(u0 < u1)) continue;
        }
        if (continuous) {
          pieces.push_back({to_entity(u0), to_entity(u1)});
          if (pieces.size() >= kMaxPieces) break;
          continue;
        }
        // Dashes are phased from the family origin, not from the span start, so they line up
        // across islands and whatever the window. With pattern 4, stagger 1, k = 2 and u0 = 11,
        // phi is 2 and pos becomes 10, the last cycle start not beyond u0.
        const double phi = k * stagger;
        double pos = std::floor((u0 - phi) / pattern) * pattern + phi;
        std::size_t index = 0;
        std::uint64_t steps = 0;
        while (pos < u1 && steps < 100'000 && pieces.size() < kMaxPieces && budget > 0) {
          const double d = dashes[index];
          // Positive entries draw, zero draws a dot, and negative ones just advance pos. Dashes 3
          // and -1 from pos 10 in the span 11 to 16 give 11 to 13 and 14 to 16.
          if (d > 0.0) {
            const double a = std::max(pos, u0);
            const double b = std::min(pos + d, u1);
            if (b > a) pieces.push_back({to_entity(a), to_entity(b)});
          } else if (d == 0.0 && u0 <= pos && pos <= u1) {
            pieces.push_back({to_entity(pos)});
          }
          pos += std::fabs(d);
          index = (index + 1) % dashes.size();
          ++steps;
          --budget;
        }
      }
    }
  }
  return pieces;
}

// Filled hatches return before the pattern code. When options.fill_areas is off they draw nothing,
// while a pattern still draws its lines.
void build_hatch(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                 const doc::Hatch& hatch, const EntityDraw& draw) {
  const SceneOptions& options = builder.options();
  const auto rings = hatch_boundary_rings(hatch, draw.tolerance);
  std::string_view layer_name = entity.common.layer;
  if (layer_name == "0" && context.block_layer) layer_name = *context.block_layer;
  const Color layer_colour = layer_color_by_name(context, layer_name).value_or(Color::index(7));
  const Affine2& m = context.transform;
  // Larger singular value of the linear part.
  const double p = m.a * m.a + m.b * m.b;
  const double q = m.a * m.c + m.b * m.d;
  const double r = m.c * m.c + m.d * m.d;
  const double sigma = std::sqrt((p + r) / 2.0 + std::sqrt((p - r) * (p - r) / 4.0 + q * q));
  // Dividing by the largest stretch turns an output length into hatch units: tolerance 0.2 at
  // sigma 10 gives 0.01. Zero, for a collapsed transform, switches the density rules off.
  const double px = std::isfinite(sigma) && sigma > 1e-12 ? options.fine_tolerance * 0.5 / sigma : 0.0;
  const double scale = std::isfinite(hatch.pattern_scale) && hatch.pattern_scale > 1e-9 ? hatch.pattern_scale : 1.0;
  const bool named_solid = equals_ignoring_ascii_case(hatch.pattern_name, "solid");
  std::vector<doc::PatternLine> lines;
  bool dense = false;
  if (!hatch.solid && !named_solid && !hatch.gradient) {
    lines = hatch_pattern_by_name(*context.drawing, hatch);
    // Density is tested only when areas may be filled; otherwise a dense pattern would count as
    // filled and vanish at the early return below.
    if (options.fill_areas && std::isfinite(px) && px > 0.0) dense = pattern_too_dense(lines, scale, px);
  }
  const bool filled = hatch.solid || named_solid || dense || hatch.gradient;
  auto resolve = [&](Color c) {
    ItemColor out = scene_color(c, layer_colour, context.block_colour);
    out.rgb = Color::to_rgb(c, layer_colour, context.block_colour);
    return out;
  };
  if (filled) {
    if (!options.fill_areas) return;
    const auto triangles = geom::fill_rings_even_odd(rings);
    if (!hatch.gradient) {
      builder.push_triangles(context.source, draw.style.color, triangles, context.transform);
      return;
    }
    const doc::HatchGradient& g = *hatch.gradient;
    const ItemColor c1 = resolve(g.color1);
    const ItemColor c2 = resolve(g.color2);
    auto mix = [&](double t) {
      auto ch = [&](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::clamp(std::round(a + (b - a) * t), 0.0, 255.0));
      };
      return Rgb{ch(c1.rgb.r, c2.rgb.r), ch(c1.rgb.g, c2.rgb.g), ch(c1.rgb.b, c2.rgb.b)};
    };
    // The whole area goes in once in the halfway colour before the bands, and it is all that is
    // drawn if the extent check below returns.
    ItemColor middle = c1;
    middle.rgb = mix(0.5);
    middle.contrast = false;
    builder.push_triangles(context.source, middle, triangles, context.transform);
    std::string name = ascii_lowercase(g.name);
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    bool inverted = false;
    // The prefix reverses the ramp and the rest picks the shape, so INVCYLINDER is an inverted
    // cylinder. Unknown names fall back to linear.
    if (name.rfind("INV", 0) == 0) {
      inverted = true;
      name = name.substr(3);
    }
    enum class Kind { Linear, Cylinder, Curved, Spherical, Hemispherical } kind = Kind::Linear;
    if (name == "CYLINDER") kind = Kind::Cylinder;
    else if (name == "CURVED") kind = Kind::Curved;
    else if (name == "SPHERICAL") kind = Kind::Spherical;
    else if (name == "HEMISPHERICAL") kind = Kind::Hemispherical;
    const double ga = std::isfinite(g.angle) ? g.angle : 0.0;
    const double cs = std::cos(ga);
    const double sn = std::sin(ga);
    SceneBounds uv;
    for (const Vec2 t : triangles) uv.add({t.x * cs + t.y * sn, t.y * cs - t.x * sn});
    if (!uv.valid() || std::max(uv.max_x - uv.min_x, uv.max_y - uv.min_y) <= 1e-12) return;
    const double extent = std::max(uv.max_x - uv.min_x, uv.max_y - uv.min_y);
    // Places the ramp's middle. For a box from 0 to 10 on both axes, an uncentred gradient has mu
    // = 3 and vc = 7.
    const double split = g.centred ? 0.5 : 0.3;
    const double cross_split = g.centred ? 0.5 : 0.7;
    const double mu = uv.min_x + split * (uv.max_x - uv.min_x);
    double vc = uv.min_y + cross_split * (uv.max_y - uv.min_y);
    if (kind == Kind::Hemispherical) vc = uv.min_y;
    const double left = std::max(mu - uv.min_x, 1e-12);
    const double right = std::max(uv.max_x - mu, 1e-12);
    const double rho = std::max({mu - uv.min_x, uv.max_x - mu, vc - uv.min_y, uv.max_y - vc, 1e-12});
    // Refine by splitting the longest edge until every edge is short enough.
    std::vector<std::array<Vec2, 3>> pending;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) pending.push_back({triangles[i], triangles[i + 1], triangles[i + 2]});
    std::vector<std::array<Vec2, 3>> done;
    const double limit = extent / 64.0;
    bool refine = true;
    while (!pending.empty()) {
      auto t = pending.back();
      pending.pop_back();
      // The triangle in hand counts too: refining ends at 200,000 in all.
      if (refine && pending.size() + done.size() + 1 >= 200'000) refine = false;
      double l[3] = {distance(t[0], t[1]), distance(t[1], t[2]), distance(t[2], t[0])};
      const int e = l[0] >= l[1] && l[0] >= l[2] ? 0 : (l[1] >= l[2] ? 1 : 2);
      // Once refine is off, pending triangles move over unsplit, so the loop drains. The negated
      // test also accepts a NaN length instead of splitting it forever.
      if (!refine || !(l[e] > limit)) {
        done.push_back(t);
        continue;
      }
      const Vec2 a = t[e];
      const Vec2 b = t[(e + 1) % 3];
      const Vec2 c = t[(e + 2) % 3];
      const Vec2 mid = (a + b) * 0.5;
      pending.push_back({a, mid, c});
      pending.push_back({mid, b, c});
    }
    std::array<std::vector<Vec2>, 64> bands;
    for (const auto& t : done) {
      const Vec2 centroid = (t[0] + t[1] + t[2]) / 3.0;
      const double u = centroid.x * cs + centroid.y * sn;
      const double v = centroid.y * cs - centroid.x * sn;
      // Two straight ramps meet at 0.5 on mu. With mu = 3 in 0 to 10, u = 1.5 gives 0.25 and u =
      // 6.5 gives 0.75.
      const double t0 = u < mu ? (u - uv.min_x) * 0.5 / left : (u - mu) * 0.5 / right + 0.5;
      double value = t0;
      switch (kind) {
        case Kind::Linear: break;
        case Kind::Cylinder: value = 1.0 - std::fabs(t0 - 0.5) * 2.0; break;
        case Kind::Curved: {
          const double c0 = 1.0 - std::clamp(t0, 0.0, 1.0);
          value = 1.0 - c0 * c0;
          break;
        }
        case Kind::Spherical:
        // Is 1 at the centre and 0 at distance rho. Box corners can lie farther away and go
        // negative, which the clamp below absorbs.
        case Kind::Hemispherical: value = 1.0 - std::hypot(u - mu, v - vc) / rho; break;
      }
      if (!std::isfinite(value)) value = 0.0;
      value = std::clamp(value, 0.0, 1.0);
      if (inverted) value = 1.0 - value;
      const int band = std::min(static_cast<int>(std::round(value * 63.0)), 63);
      bands[band].insert(bands[band].end(), t.begin(), t.end());
    }
    for (int b = 0; b < 64; ++b) {
      if (bands[b].empty()) continue;
      ItemColor colour;
      colour.rgb = mix(b / 63.0);
      // A colour index cannot be blended, so each band takes that of the nearer end: band 31 from
      // c1, band 32 from c2.
      colour.aci = b / 63.0 < 0.5 ? c1.aci : c2.aci;
      builder.push_triangles(context.source, colour, bands[b], context.transform);
    }
    return;
  }
  if (hatch.fill_color && options.fill_areas) {
    const auto triangles = geom::fill_rings_even_odd(rings);
    builder.push_triangles(context.source, resolve(*hatch.fill_color), triangles, context.transform);
  }
  std::optional<Rect> window_region;
  // A transform that cannot be inverted leaves the region unset; lines then run the full extent of
  // the rings, under the lower limit on lines per family.
  if (options.window && std::isfinite(m.determinant()) && std::fabs(m.determinant()) >= 1e-300) {
    const double det = m.determinant();
    // Rings are in hatch coordinates, so the window is mapped back to them. With scale 2 and a
    // shift of 10, window x from 10 to 30 becomes 0 to 10.
    const Affine2 inv{m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.ty - m.d * m.tx) / det,
                      (m.b * m.tx - m.a * m.ty) / det};
    SceneBounds w;
    const Rect& wr = *options.window;
    for (const Vec2 c : {Vec2{wr.min_x, wr.min_y}, Vec2{wr.max_x, wr.min_y}, Vec2{wr.max_x, wr.max_y}, Vec2{wr.min_x, wr.max_y}})
      w.add(inv.apply_point(c));
    window_region = Rect{w.min_x, w.min_y, w.max_x, w.max_y};
  }
  const auto pieces = hatch_pattern_pieces(rings, lines, scale, hatch.pattern_angle, hatch.origin, px, window_region,
                                           options.cancel.get());
  for (const HatchPiece& piece : pieces) {
    if (piece.size() == 1) builder.push_point(context, draw.style.color, piece[0]);
    else builder.push_budgeted_polyline(context, draw.style.color, piece, draw.lineweight);
  }
}

}  // namespace vorn::render
