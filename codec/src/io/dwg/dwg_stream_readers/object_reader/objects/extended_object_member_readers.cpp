// Bodies of the further class-based objects kept as extended objects, and
// their class-name table (compared after upper-casing; several names select
// one member).
#include "objects/extended_object_bodies.h"

#include "io/dwg/dwg_stream_readers/object_reader/objects/extended_object_member_readers.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"
#include "support/compound_file.h"

namespace kestrand::object_reading {

namespace {

enum class Member : std::uint8_t {
  LayerFilter, PartialViewingIndex, VbaProject, SectionManager, SectionSettings, RenderSettings,
  MentalRayRenderSettings, RapidRtRenderSettings, RenderEntry, RenderEnvironment, RenderGlobal, TvDeviceProperties,
  PointCloudDef, PointCloudDefEx, PointCloudDefReactor, PointCloudDefReactorEx, PointCloudColorMap,
  NavisworksModelDef, ContextDataManager, PersSubentMgr, GeoMapImage, DetailViewStyle, SectionViewStyle,
  AcmeCommandHistory, AcmeScope, AcmeStateMgr, CsacDocumentOptions, ViewRepSourceMgr, ViewRepStandard,
  ViewRepOrientationDef, ViewRepOrientation, ViewRepSectionDefinition, SyModelSpaceViewSelSet, ViewRep,
  ViewRepModelSpaceSource,
};

struct NamedMember {
  std::string_view name;
  Member member;
};

constexpr NamedMember kMembers[] = {
    {"LAYERFILTER", Member::LayerFilter},
    {"PARTIAL_VIEWING_INDEX", Member::PartialViewingIndex},
    {"VBA_PROJECT", Member::VbaProject},
    {"SECTION_MANAGER", Member::SectionManager},
    {"SECTION_SETTINGS", Member::SectionSettings},
    {"RENDERSETTINGS", Member::RenderSettings},
    {"MENTALRAYRENDERSETTINGS", Member::MentalRayRenderSettings},
    {"RAPIDRTRENDERSETTINGS", Member::RapidRtRenderSettings},
    {"RENDERENTRY", Member::RenderEntry},
    {"RENDERENVIRONMENT", Member::RenderEnvironment},
    {"RENDERGLOBAL", Member::RenderGlobal},
    {"TVDEVICEPROPERTIES", Member::TvDeviceProperties},
    {"POINTCLOUDDEF", Member::PointCloudDef},
    {"ACDBPOINTCLOUDDEF", Member::PointCloudDef},
    {"POINTCLOUDDEFEX", Member::PointCloudDefEx},
    {"ACDBPOINTCLOUDDEFEX", Member::PointCloudDefEx},
    {"ACDBPOINTCLOUDDEF_EX", Member::PointCloudDefEx},
    {"POINTCLOUDDEF_REACTOR", Member::PointCloudDefReactor},
    {"ACDBPOINTCLOUDDEF_REACTOR", Member::PointCloudDefReactor},
    {"POINTCLOUDDEF_REACTOR_EX", Member::PointCloudDefReactorEx},
    {"ACDBPOINTCLOUDDEF_REACTOR_EX", Member::PointCloudDefReactorEx},
    {"POINTCLOUDCOLORMAP", Member::PointCloudColorMap},
    {"ACDBPOINTCLOUDCOLORMAP", Member::PointCloudColorMap},
    {"NAVISWORKSMODELDEF", Member::NavisworksModelDef},
    {"COORDINATION_MODEL_DEFINITION", Member::NavisworksModelDef},
    {"CONTEXTDATAMANAGER", Member::ContextDataManager},
    {"PERSUBENTMGR", Member::PersSubentMgr},
    {"ACDBPERSSUBENTMANAGER", Member::PersSubentMgr},
    {"GEOMAPIMAGE", Member::GeoMapImage},
    {"DETAILVIEWSTYLE", Member::DetailViewStyle},
    {"ACDBDETAILVIEWSTYLE", Member::DetailViewStyle},
    {"SECTIONVIEWSTYLE", Member::SectionViewStyle},
    {"ACDBSECTIONVIEWSTYLE", Member::SectionViewStyle},
    {"ACMECOMMANDHISTORY", Member::AcmeCommandHistory},
    {"ACMESCOPE", Member::AcmeScope},
    {"ACMESTATEMGR", Member::AcmeStateMgr},
    {"CSACDOCUMENTOPTIONS", Member::CsacDocumentOptions},
    {"ACDBVIEWREPSOURCEMGR", Member::ViewRepSourceMgr},
    {"ACDBVIEWREPSTANDARD", Member::ViewRepStandard},
    {"ACDBVIEWREPORIENTATIONDEF", Member::ViewRepOrientationDef},
    {"ACDBVIEWREPORIENTATION", Member::ViewRepOrientation},
    {"ACDBVIEWREPSECTIONDEFINITION", Member::ViewRepSectionDefinition},
    {"ACDBSYMODELSPACEVIEWSELSET", Member::SyModelSpaceViewSelSet},
    {"ACDBVIEWREP", Member::ViewRep},
    {"ACDBVIEWREPMODELSPACESOURCE", Member::ViewRepModelSpaceSource},
};

std::array<double, 16> read_16(MergedReader& r) {
  std::array<double, 16> values{};
  for (double& v : values) v = r.read_bit_double();
  return values;
}

std::vector<std::uint64_t> read_handles(MergedReader& r, std::int32_t count) {
  const std::int32_t n = r.checked_array_count(count);
  std::vector<std::uint64_t> handles;
  handles.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) handles.push_back(r.read_handle_reference());
  return handles;
}

std::vector<std::int32_t> read_longs(MergedReader& r) {
  const std::int32_t n = r.read_checked_count();
  std::vector<std::int32_t> values;
  values.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) values.push_back(r.read_bit_long());
  return values;
}

