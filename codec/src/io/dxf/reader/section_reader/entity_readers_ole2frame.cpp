// OLE2FRAME: the frame's corners, version, object type and modes, its
// description, and the OLE object, whose 310 chunks are joined and parsed as
// the frame's data block.
#include <optional>
#include <vector>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "support/ole2frame_payload.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// The bytes of one 310 chunk: each two characters are two hexadecimal digits
// or "+" and one digit. A chunk with any other pair, an odd length or bytes
// outside ASCII gives none, so it is dropped whole.
std::optional<std::vector<std::uint8_t>> ole_chunk_bytes(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(trimmed.size() / 2);
  for (std::size_t i = 0; i < trimmed.size(); i += 2) {
    const int low = vorn::hex_digit_value(trimmed[i + 1]);
    const int high = trimmed[i] == '+' ? 0 : vorn::hex_digit_value(trimmed[i]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

}  // namespace

CadResult<Ole2Frame> read_ole2frame_entity(DxfPairStream& stream) {
  Ole2Frame frame = Ole2Frame::new_default();
  std::vector<std::uint8_t> data;
  KESTRAND_TRY(read_entity_pairs(stream, frame.common, [&](const DxfPair& pair) {
    switch (pair.code) {
      case 1: case 90: return true;  // the object's name and announced length are not used
      case 3: frame.description = pair.text; return true;
      case 10: take_real(pair, frame.first_corner.x); return true;
      case 20: take_real(pair, frame.first_corner.y); return true;
      case 30: take_real(pair, frame.first_corner.z); return true;
      case 11: take_real(pair, frame.second_corner.x); return true;
      case 21: take_real(pair, frame.second_corner.y); return true;
      case 31: take_real(pair, frame.second_corner.z); return true;
      case 70:
        if (const auto version = pair_as_int16(pair)) frame.version = static_cast<std::uint16_t>(*version);
        return true;
      case 71:
        if (const auto type = pair_as_int16(pair)) frame.object_type = *type == 1 || *type == 3 ? static_cast<std::uint8_t>(*type) : 2;
        return true;
      case 72:
        if (const auto mode = pair_as_int16(pair)) frame.tile_mode = {*mode != 0, *mode != 0};
        return true;
      case 73:
        if (const auto value = pair_as_int16(pair)) {
          frame.group_73 = static_cast<std::uint8_t>(*value < 0 ? 0 : *value > 255 ? 255 : *value);
        }
        return true;
      case 310:
        if (const auto bytes = ole_chunk_bytes(pair.text)) data.insert(data.end(), bytes->begin(), bytes->end());
        return true;
      default: return false;
    }
  }));
  frame.payload = parse_ole2frame_payload(data);
  return frame;
}

}  // namespace kestrand
