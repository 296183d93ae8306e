/*
 * Builds the classes section in two steps: the length, optional zero word and class records are
 * gathered in a body first, so that the CRC can run over exactly that range, and the sentinels are
 * put around it afterwards.
 */
#include "io/dwg/dwg_stream_writers/classes_section_frame.h"

#include "io/dwg/dwg_crc.h"

namespace kestrand {

std::vector<std::uint8_t> frame_classes_section(DwgVersion version, std::uint8_t maintenance_version,
                                                std::span<const std::uint8_t> class_data) {
  static constexpr std::uint8_t kStart[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                              0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
  static constexpr std::uint8_t kEnd[16] = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                            0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};
  const bool zero_word = version == DwgVersion::AC1032 ||
                         ((version == DwgVersion::AC1024 || version == DwgVersion::AC1027) && maintenance_version > 3);
  std::vector<std::uint8_t> body;
  body.reserve(class_data.size() + 8);
  // The length counts the class data alone; the zero word that may follow is not included in it.
  const auto size = static_cast<std::uint32_t>(class_data.size());
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  if (zero_word) body.insert(body.end(), 4, 0);
  body.insert(body.end(), class_data.begin(), class_data.end());
  // Must be taken once the body is complete, since a byte added later would not be covered.
  const std::uint16_t crc = dwg_crc16(body, 0xC0C1);
  std::vector<std::uint8_t> out(std::begin(kStart), std::end(kStart));
  out.reserve(body.size() + 48);
  out.insert(out.end(), body.begin(), body.end());
  // The CRC is stored low byte first, as in the header section but opposite to the handle map's
  // chunks.
  out.push_back(static_cast<std::uint8_t>(crc));
  out.push_back(static_cast<std::uint8_t>(crc >> 8));
  out.insert(out.end(), std::begin(kEnd), std::end(kEnd));
  if (static_cast<std::uint8_t>(version) >= static_cast<std::uint8_t>(DwgVersion::AC1018)) out.insert(out.end(), 8, 0);
  return out;
}

}  // namespace kestrand
