// OLE frames kept as Unsupported records: reading the frame corners from the
// kept groups and rewriting them (groups and the binary header of the 310
// data) when the entity is transformed.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "vorn/doc/entity_common.h"
#include "vorn/geom/affine.h"

namespace vorn::doc {

// The first 10, 20, 11 and 21 groups outside application brace groups, as
// (position in the list, value) in that order; none unless all four are
// present and parse as finite numbers.
std::optional<std::array<std::pair<std::size_t, double>, 4>> scan_tags_skipping_brace_groups(
    std::span<const RawGroup> groups);

// Rewrites the corner groups and the corners of the binary header for a
// transform applied to the frame; leaves the groups alone when the corners
// cannot be read.
void transform_ole_frame_groups(std::vector<RawGroup>& groups, const geom::Affine2& affine);

}  // namespace vorn::doc
