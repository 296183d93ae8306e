// read_render_section_record: one record of the render, lighting, section,
// view-representation, point-cloud, data-link, index and filter family. The
// common object groups are taken aside while every other pair is filed by
// subclass marker; the upper-cased type name then picks the body reader.
#include "io/dxf/reader/section_reader/object_render_section_reader.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "io/dxf/reader/section_reader/group_values.h"
#include "io/dxf/reader/section_reader/object_kept_pairs.h"
#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_render_bodies.h"
#include "tables/name_key.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// Turns one OBJECTS record into an ExtendedObject in two passes: the stream is drained into pairs
// filed by marker and code, then the type name is mapped to a kind and a body reader takes its
// values from those pairs. The body readers are tried in turn, and a reader with no body for the
// kind hands on to the next. They share one RenderBodyPairs, whose entry budget and capped flag
// build up over the whole record, so capped has its final value only after the body is read.
struct RenderTypeName {
  std::string_view name;
  std::size_t kind;
};

// Takes the kind from the body type at compile time, so the table follows the order of the body
// variant without numbers kept by hand.
template <typename Body>
constexpr RenderTypeName render_type(std::string_view name) {
  return RenderTypeName{name, render_body_kind<Body>()};
}

// Names are matched exactly against an upper-cased key, so a row with a lower-case letter would
// not be found. Several names may lead to one body, as IBL_BACKGROUND and RAPIDRTRENDERENVIRONMENT
// do; the kind alone no longer tells them apart. A new row needs the array size raised with it.
constexpr std::array<RenderTypeName, 66> kRenderTypeNames = {{
    render_type<SpatialIndex>("SPATIAL_INDEX"),
    render_type<LayerFilter>("LAYERFILTER"),
    render_type<PartialViewingIndex>("PARTIAL_VIEWING_INDEX"),
    render_type<VbaProject>("VBA_PROJECT"),
    render_type<SectionManager>("SECTION_MANAGER"),
    render_type<SectionSettings>("SECTION_SETTINGS"),
    render_type<LightList>("LIGHTLIST"),
    render_type<Sun>("SUN"),
    render_type<RenderSettings>("RENDERSETTINGS"),
    render_type<MentalRayRenderSettings>("MENTALRAYRENDERSETTINGS"),
    render_type<RapidRtRenderSettings>("RAPIDRTRENDERSETTINGS"),
    render_type<GradientBackground>("GRADIENT_BACKGROUND"),
    render_type<GroundPlaneBackground>("GROUND_PLANE_BACKGROUND"),
    render_type<RapidRtRenderEnvironment>("IBL_BACKGROUND"),
    render_type<RapidRtRenderEnvironment>("RAPIDRTRENDERENVIRONMENT"),
    render_type<ImageBackground>("IMAGE_BACKGROUND"),
    render_type<SkylightBackground>("SKYLIGHT_BACKGROUND"),
    render_type<SolidBackground>("SOLID_BACKGROUND"),
    render_type<RenderEntry>("RENDERENTRY"),
    render_type<RenderEnvironment>("RENDERENVIRONMENT"),
    render_type<RenderGlobal>("RENDERGLOBAL"),
    render_type<MotionPath>("MOTIONPATH"),
    render_type<MotionPath>("ACDBMOTIONPATH"),
    render_type<CurvePath>("CURVEPATH"),
    render_type<CurvePath>("ACDBCURVEPATH"),
    render_type<PointPath>("POINTPATH"),
    render_type<PointPath>("ACDBPOINTPATH"),
    render_type<TvDeviceProperties>("TVDEVICEPROPERTIES"),
    render_type<PointCloudDef>("POINTCLOUDDEF"),
    render_type<PointCloudDef>("ACDBPOINTCLOUDDEF"),
    render_type<PointCloudDefEx>("POINTCLOUDDEFEX"),
    render_type<PointCloudDefEx>("ACDBPOINTCLOUDDEFEX"),
    render_type<PointCloudDefEx>("ACDBPOINTCLOUDDEF_EX"),
    render_type<PointCloudDefReactor>("POINTCLOUDDEF_REACTOR"),
    render_type<PointCloudDefReactor>("ACDBPOINTCLOUDDEF_REACTOR"),
    render_type<PointCloudDefReactorEx>("POINTCLOUDDEF_REACTOR_EX"),
    render_type<PointCloudDefReactorEx>("ACDBPOINTCLOUDDEF_REACTOR_EX"),
    render_type<PointCloudColorMap>("POINTCLOUDCOLORMAP"),
    render_type<PointCloudColorMap>("ACDBPOINTCLOUDCOLORMAP"),
    render_type<NavisworksModelDef>("NAVISWORKSMODELDEF"),
    render_type<NavisworksModelDef>("COORDINATION_MODEL_DEFINITION"),
    render_type<ContextDataManager>("CONTEXTDATAMANAGER"),
    render_type<SunStudy>("SUNSTUDY"),
    render_type<DataTableBody>("DATATABLE"),
    render_type<DataTableBody>("ACDBDATATABLE"),
    render_type<DataLinkRecord>("DATALINK"),
    render_type<PersSubentMgr>("PERSUBENTMGR"),
    render_type<PersSubentMgr>("ACDBPERSSUBENTMANAGER"),
    render_type<GeoMapImage>("GEOMAPIMAGE"),
    render_type<DetailViewStyle>("DETAILVIEWSTYLE"),
    render_type<DetailViewStyle>("ACDBDETAILVIEWSTYLE"),
    render_type<SectionViewStyle>("SECTIONVIEWSTYLE"),
    render_type<SectionViewStyle>("ACDBSECTIONVIEWSTYLE"),
    render_type<AcmeCommandHistory>("ACMECOMMANDHISTORY"),
    render_type<AcmeScope>("ACMESCOPE"),
    render_type<AcmeStateMgr>("ACMESTATEMGR"),
    render_type<CsacDocumentOptions>("CSACDOCUMENTOPTIONS"),
    render_type<ViewRepSourceMgr>("ACDBVIEWREPSOURCEMGR"),
    render_type<ViewRepStandard>("ACDBVIEWREPSTANDARD"),
    render_type<ViewRepOrientationDef>("ACDBVIEWREPORIENTATIONDEF"),
    render_type<ViewRepOrientation>("ACDBVIEWREPORIENTATION"),
    render_type<ViewRepSectionDefinition>("ACDBVIEWREPSECTIONDEFINITION"),
    render_type<SyModelSpaceViewSelSet>("ACDBSYMODELSPACEVIEWSELSET"),
    render_type<ViewRep>("ACDBVIEWREP"),
    render_type<ViewRepModelSpaceSource>("ACDBVIEWREPMODELSPACESOURCE"),
    render_type<std::monostate>(""),
}};

