/*
 * Reads an AC1009 drawing by turning its binary records into DXF text and handing that text to the
 * DXF document reader. The tables and three record sections are decoded, put in order, given
 * handles and owners, and then written out as one text. What the text does not carry, such as
 * header variables, viewport indexes, VX links and table words, is put on the document afterwards
 * from the decoded records. The order matters: handles must be in the pairs before owners, table
 * words and text are made, and the later steps find document objects by those handles or by name.
 */
#include "io/dwg/r12/reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/code_page.h"
#include "document/builder_helpers.h"
#include "io/dwg/r12/metadata.h"
#include "io/dwg/r12_layout_defaults.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/dxf_document_reader.h"
#include "support/legacy_viewport_xdata.h"
#include "vorn/base/numbers.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

// Index of the VX table in the table lists and in the header's locators.
constexpr std::size_t kR12VxTable = static_cast<std::size_t>(R12TableKind::Vx);

// A view of one table record as the handle maps of the document builders
// read it: its type name, its pairs and the number the caller gives it.
struct R12NumberedRecord {
  // Holds views into a table record, so the record must outlive it and its pairs must not change
  // meanwhile.
  std::string_view type_name;
  std::span<const R12Pair> pairs;
  std::optional<std::int64_t> number;
};

// The DXF table name of each table and the offset of its handle from the base.
struct R12DxfTable {
  // The rows follow the order of R12TableKind, since one index picks both the row and the table
  // list.
  std::string_view name;
  std::uint64_t handle_offset;
};
// With base 0x10 the LAYER table gets handle 11 and VX gets 1A in hexadecimal. The VX offset is
// written out again in apply_r12_vx_table and must stay equal to this one.
constexpr R12DxfTable kR12DxfTables[kR12TableCount] = {
    {"BLOCK_RECORD", 0}, {"LAYER", 1}, {"STYLE", 2},    {"LTYPE", 4},     {"VIEW", 5},
    {"UCS", 6},          {"VPORT", 7}, {"APPID", 8},    {"DIMSTYLE", 9},  {"VX", 10},
};

void append_r12_pairs(std::string& text, std::string_view type_name, const R12PairList& pairs) {
  text += "0\n";
  text += type_name;
  text += '\n';
  for (const R12Pair& pair : pairs) {
    char code[16];
    const auto end = std::to_chars(code, code + sizeof(code), pair.code).ptr;
    text.append(code, end);
    text += '\n';
    text += pair.value;
    text += '\n';
  }
}

// The length of the text append_r12_pairs writes for each record.
template <typename Record>
std::size_t r12_pairs_text_size(const std::vector<Record>& records) {
  std::size_t size = 0;
  for (const Record& record : records) {
    // The 16 is the "0" line, 13 bytes of name and a line end; the 6 is a code of up to four
    // digits and two line ends. Too low an estimate only costs a reallocation.
    size += 16 + record.pairs.size() * 6;  // the type name taken as 13 bytes at most
    for (const R12Pair& pair : record.pairs) size += pair.value.size();
  }
  return size;
}

// The record's pairs move to the import record and back afterwards.
R12ImportRecord r12_import_record(const std::string& type_name, R12PairList& pairs,
                                  std::optional<std::uint32_t> number) {
  R12ImportRecord out;
  out.type_name = type_name;
  out.pairs = std::move(pairs);
  out.record_number = number;
  return out;
}

R12PairList r12_pairs_of(R12PairList& pairs) { return std::move(pairs); }

