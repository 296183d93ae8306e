// Readers of the DWG symbol-table records and of the block and VX table
// control objects. Each reads the type-specific body of one record, after its
// common object data, into the document's record type (block headers, layers
// and application ids with what their records store beside it); no reader
// fails: a read past the end leaves its error in the record reader for the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/dwg_stream_readers/merged_reader.h"
#include "io/dwg/version_class.h"

namespace kestrand {

struct BlockControlRecord {
  std::vector<std::uint64_t> entry_handles;
  std::int32_t count = 0;  // the entry count as read, before its check against the record's bits
  std::uint64_t model_space_handle = 0;
  std::uint64_t paper_space_handle = 0;
};

struct VxControlRecord {
  std::vector<std::uint64_t> entry_handles;
  std::uint16_t count = 0;  // the entry count as read
};

// A block header with the entity handles its record lists and what the record
// stores beside the document's block record.
struct BlockHeaderRecord {
  BlockRecord record;
  std::optional<std::uint64_t> first_entity_handle;
  std::optional<std::uint64_t> last_entity_handle;
  std::vector<std::uint64_t> owned_handles;
  // The non-zero insert-count bytes: one block reference handle each.
  std::vector<std::uint8_t> insert_count_bytes;
  std::uint64_t null_handle = 0;  // the first handle of the handle stream
  std::int32_t preview_size = 0;
  bool has_owned_count = false;
  bool has_r2000_data = false;  // the insert counts, description and preview were read
  bool has_r2007_data = false;  // the insert units, explodable and scaling were read
};

// A layer with what its record stores beside the document's layer: whether
// it carries a plot style (R2000 and later) and which of its optional handles
// it holds (the plot style from R2000, the material from R2007), and the
// handle that AC1027 and later records add after the line type.
struct DwgLayerRecord {
  LayerRecord record;
  std::optional<std::uint64_t> extra_handle;  // absent before AC1027
  bool has_plot_style = false;
  bool plot_style_handle_present = false;
  bool material_handle_present = false;
};

// A dimension style with what its record stores beside the document's style:
// which of the arrow block handles it holds (R2000 and later store all four;
// R13/R14 name the arrow blocks by text only).
struct DwgDimStyleRecord {
  DimStyleRecord record;
  bool dimldrblk_present = false;
  bool dimblk_present = false;
  bool dimblk1_present = false;
  bool dimblk2_present = false;
};

// An application id with what its record stores beside the document's record,
// which keeps only the name and handle: the flags byte and the first handle of
// the handle stream.
struct DwgAppIdRecord {
  AppIdRecord record;
  std::uint8_t flags = 0;
  std::uint64_t xref_block_handle = 0;
};

using TableRecord = std::variant<BlockControlRecord, BlockHeaderRecord, DwgLayerRecord, TextStyleRecord,
                                 LineTypeRecord, ViewRecord, UcsRecord, VPortRecord, DwgAppIdRecord, DwgDimStyleRecord,
                                 VxControlRecord, VxRecord>;

// The reader of the type code (48-71), or nothing for codes without one.
std::optional<TableRecord> read_table_record(std::int16_t code, MergedReader& reader, DwgVersionClass version_class,
                                             DwgVersion version);

// The name a record is filed under, and its handle.
std::string table_record_name(const TableRecord& record);

}  // namespace kestrand
