// The LIGHT body: the fixed part and, when the caller asks for it and the
// record carries it, the photometric block.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/entity_fields_p.h"

namespace kestrand {

using entity_fields::bd3;
using entity_fields::flag;

namespace {

// Fills a light record in stored order and, at its end, an optional photometric block. The fixed
// part is the same for every caller, and the photometric argument decides whether the presence bit
// after it is read. When that bit is set, control passes to the helper, which reads the block in
// one run with no version tests. The read order is the format, so statements cannot be rearranged.
LightPhotometric read_photometric(MergedReader& reader) {
  LightPhotometric p;
  p.flag_290 = flag(reader);
  p.text_300 = reader.read_text();
  p.short_70 = reader.read_bit_short();
  p.real_40 = reader.read_bit_double();
  p.real_41 = reader.read_bit_double();
  p.short_71 = reader.read_bit_short();
  p.real_42 = reader.read_bit_double();
  p.short_72 = reader.read_bit_short();
  p.point_43 = bd3(reader);
  p.short_73 = reader.read_bit_short();
  p.real_46 = reader.read_bit_double();
  p.real_47 = reader.read_bit_double();
  p.real_48 = reader.read_bit_double();
  p.short_74 = reader.read_bit_short();
  p.short_75 = reader.read_bit_short();
  p.short_76 = reader.read_bit_short();
  // The order of this pointer list is the order of the six BD in the stream, between short_76 and
  // short_77.
  for (double* value : {&p.real_49, &p.real_50, &p.real_51, &p.real_52, &p.real_53, &p.real_54}) {
    *value = reader.read_bit_double();
  }
  p.short_77 = reader.read_bit_short();
  return p;
}

}  // namespace

void DwgObjectReader::read_light(LightBody& out, MergedReader& reader, bool photometric) {
  out = LightBody{};
  // Records what the caller asked for, not whether a block was found.
  out.photometric = photometric;
  out.class_version = static_cast<std::uint32_t>(reader.read_bit_long());
  out.name = reader.read_text();
  out.light_type = static_cast<std::uint32_t>(reader.read_bit_long());
  out.is_on = flag(reader);
  // The color read also consumes any names stored with the color; they are dropped here.
  out.color = reader.read_color_with_names().color;
  out.plot_glyph = flag(reader);
  out.intensity = reader.read_bit_double();
  out.position = bd3(reader);
  out.target = bd3(reader);
  out.attenuation_type = static_cast<std::uint32_t>(reader.read_bit_long());
  out.use_attenuation_limits = flag(reader);
  out.attenuation_start = reader.read_bit_double();
  out.attenuation_end = reader.read_bit_double();
  out.hotspot_angle = reader.read_bit_double();
  out.falloff_angle = reader.read_bit_double();
  out.cast_shadows = flag(reader);
  out.shadow_type = static_cast<std::uint32_t>(reader.read_bit_long());
  out.shadow_map_size = reader.read_bit_short();
  out.shadow_map_softness = reader.read_raw_char();
  // The short circuit matters: without the caller's request the presence bit stays unread in the
  // stream.
  if (photometric && flag(reader)) out.photometric_data = read_photometric(reader);
}

}  // namespace kestrand
