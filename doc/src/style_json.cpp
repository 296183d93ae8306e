// JSON forms of plot-style tables, plot styles, cell styles and array
// parameters.
#include "vorn/doc/style_json.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "vorn/base/text.h"
#include "vorn/doc/color_json.h"
#include "vorn/doc/model_json.h"

namespace vorn::doc {

namespace {

// A field's position in its table is its only identity: the `read` callbacks switch on it, and the
// array form is read in that order. Inserting or reordering entries therefore changes both the
// case numbers and the accepted array layout.
struct Field {
  std::string_view name;
  // An optional field that is absent never reaches `read`, so it keeps whatever value the target
  // had before reading began.
  bool required = false;
};

// Reads a record from an object (members by name through `field_of`, which
// gives none for a member to skip) or from an array of its member values in
// field order, starting at element `first`. `read(index, value)` reads one
// field. A required field that is absent fails.
template <typename FieldOf, typename Read>
Result<void> read_record_with(const Json& value, std::string_view type, std::span<const Field> fields,
                              FieldOf&& field_of, Read&& read, std::size_t first = 0) {
  // Object form: members may come in whatever order, and each one that is found goes straight to
  // `read`, even when its value is null. Whether null is acceptable is up to that field's reader.
  if (value.is_object()) {
    // One bit per field position, so a table can hold at most 64 fields; shifting by more would be
    // undefined. The longest table here has 12.
    std::uint64_t seen = 0;
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::optional<std::size_t> f = field_of(std::string_view(it.key()));
      // Unknown members are skipped rather than refused, which is also how the "type" tag of an
      // array layout gets past the layout's own reader. The range test covers a `field_of` that
      // numbers names beyond this table.
      if (!f || *f >= fields.size()) continue;
      VORN_TRY(read(*f, it.value()));
      seen |= std::uint64_t{1} << *f;
    }
    // Runs only after every member has been read, so a bad value is reported ahead of a missing
    // one. For kVec2Fields, {"x": 1} leaves seen = 1; bit 1 is clear, and the error names "y".
    for (std::size_t f = 0; f < fields.size(); ++f)
      if (fields[f].required && (seen & (std::uint64_t{1} << f)) == 0) return json_missing_field(fields[f].name);
    return {};
  }
  if (value.is_array()) {
    // Unsigned subtraction: `first` must not exceed the array's size or the count wraps. With
    // ["RectArray", 3, 2, 10, 5] and first = 1, count is 4, so cols = 3, rows = 2, colSpacing = 10
    // and rowSpacing = 5, while the two optional fields after them are left alone.
    const std::size_t count = value.size() - first;
    // Extra elements are an error here, unlike extra members of an object, because an element has
    // no name by which it could be skipped.
    if (count > fields.size()) return json_invalid_length(value.size(), "fewer elements in array");
    for (std::size_t f = 0; f < count; ++f) VORN_TRY(read(f, value[first + f]));
    // Only trailing fields can be left out of an array. An optional field that stands before a
    // required one must therefore be given in this form. The expected length in the message counts
    // the leading tag too, e.g. 6 + 1 = 7 for RectArray.
    for (std::size_t f = count; f < fields.size(); ++f)
      if (fields[f].required)
        return json_invalid_length(value.size(), fmt::format("struct {} with {} elements", type, fields.size() + first));
    return {};
  }
  return json_invalid_type(value, fmt::format("struct {}", type));
}

// The position of a member name in a field table; none when it is not there.
std::optional<std::size_t> field_position(std::span<const Field> fields, std::string_view name) {
  // The match is exact, including case. A linear scan is enough for tables this short.
  for (std::size_t f = 0; f < fields.size(); ++f)
    if (name == fields[f].name) return f;
  return std::nullopt;
}

// read_record_with, members looked up in the field table itself.
template <typename Read>
Result<void> read_record(const Json& value, std::string_view type, std::span<const Field> fields, Read&& read,
                         std::size_t first = 0) {
  const auto field_of = [&](std::string_view name) { return field_position(fields, name); };
  // `first` matters only for the array form; the object branch ignores it.
  return read_record_with(value, type, fields, field_of, read, first);
}

// Builds the tail of an "unknown variant" message: two names give "`RectArray` or `PolarArray`",
// three or more give "one of `general`, `decimal`, ...".
std::string one_of(std::span<const std::string_view> names) {
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) out += ", ";
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}

