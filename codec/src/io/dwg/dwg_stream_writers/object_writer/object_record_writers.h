// The writers of the class-based object records that stand outside the
// object dispatch file, and the common object data they open with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"
#include "io/dwg/registered_class_blob.h"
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
// The record written from the typed record the reader decoded for the
// object; without one nothing is written.
void write_dynamic_block_record(DwgObjectWriter& writer, const BlockEvaluationObject& object);
// Whether the object carries a typed record the reader decoded (a
// dynamic-block body or a solid-history record), so that it can be written.
bool has_typed_block_record(const DwgObjectWriter& writer, const BlockEvaluationObject& object);
// The solid-history bodies: the history, a node's header and a whole node
// (nothing for node kind 0).
void write_solid_history_root(DwgObjectWriter& writer, const ShHistoryRoot& root);
void write_history_node_header(DwgObjectWriter& writer, const ShNodeHeader& header);
void write_solid_history_node(DwgObjectWriter& writer, const SolidHistoryPrimitive& node);
void write_geodata(DwgObjectWriter& writer, const GeoData& geodata);
// The object is of the object-context-data kind.
void write_object_context_data_record(DwgObjectWriter& writer, const CadObject& object);
void write_table_style_record(DwgObjectWriter& writer, const CadTableStyle& style);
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
// The first bit count of the joined chunks into the main stream, then one
// handle reference per object id with the code of its reference kind (1 soft
// owner, 2 hard owner, 3 soft pointer, 4 hard pointer; a missing or other
// kind gives code 0).
void write_raw_object_data(DwgObjectWriter& writer, const BinaryChunks& chunks,
                           const std::vector<std::uint64_t>& object_ids,
                           const std::vector<std::uint8_t>& reference_kinds);
void write_proxy_object_record(DwgObjectWriter& writer, const ProxyObject& proxy);
// Appends a DXF group value to the items of a registered-class blob under the
// subclass marker; a point gives one item per coordinate.
void append_registered_items(std::vector<RegisteredClassItem>& out, const std::string& marker, const DataItem& item);
// The typed values of a registered-class blob from DXF group values: a group
// 100 sets the subclass marker of the values after it.
std::vector<RegisteredClassItem> registered_items_of(const std::vector<DataItem>& items);
// An object holding DXF group values goes out as a proxy whose data is the
// registered-class blob; one without them under its class number with its
// raw field data.
void write_unmodelled_object_record(DwgObjectWriter& writer, const CustomObject& object);
void write_table_content_record(DwgObjectWriter& writer, const TableContent& content);
// An extended object from its decoded body (the kind's empty body when it
// has none); nothing for a macro project before AC1015.
void write_extended_object(DwgObjectWriter& writer, const ExtendedObject& object);
// Whether the document-options object goes back as the record it was read
// with, and that record.
bool extended_object_copied_raw(DwgObjectWriter& writer, const ExtendedObject& object);
void write_auxiliary_object(DwgObjectWriter& writer, const MiscObject& object);
// The entries of a dictionary with default that are written: those with a 0
// target and those whose target gets a record, in stored order.
std::vector<const DictionaryEntry*> writable_dictionary_entries(const DwgObjectWriter& writer,
                                                                const std::vector<DictionaryEntry>& entries);

}  // namespace kestrand
