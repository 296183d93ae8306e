/*
 * Finds the functions that read an entity from its DXF type name. Small adapters give the typed
 * readers one common signature: they call the reader, pass its error on, and wrap the record as a
 * CadEntity. A constant table, built on first use, ties names to adapters, and the two lookup
 * functions at the end search it. Entries made by record_readers also carry an adder that puts the
 * record straight into a document; the other entries leave the adder null, so a caller must test
 * it and fall back on the reader.
 */
#include "io/dxf/reader/section_reader/entity_table.h"

#include <unordered_map>
#include <utility>

#include "io/dxf/reader/section_reader/entity_extended.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "io/dxf/reader/section_reader/entity_space_owner.h"

namespace kestrand {
namespace {

// The typed reader is a template argument, so each instance is a plain function whose address fits
// the table. The type name is ignored: LINE and 3DLINE both give a Line that does not tell which
// name was read.
template <class Record, CadResult<Record> (*Read)(DxfPairStream&)>
CadResult<std::optional<CadEntity>> read_as_entity(DxfPairStream& stream, std::string_view) {
  CadResult<Record> record = Read(stream);
  if (!record.ok()) return std::move(record).error();
  return std::optional<CadEntity>(CadEntity(std::move(record).value()));
}

// Does the work of read_as_entity but hands the record to the document instead of returning it.
// The error check comes first, so a failed read makes no entity in the document.
template <class Record, CadResult<Record> (*Read)(DxfPairStream&)>
CadResult<void> add_as_entity(DxfPairStream& stream, std::string_view, CadDocument& document) {
  CadResult<Record> record = Read(stream);
  if (!record.ok()) return std::move(record).error();
  return add_section_entity(document, document.make_entity(std::move(record).value()));
}

// Both readers of a type read into one record of its own.
template <class Record, CadResult<Record> (*Read)(DxfPairStream&)>
ListedEntityReaders record_readers() {
  // Pairs the two adapters for the same Record and Read, so that both ways of reading a type run
  // the same parser. Use it only where the record needs no change after Read, because neither
  // adapter has a place for one.
  return ListedEntityReaders(&read_as_entity<Record, Read>, &add_as_entity<Record, Read>);
}

// TRACE is parsed as a SOLID and differs only by the flag set here. It has no adder:
// record_readers with read_solid_entity would store the record without the flag.
CadResult<std::optional<CadEntity>> read_trace(DxfPairStream& stream, std::string_view) {
  CadResult<Solid> solid = read_solid_entity(stream);
  if (!solid.ok()) return std::move(solid).error();
  solid.value().is_trace = true;
  return std::optional<CadEntity>(CadEntity(std::move(solid).value()));
}

CadResult<std::optional<CadEntity>> read_polyline(DxfPairStream& stream, std::string_view) {
  CadResult<CadEntity> polyline = read_polyline_entity(stream);
  if (!polyline.ok()) return std::move(polyline).error();
  // read_polyline_entity already returns a CadEntity, so it is moved into the optional without the
  // wrapping the other adapters do.
  return std::optional<CadEntity>(std::move(polyline).value());
}

// The flag is a template argument because the table holds bare function pointers, which carry no
// data: HATCH and MPOLYGON each get an instance of their own.
template <bool kMPolygon>
CadResult<std::optional<CadEntity>> read_hatch(DxfPairStream& stream, std::string_view) {
  CadResult<Hatch> hatch = read_hatch_entity(stream, kMPolygon);
  if (!hatch.ok()) return std::move(hatch).error();
  return std::optional<CadEntity>(CadEntity(std::move(hatch).value()));
}

// REGION and BODY share their reader and the record layout of 3DSOLID.
template <class Kind>
CadResult<std::optional<CadEntity>> read_modeler_kind(DxfPairStream& stream, std::string_view) {
  CadResult<Solid3D> solid = read_region_or_body_entity(stream);
  if (!solid.ok()) return std::move(solid).error();
  Kind kind;
  // Both casts are to references, so the geometry part of `kind` itself is assigned and nothing is
  // sliced into a temporary. Only that shared part moves over; what Kind has beyond it keeps its
  // default.
  static_cast<ModelerGeometry&>(kind) = std::move(static_cast<ModelerGeometry&>(solid.value()));
  return std::optional<CadEntity>(CadEntity(std::move(kind)));
}

// Serves two table names, so the type name goes on to the reader, which could not otherwise tell
// ARC_DIMENSION from LARGE_RADIAL_DIMENSION.
CadResult<std::optional<CadEntity>> read_arc_or_radial(DxfPairStream& stream, std::string_view type_name) {
  CadResult<Dimension> dimension = read_arc_or_radial_dimension(stream, type_name);
  if (!dimension.ok()) return std::move(dimension).error();
  return std::optional<CadEntity>(CadEntity(std::move(dimension).value()));
}

// Passes the type name on for the same reason: the PDF, DWF and DGN underlays share this one
// adapter.
CadResult<std::optional<CadEntity>> read_underlay(DxfPairStream& stream, std::string_view type_name) {
  CadResult<Underlay> underlay = read_underlay_entity(stream, type_name);
  if (!underlay.ok()) return std::move(underlay).error();
  return std::optional<CadEntity>(CadEntity(std::move(underlay).value()));
}

// One adapter for the whole group of names read as ExtendedEntity; the type name is what tells
// them apart.
CadResult<std::optional<CadEntity>> read_extended(DxfPairStream& stream, std::string_view type_name) {
  CadResult<std::optional<ExtendedEntity>> entity = read_extended_entity(stream, type_name);
  if (!entity.ok()) return std::move(entity).error();
  // An empty optional is a success without an entity, not an error, so callers must test both the
  // result and the optional inside it.
  if (!entity.value()) return std::optional<CadEntity>();
  return std::optional<CadEntity>(CadEntity(std::move(*entity.value())));
}

// The table is a function-local static: it is built once, at the first call, and the language
// makes that safe with several threads. Its string_view keys point at string literals, which live
// as long as the program. An entry given as a bare function pointer converts through the
// ListedEntityReaders constructor, whose default leaves the adder null. Keys are case-sensitive,
// which is why FORMAT and Format are both listed.
const std::unordered_map<std::string_view, ListedEntityReaders>& listed_readers() {
  static const std::unordered_map<std::string_view, ListedEntityReaders> readers{
      {"POINT", record_readers<Point, read_point_entity>()},
      {"LINE", record_readers<Line, read_line_entity>()},
      {"3DLINE", record_readers<Line, read_line_entity>()},
      {"CIRCLE", record_readers<Circle, read_circle>()},
      {"ARC", record_readers<Arc, read_arc_entity>()},
      {"ELLIPSE", record_readers<Ellipse, read_ellipse_entity>()},
      {"LWPOLYLINE", record_readers<LwPolyline, read_lwpolyline_entity>()},
      {"POLYLINE", &read_polyline},
      {"TEXT", record_readers<Text, read_text_entity>()},
      {"MTEXT", record_readers<MText, read_mtext>()},
      {"SPLINE", record_readers<Spline, read_spline>()},
      {"DIMENSION", record_readers<Dimension, read_dimension_entity>()},
      {"ARC_DIMENSION", &read_arc_or_radial},
      {"LARGE_RADIAL_DIMENSION", &read_arc_or_radial},
      {"HELIX", record_readers<Helix, read_helix>()},
      {"HATCH", &read_hatch<false>},
      {"MPOLYGON", &read_hatch<true>},
      {"SOLID", record_readers<Solid, read_solid_entity>()},
      {"TRACE", &read_trace},
      {"INSERT", record_readers<Insert, read_insert_entity>()},
      {"ACIDBLOCKREFERENCE", record_readers<Insert, read_insert_entity>()},
      {"ACDBVIEWREPBLOCKREFERENCE", record_readers<Insert, read_insert_entity>()},
      {"RAY", record_readers<Ray, read_ray_entity>()},
      {"XLINE", record_readers<XLine, read_xline_entity>()},
      {"VIEWPORT", record_readers<Viewport, read_viewport_entity>()},
      {"ATTDEF", record_readers<AttDef, read_attdef>()},
      {"ATTRIB", record_readers<Attrib, read_attrib>()},
      {"TOLERANCE", record_readers<Tolerance, read_tolerance_entity>()},
      {"3DFACE", record_readers<Face3D, read_3dface>()},
      {"LEADER", record_readers<Leader, read_leader_entity>()},
      {"MLINE", record_readers<MLine, read_mline>()},
      {"3DSOLID", record_readers<Solid3D, read_solid3d_entity>()},
      {"REGION", &read_modeler_kind<Region>},
      {"BODY", &read_modeler_kind<Body>},
      {"MESH", record_readers<Mesh, read_mesh_entity>()},
      {"DRAWINGVIEW", record_readers<DrawingView, read_drawingview_entity>()},
      {"SECTIONLINE", record_readers<SectionLine, read_sectionline_entity>()},
      {"IMAGE", record_readers<RasterImage, read_image_entity>()},
      {"WIPEOUT", record_readers<Wipeout, read_wipeout_entity>()},
      {"PDFUNDERLAY", &read_underlay},
      {"DWFUNDERLAY", &read_underlay},
      {"DGNUNDERLAY", &read_underlay},
      {"SHAPE", record_readers<Shape, read_shape_entity>()},
      {"OLE2FRAME", record_readers<Ole2Frame, read_ole2frame_entity>()},
      {"TABLE", record_readers<TableEntity, read_table_entity>()},
      {"ACAD_TABLE", record_readers<TableEntity, read_table_entity>()},
      {"MLEADER", record_readers<MultiLeader, read_multileader_entity>()},
      {"MULTILEADER", record_readers<MultiLeader, read_multileader_entity>()},
      {"CAMERA", &read_extended},
      {"FORMAT", &read_extended},
      {"Format", &read_extended},
      {"ALIGNMENTPARAMETERENTITY", &read_extended},
      {"BASEPOINTPARAMETERENTITY", &read_extended},
      {"FLIPPARAMETERENTITY", &read_extended},
      {"LINEARPARAMETERENTITY", &read_extended},
      {"POINTPARAMETERENTITY", &read_extended},
      {"ROTATIONPARAMETERENTITY", &read_extended},
      {"VISIBILITYPARAMETERENTITY", &read_extended},
      {"XYPARAMETERENTITY", &read_extended},
      {"FLIPGRIPENTITY", &read_extended},
      {"LINEARGRIPENTITY", &read_extended},
      {"POLARGRIPENTITY", &read_extended},
      {"ROTATIONGRIPENTITY", &read_extended},
      {"VISIBILITYGRIPENTITY", &read_extended},
      {"XYGRIPENTITY", &read_extended},
      {"NAVISWORKSMODEL", &read_extended},
      {"COORDINATION_MODEL", &read_extended},
      {"OLEFRAME", &read_extended},
      {"SECTIONOBJECT", &read_extended},
      {"REPEAT", &read_extended},
      {"ENDREP", &read_extended},
      {"LOAD", &read_extended},
      {"JUMP", &read_extended},
      {"RTEXT", &read_extended},
      {"ARCALIGNEDTEXT", &read_extended},
      {"POSITIONMARKER", &read_extended},
      {"GEOPOSITIONMARKER", &read_extended},
      {"POINTCLOUD", &read_extended},
      {"POINTCLOUDEX", &read_extended},
      {"ACDBPOINTCLOUD", &read_extended},
      {"ACDBPOINTCLOUDEX", &read_extended},
      {"ACAD_PROXY_ENTITY", &read_extended},
      {"LAYOUTPRINTCONFIG", &read_extended},
      {"BLOCKANGULARCONSTRAINTPARAMETERENTITY", &read_extended},
  };
  return readers;
}

}  // namespace

// The length test turns away names that cannot match before they are hashed. Its bounds follow the
// table, from ARC or RAY with 3 characters to BLOCKANGULARCONSTRAINTPARAMETERENTITY with 37, so
// adding a shorter or longer name means widening them, or the new entry is never found.
const ListedEntityReaders* listed_entity_readers(std::string_view type_name) {
  // The listed names are 3 to 37 characters long.
  if (type_name.size() < 3 || type_name.size() > 37) return nullptr;
  const auto& readers = listed_readers();
  const auto it = readers.find(type_name);
  // The pointer leads into the static table, which is const after it is built, so callers may keep
  // it and must not delete it.
  return it == readers.end() ? nullptr : &it->second;
}

// For callers that only want the entity returned; whether the type also has an adder is not
// visible through this function.
ListedEntityReader listed_entity_reader(std::string_view type_name) {
  const ListedEntityReaders* readers = listed_entity_readers(type_name);
  return readers == nullptr ? nullptr : readers->read;
}

}  // namespace kestrand
