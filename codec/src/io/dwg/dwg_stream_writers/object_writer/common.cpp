// Record framing and the common object and entity data of the DWG object
// writer.
#include <algorithm>
#include <limits>

#include "io/dwg/dwg_crc.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "support/eed_codec.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

// Builds the frame around each record and the data that objects and entities have in common. A
// record writer calls write_common_object_data or write_common_entity_data, adds its own fields
// and ends with finish_object_record, which turns the streams into bytes, frames them into
// writer.output and empties the streams for the next record. written_handles is shared by this
// path and the raw one, so a second record under the same non-zero handle is dropped. Lookups of
// applications, classes and model space use the writer's indexes where they are set and search the
// document otherwise.
void append_modular_short(std::vector<std::uint8_t>& out, std::uint64_t value) {
  do {
    std::uint16_t word = static_cast<std::uint16_t>(value & 0x7FFF);
    value >>= 15;
    // The top bit says that another word follows, and the low 15 bits come first. The value
    // 0x12345 gives the words 0xA345 and 0x0002, stored low byte first as 45 A3 02 00. Zero still
    // yields one word.
    if (value != 0) word |= 0x8000;
    out.push_back(static_cast<std::uint8_t>(word));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
  } while (value != 0);
}

void append_unsigned_modular_char(std::vector<std::uint8_t>& out, std::uint64_t value) {
  do {
    std::uint8_t byte = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    // Same scheme with 7 bits per byte: 300 is written as AC 02.
    if (value != 0) byte |= 0x80;
    out.push_back(byte);
  } while (value != 0);
}

// Appends size, handle-stream size (AC1024+), data and CRC, and lists the
// record's offset under a non-zero handle.
void frame_record(DwgObjectWriter& writer, std::uint64_t handle, std::span<const std::uint8_t> bytes,
                  std::uint64_t handle_stream_bits) {
  // Taken before anything is appended: it is both the offset listed for the record and the start
  // of the range that the CRC covers.
  const std::size_t offset = writer.output.size();
  append_modular_short(writer.output, bytes.size());
  if (writer.version_class >= 5) append_unsigned_modular_char(writer.output, handle_stream_bits);
  writer.output.insert(writer.output.end(), bytes.begin(), bytes.end());
  // The CRC covers the size fields as well as the data, so it can only be computed once these are
  // in the output.
  const std::uint16_t crc =
      dwg_crc16(std::span<const std::uint8_t>(writer.output).subspan(offset), std::uint16_t{0xC0C1});
  writer.output.push_back(static_cast<std::uint8_t>(crc));
  writer.output.push_back(static_cast<std::uint8_t>(crc >> 8));
  // A record without a handle is written but cannot be found by handle, so no offset is listed.
  if (handle == 0) return;
  if (offset > std::numeric_limits<std::uint32_t>::max()) {
    writer.offset_overflow = true;
    return;
  }
  writer.handle_offsets.emplace_back(handle, static_cast<std::uint32_t>(offset));
}

void empty_streams(DwgObjectWriter& writer) {
  writer.streams.reset();
  // Cleared with the streams so that finish_object_record does not count a class for a record that
  // never wrote its type.
  writer.type_written = false;
}

// Tells whether raw blocks from the source can be copied as they are: both versions must lie on
// the same side of AC1021, where text becomes Unicode. The source value 255 names no version and
// passes.
bool same_text_encoding(std::uint8_t source, DwgVersion output) {
  if (source == 255) return true;
  const bool source_unicode = source >= static_cast<std::uint8_t>(DwgVersion::AC1021);
  const bool output_unicode = version_at_least(output, DwgVersion::AC1021);
  return source_unicode == output_unicode;
}

// Stored extended data read back for merging, its layer items named through
// the layer index when there is one, else by a search of the layer table.
std::optional<std::vector<ExtendedDataItem>> read_stored_eed(
    std::span<const std::uint8_t> bytes, bool unicode, const CadDocument& document,
    const std::unordered_map<std::uint64_t, std::string>* layer_names) {
  return layer_names ? read_eed(bytes, unicode, *layer_names) : read_eed_in_writer(bytes, unicode, document);
}

}  // namespace

