// The framed records: VIEWPORT (the window alone for R13 and R14, whose
// viewport settings travel in the "ACAD" extended data, and the full view,
// snap, grid, UCS and lighting settings from R2000 on), the placed pictures
// IMAGE and WIPEOUT, and the PDF, DWF and DGN underlays.
#include <array>

#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "support/viewport_xdata.h"

namespace kestrand {

namespace {

// The VX record of the viewport; with several, the one of lowest handle.
std::uint64_t viewport_vx_record(const CadDocument& document, std::uint64_t viewport) {
  std::uint64_t found = 0;
  for (const auto& [key, record] : document.vx_table) {
    if (record.viewport_entity != viewport) continue;
    if (found == 0 || record.handle < found) found = record.handle;
  }
  return found;
}

// All 22 stored bits in every release: AC1015 and AC1018 drawings hold the
// grid bits 18 to 21 too, and dropping them lost them on conversion.
std::int32_t viewport_status_word(const Viewport& viewport) {
  std::uint32_t word = 0;
  for (std::size_t bit = 0; bit < viewport.status_flags.size(); ++bit) {
    if (viewport.status_flags[bit]) word |= 1u << bit;
  }
  // A viewport that is off carries bit 17 whatever its flags say.
  if (!viewport.is_on) word |= 1u << 17;
  return static_cast<std::int32_t>(word);
}

// IMAGE and WIPEOUT share one body. A rectangular clip with fewer than two
// vertices: an image writes the zero rectangle, a wipeout its default unit
// square with the one vertex, if any, as first corner.
template <class Picture>
void write_picture_body(DwgObjectWriter& writer, const Picture& picture, bool clip_mode, bool is_wipeout) {
  BitWriter& m = writer.main();
  m.write_bit_long(picture.class_version);
  m.write_bd_point(picture.insertion_point.x, picture.insertion_point.y, picture.insertion_point.z);
  m.write_bd_point(picture.u_vector.x, picture.u_vector.y, picture.u_vector.z);
  m.write_bd_point(picture.v_vector.x, picture.v_vector.y, picture.v_vector.z);
  m.write_2rd(picture.width, picture.height);
  m.write_bit_short(static_cast<std::int16_t>(picture.display_flags));
  m.write_bit(picture.clipping);
  m.write_raw_char(picture.brightness);
  m.write_raw_char(picture.contrast);
  m.write_raw_char(picture.fade);
  if (writer.version_class >= 5) m.write_bit(clip_mode);
  m.write_bit_short(static_cast<std::int16_t>(picture.clip_boundary_type));
  const std::vector<Point2d>& clip = picture.clip_boundary;
  if (picture.clip_boundary_type == 1) {
    std::array<Point2d, 2> corners = {Point2d{0.0, 0.0}, Point2d{0.0, 0.0}};
    if (is_wipeout) corners = {Point2d{-0.5, -0.5}, Point2d{0.5, 0.5}};
    if (clip.size() >= 2) {
      corners = {clip[0], clip[1]};
    } else if (clip.size() == 1 && is_wipeout) {
      corners[0] = clip[0];
    }
    for (const Point2d& corner : corners) m.write_2rd(corner.x, corner.y);
  } else {
    m.write_bit_long(static_cast<std::int32_t>(clip.size()));
    for (const Point2d& point : clip) m.write_2rd(point.x, point.y);
  }
  writer.handles().write_handle_reference(5, picture.image_def_handle.value_or(0));
  writer.handles().write_handle_reference(5, picture.image_def_reactor_handle.value_or(0));
}

}  // namespace

void write_image_record(DwgObjectWriter& writer, const RasterImage& image) {
  write_common_entity_data(writer, entity_class_code(writer, "IMAGE", 65535), image.common);
  // An image's clip mode is written like a wipeout's, so that an inverted
  // clip survives the trip.
  write_picture_body(writer, image, image.clip_mode, false);
  finish_object_record(writer, image.common.handle);
}

void write_wipeout_record(DwgObjectWriter& writer, const Wipeout& wipeout) {
  write_common_entity_data(writer, entity_class_code(writer, "WIPEOUT", 65535), wipeout.common);
  write_picture_body(writer, wipeout, wipeout.clip_mode, true);
  finish_object_record(writer, wipeout.common.handle);
}

void write_underlay_record(DwgObjectWriter& writer, const Underlay& underlay) {
  static constexpr const char* kNames[] = {"PDFUNDERLAY", "DWFUNDERLAY", "DGNUNDERLAY"};
  const std::uint8_t kind = underlay.kind <= 2 ? underlay.kind : 0;
  write_common_entity_data(writer, entity_class_code(writer, kNames[kind], static_cast<std::uint16_t>(65524 - kind)),
                           underlay.common);
  BitWriter& m = writer.main();
  m.write_bd_point(underlay.normal.x, underlay.normal.y, underlay.normal.z);
  m.write_bd_point(underlay.insertion_point.x, underlay.insertion_point.y, underlay.insertion_point.z);
  m.write_bit_double(underlay.rotation);
  m.write_bit_double(underlay.scale_x);
  m.write_bit_double(underlay.scale_y);
  m.write_bit_double(underlay.scale_z);
  m.write_raw_char(underlay.dxf_flags());
  m.write_raw_char(underlay.contrast);
  m.write_raw_char(underlay.fade);
  writer.handles().write_handle_reference(5, underlay.definition_handle);
  m.write_bit_long(static_cast<std::int32_t>(underlay.clip_boundary.size()));
  for (const Point2d& point : underlay.clip_boundary) m.write_2rd(point.x, point.y);
  finish_object_record(writer, underlay.common.handle);
}

namespace {

// The common data an R13/R14 viewport is written with: its settings rebuilt
// as the "ACAD" MVIEW record, which replaces any stored "ACAD" bytes.
CadEntityCommon legacy_viewport_common(const DwgObjectWriter& writer, const Viewport& viewport) {
  const CadDocument& document = *writer.document;
  CadEntityCommon common = viewport.common;
  common.extended_data.set_app(build_legacy_viewport_xdata(viewport, document));
  if (const AppIdRecord* acad = document.app_ids.get("ACAD")) {
    auto& raw = common.extended_data.raw_blocks;
    RareVector<RawExtendedDataBlock> kept;
    for (const RawExtendedDataBlock& block : raw) {
      if (block.application_handle != acad->handle) kept.push_back(block);
    }
    raw = std::move(kept);
  }
  return common;
}

}  // namespace

void write_viewport_record(DwgObjectWriter& writer, const Viewport& viewport) {
  if (writer.version_class <= 1) {
    write_common_entity_data(writer, 34, legacy_viewport_common(writer, viewport));
  } else {
    write_common_entity_data(writer, 34, viewport.common);
  }
  BitWriter& m = writer.main();
  BitWriter& h = writer.handles();
  m.write_bd_point(viewport.center.x, viewport.center.y, viewport.center.z);
  m.write_bit_double(viewport.width);
  m.write_bit_double(viewport.height);
  if (writer.version_class <= 1) {
    h.write_handle_reference(5, viewport_vx_record(*writer.document, viewport.common.handle));
    finish_object_record(writer, viewport.common.handle);
    return;
  }
  m.write_bd_point(viewport.view_target.x, viewport.view_target.y, viewport.view_target.z);
  m.write_bd_point(viewport.view_direction.x, viewport.view_direction.y, viewport.view_direction.z);
  m.write_bit_double(viewport.twist_angle);
  m.write_bit_double(viewport.view_height);
  m.write_bit_double(viewport.lens_length);
  m.write_bit_double(viewport.front_clip);
  m.write_bit_double(viewport.back_clip);
  m.write_bit_double(viewport.snap_angle);
  m.write_2rd(viewport.view_center.x, viewport.view_center.y);
  m.write_2rd(viewport.snap_base.x, viewport.snap_base.y);
  m.write_2rd(viewport.snap_spacing.x, viewport.snap_spacing.y);
  m.write_2rd(viewport.grid_spacing.x, viewport.grid_spacing.y);
  m.write_bit_short(viewport.circle_zoom);
  if (writer.version_class >= 4) m.write_bit_short(viewport.grid_major > 0 ? viewport.grid_major : 5);
  m.write_bit_long(static_cast<std::int32_t>(viewport.frozen_layers.size()));
  m.write_bit_long(viewport_status_word(viewport));
  writer.text().write_variable_text(viewport.plot_style_sheet);
  m.write_raw_char(viewport.render_mode);
  // The model keeps "UCS icon at origin" as status bit 6.
  m.write_bit(viewport.status_flags[6]);
  m.write_bit(viewport.ucs_per_viewport);
  m.write_bd_point(viewport.ucs_origin.x, viewport.ucs_origin.y, viewport.ucs_origin.z);
  m.write_bd_point(viewport.ucs_x_axis.x, viewport.ucs_x_axis.y, viewport.ucs_x_axis.z);
  m.write_bd_point(viewport.ucs_y_axis.x, viewport.ucs_y_axis.y, viewport.ucs_y_axis.z);
  m.write_bit_double(viewport.elevation);
  m.write_bit_short(viewport.ucs_orthographic_type);
  if (writer.version_class >= 3) m.write_bit_short(viewport.shade_plot_mode);
  if (writer.version_class >= 4) {
    m.write_bit(viewport.default_lighting);
    m.write_raw_char(static_cast<std::uint8_t>(viewport.default_lighting_type));
    m.write_bit_double(viewport.brightness);
    m.write_bit_double(viewport.contrast);
    m.write_cmc_color(viewport.ambient_color);
  }
  const std::uint8_t frozen_code = writer.version_class == 2 ? 5 : 4;
  for (std::uint64_t layer : viewport.frozen_layers) h.write_handle_reference(frozen_code, layer);
  h.write_handle_reference(5, viewport.clip_boundary);
  if (writer.version_class == 2) h.write_handle_reference(5, 0);
  h.write_handle_reference(5, viewport.named_ucs_handle.value_or(0));
  h.write_handle_reference(5, viewport.base_ucs_handle.value_or(0));
  if (writer.version_class >= 4) {
    h.write_handle_reference(4, viewport.background_handle.value_or(0));
    h.write_handle_reference(5, viewport.visual_style_handle.value_or(0));
    h.write_handle_reference(4, viewport.shade_plot_handle.value_or(0));
    h.write_handle_reference(3, viewport.sun_handle.value_or(0));
  }
  finish_object_record(writer, viewport.common.handle);
}

}  // namespace kestrand
