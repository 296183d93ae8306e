#include "io/dwg/classes_reader.h"

#include <algorithm>
#include <cstring>
#include <variant>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/version_class.h"

namespace kestrand {

namespace {

constexpr std::uint8_t kStart[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                     0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

// Reads the records from whichever stream layout the release uses.
template <class Reader>
std::vector<DxfClass> read_records(Reader& reader, BitReader& main, bool headed, std::int64_t end_bits) {
  std::vector<DxfClass> classes;
  std::int16_t largest = 0;
  if (headed) {
    largest = main.read_bit_short();
    main.read_raw_char();
    main.read_raw_char();
    main.read_bit();
  }
  // A class record takes at least 2 + 2 + 3 × 2 + 1 + 2 bits.
  while (!main.failed() && main.bit_position() + 13 <= end_bits) {
    DxfClass c;
    c.class_number = main.read_bit_short();
    c.proxy_flags = static_cast<std::uint16_t>(main.read_bit_short());
    c.application_name = reader.read_text();
    c.cpp_class_name = reader.read_text();
    c.dxf_name = reader.read_text();
    c.was_a_proxy = main.read_bit();
    c.item_class_id = static_cast<std::uint16_t>(main.read_bit_short());
    c.is_an_entity = c.item_class_id == 0x1F2;
    if (headed) {
      c.instance_count = main.read_bit_long();
      c.dwg_version = main.read_bit_long();
      c.maintenance_version = main.read_bit_long();
      c.extra_word_1 = main.read_bit_long();
      c.extra_word_2 = main.read_bit_long();
    }
    if (main.failed() || main.bit_position() > end_bits) break;
    const std::int16_t number = c.class_number;
    classes.push_back(std::move(c));
    if (headed && number >= largest) break;
  }
  return classes;
}

struct MainOnly {
  BitReader& main;
  std::string read_text() { return main.read_variable_text(); }
};

}  // namespace

CadResult<std::vector<DxfClass>> read_dwg_classes_section(std::span<const std::uint8_t> bytes, DwgVersion version,
                                                          std::uint8_t maintenance_version, CodePage code_page) {
  if (bytes.size() < 20) return CadError::parse("Classes section too short");
  if (std::memcmp(bytes.data(), kStart, 16) != 0) return CadError::parse("Classes section start sentinel mismatch");
  const std::uint32_t size = bytes[16] | (bytes[17] << 8) | (bytes[18] << 16) | (std::uint32_t{bytes[19]} << 24);
  std::size_t start = 20;
  if (version == DwgVersion::AC1032 ||
      ((version == DwgVersion::AC1024 || version == DwgVersion::AC1027) && maintenance_version > 3)) {
    start += 4;
  }
  if (start > bytes.size() || bytes.size() - start < size) return CadError::parse("Classes section data truncated");
  std::vector<std::uint8_t> data(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
  const bool headed = version_at_least(version, DwgVersion::AC1018);
  const auto end_bits = static_cast<std::int64_t>(size) * 8;
  auto reader = KESTRAND_TRY(open_header_section_reader(std::move(data), version, code_page));
  std::vector<DxfClass> classes;
  if (auto* merged = std::get_if<MergedReader>(&reader)) {
    classes = read_records(*merged, merged->main(), headed, merged->main_data_end > 0 ? merged->main_data_end : end_bits);
    if (auto error = merged->first_stream_error(); error && classes.empty()) return *error;
  } else {
    auto& bits = std::get<BitReader>(reader);
    MainOnly main{bits};
    classes = read_records(main, bits, headed, end_bits);
    if (auto error = bits.first_error(); error && classes.empty()) return *error;
  }
  return classes;
}

}  // namespace kestrand
