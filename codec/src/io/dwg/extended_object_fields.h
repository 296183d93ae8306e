// The DWG fields of the extended-object records, in stream order, as one
// description for the reader and the object writer (see record_fields.h).
// Each `visit_fields` follows the record's common object data.
#pragma once

#include <algorithm>
#include <cstdint>
#include <variant>
#include <vector>

#include "core/record_fields.h"
#include "kestrand/io/dwg/version_class.h"
#include "kestrand/objects/extended_object_bodies.h"

namespace kestrand::record_fields {

// ----- paths, sun, light list, backgrounds ---------------------------------------

template <class S, Is<MotionPath> R>
void visit_fields(S& s, R& b) {
  // The type of s decides whether a call reads or writes, so the sequence of calls is the layout
  // for both directions. Swapping two calls changes reader and writer together: they would still
  // agree with each other, but no longer with DWG files.
  s.bl(b.class_version);
  s.h(5, b.camera_path);
  s.h(5, b.target_path);
  s.h(5, b.view);
  s.bs(b.frame_count);
  s.bs(b.frame_rate);
  s.b(b.corner_deceleration);
}

template <class S, Is<CurvePath> R>
void visit_fields(S& s, R& b) {
  s.bl(b.class_version);
  s.h(5, b.curve);
}

template <class S, Is<PointPath> R>
void visit_fields(S& s, R& b) {
  // The class version is a BS here, while MotionPath and CurvePath store theirs as a BL. Using the
  // wider type would shift the point behind it.
  s.bs(b.class_version);
  s.p3(b.point);
}

template <class S, Is<DataLinkRecord> R>
void visit_fields(S& s, R& b) {
  s.t(b.adapter);
  s.t(b.description);
  s.t(b.tooltip);
  s.t(b.connection);
  // each_of is not given the stream, so it can store no count. The array's own length is part of
  // the layout, and resizing the member changes the record.
  each_of(b.options, [&](auto& v) { s.bl(v); });
  each_of(b.update_time, [&](auto& v) { s.bs(v); });
  s.bl(b.update_status);
  s.t(b.update_status_text);
  // This list varies in length, so list_bl gets the stream and puts a BL count ahead of the items.
  list_bl(s, b.custom_data, [&](auto& item) {
    s.h(3, item.handle);
    s.t(item.text);
  });
  s.h(3, b.owner);
}

template <class S, Is<Sun> R>
void visit_fields(S& s, R& b) {
  s.bl(b.class_version);
  s.b(b.on);
  s.color(b.color);
  s.bd(b.intensity);
  s.b(b.casts_shadows);
  s.bl(b.julian_day);
  s.bl(b.time_ms);
  s.b(b.daylight_saving);
  s.bl(b.shadow_type);
  s.bs(b.shadow_map_size);
  s.rc(b.shadow_softness);
}

// Three parts of this record depend on values read earlier in it: the sheet fields on output_type,
// the range on select_range, and the lists on their counts. Each deciding value must stay ahead of
// the part it controls.
template <class S, Is<SunStudy> R>
void visit_fields(S& s, R& b) {
  s.bl(b.class_version);
  s.t(b.setup_name);
  s.t(b.description);
  s.bl(b.output_type);
  // When reading, this tests the value the call just above has stored. For any other output type
  // the three fields are not in the stream, and the members keep what they held.
  if (b.output_type == 0) {
    s.b(b.use_sheet_subset);
    s.t(b.sheet_set_name);
    s.t(b.sheet_subset_name);
  }
  s.b(b.select_dates_from_calendar);
  // Items past the cap are read and left out, so the fields after each list
  // are read from their own place, not from the middle of the list.
  capped_list_bl(s, b.dates, SunStudy::kMaxItems, b.dropped_dates, [&](auto& date) {
    s.bl(date.julian_day);
    s.bl(date.time);
  });
  s.b(b.select_range);
  // The three range values exist only when the flag is set, so the next field in the stream is
  // either range_start or the count of the hours.
  if (b.select_range) {
    s.bl(b.range_start);
    s.bl(b.range_end);
    s.bl(b.range_interval);
  }
  // The hours are a bit vector: each is read into a plain flag.
  if constexpr (S::kReading) {
    // A bit vector hands out proxies, not references to bool, so the list helper fills a vector of
    // char, whose elements can be referenced.
    std::vector<char> hours;
    capped_list_bl(s, hours, SunStudy::kMaxItems, b.dropped_hours, [&](char& hour) {
      bool flag = false;
      s.b(flag);
      hour = flag ? 1 : 0;
    });
    // Replaces the former hours as a whole: the characters 1, 0, 1 become true, false, true.
    b.hours.assign(hours.begin(), hours.end());
  } else {
    // The loop runs to the count that count_bl returns, not to hours.size(), so the number of
    // flags follows that count.
    const std::int32_t count = s.count_bl(b.hours.size());
    for (std::int32_t i = 0; i < count; ++i) {
      // Copied into a plain bool, because indexing a bit vector does not give the reference that
      // the stream call takes.
      const bool flag = b.hours[static_cast<std::size_t>(i)];
      s.b(flag);
    }
  }
  s.bl(b.shade_plot_type);
  s.bl(b.views_per_page);
  s.bl(b.rows);
  s.bl(b.columns);
  s.bd(b.spacing);
  s.b(b.lock_viewports);
  s.b(b.label_viewports);
  s.h(5, b.page_setup_wizard);
  s.h(5, b.view);
  s.h(2, b.visual_style);
  s.h(2, b.text_style);
}

template <class S, Is<LightList> R>
void visit_fields(S& s, R& b) {
  s.bl(b.class_version);
  list_bl(s, b.lights, [&](auto& entry) {
    s.h(5, entry.handle);
    s.t(entry.name);
  });
}

template <class S, Is<SolidBackground> R>
void visit_fields(S& s, R& b) {
  s.bl(b.class_version);
  // The background colours go through bl as plain integers, while Sun passes its colour to
  // s.color. The two calls are not interchangeable.
  s.bl(b.color);
}

template <class S, Is<GradientBackground> R>
void visit_fields(S& s, R& b) {
  s.bl(b.class_version);
  // A fixed set of colours without a count; GroundPlaneBackground does the same with its own
  // array, whose length sets how many are stored.
  each_of(b.colors, [&](auto& v) { s.bl(v); });
  s.bd(b.horizon);
  s.bd(b.height);
  s.bd(b.rotation);
}

template <class S, Is<GroundPlaneBackground> R>
void visit_fields(S& s, R& b) {
  s.bl(b.class_version);
  each_of(b.colors, [&](auto& v) { s.bl(v); });
}

template <class S, Is<ImageBackground> R>
void visit_fields(S& s, R& b) {
  s.bl(b.class_version);
  s.t(b.file_name);
  s.b(b.fit_to_screen);
  s.b(b.keep_aspect_ratio);
  s.b(b.tile);
  s.bd2(b.offset);
  s.bd2(b.scale);
}

template <class S, Is<SkylightBackground> R>
void visit_fields(S& s, R& b) {
  s.bl(b.class_version);
  s.h(5, b.sun);
}

template <class S, Is<RapidRtRenderEnvironment> R>
void visit_fields(S& s, R& b) {
  s.bl(b.class_version);
  s.b(b.enabled);
  s.t(b.image_name);
  s.bd(b.rotation);
  s.b(b.show_image);
  s.h(5, b.secondary_background);
}

// ----- render family -------------------------------------------------------------

// The head the three render presets share. Class versions are kept in one
// form for every release: RENDERSETTINGS and MENTALRAYRENDERSETTINGS store
// one more from AC1027 on, RAPIDRTRENDERSETTINGS one less in AC1027 only.
// `predefined` is the head's last flag (RENDERSETTINGS from AC1027 on).
template <class S, Is<RenderSettingsCommon> R>
void visit_render_head(S& s, R& c, DwgVersion v, bool rapid, bool predefined) {
  // The offset is what reading adds to the stored number and writing takes off again. With -1 a
  // stored 3 is kept as 2 and written back as 3; with the 1 of the rapid preset in AC1027, a
  // stored 3 is kept as 4.
  const std::int32_t offset =
      rapid ? (v == DwgVersion::AC1027 ? 1 : 0) : (version_at_least(v, DwgVersion::AC1027) ? -1 : 0);
  bl_offset(s, c.class_version, offset);
  s.t(c.name);
  s.b(c.fog_enabled);
  s.b(c.fog_background_enabled);
  s.b(c.back_faces_enabled);
  s.b(c.environment_image_enabled);
  s.t(c.environment_image_file);
  s.t(c.description);
  s.bl(c.display_index);
  // When the caller passes false, the flag is neither read nor written here and the member keeps
  // its value.
  if (predefined) s.b(c.predefined);
}

template <class S, Is<RenderSettings> R>
void visit_fields(S& s, R& b) {
  // The version is used twice: inside the head for the class version's offset, and here to decide
  // whether the head ends with the predefined flag. Both change at AC1027.
  visit_render_head(s, b.common, s.version(), false, version_at_least(s.version(), DwgVersion::AC1027));
}

// The engine fields after the head.
template <class S, Is<MentalRayRenderSettings> R>
void visit_mental_ray_engine(S& s, R& b) {
  // A second version number, separate from the one in the head. It is stored as it is, without the
  // head's offset.
  s.bl(b.engine_class_version);
  s.bl(b.sampling_min);
  s.bl(b.sampling_max);
  s.bs(b.filter_type);
  s.bd(b.filter_width);
  s.bd(b.filter_height);
  each_of(b.contrast_color, [&](auto& v) { s.bd(v); });
  s.bs(b.shadow_mode);
  s.b(b.shadow_maps);
  s.b(b.ray_tracing);
  each_of(b.ray_trace_depths, [&](auto& v) { s.bl(v); });
  s.b(b.global_illumination);
  s.bl(b.gi_sample_count);
  // The enabling flags in this part do not make the values behind them optional: the radius is
  // stored even when its flag is off. The same holds for the final-gathering radii and the energy
  // multiplier.
  s.b(b.gi_sample_radius_enabled);
  s.bd(b.gi_sample_radius);
  s.bl(b.photons_per_light);
  each_of(b.photon_trace_depths, [&](auto& v) { s.bl(v); });
  s.b(b.final_gathering);
  s.bl(b.fg_ray_count);
  s.b(b.fg_min_radius_enabled);
  s.b(b.fg_max_radius_enabled);
  s.b(b.fg_radius_in_pixels);
  s.bd(b.fg_min_radius);
  s.bd(b.fg_max_radius);
  s.bd(b.light_luminance_scale);
  s.bs(b.diagnostic_mode);
  s.bs(b.diagnostic_grid_mode);
  s.bd(b.diagnostic_grid_size);
  s.bs(b.diagnostic_photon_mode);
  s.bs(b.diagnostic_bsp_mode);
  s.b(b.export_enabled);
  s.t(b.export_file_name);
  s.bl(b.tile_size);
  s.bs(b.tile_order);
  s.bl(b.memory_limit);
  s.b(b.energy_multiplier_enabled);
  s.bd(b.energy_multiplier);
}

template <class S, Is<MentalRayRenderSettings> R>
void visit_fields(S& s, R& b) {
  // The last argument is false for every version, so a mental ray record carries no predefined
  // flag at all.
  visit_render_head(s, b.common, s.version(), false, false);
  visit_mental_ray_engine(s, b);
}

// The engine fields after the head; the head's predefined flag is the
// record's last bit.
template <class S, Is<RapidRtRenderSettings> R>
void visit_rapid_rt_engine(S& s, R& b) {
  s.bl(b.engine_class_version);
  s.bl(b.render_target);
  s.bl(b.render_level);
  s.bl(b.render_time);
  s.bl(b.lighting_model);
  s.bl(b.filter_type);
  s.bd(b.filter_width);
  s.bd(b.filter_height);
  s.b(b.common.predefined);
}

template <class S, Is<RapidRtRenderSettings> R>
void visit_fields(S& s, R& b) {
  // The last argument stays false because visit_rapid_rt_engine stores the flag at the end of the
  // record. Passing true would put it into the stream twice.
  visit_render_head(s, b.common, s.version(), true, false);
  visit_rapid_rt_engine(s, b);
}

template <class S, Is<RenderEntry> R>
void visit_fields(S& s, R& b) {
  s.bl(b.class_version);
  s.t(b.image_file_name);
  s.t(b.preset_name);
  s.t(b.view_name);
  s.bl(b.width);
  s.bl(b.height);
  each_of(b.start, [&](auto& v) { s.bs(v); });
  each_of(b.end, [&](auto& v) { s.bs(v); });
  s.bd(b.render_time);
  each_of(b.counts, [&](auto& v) { s.bl(v); });
}

template <class S, Is<RenderEnvironment> R>
void visit_fields(S& s, R& b) {
  s.bl(b.class_version);
  s.b(b.fog_enabled);
  s.b(b.fog_background_enabled);
  // The colour parts are single raw bytes, whereas the fog values in the next line are bit-coded
  // doubles.
  each_of(b.fog_color, [&](auto& v) { s.rc(v); });
  each_of(b.fog, [&](auto& v) { s.bd(v); });
  s.b(b.environment_image_enabled);
  s.t(b.environment_image_file);
}

template <class S, Is<RenderGlobal> R>
void visit_fields(S& s, R& b) {
  s.bl(b.class_version);
  s.bl(b.procedure);
  s.bl(b.destination);
  s.b(b.save_enabled);
  s.t(b.save_file_name);
  s.bl(b.width);
  s.bl(b.height);
  s.b(b.predefined_presets_first);
  s.b(b.high_level_info);
}

// ----- sections and view styles ---------------------------------------------------

template <class S, Is<SectionManager> R>
void visit_fields(S& s, R& b) {
  s.b(b.requires_full_update);
  // The count is a BS here, where LightList, for one, uses a BL.
  list_bs(s, b.sections, [&](auto& h) { s.h(5, h); });
}

// The line weight is stored from AC1015 on.
template <class S, Is<SectionGeometrySettings> R>
void visit_fields(S& s, R& g) {
  s.bl(g.geometry_type);
  s.bl(g.word91);
  s.bl(g.word92);
  s.color(g.color);
  s.t(g.layer);
  s.t(g.linetype);
  s.bd(g.linetype_scale);
  s.t(g.plot_style);
  // In older releases the field is missing from the stream, so reading leaves line_weight at its
  // former value and writing drops it.
  if (s.version_class() >= 2) s.bl(g.line_weight);
  s.bs(g.face_transparency);
  s.bs(g.edge_transparency);
  s.bs(g.hatch_pattern_type);
  s.t(g.hatch_pattern);
  s.bd(g.hatch_angle);
  s.bd(g.hatch_spacing);
  s.bd(g.hatch_scale);
}

// One level of a nested record: SectionSettings holds a list of these, and each holds its own list
// of geometry settings. A miscounted field in the innermost visitor shifts every following item on
// all three levels.
template <class S, Is<SectionTypeSettings> R>
void visit_fields(S& s, R& t) {
  s.bl(t.section_type);
  s.bl(t.generation_flags);
  list_bl(s, t.sources, [&](auto& h) { s.h(5, h); });
  s.h(4, t.destination_block);
  s.t(t.destination_file);
  list_bl(s, t.geometry, [&](auto& g) { visit_fields(s, g); });
}

template <class S, Is<SectionSettings> R>
void visit_fields(S& s, R& b) {
  s.bl(b.current_type);
  // The types are the record's last field, and this list helper is meant for that place. A field
  // added behind it would call for capped_list_bl, which SunStudy uses to keep its later fields in
  // position.
  trailing_capped_list_bl(s, b.types, SectionSettings::kMaxTypes, b.dropped_types,
                          [&](auto& t) { visit_fields(s, t); });
}

// The view styles' head; from AC1032 a display name (the description again
// when it has none) and a flags word follow.
template <class S, Is<ViewStyleHeader> R>
void visit_fields(S& s, R& h) {
  s.bs(h.class_version);
  s.t(h.description);
  s.b(h.modified);
  if (s.version() == DwgVersion::AC1032) {
    // Reading needs the member itself to store into, while writing may have to choose another
    // string, so the two directions take separate branches.
    if constexpr (S::kReading) {
      s.t(h.display_name);
    } else {
      // An empty display name does not survive a round trip: with the description Detail it is
      // written as Detail and read back as the display name.
      s.t(h.display_name.empty() ? h.description : h.display_name);
    }
    s.bl(h.flags);
  }
}

template <class S, Is<DetailViewStyle> R>
void visit_fields(S& s, R& b) {
  visit_fields(s, b.header);
  // The style has a class version of its own, in addition to the one inside the header.
  s.bs(b.class_version);
  s.bl(b.flags);
  s.h(5, b.identifier_style);
  s.color(b.identifier_color);
  s.bd(b.identifier_height);
  s.t(b.identifier_exclude);
  s.bd(b.identifier_offset);
  s.rc(b.identifier_placement);
  s.h(5, b.arrow_symbol);
  s.color(b.arrow_color);
  s.bd(b.arrow_size);
  s.h(5, b.boundary_linetype);
  s.bl(b.boundary_line_weight);
  s.color(b.boundary_color);
  s.h(5, b.label_style);
  s.color(b.label_color);
  s.bd(b.label_height);
  s.bl(b.label_attachment);
  s.bd(b.label_offset);
  s.bl(b.label_alignment);
  s.t(b.label_pattern);
  s.h(5, b.connection_linetype);
  s.bl(b.connection_line_weight);
  s.color(b.connection_color);
  s.h(5, b.border_linetype);
  s.bl(b.border_line_weight);
  s.color(b.border_color);
  s.rc(b.model_edge);
}

template <class S, Is<SectionViewStyle> R>
void visit_fields(S& s, R& b) {
  visit_fields(s, b.header);
  s.bs(b.class_version);
  s.bl(b.flags);
  s.h(5, b.identifier_style);
  s.color(b.identifier_color);
  s.bd(b.identifier_height);
  s.h(5, b.arrow_start);
  s.h(5, b.arrow_end);
  s.color(b.arrow_color);
  s.bd(b.arrow_size);
  // The excluded characters follow the arrow fields here, but come directly after the identifier
  // height in DetailViewStyle. The two styles look alike, yet their orders differ too much for one
  // shared visitor.
  s.t(b.identifier_exclude);
  s.bd(b.arrow_extension);
  s.h(5, b.plane_linetype);
  s.bl(b.plane_line_weight);
  s.color(b.plane_color);
  s.h(5, b.bend_linetype);
  s.bl(b.bend_line_weight);
  s.color(b.bend_color);
  s.bd(b.bend_length);
  s.bd(b.end_overshoot);
  s.h(5, b.label_style);
  s.color(b.label_color);
  s.bd(b.label_height);
  s.bl(b.label_attachment);
  s.bd(b.label_offset);
  s.bl(b.label_alignment);
  s.t(b.label_pattern);
  s.color(b.hatch_color);
  s.color(b.hatch_background);
  s.t(b.hatch_pattern);
  s.bd(b.hatch_scale);
  s.bl(b.hatch_transparency);
  s.b(b.first_flag);
  s.b(b.second_flag);
  s.bl(b.identifier_position);
  // The identifier offset sits near the end, behind the hatch fields, and not beside the
  // identifier height.
  s.bd(b.identifier_offset);
  s.bl(b.arrow_position);
  s.bd(b.end_length);
  // The number of hatch angles varies, so this list has a count, unlike the fixed arrays handled
  // by each_of.
  list_bl(s, b.hatch_angles, [&](auto& v) { s.bd(v); });
}

// ----- point clouds, coordination models, map images -------------------------------

template <class S, Is<PointCloudDef> R>
void visit_fields(S& s, R& d) {
  s.bl(d.class_version);
  s.t(d.source_file);
  s.b(d.valid);
  // The 64-bit count goes through u64_bytes and not through bll, which ViewRep uses for its long
  // values. The encodings differ, so one cannot replace the other.
  u64_bytes(s, d.point_count);
  s.p3(d.extents_min);
  s.p3(d.extents_max);
}

template <class S, Is<PointCloudDefEx> R>
void visit_fields(S& s, R& d) {
  // The extended definition has no fields beyond the plain one, so a change to the PointCloudDef
  // visitor changes both records.
  visit_fields(s, d.def);
}

template <class S, Is<PointCloudDefReactor> R>
void visit_fields(S& s, R& d) {
  s.bl(d.class_version);
}

template <class S, Is<PointCloudDefReactorEx> R>
void visit_fields(S& s, R& d) {
  s.bl(d.class_version);
}

// Serves both ramp lists of a color map. V is left unconstrained, so the same code takes a const
// list for writing and a mutable one for reading.
template <class S, class V>
void visit_color_ramps(S& s, V& ramps) {
  list_bl(s, ramps, [&](auto& ramp) {
    s.t(ramp.name);
    s.bs(ramp.value);
    // Each ramp has its own step count, placed between its value and its second text. A ramp with
    // no steps still stores the count 0.
    list_bl(s, ramp.steps, [&](auto& step) {
      s.bl(step.color);
      s.b(step.flag);
    });
    s.t(ramp.second_text);
  });
}

template <class S, Is<PointCloudColorMap> R>
void visit_fields(S& s, R& m) {
  s.bs(m.class_version);
  each_of(m.schemes, [&](auto& scheme) { s.t(scheme); });
  visit_color_ramps(s, m.first_ramps);
  visit_color_ramps(s, m.second_ramps);
}

template <class S, Is<NavisworksModelDef> R>
void visit_fields(S& s, R& d) {
  s.bs(d.class_version);
  s.t(d.path);
  s.b(d.first_flag);
  s.p3(d.extents_min);
  s.p3(d.extents_max);
  s.b(d.second_flag);
}

template <class S, Is<GeoMapImage> R>
void visit_fields(S& s, R& g) {
  s.bl(g.class_version);
  // The coordinates are raw doubles, always 64 bits each. The bit-coded BD shortens values such as
  // 0.0 and 1.0 to two bits, so exchanging rd for bd would shift everything behind it.
  s.rd(g.position.x);
  s.rd(g.position.y);
  s.rd(g.position.z);
  s.rd2(g.size);
  s.bs(g.display_options);
  s.b(g.display);
  s.rc(g.brightness);
  s.rc(g.contrast);
  s.rc(g.fade);
}

// ----- filters, indexes, managers --------------------------------------------------

template <class S, Is<LayerFilter> R>
void visit_fields(S& s, R& f) {
  list_bl(s, f.names, [&](auto& name) { s.t(name); });
}

// The flag is stored only when there are entries.
template <class S, Is<PartialViewingIndex> R>
void visit_fields(S& s, R& index) {
  // The count is handled apart from the items because the flag lies between them, which list_bl
  // has no room for. With a count of 0 the record ends here and has_entries keeps its value.
  const std::int32_t count = s.count_bl(index.entries.size());
  if (count != 0) s.b(index.has_entries);
  list_of(s, count, index.entries, [&](auto& entry) {
    s.p3(entry.extents_min);
    s.p3(entry.extents_max);
    s.h(5, entry.object);
  });
}

template <class S, Is<PersSubentMgr> R>
void visit_fields(S& s, R& m) {
  each_of(m.words, [&](auto& v) { s.bl(v); });
  list_bl(s, m.first, [&](auto& v) { s.bl(v); });
  list_bl(s, m.second, [&](auto& v) { s.bl(v); });
}

template <class S, Is<ContextDataManager> R>
void visit_fields(S& s, R& m) {
  s.h(5, m.manager);
  // Two nested lists: each sub-manager stores its handle, then a count and its entries. The
  // entries use handle code 2, the managers code 5.
  list_bl(s, m.sub_managers, [&](auto& sub) {
    s.h(5, sub.handle);
    list_bl(s, sub.entries, [&](auto& entry) {
      s.h(2, entry.handle);
      s.t(entry.name);
    });
  });
}

template <class S, Is<TvDeviceProperties> R>
void visit_fields(S& s, R& p) {
  s.bl(p.class_version);
  s.bs(p.value70);
  s.bl(p.value91);
  // These are 64-bit values with a length of their own in the stream, unlike the BL values around
  // them.
  each_of(p.values160, [&](auto& v) { s.bll(v); });
  s.bl(p.value92);
  each_of(p.reals, [&](auto& v) { s.bd(v); });
}

template <class S, Is<AcmeCommandHistory> R>
void visit_fields(S& s, R& b) {
  s.bs(b.class_version);
}

template <class S, Is<AcmeScope> R>
void visit_fields(S& s, R& b) {
  s.bs(b.class_version);
}

template <class S, Is<AcmeStateMgr> R>
void visit_fields(S& s, R& b) {
  s.bs(b.class_version);
}

// ----- view representations ---------------------------------------------------------

template <class S, Is<ViewRepSourceMgr> R>
void visit_fields(S& s, R& m) {
  s.b(m.flag);
  s.h(2, m.handle);
  s.bl(m.word);
}

template <class S, Is<ViewRepStandard> R>
void visit_fields(S& s, R& b) {
  each_of(b.words, [&](auto& v) { s.bl(v); });
}

// This record adds no fields, but the overload must exist so that code calling visit_fields for
// any record type still compiles.
template <class S, Is<ViewRepOrientationDef> R>
void visit_fields(S&, R&) {}

template <class S, Is<ViewRepOrientation> R>
void visit_fields(S& s, R& o) {
  each_of(o.vectors, [&](auto& v) { s.p3(v); });
}

template <class S, Is<ViewRepSectionDefinition> R>
void visit_fields(S& s, R& d) {
  s.bl(d.first);
  s.bd(d.real);
  s.bl(d.second);
  s.bl(d.third);
}

template <class S, Is<SyModelSpaceViewSelSet> R>
void visit_fields(S& s, R& b) {
  s.bl(b.class_version);
  // The handles use code 4, unlike most single references above, which use 5.
  list_bl(s, b.handles, [&](auto& h) { s.h(4, h); });
}

// The model-space source fixed part that ACDBVIEWREP and
// ACDBVIEWREPMODELSPACESOURCE share (read_view_rep_model_space_source): one
// visitor reads and writes it for both.
template <class S, Is<ViewRepSourceFixedPart> R>
void visit_fields(S& s, R& p) {
  s.bl(p.word90);
  each_of(p.words70, [&](auto& v) { s.bs(v); });
  each_of(p.bytes, [&](auto& v) { s.rc(v); });
}

// The geometry of a part follows its kind number: 19 and 23 a segment, 11 an
// arc, 42 a spline, any other nothing. A spline's three lists each begin
// with their count and two further integers.
template <class S, Is<ViewRepItem> R>
void visit_view_rep_geometry(S& s, R& item) {
  // Gives the part's geometry as type G for either direction. Reading replaces whatever the
  // variant held with a fresh G; writing never changes the item. The decltype(auto) result keeps
  // this a reference, so that reading fills the variant and not a copy.
  auto as = [&](auto tag) -> decltype(auto) {
    using G = decltype(tag);
    if constexpr (S::kReading) {
      return item.geometry.template emplace<G>();
    } else {
      // Static, because the lambda returns a reference to it that must outlive the call.
      static const G none{};
      const G* held = std::get_if<G>(&item.geometry);
      // Covers a kind number that disagrees with the stored alternative. Kind 11 with a segment
      // inside is written as a default arc, so the fields in the stream still match the kind
      // number ahead of them.
      return held != nullptr ? *held : none;
    }
  };
  switch (item.geometry_kind) {
    case 19:
    // Both kinds share the segment layout; geometry_kind alone keeps them apart, so it has to be
    // preserved with the item.
    case 23: {
      auto& segment = as(ViewRepSegment{});
      each_of(segment.points, [&](auto& p) { s.p3(p); });
      return;
    }
    case 11: {
      auto& arc = as(ViewRepArc{});
      each_of(arc.points, [&](auto& p) { s.p3(p); });
      each_of(arc.reals, [&](auto& v) { s.bd(v); });
      return;
    }
    case 42: {
      auto& spline = as(ViewRepSpline{});
      each_of(spline.flags, [&](auto& f) { s.b(f); });
      s.bs(spline.word);
      s.bd(spline.real);
      for (std::size_t list = 0; list < 3; ++list) {
        // The size matters for writing only. When reading, the spline has just been created, and
        // the count comes from the stream.
        const std::size_t size = list == 0 ? spline.first.size() : list == 1 ? spline.second.size() : spline.points.size();
        const std::int32_t count = s.count_bl(size);
        // The two further integers stand between the count and the items, which is why count_bl
        // and list_of are called separately here.
        each_of(spline.list_words[list], [&](auto& v) { s.bl(v); });
        if (list == 0) list_of(s, count, spline.first, [&](auto& v) { s.bd(v); });
        if (list == 1) list_of(s, count, spline.second, [&](auto& v) { s.bd(v); });
        if (list == 2) list_of(s, count, spline.points, [&](auto& p) { s.p3(p); });
      }
      return;
    }
    default:
      // Reading an unknown kind clears geometry left from an earlier value. Writing one stores
      // nothing, even if the variant holds something.
      if constexpr (S::kReading) item.geometry = std::monostate{};
      return;
  }
}

template <class S, Is<ViewRepItem> R>
void visit_fields(S& s, R& item) {
  each_of(item.words, [&](auto& v) { s.bl(v); });
  list_bl(s, item.pairs, [&](auto& pair) {
    s.h(4, pair.handle);
    s.b(pair.flag);
  });
  s.bl(item.word);
  s.b(item.flag);
  // Must come directly before the geometry, since the next call chooses the layout by this number.
  s.bl(item.geometry_kind);
  visit_view_rep_geometry(s, item);
  // Follows geometry of varying length, so a kind read with too few or too many fields would
  // misplace this flag and every item after it.
  s.b(item.final_flag);
}

// A named handle group stores its handle count minus one and then the
// handles; a group without handles is written with one null handle, which is
// what a count of 0 is read with.
template <class S, Is<ViewRepNamedHandles> R>
void visit_fields(S& s, R& group) {
  s.t(group.name);
  if constexpr (S::kReading) {
    // The stored number is one less than the handles that follow: 0 leads to one handle, 2 to
    // three. The argument plays a part only in writing.
    const std::int32_t count = s.count_bs(0);
    group.handles.clear();
    // The count passes its check at one record bit per handle: reserve no more
    // than the shared modest amount, the list grows with the handles read.
    group.handles.reserve(list_reserve(std::int64_t{count} + 1));
    // A refused count reads as 0 and so still reads its one handle; the
    // handle stream may be sound when the count's check failed the record.
    for (std::int32_t k = 0; k <= count && (k == 0 || !s.failed()); ++k) {
      // The slot is added first, so that the handle is read straight into the list. A group
      // written empty therefore comes back with one zero handle.
      group.handles.emplace_back();
      s.h(4, group.handles.back());
    }
  } else {
    // The cap keeps the stored number within a signed 16-bit value: 32768 handles are stored as
    // 32767, its maximum. Of 40000 handles the first 32768 are written.
    const std::size_t size = std::min<std::size_t>(group.handles.size(), 32768);
    const auto stored = static_cast<std::int16_t>(size == 0 ? 0 : size - 1);
    s.bs(stored);
    if (size == 0) {
      const std::uint64_t none = 0;
      s.h(4, none);
    }
    // Bounded by the capped size, not by handles.size(), so the handles written match the number
    // stored before them.
    for (std::size_t k = 0; k < size; ++k) s.h(4, group.handles[k]);
  }
}

template <class S, Is<ViewRep> R>
void visit_fields(S& s, R& v) {
  each_of(v.words, [&](auto& w) { s.bl(w); });
  s.t(v.first_name);
  each_of(v.words2, [&](auto& w) { s.bl(w); });
  s.t(v.second_name);
  s.bll(v.value1);
  s.b(v.flag1);
  s.bl(v.word3);
  s.bll(v.value2);
  // The same visitor serves ViewRepModelSpaceSource, so a change to the fixed part affects both
  // records.
  visit_fields(s, v.source);
  s.rc(v.byte);
  each_of(v.transform, [&](auto& x) { s.bd(x); });
  s.bl(v.word4);
  s.bll(v.value3);
  each_of(v.words5, [&](auto& w) { s.bl(w); });
  list_bl(s, v.items, [&](auto& item) { visit_fields(s, item); });
  // The seven handles have differing codes, paired by index. Reordering v.handles without this
  // table would write references with the wrong code.
  static constexpr std::uint8_t kHandleCodes[7] = {4, 4, 5, 3, 3, 4, 4};
  for (std::size_t i = 0; i < 7; ++i) s.h(kHandleCodes[i], v.handles[i]);
  s.rd2(v.point);
  s.bd(v.real);
  s.h(5, v.handle340);
  s.b(v.flag2);
  s.bs(v.word70);
  each_of(v.handles2, [&](auto& h) { s.h(4, h); });
  list_bl(s, v.named_handles, [&](auto& group) { visit_fields(s, group); });
  // A BL tells whether the optional handle follows.
  if constexpr (S::kReading) {
    // Any nonzero number counts as present when reading, and writing stores 1. If it is 0,
    // optional_handle is left as it was.
    std::int32_t present = 0;
    s.bl(present);
    if (present != 0) {
      std::uint64_t handle = 0;
      s.h(3, handle);
      // A zero handle is kept as an engaged optional, so it is written back with its presence
      // number and not dropped.
      v.optional_handle = handle;
    }
  } else {
    const std::int32_t present = v.optional_handle ? 1 : 0;
    s.bl(present);
    if (v.optional_handle) s.h(3, *v.optional_handle);
  }
  s.b(v.flag3);
  s.h(4, v.handle330);
  each_of(v.words6, [&](auto& w) { s.bl(w); });
  s.bll(v.value4);
  each_of(v.words7, [&](auto& w) { s.bl(w); });
  s.bll(v.value5);
  // A flag tells whether the optional block follows.
  bool has_block = v.block.has_value();
  // One variable serves both directions: writing stores whether the block exists, and reading
  // overwrites the variable with the flag from the stream, which the next test then uses.
  s.b(has_block);
  if (has_block) {
    // The block must be created before it is dereferenced below; when writing, the flag already
    // proves that it exists.
    if constexpr (S::kReading) v.block.emplace();
    auto& block = *v.block;
    s.t(block.text);
    s.bl(block.word);
    list_bl(s, block.entries, [&](auto& entry) {
      s.rc(entry.byte281);
      s.rc(entry.byte280);
      s.h(4, entry.handle);
    });
  }
  // Stored whether or not the optional block is there, so it must stay outside the condition.
  s.h(5, v.last_handle);
}

template <class S, Is<ViewRepModelSpaceSource> R>
void visit_fields(S& s, R& m) {
  s.b(m.flag);
  each_of(m.words, [&](auto& w) { s.bl(w); });
  each_of(m.transform, [&](auto& x) { s.bd(x); });
  each_of(m.words2, [&](auto& w) { s.bl(w); });
  // The object's own handle goes through main_h with code 0, apart from the h calls that carry the
  // other references, so it cannot be folded into the handles array below.
  s.main_h(0, m.own_handle);
  visit_fields(s, m.source);
  each_of(m.handles, [&](auto& h) { s.h(4, h); });
  each_of(m.words3, [&](auto& w) { s.bl(w); });
  s.h(2, m.handle350);
}

}  // namespace kestrand::record_fields
