// Class-based objects kept as extended objects, chosen by class name after
// upper-casing (several names select one member): the paths, data, sun, light
// list and background bodies here, the other families through
// `object_reading::read_extended_member_by_class`.
#include <algorithm>
#include <iterator>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/extended_object_member_readers.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"
#include "tables/name_key.h"

namespace kestrand {

using object_reading::read_flag;
using object_reading::read_vector;

namespace {

enum class Member {
  None, MotionPath, CurvePath, PointPath, DataTable, DataLink, Sun, SunStudy, LightList, SolidBackground,
  GradientBackground, GroundPlaneBackground, ImageBackground, SkylightBackground, RapidRtEnvironment,
};

struct NamedMember {
  std::string_view name;
  Member member;
};

// The names this reader decodes. SPATIAL_INDEX is recognised and, like the
// classes whose bodies are not decoded yet, gives nothing.
constexpr NamedMember kMembers[] = {
    {"MOTIONPATH", Member::MotionPath}, {"ACDBMOTIONPATH", Member::MotionPath},
    {"CURVEPATH", Member::CurvePath},   {"ACDBCURVEPATH", Member::CurvePath},
    {"POINTPATH", Member::PointPath},   {"ACDBPOINTPATH", Member::PointPath},
    {"DATATABLE", Member::DataTable},   {"DATALINK", Member::DataLink},
    {"SUN", Member::Sun},               {"SUNSTUDY", Member::SunStudy},
    {"LIGHTLIST", Member::LightList},   {"SOLID_BACKGROUND", Member::SolidBackground},
    {"GRADIENT_BACKGROUND", Member::GradientBackground},
    {"GROUND_PLANE_BACKGROUND", Member::GroundPlaneBackground},
    {"IMAGE_BACKGROUND", Member::ImageBackground},
    {"SKYLIGHT_BACKGROUND", Member::SkylightBackground},
    {"RAPIDRTRENDERENVIRONMENT", Member::RapidRtEnvironment},
    {"IBL_BACKGROUND", Member::RapidRtEnvironment},
    {"SPATIAL_INDEX", Member::None},
};

MotionPath read_motion_path(MergedReader& r) {
  MotionPath path;
  path.class_version = r.read_bit_long();
  path.camera_path = r.read_handle_reference();
  path.target_path = r.read_handle_reference();
  path.view = r.read_handle_reference();
  path.frame_count = r.read_bit_short();
  path.frame_rate = r.read_bit_short();
  path.corner_deceleration = read_flag(r);
  return path;
}

DataLinkRecord read_data_link(MergedReader& r) {
  DataLinkRecord link;
  link.adapter = r.read_text();
  link.description = r.read_text();
  link.tooltip = r.read_text();
  link.connection = r.read_text();
  for (std::int32_t& option : link.options) option = r.read_bit_long();
  for (std::int16_t& word : link.update_time) word = r.read_bit_short();
  link.update_status = r.read_bit_long();
  link.update_status_text = r.read_text();
  const std::int32_t count = r.read_checked_count();
  link.custom_data.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    DataLinkCustomItem item;
    item.handle = r.read_handle_reference();
    item.text = r.read_text();
    link.custom_data.push_back(std::move(item));
  }
  link.owner = r.read_handle_reference();
  return link;
}

// Nothing when the table's shape does not fit the record or a column has a
// value type outside 1-6. Type 6 columns (owned references, written with
// group 360) hold handles like type 5; drawings carry them.
std::optional<DataTableBody> read_data_table(MergedReader& r) {
  DataTableBody table;
  table.flags = r.read_bit_short();
  const std::int32_t columns = r.read_checked_count();
  const std::int32_t rows = r.read_checked_count();
  const std::int64_t cells = std::int64_t{columns} * std::int64_t{rows};
  if (cells > std::numeric_limits<std::int32_t>::max() ||
      r.checked_array_count(static_cast<std::int32_t>(cells)) != cells) {
    if (cells > std::numeric_limits<std::int32_t>::max()) r.checked_array_count(-1);
    return std::nullopt;
  }
  table.name = r.read_text();
  table.columns.reserve(static_cast<std::size_t>(columns));
  for (std::int32_t c = 0; c < columns; ++c) {
    DataTableColumnBody column;
    column.value_type = r.read_bit_long();
    if (column.value_type < 1 || column.value_type > 6) return std::nullopt;
    column.name = r.read_text();
    const std::int32_t count = r.checked_array_count(rows);
    column.cells.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
      DataTableCell cell;
      switch (column.value_type) {
        case 1: cell.integer = r.read_bit_long(); break;
        case 2: cell.real = r.read_bit_double(); break;
        case 3: cell.text = r.read_text(); break;
        case 4: cell.point = read_vector(r); break;
        default: cell.handle = r.read_handle_reference(); break;
      }
      column.cells.push_back(std::move(cell));
    }
    table.columns.push_back(std::move(column));
  }
  table.row_count = rows;
  return table;
}

Sun read_sun(MergedReader& r) {
  Sun sun;
  sun.class_version = r.read_bit_long();
  sun.on = read_flag(r);
  sun.color = r.read_color_without_names();
  sun.intensity = r.read_bit_double();
  sun.casts_shadows = read_flag(r);
  sun.julian_day = r.read_bit_long();
  sun.time_ms = r.read_bit_long();
  sun.daylight_saving = read_flag(r);
  sun.shadow_type = r.read_bit_long();
  sun.shadow_map_size = r.read_bit_short();
  sun.shadow_softness = r.read_raw_char();
  return sun;
}

