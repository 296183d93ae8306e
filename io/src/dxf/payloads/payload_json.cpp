// Strict parsing of payload texts, the record reader shared by the payload
// decoders, and the associative-array parameters payload.
#include "dxf/payloads/payload_json_p.h"

#include <array>
#include <string>
#include <vector>

namespace vorn::io {
namespace {

Error fail(std::string_view why) { return make_error(std::string(why)); }

// Absence is the null pointer that record_fields leaves in a slot; a JSON null still goes to read.
// The name is used only for the error.
template <typename T>
Result<T> required(const Json* value, std::string_view name, Result<T> (*read)(const Json&)) {
  if (!value) return doc::json_missing_field(name);
  return read(*value);
}

// Expects one slot for each name of kRectFields, in that order. The first four are required; the
// last two keep the defaults of RectArray when absent.
Result<doc::RectArray> rect_from_fields(const std::vector<const Json*>& f) {
  doc::RectArray r;
  auto cols = VORN_TRY(required<std::uint32_t>(f[0], "cols", doc::json_read_u32));
  auto rows = VORN_TRY(required<std::uint32_t>(f[1], "rows", doc::json_read_u32));
  auto col_spacing = VORN_TRY(required<double>(f[2], "colSpacing", doc::json_read_f64));
  auto row_spacing = VORN_TRY(required<double>(f[3], "rowSpacing", doc::json_read_f64));
  r.cols = cols;
  r.rows = rows;
  r.colSpacing = col_spacing;
  r.rowSpacing = row_spacing;
  if (f[4]) {
    auto v = VORN_TRY(doc::json_read_f64(*f[4]));
    r.axisAngle = v;
  }
  if (f[5]) {
    auto v = VORN_TRY(doc::json_read_f64(*f[5]));
    r.rowElevation = v;
  }
  return r;
}

// Expects the slots of kPolarFields. The first four are required, and the centre may itself be in
// either record form, {"x": 1, "y": 2} or [1, 2].
Result<doc::PolarArray> polar_from_fields(const std::vector<const Json*>& f) {
  doc::PolarArray p;
  if (!f[0]) return doc::json_missing_field("center");
  auto center = VORN_TRY(vec2_from_json(*f[0]));
  auto items = VORN_TRY(required<std::uint32_t>(f[1], "items", doc::json_read_u32));
  auto fill = VORN_TRY(required<double>(f[2], "fill", doc::json_read_f64));
  auto rotate = VORN_TRY(required<bool>(f[3], "rotate", doc::json_read_bool));
  p.center = center;
  p.items = items;
  p.fill = fill;
  p.rotate = rotate;
  if (f[4]) {
    auto v = VORN_TRY(doc::json_read_u32(*f[4]));
    p.rows = v;
  }
  if (f[5]) {
    auto v = VORN_TRY(doc::json_read_f64(*f[5]));
    p.rowSpacing = v;
  }
  if (f[6]) {
    auto v = VORN_TRY(doc::json_read_f64(*f[6]));
    p.rowElevation = v;
  }
  return p;
}

// The order of these two lists is both the order of the values in array form and the slot
// numbering that rect_from_fields and polar_from_fields rely on, so they have to change together.
constexpr std::array<std::string_view, 6> kRectFields = {"cols",       "rows",      "colSpacing",
                                                        "rowSpacing", "axisAngle", "rowElevation"};
constexpr std::array<std::string_view, 7> kPolarFields = {"center", "items",      "fill",        "rotate",
                                                         "rows",   "rowSpacing", "rowElevation"};

// Reads the tag first, because it decides which field list applies, then brings both forms to the
// same slots so that one decoder per kind is enough.
Result<doc::ArrayKind> array_kind_from_json(const Json& value) {
  std::string tag;
  std::vector<const Json*> fields;
  if (value.is_object()) {
    const auto type = value.find("type");
    if (type == value.end()) return doc::json_missing_field("type");
    auto t = VORN_TRY(doc::json_read_string(*type));
    tag = t;
    if (tag != "rect" && tag != "polar") return doc::json_unknown_variant(tag, {"rect", "polar"});
    // "type" is in neither field list, so record_fields skips it as an unknown member and the
    // slots begin with the first real field, as in the array form below.
    auto read = tag == "rect" ? record_fields(value, kRectFields) : record_fields(value, kPolarFields);
    if (!read.ok()) return read.error();
    fields = std::move(read).value();
  } else if (value.is_array()) {
    if (value.empty()) return doc::json_missing_field("type");
    auto t = VORN_TRY(doc::json_read_string(value[0]));
    tag = t;
    if (tag != "rect" && tag != "polar") return doc::json_unknown_variant(tag, {"rect", "polar"});
    const std::size_t n = tag == "rect" ? kRectFields.size() : kPolarFields.size();
    // The tag takes element 0, so the fields are one fewer than the size; the empty array was
    // refused above, so the subtraction cannot wrap. ["rect", 3, 2, 10, 5] has 4 fields of at most
    // 6: cols 3, rows 2, spacings 10 and 5, with the last two slots left null.
    if (value.size() - 1 > n) return doc::json_invalid_length(value.size(), "the array kind's fields");
    fields.assign(n, nullptr);
    for (std::size_t i = 1; i < value.size(); ++i) fields[i - 1] = &value[i];
  } else {
    return doc::json_invalid_type(value, "an array kind");
  }
  if (tag == "rect") {
    auto r = VORN_TRY(rect_from_fields(fields));
    return doc::ArrayKind{r};
  }
  auto p = VORN_TRY(polar_from_fields(fields));
  return doc::ArrayKind{p};
}

Result<doc::ReplacedItem> replaced_item_from_json(const Json& value) {
  // "level" is optional but stands before the required "block", so an array has to include it: [1,
  // 2, 0, "B"] decodes, while [1, 2, "B"] puts "B" in the level slot and fails.
  auto f = VORN_TRY(record_fields(value, {"i", "j", "level", "block"}));
  doc::ReplacedItem item;
  auto i = VORN_TRY(required<std::uint32_t>(f[0], "i", doc::json_read_u32));
  auto j = VORN_TRY(required<std::uint32_t>(f[1], "j", doc::json_read_u32));
  item.i = i;
  item.j = j;
  if (f[2]) {
    auto level = VORN_TRY(doc::json_read_u32(*f[2]));
    item.level = level;
  }
  auto block = VORN_TRY(required<std::string>(f[3], "block", doc::json_read_string));
  item.block = std::move(block);
  return item;
}

}  // namespace

Result<Json> parse_payload_json(std::string_view text, RepeatedKeys repeats) {
  doc::JsonParseOutcome outcome = doc::json_parse_checked(text, kMaxPayloadDepth, repeats);
  switch (outcome.status) {
    case doc::JsonParseOutcome::Status::ok: return std::move(outcome.value);
    case doc::JsonParseOutcome::Status::too_deep: return fail("The JSON text is nested too deeply.");
    case doc::JsonParseOutcome::Status::duplicate: return fail("The JSON text names a member twice.");
    // Leaves the switch for the shared return at the end, which also covers any status without a
    // case of its own.
    case doc::JsonParseOutcome::Status::malformed: break;
  }
  return fail("The JSON text is not well-formed.");
}

Result<std::vector<const Json*>> record_fields(const Json& value, std::initializer_list<std::string_view> fields) {
  // Naming the span type selects the overload below; a braced list would call this one again. The
  // list's array lives until the call returns, and the result holds no reference to the names.
  return record_fields(value, std::span<const std::string_view>(fields.begin(), fields.size()));
}

// The returned pointers refer to elements inside value, so value must outlive them and must not be
// modified meanwhile; a temporary would leave them dangling.
Result<std::vector<const Json*>> record_fields(const Json& value, std::span<const std::string_view> fields) {
  std::vector<const Json*> out(fields.size(), nullptr);
  if (value.is_object()) {
    std::size_t i = 0;
    for (std::string_view name : fields) {
      // Looking up the wanted names means unknown members are never visited. With fields cols and
      // rows, {"rows": 2, "x": 1} gives a null first slot and a pointer to 2 in the second. A
      // member whose value is null still gets a pointer.
      if (auto it = value.find(std::string(name)); it != value.end()) out[i] = &*it;
      ++i;
    }
    return out;
  }
  if (value.is_array()) {
    // Only a longer array is refused. A shorter one leaves its trailing slots null, and the caller
    // decides which of those are required.
    if (value.size() > fields.size()) return doc::json_invalid_length(value.size(), "a shorter record");
    for (std::size_t i = 0; i < value.size(); ++i) out[i] = &value[i];
    return out;
  }
  return doc::json_invalid_type(value, "a record");
}

Result<std::vector<const Json*>> record_fields(const Json& value, std::size_t count,
                                               std::optional<std::size_t> (*field_of)(std::string_view)) {
  std::vector<const Json*> out(count, nullptr);
  if (value.is_object()) {
    // Walks the object's members instead of a name list, so field_of may map several names to one
    // position; the last one visited then fills the slot.
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::optional<std::size_t> f = field_of(it.key());
      // The bound keeps a position outside the record from writing past the end of out; such a
      // member is skipped like an unknown one.
      if (f && *f < count) out[*f] = &it.value();
    }
    return out;
  }
  if (value.is_array()) {
    if (value.size() > count) return doc::json_invalid_length(value.size(), "a shorter record");
    for (std::size_t i = 0; i < value.size(); ++i) out[i] = &value[i];
    return out;
  }
  return doc::json_invalid_type(value, "a record");
}