// When the index is set, a miss there is final and the table is not searched. The index must
// therefore cover the whole application table.
const AppIdRecord* app_id_by_handle(const DwgObjectWriter& writer, std::uint64_t handle) {
  if (writer.app_ids_by_handle) {
    const auto it = writer.app_ids_by_handle->find(handle);
    return it == writer.app_ids_by_handle->end() ? nullptr : it->second;
  }
  for (const auto& [key, record] : writer.document->app_ids) {
    if (record.handle == handle) return &record;
  }
  return nullptr;
}

// Follows the same rule as app_id_by_handle: an index that is set gives the final answer, and
// without one the first class with the number wins.
const DxfClass* class_by_number(const DwgObjectWriter& writer, std::int32_t number) {
  if (writer.classes_by_number) {
    const auto it = writer.classes_by_number->find(number);
    return it == writer.classes_by_number->end() ? nullptr : it->second;
  }
  for (const DxfClass& c : writer.document->classes.classes) {
    if (c.class_number == number) return &c;
  }
  return nullptr;
}

namespace {

bool is_app_id_handle(const DwgObjectWriter& writer, std::uint64_t handle) {
  return app_id_by_handle(writer, handle) != nullptr;
}

bool unicode_output(const DwgObjectWriter& writer) { return writer.version_class >= 4; }

std::vector<ExtendedDataRecord> records_of(const ExtendedData& data) {
  return {data.records.begin(), data.records.end()};
}
RawEedBlocks raw_blocks_of(const ExtendedData& data) { return {data.raw_blocks.begin(), data.raw_blocks.end()}; }

// The object's stored extended data merged with the caller's blocks, then
// written (the gathering of the common object data).
void write_gathered_extended_data(DwgObjectWriter& writer, std::uint64_t handle, RawEedBlocks caller) {
  const CadDocument& document = *writer.document;
  // A local copy of the raw blocks, so that blocks can be taken out below while the document stays
  // unchanged.
  RawEedBlocks stored;
  ExtendedData parsed;
  if (auto it = document.record_xdata.find(handle); it != document.record_xdata.end()) {
    stored = raw_blocks_of(it->second);
    parsed.records = it->second.records;
  }
  RawEedBlocks left_raw;
  for (RawExtendedDataBlock& block : caller) {
    const std::uint64_t application = block.application_handle;
    const AppIdRecord* app = app_id_by_handle(writer, application);
    std::optional<std::vector<ExtendedDataItem>> items;
    if (app != nullptr)
      items =
          read_stored_eed(block.bytes, unicode_output(writer), document, writer.layer_names_by_handle.get());
    // Done before it is known whether the caller's block can be decoded, because it replaces the
    // stored raw block of that application in either case. Otherwise two blocks for one
    // application would go out.
    std::erase_if(stored, [&](const RawExtendedDataBlock& s) { return s.application_handle == application; });
    // A block of an unknown application, or one that cannot be decoded, is passed on as raw bytes
    // instead of being merged.
    if (app == nullptr || !items) {
      left_raw.push_back(std::move(block));
      continue;
    }
    const bool known = std::any_of(parsed.records.begin(), parsed.records.end(),
                                   [&](const ExtendedDataRecord& r) { return r.application == app->name; });
    if (!known) {
      // The application may have stored data in raw form only. The lookup reads the document and
      // not the local copy, so the block erased above is still found and can take part in the
      // merge.
      if (auto found = lookup_extended_data(document, writer.version, handle, app->name,
                                            writer.layer_names_by_handle.get())) {
        parsed.records.push_back(ExtendedDataRecord(app->name, std::move(*found)));
      }
    }
    parsed.upsert_group(ExtendedDataRecord(app->name, std::move(*items)));
  }
  write_extended_data(writer, records_of(parsed), stored, left_raw);
}

void write_owner(DwgObjectWriter& writer, std::uint64_t handle, std::uint64_t owner, bool relative) {
  // A substitute owner wins over the one the caller passed, and is applied before the test for
  // zero.
  if (auto it = writer.owner_substitutes.find(handle); it != writer.owner_substitutes.end()) owner = it->second;
  // The relative form is used for a non-zero owner only; owner 0 goes out as a plain absolute
  // reference.
  if (relative && owner != 0) {
    writer.handles().write_relative_handle(handle, owner);
  } else {
    writer.handles().write_handle_reference(4, owner);
  }
}

bool has_binary_data_flag(const DwgObjectWriter& writer, std::uint64_t handle) {
  const CadDocument& document = *writer.document;
  // The flag is kept only if the output has the version of the source; in any other version it is
  // written as false.
  return document.source_version == static_cast<std::uint8_t>(writer.version) &&
         document.objects_with_ds_data.count(handle) != 0;
}

// Accepts a handle only if a record for it goes into the output, so that optional references do
// not point at nothing.
bool valid_reference(const DwgObjectWriter& writer, const std::optional<std::uint64_t>& handle) {
  return handle && *handle != 0 && has_output_record(writer, *handle);
}

// Returns the two-bit owner code: 2 for model space, 1 for the active paper space, and 0 when the
// owner handle must be written out, which write_common_entity_data does for 0 alone.
std::uint8_t entity_mode_of(const DwgObjectWriter& writer, const CadEntityCommon& common) {
  if (common.entity_mode) {
    const std::uint8_t mode = *common.entity_mode;
    // Mode 1 names no owner and stands for the writer's paper space block. An entity stored with
    // mode 1 but owned by another layout's block is changed to 0, or it would move to the wrong
    // block.
    if (mode == 1 && common.owner_handle != writer.paper_space_block) return 0;
    return mode;
  }
  if (writer.model_space_by_block_handle) {
    const auto it = writer.model_space_by_block_handle->find(common.owner_handle);
    if (it == writer.model_space_by_block_handle->end()) return 0;
    // The index holds a block handle for each known block, with true for model space. An owner
    // missing from it gives mode 0.
    if (it->second) return 2;
    return common.owner_handle == writer.paper_space_block ? 1 : 0;
  }
  for (const auto& [key, record] : writer.document->block_records) {
    if (record.handle != common.owner_handle) continue;
    if (vorn::equals_ignoring_ascii_case(record.name, "*MODEL_SPACE")) return 2;
    return common.owner_handle == writer.paper_space_block ? 1 : 0;
  }
  return 0;
}

// An unknown layer, or one without a handle, falls back to layer "0". The result is 0 only when
// that layer cannot supply a handle either.
std::uint64_t entity_layer_handle(const CadDocument& document, std::string_view name) {
  const LayerRecord* layer = document.layers.get(name);
  if (layer == nullptr || layer->handle == 0) layer = document.layers.get("0");
  return layer ? layer->handle : 0;
}

// The flags are 0 for by layer, 1 for by block, 2 for continuous and 3 for a handle that follows.
// The handle has a meaning only with 3.
struct LinetypeChoice {
  std::uint8_t flags = 0;
  std::uint64_t handle = 0;
};

LinetypeChoice entity_linetype_choice(const DwgObjectWriter& writer, const CadEntityCommon& common,
                                      bool r13_form) {
  const std::string name = vorn::ascii_lowercase(common.linetype.view());
  const LineTypeRecord* record = writer.document->line_types.get(common.linetype.view());
  const std::optional<std::uint64_t> explicit_handle = common.linetype_handle();
  const bool explicit_present = explicit_handle && *explicit_handle != 0;
  // The handle of the named table entry takes precedence over the one stored with the entity,
  // which serves only when the name is not in the table.
  const std::uint64_t resolved = record ? record->handle : explicit_handle.value_or(0);
  if (r13_form) {
    // flags 3 means "handle follows", 0 "by layer" (the bit 1 form).
    if (!name.empty() && name != "bylayer") return {3, resolved};
    if (explicit_present) return {3, resolved};
    return {0, 0};
  }
  const bool present = record ? record->handle != 0 : explicit_present;
  // The three special names use their short code unless the entity itself carried a handle.
  // "ByBlock" alone gives {1, 0}; with a stored handle and a table entry 0x14 it gives {3, 0x14}.
  const bool take_handle = present && explicit_present;
  if (name.empty() || name == "bylayer") return take_handle ? LinetypeChoice{3, resolved} : LinetypeChoice{0, 0};
  if (name == "byblock") return take_handle ? LinetypeChoice{3, resolved} : LinetypeChoice{1, 0};
  if (name == "continuous") return take_handle ? LinetypeChoice{3, resolved} : LinetypeChoice{2, 0};
  // Other names have no short code, so the flags are 3 even when no handle is known, and the
  // reference is then 0.
  return {3, present ? resolved : 0};
}

}  // namespace

