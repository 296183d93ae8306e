// The X-axis angles (group 50) of the POINT records of an ASCII DXF text, for
// the tests that follow a point's angle through a conversion.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "vorn/base/numbers.h"
#include "vorn/base/text.h"

namespace vorn::dwg {

// Every group 50 inside a POINT record, in file order. Lines may end in LF or
// CR LF; a value that does not parse as a number is taken as NaN so that the
// test sees it.
inline std::vector<double> point_angles_in(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  std::vector<double> angles;
  bool in_point = false;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::optional<std::int32_t> code = vorn::parse_int32(vorn::trim_ascii_space(lines[i]));
    const std::string_view value = lines[i + 1];
    if (code == 0) in_point = value == "POINT";
    if (in_point && code == 50) {
      angles.push_back(vorn::parse_real(vorn::trim_ascii_space(value)).value_or(std::numeric_limits<double>::quiet_NaN()));
    }
  }
  return angles;
}

}  // namespace vorn::dwg
