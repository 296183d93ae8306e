// JSON forms of Lineweight, Layer and AnnoScale.
#include "vorn/doc/model_json.h"

#include "vorn/doc/color_json.h"

namespace vorn::doc {

namespace {

// Converts lineweights, layers and annotation scales to JSON and back. The readers report bad
// input through their Result, and a nested read that fails ends the read of the whole value. A
// layer can arrive as an object or as a positional array, and both forms go through the same
// numbered setter. This list gives the field numbers: a name's position here is the case number in
// set_layer_field, so the two must be changed together.
constexpr std::string_view kLayerFields[] = {"name",   "color", "linetype",     "lineweight",  "on",        "frozen",
                                              "locked", "plot",  "transparency", "description", "plotStyle", "vpFreezeNew"};

// The case numbers are positions in kLayerFields, so "lineweight" at position 3 lands in case 3. A
// number without a case is accepted and changes nothing.
Result<void> set_layer_field(Layer& layer, std::size_t field, const Json& v) {
  switch (field) {
    case 0: layer.name = VORN_TRY(json_read_string(v)); break;
    case 1: layer.color = VORN_TRY(color_from_json(v)); break;
    case 2: layer.linetype = VORN_TRY(json_read_string(v)); break;
    case 3: layer.lineweight = VORN_TRY(lineweight_from_json(v)); break;
    case 4: layer.on = VORN_TRY(json_read_bool(v)); break;
    case 5: layer.frozen = VORN_TRY(json_read_bool(v)); break;
    case 6: layer.locked = VORN_TRY(json_read_bool(v)); break;
    case 7: layer.plot = VORN_TRY(json_read_bool(v)); break;
    case 8: layer.transparency = VORN_TRY(json_read_u8(v)); break;
    case 9: layer.description = VORN_TRY(json_read_string(v)); break;
    case 10: layer.plot_style = VORN_TRY(json_read_string(v)); break;
    case 11: layer.vp_freeze_new = VORN_TRY(json_read_bool(v)); break;
    default: break;
  }
  return {};
}

}  // namespace

// An exact, case-sensitive search whose result is the field number that set_layer_field expects.
std::optional<std::size_t> Layer::field_from_name(std::string_view name) {
  for (std::size_t f = 0; f < std::size(kLayerFields); ++f)
    if (name == kLayerFields[f]) return f;
  return std::nullopt;
}

Json lineweight_to_json(Lineweight lw) {
  switch (lw.kind) {
    case Lineweight::Kind::ByLayer: return "byLayer";
    case Lineweight::Kind::ByBlock: return "byBlock";
    case Lineweight::Kind::Default: return "default";
    // A width of 25 is written as {"mm100": 25}, the form the reader turns back into a width.
    case Lineweight::Kind::Value: return Json{{"mm100", lw.width}};
  }
  // Reached when kind holds none of the enumerators, so the output is still a valid lineweight.
  return "byLayer";
}

Result<Lineweight> lineweight_from_json(const Json& value) {
  auto unit_variant = [&](std::string_view name) -> Result<Lineweight> {
    if (name == "byLayer") return Lineweight::by_layer();
    if (name == "byBlock") return Lineweight::by_block();
    if (name == "default") return Lineweight::default_weight();
    // As a bare string "mm100" lacks its number, so it is reported as a wrong type and not as an
    // unknown name.
    if (name == "mm100") return json_invalid_type(Json("mm100"), "newtype variant");
    return json_unknown_variant(name, {"byLayer", "byBlock", "default", "mm100"});
  };
  if (value.is_string()) return unit_variant(value.get_ref<const std::string&>());
  if (value.is_object()) {
    // An empty object and one with two keys both fail here, which makes begin() below valid.
    if (value.size() != 1) return json_invalid_value(value, "map with a single key");
    const auto first = value.begin();
    const std::string& key = first.key();
    const Json& inner = first.value();
    if (key == "mm100") {
      const std::uint16_t n = VORN_TRY(json_read_u16(inner));
      // The width is stored signed 16-bit: a larger u16 would turn negative.
      if (n > 32767) return json_invalid_value(inner, "i16");
      return Lineweight::value(static_cast<std::int16_t>(n));
    }
    // A name without a number may also be written as {"byLayer": null}. This test comes before the
    // name is looked up, so {"foo": 1} reports a type error, not an unknown variant.
    if (!inner.is_null()) return json_invalid_type(inner, "unit variant");
    return unit_variant(key);
  }
  return json_invalid_type(value, "enum Lineweight");
}

Json layer_to_json(const Layer& layer) {
  Json out = Json::object();
  // The keys must stay spelled as in kLayerFields: the reader skips an unknown key without an
  // error, so a mismatch would silently lose the value.
  out["name"] = layer.name;
  out["color"] = color_to_json(layer.color);
  out["linetype"] = layer.linetype;
  out["lineweight"] = lineweight_to_json(layer.lineweight);
  out["on"] = layer.on;
  out["frozen"] = layer.frozen;
  out["locked"] = layer.locked;
  out["plot"] = layer.plot;
  out["transparency"] = layer.transparency;
  out["description"] = layer.description;
  out["plotStyle"] = layer.plot_style;
  out["vpFreezeNew"] = layer.vp_freeze_new;
  return out;
}

Result<Layer> layer_from_json(const Json& value) {
  Layer layer;
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      // Unknown keys are ignored, and fields whose keys are absent keep the values of a default
      // Layer.
      if (const auto f = Layer::field_from_name(key)) VORN_TRY(set_layer_field(layer, *f, member));
    }
    return layer;
  }
  if (value.is_array()) {
    // A shorter array is accepted: three elements set name, color and linetype and leave the rest
    // at their defaults. Thirteen elements fail.
    if (value.size() > std::size(kLayerFields)) return json_invalid_length(value.size(), "fewer elements in array");
    for (std::size_t f = 0; f < value.size(); ++f) VORN_TRY(set_layer_field(layer, f, value[f]));
    return layer;
  }
  return json_invalid_type(value, "struct Layer");
}

