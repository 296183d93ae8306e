// The MLINE body: placement, then per vertex its directions and the segment
// and area-fill parameters of every line of the multiline style.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::read_list;

namespace {

// A parameter list: a signed 16-bit count, then that many BD. The list keeps
// its stated length even when the data ends inside it (the missing values are
// 0.0); the checked count is bounded by the record's bits.
std::vector<double> read_parameters(MergedReader& reader) {
  const std::int32_t count = reader.checked_array_count(reader.read_bit_short());
  std::vector<double> values(static_cast<std::size_t>(count > 0 ? count : 0));
  for (double& value : values) value = reader.read_bit_double();
  return values;
}

}  // namespace

void DwgObjectReader::read_mline(MLineRecord& out, MergedReader& reader) {
  out = MLineRecord{};
  out.scale = reader.read_bit_double();
  out.justification = reader.read_raw_char();
  out.base_point = bd3(reader);
  out.extrusion = bd3(reader);
  out.open_closed = reader.read_bit_short();
  out.lines_in_style = reader.read_raw_char();
  out.vertex_count = static_cast<std::int16_t>(reader.checked_array_count(reader.read_bit_short()));
  // The vertices stop at the first stream failure: such a record is dropped as
  // damaged, and reading on would allocate up to 32767 x 255 empty elements.
  // A vertex takes at least its three points and, per line, two BS counts.
  read_list(reader, out.vertices, out.vertex_count, 18 + 4 * std::uint64_t{out.lines_in_style}, [&] {
    MLineVertex vertex;
    vertex.position = bd3(reader);
    vertex.direction = bd3(reader);
    vertex.miter = bd3(reader);
    vertex.element_parameters.resize(out.lines_in_style);
    for (MLineElementParameters& element : vertex.element_parameters) {
      element.parameters = read_parameters(reader);
      element.fill_parameters = read_parameters(reader);
    }
    return vertex;
  });
  out.style = reader.read_handle_reference();
}

}  // namespace kestrand
