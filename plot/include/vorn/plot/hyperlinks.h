// Hyperlinks of drawing entities: the "PE_URL" extended data that CAD programs
// attach to an entity.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "vorn/doc/entity.h"

namespace vorn::plot {

using HyperlinkPair = std::pair<doc::Handle, std::string>;

// The entity's handle and address, when its extended data holds a "PE_URL"
// application (ASCII case ignored) followed, before the next application, by
// an address of 1 to 2048 bytes.
std::optional<HyperlinkPair> entity_hyperlink(const doc::Entity& entity);

}  // namespace vorn::plot
