// Dimension associations from DIMASSOC objects.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "dxf/entities/entity_updates_p.h"
#include "vorn/doc/drawing.h"
#include "vorn/dxf/tag.h"

namespace vorn::io {

// Applies one DIMASSOC record to the DIMENSION it names (the first record for
// a dimension wins).
void read_dim_assoc(doc::Drawing& drawing, std::span<const dxf::DxfTag> tags);
// The same for a pass over many records, with its space index.
void read_dim_assoc(SpaceStores& spaces, std::span<const dxf::DxfTag> tags);
// The index of the vertex nearest to a point (first of equal distances).
std::optional<std::size_t> nearest_vertex_index(std::span<const doc::LwVertex> vertices, geom::Vec2 point);

}  // namespace vorn::io
