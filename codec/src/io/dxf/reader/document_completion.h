// The repairs that follow a DXF read: default records whose handles clash with
// the file's, cross references, text-style references, layouts without block
// records, the legacy extended data of older releases, and the read report.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/cad_document.h"
#include "io/dxf/reader/dxf_document_reader.h"

namespace kestrand {

// (table kind, record name as stored) -> handle of every default record a new
// document holds, taken before the read. The kinds are "layers", "line_types",
// "text_styles", "dim_styles", "app_ids", "views", "vports", "ucss",
// "vx_table" and "block_records".
using DefaultRecordSnapshot = std::map<std::pair<std::string, std::string>, std::uint64_t>;

DefaultRecordSnapshot snapshot_default_records(const CadDocument& document);

bool is_default_record_colliding(const DefaultRecordSnapshot& snapshot,
                                 const std::unordered_map<std::uint64_t, std::uint64_t>& use_counts,
                                 const std::string& table_kind, const std::string& record_name, std::uint64_t handle);

// Unbound block records named "*paper_space" (lower-cased), taken as (false,
// 0, handle), or "*paper_space" and an unsigned number, as (true, number,
// handle); sorted plain name first, then by number, then by handle.
std::vector<std::tuple<bool, std::uint64_t, std::uint64_t>> collect_unused_paper_space_records(
    const std::unordered_map<std::uint64_t, std::string>& names, const std::unordered_set<std::uint64_t>& bound);

// (surface handle, history object handle) of the surfaces whose history link
// is kept in their "QUORVANE_SURFACE_HISTORY_V1" record.
std::vector<std::pair<std::uint64_t, std::uint64_t>> collect_surface_history_links(const CadDocument& document);

// What the section loop counted, for the read report.
struct SectionLoopTotals {
  std::uint64_t sections_read = 0;
  std::uint64_t records_read = 0;
  std::uint64_t errors = 0;
  bool some_section_counted = false;
  bool eof_seen = false;
};

// Runs the completion steps in their order and joins document and report.
ReadOutcome complete_dxf_document(CadDocument document, const DefaultRecordSnapshot& snapshot,
                                  const SectionLoopTotals& totals, DxfReadRequest& request,
                                  ReadDiagnostics diagnostics);

}  // namespace kestrand
