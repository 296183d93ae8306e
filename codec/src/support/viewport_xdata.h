// The legacy "MVIEW" extended data of a paper-space viewport: its view
// settings as a brace group in the "ACAD" application's record.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "entities/extended_data.h"
#include "entities/frame_entities.h"

namespace kestrand {

// One layer of the document's layer table: handle and name, in table order.
struct LayerTableEntry {
  std::uint64_t handle = 0;
  std::string name;
};

// The "ACAD" record of the viewport with its MVIEW group built anew (replacing
// an earlier closed group, or appended).
ExtendedDataRecord build_legacy_viewport_xdata(const Viewport& viewport, const std::vector<LayerTableEntry>& layers);

}  // namespace kestrand
