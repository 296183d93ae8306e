// Writes a walked sheet as a placeable WMF: pens and brushes per colour,
// polylines (split to fit 16-bit counts), triangle fills as poly-polygons,
// outline-font text as text records where a WMF font can show it (glyph
// outlines otherwise), images as stretched 24-bit DIBs on their axis-aligned box.
#include "vorn/plot/wmf.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <memory>
#include <string>
#include <unordered_map>

#include "glyph_links_p.h"
#include "item_style_p.h"
#include "placement_p.h"
#include "raster_on_white_p.h"
#include "vorn/fonts/font_face.h"

namespace vorn::plot {
namespace {

using render::SceneItem;
using render::SceneItemKind;

// Function numbers, written as the third word of each record.
enum : std::uint16_t {
  kEof = 0x0000,
  kSetBkMode = 0x0102,
  kSetMapMode = 0x0103,
  kSetPolyFillMode = 0x0106,
  kSelectObject = 0x012D,
  kSetTextAlign = 0x012E,
  kSetTextColor = 0x0209,
  kCreateFontIndirect = 0x02FB,
  kExtTextOut = 0x0A32,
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

// Limits per record that keep the 16-bit counts in range; longer items are split over several
// records.
constexpr std::size_t kMaxPolylinePoints = 16000;
constexpr std::size_t kMaxTrianglesPerRecord = 4000;
constexpr std::size_t kMaxRunCharacters = 2000;

enum : std::uint8_t { kAnsiCharset = 0, kRussianCharset = 204 };
// Character set a character needs: the Cyrillic letters, the euro and the
// numero sign have their bytes in the Cyrillic code page only, the Latin-1
// letters and signs in the Western one; ASCII and the shared punctuation fit both.
enum class CharsetNeed : std::uint8_t { Any, Western, Cyrillic };

// 'Ж' (1046) needs Cyrillic, 'é' (233) needs Western, and 'A' goes with either.
CharsetNeed charset_need(char32_t c) {
  if (c == 1025 || (c >= 1040 && c <= 1103) || c == 1105 || c == 8364 || c == 8470) return CharsetNeed::Cyrillic;
  if (c >= 160 && c <= 255) return CharsetNeed::Western;
  return CharsetNeed::Any;
}

// What a WMF font record needs of a face: its family name (printable ASCII,
// at most 31 bytes), weight and italic flag; `usable` is false when the name
// cannot be written.
struct WmfFace {
  bool usable = false;
  std::string name;
  std::uint16_t weight = 400;
  bool italic = false;
  // A character without a glyph is stored too, as an empty value, so it is looked up only once.
  std::unordered_map<char32_t, std::optional<std::uint16_t>> glyph_of;  // character map lookups
  // The reverse table, from glyph to character, filled by WmfWriter::character_of.
  std::optional<std::unordered_map<std::uint16_t, char32_t>> character_of;  // built when first needed
};

// Always returns an object. A face whose name cannot be written comes back with `usable` false, so
// the caller can cache the refusal as well.
std::unique_ptr<WmfFace> read_wmf_face(const render::SharedFontData& data, std::uint32_t index) {
  auto face = std::make_unique<WmfFace>();
  const std::optional<std::string> family = fonts::FontFace::family_name(fonts::FontFace{data, index});
  // 31 bytes leave room for the closing zero in the 32-byte name field of the font record.
  if (!family || family->empty() || family->size() > 31) return face;
  for (char c : *family) {
    if (c < 0x20 || c > 0x7E) return face;
  }
  face->name = *family;
  // The blob only refers to the font data without copying it, so it is released before this
  // function returns, while the caller still holds the data.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data->data()),
                                   static_cast<unsigned>(std::min<std::size_t>(data->size(), 0xFFFFFFFFu)),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hb = hb_face_create(blob, index);
  hb_blob_t* os2 = hb_face_reference_table(hb, HB_TAG('O', 'S', '/', '2'));
  unsigned len = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(hb_blob_get_data(os2, &len));
  // The weight is big-endian in bytes 4 and 5 and the last flag byte is 63, so 64 bytes are
  // needed. A missing or short table leaves weight 400 and upright.
  if (bytes && len >= 64) {
    const unsigned weight = (bytes[4] << 8) | bytes[5];
    if (weight >= 1 && weight <= 1000) face->weight = static_cast<std::uint16_t>(weight);
    face->italic = (bytes[63] & 1) != 0;  // fsSelection bit 0
  }
  hb_blob_destroy(os2);
  hb_face_destroy(hb);
  hb_blob_destroy(blob);
  face->usable = true;
  return face;
}

// Paints the scene's items as records into words_ and puts the two headers in front at the end,
// when the total size, the largest record and the object count are known. Text is held back in
// run_ so that neighbouring glyphs share one record; anything else drawn must flush that run
// first. The state is not reset, so one writer serves one call of write(), and the plot must
// outlive it.
class WmfWriter {
 public:
  explicit WmfWriter(const SheetPlot& plot) : plot_(plot), scene_(plot.scene) {}
  WmfWriter(const WmfWriter&) = delete;
  WmfWriter& operator=(const WmfWriter&) = delete;

