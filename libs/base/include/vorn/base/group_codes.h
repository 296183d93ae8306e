// The value type of every DXF group code: which codes hold text, integers of
// each width, reals, flags, binary chunks and handles. Both DXF readers and the
// DXF writer type their values from this one table.
#pragma once

#include <cstdint>

namespace vorn {

// The numbers are fixed: the binary pair readers switch on them. 8 is never
// produced; a consumer treats it as Unknown.
enum class GroupValueKind : std::uint8_t {
  Unknown = 0,
  String = 1,
  Bool = 2,
  Int8 = 3,
  Int16 = 4,
  Int32 = 5,
  Int64 = 6,
  Double = 7,
  Binary = 9,
  Handle = 10,
};

// The value type of a group code; Unknown for codes outside every listed range,
// negative codes included.
constexpr GroupValueKind group_value_kind(std::int32_t code) {
  const auto in = [code](std::int32_t first, std::int32_t last) { return code >= first && code <= last; };
  if (in(0, 9) || in(100, 109) || in(300, 309) || in(410, 419) || in(430, 439) || in(470, 479) || code == 999 ||
      in(1000, 1003) || in(1006, 1009)) {
    return GroupValueKind::String;
  }
  if (in(290, 299)) return GroupValueKind::Bool;
  if (in(280, 289)) return GroupValueKind::Int8;
  if (in(60, 79) || in(170, 179) || in(270, 279) || in(370, 389) || in(400, 409) || in(1060, 1070)) {
    return GroupValueKind::Int16;
  }
  if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return GroupValueKind::Int32;
  if (in(160, 169)) return GroupValueKind::Int64;
  if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059)) return GroupValueKind::Double;
  if (in(310, 319) || code == 1004) return GroupValueKind::Binary;
  if (in(320, 369) || in(390, 399) || code == 480 || code == 481 || code == 1005) return GroupValueKind::Handle;
  return GroupValueKind::Unknown;
}

}  // namespace vorn
