// The DWG object writer: the state of one write of a document's object
// section (AC1012 to AC1032), the framing of its records (size, bit data,
// CRC), the common object and entity data every record starts with, the
// object dispatch, the entity record dispatch and the write driver that puts
// every record of the section in its order.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/cad_error.h"
#include "document/cad_document.h"
#include "io/dwg/dwg_stream_writers/merged_writer.h"
#include "io/dwg/dwg_stream_writers/object_writer/handle_set.h"
#include "objects/advanced_material.h"

namespace kestrand {

// ACIS data queued for the data-storage section, with the entity that owns it.
struct ModelerDataEntry {
  std::uint64_t handle = 0;
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const ModelerDataEntry&, const ModelerDataEntry&) = default;
};

using HandleOffsetList = std::vector<std::pair<std::uint64_t, std::uint32_t>>;
using ClassInstanceCounts = std::map<std::uint16_t, std::uint32_t>;
// Records left out because their kind has no record writer, by type name.
using UnwrittenRecordCounts = std::map<std::string, std::uint64_t>;

class DwgObjectWriter {
 public:
  DwgObjectWriter(const CadDocument& document, DwgVersionClass version_class, DwgVersion version, CodePage code_page);

  std::optional<std::uint64_t> previous_entity;
  std::optional<std::uint64_t> next_entity;
  std::optional<BoundingBox> extents;
  MergedWriter streams;
  std::vector<std::uint8_t> output;
  HandleOffsetList handle_offsets;
  std::deque<std::uint64_t> object_queue;
  std::vector<ModelerDataEntry> modeler_data;
  const CadDocument* document = nullptr;
  std::unordered_set<std::uint64_t> handled_objects;
  ClassInstanceCounts class_counts;
  UnwrittenRecordCounts unwritten_records;
  HandleSet written_handles;
  std::shared_ptr<const std::unordered_set<std::uint64_t>> raw_exclusion;
  std::unordered_map<std::uint64_t, std::uint64_t> owner_substitutes;
  // Owner -> its extension dictionary, for owners that do not name theirs.
  std::shared_ptr<const std::unordered_map<std::uint64_t, std::uint64_t>> extension_dictionaries;
  // Block record -> the INSERT and table entities that reference it, ascending.
  std::shared_ptr<const std::unordered_map<std::uint64_t, std::vector<std::uint64_t>>> insert_index;
  // The material each ADVMATERIAL xrecord takes its values from; a writer
  // made without it looks each xrecord up in the document.
  std::shared_ptr<const AdvancedMaterialIndex> advanced_materials;
  // Handle -> the first application id record of that handle; a writer made
  // without it searches the table.
  std::shared_ptr<const std::unordered_map<std::uint64_t, const AppIdRecord*>> app_ids_by_handle;
  // Class number -> the first document class of that number; a writer made
  // without it searches the class list.
  std::shared_ptr<const std::unordered_map<std::int32_t, const DxfClass*>> classes_by_number;
  // Block record handle -> whether the first block record of that handle is
  // the model space; a writer made without it searches the table.
  std::shared_ptr<const std::unordered_map<std::uint64_t, bool>> model_space_by_block_handle;
  // Layer handle -> the name of the first layer of that handle, for the layer
  // items of stored extended data; a writer made without it searches the table.
  std::shared_ptr<const std::unordered_map<std::uint64_t, std::string>> layer_names_by_handle;
  std::uint64_t paper_space_block = 0;
  std::uint64_t next_free_handle = 0;
  bool type_written = false;
  std::int16_t record_type_code = 0;
  bool has_binary_data = false;
  bool all_encoded = true;
  // Set when a record would start at or past 4 GiB: its offset cannot be
  // listed, and the file writer refuses the output.
  bool offset_overflow = false;
  DwgVersionClass version_class = 2;
  DwgVersion version = DwgVersion::AC1015;
  CodePage code_page;
  std::uint16_t code_page_number = 30;

  // The text output of a record: the string stream from AC1021, the main
  // stream before.
  BitWriter& text() { return streams.strings(); }
  BitWriter& main() { return streams.main; }
  BitWriter& handles() { return streams.handles; }
  bool is_excluded_from_raw(std::uint64_t handle) const { return raw_exclusion && raw_exclusion->count(handle) != 0; }
};

// What one write hands back to the file writer.
struct ObjectWriterOutput {
  std::optional<BoundingBox> model_space_extents;
  std::vector<std::uint8_t> object_data;
  HandleOffsetList handle_offsets;
  std::vector<ModelerDataEntry> modeler_data;
  ClassInstanceCounts class_counts;
  UnwrittenRecordCounts unwritten_records;
  bool all_encoded = true;
  // A record would have started at or past 4 GiB; the output must be refused.
  bool offset_overflow = false;
};

