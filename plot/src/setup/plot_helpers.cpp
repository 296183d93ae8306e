// Helpers of the plot writers: links, points, WMF text bytes, list parsers,
// SVG coordinate text and PDF raster images.
#include "vorn/plot/plot_helpers.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "vorn/pdf/document.h"
#include "vorn/plot/plot_text.h"

namespace vorn::plot {

namespace {

// Link addresses, point lists, text bytes and raster images are turned here into the forms that
// plot output needs. Links are read from an entity's extended data, gathered over the drawing, and
// judged by clean_link_address, which both escapes an address and decides what sanitize_page_links
// keeps. The SVG writers append to a text sink owned by the caller and measure points from an
// origin with y turned over. The PDF image path checks buffer lengths before it hashes and
// deflates the samples. The functions share no state, so they can be called in any order.
std::vector<std::uint8_t> deflate_level6(const std::vector<std::uint8_t>& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<std::uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 6) != Z_OK) return {};
  out.resize(size);
  return out;
}

}  // namespace

// Returns the trimmed address with bytes outside '!' to '~' percent-escaped, or nothing when it is
// empty, too long or of a refused scheme. The length limit applies before escaping, so the result
// can be up to three times as long as the limit.
std::optional<std::string> clean_link_address(std::string_view address) {
  const std::string_view trimmed = trim_str(address);
  if (trimmed.empty() || trimmed.size() > kMaxLinkAddress) return std::nullopt;
  const std::size_t colon = trimmed.find(':');
  // Without a colon the whole address is compared, so a bare "data" is refused as well. Lowering
  // the case first makes "JavaScript:" match.
  const std::string scheme = ascii_lower(colon == std::string_view::npos ? trimmed : trimmed.substr(0, colon));
  if (scheme == "data" || scheme == "vbscript" || scheme == "javascript") return std::nullopt;
  std::string out;
  out.reserve(trimmed.size());
  for (const char ch : trimmed) {
    const auto b = static_cast<unsigned char>(ch);
    // A '%' lies in this range and is copied as it stands, so an address that already holds "%20"
    // isn't escaped twice. A space becomes "%20", and a two-byte UTF-8 letter becomes two escapes.
    if (b >= '!' && b <= '~') {
      out.push_back(ch);
    } else {
      // Room for '%', two hex digits and the closing null that snprintf writes.
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", b);
      out += escape;
    }
  }
  return out;
}

