// Stand-in for a service of the import driver that the block pass calls and
// that is not in the repository yet: the built-in arrowhead comparison. When the driver provides them, the
// callers switch and this file goes away.
#pragma once

#include <string_view>

#include "vorn/doc/store.h"

namespace vorn::io {

// Whether a block's entities equal the built-in arrowhead of that name. The
// stand-in answers no, so every arrowhead-named block is kept.
bool placeholder_block_matches_builtin_arrowhead(std::string_view name, const doc::ObjectStore& entities);

}  // namespace vorn::io
