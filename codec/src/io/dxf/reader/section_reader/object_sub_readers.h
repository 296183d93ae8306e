// The object sub-readers: each reads one object's pairs from the stream up to
// the next 0 pair (pushed back) or the end and returns its record, which
// carries the handle it is stored under; a stream error is returned.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cad_error.h"
#include "document/dwg_version.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/section_reader.h"
#include "entities/extended_entity.h"
#include "objects/cad_object.h"

namespace kestrand {

CadResult<MLineStyle> read_mlinestyle_object(DxfPairStream& stream);
CadResult<DictionaryVariable> read_dictionaryvar_object(DxfPairStream& stream);
CadResult<SortEntsTable> read_sortentstable_object(DxfPairStream& stream, DwgVersion format_version);
CadResult<WipeoutVariables> read_wipeoutvariables_object(DxfPairStream& stream);
CadResult<CadTableStyle> read_tablestyle_object(DxfPairStream& stream);
CadResult<PlotSettings> read_plotsettings_object(DxfPairStream& stream);
CadResult<TableContent> read_table_content(DxfPairStream& stream);
CadResult<GeoData> read_geodata_object(DxfPairStream& stream);
CadResult<DbColor> read_dbcolor_object(DxfPairStream& stream);
CadResult<Scale> read_scale_object(DxfPairStream& stream);
// ACAD_PROXY_OBJECT: the data and string streams, class ids, drawing format
// and the object references with their kinds.
CadResult<ProxyObject> read_proxy_object(DxfPairStream& stream);
// LAYOUTPRINTCONFIG (called after its type name by the extended-entity
// reader): the common entity groups and the flag word of group 93.
CadResult<ExtendedEntity> read_layout_print_config(DxfPairStream& stream);
CadResult<Material> read_material_object(DxfSectionReader& reader);
// A procedural texture node (opened by 277) and its children, at most 32
// levels below the top; none when the stream does not continue with a node.
CadResult<std::optional<ProceduralMap>> read_procedural_node(DxfPairStream& stream, int depth);
CadResult<std::optional<ProceduralMap>> read_material_procedural_map(DxfSectionReader& reader);

// A dynamic-block or solid-history record; a visibility parameter comes back
// with sub-kind kVisibilityParameter and its data in `visibility`.
CadResult<BlockEvaluationObject> read_dynamic_block_objects(DxfPairStream& stream, std::string_view type_name,
                                                            std::uint8_t version);
// True when the record's file counts asked for more default entries than the
// reader builds (a lookup action's columns), so some were left out.
bool dynamic_block_lists_capped(const BlockEvaluationObject& record);
BlockVisibilityParameter to_block_visibility_parameter(const BlockEvaluationObject& record);
bool is_linetype_style_class(std::string_view type_name);
CadResult<LinetypeStyleObject> read_linetype_style_components(DxfPairStream& stream, std::string_view type_name);

// The six class names kept without a notification (compared upper-cased).
bool is_quiet_unknown_class(std::string_view type_name);
CadResult<CustomObject> read_quiet_class_object(DxfPairStream& stream, std::string_view type_name);

struct UnknownObjectRecord {
  std::uint64_t handle = 0;
  std::uint64_t owner = 0;
  std::vector<std::pair<std::int32_t, std::string>> pairs;
};
CadResult<UnknownObjectRecord> read_unknown_object(DxfPairStream& stream);

}  // namespace kestrand
