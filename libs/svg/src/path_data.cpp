// SVG path data: every command is reduced to straight, cubic and
// elliptical-arc segments in absolute user units.
#include <fmt/format.h>

#include <cmath>

#include "number_p.h"
#include "vorn/svg/reader.h"

namespace vorn::svg {
namespace {

using detail::scan_number;
using detail::skip_separator;
using detail::skip_space;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Arguments taken per repetition of each command.
int argument_count(char upper) {
  switch (upper) {
    case 'M': case 'L': case 'T': return 2;
    case 'H': case 'V': return 1;
    case 'C': return 6;
    case 'S': case 'Q': return 4;
    case 'A': return 7;
    case 'Z': return 0;
    default: return -1;
  }
}

// Turns absolute drawing commands into subpaths. point_ is the pen, start_ the point a closepath
// returns to, and current_ the subpath being filled until finish_subpath() moves it into path_.
// The two remembered control points serve the smooth commands; at most one is set, and every
// command that is not of the same curve family clears it.
class PathBuilder {
 public:
  // Ends the running subpath without closing it. One that has drawn nothing disappears, so "M0 0
  // M5 5 L6 6" yields a single subpath starting at (5, 5).
  Result<void> move_to(Point p) {
    finish_subpath();
    current_ = {p, false, {}};
    open_ = true;
    point_ = p;
    start_ = p;
    last_cubic_control_.reset();
    last_quad_control_.reset();
    return {};
  }

  Result<void> line_to(Point p) {
    // Must run while point_ is still the old pen position, since a newly opened subpath takes it
    // as its start. The pen moves after the segment is stored.
    VORN_TRY(ensure_open());
    VORN_TRY(push(LineTo{p}));
    point_ = p;
    last_cubic_control_.reset();
    last_quad_control_.reset();
    return {};
  }

  Result<void> cubic_to(Point c1, Point c2, Point p) {
    VORN_TRY(ensure_open());
    VORN_TRY(push(CubicTo{c1, c2, p}));
    point_ = p;
    last_cubic_control_ = c2;
    last_quad_control_.reset();
    return {};
  }

  Result<void> smooth_cubic_to(Point c2, Point p) {
    // The first control mirrors the previous cubic's second one, which keeps the tangent
    // continuous: with the pen at (10, 0) and the old control at (8, 4) it is (12, -4). After any
    // other command it falls on the pen.
    Point c1 = last_cubic_control_ ? reflect(*last_cubic_control_) : point_;
    return cubic_to(c1, c2, p);
  }

  Result<void> quad_to(Point q, Point p) {
    // Degree elevation: the cubic through the same curve.
    Point p0 = point_;
    // Each cubic control lies two thirds of the way from an end point to the quadratic control.
    // From (0, 0) through (3, 3) to (6, 0) they are (2, 2) and (4, 2).
    Point c1{p0.x + 2.0 / 3.0 * (q.x - p0.x), p0.y + 2.0 / 3.0 * (q.y - p0.y)};
    Point c2{p.x + 2.0 / 3.0 * (q.x - p.x), p.y + 2.0 / 3.0 * (q.y - p.y)};
    VORN_TRY(cubic_to(c1, c2, p));
    // cubic_to() has just recorded c2 and cleared the quadratic control. Both are put right
    // afterwards, so that a following T reflects q and a following S does not reflect a control
    // from a quadratic.
    last_cubic_control_.reset();
    last_quad_control_ = q;
    return {};
  }

  Result<void> smooth_quad_to(Point p) {
    // With no quadratic before it, the control is the pen itself, which draws a straight piece.
    // quad_to() still remembers that control, so a chain of T commands keeps reflecting from it.
    Point q = last_quad_control_ ? reflect(*last_quad_control_) : point_;
    return quad_to(q, p);
  }

  Result<void> arc_to(double rx, double ry, double rotation, bool large, bool sweep, Point p) {
    // Implementation notes F.6.2: an arc to its own start point is omitted, a
    // zero radius makes it a straight line and negative radii count as positive.
    if (p == point_) {
      last_cubic_control_.reset();
      last_quad_control_.reset();
      return ensure_open();
    }
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (!(rx > 0.0) || !(ry > 0.0)) return line_to(p);
    VORN_TRY(ensure_open());
    VORN_TRY(push(ArcTo{large, sweep, rx, ry, rotation, p}));
    point_ = p;
    last_cubic_control_.reset();
    last_quad_control_.reset();
    return {};
  }

  Result<void> close() {
    if (open_) {
      // A subpath whose last piece is a curve gets an explicit closing line,
      // since only straight runs are closed by the consumer.
      bool has_curve = false;
      for (const Segment& s : current_.segments) has_curve = has_curve || !std::holds_alternative<LineTo>(s);
      // The added line counts towards the segment limit like any other and is left out when the
      // pen is already back at the start.
      if (has_curve && !(point_ == start_)) VORN_TRY(push(LineTo{start_}));
      current_.closed = true;
      finish_subpath();
    }
    // The pen returns to the start even when nothing was open. In "M0 0 L10 0 L10 10 Z L5 5" the
    // last line therefore belongs to a new subpath that starts at (0, 0).
    point_ = start_;
    last_cubic_control_.reset();
    last_quad_control_.reset();
    return {};
  }

  Point point() const { return point_; }

  Path finish() {
    finish_subpath();
    return std::move(path_);
  }

 private:
  Point reflect(Point c) const { return {2.0 * point_.x - c.x, 2.0 * point_.y - c.y}; }

