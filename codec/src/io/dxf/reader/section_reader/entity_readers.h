// The per-entity readers of the DXF ENTITIES and BLOCKS sections. Each is
// called after the 0 pair naming its entity, reads the entity's pairs up to
// the next 0 pair, pushes that pair back and returns the record, or the first
// error of the stream or of the common-pair reader. The end of the stream ends
// an entity normally.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/cad_error.h"
#include "document/dwg_version.h"
#include "entities/cad_entity.h"
#include "io/dxf/pair_stream.h"

namespace kestrand {

// Points, shapes, solids and construction lines.
CadResult<Point> read_point_entity(DxfPairStream& stream);
CadResult<Shape> read_shape_entity(DxfPairStream& stream);
// SOLID and TRACE alike; the dispatcher sets is_trace for TRACE.
CadResult<Solid> read_solid_entity(DxfPairStream& stream);
CadResult<XLine> read_xline_entity(DxfPairStream& stream);

// Lines and arcs.
CadResult<Arc> read_arc_entity(DxfPairStream& stream);
CadResult<Ray> read_ray_entity(DxfPairStream& stream);
// LINE and 3DLINE.
CadResult<Line> read_line_entity(DxfPairStream& stream);

CadResult<Face3D> read_3dface(DxfPairStream& stream);

// Texts.
CadResult<Text> read_text_entity(DxfPairStream& stream);
// The MTEXT an attribute carries after its 101 pair: reads codes 1..999 only
// and leaves the first other pair (0, extended data) to the caller.
CadResult<MText> read_embedded_mtext(DxfPairStream& stream);
CadResult<MText> read_mtext(DxfPairStream& stream);
CadResult<AttDef> read_attdef(DxfPairStream& stream);
CadResult<Attrib> read_attrib(DxfPairStream& stream);

// Block references, with the ATTRIB records and the SEQEND after them.
CadResult<Insert> read_insert_entity(DxfPairStream& stream);

// Curves.
CadResult<Circle> read_circle(DxfPairStream& stream);
CadResult<Spline> read_spline(DxfPairStream& stream);
CadResult<Helix> read_helix(DxfPairStream& stream);
CadResult<Ellipse> read_ellipse_entity(DxfPairStream& stream);
CadResult<LwPolyline> read_lwpolyline_entity(DxfPairStream& stream);
// POLYLINE with its VERTEX records and SEQEND; the flags choose the kind.
CadResult<CadEntity> read_polyline_entity(DxfPairStream& stream);

// Annotation.
CadResult<Dimension> read_dimension_entity(DxfPairStream& stream);
// ARC_DIMENSION (the name in any case) or else LARGE_RADIAL_DIMENSION.
CadResult<Dimension> read_arc_or_radial_dimension(DxfPairStream& stream, std::string_view type_name);
CadResult<Leader> read_leader_entity(DxfPairStream& stream);
CadResult<MLine> read_mline(DxfPairStream& stream);
CadResult<Tolerance> read_tolerance_entity(DxfPairStream& stream);

// HATCH (is_mpolygon off) and MPOLYGON (on), with their boundary paths.
CadResult<Hatch> read_hatch_entity(DxfPairStream& stream, bool is_mpolygon);

// LIGHT, with its photometric data and proxy graphics.
CadResult<Light> read_light_entity(DxfPairStream& stream);

// The ACIS data of a 3DSOLID, REGION or BODY: common data, the group-2 text,
// the SAT text (groups 1 and 3, decoded and cut at its end marker) and the
// history handle (350, none when 0).
struct ModelerGeometryData {
  CadEntityCommon common;
  std::string group_2_text;
  std::string sat_text;
  std::optional<std::uint64_t> history_handle;
};
CadResult<ModelerGeometryData> read_modeler_geometry(DxfPairStream& stream);
// REGION and BODY; the dispatchers store the record as the kind they read.
CadResult<Solid3D> read_region_or_body_entity(DxfPairStream& stream);
// 3DSOLID: as REGION, with the group-2 text kept as the modeler identifier.
CadResult<Solid3D> read_solid3d_entity(DxfPairStream& stream);

// The surface kind of an entity type name, compared after Unicode upper-casing; any
// name but the six kinds' is a plain SURFACE.
enum class SurfaceKind : std::uint8_t { Generic = 0, Plane, Extruded, Lofted, Revolved, Swept, Nurb };
SurfaceKind surface_kind_from_type_name(std::string_view type_name);
// SURFACE, PLANESURFACE, EXTRUDEDSURFACE, LOFTEDSURFACE, REVOLVEDSURFACE,
// SWEPTSURFACE and NURBSURFACE. `dwg_version` is the release whose bit layout
// the embedded entities (profiles, paths, cross sections) are decoded with.
CadResult<Surface> read_surface_entity(DxfPairStream& stream, std::string_view type_name, DwgVersion dwg_version);

// OLE2FRAME: its corners, modes and the OLE object joined from its 310 chunks.
CadResult<Ole2Frame> read_ole2frame_entity(DxfPairStream& stream);

// Subdivision meshes.
CadResult<Mesh> read_mesh_entity(DxfPairStream& stream);

// View borders and section lines of model documentation drawings.
CadResult<DrawingView> read_drawingview_entity(DxfPairStream& stream);
CadResult<SectionLine> read_sectionline_entity(DxfPairStream& stream);

// Raster images, wipeouts and PDF, DWF and DGN underlays (the type name
// chooses the underlay kind).
CadResult<RasterImage> read_image_entity(DxfPairStream& stream);
CadResult<Wipeout> read_wipeout_entity(DxfPairStream& stream);
CadResult<Underlay> read_underlay_entity(DxfPairStream& stream, std::string_view type_name);

// TABLE and ACAD_TABLE, with their cells placed in rows.
CadResult<TableEntity> read_table_entity(DxfPairStream& stream);

// MLEADER and MULTILEADER, with their context data and block attributes.
CadResult<MultiLeader> read_multileader_entity(DxfPairStream& stream);

// Paper-space viewports.
CadResult<Viewport> read_viewport_entity(DxfPairStream& stream);

// The ENDBLK record closing a block: the common data with its handle (group 5)
// and layer (group 8) only.
CadResult<CadEntityCommon> read_block_end(DxfPairStream& stream);
// An entity of a type no reader knows: its common data and every other pair
// as (code, text) in reading order.
CadResult<UnknownEntity> read_unknown_entity(DxfPairStream& stream, std::string_view type_name);

}  // namespace kestrand
