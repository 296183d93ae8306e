/*
 * Encodes a document as an AC1009 drawing by rendering it to DXF text, collecting that text into
 * records and laying the records out as bytes. Addresses drive the order of work: entities are
 * encoded first, their length fixes where blocks start, and the tables follow because they need
 * block offsets and viewport addresses. The header block and trailer come last, since they take
 * the section addresses, table locators and handle seed. Every offset is computed before the file
 * is assembled, so the arithmetic and the final appends must describe the same layout.
 */
#include "io/dwg/r12/writer.h"

#include <unordered_map>

#include "io/dwg/r12/header.h"
#include "io/dwg/r12/reader.h"
#include "io/dwg/r12/writer_entities.h"
#include "io/dwg/r12/writer_header.h"
#include "io/dwg/r12/writer_metadata.h"
#include "io/dwg/r12/writer_records.h"
#include "io/dwg/r12/writer_tables.h"
#include "io/dxf/writer/document_writer.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

// The largest offset a 32-bit address field can hold; sums are formed in a wider type and compared
// with it before they are narrowed.
constexpr std::uint64_t kR12Limit = 0xFFFFFFFFull;

// Kinds an R12 record holds as they are; any other kind needs the R12 text.
bool is_r12_direct_kind(EntityKind kind) {
  switch (kind) {
    case EntityKind::Point: case EntityKind::Line: case EntityKind::Circle: case EntityKind::Arc:
    case EntityKind::Polyline: case EntityKind::Polyline2D: case EntityKind::Polyline3D:
    case EntityKind::PolyfaceMesh: case EntityKind::PolygonMesh: case EntityKind::Text:
    case EntityKind::Dimension: case EntityKind::Solid: case EntityKind::Face3D: case EntityKind::Insert:
    case EntityKind::Block: case EntityKind::BlockEnd: case EntityKind::Viewport: case EntityKind::AttDef:
    case EntityKind::Attrib: case EntityKind::Shape: case EntityKind::Seqend:
      return true;
    default:
      return false;
  }
}

// A document made up of direct kinds is first tried with request version 255. Only an
// unsupported-version error leads to the second attempt as AC1009; other errors are returned at
// once. Null entities are ignored when choosing.
CadResult<std::string> render_r12_text(const CadDocument& document) {
  bool direct = true;
  for (const SharedEntity& entity : document.entities) {
    if (entity && !is_r12_direct_kind(entity->kind())) {
      direct = false;
      break;
    }
  }
  DxfWriteRequest request;
  request.document = &document;
  request.version = static_cast<std::uint8_t>(DwgVersion::AC1009);
  if (direct) {
    request.version = 255;
    auto own = write_dxf_document(request);
    if (own.ok()) return std::move(own.value().bytes);
    if (own.error().kind() != CadErrorKind::UnsupportedVersion) return own.error();
    request.version = static_cast<std::uint8_t>(DwgVersion::AC1009);
  }
  return std::move(KESTRAND_TRY(write_dxf_document(request)).bytes);
}

// Keeps the order of the records, so a position found in the source list is also valid in the
// result.
std::vector<R12TableRecord> as_table_records(const std::vector<R12EntityRecord>& records) {
  std::vector<R12TableRecord> out;
  out.reserve(records.size());
  for (const R12EntityRecord& record : records) {
    R12TableRecord& table = out.emplace_back();
    table.table_name = record.type_name;
    table.pairs = record.pairs;
    table.preserved_short = record.entry_word;
    // Keeps just the top byte of the address: 0x40000064 leaves 0x40000000.
    if (record.spare_address) table.block_address_flags = *record.spare_address & 0xFF000000u;
  }
  return out;
}

