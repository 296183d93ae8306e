// MATERIAL: colours, factors and the seven texture maps (a map's later-part
// meaning of the reused group codes is settled by the first group of the
// later format versions), and the procedural texture node reader the maps use.
#include <array>
#include <cmath>

#include "io/dxf/reader/section_reader/common_pairs.h"
#include "io/dxf/reader/section_reader/object_pair_values.h"
#include "io/dxf/reader/section_reader/object_sub_readers.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

constexpr int kMaxProceduralDepth = 32;

std::optional<DxfPair> procedural_pair_if(std::optional<DxfPair> pair, std::int32_t code, DxfPairStream& stream) {
  if (pair && pair->code != code) {
    stream.push_back(std::move(*pair));
    return std::nullopt;
  }
  return pair;
}

// A colour description of three groups: method, factor and (for method 1) value.
CadResult<ProceduralMapColor> read_material_color(DxfPairStream& stream, std::int32_t a, std::int32_t b,
                                                  std::int32_t c) {
  ProceduralMapColor color;
  color.kind = 0;
  color.flag = false;
  color.factor = 1.0;
  std::optional<DxfPair> pair = procedural_pair_if(KESTRAND_TRY(stream.next_group_pair()), a, stream);
  if (!pair) return color;
  color.kind = static_cast<std::uint8_t>(pair_as_int16(*pair).value_or(0) & 0xFF);
  pair = procedural_pair_if(KESTRAND_TRY(stream.next_group_pair()), b, stream);
  if (!pair) return color;
  color.factor = pair_as_real(*pair).value_or(0.0);
  if (color.kind != 1) return color;
  pair = procedural_pair_if(KESTRAND_TRY(stream.next_group_pair()), c, stream);
  if (!pair) return color;
  if (pair->value.is_int()) {
    color.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(pair->value.integer));
    color.flag = pair->value.integer >= INT32_MIN && pair->value.integer <= INT32_MAX;
  } else if (pair->value.is_bool()) {
    color.value = pair->value.detail != 0 ? 1 : 0;
    color.flag = true;
  }
  return color;
}

CadColor procedural_true_color(const DxfPair& pair) {
  return true_color_from_raw_value(pair).value_or(CadColor::rgb(0, 0, 0));
}

}  // namespace