SunStudy read_sun_study(MergedReader& r) {
  SunStudy study;
  study.class_version = r.read_bit_long();
  study.setup_name = r.read_text();
  study.description = r.read_text();
  study.output_type = r.read_bit_long();
  if (study.output_type == 0) {
    study.use_sheet_subset = read_flag(r);
    study.sheet_set_name = r.read_text();
    study.sheet_subset_name = r.read_text();
  }
  study.select_dates_from_calendar = read_flag(r);
  // Items past the limit are read and left out, so later fields stay in place.
  const auto dates = object_reading::cap_count(r.read_checked_count(), SunStudy::kMaxItems);
  study.dates.reserve(dates.keep);
  auto read_date = [&r] {
    SunStudyDate date;
    date.julian_day = r.read_bit_long();
    date.time = r.read_bit_long();
    return date;
  };
  for (std::uint32_t i = 0; i < dates.keep; ++i) study.dates.push_back(read_date());
  for (std::uint32_t i = 0; i < dates.drop && !r.any_failed(); ++i) read_date();
  study.dropped_dates = dates.drop;
  study.select_range = read_flag(r);
  if (study.select_range) {
    study.range_start = r.read_bit_long();
    study.range_end = r.read_bit_long();
    study.range_interval = r.read_bit_long();
  }
  const auto hours = object_reading::cap_count(r.read_checked_count(), SunStudy::kMaxItems);
  study.hours.reserve(hours.keep);
  for (std::uint32_t i = 0; i < hours.keep; ++i) study.hours.push_back(read_flag(r));
  for (std::uint32_t i = 0; i < hours.drop && !r.any_failed(); ++i) read_flag(r);
  study.dropped_hours = hours.drop;
  study.shade_plot_type = r.read_bit_long();
  study.views_per_page = r.read_bit_long();
  study.rows = r.read_bit_long();
  study.columns = r.read_bit_long();
  study.spacing = r.read_bit_double();
  study.lock_viewports = read_flag(r);
  study.label_viewports = read_flag(r);
  study.page_setup_wizard = r.read_handle_reference();
  study.view = r.read_handle_reference();
  study.visual_style = r.read_handle_reference();
  study.text_style = r.read_handle_reference();
  return study;
}

LightList read_light_list(MergedReader& r) {
  LightList list;
  list.class_version = r.read_bit_long();
  const std::int32_t count = r.read_checked_count();
  list.lights.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    LightListEntry entry;
    entry.handle = r.read_handle_reference();
    entry.name = r.read_text();
    list.lights.push_back(std::move(entry));
  }
  return list;
}

ExtendedObjectBody read_background(Member member, MergedReader& r) {
  const std::int32_t class_version = r.read_bit_long();
  switch (member) {
    case Member::SolidBackground: return SolidBackground{class_version, r.read_bit_long()};
    case Member::GradientBackground: {
      GradientBackground background;
      background.class_version = class_version;
      for (std::int32_t& color : background.colors) color = r.read_bit_long();
      background.horizon = r.read_bit_double();
      background.height = r.read_bit_double();
      background.rotation = r.read_bit_double();
      return background;
    }
    case Member::GroundPlaneBackground: {
      GroundPlaneBackground background;
      background.class_version = class_version;
      for (std::int32_t& color : background.colors) color = r.read_bit_long();
      return background;
    }
    case Member::ImageBackground: {
      ImageBackground background;
      background.class_version = class_version;
      background.file_name = r.read_text();
      background.fit_to_screen = read_flag(r);
      background.keep_aspect_ratio = read_flag(r);
      background.tile = read_flag(r);
      background.offset = r.read_2bd();
      background.scale = r.read_2bd();
      return background;
    }
    case Member::SkylightBackground: return SkylightBackground{class_version, r.read_handle_reference()};
    default: {
      RapidRtRenderEnvironment environment;
      environment.class_version = class_version;
      environment.enabled = read_flag(r);
      environment.image_name = r.read_text();
      environment.rotation = r.read_bit_double();
      environment.show_image = read_flag(r);
      environment.secondary_background = r.read_handle_reference();
      return environment;
    }
  }
}

}  // namespace

void DwgObjectReader::read_object_by_class(std::optional<ExtendedObjectBody>& out, MergedReader& r,
                                           std::string_view name, DwgVersionClass version_class,
                                           DwgVersion version) {
  out.reset();
  // Full upper-casing can shorten a name (a two-byte long s becomes S), so the
  // length limits apply to the upper-cased copy. Each letter of an accepted
  // name (29 bytes at most) comes from at most two bytes of the given name.
  if (name.size() < 3 || name.size() > 58) return;
  const std::string upper = name_key(name);
  if (upper.size() < 3 || upper.size() > 29) return;
  const auto found = std::find_if(std::begin(kMembers), std::end(kMembers),
                                  [&upper](const NamedMember& entry) { return entry.name == upper; });
  if (found == std::end(kMembers)) {
    object_reading::read_extended_member_by_class(out, r, upper, version_class, version);
    return;
  }
  switch (found->member) {
    case Member::None: return;
    case Member::MotionPath: out = read_motion_path(r); return;
    case Member::CurvePath: {
      CurvePath path;
      path.class_version = r.read_bit_long();
      path.curve = r.read_handle_reference();
      out = path;
      return;
    }
    case Member::PointPath: {
      PointPath path;
      path.class_version = r.read_bit_short();
      path.point = read_vector(r);
      out = path;
      return;
    }
    case Member::DataTable:
      if (auto table = read_data_table(r)) out = std::move(*table);
      return;
    case Member::DataLink: out = read_data_link(r); return;
    case Member::Sun: out = read_sun(r); return;
    case Member::SunStudy: out = read_sun_study(r); return;
    case Member::LightList: out = read_light_list(r); return;
    default: out = read_background(found->member, r); return;
  }
}

}  // namespace kestrand
