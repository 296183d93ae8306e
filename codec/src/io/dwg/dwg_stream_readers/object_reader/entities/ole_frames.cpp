// The OLE2FRAME and OLEFRAME bodies: a short header and the embedded object's
// data, kept only as parsed.
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "support/compound_file.h"
#include "support/ole2frame_payload.h"

namespace kestrand {

void DwgObjectReader::read_ole2frame(Ole2FrameBody& out, MergedReader& reader, DwgVersionClass version_class) {
  out = Ole2FrameBody{};
  out.ole_type = reader.read_bit_short();
  if (version_class >= 2) out.tile_mode = reader.read_bit_short();
  // The size is measured against the main data alone.
  const std::int64_t size = reader.checked_count_per_item(reader.read_bit_long(), 8);
  const std::vector<std::uint8_t> data = reader.read_bytes(static_cast<std::uint64_t>(size));
  if (version_class >= 2) out.lock_aspect = reader.read_raw_char();
  out.payload = parse_ole2frame_payload(data);
}

void DwgObjectReader::read_oleframe(OleFrameRecord& out, MergedReader& reader, DwgVersionClass version_class) {
  out = OleFrameRecord{};
  out.ole_flags = reader.read_bit_short();
  if (version_class >= 2) out.tile_mode = reader.read_bit_short();
  // The size is measured against the whole record.
  const std::int32_t size = reader.read_checked_count();
  const std::vector<std::uint8_t> data = reader.read_bytes(static_cast<std::uint64_t>(size));
  out.compound_file = read_compound_file(data);
}

}  // namespace kestrand
