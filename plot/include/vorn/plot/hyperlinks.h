// Hyperlinks of drawing entities: the "PE_URL" extended data that CAD programs
// attach to an entity.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/doc/entity.h"

namespace vorn::plot {

using HyperlinkPair = std::pair<doc::Handle, std::string>;

// The entity's handle and address, when its extended data holds a "PE_URL"
// application (ASCII case ignored) followed, before the next application, by
// an address of 1 to 2048 bytes.
std::optional<HyperlinkPair> entity_hyperlink(const doc::Entity& entity);

inline constexpr std::size_t kMaxHyperlinks = 10000;

// The links a PDF may carry, at most 10000: the caller's own pairs first (those
// with addresses of at most 2048 bytes), then, when `entity_hyperlinks` is set,
// the entities' own links ordered by handle, one per handle, leaving out
// handles the caller's pairs already name.
std::vector<HyperlinkPair> collect_hyperlinks(const doc::Drawing& drawing, std::span<const HyperlinkPair> own,
                                              bool entity_hyperlinks);

}  // namespace vorn::plot
