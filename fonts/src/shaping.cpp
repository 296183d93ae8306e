// Shaping of one line with HarfBuzz: bidi runs, per-character faces (the text's
// face, fallback faces, the stroke font, boxes), Arabic reshaping for faces
// without joining features, and glyph references for embedding writers.
#include "vorn/fonts/shaping.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "text_p.h"
#include "vorn/fonts/bidi.h"
#include "vorn/fonts/catalogue.h"
#include "vorn/fonts/special_codes.h"
#include "vorn/fonts/stroke_font.h"

namespace vorn::fonts {

namespace {

// Longer texts are not shaped at all; shape_text_run gives no result for them.
constexpr std::size_t kMaxShapedChars = 10000;
using detail::kPointBudget;
// In larger clusters the nominal glyphs are not looked up, and characters go to glyphs by position
// alone.
constexpr std::size_t kMaxNominalCluster = 32;
constexpr std::size_t kMaxShapersPerThread = 32;

// Decides how a segment is drawn: with the stroke font, as boxes, not at all, or through HarfBuzz.
enum class SegmentKind : std::uint8_t { StrokeFont = 0, Missing = 1, Invisible = 2, Face = 3 };

// Covers characters from start up to but not including end, counted in the whole text. The face
// has a meaning only for the Face kind.
struct RunSegment {
  SegmentKind kind = SegmentKind::Missing;
  FontFace face;
  std::size_t start = 0;
  std::size_t end = 0;
};

// Distances are in thousandths of the em whatever the font's own units, and the cluster is a
// character index in the whole text.
struct ShapedGlyph {
  std::uint64_t cluster = 0;
  double x_advance = 0.0;
  double x_offset = 0.0;
  double y_offset = 0.0;
  std::uint32_t glyph_id = 0;
};

// Keeps the font data next to the HarfBuzz font, because the blob under that font refers to these
// bytes instead of owning a copy.
struct Shaper {
  FontData data;
  std::uint32_t index = 0;
  hb_font_t* font = nullptr;
  unsigned upem = 1;
};

// One cache per thread, so no lock is needed; its fonts are destroyed when the thread ends.
struct ThreadShapers {
  std::vector<Shaper> shapers;
  ~ThreadShapers() { clear(); }
  void clear() {
    for (auto& s : shapers) hb_font_destroy(s.font);
    shapers.clear();
  }
};

// Finds or builds the shaper of a face, and gives null when the data is empty or the index is not
// in it. Use the pointer before the next call, which may clear the cache or move its entries.
const Shaper* shaper_for(const FontFace& face) {
  thread_local ThreadShapers t;
  for (const auto& s : t.shapers)
    if (s.data == face.data && s.index == face.index) return &s;
  if (!face.data || face.data->empty()) return nullptr;
  // A full cache is emptied as a whole instead of dropping single entries.
  if (t.shapers.size() >= kMaxShapersPerThread) t.clear();
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face.data->data()),
                                   static_cast<unsigned>(face.data->size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  if (face.index >= hb_face_count(blob)) {
    hb_blob_destroy(blob);
    return nullptr;
  }
  hb_face_t* hb_face = hb_face_create(blob, face.index);
  // The face holds its own reference to the blob, as the font below does to the face, so the local
  // references can go.
  hb_blob_destroy(blob);
  const unsigned upem = hb_face_get_upem(hb_face);
  hb_font_t* font = hb_font_create(hb_face);
  hb_face_destroy(hb_face);
  // HarfBuzz reports a failed creation with its shared empty font, not with null.
  if (font == hb_font_get_empty()) return nullptr;
  // A zero em size becomes 1, since shape_text_run divides by it.
  t.shapers.push_back({face.data, face.index, font, upem == 0 ? 1u : upem});
  return &t.shapers.back();
}

bool invisible(char32_t c) { return is_zero_width_format(c); }

// HarfBuzz stores clusters in 32 bits.
std::uint64_t clamp_cluster(std::size_t v) { return std::min<std::uint64_t>(v, 0xFFFFFFFFull); }

}  // namespace

// Shares the characters of a cluster among its glyphs. Characters are first matched to the glyph
// the font maps them to, then the rest are handed out. No character goes to two glyphs. In ordered
// mode, matches must also follow the text order.
std::optional<std::vector<std::vector<std::size_t>>> assign_cluster_chars(
    std::span<const char32_t> chars, std::span<const std::pair<bool, std::uint32_t>> nominal,
    std::span<const std::uint32_t> glyphs, bool ordered) {
  const std::size_t n = chars.size();
  std::vector<std::vector<std::size_t>> out(glyphs.size());
  std::vector<bool> taken(n, false);
  std::size_t search_from = 0;
  for (std::size_t g = 0; g < glyphs.size(); ++g) {
    for (std::size_t i = ordered ? search_from : 0; i < n && i < nominal.size(); ++i) {
      if (taken[i] || !nominal[i].first || nominal[i].second != glyphs[g]) continue;
      taken[i] = true;
      out[g].push_back(i);
      // In ordered mode, the next glyph searches only after this match.
      search_from = i + 1;
      break;
    }
  }
  std::size_t cursor = 0;
  if (!ordered) {
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
      // Without an order to keep, each unmatched glyph simply takes the next free character.
      if (!out[g].empty()) continue;
      while (cursor < n && taken[cursor]) ++cursor;
      if (cursor < n) {
        taken[cursor] = true;
        out[g].push_back(cursor);
        ++cursor;
      }
    }
  } else {
    std::optional<std::size_t> last_with_chars;
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
      if (!out[g].empty()) {
        const std::size_t first = out[g].front();
        // Skipped characters join the previous glyph that has any. With "fix" drawn as an fi
        // ligature and x, the ligature takes f by position, x matches index 2, and the skipped i
        // goes to the ligature.
        if (first > cursor) {
          // Characters before the first served glyph have nowhere to go in order, so the caller
          // has to use the other mode.
          if (!last_with_chars) return std::nullopt;
          for (std::size_t i = cursor; i < first; ++i) {
            if (!taken[i]) {
              taken[i] = true;
              out[*last_with_chars].push_back(i);
            }
          }
        }
        cursor = std::max(cursor, first + 1);
        last_with_chars = g;
      } else if (cursor < n && !taken[cursor]) {
        taken[cursor] = true;
        out[g].push_back(cursor);
        ++cursor;
        last_with_chars = g;
      }
    }
  }
  // The loop below needs a last glyph to give characters to.
  if (glyphs.empty()) return std::nullopt;
  // Leftover characters join the last glyph, so none is lost.
  for (std::size_t i = cursor; i < n; ++i) {
    if (!taken[i]) {
      taken[i] = true;
      out.back().push_back(i);
    }
  }
  return out;
}

