// Dimension styles: the field table, the JSON object form and the application
// of DIM-variable overrides through that form.
#include "vorn/doc/dim_style.h"

#include <cmath>
#include <type_traits>
#include <unordered_map>

#include "style_text_p.h"
#include "vorn/color/color.h"
#include "vorn/doc/color_json.h"
#include "vorn/doc/dim_style_json.h"
#include "vorn/doc/json_read.h"

namespace vorn::doc {

namespace st = style_text;

// Every field in declared order: member, value kind, DIM variable ("" for none).
#define VORN_DIM_STYLE_FIELDS(X)            \
  X(name, Text, "")                         \
  X(scale, Real, "DIMSCALE")                \
  X(arrowSize, Real, "DIMASZ")              \
  X(extOffset, Real, "DIMEXO")              \
  X(extExtend, Real, "DIMEXE")              \
  X(textHeight, Real, "DIMTXT")             \
  X(textGap, Real, "DIMGAP")                \
  X(decimals, U8, "DIMDEC")                 \
  X(angularDecimals, U8, "DIMADEC")         \
  X(linearFactor, Real, "DIMLFAC")          \
  X(textAbove, U8, "DIMTAD")                \
  X(textInsideHorizontal, Flag, "DIMTIH")   \
  X(textOutsideHorizontal, Flag, "DIMTOH")  \
  X(arrowBlock, Text, "DIMBLK")             \
  X(tickSize, Real, "DIMTSZ")               \
  X(dimLineColor, Colour, "DIMCLRD")        \
  X(extLineColor, Colour, "DIMCLRE")        \
  X(textColor, Colour, "DIMCLRT")           \
  X(textFill, U8, "DIMTFILL")               \
  X(textFillColor, Colour, "DIMTFILLCLR")   \
  X(textStyle, Text, "DIMTXSTY")            \
  X(post, Text, "DIMPOST")                  \
  X(centerMark, Real, "DIMCEN")             \
  X(zeroSuppression, U8, "DIMZIN")          \
  X(linearUnit, U8, "DIMLUNIT")             \
  X(tolerance, Flag, "DIMTOL")              \
  X(tolPlus, Real, "DIMTP")                 \
  X(tolMinus, Real, "DIMTM")                \
  X(baselineSpacing, Real, "DIMDLI")        \
  X(annotative, Flag, "")                   \
  X(arrowBlock1, Text, "DIMBLK1")           \
  X(arrowBlock2, Text, "DIMBLK2")           \
  X(dimLineExtend, Real, "DIMDLE")          \
  X(textJust, U8, "DIMJUST")                \
  X(round, Real, "DIMRND")                  \
  X(decimalSeparator, Text, "DIMDSEP")      \
  X(fractionFormat, U8, "DIMFRAC")          \
  X(limits, Flag, "DIMLIM")                 \
  X(tolDecimals, U8, "DIMTDEC")             \
  X(tolScale, Real, "DIMTFAC")              \
  X(tolZeroSuppression, U8, "DIMTZIN")      \
  X(alt, Flag, "DIMALT")                    \
  X(altFactor, Real, "DIMALTF")             \
  X(altDecimals, U8, "DIMALTD")             \
  X(altPost, Text, "DIMAPOST")              \
  X(altRound, Real, "DIMALTRND")            \
  X(altUnit, U8, "DIMALTU")                 \
  X(altZeroSuppression, U8, "DIMALTZ")      \
  X(altTolDecimals, U8, "DIMALTTD")         \
  X(altTolZeroSuppression, U8, "DIMALTTZ")  \
  X(angularUnit, U8, "DIMAUNIT")            \
  X(suppressExt1, Flag, "DIMSE1")           \
  X(suppressExt2, Flag, "DIMSE2")           \
  X(suppressDim1, Flag, "DIMSD1")           \
  X(suppressDim2, Flag, "DIMSD2")           \
  X(fit, U8, "DIMATFIT")                    \
  X(textInside, Flag, "DIMTIX")             \
  X(suppressOutsideArrows, Flag, "DIMSOXD") \
  X(forceLineInside, Flag, "DIMTOFL")       \
  X(textMove, U8, "DIMTMOVE")               \
  X(textVerticalPos, Real, "DIMTVP")        \
  X(tolJust, U8, "DIMTOLJ")                 \
  X(angularZeroSuppression, U8, "DIMAZIN")  \
  X(arcSymbol, U8, "DIMARCSYM")             \
  X(leaderArrowBlock, Text, "DIMLDRBLK")    \
  X(dimLinetype, Text, "DIMLTYPE")          \
  X(extLinetype1, Text, "DIMLTEX1")         \
  X(extLinetype2, Text, "DIMLTEX2")         \
  X(dimLineweight, I16, "DIMLWD")           \
  X(extLineweight, I16, "DIMLWE")           \
  X(fixedExt, Flag, "DIMFXLON")             \
  X(fixedExtLength, Real, "DIMFXL")         \
  X(jogAngle, Real, "DIMJOGANG")            \
  X(jogHeight, Real, "DIMJAG")              \
  X(breakSize, Real, "DIMBREAKSIZE")        \
  X(userPositionedText, Flag, "DIMUPT")     \
  X(textDirection, U8, "DIMTXTDIRECTION")

namespace {

// An empty variable marks a field that has no DIM variable; dim_var_field depends on this.
struct FieldRow {
  std::string_view field;
  std::string_view variable;
};

// The names come from the member names themselves, so renaming a member of DimStyle also renames
// its JSON key and the field name accepted for overrides.
constexpr FieldRow kFields[] = {
#define VORN_ROW(member, kind, variable) {#member, variable},
    VORN_DIM_STYLE_FIELDS(VORN_ROW)
#undef VORN_ROW
};
// Adding or removing a row must go together with a change of kDimStyleFieldCount, which is also
// the longest array that dim_style_from_json accepts. The order of the rows is not checked here.
static_assert(std::size(kFields) == kDimStyleFieldCount);

// Writers of the JSON form, one per value kind.
Json write_Real(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }
// The suffix is pasted from the kind column of the table, so a new kind needs both a writer and a
// reader with that suffix. Unlike a real, the kinds below have no value that is written as null.
Json write_U8(std::uint8_t value) { return Json(value); }
Json write_I16(std::int16_t value) { return Json(value); }
Json write_Flag(bool value) { return Json(value); }
Json write_Text(const std::string& value) { return Json(value); }
Json write_Colour(Color value) { return color_to_json(value); }

// Readers of the JSON form, one per value kind.
Result<double> read_Real(const Json& value) { return json_read_f64(value); }
Result<std::uint8_t> read_U8(const Json& value) { return json_read_u8(value); }
Result<std::int16_t> read_I16(const Json& value) { return json_read_i16(value); }
Result<bool> read_Flag(const Json& value) { return json_read_bool(value); }
Result<std::string> read_Text(const Json& value) { return json_read_string(value); }
Result<Color> read_Colour(const Json& value) { return color_from_json(value); }

// These two fields accept negative codes, so apply_dim_overrides keeps them out of the 0 to 255
// rounding used for the other integer fields.
bool is_lineweight_field(std::string_view field) {
  return field == "dimLineweight" || field == "extLineweight";
}

}  // namespace

// The standard style is simply the set of default member values; changing a default in DimStyle
// also changes what dim_style_from_json fills in for absent fields.
DimStyle DimStyle::standard() { return DimStyle{}; }

// Only the listed fields are set; all others keep the defaults of DimStyle and follow any change
// made there.
DimStyle DimStyle::iso25() {
  DimStyle style;
  style.name = "ISO-25";
  style.arrowSize = 2.5;
  style.extOffset = 0.625;
  style.extExtend = 1.25;
  style.textHeight = 2.5;
  style.textGap = 0.625;
  style.decimals = 2;
  style.textAbove = 1;
  style.textInsideHorizontal = false;
  style.textOutsideHorizontal = false;
  style.centerMark = 2.5;
  style.zeroSuppression = 8;
  style.baselineSpacing = 3.75;
  style.forceLineInside = true;
  style.tolJust = 0;
  return style;
}

const std::vector<std::string_view>& dim_style_field_names() {
  // Built once, on the first call, and then shared. The views refer to string literals of the
  // table, so they stay valid for the whole program.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    out.reserve(std::size(kFields));
    for (const FieldRow& row : kFields) out.push_back(row.field);
    return out;
  }();
  return names;
}

