// MLINESTYLE objects of the OBJECTS section, and the merge of the styles read
// into the drawing's multiline-style table.
#include "dxf/entities/mline_p.h"

#include <cmath>
#include <string>
#include <unordered_map>

#include "dxf/entities/record_helpers_p.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"
#include "vorn/base/angle_units.h"

namespace vorn::io {

// Negative numbers and those above 255 also end up as by layer.
color::Color mline_color(std::int64_t number) {
  if (number == 0) return color::Color::by_block();
  if (number >= 1 && number <= 255) return color::Color::index(static_cast<std::uint8_t>(number));
  return color::Color::by_layer();
}

void read_mline_style_object(std::vector<doc::MlineStyle>& styles, std::string_view type_name,
                             std::span<const dxf::DxfTag> tags) {
  // At most 10,000 styles are collected; objects of other types leave the list as it is.
  if (type_name != "MLINESTYLE" || styles.size() > 9'999) return;
  // Without the marker the scan starts at the first tag; with it, groups 2, 3 or 70 that come
  // earlier cannot be taken for the style's own.
  std::size_t start = 0;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code == 100 && tags[i].stored_text() == "AcDbMlineStyle") {
      start = i;
      break;
    }
  }
  // The standard style supplies whatever the object leaves out, such as the cap angles when 51 or
  // 52 is missing. Its elements are cleared so that the ones read are not added to them.
  doc::MlineStyle style = doc::MlineStyle::standard();
  style.elements.clear();
  color::Color pending_fill = color::Color::by_layer();
  std::int64_t flags = 0;
  double start_angle = style.start_cap.angle, end_angle = style.end_cap.angle;
  for (std::size_t i = start; i < tags.size(); ++i) {
    const dxf::DxfTag& t = tags[i];
    switch (t.code) {
      case 2: style.name = t.text(); break;
      case 3: style.description = t.text(); break;
      case 62: {
        const color::Color c = mline_color(t.as_int());
        // The meaning of group 62 depends on its place: before the first 49 it is the fill colour,
        // after it the colour of the latest element.
        if (!style.elements.empty()) style.elements.back().color = c;
        else pending_fill = c;
        break;
      }
      case 49:
        if (style.elements.size() < 16) {
          style.elements.push_back({"ByLayer", tag_number(t), color::Color::by_layer()});
        }
        break;
      case 6:
        if (!style.elements.empty()) style.elements.back().linetype = t.text();
        break;
      // The file gives degrees and the style holds radians: 90 becomes about 1.5708.
      case 51: start_angle = tag_number(t) * kRadiansPerDegree; break;
      case 52: end_angle = tag_number(t) * kRadiansPerDegree; break;
      case 70: flags = t.as_int(); break;
      default: break;
    }
  }
  if (trim_unicode_space(style.name).empty()) return;
  for (auto& e : style.elements) {
    // Brings the two special names to one spelling, whatever case the file used; an empty name
    // counts as ByLayer.
    if (equals_ignoring_ascii_case(e.linetype, "BYBLOCK")) e.linetype = "ByBlock";
    else if (e.linetype.empty() || equals_ignoring_ascii_case(e.linetype, "BYLAYER")) e.linetype = "ByLayer";
  }
  // The fill colour is used only when bit 1 is set; otherwise the style has no fill, even if a
  // colour was read.
  style.fill = (flags & 1) ? std::optional<color::Color>(pending_fill) : std::nullopt;
  style.show_miters = (flags & 2) != 0;
  style.start_cap.angle = start_angle;
  style.end_cap.angle = end_angle;
  // The bits go in as 16, 64, 32, not in rising order. The end cap uses the same layout four bits
  // higher, so flags 272 (16 + 256) turn on the first setting of both caps.
  style.start_cap.settings = doc::MlineCapSettings{(flags & 16) != 0, (flags & 64) != 0, (flags & 32) != 0};
  style.end_cap.settings = doc::MlineCapSettings{(flags & 256) != 0, (flags & 1024) != 0, (flags & 512) != 0};
  styles.push_back(doc::MlineStyle::sanitized(std::move(style)));
}

// A style read replaces the table's style of the same name in place, and new names go to the end.
// If two styles read share a name, the later one stays.
void merge_mline_styles(std::vector<doc::MlineStyle>& table, std::vector<doc::MlineStyle> read) {
  if (read.empty()) return;
  // Position of the first style of each lower-cased name, so that merging does
  // not scan the whole table once per style read.
  std::unordered_map<std::string, std::size_t> positions;
  positions.reserve(table.size() + read.size());
  for (std::size_t i = 0; i < table.size(); ++i) positions.try_emplace(ascii_lowercase(table[i].name), i);
  for (auto& style : read) {
    // The size before the push is the index the new style will get, so the push must follow at
    // once.
    auto [it, inserted] = positions.try_emplace(ascii_lowercase(style.name), table.size());
    if (inserted) table.push_back(std::move(style));
    else table[it->second] = std::move(style);
  }
}

}  // namespace vorn::io
