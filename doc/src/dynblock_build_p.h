// The last stage of the evaluation of a dynamic block reference: the new
// anonymous block with transformed copies of the block's entities, and the
// update of the reference that points it at that block.
#pragma once

#include "vorn/doc/dynblock_eval.h"

namespace vorn::doc {

struct AnonymousBlockInput {
  Handle reference;
  Insert insert;  // the INSERT as read at the start of the evaluation
  SharedBlock reference_block;
  std::string dynamic_block_name;
  const ArrayOffsets* offsets = nullptr;
  HandleMap<bool> visibility;  // entity of the reference's block -> visible
  HandleSet stale;
  Vec2 base_shift;
};

Result<void> build_anonymous_block(Drawing& drawing, DynEvalContext& context, const AnonymousBlockInput& input,
                                   DynEvalSession& session);

}  // namespace vorn::doc
