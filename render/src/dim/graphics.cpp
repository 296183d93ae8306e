/*
 * Turns a dimension entity into lines, filled arrowheads and laid-out text. build_dimension_entity
 * resolves the style and the font, then build_dimension fills a DimensionContext and hands it to
 * the builder for the dimension's kind, which adds the geometry and reports the text's angle and
 * centre. Breaks are cut next, and the text's frame, mask and glyphs come last, so breaks do not
 * cut the frame. polylines and polyline_classes run in parallel, while over_mask and ext2_lines
 * hold indexes into polylines, so lines must be added or split through the helpers that keep these
 * lists in step.
 */
#include "dim/graphics_p.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dim/text_p.h"
#include "style_p.h"
#include "vorn/base/utf8.h"
#include "vorn/fonts/special_codes.h"
#include "vorn/geom/curves.h"
#include "vorn/base/angle_units.h"

namespace vorn::render {
namespace {

using geom::ArrowheadKind;

constexpr double kTwoPi = 2.0 * geom::kPi;

Vec2 v2(const geom::Point3& p) { return {p.x, p.y}; }

// A vector of length 1e-9 or less, or of NaN length, gives the zero vector; callers test for it
// and choose a fallback direction.
Vec2 unit_or_zero(Vec2 v) {
  const double l = v.length();
  return l > 1e-9 ? v / l : Vec2{0.0, 0.0};
}

bool usable_direction(Vec2 v) { return v.is_finite() && !(v.x == 0.0 && v.y == 0.0); }

Vec2 midpoint(Vec2 a, Vec2 b) {
  // Beyond about half the largest double the sum a + b could overflow to infinity, so such
  // coordinates are halved before they are added.
  constexpr double kBig = 8.988465674311579e307;
  if (std::fabs(a.x) > kBig || std::fabs(a.y) > kBig || std::fabs(b.x) > kBig || std::fabs(b.y) > kBig)
    return a / 2.0 + b / 2.0;
  return (a + b) / 2.0;
}

// std::max depends on argument order when one side is NaN; here the other side wins, and the
// result is NaN only if both are.
double max_nan(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}

// Arrow size and tick size, a NaN tick size counting as absent.
double arrow_or_tick(const DimensionContext& c) { return max_nan(c.arrow_size, c.tick_size); }

// The line runs from just past the measured point to just beyond the dimension line. From (0,0) to
// (0,10) with offset 1 and extension 2 it spans y = 1 to 12. A fixed length of 4 moves its start
// to y = 6, but only when the normal line would be longer than that. Coinciding or NaN points give
// no line.
std::optional<std::vector<Vec2>> extension_line(const DimensionContext& c, Vec2 origin, Vec2 end) {
  const Vec2 v = end - origin;
  const double length = v.length();
  if (!(length >= 1e-12)) return std::nullopt;
  const Vec2 u = v / length;
  const double offset = c.style.extOffset * c.scale;
  const double extension = c.style.extExtend * c.scale;
  const double fixed = c.style.fixedExtLength * c.scale;
  Vec2 start = origin + u * offset;
  if (c.style.fixedExt && std::isfinite(fixed) && fixed >= 0.0 && length - offset > fixed) start = end - u * fixed;
  return std::vector<Vec2>{start, end + u * extension};
}

// Keeps the class list parallel to the polylines. Class 0 holds dimension lines, arrowheads and
// frames, class 1 extension lines and centre marks, and break_dimension_graphics selects lines by
// it.
void push_line(DimensionGraphics& g, std::vector<Vec2> line, std::uint8_t cls = 0) {
  if (line.size() < 2) return;
  g.polylines.push_back(std::move(line));
  g.polyline_classes.push_back(cls);
}

// Heads that take no room along the dimension line; when both ends have one, the arrows fit at any
// length.
bool tick_like(ArrowheadKind k) {
  return k == ArrowheadKind::Oblique || k == ArrowheadKind::ArchTick || k == ArrowheadKind::Integral ||
         k == ArrowheadKind::None;
}

std::vector<Vec2> arc_points(Vec2 centre, double radius, double start, double end) {
  geom::Arc2 arc;
  arc.center = centre;
  arc.radius = radius;
  arc.start_angle = start;
  arc.end_angle = end;
  arc.ccw = true;
  return geom::arc_to_points(arc, radius * 0.001);
}

// ---- linear -------------------------------------------------------------

void build_linear(const DimensionContext& c, DimensionGraphics& g, double& text_angle, Vec2& text_position) {
  // p13 and p14 are the measured points and p10 lies on the dimension line. The ends a and b are
  // found first, then the measurement, then whether text and arrows fit between the ends, and the
  // drawing follows from that choice.
  const doc::Dimension& d = *c.entity;
  const doc::DimStyle& s = c.style;
  const Vec2 p10 = v2(d.definition_point), p13 = v2(d.point13), p14 = v2(d.point14);
  Vec2 dir = d.kind.tag == doc::DimensionKind::Tag::Rotated ? Vec2{std::cos(d.kind.angle), std::sin(d.kind.angle)}
                                                             : unit_or_zero(p14 - p13);
  if (!usable_direction(dir)) dir = {1.0, 0.0};
  // Projects the measured points onto the dimension line. With p10 = (0,5), p13 = (1,0), p14 =
  // (7,2) and a horizontal direction, a is (1,5), b is (7,5) and the measured value is 6.
  Vec2 a = p10 + dir * dot(p13 - p10, dir);
  Vec2 b = p10 + dir * dot(p14 - p10, dir);
  if (d.extension_angle) {
    const Vec2 e{std::cos(*d.extension_angle), std::sin(*d.extension_angle)};
    // Oblique extension lines meet the dimension line elsewhere. If they run nearly parallel to it
    // the crossing is far away or undefined, so the perpendicular projections stay.
    const double denominator = dir.y * e.x - dir.x * e.y;
    if (e.is_finite() && std::fabs(denominator) > 1e-6) {
      // Where P + t e meets the line through P10 along dir.
      auto meet = [&](Vec2 p) { return p + e * (cross(dir, p10 - p) / cross(dir, e)); };
      a = meet(p13);
      b = meet(p14);
    }
  }
  const double measured = std::fabs(dot(p14 - p13, dir));
  g.text = format_dimension_text(d, s, "", measured);
  g.measurement = measured;
  if (!s.suppressExt1) push_polyline_piece(g, extension_line(c, p13, a), false);
  if (!s.suppressExt2) push_polyline_piece(g, extension_line(c, p14, b), true);
  // From here on dir points from a to b, so along it a is at 0 and b at ld; the clipping, arrow
  // and text steps below rely on that. If a and b coincide, the earlier direction is kept.
  if (const Vec2 ab = unit_or_zero(b - a); usable_direction(ab)) dir = ab;
  const double ld = distance(a, b);
  const auto [tw, th] = measure_dimension_text(c, g.text);
  const bool has_text = tw > 0.0;
  bool arrows_fit = false;
  double arrow_space = 0.0;
  bool ticky = false;
  if (c.ticks || (tick_like(c.arrow1) && tick_like(c.arrow2))) {
    arrows_fit = true;
    ticky = true;
  } else {
    arrows_fit = ld > 2.0 * c.arrow_size + 1e-9;
    arrow_space = c.arrow_size;
  }
  const double alpha = normalize_angle(std::atan2(dir.y, dir.x));
  const bool rotation_usable = std::isfinite(d.text_rotation) && d.text_rotation != 0.0;
  // The text interrupts the dimension line only if it is vertically centred or shifted by less
  // than 0.7 of its height.
  const bool on_line =
      s.textAbove == 0 && (!std::isfinite(s.textVerticalPos) || std::fabs(s.textVerticalPos) < 0.7);
  // Half the room the turned text box takes along the dimension line. A box of 8 by 2 needs 4 when
  // parallel to the line and 1 when at a right angle to it.
  auto half_extent = [&](double tau) {
    const Vec2 u{std::cos(tau), std::sin(tau)};
    return 0.5 * (std::fabs(dot(dir, u)) * tw + std::fabs(cross(dir, u)) * th);
  };
  // The fit is tested with the angle the text would have inside; the final angle tau is chosen
  // once it is known whether the text goes outside.
  const double tau0 = rotation_usable ? d.text_rotation : (s.textInsideHorizontal ? 0.0 : readable_angle(alpha));
  const double he0 = half_extent(tau0) + (on_line ? c.gap : 0.0);
  const std::uint8_t just = std::min<std::uint8_t>(s.textJust, 4);
  bool text_outside = false;
  bool arrows_inside = true;
  // Without text, with text set over an extension line, or with a position chosen by the user, the
  // text does not compete for room and only the arrows are tested.
  if (!has_text || just >= 3 || d.text_user_position) {
    arrows_inside = arrows_fit;
  } else if (ld >= 2.0 * arrow_space + 2.0 * he0) {
  } else if (s.textInside) {
    arrows_inside = false;
  } else {
    // Decides what gives way when text and arrows do not fit together. With ld = 10, arrows of 2
    // and he0 = 4, the need is 12: the default case keeps the arrows inside and moves the text
    // out, while case 1 moves the arrows out and keeps the text, since 10 >= 8.
    switch (s.fit) {
      case 0: text_outside = true; arrows_inside = false; break;
      case 1: text_outside = !(ld >= 2.0 * he0); arrows_inside = false; break;
      case 2: text_outside = true; arrows_inside = arrows_fit; break;
      default:
        if (arrows_fit) {
          text_outside = true;
        } else {
          text_outside = !(ld >= 2.0 * he0);
          arrows_inside = false;
        }
        break;
    }
  }
  const bool text_moved = text_outside && s.textMove != 0;
  const bool outside_arrows = !arrows_inside && !s.suppressOutsideArrows;
  double tau = 0.0;
  if (rotation_usable) tau = d.text_rotation;
  else if (text_outside) tau = s.textOutsideHorizontal ? 0.0 : readable_angle(alpha);
  else tau = s.textInsideHorizontal ? 0.0 : readable_angle(alpha);
  const double he = half_extent(tau);
  const Vec2 u{std::cos(tau), std::sin(tau)};
  // The normal that points from the measured points towards the dimension line, that is, away from
  // the object.
  const Vec2 no = cross(dir, p10 - p13) >= 0.0 ? Vec2{-dir.y, dir.x} : Vec2{dir.y, -dir.x};
  // Tells whether the text reads in the direction of dir, so that nup is the side above the text.
  // For dir = (-1,0) and an angle of 0 it is false, and nup becomes (0,1).
  const bool along = std::fabs(tau) >= 1e-12 ? dot(dir, u) >= 0.0
                                             : (dir.x > 1e-9 || (std::fabs(dir.x) <= 1e-9 && dir.y > 0.0));
  const Vec2 nup = along ? Vec2{-dir.y, dir.x} : Vec2{dir.y, -dir.x};
  Vec2 base = midpoint(a, b);
  if (text_outside) base = b + dir * (2.0 * arrow_or_tick(c) + c.gap + he);
  else if (just == 1) base = a + dir * (arrow_space + c.gap + he + c.arrow_size);
  else if (just == 2) base = b - dir * (arrow_space + c.gap + he + c.arrow_size);
  // Distance from the line to the text's centre that leaves the gap free on side n. For text
  // parallel to the line with height 2 and gap 0.5 it is 1.5 at f = 0.5 and 1.7 at f = 0.6.
  auto ext = [&](Vec2 n, double f) { return std::fabs(dot(n, u)) * tw / 2.0 + c.gap + std::fabs(cross(n, u)) * th * f; };
  Vec2 v_offset;
  switch (s.textAbove) {
    case 0: v_offset = nup * ((std::isfinite(s.textVerticalPos) ? s.textVerticalPos : 0.0) * c.text_height); break;
    case 1: v_offset = nup * ext(nup, 0.6); break;
    case 2: v_offset = no * ext(no, 0.5); break;
    case 4: v_offset = nup * -ext(nup, 0.5); break;
    default: v_offset = nup * ext(nup, 0.5); break;
  }
  // The text is turned along the first or second extension line and set past its end, beside the
  // line. If the extension line has no length, the outward normal takes its place.
  if (just >= 3 && !d.text_user_position && has_text) {
    const Vec2 e_end = just == 3 ? a : b;
    const Vec2 origin = just == 3 ? p13 : p14;
    Vec2 e = unit_or_zero(e_end - origin);
    if (e.x == 0.0 && e.y == 0.0) e = no;
    tau = readable_angle(normalize_angle(std::atan2(e.y, e.x)));
    const Vec2 side = just == 3 ? dir * -1.0 : dir;
    text_position = e_end + e * (s.extExtend * c.scale + c.gap + tw / 2.0) + side * (th / 2.0 + c.gap);
  } else if (text_moved) {
    const double hn = std::fabs(dot(no, u)) * tw / 2.0 + c.gap + std::fabs(cross(no, u)) * th / 2.0;
    const Vec2 m = midpoint(a, b);
    text_position = s.textMove == 1 ? m + no * (2.0 * arrow_or_tick(c) + hn) + dir * he
                                    : m + no * (2.0 * arrow_or_tick(c) + 2.0 * hn);
  } else if (!d.text_user_position) {
    text_position = base + v_offset;
  }
  // Dimension line.
  const double dle = ticky ? s.dimLineExtend * c.scale : 0.0;
  // A suppressed half of the dimension line is expressed as a limit at the middle, ld / 2;
  // clip_draw then trims whatever is drawn, including the stubs behind outside arrows.
  const double lo = s.suppressDim1 ? ld / 2.0 : -std::numeric_limits<double>::infinity();
  const double hi = s.suppressDim2 ? ld / 2.0 : std::numeric_limits<double>::infinity();
  auto param = [&](Vec2 x) { return dot(x - a, dir); };
  auto clip_draw = [&](Vec2 x, Vec2 y) {
    const double tx = param(x), ty = param(y);
    const double from = std::max(std::min(tx, ty), lo);
    const double to = std::min(std::max(tx, ty), hi);
    if (to - from > 1e-12) push_line(g, {a + dir * from, a + dir * to});
  };
  const bool gap_text = on_line && has_text && !text_outside && just <= 2 && !d.text_user_position;
  // Splits the line around a text that sits in it. For a line from 0 to 20 with centred text, he =
  // 3 and a gap of 1, the cut runs from 6 to 14 and the pieces 0..6 and 14..20 remain. The first
  // point must come before the second along dir.
  auto gap_draw = [&](Vec2 x, Vec2 y) {
    if (!gap_text) {
      clip_draw(x, y);
      return;
    }
    const double tx = param(x), ty = param(y);
    const double g0 = param(base - dir * (he + c.gap));
    const double g1 = param(base + dir * (he + c.gap));
    if (g0 > tx + 1e-9) clip_draw(x, a + dir * std::min(g0, ty));
    if (g1 < ty - 1e-9) clip_draw(a + dir * std::max(g1, tx), y);
  };
  Vec2 start = b;
  if (arrows_inside) {
    // The returned lengths pull the line back from hollow heads so that it does not show through
    // them. A suppressed half loses its arrowhead as well.
    const double r1 = s.suppressDim1 ? 0.0 : emit_dimension_arrowhead(c, g, c.arrow1, a, dir * -1.0);
    const double r2 = s.suppressDim2 ? 0.0 : emit_dimension_arrowhead(c, g, c.arrow2, b, dir);
    gap_draw(a - dir * dle + dir * r1, b + dir * dle - dir * r2);
  } else if (outside_arrows) {
    // Outside arrows turn round to point inward at the extension lines, each with a stub of two
    // arrow sizes. Text placed outside is then joined from the end of the second stub.
    if (!s.suppressDim1) emit_dimension_arrowhead(c, g, c.arrow1, a, dir);
    if (!s.suppressDim2) emit_dimension_arrowhead(c, g, c.arrow2, b, dir * -1.0);
    clip_draw(a - dir * (2.0 * c.arrow_size), a);
    clip_draw(b, b + dir * (2.0 * c.arrow_size));
    if (s.forceLineInside) gap_draw(a, b);
    start = b + dir * (2.0 * c.arrow_size);
  } else if (s.forceLineInside) {
    gap_draw(a, b);
  }
  if (text_outside) {
    // Continues the line from start to just before the text. With b at 20, arrows of 2, a gap of
    // 0.5 and he = 3 the text's centre is at 27.5, so k is 4. With outside arrows start is already
    // 24, k is 0 and nothing is added.
    const double k = dot((text_position - v_offset - dir * (he + c.gap)) - start, dir);
    if (k > 0.0) clip_draw(start, start + dir * k);
  }
  // Leader to a moved or user-placed text.
  if ((d.text_user_position || text_moved) && s.textMove == 1 && has_text) {
    const Vec2 m = midpoint(a, b);
    // A text still close to the line needs no leader. Otherwise the leader ends at whichever side
    // of the text faces the middle of the dimension line.
    if (std::fabs(cross(dir, text_position - m)) > th / 2.0 + c.gap + 1e-9) {
      const double sigma = dot(m - text_position, u) >= 0.0 ? 1.0 : -1.0;
      push_line(g, {m, text_position + u * ((c.gap + tw / 2.0) * sigma)});
    }
  }
  // Jog symbol.
  if (d.jog_line) {
    const Vec2 j = a + dir * dot(v2(*d.jog_line) - a, dir);
    const double f = std::isfinite(s.jogHeight) && s.jogHeight >= 0.0 ? s.jogHeight : 1.5;
    const double height = f * c.text_height;
    if (height > 0.0 && j.is_finite()) {
      // The circle cuts out the stretch from j - h to j + h, and the zigzag ends on those same
      // points. The cut has to come first, or it would also remove the symbol; class 0 leaves the
      // extension lines whole.
      break_dimension_graphics(g, 0, j, height / 2.0);
      const double h = height / 2.0;
      const Vec2 n{-dir.y, dir.x};
      push_line(g, {j - dir * h, j - dir * (h / 4.0) + n * h, j + dir * (h / 4.0) - n * h, j + dir * h});
    }
  }
  text_angle = tau;
}

// ---- angular and arc length ---------------------------------------------

void build_angular(const DimensionContext& c, DimensionGraphics& g, double& text_angle, Vec2& text_position) {
  const doc::Dimension& d = *c.entity;
  const doc::DimStyle& s = c.style;
  const Vec2 p10 = v2(d.definition_point), p13 = v2(d.point13), p14 = v2(d.point14), p15 = v2(d.point15),
             p16 = v2(d.point16);
  Vec2 vertex, r1, r2, arc_point;
  if (d.kind.tag == doc::DimensionKind::Tag::Angular3Point) {
    vertex = p15;
    r1 = p13;
    r2 = p14;
    arc_point = p10;
  } else {
    const Vec2 d1 = p14 - p13, d2 = p15 - p10;
    const double cr = d2.y * d1.x - d1.y * d2.x;
    // The parallel test is relative to the lengths of both lines, so it works the same at any
    // drawing size. Parallel lines have no crossing, and p14 stands in as the vertex.
    if (std::fabs(cr) >= 1e-14 * std::max(d1.length() * d2.length(), 1e-300))
      vertex = p13 + d1 * (((p10.x - p13.x) * d2.y - (p10.y - p13.y) * d2.x) / cr);
    else
      vertex = p14;
    r1 = p14;
    r2 = p15;
    arc_point = p16;
  }
  const double radius = std::max(distance(arc_point, vertex), 1e-9);
  const double a1 = normalize_angle(std::atan2(r1.y - vertex.y, r1.x - vertex.x));
  const double a2 = normalize_angle(std::atan2(r2.y - vertex.y, r2.x - vertex.x));
  const double ap = normalize_angle(std::atan2(arc_point.y - vertex.y, arc_point.x - vertex.x));
  // Both angles are measured counter-clockwise from a1 to find which of the two arcs holds the arc
  // point. With a1 = 0 and a2 = 90 degrees, an arc point at 45 gives the 90 degree arc; one at 200
  // swaps the ends and gives 270. Coinciding rays count as a full turn.
  const double s12 = normalize_angle(a2 - a1), sp = normalize_angle(ap - a1);
  const double bound = s12 > 1e-9 ? s12 + 1e-12 : kTwoPi + 1e-12;
  const bool inside = sp <= bound || kTwoPi - sp < 1e-12;
  const double start = inside ? a1 : a2, end = inside ? a2 : a1;
  const double sweep = normalize_angle(end - start);
  g.measurement = sweep > 1e-9 ? sweep : kTwoPi;
  std::string number = apply_post_template(
      s.post, format_dimension_angle(s.angularUnit, s.angularDecimals,
                                     static_cast<std::uint8_t>((s.angularZeroSuppression & 3) * 4),
                                     s.decimalSeparator, g.measurement));
  std::string text = number;
  if (!d.text.empty())
    text = override_hides_text(d.text) ? std::string() : insert_measurement_text(d.text, number);
  g.text = join_inspection_texts(std::move(text), d);
  push_line(g, arc_points(vertex, radius, start, end));
  const Vec2 es = vertex + Vec2{std::cos(start), std::sin(start)} * radius;
  const Vec2 ee = vertex + Vec2{std::cos(end), std::sin(end)} * radius;
  // Tangents that point out of the arc at its two ends, clockwise at the start and
  // counter-clockwise at the end, so the arrow tips touch the extension lines.
  const Vec2 ds = unit_or_zero(Vec2{(es - vertex).y, -(es - vertex).x});
  const Vec2 de = unit_or_zero(Vec2{-(ee - vertex).y, (ee - vertex).x});
  // Undoes the swap of start and end, so that the first arrow and the first extension line stay
  // with the first ray.
  const Vec2 e1 = inside ? es : ee, e2 = inside ? ee : es;
  const Vec2 d1 = inside ? ds : de, d2 = inside ? de : ds;
  auto ext_from = [&](Vec2 ray, Vec2 end_point) {
    const Vec2 w = unit_or_zero(end_point - vertex);
    // The extension line starts at the ray's point if that lies within the arc. A point beyond the
    // arc is limited to the radius, which leaves no length, and extension_line then returns
    // nothing.
    const double reach = std::isnan(radius) ? distance(ray, vertex) : std::min(distance(ray, vertex), radius);
    return extension_line(c, vertex + w * reach, end_point);
  };
  if (!s.suppressExt1) push_polyline_piece(g, ext_from(r1, e1), false);
  if (!s.suppressExt2) push_polyline_piece(g, ext_from(r2, e2), true);
  emit_dimension_arrowhead(c, g, c.arrow1, e1, d1);
  emit_dimension_arrowhead(c, g, c.arrow2, e2, d2);
  const auto [tw, th] = measure_dimension_text(c, g.text);
  const double sweep2 = normalize_angle(end - start);
  const double m = sweep2 > 1e-9 ? start + sweep2 / 2.0 : start + geom::kPi;
  const Vec2 mid = vertex + Vec2{std::cos(m), std::sin(m)} * radius;
  const Vec2 rho = unit_or_zero(mid - vertex);
  // The text follows the tangent at the middle of the arc, flipped if it would read upside down.
  const double tau = s.textInsideHorizontal ? 0.0 : readable_angle(normalize_angle(std::atan2(rho.x, -rho.y)));
  if (!d.text_user_position) {
    // Moves the text's centre outward by the gap plus half of what its box takes along the radius;
    // for text along the tangent that is half its height.
    const double o = c.gap + 0.5 * (tw * std::fabs(std::cos(tau) * rho.x + std::sin(tau) * rho.y) +
                                    th * std::fabs(std::cos(tau) * rho.y - std::sin(tau) * rho.x));
    text_position = mid + rho * o;
  }
  text_angle = tau;
}

void build_arc_length(const DimensionContext& c, DimensionGraphics& g, double& text_angle, Vec2& text_position) {
  const doc::Dimension& d = *c.entity;
  const doc::DimStyle& s = c.style;
  const Vec2 centre = v2(d.point15), p13 = v2(d.point13), p14 = v2(d.point14), p10 = v2(d.definition_point);
  // The length is measured on the radius of the measured point, not on that of the drawn arc: with
  // rm = 10 and a quarter turn it is about 15.71, wherever p10 puts the arc.
  const double rm = distance(p13, centre);
  const double rd = std::max(distance(p10, centre), 1e-9);
  const double a1 = normalize_angle(std::atan2(p13.y - centre.y, p13.x - centre.x));
  const double a2 = normalize_angle(std::atan2(p14.y - centre.y, p14.x - centre.x));
  const double sweep = normalize_angle(a2 - a1);
  g.measurement = sweep > 1e-9 ? rm * sweep : rm * kTwoPi;
  g.text = format_dimension_text(d, s, s.arcSymbol == 0 ? "\u2312" : "", g.measurement);
  push_line(g, arc_points(centre, rd, a1, a2));
  const Vec2 e1 = centre + Vec2{std::cos(a1), std::sin(a1)} * rd;
  const Vec2 e2 = centre + Vec2{std::cos(a2), std::sin(a2)} * rd;
  push_polyline_piece(g, extension_line(c, p13, e1), false);
  push_polyline_piece(g, extension_line(c, p14, e2), true);
  emit_dimension_arrowhead(c, g, c.arrow1, e1, unit_or_zero(Vec2{(e1 - centre).y, -(e1 - centre).x}));
  emit_dimension_arrowhead(c, g, c.arrow2, e2, unit_or_zero(Vec2{-(e2 - centre).y, (e2 - centre).x}));
  const double m = sweep > 1e-9 ? a1 + sweep / 2.0 : a1 + geom::kPi;
  const Vec2 mid = centre + Vec2{std::cos(m), std::sin(m)} * rd;
  const Vec2 rho = unit_or_zero(mid - centre);
  const double tau = s.textInsideHorizontal ? 0.0 : readable_angle(normalize_angle(std::atan2(rho.x, -rho.y)));
  const double h = c.text_height;
  if (!d.text_user_position) text_position = mid + rho * (h / 2.0 + c.gap);
  // Draws the arc symbol above the text as a flat half ellipse of 13 points, at least one text
  // height wide and 0.35 of it high. The text frame in build_dimension makes room with the same
  // numbers, so both must change together.
  if (s.arcSymbol == 1) {
    const auto [tw, th] = measure_dimension_text(c, g.text);
    const double theta = std::isfinite(d.text_rotation) && d.text_rotation != 0.0 ? d.text_rotation : tau;
    const Vec2 u{std::cos(theta), std::sin(theta)}, n{-std::sin(theta), std::cos(theta)};
    const double r = std::isnan(h / 2.0) ? tw / 2.0 : std::max(tw / 2.0, h / 2.0);
    const Vec2 q = text_position + n * (c.gap / 2.0 + th / 2.0);
    std::vector<Vec2> symbol;
    for (int i = 0; i <= 12; ++i) {
      const double k = i / 6.0 - 1.0;
      symbol.push_back(q + u * (r * k) + n * (0.35 * h * std::sqrt(std::max(1.0 - k * k, 0.0))));
    }
    push_dimension_segment(g, std::move(symbol));
  }
  text_angle = tau;
}

// ---- radial, jogged radius, ordinate --------------------------------------

void build_radial(const DimensionContext& c, DimensionGraphics& g, double& text_angle, Vec2& text_position) {
  // For a diameter p10 and p15 are opposite points on the circle; for a radius p10 is the centre.
  // Three layouts follow: text placed automatically outside, by the user outside, or by the user
  // inside the circle.
  const doc::Dimension& d = *c.entity;
  const doc::DimStyle& s = c.style;
  const bool diameter = d.kind.tag == doc::DimensionKind::Tag::Diameter;
  const Vec2 p10 = v2(d.definition_point), p15 = v2(d.point15);
  const Vec2 centre = diameter ? midpoint(p10, p15) : p10;
  const double r = diameter ? distance(p10, p15) / 2.0 : distance(p10, p15);
  g.measurement = diameter ? 2.0 * r : r;
  g.text = format_dimension_text(d, s, diameter ? "%%c" : "R", g.measurement);
  const auto [tw, th] = measure_dimension_text(c, g.text);
  Vec2 u = unit_or_zero(p15 - centre);
  if (!usable_direction(u)) u = {1.0, 0.0};
  const Vec2 q = centre + u * r;
  const Vec2 far = diameter ? centre - u * r : centre;
  // On entry text_position holds the entity's stored midpoint, which counts only when the user
  // placed the text.
  const Vec2 t = text_position;
  bool hflag = s.textOutsideHorizontal;
  const double sigma = u.x < 0.0 ? -1.0 : 1.0;
  Vec2 e = t;
  auto line_inside = [&] {
    push_line(g, {far, q});
    if (diameter) emit_dimension_arrowhead(c, g, c.arrow1, far, u * -1.0);
  };
  if (!d.text_user_position) {
    e = q + u * (3.0 * arrow_or_tick(c));
    if (s.forceLineInside) line_inside();
    push_line(g, {q, e});
  } else if (distance(t, centre) >= r) {
    if (s.forceLineInside) line_inside();
    const Vec2 to = hflag ? t - Vec2{sigma * (c.gap + tw / 2.0), 0.0} : t - u * (c.gap + tw / 2.0);
    push_line(g, {q, to});
  } else {
    // Text inside follows the inside setting for horizontal text, and the line is interrupted
    // around it. On a diameter of 20 with the text at k = 8 and he = 3 the pieces are 0..5 and
    // 11..20; a radius gets just the piece from the text to the circle.
    hflag = s.textInsideHorizontal;
    const double tau = hflag ? 0.0 : readable_angle(normalize_angle(std::atan2(u.y, u.x)));
    const double he = tw > 0.0 ? c.gap + 0.5 * (th * std::fabs(std::cos(tau) * u.y - std::sin(tau) * u.x) +
                                                tw * std::fabs(std::cos(tau) * u.x + std::sin(tau) * u.y))
                               : 0.0;
    const double k = dot(t - far, u);
    if (diameter) {
      if (k - he > 0.0) push_line(g, {far, far + u * (k - he)});
      emit_dimension_arrowhead(c, g, c.arrow1, far, u * -1.0);
    }
    if (k + he < distance(q, far)) push_line(g, {far + u * std::max(k + he, 0.0), q});
  }
  emit_dimension_arrowhead(c, g, c.arrow2, q, u);
  if (!hflag) {
    text_angle = readable_angle(normalize_angle(std::atan2(u.y, u.x)));
    if (!d.text_user_position) text_position = e + u * (c.gap + tw / 2.0);
  } else {
    text_angle = 0.0;
    if (!d.text_user_position) text_position = e + Vec2{sigma * (c.gap + tw / 2.0), 0.0};
  }
  // The centre mark is left out when a line already runs through the inside or the text sits
  // within the circle. A negative value adds centre lines: -2.5 at scale 1 with r = 10 gives a
  // cross of 2.5 each way and lines from 5 to 12.5.
  if (!s.forceLineInside && distance(e, centre) >= r && std::isfinite(s.centerMark) && s.centerMark != 0.0) {
    const double m = c.scale * std::fabs(s.centerMark);
    push_line(g, {centre - Vec2{m, 0.0}, centre + Vec2{m, 0.0}}, 1);
    push_line(g, {centre - Vec2{0.0, m}, centre + Vec2{0.0, m}}, 1);
    if (s.centerMark < 0.0 && 2.0 * m < r) {
      push_line(g, {centre + Vec2{2.0 * m, 0.0}, centre + Vec2{r + m, 0.0}}, 1);
      push_line(g, {centre - Vec2{2.0 * m, 0.0}, centre - Vec2{r + m, 0.0}}, 1);
      push_line(g, {centre + Vec2{0.0, 2.0 * m}, centre + Vec2{0.0, r + m}}, 1);
      push_line(g, {centre - Vec2{0.0, 2.0 * m}, centre - Vec2{0.0, r + m}}, 1);
    }
  }
}

void build_jogged_radius(const DimensionContext& c, DimensionGraphics& g, double& text_angle, Vec2& text_position) {
  const doc::Dimension& d = *c.entity;
  const doc::DimStyle& s = c.style;
  const Vec2 centre = v2(d.definition_point), q = v2(d.point15);
  const double radius = distance(centre, q);
  g.text = format_dimension_text(d, s, "R", radius);
  text_angle = 0.0;
  // With a radius that is not finite only the text and a zero angle are set; no lines are built
  // from it.
  if (!std::isfinite(radius)) return;
  g.measurement = radius;
  const double tw = measure_dimension_text(c, g.text).first;
  Vec2 u = unit_or_zero(q - centre);
  if (!usable_direction(u)) u = {1.0, 0.0};
  const Vec2 n{-u.y, u.x};
  // The jog angle is held between 5 and 90 degrees, so the slope cannot reach zero; a value that
  // is not finite counts as 45.
  const double slope = std::isfinite(s.jogAngle)
                           ? std::tan(std::min(std::max(s.jogAngle, 5.0), 90.0) * kRadiansPerDegree)
                           : std::tan(geom::kPi / 4.0);
  const Vec2 k = v2(d.jogged->first), j = v2(d.jogged->second);
  // The signed distance of the substitute centre k from the true radius line, measured along n.
  const double l = (k - centre).y * u.x - (k - centre).x * u.y;
  const double half = std::fabs(l) / std::max(slope, 1e-6) * 0.5;
  const double i = std::min(std::max(dot(j - centre, u), 0.0), radius);
  // Runs from the circle inward, crosses over at the jog and ends at the substitute centre. With
  // the centre at (0,0), q = (10,0), k = (2,4), the jog at x = 6 and 45 degrees, the points are
  // (10,0), (8,0), (4,4) and (2,4).
  push_line(g, {q, centre + u * (i + half), centre + u * (i - half) + n * l, k});
  emit_dimension_arrowhead(c, g, c.arrow2, q, u);
  const Vec2 end = d.text_user_position ? text_position : q + u * (3.0 * arrow_or_tick(c));
  if (distance(end, centre) > radius) push_line(g, {q, end});
  const double tau = s.textOutsideHorizontal ? 0.0 : readable_angle(normalize_angle(std::atan2(u.y, u.x)));
  const Vec2 along{std::cos(tau), std::sin(tau)};
  const double sigma = dot(u, along) < 0.0 ? -1.0 : 1.0;
  if (!d.text_user_position) text_position = end + along * ((c.gap + tw / 2.0) * sigma);
  text_angle = tau;
}

void build_ordinate(const DimensionContext& c, DimensionGraphics& g, double& text_angle, Vec2& text_position) {
  const doc::Dimension& d = *c.entity;
  const Vec2 feature = v2(d.point13), end = v2(d.point14), origin = v2(d.definition_point);
  // Measures one coordinate of the feature relative to the origin; the sign is dropped, so points
  // on either side read alike.
  const double v = d.kind.ordinate_x ? feature.x - origin.x : feature.y - origin.y;
  g.measurement = std::fabs(v);
  g.text = format_dimension_text(d, c.style, "", g.measurement);
  const double tw = measure_dimension_text(c, g.text).first;
  push_line(g, {feature, end});
  if (!d.text_user_position) {
    Vec2 dir = unit_or_zero(end - feature);
    // A leader without length gives no direction, so the text goes up for an x ordinate and to the
    // right for a y ordinate.
    if (dir.x == 0.0 && dir.y == 0.0) dir = d.kind.ordinate_x ? Vec2{0.0, 1.0} : Vec2{1.0, 0.0};
    text_position = end + dir * (c.gap + tw / 2.0);
  }
  text_angle = d.kind.ordinate_x ? 1.5707963267948966 : 0.0;
}

// Appends one part of the laid-out text; its glyph references' group indexes
// move past the outline groups already there.
void append_layout(DimensionGraphics& into, TextLayout&& part) {
  // The count is taken before the new groups are moved in. With 3 groups present, the part's group
  // 0 becomes 3.
  const std::uint64_t base = into.text_outlines.size();
  for (auto& s : part.strokes) into.text_strokes.push_back(std::move(s));
  for (auto& o : part.outlines) into.text_outlines.push_back(std::move(o));
  for (GlyphRef& ref : part.glyphs) {
    ref.group += base;
    into.glyph_refs.push_back(std::move(ref));
  }
}

// Measuring and the final layout share these parameters and differ just in place and angle, so the
// reserved room matches the drawn text. Attachment 5, the middle centre, fits the builders, which
// compute the centre of the text.
MTextParams dimension_text_params(const DimensionContext& c, Vec2 at, double angle) {
  MTextParams p;
  p.insertion = at;
  p.height = c.text_height;
  p.rotation = angle;
  p.line_spacing = 1.0;
  p.width_factor = c.width_factor;
  p.oblique = c.font.oblique;
  p.line_spacing_style = 0;
  p.attachment = 5;
  return p;
}

std::vector<MTextFragment> layout_dimension_text(const DimensionContext& c, const std::string& text, Vec2 at,
                                                 double angle) {
  return layout_text(c.font.style_font, text, dimension_text_params(c, at, angle));
}

}  // namespace

// Brings an angle into the range from 0 up to but not including a full turn; infinite and NaN
// angles become 0.
double normalize_angle(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  double r = std::fmod(angle, kTwoPi);
  if (r < 0.0) r += kTwoPi;
  // Adding a full turn to a tiny negative remainder can round to exactly a full turn, which has to
  // read as 0.
  if (!(r < kTwoPi)) r = 0.0;
  return r;
}

double readable_angle(double a) {
  // Expects a normalized angle and turns text that would read upside down by half a turn: 180
  // degrees becomes 0 and 270 becomes 90. The limits lie 1e-9 above a quarter and three quarters
  // of a turn, so text at 90 degrees stays despite rounding.
  return a > 1.5707963277948966 && a <= 4.71238898138469 ? a - geom::kPi : a;
}

void push_polyline_piece(DimensionGraphics& g, const std::optional<std::vector<Vec2>>& polyline, bool second) {
  if (!polyline || polyline->size() < 2) return;
  // The index is noted before the push, while the size is still the new line's position.
  if (second) g.ext2_lines.push_back(g.polylines.size());
  push_line(g, *polyline, 1);
}

void push_dimension_segment(DimensionGraphics& g, std::vector<Vec2> polyline) {
  if (polyline.size() < 2) return;
  g.over_mask.push_back(g.polylines.size());
  push_line(g, std::move(polyline), 0);
}

// Draws the head or tick and returns how far the dimension line must stay back from the tip.
double emit_dimension_arrowhead(const DimensionContext& c, DimensionGraphics& g, ArrowheadKind kind, Vec2 tip,
                                Vec2 direction) {
  if (c.ticks) {
    // Both ends pass opposite directions; flipping one makes the two ticks slant the same way.
    // Turned by 45 degrees, (1,0) and (-1,0) both give a tick along (1,1).
    if (direction.x < -1e-12 || (std::fabs(direction.x) <= 1e-12 && direction.y < 0.0)) direction = direction * -1.0;
    const Vec2 t = unit_or_zero({direction.x - direction.y, direction.x + direction.y});
    push_line(g, {tip - t * c.tick_size, tip + t * c.tick_size});
    return 0.0;
  }
  const geom::ArrowheadGeometry shape = geom::arrowhead_geometry(kind, tip, direction, c.arrow_size);
  for (const auto& line : shape.polylines)
    if (line.size() >= 2) push_line(g, line);
  // Takes whole triangles, so left-over points at the end of the list are ignored.
  for (std::size_t i = 0; i + 2 < shape.triangles.size(); i += 3)
    g.fills.insert(g.fills.end(), shape.triangles.begin() + static_cast<std::ptrdiff_t>(i),
                   shape.triangles.begin() + static_cast<std::ptrdiff_t>(i + 3));
  switch (kind) {
    case ArrowheadKind::ClosedBlank:
    case ArrowheadKind::DatumBlank: return c.arrow_size;
    case ArrowheadKind::Origin:
    case ArrowheadKind::Origin2: return c.arrow_size * 0.5;
    case ArrowheadKind::DotBlank:
    case ArrowheadKind::BoxBlank: return c.arrow_size * 0.25;
    default: return 0.0;
  }
}

std::pair<double, double> measure_dimension_text(const DimensionContext& c, const std::string& text) {
  if (text.empty()) return {0.0, 0.0};
  // The layout's frame, not the ink of its glyphs, sizes the text.
  const SceneBounds box = layout_text_bounds(c.font.style_font, text, dimension_text_params(c, {0.0, 0.0}, 0.0));
  if (!box.valid()) return {0.0, 0.0};
  // A span that overflows becomes the largest double, because infinity times a zero cosine in the
  // callers would turn into NaN.
  auto span = [](double hi, double lo) {
    const double d = hi - lo;
    return std::isinf(d) ? std::numeric_limits<double>::max() : d;
  };
  return {span(box.max_x, box.min_x), span(box.max_y, box.min_y)};
}

namespace {

// Whether a break circle changes a polyline: it cuts or covers one of its
// segments, or the line holds a segment too short to keep or a point that is
// not finite (which ends a piece).
bool break_changes_line(const std::vector<Vec2>& line, Vec2 c, double r) {
  // Must agree with the cutting loop in break_dimension_graphics: a line reported as unchanged is
  // moved over without going through that loop.
  for (std::size_t i = 0; i < line.size(); ++i)
    if (!line[i].is_finite()) return true;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Vec2 p0 = line[i], p1 = line[i + 1];
    if (distance(p0, p1) < 1e-12) return true;
    const Vec2 d = p1 - p0;
    const double l2 = dot(d, d);
    if (l2 < 1e-24) continue;
    const Vec2 f = p0 - c;
    const double b = 2.0 * dot(f, d);
    const double disc = b * b - 4.0 * l2 * (dot(f, f) - r * r);
    if (!(disc > 0.0)) continue;
    const double root = std::sqrt(disc);
    const double t1 = (-b - root) / (2.0 * l2), t2 = (-b + root) / (2.0 * l2);
    if (!(t2 <= 0.0 || t1 >= 1.0)) return true;
  }
  return false;
}

}  // namespace

