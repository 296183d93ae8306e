/*
 * Builds a plain block insert by handing Insert::make no attributes.
 */
#include "entities/new_insert.h"

#include <utility>

namespace kestrand {

Insert new_insert(std::string block_name, const Vector3& point) {
  return Insert::make(std::move(block_name), {}, point);
}

}  // namespace kestrand
