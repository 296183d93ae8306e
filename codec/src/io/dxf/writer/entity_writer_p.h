// Sub-writers of the entity writer, shared between its source files.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "io/dwg/version_class.h"
#include "io/dxf/writer/section_writer.h"
#include "support/ole2frame_payload.h"
#include "kestrand/core/angle_units.h"

namespace kestrand {

// A colour of a kind's own (not the entity colour): ByLayer 256, special 257,
// ByBlock 0, an index itself, a true colour its nearest index.
std::int16_t inline_color_number(CadColor color);
// A colour as a raw 32-bit value whose top byte is the colour method
// (0xC0 ByLayer, 0xC1 ByBlock, 0xC2 RGB, 0xC3 index, 0xC8 the special colour).
void write_raw_color(DxfGroupWriter& writer, std::int32_t code, CadColor color);
void write_data_item(DxfGroupWriter& writer, const DataItem& item);
void write_seqend(SectionWriterContext& context, std::uint64_t handle, std::uint64_t owner, std::string_view layer);

void write_polyline(SectionWriterContext& context, const Polyline& entity, std::uint64_t owner);
void write_polyline_2d(SectionWriterContext& context, const Polyline2D& entity, std::uint64_t owner);
void write_polyline_3d(SectionWriterContext& context, const Polyline3D& entity, std::uint64_t owner);
void write_lwpolyline(SectionWriterContext& context, const LwPolyline& entity, std::uint64_t owner);
void write_polyface_mesh(SectionWriterContext& context, const PolyfaceMesh& entity, std::uint64_t owner);
void write_polygon_mesh(SectionWriterContext& context, const PolygonMesh& entity, std::uint64_t owner);

// The SPLINE subclass marker and groups of a spline record.
void write_spline_groups(DxfGroupWriter& writer, const Spline& spline);
// The value of SPLINE group 70.
std::uint16_t pack_spline_flags(const Spline& spline);

// Text values: pieces of at most 250 bytes in group 3, the last in group 1.
void write_long_text(DxfGroupWriter& writer, std::string_view text);
void write_attribute_text(DxfGroupWriter& writer, bool multi_line, std::string_view text, const MText* mtext);
void write_embedded_mtext(DxfGroupWriter& writer, std::uint16_t mtext_flag, const Vector3& alignment_point,
                          const MText* mtext, std::string_view text, double rotation, double height,
                          const Vector3& insertion_point, const Vector3& normal, std::string_view style_name);
void write_attrib(SectionWriterContext& context, const Attrib& attrib, std::uint64_t owner);

// The text part that ATTRIB and ATTDEF share, from "AcDbText" to the normal.
template <typename Attribute>
void write_attribute_text_part(DxfGroupWriter& w, const Attribute& e, bool multi_line) {
  w.write_string(100, "AcDbText");
  w.write_point3d(10, e.insertion_point);
  w.write_double(40, e.height);
  write_attribute_text(w, multi_line, e.text, e.embedded_mtext.get());
  w.write_double(50, e.rotation * kDegreesPerRadian);
  w.write_double(41, e.width_factor);
  w.write_double(51, e.oblique_angle * kDegreesPerRadian);
  w.write_string(7, e.style_name);
  w.write_i16(71, e.generation_flags);
  w.write_i16(72, e.horizontal_alignment);
  w.write_point3d(11, e.alignment_point);
  w.write_point3d(210, e.normal);
}
// The length of the next piece of a long text: `limit` when the byte there
// begins a character, else the last character start below it; `limit` again
// when no character starts in the last four bytes (text that is not UTF-8).
std::size_t text_piece_length(std::string_view text, std::size_t limit);

void write_dimension(SectionWriterContext& context, const Dimension& dimension, std::uint64_t owner);
void write_hatch(SectionWriterContext& context, const Hatch& hatch);
// One element of a hatch boundary path: an edge with its type group 72 and its
// data, or a polyline in its own form.
void write_hatch_path_element(DxfGroupWriter& writer, DwgVersion version, const HatchEdge& element);
// A hatch's pattern lines: their count (78), then per line its angle, base
// point, offset and dashes (53, 43-46, 79, 49).
void write_hatch_pattern_lines(DxfGroupWriter& writer, const std::vector<HatchPatternLine>& lines);
// The hatch groups of a hatch context-data record, from "AcDbHatchObjectContextData".
void write_hatch_context_data(DxfGroupWriter& writer, DwgVersion version, const HatchContextData& data);
void write_multileader(SectionWriterContext& context, const MultiLeader& leader);
// A multileader's context block, from 300 "CONTEXT_DATA{" to 301 "}". The
// entity form writes a leader line's linetype and arrowhead handles always
// (0 when absent); the context-data object only those it has. The 272/273
// values come in apart because the entity and the context record keep them,
// not the context they share.
void write_mleader_context_block(DxfGroupWriter& writer, DwgVersion version, const MultiLeaderContext& context,
                                 std::int16_t bottom_attachment, std::int16_t top_attachment, bool entity_form);
void write_modeler_entity(SectionWriterContext& context, const CadEntity& entity, std::uint64_t owner);
// The ACIS data of a modeler record inline as SAT text: the SAT text, else the
// SAB data converted; lines ended by "End-of-ACIS-data", cut into pieces when
// one has 256 bytes or more, in the DXF character encoding when the record asks
// for it or the text came from SAB data; one group 1 per line, lines of 2050
// bytes or more continued in group 3 chunks. No text writes one empty group 1.
// Returns nothing: a failed group write stays in the writer as its first error,
// which the document writer checks after every record.
void write_modeler_data(DxfGroupWriter& writer, const AcisData& acis);
// AC1027 and later: the ACIS data of the entity at `handle` as SAB bytes for the
// ACDSDATA section (the stored SAB data when it is the current form, else the
// SAT text converted). A text that does not parse is left out with a note, so
// the lost shape shows among the drawing's notices instead of vanishing unseen.
void queue_acds_modeler_data(SectionWriterContext& context, const AcisData& acis, std::uint64_t handle);
// The pieces of one SAT line: a piece ends before the last blank once it has
// 240 bytes, the blank starting the next piece; a counted string ("@", its
// length, a separator and that many bytes) is never cut. Joined in order the
// pieces give back the line; an empty line gives one empty piece.
std::vector<std::string_view> split_sat_text(std::string_view line);
// The group 100 subclass marker of a dynamic-block parameter or grip entity
// kind (56 to 70); none for any other kind.
std::optional<std::string_view> parameter_entity_subclass_marker(std::uint64_t kind);
// Every line of the text cut by `split_sat_text`, each piece ended by LF.
std::string reflow_sat_lines(std::string_view text);
// An entity embedded in another record: a modeler kind as its type code under
// `code`, 70 1 and its ACIS text; any other kind as its DWG encoding (type
// code under `code`, 90 size in bits, 310 chunks); no entity, or one the DWG
// encoder cannot write, as `code` 0 and 90 0 (with a note), so the embedding
// record keeps the groups a reader expects there.
void write_dxf_embedded_entity(SectionWriterContext& context, std::int32_t code, const CadEntity* entity,
                               bool exact_bits);
// The release code an embedded entity is encoded for: the version class of the
// target (0 AC1009 to 5 AC1024 and later), and 5 for an unknown target.
DwgVersionClass embedded_release_code(DwgVersion version);
// The sweep options that end the data of extruded and swept surfaces.
void write_sweep_options(DxfGroupWriter& writer, const SweepOptions& options);
void write_table_entity(SectionWriterContext& context, const TableEntity& table);
// The cell groups of every cell of a table, rows in order.
void write_table_entity_cells(SectionWriterContext& context, const TableEntity& table);
// One typed cell value; `with_point_size` adds group 92 before a point.
void write_table_cell_value(DxfGroupWriter& writer, DwgVersion version, const TableCellValue& value,
                            bool with_point_size);
// Whether a cell content carries a format of its own: a flag word, value type,
// value format, colour, text style or text height that differs from a new content's.
bool content_format_differs(const CellContent& content);
// A cell value without point sizes, closed by 304 "ACVALUE_END" from AC1021 on.
void write_cell_value_with_end(DxfGroupWriter& writer, DwgVersion version, const TableCellValue& value);

// -- Table content model (TABLECONTENT cells, formats, ACAD_TABLE overrides) --
// One typed value of the table content model; `with_point_size` adds group 92
// before a point.
void write_table_cell_value(DxfGroupWriter& writer, DwgVersion version, const CellValue& value, bool with_point_size);
// Whether a cell content's format differs from a new content's (exact tests; NaN differs).
bool content_format_differs(const TableCellContent& content);
// The "CONTENTFORMAT" block from a table format and from a cell content.
void write_table_content_format(DxfGroupWriter& writer, const TableFormat& format);
void write_cell_content_format(DxfGroupWriter& writer, const TableCellContent& content);
// One cell content, from 302 "CONTENT" to "FORMATTEDCELLCONTENT_END".
void write_cell_content(DxfGroupWriter& writer, DwgVersion version, const TableCellContent& content);
// One border block under its edge number (group 95).
void write_grid_format(DxfGroupWriter& writer, std::uint32_t edge, const GridFormat& border);
// The "TABLEFORMAT" block; `kind` (1 cell, 2 row, 3 column, 4 table) is
// written only when there is no format.
void write_table_format(DxfGroupWriter& writer, const std::optional<TableFormat>& format, std::uint8_t kind);
// The "CUSTOMDATA" block of a column, row or cell.
void write_table_custom_data(DxfGroupWriter& writer, DwgVersion version, const std::vector<CustomDataItem>& items);
// The "CELL" block of one TABLECONTENT cell.
void write_table_content_cell(DxfGroupWriter& writer, DwgVersion version, const TableContentCell& cell);
// The TABLECONTENT object from its typed content.
void write_table_content(SectionWriterContext& context, const TableContent& object, const TableContentData& data);
// The four flag words of an ACAD_TABLE entity's overrides, groups 93 to 96: the
// table flags, then the border colour, border lineweight and border visibility flags.
using TableOverrideFlags = std::array<std::uint32_t, 4>;
// The four words of groups 93-96: each the flag word of its override set when
// the table carries that set, else the table's stored on/off flag as 0 or 1
// (for a border set its switch, for the table set whether its word is set).
TableOverrideFlags table_override_flag_words(const TableEntity& table);
// The same words without the bits whose values the table does not hold.
TableOverrideFlags held_table_override_flag_words(const TableEntity& table);
// The table-wide override groups the four flag words select, written after group 96.
void write_table_overrides(SectionWriterContext& context, const TableEntity& table,
                           const TableOverrideFlags& flags);
// The drawing format code of proxy records: from the source release, 23 when it is unknown.
std::int32_t proxy_format_version(const SectionWriterContext& context);
// The proxy data block of ACAD_PROXY_ENTITY (class 498) and ACAD_PROXY_OBJECT
// (class 499): class numbers, drawing format, data-format flag, graphics, the
// data and string streams with their bit counts, and the object references.
struct ProxyDataBlock {
  std::int32_t class_id = 0;
  std::int32_t application_class = 0;
  std::int32_t format_version = 0;
  std::int32_t maintenance_version = 0;
  std::int16_t data_format = 0;
  const std::vector<std::uint8_t>* graphics = nullptr;
  std::span<const std::uint8_t> data;
  std::uint64_t data_bits = 0;
  std::span<const std::uint8_t> strings;
  std::uint64_t string_bits = 0;
  std::span<const std::uint64_t> references;
  // Parallel to `references`: 1 soft owner, 2 hard owner, 3 soft pointer,
  // 4 hard pointer, 0 other; a reference without a kind counts as 0.
  std::span<const std::uint8_t> reference_kinds;
};
// The block with the drawing format the context gives (the source release and
// its maintenance number), DWG data and all bytes of `data` as its bits.
ProxyDataBlock proxy_data_block(const SectionWriterContext& context, std::int32_t class_id,
                                std::int32_t application_class, const std::vector<std::uint8_t>* graphics,
                                std::span<const std::uint8_t> data);
void write_proxy_data(SectionWriterContext& context, const ProxyDataBlock& block);
// The groups of a record kept as read, in order (custom entity values with
// their subclass markers, or kept items), and its object references by kind
// closed by 94 0 (nothing for an empty list).
void write_typed_groups(DxfGroupWriter& writer, std::span<const CustomRecordValue> groups);
void write_typed_groups(DxfGroupWriter& writer, std::span<const DataItem> groups);
void write_reference_list(DxfGroupWriter& writer, std::span<const ProxyObjectReference> references);
void write_reference_list(DxfGroupWriter& writer, std::span<const std::uint64_t> references);

// One VISUALSTYLE property under the given code, or under the default code of
// its kind when none is given; `with_operation` adds its 176 group.
void write_visual_style_property(DxfGroupWriter& writer, const VisualStyleProperty& property,
                                 std::optional<std::int32_t> code, bool with_operation);
// The OBJECTS records of the kinds beyond dictionaries, layouts and the small
// objects: none when the kind is not one of them, else whether the object was
// written (false when it is left out).
std::optional<bool> write_further_object(SectionWriterContext& context, const CadObject& object);
// A SPATIAL_FILTER record with the extension dictionary the document records
// for it.
void write_spatial_filter(SectionWriterContext& context, const CadDocument& document, const SpatialFilter& filter);
// The extension-dictionary block the document records for a record's handle,
// when that dictionary is not 0 and passes the export filter.
void write_extension_dictionary_group(SectionWriterContext& context, const CadDocument& document,
                                      std::uint64_t handle);

// An object-context-data record under its class name: the shared head, then
// the groups of its kind.
void write_object_context_data(DxfGroupWriter& writer, DwgVersion version, const ObjectContextData& data,
                               std::string_view class_name);
// The DATATABLE record; fails with the table's consistency error before
// writing anything.
CadResult<void> write_data_table(DxfGroupWriter& writer, const ObjectCommonRx& common, std::string_view name,
                                 const DataTable& table);
// Class-based objects of the rendering, point-cloud, data and view
// representation families: false when the object is left out (no name, or a
// DATATABLE that fails its check, with a diagnostic).
bool write_extended_object(SectionWriterContext& context, const ExtendedObject& object, std::string_view name);

CadResult<void> write_class_based_entity(SectionWriterContext& context, const CadEntity& entity, std::uint64_t owner);
// The groups of a class-based entity after its common groups, by kind.
void write_extended_entity_body(DxfGroupWriter& writer, const ExtendedEntity& entity);
// The "AcDbPointCloud" subclass: a cloud that names files ends after them.
void write_point_cloud(DxfGroupWriter& writer, const ExtendedPointCloud& cloud);
// The "AcDbPointCloudEx" subclass with its clipping entries and lists.
void write_point_cloud_ex(DxfGroupWriter& writer, const ExtendedPointCloudEx& cloud);

}  // namespace kestrand
