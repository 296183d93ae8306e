// The entity record writers of the DWG object writer, shared between the
// dispatch and the writers of the complex kinds.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/dwg/dwg_stream_writers/object_writer/object_writer.h"

namespace kestrand {

// The class number of the entity class of that DXF name, else the fallback.
std::int16_t entity_class_code(const DwgObjectWriter& writer, std::string_view name, std::uint16_t fallback);

// The binary-data bit of a record from AC1027 on: set when the document was
// read from the output release and the record carried the flag there.
bool has_binary_data_for_entity(const DwgObjectWriter& writer, std::uint64_t handle);

// The curve part shared by SPLINE and HELIX.
void write_spline_data(DwgObjectWriter& writer, const Spline& spline);

void write_lwpolyline_record(DwgObjectWriter& writer, const LwPolyline& polyline);
void write_polyline_2d_record(DwgObjectWriter& writer, const Polyline2D& polyline);
void write_polyline_3d_record(DwgObjectWriter& writer, const Polyline3D& polyline);
void write_polyline_as_3d_record(DwgObjectWriter& writer, const Polyline& polyline);
void write_polygon_mesh_record(DwgObjectWriter& writer, const PolygonMesh& mesh);
void write_polyface_mesh_record(DwgObjectWriter& writer, const PolyfaceMesh& mesh);

void write_text_record(DwgObjectWriter& writer, const Text& text);
void write_mtext_record(DwgObjectWriter& writer, const MText& mtext);
// An ATTRIB with the common data it is written under (its handle and owner
// may differ from the attribute's own).
void write_attrib_record(DwgObjectWriter& writer, const Attrib& attrib, const CadEntityCommon& common);
void write_attdef_record(DwgObjectWriter& writer, const AttDef& attdef);
// An MTEXT embedded in another record (a multiline attribute, a position
// marker's label), with its short entity header.
void write_embedded_mtext(DwgObjectWriter& writer, const MText& mtext);
void write_insert_record(DwgObjectWriter& writer, const Insert& insert);

// The common entity data and the data every dimension kind shares, with the
// measurement to write.
void write_dimension_common_data(DwgObjectWriter& writer, std::int16_t type_code, const Dimension& dimension,
                                 double measurement);
void write_dimension_record(DwgObjectWriter& writer, const Dimension& dimension);
void write_leader_record(DwgObjectWriter& writer, const Leader& leader);

// HATCH and MPOLYGON. A boundary path's data after its flags word: the
// polyline or the edges, then (with_handle_count) its boundary-object count.
void write_hatch_record(DwgObjectWriter& writer, const Hatch& hatch);
void write_hatch_data(DwgObjectWriter& writer, const HatchBoundaryPath& path, std::uint32_t flags,
                      bool with_handle_count);
// An MPOLYGON path list: only the paths made of one polyline edge.
void write_mpolygon_paths(DwgObjectWriter& writer, const std::vector<HatchBoundaryPath>& paths, bool second_list);
std::vector<const PolylineEdge*> collect_polyline_paths(const std::vector<HatchBoundaryPath>& paths);

void write_viewport_record(DwgObjectWriter& writer, const Viewport& viewport);
void write_image_record(DwgObjectWriter& writer, const RasterImage& image);
void write_wipeout_record(DwgObjectWriter& writer, const Wipeout& wipeout);
void write_underlay_record(DwgObjectWriter& writer, const Underlay& underlay);
void write_light_record(DwgObjectWriter& writer, const Light& light);
void write_ole2frame_record(DwgObjectWriter& writer, const Ole2Frame& frame);
void write_drawing_view_record(DwgObjectWriter& writer, const DrawingView& view);
void write_section_line_record(DwgObjectWriter& writer, const SectionLine& line);
void write_surface_record(DwgObjectWriter& writer, const Surface& surface);
// The ExtendedEntity kinds with a record writer, and the writer; other kinds
// write nothing.
bool extended_entity_is_written(const ExtendedEntity& entity);
void write_point_cloud_body(DwgObjectWriter& writer, const ExtendedPointCloud& cloud);
void write_point_cloud_ex_body(DwgObjectWriter& writer, const ExtendedPointCloudEx& cloud);
void write_extended_entity(DwgObjectWriter& writer, const ExtendedEntity& entity);

// The multileader context data, in the MULTILEADER entity (entity_form) or
// in the multileader object-context data.
void write_mleader_context_data(DwgObjectWriter& writer, const MultiLeaderContext& context, bool entity_form);
void write_multileader_record(DwgObjectWriter& writer, const MultiLeader& leader);

// Whether the entity dispatch writes a record for the entity's kind.
bool entity_record_is_written(const DwgObjectWriter& writer, const CadEntity& entity);

// The kinds whose writers stand outside the simple-entity set.
void write_other_entity_record(DwgObjectWriter& writer, const CadEntity& entity);

}  // namespace kestrand