// One procedural texture node opened by a 277 pair; none when the stream does
// not continue with one, at its end, or below the depth limit.
CadResult<std::optional<ProceduralMap>> read_procedural_node(DxfPairStream& stream, int depth) {
  if (depth > kMaxProceduralDepth) return std::optional<ProceduralMap>{};
  std::optional<DxfPair> pair = KESTRAND_TRY(stream.next_group_pair());
  if (!pair) return std::optional<ProceduralMap>{};
  if (pair->code != 277) {
    stream.push_back(std::move(*pair));
    return std::optional<ProceduralMap>{};
  }
  ProceduralMap node;
  node.first = ProceduralMapColor{0, 0, 1.0, false};
  node.second = ProceduralMapColor{0, 0, 1.0, false};
  node.value_16 = pair_as_int16(*pair).value_or(0);
  if (node.value_16 == 0 || node.value_16 == 1) {
    const bool wood = node.value_16 == 1;
    node.first = KESTRAND_TRY(read_material_color(stream, wood ? 280 : 278, wood ? 465 : 460, wood ? 97 : 95));
    node.second = KESTRAND_TRY(read_material_color(stream, wood ? 281 : 279, wood ? 466 : 461, wood ? 98 : 96));
    return std::optional<ProceduralMap>{std::move(node)};
  }
  if (node.value_16 != 2) return std::optional<ProceduralMap>{std::move(node)};
  std::optional<DxfPair> value = KESTRAND_TRY(stream.next_group_pair());
  if (!value) return std::optional<ProceduralMap>{std::move(node)};
  std::vector<DataItem> items;
  switch (value->code) {
    case 62: {
      const auto n = pair_as_int16(*value);
      CadColor color = cad_color_from_number(n ? *n : 256);
      std::optional<DxfPair> next = KESTRAND_TRY(stream.next_group_pair());
      if (next && next->code == 420) color = procedural_true_color(*next);
      else if (next) stream.push_back(std::move(*next));
      node.source_kind = 3;
      // Only a true colour keeps a 420 item, so a true black stays apart from
      // an index colour (both would hold 0 there).
      if (color.is_rgb()) items.push_back(DataItem{420, static_cast<std::int32_t>(color.rgb24())});
      items.push_back(DataItem{62, cad_color_to_number(color)});
      break;
    }
    case 420: {
      const CadColor color = procedural_true_color(*value);
      node.source_kind = 3;
      items.push_back(DataItem{420, static_cast<std::int32_t>(color.rgb24())});
      break;
    }
    case 469:
      node.source_kind = 2;
      items.push_back(DataItem{469, pair_as_real(*value).value_or(0.0)});
      break;
    case 271:
      node.source_kind = 1;
      items.push_back(DataItem{271, pair_as_int16(*value).value_or(0)});
      break;
    case 291:
      node.source_kind = 0;
      items.push_back(DataItem{291, value->value.as_bool().value_or(false)});
      break;
    case 301:
      node.source_kind = 4;
      node.source = value->text;
      return std::optional<ProceduralMap>{std::move(node)};
    case 300: {
      // Named children: each name (300) is kept with the child's node type
      // (277) as items, and the whole child node with its name.
      node.source_kind = 5;
      std::string name = value->text;
      while (true) {
        std::optional<ProceduralMap> child = KESTRAND_TRY(read_procedural_node(stream, depth + 1));
        if (!child) break;
        items.push_back(DataItem{300, name});
        items.push_back(DataItem{277, child->value_16});
        node.children.push_back(ProceduralChild{std::move(name), std::move(*child)});
        std::optional<DxfPair> next = KESTRAND_TRY(stream.next_group_pair());
        if (!next) break;
        if (next->code == 300) {
          name = next->text;
          continue;
        }
        if (next->code == 292) {
          node.value_8 = next->value.is_bool() && next->value.detail != 0 ? 1 : 0;
          break;
        }
        stream.push_back(std::move(*next));
        break;
      }
      break;
    }
    default:
      stream.push_back(std::move(*value));
      return std::optional<ProceduralMap>{std::move(node)};
  }
  node.source = std::move(items);
  return std::optional<ProceduralMap>{std::move(node)};
}

// The procedural texture of a map whose source group holds 2: the node tree
// that follows in the stream, from its top node.
CadResult<std::optional<ProceduralMap>> read_material_procedural_map(DxfSectionReader& reader) {
  return read_procedural_node(reader.stream, 0);
}

namespace {

struct MaterialMapCodes {
  std::int32_t file, source, blend, projection, tiling, auto_transform, transform;
};
constexpr std::array<MaterialMapCodes, 6> kFirstPartMaps = {{
    {3, 72, 42, 73, 74, 75, 43},       {4, 77, 46, 78, 79, 170, 47},       {6, 171, 48, 172, 173, 174, 49},
    {7, 175, 141, 176, 177, 178, 142}, {8, 179, 143, 270, 271, 272, 144}, {9, 273, 146, 274, 275, 276, 147},
}};

std::uint8_t material_byte(const DxfPair& pair) {
  if (pair.value.is_bool()) return pair.value.detail != 0 ? 1 : 0;
  const auto v = pair_as_int16(pair);
  return v ? static_cast<std::uint8_t>(*v & 0xFF) : 0;
}

std::int16_t material_short(const DxfPair& pair) { return pair_as_int16(pair).value_or(0); }
std::int32_t material_int32(const DxfPair& pair) { return pair_as_int32(pair).value_or(0); }
double material_real(const DxfPair& pair) { return pair_as_real(pair).value_or(0.0); }

std::optional<std::int32_t> material_color(const DxfPair& pair) {
  if (!pair.value.is_int() || pair.value.integer < INT32_MIN || pair.value.integer > 4294967295LL) return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(pair.value.integer));
}

