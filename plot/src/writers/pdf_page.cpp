// Paints a walked sheet onto a PDF page: polylines as stroked paths, triangles
// as filled paths, outline-font glyphs as embedded text (or their fill, placed
// glyph by glyph, when fonts are not embedded), images with their clip rings,
// and links.
#include "vorn/plot/pdf_page.h"

#include <cmath>

#include "glyph_links_p.h"
#include "item_style_p.h"
#include "placement_p.h"
#include "vorn/base/utf8.h"
#include "vorn/pdf/content.h"
#include "vorn/plot/plot_helpers.h"
#include "vorn/plot/plot_text.h"

namespace vorn::plot {
namespace {

using render::Scene;
using render::SceneItem;
using render::SceneItemKind;

// Graphics state already set in the content stream, so unchanged values are
// not written again.
struct PenState {
  // -1 is neither a packed colour nor a width that the painter passes, so the first use of each is
  // written.
  int stroke = -1, fill = -1;
  std::uint8_t opacity = 100;
  double width = -1;
  void reset() { *this = PenState{}; }
};

// Red is the low byte: (255, 128, 0) gives 255 + 128 * 256 = 33023.
int packed(const std::array<std::uint8_t, 3>& c) { return c[0] | (c[1] << 8) | (c[2] << 16); }

// Paints one sheet into out_ and adds it to the document as a page at the end of paint(). pen_ and
// open_group_ record what out_ already contains, and the setters and switch_layer write only
// changes against them. Colours, widths and layers should therefore go through those methods, or
// the record and the stream drift apart.
class PagePainter {
 public:
  PagePainter(pdf::PdfDocument& doc, const SheetPlot& plot, const LayerGroupMap& groups, PdfPaintContext& ctx)
      : doc_(doc), plot_(plot), scene_(plot.scene), groups_(groups), ctx_(ctx) {}

  Result<void, PlotError> paint() {
    for (std::size_t i = 0; i < scene_.items.size(); ++i) {
      // Items past the end of item_layers count as having no layer.
      switch_layer(i < scene_.item_layers.size() ? scene_.item_layers[i] : render::kNoLayer);
      VORN_TRY(paint_item(i));
    }
    // Closes a section left open by the last item, so the stream is balanced when the page is
    // added.
    switch_layer(render::kNoLayer);

    std::vector<pdf::LinkAnnotation> links;
    // A URI is 7-bit text: the address goes out in its cleaned form, every
    // byte outside "!".."~" escaped; one the check refuses is left out.
    for (const PageLink& l : plot_.links) {
      if (std::optional<std::string> uri = clean_link_address(l.address))
        links.push_back({l.x0, l.y0, l.x1, l.y1, std::move(*uri)});
    }
    const double w = plot_.paper_width * plot_.placement.factor;
    const double h = plot_.paper_height * plot_.placement.factor;
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) {
      return PlotError::message("the sheet's paper has no size");
    }
    auto added = doc_.add_page(w, h, out_, links);
    if (!added.ok()) return PlotError::message(added.error().message);
    return {};
  }

 private:
  void switch_layer(std::uint32_t layer) {
    std::optional<pdf::LayerId> group;
    if (auto it = groups_.find(layer); it != groups_.end()) group = it->second;
    // Neighbouring items of one group share a section. On a change the old section ends before the
    // new one begins, so sections never nest, and a layer missing from groups_ is painted outside
    // any section.
    if (group == open_group_) return;
    if (open_group_) out_.end_layer();
    if (group) out_.begin_layer(*group);
    open_group_ = group;
  }

  void set_opacity(std::uint8_t opacity) {
    if (opacity != pen_.opacity) {
      out_.opacity(opacity);
      pen_.opacity = opacity;
    }
  }

  void set_stroke(const std::array<std::uint8_t, 3>& rgb) {
    if (packed(rgb) != pen_.stroke) {
      out_.stroke_rgb(rgb[0], rgb[1], rgb[2]);
      pen_.stroke = packed(rgb);
    }
  }

  void set_fill(const std::array<std::uint8_t, 3>& rgb) {
    if (packed(rgb) != pen_.fill) {
      out_.fill_rgb(rgb[0], rgb[1], rgb[2]);
      pen_.fill = packed(rgb);
    }
  }

  void set_width(double w) {
    if (w != pen_.width) {
      out_.line_width(w);
      pen_.width = w;
    }
  }

  // Fills placed_, which is reused for every path: read it before the next call.
  bool place(std::span<const geom::Vec2> pts) {
    return place_path(pts, plot_.placement, placed_);
  }