Result<doc::ArrayParams> array_params_from_json(std::string_view text) {
  // A known key given twice fails when it is read; an unknown one is skipped.
  auto json = VORN_TRY(parse_payload_json(text, RepeatedKeys::discard));
  // The slots point into json, which stays alive for the whole function. "source" and "kind" are
  // required; the other three keep the defaults of ArrayParams when absent.
  auto f = VORN_TRY(record_fields(json, {"source", "kind", "levels", "levelSpacing", "replaced"}));
  doc::ArrayParams params;
  auto source = VORN_TRY(required<std::string>(f[0], "source", doc::json_read_string));
  params.source = std::move(source);
  if (!f[1]) return doc::json_missing_field("kind");
  auto kind = VORN_TRY(array_kind_from_json(*f[1]));
  params.kind = std::move(kind);
  if (f[2]) {
    auto levels = VORN_TRY(doc::json_read_u32(*f[2]));
    params.levels = levels;
  }
  if (f[3]) {
    auto spacing = VORN_TRY(doc::json_read_f64(*f[3]));
    params.levelSpacing = spacing;
  }
  if (f[4]) {
    if (!f[4]->is_array()) return doc::json_invalid_type(*f[4], "a sequence");
    // Checked before the reserve, so the length of the list in the text cannot force a large
    // allocation.
    if (f[4]->size() > doc::kMaxArrayItems) return fail("Too many replaced items.");
    params.replaced.reserve(f[4]->size());
    for (const Json& item : *f[4]) {
      auto replaced = VORN_TRY(replaced_item_from_json(item));
      params.replaced.push_back(std::move(replaced));
    }
  }
  return params;
}

std::optional<doc::ArrayParams> decode_array_params(std::string_view text) {
  auto params = array_params_from_json(text);
  // is_valid sees only parameters that decoded, since value() is not read after a failure. The
  // caller gets the same empty result for undecodable text and for invalid values.
  if (!params.ok() || !doc::ArrayParams::is_valid(params.value())) return std::nullopt;
  return std::move(params).value();
}

// Both coordinates are required in either form: [1.5, 2] gives x 1.5 and y 2, while [1.5] lacks y
// and [1, 2, 3] is too long for the record.
Result<geom::Vec2> vec2_from_json(const Json& value) {
  auto fields = VORN_TRY(record_fields(value, {"x", "y"}));
  auto x = VORN_TRY(required<double>(fields[0], "x", doc::json_read_f64));
  auto y = VORN_TRY(required<double>(fields[1], "y", doc::json_read_f64));
  return geom::Vec2{x, y};
}

}  // namespace vorn::io
