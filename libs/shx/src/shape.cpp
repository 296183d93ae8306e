// The SHX shape interpreter and the per-font cache of interpreted shapes.
#include "vorn/shx/shape.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace vorn::shx {

namespace {

// Runs a shape's byte program as a pen plotter and caches the results per font. render_shape gives
// each call a fresh Interpreter, whose interpret_shape loop decodes commands and sends drawing
// moves through displace, arc or bulge to pen_to, which checks limits and collects points.
// Subshapes recurse on the same object, so pen, scale, position stack and the step and point
// budgets carry across calls, apart from what a big-font box restores. Any false return abandons
// the whole render. glyph_cache_get wraps this with a bounded cache that also remembers failures.
constexpr int kMaxDepth = 15;
constexpr std::uint64_t kMaxSteps = 200000;
constexpr std::uint64_t kMaxPoints = 50000;
constexpr std::size_t kMaxStack = 64;
constexpr double kMaxCoordinate = 10000000.0;
constexpr double kMinScale = 1e-9;
constexpr double kMaxScale = 10000000.0;

// The longer axis has length 1, so diagonals are not unit vectors: length 2 in direction 1 moves
// by (2, 1).
constexpr double kDirX[16] = {1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5, 0, 0.5, 1, 1};
constexpr double kDirY[16] = {0, 0.5, 1, 1, 1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5};

class Interpreter {
 public:
  Interpreter(const ShapeSource& font, bool vertical_mode) : font_(font), vertical_mode_(vertical_mode) {}

  bool run(std::uint16_t number) {
    if (!interpret_shape(number, 0)) return false;
    // The last polyline is still open when the program ends and would be lost without this.
    flush_polyline();
    return true;
  }
  // Moves the polylines out, so it is meant to be called once, after run has succeeded.
  ShapeRender take() { return {std::move(finished_), {x_, y_}}; }

 private:
  const ShapeSource& font_;
  bool vertical_mode_;
  double x_ = 0.0;
  double y_ = 0.0;
  bool pen_down_ = true;
  // Codes 3 and 4 change scale_, while big-font boxes change sx_ and sy_. Both apply to each
  // displacement.
  double scale_ = 1.0;
  double sx_ = 1.0;
  double sy_ = 1.0;
  std::vector<Point> stack_;
  std::vector<ShapePolyline> finished_;
  ShapePolyline current_;
  std::uint64_t steps_ = 0;
  std::uint64_t points_ = 0;

  void flush_polyline() {
    if (current_.size() >= 2) finished_.push_back(std::move(current_));
    current_.clear();
  }

  // Checks the target before changing any state; a coordinate of exactly kMaxCoordinate passes.
  bool pen_to(double px, double py) {
    if (!std::isfinite(px) || !std::isfinite(py) || std::max(std::fabs(px), std::fabs(py)) > kMaxCoordinate)
      return false;
    if (pen_down_) {
      // The start point is added with the first drawn segment, so lowering the pen without moving
      // leaves no polyline. It counts as a point too: 49,999 connected vectors make 50,000 points,
      // the most allowed.
      if (current_.empty()) {
        current_.push_back({x_, y_});
        ++points_;
      }
      current_.push_back({px, py});
      ++points_;
      if (points_ > kMaxPoints) return false;
    } else {
      flush_polyline();
    }
    x_ = px;
    y_ = py;
    return true;
  }

  bool displace(double dx, double dy) { return pen_to(x_ + dx * scale_ * sx_, y_ + dy * scale_ * sy_); }

  // The budget is shared by all nested shapes. Step 200,000 still succeeds and the next one fails.
  bool step() { return ++steps_ <= kMaxSteps; }