  Result<void, PlotError> paint_item(std::size_t index) {
    const SceneItem& item = scene_.items[index];
    std::span<const geom::Vec2> pts = scene_.item_points(item);
    switch (item.kind) {
      case SceneItemKind::Polyline: {
        if (pts.size() < 2 || !place(pts)) return {};
        set_opacity(item_opacity(item));
        set_stroke(item_plot_rgb(item));
        // A weight of 0.5 mm gives about 1.417 points; a weight that is not a positive finite
        // number gives 0, the thinnest line the device can draw.
        set_width(item.lineweight > 0 && std::isfinite(item.lineweight) ? item.lineweight * kPointsPerMm : 0.0);
        // PDF allows no colour or width operators between the start of a path and the operator
        // that paints it, so the setters must run before this.
        out_.move_to(placed_[0].x, placed_[0].y);
        for (std::size_t k = 1; k < placed_.size(); ++k) out_.line_to(placed_[k].x, placed_[k].y);
        out_.stroke();
        return {};
      }
      case SceneItemKind::Triangles:
      case SceneItemKind::Mask: {
        // With fonts embedded, glyphs replace the triangles that fill them.
        const std::span<const std::uint32_t> glyphs = links_.of_item(index);
        // A mask, or an item without linked glyphs, is filled below even when fonts are embedded.
        if (ctx_.embed_fonts && !glyphs.empty() && item.kind == SceneItemKind::Triangles) {
          set_opacity(item_opacity(item));
          for (std::uint32_t g : glyphs) paint_glyph(scene_.glyphs[g], item_plot_rgb(item));
          return {};
        }
        // Triangles come from fills_ and not from the points read at the top, and are requested
        // only once it is clear that no glyphs replace them.
        pts = fills_.points(index);
        if (pts.size() < 3 || !place(pts)) return {};
        // A mask is opaque white whatever its transparency, so that it hides the items painted
        // before it.
        set_opacity(item.kind == SceneItemKind::Mask ? 100 : item_opacity(item));
        set_fill(item.kind == SceneItemKind::Mask ? std::array<std::uint8_t, 3>{255, 255, 255} : item_plot_rgb(item));
        // Each three points form one closed subpath and a remainder is ignored: 10 points give
        // three triangles. They are filled together in one operation.
        for (std::size_t k = 0; k + 2 < placed_.size(); k += 3) {
          out_.move_to(placed_[k].x, placed_[k].y);
          out_.line_to(placed_[k + 1].x, placed_[k + 1].y);
          out_.line_to(placed_[k + 2].x, placed_[k + 2].y);
          out_.close_path();
        }
        out_.fill_nonzero();
        return {};
      }
      case SceneItemKind::Point: {
        if (pts.empty() || !place(pts.first(1))) return {};
        set_opacity(item_opacity(item));
        set_fill(item_plot_rgb(item));
        const double r = 0.25;  // a dot of half a point
        out_.rectangle(placed_[0].x - r, placed_[0].y - r, 2 * r, 2 * r);
        out_.fill_nonzero();
        return {};
      }
      case SceneItemKind::ConstructionLine: return paint_construction_line(item, pts);
      case SceneItemKind::Image: return paint_image(item);
    }
    return {};
  }

  // An infinite line or ray, cut to a length that crosses the whole page.
  Result<void, PlotError> paint_construction_line(const SceneItem& item, std::span<const geom::Vec2> pts) {
    if (pts.size() < 2) return {};
    const geom::Vec2 base = place_point(pts[0], plot_.placement);
    // The second point is a direction, so it is added to the first before placing; the subtraction
    // below then leaves only the scaled direction.
    const geom::Vec2 ahead = place_point(pts[0] + pts[1], plot_.placement);
    geom::Vec2 dir = ahead - base;
    const double len = std::hypot(dir.x, dir.y);
    // Also true for a NaN length, so the division below never sees zero or NaN.
    if (!(len > 0) || !base.is_finite()) return {};
    dir = dir / len;
    const double w = plot_.paper_width * plot_.placement.factor, h = plot_.paper_height * plot_.placement.factor;
    // Covers the page from a base inside or outside it. For a 600 by 800 page and base (0, 800) it
    // is 1000 + 800 + 600 = 2400.
    const double reach = std::hypot(w, h) + std::hypot(base.x, base.y) + std::hypot(base.x - w, base.y - h);
    const geom::Vec2 a = (item.construction_flags & 1) ? base : base - dir * reach;
    const geom::Vec2 b = base + dir * reach;
    const geom::Vec2 seg[2] = {a, b};
    if (!page_points_ok(seg)) return {};
    set_opacity(item_opacity(item));
    set_stroke(item_plot_rgb(item));
    set_width(0.0);
    out_.move_to(a.x, a.y);
    out_.line_to(b.x, b.y);
    out_.stroke();
    return {};
  }