// Removes the parts of the polylines inside a circle; cls names the class to cut, and 2 means
// every class. Cutting changes the number of lines, so the classes and both index lists are
// rebuilt along with them. Fills and text are not touched.
void break_dimension_graphics(DimensionGraphics& g, std::uint8_t cls, Vec2 c, double r) {
  if (!(std::isfinite(r) && r > 0.0) || !c.is_finite()) return;
  DimensionGraphics out;
  std::vector<std::size_t> new_over, new_ext2;
  // Membership of both index lists, marked once: a dimension with many breaks
  // splits its lines into many pieces, and a search of the lists per piece
  // would grow with the square of their number.
  std::vector<std::uint8_t> listed(g.polylines.size(), 0);
  for (const std::size_t i : g.over_mask)
    if (i < listed.size()) listed[i] |= 1;
  for (const std::size_t i : g.ext2_lines)
    if (i < listed.size()) listed[i] |= 2;
  for (std::size_t index = 0; index < g.polylines.size(); ++index) {
    const std::vector<Vec2>& line = g.polylines[index];
    const std::uint8_t line_class = g.polyline_classes[index];
    const bool over = (listed[index] & 1) != 0;
    const bool ext2 = (listed[index] & 2) != 0;
    // Each piece inherits the class and the list membership of its line, under its new index.
    // Pieces of fewer than two points are dropped.
    auto emit = [&](std::vector<Vec2>&& piece) {
      if (piece.size() < 2) return;
      if (over) new_over.push_back(out.polylines.size());
      if (ext2) new_ext2.push_back(out.polylines.size());
      out.polylines.push_back(std::move(piece));
      out.polyline_classes.push_back(line_class);
    };
    // A line of another class, or one the circle leaves as it is, moves over
    // whole: only the lines it cuts are copied piece by piece.
    if ((cls != 2 && line_class != cls) || !break_changes_line(line, c, r)) {
      emit(std::move(g.polylines[index]));
      continue;
    }
    std::vector<Vec2> piece;
    auto keep = [&](Vec2 from, Vec2 to) {
      if (distance(from, to) < 1e-12) return;
      // Exact equality is enough here: neighbouring uncut segments share the same stored point,
      // whereas a cut leaves a different one and so starts a new piece.
      if (!piece.empty() && piece.back() == from) {
        piece.push_back(to);
        return;
      }
      emit(std::move(piece));
      piece = {from, to};
    };
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      const Vec2 p0 = line[i], p1 = line[i + 1];
      const Vec2 d = p1 - p0;
      const double l2 = dot(d, d);
      if (l2 < 1e-24) {
        keep(p0, p1);
        continue;
      }
      const Vec2 f = p0 - c;
      // Solves for where the segment crosses the circle, with t from 0 to 1 along it. For (0,0) to
      // (10,0), a circle at (5,0) and radius 1, disc is 400, t1 is 0.4 and t2 is 0.6, which keeps
      // 0..4 and 6..10.
      const double b = 2.0 * dot(f, d);
      const double disc = b * b - 4.0 * l2 * (dot(f, f) - r * r);
      if (!(disc > 0.0)) {
        keep(p0, p1);
        continue;
      }
      const double root = std::sqrt(disc);
      const double t1 = (-b - root) / (2.0 * l2), t2 = (-b + root) / (2.0 * l2);
      if (t2 <= 0.0 || t1 >= 1.0) {
        keep(p0, p1);
        continue;
      }
      if (t1 > 0.0) keep(p0, p0 + d * t1);
      if (t2 < 1.0) keep(p0 + d * t2, p1);
    }
    // The last piece is still open when the loop ends.
    emit(std::move(piece));
  }
  g.polylines = std::move(out.polylines);
  g.polyline_classes = std::move(out.polyline_classes);
  g.over_mask = std::move(new_over);
  g.ext2_lines = std::move(new_ext2);
}

