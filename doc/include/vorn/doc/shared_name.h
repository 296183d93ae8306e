// The document model's names are the shared names of the base library.
#pragma once

#include "vorn/base/shared_name.h"

namespace vorn::doc {

using vorn::NameInterner;
using vorn::SharedName;

}  // namespace vorn::doc