// The value of an enumeration name: its position in `names`.
template <typename E>
Result<E> enum_by_name(const std::string& name, std::span<const std::string_view> names) {
  // The position is cast directly to E, so the enumerators must be numbered from 0 in the same
  // order as the name table. "bevel" in kLineJoinNames, for instance, becomes the LineJoin with
  // value 2.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (name == names[i]) return static_cast<E>(i);
  return make_error(fmt::format("unknown variant `{}`, expected {}", name, one_of(names)));
}

// An enumeration given as its name, a JSON string.
template <typename E>
Result<E> enum_name_from_json(const Json& value, std::span<const std::string_view> names) {
  // The caller must have checked that the value is a string, since get_ref does not convert other
  // kinds.
  return enum_by_name<E>(value.get_ref<const std::string&>(), names);
}

// An enumeration given as the one member of an object, {"name": null}.
template <typename E>
Result<E> enum_key_from_json(const Json& value, std::span<const std::string_view> names) {
  // Both {} and an object with two or more members fail here, which also guarantees that begin()
  // below refers to a real member.
  if (value.size() != 1) return json_invalid_value(value, "map with a single key");
  const auto only = value.begin();
  // The payload is checked before the name, so {"bogus": 1} is reported as a wrong payload type
  // and not as an unknown variant.
  if (!only.value().is_null()) return json_invalid_type(only.value(), "unit variant");
  return enum_by_name<E>(only.key(), names);
}

// Reads an enumeration given by its JSON name, or as {"name": null}; the
// value is the name's position in `names`.
template <typename E>
Result<E> read_enum(const Json& value, std::span<const std::string_view> names, std::string_view type) {
  if (value.is_string()) return enum_name_from_json<E>(value, names);
  if (value.is_object()) return enum_key_from_json<E>(value, names);
  return json_invalid_type(value, fmt::format("enum {}", type));
}

// The inverse of enum_by_name. A value outside the table is written as the first name, so the
// output is always a name the reader accepts; a LineEnd of 7 would come out as "object". The table
// must not be empty.
template <typename E>
Json enum_name(E value, std::span<const std::string_view> names) {
  const auto index = static_cast<std::size_t>(value);
  return index < names.size() ? Json(names[index]) : Json(names[0]);
}