// Keeps a pointer to the document and no copy, so the document must outlive the writer.
DwgObjectWriter::DwgObjectWriter(const CadDocument& source, DwgVersionClass family, DwgVersion target,
                                 CodePage text_code_page)
    : streams(family, target, text_code_page),
      document(&source),
      version_class(family),
      version(target),
      code_page(text_code_page) {
  output.reserve(64 * 1024);
  handle_offsets.reserve(1024);
}

void finish_object_record(DwgObjectWriter& writer, std::uint64_t handle) {
  // The first record under a handle wins. A later one is thrown away with its streams emptied, so
  // that its content cannot run into the next record. Handle 0 is exempt from the test.
  if (handle != 0 && !writer.written_handles.insert(handle).second) {
    empty_streams(writer);
    return;
  }
  std::vector<std::uint8_t> bytes = writer.streams.into_record_bytes();
  std::uint64_t handle_stream_bits = 0;
  // The handle stream takes up the end of the record, so its length is the total in bits less its
  // start: 100 bytes with the start at bit 720 give 80 bits.
  if (writer.version_class >= 5) handle_stream_bits = bytes.size() * 8 - writer.streams.handle_stream_start;
  frame_record(writer, handle, bytes, handle_stream_bits);
  // Type codes from 500 on belong to classes. They are counted here, after the duplicate test, so
  // a dropped record does not raise the count.
  if (writer.type_written && writer.record_type_code >= 500) {
    ++writer.class_counts[static_cast<std::uint16_t>(writer.record_type_code)];
  }
  empty_streams(writer);
  // Gives the buffer back to save an allocation per record. This is possible only now, as
  // frame_record has already copied the bytes to the output.
  writer.streams.main.reuse_buffer(std::move(bytes));
}

