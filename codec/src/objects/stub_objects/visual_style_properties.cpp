// Visual style property layouts and their defaults.
#include "objects/stub_objects/visual_style_properties.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrand {

namespace {

// Builds the AC1024 list by laying stored values over a full set of defaults and then writing six
// members of the style on top. The legacy list is drawn from that result through the position
// table unless the style already stores 24 values, while the extended list looks only at the
// stored list. The style is only read, so the three builders can run in any order. The size of the
// stored list alone decides which layout it is taken to have.
VisualStyleProperty prop(VisualStyleProperty::Value value, int16_t flag = 1) { return {std::move(value), flag}; }

// The order of the entries is the AC1024 position. Positions 0 to 3, 7 and 8 come from members of
// the style, and these are exactly the positions no legacy value maps to.
std::vector<VisualStyleProperty> ac1024_defaults(const VisualStyle& s) {
  return {
      prop(int32_t{s.value_71}),         prop(int32_t{s.value_72}),     prop(int32_t{s.value_73}),
      prop(static_cast<int32_t>(s.bits_90)), prop(0.6),                 prop(30.0),
      prop(CadColor::index(7)),          prop(s.value_74),              prop(s.value_91),
      prop(CadColor::by_layer()),        prop(CadColor::by_block()),    prop(int32_t{1}),
      prop(int32_t{1}),                  prop(1.0),                     prop(int32_t{0}),
      prop(CadColor::by_layer()),        prop(1.0),                     prop(int32_t{1}),
      prop(int32_t{6}),                  prop(int32_t{2}),              prop(CadColor::by_layer()),
      prop(int32_t{5}),                  prop(int32_t{0}),              prop(int32_t{0}),
      prop(false),                       prop(int32_t{1}),              prop(0.0),
      prop(int32_t{0}),
  };
}

// Legacy position -> AC1024 position; positions 18 and 23 have none.
constexpr int kLegacyToAc1024[24] = {4, 5, 6, 9, 10, 11, 13, 14, 15, 16, 17, 18,
                                     19, 20, 21, 22, 23, 24, -1, 12, 25, 26, 27, -1};

// Colours and text give no number, which makes convert hand them back as stored.
std::optional<double> as_number(const VisualStyleProperty::Value& value) {
  if (const auto* v = std::get_if<int16_t>(&value)) return *v;
  if (const auto* v = std::get_if<int32_t>(&value)) return *v;
  if (const auto* v = std::get_if<double>(&value)) return *v;
  if (const auto* v = std::get_if<bool>(&value)) return *v ? 1.0 : 0.0;
  return std::nullopt;
}

// A legacy value converted to the kind of the AC1024 default it replaces.
VisualStyleProperty::Value convert(const VisualStyleProperty::Value& stored, const VisualStyleProperty::Value& target,
                                   int target_position) {
  std::optional<double> number = as_number(stored);
  if (number) {
    if (std::holds_alternative<int32_t>(target)) {
      // NaN has to leave before the clamp: fmin and fmax drop a NaN operand, so it would come out
      // as 2147483647.
      if (std::isnan(*number)) return int32_t{0};
      // Truncates toward zero and clamps, because casting a double outside the int32_t range is
      // undefined: -3.7 gives -3 and 1e12 gives 2147483647.
      double clamped = std::fmax(-2147483648.0, std::fmin(2147483647.0, std::trunc(*number)));
      return static_cast<int32_t>(clamped);
    }
    if (std::holds_alternative<double>(target)) {
      // Positions 4 and 5 hold magnitudes here; visual_style_legacy_properties puts the sign back
      // from bits_90.
      if (target_position == 4 || target_position == 5) return std::fabs(*number);
      return *number;
    }
    if (std::holds_alternative<bool>(target)) return !(*number == 0.0);
  }
  return stored;
}

}  // namespace

