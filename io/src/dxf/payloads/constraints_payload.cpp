// Constraints payload: decoding of constraints, bound objects, parameters and
// parametric settings, and acceptance of a whole payload.
#include "dxf/payloads/constraints_payload_p.h"

#include <array>
#include <string>
#include <utility>

#include "dxf/payloads/payload_json_p.h"
#include "vorn/doc/drawing.h"

namespace vorn::io {
namespace {

using doc::Constraint;
using doc::ConstraintKind;
using doc::DistanceOrientation;
using doc::GeomRef;
using doc::Sub;
using doc::SubKind;

// Adapter from a string view to make_error, which is handed an owning std::string here.
Error constraint_error(std::string_view why) { return make_error(std::string(why)); }

// The position of a name is its ConstraintKind value, because kind_from_json casts the index that
// name_index finds: "fix" at 3 becomes the kind with value 3. The order has to follow the enum; a
// name moved or inserted here would still decode, but as a different kind.
constexpr std::array<std::string_view, 16> kKindNames = {
    "coincident", "collinear", "concentric", "fix",       "parallel", "perpendicular", "horizontal", "vertical",
    "tangent",    "smooth",    "symmetric",  "equal",     "distance", "angular",       "radius",     "diameter"};
// Indexed like kKindNames: orientation_from_json casts the position to DistanceOrientation, so
// "vertical" has to stay at the value of that enumerator.
constexpr std::array<std::string_view, 3> kOrientationNames = {"aligned", "horizontal", "vertical"};
// Positions are SubKind values, cast in sub_from_parts. Only the last two names, "vertex" and
// "segment", take an index there.
constexpr std::array<std::string_view, 7> kSubNames = {"whole", "start", "end", "mid", "center", "vertex", "segment"};

// Linear search with an exact, case-sensitive comparison: "Fix" does not match "fix" and gives the
// unknown variant error.
template <std::size_t N>
Result<std::size_t> name_index(std::string_view name, const std::array<std::string_view, N>& names) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return i;
  return make_error("unknown variant `" + std::string(name) + "`");
}

// A name given as a string or as the one-member object {"name": null}.
template <std::size_t N>
Result<std::size_t> unit_variant(const Json& value, const std::array<std::string_view, N>& names) {
  if (value.is_string()) return name_index(value.get_ref<const std::string&>(), names);
  if (value.is_object()) {
    // The size is checked before begin() is dereferenced, since an empty object has no first
    // member. {"fix": null} passes and gives index 3; {"fix": 1} is refused below because a plain
    // name carries no data.
    if (value.size() != 1) return doc::json_invalid_value(value, "map with a single key");
    const auto only = value.begin();
    if (!only.value().is_null()) return doc::json_invalid_type(only.value(), "unit variant");
    return name_index(only.key(), names);
  }
  return doc::json_invalid_type(value, "a variant name");
}

Result<DistanceOrientation> orientation_from_json(const Json& value) {
  const std::size_t i = VORN_TRY(unit_variant(value, kOrientationNames));
  return static_cast<DistanceOrientation>(i);
}

// A kind is its name, or a one-member object; "distance" only as
// {"distance": orientation}, the others with null.
Result<std::pair<ConstraintKind, DistanceOrientation>> kind_from_json(const Json& value) {
  constexpr std::size_t kDistance = static_cast<std::size_t>(ConstraintKind::Distance);
  // Handled before unit_variant, which accepts nothing but null as the member's value and would
  // refuse {"distance": "vertical"}. The orientation itself goes through unit_variant, so
  // {"distance": {"vertical": null}} decodes too, while {"distance": null} fails.
  if (value.is_object() && value.size() == 1 && value.begin().key() == "distance") {
    const DistanceOrientation o = VORN_TRY(orientation_from_json(value.begin().value()));
    return std::pair{ConstraintKind::Distance, o};
  }
  const std::size_t i = VORN_TRY(unit_variant(value, kKindNames));
  // Only the bare string "distance" gets here, since the object form has already returned above.
  if (i == kDistance) return constraint_error("The distance kind needs its orientation.");
  // Kinds other than distance have no orientation in the text; Aligned merely fills the second
  // half of the pair.
  return std::pair{static_cast<ConstraintKind>(i), DistanceOrientation::Aligned};
}

// Common end of the object and array forms of a Sub. A null pointer means the member is absent; a
// JSON null in the index position counts as absent as well.
Result<Sub> sub_from_parts(const Json* kind, const Json* index) {
  if (!kind) return doc::json_missing_field("kind");
  const std::size_t i = VORN_TRY(unit_variant(*kind, kSubNames));
  Sub sub{static_cast<SubKind>(i), 0};
  const bool has_data = sub.kind == SubKind::Vertex || sub.kind == SubKind::Segment;
  // Vertex and segment need an index and the other kinds must not have one: ["vertex", 3] gives
  // index 3, ["vertex", null] fails, ["mid", null] gives index 0 and ["mid", 2] fails.
  if (has_data) {
    if (!index || index->is_null()) return doc::json_missing_field("index");
    sub.index = VORN_TRY(doc::json_read_u32(*index));
  } else if (index && !index->is_null()) {
    return doc::json_invalid_type(*index, "unit variant");
  }
  return sub;
}

Result<Sub> sub_from_json(const Json& value) {
  if (value.is_object()) {
    const auto kind = value.find("kind");
    const auto index = value.find("index");
    return sub_from_parts(kind == value.end() ? nullptr : &*kind, index == value.end() ? nullptr : &*index);
  }
  if (value.is_array()) {
    // The array form must have both elements, unlike the records read by record_fields, where
    // trailing values may be left out. ["start"] is refused; ["start", null] is accepted.
    if (value.size() != 2) return doc::json_invalid_length(value.size(), "tuple variant Sub with 2 elements");
    return sub_from_parts(&value[0], &value[1]);
  }
  return doc::json_invalid_type(value, "enum Sub");
}

Result<GeomRef> geom_ref_from_json(const Json& value) {
  auto f = VORN_TRY(record_fields(value, {"handle", "sub"}));
  GeomRef ref;
  if (!f[0]) return doc::json_missing_field("handle");
  ref.handle = VORN_TRY(doc::json_read_u64(*f[0]));
  // An absent "sub" keeps the default of GeomRef. A null one is not absent: it reaches
  // sub_from_json, which takes only an object or an array.
  if (f[1]) ref.sub = VORN_TRY(sub_from_json(*f[1]));
  return ref;
}

// Only a null pointer, an absent member, gives the empty string. A JSON null is passed on to the
// string reader like any other value.
Result<std::string> optional_string(const Json* value) {
  if (!value) return std::string();
  return doc::json_read_string(*value);
}

Result<Constraint> constraint_from_json(const Json& value) {
  // The slots of f follow this name list, and so do the values of a record in array form.
  // Inserting a name in the middle shifts the f[...] indexes below and changes what existing array
  // records mean; a new optional member belongs at the end.
  auto f = VORN_TRY(record_fields(value, {"id", "kind", "refs", "name", "expr"}));
  Constraint c;
  if (!f[0]) return doc::json_missing_field("id");
  c.id = VORN_TRY(doc::json_read_u32(*f[0]));
  if (!f[1]) return doc::json_missing_field("kind");
  const auto kind = VORN_TRY(kind_from_json(*f[1]));
  c.kind = kind.first;
  c.orientation = kind.second;
  if (!f[2]) return doc::json_missing_field("refs");
  // The first reference that does not decode fails the constraint, and through the list in
  // Payload::from_json the whole payload.
  c.refs = VORN_TRY(list_from_json<GeomRef>(*f[2], geom_ref_from_json));
  c.name = VORN_TRY(optional_string(f[3]));
  c.expr = VORN_TRY(optional_string(f[4]));
  return c;
}

Result<doc::Parameter> parameter_from_json(const Json& value) {
  auto f = VORN_TRY(record_fields(value, {"name", "expr", "description"}));
  doc::Parameter p;
  if (!f[0]) return doc::json_missing_field("name");
  p.name = VORN_TRY(doc::json_read_string(*f[0]));
  if (!f[1]) return doc::json_missing_field("expr");
  p.expr = VORN_TRY(doc::json_read_string(*f[1]));
  p.description = VORN_TRY(optional_string(f[2]));
  return p;
}

Result<doc::ParametricSettings> settings_from_json(const Json& value) {
  auto f = VORN_TRY(record_fields(value, {"infer", "distanceTolerance", "angleTolerance", "autoTypes", "barsVisible",
                                          "barExceptions", "dimsVisible", "dimExceptions", "barTransparency"}));
  // Starting from the defaults lets a partial record change only what it names: {"infer": true}
  // leaves the other eight settings at their defaults. A list that is present replaces the default
  // list and is not appended to it.
  doc::ParametricSettings s = doc::ParametricSettings::defaults();
  if (f[0]) s.infer = VORN_TRY(doc::json_read_bool(*f[0]));
  if (f[1]) s.distanceTolerance = VORN_TRY(doc::json_read_f64(*f[1]));
  if (f[2]) s.angleTolerance = VORN_TRY(doc::json_read_f64(*f[2]));
  if (f[3]) s.autoTypes = VORN_TRY(list_from_json<std::string>(*f[3], doc::json_read_string));
  if (f[4]) s.barsVisible = VORN_TRY(doc::json_read_bool(*f[4]));
  if (f[5]) s.barExceptions = VORN_TRY(list_from_json<std::uint64_t>(*f[5], doc::json_read_u64));
  if (f[6]) s.dimsVisible = VORN_TRY(doc::json_read_bool(*f[6]));
  if (f[7]) s.dimExceptions = VORN_TRY(list_from_json<std::uint64_t>(*f[7], doc::json_read_u64));
  if (f[8]) s.barTransparency = VORN_TRY(doc::json_read_u8(*f[8]));
  return s;
}

Result<doc::Parametric> parametric_from_json(const Json& value) {
  auto f = VORN_TRY(record_fields(value, {"parameters", "settings"}));
  doc::Parametric p;
  if (f[0]) p.parameters = VORN_TRY(list_from_json<doc::Parameter>(*f[0], parameter_from_json));
  if (f[1]) p.settings = VORN_TRY(settings_from_json(*f[1]));
  return p;
}

}  // namespace

