#include "io/dwg/header_reader.h"

#include <fmt/format.h>

#include <cstring>
#include <variant>

namespace kestrand {

namespace {

constexpr std::uint8_t kHeaderStart[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                           0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};

}  // namespace

CadResult<HeaderVariables> check_header_section(std::span<const std::uint8_t> bytes, DwgVersion version,
                                                std::uint8_t maintenance_version, CodePage code_page) {
  if (bytes.size() <= 35) return CadError::parse("Header section too short");
  if (std::memcmp(bytes.data(), kHeaderStart, 16) != 0) {
    return CadError::invalid_sentinel("Header section start sentinel mismatch");
  }
  const auto size = static_cast<std::int32_t>(bytes[16] | (bytes[17] << 8) | (bytes[18] << 16) |
                                              (static_cast<std::uint32_t>(bytes[19]) << 24));
  if (size < 0) return CadError::parse("Header section has a negative size");
  const bool wide_size = version == DwgVersion::AC1032 ||
                         ((version == DwgVersion::AC1024 || version == DwgVersion::AC1027) && maintenance_version > 3);
  const std::size_t offset = wide_size ? 24 : 20;
  if (static_cast<std::uint64_t>(size) > bytes.size() - offset) {
    return CadError::parse(fmt::format("Header section extends past input: offset={}, size={}, data_len={}", offset,
                                       size, bytes.size()));
  }
  std::vector<std::uint8_t> body(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + static_cast<std::size_t>(size)));
  auto streams = KESTRAND_TRY(open_header_section_reader(std::move(body), version, code_page));
  HeaderVariables header;
  read_header_variables(streams, version, header);
  // The first stream error is the bit reader's own: a read that crosses the end of
  // the body is refused by its length check ("Truncated DWG stream at bit ..."), and
  // "Read past the end of DWG data" comes only from a byte load beyond the data.
  std::optional<CadError> error;
  if (auto* merged = std::get_if<MergedReader>(&streams)) {
    error = merged->first_stream_error();
  } else {
    error = std::get<BitReader>(streams).first_error();
  }
  if (error) return CadError::parse(error->kind() == CadErrorKind::Parse ? error->text() : error->message());
  return header;
}

}  // namespace kestrand