// Extended data is a flat list in which code 1001 opens an application's section. The first 1000
// text inside the first PE_URL section decides the result: if it is blank or too long, no later
// text is tried.
std::optional<HyperlinkPair> entity_hyperlink(const doc::Entity& entity) {
  const auto& groups = entity.common.xdata();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].code != 1001 || !iequals_ascii(trim_str(groups[i].text), "PE_URL")) continue;
    // Stopping at the next 1001 keeps a text of another application from being taken as the link.
    for (std::size_t j = i + 1; j < groups.size() && groups[j].code != 1001; ++j) {
      if (groups[j].code != 1000) continue;
      const std::string_view address = trim_str(groups[j].text);
      if (address.empty() || address.size() > kMaxLinkAddress) return std::nullopt;
      return HyperlinkPair{entity.handle, std::string(address)};
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// Works as a filter: links that stay keep their address as given, not the escaped form that
// clean_link_address returns.
void sanitize_page_links(std::vector<PageLink>& links) {
  std::erase_if(links, [](const PageLink& link) { return !clean_link_address(link.address).has_value(); });
}

// Pairs come out in the order model space, layouts, blocks. An entity whose handle is in skip is
// passed over before its extended data is read.
std::vector<HyperlinkPair> entity_link_pairs(const doc::Drawing& drawing,
                                             const std::unordered_set<doc::Handle, HandleHasher>& skip) {
  std::vector<HyperlinkPair> out;
  auto walk = [&](const doc::ObjectStore& store) {
    for (const doc::SharedEntity& e : store) {
      if (skip.count(e->handle) != 0) continue;
      if (std::optional<HyperlinkPair> pair = entity_hyperlink(*e)) out.push_back(std::move(*pair));
    }
  };
  walk(drawing.model);
  for (const doc::Layout& layout : drawing.layouts) walk(layout.store);
  for (const auto& [name, block] : drawing.blocks) {
    // A block entry may hold a null pointer, so it is tested before its store is walked.
    if (block) walk(block->store);
  }
  return out;
}

std::vector<HyperlinkPair> own_hyperlinks(const std::vector<HyperlinkPair>& pairs, std::size_t n) {
  std::vector<HyperlinkPair> out;
  for (const HyperlinkPair& pair : pairs) {
    // The limit counts accepted pairs, so an overlong address doesn't use up one of the n places.
    if (out.size() >= n) break;
    if (pair.second.size() <= kMaxLinkAddress) out.push_back(pair);
  }
  return out;
}

// All or nothing: one point out of page range drops the whole path. The check runs before the
// narrowing to float.
std::optional<std::vector<std::array<float, 2>>> path_points_f32(const std::vector<Vec2>& points) {
  std::vector<std::array<float, 2>> out;
  out.reserve(points.size());
  for (const Vec2& p : points) {
    if (!page_point_in_range(p)) return std::nullopt;
    out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  }
  return out;
}

std::vector<Vec2> place_points(const std::vector<Vec2>& points, const Placement& placement) {
  std::vector<Vec2> out;
  out.reserve(points.size());
  for (const Vec2& p : points) out.push_back(place_point(p, placement));
  return out;
}

// Divides by 1000, so a coordinate of 500 becomes 0.5. The input is copied first and stays
// unchanged.
std::vector<std::vector<Vec2>> glyph_strokes_to_em(const std::vector<std::vector<Vec2>>& polylines) {
  std::vector<std::vector<Vec2>> out = polylines;
  for (auto& line : out) {
    for (Vec2& p : line) {
      p.x /= 1000.0;
      p.y /= 1000.0;
    }
  }
  return out;
}

std::vector<std::uint8_t> encode_wmf_text(const std::u32string& characters) {
  std::vector<std::uint8_t> out;
  out.reserve(characters.size());
  for (const char32_t c : characters) {
    // Each character gives exactly one byte, so byte positions match character positions. 63 is
    // '?', used for characters with no mapping.
    std::uint8_t b = 63;
    if (c <= 127 || (c >= 160 && c <= 255)) b = static_cast<std::uint8_t>(c);
    else if (c >= 1040 && c <= 1103) b = static_cast<std::uint8_t>(c - 848);
    else {
      switch (c) {
        case 1025: b = 168; break;
        case 1105: b = 184; break;
        case 8211: b = 150; break;
        case 8212: b = 151; break;
        case 8216: b = 145; break;
        case 8217: b = 146; break;
        case 8220: b = 147; break;
        case 8221: b = 148; break;
        case 8226: b = 149; break;
        case 8230: b = 133; break;
        case 8364: b = 136; break;
        case 8470: b = 185; break;
        default: b = 63;
      }
    }
    out.push_back(b);
  }
  return out;
}

namespace {

// svg_number_text appended to the sink without a temporary text per number
// (the common precisions fit a stack buffer).
void append_svg_number(std::string& sink, double value, std::uint32_t precision) {
  // Above 64 decimals the stack buffer could be too small. The largest double has 309 digits
  // before the point, so with sign, point and 64 decimals it needs 375 characters, which fit in
  // 464.
  if (precision > 64) {
    sink += *svg_number_text(value, precision);
    return;
  }
  // Infinity and NaN would otherwise be written as words, which are not valid SVG coordinates.
  if (!std::isfinite(value)) value = 0;
  char buffer[400 + 64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                               static_cast<int>(precision));
  if (r.ec != std::errc()) {
    sink += *svg_number_text(value, precision);
    return;
  }
  sink.append(buffer, r.ptr);
}

}  // namespace

bool SvgPointList::write(std::string& sink) const {
  // Checked before the first append, so a refused list leaves the sink untouched.
  if (precision > 65535) return false;
  for (const Vec2& p : points) {
    append_svg_number(sink, p.x - origin.x, precision);
    sink += ',';
    // SVG y grows downward, hence origin.y - p.y. With origin (10, 50) and precision 1, the point
    // (12.5, 20) is written as "2.5,30.0 ".
    append_svg_number(sink, origin.y - p.y, precision);
    sink += ' ';
  }
  return true;
}

bool SvgTrianglePath::write(std::string& sink) const {
  // A group size of zero would never move start forward, and the loop would not end.
  if (precision > 65535 || group_size == 0) return false;
  // With seven points and a group size of 3, the groups at 0 and 3 are drawn and the single point
  // left over is skipped.
  for (std::size_t start = 0; start < points.size(); start += group_size) {
    // Only a group of exactly three points is a triangle (the last group may be shorter).
    if (std::min(group_size, points.size() - start) != 3) continue;
    const char ops[3] = {'M', 'L', 'L'};
    for (std::size_t k = 0; k < 3; ++k) {
      sink += ops[k];
      append_svg_number(sink, points[start + k].x - origin.x, precision);
      sink += ' ';
      append_svg_number(sink, origin.y - points[start + k].y, precision);
    }
    sink += 'Z';
  }
  return true;
}

PdfRasterResult pdf_image_from_raster(PdfRasterInput input) {
  // The product is taken in 128 bits so that large dimensions can't wrap round and match a short
  // buffer by chance.
  const unsigned __int128 n = static_cast<unsigned __int128>(input.width) * input.height;
  if (n * 3 > std::numeric_limits<std::uint64_t>::max()) return {std::nullopt, "image dimensions are too large"};
  // Three color bytes and one alpha byte per pixel: a 2 by 2 image needs 12 and 4.
  if (input.rgb.size() != n * 3) return {std::nullopt, "color channel length doesn't match the image dimensions"};
  if (input.alpha && input.alpha->size() != n)
    return {std::nullopt, "alpha channel length doesn't match the image dimensions"};
  PdfRasterImage image;
  pdf::RasterImage hashed;
  hashed.width = input.width;
  hashed.height = input.height;
  hashed.rgb = input.rgb;
  if (input.alpha) hashed.alpha = *input.alpha;
  hashed.interpolate = input.flag;
  // The hash is taken over the raw samples, the dimensions and the flag, so it doesn't depend on
  // the deflated bytes.
  image.hash = pdf::pdf_image_hash(hashed);
  image.rgb_zlib = deflate_level6(input.rgb);
  if (input.alpha) image.alpha_zlib = deflate_level6(*input.alpha);
  image.width = input.width;
  image.height = input.height;
  image.flag = input.flag;
  return {std::move(image), {}};
}

}  // namespace vorn::plot