// A real as a JSON number; a non-finite one has no JSON number and is null.
Json write_real(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// In this and the following name tables the index is the enumerator's numeric value, for reading
// and writing alike. A new name has to be placed at the position of its enumerator, and the first
// entry doubles as the fallback in enum_name.
constexpr std::array<std::string_view, 2> kTableKindNames = {"colorDependent", "named"};
constexpr std::array<std::string_view, 5> kLineEndNames = {"object", "butt", "square", "round", "diamond"};
constexpr std::array<std::string_view, 5> kLineJoinNames = {"object", "miter", "bevel", "round", "diamond"};
constexpr std::array<std::string_view, 10> kFillNames = {"object",         "solid",     "checkerboard", "crosshatch",
                                                         "diamonds",       "horizontalBars", "slantLeft", "slantRight",
                                                         "squareDots",     "verticalBars"};
constexpr std::array<std::string_view, 4> kCellFormatNames = {"general", "decimal", "percent", "text"};

// A CellFormat as its name ("general" 0, "decimal" 1, "percent" 2, "text" 3).
Result<CellFormat> cell_format_name_from_json(const Json& value) {
  return enum_name_from_json<CellFormat>(value, kCellFormatNames);
}

// A CellFormat as the one member of an object, {"percent": null}.
Result<CellFormat> cell_format_key_from_json(const Json& value) {
  return enum_key_from_json<CellFormat>(value, kCellFormatNames);
}

// Accepts the same two forms as read_enum, "percent" or {"percent": null}, both giving the value
// 2.
Result<CellFormat> cell_format_from_json(const Json& value) {
  if (value.is_string()) return cell_format_name_from_json(value);
  if (value.is_object()) return cell_format_key_from_json(value);
  return json_invalid_type(value, "enum CellFormat");
}

// ---- Plot styles ----

constexpr Field kPlotStyleFields[] = {{"name"},       {"description"}, {"color"}, {"grayscale"}, {"screening"},
                                      {"linetype"},   {"lineweight"},  {"end"},   {"join"},      {"fill"}};
// None of these fields is required, so an empty object or an empty array reads as a default table.
constexpr Field kPlotStyleTableFields[] = {{"name"}, {"description"}, {"kind"}, {"styles"}};

// ---- Cell styles ----

constexpr Field kCellStyleFields[] = {{"name"},    {"textStyle"}, {"textHeight"}, {"textColor"},
                                      {"fill"},    {"align"},     {"marginH"},    {"marginV"},
                                      {"borders"}, {"format"},    {"precision"},  {"merge"}};
// This order must agree with the pointer list in border_at, because an index found here selects
// the border there, both when reading and when writing.
constexpr Field kCellBordersFields[] = {{"top"}, {"insideH"}, {"bottom"}, {"left"}, {"insideV"}, {"right"}};
constexpr Field kCellBorderFields[] = {{"visible"}, {"color"}, {"lineweight"}};

// Colour and lineweight are written by shared helpers whose reading counterparts
// cell_border_from_json calls, so the two functions have to change together.
Json cell_border_to_json(const CellBorder& border) {
  Json out = Json::object();
  out["visible"] = border.visible;
  out["color"] = color_to_json(border.color);
  out["lineweight"] = lineweight_to_json(border.lineweight);
  return out;
}

// A border given in part, such as {"visible": false}, keeps CellBorder's initial colour and
// lineweight.
Result<CellBorder> cell_border_from_json(const Json& value) {
  CellBorder border;
  VORN_TRY(read_record(value, "CellBorder", kCellBorderFields, [&](std::size_t f, const Json& v) -> Result<void> {
    switch (f) {
      case 0: border.visible = VORN_TRY(json_read_bool(v)); break;
      case 1: border.color = VORN_TRY(color_from_json(v)); break;
      // read_record passes only positions inside the table, so `default` stands for the last
      // field, here position 2. A field added to the table without its own case would end up in
      // this branch; the other switches in these readers work the same way.
      default: border.lineweight = VORN_TRY(lineweight_from_json(v)); break;
    }
    return {};
  }));
  return border;
}

// Maps a position in kCellBordersFields to the matching border. Being a template, it yields
// pointers to const for the writer's const borders and mutable ones for the reader. The result
// points into `borders`, not into the local array, so it stays valid after the return. `f` is not
// checked and must be below 6.
template <typename Borders>
auto* border_at(Borders& borders, std::size_t f) {
  decltype(&borders.top) const all[] = {&borders.top,  &borders.insideH, &borders.bottom,
                                        &borders.left, &borders.insideV, &borders.right};
  return all[f];
}

// Each side that is present is replaced as a whole by a freshly read border; sides that are absent
// keep the initial values of CellBorders.
Result<CellBorders> cell_borders_from_json(const Json& value) {
  CellBorders borders;
  VORN_TRY(read_record(value, "CellBorders", kCellBordersFields, [&](std::size_t f, const Json& v) -> Result<void> {
    *border_at(borders, f) = VORN_TRY(cell_border_from_json(v));
    return {};
  }));
  return borders;
}

// ---- Array parameters ----

constexpr Field kArrayParamsFields[] = {
    {"source", true}, {"kind", true}, {"levels"}, {"levelSpacing"}, {"replaced"}};
// The first four fields are required and the optional ones come last, so the array form can stop
// after rowSpacing.
constexpr Field kRectFields[] = {{"cols", true},       {"rows", true}, {"colSpacing", true},
                                 {"rowSpacing", true}, {"axisAngle"},  {"rowElevation"}};
constexpr Field kPolarFields[] = {{"center", true}, {"items", true}, {"fill", true}, {"rotate", true},
                                  {"rows"},         {"rowSpacing"},  {"rowElevation"}};
// "level" is optional but stands before the required "block". An object may omit it, while the
// array form needs all four elements: [0, 1, 0, "name"].
constexpr Field kReplacedFields[] = {{"i", true}, {"j", true}, {"level"}, {"block", true}};
constexpr Field kVec2Fields[] = {{"x", true}, {"y", true}};
// The names are the tags written to and matched against "type". Position 0 is tied to RectArray
// and position 1 to PolarArray in the code that reads and writes the layout.
constexpr std::array<std::string_view, 2> kArrayKindNames = {"RectArray", "PolarArray"};

// Both coordinates are required, and either {"x": 1, "y": 2} or [1, 2] is accepted.
Result<geom::Vec2> vec2_from_json(const Json& value) {
  geom::Vec2 p;
  VORN_TRY(read_record(value, "Vec2", kVec2Fields, [&](std::size_t f, const Json& v) -> Result<void> {
    (f == 0 ? p.x : p.y) = VORN_TRY(json_read_f64(v));
    return {};
  }));
  return p;
}

// `first` is 1 when element 0 of an array was the tag, and 0 for an object, where the "type"
// member is skipped as an unknown name.
Result<RectArray> rect_array_from_json(const Json& value, std::size_t first) {
  RectArray rect;
  auto read = [&](std::size_t f, const Json& v) -> Result<void> {
    switch (f) {
      case 0: rect.cols = VORN_TRY(json_read_u32(v)); break;
      case 1: rect.rows = VORN_TRY(json_read_u32(v)); break;
      case 2: rect.colSpacing = VORN_TRY(json_read_f64(v)); break;
      case 3: rect.rowSpacing = VORN_TRY(json_read_f64(v)); break;
      case 4: rect.axisAngle = VORN_TRY(json_read_f64(v)); break;
      default: rect.rowElevation = VORN_TRY(json_read_f64(v)); break;
    }
    return {};
  };
  VORN_TRY(read_record(value, "RectArray", kRectFields, read, first));
  return rect;
}

// Takes `first` as rect_array_from_json does. The center is a record of its own and may use either
// form, so ["PolarArray", [0, 0], 6, 1.5, true] gives items = 6, fill = 1.5 and rotate = true, and
// the three row fields keep their initial values.
Result<PolarArray> polar_array_from_json(const Json& value, std::size_t first) {
  PolarArray polar;
  auto read = [&](std::size_t f, const Json& v) -> Result<void> {
    switch (f) {
      case 0: polar.center = VORN_TRY(vec2_from_json(v)); break;
      case 1: polar.items = VORN_TRY(json_read_u32(v)); break;
      case 2: polar.fill = VORN_TRY(json_read_f64(v)); break;
      case 3: polar.rotate = VORN_TRY(json_read_bool(v)); break;
      case 4: polar.rows = VORN_TRY(json_read_u32(v)); break;
      case 5: polar.rowSpacing = VORN_TRY(json_read_f64(v)); break;
      default: polar.rowElevation = VORN_TRY(json_read_f64(v)); break;
    }
    return {};
  };
  VORN_TRY(read_record(value, "PolarArray", kPolarFields, read, first));
  return polar;
}

// The layout tagged by "type" (object form, the key may stand anywhere) or by
// the first element (array form).
Result<ArrayKind> array_kind_from_json(const Json& value) {
  // Points into `value`, which outlives this call, so the tag is not copied.
  const Json* tag = nullptr;
  std::size_t first = 0;
  if (value.is_object()) {
    const auto it = value.find("type");
    if (it == value.end()) return json_missing_field("type");
    tag = &*it;
  } else if (value.is_array()) {
    // Besides reporting the missing tag, this check keeps `size - first` in read_record_with from
    // wrapping below zero once `first` is 1.
    if (value.empty()) return json_invalid_length(0, "internally tagged enum ArrayKind");
    tag = &value[0];
    first = 1;
  } else {
    return json_invalid_type(value, "internally tagged enum ArrayKind");
  }
  // Needed before get_ref, which requires a string. The tag is checked before the other fields are
  // read, so an unknown layout is reported even if the rest is malformed too.
  if (!tag->is_string()) return json_invalid_type(*tag, "variant identifier");
  const std::string& name = tag->get_ref<const std::string&>();
  if (name == kArrayKindNames[0]) return ArrayKind{VORN_TRY(rect_array_from_json(value, first))};
  if (name == kArrayKindNames[1]) return ArrayKind{VORN_TRY(polar_array_from_json(value, first))};
  return make_error(fmt::format("unknown variant `{}`, expected {}", name, one_of(kArrayKindNames)));
}

// The tag goes into the same object as the layout's fields, which is the object form
// array_kind_from_json reads. Every field is written, including the optional ones.
Json array_kind_to_json(const ArrayKind& kind) {
  Json out = Json::object();
  if (const auto* rect = std::get_if<RectArray>(&kind)) {
    out["type"] = kArrayKindNames[0];
    out["cols"] = rect->cols;
    out["rows"] = rect->rows;
    out["colSpacing"] = write_real(rect->colSpacing);
    out["rowSpacing"] = write_real(rect->rowSpacing);
    out["axisAngle"] = write_real(rect->axisAngle);
    out["rowElevation"] = write_real(rect->rowElevation);
  } else {
    // std::get throws if the variant holds something other than PolarArray, so a further
    // alternative in ArrayKind needs its own branch before this one.
    const auto& polar = std::get<PolarArray>(kind);
    out["type"] = kArrayKindNames[1];
    // A braced list of name and value pairs becomes a JSON object, not an array of arrays, because
    // each element is a pair that begins with a string.
    out["center"] = Json{{"x", write_real(polar.center.x)}, {"y", write_real(polar.center.y)}};
    out["items"] = polar.items;
    out["fill"] = write_real(polar.fill);
    out["rotate"] = polar.rotate;
    out["rows"] = polar.rows;
    out["rowSpacing"] = write_real(polar.rowSpacing);
    out["rowElevation"] = write_real(polar.rowElevation);
  }
  return out;
}

// The fields i, j and block are required; a missing level keeps the initial value of ReplacedItem.
Result<ReplacedItem> replaced_item_from_json(const Json& value) {
  ReplacedItem item;
  VORN_TRY(read_record(value, "ReplacedItem", kReplacedFields, [&](std::size_t f, const Json& v) -> Result<void> {
    switch (f) {
      case 0: item.i = VORN_TRY(json_read_u32(v)); break;
      case 1: item.j = VORN_TRY(json_read_u32(v)); break;
      case 2: item.level = VORN_TRY(json_read_u32(v)); break;
      default: item.block = VORN_TRY(json_read_string(v)); break;
    }
    return {};
  }));
  return item;
}

}  // namespace

