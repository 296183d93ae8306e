// The records of dynamic blocks, as the document keeps them. AuxiliaryObjectBody
// is the tagged union the class-name reader returns.
#pragma once

#include "kestrand/objects/dynamic_block_records.h"

namespace kestrand {

using AuxiliaryObjectBody = DynamicBlockBody;

}  // namespace kestrand
