// Attribute property overrides.
#include "vorn/doc/attribute_overrides.h"

namespace vorn::doc {

// The values are matched by position, so their order must follow the declaration of
// AttributeOverrides.
AttributeOverrides AttributeOverrides::of(const AttributeRecord& attribute) {
  return AttributeOverrides{attribute.layer_override, attribute.linetype_override,
                            attribute.lineweight_override, attribute.color_override};
}

// Works on a copy of base: a property without an override keeps its base value, and base itself is
// unchanged. The tests ask whether an override is present, not what it holds.
EntityCommon apply_property_overrides(const AttributeOverrides& overrides, const EntityCommon& base) {
  EntityCommon result = base;
  if (overrides.layer_override) result.layer = *overrides.layer_override;
  if (overrides.color_override) result.color = *overrides.color_override;
  if (overrides.linetype_override) result.linetype = *overrides.linetype_override;
  if (overrides.lineweight_override) result.lineweight = *overrides.lineweight_override;
  return result;
}

// Goes through AttributeOverrides::of so that both overloads follow one rule.
EntityCommon apply_property_overrides(const AttributeRecord& attribute, const EntityCommon& base) {
  return apply_property_overrides(AttributeOverrides::of(attribute), base);
}

}  // namespace vorn::doc
