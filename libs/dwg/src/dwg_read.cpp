#include "dwg_read_p.h"

#include "kestrand/io/dwg/dwg_reader.h"
#include "kestrand/support/table_style_roundtrip.h"
#include "kestrand/support/visual_style_roundtrip.h"

namespace vorn::dwg {

// Data that an older release has no place for comes back from the round-trip
// records this codec files in extension dictionaries (the DWG reader itself
// restores the loft data). Each restore fills only what the document lacks,
// so running it again is harmless.
void restore_roundtrip_records(kestrand::CadDocument& document) {
  kestrand::restore_visual_style_roundtrip(document);
  kestrand::restore_table_style_roundtrip(document);
}

kestrand::CadResult<DwgRead> read_dwg_failsafe(std::span<const std::uint8_t> input) {
  kestrand::DwgReadOptions options;
  options.failsafe = true;
  options.input = input;
  auto read = kestrand::read_dwg_file_entry(options);
  if (!read) return read.error();
  DwgRead out;
  out.document = std::move(read->document);
  restore_roundtrip_records(out.document);
  out.report.diagnostics = std::move(read->report.issues);
  out.report.object_record_count = read->report.records_listed;
  out.report.failed_record_count = read->report.records_skipped;
  out.report.objects_read = read->report.objects_decoded != 0;
  return out;
}

}  // namespace vorn::dwg
