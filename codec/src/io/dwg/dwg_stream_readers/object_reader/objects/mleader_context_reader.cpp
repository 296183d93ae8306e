// The multileader context data, read for MULTILEADER entities and for the
// stand-alone object context data of multileaders.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand {

using object_reading::optional_handle;

using object_reading::line_weight_from_word;
using object_reading::read_flag;
using object_reading::read_vector;

namespace {

// Turns one multileader context record into an MLeaderContextData, field by field in stored order,
// since nothing in the stream names the next field. Control runs from read_mleader_context_data
// through each root to its lines, then on to the text or block content and the plane. Lists share
// one pattern: a checked count, a reservation bounded by the bits left, and a loop that stops once
// a stream has failed. Several code fields fall back to a default when the stored value is not a
// known one. Version class 5 and later adds fields to each line, to each root and at the record's
// end.
Vector3 read_three_bd(MergedReader& r) {
  const double x = r.read_bit_double();
  const double y = r.read_bit_double();
  const double z = r.read_bit_double();
  return {x, y, z};
}

// Failure is tested between pairs, not inside one, so a pair begun before the stream ran out stays
// in the list. The result can therefore be shorter than the stored count.
std::vector<MLeaderBreakPair> read_break_pairs(MergedReader& r) {
  const std::int32_t count = r.read_checked_count();
  // A pair takes at least six BDs (twelve main bits): storage is sized by what
  // the main data holds and no pair is made once a stream has run out.
  std::vector<MLeaderBreakPair> pairs;
  // With 60 main bits left and a count of 1000, room is reserved for 60 / 12 = 5 pairs; the vector
  // still grows if more are read.
  pairs.reserve(object_reading::main_room(r, count, 12));
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
    MLeaderBreakPair& pair = pairs.emplace_back();
    for (double& value : pair) value = r.read_bit_double();
  }
  return pairs;
}

// Codes 0 to 10 pass; 11 or -1 becomes 2. The sign test has to come before the cast, which would
// turn -1 into 65535.
std::uint16_t attachment_below_11(std::int16_t value) {
  return value >= 0 && value < 11 ? static_cast<std::uint16_t>(value) : 2;
}

MLeaderLine read_line(MergedReader& r, bool late) {
  MLeaderLine line;
  const std::int32_t vertex_count = r.read_checked_count();
  // A vertex is three BDs of at least two bits each, hence six.
  line.vertices.reserve(object_reading::main_room(r, vertex_count, 6));
  for (std::int32_t i = 0; i < vertex_count && !r.any_failed(); ++i) line.vertices.push_back(read_three_bd(r));
  // Keeps the count as stored. After a failed stream the breaks list can hold fewer entries, so
  // loops should go by the list's own size.
  line.break_count = r.read_checked_count();
  // An entry takes at least its segment index and its pair count, two bits each.
  line.breaks.reserve(object_reading::main_room(r, line.break_count, 4));
  for (std::int32_t i = 0; i < line.break_count && !r.any_failed(); ++i) {
    MLeaderLineBreak entry;
    entry.segment_index = r.read_bit_long();
    entry.pairs = read_break_pairs(r);
    line.breaks.push_back(std::move(entry));
  }
  line.line_index = r.read_bit_long();
  if (late) {
    const std::int16_t type = r.read_bit_short();
    // Only 0 and 2 are kept as they are; a stored 7, like a stored 1, gives 1.
    line.leader_type = type == 0 ? 0 : type == 2 ? 2 : 1;
    line.color = r.read_color_with_names().color;
    line.linetype = optional_handle(r);
    // The weight is stored as a BL, but only its low 16 bits count: 65535 and -1 both come out as
    // -1, ByLayer.
    line.line_weight = line_weight_from_word(r.read_bit_long());
    line.arrowhead_size = r.read_bit_double();
    line.arrowhead = optional_handle(r);
    line.flags = r.read_bit_long();
  }
  // The first break is also copied into fields of its own. Without the guard, front() on an empty
  // list would be undefined; a line without breaks leaves those fields at their defaults.
  if (!line.breaks.empty()) {
    line.first_break_segment = line.breaks.front().segment_index;
    line.first_break_pairs = line.breaks.front().pairs;
  }
  return line;
}

MLeaderRoot read_root(MergedReader& r, bool late) {
  MLeaderRoot root;
  root.has_last_point = read_flag(r);
  root.has_dogleg = read_flag(r);
  root.last_point = read_vector(r);
  root.dogleg_vector = read_vector(r);
  root.breaks = read_break_pairs(r);
  root.branch_index = r.read_bit_long();
  root.dogleg_length = r.read_bit_double();
  const std::int32_t line_count = r.read_checked_count();
  // A line holds at least its two counts and its index (six main bits).
  root.lines.reserve(object_reading::main_room(r, line_count, 6));
  for (std::int32_t i = 0; i < line_count && !r.any_failed(); ++i) root.lines.push_back(read_line(r, late));
  // This word follows all the lines of the root, so it can be read only after the line loop. Just
  // the value 1 gives true.
  if (late) root.attachment_direction = r.read_bit_short() == 1;
  return root;
}