// The kind of an upper-cased type name; 0 (no body) for a name not listed.
std::size_t render_kind_of(std::string_view upper) {
  // An empty name ends here, before the search can reach the table's own empty entry.
  if (upper.empty()) return 0;
  const auto found = std::find_if(kRenderTypeNames.begin(), kRenderTypeNames.end(),
                                  [&](const RenderTypeName& entry) { return entry.name == upper; });
  return found == kRenderTypeNames.end() ? 0 : found->kind;
}

// The record's pairs, the common ones taken aside; every other pair is
// filed under the marker in force.
CadResult<ObjectCommonRx> collect_render_pairs(DxfPairStream& stream, SubclassPairs& pairs) {
  // The walk keeps the common groups for its own result and passes the other pairs to the
  // callback. Pairs of one marker and code must stay in file order, because the body readers ask
  // for the same code again and again and expect successive values.
  return walk_object_common_pairs(stream, [&](std::string_view marker, const DxfPair& pair) {
    pairs.insert(marker, pair.code, pair);
  });
}

// An empty result means that no variant body was read. That covers a kind of 0 as well as a data
// table, whose content leaves through the object parameter instead.
CadResult<std::optional<ExtendedObjectBody>> read_render_body(RenderBodyPairs& p, std::size_t kind,
                                                              ExtendedObject& object) {
  using Body = std::optional<ExtendedObjectBody>;
  // The data table has its own field in the object and a reader that can fail, so it is handled
  // ahead of the chain and its error is passed up.
  if (kind == render_body_kind<DataTableBody>()) {
    object.data_table = KESTRAND_TRY(read_data_table_body(p));
    return Body{};
  }
  // The order of these calls does not decide the body: read_section_style_body, for one, compares
  // the kind with its own four and returns nothing for the rest.
  if (Body body = read_render_light_body(p, kind)) return body;
  if (Body body = read_section_style_body(p, kind)) return body;
  if (Body body = read_data_link_body(p, kind)) return body;
  if (Body body = read_view_rep_body(p, kind)) return body;
  return read_index_path_body(p, kind);
}

}  // namespace

