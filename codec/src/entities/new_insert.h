// The plain INSERT constructor.
#pragma once

#include <string>

#include "core/vector3.h"
#include "entities/insert_entities.h"

namespace kestrand {

// An INSERT of the block at the point: unit scale, no rotation, normal +Z, one
// column and one row, no attributes, default common data.
Insert new_insert(std::string block_name, const Vector3& point);

}  // namespace kestrand
