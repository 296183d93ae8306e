// Writes a walked sheet as EPS: paths in points with short procedure names,
// triangle fills, outline-font text as Type 3 fonts (each glyph's procedure
// defined once per font, the text shown through it), images through the
// level 2 image operator with hex data.
#include "vorn/plot/eps.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>

#include "glyph_links_p.h"
#include "item_style_p.h"
#include "placement_p.h"
#include "raster_on_white_p.h"
#include "vorn/fonts/font_face.h"
#include "vorn/pdf/number_text.h"

namespace vorn::plot {
namespace {

using render::SceneItem;
using render::SceneItemKind;

// Builds one EPS file from one sheet. Painting appends the page body to out_ and collects the
// glyphs it shows in type3_fonts_; write() then puts a header with those fonts in front. An
// instance serves a single write(), since a second call would append the page to out_ again. It
// holds references to the plot and its scene, so both must outlive it.
class EpsPainter {
 public:
  explicit EpsPainter(const SheetPlot& plot) : plot_(plot), scene_(plot.scene) {}
  EpsPainter(const EpsPainter&) = delete;
  EpsPainter& operator=(const EpsPainter&) = delete;

  Result<std::vector<std::uint8_t>, PlotError> write() {
    const double w = plot_.paper_width * plot_.placement.factor;
    const double h = plot_.paper_height * plot_.placement.factor;
    // The negated comparisons also turn away NaN, which a test such as w <= 0 would let through.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) {
      return PlotError::message("the sheet's paper has no size");
    }
    // The page is painted first: the fonts it shows are defined in the prolog.
    for (std::size_t i = 0; i < scene_.items.size(); ++i) paint(i, w, h);

    // The integer box is rounded up to cover a fractional page: a width of 595.276 gives 596. The
    // dictionary gets 16 entries for the ten short names below, plus one for each font's F name.
    // Doubled braces are fmt's escape for a single PostScript brace.
    std::string head = fmt::format(
        "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Vorn\n%%BoundingBox: 0 0 {} {}\n%%HiResBoundingBox: 0 0 {:.3f} {:.3f}\n"
        "%%LanguageLevel: 2\n%%Pages: 1\n%%EndComments\n%%BeginProlog\n"
        "/VornDict {} dict def VornDict begin\n"
        "/m /moveto load def /l /lineto load def /s /stroke load def /f /fill load def /h /closepath load def\n"
        "/c /setrgbcolor load def /w /setlinewidth load def\n"
        "/t {{moveto lineto lineto closepath}} bind def /T {{moveto show}} bind def\n"
        "/SF {{makefont setfont}} bind def\n",
        static_cast<long>(std::ceil(w)), static_cast<long>(std::ceil(h)), w, h, 16 + type3_fonts_.size());
    for (std::size_t k = 0; k < type3_fonts_.size(); ++k) write_eps_type3_font(head, k);
    // The body needs VornDict on the dictionary stack for its short names and F names. The save
    // and begin here are undone by the restore and end in kTail.
    head += "end\n%%EndProlog\n%%Page: 1 1\nVornDict begin\nsave\n1 setlinecap 1 setlinejoin\n";
    std::vector<std::uint8_t> bytes;
    bytes.reserve(head.size() + out_.size() + 32);
    bytes.insert(bytes.end(), head.begin(), head.end());
    bytes.insert(bytes.end(), out_.begin(), out_.end());
    static constexpr std::string_view kTail = "restore\nend\nshowpage\n%%EOF\n";
    bytes.insert(bytes.end(), kTail.begin(), kTail.end());
    return bytes;
  }

 private:
  void num(double v) {
    pdf::append_number_text(out_, v, 3);
    out_ += ' ';
  }

