// The per-file DWG object reader and the framing of its records: each object or
// entity of the objects data is a record at a byte offset (from the handle map)
// with a modular size prefix and, from AC1024 on, a handle-stream size; its data
// is split into the main, text and handle streams of a MergedReader. Also the
// opener of the header section and the 127-byte chunks of DXF group 310.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <variant>
#include <vector>

#include "kestrand/core/cad_error.h"
#include "kestrand/document/classes.h"
#include "kestrand/entities/extended_entity.h"
#include "kestrand/io/dwg/dwg_stream_readers/merged_reader.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/entities/acad_table_record.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/entities/entity_records.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader/objects/object_bodies.h"
#include "kestrand/io/dwg/version_info.h"

namespace kestrand {

using DwgClassMap = std::unordered_map<std::uint16_t, DxfClass>;

// The associative-framework record (defined with its readers, in
// object_reader/objects/assoc_records.h).
struct AssocRecord;
// The records of the section object, coordination model, position marker and
// layout print configuration readers (object_reader/entities/section_object_readers.h).
struct SectionObjectRecord;
struct CoordinationModelRecord;
struct PositionMarkerRecord;
struct LayoutPrintConfigRecord;
// The FIELD and FIELDLIST object records (kestrand/objects/cad_object.h).
struct Field;
struct FieldList;

class DwgObjectReader {
 public:
  // Object body readers. Each reads one record body from the streams of the
  // record's merged reader, which stand after the common object data; none
  // fails: faults stay in the streams' first-error slots.
  static void read_dictionary(DictionaryBody& out, MergedReader& r, DwgVersionClass version_class);
  static void read_dictionary_with_default(DictionaryWithDefaultBody& out, MergedReader& r);
  static void read_dictionary_var(DictionaryVarBody& out, MergedReader& r);
  static void read_xrecord(XrecordBody& out, MergedReader& r);
  static void read_plot_settings(PlotSettingsBody& out, MergedReader& r, DwgVersionClass version_class);
  static void read_layout(LayoutBody& out, MergedReader& r, DwgVersionClass version_class);
  static void read_group(GroupBody& out, MergedReader& r);
  static void read_sortents_table(SortEntsTableBody& out, MergedReader& r);
  static void read_scale(ScaleBody& out, MergedReader& r);
  static void read_mlinestyle(MLineStyleBody& out, MergedReader& r, DwgVersionClass version_class,
                              DwgVersion version);
  static void read_table_style(TableStyleBody& out, MergedReader& r, DwgVersionClass version_class);
  static RowCellStyle read_table_row_style(MergedReader& r, DwgVersionClass version_class);
  static TableCellStyle read_table_cell_style(MergedReader& r);
  static void read_mleader_style(MLeaderStyleBody& out, MergedReader& r, DwgVersionClass version_class,
                                 DwgVersion version);
  static void read_image_def(ImageDefBody& out, MergedReader& r);
  static void read_raster_variables(RasterVariablesBody& out, MergedReader& r);
  static std::int16_t read_wipeout_variables(MergedReader& r);
  static void read_underlay_definition(UnderlayDefinitionBody& out, MergedReader& r);
  // FIELD and FIELDLIST records: texts from the text stream when the record
  // has one, handles through the handle stream.
  static Field read_field(MergedReader& r, DwgVersionClass version_class);
  static FieldList read_field_list(MergedReader& r);
  // Upper-cased class name of the complex line-style family.
  static void read_dwg_linetype_style(LinetypeStyleBody& out, MergedReader& r, std::string_view class_name);
  // Stand-alone: the object context data record (whose root count may be
  // bit-coded), not the data inside a MULTILEADER entity.
  static MLeaderContextData read_mleader_context_data(MergedReader& r, DwgVersionClass version_class,
                                                      bool stand_alone);
  // The TABLECONTENT data; the ACAD_TABLE reader passes release class 5.
  static TableContentData read_table_content(MergedReader& r, DwgVersionClass version_class);
  static void read_material(MaterialBody& out, MergedReader& r, DwgVersionClass version_class);
  static void read_visual_style(VisualStyleBody& out, MergedReader& r, DwgVersionClass version_class,
                                DwgVersion version);
  static void read_spatial_filter(SpatialFilterBody& out, MergedReader& r);
  static void read_dbcolor(DbColorBody& out, MergedReader& r);
  static void read_geodata(GeoDataBody& out, MergedReader& r);
  static void read_block_visibility_parameter(VisibilityParameter& out, MergedReader& r);
  // Nothing, and no bit read, for a class name (any case) this reader does
  // not decode.
  static void read_object_by_class(std::optional<ExtendedObjectBody>& out, MergedReader& r, std::string_view name,
                                   DwgVersionClass version_class, DwgVersion version);
  // The head the three render presets share, with its class version in the
  // release-neutral form: rapid is set for RAPIDRTRENDERSETTINGS alone, and
  // read_predefined when the predefined bit follows the display index.
  static void read_render_settings_common(RenderSettingsCommon& out, MergedReader& r, DwgVersion version, bool rapid,
                                          bool read_predefined);
  // The ACDBVIEWREP body, one of the class-name reader's members.
  static ViewRep read_view_rep(MergedReader& r);
  // The definition body that ACDBPOINTCLOUDDEF and ACDBPOINTCLOUDDEF_EX share:
  // class version, source file, valid flag, point count and extents.
  static PointCloudDef read_point_cloud_def_body(MergedReader& r);
  // One BL-counted list of point-cloud colour ramps (name, value, steps and a
  // second text each), as the POINTCLOUDCOLORMAP body holds two of them.
  static std::vector<PointCloudColorRamp> read_point_cloud_color_ramps(MergedReader& r);
  // Nothing, and no bit read, for a class name (upper-cased by the caller)
  // that is not one of the solid-history classes.
  static void read_solid_history_object(std::optional<SolidHistoryRecord>& out, MergedReader& r,
                                        std::string_view class_name, DwgVersionClass version_class,
                                        DwgVersion version);
  // Nothing, and no bit read, for a class name that is not a dynamic-block one.
  static void read_dynamic_block_object(std::optional<AuxiliaryObjectBody>& out, MergedReader& r,
                                        std::string_view class_name);

