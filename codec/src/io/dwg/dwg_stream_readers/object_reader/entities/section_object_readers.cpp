// Bodies of SECTIONOBJECT, NAVISWORKSMODEL (coordination model),
// POSITIONMARKER and the layout print configuration.
#include "io/dwg/dwg_stream_readers/object_reader/entities/section_object_readers.h"

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand::object_reading {

namespace {

// Reads a count and then that many vectors; a count of zero or less gives an empty list. The 6 is
// the fewest bits a vector takes, three bit doubles of at least 2 bits each, so the reservation is
// tied to the room left in the main stream and not to the count alone.
std::vector<Vector3> read_vertices(MergedReader& r) {
  const std::int32_t count = r.read_checked_count();
  std::vector<Vector3> vertices;
  vertices.reserve(main_room(r, count, 6));
  // The failure check comes before each read, so a vertex whose own read fails is still appended
  // before the loop ends.
  for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) vertices.push_back(read_vector(r));
  return vertices;
}

}  // namespace

}  // namespace kestrand::object_reading

namespace kestrand {

// The read order differs from the member order of SectionObjectRecord. Keep the order used here,
// since it is the stored one. The two vertex lists each carry their own count.
void DwgObjectReader::read_section_object(SectionObjectRecord& out, MergedReader& r) {
  out = SectionObjectRecord{};
  out.state = static_cast<std::uint32_t>(r.read_bit_long());
  out.flags = static_cast<std::uint32_t>(r.read_bit_long());
  out.name = r.read_text();
  out.vertical_direction = object_reading::read_vector(r);
  out.top_height = r.read_bit_double();
  out.bottom_height = r.read_bit_double();
  out.indicator_transparency = r.read_bit_short();
  out.indicator_color = r.read_color_without_names();
  out.vertices = object_reading::read_vertices(r);
  out.back_line_vertices = object_reading::read_vertices(r);
  out.settings = r.read_handle_reference();
}

void DwgObjectReader::read_coordination_model(CoordinationModelRecord& out, MergedReader& r) {
  out = CoordinationModelRecord{};
  out.version = r.read_bit_short();
  out.definition = r.read_handle_reference();
  // The sixteen values are kept in read order, without the transposition that read_matrix16 does
  // for surfaces.
  for (double& value : out.transform) value = r.read_bit_double();
  out.last_real = r.read_bit_double();
}

void DwgObjectReader::read_position_marker(PositionMarkerRecord& out, MergedReader& r,
                                           DwgVersionClass /*version_class*/, DwgVersion version) {
  out = PositionMarkerRecord{};
  out.marker_type = static_cast<std::uint32_t>(r.read_bit_long());
  out.position = object_reading::read_vector(r);
  out.scale = r.read_bit_double();
  out.notes = r.read_text();
  out.landing_gap = r.read_bit_double();
  out.frame_text = object_reading::read_flag(r);
  out.text_alignment = r.read_raw_char();
  out.has_mtext = object_reading::read_flag(r);
  // Without the flag nothing more is read and the optional stays empty. The release is needed only
  // for this embedded text.
  if (out.has_mtext) {
    MTextRecord mtext;
    read_embedded_mtext(mtext, r, version);
    out.mtext = std::move(mtext);
  }
}

// The reset also clears the raw record and handle bits and puts the source version back to 255, so
// the decoder must fill those after this call, not before it.
void DwgObjectReader::read_layout_print_config(LayoutPrintConfigRecord& out, MergedReader& r) {
  out = LayoutPrintConfigRecord{};
  out.short_a = r.read_bit_short();
  out.short_93 = r.read_bit_short();
}

}  // namespace kestrand