// Emits bytes that are already a complete record body. It bypasses the streams and the class
// counts, but shares the duplicate test and the framing with finish_object_record.
void write_raw_record(DwgObjectWriter& writer, std::uint64_t handle, std::span<const std::uint8_t> bytes,
                      std::uint64_t handle_stream_bits) {
  writer.all_encoded = false;
  if (handle != 0 && !writer.written_handles.insert(handle).second) return;
  frame_record(writer, handle, bytes, writer.version_class >= 5 ? handle_stream_bits : 0);
}

// -- Extended data -------------------------------------------------------------

void write_extended_data(DwgObjectWriter& writer, const std::vector<ExtendedDataRecord>& parsed,
                         const RawEedBlocks& stored, const RawEedBlocks& caller_blocks) {
  const CadDocument& document = *writer.document;
  RawEedBlocks kept;
  // Raw blocks contain text in the encoding of the source. If the output uses the other encoding
  // none is kept, and the parsed records are encoded anew instead.
  if (same_text_encoding(document.source_version, writer.version)) {
    for (const RawExtendedDataBlock& block : stored) {
      // A block is kept only if its application still exists in the table, since it is identified
      // by that handle alone.
      if (is_app_id_handle(writer, block.application_handle)) kept.push_back(block);
    }
  }
  auto listed = [](const RawEedBlocks& blocks, std::uint64_t application) {
    return std::any_of(blocks.begin(), blocks.end(),
                       [&](const RawExtendedDataBlock& b) { return b.application_handle == application; });
  };
  RawEedBlocks encoded;
  for (const ExtendedDataRecord& record : parsed) {
    std::optional<RawExtendedDataBlock> block = encode_extended_data_record(writer, record);
    // An application gets one block: a kept raw block or a caller's block takes precedence over
    // the encoded form of the parsed record.
    if (!block || listed(kept, block->application_handle) || listed(caller_blocks, block->application_handle)) {
      continue;
    }
    encoded.push_back(std::move(*block));
  }
  BitWriter& main = writer.main();
  for (const RawEedBlocks* list : std::initializer_list<const RawEedBlocks*>{&kept, &encoded, &caller_blocks}) {
    for (const RawExtendedDataBlock& block : *list) {
      // A block longer than its 16-bit size field holds cannot be written, and
      // an empty one would read as the end of the list.
      if (block.bytes.empty() || block.bytes.size() > 0x7FFF) continue;
      main.write_bit_short(static_cast<std::int16_t>(block.bytes.size()));
      main.write_handle_reference(5, block.application_handle);
      main.write_raw_bytes(block.bytes);
    }
  }
  // A size of zero ends the list, and is written even when there is no extended data.
  main.write_bit_short(0);
}

