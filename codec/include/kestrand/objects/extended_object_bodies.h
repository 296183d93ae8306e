// The records of class-based objects the codec keeps as extended objects
// (paths of camera animations, data links and data tables, sun, light lists
// and backgrounds), and `ExtendedObjectBody`, the one record of every kind
// read by class name.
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
#include "kestrand/objects/extended_object_members.h"

namespace kestrand {

struct MotionPath {
  std::int32_t class_version = 0;  // 90
  std::uint64_t camera_path = 0;   // 340
  std::uint64_t target_path = 0;   // 340
  std::uint64_t view = 0;          // 340
  std::int16_t frame_count = 0;    // 90
  std::int16_t frame_rate = 0;     // 90
  bool corner_deceleration = false;
  friend bool operator==(const MotionPath&, const MotionPath&) = default;
};

struct CurvePath {
  std::int32_t class_version = 0;  // 90
  std::uint64_t curve = 0;         // 340
  friend bool operator==(const CurvePath&, const CurvePath&) = default;
};

struct PointPath {
  std::int16_t class_version = 0;  // 90
  Vector3 point;                   // 10
  friend bool operator==(const PointPath&, const PointPath&) = default;
};

struct DataLinkCustomItem {
  std::string text;       // 304
  std::uint64_t handle = 0;  // 330
  friend bool operator==(const DataLinkCustomItem&, const DataLinkCustomItem&) = default;
};

struct DataLinkRecord {
  std::string adapter;            // 1
  std::string description;        // 300
  std::string tooltip;            // 301
  std::string connection;         // 302
  std::array<std::int32_t, 3> options{};       // 90, 91, 92
  std::array<std::int16_t, 8> update_time{};   // 170-177
  std::int32_t update_status = 0;              // 93
  std::string update_status_text;              // 304
  std::vector<DataLinkCustomItem> custom_data;
  std::uint64_t owner = 0;  // 360
  friend bool operator==(const DataLinkRecord&, const DataLinkRecord&) = default;
};

// One cell: only the slot of the column's value type is set.
struct DataTableCell {
  std::int32_t integer = 0;     // 93, type 1
  double real = 0.0;            // 40, type 2
  std::string text;             // 3, type 3
  Vector3 point;                // 10, type 4
  std::uint64_t handle = 0;     // 331, types 5 and 6
  friend bool operator==(const DataTableCell&, const DataTableCell&) = default;
};

struct DataTableColumnBody {
  std::int32_t value_type = 1;  // 92, 1 to 6
  std::string name;             // 2
  std::vector<DataTableCell> cells;
  friend bool operator==(const DataTableColumnBody&, const DataTableColumnBody&) = default;
};

// The DATATABLE member as read; `DataTable` names the object model's table.
struct DataTableBody {
  std::int16_t flags = 0;      // 70
  std::int32_t row_count = 0;  // 91
  std::string name;            // 1
  std::vector<DataTableColumnBody> columns;
  friend bool operator==(const DataTableBody&, const DataTableBody&) = default;
};

struct Sun {
  std::int32_t class_version = 0;  // 90
  bool on = false;                 // 290
  CadColor color = CadColor::by_layer();  // 63
  double intensity = 0.0;          // 40
  bool casts_shadows = false;      // 291
  std::int32_t julian_day = 0;     // 91
  std::int32_t time_ms = 0;        // 92
  bool daylight_saving = false;    // 292
  std::int32_t shadow_type = 0;    // 70
  std::int16_t shadow_map_size = 0;  // 71
  std::uint8_t shadow_softness = 0;  // 280
  friend bool operator==(const Sun&, const Sun&) = default;
};

struct SunStudyDate {
  std::int32_t julian_day = 0;  // 90
  std::int32_t time = 0;        // 90
  friend bool operator==(const SunStudyDate&, const SunStudyDate&) = default;
};

struct SunStudy {
  static constexpr std::uint32_t kMaxItems = 10000;