  // The current position is taken as the point at angle a0 on the circle, so no centre is needed.
  // A radius of 0 is no failure and moves nothing.
  bool arc(double radius, double a0, double sweep) {
    if (!(std::isfinite(radius) && radius > 0.0) || !std::isfinite(sweep)) return true;
    int n = 1;
    if (pen_down_) {
      // A full turn has 64 segments and a quarter turn 16. With the pen up a single move to the
      // end point is enough, and the clamp keeps n at 1 for a zero sweep, avoiding a division by
      // zero.
      n = static_cast<int>(std::ceil(std::fabs(sweep) / (2.0 * std::numbers::pi) * 64.0));
      n = std::clamp(n, 1, 64);
    }
    // The start is saved because pen_to moves x_ and y_ on each segment.
    const double x0 = x_;
    const double y0 = y_;
    const double c0 = std::cos(a0);
    const double s0 = std::sin(a0);
    for (int i = 1; i <= n; ++i) {
      const double a = a0 + i * sweep / n;
      if (!pen_to(x0 + (std::cos(a) - c0) * radius * sx_, y0 + (std::sin(a) - s0) * radius * sy_)) return false;
    }
    return true;
  }

  bool bulge(int dx, int dy, int b) {
    b = std::clamp(b, -127, 127);
    const double beta = b / 127.0;
    // A zero bulge would divide by zero below. With the pen up the chord reaches the same end as
    // the arc.
    if (beta == 0.0 || !pen_down_ || (dx == 0 && dy == 0)) return displace(dx, dy);
    // beta is the tangent of a quarter of the sweep, and (cx, cy) is the centre relative to the
    // start. For dx 10, dy 0, b 127: beta is 1, t is 0, the centre is (5, 0) and the radius 5, a
    // half circle passing through (5, -5).
    const double t = (1.0 - beta * beta) / (4.0 * beta);
    const double cx = dx / 2.0 - t * dy;
    const double cy = dy / 2.0 + t * dx;
    return arc(scale_ * std::hypot(cx, cy), std::atan2(-cy, -cx), 4.0 * std::atan(beta));
  }