// ---- Plot styles ----

Result<std::optional<color::Rgb>> Any::from_json(const Json& value) {
  // Null is a successful result that holds no colour, which is distinct from the error returned
  // for text that cannot be parsed.
  if (value.is_null()) return std::optional<color::Rgb>{};
  if (value.is_string()) {
    // Surrounding space and every leading '#' are dropped before the length test, so "ff0010",
    // "#ff0010" and "##ff0010" all reach the parser as the same six characters.
    std::string_view s = trim_unicode_space(value.get_ref<const std::string&>());
    while (!s.empty() && s.front() == '#') s.remove_prefix(1);
    // The length is tested first, so the short form "#f00" is refused without being parsed.
    const std::optional<color::Rgb> rgb = s.size() == 6 ? color::parse_hex_color(s) : std::nullopt;
    if (!rgb) return make_error("colour must be \"#rrggbb\"");
    return std::optional<color::Rgb>{*rgb};
  }
  if (value.is_array()) return std::optional<color::Rgb>{VORN_TRY(rgb_from_json(value))};
  return json_invalid_type(value, "a \"#rrggbb\" text or tuple struct Rgb");
}

// Writes the members that plot_style_from_json reads. Optional values that are not set appear as
// null instead of being left out, so reading the result back clears them explicitly.
Json plot_style_to_json(const PlotStyle& style) {
  Json out = Json::object();
  out["name"] = style.name;
  out["description"] = style.description;
  // Two lowercase hex digits per channel, zero padded: r = 255, g = 0, b = 16 gives "#ff0010". The
  // padding keeps the text at the six digits Any::from_json insists on.
  out["color"] = style.color ? Json(fmt::format("#{:02x}{:02x}{:02x}", style.color->r, style.color->g, style.color->b))
                             : Json(nullptr);
  out["grayscale"] = style.grayscale;
  out["screening"] = style.screening;
  out["linetype"] = style.linetype ? Json(*style.linetype) : Json(nullptr);
  out["lineweight"] = style.lineweight ? Json(*style.lineweight) : Json(nullptr);
  out["end"] = enum_name(style.end, kLineEndNames);
  out["join"] = enum_name(style.join, kLineJoinNames);
  out["fill"] = enum_name(style.fill, kFillNames);
  return out;
}

