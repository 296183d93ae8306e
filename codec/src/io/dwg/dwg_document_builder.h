// The document builder: turns the records of the object section of an AC1012+
// DWG file into the codec document. It catalogues every record of the handle
// map, reads the symbol-table records itself, decodes all other records in
// parallel chunks through the record decoder, commits the results in catalog
// order and runs the passes that link and complete the document. A record that
// cannot be read is skipped, reported and counted; the build never fails.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "document/cad_document.h"
#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_stream_readers/handle_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "support/read_diagnostics.h"

namespace kestrand {

struct BuilderInput {
  DwgObjectReader reader;
  // Beside the object reader, whose own fields do not include the handle map.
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

// Why a build that skipped records failed: the message of the first issue of
// a record that was lost, passing over the notes of records that were kept
// (preserved as raw data, or a MESH cut by the face budget); "Invalid DWG
// object records" when every issue is such a note.
std::string skipped_records_message(const ReadDiagnostics& issues);

BuildOutcome build_document(BuilderInput input, CadDocument& document, const EntityHook& entity_hook = {});

struct DecodedChunk;
struct DecodeWorkItem;

// 1 when a dictionary entry named LIGHTINGUNITS (ASCII case ignored) points
// to a dictionary variable whose value, white space trimmed, is "2"; else 0.
// Reads the DICTIONARY and DICTIONARYVAR records among `items`; records that
// do not read are passed over.
std::uint8_t lighting_units_flag(const DwgObjectReader& reader, std::span<const DecodeWorkItem> items);

// The commit's bookkeeping of one decoded chunk beside its records: when every
// record is kept raw (`raw_all`), each vertex, face, attribute and SEQEND of
// the chunk is filed under its owner in `child_owners`; the document takes the
// chunk's section view style when it has none yet.
void commit_chunk_side_records(CadDocument& document, const DecodedChunk& chunk, bool raw_all);

}  // namespace kestrand
