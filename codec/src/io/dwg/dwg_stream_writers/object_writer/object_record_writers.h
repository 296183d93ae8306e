// The writers of the class-based object records that stand outside the
// object dispatch file, and the common object data they open with.
#pragma once

#include <cstdint>
#include <vector>

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "objects/dynamic_block_records.h"

namespace kestrand {

// Common object data of an object with reactors and an extension dictionary
// of its own, and of one without.
void write_object_common(DwgObjectWriter& writer, std::int16_t type_code, const ObjectCommonRx& common);
void write_object_common(DwgObjectWriter& writer, std::int16_t type_code, const ObjectCommon& common);

// A colour written as a BS number before AC1018 and as CMC from AC1018.
void write_object_color(DwgObjectWriter& writer, CadColor color);

// The page-setup fields a PLOTSETTINGS record shares with a LAYOUT, under
// the flag word given.
void write_plot_settings_fields(DwgObjectWriter& writer, const PlotSettingsData& plot, std::int16_t flags);

void write_material(DwgObjectWriter& writer, const Material& material);
void write_mleader_style_record(DwgObjectWriter& writer, const MLeaderStyle& style);
void write_plot_settings_record(DwgObjectWriter& writer, const PlotSettings& settings);
void write_block_visibility_parameter_record(DwgObjectWriter& writer, const BlockVisibilityParameter& parameter);
// The object is of the linetype-style kind.
void write_linetype_style_record(DwgObjectWriter& writer, const CadObject& object);
// The dynamic-block body the reader decoded for the object, if any, and the
// record written from it; without a body nothing is written.
const DynamicBlockBody* dynamic_block_body_as_read(const BlockEvaluationObject& object);
void write_dynamic_block_record(DwgObjectWriter& writer, const BlockEvaluationObject& object);
void write_geodata(DwgObjectWriter& writer, const GeoData& geodata);
// The object is of the object-context-data kind.
void write_object_context_data_record(DwgObjectWriter& writer, const CadObject& object);
void write_table_style_record(DwgObjectWriter& writer, const TableStyle& style);
void write_visual_style_record(DwgObjectWriter& writer, const VisualStyle& style);
void write_image_def_record(DwgObjectWriter& writer, const ImageDefinition& definition);
void write_image_def_reactor_record(DwgObjectWriter& writer, const ImageDefinitionReactor& reactor);
void write_raster_variables_record(DwgObjectWriter& writer, const RasterVariables& variables);
void write_wipeout_variables_record(DwgObjectWriter& writer, const WipeoutVariables& variables);
void write_spatial_filter_record(DwgObjectWriter& writer, const SpatialFilter& filter);
void write_underlay_definition_record(DwgObjectWriter& writer, const UnderlayDefinition& definition);
void write_dictionary_var_record(DwgObjectWriter& writer, const DictionaryVariable& variable);
void write_sortents_table_record(DwgObjectWriter& writer, const SortEntsTable& table);
void write_dictionary_with_default_record(DwgObjectWriter& writer, const DictionaryWithDefault& dictionary);
// The entries of a dictionary with default that are written: those with a 0
// target and those whose target gets a record, in stored order.
std::vector<const DictionaryEntry*> writable_dictionary_entries(const DwgObjectWriter& writer,
                                                                const std::vector<DictionaryEntry>& entries);

}  // namespace kestrand
