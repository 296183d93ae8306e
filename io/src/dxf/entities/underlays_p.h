// PDF underlays. A PDFUNDERLAY entity carries the placement, clip and display
// settings and refers (group 340) to a PDFDEFINITION object of the OBJECTS
// section, which holds the file path and the page; a DICTIONARY lists the
// definition under its name. The entity is read with the other entities; the
// second OBJECTS pass reads the definitions and copies their data into the
// underlays of model space, the layouts and the block definitions.
//
// The file path is only data here: it is never opened by the import. Whoever
// loads the page later opens it as a regular file with the size check.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vorn/doc/drawing.h"
#include "vorn/doc/entity.h"
#include "vorn/dxf/sections.h"
#include "vorn/dxf/tag.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

// The clip of a PDFUNDERLAY record and the count of a "CLIP" key of its
// VORN_PDF data are cut to this many points.
inline constexpr std::size_t kUnderlayClipLimit = 100'000;
// Text copied from definitions into underlays by one second pass, in bytes.
inline constexpr std::uint64_t kUnderlayTextBudget = 67'108'864;

// One PDFDEFINITION object.
struct PdfDefinition {
  std::string file_path;
  std::string name;  // the dictionary entry that lists the definition; empty when none
  std::uint32_t page = 1;
  friend bool operator==(const PdfDefinition&, const PdfDefinition&) = default;
};

// Definition handle (its group 5) -> definition.
using PdfDefinitions = std::unordered_map<HandleKey, PdfDefinition>;
// A dictionary entry's handle -> the entry name listing it first.
using DictionaryNames = HandleNames;

// The page number of a text: white space trimmed, leading non-digits skipped,
// the run of digits that follows as an unsigned 32-bit number; 1 when there is
// no digit, the number does not fit or is 0.
std::uint32_t page_number_from_text(std::string_view text);

// The payload of a PDFUNDERLAY record (its tags after the group 0). Never fails.
doc::Underlay read_pdf_underlay(std::span<const dxf::DxfTag> tags);

// Adds what one OBJECTS record says: the entries of a "DICTIONARY" to `names`
// (first listing wins), a "PDFDEFINITION" to `definitions` (a later one with
// the same handle replaces it). Records of other types are passed over.
void read_underlay_definition_record(PdfDefinitions& definitions, DictionaryNames& names,
                                     std::string_view type_name, std::span<const dxf::DxfTag> tags);

// Completes the PDF underlays: reads the definitions of every "OBJECTS"
// section, names them after their dictionary entries, and writes file path,
// name (while the text budget lasts) and page into each underlay whose link
// resolves, in model space, the layouts and the block definitions.
// `underlay_links`: PDFUNDERLAY handle -> the handle text of its group 340.
void read_objects_second_pass(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing,
                              const std::unordered_map<doc::Handle, std::string>& underlay_links);

}  // namespace vorn::io
