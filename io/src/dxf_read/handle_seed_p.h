// The next-handle seed of an imported drawing: raised above every handle the
// file uses before the section passes, completed from the declared seed after.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>

#include "vorn/doc/handle.h"
#include "vorn/doc/header_vars.h"
#include "vorn/dxf/sections.h"

namespace vorn::io {

inline constexpr std::uint64_t kHighHandleThreshold = 0xFFFFFFFF00000000ull;

// Raises the seed by a handle: when h is below the high range and at least the
// seed, the seed becomes h + 1.
void raise_seed(std::uint64_t& seed, std::uint64_t h);

// The scan before the section passes (tag scan, or record scan when the file
// carries the program's stored seed).
void scan_handle_seed(std::span<const dxf::DxfSection> sections, std::uint64_t& seed,
                      std::set<doc::Handle>& used_high_handles);

// The completion after the objects: the stored seed, else a text HANDSEED.
void complete_handle_seed(const doc::HeaderVars& header, std::optional<std::uint64_t> seed_override,
                          std::uint64_t& seed);

}  // namespace vorn::io
