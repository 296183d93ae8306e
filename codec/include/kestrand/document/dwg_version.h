// DwgVersion: the DWG release, one byte: 0 unknown, then AC1009 to AC1032.
#pragma once

#include <cstdint>

namespace kestrand {

enum class DwgVersion : uint8_t {
  Unknown = 0,
  AC1009,
  AC1012,
  AC1014,
  AC1015,
  AC1018,
  AC1021,
  AC1024,
  AC1027,
  AC1032,
};

}  // namespace kestrand
