// The AC1009 (release 11/12) DWG reader. It decodes the file's table and
// entity records into DXF group pairs, writes them as R12 ASCII DXF text in
// memory and reads that text back with the codec's DXF reader, so every entity
// is built by the same code as in a DXF file. Around that it applies what DXF
// cannot carry: the header variables, the VX table, handles for files without
// them and the record data kept for an AC1009 writer. A file with any bad
// section, record or link is refused whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dwg/r12/entities.h"
#include "io/dwg/r12/header.h"
#include "io/dwg/r12/import_handles.h"
#include "io/dwg/r12/table_sections.h"
#include "io/dwg/r12/traversal.h"

namespace kestrand {

// Everything the reader has before the DXF read-back.
struct R12DxfImage {
  R12HeaderBlock header;
  R12TableLists tables;
  R12RecordLists lists;
  R12HandleBase handles;
  // Table record handle -> the word stored after its name.
  std::unordered_map<std::uint64_t, std::int16_t> table_words;
  // The text code page handed to the table and section reads.
  std::string code_page_name;
  // The R12 DXF text, lines ended by a line feed.
  std::string text;
};

// Steps up to and including the DXF text.
CadResult<R12DxfImage> build_r12_dxf_image(std::span<const std::uint8_t> bytes, const R12TextConversion& name_fold,
                                           const std::optional<std::string>& code_page_name);

CadResult<CadDocument> read_r12_dwg(std::span<const std::uint8_t> bytes, const R12TextConversion& name_fold,
                                    const std::optional<std::string>& code_page_name);

// The header variables of the stored header block read into a document's
// header with the drawing's code page (or the named one when it is not the
// UTF-8 pass-through), with a fresh extension record.
CadResult<void> apply_r12_header(const R12HeaderBlock& block, HeaderVariables& header,
                                 const std::optional<std::string>& code_page_name);

// An empty list gets one name: layer "0", linetype "CONTINUOUS", style and
// dimension style "STANDARD", block "*MODEL_SPACE", application "ACAD".
void ensure_r12_default_names(R12TableNames& names);

// Appends one DXF section of the records.
void write_r12_dxf_section(std::string& text, std::string_view section_name,
                           const std::vector<R12EntityRecord>& records);

// Gives VERTEX, ATTRIB and SEQEND records a group 330 naming the handle of the
// POLYLINE or INSERT they follow.
void set_r12_compound_owners(std::vector<R12EntityRecord>& records);

// The name of record `index` of one table; none for an index out of range.
std::optional<std::string> r12_table_record_name(const R12TableLists& tables, R12TableKind table, std::int32_t index);

// The first group-5 text as a hexadecimal handle, or none.
std::optional<std::uint64_t> r12_record_handle(const R12PairList& pairs);

// The first VIEWPORT record, entities first, whose file address is the word.
const R12EntityRecord* find_vx_viewport(const std::vector<R12EntityRecord>& entities,
                                        const std::vector<R12EntityRecord>& blocks, std::uint16_t address_word);

}  // namespace kestrand
