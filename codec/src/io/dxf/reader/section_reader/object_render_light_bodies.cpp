// Bodies of the lighting and render objects: sun, sun study and light list;
// the three render presets with their shared base; render entry, render
// environment and global render options; the six backgrounds.
#include <algorithm>
#include <limits>

#include "io/dxf/reader/section_reader/object_render_bodies.h"

namespace kestrand {
namespace {

// Builds the typed body of one lighting or render object, picked by its kind number. Each reader
// asks for values by marker and code, and many codes repeat within a marker, so the order of the
// calls is what ties a value to its field: adding, dropping or swapping a read of a repeated code
// shifts the later ones. The render presets first read a shared base under its own marker and then
// their own part. Lists are sized by counts that pass through the record's clamp.
constexpr std::uint8_t kVersionAC1027 = 8;
constexpr std::size_t kSunStudyLimit = 10000;
// Together with the record's entry budget, the two limits bound what a count from the file can
// make the readers reserve and loop over.
constexpr std::size_t kLightLimit = 100000;

// No code repeats in this body, so the order of these reads does not matter, unlike in most
// readers below.
Sun read_sun(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbSun";
  Sun s;
  s.class_version = p.i32(m, 90);
  s.on = p.flag(m, 290);
  s.color = p.color(m, 63);
  s.intensity = p.real(m, 40);
  s.casts_shadows = p.flag(m, 291);
  s.julian_day = p.i32(m, 91);
  s.time_ms = p.i32(m, 92);
  s.daylight_saving = p.flag(m, 292);
  s.shadow_type = p.i32(m, 70);
  s.shadow_map_size = p.i16(m, 71);
  s.shadow_softness = static_cast<std::uint8_t>(p.i16(m, 280));
  return s;
}

// A count of the sun study's lists; the part past the limit is recorded as
// dropped.
std::size_t sun_study_count(RenderBodyPairs& p, std::int32_t read, std::uint32_t& dropped) {
  const std::size_t n = p.count(read, kSunStudyLimit);
  // A count of 10250 with enough budget left gives 10000 entries and 250 dropped. A negative count
  // gives no entries and leaves `dropped` as it was.
  if (read > 0 && static_cast<std::uint64_t>(read) > n) dropped = static_cast<std::uint32_t>(read - n);
  return n;
}

SunStudy read_sun_study(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbSunStudy";
  SunStudy s;
  s.class_version = p.i32(m, 90);
  s.setup_name = p.text(m, 1);
  s.description = p.text(m, 2);
  s.output_type = p.i32(m, 70);
  // The subset flag shares code 290 with the hour flags further down, so it must be taken for
  // output type 0 and left alone otherwise; an extra read here would use up the first hour.
  if (s.output_type == 0) {
    s.use_sheet_subset = p.flag(m, 290);
    s.sheet_set_name = p.text(m, 3);
    s.sheet_subset_name = p.text(m, 4);
  }
  s.select_dates_from_calendar = p.flag(m, 291);
  // The first 91 is the number of dates; the second, read after the range, is the number of hours.
  const std::size_t dates = sun_study_count(p, p.i32(m, 91), s.dropped_dates);
  s.dates.reserve(dates);
  for (std::size_t i = 0; i < dates; ++i) {
    SunStudyDate date;
    // Each date takes two 90 values, the day and then the time. With two dates the 90 values run
    // version, day, time, day, time.
    date.julian_day = p.i32(m, 90);
    date.time = p.i32(m, 90);
    s.dates.push_back(date);
  }
  s.select_range = p.flag(m, 292);
  s.range_start = p.i32(m, 93);
  s.range_end = p.i32(m, 94);
  s.range_interval = p.i32(m, 95);
  const std::size_t hours = sun_study_count(p, p.i32(m, 91), s.dropped_hours);
  s.hours.reserve(hours);
  // These flags are the 290 values left after the optional subset flag.
  for (std::size_t i = 0; i < hours; ++i) s.hours.push_back(p.flag(m, 290));
  s.shade_plot_type = p.i32(m, 74);
  s.views_per_page = p.i32(m, 75);
  s.rows = p.i32(m, 76);
  s.columns = p.i32(m, 77);
  s.spacing = p.real(m, 40);
  s.lock_viewports = p.flag(m, 293);
  s.label_viewports = p.flag(m, 294);
  s.page_setup_wizard = p.handle(m, 340);
  s.view = p.handle(m, 341);
  s.visual_style = p.handle(m, 342);
  s.text_style = p.handle(m, 343);
  return s;
}

LightList read_light_list(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbLightList";
  LightList list;
  list.class_version = p.i32(m, 90);
  // The second 90 is the number of lights; the first was the class version, so these two reads
  // must keep their order.
  const std::size_t n = p.count(p.i32(m, 90), kLightLimit);
  list.lights.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    LightListEntry light;
    // Handles and names are separate sequences, paired by position: light i gets the i-th 5 and
    // the i-th 1 value.
    light.handle = p.handle(m, 5);
    light.name = p.text(m, 1);
    list.lights.push_back(std::move(light));
  }
  return list;
}

// The base of the three render presets. The stored class version is the
// read one adjusted by release: RapidRT records count one further at AC1027,
// the others one fewer from AC1027 on.
RenderSettingsCommon read_render_settings_base(RenderBodyPairs& p, bool read_presets_flag, bool rapid_rt) {
  constexpr std::string_view m = "AcDbRenderSettings";
  RenderSettingsCommon c;
  // Held in 64 bits so that adding or taking one at the end of the 32-bit range cannot overflow
  // before the clamp.
  const std::int64_t read = p.i32(m, 90);
  // A read value of 2 at version 8 is stored as 3 for RapidRT and 1 for the others; at version 9
  // it is 2 and 1, and below version 8 both keep 2.
  const std::int64_t adjust = rapid_rt ? (p.version == kVersionAC1027 ? 1 : 0) : (p.version < kVersionAC1027 ? 0 : -1);
  // The adjusted version saturates at the ends of the 32-bit range.
  c.class_version = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      read + adjust, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  c.name = p.text(m, 1);
  // The four flags share code 290 and are told apart by order alone, as are the three texts under
  // code 1.
  c.fog_enabled = p.flag(m, 290);
  c.fog_background_enabled = p.flag(m, 290);
  c.back_faces_enabled = p.flag(m, 290);
  c.environment_image_enabled = p.flag(m, 290);
  c.environment_image_file = p.text(m, 1);
  c.description = p.text(m, 1);
  c.display_index = p.i32(m, 90);
  // The fifth 290 is read on request. Without it `predefined` keeps its default here, and the
  // caller may fill it from its own part.
  if (read_presets_flag) c.predefined = p.flag(m, 290);
  return c;
}

MentalRayRenderSettings read_mental_ray_settings(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbMentalRayRenderSettings";
  MentalRayRenderSettings s;
  // The base uses the marker AcDbRenderSettings, so its reads take nothing from the values of this
  // marker, and the next line gets the first 90 here.
  s.common = read_render_settings_base(p, false, false);
  s.engine_class_version = p.i32(m, 90);
  s.sampling_min = p.i32(m, 90);
  s.sampling_max = p.i32(m, 90);
  s.filter_type = p.i16(m, 70);
  s.filter_width = p.real(m, 40);
  s.filter_height = p.real(m, 40);
  // The length of the array decides how many 40 values are taken, so changing it would shift the
  // luminance, radius and other reals that follow; the same holds for the depth loops over code
  // 90.
  for (double& channel : s.contrast_color) channel = p.real(m, 40);
  s.shadow_mode = p.i16(m, 70);
  s.shadow_maps = p.flag(m, 290);
  s.ray_tracing = p.flag(m, 290);
  for (std::int32_t& depth : s.ray_trace_depths) depth = p.i32(m, 90);
  s.global_illumination = p.flag(m, 290);
  s.gi_sample_count = p.i32(m, 90);
  s.gi_sample_radius_enabled = p.flag(m, 290);
  s.gi_sample_radius = p.real(m, 40);
  s.photons_per_light = p.i32(m, 90);
  for (std::int32_t& depth : s.photon_trace_depths) depth = p.i32(m, 90);
  s.final_gathering = p.flag(m, 290);
  s.fg_ray_count = p.i32(m, 90);
  // Three flags come before the two radii in this block, but flags and reals are separate
  // sequences; what counts is the order within 290 and within 40.
  s.fg_min_radius_enabled = p.flag(m, 290);
  s.fg_max_radius_enabled = p.flag(m, 290);
  s.fg_radius_in_pixels = p.flag(m, 290);
  s.fg_min_radius = p.real(m, 40);
  s.fg_max_radius = p.real(m, 40);
  s.light_luminance_scale = p.real(m, 40);
  s.diagnostic_mode = p.i16(m, 70);
  s.diagnostic_grid_mode = p.i16(m, 70);
  s.diagnostic_grid_size = p.real(m, 40);
  s.diagnostic_photon_mode = p.i16(m, 70);
  s.diagnostic_bsp_mode = p.i16(m, 70);
  s.export_enabled = p.flag(m, 290);
  s.export_file_name = p.text(m, 1);
  s.tile_size = p.i32(m, 90);
  s.tile_order = p.i16(m, 70);
  s.memory_limit = p.i32(m, 90);
  // The last 290 of the body, so it gets the right value when every flag above has been read once.
  s.energy_multiplier_enabled = p.flag(m, 290);
  s.energy_multiplier = p.real(m, 40);
  return s;
}

RapidRtRenderSettings read_rapid_rt_settings(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbRapidRTRenderSettings";
  RapidRtRenderSettings s;
  // The base is told not to read the preset flag, because this body carries it under its own
  // marker; it is filled at the end.
  s.common = read_render_settings_base(p, false, true);
  s.engine_class_version = p.i32(m, 90);
  s.render_target = p.i32(m, 70);
  s.render_level = p.i32(m, 90);
  s.render_time = p.i32(m, 90);
  s.lighting_model = p.i32(m, 70);
  s.filter_type = p.i32(m, 70);
  s.filter_width = p.real(m, 40);
  s.filter_height = p.real(m, 40);
  // Overwrites the default left in the base with the 290 of this marker.
  s.common.predefined = p.flag(m, 290);
  return s;
}

RenderEntry read_render_entry(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbRenderEntry";
  RenderEntry e;
  e.class_version = p.i32(m, 90);
  // Three texts share code 1 in the order image file, preset, view.
  e.image_file_name = p.text(m, 1);
  e.preset_name = p.text(m, 1);
  e.view_name = p.text(m, 1);
  e.width = p.i32(m, 90);
  e.height = p.i32(m, 90);
  // The start values come out of the same run of 70 values as the end values and must be taken
  // first.
  for (std::int16_t& part : e.start) part = p.i16(m, 70);
  for (std::int16_t& part : e.end) part = p.i16(m, 70);
  e.render_time = p.real(m, 40);
  // Takes the 90 values that follow the version, width and height.
  for (std::int32_t& count : e.counts) count = p.i32(m, 90);
  return e;
}

RenderEnvironment read_render_environment(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbRenderEnvironment";
  RenderEnvironment e;
  e.class_version = p.i32(m, 90);
  e.fog_enabled = p.flag(m, 290);
  e.fog_background_enabled = p.flag(m, 290);
  // Each channel keeps the low byte of its 280 value, so 255 stays 255.
  for (std::uint8_t& channel : e.fog_color) channel = static_cast<std::uint8_t>(p.i16(m, 280));
  for (double& value : e.fog) value = p.real(m, 40);
  // The third 290, after the two fog flags.
  e.environment_image_enabled = p.flag(m, 290);
  e.environment_image_file = p.text(m, 1);
  return e;
}

RenderGlobal read_render_global(RenderBodyPairs& p) {
  constexpr std::string_view m = "AcDbRenderGlobal";
  RenderGlobal g;
  g.class_version = p.i32(m, 90);
  g.procedure = p.i32(m, 90);
  g.destination = p.i32(m, 90);
  g.save_enabled = p.flag(m, 290);
  g.save_file_name = p.text(m, 1);
  // The width is the fourth 90 and the height the fifth, after version, procedure and destination.
  g.width = p.i32(m, 90);
  g.height = p.i32(m, 90);
  g.predefined_presets_first = p.flag(m, 290);
  g.high_level_info = p.flag(m, 290);
  return g;
}

// Compares the kind with each background in turn and reads under that type's own marker; a kind
// that matches none gives no body.
std::optional<ExtendedObjectBody> read_background(RenderBodyPairs& p, std::size_t kind) {
  if (kind == render_body_kind<SolidBackground>()) {
    constexpr std::string_view m = "AcDbSolidBackground";
    SolidBackground b;
    b.class_version = p.i32(m, 90);
    b.color = p.i32(m, 90);
    return b;
  }
  if (kind == render_body_kind<SkylightBackground>()) {
    constexpr std::string_view m = "AcDbSkyBackground";
    SkylightBackground b;
    b.class_version = p.i32(m, 90);
    b.sun = p.handle(m, 340);
    return b;
  }
  if (kind == render_body_kind<ImageBackground>()) {
    constexpr std::string_view m = "AcDbImageBackground";
    ImageBackground b;
    b.class_version = p.i32(m, 90);
    b.file_name = p.text(m, 300);
    b.fit_to_screen = p.flag(m, 290);
    b.keep_aspect_ratio = p.flag(m, 291);
    b.tile = p.flag(m, 292);
    b.offset = {p.real(m, 140), p.real(m, 141)};
    b.scale = {p.real(m, 142), p.real(m, 143)};
    return b;
  }
  // The marker for this type is AcDbIBLBackground, which differs from the type name, and it is
  // handled here with the backgrounds.
  if (kind == render_body_kind<RapidRtRenderEnvironment>()) {
    constexpr std::string_view m = "AcDbIBLBackground";
    RapidRtRenderEnvironment b;
    b.class_version = p.i32(m, 90);
    b.enabled = p.flag(m, 290);
    b.image_name = p.text(m, 1);
    b.rotation = p.real(m, 40);
    // The second 290; the first was `enabled`.
    b.show_image = p.flag(m, 290);
    b.secondary_background = p.handle(m, 340);
    return b;
  }
  if (kind == render_body_kind<GroundPlaneBackground>()) {
    constexpr std::string_view m = "AcDbGroundPlaneBackground";
    GroundPlaneBackground b;
    b.class_version = p.i32(m, 90);
    // Colour i has code 90 + i. Colour 0 therefore shares code 90 with the class version and gets
    // the second 90, which is why the version has to be read first; colour 1 gets the 91.
    for (std::size_t i = 0; i < b.colors.size(); ++i) b.colors[i] = p.i32(m, 90 + static_cast<std::int32_t>(i));
    return b;
  }
  if (kind == render_body_kind<GradientBackground>()) {
    constexpr std::string_view m = "AcDbGradientBackground";
    GradientBackground b;
    b.class_version = p.i32(m, 90);
    // A braced list is evaluated from left to right, and the 90 in it is the second one, after the
    // class version.
    b.colors = {p.i32(m, 90), p.i32(m, 91), p.i32(m, 92)};
    b.horizon = p.real(m, 140);
    b.height = p.real(m, 141);
    b.rotation = p.real(m, 142);
    return b;
  }
  return std::nullopt;
}

}  // namespace

