/*
 * Gives a stored record's bytes the framing of an object in a DWG file, so the ordinary object
 * reader can split them into streams again. The other two functions stand alone: one maps a
 * version to a numeric code, the other measures the unread text of a record.
 */
#include "kept_record_p.h"

#include <utility>
#include <vector>

#include "kestrand/io/dwg/dwg_stream_writers/bit_writer.h"

namespace vorn::dwg {

std::optional<std::int32_t> proxy_version_code(kestrand::DwgVersion version) {
  using kestrand::DwgVersion;
  switch (version) {
    case DwgVersion::AC1012: return 19;
    case DwgVersion::AC1014: return 21;
    case DwgVersion::AC1015: return 23;
    case DwgVersion::AC1018: return 25;
    case DwgVersion::AC1021: return 27;
    case DwgVersion::AC1024: return 29;
    case DwgVersion::AC1027: return 31;
    case DwgVersion::AC1032: return 33;
    case DwgVersion::Unknown:
    case DwgVersion::AC1009: return std::nullopt;
  }
  // Reached only by a value that none of the cases names.
  return std::nullopt;
}

kestrand::CadResult<ReopenedRecord> reopen_kept_record(std::span<const std::uint8_t> bytes,
                                                                   std::uint64_t handle_stream_bits,
                                                                   kestrand::DwgVersion version) {
  // Only sizes and raw bytes go through this writer, so the code page affects no text.
  kestrand::BitWriter frame(version, kestrand::CodePage::windows_1252());
  frame.write_modular_short(bytes.size());
  // From AC1024 on, the handle stream's bit count stands between the size and the data; for
  // earlier versions the argument is ignored.
  if (version >= kestrand::DwgVersion::AC1024) frame.write_modular_char(handle_stream_bits);
  frame.write_raw_bytes(bytes);
  std::vector<std::uint8_t> framed = std::move(frame).into_bytes();
  // The record is read only for its common data, strings and references,
  // never for a mesh: the default mesh limits do (the reader's own default
  // reads /proc/meminfo, once per record here).
  auto reader =
      kestrand::DwgObjectReader::create(kestrand::make_dwg_bytes(std::move(framed)), version, {}, kestrand::MeshLimits{});
  if (!reader.ok()) return reader.error();
  // The frame holds this one record, so it starts at offset 0.
  auto streams = kestrand::read_object_record_at(reader.value(), 0);
  if (!streams.ok()) return streams.error();
  return ReopenedRecord{std::move(reader).value(), std::move(streams).value()};
}

std::uint64_t text_stream_bits(kestrand::MergedReader& record) {
  const kestrand::BitReader* text = record.text();
  if (text == nullptr) return 0;
  const std::int64_t start = text->text_cursor();
  const std::int64_t end = text->text_end();
  // Checked before the cast, since a negative difference would turn into a huge unsigned count. A
  // cursor at 100 with the end at 164 gives 64 bits.
  if (start < 0 || end < 0 || end <= start) return 0;
  return static_cast<std::uint64_t>(end - start);
}

}  // namespace vorn::dwg