  Result<std::vector<std::uint8_t>, PlotError> write() {
    const double w_pt = plot_.paper_width * plot_.placement.factor;
    const double h_pt = plot_.paper_height * plot_.placement.factor;
    // The negated comparisons also catch sizes that are not numbers.
    if (!(w_pt > 0) || !(h_pt > 0) || !std::isfinite(w_pt) || !std::isfinite(h_pt)) {
      return PlotError::message("the sheet's paper has no size");
    }
    // ly() measures from this height, so it has to be set before the first item is painted.
    page_h_pt_ = h_pt;
    // Logical units per inch: as fine as 16-bit coordinates allow for the paper.
    const double longest_in = std::max(w_pt, h_pt) / 72.0;
    // A4 is 11.69 in long and would allow 2737 units, so the cap of 1440 applies. A sheet 1189 mm
    // long (46.81 in) gets floor(32000 / 46.81) = 683, which puts its far edge near 31,970, inside
    // the 16-bit range.
    units_per_inch_ = static_cast<std::uint16_t>(std::clamp(std::floor(32000.0 / longest_in), 1.0, 1440.0));
    const auto width = to_logical(w_pt), height = to_logical(h_pt);

    record(kSetMapMode, {8});  // MM_ANISOTROPIC
    record(kSetWindowOrg, {0, 0});
    // WMF records take their parameters in the reverse order of the drawing calls, so height comes
    // before width and, further on, y before x.
    record(kSetWindowExt, {static_cast<std::uint16_t>(height), static_cast<std::uint16_t>(width)});
    record(kSetBkMode, {1});        // transparent
    record(kSetPolyFillMode, {2});  // winding
    for (std::size_t i = 0; i < scene_.items.size(); ++i) paint(i);
    // The last text run is still pending when the items end; without this it would be lost.
    flush_run();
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
      // The checksum is the exclusive-or of these ten words and is written right after them.
      checksum ^= v;
    }
    put16(checksum);
    // Metafile header: memory metafile, 9 words, version 3.0, size, objects, largest record, no parameters.
    const std::uint32_t total_words = 9 + static_cast<std::uint32_t>(words_.size());
    put16(1);
    put16(9);
    put16(0x0300);
    put32(total_words);
    // The table has slots for pen and brush, and a third once a font has been made.
    put16(font_ >= 0 ? 3 : 2);
    put32(max_record_);
    put16(0);
    out.reserve(out.size() + words_.size() * 2);
    for (std::uint16_t v : words_) put16(v);
    return out;
  }

 private:
  // Converts points to logical units: 36 pt at 1440 units per inch gives 720. Results outside the
  // 16-bit range stick to its limits and do not wrap round.
  std::int16_t to_logical(double pt) const {
    const double v = std::round(pt / 72.0 * units_per_inch_);
    return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
  }
  std::int16_t lx(double x) const { return to_logical(x); }
  // Page y runs up from the bottom and WMF y runs down from the top.
  std::int16_t ly(double y) const { return to_logical(page_h_pt_ - y); }

