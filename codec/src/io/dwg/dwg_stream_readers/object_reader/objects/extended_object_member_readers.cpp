// Bodies of the further class-based objects kept as extended objects, and
// their class-name table (compared after upper-casing; several names select
// one member).
#include "objects/extended_object_bodies.h"

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/extended_object_member_readers.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/field_reader.h"
#include "io/dwg/extended_object_fields.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"
#include "support/compound_file.h"

namespace kestrand::object_reading {

using record_fields::read_described;

namespace {

// Reads the body of a class-based object by looking its upper-cased name up in a constant table
// and switching on the member found. Many members are read from a field description by
// read_described; the others need a version test, a shared head, nested data or a raw copy and are
// written out in the switch. The static DwgObjectReader functions below hold the parts used by
// more than one member. The field readers all advance the same MergedReader, so each part must be
// read completely before the next one starts.
enum class Member : std::uint8_t {
  LayerFilter, PartialViewingIndex, VbaProject, SectionManager, SectionSettings, RenderSettings,
  MentalRayRenderSettings, RapidRtRenderSettings, RenderEntry, RenderEnvironment, RenderGlobal, TvDeviceProperties,
  PointCloudDef, PointCloudDefEx, PointCloudDefReactor, PointCloudDefReactorEx, PointCloudColorMap,
  NavisworksModelDef, ContextDataManager, PersSubentMgr, GeoMapImage, DetailViewStyle, SectionViewStyle,
  AcmeCommandHistory, AcmeScope, AcmeStateMgr, CsacDocumentOptions, ViewRepSourceMgr, ViewRepStandard,
  ViewRepOrientationDef, ViewRepOrientation, ViewRepSectionDefinition, SyModelSpaceViewSelSet, ViewRep,
  ViewRepModelSpaceSource,
};

// One row of the table below, pairing an upper-case class name with the member it selects.
struct NamedMember {
  std::string_view name;
  Member member;
};

// Rows are compared exactly and in order, so each spelling needs its own row: the extended point
// cloud definition has three, with and without the prefix and with an underscore. A new row also
// needs its name in upper case.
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

// ----- render family -------------------------------------------------------------

ExtendedObjectBody read_member(Member member, MergedReader& r, DwgVersion version) {
  // Each member has a case and there is no default, so a compiler that warns about unhandled
  // enumerators can point out a new member that lacks one.
  switch (member) {
    case Member::LayerFilter: return read_described<LayerFilter>(r);
    case Member::PartialViewingIndex: return read_described<PartialViewingIndex>(r);
    case Member::VbaProject: {
      // The count is the length in bytes of an embedded compound file. The bytes are copied out
      // first and parsed from that copy, so the parser works on its own buffer and does not move
      // the record's reader.
      const std::int32_t count = r.read_checked_count();
      const std::vector<std::uint8_t> bytes = r.read_bytes(static_cast<std::uint64_t>(count));
      return VbaProject{read_compound_file(bytes)};
    }
    case Member::SectionManager: return read_described<SectionManager>(r);
    case Member::SectionSettings: return read_described<SectionSettings>(r);
    // The three presets read their shared head first; only RENDERSETTINGS
    // carries the predefined bit there, from AC1027 on.
    case Member::RenderSettings: {
      RenderSettings settings;
      // The two last arguments are the rapid switch and the predefined switch. This preset passes
      // false for the first and a version test for the second: true for AC1027 and later, false
      // before.
      DwgObjectReader::read_render_settings_common(settings.common, r, version, false,
                                                   version_at_least(version, DwgVersion::AC1027));
      return settings;
    }
    case Member::MentalRayRenderSettings: {
      MentalRayRenderSettings settings;
      // The head must be consumed before the engine fields, which follow it directly. The
      // predefined switch is false for every version here, so the field stays false in the result.
      DwgObjectReader::read_render_settings_common(settings.common, r, version, false, false);
      record_fields::FieldReader stream(r);
      record_fields::visit_mental_ray_engine(stream, settings);
      return settings;
    }
    case Member::RapidRtRenderSettings: {
      RapidRtRenderSettings settings;
      // The only caller that sets the rapid switch, which visit_render_head receives together with
      // the version. The engine's own fields come after the head, as in the preset above.
      DwgObjectReader::read_render_settings_common(settings.common, r, version, true, false);
      record_fields::FieldReader stream(r);
      record_fields::visit_rapid_rt_engine(stream, settings);
      return settings;
    }
    case Member::RenderEntry: return read_described<RenderEntry>(r);
    case Member::RenderEnvironment: return read_described<RenderEnvironment>(r);
    case Member::RenderGlobal: return read_described<RenderGlobal>(r);
    case Member::TvDeviceProperties: return read_described<TvDeviceProperties>(r);
    case Member::PointCloudDef: return DwgObjectReader::read_point_cloud_def_body(r);
    // The extended definition has the same layout as the plain one, so the same body is read and
    // then wrapped to keep the two types apart.
    case Member::PointCloudDefEx: return PointCloudDefEx{DwgObjectReader::read_point_cloud_def_body(r)};
    case Member::PointCloudDefReactor: return read_described<PointCloudDefReactor>(r);
    case Member::PointCloudDefReactorEx: return read_described<PointCloudDefReactorEx>(r);
    case Member::PointCloudColorMap: {
      // The fields of the map's description (which the writer shares), with
      // both ramp lists read by the ramp-list reader.
      PointCloudColorMap map;
      // This field reader and the ones made inside the ramp calls work on the same `r`, so the
      // ramps continue where the schemes ended.
      record_fields::FieldReader stream(r);
      stream.bs(map.class_version);
      // The number of schemes is fixed by the map type; no count is read for them.
      for (std::string& scheme : map.schemes) stream.t(scheme);
      // Two lists of the same form follow each other, and only their order tells them apart.
      // Swapping these calls would exchange the lists without any read error.
      map.first_ramps = DwgObjectReader::read_point_cloud_color_ramps(r);
      map.second_ramps = DwgObjectReader::read_point_cloud_color_ramps(r);
      return map;
    }
    case Member::NavisworksModelDef: return read_described<NavisworksModelDef>(r);
    case Member::ContextDataManager: return read_described<ContextDataManager>(r);
    case Member::PersSubentMgr: return read_described<PersSubentMgr>(r);
    case Member::GeoMapImage: return read_described<GeoMapImage>(r);
    case Member::DetailViewStyle: return read_described<DetailViewStyle>(r);
    case Member::SectionViewStyle: return read_described<SectionViewStyle>(r);
    case Member::AcmeCommandHistory: return read_described<AcmeCommandHistory>(r);
    case Member::AcmeScope: return read_described<AcmeScope>(r);
    case Member::AcmeStateMgr: return read_described<AcmeStateMgr>(r);
    case Member::CsacDocumentOptions: {
      CsacDocumentOptions options;
      // Only the version is decoded as a field. The record's bytes are kept beside it, so the
      // content is carried along without being interpreted.
      options.class_version = r.read_bit_short();
      options.record_bytes = r.copy_record_bytes();
      return options;
    }
    case Member::ViewRepSourceMgr: return read_described<ViewRepSourceMgr>(r);
    case Member::ViewRepStandard: return read_described<ViewRepStandard>(r);
    // Reads nothing from the record: the result is a default value whose type alone shows which
    // class was met.
    case Member::ViewRepOrientationDef: return ViewRepOrientationDef{};
    case Member::ViewRepOrientation: return read_described<ViewRepOrientation>(r);
    case Member::ViewRepSectionDefinition: return read_described<ViewRepSectionDefinition>(r);
    case Member::SyModelSpaceViewSelSet: return read_described<SyModelSpaceViewSelSet>(r);
    case Member::ViewRep: return DwgObjectReader::read_view_rep(r);
    case Member::ViewRepModelSpaceSource: return read_described<ViewRepModelSpaceSource>(r);
  }
  // Reached only if `member` holds a value outside the enumeration. The empty first alternative
  // then stands for no body.
  return std::monostate{};
}

}  // namespace

}  // namespace kestrand::object_reading

