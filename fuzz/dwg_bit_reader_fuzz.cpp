// The DWG bit reader, record framing and common data on arbitrary bytes: the
// first byte picks the release and drives which primitives are read, the rest
// is the data. Nothing may crash, hang or read outside the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/dwg/dwg_stream_readers/common_data.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"

namespace {

// Holds exactly eight releases, so the mask control & 7 can reach every entry and never runs past
// the end. Changing the count means changing that mask as well.
constexpr kestrand::DwgVersion kVersions[] = {
    kestrand::DwgVersion::AC1012, kestrand::DwgVersion::AC1014, kestrand::DwgVersion::AC1015,
    kestrand::DwgVersion::AC1018, kestrand::DwgVersion::AC1021, kestrand::DwgVersion::AC1024,
    kestrand::DwgVersion::AC1027, kestrand::DwgVersion::AC1032};

// Makes at most 64 steps and stops before the next one once the reader reports failure. The seed
// only sets where the cycle of 16 cases starts: 0xA5 is 165, so the first step is case 5, then 6,
// and after 15 comes 0.
void read_primitives(kestrand::BitReader& reader, std::uint8_t seed) {
  for (int i = 0; i < 64 && !reader.failed(); ++i) {
    switch ((seed + i) % 16) {
      case 0: reader.read_bit_short(); break;
      case 1: reader.read_bit_long(); break;
      case 2: reader.read_bit_long_long(); break;
      case 3: reader.read_bit_double(); break;
      case 4: reader.read_bit_double_with_default(1.0); break;
      case 5: reader.read_3bd(); break;
      case 6: reader.read_bit_extrusion(); break;
      case 7: reader.read_bit_thickness(); break;
      case 8: reader.read_object_type(); break;
      case 9: reader.read_variable_text(); break;
      case 10: reader.read_cmc_color_with_names(); break;
      case 11: reader.read_enc_color(); break;
      case 12: reader.try_read_variable_text(); break;
      // The byte count comes from the data itself, so a read can ask for more than is left.
      case 13: reader.read_bytes(reader.read_raw_char()); break;
      // The mask keeps the length argument within 0 to 15.
      case 14: reader.read_handle_value(reader.read_raw_char() & 0x0F); break;
      default: reader.try_read_bit_long(); break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t control = data[0];
  const kestrand::DwgVersion version = kVersions[control & 7];
  const std::vector<std::uint8_t> bytes(data + 1, data + size);

  kestrand::BitReader reader = kestrand::BitReader::over_copy(bytes, version);
  read_primitives(reader, control);
  kestrand::BitReader located = kestrand::BitReader::over_copy(bytes, version);
  // Places the text stream lookup up to 31 bits before the last bit. With 10 data bytes and
  // control 0xA5 the shift gives 20, so the position is 80 - 1 - 20 = 59. One data byte can give a
  // negative position, down to 8 - 1 - 31 = -24.
  kestrand::locate_text_stream(located, static_cast<std::int64_t>(bytes.size()) * 8 - 1 - (control >> 3));
  read_primitives(located, static_cast<std::uint8_t>(control >> 3));

  auto objects = kestrand::DwgObjectReader::create(kestrand::make_dwg_bytes(bytes), version, {},
                                                   kestrand::MeshLimits{});
  if (!objects.ok()) return 0;
  // The record is read only if the bytes at offset 0 frame as one.
  if (!kestrand::frame_object_record(*objects, 0).ok()) return 0;
  auto streams = kestrand::read_object_record_at(*objects, 0);
  if (!streams.ok()) return 0;
  if (control & 0x80) {
    kestrand::read_entity_common_data(*objects, streams->reader, streams->type_code);
  } else {
    kestrand::read_object_common_data(*objects, streams->reader, streams->type_code);
  }
  // These reads continue on the same streams from wherever the common data left them.
  streams->reader.read_checked_count();
  streams->reader.read_text();
  streams->reader.read_handle_reference();
  (void)streams->reader.first_stream_error();
  return 0;
}
