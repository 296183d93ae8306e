// Writes a walked sheet as EPS: paths in points with short procedure names,
// triangle fills, images through the level 2 image operator with hex data.
#include "vorn/plot/eps.h"

#include <fmt/format.h>

#include <cmath>

#include "item_style_p.h"
#include "placement_p.h"
#include "raster_on_white_p.h"
#include "vorn/pdf/number_text.h"

namespace vorn::plot {
namespace {

using render::SceneItem;
using render::SceneItemKind;

class EpsPainter {
 public:
  explicit EpsPainter(const SheetPlot& plot) : plot_(plot), scene_(plot.scene) {}

  Result<std::vector<std::uint8_t>, PlotError> write() {
    const double w = plot_.paper_width * plot_.placement.factor;
    const double h = plot_.paper_height * plot_.placement.factor;
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) {
      return PlotError::message("the sheet's paper has no size");
    }
    out_ = fmt::format(
        "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Vorn\n%%BoundingBox: 0 0 {} {}\n%%HiResBoundingBox: 0 0 {:.3f} {:.3f}\n"
        "%%LanguageLevel: 2\n%%Pages: 1\n%%EndComments\n%%BeginProlog\n"
        "/VornDict 16 dict def VornDict begin\n"
        "/m /moveto load def /l /lineto load def /s /stroke load def /f /fill load def /h /closepath load def\n"
        "/c /setrgbcolor load def /w /setlinewidth load def\n"
        "/t {{moveto lineto lineto closepath}} bind def\nend\n%%EndProlog\n%%Page: 1 1\n"
        "VornDict begin\nsave\n1 setlinecap 1 setlinejoin\n",
        static_cast<long>(std::ceil(w)), static_cast<long>(std::ceil(h)), w, h);
    for (const SceneItem& item : scene_.items) paint(item, w, h);
    out_ += "restore\nend\nshowpage\n%%EOF\n";
    return std::vector<std::uint8_t>(out_.begin(), out_.end());
  }

 private:
  void num(double v) {
    pdf::append_number_text(out_, v, 3);
    out_ += ' ';
  }

  void color(const std::array<std::uint8_t, 3>& rgb) {
    const int packed = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
    if (packed == color_) return;
    color_ = packed;
    for (auto c : rgb) {
      pdf::append_number_text(out_, c / 255.0, 4);
      out_ += ' ';
    }
    out_ += "c\n";
  }

  void width(double v) {
    if (v == width_) return;
    width_ = v;
    num(v);
    out_ += "w\n";
  }

  bool place(std::span<const geom::Vec2> pts) {
    return place_path(pts, plot_.placement, placed_);
  }

  void paint(const SceneItem& item, double page_w, double page_h) {
    const auto pts = scene_.item_points(item);
    switch (item.kind) {
      case SceneItemKind::Polyline:
        if (pts.size() < 2 || !place(pts)) return;
        color(item_plot_rgb(item));
        width(item.lineweight > 0 && std::isfinite(item.lineweight) ? item.lineweight * kPointsPerMm : 0.0);
        num(placed_[0].x);
        num(placed_[0].y);
        out_ += "m\n";
        for (std::size_t k = 1; k < placed_.size(); ++k) {
          num(placed_[k].x);
          num(placed_[k].y);
          out_ += "l\n";
        }
        out_ += "s\n";
        return;
      case SceneItemKind::Triangles:
      case SceneItemKind::Mask:
        if (pts.size() < 3 || !place(pts)) return;
        color(item.kind == SceneItemKind::Mask ? std::array<std::uint8_t, 3>{255, 255, 255} : item_plot_rgb(item));
        for (std::size_t k = 0; k + 2 < placed_.size(); k += 3) {
          for (int v = 2; v >= 0; --v) {
            num(placed_[k + v].x);
            num(placed_[k + v].y);
          }
          out_ += "t\n";
        }
        out_ += "f\n";
        return;
      case SceneItemKind::Point: {
        if (pts.empty() || !place(pts.first(1))) return;
        color(item_plot_rgb(item));
        const double r = 0.25;
        num(placed_[0].x - r);
        num(placed_[0].y - r);
        num(2 * r);
        num(2 * r);
        out_ += "rectfill\n";
        return;
      }
      case SceneItemKind::ConstructionLine: {
        if (pts.size() < 2) return;
        const geom::Vec2 base = place_point(pts[0], plot_.placement);
        geom::Vec2 dir = place_point(pts[0] + pts[1], plot_.placement) - base;
        const double len = std::hypot(dir.x, dir.y);
        if (!(len > 0) || !base.is_finite()) return;
        dir = dir / len;
        const double reach = std::hypot(page_w, page_h) + std::hypot(base.x, base.y) + std::hypot(base.x - page_w, base.y - page_h);
        const geom::Vec2 seg[2] = {(item.construction_flags & 1) ? base : base - dir * reach, base + dir * reach};
        if (!page_points_ok(seg)) return;
        color(item_plot_rgb(item));
        width(0.0);
        num(seg[0].x);
        num(seg[0].y);
        out_ += "m ";
        num(seg[1].x);
        num(seg[1].y);
        out_ += "l s\n";
        return;
      }
      case SceneItemKind::Image: paint_image(item); return;
    }
  }

  void paint_image(const SceneItem& item) {
    if (item.image >= scene_.images.size()) return;
    const render::SceneImage& image = scene_.images[item.image];
    auto px = image_on_white(image);
    if (!px) return;
    const double sc = plot_.placement.scale * plot_.placement.factor;
    const geom::Vec2 u = image.u_step * (sc * px->width);
    const geom::Vec2 v = image.v_step * (sc * px->height);
    const geom::Vec2 o = place_point(image.origin, plot_.placement) + v;
    const geom::Vec2 corners[3] = {o, o + u, o - v};
    if (!page_points_ok(corners)) return;
    out_ += "gsave\n";
    bool clipped = false;
    for (const auto& ring : image.clip_rings) {
      if (ring.size() < 3 || !place(ring)) continue;
      num(placed_[0].x);
      num(placed_[0].y);
      out_ += "m\n";
      for (std::size_t k = 1; k < placed_.size(); ++k) {
        num(placed_[k].x);
        num(placed_[k].y);
        out_ += "l\n";
      }
      out_ += "h\n";
      clipped = true;
    }
    if (clipped) out_ += "eoclip newpath\n";
    out_ += '[';
    for (double m : {u.x, u.y, -v.x, -v.y, o.x, o.y}) num(m);
    out_ += "] concat\n/DeviceRGB setcolorspace\n";
    out_ += fmt::format(
        "<< /ImageType 1 /Width {} /Height {} /BitsPerComponent 8 /Decode [0 1 0 1 0 1] /ImageMatrix [{} 0 0 -{} 0 {}] "
        "/DataSource currentfile /ASCIIHexDecode filter >> image\n",
        px->width, px->height, px->width, px->height, px->height);
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t column = 0;
    for (std::uint8_t b : px->rgb) {
      out_ += kHex[b >> 4];
      out_ += kHex[b & 15];
      if (++column == 39) {
        out_ += '\n';
        column = 0;
      }
    }
    out_ += ">\ngrestore\n";
    color_ = -1;
    width_ = -1;
  }

  const SheetPlot& plot_;
  const render::Scene& scene_;
  std::string out_;
  std::vector<geom::Vec2> placed_;
  int color_ = -1;
  double width_ = -1;
};

}  // namespace

Result<std::vector<std::uint8_t>, PlotError> write_eps(const SheetPlot& plot) { return EpsPainter(plot).write(); }

}  // namespace vorn::plot