// Searches the parsed records by application name first, then the raw blocks by the application's
// handle. Returns nothing if the object has no extended data or the application is not in the
// table.
std::optional<std::vector<ExtendedDataItem>> lookup_extended_data(
    const CadDocument& document, DwgVersion version, std::uint64_t handle, std::string_view name,
    const std::unordered_map<std::uint64_t, std::string>* layer_names) {
  auto it = document.record_xdata.find(handle);
  if (it != document.record_xdata.end()) {
    for (const ExtendedDataRecord& record : it->second.records) {
      if (record.application == name) return record.items;
    }
  }
  const AppIdRecord* app = document.app_ids.get(name);
  if (app == nullptr || it == document.record_xdata.end()) return std::nullopt;
  for (const RawExtendedDataBlock& block : it->second.raw_blocks) {
    if (block.application_handle != app->handle) continue;
    // The text form of a raw block depends on the version it was read from. When the source names
    // none (255), the output version is assumed.
    const DwgVersion source =
        document.source_version == 255 ? version : static_cast<DwgVersion>(document.source_version);
    return read_stored_eed(block.bytes, version_at_least(source, DwgVersion::AC1021), document, layer_names);
  }
  return std::nullopt;
}

// Returns nothing for an application missing from the table, or for data above 32767 bytes, the
// most that the signed 16-bit size field can state.
std::optional<RawExtendedDataBlock> encode_extended_data_record(const DwgObjectWriter& writer,
                                                                const ExtendedDataRecord& record) {
  const AppIdRecord* app = writer.document->app_ids.get(record.application);
  if (app == nullptr) return std::nullopt;
  // Layer items go out with their layer's handle (the plain encoder writes 0,
  // which would lose the reference).
  std::vector<std::uint8_t> bytes =
      write_eed_twin(unicode_output(writer), record.items, writer.code_page, writer.code_page_number, *writer.document);
  if (bytes.size() > 0x7FFF) return std::nullopt;
  return RawExtendedDataBlock{app->handle, std::move(bytes)};
}

