#include "io/dxf/reader/section_reader/entity_table.h"

#include <unordered_map>
#include <utility>

#include "io/dxf/reader/section_reader/entity_extended.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {
namespace {

template <class Record, CadResult<Record> (*Read)(DxfPairStream&)>
CadResult<std::optional<CadEntity>> read_as_entity(DxfPairStream& stream, std::string_view) {
  CadResult<Record> record = Read(stream);
  if (!record.ok()) return std::move(record).error();
  return std::optional<CadEntity>(CadEntity(std::move(record).value()));
}

CadResult<std::optional<CadEntity>> read_trace(DxfPairStream& stream, std::string_view) {
  CadResult<Solid> solid = read_solid_entity(stream);
  if (!solid.ok()) return std::move(solid).error();
  solid.value().is_trace = true;
  return std::optional<CadEntity>(CadEntity(std::move(solid).value()));
}

CadResult<std::optional<CadEntity>> read_polyline(DxfPairStream& stream, std::string_view) {
  CadResult<CadEntity> polyline = read_polyline_entity(stream);
  if (!polyline.ok()) return std::move(polyline).error();
  return std::optional<CadEntity>(std::move(polyline).value());
}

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
  static_cast<ModelerGeometry&>(kind) = std::move(static_cast<ModelerGeometry&>(solid.value()));
  return std::optional<CadEntity>(CadEntity(std::move(kind)));
}

CadResult<std::optional<CadEntity>> read_arc_or_radial(DxfPairStream& stream, std::string_view type_name) {
  CadResult<Dimension> dimension = read_arc_or_radial_dimension(stream, type_name);
  if (!dimension.ok()) return std::move(dimension).error();
  return std::optional<CadEntity>(CadEntity(std::move(dimension).value()));
}

CadResult<std::optional<CadEntity>> read_underlay(DxfPairStream& stream, std::string_view type_name) {
  CadResult<Underlay> underlay = read_underlay_entity(stream, type_name);
  if (!underlay.ok()) return std::move(underlay).error();
  return std::optional<CadEntity>(CadEntity(std::move(underlay).value()));
}

CadResult<std::optional<CadEntity>> read_extended(DxfPairStream& stream, std::string_view type_name) {
  CadResult<std::optional<ExtendedEntity>> entity = read_extended_entity(stream, type_name);
  if (!entity.ok()) return std::move(entity).error();
  if (!entity.value()) return std::optional<CadEntity>();
  return std::optional<CadEntity>(CadEntity(std::move(*entity.value())));
}

const std::unordered_map<std::string_view, ListedEntityReader>& listed_readers() {
  static const std::unordered_map<std::string_view, ListedEntityReader> readers{
      {"POINT", &read_as_entity<Point, read_point_entity>},
      {"LINE", &read_as_entity<Line, read_line_entity>},
      {"3DLINE", &read_as_entity<Line, read_line_entity>},
      {"CIRCLE", &read_as_entity<Circle, read_circle>},
      {"ARC", &read_as_entity<Arc, read_arc_entity>},
      {"ELLIPSE", &read_as_entity<Ellipse, read_ellipse_entity>},
      {"LWPOLYLINE", &read_as_entity<LwPolyline, read_lwpolyline_entity>},
      {"POLYLINE", &read_polyline},
      {"TEXT", &read_as_entity<Text, read_text_entity>},
      {"MTEXT", &read_as_entity<MText, read_mtext>},
      {"SPLINE", &read_as_entity<Spline, read_spline>},
      {"DIMENSION", &read_as_entity<Dimension, read_dimension_entity>},
      {"ARC_DIMENSION", &read_arc_or_radial},
      {"LARGE_RADIAL_DIMENSION", &read_arc_or_radial},
      {"HELIX", &read_as_entity<Helix, read_helix>},
      {"HATCH", &read_hatch<false>},
      {"MPOLYGON", &read_hatch<true>},
      {"SOLID", &read_as_entity<Solid, read_solid_entity>},
      {"TRACE", &read_trace},
      {"INSERT", &read_as_entity<Insert, read_insert_entity>},
      {"ACIDBLOCKREFERENCE", &read_as_entity<Insert, read_insert_entity>},
      {"ACDBVIEWREPBLOCKREFERENCE", &read_as_entity<Insert, read_insert_entity>},
      {"RAY", &read_as_entity<Ray, read_ray_entity>},
      {"XLINE", &read_as_entity<XLine, read_xline_entity>},
      {"VIEWPORT", &read_as_entity<Viewport, read_viewport_entity>},
      {"ATTDEF", &read_as_entity<AttDef, read_attdef>},
      {"ATTRIB", &read_as_entity<Attrib, read_attrib>},
      {"TOLERANCE", &read_as_entity<Tolerance, read_tolerance_entity>},
      {"3DFACE", &read_as_entity<Face3D, read_3dface>},
      {"LEADER", &read_as_entity<Leader, read_leader_entity>},
      {"MLINE", &read_as_entity<MLine, read_mline>},
      {"3DSOLID", &read_as_entity<Solid3D, read_solid3d_entity>},
      {"REGION", &read_modeler_kind<Region>},
      {"BODY", &read_modeler_kind<Body>},
      {"MESH", &read_as_entity<Mesh, read_mesh_entity>},
      {"DRAWINGVIEW", &read_as_entity<DrawingView, read_drawingview_entity>},
      {"SECTIONLINE", &read_as_entity<SectionLine, read_sectionline_entity>},
      {"IMAGE", &read_as_entity<RasterImage, read_image_entity>},
      {"WIPEOUT", &read_as_entity<Wipeout, read_wipeout_entity>},
      {"PDFUNDERLAY", &read_underlay},
      {"DWFUNDERLAY", &read_underlay},
      {"DGNUNDERLAY", &read_underlay},
      {"SHAPE", &read_as_entity<Shape, read_shape_entity>},
      {"OLE2FRAME", &read_as_entity<Ole2Frame, read_ole2frame_entity>},
      {"TABLE", &read_as_entity<TableEntity, read_table_entity>},
      {"ACAD_TABLE", &read_as_entity<TableEntity, read_table_entity>},
      {"MLEADER", &read_as_entity<MultiLeader, read_multileader_entity>},
      {"MULTILEADER", &read_as_entity<MultiLeader, read_multileader_entity>},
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

ListedEntityReader listed_entity_reader(std::string_view type_name) {
  // The listed names are 3 to 37 characters long.
  if (type_name.size() < 3 || type_name.size() > 37) return nullptr;
  const auto& readers = listed_readers();
  const auto it = readers.find(type_name);
  return it == readers.end() ? nullptr : it->second;
}

}  // namespace kestrand
