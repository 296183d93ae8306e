// Attribute property overrides onto a base set of common properties.
#include "vorn/doc/attribute_overrides.h"

#include <gtest/gtest.h>

namespace vorn::doc {
namespace {

// Each property gets a distinct value, so a test can see both what an override replaced and what
// it left alone. The linetype scale and the xdata have no override and must come through
// unchanged.
EntityCommon base_common() {
  EntityCommon base;
  base.layer = "Walls";
  base.linetype = "Dashed";
  base.lineweight = Lineweight::value(35);
  base.color = Color::index(3);
  base.linetype_scale = 2.0;
  base.set_xdata({{"VORN", 1001}});
  return base;
}

TEST(AttributeOverrides, Table) {
  const EntityCommon base = base_common();
  // With nothing overridden the result equals the base in full.
  EXPECT_EQ(apply_property_overrides(AttributeOverrides{}, base), base);

  AttributeOverrides colour_only;
  colour_only.color_override = Color::index(1);
  EntityCommon coloured = apply_property_overrides(colour_only, base);
  EXPECT_EQ(coloured.color, Color::index(1));
  EXPECT_EQ(coloured.layer, "Walls");
  EXPECT_EQ(coloured.linetype, "Dashed");
  EXPECT_EQ(coloured.lineweight, Lineweight::value(35));

  AttributeOverrides by_block;
  // By-block is a value like any other here: it replaces the base's 35 and does not mean that no
  // override is set.
  by_block.lineweight_override = Lineweight::by_block();
  EXPECT_EQ(apply_property_overrides(by_block, base).lineweight, Lineweight::by_block());

  AttributeOverrides empty_layer;
  // An override counts by being set, not by its content, so an empty name replaces "Walls".
  empty_layer.layer_override = "";
  EntityCommon out = apply_property_overrides(empty_layer, base);
  EXPECT_EQ(out.layer, "");
  EXPECT_EQ(out.xdata(), base.xdata());
  EXPECT_EQ(out.linetype_scale, 2.0);
}

TEST(AttributeOverrides, FromAttributeRecord) {
  AttributeRecord attribute;
  EXPECT_FALSE(AttributeOverrides::of(attribute).any());
  attribute.linetype_override = "Hidden";
  attribute.layer_override = "Text";
  // A record can be passed directly, without first extracting its overrides with
  // AttributeOverrides::of; the two ways are compared below.
  EntityCommon out = apply_property_overrides(attribute, base_common());
  EXPECT_EQ(out.linetype, "Hidden");
  EXPECT_EQ(out.layer, "Text");
  EXPECT_EQ(out.color, Color::index(3));
  EXPECT_TRUE(AttributeOverrides::of(attribute).any());

  // All four set: the record and its overrides give the same properties.
  attribute.lineweight_override = Lineweight::by_block();
  attribute.color_override = Color::true_color(1, 2, 3);
  const EntityCommon from_record = apply_property_overrides(attribute, base_common());
  EXPECT_EQ(from_record, apply_property_overrides(AttributeOverrides::of(attribute), base_common()));
  EXPECT_EQ(from_record.lineweight, Lineweight::by_block());
  EXPECT_EQ(from_record.color, Color::true_color(1, 2, 3));
  EXPECT_EQ(from_record.linetype_scale, 2.0);
}

}  // namespace
}  // namespace vorn::doc
