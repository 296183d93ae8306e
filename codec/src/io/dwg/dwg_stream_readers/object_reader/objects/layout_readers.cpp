// PLOTSETTINGS bodies and LAYOUT bodies, which begin with a plot-settings body.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand {

using object_reading::read_vector;

// Also reads the opening part of a LAYOUT body, so a change in what it consumes moves the layout
// fields too. The version class decides which trailing fields exist; those skipped keep the values
// set by the reset.
void DwgObjectReader::read_plot_settings(PlotSettingsBody& out, MergedReader& r, DwgVersionClass version_class) {
  out = {};
  out.page_setup_name = r.read_text();
  out.printer_name = r.read_text();
  out.layout_flags = r.read_bit_short();
  for (double& margin : out.margins) margin = r.read_bit_double();
  out.paper_width = r.read_bit_double();
  out.paper_height = r.read_bit_double();
  out.paper_size = r.read_text();
  out.origin_x = r.read_bit_double();
  out.origin_y = r.read_bit_double();
  out.paper_units = r.read_bit_short();
  out.rotation = r.read_bit_short();
  out.plot_type = r.read_bit_short();
  for (double& corner : out.window) corner = r.read_bit_double();
  // Classes 1 and 2 give the plot view as a name at this point; from class 3 on it is a handle,
  // read further down.
  if (version_class == 1 || version_class == 2) out.plot_view_name = r.read_text();
  out.real_world_units = r.read_bit_double();
  out.drawing_units = r.read_bit_double();
  out.style_sheet = r.read_text();
  out.standard_scale_type = r.read_bit_short();
  out.scale_factor = r.read_bit_double();
  out.image_origin_x = r.read_bit_double();
  out.image_origin_y = r.read_bit_double();
  if (version_class >= 3) {
    out.shade_plot_mode = r.read_bit_short();
    out.shade_plot_resolution = r.read_bit_short();
    out.shade_plot_custom_dpi = r.read_bit_short();
    out.plot_view_handle = r.read_handle_reference();
  }
  // The handle order matters: for class 4 and later this one follows the plot view handle, and
  // both come before the handles that read_layout takes.
  if (version_class >= 4) out.shade_plot_handle = r.read_handle_reference();
}

void DwgObjectReader::read_layout(LayoutBody& out, MergedReader& r, DwgVersionClass version_class) {
  out = {};
  read_plot_settings(out.plot, r, version_class);
  out.name = r.read_text();
  out.tab_order = r.read_bit_short();
  out.flags = r.read_bit_short();
  // The UCS origin comes before the limits and the insertion base after
  // them, the order the layout writer uses: read the other way, every layout
  // written here would come back with the two points swapped.
  out.ucs_origin = read_vector(r);
  // The limits are raw doubles, while the elevation below is bit-coded.
  for (double& limit : out.limits) limit = r.read_raw_double();
  out.insertion_base = read_vector(r);
  out.ucs_x_axis = read_vector(r);
  out.ucs_y_axis = read_vector(r);
  out.elevation = r.read_bit_double();
  out.orthographic_type = r.read_bit_short();
  out.extents_min = read_vector(r);
  out.extents_max = read_vector(r);
  // The count is read here, but the viewport handles it announces come only after the four fixed
  // handles below. Below class 3 nothing is read and the reset value stays.
  if (version_class >= 3) out.viewport_count = r.read_checked_count();
  out.block_record = r.read_handle_reference();
  out.last_active_viewport = r.read_handle_reference();
  out.base_ucs = r.read_handle_reference();
  out.named_ucs = r.read_handle_reference();
  if (out.viewport_count > 0) {
    out.viewports.reserve(object_reading::handle_list_room(r, out.viewport_count));
    // Stops at the first failed read, so viewports can hold fewer entries than viewport_count
    // says.
    for (std::int32_t i = 0; i < out.viewport_count && !r.any_failed(); ++i) {
      out.viewports.push_back(r.read_handle_reference());
    }
  }
}

}  // namespace kestrand
