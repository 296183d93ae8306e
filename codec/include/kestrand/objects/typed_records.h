// The typed records that associative and extended objects keep beside their
// group-coded data: the records as the DWG reader decodes them.
#pragma once

#include "kestrand/objects/assoc_records.h"
#include "kestrand/objects/extended_object_bodies.h"

namespace kestrand {

struct ExtendedObjectRecord {
  ExtendedObjectBody body;
};

}  // namespace kestrand
