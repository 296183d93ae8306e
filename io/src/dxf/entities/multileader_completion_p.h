// Finishing multileaders once every entity and block definition is stored:
// block references kept as separate INSERT records move into their
// multileader, and the style and content-block attributes that the record
// named by handle are resolved.
#pragma once

#include <span>
#include <string>
#include <unordered_map>

#include "dxf/entities/entity_reader_p.h"
#include "vorn/doc/drawing.h"
#include "vorn/io/import_references.h"

namespace vorn::io {

// Moves each collection member INSERT into its multileader, store by store
// (model space, each layout, each block definition in name order). A member is
// attached only when its multileader lies in the same store.
void attach_multileader_collection_members(doc::Drawing& drawing,
                                           std::span<const MleaderCollectionMember> members);

// The step of the pass above for one store: a member INSERT whose owner is an
// MLEADER of this store gives its block-reference data to the multileader's
// list at the member's position (appended past the end) and is removed. A
// member whose owner is missing, unreadable or of another kind stays as it is.
void attach_collection_members_in_store(doc::ObjectStore& store, std::span<const MleaderCollectionMember> members);

// Gives each recorded multileader its style name (through `object_names`,
// keyed by normalize_handle_text()) and rebuilds the attributes of its content block from
// the attribute definitions of that block and the values the record carried.
void resolve_multileader_references(doc::Drawing& drawing, std::span<const MultileaderReference> records,
                                    const std::unordered_map<HandleKey, std::string>& object_names);

}  // namespace vorn::io
