// The OLE2FRAME, DRAWINGVIEW and SECTIONLINE records, in the order their
// readers take them.
#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "support/ole2frame_payload.h"

namespace kestrand {

void write_ole2frame_record(DwgObjectWriter& writer, const Ole2Frame& frame) {
  write_common_entity_data(writer, 74, frame.common);
  BitWriter& m = writer.main();
  // The first word of the record is the one the reader takes as the OLE object
  // type; writing the frame's version there would turn a link or static frame
  // into an embedded one on the next read. The version is not in the record.
  m.write_bit_short(static_cast<std::int16_t>(frame.object_type));
  if (writer.version_class >= 2) {
    const bool paper_space = frame.tile_mode[0];
    m.write_bit_short(paper_space ? 1 : (frame.object_type == 1 ? 0 : frame.object_type));
  }
  // The frame's own corners are the ones the payload header carries; a frame
  // without stored header bytes gets the header built from its corners.
  Ole2FramePayload payload = with_frame_corners(frame.payload, frame.first_corner, frame.second_corner);
  if (payload.prefix.kind == OleFramePrefix::Kind::Empty) payload.prefix.kind = OleFramePrefix::Kind::Parsed;
  const std::vector<std::uint8_t> bytes = build_ole2frame_payload(payload);
  m.write_bit_long(static_cast<std::int32_t>(bytes.size()));
  m.write_raw_bytes(bytes);
  if (writer.version_class >= 2) m.write_raw_char(frame.group_73);
  finish_object_record(writer, frame.common.handle);
}

void write_drawing_view_record(DwgObjectWriter& writer, const DrawingView& view) {
  write_common_entity_data(writer, entity_class_code(writer, "DRAWINGVIEW", 0), view.common);
  BitWriter& m = writer.main();
  m.write_bit_short(view.flags);
  for (double value : {view.border_min.x, view.border_min.y, view.border_max.x, view.border_max.y,
                       view.reference_point.x, view.reference_point.y, view.view_scale, view.rotation}) {
    m.write_raw_double(value);
  }
  writer.handles().write_handle_reference(4, view.handle_330);
  writer.handles().write_handle_reference(5, view.handle_340);
  finish_object_record(writer, view.common.handle);
}

void write_section_line_record(DwgObjectWriter& writer, const SectionLine& line) {
  write_common_entity_data(writer, entity_class_code(writer, "SECTIONLINE", 0), line.common);
  BitWriter& m = writer.main();
  m.write_bit_short(line.symbol_flags_1);
  writer.handles().write_handle_reference(5, line.style_handle);
  m.write_bit_double(line.symbol_scale);
  writer.handles().write_handle_reference(4, line.view_handle);
  m.write_bit_short(line.symbol_flags_2);
  m.write_bit_short(line.section_flags);
  m.write_bit_long(line.int_value_1);
  m.write_bit_long(line.int_value_2);
  // The point count is the number of points that follow.
  m.write_bit_long(static_cast<std::int32_t>(line.vertices.size()));
  for (const SectionLineVertex& vertex : line.vertices) {
    m.write_bd_point(vertex.position.x, vertex.position.y, vertex.position.z);
    m.write_bit_double(vertex.vertex_value);
    writer.text().write_variable_text(vertex.label);
    m.write_bd_point(vertex.offset.x, vertex.offset.y, vertex.offset.z);
    m.write_raw_char(vertex.vertex_flag);
  }
  finish_object_record(writer, line.common.handle);
}

}  // namespace kestrand
