// The record decoder: one framed DWG record of the object section becomes an
// entity, an object or a staged piece of a complex entity, chosen by the
// record's dispatch code. Records are decoded in chunks of at most 512 catalog
// items, each chunk on its own into a DecodedChunk; a failed record leaves a
// diagnostic and nothing else.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/dwg_stream_readers/common_data.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/polyline_staging.h"

namespace kestrand {

inline constexpr std::size_t kMaxChunkItems = 512;

struct DecodeWorkItem {
  std::uint64_t handle = 0;
  std::int64_t offset = 0;
  std::int16_t stored_type = 0;
  std::int16_t dispatch_code = 0;
  friend bool operator==(const DecodeWorkItem&, const DecodeWorkItem&) = default;
};

// Handle -> name lookups of the symbol-table records.
struct TableNameMaps {
  std::unordered_map<std::uint64_t, std::string> layers;
  std::unordered_map<std::uint64_t, std::string> block_records;
  std::unordered_map<std::uint64_t, std::string> text_styles;
  std::unordered_map<std::uint64_t, std::string> line_types;
  std::unordered_map<std::uint64_t, std::string> dim_styles;
  // Used by the object decoders: line-type names in table order (multiline
  // style elements of older files name their line type by position) and view
  // names by handle (plot views named only by handle).
  std::vector<std::string> line_type_order;
  std::unordered_map<std::uint64_t, std::string> views;
  // Application id handle -> application name, for extended data.
  std::unordered_map<std::uint64_t, std::string> app_ids;
  // Layer handle -> the layer's full name as its table holds it (no suffix
  // taken off), for the layer items of extended data.
  std::unordered_map<std::uint64_t, std::string> layer_table_names;
};

struct BuildDiagnostic {
  std::string message;
  const char* code = "";
  std::uint64_t handle = 0;
  std::uint64_t position = 0;
  std::int16_t type_code = 0;
  std::uint8_t flags = 0;  // bit 0: the record survives as a preserved object
};

struct RawRecordCopy {
  std::vector<std::uint8_t> bytes;
  std::uint64_t handle = 0;
  std::int16_t stored_type = 0;
  std::uint64_t handle_stream_bits = 0;
};

struct DecodedChunk {
  // The chunk's entities are allocated here, by the one thread that decodes
  // the chunk; they keep it alive after the chunk is gone.
  vorn::ArenaRef arena;
  std::vector<SharedEntity> entities;
  // Objects in record order (handles are unique within a catalog).
  std::vector<std::pair<std::uint64_t, CadObject>> objects;
  // Decoded extended data of the objects, record order (objects without any
  // decodable group are not listed).
  std::vector<std::pair<std::uint64_t, ExtendedData>> object_eed;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> object_xdictionaries;
  std::vector<std::pair<std::uint64_t, std::vector<std::uint64_t>>> object_reactors;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> next_entity_links;
  std::vector<BuildDiagnostic> diagnostics;
  // MESH records cut by the face budget: (handle, message), record order.
  std::vector<std::pair<std::uint64_t, std::string>> mesh_budget_events;
  std::vector<RawRecordCopy> raw_records;
  // Attributes waiting for their INSERT: (owner handle, attribute), record order.
  std::vector<std::pair<std::uint64_t, Attrib>> attributes_by_owner;
  // Records kept raw because their type has no reader: dispatch code -> count.
  std::map<std::int16_t, std::uint64_t> kept_raw_by_type;
  // Polylines, their vertices and SEQEND links waiting for the builder.
  PolylineStaging polylines;
  std::uint64_t model_space_handle = 0;
  std::uint64_t paper_space_handle = 0;
  DwgVersion version = DwgVersion::Unknown;
  // Copies of the BLOCKVISIBILITYPARAMETER objects, record order.
  std::vector<std::pair<std::uint64_t, VisibilityParameterRecord>> visibility_parameters;
  // Side tables of the document, record order (a later entry for a handle
  // replaces an earlier one when committed).
  std::vector<std::uint64_t> objects_with_ds_data;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> context_data_scales;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> representation_blocks;
  std::vector<std::pair<std::uint64_t, FieldSummary>> field_side_table;
  std::vector<std::pair<std::uint64_t, LinetypeStyleComponentEntry>> linetype_style_components;
  std::vector<std::pair<std::uint64_t, LinetypeStyleHandleList>> linetype_style_handle_lists;
  std::vector<std::pair<std::uint64_t, std::vector<std::uint64_t>>> view_rep_handle_lists;
  // The owners of the section definitions, first listing order; an owner
  // taken back by a failed record leaves a 0 in its place. The map gives each
  // listed owner's position, so a record is checked with a look-up.
  std::vector<std::uint64_t> section_definition_owners;
  std::unordered_map<std::uint64_t, std::size_t> section_definition_owner_at;
  // The section view style's settings, from the last style record decoded.
  std::optional<SectionViewStyleSummary> section_view_style;
};

// Read-only context shared by every chunk of one build.
struct DecodeContext {
  const DwgObjectReader* reader = nullptr;
  bool failsafe = false;
  bool raw_all = false;
  const TableNameMaps* names = nullptr;
  const std::unordered_set<std::int16_t>* entity_class_numbers = nullptr;
  std::uint8_t lighting_units = 0;
  std::uint64_t model_space_handle = 0;
  std::uint64_t paper_space_handle = 0;
};

DecodedChunk decode_record_chunk(const DecodeContext& context, std::span<const DecodeWorkItem> items);

// Decodes one framed record into the chunk; errors stay in the record reader.
void decode_object(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                   DecodedChunk& chunk);

// Entity dispatch codes: 1-41, 43-47, 74, 77, 78, 498, -28..-1, and class
// numbers above 499 flagged as entity classes.
bool is_entity_code(std::int16_t code, const std::unordered_set<std::int16_t>& entity_class_numbers);

// The line weight of a five-bit DWG line-weight index.
LineWeight line_weight_from_index(std::uint8_t index);

// The dispatch code of a class DXF record name, or none.
std::optional<std::int16_t> dwg_type_code_for_class(std::string_view name);

std::string lookup_class_name(const DwgClassMap& classes, std::int16_t number);

// The extended-data groups of one record turned into records, in stored order:
// a group whose application id is unknown or whose bytes are not a well-formed
// item sequence is dropped. Texts are UTF-16 from AC1021 on (`unicode`).
std::vector<ExtendedDataRecord> decode_extended_data(const TableNameMaps& names, const std::vector<EedGroup>& groups,
                                                     bool unicode);

// One extended-data group as a record: none when its application id is unknown
// or its bytes are not a well-formed item sequence.
std::optional<ExtendedDataRecord> decode_raw_eed_entry(const TableNameMaps& names, const EedGroup& group, bool unicode);

}  // namespace kestrand
