// The records of the MATERIAL reader: colours, texture maps and procedural
// textures, whose generic value may be a named list of further textures.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kestrand/core/cad_color.h"

namespace kestrand {

struct MaterialColor {
  std::uint8_t method = 0;  // 1: the value overrides
  double factor = 1.0;
  std::optional<std::int32_t> value;
  friend bool operator==(const MaterialColor&, const MaterialColor&) = default;
};

struct ProceduralTexture;

struct NamedTextureList {
  std::vector<std::string> names;
  std::vector<ProceduralTexture> textures;  // one per name
  bool flag = false;
  friend bool operator==(const NamedTextureList&, const NamedTextureList&) = default;
};

// Kinds 0 boolean, 1 short, 2 real, 3 colour, 4 text, 5 named list; 255 none.
struct MaterialTypedValue {
  std::uint8_t kind = 255;
  std::variant<std::monostate, bool, std::int16_t, double, CadColor, std::string, NamedTextureList> value;
  friend bool operator==(const MaterialTypedValue&, const MaterialTypedValue&) = default;
};

struct ProceduralTexture {
  std::uint16_t texture_type = 0;  // 0 and 1 two-colour, 2 generic
  MaterialColor first;
  MaterialColor second;
  MaterialTypedValue generic;
  friend bool operator==(const ProceduralTexture&, const ProceduralTexture&) = default;
};

struct MaterialMapBody {
  double blend_factor = 0.0;
  std::uint8_t projection = 0;
  std::uint8_t tiling = 0;
  std::uint8_t auto_transform = 0;
  std::array<double, 16> transform{};
  std::uint8_t source = 0;  // 1 image file, 2 procedural texture
  std::string file_name;
  std::optional<ProceduralTexture> procedural;
  friend bool operator==(const MaterialMapBody&, const MaterialMapBody&) = default;
};

struct MaterialBody {
  static constexpr std::uint32_t kMaxListDepth = 7;

  std::string name;         // 1
  std::string description;  // 2
  MaterialColor ambient;
  MaterialColor diffuse;
  MaterialMapBody diffuse_map;
  MaterialColor specular;
  MaterialMapBody specular_map;
  double gloss = 0.5;  // 44
  MaterialMapBody reflection_map;
  double opacity = 1.0;  // 140
  MaterialMapBody opacity_map;
  MaterialMapBody bump_map;
  double refraction_index = 1.0;  // 145
  MaterialMapBody refraction_map;
  double translucence = 0.0;       // 148
  double self_illumination = 0.0;  // 149
  double reflectivity = 0.0;       // 468
  std::int32_t illumination_model = 0;  // 93
  std::int32_t channel_flags = 127;     // 94
  std::int32_t mode = 0;                // 282
  // Named lists nested deeper than the limit: read and left out.
  std::uint32_t dropped_nested_lists = 0;
  friend bool operator==(const MaterialBody&, const MaterialBody&) = default;
};

}  // namespace kestrand
