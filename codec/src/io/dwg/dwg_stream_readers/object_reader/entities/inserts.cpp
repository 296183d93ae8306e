// Bodies of the block references INSERT and MINSERT.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;

namespace {

// From AC1015 the scale is packed: a two-bit code says which factors follow.
Vector3 read_packed_scale(MergedReader& reader) {
  switch (reader.read_2bits()) {
    case 0: {
      const double x = reader.read_raw_double();
      return {x, reader.read_bit_double_with_default(x), reader.read_bit_double_with_default(x)};
    }
    case 1: return {1.0, reader.read_bit_double_with_default(1.0), reader.read_bit_double_with_default(1.0)};
    case 2: {
      const double x = reader.read_raw_double();
      return {x, x, x};
    }
    default: return {1.0, 1.0, 1.0};
  }
}

}  // namespace

void DwgObjectReader::read_insert(InsertRecord& out, MergedReader& reader, DwgVersionClass version_class) {
  out.insertion_point = bd3(reader);
  out.scale = version_class == 1 ? bd3(reader) : read_packed_scale(reader);
  out.rotation = reader.read_bit_double();
  out.extrusion = bd3(reader);  // always three BD
  out.has_attributes = flag(reader);
  // From AC1018 the attributes are counted here; the MINSERT array values
  // follow the count.
  out.attribute_count = out.has_attributes && version_class >= 3 ? reader.read_bit_long() : 0;
  // The attribute and SEQEND handles after this one belong to the record decoder.
  out.block_header = reader.read_handle_reference();
}

void DwgObjectReader::read_minsert(MInsertRecord& out, MergedReader& reader, DwgVersionClass version_class) {
  read_insert(out.insert, reader, version_class);
  out.column_count = static_cast<std::uint16_t>(reader.read_bit_short());
  out.row_count = static_cast<std::uint16_t>(reader.read_bit_short());
  out.column_spacing = reader.read_bit_double();
  out.row_spacing = reader.read_bit_double();
}

}  // namespace kestrand
