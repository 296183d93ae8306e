// write_dwg_file: the pre-write check, the preparation of a working copy,
// then the file layout of the target release.

#include <cstdio>
#include <optional>
#include <utility>

#include "document/export_view.h"
#include "io/dwg/dwg_file_structure.h"
#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_writer.h"
#include "io/dwg/dwg_writer/class_preparation.h"
#include "io/dwg/dwg_writer/down_level.h"
#include "io/dwg/dwg_writer/layout_ac21.h"
#include "io/dwg/dwg_writer/layout_late.h"
#include "io/dwg/dwg_writer/named_color_objects.h"
#include "io/dwg/dwg_writer/prewrite_check.h"
#include "io/dwg/dwg_writer/roundtrip_pruning.h"
#include "io/dwg/embedded_entity.h"
#include "io/dwg/file_headers/ac15_layout.h"
#include "io/dwg/r12/writer.h"
#include "io/dwg/version_info.h"
#include "io/dxf/writer/document_writer.h"
#include "support/roundtrip_records.h"
#include "support/table_style_roundtrip.h"
#include "support/visual_style_roundtrip.h"

namespace kestrand {

namespace {

// Runs the layout routine of the release on a fresh buffer and hands that buffer over without a
// copy. The routines get the address of the caller's map, so entries they add remain there even
// when an error is returned.
CadResult<std::vector<std::uint8_t>> write_layout(const CadDocument& document, DwgVersion version,
                                                  std::map<std::string, std::uint64_t>& unwritten) {
  ByteCursor buffer;
  switch (version) {
    case DwgVersion::AC1012:
    case DwgVersion::AC1014:
    case DwgVersion::AC1015:
      if (auto result = layout_sections_early(buffer, document, version, &unwritten); !result.ok()) return std::move(result).error();
      return std::move(buffer.bytes);
    case DwgVersion::AC1018:
    case DwgVersion::AC1024:
    case DwgVersion::AC1027:
    case DwgVersion::AC1032:
      if (auto result = layout_sections_late(buffer, document, version, &unwritten); !result.ok()) return std::move(result).error();
      return std::move(buffer.bytes);
    case DwgVersion::AC1021:
      if (auto result = layout_sections_ac21(buffer, document, &unwritten); !result.ok()) return std::move(result).error();
      return std::move(buffer.bytes);
    // write_dwg_file_with_report deals with both of these values before it calls this function;
    // they are listed so that the switch covers them too.
    case DwgVersion::Unknown:
    case DwgVersion::AC1009:
      break;
  }
  return CadError::unsupported_version("Unknown version");
}

}  // namespace

// The same write as write_dwg_file_with_report, with the map of unwritten records dropped.
CadResult<std::vector<std::uint8_t>> write_dwg_file(const CadDocument& document) {
  auto written = write_dwg_file_with_report(document);
  if (!written.ok()) return std::move(written).error();
  return std::move(written.value().bytes);
}

CadResult<DwgWriteOutput> write_dwg_file_with_report(const CadDocument& document) {
  // Runs on the document as given, before anything is copied or prepared, so a refusal costs only
  // the scan.
  if (auto check = check_writable_for_release(document); !check.ok()) return std::move(check).error();
  const DwgVersion version = document.version;
  // R12 leaves here: none of the preparation below is applied to it, and its map of unwritten
  // records stays empty.
  if (version == DwgVersion::AC1009) {
    auto r12 = write_r12_dwg(document);
    if (!r12.ok()) return std::move(r12).error();
    return DwgWriteOutput{std::move(r12).value(), {}};
  }

  std::optional<CadDocument> with_roundtrip = build_roundtrip_xrecords(document, dwg_loft_curve_codec());
  // The view owns the document that was built with round-trip records, or else refers to the
  // caller's, which is const and must not be changed by the steps below.
  ExportView view = with_roundtrip ? ExportView(std::in_place, std::move(*with_roundtrip)) : ExportView(document);
  // Moving the value out leaves the optional engaged, so this destroys the moved-from document now
  // instead of at the end of the function.
  with_roundtrip.reset();
  add_surface_classes(view);
  add_builtin_entity_classes(view);
  ensure_table_blocks(view);
  // Write access is asked for only when the tables need it, so that an unaffected document is not
  // copied for this step.
  if (view.get().tables_need_rekey()) view.mut().rekey_tables();
  sync_active_vport_from_header(view);
  prune_roundtrip_records(view);
  if (auto named = assign_named_color_objects(view); !named.ok()) return std::move(named).error();

  const bool perf = perf_enabled();
  const std::uint64_t start = monotonic_ns();
  if (version == DwgVersion::Unknown) return CadError::unsupported_version("Unknown version");

  std::optional<CadDocument> copy;
  // A separate copy is made only when handles are missing or the target is below AC1027. An AC1027
  // or AC1032 document with its handles assigned is written straight from the view.
  if (view.get().has_unassigned_handles() || !version_at_least(version, DwgVersion::AC1027)) {
    copy.emplace(view.get());
    CadDocument& prepared = *copy;
    // Comes before the down-level steps, so they start from a document whose entries can be
    // referred to by handle.
    if (prepared.has_unassigned_handles()) prepared.assign_missing_handles();
    if (!version_at_least(version, DwgVersion::AC1027)) {
      // A document whose source_version equals the target keeps its class list.
      if (prepared.source_version != static_cast<std::uint8_t>(version)) rebuild_classes_for_release(prepared);
      if (!version_at_least(version, DwgVersion::AC1018)) add_builtin_object_classes(prepared);
      prepare_down_level_objects(prepared);
      build_table_style_roundtrip_records(prepared);
      build_visual_style_roundtrip_records(prepared);
    }
  }
  // Refers into either the copy or the view, both of which live until the function returns.
  const CadDocument& written = copy ? *copy : view.get();
  DwgWriteOutput output;
  auto result = write_layout(written, version, output.unwritten_records);
  // Printed for a failed layout as well, since the result is tested afterwards. The clock started
  // after the view was prepared, so the total covers the copy, the down-level steps and the
  // layout.
  if (perf) {
    std::fprintf(stderr, "[perf] dwg-write total=%.1fms version=%.*s entities=%llu objects=%zu\n", elapsed_ms(start),
                 static_cast<int>(dwg_version_name(version).size()), dwg_version_name(version).data(),
                 static_cast<unsigned long long>(count_document_entities(written)), written.objects.size());
  }
  if (!result.ok()) return std::move(result).error();
  output.bytes = std::move(result).value();
  return output;
}

}  // namespace kestrand