// The value is read as a 16-bit colour number, not as a 24-bit colour.
CadColor RenderBodyPairs::color(std::string_view marker, std::int32_t code) {
  return cad_color_from_number(pairs.get_int16(marker, code));
}

// Bounds one count without charging the record's budget. With a limit of 4, a count of -5 gives 0
// and 4 gives 4, both leaving capped alone, while 7 gives 4 and sets it.
std::size_t RenderBodyPairs::clamp(std::int64_t read, std::size_t limit) {
  // The sign is tested before the cast, since -1 as an unsigned number would be huge and come out
  // as the full limit.
  const std::uint64_t n = read <= 0 ? 0 : static_cast<std::uint64_t>(read);
  if (n <= limit) return static_cast<std::size_t>(n);
  capped = true;
  return limit;
}

// Bounds a count by its own limit and then by what the whole record has left. Nested lists need
// the second bound, since their separate limits multiply. With 10 entries left and a limit of 100,
// a count of 25 gives 10 and sets capped; a later count of 3 then gives 0.
std::size_t RenderBodyPairs::count(std::int64_t read, std::size_t limit) {
  std::uint64_t n = clamp(read, limit);
  // The min keeps the unsigned subtraction from wrapping should entries ever exceed the budget.
  const std::uint64_t left = kRenderRecordEntryBudget - std::min(entries, kRenderRecordEntryBudget);
  if (n > left) {
    n = left;
    capped = true;
  }
  // The declared count is charged, not the number of pairs found, so a list that announces more
  // than it holds still uses up budget.
  entries += n;
  return static_cast<std::size_t>(n);
}

CadResult<RenderSectionRead> read_render_section_record(DxfPairStream& stream, std::string_view type_name,
                                                        std::uint8_t version) {
  SubclassPairs pairs;
  RenderSectionRead read;
  // The record is consumed in full before its type is looked at, so a name outside the table still
  // leaves the stream at the next record and returns the common groups.
  read.object.common = KESTRAND_TRY(collect_render_pairs(stream, pairs));
  // Full Unicode upper-casing: a long s or a dotless i, for one, upper-cases to
  // an ASCII letter of a listed name.
  const std::size_t kind = render_kind_of(name_key(type_name));
  // The kind is stored even when no body follows. It is narrowed to one byte, so the body variant
  // must stay below 256 alternatives.
  read.object.sub_kind = static_cast<std::uint8_t>(kind);
  RenderBodyPairs body_pairs{pairs, version};
  std::optional<ExtendedObjectBody> body = KESTRAND_TRY(read_render_body(body_pairs, kind, read.object));
  read.capped = body_pairs.capped;
  // The record pointer stays null without a real body, so users must test it before reading the
  // body, as read_render_section_path does. Once set it is shared and const.
  if (body && !std::holds_alternative<std::monostate>(*body)) {
    read.object.record = std::make_shared<const ExtendedObjectRecord>(ExtendedObjectRecord{std::move(*body)});
  }
  return read;
}

}  // namespace kestrand
