/*
 * Cuts polylines into dashes and dots according to a linetype and pushes the results to the scene.
 * A pattern is a list of signed lengths: positive is a dash, negative a gap and zero a dot.
 * dash_polyline scales the pattern, measures the line, gets intervals of arc length from
 * dash_pattern_pieces and maps them back to points. Where a pattern cannot be applied, the
 * functions return no pieces or the whole line, which is then drawn continuous.
 * linetype_pattern_placement repeats the same arithmetic, so a change to the fitting has to be
 * made in both.
 */
#include <algorithm>
#include <cmath>

#include "complex_linetype_p.h"
#include "linetype_p.h"
#include "text_p.h"
#include "vorn/geom/even_odd_fill.h"

namespace vorn::render {
namespace {

std::vector<double> scaled_lengths(const doc::Linetype& linetype, double s) {
  std::vector<double> out;
  out.reserve(linetype.pattern.size());
  for (const auto& e : linetype.pattern) out.push_back(e.length * s);
  return out;
}

// Length of one repeat: gaps are stored as negative numbers but take up room on the line like
// dashes.
double pattern_length(std::span<const double> v) {
  double p = 0.0;
  for (double x : v) p += std::fabs(x);
  return p;
}

double round_half_away(double x) { return std::round(x); }

void sort_pieces(std::vector<DashPiece>& pieces) {
  // Stable by start in the total order of doubles.
  std::stable_sort(pieces.begin(), pieces.end(), [](const DashPiece& a, const DashPiece& b) {
    // strong_order also gives NaN a fixed place. A plain < would break the ordering that
    // stable_sort requires as soon as one start is NaN.
    return std::strong_order(a.start, b.start) < 0;
  });
}

void emit_budgeted(SceneBuilder& builder, const EntityContext& context, ItemColor colour, std::span<const Vec2> points,
                   float lineweight) {
  builder.push_budgeted_polyline(context, colour, points, lineweight);
}

}  // namespace

// Zero, negative, infinite and NaN scales count as 1, so the pattern keeps its stored lengths and
// signs.
double effective_linetype_scale(double scale) { return std::isfinite(scale) && scale > 0.0 ? scale : 1.0; }

// Finds the point at arc length x and the index of the vertex that ends its segment. Needs at
// least two points and a non-decreasing cum of the same size. For cum 0, 3, 7 and x = 5 it returns
// k = 2 and the middle of that segment. At x = 3 it also returns k = 2, so a dash that starts on a
// vertex does not add that vertex twice. Values outside the line clamp to its ends.
std::pair<Vec2, std::size_t> point_at_arc_length(std::span<const double> cum, std::span<const Vec2> points,
                                                 double x) {
  const std::size_t n = points.size();
  const std::size_t a = static_cast<std::size_t>(std::upper_bound(cum.begin(), cum.end(), x) - cum.begin());
  const std::size_t k = std::clamp<std::size_t>(a, 1, n - 1);
  if (cum[k - 1] < cum[k]) {
    const double f = std::clamp((x - cum[k - 1]) / (cum[k] - cum[k - 1]), 0.0, 1.0);
    return {points[k - 1] + (points[k] - points[k - 1]) * f, k};
  }
  return {points[k - 1], k};
}

// Lays out an open pattern that begins with a gap. The sign of h, half of what remains after the
// whole repeats and the first gap, picks the method: with h >= 0 the line opens with a dash up to
// h, otherwise the line is a window onto a longer run of the pattern. The 1e-9 lets a length that
// is a whole number of repeats but for rounding count as whole.
std::vector<DashPiece> walk_dash_pattern(std::span<const double> v, double total, double f) {
  std::vector<DashPiece> pieces;
  const std::size_t n = v.size();
  const double n_rep_d = std::floor(total / f + 1e-9);
  const std::uint64_t n_rep = n_rep_d > 0 ? static_cast<std::uint64_t>(n_rep_d) : 0;
  const double h = (total - f * n_rep_d + v[0]) / 2.0;
  if (h >= 0.0) {
    pieces.push_back({0.0, h});
    double p = h;
    auto step = [&](double e) {
      if (e >= 0.0) pieces.push_back({p, p + e});
      p += std::fabs(e);
    };
    // Starts at 1 because the opening dash up to h stands in place of the first gap.
    for (std::size_t i = 1; i < n; ++i) step(v[i]);
    // The guard keeps the unsigned n_rep - 1 from wrapping around to a huge count.
    if (n_rep > 0) {
      const std::uint64_t extra = n * (n_rep - 1);
      for (std::uint64_t i = 0; i < extra; ++i) step(v[i % n]);
    }
    if (h > 0.0) pieces.push_back({p, std::min(p + 2.0 * h, total)});
  } else {
    // The window runs from s to s + total and pieces are shifted back by s. Gap 4, dash 2 over a
    // length of 7 gives h = -1.5: the dash at 4 to 6 lands at 2.5 to 4.5, with a gap of 2.5 on
    // both sides.
    const double s = -h;
    double p = 0.0;
    // s is at most half a pattern and total is less than n_rep + 1 patterns, so two extra repeats
    // reach past the end of the window.
    const std::uint64_t reps = n_rep + 2;
    for (std::uint64_t r = 0; r < reps; ++r) {
      for (std::size_t i = 0; i < n; ++i) {
        const double e = v[i];
        const double e_raw = p + std::fabs(e);
        if (e >= 0.0) {
          const double a = std::max(p, s) - s;
          const double b = std::min(e_raw, total + s) - s;
          if (b > a) pieces.push_back({a, b});
          else if (e == 0.0 && s <= p && p <= total + s) pieces.push_back({a, a});
        }
        p = e_raw;
      }
    }
  }
  sort_pieces(pieces);
  return pieces;
}

// Returns the dash intervals along a line of length total. No value means the pattern does not
// apply and the line is drawn whole; an empty list means the pattern has nothing but gaps and
// nothing is drawn.
std::optional<std::vector<DashPiece>> dash_pattern_pieces(std::span<const double> v, DashMode mode, double total,
                                                          double phase, double threshold) {
  const double f = pattern_length(v);
  // A pattern longer than the line does not apply. The negated comparison also rejects a NaN
  // pattern length.
  if (f > total || !std::isfinite(total) || !(f > 1e-12)) return std::nullopt;
  const double g = total / f;
  const double n = static_cast<double>(v.size());
  // Bounds the work and memory: past 50,000 repeats when a threshold is set, or about 2,000,000
  // elements in total, the line is drawn whole. A pattern of four elements reaches the second
  // limit near 500,000 repeats.
  if ((threshold > 0.0 && g > 50'000.0) || n * (2.0 + g) > 2'000'000.0) return std::nullopt;
  struct Dash {
    double offset;
    double length;
  };
  // Dashes and dots with their offsets inside one repeat: 0.5, -0.25, 0, -0.25 gives a dash at 0
  // and a dot at 0.75.
  std::vector<Dash> dashes;
  double offset = 0.0;
  for (double e : v) {
    if (e >= 0.0) dashes.push_back({offset, e});
    offset += std::fabs(e);
  }
  std::vector<DashPiece> pieces;
  if (dashes.empty()) return pieces;
  if (mode == DashMode::Closed) {
    // A closed line takes a whole number of repeats, stretched or shrunk so that the pattern meets
    // itself at the seam. Length 10 with pattern length 3 gives m = 3, factor o = 1.111 and a
    // repeat q of 3.333.
    const double m = std::max(round_half_away(g), 1.0);
    const double o = total / (f * m);
    const double q = f * o;
    double r = 0.0;
    if (std::isfinite(phase)) {
      // Brings the phase into the range from 0 to q, since fmod keeps the sign of a negative
      // phase.
      r = std::fmod(phase, q);
      if (r < 0.0) r += std::fabs(q);
    }
    const auto m_int = static_cast<std::int64_t>(std::min(m, 9.2e18));
    // The repeat at -1 fills the start of the line that a positive phase leaves open; whatever
    // falls outside 0 to total is clipped.
    for (std::int64_t j = -1; j <= m_int; ++j) {
      for (const Dash& d : dashes) {
        const double w = d.offset * o + static_cast<double>(j) * q + r;
        if (d.length != 0.0) {
          const double e = std::min(d.length * o + w, total);
          const double w2 = std::max(w, 0.0);
          // A dot exactly at total is left out, because on a closed line that is the same place as
          // 0.
          if (e > w2) pieces.push_back({w2, e});
        } else if (w >= 0.0 && w < total) {
          pieces.push_back({w, w});
        }
      }
    }
    return pieces;
  }
  if (v[0] < 0.0) return walk_dash_pattern(v, total, f);
  const double l0 = v[0];
  const double n_rep_d = std::floor(g + 1e-9);
  const auto n_rep = static_cast<std::uint64_t>(n_rep_d);
  const std::uint64_t count = dashes.size();
  const std::uint64_t all = count * n_rep;
  // Centres the pattern so that the line begins and ends with a dash. Dash 4, gap 2 over 20 gives
  // three repeats and t = 1: pieces 0 to 3, 5 to 9, 11 to 15 and 17 to 20. As total is at least
  // n_rep * f, t is at most l0 / 2 and the end dashes keep at least half their length. A negative
  // t lengthens them instead.
  const double t = (n_rep_d * f + l0 - total) / 2.0;
  pieces.reserve(all + 1);
  pieces.push_back(l0 == 0.0 ? DashPiece{0.0, 0.0} : DashPiece{0.0, l0 - t});
  // Starts at 1, since the first dash of the first repeat is the opening piece pushed above.
  for (std::uint64_t k = 1; k < all; ++k) {
    const std::uint64_t qk = k / count;
    const Dash& d = dashes[k % count];
    const double start = static_cast<double>(qk) * f + d.offset - t;
    pieces.push_back({start, start + d.length});
  }
  if (all >= 1) pieces.push_back(l0 == 0.0 ? DashPiece{total, total} : DashPiece{n_rep_d * f - t, total});
  return pieces;
}

std::vector<std::vector<Vec2>> dash_polyline(std::span<const Vec2> points, const doc::Linetype& linetype,
                                             DashMode mode, double scale, double threshold, double phase) {
  std::vector<std::vector<Vec2>> out;
  auto whole = [&] {
    out.emplace_back(points.begin(), points.end());
    return out;
  };
  if (points.size() < 2 || linetype.pattern.empty()) return whole();
  const double s = effective_linetype_scale(scale);
  const std::vector<double> v = scaled_lengths(linetype, s);
  const double p = pattern_length(v);
  // A pattern shorter than the threshold would be too fine to tell apart, so the line stays whole.
  if (!(p > 1e-12) || p < threshold) return whole();
  std::vector<double> cum(points.size());
  cum[0] = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) cum[i] = cum[i - 1] + distance(points[i - 1], points[i]);
  const double total = cum.back();
  const auto pieces = dash_pattern_pieces(v, mode, total, phase, threshold);
  if (!pieces) return whole();
  out.reserve(pieces->size());
  for (const DashPiece& piece : *pieces) {
    const auto [p0, k] = point_at_arc_length(cum, points, piece.start);
    // A dot becomes a piece with a single point, which the drawing functions push as a point
    // instead of a polyline.
    if (piece.start >= piece.end) {
      out.push_back({p0});
      continue;
    }
    std::vector<Vec2> dash{p0};
    // Copies the vertices inside the dash so that it follows the corners of the line. With
    // vertices at 0, 3 and 7, a dash from 2 to 5 gets the vertex at 3 between its two ends.
    for (std::size_t i = k; i < points.size() && cum[i] < piece.end; ++i) dash.push_back(points[i]);
    dash.push_back(point_at_arc_length(cum, points, piece.end).first);
    out.push_back(std::move(dash));
  }
  return out;
}

std::optional<std::vector<DashPiece>> dash_pieces_for_length(const doc::Linetype& linetype, DashMode mode,
                                                             double total, double scale, double threshold,
                                                             double phase) {
  if (!(total > 0.0) || linetype.pattern.empty()) return std::nullopt;
  const std::vector<double> v = scaled_lengths(linetype, effective_linetype_scale(scale));
  const double p = pattern_length(v);
  if (!(p > 1e-12) || p < threshold) return std::nullopt;
  return dash_pattern_pieces(v, mode, total, phase, threshold);
}

// Gives the arc length where the first repeat begins and the stretch factor, for placing shapes
// and texts among the dashes.
std::optional<std::pair<double, double>> linetype_pattern_placement(const doc::Linetype& linetype, DashMode mode,
                                                                    double total, double scale, double threshold,
                                                                    double phase) {
  if (linetype.pattern.empty()) return std::nullopt;
  const std::vector<double> v = scaled_lengths(linetype, effective_linetype_scale(scale));
  const double p = pattern_length(v);
  if (!(p > 1e-12) || p < threshold) return std::nullopt;
  // Run for its verdict alone: where the line is drawn whole there is no placement either.
  if (!dash_pattern_pieces(v, mode, total, phase, threshold)) return std::nullopt;
  if (mode == DashMode::Closed) {
    const double u = total / (std::max(round_half_away(total / p), 1.0) * p);
    double origin = 0.0;
    if (std::isfinite(phase)) {
      origin = std::fmod(phase, p * u);
      if (origin < 0.0) origin += std::fabs(p * u);
    }
    return std::pair{origin, u};
  }
  const double w = std::floor(total / p + 1e-9);
  const double l0 = v[0];
  // For a pattern that starts with a dash, h is the end of the opening dash. Dash 4, gap 2 over 20
  // gives h = 3 and origin -1, the same shift as t = 1 in dash_pattern_pieces.
  const double h = (total - p * w + l0) / 2.0;
  // The origin is where the first element begins. A gap-first pattern with
  // room left over ends that gap at h; one seen through a window starts it at
  // h itself (the window begins at -h), so shapes and texts stay in their gaps.
  double origin = h - l0;
  if (l0 < 0.0) origin = h >= 0.0 ? h + l0 : h;
  return std::pair{origin, 1.0};
}

void draw_polyline_with_linetype(const LinetypeBundle& bundle, SceneBuilder& builder, std::span<const Vec2> points,
                                 DashMode mode, double phase) {
  const EntityContext& context = *bundle.context;
  if (bundle.linetype == nullptr || !builder.options().apply_linetypes) {
    if (points.size() >= 2) emit_budgeted(builder, context, bundle.colour, points, bundle.lineweight);
    return;
  }
  const double threshold = builder.options().fine_tolerance / context.scale();
  const auto pieces = dash_polyline(points, *bundle.linetype, mode, bundle.linetype_scale, threshold, phase);
  for (const auto& piece : pieces) {
    if (piece.size() == 1) builder.push_point(context, bundle.colour, piece[0]);
    else if (piece.size() >= 2) emit_budgeted(builder, context, bundle.colour, piece, bundle.lineweight);
  }
  if (builder.options().draw_text && points.size() >= 2) {
    // Gets the same mode, threshold and phase as the dashes, so that shapes and texts line up with
    // them. The scale is corrected here, while dash_polyline corrects it itself.
    const auto layouts = linetype_element_glyphs(*context.drawing, points, *bundle.linetype, mode,
                                                 effective_linetype_scale(bundle.linetype_scale), threshold, phase);
    for (const TextLayout& layout : layouts)
      Scene::add_text(builder, context, bundle.colour, layout, bundle.lineweight);
  }
}

// Draws an open line with phase 0 and without the linetype's shapes and texts. The caller passes
// the threshold, so one value can serve many lines.
void draw_patterned_polyline_threshold(SceneBuilder& builder, const EntityContext& context, ItemColor colour,
                                       const doc::Linetype* linetype, std::span<const Vec2> points,
                                       float lineweight, double linetype_scale, double threshold) {
  if (linetype != nullptr && builder.options().apply_linetypes) {
    const auto pieces = dash_polyline(points, *linetype, DashMode::Open, linetype_scale, threshold, 0.0);
    for (const auto& piece : pieces) {
      if (piece.size() == 1) builder.push_point(context, colour, piece[0]);
      else if (piece.size() >= 2) builder.push_budgeted_polyline(context, colour, piece, lineweight);
    }
    return;
  }
  if (points.size() >= 2) builder.push_budgeted_polyline(context, colour, points, lineweight);
}

void draw_patterned_polyline(SceneBuilder& builder, const EntityContext& context, ItemColor colour,
                             const doc::Linetype* linetype, std::span<const Vec2> points, float lineweight,
                             double linetype_scale) {
  draw_patterned_polyline_threshold(builder, context, colour, linetype, points, lineweight, linetype_scale,
                                    builder.options().fine_tolerance / context.scale());
}

}  // namespace vorn::render
