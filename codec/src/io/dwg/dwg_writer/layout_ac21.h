// The section sequence of AC1021 files: the sections in the order they are
// paged (the classes, auxiliary header and header last), then the maps and
// the coded file header.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dwg/file_headers/byte_cursor.h"

namespace kestrand {

// `unwritten`, when given, receives the records left out for want of a writer.
CadResult<void> layout_sections_ac21(ByteCursor& buffer, const CadDocument& document,
                                     std::map<std::string, std::uint64_t>* unwritten = nullptr);

}  // namespace kestrand
