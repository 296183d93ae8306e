// Raster images and image definitions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "vorn/doc/payloads.h"
#include "vorn/dxf/tag.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

inline constexpr std::uint64_t kImageTextBudget = 67'108'864;

// One IMAGEDEF object as read.
struct ImageDefinition {
  std::optional<geom::Vec2> pixel_size;
  std::string name;
  std::string file_path;
  std::uint8_t resolution_units = 0;
};

// The IMAGE entity's own fields (path and name come from the definition pass).
doc::Image read_raster_image(std::span<const dxf::DxfTag> record);

// Files one OBJECTS record for the definition pass.
void collect_image_object(std::unordered_map<HandleKey, ImageDefinition>& definitions,
                          HandleNames& entry_names, std::string_view type,
                          std::span<const dxf::DxfTag> tags);

}  // namespace vorn::io
