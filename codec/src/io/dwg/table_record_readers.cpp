#include "io/dwg/table_record_readers.h"

#include <algorithm>
#include <cmath>

#include "core/utf16le_text.h"
#include "document/codec_helpers.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"
#include "io/dwg/record_decoder.h"

namespace kestrand {

namespace {

// The entry flags after a table record's name. Up to R2004: the 64 flag, the
// external-reference index (256 for a record of a resolved reference) and the
// dependency bit. From R2007 one word whose value 256 stands for both
// external-reference flags (the writer sets it for either), and no 64 flag.
struct EntryPrefix {
  bool flag64 = false;
  bool xref_index_256 = false;
  bool xref_dependent = false;
};

EntryPrefix read_prefix(MergedReader& r, DwgVersionClass version_class) {
  EntryPrefix prefix;
  if (version_class <= 3) {
    prefix.flag64 = r.read_bit();
    prefix.xref_index_256 = r.read_bit_short() == 256;
    prefix.xref_dependent = r.read_bit();
  } else {
    prefix.xref_index_256 = r.read_bit_short() == 256;
    prefix.xref_dependent = prefix.xref_index_256;
  }
  return prefix;
}

Point3 read_point3(MergedReader& r) {
  const auto p = r.read_3bd();
  return {p[0], p[1], p[2]};
}

Point2 read_point2(MergedReader& r) {
  const auto p = r.read_2rd();
  return {p[0], p[1]};
}

// A view's or viewport's render mode: 0 to 6, anything else 0.
std::uint8_t read_render_mode(MergedReader& r) {
  const std::uint8_t mode = r.read_raw_char();
  return mode <= 6 ? mode : 0;
}

DwgLayerRecord read_layer(MergedReader& r, DwgVersionClass vc, DwgVersion version) {
  DwgLayerRecord read;
  LayerRecord& layer = read.record;
  layer.name = r.read_text();
  layer.xref_dependent = read_prefix(r, vc).xref_dependent;
  if (vc <= 1) {
    // Frozen, off, frozen in new viewports, locked.
    layer.frozen = r.read_bit();
    layer.off = r.read_bit();
    layer.frozen_in_new_viewports = r.read_bit();
    layer.locked = r.read_bit();
    layer.plot = true;
    // R13/R14 layers store no line weight: they plot with the default one.
    layer.line_weight = LineWeight::by_default();
  } else {
    // Bit 0 frozen, 1 off, 2 frozen in new viewports, 3 locked, 4 plotted,
    // then the line-weight index.
    const auto values = static_cast<std::uint16_t>(r.read_bit_short());
    layer.frozen = values & 1;
    layer.off = values & 2;
    layer.frozen_in_new_viewports = values & 4;
    layer.locked = values & 8;
    layer.plot = values & 16;
    layer.line_weight = line_weight_from_index(static_cast<std::uint8_t>((values >> 5) & 0x1F));
  }
  const NamedColor color = r.read_color_with_names();
  layer.color = color.color;
  layer.color_name = color.name;
  layer.color_book = color.book;
  read.has_plot_style = vc >= 2;
  layer.xref_block_handle = r.read_handle_reference();
  if (vc >= 2) {
    layer.plot_style_handle = r.read_handle_reference();
    read.plot_style_handle_present = true;
  }
  if (vc >= 4) {
    layer.material_handle = r.read_handle_reference();
    read.material_handle_present = true;
  }
  // The line type by handle; its name is filled in once every line type is known.
  layer.line_type = std::to_string(r.read_handle_reference());
  if (version_at_least(version, DwgVersion::AC1027)) read.extra_handle = r.read_handle_reference();
  return read;
}

TextStyleRecord read_text_style(MergedReader& r, DwgVersionClass vc) {
  TextStyleRecord style;
  // The TrueType flags come from the style's "ACAD" extended data later; a
  // style without them keeps 34.
  style.font_flags = 34;
  style.name = r.read_text();
  style.xref_dependent = read_prefix(r, vc).xref_dependent;
  // The shape-file bit comes first, then the vertical bit: the order DWG files
  // store them in, as their DXF twins show.
  style.shape_file = r.read_bit();
  style.vertical = r.read_bit();
  style.fixed_height = r.read_bit_double();
  style.width_factor = r.read_bit_double();
  style.oblique_angle = r.read_bit_double();
  const std::uint8_t generation = r.read_raw_char();
  style.backwards = generation & 2;
  style.upside_down = generation & 4;
  style.last_height = r.read_bit_double();
  style.font_file = r.read_text();
  style.big_font_file = r.read_text();
  style.xref_block_handle = r.read_handle_reference();
  // Dependent on an external reference only when it names the reference's block.
  style.xref_dependent = style.xref_dependent && style.xref_block_handle != 0;
  return style;
}

LineTypeRecord read_line_type(MergedReader& r, DwgVersionClass vc) {
  LineTypeRecord type;
  type.name = r.read_text();
  // The dependency bit is the record's only stored entry flag: bit 16 of its flags.
  if (read_prefix(r, vc).xref_dependent) type.flags |= 16;
  type.description = r.read_text();
  type.pattern_length = r.read_bit_double();
  // The stored alignment byte is kept as the record has it; the DXF writer writes "A" whatever it holds.
  type.alignment = static_cast<char32_t>(r.read_raw_char());
  const std::uint8_t count = r.read_raw_char();
  std::vector<LineTypeDash> dashes;
  dashes.reserve(count);
  bool any_text = false;
  for (std::uint8_t i = 0; i < count && !r.any_failed(); ++i) {
    LineTypeDash dash;
    dash.length = r.read_bit_double();
    dash.shape_number = r.read_bit_short();
    dash.offset_x = r.read_raw_double();
    dash.offset_y = r.read_raw_double();
    dash.scale = r.read_bit_double();
    dash.rotation = r.read_bit_double();
    dash.flags = static_cast<std::uint16_t>(r.read_bit_short());
    any_text = any_text || (dash.flags & 2) != 0;
    dashes.push_back(std::move(dash));
  }
  std::vector<std::uint8_t> area;
  if (vc <= 3) {
    area = r.read_bytes(256);
  } else if (any_text) {
    area = r.read_bytes(512);
  }
  for (LineTypeDash& dash : dashes) {
    if ((dash.flags & 2) == 0 || area.empty()) continue;
    std::string& text = dash.text;
    if (vc <= 3) {
      const auto start = static_cast<std::size_t>(std::clamp<int>(dash.shape_number, 0, 255));
      std::size_t end = start;
      while (end < area.size() && area[end] != 0) ++end;
      // Text of the drawing's code page with its escapes, not raw bytes.
      text = decode_dwg_text_bytes(r.main().code_page(), std::span(area).subspan(start, end - start));
    } else {
      // Decoded as UTF-16: a surrogate pair is one character, not two broken ones.
      std::vector<char16_t> units;
      for (int at = dash.shape_number; at >= 0 && at <= 510; at += 2) {
        const auto unit = static_cast<char16_t>(area[static_cast<std::size_t>(at)] |
                                                (area[static_cast<std::size_t>(at) + 1] << 8));
        if (unit == 0) break;
        units.push_back(unit);
      }
      text = string_from_utf16_lossy(units);
    }
  }
  type.xref_block_handle = r.read_handle_reference();
  std::vector<std::uint64_t> shape_style_handles;
  shape_style_handles.reserve(dashes.size());
  for (std::size_t i = 0; i < dashes.size(); ++i) shape_style_handles.push_back(r.read_handle_reference());
  // A dash is plain only when it names no style, no shape and neither form
  // bit; any of them makes it a shape or text element.
  type.elements = linetype_elements_from_dashes(dashes, shape_style_handles);
  return type;
}

DwgAppIdRecord read_app_id(MergedReader& r, DwgVersionClass vc) {
  DwgAppIdRecord app;
  app.record.name = r.read_text();
  // The entry flags are read and dropped: an application id keeps none.
  read_prefix(r, vc);
  app.flags = r.read_raw_char();
  app.xref_block_handle = r.read_handle_reference();
  return app;
}

BlockControlRecord read_block_control(MergedReader& r) {
  BlockControlRecord control;
  control.count = r.read_bit_long();
  const std::int32_t count = r.checked_array_count(control.count);
  control.entry_handles.reserve(object_reading::handle_list_room(r, count));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) control.entry_handles.push_back(r.read_handle_reference());
  control.model_space_handle = r.read_handle_reference();
  control.paper_space_handle = r.read_handle_reference();
  return control;
}

VxControlRecord read_vx_control(MergedReader& r) {
  VxControlRecord control;
  const auto count = static_cast<std::uint16_t>(r.read_bit_short());
  control.count = count;
  if (count == 0 || (count & 0x8000)) return control;
  control.entry_handles.reserve(object_reading::handle_list_room(r, count));
  for (std::uint16_t i = 0; i < count && !r.any_failed(); ++i) control.entry_handles.push_back(r.read_handle_reference());
  return control;
}

VxRecord read_vx_record(MergedReader& r) {
  VxRecord vx;
  vx.name = r.read_text();
  // The 64 flag, the external-reference index (256 for a resolved
  // reference), the dependency bit and the viewport's on bit.
  vx.referenced = r.read_bit();
  vx.dwg_flag_2 = r.read_bit_short() == 256;
  vx.xref_dependent = r.read_bit();
  vx.dwg_flag_1 = r.read_bit();
  vx.xref_block_handle = r.read_handle_reference();
  vx.viewport_entity = r.read_handle_reference();
  vx.vx_link_handle = r.read_handle_reference();
  return vx;
}

BlockHeaderRecord read_block_header(MergedReader& r, DwgVersionClass vc) {
  BlockHeaderRecord header;
  BlockRecord& block = header.record;
  block.name = r.read_text();
  read_prefix(r, vc);
  block.is_anonymous = r.read_bit();
  block.has_attributes = r.read_bit();
  block.is_xref = r.read_bit();
  block.is_overlay = r.read_bit();
  // The loaded bit: R2000 on. The document's block record holds it as a bool,
  // so a release without it keeps the record's false rather than a "not read" 2.
  if (vc >= 2) block.dwg_flag = r.read_bit();
  std::int32_t owned = 0;
  if (vc >= 3 && !block.is_xref && !block.is_overlay) {
    owned = r.read_checked_count();
    header.has_owned_count = true;
  }
  block.base_point = read_point3(r);
  block.xref_path = r.read_text();
  header.has_r2000_data = vc >= 2;
  header.has_r2007_data = vc >= 4;
  if (header.has_r2000_data) {
    while (!r.any_failed()) {
      const std::uint8_t count = r.read_raw_char();
      if (count == 0) break;
      header.insert_count_bytes.push_back(count);
    }
    block.description = r.read_text();
    header.preview_size = r.read_checked_count();
    if (header.preview_size > 0) block.preview = r.read_bytes(static_cast<std::uint64_t>(header.preview_size));
  }
  if (header.has_r2007_data) {
    block.insert_units = static_cast<std::uint16_t>(r.read_bit_short());
    block.explodable = r.read_bit();
    const std::uint8_t block_scaling = r.read_raw_char();
    block.scalable = block_scaling != 0;
  } else {
    // Releases before R2007 store neither: the bool record keeps explodable
    // true (not a "not read" 2) and block scaling off.
    block.scalable = false;
  }
  header.null_handle = r.read_handle_reference();
  block.block_entity = r.read_handle_reference();
  if ((vc == 1 || vc == 2) && !block.is_xref && !block.is_overlay) {
    header.first_entity_handle = r.read_handle_reference();
    header.last_entity_handle = r.read_handle_reference();
  }
  if (header.has_owned_count) {
    header.owned_handles.reserve(object_reading::handle_list_room(r, owned));
    for (std::int32_t i = 0; i < owned && !r.any_failed(); ++i) header.owned_handles.push_back(r.read_handle_reference());
  }
  block.end_block_entity = r.read_handle_reference();
  if (header.has_r2000_data) {
    for (std::size_t i = 0; i < header.insert_count_bytes.size() && !r.any_failed(); ++i) {
      block.insert_handles.push_back(r.read_handle_reference());
    }
    block.layout = r.read_handle_reference();
  }
  return header;
}

UcsRecord read_ucs(MergedReader& r, DwgVersionClass vc) {
  UcsRecord ucs;
  ucs.name = r.read_text();
  const EntryPrefix prefix = read_prefix(r, vc);
  ucs.referenced = prefix.flag64;
  ucs.xref_resolved = prefix.xref_index_256;
  ucs.xref_dependent = prefix.xref_dependent;
  ucs.origin = read_point3(r);
  ucs.x_axis = read_point3(r);
  ucs.y_axis = read_point3(r);
  // The document's UCS record has no "absent" state: before R2000 these keep 0.
  if (vc >= 2) {
    ucs.elevation = r.read_bit_double();
    ucs.value_79 = r.read_bit_short();
    ucs.orthographic_type = r.read_bit_short();
  }
  ucs.xref_block_handle = r.read_handle_reference();
  if (vc >= 2) {
    ucs.base_ucs_handle = r.read_handle_reference();
    ucs.named_ucs_handle = r.read_handle_reference();
  }
  return ucs;
}

ViewRecord read_view(MergedReader& r, DwgVersionClass vc) {
  ViewRecord view;
  view.name = r.read_text();
  const EntryPrefix prefix = read_prefix(r, vc);
  view.referenced = prefix.flag64;
  view.xref_resolved = prefix.xref_index_256;
  view.xref_dependent = prefix.xref_dependent;
  view.height = r.read_bit_double();
  view.width = r.read_bit_double();
  const Point2 center = read_point2(r);
  view.center = {center.x, center.y, 0.0};
  view.target = read_point3(r);
  view.view_direction = read_point3(r);
  view.twist = r.read_bit_double();
  view.lens_length = r.read_bit_double();
  view.front_clip = r.read_bit_double();
  view.back_clip = r.read_bit_double();
  view.perspective = r.read_bit();
  view.front_clip_on = r.read_bit();
  view.back_clip_on = r.read_bit();
  // The file keeps the bit set when the front clip is at the eye.
  view.front_clip_not_at_eye = !r.read_bit();
  // Absent before R2000: the record keeps render mode 0, as the builder makes an absent one.
  if (vc >= 2) view.render_mode = read_render_mode(r);
  if (vc >= 4) {
    view.default_lighting_on = r.read_bit();
    view.default_lighting_type = r.read_raw_char();
    view.brightness = r.read_bit_double();
    view.contrast = r.read_bit_double();
    view.ambient_color = r.read_color_without_names();
  }
  view.paper_space = r.read_bit();
  if (vc >= 2) view.ucs_associated = r.read_bit();
  if (view.ucs_associated) {
    view.ucs_origin = read_point3(r);
    view.ucs_x_axis = read_point3(r);
    view.ucs_y_axis = read_point3(r);
    view.ucs_elevation = r.read_bit_double();
    view.orthographic_type = r.read_bit_short();
  }
  if (vc >= 4) view.camera_plottable = r.read_bit();
  view.xref_block_handle = r.read_handle_reference();
  if (vc >= 4) {
    view.background_handle = r.read_handle_reference();
    view.visual_style_handle = r.read_handle_reference();
    view.sun_handle = r.read_handle_reference();
  }
  if (view.ucs_associated) {
    view.base_ucs_handle = r.read_handle_reference();
    view.named_ucs_handle = r.read_handle_reference();
  }
  if (vc >= 4) view.live_section_handle = r.read_handle_reference();
  return view;
}

VPortRecord read_vport(MergedReader& r, DwgVersionClass vc) {
  VPortRecord vport;
  vport.name = r.read_text();
  const EntryPrefix prefix = read_prefix(r, vc);
  vport.referenced = prefix.flag64;
  vport.xref_resolved = prefix.xref_index_256;
  vport.xref_dependent = prefix.xref_dependent;
  vport.view_height = r.read_bit_double();
  const double aspect_ratio_times_height = r.read_bit_double();
  // Stored multiplied by the view height; a height too small to divide by
  // gives the ratio 1.
  vport.aspect_ratio = std::abs(vport.view_height) > 1e-10 ? aspect_ratio_times_height / vport.view_height : 1.0;
  vport.view_center = read_point2(r);
  vport.view_target = read_point3(r);
  vport.view_direction = read_point3(r);
  vport.view_twist = r.read_bit_double();
  vport.lens_length = r.read_bit_double();
  vport.front_clip = r.read_bit_double();
  vport.back_clip = r.read_bit_double();
  vport.perspective = r.read_bit();
  vport.front_clip_on = r.read_bit();
  vport.back_clip_on = r.read_bit();
  // The file keeps the bit set when the front clip is at the eye.
  vport.front_clip_not_at_eye = !r.read_bit();
  if (vc >= 2) vport.render_mode = read_render_mode(r);
  if (vc >= 4) {
    vport.default_lighting_on = r.read_bit();
    vport.default_lighting_type = r.read_raw_char();
    vport.brightness = r.read_bit_double();
    vport.contrast = r.read_bit_double();
    vport.ambient_color = r.read_color_without_names();
  }
  vport.lower_left = read_point2(r);
  vport.upper_right = read_point2(r);
  vport.ucs_follow = r.read_bit();
  vport.circle_zoom_percent = r.read_bit_short();
  vport.fast_zoom = r.read_bit();
  vport.ucs_icon_on = r.read_bit();
  vport.ucs_icon_at_origin = r.read_bit();
  vport.grid_on = r.read_bit();
  vport.grid_spacing = read_point2(r);
  vport.snap_on = r.read_bit();
  vport.snap_style = r.read_bit();
  vport.snap_isopair = r.read_bit_short();
  vport.snap_rotation = r.read_bit_double();
  vport.snap_base = read_point2(r);
  vport.snap_spacing = read_point2(r);
  if (vc >= 2) {
    vport.aux_flag = r.read_bit();
    vport.ucs_per_viewport = r.read_bit();
    vport.ucs_origin = read_point3(r);
    vport.ucs_x_axis = read_point3(r);
    vport.ucs_y_axis = read_point3(r);
    vport.elevation = r.read_bit_double();
    vport.orthographic_type = r.read_bit_short();
  }
  if (vc >= 4) {
    const auto grid_flags = static_cast<std::uint16_t>(r.read_bit_short());
    vport.grid_beyond_limits = grid_flags & 1;
    vport.adaptive_grid = grid_flags & 2;
    vport.grid_subdivision = grid_flags & 4;
    vport.grid_follows_dynamic_ucs = grid_flags & 8;
    vport.major_grid_lines = r.read_bit_short();
  }
  vport.xref_block_handle = r.read_handle_reference();
  if (vc >= 4) {
    vport.background_handle = r.read_handle_reference();
    vport.visual_style_handle = r.read_handle_reference();
    vport.sun_handle = r.read_handle_reference();
  }
  if (vc >= 2) {
    vport.named_ucs_handle = r.read_handle_reference();
    vport.base_ucs_handle = r.read_handle_reference();
  }
  return vport;
}

}  // namespace

