// Feeds arbitrary bytes to the SVG side: the whole SVG import (gzip check,
// XML walk, shapes, styles), and the path-data and transform parsers on their
// own, since most attribute values reach one of them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "vorn/io/open.h"
#include "vorn/svg/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::span<const std::uint8_t> bytes(data, size);
  if (const auto drawing = vorn::io::import_svg(bytes); drawing.ok()) (void)drawing.value().model.size();

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto path = vorn::svg::parse_path_data(text); path.ok()) (void)path.value();
  (void)vorn::svg::parse_transform(text).has_value();
  return 0;
}
