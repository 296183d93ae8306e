// Regions the program writes as LWPOLYLINE records: the polyline carries the
// outline loop, the program's extended data mark it as a region (or as a piece
// of one, which is dropped) and list the further loops.
#pragma once

#include <optional>
#include <span>

#include "vorn/doc/entity.h"
#include "vorn/dxf/tag.h"

namespace vorn::io {

inline constexpr std::size_t kMaxRegionDataLoops = 9'999;
inline constexpr std::size_t kMaxRegionDataVertices = 1'000'000;

// What an LWPOLYLINE record becomes: a Region, the polyline unchanged, or
// nothing (a region piece).
std::optional<doc::EntityKind> read_region(std::span<const dxf::DxfTag> tags, doc::LwPolyline polyline);

}  // namespace vorn::io