// The map's scale, offset and rotation from its 4 x 4 transform (row order).
void apply_map_transform(MaterialMap& map, const std::array<double, 16>& m) {
  map.scale_u = std::hypot(m[0], m[1]);
  map.scale_v = std::hypot(m[4], m[5]);
  map.angle = std::atan2(-m[1], m[0]);
  map.offset_u = m[3];
  map.offset_v = m[7];
}

}  // namespace

CadResult<Material> read_material_object(DxfSectionReader& reader) {
  DxfPairStream& stream = reader.stream;
  Material material;
  for (MaterialMap& map : material.channels) {
    map.tiling = 1;
    map.auto_transform = 1;
    map.use_current_scene = true;
  }
  // Colours and factors in the codec's order: three (method, factor, value)
  // colours, gloss, opacity, refraction index, translucence, self
  // illumination, reflectivity, illumination model, channel flags, mode.
  std::array<std::int16_t, 3> methods{0, 0, 0};
  std::array<double, 3> factors{1.0, 1.0, 1.0};
  std::array<std::optional<std::int32_t>, 3> colors{};
  std::array<double, 6> scalars{0.5, 1.0, 1.0, 0.0, 0.0, 0.0};
  std::int32_t illumination_model = 0;
  std::int32_t channel_flags = 127;
  std::int32_t mode = 0;
  bool later = false;
  bool ambient_taken = false;
  std::array<std::array<double, 16>, 7> transforms{};
  std::array<std::size_t, 7> transform_count{};
  std::array<bool, 7> source_given{};
  // A procedural map whose node did not follow its source group: the writer
  // puts the node after the map's sixteen transform values, so it is read there.
  std::array<bool, 7> node_pending{};
  // Maps whose source group says procedural texture.
  std::array<bool, 7> procedural_source{};
  for (auto& t : transforms) t = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  while (true) {
    std::optional<DxfPair> pair = KESTRAND_TRY(next_object_pair(stream));
    if (!pair) break;
    const std::int32_t code = pair->code;
    if (code == 290 || code == 293 || (code >= 460 && code <= 464)) {
      later = true;
      material.has_advanced_settings = true;
    }
    // The map codes, first by the maps of the current part.
    bool map_code = false;
    for (std::size_t i = 0; i < 7 && !map_code; ++i) {
      const bool normal = i == 6;
      if (normal != later && (i == 0 || normal)) continue;
      const MaterialMapCodes& codes = kFirstPartMaps[normal ? 0 : i];
      if (later && i == 4 && (code == 270 || code == 271 || code == 272)) continue;
      if (later && i == 5 && code == 273) continue;
      MaterialMap& map = material.channels[i];
      map_code = true;
      if (code == codes.file) map.file_name = pair->text;
      else if (code == codes.blend) map.blend_factor = material_real(*pair);
      else if (code == codes.projection) map.projection = material_byte(*pair);
      else if (code == codes.tiling) map.tiling = material_byte(*pair);
      else if (code == codes.auto_transform) map.auto_transform = material_byte(*pair);
      else if (code == codes.transform) {
        if (transform_count[i] < 16) transforms[i][transform_count[i]++] = material_real(*pair);
        if (transform_count[i] == 16 && node_pending[i]) {
          node_pending[i] = false;
          map.procedural = KESTRAND_TRY(read_material_procedural_map(reader));
        }
      } else if (code == codes.source) {
        source_given[i] = true;
        const std::uint8_t source = material_byte(*pair);
        map.use_current_scene = source == 0;
        procedural_source[i] = source == 2;
        if (pair->value.is_int() && (pair->value.integer & 0xFF) == 2) {
          map.procedural = KESTRAND_TRY(read_material_procedural_map(reader));
          node_pending[i] = !map.procedural && transform_count[i] < 16;
        }
      } else {
        map_code = false;
      }
    }
    if (map_code) continue;
    switch (code) {
      case 1: material.name = pair->text; break;
      case 2: material.description = pair->text; break;
      case 5: if (const auto h = strict_handle(*pair)) material.common.handle = *h; break;
      case 330: if (const auto h = strict_handle(*pair)) material.common.owner = *h; break;
      case 102: {
        const std::string_view t = trim_white_space(pair->text);
        if (t == "{ACAD_REACTORS") material.common.reactors = KESTRAND_TRY(read_reactors_group(stream));
        else if (t == "{ACAD_XDICTIONARY") material.common.extension_dictionary = KESTRAND_TRY(read_xdictionary_group(stream));
        break;
      }
      case 70: methods[0] = material_byte(*pair); break;
      case 40: factors[0] = material_real(*pair); break;
      case 90:
        if (methods[0] == 1 && !ambient_taken) {
          colors[0] = material_color(*pair);
          ambient_taken = true;
        } else {
          scalars[4] = static_cast<double>(material_int32(*pair));
        }
        break;
      case 71: methods[1] = material_byte(*pair); break;
      case 41: factors[1] = material_real(*pair); break;
      case 91: colors[1] = material_color(*pair); break;
      case 76: methods[2] = material_byte(*pair); break;
      case 45: factors[2] = material_real(*pair); break;
      case 92: colors[2] = material_color(*pair); break;
      case 44: scalars[0] = material_real(*pair); break;
      case 140: scalars[1] = material_real(*pair); break;
      case 145: scalars[2] = material_real(*pair); break;
      case 148: scalars[3] = material_real(*pair); break;
      case 149: scalars[4] = material_real(*pair); break;
      case 468: scalars[5] = material_real(*pair); break;
      case 93: illumination_model = material_int32(*pair); break;
      case 94: channel_flags = material_int32(*pair); break;
      case 282: mode = material_short(*pair); break;
      case 290: material.value_290 = pair->value.as_bool().value_or(false); break;
      case 293: material.value_293 = pair->value.as_bool().value_or(false); break;
      case 460: material.value_460 = material_real(*pair); break;
      case 461: material.value_461 = material_real(*pair); break;
      case 462: material.value_462 = material_real(*pair); break;
      case 463: material.value_463 = material_real(*pair); break;
      case 464: material.value_464 = material_real(*pair); break;
      case 270: if (later) material.value_270 = material_short(*pair); break;
      case 271: if (later) material.normal_map_method = material_short(*pair); break;
      case 465: if (later) material.normal_map_strength = material_real(*pair); break;
      case 272: if (later) material.value_272 = material_short(*pair); break;
      case 273: if (later) material.value_273 = material_short(*pair); break;
      default: break;
    }
  }
  for (std::size_t i = 0; i < 7; ++i) {
    if (transform_count[i] > 0) apply_map_transform(material.channels[i], transforms[i]);
    // A procedural map without its texture keeps its source with the default
    // texture (two colours of method 0 and factor 1.0), so that it is not
    // written back as a file map.
    if (procedural_source[i] && !material.channels[i].procedural) {
      ProceduralMap texture;
      texture.first = ProceduralMapColor{0, 0, 1.0, false};
      texture.second = ProceduralMapColor{0, 0, 1.0, false};
      material.channels[i].procedural = std::move(texture);
    }
  }
  // The built-in materials list only the map sources that are not a file (the
  // writer writes them so too): a map of theirs without a source is a file map.
  const bool builtin = vorn::equals_ignoring_ascii_case(material.name, "GLOBAL") ||
                       vorn::equals_ignoring_ascii_case(material.name, "BYLAYER") ||
                       vorn::equals_ignoring_ascii_case(material.name, "BYBLOCK");
  for (std::size_t i = 0; i < 6 && builtin; ++i) {
    if (!source_given[i]) material.channels[i].use_current_scene = false;
  }
  auto& values = material.colors_and_factors.values;
  for (std::size_t i = 0; i < 3; ++i) {
    values.emplace_back(methods[i]);
    values.emplace_back(factors[i]);
    values.emplace_back(colors[i] ? TypedValue(*colors[i]) : TypedValue());
  }
  for (double value : scalars) values.emplace_back(value);
  values.emplace_back(illumination_model);
  values.emplace_back(channel_flags);
  values.emplace_back(static_cast<std::int16_t>(mode));
  return material;
}

}  // namespace kestrand