  std::int32_t class_version = 0;  // 90
  std::string setup_name;          // 1
  std::string description;         // 2
  std::int32_t output_type = 0;    // 70
  bool use_sheet_subset = false;   // 290
  std::string sheet_set_name;      // 3
  std::string sheet_subset_name;   // 4
  bool select_dates_from_calendar = false;  // 291
  std::vector<SunStudyDate> dates;           // at most kMaxItems
  bool select_range = false;                 // 292
  std::int32_t range_start = 0;              // 93
  std::int32_t range_end = 0;                // 94
  std::int32_t range_interval = 0;           // 95
  std::vector<bool> hours;                   // 290 each, at most kMaxItems
  std::uint32_t dropped_dates = 0;  // stored past the limit, read and left out
  std::uint32_t dropped_hours = 0;
  std::int32_t shade_plot_type = 0;  // 74
  std::int32_t views_per_page = 0;   // 75
  std::int32_t rows = 0;             // 76
  std::int32_t columns = 0;          // 77
  double spacing = 0.0;              // 40
  bool lock_viewports = false;       // 293
  bool label_viewports = false;      // 294
  std::uint64_t page_setup_wizard = 0;  // 340
  std::uint64_t view = 0;               // 341
  std::uint64_t visual_style = 0;       // 342
  std::uint64_t text_style = 0;         // 343
  friend bool operator==(const SunStudy&, const SunStudy&) = default;
};

struct LightListEntry {
  std::string name;          // 1
  std::uint64_t handle = 0;  // 5
  friend bool operator==(const LightListEntry&, const LightListEntry&) = default;
};

struct LightList {
  std::int32_t class_version = 0;
  std::vector<LightListEntry> lights;
  friend bool operator==(const LightList&, const LightList&) = default;
};

// Background colours are the raw 32-bit values read.
struct SolidBackground {
  std::int32_t class_version = 0;
  std::int32_t color = 0;
  friend bool operator==(const SolidBackground&, const SolidBackground&) = default;
};

struct GradientBackground {
  std::int32_t class_version = 0;
  std::array<std::int32_t, 3> colors{};  // top, middle, bottom
  double horizon = 0.0;                  // 140
  double height = 0.0;                   // 141
  double rotation = 0.0;                 // 142
  friend bool operator==(const GradientBackground&, const GradientBackground&) = default;
};

struct GroundPlaneBackground {
  std::int32_t class_version = 0;
  // Sky zenith, sky horizon, underground horizon, underground azimuth,
  // ground plane near, ground plane far.
  std::array<std::int32_t, 6> colors{};
  friend bool operator==(const GroundPlaneBackground&, const GroundPlaneBackground&) = default;
};

struct ImageBackground {
  std::int32_t class_version = 0;
  std::string file_name;  // 300
  bool fit_to_screen = false;
  bool keep_aspect_ratio = false;
  bool tile = false;
  std::array<double, 2> offset{};  // 140, 141
  std::array<double, 2> scale{};   // 142, 143
  friend bool operator==(const ImageBackground&, const ImageBackground&) = default;
};

struct SkylightBackground {
  std::int32_t class_version = 0;
  std::uint64_t sun = 0;  // 340
  friend bool operator==(const SkylightBackground&, const SkylightBackground&) = default;
};

struct RapidRtRenderEnvironment {
  std::int32_t class_version = 0;
  bool enabled = false;       // 290
  std::string image_name;     // 1
  double rotation = 0.0;      // 40
  bool show_image = false;    // 290
  std::uint64_t secondary_background = 0;  // 340
  friend bool operator==(const RapidRtRenderEnvironment&, const RapidRtRenderEnvironment&) = default;
};

// A timestamp: a Julian day and the milliseconds of that day; the DXF form
// adds six reals and a list of handles.
struct SpatialIndex {
  std::int32_t julian_day = 0;
  std::int32_t milliseconds = 0;
  std::array<double, 6> reals{};       // 40 under "AcDbSpatialIndex"
  std::vector<std::uint64_t> handles;  // 330
  friend bool operator==(const SpatialIndex&, const SpatialIndex&) = default;
};

// Every kind of extended object, in kind order: the index of the member is
// the object's kind, which names it (`kExtendedObjectNames`), whatever alias
// its record was read under. The first member has no name and is never read.
using ExtendedObjectBody =
    std::variant<std::monostate, SpatialIndex, LayerFilter, PartialViewingIndex, VbaProject, SectionManager,
                 SectionSettings, LightList, Sun, RenderSettings, MentalRayRenderSettings, RapidRtRenderSettings,
                 GradientBackground, GroundPlaneBackground, RapidRtRenderEnvironment, ImageBackground,
                 SkylightBackground, SolidBackground, RenderEntry, RenderEnvironment, RenderGlobal, MotionPath,
                 CurvePath, PointPath, TvDeviceProperties, PointCloudDef, PointCloudDefEx, PointCloudDefReactor,
                 PointCloudDefReactorEx, PointCloudColorMap, NavisworksModelDef, ContextDataManager, SunStudy,
                 DataTableBody, DataLinkRecord, PersSubentMgr, GeoMapImage, DetailViewStyle, SectionViewStyle,
                 AcmeCommandHistory, AcmeScope, AcmeStateMgr, CsacDocumentOptions, ViewRepSourceMgr,
                 ViewRepStandard, ViewRepOrientationDef, ViewRepOrientation, ViewRepSectionDefinition,
                 SyModelSpaceViewSelSet, ViewRep, ViewRepModelSpaceSource>;

}  // namespace kestrand
