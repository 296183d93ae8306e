// STYLE records: font files, big font, fixed height, width factor, oblique
// angle, generation flags and the annotative flag; the font a style names is
// settled from group 3, the "ACAD" data or the program's own "FONT" value.
#include "dxf/tables/tables_p.h"
#include "vorn/fonts/catalogue.h"
#include "vorn/base/text.h"
#include "vorn/io/text_keys.h"
#include "vorn/base/angle_units.h"

namespace vorn::io {
namespace {

// Cuts after the last slash or backslash: "fonts/txt.shx" gives "txt.shx", and a name without
// either comes back whole. The result points into the argument, which must outlive it.
std::string_view last_path_part(std::string_view s) {
  const auto cut = s.find_last_of("/\\");
  return cut == std::string_view::npos ? s : s.substr(cut + 1);
}

}  // namespace

void read_text_style_record(Tags record, doc::Drawing& drawing, TableIndexes& indexes) {
  const dxf::DxfTag* name_tag = first_tag(record, 2);
  if (name_tag == nullptr) return;
  std::string name = name_tag->text();
  if (name.empty() || drawing.text_styles.size() >= kMaxTableEntries) return;
  const std::int64_t generation = first_int_or(record, 71, 0);

  doc::TextStyle style;
  style.name = name;
  style.font = first_text(record, 3);
  bool from_acad = false;
  if (dxf::trim_text(style.font).empty()) {
    // Looked at only when group 3 is blank. The first 1000 string settles it: if that one is blank
    // too, the search stops and the font stays as read.
    for (const auto& t : xdata_of_application(record, "ACAD")) {
      if (t.code != 1000) continue;
      const std::string_view family = dxf::trim_text(t.stored_text());
      if (!family.empty()) {
        style.font = std::string(family);
        from_acad = true;
      }
      break;
    }
  }
  // A family found in the "ACAD" data is final; the program's own "FONT" value is then not
  // consulted.
  if (!from_acad) {
    const Tags own = own_app_xdata(record);
    std::optional<std::string> value;
    if (own.size() >= 2) {
      for (std::size_t i = 0; i + 1 < own.size(); ++i) {
        if (own[i].code == 1000 && own[i].stored_text() == "FONT" && own[i + 1].code == 1000) {
          value = own[i + 1].text();
          break;
        }
      }
    }
    if (value && !dxf::trim_text(*value).empty()) {
      // The own value wins only if group 3 names "txt", "txt.shx" or the very file that
      // metric_substitute_file gives for that value. With any other font in group 3, the file's
      // choice stands.
      const std::string lower = ascii_lowercase(dxf::trim_text(style.font));
      if (lower == "txt" || lower == "txt.shx") {
        style.font = *value;
      } else {
        const std::string_view file = last_path_part(lower);
        if (auto mapped = fonts::metric_substitute_file(*value); mapped && *mapped == file) style.font = *value;
      }
    }
  }
  style.big_font = first_text(record, 4);
  style.height = tag_real_or(record, 40, 0.0);
  style.width_factor = tag_real_or(record, 41, 1.0);
  style.oblique_angle = tag_real_or(record, 50, 0.0) * kRadiansPerDegree;
  // The bits are independent: a value of 6 sets both backward and upside down.
  style.backward = (generation & 2) != 0;
  style.upside_down = (generation & 4) != 0;
  // Without group 70 the field keeps the default of doc::TextStyle.
  if (const dxf::DxfTag* flags = first_tag(record, 70)) style.vertical = (flags->as_int() & 4) != 0;
  {
    const Tags list = xdata_braced_list(xdata_of_application(record, "AcadAnnotative"), "AnnotativeData");
    // The second 1070 value is the flag and the first is only counted: 1 followed by 0 reads as
    // not annotative.
    int seen = 0;
    for (const auto& t : list) {
      if (t.code != 1070) continue;
      if (++seen == 2) {
        style.annotative = t.as_int() != 0;
        break;
      }
    }
  }

  const std::string key = ascii_lowercase(name);
  auto& items = drawing.text_styles.items_mut();
  // The position is checked against the list before use. If it lies outside, the style is appended
  // and the key is pointed at its new place.
  if (const auto found = indexes.text_styles.find(key);
      found != indexes.text_styles.end() && found->second < items.size()) {
    items[found->second] = std::move(style);
  } else {
    indexes.text_styles[key] = items.size();
    items.push_back(std::move(style));
  }
}

}  // namespace vorn::io
