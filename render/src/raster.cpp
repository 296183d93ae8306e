/*
 * Paints a scene with Cairo into an RGBA pixmap and prepares such pixmaps for output.
 * paint_scene_raster lays down the background, then walks the items in scene order, maps their
 * points from drawing units to pixels through View and cuts far geometry to a guard box before
 * Cairo sees it. Thin polylines of one look are gathered into a shared path, which has to be
 * stroked before another item starts its own. Image pixels are premultiplied on their way in;
 * scene_image_to_png undoes premultiplication on the way out, and mask_outside_rect whitens the
 * margins.
 */
#include "vorn/render/raster.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "vorn/geom/clip.h"
#include "vorn/image_codecs/png.h"

namespace vorn::render {
namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// cx and cy are the drawing point at the middle of the band, s is pixels per drawing unit, w and h
// are the band size in pixels. map turns y over, as drawing y grows upwards and pixel rows grow
// downwards: with s = 2, h = 600 and cy = 0, y = 100 lands on row 100.
struct View {
  double cx, cy, s, w, h;
  Vec2 map(Vec2 p) const { return {(p.x - cx) * s + w / 2.0, h / 2.0 - (p.y - cy) * s}; }
  // The view rectangle in drawing units.
  double min_x() const { return cx - w / 2.0 / s; }
  double max_x() const { return cx + w / 2.0 / s; }
  double min_y() const { return cy - h / 2.0 / s; }
  double max_y() const { return cy + h / 2.0 / s; }
};

// Compares bounding boxes, so a shape whose box overlaps the view is kept even if the shape itself
// stays outside. Points without valid bounds count as a miss; a box that only touches the edge
// does not.
bool misses_view(std::span<const Vec2> points, const View& view) {
  SceneBounds b;
  for (const Vec2 p : points) b.add(p);
  if (!b.valid()) return true;
  return b.max_x < view.min_x() || b.min_x > view.max_x() || b.max_y < view.min_y() || b.min_y > view.max_y();
}

// Twice the signed area of a ring (positive counter-clockwise).
double signed_ring_area(const std::vector<Vec2>& ring) {
  double area = 0.0;
  for (std::size_t i = 0; i < ring.size(); ++i) area += cross(ring[i], ring[(i + 1) % ring.size()]);
  return area;
}

// Straight RGBA bytes pulled toward grey by `intensity` percent.
std::vector<std::uint8_t> faded(const PixelBuffer& pixels, std::uint8_t intensity) {
  // Works on a copy, so the scene's own pixels stay as they are, and alpha is not changed. At
  // intensity 50 a value of 228 becomes 178; at 0 each colour becomes 128.
  std::vector<std::uint8_t> out = pixels.bytes;
  for (std::size_t i = 0; i + 3 < out.size(); i += 4)
    for (int c = 0; c < 3; ++c)
      out[i + c] = static_cast<std::uint8_t>(
          std::clamp(std::round((out[i + c] - 128.0) * intensity / 100.0 + 128.0), 0.0, 255.0));
  return out;
}

// The rasteriser keeps path coordinates in 24.8 fixed point, so a point more
// than about 8.4 million pixels out wraps around and draws wrong strokes and
// fills; geometry reaching past this box around the band is cut to it first.
// The box lies a million pixels beyond the band on every side, far outside
// any stroke width, so what shows inside the band is unchanged.
using GuardBox = geom::ClipRect;

GuardBox guard_box(double width, double height) {
  constexpr double kGuard = 1048576.0;
  return {-kGuard, -kGuard, width + kGuard, height + kGuard};
}

// Cuts the segment a-b to the box; false when nothing of it lies inside.
bool clip_segment(Vec2& a, Vec2& b, const GuardBox& box) {
  const Vec2 d = b - a;
  const auto range = geom::clip_param_range(box, a, d, 0.0, 1.0);
  if (!range) return false;
  // Both ends are measured from the old a, which the next line overwrites, so it is kept first.
  const Vec2 start = a;
  a = start + d * range->first;
  b = start + d * range->second;
  return true;
}

// Adds a closed polygon of pixel points to the current path, cut to the box.
// The cut keeps the turning direction, so non-zero fills and rings add up as before.
void add_polygon(cairo_t* cr, std::vector<Vec2> polygon, const GuardBox& box) {
  if (!std::all_of(polygon.begin(), polygon.end(), [&](Vec2 p) { return box.contains(p); }))
    polygon = geom::clip_polygon_to_rect(polygon, box);
  if (polygon.size() < 3) return;
  cairo_move_to(cr, polygon[0].x, polygon[0].y);
  for (std::size_t i = 1; i < polygon.size(); ++i) cairo_line_to(cr, polygon[i].x, polygon[i].y);
  cairo_close_path(cr);
}

// Adds an open polyline of pixel points to the current path, cut to the box:
// the pieces inside it keep their joins, a piece that leaves and re-enters
// the box starts a new sub-path.
void add_polyline(cairo_t* cr, std::span<const Vec2> points, const GuardBox& box) {
  // Reads the first point without a test, so a run must not be empty.
  auto add = [cr](std::span<const Vec2> run) {
    cairo_move_to(cr, run[0].x, run[0].y);
    for (std::size_t i = 1; i < run.size(); ++i) cairo_line_to(cr, run[i].x, run[i].y);
  };
  if (std::all_of(points.begin(), points.end(), [&](Vec2 p) { return box.contains(p); })) {
    add(points);
    return;
  }
  for (const std::vector<Vec2>& piece : geom::clip_polyline_to_rect(points, box)) add(piece);
}

}  // namespace

