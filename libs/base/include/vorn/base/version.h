// The program's version, one text for every place that shows it (the command
// line's --version and the About window).
#pragma once

#include <string_view>

namespace vorn {

inline constexpr std::string_view kProgramVersion = "0.21.0";

}  // namespace vorn