  void record(std::uint16_t function, std::initializer_list<std::uint16_t> params) {
    begin(function);
    words_.insert(words_.end(), params.begin(), params.end());
    end();
  }
  // Opens a record with two empty words for its size, which end() fills in. Only one start is
  // remembered, so records cannot nest: pens, brushes and fonts must be chosen before begin() is
  // called.
  void begin(std::uint16_t function) {
    record_start_ = words_.size();
    words_.push_back(0);
    words_.push_back(0);
    words_.push_back(function);
  }
  void end() {
    // The size is in words and includes the three header words, so a record without parameters has
    // size 3.
    const auto size = static_cast<std::uint32_t>(words_.size() - record_start_);
    words_[record_start_] = static_cast<std::uint16_t>(size);
    words_[record_start_ + 1] = static_cast<std::uint16_t>(size >> 16);
    max_record_ = std::max(max_record_, size);
  }
  void put32(std::uint32_t v) {
    words_.push_back(static_cast<std::uint16_t>(v));
    words_.push_back(static_cast<std::uint16_t>(v >> 16));
  }
  // Red goes in the lowest byte: {255, 128, 0} gives 0x0080FF.
  static std::uint32_t colorref(const std::array<std::uint8_t, 3>& c) { return c[0] | (c[1] << 8) | (c[2] << 16); }

  // Pen in slot 0 and brush in slot 1: the old one is deleted before the new
  // one is made, so each takes its slot again.
  void pen(const std::array<std::uint8_t, 3>& rgb, std::uint16_t width) {
    // Colour takes the low 24 bits and the width the bits above. A width of up to 16 bits does not
    // fit beside it in 32, hence the 64-bit key; keys are never negative, so -1 can mean that
    // there is no pen yet.
    const std::int64_t key = static_cast<std::int64_t>(colorref(rgb)) | (static_cast<std::int64_t>(width) << 24);
    if (key == pen_) return;
    // A new object takes the lowest free slot. Freeing slot 0 first makes the new pen land there
    // again, and the fixed indexes used for selecting depend on this.
    if (pen_ >= 0) record(kDeleteObject, {0});
    const std::uint32_t cr = colorref(rgb);
    record(kCreatePenIndirect, {0, width, 0, static_cast<std::uint16_t>(cr), static_cast<std::uint16_t>(cr >> 16)});
    record(kSelectObject, {0});
    pen_ = key;
  }
  // May emit a pen as well, so it must not be called while a record is open.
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

  // The result is in placed_ and lasts only until the next call. False means the item is to be
  // left out.
  bool place(std::span<const geom::Vec2> pts) {
    return place_path(pts, plot_.placement, placed_);
  }

