// Font-free text box estimates and MTEXT content services.
#include "vorn/doc/text_estimate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/doc/entity_helpers.h"

namespace vorn::doc {

double FixedRatioMeasurer::width(std::string_view text, double height) const {
  if (text.empty()) return 0.0;
  return (height * 0.9) * static_cast<double>(character_count(text));
}

// Counts without decoding, so an ill-formed byte run counts by its lead bytes
// only, the same on every path.
std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (const char ch : text) count += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return count;
}

geom::Extents text_box_estimate(const Text& t, std::size_t count) {
  const double n = static_cast<double>(std::max<std::size_t>(count, 1));
  const double h = t.height;
  const double w = n * 0.9 * h * std::max(std::fabs(t.width_factor), 0.01);
  const std::uint8_t ha = t.horizontal_alignment;
  const std::uint8_t va = t.vertical_alignment;
  Vec2 anchor{t.insertion.x, t.insertion.y};
  const bool at_insertion = (ha == 0 && va == 0) || ha == 3 || ha == 5;
  if (!at_insertion && t.alignment_point) anchor = {t.alignment_point->x, t.alignment_point->y};
  double ox = 0.0;
  if (ha == 1 || ha == 4) {
    ox = -w / 2.0;
  } else if (ha != 0 && ha != 3 && ha != 5) {
    ox = -w;
  }
  double oy = 0.0;
  if (ha == 4) {
    oy = -h / 2.0;
  } else if (va == 1) {
    oy = h / 3.0;
  } else if (va == 2) {
    oy = -h / 2.0;
  } else if (va == 3) {
    oy = -h;
  }
  // A non-finite height or width has no box, not even the anchor point.
  if (!std::isfinite(h) || !std::isfinite(w)) return geom::Extents{};
  const double c = std::cos(t.rotation);
  const double s = std::sin(t.rotation);
  geom::Extents box;
  const Vec2 corners[4] = {{ox, oy}, {ox + w, oy}, {ox, oy + h}, {ox + w, oy + h}};
  for (const Vec2& k : corners) box.include({anchor.x + k.x * c - k.y * s, anchor.y + k.x * s + k.y * c});
  return box;
}

bool is_blank_text(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '~') {
      i += 2;  // the MTEXT non-breaking space counts as a space
      continue;
    }
    if (!is_unicode_space(utf8_next(text, i))) return false;
  }
  return true;
}

std::string escape_as_mtext(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '\n': out += "\\P"; break;
      case '\r': break;
      case '\\': out += "\\\\"; break;
      case '{': out += "\\{"; break;
      case '}': out += "\\}"; break;
      default: out += ch; break;
    }
  }
  return out;
}

std::optional<MTextData> attribute_mtext(const AttributeRecord& attribute) {
  if (!attribute.multiline) return std::nullopt;
  MTextData form = attribute.multiline->first;
  if (attribute.text != attribute.multiline->second) form.content = escape_as_mtext(attribute.text);
  return form;
}

geom::Extents estimate_mtext_box(const MTextData& m) {
  const double h = m.height;
  const double ref = m.reference_width;
  // Lines split at "\P" (upper case only); the longest counts the bytes that
  // start a character.
  std::size_t lines = 1;
  std::size_t longest = 0;
  const std::string_view content = m.content;
  std::size_t start = 0;
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\\' && i + 1 < content.size() && content[i + 1] == 'P') {
      const std::string_view line = content.substr(start, i - start);
      longest = longest_piece_chars(std::span<const std::string_view>(&line, 1), longest);
      ++lines;
      ++i;
      start = i + 1;
    }
  }
  const std::string_view last = content.substr(start);
  longest = longest_piece_chars(std::span<const std::string_view>(&last, 1), longest);

  double height = static_cast<double>(lines) * h * 1.66;
  double width = 0.8 * h * static_cast<double>(longest);
  if (ref > 0.0) width = std::isnan(width) ? ref : std::min(ref, width);
  if (ref > 0.0 && m.columns) {
    const double c = m.columns->count == 0 ? 1.0 : static_cast<double>(m.columns->count);
    width = c * ref + (c - 1.0) * std::max(m.columns->gutter, 0.0);
    double tallest = -std::numeric_limits<double>::infinity();
    if (!std::isnan(m.columns->height)) tallest = m.columns->height;
    for (double v : m.columns->heights) {
      if (!std::isnan(v)) tallest = std::max(tallest, v);
    }
    if (tallest > 0.0) height = tallest;
  }
  const std::uint8_t a = m.attachment;
  double x0 = 0.0;
  if (a == 2 || a == 5 || a == 8) {
    x0 = -width / 2.0;
  } else if (a == 3 || a == 6 || a == 9) {
    x0 = -width;
  }
  double y1 = 0.0;
  if (a >= 4 && a <= 6) {
    y1 = height / 2.0;
  } else if (a >= 7 && a <= 9) {
    y1 = height;
  }
  const double c = std::cos(m.rotation);
  const double s = std::sin(m.rotation);
  geom::Extents box;
  const Vec2 corners[4] = {{x0, y1}, {x0 + width, y1}, {x0 + width, y1 - height}, {x0, y1 - height}};
  for (const Vec2& k : corners) box.include({k.x * c - k.y * s + m.insertion.x, k.x * s + k.y * c + m.insertion.y});
  return box;
}

}  // namespace vorn::doc
