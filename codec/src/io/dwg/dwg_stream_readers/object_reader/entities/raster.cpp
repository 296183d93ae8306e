// The bodies of the placed-picture entities: IMAGE and WIPEOUT (one layout)
// and the PDF, DWF and DGN underlays (one layout).
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;
using entity_fields::rd2;
using entity_fields::read_list;

// The fields are read strictly in stored order, because a read of variable length moves the start
// of the next one. Resetting the record first keeps a reused one from carrying over old clip
// points or an old clip mode.
void DwgObjectReader::read_raster_entity(RasterBody& out, MergedReader& reader, DwgVersionClass version_class) {
  out = RasterBody{};
  out.class_version = static_cast<std::uint32_t>(reader.read_bit_long());
  out.insertion = bd3(reader);
  out.u_vector = bd3(reader);
  out.v_vector = bd3(reader);
  out.size = rd2(reader);
  out.display_flags = static_cast<std::uint16_t>(reader.read_bit_short());
  out.clipping = flag(reader);
  out.brightness = reader.read_raw_char();
  out.contrast = reader.read_raw_char();
  out.fade = reader.read_raw_char();
  // The clip mode is present only from version class 5. Reading it for an earlier class would take
  // a bit of the boundary type and shift the rest of the record.
  if (version_class >= 5) out.clip_mode = flag(reader);
  out.clip_boundary_type = reader.read_bit_short();
  if (out.clip_boundary_type == 1) {
    // A rectangle: its two opposite corners, without a count.
    const Point2d first = rd2(reader);
    const Point2d second = rd2(reader);
    out.clip_points = {first, second};
  } else {
    // Any type other than 1, zero included, is read as a counted list. The 128 is the size of one
    // point in bits: two raw doubles of 64 bits.
    read_list(reader, out.clip_points, reader.read_checked_count(), 128, [&] { return rd2(reader); });
  }
  out.image_def = reader.read_handle_reference();
  out.image_def_reactor = reader.read_handle_reference();
}

void DwgObjectReader::read_underlay(UnderlayBody& out, MergedReader& reader) {
  out = UnderlayBody{};
  out.normal = bd3(reader);  // always three BD
  out.insertion = bd3(reader);
  out.rotation = reader.read_bit_double();
  out.scale.x = reader.read_bit_double();
  out.scale.y = reader.read_bit_double();
  out.scale.z = reader.read_bit_double();
  out.flags = reader.read_raw_char();
  out.contrast = reader.read_raw_char();
  out.fade = reader.read_raw_char();
  out.definition = reader.read_handle_reference();
  // Unlike a picture's boundary, this one has no two-corner form: a count comes before the points
  // in each case, and the list follows the definition handle.
  read_list(reader, out.clip_points, reader.read_checked_count(), 128, [&] { return rd2(reader); });
}

}  // namespace kestrand