  // Tries text first, then falls back to lines and fills. An item that cannot be drawn is dropped
  // by returning, without an error.
  void paint(std::size_t index) {
    const SceneItem& item = scene_.items[index];
    const std::span<const std::uint32_t> glyphs = links_.of_item(index);
    if (!glyphs.empty() && item.kind == SceneItemKind::Triangles && add_text(glyphs, item)) return;
    // Pending text comes earlier in the scene, so it is written before this item; otherwise it
    // would end up on top of it.
    flush_run();
    const auto pts = fills_.points(index);
    switch (item.kind) {
      case SceneItemKind::Polyline: {
        if (pts.size() < 2 || !place(pts)) return;
        // A missing, negative or non-finite lineweight becomes width 0.
        const double lw = item.lineweight > 0 && std::isfinite(item.lineweight) ? item.lineweight : 0.0;
        // 0.25 mm at 1440 units per inch gives round(14.17) = 14 units.
        pen(item_plot_rgb(item), static_cast<std::uint16_t>(std::min(32767.0, std::round(lw / 25.4 * units_per_inch_))));
        // Long polylines are split into records that share their end points.
        for (std::size_t start = 0; start + 1 < placed_.size(); start += kMaxPolylinePoints - 1) {
          // 20,000 points give one record with points 0 to 15,999 and one with 15,999 to 19,999.
          // The loop test stops before a record with a single point: 16,000 points need just one.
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
        // Polygons are outlined with the current pen, so it takes the fill's colour; otherwise the
        // edges would show the colour of the last line drawn.
        pen(rgb, 0);
        brush(rgb);
        // One or two points left over after the last full triangle are ignored.
        const std::size_t triangles = placed_.size() / 3;
        for (std::size_t t0 = 0; t0 < triangles; t0 += kMaxTrianglesPerRecord) {
          // 9000 triangles are written as records of 4000, 4000 and 1000.
          const std::size_t n = std::min(kMaxTrianglesPerRecord, triangles - t0);
          begin(kPolyPolygon);
          words_.push_back(static_cast<std::uint16_t>(n));
          // All the corner counts come first, one per triangle, and then all the points.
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
        // Only the first point is placed; any others are ignored.
        if (pts.empty() || !place(pts.first(1))) return;
        const auto rgb = item_plot_rgb(item);
        pen(rgb, 0);
        brush(rgb);
        const std::int16_t x = lx(placed_[0].x), y = ly(placed_[0].y);
        // Half the side of the square: 0.25 pt is 5 units at 1440 per inch, and at least 1 on
        // coarse grids so the dot does not vanish.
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
        // Places the base and the base plus the direction and subtracts, so that the placement's
        // shift cancels out and only its effect on the direction remains.
        geom::Vec2 dir = place_point(pts[0] + pts[1], plot_.placement) - base;
        const double len = std::hypot(dir.x, dir.y);
        if (!(len > 0) || !base.is_finite()) return;
        dir = dir / len;
        const double page_w = plot_.paper_width * plot_.placement.factor;
        // Long enough to pass the page from any base point: the page's diagonal plus the distances
        // to two opposite corners.
        const double reach = std::hypot(page_w, page_h_pt_) + std::hypot(base.x, base.y) +
                             std::hypot(base.x - page_w, base.y - page_h_pt_);
        const geom::Vec2 a = (item.construction_flags & 1) ? base : base - dir * reach, b = base + dir * reach;
        pen(item_plot_rgb(item), 0);
        // Two points, each written x before y; point lists do not follow the reversed order of
        // single parameters.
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
    // The sizes are written as signed 16-bit words, so larger images are left out.
    if (!px || px->width > 32767 || px->height > 32767) return;
    // WMF cannot rotate a bitmap: it fills the box around the image's corners.
    const geom::Vec2 u = image.u_step * px->width, v = image.v_step * px->height;
    // Walks round the image's outline, so a rotated or skewed image is covered by the box as well.
    const geom::Vec2 corners[4] = {image.origin, image.origin + u, image.origin + u + v, image.origin + v};
    if (!place(corners)) return;
    double x0 = placed_[0].x, x1 = x0, y0 = placed_[0].y, y1 = y0;
    for (const auto& p : placed_) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    // The top comes from the largest page y, because ly() flips the axis; this also makes the
    // height below positive.
    const std::int16_t left = lx(x0), top = ly(y1);
    const auto dw = static_cast<std::int16_t>(lx(x1) - left), dh = static_cast<std::int16_t>(ly(y0) - top);
    // Bitmap rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and use 16.
    const std::uint32_t stride = (px->width * 3 + 3) & ~3u;
    // Computed in 64 bits because the largest size let through above, 32767 by 32767, needs over
    // 3.2 billion bytes. Such an image is refused by the next test, before anything is allocated
    // or a record is opened.
    const std::uint64_t bytes = std::uint64_t{stride} * px->height + 40;
    if (bytes > std::numeric_limits<std::uint32_t>::max() / 2) return;
    begin(kStretchDib);
    put32(0x00CC0020);  // SRCCOPY
    words_.push_back(0);  // DIB_RGB_COLORS
    // Reversed order again: source height, width, y and x, then destination height, width, y and
    // x.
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
    // A positive height means that the rows run from the bottom up, which the loop below follows.
    set32(8, px->height);
    dib[12] = 1;
    dib[14] = 24;
    set32(20, static_cast<std::uint32_t>(bytes - 40));
    for (std::uint32_t row = 0; row < px->height; ++row) {
      // The image's top row goes last: with 10 rows, row 0 is copied to position 9.
      std::uint8_t* dst = dib.data() + 40 + std::size_t{px->height - 1 - row} * stride;
      const std::uint8_t* src = px->rgb.data() + std::size_t{row} * px->width * 3;
      for (std::uint32_t col = 0; col < px->width; ++col) {
        dst[col * 3] = src[col * 3 + 2];
        dst[col * 3 + 1] = src[col * 3 + 1];
        dst[col * 3 + 2] = src[col * 3];
      }
    }
    for (std::size_t k = 0; k < dib.size(); k += 2) {
      // Two bytes per word, low byte first, which restores the byte order when the words are
      // written out.
      words_.push_back(static_cast<std::uint16_t>(dib[k] | (k + 1 < dib.size() ? dib[k + 1] << 8 : 0)));
    }
    end();
  }

  // ---- text records -------------------------------------------------------

  // One glyph as a character of a text record, or none when a WMF font cannot
  // show it exactly: the glyph must come from a face with a writable name,
  // stand upright and unmirrored with equal axes, be large enough for a
  // logical font height, and be the font's own glyph of a character that has
  // a byte in the WMF text encoding.
  struct TextGlyph {
    // Owned by faces_, which keeps each face behind its own pointer, so this stays valid as more
    // faces are added.
    WmfFace* face = nullptr;
    const render::SceneGlyph* glyph = nullptr;
    geom::Vec2 origin;     // page points
    geom::Vec2 direction;  // unit vector along the baseline
    std::int16_t height = 0;
    std::int16_t escapement = 0;  // tenths of a degree
    // The em size in page points, not rounded to logical units.
    double em_pt = 0;
    std::uint8_t byte = 0;
    CharsetNeed need = CharsetNeed::Any;
  };

  // Reads each face once, keyed by the address of its data and its index. Unusable faces are kept
  // too and are not read again.
  WmfFace& face_of(const render::SceneGlyph& glyph) {
    auto& slot = faces_[std::make_pair(static_cast<const void*>(glyph.face.get()), glyph.face_index)];
    if (!slot) slot = read_wmf_face(glyph.face, glyph.face_index);
    return *slot;
  }

  std::optional<std::uint16_t> glyph_index_of(WmfFace& face, const render::SceneGlyph& glyph, char32_t c) {
    auto it = face.glyph_of.find(c);
    if (it == face.glyph_of.end())
      it = face.glyph_of
               .emplace(c, fonts::FontFace::glyph_index(fonts::FontFace{glyph.face, glyph.face_index}, c))
               .first;
    return it->second;
  }

  // The character whose glyph in the face's character map is the glyph's own:
  // the laid-out character when it maps there, else the first encodable
  // character that does.
  std::optional<char32_t> character_of(WmfFace& face, const render::SceneGlyph& glyph) {
    // Here style_flags holds the character the glyph was laid out from; 0 means none.
    const char32_t laid_out = glyph.style_flags;
    if (laid_out != 0 && glyph_index_of(face, glyph, laid_out) == glyph.code) return laid_out;
    if (!face.character_of) {
      face.character_of.emplace();
      // try_emplace keeps the first character found for a glyph, so the order of the ranges below
      // decides. In a font that draws Latin A (65) and Cyrillic А (1040) with one glyph, the
      // result is 65, which needs no particular character set.
      auto add = [&](char32_t c) {
        if (std::optional<std::uint16_t> g = glyph_index_of(face, glyph, c)) face.character_of->try_emplace(*g, c);
      };
      for (char32_t c = 33; c < 127; ++c) add(c);
      for (char32_t c = 160; c < 256; ++c) add(c);
      for (char32_t c = 1040; c < 1104; ++c) add(c);
      for (char32_t c : {1025, 1105, 8211, 8212, 8216, 8217, 8220, 8221, 8226, 8230, 8364, 8470}) add(c);
    }
    const auto found = face.character_of->find(glyph.code);
    if (found == face.character_of->end()) return std::nullopt;
    return found->second;
  }

  // Runs the checks from cheap to costly; any failure sends the whole item back to outlines.
  std::optional<TextGlyph> text_glyph(const render::SceneGlyph& glyph) {
    WmfFace& face = face_of(glyph);
    if (!face.usable) return std::nullopt;
    // Turns the glyph's axes from scene units into page points.
    const double s = plot_.placement.scale * plot_.placement.factor;
    const geom::Vec2 x = glyph.x_axis * s, y = glyph.y_axis * s;
    const double lx_len = std::hypot(x.x, x.y), ly_len = std::hypot(y.x, y.y);
    if (!(lx_len > 0) || !std::isfinite(lx_len) || !std::isfinite(ly_len)) return std::nullopt;
    // The tolerance is relative, so large and small text are judged alike.
    if (std::fabs(lx_len - ly_len) > 1e-6 * lx_len) return std::nullopt;      // width factor
    if (std::fabs(x.x * y.x + x.y * y.y) > 1e-6 * lx_len * ly_len) return std::nullopt;  // oblique
    // The cross product is positive only when the y axis lies anticlockwise from the x axis, as in
    // normal text.
    if (!(x.x * y.y - x.y * y.x > 0)) return std::nullopt;                   // mirrored
    TextGlyph out;
    out.origin = place_point(glyph.origin, plot_.placement);
    const geom::Vec2 check[1] = {out.origin};
    if (!page_points_ok(check)) return std::nullopt;
    // An em of 12 pt at 1440 units per inch gives a height of 240. The negated test below also
    // drops a height that is not a number.
    const double height = std::round(ly_len / 72.0 * units_per_inch_);
    if (!(height >= 1) || height > 32767) return std::nullopt;
    const std::optional<char32_t> c = character_of(face, glyph);
    if (!c) return std::nullopt;
    const std::vector<std::uint8_t> byte = encode_wmf_text(std::u32string(1, *c));
    if (byte.size() != 1 || (byte[0] == '?' && *c != U'?')) return std::nullopt;
    out.face = &face;
    out.glyph = &glyph;
    out.direction = x / lx_len;
    out.height = static_cast<std::int16_t>(-height);  // negative: the em height
    // A baseline pointing straight up gives 900; one pointing straight down gives -900, which is
    // moved to 2700 so the angle stays within 0 to 3599.
    double angle = std::round(std::atan2(x.y, x.x) * 1800.0 / std::numbers::pi);
    if (angle < 0) angle += 3600;
    if (angle >= 3600) angle -= 3600;
    out.escapement = static_cast<std::int16_t>(angle);
    out.em_pt = ly_len;
    out.byte = byte[0];
    out.need = charset_need(*c);
    return out;
  }

  // Adds an item's glyphs to the text run (starting new runs where they break
  // off); false, with nothing added, when one of them cannot be text.
  bool add_text(std::span<const std::uint32_t> glyphs, const SceneItem& item) {
    // Collected first and added to the run only when all have passed. If one glyph fails, the run
    // is untouched and paint() can draw the complete item as outlines without doubling any
    // character.
    std::vector<TextGlyph> parts;
    parts.reserve(glyphs.size());
    for (std::uint32_t g : glyphs) {
      std::optional<TextGlyph> t = text_glyph(scene_.glyphs[g]);
      if (!t) return false;
      parts.push_back(*t);
    }
    const std::uint32_t colour = colorref(item_plot_rgb(item));
    for (const TextGlyph& t : parts) {
      // Flushing resets the run's character set, so it has to come before this glyph's own need is
      // recorded.
      if (!continues_run(t, colour)) flush_run();
      if (run_.empty()) run_colour_ = colour;
      // One glyph with a need fixes the set for the run; glyphs that fit both leave it as it is.
      if (t.need != CharsetNeed::Any) run_need_ = t.need;
      run_.push_back(t);
    }
    return true;
  }

  // Same face, size, angle, colour and a compatible character set, on the
  // run's baseline and ahead of its last character.
  bool continues_run(const TextGlyph& t, std::uint32_t colour) const {
    if (run_.empty()) return false;
    const TextGlyph& first = run_.front();
    if (run_.size() >= kMaxRunCharacters || t.face != first.face || t.height != first.height ||
        t.escapement != first.escapement || colour != run_colour_ || t.glyph->face_index != first.glyph->face_index)
      return false;
    // After 'A' and 'é' the run is Western, so 'Ж' starts a new one, while another 'A' would still
    // fit.
    if (t.need != CharsetNeed::Any && run_need_ != CharsetNeed::Any && t.need != run_need_) return false;
    const geom::Vec2 d = t.origin - first.origin;
    // Distance from the baseline through the first glyph. Measuring from the first and not the
    // last keeps small offsets from adding up along the run.
    const double across = std::fabs(d.x * -first.direction.y + d.y * first.direction.x);
    const double along = d.x * first.direction.x + d.y * first.direction.y;
    const geom::Vec2 last = run_.back().origin - first.origin;
    const double last_along = last.x * first.direction.x + last.y * first.direction.y;
    // Up to a quarter of a logical unit off the baseline is accepted. Glyphs may share a position
    // but not step backwards.
    return across / 72.0 * units_per_inch_ <= 0.25 && along >= last_along;
  }

  // Makes the font current in slot 2 and does nothing when it already is. It may emit pen and
  // brush records, so no record may be open.
  void select_font(const TextGlyph& t, std::uint8_t charset) {
    FontKey key{t.face, t.height, t.escapement, charset};
    if (font_ >= 0 && key == font_key_) return;
    // On a sheet that starts with text the font would otherwise take slot 0. brush() makes the
    // missing pen too.
    if (brush_ < 0) brush({0, 0, 0});  // pen and brush keep slots 0 and 1
    if (font_ >= 0) record(kDeleteObject, {2});
    begin(kCreateFontIndirect);
    words_.push_back(static_cast<std::uint16_t>(t.height));
    words_.push_back(0);  // width: the face's own
    words_.push_back(static_cast<std::uint16_t>(t.escapement));
    words_.push_back(static_cast<std::uint16_t>(t.escapement));  // orientation
    words_.push_back(t.face->weight);
    // Two one-byte fields share each word; italic is the low byte here, and the character set in
    // the next word is the high byte.
    words_.push_back(static_cast<std::uint16_t>(t.face->italic ? 1 : 0));  // italic, underline
    words_.push_back(static_cast<std::uint16_t>(charset << 8));            // strike-out, character set
    words_.push_back(4);  // TrueType output precision, default clipping
    words_.push_back(0);  // default quality, pitch and family
    // Zero-filled, so a name of at most 31 bytes is always followed by a zero.
    std::array<char, 32> name{};
    std::copy(t.face->name.begin(), t.face->name.end(), name.begin());
    for (std::size_t k = 0; k < name.size(); k += 2) {
      words_.push_back(static_cast<std::uint16_t>(static_cast<std::uint8_t>(name[k]) |
                                                  (static_cast<std::uint8_t>(name[k + 1]) << 8)));
    }
    end();
    record(kSelectObject, {2});
    // Also tells write() that the object table needs a third slot.
    font_ = 2;
    font_key_ = key;
  }

  // The run as one text record: the first character at its origin on the
  // baseline, each next one placed by its distance along the baseline.
  void flush_run() {
    if (run_.empty()) return;
    const TextGlyph& first = run_.front();
    // A run whose characters fit both sets is written with the Western one.
    const std::uint8_t charset = run_need_ == CharsetNeed::Cyrillic ? kRussianCharset : kAnsiCharset;
    select_font(first, charset);
    // The alignment stays in force for the rest of the metafile, so it is set once, before the
    // first text.
    if (!text_align_set_) {
      record(kSetTextAlign, {24});  // baseline, left, current position not updated
      text_align_set_ = true;
    }
    // text_colour_ starts at -1, which no colour equals, so the first run always sets it.
    if (static_cast<std::int64_t>(run_colour_) != text_colour_) {
      record(kSetTextColor, {static_cast<std::uint16_t>(run_colour_), static_cast<std::uint16_t>(run_colour_ >> 16)});
      text_colour_ = run_colour_;
    }
    const double units = units_per_inch_ / 72.0;
    std::vector<std::int64_t> at(run_.size());
    for (std::size_t k = 0; k < run_.size(); ++k) {
      const geom::Vec2 d = run_[k].origin - first.origin;
      // Rounds distances from the first character, not the gaps, so errors do not build up.
      // Distances of 0, 10.4, 20.8 and 31.2 units round to 0, 10, 21 and 31, giving steps of 10,
      // 11 and 10; rounding each gap would end at 30.
      at[k] = static_cast<std::int64_t>(std::llround((d.x * first.direction.x + d.y * first.direction.y) * units));
    }
    begin(kExtTextOut);
    words_.push_back(static_cast<std::uint16_t>(ly(first.origin.y)));
    words_.push_back(static_cast<std::uint16_t>(lx(first.origin.x)));
    words_.push_back(static_cast<std::uint16_t>(run_.size()));
    words_.push_back(0);  // no options, no rectangle
    for (std::size_t k = 0; k < run_.size(); k += 2) {
      // Two characters per word, low byte first, with a zero after an odd last one: `ABC` becomes
      // 0x4241 and 0x0043.
      words_.push_back(static_cast<std::uint16_t>(run_[k].byte | (k + 1 < run_.size() ? run_[k + 1].byte << 8 : 0)));
    }
    for (std::size_t k = 0; k < run_.size(); ++k) {
      std::int64_t dx = 0;
      if (k + 1 < run_.size()) {
        // The step stored with a character is the distance to the next one, so kerning and spacing
        // from the layout are kept.
        dx = at[k + 1] - at[k];
      } else if (const auto adv = fonts::FontFace::advance_per_mille(
                     fonts::FontFace{run_[k].glyph->face, run_[k].glyph->face_index}, run_[k].glyph->code)) {
        dx = std::llround(*adv * run_[k].em_pt * units);
      }
      words_.push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp<std::int64_t>(dx, -32768, 32767))));
    }
    end();
    run_.clear();
    run_need_ = CharsetNeed::Any;
  }

  // Everything that calls for a new font record when it changes. Faces are compared by address,
  // which works because faces_ holds one object per face.
  struct FontKey {
    const WmfFace* face = nullptr;
    std::int16_t height = 0;
    std::int16_t escapement = 0;
    std::uint8_t charset = 0;
    friend bool operator==(const FontKey&, const FontKey&) = default;
  };

  const SheetPlot& plot_;
  const render::Scene& scene_;
  // links_ and fills_ are built from scene_, so they must stay declared after it.
  GlyphLinks links_{scene_};
  render::ItemFillSource fills_{scene_};
  std::map<std::pair<const void*, std::uint32_t>, std::unique_ptr<WmfFace>> faces_;
  std::vector<TextGlyph> run_;
  std::uint32_t run_colour_ = 0;
  CharsetNeed run_need_ = CharsetNeed::Any;
  std::int64_t font_ = -1;
  FontKey font_key_;
  std::int64_t text_colour_ = -1;
  bool text_align_set_ = false;
  // The records alone, without the headers.
  std::vector<std::uint16_t> words_;
  std::vector<geom::Vec2> placed_;
  std::size_t record_start_ = 0;
  // In words, for the metafile header.
  std::uint32_t max_record_ = 0;
  std::uint16_t units_per_inch_ = 1440;
  double page_h_pt_ = 0;
  std::int64_t pen_ = -1;
  std::int64_t brush_ = -1;
};

}  // namespace

Result<std::vector<std::uint8_t>, PlotError> write_wmf_sheet(const SheetPlot& plot) { return WmfWriter(plot).write(); }

}  // namespace vorn::plot
