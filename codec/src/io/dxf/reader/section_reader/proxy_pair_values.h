// Values both proxy records of the DXF reader (ACAD_PROXY_ENTITY and
// ACAD_PROXY_OBJECT) read alike: declared sizes, the two halves of the
// drawing format, and the string-stream tail of their data bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/dxf/dxf_pair.h"

namespace kestrand {

// A declared size: an integer above 0 gives its low 32 bits, anything else 0.
std::uint32_t proxy_declared_size(const DxfPair& pair);

// Completes the drawing format from its halves (71 the low half, 97 the high
// half) when either was given, else the halves from the format (95).
void reconcile_proxy_drawing_format(std::int32_t& low_half, std::int32_t& high_half, std::int32_t& drawing_format);

// How many of `size` data bytes form the string-stream tail declared as
// `string_bits` bits (rounded up to whole bytes, never more than there are).
std::size_t proxy_string_tail_bytes(std::uint64_t string_bits, std::size_t size);

}  // namespace kestrand
