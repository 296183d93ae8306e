// The per-kind readers behind read_entity. Each takes the record's tags (and,
// where a kind depends on them, the entity's common properties) and never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dxf/entities/entity_reader_p.h"
#include "vorn/doc/attribute_overrides.h"

namespace vorn::io {

// The kinds read from their record's tags alone: LINE, POINT, CIRCLE, ARC,
// ELLIPSE, RAY, XLINE, SOLID, TRACE, 3DFACE, WIPEOUT, LEADER and TOLERANCE.
enum class SimpleKind : std::uint8_t {
  line, point, circle, arc, ellipse, ray, xline, solid, trace, face3d, wipeout, leader, tolerance
};
std::optional<doc::EntityKind> read_simple_kind(SimpleKind kind, Tags tags, const doc::EntityCommon& common);

// LWPOLYLINE with its OCS resolved; a REGION or nothing as its own data say.
std::optional<doc::EntityKind> read_lwpolyline(Tags tags, doc::EntityCommon& common, EntityBudgets& budgets);

// Brings a 2-D outline given in the OCS of common.extrusion() to the form the
// model draws: world vertices when the plane is tilted, mirrored x and bulge
// for a downward extrusion. Shared by LWPOLYLINE and 2-D POLYLINE.
void resolve_polyline_ocs(doc::LwPolyline& polyline, doc::EntityCommon& common, std::uint64_t& point_budget);

// Boundary paths of a HATCH or MPOLYGON; none when malformed (the record
// then yields no entity). Curved edges draw on budgets.hatch_points. No coarse
// flag is returned: the callers keep none, the budget's coarse_hatches counts it.
std::optional<std::vector<doc::BoundaryLoop>> read_hatch_boundaries(Tags tags, EntityBudgets& budgets);
// The pattern lines, brought back into the pattern's own frame.
std::vector<doc::PatternLine> read_hatch_pattern(Tags tags, double scale, double angle, geom::Vec2 origin);
std::optional<doc::Hatch> read_hatch(Tags tags, EntityBudgets& budgets);
std::optional<doc::MPolygon> read_mpolygon(Tags tags, EntityBudgets& budgets);
// Brings a HATCH from its OCS to world coordinates (or mirrors it).
void resolve_hatch_ocs(doc::Hatch& hatch, doc::EntityCommon& common, std::uint64_t& point_budget);

doc::Viewport read_viewport(Tags tags);

struct MultileaderParse;
MultileaderParse parse_multileader(Tags tags);
doc::MultiLeader read_multileader(Tags tags);
// Resolves the text style and content block by handle and registers the
// block names in use.
void complete_multileader(Tags tags, doc::Handle handle, doc::MultiLeader& leader, ImportReferences& refs);

doc::Spline read_spline(Tags tags);
doc::Helix read_helix(Tags tags);

// Caret codes of DXF text: ^I tab, ^J line feed (when `newline`), "^ " caret.
std::string decode_caret_codes(std::string_view text, bool newline);
// Single-line text (TEXT, and the text part of ATTRIB and ATTDEF).
doc::Text read_text_record(Tags tags, bool attribute);
// Multi-line text (MTEXT, and the MTEXT part embedded in ATTRIB and ATTDEF).
doc::MTextData read_mtext_record(Tags tags, const doc::EntityCommon& common);

doc::Insert read_insert_record(Tags tags, const doc::EntityCommon& common);
doc::AttDef read_attdef_record(Tags tags, const doc::EntityCommon& common);
doc::AttributeRecord read_attrib_record(Tags tags, std::string_view insert_layer);

struct AttributeFlags {
  bool verify = false;
  bool preset = false;
  bool lock_position = false;
};
AttributeFlags read_attribute_flags(Tags tags);
// The four overrides of an ATTRIB, from its own tags.
doc::AttributeOverrides read_attribute_overrides(Tags tags, std::string_view insert_layer);

}  // namespace vorn::io
