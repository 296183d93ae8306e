// The VIEWPORT body: the window, and from AC1015 the view, snap, grid, UCS and
// (from AC1021) lighting settings. Its handles are left to the record decoder.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;
using entity_fields::rd2;

// Resets the record and fills it in stream order, so a reused record keeps nothing from an earlier
// viewport. Version class 1 stops after the centre and size, while later classes go on through the
// view, snap, grid and UCS fields, with additions from class 3 and class 4. Fields a class does
// not store keep their ViewportRecord defaults.
void DwgObjectReader::read_viewport(ViewportRecord& out, MergedReader& reader, DwgVersionClass version_class) {
  out = ViewportRecord{};
  out.center = bd3(reader);
  out.width = reader.read_bit_double();
  out.height = reader.read_bit_double();
  if (version_class == 1) return;  // R13 and R14 keep only the window
  out.view_target = bd3(reader);
  out.view_direction = bd3(reader);
  out.twist_angle = reader.read_bit_double();
  out.view_height = reader.read_bit_double();
  out.lens_length = reader.read_bit_double();
  out.front_clip_z = reader.read_bit_double();
  out.back_clip_z = reader.read_bit_double();
  out.snap_angle = reader.read_bit_double();
  out.view_center = rd2(reader);
  out.snap_base = rd2(reader);
  out.snap_spacing = rd2(reader);
  out.grid_spacing = rd2(reader);
  out.circle_zoom = static_cast<std::uint16_t>(reader.read_bit_short());
  // Sits between the circle zoom and the frozen layer count; reading it for a lower class would
  // take bits of that count.
  if (version_class >= 4) out.major_grid_lines = static_cast<std::uint16_t>(reader.read_bit_short());
  out.frozen_layer_count = reader.read_bit_long();
  out.status_flags = reader.read_bit_long();
  out.plot_style_sheet = reader.read_text();
  out.render_mode = reader.read_raw_char();
  out.ucs_at_origin = flag(reader);
  out.ucs_per_viewport = flag(reader);
  out.ucs_origin = bd3(reader);
  out.ucs_x_axis = bd3(reader);
  out.ucs_y_axis = bd3(reader);
  out.ucs_elevation = reader.read_bit_double();
  out.ucs_ortho_type = static_cast<std::uint16_t>(reader.read_bit_short());
  // Class 3 ends with this field and class 2 one field earlier; only class 4 and up go on to the
  // lighting.
  if (version_class >= 3) out.shade_plot_mode = static_cast<std::uint16_t>(reader.read_bit_short());
  if (version_class >= 4) {
    out.use_default_lights = flag(reader);
    out.default_lighting_type = reader.read_raw_char();
    out.brightness = reader.read_bit_double();
    out.contrast = reader.read_bit_double();
    // Only the colour is kept from what is read here.
    out.ambient_color = reader.read_color_with_names().color;
  }
}

}  // namespace kestrand