// Walks the rows in field order: no variable or field name occurs twice, so
// the order of the DIM-variable table gives the same answers.
std::optional<std::string_view> dim_var_field(std::string_view key) {
  // A key may be the DIM variable or the field name, in any ASCII case: "dimscale" and "SCALE"
  // both give "scale". The returned view points into the table and not into key, so it may outlive
  // the key.
  for (const FieldRow& row : kFields) {
    // Without this skip an empty key would equal the empty variable of such a row. The two fields
    // concerned are matched by name after the loop.
    if (row.variable.empty()) continue;
    if (equals_ignoring_ascii_case(key, row.variable) || equals_ignoring_ascii_case(key, row.field))
      return row.field;
  }
  if (equals_ignoring_ascii_case(key, "name")) return std::string_view("name");
  if (equals_ignoring_ascii_case(key, "annotative")) return std::string_view("annotative");
  return std::nullopt;
}

// Finds, for each field, which key decides when several name it. The last one in iteration order
// wins: with "DIMSCALE" followed by "scale", the entry for scale holds "scale". The stored keys
// are views into overrides, which must outlive the result.
std::unordered_map<std::string_view, std::string_view> collect_dim_overrides(const DimOverrides& overrides) {
  std::unordered_map<std::string_view, std::string_view> winners;
  for (const auto& [key, value] : overrides) {
    std::optional<std::string_view> field = dim_var_field(key);
    if (!field || *field == "name") continue;
    winners[*field] = key;
  }
  return winners;
}

