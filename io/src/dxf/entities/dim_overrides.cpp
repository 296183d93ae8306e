// Dimension-variable overrides: the DIMSTYLE group-code table, the reading of
// one value tag by its kind, the normalisation through the DimStyle JSON form
// and the two override lists of extended data.
#include "dxf/entities/dim_overrides_p.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "vorn/base/utf8.h"
#include "vorn/doc/color_json.h"
#include "vorn/doc/dim_style_json.h"
#include "vorn/io/text_keys.h"
#include "vorn/base/angle_units.h"

namespace vorn::io {
namespace {

// Turns DIMSTYLE group codes and their value tags into typed style overrides. A code is looked up
// in a constant table that gives a field name and a value kind; the kind decides how the tag is
// read into JSON, and the result is then passed through a standard style so that it takes the form
// a serialised style gives that field. The walk over a DSTYLE list chains these steps for each
// pair and drops a pair that fails one of them, keeping the others. The walk over a TRUECOLORS
// list skips the table, because its pairs name the variable directly. No state is kept between
// calls.
struct CodeRow {
  std::int32_t code;
  std::string_view field;
  DimValueKind kind;
};

using K = DimValueKind;

// Sorted by code.
constexpr std::array<CodeRow, 75> kCodeRows{{
    {3, "post", K::Text},
    {4, "altPost", K::Text},
    {40, "scale", K::Real},
    {41, "arrowSize", K::Real},
    {42, "extOffset", K::Real},
    {43, "baselineSpacing", K::Real},
    {44, "extExtend", K::Real},
    {45, "round", K::Real},
    {46, "dimLineExtend", K::Real},
    {47, "tolPlus", K::Real},
    {48, "tolMinus", K::Real},
    {49, "fixedExtLength", K::Real},
    {50, "jogAngle", K::Angle},
    {69, "textFill", K::Integer},
    {70, "textFillColor", K::Colour},
    {71, "tolerance", K::Flag},
    {72, "limits", K::Flag},
    {73, "textInsideHorizontal", K::Flag},
    {74, "textOutsideHorizontal", K::Flag},
    {75, "suppressExt1", K::Flag},
    {76, "suppressExt2", K::Flag},
    {77, "textAbove", K::Integer},
    {78, "zeroSuppression", K::Integer},
    {79, "angularZeroSuppression", K::Integer},
    {90, "arcSymbol", K::Integer},
    {140, "textHeight", K::Real},
    {141, "centerMark", K::Real},
    {142, "tickSize", K::Real},
    {143, "altFactor", K::Real},
    {144, "linearFactor", K::Real},
    {145, "textVerticalPos", K::Real},
    {146, "tolScale", K::Real},
    {147, "textGap", K::Real},
    {148, "altRound", K::Real},
    {170, "alt", K::Flag},
    {171, "altDecimals", K::Integer},
    {172, "forceLineInside", K::Flag},
    {174, "textInside", K::Flag},
    {175, "suppressOutsideArrows", K::Flag},
    {176, "dimLineColor", K::Colour},
    {177, "extLineColor", K::Colour},
    {178, "textColor", K::Colour},
    {179, "angularDecimals", K::Integer},
    {271, "decimals", K::Integer},
    {272, "tolDecimals", K::Integer},
    {273, "altUnit", K::Integer},
    {274, "altTolDecimals", K::Integer},
    {275, "angularUnit", K::Integer},
    {276, "fractionFormat", K::Integer},
    {277, "linearUnit", K::Integer},
    {278, "decimalSeparator", K::Character},
    {279, "textMove", K::Integer},
    {280, "textJust", K::Integer},
    {281, "suppressDim1", K::Flag},
    {282, "suppressDim2", K::Flag},
    {283, "tolJust", K::Integer},
    {284, "tolZeroSuppression", K::Integer},
    {285, "altZeroSuppression", K::Integer},
    {286, "altTolZeroSuppression", K::Integer},
    {288, "userPositionedText", K::Flag},
    {289, "fit", K::Integer},
    {290, "fixedExt", K::Flag},
    {294, "textDirection", K::Integer},
    {340, "textStyle", K::TextStyle},
    {341, "leaderArrowBlock", K::Block},
    {342, "arrowBlock", K::Block},
    {343, "arrowBlock1", K::Block},
    {344, "arrowBlock2", K::Block},
    {345, "dimLinetype", K::Linetype},
    {346, "extLinetype1", K::Linetype},
    {347, "extLinetype2", K::Linetype},
    {371, "dimLineweight", K::Integer},
    {372, "extLineweight", K::Integer},
    {388, "jogHeight", K::Real},
    {389, "breakSize", K::Real},
}};

// Strictly ascending, so a repeated code fails as well as a misplaced one. The binary search in
// dim_field_by_code relies on this order, and the assertion below turns a row added in the wrong
// place into a build error.
constexpr bool rows_sorted() {
  for (std::size_t i = 1; i < kCodeRows.size(); ++i) {
    if (kCodeRows[i - 1].code >= kCodeRows[i].code) return false;
  }
  return true;
}
static_assert(rows_sorted());

// A handle-valued variable: the record's name from the map. For blocks and
// linetypes an empty text or the null handle "0" means the default (empty).
// The text is taken as a handle key, the form the maps are keyed by, so
// leading zeros do not matter ("00" is the null handle too).
std::optional<nlohmann::json> resolve_handle(const dxf::DxfTag& tag, const DimHandleMaps::Map* map,
                                             bool null_is_default) {
  const HandleKey key(tag.text());
  // Only blocks and linetypes take this exit. A text style with handle "0" goes on to the map
  // lookup and is refused when the map has no such key. The test comes before the map check, so
  // the default works without a map too.
  if (null_is_default && (key == HandleKey() || key == HandleKey(doc::Handle{0}))) return nlohmann::json(std::string{});
  if (map == nullptr) return std::nullopt;
  const auto found = map->find(key);
  if (found == map->end()) return std::nullopt;
  return nlohmann::json(found->second);
}

}  // namespace

std::optional<DimFieldRow> dim_field_by_code(std::int64_t code) {
  // Finds the first row whose code is not below the wanted one, which may be a neighbour: 173
  // lands on the row for 174. The equality test after it turns such a near miss into none.
  const auto it = std::lower_bound(kCodeRows.begin(), kCodeRows.end(), code,
                                   [](const CodeRow& row, std::int64_t c) { return row.code < c; });
  if (it == kCodeRows.end() || it->code != code) return std::nullopt;
  return DimFieldRow{it->field, it->kind};
}

// Reads only the tag and the maps. Whether the style accepts the value for a given field is
// settled later, in normalise_dim_value.
std::optional<nlohmann::json> convert_dim_value(DimValueKind kind, const dxf::DxfTag& value,
                                                const DimHandleMaps& maps) {
  switch (kind) {
    case DimValueKind::Real: return nlohmann::json(tag_number(value));
    case DimValueKind::Integer: return nlohmann::json(value.as_int());
    case DimValueKind::Flag: return nlohmann::json(value.as_int() != 0);
    case DimValueKind::Text: return nlohmann::json(value.text());
    case DimValueKind::Colour: {
      const std::int64_t n = value.as_int();
      // Within 16 bits a colour always gets a result: 0 is by block, 1 to 255 an index, and the
      // rest falls back to by layer. So 256 and -3 both give by layer, while 40000 is refused.
      if (n < std::numeric_limits<std::int16_t>::min() || n > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
      }
      doc::Color color = doc::Color::by_layer();
      if (n == 0) color = doc::Color::by_block();
      else if (n >= 1 && n <= 255) color = doc::Color::index(static_cast<std::uint8_t>(n));
      return doc::color_to_json(color);
    }
    case DimValueKind::Character: {
      const std::int64_t c = value.as_int();
      // The tag holds a character's code number, for example 44 for a comma. Surrogates (0xD800 to
      // 0xDFFF) are no characters of their own and have no valid UTF-8 form, so they must be
      // stopped before the append below.
      const bool scalar = c >= 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
      if (!scalar || c < 32 || (c >= 127 && c <= 159)) return std::nullopt;
      std::string text;
      utf8_append(text, static_cast<char32_t>(c));
      return nlohmann::json(std::move(text));
    }
    case DimValueKind::TextStyle: return resolve_handle(value, maps.text_styles, false);
    case DimValueKind::Block: return resolve_handle(value, maps.blocks, true);
    case DimValueKind::Linetype: return resolve_handle(value, maps.linetypes, true);
    case DimValueKind::Angle: {
      // Radians in the file, degrees in the style, rounded to nine decimals.
      const double degrees = std::round(tag_number(value) * kDegreesPerRadian * 1e9) / 1e9;
      // Tested after the rounding, because the multiplication by 1e9 can overflow even where the
      // plain angle in degrees would not. Rounding also removes noise from shortened radians:
      // 0.7853981634 becomes exactly 45.
      if (!std::isfinite(degrees)) return std::nullopt;
      return nlohmann::json(degrees);
    }
  }
  return std::nullopt;
}

// The field may be given under any name that dim_var_field knows; the canonical name it returns is
// the key for both the override and the read-back.
std::optional<nlohmann::json> normalise_dim_value(std::string_view field, const nlohmann::json& value) {
  const auto canonical = doc::dim_var_field(field);
  if (!canonical) return std::nullopt;
  const std::string key(*canonical);
  // A fresh style for each call, so that no earlier value can influence how this one is accepted
  // or written.
  doc::DimStyle style = doc::DimStyle::standard();
  auto typed = doc::dim_override_from_json(value);
  if (!typed) return std::nullopt;
  doc::DimOverrides single;
  single.emplace(key, std::move(*typed));
  // A non-empty result is taken as a refusal. Without this exit the read-back below could return
  // the standard style's own value as if it were the override.
  if (!doc::apply_dim_overrides(style, single).empty()) return std::nullopt;
  nlohmann::json object = doc::DimStyle::to_json_value(style);
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  return std::move(*found);
}

doc::DimOverrides read_dstyle_overrides(Tags list, const DimHandleMaps& maps) {
  doc::DimOverrides out;
  // Counts tags, not pairs: a complete pair costs two and a stray tag one, so a list of nothing
  // but pairs yields at most 4096 of them.
  std::size_t budget = 8192;
  std::size_t i = 0;
  while (i < list.size() && budget > 0) {
    const dxf::DxfTag& tag = list[i];
    // A tag that cannot open a pair is stepped over alone, which lets the walk find the next 1070
    // after unexpected content.
    if (tag.code != 1070) {
      --budget;
      ++i;
      continue;
    }
    // A code without a value tag, or with budget left for only one tag, ends the walk. The second
    // test also keeps the unsigned budget from wrapping below zero in the subtraction that
    // follows.
    if (i + 1 >= list.size() || budget == 1) break;
    const dxf::DxfTag& value = list[i + 1];
    // Both tags are consumed before the code is checked. Integer values are often 1070 tags
    // themselves, so after an unknown code the value must not be read as the next code: in
    // 1070/173, 1070/1, 1070/271, 1070/2 the first pair is dropped and decimals becomes 2.
    budget -= 2;
    i += 2;
    const std::int64_t code = tag.as_int();
    if (code < std::numeric_limits<std::int32_t>::min() || code > std::numeric_limits<std::int32_t>::max()) continue;
    const auto row = dim_field_by_code(code);
    if (!row) continue;
    const auto converted = convert_dim_value(row->kind, value, maps);
    if (!converted) continue;
    auto normalised = normalise_dim_value(row->field, *converted);
    if (!normalised) continue;
    auto typed = doc::dim_override_from_json(*normalised);
    if (!typed) continue;
    out.insert_or_assign(std::string(row->field), std::move(*typed));
  }
  return out;
}

// Unlike the DSTYLE walk, this one takes the whole record and finds the list itself, in the
// program's own extended data.
doc::DimOverrides read_true_color_overrides(Tags record) {
  doc::DimOverrides out;
  const Tags list = xdata_braced_list(own_app_xdata(record), "TRUECOLORS");
  std::size_t i = 0;
  while (i < list.size()) {
    const dxf::DxfTag& tag = list[i];
    // A pair is a name (1000) directly followed by a colour (1071). Moving on by one tag otherwise
    // means that, of two names in a row, the second can still pair with the colour after it.
    if (tag.code != 1000 || i + 1 >= list.size() || list[i + 1].code != 1071) {
      ++i;
      continue;
    }
    const auto field = doc::dim_var_field(tag.stored_text());
    if (!field) {
      ++i;
      continue;
    }
    const std::int64_t v = list[i + 1].as_int();
    i += 2;
    // The pair has already been consumed, so a negative number or one beyond 32 bits loses only
    // its own entry.
    if (v < 0 || v > 0xFFFFFFFFLL) continue;
    // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7; bits 24 to 31 are ignored.
    // 0xFF8000 gives 255, 128, 0.
    const doc::Color color = doc::Color::true_color(static_cast<std::uint8_t>((v >> 16) & 0xFF),
                                                    static_cast<std::uint8_t>((v >> 8) & 0xFF),
                                                    static_cast<std::uint8_t>(v & 0xFF));
    out.insert_or_assign(std::string(*field), doc::DimOverrideValue(color));
  }
  return out;
}

}  // namespace vorn::io
