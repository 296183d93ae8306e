// LIGHT reader. From a 295 pair on, the pairs fill the photometric (web) data
// instead of the light's own fields. The light keeps its proxy graphics (92 or
// 160 byte count and 310 chunks under the "AcDbEntity" marker) itself.
#include <algorithm>
#include <vector>

#include "io/dxf/reader/section_reader/entity_reader_loop.h"
#include "io/dxf/reader/section_reader/entity_readers.h"

namespace kestrand {
namespace {

// 290-293: a non-zero 16-bit integer or a true boolean; anything else is false.
bool switch_of(const DxfPair& pair) {
  if (const auto b = pair.value.as_bool()) return *b;
  const auto v = pair_as_int16(pair);
  return v && *v != 0;
}

// The slot of a photometric real (40-42, 46-54), or null.
double* web_real(LightWebData& web, std::int32_t code) {
  switch (code) {
    case 40: return &web.real_40;
    case 41: return &web.real_41;
    case 42: return &web.real_42;
    case 46: return &web.real_46;
    case 47: return &web.real_47;
    case 48: return &web.real_48;
    case 49: return &web.real_49;
    case 50: return &web.real_50;
    case 51: return &web.real_51;
    case 52: return &web.real_52;
    case 54: return &web.real_54;
    // 53 falls through to here as well; the photometric switch in the reader takes it.
    default: return nullptr;
  }
}

// The slot of a photometric integer (70-77), or null. As with the reals, the pointer leads into
// the given web data and is valid only as long as that object lives.
std::int16_t* web_integer(LightWebData& web, std::int32_t code) {
  switch (code) {
    case 70: return &web.int_70;
    case 71: return &web.int_71;
    case 72: return &web.int_72;
    case 73: return &web.int_73;
    case 74: return &web.int_74;
    case 75: return &web.int_75;
    case 76: return &web.int_76;
    case 77: return &web.int_77;
    default: return nullptr;
  }
}

}  // namespace

// Each pair passes up to three stages: codes with one meaning throughout, then the photometric
// data once a 295 was seen, then the light's own fields. The order of the pairs therefore matters:
// a 40 before the 295 is the intensity, a 40 after it fills real_40.
CadResult<Light> read_light_entity(DxfPairStream& stream) {
  Light light;
  std::optional<LightWebData> web;
  std::string marker;
  ProxyGraphicsPairs proxy;
  PointAccumulator position;
  PointAccumulator target;
  KESTRAND_TRY(read_entity_pairs(stream, light.common, [&](const DxfPair& pair) {
    // The marker is the text of the latest 100 pair, compared exactly, so case and blanks count.
    const bool entity_part = marker == "AcDbEntity";
    switch (pair.code) {
      case 10: case 20: case 30: position.accept(pair); return true;
      case 11: case 21: case 31: target.accept(pair); return true;
      case 91:
        if (const auto v = pair_as_int16(pair)) light.shadow_map_size = *v;
        return true;
      // Outside the entity part these codes are declined without being offered to the proxy
      // collector.
      case 92: case 160: case 310: return entity_part && proxy.take(pair);
      case 100: marker = pair.text; return true;
      case 291: light.plot_glyph = switch_of(pair); return true;
      case 292: light.use_attenuation_limits = switch_of(pair); return true;
      case 293: light.cast_shadows = switch_of(pair); return true;
      case 295:
        light.has_web = true;
        // A repeated 295 keeps the photometric values already gathered.
        if (!web) web.emplace();
        return true;
      case 421: {
        const auto v = pair.value.as_int();
        // The range admits a 32-bit colour written as signed or unsigned. -1 becomes 0xFFFFFFFF
        // and, with the top byte masked off, 0xFFFFFF; an unreadable or larger value gives 0.
        const bool fits = v && *v >= -2147483648LL && *v <= 4294967295LL;
        light.light_color = CadColor::from_rgb24(fits ? static_cast<std::uint32_t>(*v) & 0xFFFFFFu : 0u);
        return true;
      }
      default: break;
    }
    // Has to stand before the second switch, because codes such as 40, 50, 70 and 290 occur in
    // both. Every path in this block returns, so after a 295 the fields below can no longer
    // change, and codes like 1 or 280 are declined.
    if (web) {
      // Photometric mode.
      if (double* slot = web_real(*web, pair.code)) {
        *slot = pair_as_real(pair).value_or(0.0);
        return true;
      }
      // As for the photometric reals, an unreadable value stores 0 here, while most of the light's
      // own numbers keep what they had.
      if (std::int16_t* slot = web_integer(*web, pair.code)) {
        *slot = pair_as_int16(pair).value_or(0);
        return true;
      }
      switch (pair.code) {
        // No photometric point is read: 43, 53 and 63 are dropped and the point stays (1, 1, 1).
        case 43: case 53: case 63: return true;
        case 290: web->flag_290 = switch_of(pair); return true;
        case 300: web->web_file = pair.text; return true;
        default: return false;
      }
    }
    switch (pair.code) {
      case 1: light.light_name = pair.text; return true;
      case 40: take_real(pair, light.intensity); return true;
      case 41: take_real(pair, light.attenuation_start); return true;
      case 42: take_real(pair, light.attenuation_end); return true;
      case 50: take_real(pair, light.hotspot_angle); return true;
      case 51: take_real(pair, light.falloff_angle); return true;
      // Shares its field with 421, so before a 295 the later of the two wins. An unreadable colour
      // resets it to by-layer.
      case 63: light.light_color = color_of_pair(pair).value_or(CadColor::by_layer()); return true;
      case 70:
        if (const auto v = pair_as_int32(pair)) light.light_type = *v;
        return true;
      case 72:
        if (const auto v = pair_as_int32(pair)) light.attenuation_type = *v;
        return true;
      case 73:
        if (const auto v = pair_as_int32(pair)) light.shadow_type = *v;
        return true;
      case 90:
        if (const auto v = pair_as_int32(pair)) light.light_version = *v;
        return true;
      case 280: {
        const auto v = pair_as_int16(pair);
        // Clamped before the cast to 8 bits, so 300 becomes 255 and -5 becomes 0 instead of
        // wrapping. An unreadable value gives 0.
        light.shadow_softness = v ? static_cast<std::uint8_t>(std::clamp<std::int16_t>(*v, 0, 255)) : 0;
        return true;
      }
      case 290: light.is_on = switch_of(pair); return true;
      default: return false;
    }
  }));
  // A point that was not completed becomes Vector3{}, whatever the light started with.
  light.position = position.finish().value_or(Vector3{});
  light.target = target.finish().value_or(Vector3{});
  if (web) {
    web->web_vector = {1.0, 1.0, 1.0};
    // Reached only after a 295, so has_web and the web data are set together.
    light.web = std::move(web);
  }
  // Comes after the loop because the proxy graphics are spread over several pairs.
  proxy.finish(light.common);
  return light;
}

}  // namespace kestrand
