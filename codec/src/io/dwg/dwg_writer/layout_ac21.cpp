/*
 * Encodes all records once, then builds each section from the result and pages it into the buffer
 * straight away, so the order of the calls is the order in the file. Space is reserved at the
 * start and the file structure is written at the end, when all sections are known. An error at any
 * step returns at once and leaves the buffer partly filled.
 */
#include "io/dwg/dwg_writer/layout_ac21.h"

#include <vector>

#include "io/dwg/app_info.h"
#include "io/dwg/dwg_writer/acds_prototype_section.h"
#include "io/dwg/dwg_stream_writers/handle_writer.h"
#include "io/dwg/dwg_stream_writers/header_section.h"
#include "io/dwg/dwg_writer/class_list.h"
#include "io/dwg/dwg_writer/record_encoding.h"
#include "io/dwg/dwg_writer/small_sections.h"
#include "io/dwg/file_headers/file_header_ac21.h"

namespace kestrand {

CadResult<void> layout_sections_ac21(ByteCursor& buffer, const CadDocument& document,
                                     std::map<std::string, std::uint64_t>* unwritten) {
  constexpr DwgVersion version = DwgVersion::AC1021;
  // Room for the prefix and the coded file header, written last.
  buffer.write(std::vector<std::uint8_t>(static_cast<std::size_t>(kAc21PageBase), 0));
  Ac21FileBuilder builder;

  // This must come first: the object data, handle map, classes and header sections all draw on its
  // result.
  auto encoded = encode_document_records(document, "ac21");
  if (!encoded.ok()) return std::move(encoded).error();
  // A reference into `encoded`, which therefore has to live until the last section is built.
  EncodedRecords& records = encoded.value();
  // Copied right after encoding, so the caller has the list even if a later section fails.
  if (unwritten != nullptr) *unwritten = records.objects.unwritten_records;
  const CodePage code_page = document_code_page(document);
  const std::uint8_t maintenance = document.maintenance_version;
  auto add = [&](std::string_view name, const std::vector<std::uint8_t>& data) {
    return write_ac21_data_section(builder, buffer, name, data);
  };

  KESTRAND_TRY(add("AcDb:SummaryInfo", write_summary_info_section(version, document.summary_info, code_page)));
  // Preview pages are stored readable, so the image offsets count from the page's first byte.
  KESTRAND_TRY(add("AcDb:Preview", write_preview_section(document.preview, buffer.position)));
  KESTRAND_TRY(add("AcDb:AppInfo", write_app_info(version)));
  KESTRAND_TRY(add("AcDb:FileDepList", write_file_dep_list_section()));
  KESTRAND_TRY(add("AcDb:RevHistory", write_rev_history_section()));
  KESTRAND_TRY(add("AcDb:AcDbObjects", records.objects.object_data));
  // The object data is paged; the modeler data is all that is still needed.
  std::vector<std::uint8_t>().swap(records.objects.object_data);
  // The section is left out in two cases: when the document does not call for it, and when its
  // writer returns no bytes.
  if (carries_data_storage_section(document, version, records.objects.modeler_data)) {
    auto data_storage = write_acds_prototype_section(document, version, records.objects.modeler_data);
    if (!data_storage.ok()) return std::move(data_storage).error();
    if (!data_storage.value()->empty()) {
      KESTRAND_TRY(add("AcDb:AcDsPrototype_1b", *data_storage.value()));
    }
  }
  // Swapping with an empty temporary releases the memory, which `clear` need not do; nothing below
  // may read this list.
  std::vector<ModelerDataEntry>().swap(records.objects.modeler_data);
  const auto handle_count = static_cast<std::uint32_t>(records.objects.handle_offsets.size());
  KESTRAND_TRY(add("AcDb:ObjFreeSpace", write_obj_free_space_section(handle_count)));
  auto template_bytes = write_template_section({}, static_cast<std::uint16_t>(document.header.measurement));
  if (!template_bytes.ok()) return std::move(template_bytes).error();
  KESTRAND_TRY(add("AcDb:Template", template_bytes.value()));
  const std::vector<HandleOffsetPair> pairs = widen_handle_offsets(records.objects.handle_offsets);
  auto handle_map = write_handle_map_section(pairs, 0);
  if (!handle_map.ok()) return std::move(handle_map).error();
  KESTRAND_TRY(add("AcDb:Handles", handle_map.value()));
  // The class counts and the `all_encoded` flag are known only after encoding, so the class list
  // cannot be built from the document alone.
  KESTRAND_TRY(add("AcDb:Classes",
                   write_dwg_classes(
                       version, collect_dwg_classes(document, records.objects.class_counts, records.objects.all_encoded),
                       maintenance, code_page)));
  KESTRAND_TRY(add("AcDb:AuxHeader", write_aux_header(version, records.header)));
  KESTRAND_TRY(add("AcDb:Header", write_dwg_header_section(version, records.header, maintenance, code_page)));
  // Has to stay last, since it completes the file from what the builder gathered over the calls
  // above.
  return write_ac21_file_structure(builder, buffer);
}

}  // namespace kestrand