  // A drawing command after a closepath (or at the very start) begins a new
  // subpath at the current point.
  Result<void> ensure_open() {
    if (!open_) {
      current_ = {point_, false, {}};
      start_ = point_;
      open_ = true;
    }
    return {};
  }

  Result<void> push(Segment s) {
    // The count runs over the whole path and is not reset per subpath, so many short subpaths are
    // bounded too.
    if (++segments_ > kMaxPathSegments) return make_error("SVG: path has too many segments");
    current_.segments.push_back(std::move(s));
    return {};
  }

  void finish_subpath() {
    // Subpaths without segments are dropped here, which is why consumers of the result find at
    // least one segment in each. current_ is reset afterwards because it may have been moved from.
    if (open_ && !current_.segments.empty()) path_.subpaths.push_back(std::move(current_));
    current_ = {};
    open_ = false;
  }

  Path path_;
  Subpath current_;
  bool open_ = false;
  Point point_;
  Point start_;
  std::optional<Point> last_cubic_control_;
  std::optional<Point> last_quad_control_;
  std::size_t segments_ = 0;
};

// Reads exactly one character, because arc flags may be written without separators: in "0110" the
// flags are 0 and 1 and the next number is 10, where scan_number() would take all four digits as
// one number.
bool scan_flag(std::string_view s, std::size_t& i, bool& out) {
  if (i < s.size() && (s[i] == '0' || s[i] == '1')) {
    out = s[i] == '1';
    ++i;
    return true;
  }
  return false;
}

}  // namespace

Result<Path> parse_path_data(std::string_view s) {
  PathBuilder b;
  std::size_t i = 0;
  skip_space(s, i);
  // Empty or blank data is not an error; it gives a path without subpaths.
  if (i >= s.size()) return b.finish();
  if (!is_ascii_letter(s[i])) return make_error("SVG: path data does not start with a command");

  while (true) {
    skip_space(s, i);
    if (i >= s.size()) break;
    const char cmd = s[i];
    if (!is_ascii_letter(cmd)) return make_error("SVG: invalid path token");
    ++i;
    const bool rel = cmd >= 'a' && cmd <= 'z';
    char upper = rel ? static_cast<char>(cmd - 'a' + 'A') : cmd;
    if (upper == 'B' || upper == 'R') return make_error("SVG: unsupported path command");
    const int argc = argument_count(upper);
    if (argc < 0) return make_error(fmt::format("SVG: unknown path command `{}`", cmd));
    if (argc == 0) {
      // Closepath reads no numbers, so the next token must be a letter again and "Z 5" is refused
      // as an invalid token.
      VORN_TRY(b.close());
      continue;
    }

    bool first = true;
    while (true) {
      skip_space(s, i);
      // Another repetition needs a number to start it.
      double args[7];
      bool flags[2] = {false, false};
      std::size_t probe = i;
      double dummy;
      // The probe works on a copy of the position, so the number is read again as the first
      // argument. The first group is read without probing: a bare "L" is an error, and so is "L 1
      // 2 3", whose second group lacks its y.
      if (!first && !scan_number(s, probe, dummy)) break;
      for (int k = 0; k < argc; ++k) {
        if (k > 0) skip_separator(s, i);
        bool ok;
        if (upper == 'A' && (k == 3 || k == 4)) {
          ok = scan_flag(s, i, flags[k - 3]);
          // Flags are kept in `flags`; the zero just fills the slot so that the end point stays at
          // indices 5 and 6.
          args[k] = 0;
        } else {
          ok = scan_number(s, i, args[k]);
        }
        if (!ok) {
          if (i >= s.size() || is_ascii_letter(s[i])) return make_error("SVG: path command is missing coordinates");
          return make_error("SVG: invalid path token");
        }
      }
      skip_separator(s, i);
      // Taken anew for each repetition, so all points of one relative curve are measured from
      // where that curve starts, and "l 1 0 1 0" from (0, 0) ends at (2, 0).
      const Point cur = b.point();
      auto pt = [&](double x, double y) { return rel ? Point{cur.x + x, cur.y + y} : Point{x, y}; };
      switch (upper) {
        case 'M':
          if (first) {
            VORN_TRY(b.move_to(pt(args[0], args[1])));
            // Further pairs of a moveto are implicit linetos, relative when it was.
            upper = 'L';
          } else {
            VORN_TRY(b.line_to(pt(args[0], args[1])));
          }
          break;
        case 'L': VORN_TRY(b.line_to(pt(args[0], args[1]))); break;
        case 'H': VORN_TRY(b.line_to({rel ? cur.x + args[0] : args[0], cur.y})); break;
        case 'V': VORN_TRY(b.line_to({cur.x, rel ? cur.y + args[0] : args[0]})); break;
        case 'C':
          VORN_TRY(b.cubic_to(pt(args[0], args[1]), pt(args[2], args[3]), pt(args[4], args[5])));
          break;
        case 'S': VORN_TRY(b.smooth_cubic_to(pt(args[0], args[1]), pt(args[2], args[3]))); break;
        case 'Q': VORN_TRY(b.quad_to(pt(args[0], args[1]), pt(args[2], args[3]))); break;
        case 'T': VORN_TRY(b.smooth_quad_to(pt(args[0], args[1]))); break;
        case 'A':
          VORN_TRY(b.arc_to(args[0], args[1], args[2], flags[0], flags[1], pt(args[5], args[6])));
          break;
        default: break;
      }
      first = false;
    }
  }
  return b.finish();
}

}  // namespace vorn::svg