DwgDimStyleRecord read_dim_style(MergedReader& r, DwgVersionClass vc);

std::optional<TableRecord> read_table_record(std::int16_t code, MergedReader& reader, DwgVersionClass version_class,
                                             DwgVersion version) {
  switch (code) {
    case 48: return read_block_control(reader);
    case 49: return read_block_header(reader, version_class);
    case 51: return read_layer(reader, version_class, version);
    case 53: return read_text_style(reader, version_class);
    case 57: return read_line_type(reader, version_class);
    case 61: return read_view(reader, version_class);
    case 63: return read_ucs(reader, version_class);
    case 65: return read_vport(reader, version_class);
    case 67: return read_app_id(reader, version_class);
    case 69: return read_dim_style(reader, version_class);
    case 70: return read_vx_control(reader);
    case 71: return read_vx_record(reader);
    default: return std::nullopt;
  }
}

std::string table_record_name(const TableRecord& record) {
  return std::visit(
      [](const auto& value) -> std::string {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, BlockHeaderRecord> || std::is_same_v<T, DwgLayerRecord> ||
                      std::is_same_v<T, DwgAppIdRecord> || std::is_same_v<T, DwgDimStyleRecord>) {
          return value.record.name;
        } else if constexpr (std::is_same_v<T, BlockControlRecord> || std::is_same_v<T, VxControlRecord>) {
          return {};
        } else {
          return value.name;
        }
      },
      record);
}

}  // namespace kestrand
