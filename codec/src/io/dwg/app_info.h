// The content of the "AcDb:AppInfo" section that names the writing application.
#pragma once

#include <cstdint>
#include <vector>

#include "document/dwg_version.h"

namespace kestrand {

// 430 bytes; the version only picks the first number (2, or 3 from AC1027 on).
std::vector<std::uint8_t> write_app_info(DwgVersion version);

}  // namespace kestrand
