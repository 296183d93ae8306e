// The AcDb:Handles section (the object map): for each written record its
// handle and the offset of its record, as delta pairs in chunks of at most
// 2032 bytes, each with a big-endian size and a CRC; an empty chunk ends it.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/cad_error.h"

namespace kestrand {

using HandleOffsetPair = std::pair<std::uint64_t, std::uint64_t>;

// The handle list of the object writer (handle, 32-bit offset) as 64-bit pairs.
std::vector<HandleOffsetPair> widen_handle_offsets(std::span<const std::pair<std::uint64_t, std::uint32_t>> list);

// The section bytes; pairs are sorted by handle (signed, stable) and `base` is
// added to every offset. An offset that reaches 4 GiB with the base added
// cannot be stored and fails with InvalidFormat.
CadResult<std::vector<std::uint8_t>> write_handle_map_section(std::span<const HandleOffsetPair> pairs,
                                                              std::uint32_t base);

// Patches the chunk's size (big-endian) at chunk_start and appends its CRC,
// high byte first.
void close_handle_section(std::vector<std::uint8_t>& buffer, std::size_t chunk_start);

}  // namespace kestrand