// The value of a stored hexadecimal handle, or none when the text is not one.
std::optional<std::uint64_t> stored_r12_handle(std::string_view text) {
  // Sixteen hexadecimal digits fill 64 bits; with more, the shift below would push the leading
  // ones out.
  if (text.empty() || text.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const int digit = vorn::hex_digit_value(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint64_t>(digit);
  }
  return value;
}

// The seed raised past every handle the file's own records hold, so that the
// handles given on import (from the seed on) never repeat one of them: the
// header's seed may lag behind the records or be absent.
std::uint64_t seed_past_stored_handles(std::uint64_t seed, const R12TableLists& tables, const R12RecordLists& lists) {
  // Looks at the first pair with the code and no further. With a seed of 50 hexadecimal, a stored
  // 7F raises it to 80. The all-ones handle is passed over, because adding 1 would wrap the seed
  // to 0.
  auto raise = [&seed](const auto& pairs, std::int32_t code) {
    for (const auto& [c, value] : pairs) {
      if (c != code) continue;
      const std::optional<std::uint64_t> handle = stored_r12_handle(value);
      if (handle && *handle != ~std::uint64_t{0} && *handle >= seed) seed = *handle + 1;
      return;
    }
  };
  for (std::size_t t = 0; t < kR12TableCount; ++t) {
    // DIMSTYLE records carry their handle in group 105, since group 5 has another use there in
    // DXF.
    const std::int32_t code = t == static_cast<std::size_t>(R12TableKind::Dimstyle) ? 105 : 5;
    for (const R12TableRecord& record : tables[t]) raise(record.pairs, code);
  }
  for (const R12EntityRecord& record : lists.entities) raise(record.pairs, 5);
  for (const R12EntityRecord& record : lists.blocks) raise(record.pairs, 5);
  return seed;
}

// Runs the handle assignment over the reader's own record types.
CadResult<R12HandleBase> assign_r12_handles(std::uint64_t seed, R12TableLists& tables, R12RecordLists& lists,
                                            const R12Ordering& ordering, const R12TextConversion& name_fold) {
  // Must run before the pairs are moved out below, as it reads the stored handles from them.
  seed = seed_past_stored_handles(seed, tables, lists);
  R12ImportTables import_tables;
  for (std::size_t t = 0; t < kR12TableCount; ++t) {
    import_tables[t].reserve(tables[t].size());
    for (R12TableRecord& record : tables[t]) {
      // From here until the pairs are moved back the reader's records have none. If the assignment
      // fails they stay that way, and the caller gives up the whole image with the error.
      import_tables[t].push_back(r12_import_record(record.table_name, record.pairs, std::nullopt));
    }
  }
  std::vector<R12ImportRecord> entities;
  std::vector<R12ImportRecord> blocks;
  entities.reserve(lists.entities.size());
  blocks.reserve(lists.blocks.size());
  for (R12EntityRecord& record : lists.entities) {
    // The file address is the key under which the ordering holds the record's rank.
    entities.push_back(r12_import_record(record.type_name, record.pairs, record.file_address));
  }
  for (R12EntityRecord& record : lists.blocks) {
    blocks.push_back(r12_import_record(record.type_name, record.pairs, record.file_address));
  }
  const R12HandleBase handles =
      KESTRAND_TRY(assign_r12_import_handles(seed, import_tables, entities, blocks, &ordering, name_fold));
  for (std::size_t t = 0; t < kR12TableCount; ++t) {
    std::vector<R12ImportRecord>& from = import_tables[t];
    for (std::size_t i = 0; i < from.size(); ++i) {
      // The assignment may add default records to a table, and this relies on them standing after
      // the file's own. With two records in and four out, 0 and 1 get their pairs back and 2 and 3
      // are appended as new records.
      if (i < tables[t].size()) {
        tables[t][i].pairs = r12_pairs_of(from[i].pairs);
        continue;
      }
      R12TableRecord added;
      added.table_name = from[i].type_name;
      added.pairs = r12_pairs_of(from[i].pairs);
      tables[t].push_back(std::move(added));
    }
  }
  for (std::size_t i = 0; i < entities.size(); ++i) lists.entities[i].pairs = r12_pairs_of(entities[i].pairs);
  for (std::size_t i = 0; i < blocks.size(); ++i) lists.blocks[i].pairs = r12_pairs_of(blocks[i].pairs);
  return handles;
}

// Unlike r12_pairs_handle this lets a 0 through; callers that need a plain number turn a missing
// handle into 0 as well.
std::optional<std::uint64_t> r12_handle_of(const R12PairList& pairs, std::int32_t code) {
  const std::string* text = r12_group_text(pairs, code);
  if (text == nullptr) return std::nullopt;
  return vorn::parse_hex_uint64(*text);
}

std::vector<std::uint8_t> r12_le_bytes(std::uint64_t value, std::size_t count) {
  std::vector<std::uint8_t> out(count);
  // The lowest byte goes first and bits past the count are dropped: 0x1234 in two bytes gives 34
  // 12. The count must not exceed 8, the width of the value.
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return out;
}

// Marks paper-space records of the entity list: viewports, and records whose
// viewport index names a VX record of a real viewport.
void mark_r12_paper_space(std::vector<R12EntityRecord>& entities, const std::vector<R12TableRecord>& vx) {
  for (R12EntityRecord& record : entities) {
    // A record that already has group 67 keeps it, whatever its value.
    if (r12_group_text(record.pairs, 67) != nullptr) continue;
    bool paper = record.type_name == "VIEWPORT";
    if (!paper && record.viewport_index && *record.viewport_index < vx.size()) {
      // Group 90 of the VX record tells whether it has a viewport; 65535, or no group 90, means
      // none. An index past the table leaves the record unmarked.
      paper = group_value_int(vx[*record.viewport_index].pairs, 90, 65535) != 65535;
    }
    if (paper) record.pairs.push_back({67, "1"});
  }
}

// Gives BLOCK records without a name the name of the BLOCK table record that
// points at them, and every BLOCK record the flags of its table record.
void name_r12_blocks(std::vector<R12EntityRecord>& blocks, const std::vector<R12TableRecord>& table,
                     std::uint32_t block_start) {
  // The first table record of each block address and of each name (without
  // case), indexed once: a scan of the table per BLOCK record made that
  // blocks x table records.
  std::unordered_map<std::uint64_t, const R12TableRecord*> by_address;
  // The keys are views of the names inside the table records, which stay unchanged while the map
  // is used.
  std::unordered_map<std::string_view, const R12TableRecord*, vorn::AsciiCaseInsensitiveHash,
                     vorn::AsciiCaseInsensitiveEqual>
      by_name;
  by_address.reserve(table.size());
  by_name.reserve(table.size());
  for (const R12TableRecord& entry : table) {
    // The top two bits of the word are not part of the offset. With blocks starting at 0x4000, the
    // word 0x40000120 gives offset 0x120 and address 0x4120.
    const std::uint64_t offset = static_cast<std::uint32_t>(group_value_int(entry.pairs, 90, 0)) & 0x3FFFFFFFu;
    const std::uint64_t address = std::uint64_t{block_start} + offset;
    // The sum is made in 64 bits so that it cannot wrap onto a wrong block; one past 32 bits is
    // left out of the index. Of equal addresses the first stays.
    if (address <= 0xFFFFFFFFull) by_address.try_emplace(address, &entry);
    const std::string* entry_name = r12_group_text(entry.pairs, 2);
    by_name.try_emplace(entry_name ? std::string_view(*entry_name) : std::string_view(), &entry);
  }
  for (R12EntityRecord& record : blocks) {
    if (record.type_name != "BLOCK") continue;
    const std::string* name = r12_group_text(record.pairs, 2);
    if ((name == nullptr || name->empty()) && record.file_address) {
      if (const auto found = by_address.find(*record.file_address); found != by_address.end()) {
        const std::string* entry_name = r12_group_text(found->second->pairs, 2);
        record.pairs.push_back({2, entry_name ? *entry_name : std::string()});
      }
    }
    // Read again because the name may just have been added, and adding a pair can move the others,
    // which leaves the earlier pointer invalid.
    const std::string* own = r12_group_text(record.pairs, 2);
    const std::string_view own_name = own ? std::string_view(*own) : std::string_view();
    if (const auto found = by_name.find(own_name); found != by_name.end()) {
      record.pairs.push_back({70, std::to_string(group_value_int(found->second->pairs, 70, 0))});
    }
  }
}

std::string r12_dxf_text(const R12TableLists& tables, const R12RecordLists& lists, std::uint64_t base) {
  // One allocation for the whole text, from a close estimate of its size.
  std::size_t estimate = 1024 + r12_pairs_text_size(lists.entities) + r12_pairs_text_size(lists.blocks);
  for (std::size_t t = 0; t < kR12TableCount; ++t) estimate += 64 + r12_pairs_text_size(tables[t]);
  std::string text;
  text.reserve(estimate);
  // The version is the only header variable in the text; the others are transferred from the
  // stored header block after the read.
  text += "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n";
  for (std::size_t t = 0; t < kR12TableCount; ++t) {
    // A table without records is left out altogether, and so is an empty BLOCKS section below,
    // while ENTITIES is written even when empty.
    if (tables[t].empty()) continue;
    text += fmt::format("0\nTABLE\n2\n{}\n5\n{:X}\n70\n{}\n", kR12DxfTables[t].name,
                        base + kR12DxfTables[t].handle_offset, tables[t].size());
    for (const R12TableRecord& record : tables[t]) append_r12_pairs(text, record.table_name, record.pairs);
    text += "0\nENDTAB\n";
  }
  text += "0\nENDSEC\n";
  if (!lists.blocks.empty()) write_r12_dxf_section(text, "BLOCKS", lists.blocks);
  write_r12_dxf_section(text, "ENTITIES", lists.entities);
  text += "0\nEOF\n";
  return text;
}

// The header's current layer, style, linetype and UCS names from its indexes.
void apply_r12_current_entries(CadDocument& document, const R12TableLists& tables, const R12HeaderIndexes& indexes) {
  HeaderVariables& header = document.header;
  // The stored index picks a table record and its name picks the document's entry, whose handle
  // goes into the header. An index out of range or a name the document lacks leaves the header's
  // value as it is.
  if (const auto name = r12_table_record_name(tables, R12TableKind::Layer, indexes.layer)) {
    if (const LayerRecord* layer = document.layers.get(*name)) header.clayer_handle = layer->handle;
  }
  if (const auto name = r12_table_record_name(tables, R12TableKind::Style, indexes.text_style)) {
    if (const TextStyleRecord* style = document.text_styles.get(*name)) {
      header.textstyle_handle = style->handle;
    }
  }
  // Seen as 16 bits so that signed and unsigned forms meet in one test: -2 becomes 0xFFFE and
  // means ByBlock, -1 becomes 0xFFFF and means ByLayer. Neither has a record in the file's LTYPE
  // table, so the names are given here.
  const auto linetype_index = static_cast<std::uint16_t>(indexes.linetype);
  std::optional<std::string> linetype;
  if (linetype_index == 0x7FFE || linetype_index == 0xFFFE) {
    linetype = "ByBlock";
  } else if (linetype_index == 0x7FFF || linetype_index == 0xFFFF) {
    linetype = "ByLayer";
  } else {
    linetype = r12_table_record_name(tables, R12TableKind::Ltype, indexes.linetype);
  }
  if (linetype) {
    if (const LineTypeRecord* record = document.line_types.get(*linetype)) {
      header.celtype_handle = record->handle;
    }
  }
  if (const auto name = r12_table_record_name(tables, R12TableKind::Ucs, indexes.first_ucs)) header.ucsname = *name;
  if (const auto name = r12_table_record_name(tables, R12TableKind::Ucs, indexes.second_ucs)) {
    header.pucsname = *name;
  }
}

// One VxRecord per VX table record; the VIEWPORT each names takes its on flag.
void apply_r12_vx_table(CadDocument& document, const std::vector<R12TableRecord>& vx, const R12RecordLists& lists,
                        std::uint64_t base) {
  // The same handle as the VX table has in the text, from offset 10 in kR12DxfTables.
  document.vx_table.handle = base + 10;
  for (const R12TableRecord& entry : vx) {
    VxRecord record;
    const std::string* name = r12_group_text(entry.pairs, 2);
    record.name = name ? *name : std::string();
    record.handle = r12_handle_of(entry.pairs, 5).value_or(0);
    const auto address_word = static_cast<std::uint16_t>(group_value_int(entry.pairs, 90, 0));
    // Without a matching VIEWPORT record the entity handle keeps its default, and the viewport
    // step below is left out if that is 0.
    if (const R12EntityRecord* viewport = find_vx_viewport(lists.entities, lists.blocks, address_word)) {
      record.viewport_entity = r12_handle_of(viewport->pairs, 5).value_or(0);
    }
    const std::int32_t linked = group_value_int(entry.pairs, 92, -1);
    // Only an index above 0 and inside the table is followed to a handle; the index itself is kept
    // below in either case.
    if (linked > 0 && static_cast<std::size_t>(linked) < vx.size()) {
      record.vx_link_handle = r12_handle_of(vx[static_cast<std::size_t>(linked)].pairs, 5).value_or(0);
    }
    record.dwg_long = address_word;
    record.dwg_short = static_cast<std::int16_t>(group_value_int(entry.pairs, 91, -1));
    record.linked_index = static_cast<std::int16_t>(linked);
    // The word is a set of bits: 65 is 64 + 1 and sets the referenced flag and the first flag.
    const std::int32_t flags = group_value_int(entry.pairs, 70, 0);
    record.dwg_flag_1 = (flags & 1) != 0;
    record.xref_dependent = (flags & 16) != 0;
    record.dwg_flag_2 = (flags & 32) != 0;
    record.referenced = (flags & 64) != 0;
    // Copied out because the record is moved into the table before the viewport is updated.
    const bool on = record.dwg_flag_1;
    const std::uint64_t viewport_handle = record.viewport_entity;
    (void)document.vx_table.add(std::move(record));  // a repeated name is left out
    if (viewport_handle == 0) continue;
    CadEntity* entity = document.entity_mut(viewport_handle);
    // The handle may belong to no entity, or to one that is not a viewport; both are passed over.
    if (Viewport* viewport = entity ? entity->get_if<Viewport>() : nullptr) {
      viewport->is_on = on;
      // A viewport that is on takes its own id as status, one that is off takes 0.
      viewport->status = on ? viewport->viewport_id : std::int16_t{0};
    }
  }
}

}  // namespace

