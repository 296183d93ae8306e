/*
 * These are stateless helpers shared by the opening entry and the SVG import. The extension text
 * drives the kind lookup, and the opening entry asks for it again when it has to name an
 * unsupported type. The left-out counts pass through two steps: one turns them into phrases, the
 * other joins the phrases into the single notice the SVG import adds. Rectangles use the corner
 * mapping.
 */
#include "import_helpers_p.h"

#include <fmt/format.h>

#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/io/text_keys.h"

namespace vorn::io {

std::string lower_extension(const std::filesystem::path& path) {
  // The last normal component: "." parts and the root are not names, and a
  // path that ends in ".." names no file.
  std::string name;
  // A trailing slash yields an empty last part, which is skipped, so "a/plan.dxf/" still gives
  // "plan.dxf".
  for (const std::filesystem::path& part : path) {
    const std::string& text = part.native();
    if (text.empty() || text == "." || part == path.root_directory() || part == path.root_name()) continue;
    name = text;
  }
  if (name.empty() || name == "..") return {};
  const std::size_t dot = name.rfind('.');
  // A name ending in a dot passes this test: for "plan." the substring starts at the end of the
  // name and comes out empty.
  if (dot == std::string::npos || dot == 0) return {};
  return ascii_lowercase(utf8_repair(std::string_view(name).substr(dot + 1)));
}

FileKind file_kind_from_extension(const std::filesystem::path& path) {
  static constexpr std::pair<std::string_view, FileKind> kKinds[] = {
      {"dxf", FileKind::Dxf}, {"dwg", FileKind::Dwg}, {"dwt", FileKind::Dwt},
      {"svg", FileKind::Svg}, {"svgz", FileKind::Svgz}, {"png", FileKind::Png},
      {"pdf", FileKind::Pdf}, {"eps", FileKind::Eps}, {"wmf", FileKind::Wmf},
  };
  const std::string ext = lower_extension(path);
  if (ext.empty()) return FileKind::Dxf;
  for (const auto& [name, kind] : kKinds) {
    if (ext == name) return kind;
  }
  return FileKind::Other;
}

std::vector<std::string> svg_left_out_items(const std::map<SvgLeftOutKind, std::uint64_t>& counts) {
  // The row is the numeric value of SvgLeftOutKind, so rows must stay in enum order; column 0 is
  // the singular.
  static constexpr std::string_view kLabels[][2] = {
      {"text", "texts"},
      {"raster image", "raster images"},
      {"`<use>` copy", "`<use>` copies"},
      {"`<style>` sheet (its class rules aren't applied)", "`<style>` sheets (their class rules aren't applied)"},
      {"rectangle with rounded corners (drawn square)", "rectangles with rounded corners (drawn square)"},
  };
  std::vector<std::string> items;
  items.reserve(counts.size());
  for (const auto& [kind, count] : counts) {
    const auto index = static_cast<std::size_t>(kind);
    // A kind added to the enum without a row here is dropped from the list instead of reading past
    // the table.
    if (index >= std::size(kLabels)) continue;
    items.push_back(fmt::format("{} {}", count, kLabels[index][count == 1 ? 0 : 1]));
  }
  return items;
}

std::string join_svg_left_out_list(std::span<const std::string> items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

std::array<geom::Vec2, 4> transform_rect_corners(const std::array<geom::Vec2, 4>& corners,
                                                 std::span<const svg::Transform> transform_stack) {
  const svg::Transform t = transform_stack.empty() ? svg::Transform{} : transform_stack.back();
  std::array<geom::Vec2, 4> out;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const svg::Point p = t.apply({corners[i].x, corners[i].y});
    out[i] = {p.x, p.y};
  }
  return out;
}

}  // namespace vorn::io
