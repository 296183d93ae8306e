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

#include "dxf_entities/record_helpers_p.h"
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
  // The joined JSON text of a block's "ARRAY" list (the program's own data).
  std::unordered_map<std::string, std::string> block_array_texts;
  // (style name, primary font file) in file order.
  std::vector<std::pair<std::string, std::string>> style_fonts;
};

inline constexpr std::size_t kMaxTableEntries = 1'000'000;
inline constexpr std::size_t kMaxLinetypeElements = 256;

// Reads one TABLES section into the drawing and the references. Nothing fails
// and nothing is reported here; the count of linetypes cut at 256 elements
// goes to refs.linetypes_over_dash_limit for the driver's notice.
void read_tables(Tags tags, doc::Drawing& drawing, ImportReferences& refs, TableExtras* extras = nullptr);

// Copies every variable of one HEADER section into drawing.header.
void import_header_section(Tags tags, doc::Drawing& drawing);

// The current view and drafting settings of a VPORT record named "*Active";
// false (nothing read) for any other record.
bool read_active_vport_record(Tags record, doc::Drawing& drawing);

// The joined texts of the 1000 tags of a BLOCK_RECORD's own "ARRAY" list
// (at most its first 4096 tags); none without such a list.
std::optional<std::string> read_array_params_text(Tags record);

// Working indexes of one read_tables call, keyed by the ASCII lower-cased name.
struct TableIndexes {
  std::unordered_map<std::string, std::size_t> layers;
  std::unordered_set<std::string> linetypes;
  std::unordered_map<std::string, std::size_t> text_styles;
  std::unordered_map<std::string, std::string> style_by_handle;  // handle key -> name or font
};

void read_layer_record(Tags record, doc::Drawing& drawing, const ImportReferences& refs, TableIndexes& indexes);
void read_linetype_record(Tags record, doc::Drawing& drawing, ImportReferences& refs, TableIndexes& indexes);
void read_text_style_record(Tags record, doc::Drawing& drawing, TableIndexes& indexes);

// The standard TrueType file a free metric-compatible family with optional
// style words stands for ("Liberation Sans Bold" -> "arialbd.ttf"); none for
// other names. Stands in for the font library's own parser, which this
// library cannot link.
std::optional<std::string> placeholder_parse_font_style_words(std::string_view text);

}  // namespace vorn::io
