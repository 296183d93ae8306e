// The DWG writer: a codec document as the bytes of a DWG file of the release
// in the document's `version`. The caller's document is never changed; the
// preparation works on a copy made only when a step has to change something.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kestrand/core/cad_error.h"
#include "kestrand/document/cad_document.h"

namespace kestrand {

// With PERF in the environment (any value) the write prints its timing lines
// to standard error.
CadResult<std::vector<std::uint8_t>> write_dwg_file(const CadDocument& document);

// The bytes of the file, and the records left out of it because their kind has
// no DWG record writer, counted by type name.
struct DwgWriteOutput {
  std::vector<std::uint8_t> bytes;
  std::map<std::string, std::uint64_t> unwritten_records;
};
CadResult<DwgWriteOutput> write_dwg_file_with_report(const CadDocument& document);

}  // namespace kestrand