std::optional<Pixmap> premultiply_rgba(const std::vector<std::uint8_t>& bytes, std::uint32_t width,
                                       std::uint32_t height) {
  // The width cap keeps a row of four bytes per pixel within a signed 32-bit length, and the size
  // product below within 64 bits: it stays under 2^29 * 2^32 * 4 = 2^63.
  if (width == 0 || height == 0 || width > 0x1FFFFFFFu) return std::nullopt;
  if (bytes.size() != std::uint64_t{width} * height * 4) return std::nullopt;
  Pixmap out{bytes, width, height};
  for (std::size_t i = 0; i + 3 < out.bytes.size(); i += 4) {
    const unsigned a = out.bytes[i + 3];
    // Adding 127 before the division rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
    // A colour cannot end above its alpha, as 255 * a + 127 still divides to a.
    for (int c = 0; c < 3; ++c) out.bytes[i + c] = static_cast<std::uint8_t>((out.bytes[i + c] * a + 127) / 255);
  }
  return out;
}

std::optional<Pixmap> paint_scene_raster(const Scene& scene, const RasterTarget& target, const RasterStyle& style) {
  if (target.width == 0 || target.width > kMaxRasterSide || target.height == 0 || target.height > kMaxRasterSide)
    return std::nullopt;
  // A band of two 16384-pixel sides would need 1 GiB at once; the raster plot
  // output never asks for more than 40 million pixels, so the cap only stops
  // other callers from taking that much.
  if (std::uint64_t{target.width} * target.height > kMaxRasterPixels) return std::nullopt;
  const int w = static_cast<int>(target.width);
  const int h = static_cast<int>(target.height);
  // Cairo paints straight into the returned bytes, which are then reordered
  // in place, so a band needs its own size in memory and no second copy.
  if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w) != w * 4) return std::nullopt;
  Pixmap out;
  out.width = target.width;
  out.height = target.height;
  out.bytes.resize(static_cast<std::size_t>(w) * h * 4);
  // The surface borrows out.bytes, so the vector must not be resized while the surface lives.
  Surface surface(cairo_image_surface_create_for_data(out.bytes.data(), CAIRO_FORMAT_ARGB32, w, h, w * 4));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  Context cr(cairo_create(surface.get()));
  const double br = style.background_r / 255.0, bg = style.background_g / 255.0, bb = style.background_b / 255.0;
  cairo_set_source_rgb(cr.get(), br, bg, bb);
  cairo_paint(cr.get());
  cairo_set_antialias(cr.get(), style.anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  const View view{target.center.x, target.center.y, target.pixels_per_unit, static_cast<double>(w),
                  static_cast<double>(h)};
  const GuardBox guard = guard_box(view.w, view.h);
  std::vector<Vec2> mapped;
  const std::uint32_t background = std::uint32_t{style.background_r} | (std::uint32_t{style.background_g} << 8) |
                                   (std::uint32_t{style.background_b} << 16);
  // State of the path being gathered: thin polylines with equal colour, alpha and width share one
  // stroke call, so where translucent ones cross, the overlap is blended once.
  struct Run {
    bool open = false;
    std::uint32_t colour = 0;
    int alpha = 0;
    double width = 0.0;
  } run;
  auto flush = [&] {
    if (!run.open) return;
    cairo_set_source_rgba(cr.get(), (run.colour & 0xFF) / 255.0, ((run.colour >> 8) & 0xFF) / 255.0,
                          ((run.colour >> 16) & 0xFF) / 255.0, run.alpha / 255.0);
    cairo_set_line_width(cr.get(), run.width);
    cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(cr.get(), 4.0);
    // cairo_stroke also clears the path, so open goes back to false and the next thin polyline has
    // to start a new one.
    cairo_stroke(cr.get());
    run.open = false;
  };
  auto set_colour = [&](std::uint32_t colour, int alpha) {
    cairo_set_source_rgba(cr.get(), (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                          ((colour >> 16) & 0xFF) / 255.0, alpha / 255.0);
  };
  auto triangles_path = [&](std::span<const Vec2> pts) {
    cairo_new_path(cr.get());
    for (std::size_t i = 0; i + 2 < pts.size(); i += 3) {
      const Vec2 a = view.map(pts[i]), b = view.map(pts[i + 1]), c = view.map(pts[i + 2]);
      if (!a.is_finite() || !b.is_finite() || !c.is_finite()) continue;
      if (guard.contains(a) && guard.contains(b) && guard.contains(c)) {
        cairo_move_to(cr.get(), a.x, a.y);
        cairo_line_to(cr.get(), b.x, b.y);
        cairo_line_to(cr.get(), c.x, c.y);
        cairo_close_path(cr.get());
      } else {
        add_polygon(cr.get(), {a, b, c}, guard);
      }
    }
  };
  // Glyphs kept as references are filled one at a time as they come.
  ItemFillSource fills(scene);
  for (std::size_t index = 0; index < scene.items.size(); ++index) {
    const SceneItem& item = scene.items[index];
    const std::uint32_t colour = item.display_color(background);
    // Opacity in 255ths, rounded: transparency 0 gives 255, 50 gives 128, and the cap at 90 gives
    // 26, so transparency alone never hides an item entirely.
    const int alpha = ((100 - std::min<int>(item.transparency, 90)) * 51 + 10) / 20;
    const auto pts = fills.points(index);
    // The other kinds start their own path or paint straight onto the band, so a waiting run is
    // stroked first; this keeps the scene's painting order.
    if (item.kind != SceneItemKind::Polyline) flush();
    switch (item.kind) {
      case SceneItemKind::Polyline: {
        if (misses_view(pts, view)) break;
        // The weight is scaled to pixels but does not drop under the minimum: 0.5 at 4 pixels per
        // mm is 2 pixels, and a zero weight gets the minimum itself.
        double width = style.min_line_width;
        if (style.pixels_per_mm > 0.0f && item.lineweight > 0.0f)
          width = std::max<double>(style.min_line_width, item.lineweight * style.pixels_per_mm);
        const bool thin = (width == 0.0 || (width <= 1.0 && style.anti_alias)) && pts.size() >= 2;
        // Pixel points are single precision: beyond its range a point is not finite.
        constexpr double kF32Max = std::numeric_limits<float>::max();
        const double limit = thin ? 1e8 : kF32Max;
        bool ok = true;
        mapped.clear();
        for (const Vec2 p : pts) {
          const Vec2 q = view.map(p);
          if (!q.is_finite() || std::fabs(q.x) > limit || std::fabs(q.y) > limit) ok = false;
          mapped.push_back(q);
        }
        // One point out of range drops the whole polyline; a run already open stays intact, since
        // nothing has been added to the path yet.
        if (!ok) break;
        if (thin) {
          if (run.open && (run.colour != colour || run.alpha != alpha || run.width != width)) flush();
          if (!run.open) {
            cairo_new_path(cr.get());
            run = {true, colour, alpha, width};
          }
        } else {
          // The run's path is still Cairo's current path here, so it must be stroked before
          // cairo_new_path throws it away.
          flush();
          cairo_new_path(cr.get());
        }
        add_polyline(cr.get(), mapped, guard);
        if (!thin) {
          set_colour(colour, alpha);
          cairo_set_line_width(cr.get(), width);
          cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
          cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
          cairo_set_miter_limit(cr.get(), 4.0);
          cairo_stroke(cr.get());
        }
        break;
      }
      case SceneItemKind::Triangles:
        triangles_path(pts);
        set_colour(colour, alpha);
        cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr.get());
        break;
      case SceneItemKind::Mask:
        triangles_path(pts);
        // A mask is painted in the opaque background colour whatever the item's own colour and
        // transparency, hiding what was drawn under it.
        cairo_set_source_rgb(cr.get(), br, bg, bb);
        cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr.get());
        break;
      case SceneItemKind::Point: {
        if (pts.empty()) break;
        const Vec2 q = view.map(pts[0]);
        if (!q.is_finite() || !guard.contains(q)) break;
        cairo_new_path(cr.get());
        // A dot is a square of 1.5 pixels whatever the scale: q = (10, 10) covers 9.5 to 11 both
        // ways.
        cairo_rectangle(cr.get(), q.x - 0.5, q.y - 0.5, 1.5, 1.5);
        set_colour(colour, alpha);
        cairo_fill(cr.get());
        break;
      }
      case SceneItemKind::ConstructionLine: {
        if (pts.size() < 2) break;
        const Vec2 p = pts[0];
        const Vec2 d = pts[1];
        // With a direction d of unit length this reaches past the view from wherever the base
        // point lies. A band of 800 x 600 pixels at 2 pixels per unit and a base 100 units from
        // the centre give 100 + 2 * (400 + 300) = 1500 units.
        const double length = distance(p, {view.cx, view.cy}) + 2.0 * (view.w / view.s + view.h / view.s);
        Vec2 a = view.map((item.construction_flags & 1u) ? p : p - d * length);
        Vec2 b = view.map(p + d * length);
        if (!a.is_finite() || !b.is_finite() || !clip_segment(a, b, guard)) break;
        cairo_new_path(cr.get());
        cairo_move_to(cr.get(), a.x, a.y);
        cairo_line_to(cr.get(), b.x, b.y);
        set_colour(colour, alpha);
        cairo_set_line_width(cr.get(), style.min_line_width);
        cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_MITER);
        cairo_stroke(cr.get());
        break;
      }
      case SceneItemKind::Image: {
        if (item.image >= scene.images.size() || misses_view(pts, view)) break;
        const SceneImage& image = scene.images[item.image];
        if (!image.pixels || image.pixels->width == 0 || image.pixels->height == 0) break;
        const PixelBuffer& pixels = *image.pixels;
        const Vec2 o = view.map(image.origin);
        cairo_matrix_t m;
        // Maps image column i and row j to o plus i steps of u_step and j steps of v_step, in
        // pixels; the y parts are negated to match View::map.
        cairo_matrix_init(&m, image.u_step.x * view.s, -image.u_step.y * view.s, image.v_step.x * view.s,
                          -image.v_step.y * view.s, o.x, o.y);
        if (!std::isfinite(m.xx) || !std::isfinite(m.yx) || !std::isfinite(m.xy) || !std::isfinite(m.yy) ||
            !std::isfinite(m.x0) || !std::isfinite(m.y0))
          break;
        // cairo_transform with a singular matrix would put the context in an error state and stop
        // all later drawing, so such an image is skipped. The test uses a copy because the
        // inversion overwrites its argument.
        cairo_matrix_t inverse = m;
        if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) break;
        std::optional<Pixmap> premultiplied;
        if (image.intensity >= 100 && pixels.premultiplied) {
          // The copy loop below reads width * height * 4 bytes, so a shorter buffer is refused
          // here; premultiply_rgba makes its own size check.
          if (pixels.bytes.size() < std::uint64_t{pixels.width} * pixels.height * 4) break;
          premultiplied = Pixmap{pixels.bytes, pixels.width, pixels.height};
        } else {
          premultiplied = premultiply_rgba(image.intensity >= 100 ? pixels.bytes : faded(pixels, image.intensity),
                                           pixels.width, pixels.height);
        }
        if (!premultiplied) break;
        const int iw = static_cast<int>(pixels.width);
        const int ih = static_cast<int>(pixels.height);
        Surface picture(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iw, ih));
        if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) break;
        cairo_surface_flush(picture.get());
        unsigned char* data = cairo_image_surface_get_data(picture.get());
        const int stride = cairo_image_surface_get_stride(picture.get());
        for (int y = 0; y < ih; ++y) {
          auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
          for (int x = 0; x < iw; ++x) {
            const std::uint8_t* p = &premultiplied->bytes[(static_cast<std::size_t>(y) * iw + x) * 4];
            // Cairo's ARGB32 pixel is a native-endian 32-bit word with alpha on top, so the RGBA
            // bytes are packed by shifts. Rows are found by the stride, which may exceed iw * 4.
            row[x] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
          }
        }
        cairo_surface_mark_dirty(picture.get());
        // Fade and item transparency multiply: fade 50 with alpha 128 gives about 0.25.
        double opacity = (1.0 - std::min<int>(image.fade, 100) / 100.0) * alpha / 255.0;
        opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0;
        // Save and restore confine the clip and the image matrix to this item; without them later
        // items would be clipped and drawn in image space.
        cairo_save(cr.get());
        // The rings are mapped to band pixels, so the clip is set before the image matrix is
        // applied. No rings means no clip, but if rings exist and none yields a polygon, the empty
        // path makes Cairo clip everything away.
        if (!image.clip_rings.empty()) {
          cairo_new_path(cr.get());
          // Every ring is added in one turning direction, so that under the
          // non-zero rule the rings add to the mask whatever their own order.
          for (const auto& ring : image.clip_rings) {
            const bool reversed = signed_ring_area(ring) < 0.0;
            std::vector<Vec2> pixels_ring;
            pixels_ring.reserve(ring.size());
            for (std::size_t k = 0; k < ring.size(); ++k)
              pixels_ring.push_back(view.map(ring[reversed ? ring.size() - 1 - k : k]));
            add_polygon(cr.get(), std::move(pixels_ring), guard);
          }
          cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_WINDING);
          cairo_clip(cr.get());
        }
        cairo_transform(cr.get(), &m);
        cairo_set_source_surface(cr.get(), picture.get(), 0.0, 0.0);
        cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_BILINEAR);
        cairo_paint_with_alpha(cr.get(), opacity);
        cairo_restore(cr.get());
        break;
      }
    }
  }
  flush();
  cairo_surface_flush(surface.get());
  // The context goes before the surface, and both before the bytes are rewritten, so Cairo no
  // longer holds the buffer.
  cr.reset();
  surface.reset();
  for (std::size_t i = 0; i + 3 < out.bytes.size(); i += 4) {
    std::uint32_t v;
    // Each word is read whole before its bytes are overwritten. The opaque background keeps alpha
    // at 255, so the premultiplied colours equal the straight ones.
    std::memcpy(&v, &out.bytes[i], 4);
    out.bytes[i] = static_cast<std::uint8_t>(v >> 16);
    out.bytes[i + 1] = static_cast<std::uint8_t>(v >> 8);
    out.bytes[i + 2] = static_cast<std::uint8_t>(v);
    out.bytes[i + 3] = static_cast<std::uint8_t>(v >> 24);
  }
  return out;
}