Json DimStyle::to_json_value(const DimStyle& style) {
  Json object = Json::object();
// Each row expands to one assignment, for instance object["scale"] = write_Real(style.scale). A
// non-finite real is written as null, which is why apply_dim_overrides counts such fields.
#define VORN_WRITE(member, kind, variable) object[#member] = write_##kind(style.member);
  VORN_DIM_STYLE_FIELDS(VORN_WRITE)
#undef VORN_WRITE
  return object;
}

// Accepts an object keyed by field name or an array in field order. Reading begins from the
// standard style, so absent fields keep its values and unknown keys of an object are ignored. The
// first value that cannot be read ends the call with its error.
Result<DimStyle> dim_style_from_json(const Json& value) {
  DimStyle style = DimStyle::standard();
  if (value.is_object()) {
#define VORN_READ(member, kind, variable)                 \
  if (auto it = value.find(#member); it != value.end()) { \
    auto read = read_##kind(*it);                         \
    if (!read) return std::move(read).error();            \
    style.member = std::move(read).value();               \
  }
    VORN_DIM_STYLE_FIELDS(VORN_READ)
#undef VORN_READ
    return style;
  }
  if (value.is_array()) {
    // Only a longer array is refused. A shorter one is valid and leaves the remaining fields at
    // their standard values: ["A", 2.0] sets name and scale.
    if (value.size() > kDimStyleFieldCount)
      return json_invalid_length(value.size(), "fewer elements in array");
    // The index advances once per row, whether or not an element was there, so position n always
    // means row n of the table. Inserting a row anywhere but at the end would change the meaning
    // of stored arrays.
    std::size_t index = 0;
#define VORN_READ(member, kind, variable)      \
  if (index < value.size()) {                  \
    auto read = read_##kind(value[index]);     \
    if (!read) return std::move(read).error(); \
    style.member = std::move(read).value();    \
  }                                            \
  ++index;
    VORN_DIM_STYLE_FIELDS(VORN_READ)
#undef VORN_READ
    return style;
  }
  return json_invalid_type(value, "struct DimStyle");
}

namespace {

bool is_color_json(const Json& value) { return value.is_object() || value.is_array(); }

// Converts an override value by the kind of the field's current JSON value.
Json convert_override(const Json& current, const Json& value, std::string_view field) {
  // A flag takes any nonzero number as true. Of the texts, only the four listed words give true in
  // any case; every other text, "off" as well as a misspelling, becomes false and is not reported.
  if (current.is_boolean()) {
    if (value.is_number()) return Json(value.get<double>() != 0.0);
    if (value.is_string()) {
      std::string lower = ascii_lowercase(value.get_ref<const std::string&>());
      return Json(lower == "1" || lower == "on" || lower == "yes" || lower == "true");
    }
    return value;
  }
  if (current.is_number()) {
    // A flag given for a numeric field counts as 1 or 0.
    if (value.is_boolean()) return Json(value.get<bool>() ? 1 : 0);
    if (value.is_string()) {
      std::string_view trimmed = trim_unicode_space(value.get_ref<const std::string&>());
      // Text is parsed without its surrounding space, so " 2.5 " gives 2.5. A parse that ends in a
      // non-finite number becomes null, because JSON has no form for it.
      if (std::optional<double> parsed = parse_real(trimmed, st::kRealWithWords)) {
        if (std::isfinite(*parsed)) return Json(*parsed);
        return Json(nullptr);
      }
      // The words are tried only after the text has failed to parse as a number. Other words stay
      // text and are left for the field's reader to judge.
      if (is_lineweight_field(field)) {
        std::string lower = ascii_lowercase(trimmed);
        if (lower == "bylayer") return Json(-1);
        if (lower == "byblock") return Json(-2);
        if (lower == "default") return Json(-3);
      }
      return value;
    }
    return value;
  }
  if (current.is_string()) {
    // A text field keeps the digits of a number: the integer 12 becomes "12".
    if (value.is_number_integer()) return Json(value.dump());
    if (value.is_number_float()) return Json(st::json_real_text(value.get<double>()));
    return value;
  }
  if (is_color_json(current)) {
    if (value.is_number_integer()) {
      // The unsigned case is compared on its own, because a value above the signed 64-bit range
      // would turn negative when read as signed and could pass the lower limit.
      bool fits = value.is_number_unsigned()
                      ? value.get<std::uint64_t>() <= 32767u
                      : (value.get<std::int64_t>() >= -32768 && value.get<std::int64_t>() <= 32767);
      // A number outside the 16-bit range stays a number. color_from_json accepts only objects and
      // arrays, so the override ends up among those not applied.
      if (!fits) return value;
      std::int64_t n = value.is_number_unsigned() ? static_cast<std::int64_t>(value.get<std::uint64_t>())
                                                  : value.get<std::int64_t>();
      // Zero is by block and 1 to 255 are index colors. Everything else in range, such as 256 or
      // -5, becomes by layer.
      if (n == 0) return color_to_json(Color::by_block());
      if (n >= 1 && n <= 255) return color_to_json(Color::index(static_cast<std::uint8_t>(n)));
      return color_to_json(Color::by_layer());
    }
    if (value.is_string()) {
      if (std::optional<Color> parsed = color::parse_color_text(value.get_ref<const std::string&>())) {
        return color_to_json(*parsed);
      }
      // Text that names no color stays a string, which color_from_json refuses.
      return value;
    }
    return value;
  }
  // Reached when the current value is null, that is, a non-finite real. No conversion takes place
  // then, so a text such as "2.5" is not parsed and goes to the reader as text.
  return value;
}

double number_of(const Json& value) {
  // The unsigned test must come first, since is_number_integer is also true for unsigned values.
  if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
  return value.get<double>();
}

bool is_non_negative_integer(const Json& value) {
  // Both tests are needed: a number built from a signed int, such as the 1 made from a flag, is
  // stored as signed even when it is not negative.
  return value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

// The range test of the fields that have one; true when the value may be applied.
bool in_range(std::string_view field, double v) {
  // The limits themselves are accepted throughout. These sizes may be 0, while textHeight and
  // tolScale below must be greater than 0.
  if (field == "scale" || field == "arrowSize" || field == "tickSize" || field == "breakSize" ||
      field == "fixedExtLength") {
    return !(v < 0);
  }
  if (field == "textHeight" || field == "tolScale") return !(v <= 0);
  if (field == "decimals" || field == "tolDecimals" || field == "altDecimals" || field == "altTolDecimals") {
    return !(v < 0 || v > 8);
  }
  if (field == "textDirection") return !(v < 0 || v > 1);
  // Only the upper limit is tested. For these integer fields apply_dim_overrides has already
  // refused negative values before it asks for the range.
  if (field == "textFill" || field == "textMove" || field == "tolJust" || field == "arcSymbol")
    return !(v > 2);
  if (field == "fit" || field == "angularZeroSuppression") return !(v > 3);
  if (field == "jogAngle") return !(v < 5 || v > 90);
  if (field == "jogHeight") return !(v < 0.1 || v > 10);
  // The lower limit of -3 lets through the codes that convert_override makes from the words
  // bylayer, byblock and default.
  if (is_lineweight_field(field)) return !(v < -3 || v > 211);
  // Any other field is limited only by what its reader accepts.
  return true;
}

}  // namespace

namespace {

// The per-field operations of the JSON form, in declared order.
struct FieldOps {
  // Plain function pointers let one field be written, read and tested by name without building the
  // JSON form of the whole style.
  std::string_view name;
  Json (*write)(const DimStyle&);
  bool (*read)(DimStyle&, const Json&);  // assigns only when the value is accepted
  bool (*is_null)(const DimStyle&);      // written as null (a non-finite real)
};

template <typename T>
bool non_finite(const T& value) {
  // The branch is chosen at compile time, because std::isfinite has no overload for the text and
  // color members. Anything but a double is never null.
  if constexpr (std::is_same_v<T, double>) {
    return !std::isfinite(value);
  } else {
    return false;
  }
}

// The lambdas capture nothing and so convert to the function pointers of FieldOps. The read
// operation assigns only after a successful read, so a refused value leaves the style as it was.
constexpr FieldOps kFieldOps[] = {
#define VORN_OPS(member, kind, variable)                                      \
  FieldOps{#member, [](const DimStyle& s) { return write_##kind(s.member); }, \
           [](DimStyle& s, const Json& v) {                                   \
             auto read = read_##kind(v);                                      \
             if (!read) return false;                                         \
             s.member = std::move(read).value();                              \
             return true;                                                     \
           },                                                                 \
           [](const DimStyle& s) { return non_finite(s.member); }},
    VORN_DIM_STYLE_FIELDS(VORN_OPS)
#undef VORN_OPS
};

const FieldOps& field_ops(std::string_view name) {
  for (const FieldOps& ops : kFieldOps) {
    if (ops.name == name) return ops;
  }
  VORN_VERIFY(false);  // dim_var_field gives only names of the table
  return kFieldOps[0];
}

}  // namespace

// The overrides are judged one field at a time: the JSON form of the whole
// style reads back exactly when the changed field's value is accepted and no
// other field is written as null, so only that field is converted and read.
std::vector<std::string> apply_dim_overrides(DimStyle& style, const DimOverrides& overrides) {
  std::vector<std::string> not_applied;
  if (overrides.empty()) return not_applied;
  std::size_t null_fields = 0;
  // The count covers the whole style once and is then kept up to date after each applied override,
  // so the table need not be scanned again for every key.
  for (const FieldOps& ops : kFieldOps) null_fields += ops.is_null(style) ? 1 : 0;
  // Collected before the loop, because whether a key decides its field depends on the entries that
  // follow it.
  const auto winners = collect_dim_overrides(overrides);
  for (const auto& [key, typed] : overrides) {
    std::optional<std::string_view> field = dim_var_field(key);
    // Unknown keys and the name of the style are reported as not applied; the name cannot be
    // changed by an override.
    if (!field || *field == "name") {
      not_applied.push_back(key);
      continue;
    }
    auto winner = winners.find(*field);
    // A key that loses to another for the same field is skipped silently: it is neither applied
    // nor listed in the result.
    if (winner == winners.end() || winner->second != key) continue;
    const FieldOps& ops = field_ops(*field);
    // The current value selects the conversion through its JSON type, and it already includes the
    // overrides applied earlier in this loop.
    const Json previous = ops.write(style);
    const Json value = dim_override_to_json(typed);
    Json converted = convert_override(previous, value, *field);
    if (previous.is_number() && converted.is_number()) {
      if (is_lineweight_field(*field)) {
        // A fractional lineweight is rounded, 25.4 to 25, and 0 stands in when rounding gives no
        // result. Integers go straight to the range test, including the negative codes.
        if (converted.is_number_float()) {
          double real = converted.get<double>();
          converted = Json(st::round_saturating(real).value_or(0));
        }
      } else if (is_non_negative_integer(previous)) {
        // Only fractional or negative values need work here. A non-negative integer is passed on
        // as it is, to be judged by in_range and the reader.
        if (converted.is_number_float() || !is_non_negative_integer(converted)) {
          double real = number_of(converted);
          // For angularDecimals a value down to -1 is let through and the max below stores it as
          // 0. Every other field refuses anything under 0, even -0.4, before rounding.
          double floor_value = *field == "angularDecimals" ? -1.0 : 0.0;
          std::optional<std::int64_t> rounded =
              std::isfinite(real) && real >= floor_value ? st::round_saturating(real) : std::nullopt;
          if (!rounded || *rounded > 255) {
            not_applied.push_back(key);
            continue;
          }
          converted = Json(static_cast<std::uint64_t>(std::max<std::int64_t>(*rounded, 0)));
        }
      }
    }
    // The range is tested after rounding, so 8.4 for decimals becomes 8 and is accepted. A value
    // that is not a number skips the test and is judged by the reader alone.
    if (converted.is_number() && !in_range(*field, number_of(converted))) {
      not_applied.push_back(key);
      continue;
    }
    const bool was_null = ops.is_null(style);
    // A null in any other field blocks the override, while a null in this field may be replaced.
    // With scale NaN, "DIMTXT" is refused until "DIMSCALE" has been given a finite value; keys
    // handled after that can be applied, so the order of the entries matters.
    const std::size_t other_nulls = null_fields - (was_null ? 1 : 0);
    if (other_nulls > 0 || !ops.read(style, converted)) {
      not_applied.push_back(key);
      continue;
    }
    // Counts this field again from its new value, to keep the total right for the keys that
    // follow.
    null_fields = other_nulls + (ops.is_null(style) ? 1 : 0);
  }
  return not_applied;
}

// One overload per alternative keeps signed and unsigned integers apart, so a large unsigned value
// is not forced through a signed type. A new alternative without an overload fails to compile
// unless it converts to an existing one.
Json dim_override_to_json(const DimOverrideValue& value) {
  struct ToJson {
    Json operator()(std::monostate) const { return Json(nullptr); }
    Json operator()(bool flag) const { return Json(flag); }
    Json operator()(std::int64_t number) const { return Json(number); }
    Json operator()(std::uint64_t number) const { return Json(number); }
    // JSON numbers are finite: a non-finite real becomes null and is never applied.
    Json operator()(double number) const { return std::isfinite(number) ? Json(number) : Json(nullptr); }
    Json operator()(const std::string& text) const { return Json(text); }
    Json operator()(Color color) const { return color_to_json(color); }
  };
  return std::visit(ToJson{}, value.value);
}

std::optional<DimOverrideValue> dim_override_from_json(const Json& value) {
  if (value.is_null()) return DimOverrideValue{};
  if (value.is_boolean()) return DimOverrideValue(value.get<bool>());
  // Unsigned comes before the general integer test, which is true for both; in the other order,
  // values above the signed 64-bit range would be misread.
  if (value.is_number_unsigned()) return DimOverrideValue(value.get<std::uint64_t>());
  if (value.is_number_integer()) return DimOverrideValue(value.get<std::int64_t>());
  if (value.is_number_float()) return DimOverrideValue(value.get<double>());
  if (value.is_string()) return DimOverrideValue(value.get<std::string>());
  // What remains is an object or an array, and only a valid color is accepted in those forms. A
  // null, by contrast, is a valid but empty override, not a failure.
  if (auto color = color_from_json(value); color.ok()) return DimOverrideValue(color.value());
  return std::nullopt;
}

// The given style is left untouched. Keys that could not be applied are dropped here; a caller
// that has to report them should use apply_dim_overrides directly.
DimStyle DimStyle::with_overrides(const DimStyle& style, const DimOverrides& overrides) {
  DimStyle copy = style;
  if (!overrides.empty()) (void)apply_dim_overrides(copy, overrides);
  return copy;
}

}  // namespace vorn::doc