void read_text_content(MLeaderTextContent& text, MergedReader& r) {
  text.label = r.read_text();
  text.normal = read_vector(r);
  text.style = optional_handle(r);
  text.location = read_vector(r);
  text.direction = read_vector(r);
  text.rotation = r.read_bit_double();
  text.boundary_width = r.read_bit_double();
  text.boundary_height = r.read_bit_double();
  text.line_spacing_factor = r.read_bit_double();
  text.line_spacing_style = r.read_bit_short() == 2 ? 2 : 1;
  text.color = r.read_color_with_names().color;
  const std::int16_t attachment = r.read_bit_short();
  // 1 and 3 are kept and anything else becomes 2, so a stored 0 or 9 reads as 2.
  text.attachment = attachment == 1 || attachment == 3 ? static_cast<std::uint16_t>(attachment) : 2;
  const std::int16_t flow = r.read_bit_short();
  text.flow_direction = flow == 3 || flow == 5 ? static_cast<std::uint16_t>(flow) : 1;
  text.background_color = r.read_color_with_names().color;
  text.background_scale = r.read_bit_double();
  text.background_transparency = r.read_bit_long();
  text.background_fill = read_flag(r);
  text.background_mask_fill = read_flag(r);
  text.column_type = static_cast<std::uint16_t>(r.read_bit_short());
  text.height_automatic = read_flag(r);
  text.column_width = r.read_bit_double();
  text.column_gutter = r.read_bit_double();
  text.column_flow_reversed = read_flag(r);
  const std::int32_t sizes = r.read_checked_count();
  text.column_sizes.reserve(object_reading::main_room(r, sizes, 2));
  for (std::int32_t i = 0; i < sizes && !r.any_failed(); ++i) text.column_sizes.push_back(r.read_bit_double());
  text.word_break = read_flag(r);
  text.further_flag = read_flag(r);
}

// Called only when the record has no text content. The transform values are kept in the order they
// are read, with no swap of rows and columns.
void read_block_content(MLeaderBlockContent& block, MergedReader& r) {
  block.block_record = optional_handle(r);
  block.normal = read_vector(r);
  block.location = read_vector(r);
  block.scale = read_vector(r);
  block.rotation = r.read_bit_double();
  block.color = r.read_color_with_names().color;
  for (double& value : block.transform) value = r.read_bit_double();
}

}  // namespace

MLeaderContextData DwgObjectReader::read_mleader_context_data(MergedReader& r, DwgVersionClass version_class,
                                                              bool stand_alone) {
  MLeaderContextData out;
  const bool late = version_class >= 5;
  std::int32_t root_count = r.read_checked_count();
  // In stand-alone data a zero count announces another form: five flags, then two bits that give
  // the root count. Flags 1, 0, 1, 0, 0 make root_flags 5, as the first flag goes to bit 0.
  // Outside stand-alone data, zero simply means no roots.
  if (stand_alone && root_count == 0) {
    for (int k = 0; k < 5; ++k) {
      if (read_flag(r)) out.root_flags = static_cast<std::uint8_t>(out.root_flags | (1u << k));
    }
    // Both bits are read before either is used, so the stream moves on by two whatever they hold.
    // The first one wins: 1, 1 gives two roots and 0, 1 gives one.
    const bool two = read_flag(r);
    const bool one = read_flag(r);
    root_count = two ? 2 : one ? 1 : 0;
    out.bit_coded_root_count = true;
  }
  // A root takes at least its flags, two points, a count and a BL, BD and
  // line count (twenty main bits).
  out.roots.reserve(object_reading::main_room(r, root_count, 20));
  for (std::int32_t i = 0; i < root_count && !r.any_failed(); ++i) out.roots.push_back(read_root(r, late));
  out.content_scale = r.read_bit_double();
  out.content_base_point = read_vector(r);
  out.text_height = r.read_bit_double();
  out.arrowhead_size = r.read_bit_double();
  out.landing_gap = r.read_bit_double();
  out.left_attachment = attachment_below_11(r.read_bit_short());
  out.right_attachment = attachment_below_11(r.read_bit_short());
  const std::int16_t align = r.read_bit_short();
  out.text_align_type = align == 1 || align == 2 ? static_cast<std::uint16_t>(align) : 0;
  out.attachment_type = r.read_bit_short() == 1 ? 1 : 0;
  out.has_text = read_flag(r);
  if (out.has_text) {
    read_text_content(out.text, r);
  } else {
    // The block flag is stored only when the text flag is clear. Reading it after text content
    // would take a bit of the plane origin, so a context never has both contents.
    out.has_block = read_flag(r);
    if (out.has_block) read_block_content(out.block, r);
  }
  out.plane_origin = read_vector(r);
  out.plane_x_axis = read_vector(r);
  out.plane_y_axis = read_vector(r);
  out.plane_normal_reversed = read_flag(r);
  if (late) {
    out.text_top_attachment = attachment_below_11(r.read_bit_short());
    out.text_bottom_attachment = attachment_below_11(r.read_bit_short());
  }
  return out;
}

}  // namespace kestrand
