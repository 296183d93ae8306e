/*
 * Encodes the document's records, then builds and pages the sections one after another through a
 * shared builder, and closes the file with the section map. Since encoding is finished before the
 * first section, the header and classes can lead the file although they depend on its results.
 * Each section states whether it is compressed and its page size. Any error returns at once, with
 * the buffer partly written.
 */
#include "io/dwg/dwg_writer/layout_late.h"

#include <vector>

#include "io/dwg/app_info.h"
#include "io/dwg/dwg_writer/acds_prototype_section.h"
#include "io/dwg/dwg_stream_writers/handle_writer.h"
#include "io/dwg/dwg_stream_writers/header_section.h"
#include "io/dwg/dwg_writer/class_list.h"
#include "io/dwg/dwg_writer/record_encoding.h"
#include "io/dwg/dwg_writer/small_sections.h"
#include "io/dwg/file_headers/file_header_ac18.h"

namespace kestrand {

namespace {

// Used for every section that is added compressed; the uncompressed ones give their own sizes.
constexpr std::uint64_t kPagedSectionPage = 0x7400;

}  // namespace

// AC1018 takes the default of 0. One result goes to the builder, the header and the classes, so
// the three agree.
std::uint8_t paged_maintenance_version(DwgVersion version) {
  switch (version) {
    case DwgVersion::AC1024:
      return 30;
    case DwgVersion::AC1027:
      return 29;
    case DwgVersion::AC1032:
      return 4;
    default:
      return 0;
  }
}

// Integer division rounds up: 1 and 32 give 32, and 33 gives 64. A length of 0 would come out as
// 0, hence the separate case.
std::uint64_t preview_page_size(std::uint64_t length) { return length == 0 ? 32 : (length + 31) / 32 * 32; }

CadResult<void> layout_sections_late(ByteCursor& buffer, const CadDocument& document, DwgVersion version,
                                     std::map<std::string, std::uint64_t>* unwritten) {
  const std::uint8_t maintenance = paged_maintenance_version(version);
  Ac18FileBuilder builder = Ac18FileBuilder::make(version, maintenance, buffer);
  builder.code_page = code_page_number_from_name(document.header.dwgcodepage);

  auto encoded = encode_document_records(document, "ac18");
  if (!encoded.ok()) return std::move(encoded).error();
  EncodedRecords& records = encoded.value();
  // Filled before any section is paged, so the caller gets the list even when a later step fails.
  if (unwritten != nullptr) *unwritten = records.objects.unwritten_records;
  const CodePage code_page = document_code_page(document);

  auto add = [&](std::string_view name, const std::vector<std::uint8_t>& data, bool compressed,
                 std::uint64_t page_size) { return write_ac18_data_section(builder, buffer, name, data, compressed, page_size); };

  KESTRAND_TRY(add("AcDb:Header", write_dwg_header_section(version, records.header, maintenance, code_page), true,
                   kPagedSectionPage));
  KESTRAND_TRY(add("AcDb:Classes",
                   write_dwg_classes(
                       version, collect_dwg_classes(document, records.objects.class_counts, records.objects.all_encoded),
                       maintenance, code_page),
                   true, kPagedSectionPage));
  KESTRAND_TRY(add("AcDb:SummaryInfo", write_summary_info_section(version, document.summary_info, code_page), false,
                   0x100));
  // The preview's image offsets count from its first data byte, just past the
  // 32-byte header of the page that starts at the current position.
  const std::vector<std::uint8_t> preview = write_preview_section(document.preview, buffer.position + 32);
  // The page is at least as large as the preview, so the data is not split and its offsets hold.
  KESTRAND_TRY(add("AcDb:Preview", preview, false, preview_page_size(preview.size())));
  KESTRAND_TRY(add("AcDb:AppInfo", write_app_info(version), false, 0x80));
  KESTRAND_TRY(add("AcDb:FileDepList", write_file_dep_list_section(), false, 0x80));
  KESTRAND_TRY(add("AcDb:RevHistory", write_rev_history_section(), true, kPagedSectionPage));
  KESTRAND_TRY(add("AcDb:AuxHeader", write_aux_header(version, records.header), true, kPagedSectionPage));
  KESTRAND_TRY(add("AcDb:AcDbObjects", records.objects.object_data, true, kPagedSectionPage));
  // The object data is paged; the modeler data is all that is still needed.
  std::vector<std::uint8_t>().swap(records.objects.object_data);
  // A document that needs no data storage gets no such section, and neither does one whose writer
  // returns no bytes.
  if (carries_data_storage_section(document, version, records.objects.modeler_data)) {
    auto data_storage = write_acds_prototype_section(document, version, records.objects.modeler_data);
    if (!data_storage.ok()) return std::move(data_storage).error();
    if (!data_storage.value()->empty()) {
      KESTRAND_TRY(add("AcDb:AcDsPrototype_1b", *data_storage.value(), true, kPagedSectionPage));
    }
  }
  // The swap gives the memory back at once; the steps below use only the handle offsets.
  std::vector<ModelerDataEntry>().swap(records.objects.modeler_data);
  const auto handle_count = static_cast<std::uint32_t>(records.objects.handle_offsets.size());
  KESTRAND_TRY(add("AcDb:ObjFreeSpace", write_obj_free_space_section(handle_count), true, kPagedSectionPage));
  auto template_bytes = write_template_section({}, static_cast<std::uint16_t>(document.header.measurement));
  if (!template_bytes.ok()) return std::move(template_bytes).error();
  KESTRAND_TRY(add("AcDb:Template", template_bytes.value(), true, kPagedSectionPage));
  // The pairs hold the record offsets within the object data, so that data must be paged exactly
  // as it was encoded.
  const std::vector<HandleOffsetPair> pairs = widen_handle_offsets(records.objects.handle_offsets);
  auto handle_map = write_handle_map_section(pairs, 0);
  if (!handle_map.ok()) return std::move(handle_map).error();
  KESTRAND_TRY(add("AcDb:Handles", handle_map.value(), true, kPagedSectionPage));
  // Must follow the last `add`, because the map covers the sections the builder has collected.
  return write_ac18_section_map(builder, buffer);
}

}  // namespace kestrand
