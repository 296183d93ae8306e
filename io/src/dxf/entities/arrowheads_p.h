// Arrowhead blocks equal to the built-in arrowheads: the import leaves such a
// block out when nothing refers to it, because scene building draws the same
// shape itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/doc/entity.h"
#include "vorn/doc/store.h"
#include "vorn/geom/arrowhead.h"
#include "vorn/geom/vec.h"

namespace vorn::io {

// The built-in arrowhead of a kind (0 closed filled ... 19 none) with its tip
// at (0, 0), pointing along +x, size 1: polylines and filled triangles.
struct ArrowheadShape {
  std::vector<std::vector<geom::Vec2>> polylines;
  std::vector<geom::Vec2> triangles;  // three points each
};
using ArrowheadGeometry = std::function<std::optional<ArrowheadShape>(std::uint8_t kind)>;

// The built-in arrowhead shape the scene draws for a kind (tip at the origin,
// along +x, size 1); none for a kind beyond the table.
std::optional<ArrowheadShape> builtin_arrowhead_shape(std::uint8_t kind);

// The arrowhead kind of a name (trimmed, leading '_' skipped, ASCII letters
// and digits kept, lower-cased); 0 for names not listed.
std::uint8_t arrowhead_kind_by_name(std::string_view name);
// The built-in arrowhead that a block name names; none for other names. The
// closed-filled kind, which the name lookup also gives for names it does not
// know, counts only for "filled" and "closedfilled" (leading underscores and
// ASCII case ignored).
std::optional<geom::ArrowheadKind> is_arrowhead_block_name(std::string_view name);

// The built-in arrowhead as LINE and SOLID entities (layer "0", colour ByBlock).
std::optional<std::vector<doc::Entity>> builtin_arrowhead_entities(std::uint8_t kind,
                                                                  const ArrowheadGeometry& geometry);

// Whether the block's entities equal the built-in arrowhead of its name.
bool block_matches_builtin_arrowhead(std::string_view name, std::span<const doc::SharedEntity> entities,
                                     const ArrowheadGeometry& geometry = builtin_arrowhead_shape);
bool block_matches_builtin_arrowhead(std::string_view name, const doc::ObjectStore& entities,
                                     const ArrowheadGeometry& geometry = builtin_arrowhead_shape);

}  // namespace vorn::io
