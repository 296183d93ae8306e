// The entity type names that both the ENTITIES dispatcher and the block reader
// read with a reader of their own, matched exactly as written.
#pragma once

#include <optional>
#include <string_view>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "entities/cad_entity.h"
#include "io/dxf/pair_stream.h"

namespace kestrand {

// Reads one entity of a listed type; none when the reader yields no entity.
using ListedEntityReader = CadResult<std::optional<CadEntity>> (*)(DxfPairStream& stream, std::string_view type_name);

// Reads one entity of a listed type and adds it to the ENTITIES section's
// list (see `add_section_entity`), its record built straight in the
// document's entity arena.
using ListedEntityAdder = CadResult<void> (*)(DxfPairStream& stream, std::string_view type_name,
                                              CadDocument& document);

// The readers of a listed type: every type has a reader; the types read into
// one record of their own also have an adder.
struct ListedEntityReaders {
  ListedEntityReaders(ListedEntityReader reader, ListedEntityAdder adder = nullptr) : read(reader), add(adder) {}
  ListedEntityReader read;
  ListedEntityAdder add;
};

// The reader of a type name both dispatchers list, or null.
ListedEntityReader listed_entity_reader(std::string_view type_name);
// The readers of a type name both dispatchers list, or null.
const ListedEntityReaders* listed_entity_readers(std::string_view type_name);

}  // namespace kestrand
