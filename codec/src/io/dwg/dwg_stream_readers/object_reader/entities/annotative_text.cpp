// The RTEXT and ARCALIGNEDTEXT bodies, read into their extended-entity
// records. ARCALIGNEDTEXT stores several of its numbers as text.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"
#include "vorn/base/numbers.h"

namespace kestrand {

using entity_fields::bd3;

namespace {

// A number stored as text; text that is not a number as a whole gives 0.0.
double number_text(MergedReader& reader) {
  return vorn::parse_real(reader.read_text(), vorn::RealSyntax{.words = true}).value_or(0.0);
}

bool short_flag(MergedReader& reader) { return reader.read_bit_short() != 0; }

}  // namespace

void DwgObjectReader::read_rtext(ExtendedRText& out, MergedReader& reader) {
  out = ExtendedRText{};
  out.insertion_point = bd3(reader);
  out.normal = bd3(reader);
  out.rotation = reader.read_bit_double();
  out.height = reader.read_bit_double();
  out.flags = reader.read_bit_short();
  out.contents = reader.read_text();
  out.style_handle = reader.read_handle_reference();
}

void DwgObjectReader::read_arc_aligned_text(ExtendedArcAlignedText& out, MergedReader& reader) {
  out = ExtendedArcAlignedText{};
  out.text_height = number_text(reader);
  out.width_factor = number_text(reader);
  out.character_spacing = number_text(reader);
  out.style_name = reader.read_text();
  out.font_name = reader.read_text();
  out.bigfont_name = reader.read_text();
  out.text = reader.read_text();
  out.offset_from_arc = number_text(reader);
  out.right_offset = number_text(reader);
  out.left_offset = number_text(reader);
  out.center = bd3(reader);
  out.radius = reader.read_bit_double();
  out.start_angle = reader.read_bit_double();
  out.end_angle = reader.read_bit_double();
  out.normal = bd3(reader);
  out.color = reader.read_bit_long();
  // Words go to groups 71, 72, 73, 77, 78; flags to 70, 74, 75, 76, 79, 280.
  out.values[3] = reader.read_bit_short();  // 77
  out.values[4] = reader.read_bit_short();  // 78
  out.flags[4] = short_flag(reader);        // 79
  out.flags[1] = short_flag(reader);        // 74
  out.flags[2] = short_flag(reader);        // 75
  out.flags[3] = short_flag(reader);        // 76
  out.values[1] = reader.read_bit_short();  // 72
  out.flags[0] = short_flag(reader);        // 70
  out.flags[5] = short_flag(reader);        // 280
  out.values[2] = reader.read_bit_short();  // 73
  out.values[0] = reader.read_bit_short();  // 71
  out.arc_handle = reader.read_handle_reference();
}

}  // namespace kestrand