// ----- render family -------------------------------------------------------------

MentalRayRenderSettings read_mental_ray(MergedReader& r, DwgVersion version) {
  MentalRayRenderSettings s;
  s.common = read_render_settings_common(r, version, false, false);
  s.engine_class_version = r.read_bit_long();
  s.sampling_min = r.read_bit_long();
  s.sampling_max = r.read_bit_long();
  s.filter_type = r.read_bit_short();
  s.filter_width = r.read_bit_double();
  s.filter_height = r.read_bit_double();
  for (double& v : s.contrast_color) v = r.read_bit_double();
  s.shadow_mode = r.read_bit_short();
  s.shadow_maps = read_flag(r);
  s.ray_tracing = read_flag(r);
  for (std::int32_t& v : s.ray_trace_depths) v = r.read_bit_long();
  s.global_illumination = read_flag(r);
  s.gi_sample_count = r.read_bit_long();
  s.gi_sample_radius_enabled = read_flag(r);
  s.gi_sample_radius = r.read_bit_double();
  s.photons_per_light = r.read_bit_long();
  for (std::int32_t& v : s.photon_trace_depths) v = r.read_bit_long();
  s.final_gathering = read_flag(r);
  s.fg_ray_count = r.read_bit_long();
  s.fg_min_radius_enabled = read_flag(r);
  s.fg_max_radius_enabled = read_flag(r);
  s.fg_radius_in_pixels = read_flag(r);
  s.fg_min_radius = r.read_bit_double();
  s.fg_max_radius = r.read_bit_double();
  s.light_luminance_scale = r.read_bit_double();
  s.diagnostic_mode = r.read_bit_short();
  s.diagnostic_grid_mode = r.read_bit_short();
  s.diagnostic_grid_size = r.read_bit_double();
  s.diagnostic_photon_mode = r.read_bit_short();
  s.diagnostic_bsp_mode = r.read_bit_short();
  s.export_enabled = read_flag(r);
  s.export_file_name = r.read_text();
  s.tile_size = r.read_bit_long();
  s.tile_order = r.read_bit_short();
  s.memory_limit = r.read_bit_long();
  s.energy_multiplier_enabled = read_flag(r);
  s.energy_multiplier = r.read_bit_double();
  return s;
}

