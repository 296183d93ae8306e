// The DWG file reader: the one entry of the codec's DWG reading. It detects the
// release from the first six bytes, locates the sections through the file
// structure of that release, hands classes, header, handle map and objects to
// their decoders and returns the codec document with a read report. With the
// failsafe option a damaged section, page or record becomes a diagnostic and a
// partial document is still returned.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kestrand/core/cad_error.h"
#include "kestrand/document/cad_document.h"
#include "kestrand/document/notifications.h"
#include "kestrand/support/read_diagnostics.h"

namespace kestrand {

// Per-mille progress of a read (0 to 1000).
using ReadProgress = std::function<void(std::uint32_t)>;

// What a caller may hand through to the AC1009 reader; the reader passes it on
// unchanged.
struct R12ReadHook {
  virtual ~R12ReadHook() = default;
};

// Receives the document and a copy of one decoded entity; returns the entity to
// store (the same or a replacement) or nothing to drop it.
using EntityHook = std::function<std::optional<CadEntity>(const CadDocument&, CadEntity)>;

struct DwgReadOptions {
  // Limits on MESH faces and face indices for the whole read; the memory-derived
  // defaults when absent.
  std::optional<std::uint64_t> max_mesh_faces;
  std::optional<std::uint64_t> max_mesh_face_indices;
  // Damage becomes a diagnostic and reading goes on.
  bool failsafe = false;
  // Notifications of the read; moved into the document at the end.
  NotificationList diagnostics;
  // Issues of the section readers (page skips, truncations); appended to the
  // report's issues at the end.
  ReadDiagnostics section_issues;
  std::optional<std::string> document_label;
  // A code-page name the AC1009 reader uses instead of the file's own.
  std::optional<std::string> code_page_override;
  // The whole file; the caller keeps the bytes alive for the call.
  std::span<const std::uint8_t> input;
  // Where every fixed-layout read stands; clamped to the end on a short read.
  std::uint64_t cursor = 0;
  std::shared_ptr<const ReadProgress> progress;
  std::shared_ptr<R12ReadHook> r12_hook;
};

// What a read returns with its document.
struct ReadReport {
  std::string version_name;
  std::vector<ReaderDiagnostic> issues;
  std::uint64_t object_sections = 0;
  std::uint64_t records_listed = 0;
  std::uint64_t records_processed = 0;
  std::uint64_t records_skipped = 0;
  std::uint64_t entities = 0;
  std::uint64_t objects = 0;
  std::uint64_t table_records = 0;
  std::uint64_t error_notifications = 0;
  std::uint8_t failsafe = 0;
  std::uint8_t structure_read = 0;
  std::uint8_t objects_decoded = 0;
  std::uint8_t source_format = 0;
  std::uint8_t maintenance_version = 0;
};

struct DwgReadResult {
  CadDocument document;
  ReadReport report;
};

CadResult<DwgReadResult> read_dwg_file(DwgReadOptions& options, const EntityHook& entity_hook = {});
// The bridge's entry: the same call.
CadResult<DwgReadResult> read_dwg_file_entry(DwgReadOptions& options, const EntityHook& entity_hook = {});

// The counts of the report that come from the document itself.
std::uint64_t count_document_entities(const CadDocument& document);
std::uint64_t count_table_records(const CadDocument& document);

}  // namespace kestrand