// Gives index 0 a name in each list that came out empty. Lists with entries stay as they are, and
// the table records themselves are not changed.
void ensure_r12_default_names(R12TableNames& names) {
  const auto ensure = [](std::vector<std::string>& list, const char* name) {
    if (list.empty()) list.emplace_back(name);
  };
  ensure(names.layers, "0");
  ensure(names.linetypes, "CONTINUOUS");
  ensure(names.styles, "STANDARD");
  ensure(names.blocks, "*MODEL_SPACE");
  ensure(names.dimstyles, "STANDARD");
  ensure(names.appids, "ACAD");
}

void write_r12_dxf_section(std::string& text, std::string_view section_name,
                           const std::vector<R12EntityRecord>& records) {
  text += "0\nSECTION\n2\n";
  text += section_name;
  text += '\n';
  for (const R12EntityRecord& record : records) append_r12_pairs(text, record.type_name, record.pairs);
  text += "0\nENDSEC\n";
}

// Needs the handles in the pairs. A POLYLINE with handle 2A gives group 330 with 2A to each VERTEX
// behind it and to the SEQEND, which then ends the ownership. A child record met while no compound
// is open gets no owner.
void set_r12_compound_owners(std::vector<R12EntityRecord>& records) {
  std::optional<std::string> owner;
  for (R12EntityRecord& record : records) {
    const std::string& name = record.type_name;
    // An INSERT whose group 66 is 0 or missing has no attributes and opens no compound.
    if (name == "POLYLINE" || (name == "INSERT" && group_value_int(record.pairs, 66, 0) != 0)) {
      const std::string* handle = r12_group_text(record.pairs, 5);
      owner = handle ? *handle : std::string();
    } else if (name == "VERTEX" || name == "ATTRIB" || name == "SEQEND") {
      if (owner) record.pairs.push_back({330, *owner});
      if (name == "SEQEND") owner.reset();
    }
  }
}