RapidRtRenderSettings read_rapid_rt(MergedReader& r, DwgVersion version) {
  RapidRtRenderSettings s;
  s.common = read_render_settings_common(r, version, true, false);
  s.engine_class_version = r.read_bit_long();
  s.render_target = r.read_bit_long();
  s.render_level = r.read_bit_long();
  s.render_time = r.read_bit_long();
  s.lighting_model = r.read_bit_long();
  s.filter_type = r.read_bit_long();
  s.filter_width = r.read_bit_double();
  s.filter_height = r.read_bit_double();
  s.common.predefined = read_flag(r);
  return s;
}

RenderEntry read_render_entry(MergedReader& r) {
  RenderEntry e;
  e.class_version = r.read_bit_long();
  e.image_file_name = r.read_text();
  e.preset_name = r.read_text();
  e.view_name = r.read_text();
  e.width = r.read_bit_long();
  e.height = r.read_bit_long();
  for (std::int16_t& v : e.start) v = r.read_bit_short();
  for (std::int16_t& v : e.end) v = r.read_bit_short();
  e.render_time = r.read_bit_double();
  for (std::int32_t& v : e.counts) v = r.read_bit_long();
  return e;
}

RenderEnvironment read_render_environment(MergedReader& r) {
  RenderEnvironment e;
  e.class_version = r.read_bit_long();
  e.fog_enabled = read_flag(r);
  e.fog_background_enabled = read_flag(r);
  for (std::uint8_t& c : e.fog_color) c = r.read_raw_char();
  for (double& v : e.fog) v = r.read_bit_double();
  e.environment_image_enabled = read_flag(r);
  e.environment_image_file = r.read_text();
  return e;
}

RenderGlobal read_render_global(MergedReader& r) {
  RenderGlobal g;
  g.class_version = r.read_bit_long();
  g.procedure = r.read_bit_long();
  g.destination = r.read_bit_long();
  g.save_enabled = read_flag(r);
  g.save_file_name = r.read_text();
  g.width = r.read_bit_long();
  g.height = r.read_bit_long();
  g.predefined_presets_first = read_flag(r);
  g.high_level_info = read_flag(r);
  return g;
}

// ----- sections and view styles ---------------------------------------------------------

SectionManager read_section_manager(MergedReader& r) {
  SectionManager m;
  m.requires_full_update = read_flag(r);
  m.sections = read_handles(r, r.read_bit_short());
  return m;
}

SectionGeometrySettings read_geometry_settings(MergedReader& r, DwgVersionClass version_class) {
  SectionGeometrySettings g;
  g.geometry_type = r.read_bit_long();
  g.word91 = r.read_bit_long();
  g.word92 = r.read_bit_long();
  g.color = r.read_color_without_names();
  g.layer = r.read_text();
  g.linetype = r.read_text();
  g.linetype_scale = r.read_bit_double();
  g.plot_style = r.read_text();
  if (version_class >= 2) g.line_weight = r.read_bit_long();
  g.face_transparency = r.read_bit_short();
  g.edge_transparency = r.read_bit_short();
  g.hatch_pattern_type = r.read_bit_short();
  g.hatch_pattern = r.read_text();
  g.hatch_angle = r.read_bit_double();
  g.hatch_spacing = r.read_bit_double();
  g.hatch_scale = r.read_bit_double();
  return g;
}

SectionTypeSettings read_type_settings(MergedReader& r, DwgVersionClass version_class) {
  SectionTypeSettings t;
  t.section_type = r.read_bit_long();
  t.generation_flags = r.read_bit_long();
  t.sources = read_handles(r, r.read_bit_long());
  t.destination_block = r.read_handle_reference();
  t.destination_file = r.read_text();
  const std::int32_t count = r.read_checked_count();
  t.geometry.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) t.geometry.push_back(read_geometry_settings(r, version_class));
  return t;
}

SectionSettings read_section_settings(MergedReader& r, DwgVersionClass version_class) {
  SectionSettings s;
  s.current_type = r.read_bit_long();
  // Entries past the limit are read and left out, so later fields stay in place.
  const CappedCount types = cap_count(r.read_checked_count(), SectionSettings::kMaxTypes);
  s.types.reserve(types.keep);
  for (std::uint32_t i = 0; i < types.keep; ++i) s.types.push_back(read_type_settings(r, version_class));
  for (std::uint32_t i = 0; i < types.drop && !r.any_failed(); ++i) read_type_settings(r, version_class);
  s.dropped_types = types.drop;
  return s;
}

