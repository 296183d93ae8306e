// Starting records with arguments.
#include "support/entity_defaults.h"

#include "geometry/dimension_transform.h"

namespace kestrand {

// The default value is stored in the text field. The strings are taken by value and moved in, so a
// caller passing temporaries pays for no copy.
AttDef AttDef::make(std::string tag, std::string prompt, std::string default_value) {
  AttDef attdef;
  attdef.tag = std::move(tag);
  attdef.prompt = std::move(prompt);
  attdef.text = std::move(default_value);
  return attdef;
}

Dimension Dimension::new_ordinate(const Vector3& feature_location, const Vector3& leader_end, bool x_type) {
  Dimension dimension = Dimension::default_of_type(6);
  // A reference into the variant, so the assignments below change the record that is returned.
  auto& ordinate = std::get<DimensionOrdinate>(dimension.value);
  ordinate.origin = {};
  ordinate.feature_point = feature_location;
  ordinate.leader_end = leader_end;
  ordinate.x_type = x_type;
  ordinate.data.definition_point = {};
  // Computed last, because it is derived from the ordinate record filled in above.
  ordinate.data.measurement = ordinate_dimension_measurement(ordinate);
  return dimension;
}

}  // namespace kestrand