// No field is required, so {} yields a default PlotStyle. The case numbers follow
// kPlotStyleFields.
Result<PlotStyle> plot_style_from_json(const Json& value) {
  PlotStyle style;
  auto read = [&](std::size_t f, const Json& v) -> Result<void> {
    switch (f) {
      case 0: style.name = VORN_TRY(json_read_string(v)); break;
      case 1: style.description = VORN_TRY(json_read_string(v)); break;
      case 2: style.color = VORN_TRY(Any::from_json(v)); break;
      case 3: style.grayscale = VORN_TRY(json_read_bool(v)); break;
      case 4: style.screening = VORN_TRY(json_read_u8(v)); break;
      case 5:
        // Null and absence differ: null clears the linetype, whereas an absent member leaves the
        // one PlotStyle starts with. The lineweight below follows the same rule.
        if (v.is_null()) style.linetype.reset();
        else style.linetype = VORN_TRY(json_read_string(v));
        break;
      case 6:
        if (v.is_null()) style.lineweight.reset();
        else style.lineweight = VORN_TRY(json_read_u16(v));
        break;
      case 7: style.end = VORN_TRY(read_enum<LineEnd>(v, kLineEndNames, "LineEnd")); break;
      case 8: style.join = VORN_TRY(read_enum<LineJoin>(v, kLineJoinNames, "LineJoin")); break;
      default: style.fill = VORN_TRY(read_enum<FillStyle>(v, kFillNames, "FillStyle")); break;
    }
    return {};
  };
  VORN_TRY(read_record(value, "PlotStyle", kPlotStyleFields, read));
  return style;
}