  static CadResult<DwgObjectReader> create(DwgBytes record_bytes, DwgVersion version, DwgClassMap classes);
  // With explicit MESH limits instead of the memory budget's.
  static CadResult<DwgObjectReader> create(DwgBytes record_bytes, DwgVersion version, DwgClassMap classes,
                                           MeshLimits limits);

  const DwgBytes& record_bytes() const { return record_bytes_; }
  CodePage code_page() const { return code_page_; }
  void set_code_page(CodePage code_page) { code_page_ = code_page; }
  const DwgClassMap& classes() const { return classes_; }
  const DxfClass* find_class(std::uint16_t number) const;
  std::uint64_t max_mesh_faces() const { return limits_.max_mesh_faces; }
  std::uint64_t max_mesh_face_indices() const { return limits_.max_mesh_face_indices; }
  DwgVersionClass version_class() const { return version_class_; }
  DwgVersion version() const { return version_; }

  // Entity body readers. Each reads one entity body from the record's streams,
  // positioned after the common entity data, and never fails: overruns and its
  // own checks are left in the streams' first-error slots.
  static void read_line(Line& out, MergedReader& reader, DwgVersionClass version_class);
  static void read_arc(Arc& out, MergedReader& reader);
  static void read_circle(Circle& out, MergedReader& reader);
  static void read_point(Point& out, MergedReader& reader);
  static void read_ellipse(Ellipse& out, MergedReader& reader);
  // SOLID and TRACE.
  static void read_solid(Solid& out, MergedReader& reader);
  static void read_3dface(Face3D& out, MergedReader& reader, DwgVersionClass version_class);
  static void read_shape(Shape& out, MergedReader& reader);
  static void read_vertex_2d(Vertex2DRecord& out, MergedReader& reader, DwgVersionClass version_class);
  // VERTEX_3D, VERTEX_MESH and VERTEX_PFACE.
  static void read_vertex_3d(Vertex3DRecord& out, MergedReader& reader);
  static void read_pface_face(PfaceFaceRecord& out, MergedReader& reader);
  static void read_polyline_2d(Polyline2DRecord& out, MergedReader& reader, DwgVersionClass version_class);
  static Polyline3DRecord read_polyline_3d(MergedReader& reader, DwgVersionClass version_class);
  static PolylinePfaceRecord read_polyline_pface(MergedReader& reader, DwgVersionClass version_class);
  static void read_polyline_mesh(PolylineMeshRecord& out, MergedReader& reader, DwgVersionClass version_class);
  // `embedded`: the polyline lies inside another record (points always 2RD).
  static void read_lwpolyline(LwPolylineRecord& out, MergedReader& reader, DwgVersionClass version_class,
                              bool embedded);
  static void read_insert(InsertRecord& out, MergedReader& reader, DwgVersionClass version_class);
  static void read_minsert(MInsertRecord& out, MergedReader& reader, DwgVersionClass version_class);
  // layout 1 reads the background fields also for a frame-only background.
  static void read_mtext_body(MTextRecord& out, MergedReader& reader, DwgVersionClass version_class,
                              DwgVersion version, int layout);
  static void read_mtext(MTextRecord& out, MergedReader& reader, DwgVersionClass version_class, DwgVersion version);
  static void read_embedded_mtext(MTextRecord& out, MergedReader& reader, DwgVersion version);
  static void read_text_data(TextDataRecord& out, MergedReader& reader, DwgVersionClass version_class);
  static void read_text(TextDataRecord& out, MergedReader& reader, DwgVersionClass version_class);
  static void read_attrib(AttributeRecord& out, MergedReader& reader, DwgVersionClass version_class,
                          DwgVersion version);
  static void read_attdef(AttributeRecord& out, MergedReader& reader, DwgVersionClass version_class,
                          DwgVersion version);
  static void read_dimension_common(DimensionCommonRecord& out, MergedReader& reader, DwgVersionClass version_class);
  static void read_dimension_ordinate(DimensionOrdinateRecord& out, MergedReader& reader,
                                      DwgVersionClass version_class);
  static void read_dimension_linear(DimensionLinearRecord& out, MergedReader& reader, DwgVersionClass version_class);
  static void read_dimension_aligned(DimensionAlignedRecord& out, MergedReader& reader,
                                     DwgVersionClass version_class);
  static void read_dimension_angular_3point(DimensionAngular3PointRecord& out, MergedReader& reader,
                                            DwgVersionClass version_class);
  static void read_dimension_angular_2line(DimensionAngular2LineRecord& out, MergedReader& reader,
                                           DwgVersionClass version_class);
  // RADIUS and DIAMETER.
  static void read_dimension_radial(DimensionRadialRecord& out, MergedReader& reader, DwgVersionClass version_class);
  static void read_arc_dimension(ArcDimensionRecord& out, MergedReader& reader, DwgVersionClass version_class);
  static void read_large_radial_dimension(LargeRadialDimensionRecord& out, MergedReader& reader,
                                          DwgVersionClass version_class);
  static void read_viewport(ViewportRecord& out, MergedReader& reader, DwgVersionClass version_class);
  // HATCH, or MPOLYGON when `is_mpolygon`; the path handles are left to the caller.
  static void read_hatch(HatchBody& out, MergedReader& reader, DwgVersionClass version_class, bool is_mpolygon);
  // `version_class` is not used: the release decides the header form.
  static void read_spline(SplineRecord& out, MergedReader& reader, DwgVersionClass version_class, DwgVersion version);
  static void read_leader(LeaderRecord& out, MergedReader& reader, DwgVersionClass version_class, DwgVersion version);
  static void read_tolerance(ToleranceRecord& out, MergedReader& reader, DwgVersionClass version_class);
  // IMAGE and WIPEOUT.
  static void read_raster_entity(RasterBody& out, MergedReader& reader, DwgVersionClass version_class);
  // PDF, DWF and DGN underlays.
  static void read_underlay(UnderlayBody& out, MergedReader& reader);
  static void read_mline(MLineRecord& out, MergedReader& reader);
  // Faces beyond the budget are read past and left out.
  static void read_mesh(MeshBody& out, MergedReader& reader, std::uint64_t max_faces, std::uint64_t max_face_indices);
  // The photometric block is read only with `photometric` set.
  static void read_light(LightBody& out, MergedReader& reader, bool photometric);
  static void read_ole2frame(Ole2FrameBody& out, MergedReader& reader, DwgVersionClass version_class);
  static void read_oleframe(OleFrameRecord& out, MergedReader& reader, DwgVersionClass version_class);
  // Takes over the graphics bytes of the common entity data.
  static void read_proxy_entity(ProxyEntityResult& out, MergedReader& reader, DwgVersionClass version_class,
                                DwgVersion version, std::vector<std::uint8_t> graphics, std::uint64_t own_handle);
  // One ACIS data block from the main stream; nothing (and the stream back
  // where it was) when the block is not a valid one. `mode` 1 bounds the
  // block by the absolute main-stream bit `end_bit`.
  static std::optional<AcisData> read_acis_data(MergedReader& reader, int mode, std::int64_t end_bit);
  // Nothing only in bounded mode.
  static std::optional<ModelerData> read_modeler_common(MergedReader& reader, DwgVersionClass version_class,
                                                        DwgVersion version, bool data_store, bool trailing,
                                                        bool force_first_bit, bool bounded, std::int64_t end_bit);
  static ModelerWire read_modeler_wire(MergedReader& reader);
  // REGION, 3DSOLID and BODY.
  static ModelerData read_modeler_geometry(MergedReader& reader, DwgVersionClass version_class, DwgVersion version,
                                           bool data_store);
  // A REGION, 3DSOLID or BODY of `bit_length` bits stored inside another record.
  static std::optional<ModelerData> read_embedded_modeler_payload(MergedReader& reader,
                                                                  DwgVersionClass version_class,
                                                                  DwgVersion version, std::int64_t bit_length);
  static ModelerData read_history_modeler_payload(MergedReader& reader, DwgVersionClass version_class,
                                                  DwgVersion version);
  // The seven surface kinds 0-6 (SURFACE, PLANESURFACE, EXTRUDEDSURFACE,
  // LOFTEDSURFACE, REVOLVEDSURFACE, SWEPTSURFACE, NURBSURFACE).
  static SurfaceRecord read_surface(MergedReader& reader, DwgVersionClass version_class, DwgVersion version,
                                    bool data_store, std::uint8_t kind);
  static SweepOptions read_sweep_options(MergedReader& reader);
  // Read row by row, kept column by column.
  static ColumnMajorMatrix read_matrix16(MergedReader& reader);
  static std::optional<SurfaceProfile> read_surface_profile(MergedReader& reader, DwgVersionClass version_class,
                                                            DwgVersion version);
  static void read_rtext(ExtendedRText& out, MergedReader& reader);
  static void read_multileader(MultiLeaderRecord& out, MergedReader& reader, DwgVersionClass version_class,
                               DwgVersion version);
  static void read_pointcloud(PointCloudRecord& out, MergedReader& reader, DwgVersionClass version_class,
                              DwgVersion version);
  static void read_pointcloud_ex(PointCloudExRecord& out, MergedReader& reader);
  static void read_arc_aligned_text(ExtendedArcAlignedText& out, MergedReader& reader);
  static void read_section_object(SectionObjectRecord& out, MergedReader& reader);
  static void read_coordination_model(CoordinationModelRecord& out, MergedReader& reader);
  // `version` is handed to the embedded MTEXT reader.
  static void read_position_marker(PositionMarkerRecord& out, MergedReader& reader, DwgVersionClass version_class,
                                   DwgVersion version);
  static void read_layout_print_config(LayoutPrintConfigRecord& out, MergedReader& reader);

