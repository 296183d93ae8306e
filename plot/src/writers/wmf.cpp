// Writes a walked sheet as a placeable WMF: pens and brushes per colour,
// polylines (split to fit 16-bit counts), triangle fills as poly-polygons,
// images as stretched 24-bit DIBs on their axis-aligned box.
#include "vorn/plot/wmf.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "item_style_p.h"
#include "placement_p.h"
#include "raster_on_white_p.h"

namespace vorn::plot {
namespace {

using render::SceneItem;
using render::SceneItemKind;

enum : std::uint16_t {
  kEof = 0x0000,
  kSetBkMode = 0x0102,
  kSetMapMode = 0x0103,
  kSetPolyFillMode = 0x0106,
  kSelectObject = 0x012D,
  kDeleteObject = 0x01F0,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kCreatePenIndirect = 0x02FA,
  kCreateBrushIndirect = 0x02FC,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kPolyPolygon = 0x0538,
  kStretchDib = 0x0F43,
};

constexpr std::size_t kMaxPolylinePoints = 16000;
constexpr std::size_t kMaxTrianglesPerRecord = 4000;

class WmfWriter {
 public:
  explicit WmfWriter(const SheetPlot& plot) : plot_(plot), scene_(plot.scene) {}

  Result<std::vector<std::uint8_t>, PlotError> write() {
    const double w_pt = plot_.paper_width * plot_.placement.factor;
    const double h_pt = plot_.paper_height * plot_.placement.factor;
    if (!(w_pt > 0) || !(h_pt > 0) || !std::isfinite(w_pt) || !std::isfinite(h_pt)) {
      return PlotError::message("the sheet's paper has no size");
    }
    page_h_pt_ = h_pt;
    // Logical units per inch: as fine as 16-bit coordinates allow for the paper.
    const double longest_in = std::max(w_pt, h_pt) / 72.0;
    units_per_inch_ = static_cast<std::uint16_t>(std::clamp(std::floor(32000.0 / longest_in), 1.0, 1440.0));
    const auto width = to_logical(w_pt), height = to_logical(h_pt);

    record(kSetMapMode, {8});  // MM_ANISOTROPIC
    record(kSetWindowOrg, {0, 0});
    record(kSetWindowExt, {static_cast<std::uint16_t>(height), static_cast<std::uint16_t>(width)});
    record(kSetBkMode, {1});        // transparent
    record(kSetPolyFillMode, {2});  // winding
    for (const SceneItem& item : scene_.items) paint(item);
    record(kEof, {});

    std::vector<std::uint8_t> out;
    auto put16 = [&](std::uint16_t v) {
      out.push_back(static_cast<std::uint8_t>(v));
      out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
      put16(static_cast<std::uint16_t>(v));
      put16(static_cast<std::uint16_t>(v >> 16));
    };
    // Placeable header: key, handle, bounding box, units per inch, reserved, checksum.
    const std::uint16_t head[10] = {static_cast<std::uint16_t>(kWmfPlaceableKey), static_cast<std::uint16_t>(kWmfPlaceableKey >> 16),
                                    0, 0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                                    units_per_inch_, 0, 0};
    std::uint16_t checksum = 0;
    for (std::uint16_t v : head) {
      put16(v);
      checksum ^= v;
    }
    put16(checksum);
    // Metafile header: memory metafile, 9 words, version 3.0, size, objects, largest record, no parameters.
    const std::uint32_t total_words = 9 + static_cast<std::uint32_t>(words_.size());
    put16(1);
    put16(9);
    put16(0x0300);
    put32(total_words);
    put16(2);
    put32(max_record_);
    put16(0);
    out.reserve(out.size() + words_.size() * 2);
    for (std::uint16_t v : words_) put16(v);
    return out;
  }

 private:
  std::int16_t to_logical(double pt) const {
    const double v = std::round(pt / 72.0 * units_per_inch_);
    return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
  }
  std::int16_t lx(double x) const { return to_logical(x); }
  std::int16_t ly(double y) const { return to_logical(page_h_pt_ - y); }

  void record(std::uint16_t function, std::initializer_list<std::uint16_t> params) {
    begin(function);
    words_.insert(words_.end(), params.begin(), params.end());
    end();
  }
  void begin(std::uint16_t function) {
    record_start_ = words_.size();
    words_.push_back(0);
    words_.push_back(0);
    words_.push_back(function);
  }
  void end() {
    const auto size = static_cast<std::uint32_t>(words_.size() - record_start_);
    words_[record_start_] = static_cast<std::uint16_t>(size);
    words_[record_start_ + 1] = static_cast<std::uint16_t>(size >> 16);
    max_record_ = std::max(max_record_, size);
  }
  void put32(std::uint32_t v) {
    words_.push_back(static_cast<std::uint16_t>(v));
    words_.push_back(static_cast<std::uint16_t>(v >> 16));
  }
  static std::uint32_t colorref(const std::array<std::uint8_t, 3>& c) { return c[0] | (c[1] << 8) | (c[2] << 16); }