std::vector<std::uint8_t> build_annotative_data(bool unicode, std::int16_t flag) {
  std::vector<std::uint8_t> bytes;
  const std::string_view text = "AnnotativeData";
  bytes.push_back(0);
  // The two forms differ in the length field and in the bytes per character. For the 14 characters
  // of the text, the Unicode form is 41 bytes in all and the other 28.
  if (unicode) {
    bytes.push_back(static_cast<std::uint8_t>(text.size()));
    bytes.push_back(0);
    for (char c : text) {
      bytes.push_back(static_cast<std::uint8_t>(c));
      bytes.push_back(0);
    }
  } else {
    bytes.push_back(static_cast<std::uint8_t>(text.size()));
    bytes.push_back(0);
    bytes.push_back(0);
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  // The flag is split as an unsigned value, low byte first, so that a negative number keeps its
  // bit pattern.
  const auto value = static_cast<std::uint16_t>(flag);
  const std::uint8_t tail[] = {2, 0, 70, 1, 0, 70, static_cast<std::uint8_t>(value & 0xFF),
                               static_cast<std::uint8_t>(value >> 8), 2, 1};
  bytes.insert(bytes.end(), std::begin(tail), std::end(tail));
  return bytes;
}

// The data is produced when the caller says so or when the stored data already has the marker
// text. In the second case the flag in the block is 0, so the group stays but reads as off.
std::optional<RawExtendedDataBlock> annotative_extended_data(const DwgObjectWriter& writer, std::uint64_t handle,
                                                             bool annotative) {
  bool is_annotative = annotative;
  if (!is_annotative) {
    if (auto items = lookup_extended_data(*writer.document, writer.version, handle, "AcadAnnotative",
                                          writer.layer_names_by_handle.get())) {
      is_annotative = std::any_of(items->begin(), items->end(), [](const ExtendedDataItem& item) {
        return item.kind == ExtendedDataItem::Kind::String && item.text == "AnnotativeData";
      });
    }
  }
  if (!is_annotative) return std::nullopt;
  const AppIdRecord* app = writer.document->app_ids.get("AcadAnnotative");
  if (app == nullptr) return std::nullopt;
  return RawExtendedDataBlock{app->handle, build_annotative_data(unicode_output(writer), annotative ? 1 : 0)};
}

// Tries the sources in a fixed order: the entity, the record table, the object itself, then the
// index. In the first two, a stored 0 is an answer meaning no dictionary and ends the search.
std::optional<std::uint64_t> find_extension_dictionary(
    const CadDocument& document, const std::unordered_map<std::uint64_t, std::uint64_t>* dictionary_index,
    std::uint64_t handle) {
  if (const CadEntity* entity = document.entity(handle)) {
    const auto& dictionary = entity->common().extension_dictionary;
    if (dictionary) return *dictionary != 0 ? std::optional<std::uint64_t>(*dictionary) : std::nullopt;
  }
  if (auto it = document.record_xdictionaries.find(handle); it != document.record_xdictionaries.end()) {
    return it->second != 0 ? std::optional<std::uint64_t>(it->second) : std::nullopt;
  }
  if (const CadObject* object = document.objects.find(handle)) {
    switch (object->kind()) {
      case ObjectKind::Dictionary:
      case ObjectKind::Layout:
      case ObjectKind::XRecord:
      case ObjectKind::PlotSettings:
      case ObjectKind::VisualStyle:
      case ObjectKind::Material:
      case ObjectKind::ProxyObject: {
        const std::optional<std::uint64_t>* own = object->extension_dictionary();
        if (own && *own && **own != 0) return **own;
        // For a dictionary object the search ends here. The other kinds in this list go on to the
        // index when they have no handle of their own.
        if (object->kind() == ObjectKind::Dictionary) return std::nullopt;
        break;
      }
      default: break;
    }
  }
  if (dictionary_index != nullptr) {
    if (auto it = dictionary_index->find(handle); it != dictionary_index->end()) return it->second;
  }
  return std::nullopt;
}

// -- Common object data ----------------------------------------------------------

void write_common_object_data(DwgObjectWriter& writer, std::int16_t type_code, std::uint64_t handle,
                              std::uint64_t owner, const std::vector<std::uint64_t>& reactors,
                              std::size_t reactor_count, bool has_dictionary, std::optional<std::uint64_t> dictionary,
                              RawEedBlocks extended_data, bool relative_owner) {
  const CadDocument& document = *writer.document;
  // Noted for finish_object_record, which needs the type code to count class instances after the
  // streams are closed.
  writer.type_written = true;
  writer.record_type_code = type_code;
  BitWriter& main = writer.main();
  main.write_object_type(static_cast<std::uint16_t>(type_code));
  // The place of the size field depends on the version: directly after the type in classes 2 to 4,
  // and after the extended data in class 1. From class 5 on frame_record writes the handle stream
  // size in front of the data instead.
  if (writer.version_class >= 2 && writer.version_class <= 4) writer.streams.reserve_size_field();
  main.write_handle_reference(0, handle);
  write_gathered_extended_data(writer, handle, std::move(extended_data));
  if (writer.version_class == 1) writer.streams.reserve_size_field();
  write_owner(writer, handle, owner, relative_owner);

  std::span<const std::uint64_t> written_reactors;
  // A non-zero count selects the caller's list, cut to its real length if the count is larger. A
  // count of 0 does not mean an empty list: the reactors stored in the document are used.
  if (reactor_count != 0) {
    written_reactors = std::span<const std::uint64_t>(reactors).first(std::min(reactor_count, reactors.size()));
  } else if (auto it = document.record_reactors.find(handle); it != document.record_reactors.end()) {
    written_reactors = it->second;
  }
  main.write_bit_long(static_cast<std::int32_t>(written_reactors.size()));
  for (std::uint64_t reactor : written_reactors) writer.handles().write_handle_reference(4, reactor);

  std::optional<std::uint64_t> own_dictionary;
  // With has_dictionary set, the caller's value is final, even if it is empty. A dictionary found
  // by search is taken only if the document has the object.
  if (has_dictionary) {
    own_dictionary = dictionary;
  } else if (auto found = find_extension_dictionary(document, writer.extension_dictionaries.get(), handle)) {
    if (document.objects.contains(*found)) own_dictionary = found;
  }
  if (own_dictionary && *own_dictionary == 0) own_dictionary.reset();
  // Up to class 2 a handle is always present, with 0 for none. Later classes write a bit that is
  // set when there is no dictionary, and leave the handle out.
  if (writer.version_class <= 2) {
    writer.handles().write_handle_reference(3, own_dictionary.value_or(0));
  } else {
    main.write_bit(!own_dictionary);
    if (own_dictionary) writer.handles().write_handle_reference(3, *own_dictionary);
  }
  // Queued together with the reference, so that the dictionary named here can be written later.
  if (own_dictionary) writer.object_queue.push_back(*own_dictionary);
  if (version_at_least(writer.version, DwgVersion::AC1027)) main.write_bit(has_binary_data_flag(writer, handle));
}

// -- Common entity data ----------------------------------------------------------

void write_common_entity_data(DwgObjectWriter& writer, std::int16_t type_code, const CadEntityCommon& common) {
  const CadDocument& document = *writer.document;
  const DwgVersionClass family = writer.version_class;
  const std::uint64_t handle = common.handle;
  BitWriter& main = writer.main();
  BitWriter& refs = writer.handles();
  writer.type_written = true;
  writer.record_type_code = type_code;
  main.write_object_type(static_cast<std::uint16_t>(type_code));
  if (family >= 2 && family <= 4) writer.streams.reserve_size_field();
  main.write_handle_reference(0, handle);
  // Entities carry their extended data themselves, so nothing is gathered from the document's
  // record table and there are no caller blocks.
  write_extended_data(writer, records_of(common.extended_data), raw_blocks_of(common.extended_data), {});

  const std::optional<std::vector<std::uint8_t>>& preview = common.proxy_graphics();
  main.write_bit(preview.has_value());
  if (preview) {
    // The size of the graphics is a plain 32-bit number up to class 4 and a variable-length 64-bit
    // one from class 5 on.
    if (family <= 4) {
      main.write_raw_long(static_cast<std::int32_t>(preview->size()));
    } else {
      main.write_bit_long_long(preview->size());
    }
    main.write_raw_bytes(*preview);
  }
  if (family == 1) writer.streams.reserve_size_field();

  const std::uint8_t mode = entity_mode_of(writer, common);
  main.write_bb(mode);
  if (mode == 0) refs.write_handle_reference(4, common.owner_handle);
  main.write_bit_long(static_cast<std::int32_t>(common.reactors.size()));
  for (std::uint64_t reactor : common.reactors) refs.write_handle_reference(4, reactor);

  const std::optional<std::uint64_t> dictionary = common.extension_dictionary.to_optional();
  // Unlike for objects, the dictionary must have an output record; otherwise it is treated as
  // absent and is not queued.
  const bool dictionary_valid = valid_reference(writer, dictionary);
  if (family <= 2) {
    refs.write_handle_reference(3, dictionary_valid ? *dictionary : 0);
  } else {
    main.write_bit(!dictionary_valid);
    if (dictionary_valid) refs.write_handle_reference(3, *dictionary);
  }
  if (dictionary_valid) writer.object_queue.push_back(*dictionary);
  if (version_at_least(writer.version, DwgVersion::AC1027)) main.write_bit(writer.has_binary_data);
  // The flag applies to one entity. It is cleared in every version, also where it is not written,
  // or it would carry over to the next entity.
  writer.has_binary_data = false;

  // Class 1 stores layer and linetype at this point, before the links and the colour; later
  // classes store them after the linetype scale.
  if (family == 1) {
    refs.write_handle_reference(5, entity_layer_handle(document, common.layer.view()));
    const LinetypeChoice linetype = entity_linetype_choice(writer, common, true);
    // The bit is set for by layer, so a cleared bit announces the handle.
    main.write_bit(linetype.flags != 3);
    if (linetype.flags == 3) refs.write_handle_reference(5, linetype.handle);
  }
  if (family <= 2) {
    // The links can be left out only if both neighbours have adjacent handles: entity 11 between
    // 10 and 12 writes a set bit and no handles. The first or last entity of a block lacks a
    // neighbour, so it writes both handles, with 0 for the missing one.
    const bool no_links = writer.previous_entity && writer.next_entity && *writer.previous_entity == handle - 1 &&
                          *writer.next_entity == handle + 1;
    main.write_bit(no_links);
    if (!no_links) {
      refs.write_handle_reference(4, writer.previous_entity.value_or(0));
      refs.write_handle_reference(4, writer.next_entity.value_or(0));
    }
  }
  if (family <= 2) {
    main.write_bit_short(cad_color_to_number(common.color));
  } else {
    // The colour field must state whether a colour object follows, so the reference is tested
    // before write_color. If the object has no output record, the colour goes out without it.
    const bool book = valid_reference(writer, common.color_handle());
    main.write_color(common.color, common.transparency, book);
    if (book) {
      refs.write_handle_reference(5, *common.color_handle());
      writer.object_queue.push_back(*common.color_handle());
    }
  }
  main.write_bit_double(common.linetype_scale);
  // The class 1 record has its layer and linetype already and has none of the fields below, so it
  // ends here.
  if (family == 1) {
    main.write_bit_short(common.invisible ? 1 : 0);
    return;
  }
  refs.write_handle_reference(5, entity_layer_handle(document, common.layer.view()));
  const LinetypeChoice linetype = entity_linetype_choice(writer, common, false);
  main.write_bb(linetype.flags);
  if (linetype.flags == 3) refs.write_handle_reference(5, linetype.handle);
  if (family >= 4) {
    std::uint8_t material_flags = common.material_flags & 3;
    // Code 3 promises a handle. If the material has no output record the code falls back to 0, so
    // that the bits and the handle stream stay in step.
    if (material_flags == 3 && !valid_reference(writer, common.material_handle())) material_flags = 0;
    main.write_bb(material_flags);
    if (material_flags == 3) refs.write_handle_reference(5, *common.material_handle());
    main.write_raw_char(common.shadow_flags);
  }
  main.write_bb(common.plot_style_flags & 3);
  // The plot style is not tested for an output record. Code 3 is kept and a missing handle is
  // written as 0, which also keeps the two streams in step.
  if ((common.plot_style_flags & 3) == 3) refs.write_handle_reference(5, common.plot_style_handle().value_or(0));
  if (family >= 5) {
    // Order matters, as the three bits carry no names: full, face, then edge style. A style that
    // is written is also queued, like the colour object and the dictionary.
    for (const std::optional<std::uint64_t>* style :
         {&common.full_visual_style(), &common.face_visual_style(), &common.edge_visual_style()}) {
      const bool valid = valid_reference(writer, *style);
      main.write_bit(valid);
      if (valid) {
        refs.write_handle_reference(5, **style);
        writer.object_queue.push_back(**style);
      }
    }
  }
  main.write_bit_short(common.invisible ? 1 : 0);
  main.write_raw_char(line_weight_dwg_index(common.line_weight));
}

}  // namespace kestrand
