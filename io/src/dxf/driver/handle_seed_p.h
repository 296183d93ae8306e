// The next-handle seed of an imported drawing: raised above every handle the
// file uses before the section passes, completed from the declared seed after.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "vorn/doc/handle.h"
#include "vorn/doc/header_vars.h"
#include "vorn/dxf/sections.h"

namespace vorn::io {

inline constexpr std::uint64_t kHighHandleThreshold = 0xFFFFFFFF00000000ull;

// Raises the seed by a handle: when h is below the high range and at least the
// seed, the seed becomes h + 1.
void raise_seed(std::uint64_t& seed, std::uint64_t h);

// What the seed scan needs from an ENTITIES section whose tags were read in
// chunks and let go: its handles in both forms the scan may read.
struct HandleSeedFacts {
  // Every group 5 and 105 (tag scan): the largest handle below the high range
  // and the handles in it.
  std::optional<std::uint64_t> largest_low;
  std::vector<std::uint64_t> high;
  // The first group 5 of each record other than BLOCK and ENDBLK (record scan).
  std::optional<std::uint64_t> largest_first_low;
  std::vector<std::uint64_t> first_high;

  void note_tag(std::uint64_t h) { note(largest_low, high, h); }
  void note_first(std::uint64_t h) { note(largest_first_low, first_high, h); }

 private:
  static void note(std::optional<std::uint64_t>& low, std::vector<std::uint64_t>& in_high, std::uint64_t h) {
    if (h >= kHighHandleThreshold) in_high.push_back(h);
    else if (!low || h > *low) low = h;
  }
};

// The scan before the section passes (tag scan, or record scan when the file
// carries the program's stored seed). `chunked` are the facts of the ENTITIES
// sections whose tags are not in `sections`.
void scan_handle_seed(std::span<const dxf::DxfSection> sections, std::uint64_t& seed,
                      std::set<doc::Handle>& used_high_handles, std::span<const HandleSeedFacts> chunked = {});

// The completion after the objects: the stored seed, else a text HANDSEED.
void complete_handle_seed(const doc::HeaderVars& header, std::optional<std::uint64_t> seed_override,
                          std::uint64_t& seed);

}  // namespace vorn::io
