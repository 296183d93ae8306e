// Dimensions in the scene: drawn through their blocks when the drawing holds
// them, otherwise from graphics computed from their definition points.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "builder_p.h"
#include "dim/graphics_p.h"
#include "dispatch_p.h"

namespace vorn::render {

// The effective DIMSCALE of a style (the standard style when none).
double dimension_scale(const doc::Drawing& drawing, const doc::DimStyle* style);

// The linetype a dimension style names: BYBLOCK is the dimension's own
// pattern, BYLAYER the effective layer's; none (continuous) for names without
// a usable pattern.
const doc::Linetype* dimension_linetype_by_name(const doc::Linetype* entity_pattern, std::string_view layer,
                                                const doc::Drawing& drawing, std::string_view name);
// Whether the pending text-fill masks of a dimension block go before this
// record: a TEXT or MTEXT, or a LINE that is a piece of the text frame.
bool text_fill_goes_before(const doc::Entity& record, const DimensionGraphics& graphics);
// The box around a TEXT or MTEXT of a dimension block, grown by the margin,
// along its reading direction; none without laid-out points.
std::optional<std::array<Vec2, 4>> dimension_text_box(const doc::Drawing& drawing, const doc::Entity& record,
                                                      double margin);
// The text background of a filling style: two triangles in DIMTFILLCLR, painted
// in the background colour for DIMTFILL 1.
void push_dimension_text_fill(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                              const doc::DimStyle& style, std::span<const Vec2> points);
// Draws a dimension from graphics computed from its definition points, with
// the style's colours, lineweights and linetypes.
void emit_dimension_graphics(SceneBuilder& builder, const EntityContext& context, const doc::Entity& entity,
                             const doc::Dimension& dimension, const EntityDraw& draw);

}  // namespace vorn::render