ViewStyleHeader read_view_style_header(MergedReader& r, DwgVersion version) {
  ViewStyleHeader h;
  h.class_version = r.read_bit_short();
  h.description = r.read_text();
  h.modified = read_flag(r);
  if (version == DwgVersion::AC1032) {
    h.display_name = r.read_text();
    h.flags = r.read_bit_long();
  }
  return h;
}

DetailViewStyle read_detail_view_style(MergedReader& r, DwgVersion version) {
  DetailViewStyle s;
  s.header = read_view_style_header(r, version);
  s.class_version = r.read_bit_short();
  s.flags = r.read_bit_long();
  s.identifier_style = r.read_handle_reference();
  s.identifier_color = r.read_color_without_names();
  s.identifier_height = r.read_bit_double();
  s.identifier_exclude = r.read_text();
  s.identifier_offset = r.read_bit_double();
  s.identifier_placement = r.read_raw_char();
  s.arrow_symbol = r.read_handle_reference();
  s.arrow_color = r.read_color_without_names();
  s.arrow_size = r.read_bit_double();
  s.boundary_linetype = r.read_handle_reference();
  s.boundary_line_weight = r.read_bit_long();
  s.boundary_color = r.read_color_without_names();
  s.label_style = r.read_handle_reference();
  s.label_color = r.read_color_without_names();
  s.label_height = r.read_bit_double();
  s.label_attachment = r.read_bit_long();
  s.label_offset = r.read_bit_double();
  s.label_alignment = r.read_bit_long();
  s.label_pattern = r.read_text();
  s.connection_linetype = r.read_handle_reference();
  s.connection_line_weight = r.read_bit_long();
  s.connection_color = r.read_color_without_names();
  s.border_linetype = r.read_handle_reference();
  s.border_line_weight = r.read_bit_long();
  s.border_color = r.read_color_without_names();
  s.model_edge = r.read_raw_char();
  return s;
}

SectionViewStyle read_section_view_style(MergedReader& r, DwgVersion version) {
  SectionViewStyle s;
  s.header = read_view_style_header(r, version);
  s.class_version = r.read_bit_short();
  s.flags = r.read_bit_long();
  s.identifier_style = r.read_handle_reference();
  s.identifier_color = r.read_color_without_names();
  s.identifier_height = r.read_bit_double();
  s.arrow_start = r.read_handle_reference();
  s.arrow_end = r.read_handle_reference();
  s.arrow_color = r.read_color_without_names();
  s.arrow_size = r.read_bit_double();
  s.identifier_exclude = r.read_text();
  s.arrow_extension = r.read_bit_double();
  s.plane_linetype = r.read_handle_reference();
  s.plane_line_weight = r.read_bit_long();
  s.plane_color = r.read_color_without_names();
  s.bend_linetype = r.read_handle_reference();
  s.bend_line_weight = r.read_bit_long();
  s.bend_color = r.read_color_without_names();
  s.bend_length = r.read_bit_double();
  s.end_overshoot = r.read_bit_double();
  s.label_style = r.read_handle_reference();
  s.label_color = r.read_color_without_names();
  s.label_height = r.read_bit_double();
  s.label_attachment = r.read_bit_long();
  s.label_offset = r.read_bit_double();
  s.label_alignment = r.read_bit_long();
  s.label_pattern = r.read_text();
  s.hatch_color = r.read_color_without_names();
  s.hatch_background = r.read_color_without_names();
  s.hatch_pattern = r.read_text();
  s.hatch_scale = r.read_bit_double();
  s.hatch_transparency = r.read_bit_long();
  s.first_flag = read_flag(r);
  s.second_flag = read_flag(r);
  s.identifier_position = r.read_bit_long();
  s.identifier_offset = r.read_bit_double();
  s.arrow_position = r.read_bit_long();
  s.end_length = r.read_bit_double();
  const std::int32_t count = r.read_checked_count();
  s.hatch_angles.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) s.hatch_angles.push_back(r.read_bit_double());
  return s;
}