std::vector<VisualStyleProperty> visual_style_properties(const VisualStyle& style) {
  std::vector<VisualStyleProperty> out = ac1024_defaults(style);
  const std::vector<VisualStyleProperty>& stored = style.properties;
  const size_t n = stored.size();
  // Values past the first 28 are left to visual_style_extended_properties.
  if (n >= 28) {
    for (size_t i = 0; i < 28; ++i) out[i] = stored[i];
  } else if (n == 24) {
    for (int legacy = 0; legacy < 24; ++legacy) {
      int target = kLegacyToAc1024[legacy];
      if (target < 0) continue;
      const VisualStyleProperty& value = stored[static_cast<size_t>(legacy)];
      out[static_cast<size_t>(target)].value = convert(value.value, out[static_cast<size_t>(target)].value, target);
      out[static_cast<size_t>(target)].flag = value.flag;
    }
  } else {
    // With any other size the stored values are taken as leading AC1024 positions: 5 values
    // replace positions 0 to 4 and the rest keep their defaults.
    for (size_t i = 0; i < n; ++i) out[i] = stored[i];
  }
  // Must follow the overlay, since a stored list may have replaced these positions. The members
  // win, but each flag stays as the overlay left it.
  out[0].value = int32_t{style.value_71};
  out[1].value = int32_t{style.value_72};
  out[2].value = int32_t{style.value_73};
  out[3].value = static_cast<int32_t>(style.bits_90);
  out[7].value = style.value_74;
  out[8].value = style.value_91;
  return out;
}

std::vector<VisualStyleProperty> visual_style_legacy_properties(const VisualStyle& style) {
  // A stored legacy list goes out untouched, keeping its own signs and its values at positions 18
  // and 23.
  if (style.properties.size() == 24) return style.properties;
  std::vector<VisualStyleProperty> full = visual_style_properties(style);
  std::vector<VisualStyleProperty> out;
  out.reserve(24);
  for (int legacy = 0; legacy < 24; ++legacy) {
    int source = kLegacyToAc1024[legacy];
    if (legacy == 18) {
      out.push_back(prop(int16_t{0}));
    } else if (legacy == 23) {
      out.push_back(prop(0.0));
    } else {
      out.push_back(full[static_cast<size_t>(source)]);
    }
  }
  // Bit 0 of bits_90 gives the sign of position 0 and bit 1 that of position 1, a set bit meaning
  // positive: with bits_90 equal to 1, 0.6 and 30.0 become 0.6 and -30.0.
  for (int position : {0, 1}) {
    if (auto* value = std::get_if<double>(&out[static_cast<size_t>(position)].value)) {
      bool positive = (style.bits_90 >> position) & 1u;
      *value = positive ? std::fabs(*value) : -std::fabs(*value);
    }
  }
  return out;
}

std::vector<VisualStyleProperty> visual_style_extended_properties(const VisualStyle& style) {
  // The end iterator is exclusive, so 58 values are needed to reach position 57; a shorter tail is
  // not merged with the defaults.
  if (style.properties.size() >= 58) {
    return std::vector<VisualStyleProperty>(style.properties.begin() + 28, style.properties.begin() + 58);
  }
  std::vector<VisualStyleProperty> out = {
      prop(false), prop(true),  prop(true),  prop(false), prop(false), prop(false), prop(false),
      prop(false), prop(false), prop(int32_t{50}), prop(0.0), prop(1.0), prop(int32_t{0}),
      prop(CadColor::rgb(0, 0, 0)), prop(int32_t{50}), prop(int32_t{3}), prop(CadColor::rgb(0, 0, 255)),
      prop(false), prop(int32_t{50}), prop(int32_t{50}), prop(int32_t{50}), prop(false), prop(int32_t{50}),
      prop(CadColor::by_layer(), 0), prop(1.0, 0), prop(int32_t{2}), prop(std::string("strokes_ogs.tif")),
      prop(false), prop(1.0), prop(1.0),
  };
  return out;
}

}  // namespace kestrand