Json anno_scale_to_json(const AnnoScale& scale) {
  Json out = Json::object();
  out["name"] = scale.name;
  out["paperUnits"] = scale.paper_units;
  out["drawingUnits"] = scale.drawing_units;
  return out;
}

Result<AnnoScale> anno_scale_from_json(const Json& value) {
  AnnoScale scale;
  if (value.is_object()) {
    const auto name = value.find("name");
    const auto paper = value.find("paperUnits");
    const auto drawing = value.find("drawingUnits");
    // All three keys are checked before a value is read, so a missing key is reported ahead of a
    // wrongly typed one.
    if (name == value.end()) return json_missing_field("name");
    if (paper == value.end()) return json_missing_field("paperUnits");
    if (drawing == value.end()) return json_missing_field("drawingUnits");
    scale.name = VORN_TRY(json_read_string(*name));
    scale.paper_units = VORN_TRY(json_read_f64(*paper));
    scale.drawing_units = VORN_TRY(json_read_f64(*drawing));
    return scale;
  }
  if (value.is_array()) {
    // Unlike a layer, a scale has no optional tail: the array must hold exactly three elements, in
    // the order name, paper units, drawing units.
    if (value.size() < 3) return json_invalid_length(value.size(), "struct AnnoScale with 3 elements");
    if (value.size() > 3) return json_invalid_length(value.size(), "fewer elements in array");
    scale.name = VORN_TRY(json_read_string(value[0]));
    scale.paper_units = VORN_TRY(json_read_f64(value[1]));
    scale.drawing_units = VORN_TRY(json_read_f64(value[2]));
    return scale;
  }
  return json_invalid_type(value, "struct AnnoScale");
}

}  // namespace vorn::doc
