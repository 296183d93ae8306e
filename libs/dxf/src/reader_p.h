// Internals of the tag reader shared by the text and binary paths.
#pragma once

#include <cstdint>

namespace vorn::dxf::detail {

// The largest tag vector reserved before any tag is read: a size estimate taken
// from a file that later turns out to be malformed must not commit gigabytes.
// Larger files grow the vector as their tags are actually read.
inline constexpr std::uint64_t kMaxInitialTagReserve = std::uint64_t{1} << 24;

}  // namespace vorn::dxf::detail
