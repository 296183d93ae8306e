// Text in the scene: the laid-out text records, the narrow text-layout
// interface scene building calls (single lines and MTEXT), the text-style
// lookup, the TEXT / ATTDEF / MTEXT layouts with field values, and add_text,
// the one way laid-out text becomes scene items.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builder_p.h"
#include "vorn/fonts/style_font.h"

namespace vorn::render {

// One outline-font glyph of a laid-out text.
struct GlyphRef {
  SharedFontData face;
  std::uint32_t face_index = 0;
  std::uint64_t group = 0;  // index of its outline group
  Vec2 origin;
  Vec2 x_axis;  // one em long
  Vec2 y_axis;
  std::uint32_t style = 0;
  std::uint16_t glyph_id = 0;
};

// A laid-out text in drawing coordinates of its record.
struct TextLayout {
  std::vector<std::vector<Vec2>> strokes;                // open polylines
  std::vector<std::vector<std::vector<Vec2>>> outlines;  // groups of closed contours
  std::vector<GlyphRef> glyphs;                          // ordered by group
  SceneBounds box;
  double advance = 0.0;

  bool empty() const { return strokes.empty() && outlines.empty(); }
};

// One fragment of an MTEXT layout with its colour override word (kind in bits
// 0-15: 2 none, bit 0 true colour; index in bits 16-31; RGB in bits 32-55).
struct MTextFragment {
  TextLayout layout;
  std::uint64_t color_override = 2;
};

struct TextLineParams {
  std::optional<Vec2> alignment;
  Vec2 insertion;
  double height = 1.0;
  double rotation = 0.0;
  double width_factor = 1.0;
  double oblique = 0.0;
  bool mirror_x = false;
  bool mirror_y = false;
  std::uint8_t vertical = 0;    // 0 baseline, 1 bottom, 2 middle, 3 top
  std::uint8_t horizontal = 0;  // 0 left, 1 center, 2 right, 3 aligned, 4 middle, 5 fit
};

struct MTextParams {
  Vec2 insertion;
  double height = 1.0;
  double reference_width = 0.0;
  double rotation = 0.0;
  double line_spacing = 1.0;
  double width_factor = 1.0;
  double oblique = 0.0;
  std::uint8_t line_spacing_style = 0;
  std::uint8_t attachment = 1;
};

// The text-layout services of the fonts library in scene-building terms: the
// style's font resolved, the laid-out glyphs taken over as strokes, outline
// groups and glyph references.
TextLayout layout_text_line(const doc::TextStyle& style, std::string_view text, const TextLineParams& params);
std::vector<MTextFragment> layout_text(const doc::TextStyle& style, std::string_view text, const MTextParams& params,
                                       const std::optional<doc::MTextColumns>& columns = std::nullopt);
// The resolved font of a text style.
fonts::StyleFont style_font_of(const doc::TextStyle& style);
// The same with the style's font already resolved.
std::vector<MTextFragment> layout_text(const fonts::StyleFont& font, std::string_view text, const MTextParams& params,
                                       const std::optional<doc::MTextColumns>& columns = std::nullopt);
// The bounds of the frame of that layout (without columns): the lines' advance
// widths by their heights, rotated and placed; empty when no corner is finite.
SceneBounds layout_text_bounds(const fonts::StyleFont& font, std::string_view text, const MTextParams& params);

// A copy of the drawing's text style of that name (ASCII case ignored), else
// "Standard" with the built-in stroke font.
doc::TextStyle text_style_by_name(const doc::Drawing& drawing, std::string_view name);

// Single-line layout of `text` placed as the TEXT-like record says, fields evaluated.
TextLayout layout_text_with_fields(const doc::Drawing& drawing, std::optional<doc::Handle> owner,
                                   const doc::Text& record, std::string_view text);
std::vector<MTextFragment> layout_mtext(const doc::Drawing& drawing, std::optional<doc::Handle> owner,
                                        const doc::MTextData& mtext);
void emit_mtext(SceneBuilder& builder, const EntityContext& context, const doc::MTextData& mtext, ItemColor colour,
                float lineweight);
// Laid-out text becomes scene items through Scene::add_text (vorn/render/scene.h).

// Fills closed contours (given in output coordinates).
std::vector<Vec2> fill_glyph_outlines(const std::vector<std::vector<Vec2>>& contours);

}  // namespace vorn::render
