// The keyword tokens of an ACIS transform record.
#pragma once

#include <array>
#include <string_view>

#include "entities/acis_data.h"

namespace kestrand {

// The rotation, reflection and shear keyword tokens of a transform record.
std::array<AcisToken, 3> acis_transform_keywords(std::string_view a, std::string_view b, std::string_view c);

}  // namespace kestrand
