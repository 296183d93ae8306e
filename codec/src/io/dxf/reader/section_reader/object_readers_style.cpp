// VISUALSTYLE (both layouts: fixed setting groups, or a property list marked
// by 177 with one value pair and one 176 operation pair per property) and
// MLEADERSTYLE (a default style overwritten pair by pair).
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_readers.h"
#include "io/dxf/reader/section_reader/common_pairs.h"
#include "objects/stub_objects/visual_style_properties.h"

namespace kestrand {
namespace {

using StyleValue = VisualStyleProperty::Value;

// Turns the pairs of two style objects into records kept in the read context. The visual style
// reader starts in the older layout, where a setting code fills a fixed place in a list of
// defaults, and switches to the newer one at the 177 pair, where a value waits until a 176 pair
// makes it a property. The multileader style reader starts from defaults and replaces a field when
// its pair parses. The small converters give the visual style paths a fallback for a value that
// does not parse, so a bad value does not end the read.
double style_double(const DxfPair& pair) { return pair_as_real(pair).value_or(0.0); }

// A pair that does not read as a 32-bit integer but does as a real is cut toward zero and held to
// the 32-bit range: -2.9 gives -2 and 3e9 gives 2147483647. A pair that is neither gives 0.
std::int32_t style_int(const DxfPair& pair) {
  if (const auto v = pair_as_int32(pair)) return *v;
  if (const auto r = pair_as_real(pair)) {
    // NaN compares false with both limits below, so without this test it would reach the cast,
    // which is undefined for it.
    if (std::isnan(*r)) return 0;
    const double t = std::trunc(*r);
    if (t <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (t >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(t);
  }
  return 0;
}

std::int16_t style_short(const DxfPair& pair) { return pair_as_int16(pair).value_or(0); }

bool style_bool(const DxfPair& pair) { return pair.value.as_bool().value_or(false); }

// When the typed read fails, the text is parsed once more; no number at all, or one outside
// -32768..32767, ends as colour 256.
CadColor style_color_number(const DxfPair& pair) {
  if (const auto v = pair_as_int16(pair)) return cad_color_from_number(*v);
  const auto parsed = parse_int64_value(pair.text);
  if (parsed && *parsed >= std::numeric_limits<std::int16_t>::min() && *parsed <= std::numeric_limits<std::int16_t>::max())
    return cad_color_from_number(static_cast<std::int32_t>(*parsed));
  return cad_color_from_number(256);
}

CadColor style_true_color(const DxfPair& pair) { return true_color_from_raw_value(pair).value_or(CadColor::rgb(0, 0, 0)); }

// The kind of each of the 24 older-layout settings, and the group that fills it.
enum class SettingKind : std::uint8_t { Double, Color, Int, Short, Bool, IntOfReal };
struct SettingSlot {
  std::int32_t code;
  SettingKind kind;
};
// The index in this table is also the index in the list of older properties, so the rows must not
// be sorted by code: 63 stands third and fills property 2. No code occurs twice, so a search by
// code has one answer.
constexpr std::array<SettingSlot, 24> kOlderSettings = {{
    {40, SettingKind::Double}, {41, SettingKind::Double}, {63, SettingKind::Color},  {64, SettingKind::Color},
    {65, SettingKind::Color},  {75, SettingKind::Int},    {42, SettingKind::Double}, {92, SettingKind::Int},
    {66, SettingKind::Color},  {43, SettingKind::Double}, {76, SettingKind::Short},  {77, SettingKind::Short},
    {78, SettingKind::Int},    {67, SettingKind::Color},  {79, SettingKind::Short},  {170, SettingKind::Int},
    {171, SettingKind::Short}, {290, SettingKind::Bool},  {174, SettingKind::Short}, {175, SettingKind::Short},
    {93, SettingKind::Int},    {44, SettingKind::IntOfReal}, {173, SettingKind::Int}, {45, SettingKind::Double},
}};

std::optional<std::size_t> older_setting_position(std::int32_t code) {
  for (std::size_t i = 0; i < kOlderSettings.size(); ++i) {
    if (kOlderSettings[i].code == code) return i;
  }
  return std::nullopt;
}

StyleValue older_setting_value(SettingKind kind, const DxfPair& pair) {
  switch (kind) {
    case SettingKind::Double: return style_double(pair);
    case SettingKind::Color: return style_color_number(pair);
    case SettingKind::Int: return style_int(pair);
    case SettingKind::Short: return style_short(pair);
    case SettingKind::Bool: return style_bool(pair);
    // The pair holds a real but the property is an integer. A pair that does not read as a real
    // gives 0.
    case SettingKind::IntOfReal: {
      const auto r = pair_as_real(pair);
      if (!r) return std::int32_t{0};
      return style_int(pair);
    }
  }
  return std::int32_t{0};
}

// The value a pair gives between the 177 pair and the property count.
std::optional<StyleValue> pre_list_value(const DxfPair& pair) {
  // For a code outside these ranges nothing is returned, and the caller keeps the value it already
  // holds.
  const std::int32_t c = pair.code;
  if (c >= 40 && c <= 44) return style_double(pair);
  if (c == 290) return style_bool(pair);
  if (c == 420) return style_true_color(pair);
  if (c >= 63 && c <= 67) return style_color_number(pair);
  if ((c >= 75 && c <= 79) || c == 92 || c == 93 || c == 170 || c == 171 || c == 173 || c == 175) return style_int(pair);
  return std::nullopt;
}

// Inside the list the code tells the type of a value, not which setting it is; the place of the
// property in the list tells that.
std::optional<StyleValue> list_value(const DxfPair& pair) {
  switch (pair.code) {
    case 1: return pair.text;
    case 40: return style_double(pair);
    case 62: {
      const auto v = pair_as_int16(pair);
      return cad_color_from_number(v ? *v : 256);
    }
    case 90: return pair_as_int32(pair).value_or(0);
    case 290: return style_bool(pair);
    case 420: return style_true_color(pair);
    default: return std::nullopt;
  }
}

}  // namespace

CadResult<void> read_visual_style(ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  VisualStyle style;
  // Stands until a 177 pair replaces it, so a record in the older layout ends with 2.
  style.value_177 = 2;
  // Starts as the default list, so a setting missing from the file keeps its default. The list
  // must have at least the 24 entries of `kOlderSettings`, because the table index is used on it
  // without a check.
  std::vector<VisualStyleProperty> older = visual_style_legacy_properties(VisualStyle{});
  bool type_seen = false;
  bool newer = false;
  bool in_list = false;
  std::size_t declared = 0;
  // The value read last and not yet closed by a 176 pair; another value before that 176 replaces
  // it.
  std::optional<StyleValue> pending;
  std::optional<std::size_t> color_position;
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    const std::int32_t code = pair->code;
    if (code == 2) { style.name = pair->text; continue; }
    if (code == 5) { if (const auto h = strict_handle(*pair)) style.common.handle = *h; continue; }
    if (code == 330) { if (const auto h = strict_handle(*pair)) style.common.owner = *h; continue; }
    if (code == 102) {
      const std::string_view text = trim_white_space(pair->text);
      if (text == "{ACAD_REACTORS") style.common.reactors = KESTRAND_TRY(read_reactors_group(stream));
      else if (text == "{ACAD_XDICTIONARY") style.common.extension_dictionary = KESTRAND_TRY(read_xdictionary_group(stream));
      continue;
    }
    if (code == 70) {
      // The first 70 is the style type. After a 177 pair, a further 70 is the property count, with
      // a negative count taken as 0; in the older layout it is ignored.
      if (!type_seen) {
        type_seen = true;
        style.style_type = style_short(*pair);
      } else if (newer) {
        declared = static_cast<std::size_t>(std::max<std::int16_t>(style_short(*pair), 0));
        in_list = true;
      }
      continue;
    }
    if (code == 71 || code == 72 || code == 73) {
      const std::int16_t v = style_short(*pair);
      (code == 71 ? style.value_71 : code == 72 ? style.value_72 : style.value_73) = v;
      // In the newer layout these codes can also carry a property, so the value goes to the field
      // and waits for a 176 pair as well.
      if (newer) pending = std::int32_t{v};
      continue;
    }
    if (code == 177) { style.value_177 = style_short(*pair); newer = true; continue; }
    if (code == 291) { style.flag_291 = style_bool(*pair) ? 1 : 0; continue; }
    if (code == 176) {
      // A 176 with no waiting value adds nothing. The reset is needed because a moved-from
      // optional still counts as filled, and a second 176 would then add another property.
      if (newer && pending) {
        style.properties.push_back(VisualStyleProperty{std::move(*pending), style_short(*pair)});
        pending.reset();
      }
      continue;
    }
    // Must stay ahead of the test for 74, 90 and 91: inside the list a 90 is an integer property
    // and must not overwrite `bits_90`. Codes that `list_value` does not take go on to the tests
    // below.
    if (in_list) {
      if (auto v = list_value(*pair)) { pending = std::move(v); continue; }
    }
    if (code == 74 || code == 90 || code == 91) {
      const std::int32_t v = pair_as_int32(*pair).value_or(0);
      if (code == 74) style.value_74 = v;
      else if (code == 90) style.bits_90 = static_cast<std::uint32_t>(v);
      else style.value_91 = v;
      if (newer) pending = v;
      continue;
    }
    if (newer && !in_list) {
      if (auto v = pre_list_value(*pair)) pending = std::move(v);
      continue;
    }
    // Setting codes count once the style type has been read; before it they are skipped.
    if (!newer && type_seen) {
      if (const auto position = older_setting_position(code)) {
        older[*position] = VisualStyleProperty{older_setting_value(kOlderSettings[*position].kind, *pair), 1};
        // A pair from 420 to 427 replaces the colour setting read last, whatever its own final
        // digit: 63 followed by 420 leaves the true colour in property 2. With no colour setting
        // before it, it has no effect.
        if (kOlderSettings[*position].kind == SettingKind::Color) color_position = *position;
      } else if (code >= 420 && code <= 427 && color_position) {
        older[*color_position] = VisualStyleProperty{style_true_color(*pair), 1};
      }
    }
  }
  // Properties past the declared count are cut, so 60 read with 58 declared leaves 58. A shorter
  // list is not padded.
  if (in_list && style.properties.size() > declared) style.properties.resize(declared);
  if (!newer) {
    style.properties = std::move(older);
  } else {
    // Gives nothing when the list is too short or the property holds another type; the field then
    // keeps what its own pair gave it.
    const auto int_entry = [&style](std::size_t i) -> std::optional<std::int32_t> {
      if (i >= style.properties.size()) return std::nullopt;
      if (const auto* v = std::get_if<std::int32_t>(&style.properties[i].value)) return *v;
      return std::nullopt;
    };
    // The list has the last word in the newer layout: properties 0, 1, 2, 3, 7 and 8 overwrite the
    // fields that codes 71, 72, 73, 90, 74 and 91 also fill.
    if (const auto v = int_entry(0)) style.value_71 = static_cast<std::int16_t>(*v);
    if (const auto v = int_entry(1)) style.value_72 = static_cast<std::int16_t>(*v);
    if (const auto v = int_entry(2)) style.value_73 = static_cast<std::int16_t>(*v);
    if (const auto v = int_entry(3)) style.bits_90 = static_cast<std::uint32_t>(*v);
    if (const auto v = int_entry(7)) style.value_74 = *v;
    if (const auto v = int_entry(8)) style.value_91 = *v;
  }
  // Copied out first, because the record is moved away in the next call.
  const std::uint64_t handle = style.common.handle;
  store_object(context, handle, std::move(style));
  return {};
}

CadResult<void> read_mleader_style(ObjectReadContext& context) {
  DxfPairStream& stream = context.stream();
  MLeaderStyle style;
  style.name = "Standard";
  style.leader_type = 1;
  style.text_alignment = 0;
  style.text_right_attachment = 1;
  bool alt_given = false;
  // A pair that is no 16-bit integer leaves the field at its default; a number that parses passes
  // through `normalise`, which swaps an unlisted one for a fixed value.
  const auto set_u16 = [](std::int16_t& field, const DxfPair& pair, auto normalise) {
    if (const auto v = pair_as_int16(pair)) field = normalise(*v);
  };
  while (true) {
    const std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    const std::optional<double> real = pair_as_real(*pair);
    switch (pair->code) {
      case 3: style.name = pair->text; break;
      case 5: if (const auto h = strict_handle(*pair)) style.common.handle = *h; break;
      case 330: if (const auto h = strict_handle(*pair)) style.common.owner = *h; break;
      case 42: if (real) style.landing_gap = *real; break;
      case 43: if (real) style.dogleg_length = *real; break;
      case 44: if (real) style.arrow_size = *real; break;
      case 45: if (real) style.text_height = *real; break;
      case 142: if (real) style.scale = *real; break;
      // Both colours are raw 32-bit colour values (the method in the top byte),
      // as files and the writer hold them; plain numbers read as colour numbers.
      case 91:
        // The pair is read as signed and cast to keep its bits: -1056964608 becomes 0xC1000000.
        if (const auto v = pair_as_int32(*pair)) style.leader_line_color = color_from_raw_value(static_cast<std::uint32_t>(*v));
        break;
      case 93:
        if (const auto v = pair_as_int32(*pair)) style.text_color = color_from_raw_value(static_cast<std::uint32_t>(*v));
        break;
      case 92:
        if (const auto v = pair_as_int32(*pair)) style.leader_line_weight = LineWeight::from_dxf(static_cast<std::int16_t>(*v));
        break;
      // Here 0 to 3 pass and 7 becomes 2; for 173, 0 and 2 pass and any other number becomes 1.
      case 170: set_u16(style.content_type, *pair, [](std::int16_t v) -> std::int16_t { return v >= 0 && v <= 3 ? v : 2; }); break;
      case 173: set_u16(style.leader_type, *pair, [](std::int16_t v) -> std::int16_t { return v == 0 || v == 2 ? v : 1; }); break;
      case 175: set_u16(style.text_angle_type, *pair, [](std::int16_t v) -> std::int16_t { return v == 0 || v == 2 ? v : 1; }); break;
      case 174: set_u16(style.text_left_attachment, *pair, [](std::int16_t v) -> std::int16_t { return v >= 0 && v <= 10 ? v : 1; }); break;
      case 178: set_u16(style.text_right_attachment, *pair, [](std::int16_t v) -> std::int16_t { return v >= 0 && v <= 10 ? v : 1; }); break;
      case 176: set_u16(style.text_alignment, *pair, [](std::int16_t v) -> std::int16_t { return v == 1 || v == 2 ? v : 0; }); break;
      case 290: if (const auto b = pair->value.as_bool()) style.landing_enabled = *b; break;
      case 291: if (const auto b = pair->value.as_bool()) style.dogleg_enabled = *b; break;
      case 292: if (const auto b = pair->value.as_bool()) style.frame_text = *b; break;
      case 296: if (const auto b = pair->value.as_bool()) style.annotative = *b; break;
      case 300:
        style.default_text = pair->text;
        // The alternative text follows the default text until a 304 pair gives its own, so the
        // result is the same whichever of 300 and 304 comes first.
        if (!alt_given) style.default_text_alt = pair->text;
        break;
      case 304: style.default_text_alt = pair->text; alt_given = true; break;
      case 340: if (const auto h = strict_handle(*pair)) style.leader_line_type = *h; break;
      case 341: if (const auto h = strict_handle(*pair)) style.arrow_head = *h; break;
      case 342: if (const auto h = strict_handle(*pair)) style.text_style = *h; break;
      case 343: if (const auto h = strict_handle(*pair)) style.block_content = *h; break;
      default: break;
    }
  }
  const std::uint64_t handle = style.common.handle;
  store_object(context, handle, std::move(style));
  return {};
}

}  // namespace kestrand
