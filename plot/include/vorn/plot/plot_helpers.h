// Small services the plot writers share: link addresses and link lists,
// point conversion and placement, glyph strokes, WMF text bytes, the list
// parsers of .pc3 files, SVG coordinate text and raster images for PDF pages.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vorn/doc/drawing.h"
#include "vorn/geom/vec.h"
#include "vorn/plot/plot_error.h"

namespace vorn::plot {

using geom::Vec2;
using HyperlinkPair = std::pair<doc::Handle, std::string>;

inline constexpr std::size_t kMaxLinkAddress = 2048;

// The trimmed address with every byte outside "!".."~" escaped; none when
// empty, longer than 2048 bytes or of the schemes data, vbscript, javascript.
std::optional<std::string> clean_link_address(std::string_view address);
// The address of an entity's "PE_URL" extended data, or none.
std::optional<HyperlinkPair> entity_hyperlink(const doc::Entity& entity);

// Removes, in place, the links whose address clean_link_address refuses; the
// others keep their order and their address unchanged.
void sanitize_page_links(std::vector<PageLink>& links);
struct HandleHasher {
  std::size_t operator()(doc::Handle h) const noexcept { return std::hash<std::uint64_t>{}(h.value); }
};
std::vector<HyperlinkPair> entity_link_pairs(const doc::Drawing& drawing,
                                             const std::unordered_set<doc::Handle, HandleHasher>& skip);
std::vector<HyperlinkPair> own_hyperlinks(const std::vector<HyperlinkPair>& pairs, std::size_t n);

std::optional<std::vector<std::array<float, 2>>> path_points_f32(const std::vector<Vec2>& points);
std::vector<Vec2> place_points(const std::vector<Vec2>& points, const Placement& placement);
// One point of place_points, and the page-coordinate test of path_points_f32
// (finite, within ±10,000,000), for the writers' per-point hot paths.
inline Vec2 place_point(Vec2 p, const Placement& placement) {
  return {((p.x - placement.area_anchor.x) * placement.scale + placement.paper_anchor.x) * placement.factor,
          ((p.y - placement.area_anchor.y) * placement.scale + placement.paper_anchor.y) * placement.factor};
}
inline bool page_point_in_range(Vec2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= 1e7 && std::fabs(p.y) <= 1e7;
}
std::vector<std::vector<Vec2>> glyph_strokes_to_em(const std::vector<std::vector<Vec2>>& polylines);
std::vector<std::uint8_t> encode_wmf_text(const std::u32string& characters);

std::vector<std::string> split_trimmed(std::string_view text, char c1, char c2);
// A length with an optional unit ("mm", "in", "inch" or a double quote) in millimetres.
std::optional<double> parse_length_mm(std::string_view text);
std::vector<double> parse_lengths_mm(std::string_view text, char c1, char c2, char c3);

// Fixed-point text with `decimals` digits after the point; a value that is not
// finite is written as 0. None for a precision above 65535.
std::optional<std::string> svg_number_text(double value, std::uint32_t decimals);
// SVG coordinate text: "x,y " per point relative to the origin, y turned over.
struct SvgPointList {
  std::span<const Vec2> points;
  Vec2 origin;
  std::uint32_t precision = 0;
  // Appends the text; false, with nothing written, for a precision above 65535.
  bool write(std::string& sink) const;
};

// The points in consecutive groups of `group_size`; "M{} {}L{} {}L{} {}Z" per
// group of exactly three points, with the coordinates of SvgPointList.
struct SvgTrianglePath {
  std::span<const Vec2> points;
  Vec2 origin;
  std::uint32_t precision = 0;
  std::size_t group_size = 3;
  // Appends the path; false, with nothing written, for a precision above 65535
  // or a group size of 0.
  bool write(std::string& sink) const;
};

struct PdfRasterInput {
  std::vector<std::uint8_t> rgb;
  std::optional<std::vector<std::uint8_t>> alpha;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool flag = false;
};
struct PdfRasterImage {
  std::vector<std::uint8_t> rgb_zlib;
  std::optional<std::vector<std::uint8_t>> alpha_zlib;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool flag = false;
  std::array<std::uint64_t, 2> hash{};
};
// A raster image of a scene as a PDF image object (zlib level 6 streams).
struct PdfRasterResult {
  std::optional<PdfRasterImage> image;
  std::string error;
};
PdfRasterResult pdf_image_from_raster(PdfRasterInput input);

}  // namespace vorn::plot
