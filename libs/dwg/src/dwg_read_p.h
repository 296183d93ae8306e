// The narrow door to the codec's failsafe DWG file reader: the document it
// builds and its report of what could not be read.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "kestrand/core/cad_error.h"
#include "kestrand/document/cad_document.h"
#include "kestrand/document/notifications.h"

namespace vorn::dwg {

struct DwgReadReport {
  std::vector<kestrand::ReaderDiagnostic> diagnostics;
  // Object records the file lists; 0 when the reader did not learn it.
  std::uint64_t object_record_count = 0;
  // Records the reader failed to read or decode.
  std::uint64_t failed_record_count = 0;
  // False when the objects of the file could not be read at all.
  bool objects_read = true;
};

struct DwgRead {
  kestrand::CadDocument document;
  DwgReadReport report;
};

// Reads a DWG file in failsafe mode: one undecodable record is dropped or kept
// raw with a diagnostic, never fatal to the whole file.
kestrand::CadResult<DwgRead> read_dwg_failsafe(std::span<const std::uint8_t> input);

}  // namespace vorn::dwg
