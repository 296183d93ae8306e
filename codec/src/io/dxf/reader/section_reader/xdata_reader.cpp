// Extended-data runs and skipped application groups.
#include "io/dxf/reader/section_reader/xdata_reader.h"

#include <utility>

#include "io/dxf/reader/section_reader/group_values.h"
#include "vorn/base/text.h"

namespace kestrand {

namespace {

bool is_xdata_item_code(std::int32_t code) {
  return code == 1000 || (code >= 1002 && code <= 1005) || (code >= 1010 && code <= 1013) ||
         (code >= 1020 && code <= 1023) || (code >= 1030 && code <= 1033) || (code >= 1040 && code <= 1042) ||
         code == 1070 || code == 1071;
}

// One window of a 1004 text: one or two characters, optionally "+" and one
// digit, read as a one-byte hexadecimal number. Bytes outside ASCII are no
// digits, so a window holding part of a multi-byte character gives nothing.
std::optional<std::uint8_t> hex_window_byte(std::string_view window) {
  if (!window.empty() && window.front() == '+') window.remove_prefix(1);
  if (window.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char c : window) {
    const int digit = vorn::hex_digit_value(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<std::uint8_t>(value);
}

std::vector<std::uint8_t> xdata_binary_bytes(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2 + 1);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    if (const auto byte = hex_window_byte(text.substr(i, 2))) bytes.push_back(*byte);
  }
  return bytes;
}

// The item kind of a coordinate code: 1010/1020/1030 Point, 1011/.. world
// position, 1012/.. world displacement, 1013/.. world direction.
ExtendedDataItem::Kind point_kind_of_code(std::int32_t code) {
  switch (code % 10) {
    case 1: return ExtendedDataItem::Kind::WorldPosition;
    case 2: return ExtendedDataItem::Kind::WorldDisplacement;
    case 3: return ExtendedDataItem::Kind::WorldDirection;
    default: return ExtendedDataItem::Kind::Point;
  }
}

// A coordinate of the run. An X code starts the point afresh; a Z code ends it:
// a point with X and Y becomes an item of the Z code's kind, also when the Z
// value itself belonged to another point and was refused.
void offer_xdata_coordinate(const DxfPair& pair, std::vector<ExtendedDataItem>& items, PointAccumulator& point) {
  const auto axis = coordinate_axis_of_code(pair.code);
  if (axis == PointAxis::X) point.clear();
  point.accept(pair);
  if (axis != PointAxis::Z) return;
  if (const auto value = point.finish()) items.push_back(ExtendedDataItem::point_of(point_kind_of_code(pair.code), *value));
  point.clear();
}

void append_item(const DxfPair& pair, std::vector<ExtendedDataItem>& items, PointAccumulator& point) {
  switch (pair.code) {
    case 1000: items.push_back(ExtendedDataItem::string(pair.text)); return;
    case 1002: items.push_back(ExtendedDataItem::control(pair.text)); return;
    case 1003: items.push_back(ExtendedDataItem::layer_name(pair.text)); return;
    case 1004: items.push_back(ExtendedDataItem::binary(xdata_binary_bytes(pair.text))); return;
    case 1005:
      if (const auto handle = pair_as_handle(pair)) items.push_back(ExtendedDataItem::handle_value(*handle));
      return;
    case 1040:
    case 1041:
    case 1042:
      if (const auto real = pair_as_real(pair)) {
        const auto kind = pair.code == 1040   ? ExtendedDataItem::Kind::Real
                          : pair.code == 1041 ? ExtendedDataItem::Kind::Distance
                                              : ExtendedDataItem::Kind::ScaleFactor;
        items.push_back(ExtendedDataItem::real_of(kind, *real));
      }
      return;
    case 1070:
      if (const auto value = pair_as_int16(pair)) items.push_back(ExtendedDataItem::int16(*value));
      return;
    case 1071:
      if (const auto value = pair_as_int32(pair)) items.push_back(ExtendedDataItem::int32(*value));
      return;
    default:
      offer_xdata_coordinate(pair, items, point);  // 1010-1013, 1020-1023, 1030-1033
      return;
  }
}

}  // namespace

CadResult<XdataRun> read_xdata(DxfPairStream& stream) {
  XdataRun run;
  std::optional<ExtendedDataRecord> open;
  PointAccumulator point;
  const auto close_open = [&] {
    if (open) run.data.push_record(std::move(*open));
    open.reset();
  };
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    if (!pair) break;
    if (pair->code == 1001) {
      close_open();
      open.emplace(std::move(pair->text));
      continue;
    }
    if (!is_xdata_item_code(pair->code)) {
      run.next = std::move(pair);
      break;
    }
    if (open) append_item(*pair, open->items, point);
  }
  close_open();
  return run;
}

CadResult<void> skip_group_block(DxfPairStream& stream) {
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
    if (!pair) return {};
    if (pair->code == 102 && trim_white_space(pair->text) == "}") return {};
  }
}

}  // namespace kestrand
