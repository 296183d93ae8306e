// Steps the DWG file-structure reader runs between and after its section
// reads: the AcDb:Template section, section names of R2004 descriptors, the
// AcDb:SummaryInfo section, the extended data of FIELD objects once every
// application id is known, block insertion units from "DesignCenter Data", and
// reporting a read problem as a notification and a diagnostic.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/cad_error.h"
#include "core/code_page.h"
#include "document/cad_document.h"
#include "support/read_diagnostics.h"

namespace kestrand {

// Extended-data groups not yet turned into records: (application handle, bytes).
using PendingExtendedData = std::unordered_map<std::uint64_t, std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>>;

// What the reader steps receive from the file-structure reader.
struct DwgReadState {
  CadDocument& document;
  DwgVersion version = DwgVersion::Unknown;
  PendingExtendedData pending_eed;
  std::vector<std::uint64_t> awaiting_acis;  // ascending
};

// MEASUREMENT (0 or 1) from the AcDb:Template section.
CadResult<std::uint16_t> read_template_section(std::span<const std::uint8_t> bytes, DwgVersion version);

// The bytes before the first zero of a 64-byte name field, as UTF-8 (invalid
// sequences as U+FFFD).
std::string section_name_from_field(std::span<const std::uint8_t> field);

// One summary string at the cursor (count, then UTF-16 units or code-page
// bytes); the cursor moves past what was read.
std::string read_summary_string(std::span<const std::uint8_t> bytes, std::size_t& cursor, bool unicode,
                                CodePage code_page);
SummaryInfo read_summary_info(std::span<const std::uint8_t> bytes, bool unicode, CodePage code_page);

// The DWG read itself leaves nothing deferred: the builder decodes FIELD
// extended data with the record (every application id is known after pass 1)
// and files it on the FIELD object when it commits the chunk.
void attach_deferred_field_xdata(DwgReadState& state);
void apply_design_center_units(DwgReadState& state);

void report_read_issue(NotificationList& notifications, ReadDiagnostics& diagnostics, std::string code,
                       std::uint8_t stage, std::optional<std::string> section, std::string message);

}  // namespace kestrand
