#include "io/dwg/file_headers/ac15_layout.h"

#include <fmt/format.h>

#include <algorithm>
#include <span>

#include "io/dwg/dwg_crc.h"
#include "io/dwg/dwg_stream_writers/handle_writer.h"
#include "io/dwg/dwg_stream_writers/header_section.h"
#include "io/dwg/dwg_writer/class_list.h"
#include "io/dwg/dwg_writer/record_encoding.h"
#include "io/dwg/dwg_writer/small_sections.h"
#include "io/dwg/version_info.h"

namespace kestrand {

namespace {

constexpr std::uint8_t kFileHeaderSentinel[16] = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                                  0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
constexpr std::uint64_t kFourGiB = 0x100000000ull;

std::uint64_t data_length(const SectionEntry& entry) { return entry.data ? entry.data->size() : 0; }

}  // namespace

SectionTable build_section_table(DwgVersion version) {
  SectionTable table;
  table.version = version;
  auto add = [&](std::string name, std::optional<std::uint8_t> locator) {
    table.index.emplace(name, table.entries.size());
    SectionEntry entry;
    entry.name = std::move(name);
    entry.has_locator = locator.has_value();
    entry.locator_number = locator.value_or(0);
    table.entries.push_back(std::move(entry));
  };
  if (version_at_least(version, DwgVersion::AC1015)) {
    add("AcDb:Header", 0);
    add("AcDb:Classes", 1);
    add("AcDb:ObjFreeSpace", 3);
    add("AcDb:Template", 4);
    add("AcDb:AuxHeader", 5);
    add("AcDb:AcDbObjects", std::nullopt);
    add("AcDb:Handles", 2);
    add("AcDb:Preview", std::nullopt);
  } else {
    add("AcDb:Header", 0);
    add("AcDb:Classes", 1);
    add("AcDb:AcDbObjects", std::nullopt);
    add("AcDb:Handles", 2);
    add("AcDb:ObjFreeSpace", 3);
    add("AcDb:Template", 4);
    add("AcDb:Preview", std::nullopt);
  }
  return table;
}

void section_table_insert(SectionTable& table, std::string_view name, std::vector<std::uint8_t> data) {
  const auto it = table.index.find(std::string(name));
  if (it == table.index.end()) return;
  SectionEntry& entry = table.entries[it->second];
  entry.size = data.size();
  entry.data = std::move(data);
}

std::uint64_t ac15_file_header_size(DwgVersion version) {
  return version_at_least(version, DwgVersion::AC1015) ? 97 : 88;
}

CadResult<void> write_ac15_file_structure(SectionTable& table, ByteCursor& buffer) {
  const std::uint64_t header_size = ac15_file_header_size(table.version);
  std::uint64_t running = header_size;
  for (SectionEntry& entry : table.entries) {
    entry.offset = running;
    running += data_length(entry);
  }
  if (running >= kFourGiB) {
    return CadError::invalid_format(
        fmt::format("The DWG file would be {} bytes long, past the 4 GiB its section locators can address", running));
  }
  // One allocation for the whole file: the sections are copied in once.
  buffer.bytes.reserve(static_cast<std::size_t>(buffer.position + running));
  std::vector<const SectionEntry*> located;
  const SectionEntry* preview = nullptr;
  for (const SectionEntry& entry : table.entries) {
    if (entry.has_locator) located.push_back(&entry);
    if (entry.name == "AcDb:Preview") preview = &entry;
  }
  std::stable_sort(located.begin(), located.end(),
                   [](const SectionEntry* a, const SectionEntry* b) { return a->locator_number < b->locator_number; });

  std::vector<std::uint8_t> header;
  header.reserve(header_size);
  const std::string_view name = dwg_version_name(table.version);
  header.insert(header.end(), name.begin(), name.end());
  header.insert(header.end(), 5, 0);
  header.push_back(table.maintenance_version);
  header.push_back(0x01);
  put_u32(header, preview ? static_cast<std::uint32_t>(preview->offset) : 0);
  header.push_back(0x1B);
  header.push_back(0x19);
  put_u16(header, table.code_page);
  put_u32(header, static_cast<std::uint32_t>(located.size()));
  for (const SectionEntry* entry : located) {
    header.push_back(entry->locator_number);
    put_u32(header, static_cast<std::uint32_t>(entry->offset));
    put_u32(header, static_cast<std::uint32_t>(data_length(*entry)));
  }
  put_u16(header, dwg_crc16(header, 0xC0C1));
  header.insert(header.end(), std::begin(kFileHeaderSentinel), std::end(kFileHeaderSentinel));

  buffer.write(header);
  for (const SectionEntry& entry : table.entries) {
    if (entry.data) buffer.write(*entry.data);
  }
  return {};
}

CadResult<void> layout_sections_early(ByteCursor& buffer, const CadDocument& document, DwgVersion version,
                                      std::map<std::string, std::uint64_t>* unwritten) {
  SectionTable table = build_section_table(version);
  table.maintenance_version = document.maintenance_version != 0 ? document.maintenance_version : 15;
  table.code_page = code_page_number_from_name(document.header.dwgcodepage);

  auto encoded = encode_document_records(document, "ac15");
  if (!encoded.ok()) return std::move(encoded).error();
  EncodedRecords& records = encoded.value();
  if (unwritten != nullptr) *unwritten = records.objects.unwritten_records;
  const CodePage code_page = document_code_page(document);

  section_table_insert(table, "AcDb:Header",
                       write_dwg_header_section(version, records.header, document.maintenance_version, code_page));
  section_table_insert(table, "AcDb:Classes",
                       write_dwg_classes(
                           version, collect_dwg_classes(document, records.objects.class_counts, records.objects.all_encoded),
                           document.maintenance_version, code_page));
  const std::uint64_t object_data_length = records.objects.object_data.size();
  section_table_insert(table, "AcDb:AcDbObjects", std::move(records.objects.object_data));
  section_table_insert(table, "AcDb:ObjFreeSpace",
                       write_obj_free_space_section(static_cast<std::uint32_t>(records.objects.handle_offsets.size())));
  auto template_bytes = write_template_section({}, static_cast<std::uint16_t>(document.header.measurement));
  if (!template_bytes.ok()) return std::move(template_bytes).error();
  section_table_insert(table, "AcDb:Template", std::move(template_bytes).value());
  section_table_insert(table, "AcDb:AuxHeader", write_aux_header(version, records.header));

  std::uint64_t objects_base = ac15_file_header_size(version);
  for (const SectionEntry& entry : table.entries) {
    if (entry.name == "AcDb:AcDbObjects") break;
    objects_base += data_length(entry);
  }
  if (objects_base + object_data_length >= kFourGiB) {
    return CadError::invalid_format(fmt::format(
        "The object data would end at byte {}, past the 4 GiB the handle map can address", objects_base + object_data_length));
  }
  const std::vector<HandleOffsetPair> pairs = widen_handle_offsets(records.objects.handle_offsets);
  auto handle_map = write_handle_map_section(pairs, static_cast<std::uint32_t>(objects_base));
  if (!handle_map.ok()) return std::move(handle_map).error();
  section_table_insert(table, "AcDb:Handles", std::move(handle_map).value());

  std::uint64_t preview_address = ac15_file_header_size(version);
  for (const SectionEntry& entry : table.entries) preview_address += data_length(entry);
  section_table_insert(table, "AcDb:Preview", write_preview_section(document.preview, preview_address));

  return write_ac15_file_structure(table, buffer);
}

}  // namespace kestrand
