// MLEADERSTYLE bodies.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand {

using object_reading::read_flag;

// Fills an MLeaderStyleBody from one style record, strictly in stored order, after resetting it so
// that no value of an earlier read remains. Code fields are kept as read, without the fallbacks
// the context reader applies, and handles stay plain numbers. Two separate tests decide which
// fields are present: the version class for the leading word and the attachment fields, the exact
// version for the last flag.
void DwgObjectReader::read_mleader_style(MLeaderStyleBody& out, MergedReader& r, DwgVersionClass version_class,
                                         DwgVersion version) {
  out = {};
  // The word still has to be read, or every later field would start at the wrong bit.
  if (version_class >= 5) r.read_bit_short();  // the style version, not kept
  out.content_type = r.read_bit_short();
  out.mleader_draw_order = r.read_bit_short();
  out.leader_draw_order = r.read_bit_short();
  out.max_leader_points = r.read_bit_long();
  out.first_segment_angle = r.read_bit_double();
  out.second_segment_angle = r.read_bit_double();
  out.leader_line_type = r.read_bit_short();
  out.leader_line_color = r.read_color_with_names().color;
  out.leader_linetype = r.read_handle_reference();
  // Stays the raw BL here; it is not turned into a LineWeight as a context line's weight is.
  out.leader_line_weight = r.read_bit_long();
  out.landing_enabled = read_flag(r);
  out.landing_gap = r.read_bit_double();
  out.dogleg_enabled = read_flag(r);
  out.dogleg_length = r.read_bit_double();
  out.description = r.read_text();
  out.arrowhead = r.read_handle_reference();
  out.arrowhead_size = r.read_bit_double();
  out.default_text = r.read_text();
  out.text_style = r.read_handle_reference();
  out.left_attachment = r.read_bit_short();
  out.right_attachment = r.read_bit_short();
  out.text_angle_type = r.read_bit_short();
  out.text_alignment_type = r.read_bit_short();
  out.text_color = r.read_color_with_names().color;
  out.text_height = r.read_bit_double();
  out.text_frame = read_flag(r);
  out.always_align_text_left = read_flag(r);
  out.align_space = r.read_bit_double();
  out.block = r.read_handle_reference();
  out.block_color = r.read_color_with_names().color;
  out.block_scale_x = r.read_bit_double();
  out.block_scale_y = r.read_bit_double();
  out.block_scale_z = r.read_bit_double();
  out.block_scale_enabled = read_flag(r);
  out.block_rotation = r.read_bit_double();
  out.block_rotation_enabled = read_flag(r);
  out.block_connection_type = r.read_bit_short();
  out.scale_factor = r.read_bit_double();
  // The annotative flag comes first: the sample drawings' styles named
  // "Annotative" hold it there.
  out.annotative = read_flag(r);
  out.property_changed = read_flag(r);
  out.break_size = r.read_bit_double();
  // Older classes do not store these three words, so the fields keep the defaults set by the reset
  // above.
  if (version_class >= 5) {
    out.attachment_direction = r.read_bit_short();
    out.top_attachment = r.read_bit_short();
    out.bottom_attachment = r.read_bit_short();
  }
  // Tested against the version itself, because the class test above does not decide whether this
  // flag is stored.
  if (version_at_least(version, DwgVersion::AC1027)) out.ac1027_flag = read_flag(r);
}

}  // namespace kestrand