// -- Writer state and framing ---------------------------------------------------

CadResult<DwgObjectWriter> new_object_writer(const CadDocument& document);
// Frames the record in the writer's streams under the handle and empties the
// streams; a second record for a handle already written is dropped.
void finish_object_record(DwgObjectWriter& writer, std::uint64_t handle);
// Frames already encoded record bytes under the handle (the handle-stream
// size is written from AC1024 on).
void write_raw_record(DwgObjectWriter& writer, std::uint64_t handle, std::span<const std::uint8_t> bytes,
                      std::uint64_t handle_stream_bits);

// -- Common data ----------------------------------------------------------------

using RawEedBlocks = std::vector<RawExtendedDataBlock>;

// The first application id record of the handle, or null.
const AppIdRecord* app_id_by_handle(const DwgObjectWriter& writer, std::uint64_t handle);
// The first document class of the number, or null.
const DxfClass* class_by_number(const DwgObjectWriter& writer, std::int32_t number);

void write_common_object_data(DwgObjectWriter& writer, std::int16_t type_code, std::uint64_t handle,
                              std::uint64_t owner, const std::vector<std::uint64_t>& reactors,
                              std::size_t reactor_count, bool has_dictionary, std::optional<std::uint64_t> dictionary,
                              RawEedBlocks extended_data, bool relative_owner);
// Writes the record's extended data: the stored raw blocks that suit the
// output, the parsed records not already among them, then the caller's blocks.
void write_extended_data(DwgObjectWriter& writer, const std::vector<ExtendedDataRecord>& parsed,
                         const RawEedBlocks& stored, const RawEedBlocks& caller_blocks);
// `layer_names` (handle -> name, the first layer of each handle) names the
// layer items of a stored block; without it the layer table is searched.
std::optional<std::vector<ExtendedDataItem>> lookup_extended_data(
    const CadDocument& document, DwgVersion version, std::uint64_t handle, std::string_view name,
    const std::unordered_map<std::uint64_t, std::string>* layer_names = nullptr);
std::optional<RawExtendedDataBlock> encode_extended_data_record(const DwgObjectWriter& writer,
                                                                const ExtendedDataRecord& record);
std::optional<RawExtendedDataBlock> annotative_extended_data(const DwgObjectWriter& writer, std::uint64_t handle,
                                                             bool annotative);
std::optional<std::uint64_t> find_extension_dictionary(
    const CadDocument& document, const std::unordered_map<std::uint64_t, std::uint64_t>* dictionary_index,
    std::uint64_t handle);
// The extended-data bytes of the AcadAnnotative block: "AnnotativeData", "{",
// the 16-bit items 1 and `flag`, "}".
std::vector<std::uint8_t> build_annotative_data(bool unicode, std::int16_t flag);

void write_common_entity_data(DwgObjectWriter& writer, std::int16_t type_code, const CadEntityCommon& common);

// -- Dispatch ---------------------------------------------------------------------

void write_object_record(DwgObjectWriter& writer, const CadObject& object);
bool is_unregistered_class_object(const CadDocument& document, const CadObject& object);
bool has_output_record(const DwgObjectWriter& writer, std::uint64_t handle);
// Whether the object dispatch writes a record for the object at all.
bool object_record_is_written(const DwgObjectWriter& writer, const CadObject& object);
// The class number of the class with this DXF name, else the fallback.
std::int16_t class_type_code(const CadDocument& document, std::string_view name, std::int16_t fallback);

void write_entity_record(DwgObjectWriter& writer, const CadEntity& entity);
// The object kinds whose writers are not part of the dispatch above.
void write_other_object_record(DwgObjectWriter& writer, const CadObject& object);
// Counts one record left out for want of a record writer (saturating).
void count_unwritten_record(DwgObjectWriter& writer, std::string_view type_name);

// -- Driver -----------------------------------------------------------------------

ObjectWriterOutput write_dwg_objects(DwgObjectWriter writer);

// The steps of the driver, in their order.
void write_preserved_raw_records(DwgObjectWriter& writer);
void write_control_objects(DwgObjectWriter& writer);
void write_table_records(DwgObjectWriter& writer);
void write_block_records(DwgObjectWriter& writer);
void write_queued_and_remaining_objects(DwgObjectWriter& writer);

// Small shared helpers.
std::uint8_t line_weight_dwg_index(LineWeight weight);
std::string dwg_block_record_name(const Table<BlockRecord>& records, const BlockRecord& record,
                                  std::uint64_t paper_space_block);
std::string sanitize_symbol_name(std::string_view name);
bool is_paper_space_block_name(std::string_view name);

}  // namespace kestrand
