// The DXF import's shared references: created empty by import_dxf, lent to
// every section reader and dropped at the end of the import.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vorn/doc/handle.h"
#include "vorn/doc/table_style.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

inline constexpr std::uint64_t kBoundaryPointBudget = 16'000'000;
inline constexpr std::uint64_t kEntityPointBudget = 4'000'000;

// The boundary points that elliptical and spline hatch edges may still
// produce in one import, and the hatches read coarsely once they ran out
// (a count that stops at its largest value).
struct HatchPointBudget {
  std::uint64_t remaining = kBoundaryPointBudget;
  std::uint64_t coarse_hatches = 0;
};

// Where a VIEWPORT with the program's paper-view marker was read: its owner's
// handle key (empty when it has none), its paper-space flag and the
// upper-cased name of the block whose records held it (none in ENTITIES).
struct PaperviewViewport {
  std::string owner;
  bool in_paper_space = false;
  std::optional<std::string> current_block;
  friend bool operator==(const PaperviewViewport&, const PaperviewViewport&) = default;
};

// A multileader whose style and content-block attributes are resolved once
// every entity and block definition is stored.
struct MultileaderReference {
  doc::Handle handle;
  // (attribute definition handle, attribute value) pairs, at most 4096.
  std::vector<std::pair<HandleKey, std::string>> attribute_values;
  std::optional<HandleKey> style_handle;  // group 340
};

// An annotation scale for one INSERT, completed once every entity and block
// definition is stored.
struct InsertScaleReference {
  std::string name;
  doc::Handle insert;
  double value = 0.0;
};

// Tables the import left empty although their records declare cells; each
// reason gives the user a drawing notice.
struct TablesLeftEmpty {
  std::uint64_t over_cell_budget = 0;  // the file's cell budget could not pay for the grid
  std::uint64_t refused_grid = 0;      // the grid was implausible
};

struct ImportReferences {
  // Handle -> name maps filled by the TABLES reader.
  HandleNames layer_names_by_handle;
  HandleNames linetype_names_by_handle;
  HandleNames style_names_by_handle;
  HandleNames block_names_by_handle;
  HandleNames ucs_names_by_handle;
  // The ACAD_PLOTSTYLENAME dictionary: entry handle -> plot style name.
  HandleNames plot_style_names;

  // LAYER, LTYPE and STYLE record names in file order: the order lists the
  // table-order sort takes them as.
  std::vector<std::string> layer_names;
  std::vector<std::string> linetype_names;
  std::vector<std::string> style_order;

  // VIEWPORT records carrying the program's paper-view marker. They make no
  // entity, so each is kept by where it was read.
  std::vector<PaperviewViewport> paperview_viewports;
  // Block names the drawing's entities refer to, ASCII upper-cased.
  std::unordered_set<std::string> referenced_block_names;
  // IMAGE entities and the handle of their image definition.
  std::vector<std::pair<doc::Handle, HandleKey>> pending_images;
  // TABLE entities and the handle of their table style.
  std::vector<std::pair<doc::Handle, HandleKey>> table_style_refs;
  // Cell styles collected per table style name.
  std::vector<std::pair<std::string, std::vector<doc::CellStyle>>> cell_style_sets;
  // Multileaders left for the completion pass after the header pass.
  std::vector<MultileaderReference> multileader_records;
  // INSERT annotation scales left for the pass after every entity is stored.
  std::vector<InsertScaleReference> insert_scales;

  HatchPointBudget hatch_points;
  std::uint64_t cut_linetypes = 0;
  TablesLeftEmpty tables_left_empty;
};

}  // namespace vorn::io
