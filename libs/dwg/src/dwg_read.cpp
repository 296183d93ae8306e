/*
 * Runs the codec's DWG reader in failsafe mode over the input bytes and moves its document, issues
 * and record counts into a DwgRead.
 */
#include "dwg_read_p.h"

#include "kestrand/io/dwg/dwg_reader.h"

namespace vorn::dwg {

kestrand::CadResult<DwgRead> read_dwg_failsafe(std::span<const std::uint8_t> input) {
  kestrand::DwgReadOptions options;
  options.failsafe = true;
  options.input = input;
  // The reader itself puts back what the codec's round-trip records hold.
  auto read = kestrand::read_dwg_file_entry(options);
  if (!read) return read.error();
  DwgRead out;
  out.document = std::move(read->document);
  out.report.diagnostics = std::move(read->report.issues);
  out.report.object_record_count = read->report.records_listed;
  out.report.failed_record_count = read->report.records_skipped;
  // No decoded object counts as unread although this call succeeds; dxf_from_read turns that into
  // an error.
  out.report.objects_read = read->report.objects_decoded != 0;
  return out;
}

}  // namespace vorn::dwg