// None means the index is outside the table; a record without a name gives an empty string
// instead, so callers can tell the two apart.
std::optional<std::string> r12_table_record_name(const R12TableLists& tables, R12TableKind table,
                                                 std::int32_t index) {
  const std::vector<R12TableRecord>& list = tables[static_cast<std::size_t>(table)];
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return std::nullopt;
  const std::string* name = r12_group_text(list[static_cast<std::size_t>(index)].pairs, 2);
  return name ? *name : std::string();
}

std::optional<std::uint64_t> r12_record_handle(const R12PairList& pairs) { return r12_handle_of(pairs, 5); }

const R12EntityRecord* find_vx_viewport(const std::vector<R12EntityRecord>& entities,
                                        const std::vector<R12EntityRecord>& blocks, std::uint16_t address_word) {
  // Entities are searched before blocks, and the first VIEWPORT at the address wins.
  for (const std::vector<R12EntityRecord>* list : {&entities, &blocks}) {
    for (const R12EntityRecord& record : *list) {
      if (record.type_name == "VIEWPORT" && record.file_address && *record.file_address == address_word) {
        return &record;
      }
    }
  }
  return nullptr;
}

CadResult<void> apply_r12_header(const R12HeaderBlock& block, HeaderVariables& header,
                                 const std::optional<std::string>& code_page_name) {
  // Comes before the cursor is set up, so that a short block is refused and not read in part.
  if (block.stored_block.size() < 1019) return CadError::invalid_format("Invalid AC1009 header");
  HeaderCursor cursor(block.stored_block, true, r12_header_code_page(block.stored_block, code_page_name));
  cursor.set_position(94);
  // The transfer takes the indexes by name, so it works on a copy and the block's own stay as they
  // were read.
  R12HeaderIndexes indexes = block.indexes;
  KESTRAND_TRY(transfer_r12_header(cursor, header, indexes, block.variable_count));
  HeaderViewSettings extension;
  // Goes on from the position where the first transfer left the cursor, so the two calls cannot
  // change places.
  KESTRAND_TRY(transfer_r12_header_extension(cursor, extension));
  header.view_settings = std::move(extension);
  return {};
}