// ----- point clouds, models, map images ----------------------------------------------

PointCloudColorMap read_color_map(MergedReader& r) {
  PointCloudColorMap m;
  m.class_version = r.read_bit_short();
  for (std::string& scheme : m.schemes) scheme = r.read_text();
  m.first_ramps = read_point_cloud_color_ramps(r);
  m.second_ramps = read_point_cloud_color_ramps(r);
  return m;
}

NavisworksModelDef read_navisworks_def(MergedReader& r) {
  NavisworksModelDef d;
  d.class_version = r.read_bit_short();
  d.path = r.read_text();
  d.first_flag = read_flag(r);
  d.extents_min = read_vector(r);
  d.extents_max = read_vector(r);
  d.second_flag = read_flag(r);
  return d;
}

GeoMapImage read_geo_map_image(MergedReader& r) {
  GeoMapImage g;
  g.class_version = r.read_bit_long();
  const double x = r.read_raw_double();
  const double y = r.read_raw_double();
  g.position = {x, y, r.read_raw_double()};
  g.size = r.read_2rd();
  g.display_options = r.read_bit_short();
  g.display = read_flag(r);
  g.brightness = r.read_raw_char();
  g.contrast = r.read_raw_char();
  g.fade = r.read_raw_char();
  return g;
}

// ----- filters, indexes, projects, managers ---------------------------------------------

LayerFilter read_layer_filter(MergedReader& r) {
  LayerFilter f;
  const std::int32_t count = r.read_checked_count();
  f.names.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) f.names.push_back(r.read_text());
  return f;
}

PartialViewingIndex read_partial_viewing_index(MergedReader& r) {
  PartialViewingIndex index;
  const std::int32_t count = r.read_checked_count();
  if (count != 0) index.has_entries = read_flag(r);
  index.entries.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    PartialViewingEntry entry;
    entry.extents_min = read_vector(r);
    entry.extents_max = read_vector(r);
    entry.object = r.read_handle_reference();
    index.entries.push_back(entry);
  }
  return index;
}

PersSubentMgr read_pers_subent_mgr(MergedReader& r) {
  PersSubentMgr m;
  for (std::int32_t& word : m.words) word = r.read_bit_long();
  m.first = read_longs(r);
  m.second = read_longs(r);
  return m;
}

ContextDataManager read_context_data_manager(MergedReader& r) {
  ContextDataManager m;
  m.manager = r.read_handle_reference();
  const std::int32_t count = r.read_checked_count();
  m.sub_managers.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
    ContextSubManager sub;
    sub.handle = r.read_handle_reference();
    const std::int32_t entries = r.read_checked_count();
    sub.entries.reserve(static_cast<std::size_t>(entries));
    for (std::int32_t k = 0; k < entries; ++k) {
      ContextDataEntry entry;
      entry.handle = r.read_handle_reference();
      entry.name = r.read_text();
      sub.entries.push_back(std::move(entry));
    }
    m.sub_managers.push_back(std::move(sub));
  }
  return m;
}

TvDeviceProperties read_tv_device_properties(MergedReader& r) {
  TvDeviceProperties p;
  p.class_version = r.read_bit_long();
  p.value70 = r.read_bit_short();
  p.value91 = r.read_bit_long();
  for (std::uint64_t& v : p.values160) v = r.read_bit_long_long();
  p.value92 = r.read_bit_long();
  for (double& v : p.reals) v = r.read_bit_double();
  return p;
}

// ----- view representations ---------------------------------------------------------------

