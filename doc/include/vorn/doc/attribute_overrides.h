// Attribute property overrides: an attribute's own layer, linetype,
// lineweight and colour put onto a base set of common properties.
#pragma once

#include <optional>
#include <string>

#include "vorn/doc/entity_common.h"
#include "vorn/doc/payloads.h"

namespace vorn::doc {

// The four override fields of an attribute, handed over as one unit.
struct AttributeOverrides {
  std::optional<std::string> layer_override;
  std::optional<std::string> linetype_override;
  std::optional<Lineweight> lineweight_override;
  std::optional<Color> color_override;

  static AttributeOverrides of(const AttributeRecord& attribute);
  bool any() const { return layer_override || linetype_override || lineweight_override || color_override; }

  friend bool operator==(const AttributeOverrides&, const AttributeOverrides&) = default;
};

// A copy of `base` with each present override in place of its field.
EntityCommon apply_property_overrides(const AttributeOverrides& overrides, const EntityCommon& base);
EntityCommon apply_property_overrides(const AttributeRecord& attribute, const EntityCommon& base);

}  // namespace vorn::doc
