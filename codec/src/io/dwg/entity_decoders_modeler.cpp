// Modeler and 3-D records: REGION, 3DSOLID, BODY, the seven surface kinds,
// MESH and LIGHT.
#include <fmt/format.h>

#include <numbers>

#include "io/dwg/dwg_stream_readers/object_reader/entities/surface_records.h"
#include "io/dwg/entity_decoders_p.h"
#include "support/acis_model.h"
#include "kestrand/core/angle_units.h"

namespace kestrand::entity_decoding {

namespace {

// Moves the ACIS payload out of the modeler record, so the buffers in data are spent after one
// call; copy_modeler calls it once per record and reads only the other fields afterwards.
AcisData acis_of(ModelerData& data) {
  AcisData acis;
  // Version 0 with a trailing model hands that model over whole, with its own binary flag and
  // version. The text and byte buffers are then left unused.
  if (data.version == 0 && data.trailing_acis) return std::move(*data.trailing_acis);
  acis.is_binary = data.binary;
  // The version follows from the binary flag, not from data.version: 2 for binary data, 1 for
  // text.
  acis.version = data.binary ? 2 : 1;
  acis.sat_text = std::move(data.sat_text);
  acis.sab_data = std::move(data.sab_bytes);
  return acis;
}

// The modeler fields the solid kinds share; `fill_point` derives a zero
// reference point from the ACIS data.
template <class Target>
void copy_modeler(ModelerData& data, Target& out, bool fill_point) {
  // The ACIS data has to be in place first, because the derivation at the end loads the model from
  // out.acis, and data no longer holds it.
  out.acis = acis_of(data);
  out.wires = std::move(data.wires);
  out.silhouettes = std::move(data.silhouettes);
  out.point = data.point;
  if (!fill_point) return;
  const Vector3& p = out.point;
  // The comparison is exact: (0, 0, 1e-9) counts as a stored point and is kept, while a point that
  // really lies at the origin goes through the derivation too.
  if (p.x == 0.0 && p.y == 0.0 && p.z == 0.0) {
    // The unchecked load runs only when the checked one yields nothing. If both come back empty,
    // the point stays zero.
    std::optional<Vector3> derived = load_acis_model_checked(out.acis);
    if (!derived) derived = load_acis_model(out.acis);
    if (derived) out.point = *derived;
  }
}

// Unwraps two levels: the profile must hold an EmbeddedEntity, and that must hold a CadEntity. An
// absent profile or one holding anything else gives no value, so the caller's field stays empty.
std::optional<SharedEmbeddedEntity> profile_entity(const std::optional<SurfaceProfile>& profile) {
  if (!profile) return std::nullopt;
  if (const auto* record = std::get_if<EmbeddedEntity>(&profile->value)) {
    // The profile is const, so the entity is copied into the shared pointer and the record keeps
    // its own.
    if (const auto* entity = std::get_if<CadEntity>(record)) return std::make_shared<const CadEntity>(*entity);
  }
  return std::nullopt;
}

std::vector<SharedEmbeddedEntity> profile_entities(const std::vector<SurfaceProfile>& profiles) {
  std::vector<SharedEmbeddedEntity> out;
  for (const SurfaceProfile& profile : profiles) {
    // Profiles without an entity are skipped, so positions in the result need not match the
    // record. Of three profiles whose second has no entity, the third ends up at index 1.
    if (auto entity = profile_entity(profile)) out.push_back(std::move(*entity));
  }
  return out;
}

// Maps the record's alternative to the document's alternative at the same position. The two
// variants must therefore keep the same order, which is also the order of the kind numbers that
// decode_modeler_entity computes.
SurfaceData surface_data(SurfaceKindRecord& in) {
  SurfaceData out;
  switch (in.index()) {
    // Kinds 0 and 1 take nothing from the kind record, so a default alternative is enough to mark
    // the kind.
    case 0: out.emplace<0>(); break;
    case 1: out.emplace<1>(); break;
    case 2: {
      auto& r = std::get<2>(in);
      // emplace returns a reference into out, so the fields are filled in place. A second emplace
      // on out would leave d dangling.
      auto& d = out.emplace<2>();
      d.profile = profile_entity(r.profile);
      d.sweep_vector = r.sweep_vector;
      d.transform = r.transform;
      d.sweep_options = r.sweep_options;
      break;
    }
    case 3: {
      auto& r = std::get<3>(in);
      auto& d = out.emplace<3>();
      // Some names change on the way: transform becomes loft_matrix here, and in case 4 the draft
      // distances become the tapers.
      d.loft_matrix = r.transform;
      d.cross_sections = profile_entities(r.cross_sections);
      d.guides = profile_entities(r.guides);
      d.path = profile_entity(r.path);
      d.plane_normal_lofting = static_cast<std::int16_t>(r.plane_normal_lofting);
      d.start_draft_angle = r.start_draft_angle;
      d.end_draft_angle = r.end_draft_angle;
      d.start_draft_magnitude = r.start_draft_magnitude;
      d.end_draft_magnitude = r.end_draft_magnitude;
      d.arc_length_parameterization = r.arc_length_parameterization;
      d.no_twist = r.no_twist;
      d.align_direction = r.align_direction;
      d.simple_surfaces = r.simple_surfaces;
      d.closed_surfaces = r.closed_surfaces;
      d.solid = r.solid;
      d.ruled_surface = r.ruled_surface;
      d.virtual_guide = r.virtual_guide;
      break;
    }
    case 4: {
      auto& r = std::get<4>(in);
      auto& d = out.emplace<4>();
      d.profile = profile_entity(r.profile);
      d.axis_point = r.axis_point;
      d.axis_vector = r.axis_vector;
      d.revolve_angle = r.revolve_angle;
      d.start_angle = r.start_angle;
      d.transform = r.transform;
      d.draft_angle = r.draft_angle;
      d.start_taper = r.start_draft_distance;
      d.end_taper = r.end_draft_distance;
      d.twist_angle = r.twist_angle;
      d.solid = r.solid;
      d.close_to_axis = r.close_to_axis;
      break;
    }
    case 5: {
      auto& r = std::get<5>(in);
      auto& d = out.emplace<5>();
      d.sweep_entity = profile_entity(r.sweep_entity);
      d.path_entity = profile_entity(r.path_entity);
      d.sweep_entity_transform = r.sweep_entity_transform;
      d.path_entity_transform = r.path_entity_transform;
      d.sweep_options = r.sweep_options;
      break;
    }
    // Only index 6 should arrive here, and it is copied as one value. A further kind needs a case
    // of its own, since std::get<6> throws for any other alternative.
    default: out.emplace<6>(std::get<6>(in)); break;
  }
  return out;
}

// Takes the vertices out of the record by move and copies the faces and edges. The
// face_budget_exceeded flag stays readable in the record, and the caller tests it afterwards.
Mesh make_mesh(MeshBody& r) {
  Mesh mesh = Mesh::new_default();
  mesh.version = r.version;
  mesh.blend_crease = r.blend_crease;
  mesh.subdivision_level = static_cast<std::int32_t>(r.subdivision_level);
  mesh.vertices = std::move(r.vertices);
  mesh.faces.reserve(r.faces.size());
  for (const auto& face : r.faces) mesh.faces.push_back(MeshFace{{face.begin(), face.end()}});
  mesh.edges.reserve(r.edges.size());
  for (std::size_t i = 0; i < r.edges.size(); ++i) {
    // The edge starts without a crease. The crease list may be shorter than the edge list: with 5
    // edges and 3 creases, edges 3 and 4 keep none, and surplus creases are ignored.
    MeshEdge edge{r.edges[i][0], r.edges[i][1], std::nullopt};
    // A zero crease value means the edge has no crease (a NaN counts as set).
    if (i < r.creases.size() && r.creases[i] != 0.0) edge.crease = r.creases[i];
    mesh.edges.push_back(edge);
  }
  return mesh;
}

// Only the name is moved out of the record; the other values are copied, with the enumerating
// integers cast to the document's signed 32-bit type.
Light make_light(LightBody& r) {
  Light light;
  light.light_name = std::move(r.name);
  light.light_version = static_cast<std::int32_t>(r.class_version);
  light.light_type = static_cast<std::int32_t>(r.light_type);
  light.is_on = r.is_on;
  light.light_color = r.color;
  light.plot_glyph = r.plot_glyph;
  light.intensity = r.intensity;
  light.position = r.position;
  light.target = r.target;
  light.attenuation_type = static_cast<std::int32_t>(r.attenuation_type);
  light.use_attenuation_limits = r.use_attenuation_limits;
  light.attenuation_start = r.attenuation_start;
  light.attenuation_end = r.attenuation_end;
  // The record holds the cone angles in radians; the document keeps them in
  // degrees, as DXF groups 50 and 51 carry them.
  light.hotspot_angle = r.hotspot_angle * kDegreesPerRadian;
  // A stored falloff of about 0.7854 becomes 45. A writer has to divide by the same factor to get
  // the record value back.
  light.falloff_angle = r.falloff_angle * kDegreesPerRadian;
  light.cast_shadows = r.cast_shadows;
  light.shadow_type = static_cast<std::int32_t>(r.shadow_type);
  light.shadow_map_size = r.shadow_map_size;
  light.shadow_softness = r.shadow_map_softness;
  // has_web is set only together with the web data, so the flag and the data agree. Without
  // photometric data both keep their defaults.
  if (r.photometric_data) {
    const LightPhotometric& p = *r.photometric_data;
    LightWebData web;
    web.flag_290 = p.flag_290;
    web.web_file = p.text_300;
    web.int_70 = p.short_70;
    web.real_40 = p.real_40;
    web.real_41 = p.real_41;
    web.int_71 = p.short_71;
    web.real_42 = p.real_42;
    web.int_72 = p.short_72;
    web.web_vector = p.point_43;
    web.int_73 = p.short_73;
    web.real_46 = p.real_46;
    web.real_47 = p.real_47;
    web.real_48 = p.real_48;
    web.int_74 = p.short_74;
    web.int_75 = p.short_75;
    web.int_76 = p.short_76;
    web.real_49 = p.real_49;
    web.real_50 = p.real_50;
    web.real_51 = p.real_51;
    web.real_52 = p.real_52;
    web.real_53 = p.real_53;
    web.real_54 = p.real_54;
    web.int_77 = p.short_77;
    light.web = std::move(web);
    light.has_web = true;
  }
  return light;
}

}  // namespace

// Handles one record and pushes one entity into the chunk. Each handled case moves common into its
// entity, so the caller must not rely on common after true; after false neither common nor the
// record has been touched.
bool decode_modeler_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                           CadEntityCommon& common, DecodedChunk& chunk) {
  const DwgObjectReader& reader = *context.reader;
  const DwgVersionClass vc = reader.version_class();
  const DwgVersion version = reader.version();
  // Taken before the switch, because the cases move common away. The bit is passed to the geometry
  // readers and also decides whether a BODY's history handle is looked for.
  const bool data_store = (common.reserved_flag & 1) != 0;
  switch (item.dispatch_code) {
    case 37:
    case 38:
    case 39: {
      // The three solid kinds share one geometry layout and part only when the result is wrapped:
      // 37 becomes a Region, 38 a Solid3D and 39 a Body.
      ModelerData data = DwgObjectReader::read_modeler_geometry(record, vc, version, data_store);
      ModelerGeometry geometry;
      copy_modeler(data, geometry, true);
      geometry.common = std::move(common);
      // From AC1021 a 3DSOLID (and a BODY whose data is not in the data-storage
      // section) ends with its history handle.
      if (vc >= 4 && (item.dispatch_code == 38 ||
                      (item.dispatch_code == 39 && !data_store && record.handle_bits_remaining() > 7))) {
        // Read after the geometry, as the record is consumed in order. A BODY needs at least 8
        // handle bits left, the least one reference takes; a 3DSOLID reads without that test. A
        // zero handle is stored as no value.
        geometry.history_handle = non_zero(record.read_handle_reference());
      }
      if (item.dispatch_code == 37) {
        push_decoded_entity(chunk, Region{std::move(geometry)});
      } else if (item.dispatch_code == 38) {
        push_decoded_entity(chunk, Solid3D{std::move(geometry)});
      } else {
        push_decoded_entity(chunk, Body{std::move(geometry)});
      }
      return true;
    }
    case -5:
    case -6:
    case -7:
    case -8:
    case -9:
    case -10:
    case -11: {
      // Turns the descending codes into kinds 0 to 6: -5 gives 0, -8 gives 3 and -11 gives 6.
      const auto kind = static_cast<std::uint8_t>(-5 - item.dispatch_code);
      SurfaceRecord r = DwgObjectReader::read_surface(record, vc, version, data_store, kind);
      Surface surface = Surface::default_of_kind(kind);
      surface.common = std::move(common);
      surface.data = surface_data(r.kind_data);
      // With false, a surface keeps the reference point as read, even when it is zero.
      copy_modeler(r.modeler, surface, false);
      surface.u_isolines = r.u_isolines;
      surface.v_isolines = r.v_isolines;
      push_decoded_entity(chunk, std::move(surface));
      return true;
    }
    case -2: {
      MeshBody r;
      DwgObjectReader::read_mesh(r, record, reader.max_mesh_faces(), reader.max_mesh_face_indices());
      Mesh mesh = make_mesh(r);
      mesh.common = std::move(common);
      // A record that fails later takes its event back with its other partial results.
      if (r.face_budget_exceeded) {
        // Counted on the finished mesh, so the message tells what was kept: faces of 4 and 3
        // indices give 2 faces and 7 indices.
        std::uint64_t indices = 0;
        for (const MeshFace& face : mesh.faces) indices += face.indices.size();
        push_mesh_budget_event(
            chunk, item.handle,
            fmt::format("MESH 0x{:X} exceeded the reader face budget ({} faces and {} indices kept; limit {} faces / "
                        "{} indices). Set DwgReadOptions.max_mesh_faces and max_mesh_face_indices to raise or remove "
                        "the limit",
                        item.handle, mesh.faces.size(), indices, reader.max_mesh_faces(),
                        reader.max_mesh_face_indices()));
      }
      // The mesh is moved here, so the budget message, which reads its faces, has to be built
      // before this line.
      push_decoded_entity(chunk, std::move(mesh));
      return true;
    }
    case -17: {
      LightBody r;
      // The reader learns only whether lighting_units is nonzero, not its value.
      DwgObjectReader::read_light(r, record, context.lighting_units != 0);
      Light light = make_light(r);
      light.common = std::move(common);
      push_decoded_entity(chunk, std::move(light));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace kestrand::entity_decoding
