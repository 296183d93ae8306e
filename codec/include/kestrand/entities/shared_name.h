// The codec's entity names are the shared names of the base library.
#pragma once

#include "vorn/base/shared_name.h"

namespace kestrand {

using vorn::SharedName;

}  // namespace kestrand