// Walks the encoded section in step with its records.
template <typename Visit>
void walk_r12_section(const std::vector<std::uint8_t>& bytes, const std::vector<R12EntityRecord>& records,
                      Visit&& visit) {
  // Bytes 2 and 3 of a record hold its length, low byte first, and lead to the next one: 2C 01
  // advances by 300. The offsets match the records only if the bytes were encoded from this same
  // list in this order. The walk stops early when fewer than four bytes are left.
  std::size_t offset = 0;
  for (const R12EntityRecord& record : records) {
    if (offset + 4 > bytes.size()) return;
    visit(record, static_cast<std::uint32_t>(offset));
    offset += static_cast<std::size_t>(bytes[offset + 2] | (bytes[offset + 3] << 8));
  }
}

// Finds the position of the first entry whose group 2 equals the name, ignoring ASCII case. An
// empty name gives the caller's substitute, while a name that is not in the table is an error.
CadResult<std::int16_t> header_index_of(const std::vector<R12EntityRecord>& list, std::string_view name,
                                        std::int16_t empty) {
  if (name.empty()) return empty;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string* text = r12_group_text(list[i].pairs, 2);
    if (text == nullptr || text->size() != name.size() || !vorn::equals_ignoring_ascii_case(*text, name)) continue;
    // The index is stored as a signed 16-bit number, so 32767 is the last usable position.
    if (i >= 32768) return CadError::invalid_format("AC1009 header table index exceeds 32767");
    return static_cast<std::int16_t>(i);
  }
  return CadError::invalid_format("AC1009 header references missing table entry " + std::string(name));
}

// The name of the table entry whose handle the header holds as current. A
// document read from an AC1009 file keeps only that handle, so the header's
// text (or the default) stands in only when no entry has the handle.
template <typename Records>
std::string current_entry_name(const Records& records, std::uint64_t handle, const std::string& text,
                               std::string_view fallback) {
  // A zero handle means that none is set, so it is not searched for.
  if (handle != 0) {
    for (const auto& entry : records) {
      if (entry.second.handle == handle) return entry.second.name;
    }
  }
  return text.empty() ? std::string(fallback) : text;
}

}  // namespace

