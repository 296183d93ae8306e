/*
 * Encodes the records first and prepares the header second, because the header takes the written
 * handles and the model-space extents from the encoder's output. A writer that cannot be made or
 * an offset overflow ends the step before a header exists.
 */
#include "io/dwg/dwg_writer/record_encoding.h"

#include <cstdio>
#include <vector>

#include "io/dwg/dwg_file_structure.h"
#include "io/dwg/dwg_writer/header_record.h"

namespace kestrand {

CadResult<EncodedRecords> encode_document_records(const CadDocument& document, std::string_view format) {
  const std::uint64_t start = monotonic_ns();
  auto writer = new_object_writer(document);
  if (!writer.ok()) return std::move(writer).error();
  EncodedRecords result;
  result.objects = write_dwg_objects(std::move(writer).value());
  if (result.objects.offset_overflow) {
    return CadError::invalid_format("A record of the object data would start past the 4 GiB a DWG file can address");
  }
  if (perf_enabled()) {
    // The view need not end in a zero byte, so its length is passed along with its data.
    std::fprintf(stderr, "[perf] dwg-write objects=%.1fms bytes=%zu handles=%zu format=%.*s\n", elapsed_ms(start),
                 result.objects.object_data.size(), result.objects.handle_offsets.size(), static_cast<int>(format.size()),
                 format.data());
  }
  // The header needs the handles alone, so the offsets are dropped here and the order of the
  // entries is kept.
  std::vector<std::uint64_t> handles;
  handles.reserve(result.objects.handle_offsets.size());
  for (const auto& entry : result.objects.handle_offsets) handles.push_back(entry.first);
  // Stays unset when the writer reports no extents, which lets the header step tell that case from
  // a real box.
  std::optional<DrawingExtents> extents;
  if (const auto& box = result.objects.model_space_extents) extents = DrawingExtents{box->min, box->max};
  result.header = prepare_header_record(document, handles, extents);
  return result;
}

CodePage document_code_page(const CadDocument& document) {
  return code_page_from_number(code_page_number_from_name(document.header.dwgcodepage));
}

}  // namespace kestrand
