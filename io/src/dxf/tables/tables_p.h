// The TABLES section reader: symbol-table records become the drawing's
// layers, linetypes and text styles, and the import's references learn every
// handle-to-name map the entity, block and object readers resolve through.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dxf/entities/record_helpers_p.h"
#include "vorn/base/text.h"
#include "vorn/doc/drawing.h"
#include "vorn/io/import_references.h"

namespace vorn::io {

// Group 70 and 280 of a BLOCK_RECORD.
struct BlockRecordFlags {
  std::uint8_t units = 0;
  bool explodable = true;
};

// What the TABLES reader collects beyond ImportReferences, for the block and
// object readers. Keys are block keys (the record name, ASCII upper-cased).
struct TableExtras {
  std::unordered_map<std::string, BlockRecordFlags> block_record_flags;
  // The associative-array parameters of a block's own "ARRAYASSOC" (legacy
  // "ARRAY") list, when they decode and are valid.
  std::unordered_map<std::string, doc::ArrayParams> block_arrays;
  // (style name, primary font file) in file order.
  std::vector<std::pair<std::string, std::string>> style_fonts;
};

inline constexpr std::size_t kMaxTableEntries = 1'000'000;
inline constexpr std::size_t kMaxLinetypeElements = 256;

// Reads one TABLES section into the drawing and the references. Nothing fails
// and nothing is reported here; the count of linetypes cut at 256 elements
// goes to refs.cut_linetypes for the driver's notice.
void read_tables(Tags tags, doc::Drawing& drawing, ImportReferences& refs, TableExtras* extras = nullptr);

// Copies every variable of one HEADER section into drawing.header.
void import_header_section(Tags tags, doc::Drawing& drawing);

// Positions in one of the drawing's named lists (views, UCSs, viewport
// configurations) by the ASCII lower-cased name; where the list already holds
// two entries of one name, the first is found. A file may hold a million
// entries per list, so a record finds its entry through this index instead of
// a scan of the list.
using NamePositions = std::unordered_map<std::string, std::size_t>;
template <typename Entry>
NamePositions index_named_entries(const std::vector<Entry>& entries) {
  NamePositions index;
  index.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) index.try_emplace(ascii_lowercase(entries[i].name), i);
  return index;
}

// One VPORT record: a tile of the viewport configuration of its name. The
// first "*Active" record of a TABLES section (`active_handled` still false)
// also sets the current view and the drafting settings of the header.
// `configs` indexes drawing.viewport_configs.
void read_vport_table_record(Tags record, doc::Drawing& drawing, bool& active_handled, NamePositions& configs);
// Adds the record's tile; with `active`, an "*Active" record sets VIEWCTR and VIEWSIZE.
void read_vport_record(doc::Drawing& drawing, Tags record, bool active, NamePositions& configs);
// Drops "*Active" configurations of one untwisted tile: the header holds their view.
void retain_active_vports(std::vector<doc::ViewportConfig>& configs);

// The joined texts of the 1000 tags of a BLOCK_RECORD's own "ARRAYASSOC"
// list, or of its legacy "ARRAY" list (at most the list's first 4096 tags);
// none without such a list.
std::optional<std::string> read_array_params_text(Tags record);
// The record's associative-array parameters; none when there are none or they
// do not decode or are not valid.
std::optional<doc::ArrayParams> read_array_params(Tags record);

// Gives every block definition whose record carried array parameters those
// parameters, when the block's references bear them out. Runs once the block
// definitions are stored.
void attach_block_array_params(doc::Drawing& drawing, const TableExtras& extras);

// Working indexes of one read_tables call, keyed by the ASCII lower-cased name.
struct TableIndexes {
  std::unordered_map<std::string, std::size_t> layers;
  std::unordered_set<std::string> linetypes;
  std::unordered_map<std::string, std::size_t> text_styles;
  // STYLE handle text (trimmed, upper-cased) -> name or font (index_text_style_records).
  std::unordered_map<std::string, std::string> style_by_handle;
  std::map<std::string, std::size_t> dim_styles;
  NamePositions views;
  NamePositions ucs;
  NamePositions viewport_configs;
};

void read_layer_record(Tags record, doc::Drawing& drawing, const ImportReferences& refs, TableIndexes& indexes);
void read_linetype_record(Tags record, doc::Drawing& drawing, ImportReferences& refs, TableIndexes& indexes);
void read_text_style_record(Tags record, doc::Drawing& drawing, TableIndexes& indexes);
// A DIMSTYLE record: its variables applied to the standard style; a style of
// an existing name (index key: the name ASCII lower-cased) is replaced in place.
// The handle maps come from the import's shared ImportReferences, which the first pass filled.
void read_dim_style_record(Tags record, doc::Drawing& drawing, const ImportReferences& refs,
                           std::map<std::string, std::size_t>& dim_style_index);


}  // namespace vorn::io
