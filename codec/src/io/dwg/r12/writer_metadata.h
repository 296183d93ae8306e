// What the records an AC1009 file is written from take from the document's
// entities beyond their DXF groups: the viewport indexes of records and their
// children, and a SHAPE's number and shape-file style.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dwg/r12/entities.h"

namespace kestrand {

// The records [first, end) that belong to record i: the ATTRIB run of an
// INSERT with attributes or the VERTEX run of a POLYLINE, with the SEQEND
// that closes it.
std::pair<std::size_t, std::size_t> r12_compound_span(const std::vector<R12EntityRecord>& records, std::size_t i);

CadResult<void> attach_r12_record_metadata(const CadDocument& document, std::vector<R12EntityRecord>& records,
                                           const std::vector<R12EntityRecord>& style_records);

}  // namespace kestrand
