// Feeds arbitrary bytes to the SVG reader: gzip input when the bytes start
// like a gzip stream, the XML walk with every event consumed, and the
// path-data and transform parsers on their own, since most attribute values
// reach one of them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "vorn/svg/reader.h"

namespace {

constexpr std::size_t kOutputLimit = 4u << 20;

void read_document(std::string_view text) {
  std::uint64_t sink = 0;
  const vorn::svg::SvgVisitor visitor = [&sink](const vorn::svg::SvgEvent& event) -> vorn::Result<void> {
    if (const auto* shape = std::get_if<vorn::svg::ShapeEvent>(&event)) sink += shape->layer.size() + 1;
    return {};
  };
  if (const auto document = vorn::svg::read_svg_document(text, visitor); document.ok()) sink += document->shapes;
  volatile std::uint64_t keep = sink;
  (void)keep;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (size >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
    if (const auto inflated = vorn::svg::read_svg_input(std::span<const std::uint8_t>(data, size), kOutputLimit);
        inflated.ok())
      read_document(*inflated);
  } else {
    read_document(text);
  }
  if (const auto path = vorn::svg::parse_path_data(text); path.ok()) (void)path.value();
  (void)vorn::svg::parse_transform(text).has_value();
  return 0;
}