Json plot_style_table_to_json(const PlotStyleTable& table) {
  Json out = Json::object();
  out["name"] = table.name;
  out["description"] = table.description;
  out["kind"] = enum_name(table.kind, kTableKindNames);
  Json styles = Json::array();
  // The styles keep their order in the table, and the reader appends them in the same order.
  for (const PlotStyle& style : table.styles) styles.push_back(plot_style_to_json(style));
  // Moving hands over the finished array instead of copying every style in it.
  out["styles"] = std::move(styles);
  return out;
}

Result<PlotStyleTable> plot_style_table_from_json(const Json& value) {
  PlotStyleTable table;
  auto read = [&](std::size_t f, const Json& v) -> Result<void> {
    switch (f) {
      case 0: table.name = VORN_TRY(json_read_string(v)); break;
      case 1: table.description = VORN_TRY(json_read_string(v)); break;
      case 2: table.kind = VORN_TRY(read_enum<PlotStyleTableKind>(v, kTableKindNames, "PlotStyleTableKind")); break;
      default: {
        // Without this check an object would pass too, since iterating over one visits its member
        // values.
        if (!v.is_array()) return json_invalid_type(v, "a sequence");
        // Drops any styles the table was constructed with, so the result holds exactly the listed
        // ones. When "styles" is absent this branch never runs and the initial styles stay.
        table.styles.clear();
        table.styles.reserve(v.size());
        // The first element that fails ends the whole read with its error; no partly filled table
        // is returned.
        for (const Json& element : v) table.styles.push_back(VORN_TRY(plot_style_from_json(element)));
        break;
      }
    }
    return {};
  };
  VORN_TRY(read_record(value, "PlotStyleTable", kPlotStyleTableFields, read));
  return table;
}

// ---- Cell styles ----

Json cell_style_to_json(const CellStyle& cell) {
  Json out = Json::object();
  out["name"] = cell.name;
  out["textStyle"] = cell.textStyle;
  out["textHeight"] = write_real(cell.textHeight);
  out["textColor"] = color_to_json(cell.textColor);
  out["fill"] = cell.fill ? color_to_json(*cell.fill) : Json(nullptr);
  out["align"] = cell.align;
  out["marginH"] = write_real(cell.marginH);
  out["marginV"] = write_real(cell.marginV);
  Json borders = Json::object();
  // The member names come from the table the reader uses, so the names and the borders chosen by
  // border_at stay in step on both sides.
  for (std::size_t f = 0; f < std::size(kCellBordersFields); ++f)
    borders[std::string(kCellBordersFields[f].name)] = cell_border_to_json(*border_at(cell.borders, f));
  out["borders"] = std::move(borders);
  out["format"] = enum_name(cell.format, kCellFormatNames);
  out["precision"] = cell.precision;
  out["merge"] = cell.merge;
  return out;
}

