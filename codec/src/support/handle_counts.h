// The handle range a DXF write reserves for records that have no handle in the
// document (vertices, SEQENDs, new attributes, sort handles, unhandled layers):
// the first handle above everything in use, and how many the write hands out.
#pragma once

#include <cstdint>

#include "document/cad_document.h"

namespace kestrand {

// The larger of the handle seed and every used handle + 1, over entities (and
// attributes), objects, block records with their entities, and every symbol
// table including VX, so reserved handles never collide.
std::uint64_t next_free_handle(const CadDocument& document);
std::uint64_t count_write_allocated_handles(const CadDocument& document, DwgVersion version);

}  // namespace kestrand