// Takes the file's bytes as far as finished DXF text, and keeps the decoded tables, lists and
// handles next to it for the steps after the read.
CadResult<R12DxfImage> build_r12_dxf_image(std::span<const std::uint8_t> bytes, const R12TextConversion& name_fold,
                                           const std::optional<std::string>& code_page_name) {
  R12DxfImage image;
  image.header = KESTRAND_TRY(read_r12_header(bytes, code_page_name));
  const R12HeaderBlock& header = image.header;
  // A code page given by the caller wins over the one the drawing names; tables and sections are
  // decoded with the same choice.
  image.code_page_name = code_page_name ? *code_page_name : header.header.dwgcodepage;
  image.tables = KESTRAND_TRY(read_r12_tables(bytes, header.locators, image.code_page_name));
  R12TableNames names = r12_table_indexes(image.tables);
  // Must come before the sections are read, since their records are decoded with these names.
  ensure_r12_default_names(names);

  const R12SectionAddresses& a = header.sections;
  R12Sections sections;
  // An end before the start counts as size 0; the unsigned difference would otherwise wrap to a
  // huge number.
  const std::uint32_t entity_size = a.entity_end >= a.entity_start ? a.entity_end - a.entity_start : 0;
  sections[0] = KESTRAND_TRY(read_r12_section(bytes, a.entity_start, entity_size, 18, kR12EntitySentinel,
                                              r12_complement(kR12EntitySentinel), names, image.code_page_name,
                                              std::nullopt));
  // Set even when the size is 0 and nothing is read, so that the section still has its place in
  // the file for the steps that take all three.
  sections[1].start = a.block_start;
  if (a.block_size != 0) {
    sections[1] = KESTRAND_TRY(read_r12_section(bytes, a.block_start, a.block_size, 16, kR12BlockSentinel,
                                                r12_complement(kR12BlockSentinel), names, image.code_page_name,
                                                header.locators[kR12VxTable]));
  }
  sections[2].start = a.extra_start;
  if (a.extra_size != 0) {
    sections[2] = KESTRAND_TRY(read_r12_section(bytes, a.extra_start, a.extra_size, 16, kR12ExtraSentinel,
                                                r12_complement(kR12ExtraSentinel), names, image.code_page_name,
                                                std::nullopt));
  }

  // The records in file order, counted from 0: a deleted slot has no record
  // and a JUMP record counts as flagged, so neither takes an ordinal.
  std::array<std::vector<std::optional<DecodedRecordKey>>, 3> keys;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    keys[i].reserve(sections[i].slots.size());
    for (const R12EntitySlot& slot : sections[i].slots) {
      if (!slot.record) {
        // An empty key holds the slot's place, so keys and slots stay parallel.
        keys[i].emplace_back();
        continue;
      }
      keys[i].push_back(DecodedRecordKey{slot.file_address, static_cast<std::uint8_t>(slot.jump_target ? 1 : 0)});
    }
  }
  // Has to be made while the sections still own their slots, as the traversal takes them over. It
  // later gives the handle assignment its order.
  const R12Ordering ordering = record_ordinals(keys[0], keys[1], keys[2], 0);
  KESTRAND_TRY(check_r12_sections_contiguous(sections));
  image.lists = KESTRAND_TRY(traverse_r12_sections(std::move(sections)));

  // These two steps add pairs, so they come before the text is written; block names are also in
  // place when handles are assigned.
  mark_r12_paper_space(image.lists.entities, image.tables[kR12VxTable]);
  name_r12_blocks(image.lists.blocks, image.tables[static_cast<std::size_t>(R12TableKind::Block)], a.block_start);
  image.handles = KESTRAND_TRY(assign_r12_handles(header.header.handseed, image.tables, image.lists, ordering,
                                                  name_fold));
  {
    // Every table is one group; a record's number is the word kept after its name.
    std::vector<std::vector<R12NumberedRecord>> groups(kR12TableCount);
    // Runs after the assignment because the words are filed under the records' handles. The groups
    // hold only views, which end with this block.
    for (std::size_t t = 0; t < kR12TableCount; ++t) {
      groups[t].reserve(image.tables[t].size());
      for (const R12TableRecord& record : image.tables[t]) {
        groups[t].push_back({record.table_name, record.pairs, record.preserved_short});
      }
    }
    image.table_words = table_record_numbers_by_handle<R12NumberedRecord>({}, groups, {});
  }
  set_r12_compound_owners(image.lists.entities);
  set_r12_compound_owners(image.lists.blocks);
  image.text = r12_dxf_text(image.tables, image.lists, image.handles.base);
  return image;
}