  Result<void, PlotError> paint_image(const SceneItem& item) {
    if (item.image >= scene_.images.size()) return {};
    const render::SceneImage& image = scene_.images[item.image];
    auto planes = scene_image_planes(image);
    if (!planes) return {};
    PdfRasterInput input;
    input.width = planes->width;
    input.height = planes->height;
    // Only the pixel buffers are moved out of planes; its width and height are still read below.
    input.rgb = std::move(planes->rgb);
    if (!planes->alpha.empty()) input.alpha = std::move(planes->alpha);
    PdfRasterResult raster = pdf_image_from_raster(std::move(input));
    if (!raster.image) return {};
    const PdfRasterImage& r = *raster.image;
    const std::span<const std::uint8_t> alpha =
        r.alpha_zlib ? std::span<const std::uint8_t>(*r.alpha_zlib) : std::span<const std::uint8_t>();
    auto id = doc_.add_deflated_image(pdf::DeflatedImage{r.width, r.height, r.rgb_zlib, alpha, r.flag, r.hash});
    if (!id.ok()) return PlotError::message(id.error().message);
    const double s = plot_.placement.scale * plot_.placement.factor;
    // The steps are per pixel: a u_step of (0.1, 0) with s = 2 and 300 pixels gives u = (60, 0).
    // The size comes from planes and not from r because the steps belong to the scene image's
    // pixels.
    const geom::Vec2 u = image.u_step * (s * planes->width);
    const geom::Vec2 v = image.v_step * (s * planes->height);
    const geom::Vec2 o = place_point(image.origin, plot_.placement) + v;
    const geom::Vec2 corners[3] = {o, o + u, o - v};
    if (!page_points_ok(corners)) return {};
    // Confines the clip and the matrix to this image; without the pair they would apply to all
    // later items. No return lies between save and restore.
    out_.save();
    bool clipped = false;
    for (const auto& ring : image.clip_rings) {
      if (ring.size() < 3 || !place(ring)) continue;
      out_.move_to(placed_[0].x, placed_[0].y);
      for (std::size_t k = 1; k < placed_.size(); ++k) out_.line_to(placed_[k].x, placed_[k].y);
      out_.close_path();
      clipped = true;
    }
    if (clipped) out_.clip_even_odd();
    // An image fills the unit square with its first row at y = 1. This matrix sends (0, 1) to o -
    // v, the placed origin, and (0, 0) to o, one image height further along v.
    out_.transform(u.x, u.y, -v.x, -v.y, o.x, o.y);
    out_.draw_image(*id);
    out_.restore();
    pen_.reset();
    return {};
  }

  void paint_glyph(const render::SceneGlyph& glyph, const std::array<std::uint8_t, 3>& rgb) {
    // The key is the address of the font data plus the face index. As the map lives in the
    // context, a face used by many glyphs, or by several pages sharing that context, is added to
    // the document once.
    const auto key = std::make_pair(static_cast<const void*>(glyph.face.get()), glyph.face_index);
    auto it = ctx_.fonts.find(key);
    if (it == ctx_.fonts.end()) {
      const pdf::FontId id = doc_.add_font(glyph.face, *glyph.face, glyph.face_index);
      it = ctx_.fonts.emplace(key, id).first;
    }
    const double s = plot_.placement.scale * plot_.placement.factor;
    const geom::Vec2 o = place_point(glyph.origin, plot_.placement);
    // The axes are directions, so they take the scale but not the placement's offsets.
    const geom::Vec2 x = glyph.x_axis * s, y = glyph.y_axis * s;
    const geom::Vec2 check[3] = {o, x, y};
    if (!page_points_ok(check)) return;
    set_fill(rgb);
    // The laid-out character, when known, is the glyph's text for extraction.
    std::string text;
    const char32_t c = glyph.style_flags;
    // Zero, surrogates and values above 0x10FFFF have no character to write as UTF-8. The text
    // then stays empty, but the glyph is still drawn.
    if (c != 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) utf8_append(text, c);
    out_.show_glyph(it->second, glyph.code, text, x.x, x.y, y.x, y.y, o.x, o.y);
  }

  pdf::PdfDocument& doc_;
  const SheetPlot& plot_;
  const Scene& scene_;
  const LayerGroupMap& groups_;
  PdfPaintContext& ctx_;
  pdf::ContentStream out_;
  PenState pen_;
  std::optional<pdf::LayerId> open_group_;
  // Initialised from scene_, as is fills_, so both must stay declared after it.
  GlyphLinks links_{scene_};
  render::ItemFillSource fills_{scene_};
  std::vector<geom::Vec2> placed_;
};

}  // namespace

// Fills the map that switch_layer looks layers up in, so it has to run before the pages are
// painted. Unknown and repeated layers are passed over, and once kMaxLayerGroups is reached the
// remaining layers get no group and their items are painted ungrouped.
void write_pdf_layer_groups(LayerGroupMap& groups, pdf::PdfDocument& document, const doc::Drawing& drawing,
                            std::span<const std::uint32_t> layers) {
  for (std::uint32_t layer : layers) {
    if (groups.size() >= kMaxLayerGroups) return;
    if (layer >= drawing.layers.size() || groups.contains(layer)) continue;
    const doc::Layer& l = drawing.layers[layer];
    groups.emplace(layer, document.add_layer(take_chars(l.name, 1000), l.on));
  }
}

// groups and context hold ids issued by document, so they must not be used with another one.
// Passing the same context for each page lets the pages share fonts.
Result<void, PlotError> paint_pdf_page(pdf::PdfDocument& document, const SheetPlot& plot, const LayerGroupMap& groups,
                                       PdfPaintContext& context) {
  return PagePainter(document, plot, groups, context).paint();
}

}  // namespace vorn::plot