  // Pen in slot 0 and brush in slot 1: the old one is deleted before the new
  // one is made, so each takes its slot again.
  void pen(const std::array<std::uint8_t, 3>& rgb, std::uint16_t width) {
    const std::int64_t key = static_cast<std::int64_t>(colorref(rgb)) | (static_cast<std::int64_t>(width) << 24);
    if (key == pen_) return;
    if (pen_ >= 0) record(kDeleteObject, {0});
    const std::uint32_t cr = colorref(rgb);
    record(kCreatePenIndirect, {0, width, 0, static_cast<std::uint16_t>(cr), static_cast<std::uint16_t>(cr >> 16)});
    record(kSelectObject, {0});
    pen_ = key;
  }
  void brush(const std::array<std::uint8_t, 3>& rgb) {
    const std::int64_t key = colorref(rgb);
    if (key == brush_) return;
    if (brush_ >= 0) record(kDeleteObject, {1});
    if (pen_ < 0) pen(rgb, 0);  // keeps the pen in slot 0
    const std::uint32_t cr = colorref(rgb);
    record(kCreateBrushIndirect, {0, static_cast<std::uint16_t>(cr), static_cast<std::uint16_t>(cr >> 16), 0});
    record(kSelectObject, {1});
    brush_ = key;
  }

  bool place(std::span<const geom::Vec2> pts) {
    return place_path(pts, plot_.placement, placed_);
  }

  void paint(const SceneItem& item) {
    const auto pts = scene_.item_points(item);
    switch (item.kind) {
      case SceneItemKind::Polyline: {
        if (pts.size() < 2 || !place(pts)) return;
        const double lw = item.lineweight > 0 && std::isfinite(item.lineweight) ? item.lineweight : 0.0;
        pen(item_plot_rgb(item), static_cast<std::uint16_t>(std::min(32767.0, std::round(lw / 25.4 * units_per_inch_))));
        // Long polylines are split into records that share their end points.
        for (std::size_t start = 0; start + 1 < placed_.size(); start += kMaxPolylinePoints - 1) {
          const std::size_t n = std::min(kMaxPolylinePoints, placed_.size() - start);
          begin(kPolyline);
          words_.push_back(static_cast<std::uint16_t>(n));
          for (std::size_t k = start; k < start + n; ++k) {
            words_.push_back(static_cast<std::uint16_t>(lx(placed_[k].x)));
            words_.push_back(static_cast<std::uint16_t>(ly(placed_[k].y)));
          }
          end();
        }
        return;
      }
      case SceneItemKind::Triangles:
      case SceneItemKind::Mask: {
        if (pts.size() < 3 || !place(pts)) return;
        const auto rgb = item.kind == SceneItemKind::Mask ? std::array<std::uint8_t, 3>{255, 255, 255} : item_plot_rgb(item);
        pen(rgb, 0);
        brush(rgb);
        const std::size_t triangles = placed_.size() / 3;
        for (std::size_t t0 = 0; t0 < triangles; t0 += kMaxTrianglesPerRecord) {
          const std::size_t n = std::min(kMaxTrianglesPerRecord, triangles - t0);
          begin(kPolyPolygon);
          words_.push_back(static_cast<std::uint16_t>(n));
          for (std::size_t k = 0; k < n; ++k) words_.push_back(3);
          for (std::size_t k = t0 * 3; k < (t0 + n) * 3; ++k) {
            words_.push_back(static_cast<std::uint16_t>(lx(placed_[k].x)));
            words_.push_back(static_cast<std::uint16_t>(ly(placed_[k].y)));
          }
          end();
        }
        return;
      }
      case SceneItemKind::Point: {
        if (pts.empty() || !place(pts.first(1))) return;
        const auto rgb = item_plot_rgb(item);
        pen(rgb, 0);
        brush(rgb);
        const std::int16_t x = lx(placed_[0].x), y = ly(placed_[0].y);
        const int r = std::max<int>(1, to_logical(0.25));
        begin(kPolygon);
        words_.push_back(4);
        const int corners[4][2] = {{-r, -r}, {r, -r}, {r, r}, {-r, r}};
        for (const auto& c : corners) {
          words_.push_back(static_cast<std::uint16_t>(x + c[0]));
          words_.push_back(static_cast<std::uint16_t>(y + c[1]));
        }
        end();
        return;
      }
      case SceneItemKind::ConstructionLine: {
        if (pts.size() < 2) return;
        const geom::Vec2 base = place_point(pts[0], plot_.placement);
        geom::Vec2 dir = place_point(pts[0] + pts[1], plot_.placement) - base;
        const double len = std::hypot(dir.x, dir.y);
        if (!(len > 0) || !base.is_finite()) return;
        dir = dir / len;
        const double page_w = plot_.paper_width * plot_.placement.factor;
        const double reach = std::hypot(page_w, page_h_pt_) + std::hypot(base.x, base.y) +
                             std::hypot(base.x - page_w, base.y - page_h_pt_);
        const geom::Vec2 a = (item.construction_flags & 1) ? base : base - dir * reach, b = base + dir * reach;
        pen(item_plot_rgb(item), 0);
        record(kPolyline, {2, static_cast<std::uint16_t>(lx(a.x)), static_cast<std::uint16_t>(ly(a.y)),
                           static_cast<std::uint16_t>(lx(b.x)), static_cast<std::uint16_t>(ly(b.y))});
        return;
      }
      case SceneItemKind::Image: paint_image(item); return;
    }
  }