// The kind is the index of a type in `ExtendedObjectBody`, computed from the type itself, so
// reordering that variant needs no change here. Kinds not matched by these tests go to
// `read_background`, which has the final say on whether there is a body.
std::optional<ExtendedObjectBody> read_render_light_body(RenderBodyPairs& p, std::size_t kind) {
  if (kind == render_body_kind<Sun>()) return read_sun(p);
  if (kind == render_body_kind<SunStudy>()) return read_sun_study(p);
  if (kind == render_body_kind<LightList>()) return read_light_list(p);
  if (kind == render_body_kind<RenderSettings>()) {
    // The plain preset has its flag in the base part from version 8 on; in older files it is not
    // read and keeps its default.
    return RenderSettings{read_render_settings_base(p, p.version > 7, false)};
  }
  if (kind == render_body_kind<MentalRayRenderSettings>()) return read_mental_ray_settings(p);
  if (kind == render_body_kind<RapidRtRenderSettings>()) return read_rapid_rt_settings(p);
  if (kind == render_body_kind<RenderEntry>()) return read_render_entry(p);
  if (kind == render_body_kind<RenderEnvironment>()) return read_render_environment(p);
  if (kind == render_body_kind<RenderGlobal>()) return read_render_global(p);
  return read_background(p, kind);
}

}  // namespace kestrand
