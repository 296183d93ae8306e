// explode_entity: turns one entity into simpler entities that draw the same
// thing, for a writer that cannot store the entity as it is. Circles become
// arcs, splines, helices and leaders become lines; the composite kinds go to
// the explode routines of the geometry operations. The input is never changed.
#pragma once

#include <vector>

#include "entities/cad_entity.h"

namespace kestrand {

// Every returned entity is new (handle 0) and carries the common data of its
// source as clone_entity_common gives it. Kinds that are already simple, or
// have no explode, give an empty list. Never fails.
std::vector<CadEntity> explode_entity(const CadEntity& entity);

}  // namespace kestrand
