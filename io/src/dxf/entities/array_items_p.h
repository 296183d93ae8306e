// Associative arrays: checks that an array's anonymous block really is its
// grid of items and completes the parameters from the block references.
#pragma once

#include <span>

#include "vorn/doc/array_params.h"
#include "vorn/doc/entity.h"

namespace vorn::io {

// True when the block's entities are the array's items (block references in
// placement order); then `source` and the blocks of the replaced items are set.
// On false the parameters may be partly changed and are to be dropped.
bool recover_array_items(doc::ArrayParams& params, std::span<const doc::SharedEntity> block_entities);

}  // namespace vorn::io
