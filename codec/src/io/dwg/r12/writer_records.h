// The records an AC1009 file is written from, read back from the DXF text the
// document was rendered as: the ENTITIES and BLOCKS records and the ten symbol
// tables as DXF names with group pairs, completed with what the text cannot
// carry and the document kept from an AC1009 file it was read from.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/cad_error.h"
#include "core/code_page.h"
#include "document/cad_document.h"
#include "io/dwg/r12/entities.h"
#include "io/dwg/r12/table_locators.h"

namespace kestrand {

struct R12RecordSet {
  std::vector<R12EntityRecord> entity_records;
  std::vector<R12EntityRecord> block_records;  // BLOCK and ENDBLK included
  // BLOCK, LAYER, STYLE, LTYPE, VIEW, UCS, VPORT, APPID, DIMSTYLE, VX.
  std::array<std::vector<R12EntityRecord>, kR12TableCount> table_lists;
};

CadResult<R12RecordSet> collect_r12_records(std::string_view dxf_text, std::optional<CodePage> code_page);

// Table words, block address words, the filters of records an AC1009 file has
// no room for, text-style names, block flags and the VX records.
void prepare_r12_records(R12RecordSet& records, const CadDocument& document);

// SEQEND records take the SEQEND handle their POLYLINE or INSERT kept.
void restore_seqend_handles(const CadDocument& document, std::vector<R12EntityRecord>& records);

// VIEWPORT records take the legacy "ACAD" extended data of their viewport
// entity in place of the "ACAD" data they carry.
CadResult<void> attach_legacy_viewport_xdata(const CadDocument& document, std::vector<R12EntityRecord>& records);

}  // namespace kestrand
