// Entity display style: visibility, colour, linetype with its effective scale,
// lineweight, layer transparency and locked-layer fade of one record, resolved
// from its common properties, the layer table, the header and its context.
#pragma once

#include <optional>

#include "builder_p.h"

namespace vorn::render {

struct EntityDisplayStyle {
  // None: continuous. Points at the drawing's own linetype instead of holding a
  // copy: the drawing outlives every build, and copying dash lists per record costs.
  const doc::Linetype* linetype = nullptr;
  double linetype_scale = 1.0;
  float lineweight = 0.25f;  // millimetres
  ItemColor color;
  bool visible = true;
  std::uint8_t layer_transparency = 0;
  std::uint8_t locked_fade = 0;
};

EntityDisplayStyle entity_display_style(const EntityContext& context, const doc::EntityCommon& common,
                                        std::uint8_t mode);

// LWDEFAULT in millimetres (0.25 when missing or outside 0..211).
float default_lineweight_mm(const doc::HeaderVars& header);

// A header value read as a real: integers convert, texts are parsed; none for
// a point, a failed parse or a missing variable.
std::optional<double> header_real(const doc::HeaderVars& header, std::string_view name);
// A header value read as an integer (HeaderValue::as_int); none when missing or not a number.
std::optional<std::int64_t> header_int(const doc::HeaderVars& header, std::string_view name);

}  // namespace vorn::render