ViewRepGeometry read_view_rep_geometry(MergedReader& r, std::int32_t kind) {
  switch (kind) {
    case 19:
    case 23: {
      ViewRepSegment segment;
      for (Vector3& p : segment.points) p = read_vector(r);
      return segment;
    }
    case 11: {
      ViewRepArc arc;
      for (Vector3& p : arc.points) p = read_vector(r);
      for (double& v : arc.reals) v = r.read_bit_double();
      return arc;
    }
    case 42: {
      ViewRepSpline spline;
      spline.flags = {read_flag(r), read_flag(r)};
      spline.word = r.read_bit_short();
      spline.real = r.read_bit_double();
      for (int list = 0; list < 3; ++list) {
        const std::int32_t count = r.read_checked_count();
        spline.list_words[static_cast<std::size_t>(list)] = {r.read_bit_long(), r.read_bit_long()};
        if (list < 2) {
          std::vector<double>& values = list == 0 ? spline.first : spline.second;
          values.reserve(static_cast<std::size_t>(count));
          for (std::int32_t i = 0; i < count; ++i) values.push_back(r.read_bit_double());
        } else {
          spline.points.reserve(static_cast<std::size_t>(count));
          for (std::int32_t i = 0; i < count; ++i) spline.points.push_back(read_vector(r));
        }
      }
      return spline;
    }
    default: return std::monostate{};
  }
}

ViewRepItem read_view_rep_item(MergedReader& r) {
  ViewRepItem item;
  item.words = {r.read_bit_long(), r.read_bit_long()};
  const std::int32_t pairs = r.read_checked_count();
  item.pairs.reserve(static_cast<std::size_t>(pairs));
  for (std::int32_t i = 0; i < pairs; ++i) {
    ViewRepHandleFlag pair;
    pair.handle = r.read_handle_reference();
    pair.flag = read_flag(r);
    item.pairs.push_back(pair);
  }
  item.word = r.read_bit_long();
  item.flag = read_flag(r);
  item.geometry_kind = r.read_bit_long();
  item.geometry = read_view_rep_geometry(r, item.geometry_kind);
  item.final_flag = read_flag(r);
  return item;
}

ViewRepModelSpaceSource read_model_space_source_object(MergedReader& r) {
  ViewRepModelSpaceSource s;
  s.flag = read_flag(r);
  for (std::int32_t& word : s.words) word = r.read_bit_long();
  s.transform = read_16(r);
  s.words2 = {r.read_bit_long(), r.read_bit_long()};
  s.own_handle = r.read_handle_from_main();
  s.source = read_view_rep_model_space_source(r);
  for (std::uint64_t& handle : s.handles) handle = r.read_handle_reference();
  s.words3 = {r.read_bit_long(), r.read_bit_long()};
  s.handle350 = r.read_handle_reference();
  return s;
}

