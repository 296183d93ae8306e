// Class-based objects of the rendering, section, point-cloud, data and view
// families written from their decoded records: each kind's groups after the
// head and its first subclass marker, in the kind's fixed order.
#include "io/dxf/writer/extended_typed_writer.h"

#include <algorithm>
#include <limits>

#include "io/dxf/writer/entity_writer_p.h"
#include "support/compound_file.h"

namespace kestrand {
namespace {

// Turns a decoded record into an ordered run of DXF groups. write_extended_object first asks
// typed_extended_kind whether the record qualifies, writes the head and first subclass marker
// itself, and then calls write_typed_extended_body, which picks a branch by the record's type.
// Larger kinds go to helpers, and some helpers serve several kinds. Group codes repeat heavily
// within a record, so a value is often identified by its position alone and the order of the write
// calls is part of the format. The target version matters just to the render settings and the view
// styles. List lengths pass through a clamp at 2147483647, so that a count cannot wrap to a
// negative 32-bit value.
std::int64_t extended_count(std::size_t n) {
  return static_cast<std::int64_t>(std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// The version a render-settings record writes: the DXF form of the newer
// releases counts one further (the RapidRT record one fewer at AC1027).
std::int64_t render_settings_version(std::int32_t stored, bool rapid, DwgVersion target) {
  // The stored value is widened to 64 bits before one is added or subtracted, so the extremes of
  // int32 cannot overflow. A stored 2 in a RapidRT record goes out as 1 at AC1027 and as 2 for any
  // other target.
  if (rapid) return target == DwgVersion::AC1027 ? static_cast<std::int64_t>(stored) - 1 : stored;
  // The comparison relies on DwgVersion's underlying values rising with the release. A stored 2 in
  // a record that is not RapidRT goes out as 3 from AC1027 on and as 2 before it.
  const bool newer = static_cast<std::uint8_t>(target) >= static_cast<std::uint8_t>(DwgVersion::AC1027);
  return newer ? static_cast<std::int64_t>(stored) + 1 : stored;
}

// Writes the groups that open all three render-settings kinds. `rapid` affects just the version
// number and `plain` just the closing predefined flag. The plain kind passes false and true, the
// mental ray kind false and false, the RapidRT kind true and false.
void write_render_settings_common(DxfGroupWriter& w, const RenderSettingsCommon& common, bool rapid, bool plain,
                                  DwgVersion target) {
  w.write_i32(90, render_settings_version(common.class_version, rapid, target));
  w.write_string(1, common.name);
  w.write_bool(290, common.fog_enabled);
  w.write_bool(290, common.fog_background_enabled);
  w.write_bool(290, common.back_faces_enabled);
  // The fourth flag goes out too: the reader takes four 290s before the
  // texts, so three would lose it and read the predefined flag in its place.
  w.write_bool(290, common.environment_image_enabled);
  // The image file and the description both use code 1, as the name above does, so their order is
  // what tells the three texts apart. An empty text is still passed to the writer to hold its
  // place.
  w.write_string(1, common.environment_image_file);
  w.write_string(1, common.description);
  w.write_i32(90, common.display_index);
  // The plain record ends with the predefined flag from AC1027 on, and for earlier targets the
  // flag is left out. The RapidRT branch writes the same field itself after its engine groups,
  // because there it belongs at the end of the derived part, and the mental ray branch does not
  // write it.
  if (plain && static_cast<std::uint8_t>(target) >= static_cast<std::uint8_t>(DwgVersion::AC1027)) {
    w.write_bool(290, common.predefined);
  }
}

// Shared by the PointCloudDef and PointCloudDefEx branches, so a change to the order or codes here
// alters both kinds.
void write_point_cloud_definition(DxfGroupWriter& w, const PointCloudDef& d) {
  w.write_i32(90, d.class_version);
  w.write_string(1, d.source_file);
  w.write_bool(280, d.valid);
  w.write_i64(160, static_cast<std::int64_t>(d.point_count));
  w.write_point3d(10, d.extents_min);
  w.write_point3d(11, d.extents_max);
}

// Code 90 has two duties here: the number of ramps once, then the number of steps inside each
// ramp. One ramp with two steps gives 90=1, the name, 70, 90=2, two pairs of 91 and 290, and the
// closing text. An empty list still writes 90=0, which the colour map needs because it writes two
// such lists back to back.
void write_color_ramps(DxfGroupWriter& w, const std::vector<PointCloudColorRamp>& ramps) {
  w.write_i32(90, extended_count(ramps.size()));
  for (const PointCloudColorRamp& ramp : ramps) {
    w.write_string(1, ramp.name);
    w.write_i16(70, ramp.value);
    w.write_i32(90, extended_count(ramp.steps.size()));
    for (const PointCloudColorStep& step : ramp.steps) {
      w.write_i32(91, step.color);
      w.write_bool(290, step.flag);
    }
    // The second text follows the steps, so a reader reaches it by consuming as many 91 and 290
    // pairs as the step count announced.
    w.write_string(1, ramp.second_text);
  }
}

// Writes the part common to both view style kinds, which belongs under the first subclass marker
// already written with the head. It has to be finished before the caller writes its own marker.
void write_view_style_header(DxfGroupWriter& w, const ViewStyleHeader& h, DwgVersion target) {
  w.write_i16(70, h.class_version);
  w.write_string(3, h.description);
  w.write_bool(290, h.modified);
  // This tests for AC1032 exactly, not for that release and later, so a target added to the enum
  // after it would stop here until the condition is widened.
  if (target != DwgVersion::AC1032) return;
  // A record without a display name repeats its description under 300, so the group does not go
  // out blank while a description exists.
  w.write_string(300, h.display_name.empty() ? h.description : h.display_name);
  w.write_i32(90, h.flags);
}

// After its own marker the style is divided into blocks, each opened by a literal 71 holding its
// number: 0 for the flags, 1 for identifier and arrow, 2 for the boundary, 3 for the label, 4 for
// the connection line, border and model edge. Codes 340, 62, 40 and 90 recur from block to block,
// so a field must stay in its block and at its place there.
void write_detail_view_style(DxfGroupWriter& w, const DetailViewStyle& s, DwgVersion target) {
  write_view_style_header(w, s.header, target);
  w.write_string(100, "AcDbDetailViewStyle");
  // This is the derived style's own class version. The shared header has already written a
  // separate one, also under 70, and the marker between them keeps the two apart.
  w.write_i16(70, s.class_version);
  w.write_i16(71, 0);
  w.write_i32(90, s.flags);
  w.write_i16(71, 1);
  w.write_handle(340, s.identifier_style);
  w.write_color(62, s.identifier_color);
  w.write_double(40, s.identifier_height);
  w.write_handle(340, s.arrow_symbol);
  w.write_color(62, s.arrow_color);
  w.write_double(40, s.arrow_size);
  w.write_string(300, s.identifier_exclude);
  w.write_double(40, s.identifier_offset);
  w.write_byte(280, s.identifier_placement);
  w.write_i16(71, 2);
  w.write_handle(340, s.boundary_linetype);
  w.write_i32(90, s.boundary_line_weight);
  w.write_color(62, s.boundary_color);
  w.write_i16(71, 3);
  w.write_handle(340, s.label_style);
  w.write_color(62, s.label_color);
  w.write_double(40, s.label_height);
  w.write_i32(90, s.label_attachment);
  w.write_double(40, s.label_offset);
  w.write_i32(90, s.label_alignment);
  w.write_string(300, s.label_pattern);
  w.write_i16(71, 4);
  w.write_handle(340, s.connection_linetype);
  w.write_i32(90, s.connection_line_weight);
  w.write_color(62, s.connection_color);
  w.write_handle(340, s.border_linetype);
  w.write_i32(90, s.border_line_weight);
  w.write_color(62, s.border_color);
  w.write_byte(280, s.model_edge);
}

// Uses the same numbered 71 blocks as the detail style, but with different contents: block 1 has
// two arrow symbols and an arrow extension, block 2 covers the plane and bend lines, and block 4
// holds the hatch. The two functions cannot be merged by swapping field names.
void write_section_view_style(DxfGroupWriter& w, const SectionViewStyle& s, DwgVersion target) {
  write_view_style_header(w, s.header, target);
  w.write_string(100, "AcDbSectionViewStyle");
  w.write_i16(70, s.class_version);
  w.write_i16(71, 0);
  w.write_i32(90, s.flags);
  w.write_i16(71, 1);
  w.write_handle(340, s.identifier_style);
  w.write_color(62, s.identifier_color);
  w.write_double(40, s.identifier_height);
  // Start and end symbols are consecutive 340 handles with nothing else to mark them, so swapping
  // these two calls would exchange the arrows.
  w.write_handle(340, s.arrow_start);
  w.write_handle(340, s.arrow_end);
  w.write_color(62, s.arrow_color);
  w.write_double(40, s.arrow_size);
  w.write_string(300, s.identifier_exclude);
  w.write_double(40, s.arrow_extension);
  w.write_i32(90, s.identifier_position);
  w.write_double(40, s.identifier_offset);
  w.write_i32(90, s.arrow_position);
  w.write_i16(71, 2);
  w.write_handle(340, s.plane_linetype);
  w.write_i32(90, s.plane_line_weight);
  w.write_color(62, s.plane_color);
  w.write_handle(340, s.bend_linetype);
  w.write_i32(90, s.bend_line_weight);
  w.write_color(62, s.bend_color);
  w.write_double(40, s.bend_length);
  // DXF carries the end line length, read last from the DWG record, before the overshoot.
  w.write_double(40, s.end_length);
  w.write_double(40, s.end_overshoot);
  w.write_i16(71, 3);
  w.write_handle(340, s.label_style);
  w.write_color(62, s.label_color);
  w.write_double(40, s.label_height);
  w.write_i32(90, s.label_attachment);
  w.write_double(40, s.label_offset);
  w.write_i32(90, s.label_alignment);
  w.write_string(300, s.label_pattern);
  w.write_i16(71, 4);
  w.write_color(62, s.hatch_color);
  w.write_color(62, s.hatch_background);
  w.write_string(300, s.hatch_pattern);
  w.write_double(40, s.hatch_scale);
  w.write_i32(90, s.hatch_transparency);
  w.write_bool(290, s.first_flag);
  w.write_bool(290, s.second_flag);
  // The angles share code 40 with the hatch scale written earlier, and this count says how many of
  // the 40s that follow are angles. With no angles the record ends at 90=0.
  w.write_i32(90, extended_count(s.hatch_angles.size()));
  for (double angle : s.hatch_angles) w.write_double(40, angle);
}

// Writes two nested lists, the section types and the geometry settings within each type. Codes 90,
// 91 and 92 are reused at each level with other meanings, and the literal start and end texts show
// which level a group belongs to. The lists are counted as well, so counts and end texts both have
// to match what the loops write.
void write_section_settings(DxfGroupWriter& w, const SectionSettings& s) {
  w.write_i32(90, s.current_type);
  w.write_i32(91, extended_count(s.types.size()));
  for (const SectionTypeSettings& type : s.types) {
    // The start text uses code 1, which the destination file also uses further down in the same
    // block. Being the first group of the block is what makes it the start text.
    w.write_string(1, "SectionTypeSettings");
    w.write_i32(90, type.section_type);
    w.write_i32(91, type.generation_flags);
    w.write_i32(92, extended_count(type.sources.size()));
    for (std::uint64_t source : type.sources) w.write_handle(330, source);
    w.write_handle(331, type.destination_block);
    w.write_string(1, type.destination_file);
    w.write_i32(93, extended_count(type.geometry.size()));
    for (const SectionGeometrySettings& g : type.geometry) {
      // Code 2 opens a geometry block here and later carries the hatch pattern name, so this
      // literal has to come before the block's other groups.
      w.write_string(2, "SectionGeometrySettings");
      w.write_i32(90, g.geometry_type);
      w.write_i32(91, g.word91);
      w.write_i32(92, g.word92);
      w.write_color(62, g.color);
      w.write_string(8, g.layer);
      w.write_string(6, g.linetype);
      w.write_double(40, g.linetype_scale);
      w.write_string(1, g.plot_style);
      w.write_i32(370, g.line_weight);
      w.write_i16(70, g.face_transparency);
      w.write_i16(71, g.edge_transparency);
      w.write_i16(72, g.hatch_pattern_type);
      w.write_string(2, g.hatch_pattern);
      w.write_double(41, g.hatch_angle);
      w.write_double(42, g.hatch_spacing);
      w.write_double(43, g.hatch_scale);
      w.write_string(3, "SectionGeometrySettingsEnd");
    }
    // This end text has the same code 3 as the one closing each geometry block; the wording
    // differs and it comes after the last geometry block. It is written even for a type with no
    // geometry.
    w.write_string(3, "SectionTypeSettingsEnd");
  }
}

void write_sun_study(DxfGroupWriter& w, const SunStudy& s) {
  w.write_i32(90, s.class_version);
  w.write_string(1, s.setup_name);
  w.write_string(2, s.description);
  w.write_i32(70, s.output_type);
  // The sheet set groups go out for output type 0 alone; for other types the stored names and
  // subset flag are not written. A reader therefore has to look at the 70 above to know whether a
  // 290 comes next or the 291.
  if (s.output_type == 0) {
    w.write_bool(290, s.use_sheet_subset);
    w.write_string(3, s.sheet_set_name);
    w.write_string(4, s.sheet_subset_name);
  }
  w.write_bool(291, s.select_dates_from_calendar);
  w.write_i32(91, extended_count(s.dates.size()));
  // Each date takes two groups under the same code, the day and then the time. Two dates give 91=2
  // followed by four 90s, so the count is in dates and not in groups.
  for (const SunStudyDate& date : s.dates) {
    w.write_i32(90, date.julian_day);
    w.write_i32(90, date.time);
  }
  w.write_bool(292, s.select_range);
  // The three range values depend on the flag just written. When it is false they are omitted, and
  // any values held in the record do not reach the file.
  if (s.select_range) {
    w.write_i32(93, s.range_start);
    w.write_i32(94, s.range_end);
    w.write_i32(95, s.range_interval);
  }
  // Code 91 appears a second time, now as the number of hours; the first was the number of dates.
  // The 292 group between them separates the two lists.
  w.write_i32(91, extended_count(s.hours.size()));
  for (bool hour : s.hours) w.write_bool(290, hour);
  w.write_i32(74, s.shade_plot_type);
  w.write_i32(75, s.views_per_page);
  w.write_i32(76, s.rows);
  w.write_i32(77, s.columns);
  w.write_double(40, s.spacing);
  w.write_bool(293, s.lock_viewports);
  w.write_bool(294, s.label_viewports);
  w.write_handle(340, s.page_setup_wizard);
  w.write_handle(341, s.view);
  w.write_handle(342, s.visual_style);
  w.write_handle(343, s.text_style);
}

void write_data_link(DxfGroupWriter& w, const DataLinkRecord& d) {
  w.write_string(1, d.adapter);
  w.write_string(300, d.description);
  w.write_string(301, d.tooltip);
  w.write_string(302, d.connection);
  w.write_i32(90, d.options[0]);
  w.write_i32(91, d.options[1]);
  w.write_i32(92, d.options[2]);
  // The element index sets the group code: element 0 goes to 170, element 1 to 171, and so on.
  // Changing the array's length would change which codes are used.
  for (std::size_t i = 0; i < d.update_time.size(); ++i) w.write_i16(170 + static_cast<std::int32_t>(i), d.update_time[i]);
  w.write_i32(93, d.update_status);
  w.write_string(304, d.update_status_text);
  // The count is followed by the literal frame from CUSTOMDATA to DATAMAP_END, which is written
  // even with no items. Inside the frame 304 is an item's text, while the 304 just above it is the
  // update status text, so the frame has to stay closed around the items.
  w.write_i32(94, extended_count(d.custom_data.size()));
  w.write_string(305, "CUSTOMDATA");
  w.write_string(1, "DATAMAP_BEGIN");
  for (const DataLinkCustomItem& item : d.custom_data) {
    w.write_handle(330, item.handle);
    w.write_string(304, item.text);
  }
  w.write_string(309, "DATAMAP_END");
  w.write_handle(360, d.owner);
}

// Opens with the marker of the derived class, since the caller has already written the base marker
// with the head. The words and the transform go out with no count, so their lengths are a fixed
// part of the layout that a reader has to know.
void write_model_space_source(DxfGroupWriter& w, const ViewRepModelSpaceSource& s) {
  w.write_string(100, "AcDbViewRepModelSpaceSource");
  w.write_bool(290, s.flag);
  for (std::int32_t word : s.words) w.write_i32(90, word);
  for (double value : s.transform) w.write_double(40, value);
  w.write_i32(90, s.words2[0]);
  w.write_i32(90, s.words2[1]);
  // The handle under code 5 is part of the body, apart from anything the object's head carries,
  // and it separates the two preceding 90s from the 90 that opens the source part.
  w.write_handle(5, s.own_handle);
  w.write_i32(90, s.source.word90);
  w.write_i16(70, s.source.words70[0]);
  w.write_i16(70, s.source.words70[1]);
  for (std::uint8_t byte : s.source.bytes) w.write_byte(280, byte);
  w.write_handle(330, s.handles[0]);
  w.write_handle(330, s.handles[1]);
  w.write_i32(90, s.words3[0]);
  w.write_i32(90, s.words3[1]);
  w.write_handle(350, s.handle350);
}

}  // namespace

// Expects the head and first subclass marker to be in the output already. Returns false, with
// nothing written, for a type that has no branch. write_extended_object ignores the result and
// relies on typed_extended_kind beforehand, so a new record type needs a branch here and a
// matching answer there; accepted there without a branch, it would go out as head and marker
// alone.
bool write_typed_extended_body(DxfGroupWriter& w, DwgVersion target, const ExtendedObjectBody& body) {
  bool written = true;
  std::visit(
      [&](const auto& b) {
        using T = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<T, SpatialIndex>) {
          // The day and the milliseconds are joined into one fractional day number, with 8.64e7
          // milliseconds to the day. Day 2451545 with 43200000 ms gives 2451545.5. The value
          // belongs to the base index class, so it precedes the spatial index marker.
          w.write_double(40, b.julian_day + b.milliseconds / 8.64e7);
          w.write_string(100, "AcDbSpatialIndex");
        } else if constexpr (std::is_same_v<T, LayerFilter>) {
          w.write_i32(90, extended_count(b.names.size()));
          for (const std::string& name : b.names) w.write_string(8, name);
        } else if constexpr (std::is_same_v<T, PartialViewingIndex>) {
          w.write_i32(90, extended_count(b.entries.size()));
          // The flag comes from the record and is not derived from the list, so it can differ from
          // what the count above suggests.
          w.write_bool(290, b.has_entries);
          for (const PartialViewingEntry& entry : b.entries) {
            w.write_point3d(10, entry.extents_min);
            w.write_point3d(11, entry.extents_max);
            w.write_handle(330, entry.object);
          }
        } else if constexpr (std::is_same_v<T, VbaProject>) {
          // The project is rebuilt into a compound file first because the 90 group announces its
          // total byte length, ahead of the 310 data.
          const std::vector<std::uint8_t> bytes = build_compound_file(b.project);
          w.write_i32(90, extended_count(bytes.size()));
          w.write_binary_pieces(310, bytes);
        } else if constexpr (std::is_same_v<T, SectionManager>) {
          w.write_bool(70, b.requires_full_update);
          w.write_i32(90, extended_count(b.sections.size()));
          for (std::uint64_t section : b.sections) w.write_handle(330, section);
        } else if constexpr (std::is_same_v<T, SectionSettings>) {
          write_section_settings(w, b);
        } else if constexpr (std::is_same_v<T, LightList>) {
          // Two 90s in a row: the class version, then the number of lights. Each light then adds a
          // handle and a name.
          w.write_i32(90, b.class_version);
          w.write_i32(90, extended_count(b.lights.size()));
          for (const LightListEntry& light : b.lights) {
            w.write_handle(5, light.handle);
            w.write_string(1, light.name);
          }
        } else if constexpr (std::is_same_v<T, Sun>) {
          w.write_i32(90, b.class_version);
          w.write_bool(290, b.on);
          w.write_color(63, b.color);
          // A true colour would otherwise be lost to its nearest palette index.
          if (b.color.is_rgb()) w.write_i32(421, b.color.rgb24());
          w.write_double(40, b.intensity);
          w.write_bool(291, b.casts_shadows);
          w.write_i32(91, b.julian_day);
          w.write_i32(92, b.time_ms);
          w.write_bool(292, b.daylight_saving);
          w.write_i32(70, b.shadow_type);
          w.write_i16(71, b.shadow_map_size);
          w.write_byte(280, b.shadow_softness);
        } else if constexpr (std::is_same_v<T, RenderSettings>) {
          write_render_settings_common(w, b.common, false, true, target);
        } else if constexpr (std::is_same_v<T, MentalRayRenderSettings>) {
          // The shared groups come first, under the base marker, and the engine's own groups
          // follow the second marker. Nearly everything after that reuses codes 90, 70, 40 and
          // 290, so a field inserted or moved shifts the meaning of later ones.
          write_render_settings_common(w, b.common, false, false, target);
          w.write_string(100, "AcDbMentalRayRenderSettings");
          w.write_i32(90, b.engine_class_version);
          w.write_i32(90, b.sampling_min);
          w.write_i32(90, b.sampling_max);
          w.write_i16(70, b.filter_type);
          w.write_double(40, b.filter_width);
          w.write_double(40, b.filter_height);
          // The colour channels have no count and directly follow the filter width and height,
          // also under 40. A reader tells them apart by number alone, as with the trace depths
          // further down.
          for (double channel : b.contrast_color) w.write_double(40, channel);
          w.write_i16(70, b.shadow_mode);
          w.write_bool(290, b.shadow_maps);
          w.write_bool(290, b.ray_tracing);
          for (std::int32_t depth : b.ray_trace_depths) w.write_i32(90, depth);
          w.write_bool(290, b.global_illumination);
          w.write_i32(90, b.gi_sample_count);
          w.write_bool(290, b.gi_sample_radius_enabled);
          w.write_double(40, b.gi_sample_radius);
          w.write_i32(90, b.photons_per_light);
          for (std::int32_t depth : b.photon_trace_depths) w.write_i32(90, depth);
          w.write_bool(290, b.final_gathering);
          w.write_i32(90, b.fg_ray_count);
          w.write_bool(290, b.fg_min_radius_enabled);
          w.write_bool(290, b.fg_max_radius_enabled);
          w.write_bool(290, b.fg_radius_in_pixels);
          w.write_double(40, b.fg_min_radius);
          w.write_double(40, b.fg_max_radius);
          w.write_double(40, b.light_luminance_scale);
          w.write_i16(70, b.diagnostic_mode);
          w.write_i16(70, b.diagnostic_grid_mode);
          w.write_double(40, b.diagnostic_grid_size);
          w.write_i16(70, b.diagnostic_photon_mode);
          w.write_i16(70, b.diagnostic_bsp_mode);
          w.write_bool(290, b.export_enabled);
          w.write_string(1, b.export_file_name);
          w.write_i32(90, b.tile_size);
          w.write_i16(70, b.tile_order);
          w.write_i32(90, b.memory_limit);
          w.write_bool(290, b.energy_multiplier_enabled);
          w.write_double(40, b.energy_multiplier);
        } else if constexpr (std::is_same_v<T, RapidRtRenderSettings>) {
          write_render_settings_common(w, b.common, true, false, target);
          w.write_string(100, "AcDbRapidRTRenderSettings");
          w.write_i32(90, b.engine_class_version);
          w.write_i32(70, b.render_target);
          w.write_i32(90, b.render_level);
          w.write_i32(90, b.render_time);
          w.write_i32(70, b.lighting_model);
          w.write_i32(70, b.filter_type);
          w.write_double(40, b.filter_width);
          w.write_double(40, b.filter_height);
          // Written for every target, unlike the plain record's flag, which depends on the
          // version.
          w.write_bool(290, b.common.predefined);
        } else if constexpr (std::is_same_v<T, GradientBackground>) {
          w.write_i32(90, b.class_version);
          // The first colour shares code 90 with the class version before it, while the other two
          // have codes of their own.
          w.write_i32(90, b.colors[0]);
          w.write_i32(91, b.colors[1]);
          w.write_i32(92, b.colors[2]);
          w.write_double(140, b.horizon);
          w.write_double(141, b.height);
          w.write_double(142, b.rotation);
        } else if constexpr (std::is_same_v<T, GroundPlaneBackground>) {
          w.write_i32(90, b.class_version);
          // Codes rise with the index from 90, so colour 0 repeats the code of the class version
          // above, colour 1 gets 91 and colour 2 gets 92.
          for (std::size_t i = 0; i < b.colors.size(); ++i) w.write_i32(90 + static_cast<std::int32_t>(i), b.colors[i]);
        } else if constexpr (std::is_same_v<T, RapidRtRenderEnvironment>) {
          w.write_i32(90, b.class_version);
          w.write_bool(290, b.enabled);
          w.write_string(1, b.image_name);
          w.write_double(40, b.rotation);
          w.write_bool(290, b.show_image);
          w.write_handle(340, b.secondary_background);
        } else if constexpr (std::is_same_v<T, ImageBackground>) {
          w.write_i32(90, b.class_version);
          w.write_string(300, b.file_name);
          w.write_bool(290, b.fit_to_screen);
          w.write_bool(291, b.keep_aspect_ratio);
          w.write_bool(292, b.tile);
          w.write_double(140, b.offset[0]);
          w.write_double(141, b.offset[1]);
          w.write_double(142, b.scale[0]);
          w.write_double(143, b.scale[1]);
        } else if constexpr (std::is_same_v<T, SkylightBackground>) {
          w.write_i32(90, b.class_version);
          w.write_handle(340, b.sun);
        } else if constexpr (std::is_same_v<T, SolidBackground>) {
          w.write_i32(90, b.class_version);
          w.write_i32(90, b.color);
        } else if constexpr (std::is_same_v<T, RenderEntry>) {
          w.write_i32(90, b.class_version);
          w.write_string(1, b.image_file_name);
          w.write_string(1, b.preset_name);
          w.write_string(1, b.view_name);
          w.write_i32(90, b.width);
          w.write_i32(90, b.height);
          // Start and end parts run together under code 70 without counts, so the array lengths
          // decide where one ends and the other begins.
          for (std::int16_t part : b.start) w.write_i16(70, part);
          for (std::int16_t part : b.end) w.write_i16(70, part);
          w.write_double(40, b.render_time);
          for (std::int32_t count : b.counts) w.write_i32(90, count);
        } else if constexpr (std::is_same_v<T, RenderEnvironment>) {
          w.write_i32(90, b.class_version);
          w.write_bool(290, b.fog_enabled);
          w.write_bool(290, b.fog_background_enabled);
          for (std::uint8_t channel : b.fog_color) w.write_byte(280, channel);
          for (double value : b.fog) w.write_double(40, value);
          w.write_bool(290, b.environment_image_enabled);
          w.write_string(1, b.environment_image_file);
        } else if constexpr (std::is_same_v<T, RenderGlobal>) {
          w.write_i32(90, b.class_version);
          w.write_i32(90, b.procedure);
          w.write_i32(90, b.destination);
          w.write_bool(290, b.save_enabled);
          w.write_string(1, b.save_file_name);
          w.write_i32(90, b.width);
          w.write_i32(90, b.height);
          w.write_bool(290, b.predefined_presets_first);
          w.write_bool(290, b.high_level_info);
        } else if constexpr (std::is_same_v<T, MotionPath>) {
          w.write_i32(90, b.class_version);
          w.write_handle(340, b.camera_path);
          w.write_handle(340, b.target_path);
          w.write_handle(340, b.view);
          w.write_i32(90, b.frame_count);
          w.write_i32(90, b.frame_rate);
          w.write_bool(290, b.corner_deceleration);
        } else if constexpr (std::is_same_v<T, CurvePath>) {
          w.write_i32(90, b.class_version);
          w.write_handle(340, b.curve);
        } else if constexpr (std::is_same_v<T, PointPath>) {
          w.write_i32(90, b.class_version);
          w.write_point3d(10, b.point);
        } else if constexpr (std::is_same_v<T, TvDeviceProperties>) {
          w.write_i32(90, b.class_version);
          w.write_i16(70, b.value70);
          w.write_i32(91, b.value91);
          // Each value gets its own code counted up from 160, so its index can be read back from
          // the code.
          for (std::size_t i = 0; i < b.values160.size(); ++i) {
            w.write_i64(160 + static_cast<std::int32_t>(i), static_cast<std::int64_t>(b.values160[i]));
          }
          w.write_i32(92, b.value92);
          w.write_double(40, b.reals[0]);
          w.write_double(41, b.reals[1]);
        } else if constexpr (std::is_same_v<T, PointCloudDef>) {
          write_point_cloud_definition(w, b);
        } else if constexpr (std::is_same_v<T, PointCloudDefEx>) {
          // Just the shared definition goes out for this kind, giving it the same body as
          // PointCloudDef.
          write_point_cloud_definition(w, b.def);
        } else if constexpr (std::is_same_v<T, PointCloudDefReactor> || std::is_same_v<T, PointCloudDefReactorEx>) {
          w.write_i32(90, b.class_version);
        } else if constexpr (std::is_same_v<T, PointCloudColorMap>) {
          w.write_i16(70, b.class_version);
          // The scheme names are written without a count. The first 90 of the ramps that follow
          // marks their end.
          for (const std::string& scheme : b.schemes) w.write_string(1, scheme);
          write_color_ramps(w, b.first_ramps);
          write_color_ramps(w, b.second_ramps);
        } else if constexpr (std::is_same_v<T, NavisworksModelDef>) {
          w.write_i16(70, b.class_version);
          w.write_string(1, b.path);
          w.write_bool(290, b.first_flag);
          w.write_point3d(10, b.extents_min);
          w.write_point3d(11, b.extents_max);
          w.write_bool(290, b.second_flag);
        } else if constexpr (std::is_same_v<T, ContextDataManager>) {
          w.write_handle(340, b.manager);
          w.write_i32(90, extended_count(b.sub_managers.size()));
          // Code 340 is used for the manager and again for each sub-manager. The 90 gives the
          // number of sub-managers, and each has its own 91 for its entries, which is written as 0
          // when it has none.
          for (const ContextSubManager& sub : b.sub_managers) {
            w.write_handle(340, sub.handle);
            w.write_i32(91, extended_count(sub.entries.size()));
            for (const ContextDataEntry& entry : sub.entries) {
              w.write_handle(350, entry.handle);
              w.write_string(3, entry.name);
            }
          }
        } else if constexpr (std::is_same_v<T, SunStudy>) {
          write_sun_study(w, b);
        } else if constexpr (std::is_same_v<T, DataLinkRecord>) {
          write_data_link(w, b);
        } else if constexpr (std::is_same_v<T, PersSubentMgr>) {
          // Everything in this record has code 90: the words without a count, then two lists each
          // led by its length. With first = {7, 8} and an empty second list, the words are
          // followed by 2, 7, 8, 0. A missing zero would leave the record one group short.
          for (std::int32_t word : b.words) w.write_i32(90, word);
          w.write_i32(90, extended_count(b.first.size()));
          for (std::int32_t value : b.first) w.write_i32(90, value);
          w.write_i32(90, extended_count(b.second.size()));
          for (std::int32_t value : b.second) w.write_i32(90, value);
        } else if constexpr (std::is_same_v<T, GeoMapImage>) {
          w.write_i32(90, b.class_version);
          w.write_point3d(10, b.position);
          w.write_point2d(13, b.size[0], b.size[1]);
          w.write_i16(70, b.display_options);
          w.write_bool(280, b.display);
          w.write_byte(281, b.brightness);
          w.write_byte(282, b.contrast);
          w.write_byte(283, b.fade);
        } else if constexpr (std::is_same_v<T, DetailViewStyle>) {
          write_detail_view_style(w, b, target);
        } else if constexpr (std::is_same_v<T, SectionViewStyle>) {
          write_section_view_style(w, b, target);
        } else if constexpr (std::is_same_v<T, ViewRepSourceMgr>) {
          w.write_bool(290, b.flag);
          w.write_handle(350, b.handle);
          w.write_i32(90, b.word);
        } else if constexpr (std::is_same_v<T, ViewRepStandard>) {
          for (std::int32_t word : b.words) w.write_i32(90, word);
        } else if constexpr (std::is_same_v<T, ViewRepOrientation>) {
          // The first two vectors share code 10 and are told apart by order, while the third has
          // 210.
          w.write_point3d(10, b.vectors[0]);
          w.write_point3d(10, b.vectors[1]);
          w.write_point3d(210, b.vectors[2]);
        } else if constexpr (std::is_same_v<T, ViewRepSectionDefinition>) {
          w.write_string(100, "AcDbViewRepSectionDefinition");
          w.write_i32(90, b.first);
          w.write_double(40, b.real);
          w.write_i32(90, b.second);
          w.write_i32(90, b.third);
        } else if constexpr (std::is_same_v<T, SyModelSpaceViewSelSet>) {
          w.write_i32(90, b.class_version);
          w.write_i32(90, extended_count(b.handles.size()));
          for (std::uint64_t handle : b.handles) w.write_handle(330, handle);
        } else if constexpr (std::is_same_v<T, ViewRepModelSpaceSource>) {
          write_model_space_source(w, b);
        } else if constexpr (std::is_same_v<T, ViewRep>) {
          write_view_rep(w, b);
        } else {
          // Kinds written as the head alone and the data table (written from
          // its own record).
          written = false;
        }
      },
      body);
  // Stays true unless the final branch ran, so it reports that a branch existed for the type, not
  // that the output succeeded.
  return written;
}

// Works by exclusion: any type not named here counts as typed. The named ones are those that end
// in the final branch of write_typed_extended_body. For them write_extended_object writes the head
// and marker, then either stops or adds the kept group-coded items, depending on the kind; a data
// table with its own typed record has been handled before this test.
bool typed_extended_kind(const ExtendedObjectBody& body) {
  return !std::holds_alternative<std::monostate>(body) && !std::holds_alternative<DataTableBody>(body) &&
         !std::holds_alternative<AcmeCommandHistory>(body) &&
         !std::holds_alternative<AcmeScope>(body) && !std::holds_alternative<AcmeStateMgr>(body) &&
         !std::holds_alternative<CsacDocumentOptions>(body) && !std::holds_alternative<ViewRepOrientationDef>(body);
}

}  // namespace kestrand
