// Clipping scene items: a sub-scene copied item by item into a builder's
// scene, each item cut to a rectangle, to the inside of a clip region, or to
// its outside, with the per-item side lists kept aligned.
#pragma once

#include <variant>

#include "builder_p.h"
#include "vorn/geom/clip.h"

namespace vorn::render {

struct ClipInside {
  const geom::ClipRegion* region;
};
struct ClipOutside {
  const geom::ClipRegion* region;
};
using ClipShape = std::variant<geom::ClipRect, ClipInside, ClipOutside>;

void clip_scene_item(SceneBuilder& target, const Scene& source, const SceneItem& item, const ClipShape& clip);
// With the per-item lists (layers, line styles, glyphs); nested-record counts
// and the truncated flag are the caller's.
void merge_clipped_content(SceneBuilder& target, const Scene& source, const ClipShape& clip);
// The plain form used for viewport content: warnings, then every item.
void merge_clipped_subscene(SceneBuilder& target, const Scene& source, const ClipShape& clip);

}  // namespace vorn::render
