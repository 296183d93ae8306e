// The LEADER and TOLERANCE bodies.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;
using entity_fields::read_list;

// Decodes leader and tolerance records field by field, in stored order, from one merged reader.
// Both methods first reset the output, so a field that a release does not store keeps its default.
// Class 1 means the releases before AC1015; where a change falls inside a class, the leader also
// tests the exact version. Nothing marks an absent field in the data, so a wrong version test
// shifts every value read after it.
void DwgObjectReader::read_leader(LeaderRecord& out, MergedReader& reader, DwgVersionClass version_class,
                                  DwgVersion version) {
  out = LeaderRecord{};
  const bool r13 = version_class == 1;
  out.flag1 = flag(reader);
  out.annotation_type = static_cast<std::uint16_t>(reader.read_bit_short());
  out.path_type = static_cast<std::uint16_t>(reader.read_bit_short());
  // The 6 is the least size of a vertex in bits: three BD with a 2-bit code each.
  read_list(reader, out.vertices, reader.read_checked_count(), 6, [&] { return bd3(reader); });
  out.origin = bd3(reader);
  out.extrusion = bd3(reader);
  out.x_direction = bd3(reader);
  out.block_offset = bd3(reader);
  if (version_at_least(version, DwgVersion::AC1014)) out.end_point_projection = bd3(reader);
  if (r13) out.dimension_gap = reader.read_bit_double();
  if (!version_at_least(version, DwgVersion::AC1024)) {
    out.box_height = reader.read_bit_double();
    out.box_width = reader.read_bit_double();
  }
  out.hookline_on_x_direction = flag(reader);
  out.arrowhead_enabled = flag(reader);
  // This BS is present in every release but changes meaning: before AC1015 it is the arrowhead
  // type and word1 comes four fields later, afterwards it is word1 itself.
  const auto word = static_cast<std::uint16_t>(reader.read_bit_short());
  if (r13) {
    out.arrowhead_type = word;
    out.arrowhead_size = reader.read_bit_double();
    out.flag2 = flag(reader);
    out.flag3 = flag(reader);
    out.word1 = static_cast<std::uint16_t>(reader.read_bit_short());
    out.by_block_color = static_cast<std::uint16_t>(reader.read_bit_short());
  } else {
    out.word1 = word;
  }
  out.flag4 = flag(reader);
  out.flag5 = flag(reader);
  out.annotation_handle = reader.read_handle_reference();
  out.dimension_style = reader.read_handle_reference();
}

void DwgObjectReader::read_tolerance(ToleranceRecord& out, MergedReader& reader, DwgVersionClass version_class) {
  out = ToleranceRecord{};
  // The three extra values precede the insertion point, so they must be consumed first.
  if (version_class == 1) {
    out.word = static_cast<std::uint16_t>(reader.read_bit_short());
    out.text_height = reader.read_bit_double();
    out.dimension_gap = reader.read_bit_double();
  }
  out.insertion_point = bd3(reader);
  out.x_direction = bd3(reader);
  out.extrusion = bd3(reader);
  out.text = reader.read_text();
  out.dimension_style = reader.read_handle_reference();
}

}  // namespace kestrand
