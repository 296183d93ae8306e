// The completing passes of the DXF import driver.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/dxf/sections.h"
#include "vorn/io/import_references.h"
#include "vorn/io/objects_context.h"
#include "vorn/io/open.h"

namespace vorn::io {

// How the import cuts its work; the drawing is the same for every setting.
struct DxfImportTuning {
  // Records per chunk of an ENTITIES section read from text.
  std::size_t entity_chunk_records = 512;
};

// import_dxf with its work cut as `tuning` says (tests compare settings). With
// `read_limit_notices`, the notices of the read limits (a missing EOF record,
// dash elements and boundary curve points past their budgets) are also added
// there, in their order: they hold for converted text too.
OpenResult<doc::Drawing> import_dxf(std::span<const std::uint8_t> data, const DxfImportTuning& tuning,
                                    std::vector<std::string>* read_limit_notices = nullptr);

// The header pass: stored header values, payloads, styles, groups, layer
// states, layout views and coordinate systems, dimension associations.
void apply_header_variables(ObjectsContext objects, doc::Drawing& drawing, const ImportReferences& refs);

// Copies image definition paths, names and sizes into IMAGE entities.
void resolve_image_definitions(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing,
                               std::span<const std::pair<doc::Handle, HandleKey>> pending);

// Fix-ups.
void fix_dimension_blocks(doc::Drawing& drawing);
void fix_viewport_ids(doc::Drawing& drawing, const std::set<std::string>& paperview_layouts);
void fix_mline_styles(doc::Drawing& drawing);
void fix_layer_zero(doc::Drawing& drawing);
// Each record followed by the text style its style name resolves to ("Standard"
// with the built-in stroke font when the table has no such style).
std::vector<doc::StyledTextRecord> collect_text_styles(std::span<const doc::AttributeRecord> records,
                                                       const doc::Drawing& drawing);
// The drawing's index of aligned and fitted texts (TEXT, ATTDEF and the
// attributes of an INSERT, any of them aligned or fit) with their styles.
void build_text_index(doc::Drawing& drawing);

// The notice for hatches whose elliptic and spline edges were read coarsely
// because the file's boundary curve point budget was spent; none for 0.
std::optional<std::string> coarse_hatches_notice(std::uint64_t coarse_hatches);

// The notice for proxy records whose graphics were decoded only in part (or
// not at all) because the import's proxy budgets ran out; none for 0.
std::optional<std::string> proxy_graphics_notice(std::uint64_t cut_records);

}  // namespace vorn::io
