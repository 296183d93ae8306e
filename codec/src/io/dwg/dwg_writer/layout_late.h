// The section sequence of the AC1018, AC1024, AC1027 and AC1032 paged layout:
// which sections are built, in which order they are paged, and with which
// page sizes.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dwg/file_headers/byte_cursor.h"

namespace kestrand {

// The maintenance version these releases are written with (the document's own
// is not used): AC1018 0, AC1024 30, AC1027 29, AC1032 4.
std::uint8_t paged_maintenance_version(DwgVersion version);
// The page size of the preview section: its length rounded up to 32, at least 32.
std::uint64_t preview_page_size(std::uint64_t length);

// Encodes the records, builds the thirteen sections and writes the paged file;
// `unwritten`, when given, receives the records left out for want of a writer.
CadResult<void> layout_sections_late(ByteCursor& buffer, const CadDocument& document, DwgVersion version,
                                     std::map<std::string, std::uint64_t>* unwritten = nullptr);

}  // namespace kestrand
