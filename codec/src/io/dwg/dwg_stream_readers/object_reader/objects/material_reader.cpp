// MATERIAL bodies: colours, texture maps and procedural textures.
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/objects/object_read_helpers_p.h"

namespace kestrand {

namespace {

MaterialColor read_material_color(MergedReader& r) {
  MaterialColor color;
  color.method = r.read_raw_char();
  color.factor = r.read_bit_double();
  // Only method 1 is followed by a colour value. For other methods nothing more is consumed and
  // the value keeps its default.
  if (color.method == 1) color.value = r.read_bit_long();
  return color;
}

// The kind word of a typed value: only an explicit 16- or 8-bit number
// carries one.
std::optional<std::int16_t> read_value_kind(MergedReader& r) {
  // Selector 0 is followed by 16 bits and 1 by 8 bits; 2 and 3 have no kind word and consume
  // nothing further.
  switch (r.read_2bits()) {
    case 0: return r.read_raw_short();
    case 1: return static_cast<std::int16_t>(r.read_raw_char());
    default: return std::nullopt;
  }
}

// Reads a procedural texture without keeping it: used for named lists nested
// past the depth limit. Iterative, so no nesting can exhaust the call stack.
void skip_procedural_texture(MergedReader& r) {
  // Stands in for the recursion: the last element belongs to the innermost list. A list of two
  // entries pushes 2, drops to 1 and then 0 as each name is read, and is popped once its second
  // texture is done.
  std::vector<std::int32_t> open_lists;  // entries left in each open list
  for (;;) {
    const std::int16_t type = r.read_bit_short();
    if (type == 0 || type == 1) {
      read_material_color(r);
      read_material_color(r);
    } else if (type == 2) {
      const std::optional<std::int16_t> kind = read_value_kind(r);
      // A missing kind counts as 0 and reaches the default case, which consumes no value.
      switch (kind.value_or(0)) {
        case 1: r.read_bit(); break;
        case 2: r.read_bit_short(); break;
        case 3: r.read_bit_double(); break;
        case 4: r.read_color_with_names(); break;
        case 5: r.read_text(); break;
        case 6: open_lists.push_back(r.checked_array_count(r.read_bit_short())); break;
        default: break;
      }
    }
    // Runs after each finished texture. It either starts the next entry of the innermost list or
    // closes lists that are used up, which may close several in a row when a nested list was the
    // last entry of its parent.
    for (;;) {
      if (open_lists.empty()) return;
      // After a failed read the remaining entries are ignored, so every open list is popped and
      // the loop ends.
      if (open_lists.back() > 0 && !r.any_failed()) {
        --open_lists.back();
        r.read_text();
        break;  // the entry's texture follows
      }
      open_lists.pop_back();
      r.read_bit();  // the list flag
    }
  }
}

// Calls itself for the entries of a named list, with depth counting the lists around the texture.
// The early returns keep the texture type but leave the generic value at its default.
ProceduralTexture read_procedural_texture(MergedReader& r, std::uint32_t depth, std::uint32_t& dropped) {
  ProceduralTexture texture;
  const std::int16_t type = r.read_bit_short();
  texture.texture_type = static_cast<std::uint16_t>(type);
  if (type == 0 || type == 1) {
    texture.first = read_material_color(r);
    texture.second = read_material_color(r);
    return texture;
  }
  if (type != 2) return texture;
  const std::optional<std::int16_t> kind = read_value_kind(r);
  // Past this check the default case of the switch can only mean kind 6, a named list.
  if (!kind || *kind < 1 || *kind > 6) return texture;
  MaterialTypedValue& value = texture.generic;
  switch (*kind) {
    case 1: value.value = object_reading::read_flag(r); break;
    case 2: value.value = r.read_bit_short(); break;
    case 3: value.value = r.read_bit_double(); break;
    case 4: value.value = r.read_color_with_names().color; break;
    case 5: value.value = r.read_text(); break;
    default: {
      // The outermost list has depth 0, so a list at exactly kMaxListDepth is still kept and the
      // next one down is not. A dropped list counts once, however many lists it contains.
      if (depth > MaterialBody::kMaxListDepth) {
        // Too deep to keep: read through it so the fields after it stay in place.
        ++dropped;
        const std::int32_t count = r.checked_array_count(r.read_bit_short());
        for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
          r.read_text();
          skip_procedural_texture(r);
        }
        // The flag that closes the list must be consumed here too, as the kept path does below.
        r.read_bit();
        return texture;
      }
      NamedTextureList list;
      const std::int32_t count = r.checked_array_count(r.read_bit_short());
      // A texture holds at least its BS kind (two main bits).
      list.names.reserve(object_reading::main_room(r, count, 2));
      list.textures.reserve(object_reading::main_room(r, count, 2));
      // Name and texture are pushed together, so both vectors stay the same length and share an
      // index.
      for (std::int32_t i = 0; i < count && !r.any_failed(); ++i) {
        list.names.push_back(r.read_text());
        list.textures.push_back(read_procedural_texture(r, depth + 1, dropped));
      }
      list.flag = object_reading::read_flag(r);
      value.value = std::move(list);
      break;
    }
  }
  // The stored kind counts from zero: a boolean, kind 1 in the stream, becomes 0, and a named
  // list, kind 6, becomes 5.
  value.kind = static_cast<std::uint8_t>(*kind - 1);
  return texture;
}

MaterialMapBody read_material_map(MergedReader& r, std::uint32_t& dropped) {
  MaterialMapBody map;
  map.blend_factor = r.read_bit_double();
  map.projection = r.read_raw_char();
  map.tiling = r.read_raw_char();
  map.auto_transform = r.read_raw_char();
  for (double& value : map.transform) value = r.read_bit_double();
  map.source = r.read_raw_char();
  // The source byte selects what follows: 1 a file name, 2 a procedural texture. For other values
  // the map ends here.
  if (map.source == 1) map.file_name = r.read_text();
  if (map.source == 2) map.procedural = read_procedural_texture(r, 0, dropped);
  return map;
}

}  // namespace

void DwgObjectReader::read_material(MaterialBody& out, MergedReader& r, DwgVersionClass version_class) {
  out = {};
  // One counter is shared by all the maps below, so it totals the lists dropped in the whole
  // material.
  std::uint32_t& dropped = out.dropped_nested_lists;
  out.name = r.read_text();
  out.description = r.read_text();
  out.ambient = read_material_color(r);
  out.diffuse = read_material_color(r);
  out.diffuse_map = read_material_map(r, dropped);
  out.specular = read_material_color(r);
  out.specular_map = read_material_map(r, dropped);
  out.gloss = r.read_bit_double();
  out.reflection_map = read_material_map(r, dropped);
  out.opacity = r.read_bit_double();
  out.opacity_map = read_material_map(r, dropped);
  out.bump_map = read_material_map(r, dropped);
  out.refraction_index = r.read_bit_double();
  out.refraction_map = read_material_map(r, dropped);
  // Below class 4 these fields are not read and keep their defaults.
  if (version_class >= 4) {
    out.translucence = r.read_bit_double();
    out.self_illumination = r.read_bit_double();
    out.reflectivity = r.read_bit_double();
    out.illumination_model = r.read_bit_long();
    out.channel_flags = r.read_bit_long();
    out.mode = r.read_bit_long();
  }
}

}  // namespace kestrand