namespace constraints {

Result<Payload> Payload::from_json(std::string_view text) {
  auto json = VORN_TRY(parse_payload_json(text));
  // The slots in f point into json, so json has to stay alive until the last member is decoded.
  auto f = VORN_TRY(record_fields(json, {"version", "constraints", "parametric"}));
  Payload payload;
  if (!f[0]) return doc::json_missing_field("version");
  // The version is only read here; whether it is one the program takes is decided in
  // parse_constraints_payload.
  payload.version = VORN_TRY(doc::json_read_u32(*f[0]));
  if (f[1]) payload.constraints = VORN_TRY(list_from_json<Constraint>(*f[1], constraint_from_json));
  if (f[2]) payload.parametric = VORN_TRY(parametric_from_json(*f[2]));
  return payload;
}

}  // namespace constraints

std::optional<constraints::Payload> parse_constraints_payload(std::string_view text) {
  // Tested on the raw text, so an overlong payload is turned away before any parsing.
  if (text.size() > kConstraintsPayloadLimit) return std::nullopt;
  auto payload = constraints::Payload::from_json(text);
  if (!payload.ok()) return std::nullopt;
  constraints::Payload& p = payload.value();
  // Both limits apply to the decoded payload, so the whole text has been read by then. Exactly
  // 1,000,000 constraints still pass.
  if (p.version != 1 || p.constraints.size() > kMaxPayloadConstraints) return std::nullopt;
  // p is a reference into the Result, not a local object, so without std::move the return would
  // copy every constraint.
  return std::move(p);
}

// The payload is taken by value and emptied into the drawing, so a caller that moves it in avoids
// copying the lists. Its version is not stored.
void store_constraints_payload(doc::Drawing& drawing, constraints::Payload payload) {
  drawing.constraints = std::move(payload.constraints);
  drawing.parametric = std::move(payload.parametric);
}

}  // namespace vorn::io
