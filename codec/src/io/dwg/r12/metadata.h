// What an AC1009 entity record holds that DXF groups cannot carry (viewport
// indexes of records and their children, a SHAPE's number and style), put on
// the entities after the document was read back from its DXF text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dwg/r12/entities.h"
#include "io/dwg/r12/table_sections.h"

namespace kestrand {

// The first group-5 text, trimmed, as a hexadecimal handle; none when absent,
// not a number, or 0.
std::optional<std::uint64_t> r12_pairs_handle(const R12PairList& pairs);

// Copy-on-write access to one entity of a document's list.
CadEntity& make_entity_mut(SharedEntity& entity);

// Whether a record of either list has a viewport index or is a SHAPE: only
// then has apply_r12_metadata anything to put on the entities.
bool r12_records_carry_metadata(const std::vector<R12EntityRecord>& entities,
                                const std::vector<R12EntityRecord>& blocks);

CadResult<void> apply_r12_metadata(CadDocument& document, const std::vector<R12EntityRecord>& entities,
                                   const std::vector<R12EntityRecord>& blocks,
                                   std::span<const R12TableRecord> style_records);

}  // namespace kestrand