  void color(const std::array<std::uint8_t, 3>& rgb) {
    // The three bytes form one number from 0 to 16777215, so the starting value -1 matches no
    // colour and the first call writes one. Pure blue packs to 255 << 16 = 16711680.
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

  // Puts the page coordinates of pts in placed_, the one buffer all callers share, so its contents
  // last only until the next call. On false the callers drop the path before any of it is written.
  bool place(std::span<const geom::Vec2> pts) {
    return place_path(pts, plot_.placement, placed_);
  }

  void paint(std::size_t index, double page_w, double page_h) {
    const SceneItem& item = scene_.items[index];
    const std::span<const std::uint32_t> glyphs = links_.of_item(index);
    // Such an item is shown as text in its own colour, and its triangles are not requested, since
    // fills_ is consulted only below.
    if (!glyphs.empty() && item.kind == SceneItemKind::Triangles) {
      for (std::uint32_t g : glyphs) show_glyph(scene_.glyphs[g], item_plot_rgb(item));
      return;
    }
    const auto pts = fills_.points(index);
    switch (item.kind) {
      case SceneItemKind::Polyline:
        if (pts.size() < 2 || !place(pts)) return;
        color(item_plot_rgb(item));
        // Millimetres become points: 0.25 mm gives 0.25 * 72 / 25.4, about 0.709. A zero, negative
        // or non-finite weight becomes 0, the thinnest line the device can draw.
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
        // Left-over points are ignored: with 7 points the loop runs for k = 0 and 3. The single f
        // after it fills all the triangles as one path.
        for (std::size_t k = 0; k + 2 < placed_.size(); k += 3) {
          // The vertices are pushed last to first because t takes its operands from the top of the
          // stack: moveto gets vertex 0, then the two linetos get vertices 1 and 2.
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
        // rectfill takes a corner and a size, so a point at (10, 20) gives 9.75 19.75 0.5 0.5.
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
        // pts[1] is a direction, not a position. Placing pts[0] + pts[1] and subtracting base
        // cancels the placement's offsets and keeps its scaling.
        geom::Vec2 dir = place_point(pts[0] + pts[1], plot_.placement) - base;
        const double len = std::hypot(dir.x, dir.y);
        if (!(len > 0) || !base.is_finite()) return;
        dir = dir / len;
        // Long enough to leave the page from wherever base lies, as no page point is farther from
        // base than a corner's distance plus the diagonal. On a 300 by 400 page with base at the
        // origin it is 500 + 0 + 500 = 1000.
        const double reach = std::hypot(page_w, page_h) + std::hypot(base.x, base.y) + std::hypot(base.x - page_w, base.y - page_h);
        // Bit 0 of the flags marks a ray, which starts at base; otherwise the line runs both ways.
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
    // Rows advance along v, but the unit square's y axis points up, so its corner (0, 0) goes to
    // the far end of v and (0, 1) lands on o - v, the placed origin.
    const geom::Vec2 o = place_point(image.origin, plot_.placement) + v;
    const geom::Vec2 corners[3] = {o, o + u, o - v};
    if (!page_points_ok(corners)) return;
    // All early returns come before this, so each gsave is matched by the grestore below.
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
    // eoclip leaves the rings as the current path, so newpath drops them. The even-odd rule lets a
    // ring inside another cut a hole.
    if (clipped) out_ += "eoclip newpath\n";
    out_ += '[';
    for (double m : {u.x, u.y, -v.x, -v.y, o.x, o.y}) num(m);
    out_ += "] concat\n/DeviceRGB setcolorspace\n";
    // ImageMatrix puts row 0 at the top: for an image 100 rows high, y = 1 gives -100 + 100 = 0
    // and y = 0 gives 100. The operator reads its data from the file right behind itself, so the
    // hex must follow at once.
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
    // The next item writes its colour and width again. The font record can stay, because nothing
    // between gsave and grestore sets a font.
    color_ = -1;
    width_ = -1;
  }

  // ---- text as Type 3 fonts ----------------------------------------------

  // A Type 3 font holds at most 256 glyphs of one face (one byte per code).
  struct Type3Font {
    render::SharedFontData face;
    std::uint32_t face_index = 0;
    std::vector<std::uint16_t> glyphs;  // by code
  };
  struct FaceKey {
    const void* data;
    std::uint32_t index;
    // std::less gives pointers a total order, which plain < does not promise for unrelated
    // objects.
    friend bool operator<(const FaceKey& a, const FaceKey& b) {
      return a.data != b.data ? std::less<const void*>{}(a.data, b.data) : a.index < b.index;
    }
  };
  struct FaceFonts {
    std::unordered_map<std::uint16_t, std::pair<std::uint32_t, std::uint8_t>> codes;  // glyph id -> font, code
    // An index rather than a pointer, because type3_fonts_ moves its elements as it grows.
    std::uint32_t open_font = 0;  // the face's font still taking glyphs
    bool has_open = false;
  };

  // The Type 3 font and code of a glyph, given a code on first use.
  std::pair<std::uint32_t, std::uint8_t> glyph_code(const render::SceneGlyph& glyph) {
    FaceFonts& face = faces_[FaceKey{glyph.face.get(), glyph.face_index}];
    // A glyph seen before keeps its code, even if its font has filled up since.
    if (auto it = face.codes.find(glyph.code); it != face.codes.end()) return it->second;
    // The 257th distinct glyph of a face opens a new font and gets code 0 in it.
    if (!face.has_open || type3_fonts_[face.open_font].glyphs.size() == 256) {
      face.open_font = static_cast<std::uint32_t>(type3_fonts_.size());
      face.has_open = true;
      type3_fonts_.push_back(Type3Font{glyph.face, glyph.face_index, {}});
    }
    Type3Font& font = type3_fonts_[face.open_font];
    // Read before the push, so the code equals the glyph's index in the list, 0 to 255.
    const auto code = static_cast<std::uint8_t>(font.glyphs.size());
    font.glyphs.push_back(glyph.code);
    face.codes.emplace(glyph.code, std::make_pair(face.open_font, code));
    return {face.open_font, code};
  }

  // One glyph shown through its face's Type 3 font, scaled and turned by the
  // glyph's axes on the page.
  void show_glyph(const render::SceneGlyph& glyph, const std::array<std::uint8_t, 3>& rgb) {
    const double s = plot_.placement.scale * plot_.placement.factor;
    const geom::Vec2 o = place_point(glyph.origin, plot_.placement);
    const geom::Vec2 x = glyph.x_axis * s, y = glyph.y_axis * s;
    const geom::Vec2 check[3] = {o, x, y};
    const double det = x.x * y.y - x.y * y.x;
    // A matrix with determinant 0 flattens the glyph and has no inverse. Axes (10, 0) and (0, 12)
    // give 120 and pass; (10, 0) and (5, 0) give 0 and are dropped. Returning before glyph_code
    // keeps undrawn glyphs out of the fonts.
    if (!page_points_ok(check) || !(std::fabs(det) > 0) || !std::isfinite(det)) return;
    const auto [font, code] = glyph_code(glyph);
    color(rgb);
    const std::array<double, 4> matrix{x.x, x.y, y.x, y.y};
    // The position goes to T and not into the matrix, so a run of letters of one size and font
    // sets the font once.
    if (font != shown_font_ || matrix != shown_matrix_) {
      shown_font_ = font;
      shown_matrix_ = matrix;
      out_ += fmt::format("F{} [", font);
      for (double v : matrix) {
        pdf::append_number_text(out_, v, 5);
        out_ += ' ';
      }
      out_ += "0 0] SF\n";
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '<';
    out_ += kHex[code >> 4];
    out_ += kHex[code & 15];
    out_ += "> ";
    num(o.x);
    num(o.y);
    out_ += "T\n";
  }

  // The definition of Type 3 font `k`: its encoding, one procedure per glyph
  // (the outline in em units, filled with the non-zero rule) and the glyph
  // builders; defined as F{k} in the prolog's dictionary.
  void write_eps_type3_font(std::string& out, std::size_t k) const {
    const Type3Font& font = type3_fonts_[k];
    // The procedures are built first because that also widens box, which FontBBox needs ahead of
    // them in the output.
    std::string procs;
    render::SceneBounds box;
    for (std::uint16_t gid : font.glyphs) append_glyph_procedure(procs, font, gid, box);
    out += fmt::format("/F{} /VornF{} 10 dict begin\n/FontType 3 def /FontMatrix [1 0 0 1 0 0] def\n/FontBBox [", k, k);
    if (box.valid()) {
      for (double v : {box.min_x, box.min_y, box.max_x, box.max_y}) {
        pdf::append_number_text(out, v, 5);
        out += ' ';
      }
    } else {
      out += "0 0 0 0 ";
    }
    out += "] def\n/Encoding 256 array def 0 1 255 {Encoding exch /.notdef put} for\n";
    // The index is the code that show_glyph wrote into the page, so the list must keep its order
    // after painting.
    for (std::size_t code = 0; code < font.glyphs.size(); ++code) {
      out += fmt::format("Encoding {} /g{} put\n", code, font.glyphs[code]);
    }
    out += fmt::format("/CharProcs {} dict def CharProcs begin\n/.notdef {{0 0 setcharwidth}} def\n",
                       font.glyphs.size() + 1);
    out += procs;
    // BuildChar turns a code into a name through Encoding and passes it to BuildGlyph, which runs
    // the procedure of that name, or .notdef if there is none. This literal does not go through
    // fmt, so its braces are single.
    out +=
        "end\n/BuildGlyph {exch /CharProcs get exch 2 copy known not {pop /.notdef} if get exec} bind def\n"
        "/BuildChar {1 index /Encoding get exch get 1 index /BuildGlyph get exec} bind def\n"
        "currentdict end definefont def\n";
  }

  // "/g{id} {advance 0 box setcachedevice path f} bind def" with the glyph's
  // outline at one unit per em; a glyph without a usable outline shows nothing.
  static void append_glyph_procedure(std::string& out, const Type3Font& font, std::uint16_t gid,
                                     render::SceneBounds& font_box) {
    const fonts::OutlineGlyphRef glyph = fonts::FontFace::glyph_outline(
        fonts::FontFace{font.face, font.face_index}, fonts::GlyphKey::glyph(gid));
    std::vector<std::vector<geom::Vec2>> contours;
    if (glyph && glyph->contours) contours = glyph_strokes_to_em(*glyph->contours);
    render::SceneBounds box;
    std::size_t points = 0;
    bool usable = true;
    for (const auto& contour : contours) {
      points += contour.size();
      for (const geom::Vec2 p : contour) {
        if (!p.is_finite() || std::fabs(p.x) > kMaxGlyphEm || std::fabs(p.y) > kMaxGlyphEm) usable = false;
        box.add(p);
      }
    }
    // A procedure holds at most 65535 objects: three per point.
    if (points > kMaxGlyphPoints) usable = false;
    // Advances count 1000 to the em, so 500 becomes 0.5.
    const double advance = glyph && std::isfinite(glyph->advance) ? glyph->advance / 1000.0 : 0.0;
    out += fmt::format("/g{} {{", gid);
    pdf::append_number_text(out, usable ? advance : 0.0, 5);
    out += " 0 ";
    // An empty outline, such as a space, keeps its advance, while an unusable one has just been
    // given 0.
    if (!usable || !box.valid()) {
      out += "setcharwidth} def\n";
      return;
    }
    // Only outlines that will be drawn get here, so a non-finite or oversized box never spreads to
    // the font's.
    font_box.unite(box);
    for (double v : {box.min_x, box.min_y, box.max_x, box.max_y}) {
      pdf::append_number_text(out, v, 5);
      out += ' ';
    }
    // After setcachedevice a procedure may not set a colour; the glyph takes the one current when
    // it is shown, which is why show_glyph calls color first.
    out += "setcachedevice\n";
    for (const auto& contour : contours) {
      if (contour.size() < 3) continue;
      for (std::size_t i = 0; i < contour.size(); ++i) {
        pdf::append_number_text(out, contour[i].x, 5);
        out += ' ';
        pdf::append_number_text(out, contour[i].y, 5);
        out += i == 0 ? " m " : " l ";
      }
      out += "h\n";
    }
    out += "f} bind def\n";
  }

  static constexpr double kMaxGlyphEm = 1000.0;  // 1,000,000 font units
  // 16384 points take 49152 objects. With at least 3 points to a contour, the closing h adds at
  // most 5461 more, so the total stays under 65535.
  static constexpr std::size_t kMaxGlyphPoints = 16384;

  const SheetPlot& plot_;
  const render::Scene& scene_;
  // This and fills_ are initialised from scene_, so they must stay declared after it.
  GlyphLinks links_{scene_};
  render::ItemFillSource fills_{scene_};
  std::string out_;
  std::vector<geom::Vec2> placed_;
  int color_ = -1;
  double width_ = -1;
  std::vector<Type3Font> type3_fonts_;
  std::map<FaceKey, FaceFonts> faces_;
  std::uint32_t shown_font_ = 0xFFFFFFFFu;
  std::array<double, 4> shown_matrix_{};
};

}  // namespace

Result<std::vector<std::uint8_t>, PlotError> write_eps(const SheetPlot& plot) { return EpsPainter(plot).write(); }

}  // namespace vorn::plot
