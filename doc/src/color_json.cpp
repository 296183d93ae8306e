// JSON forms of Color and Rgb.
#include "vorn/doc/color_json.h"

namespace vorn::doc {

// The order r, g, b is the format: rgb_from_json reads the components by position.
Json rgb_to_json(Rgb rgb) { return Json::array({rgb.r, rgb.g, rgb.b}); }

// Kinds without a payload leave "value" out, and color_with_value accepts its absence. Index 7
// becomes {"kind": "index", "value": 7}.
Json color_to_json(Color color) {
  Json out = Json::object();
  switch (color.kind()) {
    case ColorKind::ByLayer: out["kind"] = "byLayer"; break;
    case ColorKind::ByBlock: out["kind"] = "byBlock"; break;
    case ColorKind::Index:
      out["kind"] = "index";
      out["value"] = color.index_value();
      break;
    case ColorKind::True:
      out["kind"] = "true";
      out["value"] = rgb_to_json(color.rgb());
      break;
  }
  return out;
}

// The match is case-sensitive, and the names must stay equal to those that color_to_json writes.
Result<ColorKind> color_kind_from_name(std::string_view name) {
  if (name == "byLayer") return ColorKind::ByLayer;
  if (name == "byBlock") return ColorKind::ByBlock;
  if (name == "index") return ColorKind::Index;
  if (name == "true") return ColorKind::True;
  return json_unknown_variant(name, {"byLayer", "byBlock", "index", "true"});
}

Result<Rgb> rgb_from_json(const Json& value) {
  if (!value.is_array()) return json_invalid_type(value, "tuple struct Rgb");
  // The length is settled before any element is read, so the three accesses below are within the
  // array.
  if (value.size() < 3) return json_invalid_length(value.size(), "tuple struct Rgb with 3 elements");
  if (value.size() > 3) return json_invalid_length(value.size(), "fewer elements in array");
  const std::uint8_t r = VORN_TRY(json_read_u8(value[0]));
  const std::uint8_t g = VORN_TRY(json_read_u8(value[1]));
  const std::uint8_t b = VORN_TRY(json_read_u8(value[2]));
  return Rgb{r, g, b};
}

namespace {

Result<ColorKind> read_kind(const Json& value) {
  if (!value.is_string()) return json_invalid_type(value, "variant identifier");
  return color_kind_from_name(value.get_ref<const std::string&>());
}

// The payload for a kind; `value` is null when the form had no value.
Result<Color> color_with_value(ColorKind kind, const Json* value) {
  switch (kind) {
    case ColorKind::ByLayer:
    case ColorKind::ByBlock:
      // An explicit null counts as no value, so {"kind": "byLayer", "value": null} is accepted,
      // while any other payload is an error.
      if (value != nullptr && !value->is_null()) return json_invalid_type(*value, "unit variant");
      return kind == ColorKind::ByLayer ? Color::by_layer() : Color::by_block();
    case ColorKind::Index: {
      // Only an absent value is a missing field; an explicit null reaches the number reader
      // instead.
      if (value == nullptr) return json_missing_field("value");
      const std::uint8_t i = VORN_TRY(json_read_u8(*value));
      return Color::index(i);
    }
    case ColorKind::True: {
      if (value == nullptr) return json_missing_field("value");
      const Rgb rgb = VORN_TRY(rgb_from_json(*value));
      return Color::true_color(rgb);
    }
  }
  // Reached only when kind is none of the four enumerators.
  return json_missing_field("kind");
}

}  // namespace

// Accepts the keyed object that color_to_json writes and also the pair [kind, value]. The pair
// must have both elements, so a kind without payload is given as ["byLayer", null].
Result<Color> color_from_json(const Json& value) {
  if (value.is_object()) {
    // A parsed object holds a key once; a repeated one arrives, at most, as a
    // discarded value, which no kind or value reader accepts.
    const auto kind_it = value.find("kind");
    if (kind_it == value.end()) return json_missing_field("kind");
    // The kind is read before the value is looked up, because it decides whether a value is
    // required and of which type.
    const ColorKind kind = VORN_TRY(read_kind(*kind_it));
    const auto value_it = value.find("value");
    return color_with_value(kind, value_it == value.end() ? nullptr : &*value_it);
  }
  if (value.is_array()) {
    if (value.size() < 2) return json_invalid_length(value.size(), "adjacently tagged enum Color");
    if (value.size() > 2) return json_invalid_length(value.size(), "fewer elements in array");
    const ColorKind kind = VORN_TRY(read_kind(value[0]));
    return color_with_value(kind, &value[1]);
  }
  return json_invalid_type(value, "adjacently tagged enum Color");
}

}  // namespace vorn::doc
