// The AcDb:Handles section: blocks of (handle delta, offset delta) pairs that
// say where each object's record starts in the object data.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>

namespace kestrand {

using HandleMap = std::unordered_map<std::uint64_t, std::int64_t>;

// Never fails: damaged data ends the walk with what was read so far.
HandleMap read_handle_map(std::span<const std::uint8_t> bytes);

}  // namespace kestrand