ExtendedObjectBody read_member(Member member, MergedReader& r, DwgVersionClass c, DwgVersion v) {
  switch (member) {
    case Member::LayerFilter: return read_layer_filter(r);
    case Member::PartialViewingIndex: return read_partial_viewing_index(r);
    case Member::VbaProject: {
      const std::int32_t count = r.read_checked_count();
      const std::vector<std::uint8_t> bytes = r.read_bytes(static_cast<std::uint64_t>(count));
      return VbaProject{read_compound_file(bytes)};
    }
    case Member::SectionManager: return read_section_manager(r);
    case Member::SectionSettings: return read_section_settings(r, c);
    case Member::RenderSettings:
      return RenderSettings{read_render_settings_common(r, v, false, version_at_least(v, DwgVersion::AC1027))};
    case Member::MentalRayRenderSettings: return read_mental_ray(r, v);
    case Member::RapidRtRenderSettings: return read_rapid_rt(r, v);
    case Member::RenderEntry: return read_render_entry(r);
    case Member::RenderEnvironment: return read_render_environment(r);
    case Member::RenderGlobal: return read_render_global(r);
    case Member::TvDeviceProperties: return read_tv_device_properties(r);
    case Member::PointCloudDef: return read_point_cloud_def_body(r);
    case Member::PointCloudDefEx: return PointCloudDefEx{read_point_cloud_def_body(r)};
    case Member::PointCloudDefReactor: return PointCloudDefReactor{r.read_bit_long()};
    case Member::PointCloudDefReactorEx: return PointCloudDefReactorEx{r.read_bit_long()};
    case Member::PointCloudColorMap: return read_color_map(r);
    case Member::NavisworksModelDef: return read_navisworks_def(r);
    case Member::ContextDataManager: return read_context_data_manager(r);
    case Member::PersSubentMgr: return read_pers_subent_mgr(r);
    case Member::GeoMapImage: return read_geo_map_image(r);
    case Member::DetailViewStyle: return read_detail_view_style(r, v);
    case Member::SectionViewStyle: return read_section_view_style(r, v);
    case Member::AcmeCommandHistory: return AcmeCommandHistory{r.read_bit_short()};
    case Member::AcmeScope: return AcmeScope{r.read_bit_short()};
    case Member::AcmeStateMgr: return AcmeStateMgr{r.read_bit_short()};
    case Member::CsacDocumentOptions: {
      CsacDocumentOptions options;
      options.class_version = r.read_bit_short();
      options.record_bytes = r.copy_record_bytes();
      return options;
    }
    case Member::ViewRepSourceMgr: {
      ViewRepSourceMgr m;
      m.flag = read_flag(r);
      m.handle = r.read_handle_reference();
      m.word = r.read_bit_long();
      return m;
    }
    case Member::ViewRepStandard: {
      ViewRepStandard s;
      for (std::int32_t& word : s.words) word = r.read_bit_long();
      return s;
    }
    case Member::ViewRepOrientationDef: return ViewRepOrientationDef{};
    case Member::ViewRepOrientation: {
      ViewRepOrientation o;
      for (Vector3& vector : o.vectors) vector = read_vector(r);
      return o;
    }
    case Member::ViewRepSectionDefinition: {
      ViewRepSectionDefinition d;
      d.first = r.read_bit_long();
      d.real = r.read_bit_double();
      d.second = r.read_bit_long();
      d.third = r.read_bit_long();
      return d;
    }
    case Member::SyModelSpaceViewSelSet: {
      SyModelSpaceViewSelSet s;
      s.class_version = r.read_bit_long();
      s.handles = read_handles(r, r.read_bit_long());
      return s;
    }
    case Member::ViewRep: return read_view_rep(r);
    case Member::ViewRepModelSpaceSource: return read_model_space_source_object(r);
  }
  return std::monostate{};
}

}  // namespace

RenderSettingsCommon read_render_settings_common(MergedReader& r, DwgVersion version, bool rapid,
                                                 bool read_predefined) {
  RenderSettingsCommon c;
  // Class versions are kept in one form for every release; the writers undo
  // the adjustment.
  const std::int32_t adjustment = rapid ? (version == DwgVersion::AC1027 ? 1 : 0)
                                        : (version_at_least(version, DwgVersion::AC1027) ? -1 : 0);
  c.class_version = static_cast<std::int32_t>(static_cast<std::int64_t>(r.read_bit_long()) + adjustment);
  c.name = r.read_text();
  c.fog_enabled = read_flag(r);
  c.fog_background_enabled = read_flag(r);
  c.back_faces_enabled = read_flag(r);
  c.environment_image_enabled = read_flag(r);
  c.environment_image_file = r.read_text();
  c.description = r.read_text();
  c.display_index = r.read_bit_long();
  if (read_predefined) c.predefined = read_flag(r);
  return c;
}

PointCloudDef read_point_cloud_def_body(MergedReader& r) {
  PointCloudDef d;
  d.class_version = r.read_bit_long();
  d.source_file = r.read_text();
  d.valid = read_flag(r);
  for (int i = 0; i < 8; ++i) d.point_count |= std::uint64_t{r.read_raw_char()} << (8 * i);
  d.extents_min = read_vector(r);
  d.extents_max = read_vector(r);
  return d;
}

std::vector<PointCloudColorRamp> read_point_cloud_color_ramps(MergedReader& r) {
  const std::int32_t count = r.read_checked_count();
  std::vector<PointCloudColorRamp> ramps;
  ramps.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
    PointCloudColorRamp ramp;
    ramp.name = r.read_text();
    ramp.value = r.read_bit_short();
    const std::int32_t steps = r.read_checked_count();
    ramp.steps.reserve(static_cast<std::size_t>(steps));
    for (std::int32_t k = 0; k < steps; ++k) {
      PointCloudColorStep step;
      step.color = r.read_bit_long();
      step.flag = read_flag(r);
      ramp.steps.push_back(step);
    }
    ramp.second_text = r.read_text();
    ramps.push_back(std::move(ramp));
  }
  return ramps;
}

