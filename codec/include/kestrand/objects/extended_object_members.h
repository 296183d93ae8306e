// Further class-based objects kept as extended objects: the render presets,
// render entries, environments and global options; the section manager,
// section settings and the detail and section view styles; point-cloud
// definitions, reactors and colour maps, coordination-model definitions and
// geographic map images; the view-representation family; layer filters, the
// partial viewing index, the embedded macro project, the sub-entity and
// context-data managers, device properties and the application objects.
// `DwgObjectReader::read_object_by_class` reads them by class name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kestrand/core/cad_color.h"
#include "kestrand/core/vector3.h"
#include "kestrand/entities/compound_file_records.h"

namespace kestrand {

// ----- render presets and options ------------------------------------------------

struct RenderSettingsCommon {
  std::int32_t class_version = 0;  // 90, release-neutral
  std::string name;                // 1
  bool fog_enabled = false;
  bool fog_background_enabled = false;
  bool back_faces_enabled = false;
  bool environment_image_enabled = false;
  std::string environment_image_file;
  std::string description;
  std::int32_t display_index = 0;
  bool predefined = false;
  friend bool operator==(const RenderSettingsCommon&, const RenderSettingsCommon&) = default;
};

struct RenderSettings {
  RenderSettingsCommon common;
  friend bool operator==(const RenderSettings&, const RenderSettings&) = default;
};

// The engine fields in read order: BL and BS values as integers, BD values as
// reals, B values as flags.
struct MentalRayRenderSettings {
  RenderSettingsCommon common;
  std::int32_t engine_class_version = 0;
  std::int32_t sampling_min = 0;
  std::int32_t sampling_max = 0;
  std::int16_t filter_type = 0;
  double filter_width = 0.0;
  double filter_height = 0.0;
  std::array<double, 4> contrast_color{};  // red, green, blue, alpha
  std::int16_t shadow_mode = 0;
  bool shadow_maps = false;
  bool ray_tracing = false;
  std::array<std::int32_t, 3> ray_trace_depths{};  // reflections, refractions, maximum
  bool global_illumination = false;
  std::int32_t gi_sample_count = 0;
  bool gi_sample_radius_enabled = false;
  double gi_sample_radius = 0.0;
  std::int32_t photons_per_light = 0;
  std::array<std::int32_t, 3> photon_trace_depths{};
  bool final_gathering = false;
  std::int32_t fg_ray_count = 0;
  bool fg_min_radius_enabled = false;
  bool fg_max_radius_enabled = false;
  bool fg_radius_in_pixels = false;
  double fg_min_radius = 0.0;
  double fg_max_radius = 0.0;
  double light_luminance_scale = 0.0;
  std::int16_t diagnostic_mode = 0;
  std::int16_t diagnostic_grid_mode = 0;
  double diagnostic_grid_size = 0.0;
  std::int16_t diagnostic_photon_mode = 0;
  std::int16_t diagnostic_bsp_mode = 0;
  bool export_enabled = false;
  std::string export_file_name;
  std::int32_t tile_size = 0;
  std::int16_t tile_order = 0;
  std::int32_t memory_limit = 0;
  bool energy_multiplier_enabled = false;
  double energy_multiplier = 0.0;
  friend bool operator==(const MentalRayRenderSettings&, const MentalRayRenderSettings&) = default;
};

struct RapidRtRenderSettings {
  RenderSettingsCommon common;  // its predefined flag is the record's last bit
  std::int32_t engine_class_version = 0;
  std::int32_t render_target = 0;
  std::int32_t render_level = 0;
  std::int32_t render_time = 0;
  std::int32_t lighting_model = 0;
  std::int32_t filter_type = 0;
  double filter_width = 0.0;
  double filter_height = 0.0;
  friend bool operator==(const RapidRtRenderSettings&, const RapidRtRenderSettings&) = default;
};

struct RenderEntry {
  std::int32_t class_version = 0;
  std::string image_file_name;
  std::string preset_name;
  std::string view_name;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::array<std::int16_t, 7> start{};  // year, month, day, hour, minute, second, millisecond
  std::array<std::int16_t, 7> end{};
  double render_time = 0.0;
  std::array<std::int32_t, 5> counts{};  // memory, materials, lights, triangles, display index
  friend bool operator==(const RenderEntry&, const RenderEntry&) = default;
};

struct RenderEnvironment {
  std::int32_t class_version = 0;
  bool fog_enabled = false;
  bool fog_background_enabled = false;
  std::array<std::uint8_t, 3> fog_color{};
  std::array<double, 4> fog{};  // density near, density far, distance near, distance far
  bool environment_image_enabled = false;
  std::string environment_image_file;
  friend bool operator==(const RenderEnvironment&, const RenderEnvironment&) = default;
};

struct RenderGlobal {
  std::int32_t class_version = 0;
  std::int32_t procedure = 0;
  std::int32_t destination = 0;
  bool save_enabled = false;
  std::string save_file_name;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool predefined_presets_first = false;
  bool high_level_info = false;
  friend bool operator==(const RenderGlobal&, const RenderGlobal&) = default;
};

// ----- sections and view styles -----------------------------------------------------

struct SectionManager {
  bool requires_full_update = false;  // 70
  std::vector<std::uint64_t> sections;  // 330
  friend bool operator==(const SectionManager&, const SectionManager&) = default;
};

struct SectionGeometrySettings {
  std::int32_t geometry_type = 0;  // 90
  std::int32_t word91 = 0;
  std::int32_t word92 = 0;
  CadColor color;                  // 62
  std::string layer;               // 8
  std::string linetype;            // 6
  double linetype_scale = 0.0;     // 40
  std::string plot_style;          // 1
  std::int32_t line_weight = 0;    // 370, AC1015 on
  std::int16_t face_transparency = 0;  // 70
  std::int16_t edge_transparency = 0;  // 71
  std::int16_t hatch_pattern_type = 0;  // 72
  std::string hatch_pattern;       // 2
  double hatch_angle = 0.0;        // 41
  double hatch_spacing = 0.0;      // 42
  double hatch_scale = 0.0;        // 43
  friend bool operator==(const SectionGeometrySettings&, const SectionGeometrySettings&) = default;
};

struct SectionTypeSettings {
  std::int32_t section_type = 0;      // 90
  std::int32_t generation_flags = 0;  // 91
  std::vector<std::uint64_t> sources;  // 330
  std::uint64_t destination_block = 0;  // 331
  std::string destination_file;       // 1
  std::vector<SectionGeometrySettings> geometry;
  friend bool operator==(const SectionTypeSettings&, const SectionTypeSettings&) = default;
};

struct SectionSettings {
  static constexpr std::uint32_t kMaxTypes = 4;
  std::int32_t current_type = 0;  // 90
  std::vector<SectionTypeSettings> types;
  std::uint32_t dropped_types = 0;  // stored past the limit, left unread
  friend bool operator==(const SectionSettings&, const SectionSettings&) = default;
};

struct ViewStyleHeader {
  std::int16_t class_version = 0;  // 70
  std::string description;         // 3
  bool modified = false;           // 290
  std::string display_name;        // 300, AC1032
  std::int32_t flags = 0;          // 90, AC1032
  friend bool operator==(const ViewStyleHeader&, const ViewStyleHeader&) = default;
};

struct DetailViewStyle {
  ViewStyleHeader header;
  std::int16_t class_version = 0;
  std::int32_t flags = 0;
  std::uint64_t identifier_style = 0;
  CadColor identifier_color;
  double identifier_height = 0.0;
  std::string identifier_exclude;
  double identifier_offset = 0.0;
  std::uint8_t identifier_placement = 0;
  std::uint64_t arrow_symbol = 0;
  CadColor arrow_color;
  double arrow_size = 0.0;
  std::uint64_t boundary_linetype = 0;
  std::int32_t boundary_line_weight = 0;
  CadColor boundary_color;
  std::uint64_t label_style = 0;
  CadColor label_color;
  double label_height = 0.0;
  std::int32_t label_attachment = 0;
  double label_offset = 0.0;
  std::int32_t label_alignment = 0;
  std::string label_pattern;
  std::uint64_t connection_linetype = 0;
  std::int32_t connection_line_weight = 0;
  CadColor connection_color;
  std::uint64_t border_linetype = 0;
  std::int32_t border_line_weight = 0;
  CadColor border_color;
  std::uint8_t model_edge = 0;
  friend bool operator==(const DetailViewStyle&, const DetailViewStyle&) = default;
};

struct SectionViewStyle {
  ViewStyleHeader header;
  std::int16_t class_version = 0;
  std::int32_t flags = 0;
  std::uint64_t identifier_style = 0;
  CadColor identifier_color;
  double identifier_height = 0.0;
  std::uint64_t arrow_start = 0;
  std::uint64_t arrow_end = 0;
  CadColor arrow_color;
  double arrow_size = 0.0;
  std::string identifier_exclude;
  double arrow_extension = 0.0;
  std::uint64_t plane_linetype = 0;
  std::int32_t plane_line_weight = 0;
  CadColor plane_color;
  std::uint64_t bend_linetype = 0;
  std::int32_t bend_line_weight = 0;
  CadColor bend_color;
  double bend_length = 0.0;
  double end_overshoot = 0.0;
  std::uint64_t label_style = 0;
  CadColor label_color;
  double label_height = 0.0;
  std::int32_t label_attachment = 0;
  double label_offset = 0.0;
  std::int32_t label_alignment = 0;
  std::string label_pattern;
  CadColor hatch_color;
  CadColor hatch_background;
  std::string hatch_pattern;
  double hatch_scale = 0.0;
  std::int32_t hatch_transparency = 0;
  bool first_flag = false;
  bool second_flag = false;
  std::int32_t identifier_position = 0;
  double identifier_offset = 0.0;
  std::int32_t arrow_position = 0;
  double end_length = 0.0;
  std::vector<double> hatch_angles;
  friend bool operator==(const SectionViewStyle&, const SectionViewStyle&) = default;
};

// ----- point clouds, coordination models, map images -------------------------------

struct PointCloudDef {
  std::int32_t class_version = 0;  // 90
  std::string source_file;         // 1
  bool valid = false;              // 280
  std::uint64_t point_count = 0;   // 160
  Vector3 extents_min;             // 10
  Vector3 extents_max;             // 11
  friend bool operator==(const PointCloudDef&, const PointCloudDef&) = default;
};
struct PointCloudDefEx {
  PointCloudDef def;
  friend bool operator==(const PointCloudDefEx&, const PointCloudDefEx&) = default;
};
struct PointCloudDefReactor {
  std::int32_t class_version = 0;
  friend bool operator==(const PointCloudDefReactor&, const PointCloudDefReactor&) = default;
};
struct PointCloudDefReactorEx {
  std::int32_t class_version = 0;
  friend bool operator==(const PointCloudDefReactorEx&, const PointCloudDefReactorEx&) = default;
};

struct PointCloudColorStep {
  std::int32_t color = 0;
  bool flag = false;
  friend bool operator==(const PointCloudColorStep&, const PointCloudColorStep&) = default;
};
struct PointCloudColorRamp {
  std::string name;
  std::int16_t value = 0;
  std::vector<PointCloudColorStep> steps;
  std::string second_text;
  friend bool operator==(const PointCloudColorRamp&, const PointCloudColorRamp&) = default;
};
struct PointCloudColorMap {
  std::int16_t class_version = 0;  // 70
  std::array<std::string, 3> schemes;
  std::vector<PointCloudColorRamp> first_ramps;
  std::vector<PointCloudColorRamp> second_ramps;
  friend bool operator==(const PointCloudColorMap&, const PointCloudColorMap&) = default;
};

struct NavisworksModelDef {
  std::int16_t class_version = 0;  // 70
  std::string path;                // 1
  bool first_flag = false;         // 290
  Vector3 extents_min;             // 10
  Vector3 extents_max;             // 11
  bool second_flag = false;        // 290
  friend bool operator==(const NavisworksModelDef&, const NavisworksModelDef&) = default;
};

struct GeoMapImage {
  std::int32_t class_version = 0;   // 90
  Vector3 position;                 // 10
  std::array<double, 2> size{};     // 13
  std::int16_t display_options = 0;  // 70
  bool display = false;             // 280
  std::uint8_t brightness = 0;      // 281
  std::uint8_t contrast = 0;        // 282
  std::uint8_t fade = 0;            // 283
  friend bool operator==(const GeoMapImage&, const GeoMapImage&) = default;
};

// ----- layer filters, indexes, projects, managers ----------------------------------

struct LayerFilter {
  std::vector<std::string> names;  // 8
  friend bool operator==(const LayerFilter&, const LayerFilter&) = default;
};

struct PartialViewingEntry {
  Vector3 extents_min;  // 10
  Vector3 extents_max;  // 11
  std::uint64_t object = 0;  // 330
  friend bool operator==(const PartialViewingEntry&, const PartialViewingEntry&) = default;
};
struct PartialViewingIndex {
  bool has_entries = false;  // 290
  std::vector<PartialViewingEntry> entries;
  friend bool operator==(const PartialViewingIndex&, const PartialViewingIndex&) = default;
};

struct VbaProject {
  CompoundPayload project;
  friend bool operator==(const VbaProject&, const VbaProject&) = default;
};

struct PersSubentMgr {
  std::array<std::int32_t, 5> words{};  // class version first
  std::vector<std::int32_t> first;
  std::vector<std::int32_t> second;
  friend bool operator==(const PersSubentMgr&, const PersSubentMgr&) = default;
};

struct ContextDataEntry {
  std::string name;          // 3
  std::uint64_t handle = 0;  // 350
  friend bool operator==(const ContextDataEntry&, const ContextDataEntry&) = default;
};
struct ContextSubManager {
  std::uint64_t handle = 0;  // 340
  std::vector<ContextDataEntry> entries;
  friend bool operator==(const ContextSubManager&, const ContextSubManager&) = default;
};
struct ContextDataManager {
  std::uint64_t manager = 0;  // 340
  std::vector<ContextSubManager> sub_managers;
  friend bool operator==(const ContextDataManager&, const ContextDataManager&) = default;
};

struct TvDeviceProperties {
  std::int32_t class_version = 0;  // 90
  std::int16_t value70 = 0;
  std::int32_t value91 = 0;
  std::array<std::uint64_t, 3> values160{};  // 160, 161, 162
  std::int32_t value92 = 0;
  std::array<double, 2> reals{};  // 40, 41
  friend bool operator==(const TvDeviceProperties&, const TvDeviceProperties&) = default;
};

struct AcmeCommandHistory {
  std::int16_t class_version = 0;
  friend bool operator==(const AcmeCommandHistory&, const AcmeCommandHistory&) = default;
};
struct AcmeScope {
  std::int16_t class_version = 0;
  friend bool operator==(const AcmeScope&, const AcmeScope&) = default;
};
struct AcmeStateMgr {
  std::int16_t class_version = 0;
  friend bool operator==(const AcmeStateMgr&, const AcmeStateMgr&) = default;
};
struct CsacDocumentOptions {
  std::int16_t class_version = 0;
  std::vector<std::uint8_t> record_bytes;  // the whole record, for writing back
  friend bool operator==(const CsacDocumentOptions&, const CsacDocumentOptions&) = default;
};

// ----- view representations -----------------------------------------------------------

struct ViewRepSourceFixedPart {
  std::int32_t word90 = 0;
  std::array<std::int16_t, 2> words70{};
  std::array<std::uint8_t, 8> bytes{};  // 280 each
  friend bool operator==(const ViewRepSourceFixedPart&, const ViewRepSourceFixedPart&) = default;
};

struct ViewRepSpline {
  std::array<bool, 2> flags{};
  std::int16_t word = 0;
  double real = 0.0;
  std::array<std::array<std::int32_t, 2>, 3> list_words{};
  std::vector<double> first;
  std::vector<double> second;
  std::vector<Vector3> points;
  friend bool operator==(const ViewRepSpline&, const ViewRepSpline&) = default;
};
struct ViewRepSegment {
  std::array<Vector3, 2> points{};
  friend bool operator==(const ViewRepSegment&, const ViewRepSegment&) = default;
};
struct ViewRepArc {
  std::array<Vector3, 3> points{};
  std::array<double, 4> reals{};
  friend bool operator==(const ViewRepArc&, const ViewRepArc&) = default;
};
using ViewRepGeometry = std::variant<std::monostate, ViewRepSegment, ViewRepArc, ViewRepSpline>;

struct ViewRepHandleFlag {
  std::uint64_t handle = 0;  // 330
  bool flag = false;         // 290
  friend bool operator==(const ViewRepHandleFlag&, const ViewRepHandleFlag&) = default;
};
struct ViewRepItem {
  std::array<std::int32_t, 2> words{};
  std::vector<ViewRepHandleFlag> pairs;
  std::int32_t word = 0;
  bool flag = false;
  std::int32_t geometry_kind = 0;  // 90
  ViewRepGeometry geometry;
  bool final_flag = false;
  friend bool operator==(const ViewRepItem&, const ViewRepItem&) = default;
};
struct ViewRepNamedHandles {
  std::string name;  // 1
  std::vector<std::uint64_t> handles;  // count + 1 handles
  friend bool operator==(const ViewRepNamedHandles&, const ViewRepNamedHandles&) = default;
};
struct ViewRepBlockEntry {
  std::uint8_t byte281 = 0;
  std::uint8_t byte280 = 0;
  std::uint64_t handle = 0;  // 332
  friend bool operator==(const ViewRepBlockEntry&, const ViewRepBlockEntry&) = default;
};
struct ViewRepOptionalBlock {
  std::string text;  // 1
  std::int32_t word = 0;  // 90
  std::vector<ViewRepBlockEntry> entries;
  friend bool operator==(const ViewRepOptionalBlock&, const ViewRepOptionalBlock&) = default;
};

struct ViewRep {
  std::array<std::int32_t, 5> words{};  // the first is the class version
  std::string first_name;
  std::array<std::int32_t, 2> words2{};
  std::string second_name;
  std::uint64_t value1 = 0;
  bool flag1 = false;
  std::int32_t word3 = 0;
  std::uint64_t value2 = 0;
  ViewRepSourceFixedPart source;
  std::uint8_t byte = 0;
  std::array<double, 16> transform{};  // in read order
  std::int32_t word4 = 0;
  std::uint64_t value3 = 0;
  std::array<std::int32_t, 2> words5{};
  std::vector<ViewRepItem> items;
  std::array<std::uint64_t, 7> handles{};
  std::array<double, 2> point{};
  double real = 0.0;
  std::uint64_t handle340 = 0;
  bool flag2 = false;
  std::int16_t word70 = 0;
  std::array<std::uint64_t, 2> handles2{};
  std::vector<ViewRepNamedHandles> named_handles;
  std::optional<std::uint64_t> optional_handle;
  bool flag3 = false;
  std::uint64_t handle330 = 0;
  std::array<std::int32_t, 2> words6{};
  std::uint64_t value4 = 0;
  std::array<std::int32_t, 2> words7{};
  std::uint64_t value5 = 0;
  std::optional<ViewRepOptionalBlock> block;
  std::uint64_t last_handle = 0;
  friend bool operator==(const ViewRep&, const ViewRep&) = default;
};

struct ViewRepModelSpaceSource {
  bool flag = false;
  std::array<std::int32_t, 6> words{};
  std::array<double, 16> transform{};
  std::array<std::int32_t, 2> words2{};
  std::uint64_t own_handle = 0;  // 5, from the main stream
  ViewRepSourceFixedPart source;
  std::array<std::uint64_t, 2> handles{};
  std::array<std::int32_t, 2> words3{};
  std::uint64_t handle350 = 0;
  friend bool operator==(const ViewRepModelSpaceSource&, const ViewRepModelSpaceSource&) = default;
};

struct SyModelSpaceViewSelSet {
  std::int32_t class_version = 0;
  std::vector<std::uint64_t> handles;
  friend bool operator==(const SyModelSpaceViewSelSet&, const SyModelSpaceViewSelSet&) = default;
};
struct ViewRepStandard {
  std::array<std::int32_t, 6> words{};
  friend bool operator==(const ViewRepStandard&, const ViewRepStandard&) = default;
};
struct ViewRepSourceMgr {
  bool flag = false;
  std::uint64_t handle = 0;  // 350
  std::int32_t word = 0;
  friend bool operator==(const ViewRepSourceMgr&, const ViewRepSourceMgr&) = default;
};
struct ViewRepOrientationDef {
  friend bool operator==(const ViewRepOrientationDef&, const ViewRepOrientationDef&) = default;
};
struct ViewRepOrientation {
  std::array<Vector3, 3> vectors{};  // 10, 10, 210
  friend bool operator==(const ViewRepOrientation&, const ViewRepOrientation&) = default;
};
struct ViewRepSectionDefinition {
  std::int32_t first = 0;
  double real = 0.0;
  std::int32_t second = 0;
  std::int32_t third = 0;
  friend bool operator==(const ViewRepSectionDefinition&, const ViewRepSectionDefinition&) = default;
};

}  // namespace kestrand
