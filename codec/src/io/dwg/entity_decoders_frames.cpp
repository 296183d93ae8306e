// Framed and filled records: VIEWPORT, IMAGE, WIPEOUT, the three underlays,
// OLE2FRAME, HATCH and MPOLYGON.
#include "io/dwg/entity_decoders_p.h"

#include <algorithm>

#include "support/legacy_viewport_xdata.h"

namespace kestrand::entity_decoding {

namespace {

// The status word into the viewport's flags, flag i from bit i (bits 0-21).
void viewport_status(std::int32_t bits, std::array<bool, 22>& flags) {
  // The helper supplies flags 0 to 17. The loop below starts at low.size(), which is 18, and fills
  // 18 to 21 directly from the word.
  const std::array<bool, 18> low = viewport_status_from_bits(bits);
  std::copy(low.begin(), low.end(), flags.begin());
  // The shifts work on an unsigned copy, so a negative status word is tested bit by bit without
  // shifting a signed value.
  const auto value = static_cast<std::uint32_t>(bits);
  for (std::size_t bit = low.size(); bit < flags.size(); ++bit) flags[bit] = ((value >> bit) & 1u) != 0;
}

// Works in two stages: it copies the body already read into r, then reads the trailing handles
// from the record itself. It must therefore run straight after read_viewport, with no other handle
// read in between. The version class decides which fields and handles exist.
Viewport make_viewport(const ViewportRecord& r, DwgVersionClass vc, MergedReader& record) {
  Viewport v = Viewport::new_default();
  v.center = r.center;
  v.width = r.width;
  v.height = r.height;
  // For class 1 this block is skipped, and the view, snap, grid and UCS fields keep the values
  // from new_default.
  if (vc >= 2) {
    v.view_target = r.view_target;
    v.view_direction = r.view_direction;
    v.twist_angle = r.twist_angle;
    v.view_height = r.view_height;
    v.lens_length = r.lens_length;
    v.front_clip = r.front_clip_z;
    v.back_clip = r.back_clip_z;
    v.snap_angle = r.snap_angle;
    // The record holds these four as 2D values; the viewport wants 3D ones, so z is set to 0.
    v.view_center = Vector3{r.view_center.x, r.view_center.y, 0.0};
    v.snap_base = Vector3{r.snap_base.x, r.snap_base.y, 0.0};
    v.snap_spacing = Vector3{r.snap_spacing.x, r.snap_spacing.y, 0.0};
    v.grid_spacing = Vector3{r.grid_spacing.x, r.grid_spacing.y, 0.0};
    v.circle_zoom = static_cast<std::int16_t>(r.circle_zoom);
    viewport_status(r.status_flags, v.status_flags);
    // 131072 is bit 17, and it means off: a status word of 0 gives a viewport that is on, 131072
    // one that is off.
    v.is_on = (static_cast<std::uint32_t>(r.status_flags) & 131072u) == 0;
    v.plot_style_sheet = r.plot_style_sheet;
    // Modes below 7 are kept; 7 and above fall back to 0.
    v.render_mode = r.render_mode < 7 ? r.render_mode : 0;
    v.ucs_per_viewport = r.ucs_per_viewport;
    v.ucs_origin = r.ucs_origin;
    v.ucs_x_axis = r.ucs_x_axis;
    v.ucs_y_axis = r.ucs_y_axis;
    v.elevation = r.ucs_elevation;
    v.ucs_orthographic_type = static_cast<std::uint8_t>(r.ucs_ortho_type);
  }
  if (vc >= 3) v.shade_plot_mode = static_cast<std::int16_t>(r.shade_plot_mode);
  if (vc >= 4) {
    v.grid_major = static_cast<std::int16_t>(r.major_grid_lines);
    v.default_lighting = r.use_default_lights;
    v.default_lighting_type = r.default_lighting_type;
    v.brightness = r.brightness;
    v.contrast = r.contrast;
    v.ambient_color = r.ambient_color;
  }
  // The handle references that follow the body.
  v.frozen_layers = read_handle_list(record, r.frozen_layer_count, static_cast<std::int64_t>(handle_room(record)),
                                     false);
  // In class 1 a single handle follows the frozen layers. It is read and dropped, and the viewport
  // ends there without clip boundary or UCS handles.
  if (vc == 1) {
    (void)record.read_handle_reference();
    return v;
  }
  v.clip_boundary = record.read_handle_reference();
  // Class 2 has one more handle at this point. It is not kept but must be read, or the two UCS
  // handles below would each take the value of their neighbour.
  if (vc == 2) (void)record.read_handle_reference();
  v.named_ucs_handle = non_zero(record.read_handle_reference());
  v.base_ucs_handle = non_zero(record.read_handle_reference());
  // These four handles are read only from class 4 on, in this order.
  if (vc >= 4) {
    v.background_handle = non_zero(record.read_handle_reference());
    v.visual_style_handle = non_zero(record.read_handle_reference());
    v.shade_plot_handle = non_zero(record.read_handle_reference());
    v.sun_handle = non_zero(record.read_handle_reference());
  }
  return v;
}

// Fills a raster image or a wipeout alike; a target type needs only to have members with these
// names. The common entity data is left to the caller.
template <class Target>
void copy_raster(const RasterBody& r, Target& out) {
  out.class_version = static_cast<std::int32_t>(r.class_version);
  out.insertion_point = r.insertion;
  out.u_vector = r.u_vector;
  out.v_vector = r.v_vector;
  out.width = r.size.x;
  out.height = r.size.y;
  // Only the low four bits are kept: 0x1F becomes 0x0F.
  out.display_flags = static_cast<std::uint16_t>(r.display_flags & 0x0F);
  out.clipping = r.clipping;
  out.clip_mode = r.clip_mode;
  out.brightness = r.brightness;
  out.contrast = r.contrast;
  out.fade = r.fade;
  // Type 1 stays 1, and every other value becomes 2.
  out.clip_boundary_type = r.clip_boundary_type == 1 ? 1 : 2;
  out.clip_boundary = r.clip_points;
  out.image_def_handle = non_zero(r.image_def);
  out.image_def_reactor_handle = non_zero(r.image_def_reactor);
}

// Moves the vertices or edges out of the record but leaves object_count in place, which make_hatch
// still needs afterwards for the handles.
HatchBoundaryPath boundary_path(HatchPathRecord& in) {
  HatchBoundaryPath path;
  path.flags = in.flags;
  // Bit value 2 marks a polyline path, which becomes one polyline edge holding all the vertices.
  // Flags 3 take this branch; flags 5 take the other and keep the separate edges.
  if (in.flags & 2) {
    path.edges.emplace_back(PolylineEdge{std::move(in.vertices), in.closed});
  } else {
    path.edges = std::move(in.edges);
  }
  return path;
}

// Empties the body's lists into the hatch, then reads the boundary handles from the record. Call
// it once for each body, directly after read_hatch, while the record still stands at those
// handles.
Hatch make_hatch(HatchBody& r, MergedReader& record) {
  Hatch h;
  h.pattern_name = std::move(r.pattern_name);
  h.pattern_lines = std::move(r.pattern_lines);
  h.seed_points = std::move(r.seeds);
  h.gradient_colors = std::move(r.gradient_colors);
  h.gradient_name = std::move(r.gradient_name);
  h.gradient_angle = r.gradient_angle;
  h.gradient_shift = r.gradient_shift;
  h.gradient_tint = r.gradient_tint;
  h.gradient_reserved = r.gradient_reserved;
  h.is_gradient = r.is_gradient;
  h.single_color_gradient = r.gradient_single_color;
  h.elevation = r.elevation;
  h.normal = r.normal;
  h.pattern_angle = r.pattern_angle;
  h.pattern_scale = r.pattern_scale;
  h.pixel_size = r.pixel_size;
  h.x_direction = r.offset;
  h.fill_color = r.fill_color;
  h.is_mpolygon = r.is_mpolygon;
  h.solid_fill = r.solid_fill;
  h.associative = r.associative;
  h.pattern_double = r.pattern_double;
  // Pattern types 0 and 2 are kept and others become 1. The style below works the same way: 1 and
  // 2 are kept, others become 0.
  h.pattern_type = (r.pattern_type == 0 || r.pattern_type == 2) ? static_cast<std::uint8_t>(r.pattern_type) : 1;
  h.hatch_style = (r.style == 1 || r.style == 2) ? static_cast<std::uint8_t>(r.style) : 0;
  h.boundary_paths.reserve(r.paths.size());
  // The paths are added in record order, so index i means the same path in both lists when the
  // handles are assigned below.
  for (HatchPathRecord& path : r.paths) h.boundary_paths.push_back(boundary_path(path));
  // The extra loops are kept apart and no handles are read for them.
  for (HatchPathRecord& path : r.extra_loops) h.degenerate_paths.push_back(boundary_path(path));
  // Each path's source boundary objects follow the body, path by path.
  for (std::size_t i = 0; i < r.paths.size() && !record.any_failed(); ++i) {
    // Going through a signed 32-bit value turns a count of 0xFFFFFFFF into -1 instead of about
    // four billion. The room left is asked for again on each pass, since every list uses some of
    // it. After a failed read the loop stops, and later paths get no handles.
    const auto count = static_cast<std::int64_t>(static_cast<std::int32_t>(r.paths[i].object_count));
    h.boundary_paths[i].boundary_handles =
        read_handle_list(record, count, static_cast<std::int64_t>(handle_room(record)), false);
  }
  return h;
}

}  // namespace

// As long as no case matches, nothing is read or moved and the result is false. In each case the
// body is read first, and the common data is moved into the entity before it is stored.
bool decode_frame_entity(const DecodeContext& context, const DecodeWorkItem& item, MergedReader& record,
                         CadEntityCommon& common, DecodedChunk& chunk) {
  const DwgVersionClass vc = context.reader->version_class();
  switch (item.dispatch_code) {
    case 34: {
      ViewportRecord r;
      DwgObjectReader::read_viewport(r, record, vc);
      Viewport viewport = make_viewport(r, vc, record);
      viewport.common = std::move(common);
      push_decoded_entity(chunk, std::move(viewport));
      return true;
    }
    case -1: {
      RasterBody r;
      DwgObjectReader::read_raster_entity(r, record, vc);
      RasterImage image = new_image("", r.insertion, r.size.x, r.size.y);
      // Runs after new_image, so the values from the record replace those the constructor function
      // set.
      copy_raster(r, image);
      image.common = std::move(common);
      push_decoded_entity(chunk, std::move(image));
      return true;
    }
    case -4: {
      RasterBody r;
      DwgObjectReader::read_raster_entity(r, record, vc);
      Wipeout wipeout;
      copy_raster(r, wipeout);
      wipeout.common = std::move(common);
      push_decoded_entity(chunk, std::move(wipeout));
      return true;
    }
    case -12:
    case -13:
    case -14: {
      UnderlayBody r;
      DwgObjectReader::read_underlay(r, record);
      // Turns the dispatch code into the underlay kind: -12 gives 0, -13 gives 1 and -14 gives 2.
      Underlay underlay = Underlay::default_of_kind(static_cast<std::uint8_t>(-12 - item.dispatch_code));
      underlay.common = std::move(common);
      underlay.clip_boundary = std::move(r.clip_points);
      underlay.definition_handle = r.definition;
      underlay.insertion_point = r.insertion;
      underlay.scale_x = r.scale.x;
      underlay.scale_y = r.scale.y;
      underlay.scale_z = r.scale.z;
      underlay.rotation = r.rotation;
      underlay.normal = r.normal;
      // Five bits are kept, and the highest of them is also stored as a separate flag: 0x33 gives
      // flags 0x13 with flags_bit4 true.
      underlay.flags = static_cast<std::uint8_t>(r.flags & 0x1F);
      underlay.flags_bit4 = (r.flags & 0x10) != 0;
      underlay.contrast = r.contrast;
      underlay.fade = r.fade;
      push_decoded_entity(chunk, std::move(underlay));
      return true;
    }
    case 74: {
      Ole2FrameBody r;
      DwgObjectReader::read_ole2frame(r, record, vc);
      Ole2Frame frame = Ole2Frame::new_default();
      frame.common = std::move(common);
      // Types 1 and 3 are kept; anything else becomes 2.
      frame.object_type = (r.ole_type == 1 || r.ole_type == 3) ? static_cast<std::uint8_t>(r.ole_type) : 2;
      frame.mode = r.tile_mode;
      frame.tile_mode = {r.tile_mode == 1, false};
      frame.group_73 = r.lock_aspect;
      // The corners come from the frame header of the OLE data; data without
      // one leaves the payload's defaults (1, 1, 0) and (0, 0, 0).
      frame.first_corner = r.payload.upper_left;
      frame.second_corner = r.payload.lower_right;
      // The payload is moved only after both corners have been copied from it.
      frame.payload = std::move(r.payload);
      push_decoded_entity(chunk, std::move(frame));
      return true;
    }
    case 78:
    case -28: {
      HatchBody r;
      // Both codes share one reader; the last argument is true only for -28, the MPOLYGON form.
      DwgObjectReader::read_hatch(r, record, vc, item.dispatch_code == -28);
      Hatch hatch = make_hatch(r, record);
      hatch.common = std::move(common);
      push_decoded_entity(chunk, std::move(hatch));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace kestrand::entity_decoding