void mask_outside_rect(Pixmap& pixmap, double x0, double y0, double x1, double y1) {
  // The test is written as !(r >= 0.0) so that NaN gives 0 too; values past the edge become hi.
  auto clamp_round = [](double v, std::uint32_t hi) {
    const double r = std::round(v);
    if (!(r >= 0.0)) return std::uint32_t{0};
    return r > hi ? hi : static_cast<std::uint32_t>(r);
  };
  // The kept area is half open: x0 = 10.4 and x1 = 90.5 on a pixmap 100 wide keep columns 10 to
  // 90. If x1 rounds to no more than x0, the whole picture turns opaque white.
  const std::uint32_t ax = clamp_round(x0, pixmap.width), bx = clamp_round(x1, pixmap.width);
  const std::uint32_t ay = clamp_round(y0, pixmap.height), by = clamp_round(y1, pixmap.height);
  // Only the whole rows the bytes hold are touched: a pixmap whose bytes fall
  // short of its height is not written past its end.
  const std::size_t row_bytes = static_cast<std::size_t>(pixmap.width) * 4;
  const std::size_t rows = row_bytes == 0 ? 0 : std::min<std::size_t>(pixmap.height, pixmap.bytes.size() / row_bytes);
  for (std::uint32_t y = 0; y < rows; ++y) {
    std::uint8_t* row = pixmap.bytes.data() + static_cast<std::size_t>(y) * pixmap.width * 4;
    if (y < ay || y >= by) {
      std::fill(row, row + static_cast<std::size_t>(pixmap.width) * 4, 0xFF);
      continue;
    }
    for (std::uint32_t x = 0; x < pixmap.width; ++x)
      if (x < ax || x >= bx) std::fill(row + x * 4, row + x * 4 + 4, 0xFF);
  }
}