  bool interpret_shape(std::uint16_t number, int depth) {
    // Depth starts at 0, so 16 nested levels run and a shape that calls itself ends here.
    if (depth > kMaxDepth) return false;
    const auto bytes_or_none = font_.shape_bytes(number);
    if (!bytes_or_none) return false;
    const std::span<const unsigned char> b = *bytes_or_none;
    std::size_t i = 0;
    bool skip = false;
    auto have = [&](std::size_t count) { return i + count <= b.size(); };
    auto s8 = [&](std::size_t at) { return static_cast<int>(static_cast<signed char>(b[at])); };
    while (i < b.size()) {
      if (!step()) return false;
      const unsigned code = b[i++];
      // A skip covers one command. It is cleared before the switch so that code 14 can set it for
      // the next one. Skipped commands must still consume their operands, or those bytes would be
      // read as commands.
      const bool skipping = skip;
      skip = false;
      switch (code) {
        case 0:
          if (skipping) break;
          return true;
        case 1:
          if (!skipping) pen_down_ = true;
          break;
        case 2:
          if (!skipping) {
            pen_down_ = false;
            flush_polyline();
          }
          break;
        case 3:
        case 4: {
          if (!have(1)) return false;
          const unsigned k = b[i++];
          // A factor of 0 is ignored, which also avoids dividing by it.
          if (skipping || k == 0) break;
          scale_ = code == 3 ? scale_ / k : scale_ * k;
          if (scale_ < kMinScale || scale_ > kMaxScale) return false;
          break;
        }
        case 5:
          if (skipping) break;
          if (stack_.size() >= kMaxStack) return false;
          stack_.push_back({x_, y_});
          break;
        case 6:
          if (skipping) break;
          // The pop jumps without drawing, so the open polyline ends first. With an empty stack
          // the position stays, but the polyline is still split.
          flush_polyline();
          if (!stack_.empty()) {
            x_ = stack_.back().x;
            y_ = stack_.back().y;
            stack_.pop_back();
          }
          break;
        case 7:
          if (!subshape(b, i, depth, skipping)) return false;
          break;
        case 8: {
          if (!have(2)) return false;
          // Operand groups cost a step of their own, so a code 8 takes two and long runs in codes
          // 9 and 13 are bounded as well.
          if (!step()) return false;
          const int dx = s8(i);
          const int dy = s8(i + 1);
          i += 2;
          if (!skipping && !displace(dx, dy)) return false;
          break;
        }
        case 9:
          while (true) {
            if (!have(2)) return false;
            if (!step()) return false;
            const int dx = s8(i);
            const int dy = s8(i + 1);
            i += 2;
            if (dx == 0 && dy == 0) break;
            if (!skipping && !displace(dx, dy)) return false;
          }
          break;
        case 10: {
          if (!have(2)) return false;
          const unsigned r = b[i];
          const unsigned o = b[i + 1];
          i += 2;
          if (skipping) break;
          int octants = static_cast<int>(o & 7);
          // A count of 0 means a full circle. For example, 0xA3 is clockwise, starts at octant 2
          // (90 degrees) and spans 3 octants.
          if (octants == 0) octants = 8;
          double sweep = octants * std::numbers::pi / 4.0;
          if (o & 0x80) sweep = -sweep;
          const double a0 = ((o >> 4) & 7) * std::numbers::pi / 4.0;
          if (!arc(r * scale_, a0, sweep)) return false;
          break;
        }
        case 11: {
          if (!have(5)) return false;
          const unsigned s = b[i];
          const unsigned e = b[i + 1];
          const unsigned rh = b[i + 2];
          const unsigned rl = b[i + 3];
          const unsigned o = b[i + 4];
          i += 5;
          if (skipping) break;
          const double sf = s / 256.0;
          // An end offset of 0 stands for the whole last octant. With s 128, e 0 and o 0x01, sf is
          // 0.5, ef 1 and k 0, so the arc sweeps half an octant starting at pi/8.
          const double ef = e == 0 ? 1.0 : e / 256.0;
          const int c = static_cast<int>(o & 7);
          const int k = c == 0 ? 7 : c - 1;
          const double d = (o & 0x80) ? -1.0 : 1.0;
          const double sweep = (ef + k - sf) * d * std::numbers::pi / 4.0;
          const double a0 = (sf * d + ((o >> 4) & 7)) * std::numbers::pi / 4.0;
          if (!arc((rh * 256.0 + rl) * scale_, a0, sweep)) return false;
          break;
        }
        case 12: {
          if (!have(3)) return false;
          if (!step()) return false;
          const int dx = s8(i);
          const int dy = s8(i + 1);
          const int bu = s8(i + 2);
          i += 3;
          if (!skipping && !bulge(dx, dy, bu)) return false;
          break;
        }
        case 13:
          while (true) {
            if (!have(2)) return false;
            if (!step()) return false;
            const int dx = s8(i);
            const int dy = s8(i + 1);
            // The closing pair has no bulge byte, so it is tested before a third byte is required;
            // it may be the last two bytes of the shape.
            if (dx == 0 && dy == 0) {
              i += 2;
              break;
            }
            if (!have(3)) return false;
            const int bu = s8(i + 2);
            i += 3;
            if (!skipping && !bulge(dx, dy, bu)) return false;
          }
          break;
        case 14:
          // In a vertical font drawn horizontally the next command is skipped. When 14 is itself
          // skipped it sets nothing, so the command after it runs.
          skip = !skipping && !vertical_mode_ && font_.vertical;
          break;
        case 15:
          break;
        default: {
          // The high half is the length and the low half the direction: 0x14 moves 1 unit up.
          const unsigned length = code >> 4;
          const unsigned dir = code & 15;
          if (!skipping && !displace(length * kDirX[dir], length * kDirY[dir])) return false;
          break;
        }
      }
    }
    return true;
  }