// Splits the text into bidi runs in visual order, each run into segments by face, and draws the
// segments with one pen from left to right. Gives nothing for an empty text or one above the
// character limit.
std::optional<TextGeometry> shape_text_run(const std::optional<FontFace>& face, std::string_view text,
                                           std::uint8_t direction, double height, double width_factor, double oblique) {
  const std::vector<StyledChar> chars = decode_special_codes(text);
  const std::size_t n = chars.size();
  if (n == 0 || n > kMaxShapedChars) return std::nullopt;
  const double h = detail::sanitize_height(height);
  const double w = detail::sanitize_width_factor(width_factor);
  // A non-finite oblique angle has no tangent to limit: such text is drawn upright.
  const double s = std::isfinite(oblique) ? std::clamp(std::tan(oblique), -10.0, 10.0) : 0.0;
  // The stroke font is 6 units high, so a height of 3 makes one unit 0.5.
  const double u = h / 6.0;
  std::vector<char32_t> cps(n);
  for (std::size_t i = 0; i < n; ++i) cps[i] = chars[i].character;
  auto char_at = [&](std::size_t i) -> char32_t { return i < n ? cps[i] : U' '; };

  TextGeometry geometry;
  std::vector<DecorationSpan> spans;
  double pen = 0.0;
  std::uint64_t budget = kPointBudget;
  bool last_was_stroke = false;
  // An index outside the text still gets a span, but without decoration.
  auto span_flags = [&](std::size_t i, double start, double end) {
    if (i < n)
      spans.push_back({start, end, static_cast<std::uint8_t>(chars[i].underline),
                       static_cast<std::uint8_t>(chars[i].overline)});
    else
      spans.push_back({start, end, 0, 0});
  };

  for (const VisualRun& run : bidi_visual_runs(cps, direction)) {
    std::vector<RunSegment> segments;
    for (std::size_t i = run.start; i < run.end; ++i) {
      const char32_t c = char_at(i);
      // Points into the segment list, so the face is copied out of it before the list grows.
      const FontFace* previous =
          !segments.empty() && segments.back().kind == SegmentKind::Face ? &segments.back().face : nullptr;
      RunSegment seg;
      seg.start = i;
      seg.end = i + 1;
      // Marks and invisible characters such as joiners stay in the face of the text before them,
      // so HarfBuzz sees them together with their base.
      if (previous != nullptr && (invisible(c) || detail::is_nonspacing_mark(c))) {
        seg.kind = SegmentKind::Face;
        seg.face = *previous;
      } else if (invisible(c)) {
        seg.kind = SegmentKind::Invisible;
      } else if (face) {
        seg.kind = SegmentKind::Face;
        // The text's own face comes first, then the previous segment's, which avoids needless
        // switches, then a fallback. If none has the character, the text's face is used and shows
        // its own missing glyph.
        if (is_white_space(c) || FontFace::has_glyph(*face, c)) {
          seg.face = *face;
        } else if (previous != nullptr && FontFace::has_glyph(*previous, c)) {
          seg.face = *previous;
        } else if (auto fb = fallback_face_for_char(c)) {
          seg.face = *fb;
        } else {
          seg.face = *face;
        }
      } else if (is_white_space(c) || stroke_font_glyph(c)) {
        // Without a face, the stroke font is preferred over any outline face.
        seg.kind = SegmentKind::StrokeFont;
      } else if (previous != nullptr && FontFace::has_glyph(*previous, c)) {
        seg.kind = SegmentKind::Face;
        seg.face = *previous;
      } else if (auto fb = fallback_face_for_char(c)) {
        seg.kind = SegmentKind::Face;
        seg.face = *fb;
      } else {
        seg.kind = SegmentKind::Missing;
      }
      // Neighbours with the same face are joined, since ligatures and kerning work only within one
      // shaped segment.
      if (!segments.empty() && segments.back().kind == seg.kind &&
          (seg.kind != SegmentKind::Face || segments.back().face == seg.face)) {
        segments.back().end = seg.end;
      } else {
        segments.push_back(std::move(seg));
      }
    }
    // Segments were gathered in reading order, but the pen moves from left to right.
    if (run.rtl) std::reverse(segments.begin(), segments.end());

    for (const RunSegment& seg : segments) {
      if (seg.kind == SegmentKind::Invisible) continue;
      if (seg.kind == SegmentKind::StrokeFont || seg.kind == SegmentKind::Missing) {
        for (std::size_t k = 0; k < seg.end - seg.start; ++k) {
          // Right-to-left characters are walked from the end: a segment from 4 to 7 draws 6, 5, 4.
          const std::size_t i = run.rtl ? seg.end - 1 - k : seg.start + k;
          char32_t c = char_at(i);
          // Needed only on this path; HarfBuzz mirrors brackets itself in right-to-left buffers.
          if (run.rtl) c = detail::mirror_bracket(c);
          const auto glyph = stroke_font_glyph(c);
          if (seg.kind == SegmentKind::StrokeFont) {
            if (glyph) stroke_glyph_polylines(glyph->strokes, pen, u, w, s, geometry.polylines);
          } else {
            missing_glyph_box(pen, h, u * w, geometry.polylines);
          }
          // For boxes. At height 6 and width factor 1 a box advances 5.6, a glyph its own advance
          // plus a gap of 1.6, and white space without a glyph 4.
          double advance = 5.6 / 6.0 * h * w;
          if (glyph)
            advance = (glyph->advance + 1.6) / 6.0 * h * w;
          else if (is_white_space(c))
            advance = 4.0 / 6.0 * h * w;
          span_flags(i, pen, pen + advance);
          pen += advance;
        }
        last_was_stroke = true;
        continue;
      }
      const Shaper* shaper = shaper_for(seg.face);
      // Without a shaper the segment draws nothing and the pen stays where it is.
      if (shaper == nullptr) continue;
      hb_buffer_t* buffer = hb_buffer_create();
      const std::span<const char32_t> seg_chars(cps.data() + seg.start, seg.end - seg.start);
      bool arabic = false;
      for (char32_t c : seg_chars)
        if (c >= 0x0600 && c <= 0x08FF) arabic = true;
      // A face that cannot join letters gets them already replaced by their joined forms. The
      // source index keeps each cluster pointing at the original character.
      if (arabic && !FontFace::has_joining_features(seg.face)) {
        for (const auto& [cp, source] : reshape_arabic_run(seg_chars, seg.face))
          hb_buffer_add(buffer, cp, static_cast<unsigned>(clamp_cluster(seg.start + source)));
      } else {
        for (std::size_t i = seg.start; i < seg.end; ++i)
          hb_buffer_add(buffer, cps[i], static_cast<unsigned>(clamp_cluster(i)));
      }
      hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
      hb_buffer_set_direction(buffer, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      // Fills in just what is still unset, such as the script, so the direction set above is kept.
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(shaper->font, buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
      // With 2048 units per em, an advance of 1024 becomes 500.
      const double k_units = 1000.0 / shaper->upem;
      std::vector<ShapedGlyph> shaped(count);
      for (unsigned g = 0; g < count; ++g)
        shaped[g] = {info[g].cluster, pos[g].x_advance * k_units, pos[g].x_offset * k_units,
                     pos[g].y_offset * k_units, info[g].codepoint};
      // The two arrays belong to the buffer, so it may go only after they are copied.
      hb_buffer_destroy(buffer);

      // The characters each glyph stands for. It stays empty in right-to-left runs, whose glyphs
      // are then drawn without glyph references.
      std::vector<std::vector<char32_t>> assigned(count);
      if (!run.rtl) {
        std::size_t g = 0;
        while (g < count) {
          std::size_t e = g;
          while (e < count && shaped[e].cluster == shaped[g].cluster) ++e;
          const std::size_t first = static_cast<std::size_t>(shaped[g].cluster);
          // A cluster reaches to the start of the next one or the segment's end: clusters 0, 0, 3
          // in a segment of five give characters 0 to 2 to the first two glyphs and 3 to 4 to the
          // third.
          std::size_t last = e < count ? static_cast<std::size_t>(shaped[e].cluster) : seg.end;
          // Keeps the range within the text and never reversed.
          last = std::min(std::max(last, first), n);
          std::vector<char32_t> group(cps.begin() + static_cast<std::ptrdiff_t>(std::min(first, n)),
                                      cps.begin() + static_cast<std::ptrdiff_t>(last));
          std::vector<std::pair<bool, std::uint32_t>> nominal;
          if (group.size() <= kMaxNominalCluster) {
            std::vector<std::uint32_t> as_u32(group.begin(), group.end());
            nominal = FontFace::nominal_glyphs(seg.face, as_u32);
          }
          std::vector<std::uint32_t> ids;
          for (std::size_t j = g; j < e; ++j) ids.push_back(shaped[j].glyph_id);
          const auto in_order = assign_cluster_chars(group, nominal, ids, true);
          const auto any_order = assign_cluster_chars(group, nominal, ids, false);
          auto glyphs_with_chars = [](const auto& r) {
            std::size_t c = 0;
            if (r)
              for (const auto& l : *r) c += l.empty() ? 0 : 1;
            return c;
          };
          // The ordered result wins ties; the other is taken only if it serves more glyphs or no
          // order was possible.
          const auto& chosen =
              (!in_order || glyphs_with_chars(any_order) > glyphs_with_chars(in_order)) ? any_order : in_order;
          if (chosen)
            for (std::size_t j = 0; j < chosen->size(); ++j)
              for (std::size_t p : (*chosen)[j]) assigned[g + j].push_back(group[p]);
          g = e;
        }
      }
      for (unsigned gi = 0; gi < count; ++gi) {
        const ShapedGlyph& sg = shaped[gi];
        const OutlineGlyphRef g = FontFace::glyph_outline(seg.face, GlyphKey::glyph(sg.glyph_id));
        const double k = h / g->cap_height;
        const double dy = k * sg.y_offset;
        const double x0 = pen + sg.x_offset * k * w;
        // An outline over the budget is left out, but the pen still advances.
        if (g->point_count <= budget) {
          budget -= g->point_count;
          auto contours = place_glyph_contours(*g, x0, dy, k, w, s);
          bool made = false;
          for (char32_t ch : assigned[gi]) {
            if (is_white_space(ch)) continue;
            // Slanting also moves a raised glyph sideways, by the slope times its rise.
            if (auto inst = make_glyph_instance(*g, ch, x0 + s * dy, dy, k, w, s)) {
              // The index the outline will get when it is added below; all characters of a
              // ligature share it.
              inst->outline_index = geometry.outlines.size();
              geometry.glyphs.push_back(std::move(*inst));
              made = true;
            }
          }
          // Added even when empty if a reference was made, because that reference already holds
          // its index.
          if (!contours.empty() || made) geometry.outlines.push_back(std::move(contours));
        }
        const double advance = sg.x_advance * k * w;
        span_flags(static_cast<std::size_t>(sg.cluster), pen, pen + advance);
        pen += advance;
      }
      if (count > 0) last_was_stroke = false;
    }
  }
  for (auto& line : decoration_lines(spans, h)) geometry.polylines.push_back(std::move(line));
  // The gap after the last stroke glyph is not part of the width: at height 6 and width factor 1,
  // a pen at 11.2 gives 9.6.
  geometry.width = last_was_stroke ? std::max(pen - 1.6 * u * w, 0.0) : pen;
  return geometry;
}

}  // namespace vorn::fonts