ViewRepSourceFixedPart read_view_rep_model_space_source(MergedReader& r) {
  ViewRepSourceFixedPart p;
  p.word90 = r.read_bit_long();
  p.words70 = {r.read_bit_short(), r.read_bit_short()};
  for (std::uint8_t& byte : p.bytes) byte = r.read_raw_char();
  return p;
}

ViewRep read_view_rep(MergedReader& r) {
  ViewRep v;
  for (std::int32_t& word : v.words) word = r.read_bit_long();
  v.first_name = r.read_text();
  v.words2 = {r.read_bit_long(), r.read_bit_long()};
  v.second_name = r.read_text();
  v.value1 = r.read_bit_long_long();
  v.flag1 = read_flag(r);
  v.word3 = r.read_bit_long();
  v.value2 = r.read_bit_long_long();
  v.source = read_view_rep_model_space_source(r);
  v.byte = r.read_raw_char();
  for (double& value : v.transform) value = r.read_bit_double();
  v.word4 = r.read_bit_long();
  v.value3 = r.read_bit_long_long();
  v.words5 = {r.read_bit_long(), r.read_bit_long()};
  const std::int32_t items = r.read_checked_count();
  v.items.reserve(static_cast<std::size_t>(items));
  for (std::int32_t i = 0; i < items && !r.any_failed(); ++i) v.items.push_back(read_view_rep_item(r));
  for (std::uint64_t& handle : v.handles) handle = r.read_handle_reference();
  v.point = r.read_2rd();
  v.real = r.read_bit_double();
  v.handle340 = r.read_handle_reference();
  v.flag2 = read_flag(r);
  v.word70 = r.read_bit_short();
  for (std::uint64_t& handle : v.handles2) handle = r.read_handle_reference();
  const std::int32_t lists = r.read_checked_count();
  v.named_handles.reserve(static_cast<std::size_t>(lists));
  for (std::int32_t i = 0; i < lists && !r.any_failed(); ++i) {
    ViewRepNamedHandles list;
    list.name = r.read_text();
    // The count is one less than the handles that follow.
    const std::int32_t count = r.checked_array_count(r.read_bit_short());
    list.handles.reserve(static_cast<std::size_t>(count) + 1);
    for (std::int32_t k = 0; k <= count; ++k) list.handles.push_back(r.read_handle_reference());
    v.named_handles.push_back(std::move(list));
  }
  if (r.read_bit_long() != 0) v.optional_handle = r.read_handle_reference();
  v.flag3 = read_flag(r);
  v.handle330 = r.read_handle_reference();
  v.words6 = {r.read_bit_long(), r.read_bit_long()};
  v.value4 = r.read_bit_long_long();
  v.words7 = {r.read_bit_long(), r.read_bit_long()};
  v.value5 = r.read_bit_long_long();
  if (read_flag(r)) {
    ViewRepOptionalBlock block;
    block.text = r.read_text();
    block.word = r.read_bit_long();
    const std::int32_t count = r.read_checked_count();
    block.entries.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
      ViewRepBlockEntry entry;
      entry.byte281 = r.read_raw_char();
      entry.byte280 = r.read_raw_char();
      entry.handle = r.read_handle_reference();
      block.entries.push_back(entry);
    }
    v.block = std::move(block);
  }
  v.last_handle = r.read_handle_reference();
  return v;
}

void read_extended_member_by_class(std::optional<ExtendedObjectBody>& out, MergedReader& r, std::string_view upper,
                                   DwgVersionClass version_class, DwgVersion version) {
  out.reset();
  for (const NamedMember& entry : kMembers) {
    if (entry.name != upper) continue;
    // The macro project is stored from AC1015 on.
    if (entry.member == Member::VbaProject && version_class < 2) return;
    out = read_member(entry.member, r, version_class, version);
    return;
  }
}

}  // namespace kestrand::object_reading
