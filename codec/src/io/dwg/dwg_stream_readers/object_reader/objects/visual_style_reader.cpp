// VISUALSTYLE bodies: the fixed layout up to AC1021 and the property list of
// AC1024 and later (longer from AC1027).
#include <string_view>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/visual_style_layout.h"

namespace kestrand {

using object_reading::read_flag;

namespace {

// Encodings of the later form's properties in index order.
constexpr std::string_view kPropertyCodes = kVisualStylePropertyCodes;
// The number of leading codes that releases before AC1027 store; the full code list applies from
// AC1027.
constexpr std::size_t kBaseProperties = kVisualStyleBaseProperties;

// Reads one value whose encoding the code letter selects. A colour keeps only the colour itself,
// as the names read with it are dropped, and a letter not listed is read as text.
VisualStyleValue::Value read_property(MergedReader& r, char code) {
  switch (code) {
    case 'L': return r.read_bit_long();
    case 'D': return r.read_bit_double();
    case 'C': return r.read_color_with_names().color;
    case 'B': return read_flag(r);
    default: return r.read_text();
  }
}

// Gives the property only if it exists and holds a 32-bit integer; otherwise the caller leaves its
// field at the default.
std::optional<std::int32_t> long_property(const VisualStyleBody& out, std::size_t index) {
  if (index >= out.properties.size()) return std::nullopt;
  const auto* value = std::get_if<std::int32_t>(&out.properties[index].value);
  return value ? std::optional<std::int32_t>(*value) : std::nullopt;
}

void read_later_form(VisualStyleBody& out, MergedReader& r, DwgVersion version) {
  out.leading_word = r.read_bit_short();
  out.internal_flag = read_flag(r);
  const std::size_t count = version_at_least(version, DwgVersion::AC1027) ? kPropertyCodes.size() : kBaseProperties;
  out.properties.reserve(count);
  // There is no early exit on failure: the list gets all its entries, so an index still means the
  // same property after a stream has run out.
  for (std::size_t i = 0; i < count; ++i) {
    VisualStyleValue property;
    property.value = read_property(r, kPropertyCodes[i]);
    // Each value is followed by its own operation word, which has to be read even if unused to
    // reach the next value.
    property.operation = static_cast<std::uint16_t>(r.read_bit_short());
    out.properties.push_back(std::move(property));
  }
  // Six properties are also copied to named fields, and stay in the list. The 16-bit fields keep
  // the low bits only: 65537 would become 1, while the list entry keeps 65537.
  if (auto v = long_property(out, 0)) out.face_lighting_model = static_cast<std::int16_t>(*v);
  if (auto v = long_property(out, 1)) out.face_lighting_quality = static_cast<std::int16_t>(*v);
  if (auto v = long_property(out, 2)) out.face_color_mode = static_cast<std::int16_t>(*v);
  if (auto v = long_property(out, 3)) out.face_modifiers = *v;
  if (auto v = long_property(out, 7)) out.edge_model = *v;
  if (auto v = long_property(out, 8)) out.edge_style = *v;
}

// Reads the fixed layout. Unlike the later form, the six named fields go only to the body and not
// to the list, so list indices of the two forms do not correspond. The flag comes last here, not
// before the values.
void read_fixed_form(VisualStyleBody& out, MergedReader& r, DwgVersionClass version_class) {
  out.properties.reserve(24);
  // This layout stores no operation words, so each entry gets 1.
  auto add = [&out](VisualStyleValue::Value value) { out.properties.push_back({std::move(value), 1}); };
  out.face_lighting_model = static_cast<std::int16_t>(r.read_bit_long());
  out.face_lighting_quality = static_cast<std::int16_t>(r.read_bit_long());
  out.face_color_mode = static_cast<std::int16_t>(r.read_bit_long());
  add(r.read_bit_double());
  add(r.read_bit_double());
  add(r.read_color_with_names().color);
  out.face_modifiers = r.read_bit_long();
  out.edge_model = r.read_bit_long();
  out.edge_style = r.read_bit_long();
  add(r.read_color_with_names().color);
  add(r.read_color_with_names().color);
  add(r.read_bit_long());
  add(r.read_bit_double());
  add(r.read_bit_long());
  add(r.read_color_with_names().color);
  add(r.read_bit_double());
  add(r.read_bit_short());
  add(r.read_bit_short());
  add(r.read_bit_long());
  add(r.read_color_with_names().color);
  add(r.read_bit_short());
  // The byte is widened to 32 bits so that it is held as the integer alternative of the value.
  add(std::int32_t{r.read_raw_char()});
  add(r.read_bit_short());
  add(read_flag(r));
  add(r.read_bit_short());
  add(r.read_bit_short());
  add(r.read_bit_long());
  add(r.read_bit_long());
  add(r.read_bit_long());
  // Only class 4 stores this double. Older classes read no bits and get 0.0, which keeps the list
  // at 24 entries in both cases.
  add(version_class == 4 ? r.read_bit_double() : 0.0);
  out.internal_flag = read_flag(r);
}

}  // namespace

// Clears the body first, so nothing of an earlier record remains, then reads the two common fields
// and picks the form. The class chooses the layout; the exact version is needed as well for the
// length of the later property list.
void DwgObjectReader::read_visual_style(VisualStyleBody& out, MergedReader& r, DwgVersionClass version_class,
                                        DwgVersion version) {
  out = {};
  out.description = r.read_text();
  out.style_type = r.read_bit_long();
  if (version_class >= 5) {
    read_later_form(out, r, version);
  } else {
    read_fixed_form(out, r, version_class);
  }
}

}  // namespace kestrand