  // Table values, table formats and ACAD_TABLE.
  // One typed value; `release_class` 4 or more reads the AC1021 form. With
  // `general_as_text` off, data type 512 is read as untyped.
  static CellValue read_table_content_data(MergedReader& reader, DwgVersionClass release_class, bool general_as_text);
  // The string of data types 4 and 512, always from the main stream.
  static std::string read_value_string(MergedReader& reader, DwgVersionClass release_class);
  // Nothing when the format's data flags are 0.
  static std::optional<TableFormat> read_table_format(MergedReader& reader);
  static void read_acad_table(AcadTableRecord& out, MergedReader& reader, DwgVersionClass version_class,
                              DwgVersion version);

  // Associative-framework objects. Nothing, and no bit read, for a class name
  // whose canonical form is not one of the associative classes.
  static void read_assoc_object(std::optional<AssocRecord>& out, MergedReader& reader, std::string_view class_name,
                                DwgVersionClass version_class, DwgVersion version);

 private:
  DwgBytes record_bytes_;
  CodePage code_page_ = CodePage::windows_1252();
  DwgClassMap classes_;
  MeshLimits limits_;
  DwgVersionClass version_class_ = 2;
  DwgVersion version_ = DwgVersion::Unknown;
};

struct DwgRecordStreams {
  std::uint16_t type_code = 0;
  MergedReader reader;
};

struct EedGroup {
  std::uint64_t application = 0;
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const EedGroup&, const EedGroup&) = default;
};