CadResult<std::vector<std::uint8_t>> write_r12_dwg(const CadDocument& document) {
  std::string text = KESTRAND_TRY(render_r12_text(document));
  const std::string code_page_name = document.header.dwgcodepage;
  R12RecordSet set = KESTRAND_TRY(collect_r12_records(text, code_page_from_name(code_page_name)));
  // Swapping with an empty string releases the text's memory, which clear would not promise,
  // before the binary sections are built.
  std::string().swap(text);
  prepare_r12_records(set, document);
  KESTRAND_TRY(attach_r12_record_metadata(document, set.entity_records, set.table_lists[2]));
  KESTRAND_TRY(attach_r12_record_metadata(document, set.block_records, set.table_lists[2]));
  restore_seqend_handles(document, set.entity_records);
  restore_seqend_handles(document, set.block_records);
  KESTRAND_TRY(attach_legacy_viewport_xdata(document, set.entity_records));
  KESTRAND_TRY(attach_legacy_viewport_xdata(document, set.block_records));

  // Works on a copy, since the document is const and the seed may have to rise. The scan below
  // follows the steps that are handed the records to alter.
  HeaderVariables header = document.header;
  for (const std::vector<R12EntityRecord>* list : {&set.entity_records, &set.block_records}) {
    for (const R12EntityRecord& record : *list) {
      const std::string* value = r12_group_text(record.pairs, 5);
      const auto handle = value == nullptr ? std::nullopt : r12_parse_handle_text(*value);
      if (!handle) continue;
      // Adding one to the largest 64-bit handle would wrap to zero and leave the seed too low.
      if (*handle == ~std::uint64_t{0}) return CadError::invalid_format("AC1009 stored handle overflow");
      // The seed ends up above the handles found here: handle 0x2F with seed 0x20 raises it to
      // 0x30, while a seed that is already higher stays.
      header.handseed = std::max(header.handseed, *handle + 1);
    }
  }

  R12TableLists tables;
  for (std::size_t t = 0; t < kR12TableCount; ++t) tables[t] = as_table_records(set.table_lists[t]);
  R12TableNames names = r12_table_indexes(tables);
  // The defaults go into this name index alone; the tables that will be written gain no entries
  // from it.
  ensure_r12_default_names(names);

  const bool short_block = document.r12_raw_data && document.r12_raw_data->size() == kR12HeaderShort;
  R12SectionAddresses sections;
  // The entities are later appended directly after the header block, so that block must come out
  // exactly this many bytes long. Without raw data the second value applies.
  sections.entity_start = short_block ? 1741 : 1743;
  const std::vector<std::uint8_t> entities =
      KESTRAND_TRY(write_r12_entities(set.entity_records, names, sections.entity_start, code_page_name));
  if (entities.size() > kR12Limit || sections.entity_start + entities.size() + 32 > kR12Limit) {
    return CadError::invalid_format("AC1009 entity section exceeds 32-bit offsets");
  }
  sections.entity_end = static_cast<std::uint32_t>(sections.entity_start + entities.size());
  // The 32 bytes hold the sentinel closing the entities and the one opening the blocks. With a
  // start of 1743 and 300 bytes of entities, the entities end at 2043 and the blocks start at
  // 2075.
  sections.block_start = sections.entity_end + 32;
  const std::vector<std::uint8_t> blocks =
      KESTRAND_TRY(write_r12_entities(set.block_records, names, sections.block_start, code_page_name));
  if (blocks.size() > kR12Limit || std::uint64_t{sections.block_start} + blocks.size() + 32 > kR12Limit) {
    return CadError::invalid_format("AC1009 block section exceeds 32-bit offsets");
  }
  const auto block_end = static_cast<std::uint32_t>(sections.block_start + blocks.size());
  sections.block_size = static_cast<std::uint32_t>(blocks.size());
  sections.extra_start = block_end + 32;
  // The extra section is written empty, as two sentinels with nothing between them.
  sections.extra_size = 0;

  // File addresses of the records by handle, block-section ones winning.
  std::unordered_map<std::uint64_t, std::uint32_t> addresses;
  const auto map_addresses = [&addresses](const std::vector<std::uint8_t>& bytes,
                                          const std::vector<R12EntityRecord>& records, std::uint32_t start) {
    walk_r12_section(bytes, records, [&](const R12EntityRecord& record, std::uint32_t offset) {
      const std::string* value = r12_group_text(record.pairs, 5);
      if (const auto handle = value == nullptr ? std::nullopt : r12_parse_handle_text(*value)) {
        // Assignment replaces an earlier address, so mapping the blocks second is what makes them
        // win over an entity with the same handle.
        addresses[*handle] = start + offset;
      }
    });
  };
  map_addresses(entities, set.entity_records, sections.entity_start);
  map_addresses(blocks, set.block_records, sections.block_start);
  // Pairs table entries with records by position, which relies on both being in the same order.
  // The position advances even for an entry without a viewport, so that later entries stay
  // aligned.
  std::size_t vx_position = 0;
  for (const auto& [name, vx] : document.vx_table) {
    if (vx_position >= tables[9].size()) break;
    R12TableRecord& record = tables[9][vx_position++];
    if (vx.viewport_entity == 0) continue;
    const auto found = addresses.find(vx.viewport_entity);
    if (found == addresses.end()) return CadError::invalid_format("AC1009 VX references a missing viewport entity");
    if (found->second > 0xFFFF) return CadError::invalid_format("AC1009 VX viewport address exceeds 65535");
    // Drops an existing group 90 first, so that the record holds just the address found here. This
    // must happen before the tables are encoded.
    std::erase_if(record.pairs, [](const R12Pair& pair) { return pair.code == 90; });
    record.pairs.push_back({90, std::to_string(found->second)});
  }

  R12BlockOffsets block_offsets;
  walk_r12_section(blocks, set.block_records, [&](const R12EntityRecord& record, std::uint32_t offset) {
    if (record.type_name != "BLOCK") return;
    const std::string* name = r12_group_text(record.pairs, 2);
    // These offsets count from the start of the block section, unlike the file addresses gathered
    // above.
    block_offsets.emplace_back(name == nullptr ? std::string() : *name, offset);
  });
  const auto table_bytes = KESTRAND_TRY(write_r12_tables(tables, block_offsets, code_page_name));

  std::array<R12TableDescriptor, kR12TableCount> locators{};
  // Skips the three 16-byte sentinels after the blocks: the end of the blocks and both ends of the
  // empty extra section.
  std::uint64_t position = std::uint64_t{block_end} + 48;
  std::vector<std::uint8_t> table_area;
  for (std::size_t t = 0; t < kR12TableCount; ++t) {
    const R12TableTraits& traits = r12_table_traits(static_cast<R12TableKind>(t));
    // Steps over the opening sentinel, so a locator points at the first record. With blocks ending
    // at 3000, the first table lies at 3064; 200 bytes of records and the closing sentinel bring
    // the position to 3280, and the next table lies at 3296.
    position += 16;
    if (position > kR12Limit) return CadError::invalid_format("AC1009 table section exceeds 32-bit offsets");
    locators[t].offset = static_cast<std::uint32_t>(position);
    locators[t].entry_size = table_bytes[t].record_size;
    locators[t].entry_count = static_cast<std::uint16_t>(std::min<std::size_t>(tables[t].size(), 65535));
    position += table_bytes[t].bytes.size() + 16;
    if (position > kR12Limit) return CadError::invalid_format("AC1009 table section exceeds 32-bit offsets");
    table_area.insert(table_area.end(), traits.begin.begin(), traits.begin.end());
    table_area.insert(table_area.end(), table_bytes[t].bytes.begin(), table_bytes[t].bytes.end());
    table_area.insert(table_area.end(), traits.end.begin(), traits.end.end());
  }
  const auto trailer_offset = static_cast<std::uint32_t>(position);

  // The current entries the header names, by position in their tables.
  R12HeaderIndexes indexes;
  // Positions are looked up in the collected lists, whose order matches the encoded tables. An
  // empty name selects entry 0 for the layer and the text style.
  indexes.layer = KESTRAND_TRY(header_index_of(
      set.table_lists[1], current_entry_name(document.layers, header.clayer_handle, header.clayer, "0"), 0));
  indexes.text_style = KESTRAND_TRY(header_index_of(
      set.table_lists[2],
      current_entry_name(document.text_styles, header.textstyle_handle, header.textstyle, "STANDARD"), 0));
  indexes.linetype = KESTRAND_TRY(resolve_r12_linetype(
      r12_table_indexes(tables),
      current_entry_name(document.line_types, header.celtype_handle, header.celtype, "BYLAYER")));
  // A coordinate system may be unset: an empty name gives -1 here instead of the first entry.
  indexes.first_ucs = KESTRAND_TRY(header_index_of(set.table_lists[5], header.ucsname, -1));
  indexes.second_ucs = KESTRAND_TRY(header_index_of(set.table_lists[5], header.pucsname, -1));

  // Receives the copied header, so the raised handle seed is used here and again in the trailer.
  std::vector<std::uint8_t> file = KESTRAND_TRY(
      build_r12_header_block(header, sections, locators, indexes, document.maintenance_version, document.r12_raw_data));
  const std::vector<std::uint8_t> trailer = build_r12_trailer(sections, locators, header.handseed, trailer_offset);
  file.reserve(file.size() + entities.size() + blocks.size() + table_area.size() + 96 + trailer.size());
  const auto append = [&file](const auto& bytes) { file.insert(file.end(), bytes.begin(), bytes.end()); };
  // The order and sizes of these appends must mirror the address arithmetic above: two sentinels
  // between entities and blocks, three between blocks and tables. Adding or moving a piece here
  // without changing the offsets would make the stored addresses point to the wrong bytes.
  append(entities);
  append(r12_complement(kR12EntitySentinel));
  append(kR12BlockSentinel);
  append(blocks);
  append(r12_complement(kR12BlockSentinel));
  append(kR12ExtraSentinel);
  append(r12_complement(kR12ExtraSentinel));
  append(table_area);
  append(trailer);
  return file;
}

}  // namespace kestrand
