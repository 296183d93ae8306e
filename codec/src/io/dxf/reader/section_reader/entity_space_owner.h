// Which space the entities of the ENTITIES section belong to. Every entity
// of that section is a model-space or paper-space entity; its owner (330)
// only says which block record holds that space.
#pragma once

#include <cstddef>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "entities/cad_entity.h"

namespace kestrand {

// Adds an entity of the ENTITIES section. An owner that names no block record
// is dropped first, so the entity goes to paper space when its 67 flag says
// so and to model space otherwise (attributes keep theirs: they are owned by
// their insert).
CadResult<void> add_section_entity(CadDocument& document, CadEntity entity);
// The same for an entity made by `CadDocument::make_entity`.
CadResult<void> add_section_entity(CadDocument& document, SharedEntity entity);

// After the section (its entities from index `first` on): model-space
// entities listed in a block record that is neither *Model_Space nor a paper
// space go to model space. When *Model_Space holds nothing and all of them
// name one record that holds nothing else, that record is the model space
// under another name (an anonymous "*U" record, say): it is renamed
// *Model_Space and takes the place of the empty one, keeping its handle.
void settle_section_entity_owners(CadDocument& document, std::size_t first);

}  // namespace kestrand
