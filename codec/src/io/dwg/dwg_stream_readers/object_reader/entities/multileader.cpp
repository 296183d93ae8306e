// The MULTILEADER body: version, context data, then the entity-level style
// overrides. Before AC1024 the entity's leader line format applies to every
// leader line.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;
using entity_fields::read_list;

namespace {

// Turns the null handle 0 into an empty optional, so that a record tells "no reference" from a
// real handle: 0 gives nullopt, 0x2A gives 0x2A.
std::optional<std::uint64_t> present(std::uint64_t handle) {
  return handle != 0 ? std::optional<std::uint64_t>(handle) : std::nullopt;
}

// Overwrites the format of each line under each root with the entity-level values. It reads only
// from the record, so the context and the fields from leader_line_type to arrowhead_size must be
// filled before the call.
void apply_line_format(MultiLeaderRecord& out) {
  // Types 0 and 2 are kept and any other value is folded to 1, so a stored 5 gives 1. The entity's
  // own leader_line_type keeps the stored number.
  const std::uint16_t type = out.leader_line_type == 0 ? 0 : (out.leader_line_type == 2 ? 2 : 1);
  for (MLeaderRoot& root : out.context.roots) {
    for (MLeaderLine& line : root.lines) {
      line.leader_type = type;
      line.color = out.leader_line_color;
      line.linetype = present(out.leader_line_type_handle);
      line.line_weight = out.leader_line_weight;
      line.arrowhead = present(out.arrowhead);
      line.arrowhead_size = out.arrowhead_size;
    }
  }
}

}  // namespace

void DwgObjectReader::read_multileader(MultiLeaderRecord& out, MergedReader& reader, DwgVersionClass version_class,
                                       DwgVersion version) {
  // The reset gives the fields that the version conditions below skip their default values,
  // whatever the caller's record held before.
  out = MultiLeaderRecord{};
  if (version_class >= 5) out.version = static_cast<std::uint16_t>(reader.read_bit_short());
  // The context comes first in the stream, and its roots must exist by the time apply_line_format
  // walks them.
  out.context = read_mleader_context_data(reader, version_class, false);
  out.leader_style = reader.read_handle_reference();
  out.override_flags = static_cast<std::uint32_t>(reader.read_bit_long());
  out.leader_line_type = static_cast<std::uint16_t>(reader.read_bit_short());
  out.leader_line_color = reader.read_color_with_names().color;
  out.leader_line_type_handle = reader.read_handle_reference();
  out.leader_line_weight_raw = reader.read_bit_long();
  // Only the low 16 bits carry the weight, while the raw long is kept beside it. A raw 0x0001FFFD
  // gives the word 0xFFFD, which the signed field below holds as -3.
  const auto weight_word = static_cast<std::uint16_t>(out.leader_line_weight_raw & 0xFFFF);
  out.leader_line_weight_value = static_cast<std::int16_t>(weight_word);
  out.leader_line_weight = object_reading::line_weight_from_word(weight_word);
  out.landing_enabled = flag(reader);
  out.dogleg_enabled = flag(reader);
  out.landing_distance = reader.read_bit_double();
  out.arrowhead = reader.read_handle_reference();
  out.arrowhead_size = reader.read_bit_double();
  out.content_type = static_cast<std::uint16_t>(reader.read_bit_short());
  out.mtext_style = reader.read_handle_reference();
  out.text_left_attachment = static_cast<std::uint16_t>(reader.read_bit_short());
  out.text_right_attachment = static_cast<std::uint16_t>(reader.read_bit_short());
  out.text_angle_type = static_cast<std::uint16_t>(reader.read_bit_short());
  out.text_alignment_type = static_cast<std::uint16_t>(reader.read_bit_short());
  out.text_color = reader.read_color_with_names().color;
  out.text_frame = flag(reader);
  out.block_content = reader.read_handle_reference();
  out.block_content_color = reader.read_color_with_names().color;
  out.block_content_scale = bd3(reader);
  out.block_content_rotation = reader.read_bit_double();
  out.block_connection_type = static_cast<std::uint16_t>(reader.read_bit_short());
  out.annotation_scale = flag(reader);

  // These releases share one line format and also store a list of arrowheads. From class 5 on
  // neither step runs, so the lines keep what the context reader gave them and out.arrowheads
  // stays empty.
  if (version_class <= 4) {
    apply_line_format(out);
    std::int32_t index = 0;
    read_list(reader, out.arrowheads, reader.read_checked_count(), 2, [&] {
      MultiLeaderArrowhead arrowhead;
      arrowhead.is_default = flag(reader);
      arrowhead.handle = present(reader.read_handle_reference());
      // The position is not stored for an arrowhead, so it is counted here from 0. The counter
      // lives outside the lambda to carry over from one item to the next.
      arrowhead.index = index++;
      return arrowhead;
    });
  }
  read_list(reader, out.block_labels, reader.read_checked_count(), 4, [&] {
    MultiLeaderBlockLabel label;
    label.attribute_definition = present(reader.read_handle_reference());
    label.text = reader.read_text();
    // Unlike the arrowhead index above, this one comes from the stream and need not match the
    // label's place in the list.
    label.index = static_cast<std::uint16_t>(reader.read_bit_short());
    label.width = reader.read_bit_double();
    return label;
  });
  out.text_direction_negative = flag(reader);
  out.text_align_in_ipe = static_cast<std::uint16_t>(reader.read_bit_short());
  out.text_attachment_point = static_cast<std::uint16_t>(reader.read_bit_short());
  out.scale_factor = reader.read_bit_double();
  // Older classes store none of these three attachments, and reading them anyway would take bits
  // that belong to later data.
  if (version_class >= 5) {
    out.text_attachment_direction = static_cast<std::uint16_t>(reader.read_bit_short());
    out.bottom_text_attachment = static_cast<std::uint16_t>(reader.read_bit_short());
    out.top_text_attachment = static_cast<std::uint16_t>(reader.read_bit_short());
  }
  if (version_at_least(version, DwgVersion::AC1027)) out.extended_to_text = flag(reader);
}

}  // namespace kestrand