std::optional<std::vector<std::uint8_t>> scene_image_to_png(const Pixmap& pixmap) {
  const std::size_t row_bytes = static_cast<std::size_t>(pixmap.width) * 4;
  // At least one full row of bytes is needed. Bytes at the end that do not fill a row are left
  // out, and the PNG then gets fewer rows than the pixmap's height.
  if (pixmap.width == 0 || pixmap.bytes.size() < row_bytes) return std::nullopt;
  const std::uint32_t rows = static_cast<std::uint32_t>(std::min<std::size_t>(pixmap.height, pixmap.bytes.size() / row_bytes));
  auto stream = image_codecs::PngStream::begin(pixmap.width, rows, image_codecs::ColorModel::Rgba,
                                               image_codecs::SampleType::U8);
  if (!stream.ok()) return std::nullopt;
  std::vector<std::uint8_t> row(row_bytes);
  for (std::uint32_t y = 0; y < rows; ++y) {
    const std::uint8_t* src = pixmap.bytes.data() + static_cast<std::size_t>(y) * row_bytes;
    for (std::size_t i = 0; i < row_bytes; i += 4) {
      const std::uint8_t a = src[i + 3];
      if (a == 255) {
        std::copy(src + i, src + i + 4, row.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      // PNG stores straight colour, so the alpha is divided out, rounded and clamped: 100 at alpha
      // 128 gives 199, not the 200 that premultiply_rgba started from. Alpha 0 would divide by
      // zero, so its colour is written as 0.
      for (int c = 0; c < 3; ++c)
        row[i + c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255.0, std::max(0.0, src[i + c] / (a / 255.0) + 0.5)));
      row[i + 3] = a;
    }
    if (!stream->write_rows(row).ok()) return std::nullopt;
  }
  auto bytes = stream->finish();
  if (!bytes.ok()) return std::nullopt;
  return std::move(bytes).value();
}

}  // namespace vorn::render