  void paint_image(const SceneItem& item) {
    if (item.image >= scene_.images.size()) return;
    const render::SceneImage& image = scene_.images[item.image];
    auto px = image_on_white(image);
    if (!px || px->width > 32767 || px->height > 32767) return;
    // WMF cannot rotate a bitmap: it fills the box around the image's corners.
    const geom::Vec2 u = image.u_step * px->width, v = image.v_step * px->height;
    const geom::Vec2 corners[4] = {image.origin, image.origin + u, image.origin + u + v, image.origin + v};
    if (!place(corners)) return;
    double x0 = placed_[0].x, x1 = x0, y0 = placed_[0].y, y1 = y0;
    for (const auto& p : placed_) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    const std::int16_t left = lx(x0), top = ly(y1);
    const auto dw = static_cast<std::int16_t>(lx(x1) - left), dh = static_cast<std::int16_t>(ly(y0) - top);
    const std::uint32_t stride = (px->width * 3 + 3) & ~3u;
    const std::uint64_t bytes = std::uint64_t{stride} * px->height + 40;
    if (bytes > std::numeric_limits<std::uint32_t>::max() / 2) return;
    begin(kStretchDib);
    put32(0x00CC0020);  // SRCCOPY
    words_.push_back(0);  // DIB_RGB_COLORS
    words_.push_back(static_cast<std::uint16_t>(px->height));
    words_.push_back(static_cast<std::uint16_t>(px->width));
    words_.push_back(0);
    words_.push_back(0);
    words_.push_back(static_cast<std::uint16_t>(dh));
    words_.push_back(static_cast<std::uint16_t>(dw));
    words_.push_back(static_cast<std::uint16_t>(top));
    words_.push_back(static_cast<std::uint16_t>(left));
    // BITMAPINFOHEADER, then the rows bottom-up in BGR order.
    std::vector<std::uint8_t> dib(static_cast<std::size_t>(bytes), 0);
    auto set32 = [&](std::size_t at, std::uint32_t val) {
      for (int k = 0; k < 4; ++k) dib[at + k] = static_cast<std::uint8_t>(val >> (8 * k));
    };
    set32(0, 40);
    set32(4, px->width);
    set32(8, px->height);
    dib[12] = 1;
    dib[14] = 24;
    set32(20, static_cast<std::uint32_t>(bytes - 40));
    for (std::uint32_t row = 0; row < px->height; ++row) {
      std::uint8_t* dst = dib.data() + 40 + std::size_t{px->height - 1 - row} * stride;
      const std::uint8_t* src = px->rgb.data() + std::size_t{row} * px->width * 3;
      for (std::uint32_t col = 0; col < px->width; ++col) {
        dst[col * 3] = src[col * 3 + 2];
        dst[col * 3 + 1] = src[col * 3 + 1];
        dst[col * 3 + 2] = src[col * 3];
      }
    }
    for (std::size_t k = 0; k < dib.size(); k += 2) {
      words_.push_back(static_cast<std::uint16_t>(dib[k] | (k + 1 < dib.size() ? dib[k + 1] << 8 : 0)));
    }
    end();
  }

  const SheetPlot& plot_;
  const render::Scene& scene_;
  std::vector<std::uint16_t> words_;
  std::vector<geom::Vec2> placed_;
  std::size_t record_start_ = 0;
  std::uint32_t max_record_ = 0;
  std::uint16_t units_per_inch_ = 1440;
  double page_h_pt_ = 0;
  std::int64_t pen_ = -1;
  std::int64_t brush_ = -1;
};

}  // namespace

Result<std::vector<std::uint8_t>, PlotError> write_wmf_sheet(const SheetPlot& plot) { return WmfWriter(plot).write(); }

}  // namespace vorn::plot