  // i is the caller's read position, just past the code 7. It is advanced over the operands even
  // when the call is skipped.
  bool subshape(std::span<const unsigned char> b, std::size_t& i, int depth, bool skipping) {
    switch (font_.kind) {
      case ShxFontKind::Shapes: {
        if (i + 1 > b.size()) return false;
        const std::uint16_t number = b[i++];
        return skipping || interpret_shape(number, depth + 1);
      }
      case ShxFontKind::UniFont: {
        if (i + 2 > b.size()) return false;
        // Shape numbers inside programs have the high byte first, unlike the integers of the
        // file's index: 01 41 is 0x0141.
        const std::uint16_t number = static_cast<std::uint16_t>(b[i] * 256 + b[i + 1]);
        i += 2;
        return skipping || interpret_shape(number, depth + 1);
      }
      case ShxFontKind::BigFont: {
        if (i + 1 > b.size()) return false;
        const unsigned first = b[i++];
        // A non-zero byte is itself the shape number. Zero introduces the extended form: two
        // number bytes, then the box's x, y, width and height.
        if (first != 0) return skipping || interpret_shape(static_cast<std::uint16_t>(first), depth + 1);
        if (i + 6 > b.size()) return false;
        const std::uint16_t number = static_cast<std::uint16_t>(b[i] * 256 + b[i + 1]);
        const double x0 = b[i + 2];
        const double y0 = b[i + 3];
        const double w = b[i + 4];
        const double h = b[i + 5];
        i += 6;
        if (skipping) return true;
        const double saved_x = x_;
        const double saved_y = y_;
        const double saved_sx = sx_;
        const double saved_sy = sy_;
        const bool saved_pen = pen_down_;
        // The fallbacks keep the divisors below positive.
        const double big_h = font_.above > 0.0 ? font_.above : 1.0;
        const double big_w = font_.width > 0.0 ? font_.width : big_h;
        // Ends the caller's line before the position jumps to the box, so that the two are not
        // joined.
        flush_polyline();
        x_ = x_ + scale_ * x0 * sx_;
        y_ = y_ + scale_ * y0 * sy_;
        // A width of 4 in a font 8 wide halves x. Nested boxes multiply, so a second such box
        // draws at a quarter.
        sx_ = w * sx_ / big_w;
        sy_ = h * sy_ / big_h;
        const bool ok = interpret_shape(number, depth + 1);
        // The box's last line must be closed before the caller's position returns. That position
        // is the one before the code 7, so a box does not advance the pen.
        flush_polyline();
        sx_ = saved_sx;
        sy_ = saved_sy;
        x_ = saved_x;
        y_ = saved_y;
        pen_down_ = saved_pen;
        return ok;
      }
    }
    return false;
  }
};

// Compared before an insertion, so the map can hold 16,384 entries.
constexpr std::size_t kMaxCacheEntries = 16383;
constexpr std::uint64_t kMaxCachePoints = 1048576;

}  // namespace

std::optional<ShapeRender> render_shape(const ShapeSource& font, std::uint16_t number, bool vertical_mode) {
  Interpreter interpreter(font, vertical_mode);
  if (!interpreter.run(number)) return std::nullopt;
  return interpreter.take();
}

// Looks up under the shared lock, renders with no lock held, then looks up again under the
// exclusive lock. Two threads may render the same shape, but the first stored glyph is returned to
// both.
ShxGlyphRef glyph_cache_get(const ShxFont& font, std::uint16_t number, bool vertical_requested) {
  if (!font.has_shape(number)) return nullptr;
  // A font that is not vertical uses one entry for both requests. In a vertical font shape 65 has
  // keys 130 and 131.
  const bool vertical = vertical_requested && font.vertical;
  const std::uint32_t key = (static_cast<std::uint32_t>(number) << 1) | (vertical ? 1u : 0u);
  GlyphCache& cache = font.glyph_cache;
  {
    std::shared_lock lock(cache.lock);
    if (const auto it = cache.map.find(key); it != cache.map.end()) return it->second;
  }
  ShxGlyphRef glyph;
  std::uint64_t points = 0;
  if (auto render = render_shape(font, number, vertical)) {
    for (const auto& p : render->polylines) points += p.size();
    auto g = std::make_shared<ShxGlyph>();
    g->polylines = std::move(render->polylines);
    g->end = render->end;
    glyph = std::move(g);
  }
  std::unique_lock lock(cache.lock);
  if (const auto it = cache.map.find(key); it != cache.map.end()) return it->second;
  const std::uint64_t total = cache.point_total + points < cache.point_total ? UINT64_MAX : cache.point_total + points;
  // The whole cache is dropped rather than single entries; glyphs held by callers live on through
  // their shared pointers. With 2000 points each, 524 glyphs fit and the 525th starts a new cache.
  if (cache.map.size() > kMaxCacheEntries || total > kMaxCachePoints) {
    cache.map.clear();
    cache.point_total = 0;
  }
  // A failed render is stored as a null glyph, so it is not tried again while the entry lasts.
  cache.map.emplace(key, glyph);
  cache.point_total = cache.point_total + points < cache.point_total ? UINT64_MAX : cache.point_total + points;
  return glyph;
}

}  // namespace vorn::shx