CadResult<CadDocument> read_r12_dwg(std::span<const std::uint8_t> bytes, const R12TextConversion& name_fold,
                                    const std::optional<std::string>& code_page_name) {
  R12DxfImage image = KESTRAND_TRY(build_r12_dxf_image(bytes, name_fold, code_page_name));
  // The text holds the records now. When no record carries data for the
  // entities, only the VIEWPORT records are looked at again (for the VX
  // table): the pairs of the others go before the text is read.
  if (!r12_records_carry_metadata(image.lists.entities, image.lists.blocks)) {
    for (std::vector<R12EntityRecord>* list : {&image.lists.entities, &image.lists.blocks}) {
      for (R12EntityRecord& record : *list) {
        // Swapping with an empty list gives the memory back, which clearing would not have to do.
        // Type names and file addresses stay, as find_vx_viewport still needs them.
        if (record.type_name != "VIEWPORT") R12PairList().swap(record.pairs);
      }
    }
  }
  CadDocument document;
  {
    // The request with its stream ends with this block, before the text it was opened on is freed.
    DxfReadRequest request;
    request.stream = KESTRAND_TRY(open_dxf_pair_stream(image.text));
    // Reckons about 300 bytes of text per entity and at least 16 entities: 30,000 bytes give 100,
    // while 3,000 would give 10 and are raised to 16.
    request.entity_capacity = std::max<std::uint64_t>(16, image.text.size() / 300);
    document = KESTRAND_TRY(read_dxf_document(std::move(request)));
  }
  std::string().swap(image.text);
  KESTRAND_TRY(assign_r12_layout_handles(image.handles, document));
  // If the pairs were dropped above, this returns at once, because it starts with the same test.
  KESTRAND_TRY(apply_r12_metadata(document, image.lists.entities, image.lists.blocks,
                                  image.tables[static_cast<std::size_t>(R12TableKind::Style)]));
  for (SharedEntity& slot : document.entities) {
    // Tested on the shared entity first, so that only viewports are made unique.
    if (!slot || !slot->get_if<Viewport>()) continue;
    apply_legacy_viewport_xdata_r12(*make_entity_mut(slot).get_if<Viewport>(), document.layers);
  }
  document.version = DwgVersion::AC1009;
  document.maintenance_version = image.header.file_byte_11;
  // Comes after the document was read, because that assignment would replace the whole header.
  KESTRAND_TRY(apply_r12_header(image.header, document.header, code_page_name));
  // The layouts take their plot areas from the file's limits and extents, so
  // they wait for the header; before it they would see only the defaults.
  set_r12_layout_plot_defaults(document);
  // Follows the header transfer, so the handles and names found through the indexes are what the
  // header ends up with.
  apply_r12_current_entries(document, image.tables, image.header.indexes);
  apply_r12_vx_table(document, image.tables[kR12VxTable], image.lists, image.handles.base);
  // Waits until the layouts and the VX table have their handles, so that the seed is worked out
  // from the finished document.
  document.compute_handle_seed();
  document.source_version = static_cast<std::uint8_t>(DwgVersion::AC1009);
  // The header block and the words of the table records, kept for a writer
  // of AC1009 files: table words as two bytes, block address words as four,
  // both little-endian.
  document.r12_raw_data = std::move(image.header.stored_block);
  // Only the low 16 bits are kept: a word of -1 is stored as FF FF.
  for (const auto& [handle, word] : image.table_words) {
    document.r12_side_table_a[handle] = r12_le_bytes(static_cast<std::uint16_t>(word), 2);
  }
  // A BLOCK table record's number is its address word, when it has one.
  std::vector<R12NumberedRecord> block_records;
  for (const R12TableRecord& record : image.tables[static_cast<std::size_t>(R12TableKind::Block)]) {
    std::optional<std::int64_t> number;
    const std::string* word = r12_group_text(record.pairs, 90);
    // Both the address flags and group 90 must be there. Without them, or with a value past 32
    // bits, the record goes on without a number.
    if (word != nullptr && record.block_address_flags) {
      if (const auto value = vorn::parse_uint64(*word); value && *value <= 0xFFFFFFFFull) {
        number = static_cast<std::int64_t>(*value);
      }
    }
    block_records.push_back({record.table_name, record.pairs, number});
  }
  // The word 0x40000120, written in the pair as 1073742112, is stored as 20 01 00 40. The top bits
  // that name_r12_blocks masks off are kept here.
  for (const auto& [handle, word] : record_numbers_by_handle(block_records)) {
    document.r12_side_table_b[handle] = r12_le_bytes(static_cast<std::uint32_t>(word), 4);
  }
  return document;
}

}  // namespace kestrand