struct ObjectHandleAndEed {
  std::vector<EedGroup> eed;
  std::uint64_t handle = 0;
  std::uint16_t type_code = 0;
};

// The modular size prefix at the offset: the value and the bytes it took.
struct FramedSize {
  std::uint64_t value = 0;
  std::size_t length = 0;
};
CadResult<FramedSize> read_record_size_prefix(std::span<const std::uint8_t> data, std::size_t offset);
CadResult<FramedSize> read_handle_stream_size(std::span<const std::uint8_t> data, std::size_t offset);

CadResult<std::uint16_t> frame_object_record(const DwgObjectReader& reader, std::uint64_t offset);
CadResult<DwgRecordStreams> read_object_record_at(const DwgObjectReader& reader, std::uint64_t offset);
CadResult<DwgRecordStreams> split_object_streams(const DwgObjectReader& reader, std::vector<std::uint8_t> data,
                                                 std::uint64_t handle_stream_bits);
// Reads the record's own handle (and makes it the owner handle) and its
// extended-data groups, from the main stream.
ObjectHandleAndEed read_object_handle_and_eed(const DwgObjectReader& reader, MergedReader& merged,
                                              std::uint16_t type_code);

// A BitReader before AC1021, a MergedReader (with text and handle streams)
// from AC1021 on.
using HeaderStreams = std::variant<BitReader, MergedReader>;
CadResult<HeaderStreams> open_header_section_reader(std::vector<std::uint8_t> data, DwgVersion version,
                                                    CodePage code_page);

// Data cut into the 127-byte chunks of DXF group 310 (the entity model's type).
using BinaryChunks = ChunkedBinaryData;

BinaryChunks split_binary_chunks(std::span<const std::uint8_t> bytes, std::uint32_t total_bits, std::uint8_t bit_exact);
std::vector<std::uint8_t> join_binary_chunks(const BinaryChunks& chunks);

}  // namespace kestrand
