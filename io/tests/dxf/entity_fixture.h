// Builds entities for tests: a kind under a given handle.
#pragma once

#include <cstdint>
#include <utility>

#include "vorn/doc/entity.h"

namespace vorn::io::testing {

inline doc::Entity entity_of(std::uint64_t handle, doc::EntityKind kind) {
  doc::Entity e;
  e.kind = std::move(kind);
  e.handle = doc::Handle{handle};
  return e;
}

}  // namespace vorn::io::testing
