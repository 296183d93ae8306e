// MLINESTYLE bodies: the style's settings and one element per line.
#include "io/dwg/dwg_stream_readers/object_reader.h"

namespace kestrand {

void DwgObjectReader::read_mlinestyle(MLineStyleBody& out, MergedReader& r, DwgVersionClass /*version_class*/,
                                      DwgVersion version) {
  out = {};
  out.name = r.read_text();
  out.description = r.read_text();
  out.flags = r.read_bit_short();
  out.fill_color = r.read_color_with_names().color;
  out.start_angle = r.read_bit_double();
  out.end_angle = r.read_bit_double();
  // One byte limits the count to 255; no further check is needed.
  const std::uint8_t count = r.read_raw_char();
  out.elements.resize(count);
  const bool linetype_handles = version_at_least(version, DwgVersion::AC1032);
  for (MLineStyleElementBody& element : out.elements) {
    element.offset = r.read_bit_double();
    element.color = r.read_color_with_names().color;
    if (linetype_handles) {
      element.linetype = static_cast<std::int64_t>(r.read_handle_reference());
    } else {
      element.linetype = r.read_bit_short();
    }
  }
}

}  // namespace kestrand
