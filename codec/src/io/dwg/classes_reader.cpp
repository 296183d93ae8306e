/*
 * Checks the framing of the section, copies out its data and decodes the class records one after
 * another into a collection. The sentinel and size checks come first and are the source of errors;
 * after them the function returns whatever records it could read. One bit reader carries the
 * state: each read moves its cursor, so fields must be read in stored order even when their values
 * are dropped. From AC1021 on the texts are located before the first record is read, and the place
 * found also bounds the record loop.
 */
#include "io/dwg/classes_reader.h"

#include <cstring>

#include "io/dwg/dwg_stream_readers/bit_reader.h"
#include "io/dwg/version_class.h"

namespace kestrand {

namespace {

constexpr std::uint8_t kClassesStart[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                            0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

// Start sentinel (16), size (4) and, after the data, CRC (2) and end sentinel (16).
constexpr std::size_t kClassesFrameMinimum = 34;
constexpr std::size_t kClassesTrailer = 18;

// A single flag bit, read only while the reader is healthy and a bit is left,
// so a record cut short is completed with false.
bool read_class_flag(BitReader& reader) {
  if (reader.failed() || reader.bits_remaining() < 1) return false;
  return reader.read_bit();
}

}  // namespace

CadResult<ClassCollection> read_dwg_classes_section(std::span<const std::uint8_t> bytes, DwgVersion version,
                                                    std::uint8_t maintenance_version, CodePage code_page) {
  if (version == DwgVersion::Unknown) return CadError::unsupported_version("Unknown");
  if (bytes.size() < kClassesFrameMinimum) return CadError::parse("Classes section too short");
  if (std::memcmp(bytes.data(), kClassesStart, 16) != 0) {
    return CadError::invalid_sentinel("Classes section start sentinel mismatch");
  }
  // The top byte is widened to unsigned before its shift, so a set high bit does not overflow an
  // int; such a size comes out negative and is refused below.
  const auto size = static_cast<std::int32_t>(bytes[16] | (bytes[17] << 8) | (bytes[18] << 16) |
                                              (std::uint32_t{bytes[19]} << 24));
  std::size_t start = 20;
  if (version == DwgVersion::AC1032 ||
      ((version == DwgVersion::AC1024 || version == DwgVersion::AC1027) && maintenance_version >= 4)) {
    start = 24;
  }
  // The sign test must come first, since a negative size cast to size_t would become huge and
  // could wrap the sum. With no class data and a start of 20, the section needs 20 + 0 + 18 = 38
  // bytes.
  if (size < 0 || bytes.size() < start + static_cast<std::size_t>(size) + kClassesTrailer) {
    return CadError::parse("Classes section data truncated");
  }
  const auto data_begin = bytes.begin() + static_cast<std::ptrdiff_t>(start);
  BitReader reader(make_dwg_bytes(std::vector<std::uint8_t>(data_begin, data_begin + size)),
                   dwg_version_class(version), version, code_page);
  reader.set_end_limit(static_cast<std::int64_t>(size) * 8);

  std::int64_t end = static_cast<std::int64_t>(size) * 8;
  if (version_at_least(version, DwgVersion::AC1021)) {
    const std::uint32_t b0 = reader.read_raw_char();
    const std::uint32_t b1 = reader.read_raw_char();
    const std::uint32_t b2 = reader.read_raw_char();
    const std::uint32_t b3 = reader.read_raw_char();
    const auto size_in_bits = static_cast<std::int32_t>(b0 | (b1 << 8) | (b2 << 16) | (b3 << 24));
    end = locate_text_stream(reader, static_cast<std::int64_t>(size_in_bits) - 1);
    // Bit 32 is just past the four size bytes, where the record data begin, wherever locating the
    // texts left the cursor.
    reader.seek_bits(32);
  }

  // The largest 16-bit value, so without a preamble the upper bound below rejects nothing.
  std::int16_t largest = 32767;
  const bool has_preamble = version_at_least(version, DwgVersion::AC1018);
  if (has_preamble) {
    largest = reader.read_bit_short();
    reader.read_raw_char();
    reader.read_raw_char();
    read_class_flag(reader);
  }

  // Reads past the end give zeros without moving the cursor.
  ClassCollection classes;
  while (reader.bit_position() < end) {
    const std::int16_t number = reader.read_bit_short();
    // This also ends the loop when data run out before `end`: the cursor then stands still, but
    // the number reads as 0, which is below 500.
    if (number < 500 || number > largest) break;
    const auto proxy_flags = static_cast<std::uint16_t>(reader.read_bit_short());
    std::string application = reader.read_variable_text();
    std::string cpp_name = reader.read_variable_text();
    std::string dxf_name = reader.read_variable_text();
    const bool was_a_zombie = read_class_flag(reader);
    const auto item_class_id = static_cast<std::uint16_t>(reader.read_bit_short());

    // The DXF name is stored last but passed first.
    DxfClass entry = DxfClass::make(std::move(dxf_name), std::move(cpp_name));
    entry.application_name = std::move(application);
    entry.class_number = number;
    entry.proxy_flags = proxy_flags;
    entry.was_a_proxy = was_a_zombie;
    entry.item_class_id = item_class_id;
    // 0x1F2 is 498; any other id, including the 0 of a record cut short, leaves the class a
    // non-entity.
    entry.is_an_entity = item_class_id == 0x1F2;
    if (has_preamble) {
      entry.instance_count = reader.read_bit_long();
      entry.dwg_version = reader.read_bit_long();
      entry.maintenance_version = reader.read_bit_long();
      entry.extra_word_1 = reader.read_bit_long();
      entry.extra_word_2 = reader.read_bit_long();
    }
    classes.push_class(std::move(entry));
    // A record cut short is kept, completed with zeros, and ends the list.
    if (reader.failed()) break;
  }
  return classes;
}

}  // namespace kestrand