namespace kestrand {

// Reads the head that the three render presets share. `rapid` and `read_predefined` describe the
// preset, not the record, so the caller must pass the pair that belongs to its type; a wrong one
// shifts the fields that follow.
void DwgObjectReader::read_render_settings_common(RenderSettingsCommon& out, MergedReader& r, DwgVersion version,
                                                  bool rapid, bool read_predefined) {
  // Every field is the record's: a head without the predefined bit reads it
  // as false, whatever `out` held before.
  out = RenderSettingsCommon{};
  record_fields::FieldReader stream(r);
  // The visitor fills `out` in place, and the reader is then at the first field after the head,
  // where the engine-specific fields begin.
  record_fields::visit_render_head(stream, out, version, rapid, read_predefined);
}

// One place for the layout used by both the plain and the extended definition, so a change to it
// reaches both.
PointCloudDef DwgObjectReader::read_point_cloud_def_body(MergedReader& r) {
  return record_fields::read_described<PointCloudDef>(r);
}

// Reads one ramp list and leaves the reader directly behind it, which lets the colour map call it
// twice in a row. The visitor is given an empty vector to fill.
std::vector<PointCloudColorRamp> DwgObjectReader::read_point_cloud_color_ramps(MergedReader& r) {
  std::vector<PointCloudColorRamp> ramps;
  record_fields::FieldReader stream(r);
  record_fields::visit_color_ramps(stream, ramps);
  return ramps;
}

}  // namespace kestrand

namespace kestrand::object_reading {

// `upper` must already be in upper case, as no conversion is done here: "LAYERFILTER" is found,
// "LayerFilter" is not. The result is empty for an unknown name, and a returned body may still be
// partial if the reader failed.
void read_extended_member_by_class(std::optional<ExtendedObjectBody>& out, MergedReader& r, std::string_view upper,
                                   DwgVersionClass version_class, DwgVersion version) {
  // Done before the search, so that each way out without a match leaves no old body behind.
  out.reset();
  for (const NamedMember& entry : kMembers) {
    if (entry.name != upper) continue;
    // The macro project is stored from AC1015 on.
    if (entry.member == Member::VbaProject && version_class < 2) return;
    out = read_member(entry.member, r, version);
    // Ends the search at the first match; a second body must not be read, because the reader has
    // already moved past the record's fields.
    return;
  }
}

}  // namespace kestrand::object_reading

namespace kestrand {

ViewRep DwgObjectReader::read_view_rep(MergedReader& r) { return record_fields::read_described<ViewRep>(r); }

}  // namespace kestrand