// Returns the position of the name in this list, e.g. 3 for "repeatBottom", and none for an
// unknown name. Reordering the list changes the number a caller gets for a given name.
std::optional<std::size_t> TableBreak::field_from_name(std::string_view name) {
  static constexpr std::string_view kNames[] = {"enabled", "direction", "repeatTop", "repeatBottom",
                                                "height",  "heights",   "spacing",   "offsets"};
  for (std::size_t f = 0; f < std::size(kNames); ++f)
    if (name == kNames[f]) return f;
  return std::nullopt;
}

// The position returned is the case number used in cell_style_from_json, e.g. 2 for "textHeight".
std::optional<std::size_t> CellStyle::field_from_name(std::string_view name) {
  return field_position(kCellStyleFields, name);
}

Result<CellStyle> cell_style_from_json(const Json& value) {
  // Reading starts from the standard data style, so a member left out takes that style's value and
  // not the one a plain CellStyle would have.
  CellStyle cell = CellStyle::standard_data();
  auto read = [&](std::size_t f, const Json& v) -> Result<void> {
    switch (f) {
      case 0: cell.name = VORN_TRY(json_read_string(v)); break;
      case 1: cell.textStyle = VORN_TRY(json_read_string(v)); break;
      case 2: cell.textHeight = VORN_TRY(json_read_f64(v)); break;
      case 3: cell.textColor = VORN_TRY(color_from_json(v)); break;
      case 4:
        // Null removes the fill, including one that the standard style may have set; a missing
        // member keeps the standard one.
        if (v.is_null()) cell.fill.reset();
        else cell.fill = VORN_TRY(color_from_json(v));
        break;
      case 5: cell.align = VORN_TRY(json_read_u8(v)); break;
      case 6: cell.marginH = VORN_TRY(json_read_f64(v)); break;
      case 7: cell.marginV = VORN_TRY(json_read_f64(v)); break;
      case 8: cell.borders = VORN_TRY(cell_borders_from_json(v)); break;
      // Replaces all six borders at once. Sides missing from the JSON take the initial values of
      // CellBorders, not those of the standard style.
      case 9: cell.format = VORN_TRY(cell_format_from_json(v)); break;
      case 10: cell.precision = VORN_TRY(json_read_u8(v)); break;
      default: cell.merge = VORN_TRY(json_read_bool(v)); break;
    }
    return {};
  };
  // The lookup goes through CellStyle::field_from_name, which searches the same table that is
  // passed here, so object members and array elements share one numbering.
  VORN_TRY(read_record_with(value, "CellStyle", kCellStyleFields, CellStyle::field_from_name, read));
  return cell;
}

// ---- Array parameters ----

Json array_params_to_json(const ArrayParams& params) {
  Json out = Json::object();
  out["source"] = params.source;
  out["kind"] = array_kind_to_json(params.kind);
  out["levels"] = params.levels;
  out["levelSpacing"] = write_real(params.levelSpacing);
  Json replaced = Json::array();
  // Each item becomes an object with all four members, level included, although the reader treats
  // level as optional.
  for (const ReplacedItem& item : params.replaced)
    replaced.push_back(Json{{"i", item.i}, {"j", item.j}, {"level", item.level}, {"block", item.block}});
  out["replaced"] = std::move(replaced);
  return out;
}

// Only source and kind are required. The kind is a tagged value nested in this record, so in the
// array form it is the second element and may itself be an object or an array.
Result<ArrayParams> array_params_from_json(const Json& value) {
  ArrayParams params;
  auto read = [&](std::size_t f, const Json& v) -> Result<void> {
    switch (f) {
      case 0: params.source = VORN_TRY(json_read_string(v)); break;
      case 1: params.kind = VORN_TRY(array_kind_from_json(v)); break;
      case 2: params.levels = VORN_TRY(json_read_u32(v)); break;
      case 3: params.levelSpacing = VORN_TRY(json_read_f64(v)); break;
      default: {
        if (!v.is_array()) return json_invalid_type(v, "a sequence");
        // As with the styles of a plot table, the listed items replace the initial ones, and an
        // absent member leaves those in place.
        params.replaced.clear();
        params.replaced.reserve(v.size());
        for (const Json& element : v) params.replaced.push_back(VORN_TRY(replaced_item_from_json(element)));
        break;
      }
    }
    return {};
  };
  VORN_TRY(read_record(value, "ArrayParams", kArrayParamsFields, read));
  return params;
}

}  // namespace vorn::doc
