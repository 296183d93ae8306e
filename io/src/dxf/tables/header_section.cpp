// The HEADER section: every variable copied into the drawing's header map,
// typed by the shape of its value; ANGBASE and DIMJOGANG converted, DIMDSEP,
// SNAPUNIT and GRIDUNIT validated.
#include <cmath>

#include "dxf/tables/tables_p.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/io/text_keys.h"
#include "vorn/base/angle_units.h"

namespace vorn::io {
namespace {

// Refuses control codes, surrogates and values past 0x10FFFF; a negative number falls under the
// first test. 44 gives "," and 46 gives ".".
std::optional<std::string> utf8_of(std::int64_t cp) {
  if (cp < 32 || (cp >= 127 && cp <= 159) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  std::string s;
  utf8_append(s, static_cast<char32_t>(cp));
  return s;
}

std::optional<doc::HeaderValue> single_value(const std::string& name, const dxf::DxfTag& t) {
  switch (t.kind()) {
    case dxf::DxfValueKind::Real: {
      // A non-finite angle reads as 0, so no NaN angle base or jog angle reaches the map.
      const double v = tag_number(t);
      // The file holds degrees and the map radians: 90 is stored as about 1.5708.
      if (name == "ANGBASE") return doc::HeaderValue::real(v * kRadiansPerDegree);
      // Goes the other way, radians to degrees, and rounds to nine decimals so that
      // 0.785398163397448 is stored as 45 and not as a value just below it.
      if (name == "DIMJOGANG") return doc::HeaderValue::real(std::round(v * kDegreesPerRadian * 1e9) / 1e9);
      return doc::HeaderValue::real(t.value.real_value());
    }
    case dxf::DxfValueKind::Int:
    case dxf::DxfValueKind::Bool: {
      const std::int64_t v = t.kind() == dxf::DxfValueKind::Bool ? (t.value.bool_value() ? 1 : 0) : t.value.int_value();
      if (name == "DIMDSEP") {
        auto s = utf8_of(v);
        if (!s) return std::nullopt;
        // An empty result leaves the variable unset, so a number that is no usable character never
        // reaches the map.
        return doc::HeaderValue::text(std::move(*s));
      }
      return doc::HeaderValue::integer(v);
    }
    case dxf::DxfValueKind::Text:
    case dxf::DxfValueKind::Hex: return doc::HeaderValue::text(t.text());
  }
  return std::nullopt;
}

}  // namespace

// Walks from one group 9 to the next: each names a variable, and the tags up to the following 9
// are its value. Tags before the first 9 are skipped.
void import_header_section(Tags tags, doc::Drawing& drawing) {
  std::size_t i = 0;
  while (i < tags.size() && tags[i].code != 9) ++i;
  while (i < tags.size()) {
    std::string_view raw = tags[i].stored_text();
    std::string text = raw.empty() ? tags[i].text() : std::string(raw);
    std::size_t skip = 0;
    while (skip < text.size() && text[skip] == '$') ++skip;
    // Drops every leading "$" and ignores case, so "$AngBase" is matched and stored as ANGBASE.
    const std::string name = ascii_uppercase(std::string_view(text).substr(skip));
    std::size_t end = i + 1;
    while (end < tags.size() && tags[end].code != 9) ++end;
    const Tags value = tags.subspan(i + 1, end - i - 1);
    // Advances before the value is examined, because the branch below leaves with continue and
    // would otherwise loop on the same variable.
    i = end;

    if (name == "SNAPUNIT" || name == "GRIDUNIT") {
      const dxf::DxfTag* x = first_tag(value, 10);
      const dxf::DxfTag* y = first_tag(value, 20);
      if (x == nullptr || y == nullptr) continue;
      const double xv = tag_number(*x);
      const double yv = tag_number(*y);
      // A snap spacing must be positive on both axes, while a grid spacing may be zero: (0, 0.5)
      // passes for GRIDUNIT but not for SNAPUNIT.
      const bool ok = name == "SNAPUNIT" ? (xv > 0.0 && yv > 0.0) : (xv >= 0.0 && yv >= 0.0);
      if (ok) drawing.header.set(name, doc::HeaderValue::point(xv, yv, 0.0));
      continue;
    }
    std::optional<doc::HeaderValue> v;
    // The number of tags decides the type: one is a scalar, two or three opening with group 10 are
    // a point whose missing z is 0. Any other shape, including no tags, sets nothing.
    if (value.size() == 1) {
      v = single_value(name, value[0]);
    } else if ((value.size() == 2 || value.size() == 3) && value[0].code == 10) {
      v = doc::HeaderValue::point(tag_number(value[0]), tag_number(value[1]),
                                  value.size() == 3 ? tag_number(value[2]) : 0.0);
    }
    if (v) drawing.header.set(name, std::move(*v));
  }
}

}  // namespace vorn::io
