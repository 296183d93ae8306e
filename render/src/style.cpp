/*
 * Resolves how one entity is shown by following its by-layer and by-block settings. The layer is
 * settled first, since visibility, colour, lineweight, linetype, transparency and fade all draw on
 * it; by-block settings come from the context, and defaults from the header or from constants. The
 * header readers turn loosely typed values into numbers or none, so their callers here supply the
 * fallback.
 */
#include <algorithm>
#include <cmath>

#include "style_p.h"
#include "vorn/base/numbers.h"
#include "vorn/base/text.h"

namespace vorn::render {

std::optional<std::int64_t> header_int(const doc::HeaderVars& header, std::string_view name) {
  const doc::HeaderValue* value = header.get(name);
  if (value == nullptr) return std::nullopt;
  return value->as_int();
}

std::optional<double> header_real(const doc::HeaderVars& header, std::string_view name) {
  const doc::HeaderValue* value = header.get(name);
  if (value == nullptr) return std::nullopt;
  if (const auto* i = value->as_integer_ptr()) return static_cast<double>(*i);
  if (const auto* r = value->as_real_ptr()) return *r;
  if (const auto* t = value->as_text_ptr()) {
    return parse_real(trim_ascii_space(*t));
  }
  return std::nullopt;
}

float default_lineweight_mm(const doc::HeaderVars& header) {
  const auto v = header_int(header, "LWDEFAULT");
  // Hundredths of a millimetre: 35 becomes 0.35.
  if (v && *v >= 0 && *v <= 211) return static_cast<float>(static_cast<double>(*v) / 100.0);
  return 0.25f;
}

namespace {

// A layer or block colour that itself says by layer or by block has nothing further to follow, so
// it ends as index 7.
ItemColor color_by_rule(Color deciding) {
  ItemColor out;
  if (deciding.is_by_layer() || deciding.is_by_block()) {
    out.aci = 7;
    out.contrast = true;
  } else if (deciding.is_index()) {
    out.aci = deciding.index_value();
    out.contrast = out.aci == 7;
  }
  return out;
}

}  // namespace

EntityDisplayStyle entity_display_style(const EntityContext& context, const doc::EntityCommon& common,
                                        std::uint8_t mode) {
  EntityDisplayStyle style;
  const doc::Drawing& drawing = *context.drawing;
  std::string_view layer_name = common.layer;
  // Inside a block, entities on layer "0" take the layer the context gives for the block; the name
  // settled here drives the layer lookups below.
  if (layer_name == "0" && context.block_layer) layer_name = *context.block_layer;
  const auto layer_index = drawing.layer_index(layer_name);
  const doc::Layer* layer = layer_index ? &drawing.layers[*layer_index] : nullptr;

  bool visible = common.visible;
  // A layer missing from the table hides nothing. The plot flag counts only when mode is not 0.
  if (layer != nullptr && (!layer->on || layer->frozen || (mode != 0 && !layer->plot))) visible = false;
  if (visible && context.frozen_layers != nullptr && context.frozen_layers->count(layer_name) != 0)
    visible = false;
  style.visible = visible;

  const Color layer_colour = layer_color_by_name(context, layer_name).value_or(Color::index(7));
  const Color colour = common.color;
  if (colour.is_by_layer()) style.color = color_by_rule(layer_colour);
  else if (colour.is_by_block()) style.color = color_by_rule(context.block_colour);
  else style.color = color_by_rule(colour);
  // Has to follow the branches above, which replace the whole colour, while color_by_rule itself
  // sets no rgb.
  style.color.rgb = Color::to_rgb(colour, layer_colour, context.block_colour);

  const float fallback = default_lineweight_mm(drawing.header);
  const doc::Lineweight lw = common.lineweight;
  switch (lw.kind) {
    case doc::Lineweight::Kind::ByLayer:
      // Only a layer weight with a value of its own counts; any other kind ends at the header
      // default.
      style.lineweight = layer != nullptr && layer->lineweight.kind == doc::Lineweight::Kind::Value
                             ? static_cast<float>(layer->lineweight.width / 100.0)
                             : fallback;
      break;
    case doc::Lineweight::Kind::ByBlock:
      style.lineweight = context.block_lineweight.kind == doc::Lineweight::Kind::Value
                             ? static_cast<float>(context.block_lineweight.width / 100.0)
                             : fallback;
      break;
    case doc::Lineweight::Kind::Value:
      style.lineweight = static_cast<float>(lw.width / 100.0);
      break;
    case doc::Lineweight::Kind::Default:
      style.lineweight = fallback;
      break;
  }

  std::string_view linetype_name = common.linetype;
  if (equals_ignoring_ascii_case(linetype_name, "bylayer")) {
    linetype_name = layer != nullptr ? std::string_view(layer->linetype) : std::string_view("Continuous");
  } else if (equals_ignoring_ascii_case(linetype_name, "byblock")) {
    linetype_name = context.block_linetype;
  }
  // A linetype without dashes leaves the pointer null, which means continuous.
  if (const doc::Linetype* lt = drawing.linetype_by_name(linetype_name);
      lt != nullptr && !lt->pattern.empty())
    style.linetype = lt;

  double ltscale = header_real(drawing.header, "LTSCALE").value_or(1.0);
  if (!std::isfinite(ltscale)) ltscale = 1.0;
  // The three scales multiply: 2, 0.5 and 3 give 3.
  style.linetype_scale = ltscale * common.linetype_scale * context.linetype_scale;

  style.layer_transparency = layer != nullptr ? layer->transparency : 0;
  // Fade applies only in mode 0. A header value of -20 is clamped to 0 and 95 to 90; a missing one
  // gives 50.
  if (layer != nullptr && mode == 0 && layer->locked) {
    const auto fade = header_int(drawing.header, "LAYLOCKFADECTL");
    style.locked_fade = fade ? static_cast<std::uint8_t>(std::clamp<std::int64_t>(*fade, 0, 90)) : 50;
  }
  return style;
}

}  // namespace vorn::render
