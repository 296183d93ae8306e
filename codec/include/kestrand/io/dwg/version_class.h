// DwgVersionClass: the family of DWG releases that share one bit-level layout.
// 0 AC1009 (R12), 1 AC1012/AC1014 (R13/R14), 2 AC1015 (R2000), 3 AC1018 (R2004),
// 4 AC1021 (R2007), 5 AC1024/AC1027/AC1032 (R2010 and later).
#pragma once

#include <cstdint>

#include "kestrand/document/dwg_version.h"

namespace kestrand {

using DwgVersionClass = std::uint8_t;

// The unknown version counts as R2000 (class 2), the layout writers fall back to.
constexpr DwgVersionClass dwg_version_class(DwgVersion version) {
  switch (version) {
    case DwgVersion::AC1009: return 0;
    case DwgVersion::AC1012:
    case DwgVersion::AC1014: return 1;
    case DwgVersion::Unknown:
    case DwgVersion::AC1015: return 2;
    case DwgVersion::AC1018: return 3;
    case DwgVersion::AC1021: return 4;
    case DwgVersion::AC1024:
    case DwgVersion::AC1027:
    case DwgVersion::AC1032: return 5;
  }
  return 2;
}

constexpr bool version_at_least(DwgVersion version, DwgVersion floor) {
  return static_cast<std::uint8_t>(version) >= static_cast<std::uint8_t>(floor);
}

}  // namespace kestrand
