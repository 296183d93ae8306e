// IMAGEDEF, RASTERVARIABLES, WIPEOUTVARIABLES and the underlay definitions.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand {

// Raw and bit-coded fields alternate here, and each read must match its coding. A bit-coded double
// of 1.0 takes two bits where a raw one takes 64, so one wrong call shifts the main-stream fields
// after it.
void DwgObjectReader::read_image_def(ImageDefBody& out, MergedReader& r) {
  out = {};
  out.class_version = r.read_bit_long();
  // The pixel sizes are raw doubles, not bit-coded.
  out.width = r.read_raw_double();
  out.height = r.read_raw_double();
  out.file_path = r.read_text();
  out.loaded = object_reading::read_flag(r);
  out.resolution_units = r.read_raw_char();
  // Raw doubles again, like width and height above.
  out.pixel_width = r.read_raw_double();
  out.pixel_height = r.read_raw_double();
}

void DwgObjectReader::read_raster_variables(RasterVariablesBody& out, MergedReader& r) {
  out = {};
  out.class_version = r.read_bit_long();
  out.image_frame = r.read_bit_short();
  out.image_quality = r.read_bit_short();
  out.units = r.read_bit_short();
}

// The body is a single bit-coded short, so it is returned directly instead of filling a struct.
std::int16_t DwgObjectReader::read_wipeout_variables(MergedReader& r) { return r.read_bit_short(); }

void DwgObjectReader::read_underlay_definition(UnderlayDefinitionBody& out, MergedReader& r) {
  out = {};
  out.file_name = r.read_text();
  out.name = r.read_text();
}

}  // namespace kestrand
