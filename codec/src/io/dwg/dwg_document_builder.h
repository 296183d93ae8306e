// The document builder: turns the records of the object section of an AC1012+
// DWG file into the codec document. It catalogues every record of the handle
// map, reads the symbol-table records itself, decodes all other records in
// parallel chunks through the record decoder, commits the results in catalog
// order and runs the passes that link and complete the document. A record that
// cannot be read is skipped, reported and counted; the build never fails.
#pragma once

#include <cstdint>
#include <memory>

#include "document/cad_document.h"
#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_stream_readers/handle_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "support/read_diagnostics.h"

namespace kestrand {

struct BuilderInput {
  DwgObjectReader reader;
  HandleMap handle_map;
  NotificationList notifications;
  std::shared_ptr<const ReadProgress> progress;
  bool failsafe = false;
};

struct BuildOutcome {
  NotificationList notifications;
  ReadDiagnostics issues;
  std::uint64_t records_processed = 0;
  std::uint64_t records_skipped = 0;
};

void set_builder_progress(BuilderInput& input, std::shared_ptr<const ReadProgress> progress);

BuildOutcome build_document(BuilderInput input, CadDocument& document, const EntityHook& entity_hook = {});

}  // namespace kestrand