DimensionGraphics build_dimension(const doc::Dimension& dimension, const doc::DimStyle& base_style,
                                  const DimensionTextFont& font, double header_dimscale) {
  DimensionContext c;
  c.style = doc::DimStyle::with_overrides(base_style, dimension.style_overrides);
  const doc::DimStyle& s = c.style;
  // The style's own scale wins, then the header's, then 1; values that are zero, negative or not
  // finite are passed over.
  c.scale = std::isfinite(s.scale) && s.scale > 0.0                        ? s.scale
            : std::isfinite(header_dimscale) && header_dimscale > 0.0 ? header_dimscale
                                                                        : 1.0;
  c.arrow_size = s.arrowSize * c.scale;
  // A fixed height of the font is taken as it is, while the style's height is scaled: at scale 10
  // a fixed 2.5 stays 2.5 and a style height of 2.5 becomes 25.
  c.text_height = font.fixed_height > 0.0 ? font.fixed_height : s.textHeight * c.scale;
  // The sign of the text gap asks for a frame, tested further down; distances use its size.
  c.gap = std::fabs(s.textGap * c.scale);
  c.tick_size = s.tickSize * c.scale;
  c.width_factor = std::isfinite(font.width_factor) && font.width_factor > 0.0 ? font.width_factor : 1.0;
  c.entity = &dimension;
  c.font = font;
  c.arrow1 = geom::arrowhead_kind_by_name(s.arrowBlock1.empty() ? s.arrowBlock : s.arrowBlock1);
  c.arrow2 = geom::arrowhead_kind_by_name(s.arrowBlock2.empty() ? s.arrowBlock : s.arrowBlock2);
  c.ticks = c.tick_size > 0.0;

  DimensionGraphics g;
  g.text_height = c.text_height;
  double angle = 0.0;
  Vec2 position = v2(dimension.text_midpoint);
  using Tag = doc::DimensionKind::Tag;
  switch (dimension.kind.tag) {
    case Tag::Angular2Line:
    case Tag::Angular3Point: build_angular(c, g, angle, position); break;
    case Tag::Diameter: build_radial(c, g, angle, position); break;
    case Tag::Radius:
      if (dimension.jogged) build_jogged_radius(c, g, angle, position);
      else build_radial(c, g, angle, position);
      break;
    case Tag::Ordinate: build_ordinate(c, g, angle, position); break;
    case Tag::ArcLength: build_arc_length(c, g, angle, position); break;
    default: build_linear(c, g, angle, position); break;
  }
  // The user's rotation replaces the builder's angle, and a reversed text direction then adds half
  // a turn to whichever angle applies.
  if (std::isfinite(dimension.text_rotation) && dimension.text_rotation != 0.0) angle = dimension.text_rotation;
  if (s.textDirection == 1) angle = std::isfinite(angle + geom::kPi) ? normalize_angle(angle + geom::kPi) : 0.0;
  // Breaks run once the builder's lines exist, with class 2 so that extension lines are cut too.
  // At most 1000 are applied, since each one goes through all the lines again. The stored size is
  // a diameter.
  const std::size_t breaks = std::min<std::size_t>(dimension.breaks.size(), 1000);
  for (std::size_t i = 0; i < breaks; ++i)
    break_dimension_graphics(g, 2, v2(dimension.breaks[i].point), dimension.breaks[i].size * 0.5);

  const Vec2 u{std::cos(angle), std::sin(angle)}, n{-std::sin(angle), std::cos(angle)};
  // Maps coordinates along and across the text, measured from its centre, into the drawing, so the
  // frames below can be written as if the text were horizontal.
  auto at = [&](double a, double b) { return position + u * a + n * b; };
  const bool inspection_frame = dimension.inspection && dimension.inspection->shape < 2 && !g.text.empty();
  if (!g.text.empty()) {
    const auto [tw, th] = measure_dimension_text(c, g.text);
    const double hw = tw / 2.0 + c.gap, hh = th / 2.0 + c.gap;
    if (inspection_frame) {
      const doc::DimInspection& ins = *dimension.inspection;
      // The width of two spaces, measured between letters and with the letters' own width taken
      // off.
      const double sep = std::max(measure_dimension_text(c, "x  x").first - 2.0 * measure_dimension_text(c, "x").first, 0.0);
      const double wl = measure_dimension_text(c, ins.label).first, wr = measure_dimension_text(c, ins.rate).first;
      const double k = (ins.label.empty() ? 0.0 : 1.0) + (ins.rate.empty() ? 0.0 : 1.0);
      double x = -tw / 2.0;
      if (!ins.label.empty()) {
        const double a = -tw / 2.0 + wl + sep / 2.0;
        push_dimension_segment(g, {at(a, -hh), at(a, hh)});
        x = -tw / 2.0 + wl + sep;
      }
      if (!ins.rate.empty()) {
        // Places the divider before the rate. With tw = 30, a label of 6, a rate of 4 and sep = 2,
        // the label's divider is at -8 and x at -7; the middle part takes 16, so this divider is
        // at 10 and the rate fills 11 to 15.
        const double a = x + std::max(tw - wl - wr - k * sep, 0.0) + sep / 2.0;
        push_dimension_segment(g, {at(a, -hh), at(a, hh)});
      }
      push_dimension_segment(g, {at(-hw, hh), at(hw, hh)});
      push_dimension_segment(g, {at(-hw, -hh), at(hw, -hh)});
      if (ins.shape == 1) {
        push_dimension_segment(g, {at(-hw, hh), at(-(hw + hh), 0.0), at(-hw, -hh)});
        push_dimension_segment(g, {at(hw, hh), at(hw + hh, 0.0), at(hw, -hh)});
      } else {
        // Closes the frame with a half circle of radius hh on each side, drawn as 13 points.
        for (const double side : {-1.0, 1.0}) {
          std::vector<Vec2> half;
          for (int i = 0; i <= 12; ++i) {
            const double phi = i * geom::kPi / 12.0;
            half.push_back(at(side * (hw + hh * std::sin(phi)), hh * std::cos(phi)));
          }
          push_dimension_segment(g, std::move(half));
        }
      }
    }
    if (s.textFill != 0) g.text_mask = {at(-hw, -hh), at(hw, -hh), at(hw, hh), at(-hw, hh)};
    if (s.textGap < 0.0 && !inspection_frame) {
      double w = tw / 2.0, below = th / 2.0, above = th / 2.0;
      const double h = c.text_height;
      // The drawn arc symbol rises above the text box, so the frame grows upward and, for narrow
      // text, sideways to enclose it.
      if (dimension.kind.tag == Tag::ArcLength && s.arcSymbol == 1) {
        w = max_nan(tw / 2.0, h / 2.0);
        above = max_nan(th / 2.0, 0.35 * h + c.gap / 2.0 + th / 2.0);
      }
      const Vec2 corners[4] = {at(-(w + c.gap), -(below + c.gap)), at(w + c.gap, -(below + c.gap)),
                               at(w + c.gap, above + c.gap), at(-(w + c.gap), above + c.gap)};
      for (int i = 0; i < 4; ++i) push_dimension_segment(g, {corners[i], corners[(i + 1) % 4]});
    }
    for (const fonts::StyledChar& ch : fonts::decode_special_codes(fonts::decode_code_escapes(g.text)))
      utf8_append(g.plain_text, ch.character);
    for (MTextFragment& f : layout_dimension_text(c, g.text, position, angle))
      append_layout(g, std::move(f.layout));
  }
  g.text_position = position;
  g.text_angle = angle;
  return g;
}

DimensionGraphics build_dimension_entity(const doc::Drawing& drawing, const doc::Dimension& dimension) {
  const doc::DimStyle* found = drawing.dim_style_by_name(dimension.style_name);
  const doc::DimStyle base = found != nullptr ? *found : doc::DimStyle::standard();
  const double dimscale = header_real(drawing.header, "DIMSCALE").value_or(1.0);
  const doc::DimStyle overridden = doc::DimStyle::with_overrides(base, dimension.style_overrides);
  const doc::TextStyle style = text_style_by_name(drawing, overridden.textStyle);
  DimensionTextFont font;
  font.style_font = style_font_of(style);
  font.fixed_height = style.height;
  font.width_factor = style.width_factor;
  font.oblique = style.oblique_angle;
  // The base style goes in without the overrides because build_dimension applies them itself; the
  // overridden copy above serves just to find the text style.
  return build_dimension(dimension, base, font, std::isfinite(dimscale) ? dimscale : 1.0);
}

}  // namespace vorn::render
