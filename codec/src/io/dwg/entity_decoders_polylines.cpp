// Old-style polyline chains: POLYLINE records (2D, 3D, polyface and polygon
// mesh), their VERTEX and face records and SEQEND. Every piece is staged under
// its owner's handle; the document builder joins them once all chunks are in.
#include "io/dwg/entity_decoders_p.h"

namespace kestrand::entity_decoding {

namespace {

// Keeps 5, 6 and 8 and turns everything else into 0. The test runs on the full 16 bits before the
// cast: 261 gives 0, whereas narrowing it first would have given 5.
std::uint8_t curve_type_of(std::uint16_t value) {
  return (value == 5 || value == 6 || value == 8) ? static_cast<std::uint8_t>(value) : 0;
}

// The last step of each POLYLINE case: it goes on reading from the record, so the kind's own
// fields must have been read before.
void stage_polyline(const DecodeWorkItem& item, MergedReader& record, std::int32_t owned_count, CadEntity entity,
                    DecodedChunk& chunk) {
  // Zero handles are kept, so positions in the list match the record. A negative count gives an
  // empty list, and a stream failure a shorter one.
  std::vector<std::uint64_t> handles = read_handle_list(record, owned_count, kMaxPolylineVertexHandles, true);
  // The key is the polyline's own handle, the value its vertices carry as owner_handle. An empty
  // list is staged as well.
  chunk.polylines.polyline_vertex_handles.emplace_back(item.handle, std::move(handles));
  push_pending_polyline(chunk.polylines, item.handle, std::move(entity));
}

}  // namespace

bool decode_polyline_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                            CadEntityCommon& common, DecodedChunk& chunk) {
  const DwgVersionClass vc = context.reader->version_class();
  PolylineStaging& staging = chunk.polylines;
  switch (item.dispatch_code) {
    case 6:
      // Only the SEQEND's own handle is kept, under its owner; the rest of its common data is
      // dropped.
      staging.seqend_by_owner.emplace_back(common.owner_handle, item.handle);
      return true;
    case 10: {
      Vertex2DRecord data;
      DwgObjectReader::read_vertex_2d(data, record, vc);
      // Unlike the 3D vertices, a 2D vertex is staged without its common data.
      push_staged_vertex(staging.vertices_by_owner, common.owner_handle, staged::Vertex2D{item.handle, data.vertex});
      return true;
    }
    case 11:
    case 12:
    case 13: {
      Vertex3DRecord data;
      DwgObjectReader::read_vertex_3d(data, record);
      // Copied first, because the order in which call arguments are evaluated is unspecified and
      // common is moved from inside the same call.
      const std::uint64_t owner = common.owner_handle;
      push_staged_vertex(staging.vertices_by_owner, owner,
                         staged::Vertex{std::move(common), item.handle, data.point, data.flags});
      return true;
    }
    case 14: {
      PfaceFaceRecord data;
      DwgObjectReader::read_pface_face(data, record);
      const std::uint64_t owner = common.owner_handle;
      // Face records go into the same staging container as the vertices, under the same owner key.
      push_staged_vertex(staging.vertices_by_owner, owner,
                         FaceRecord{std::move(common), item.handle, data.vertex_indices});
      return true;
    }
    case 15: {
      Polyline2DRecord data;
      DwgObjectReader::read_polyline_2d(data, record, vc);
      Polyline2D polyline;
      polyline.common = std::move(common);
      polyline.flags = static_cast<std::int16_t>(data.flags);
      polyline.curve_type = curve_type_of(data.curve_type);
      polyline.start_width = data.start_width;
      polyline.end_width = data.end_width;
      polyline.thickness = data.thickness;
      polyline.elevation = data.elevation;
      polyline.normal = data.extrusion;
      stage_polyline(item, record, data.owned_count, CadEntity(std::move(polyline)), chunk);
      return true;
    }
    case 16: {
      const Polyline3DRecord data = DwgObjectReader::read_polyline_3d(record, vc);
      Polyline3D polyline = Polyline3D::new_default();
      polyline.common = std::move(common);
      // Only the lowest bit counts: 5 means closed, 4 means open.
      polyline.closed = (data.closed_flags & 1) != 0;
      polyline.spline_fit = data.spline_type != 0;
      // Types 1 and 2 map to curve types 5 and 6. Another nonzero type, such as 3, still sets
      // spline_fit but leaves the curve type 0.
      polyline.curve_type = data.spline_type == 1 ? 5 : data.spline_type == 2 ? 6 : 0;
      stage_polyline(item, record, data.owned_count, CadEntity(std::move(polyline)), chunk);
      return true;
    }
    case 29: {
      const PolylinePfaceRecord data = DwgObjectReader::read_polyline_pface(record, vc);
      PolyfaceMesh mesh = PolyfaceMesh::new_default();
      mesh.common = std::move(common);
      // The owned count is the only value used from this record; the mesh otherwise keeps its
      // defaults and the common data.
      stage_polyline(item, record, data.owned_count, CadEntity(std::move(mesh)), chunk);
      return true;
    }
    case 30: {
      PolylineMeshRecord data;
      DwgObjectReader::read_polyline_mesh(data, record, vc);
      PolygonMesh mesh;
      mesh.common = std::move(common);
      // The mask clears 0x08, 0x40 and everything above the low byte: 0x59 becomes 0x11.
      mesh.flags = static_cast<std::int16_t>(data.flags & 0xB7);
      mesh.curve_type = curve_type_of(data.curve_type);
      mesh.m_vertex_count = static_cast<std::int16_t>(data.m_vertex_count);
      mesh.n_vertex_count = static_cast<std::int16_t>(data.n_vertex_count);
      mesh.m_density = static_cast<std::int16_t>(data.m_density);
      mesh.n_density = static_cast<std::int16_t>(data.n_density);
      stage_polyline(item, record, data.owned_count, CadEntity(std::move(mesh)), chunk);
      return true;
    }
    default:
      // Nothing has been read or moved at this point, so another group can still decode the
      // record.
      return false;
  }
}

}  // namespace kestrand::entity_decoding
