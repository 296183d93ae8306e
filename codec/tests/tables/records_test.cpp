/*
 * Checks the defaults that the named constructors of layer, viewport and dimension-style records
 * fill in, then files one record of each of ten types in a Table of that type. Record types filed
 * without a named constructor here go through a small local helper that sets just the name and
 * handle. The look-ups at the end use a different letter case from the filed names, so they also
 * cover the table's case folding.
 */
#include "tables/records.h"

#include <gtest/gtest.h>

#include "tables/table.h"

using namespace kestrand;

namespace {
// T must be default-constructible with assignable name and handle members; its other fields keep
// the type's own defaults.
template <typename T>
T named(std::string name, uint64_t handle = 0) {
  T record;
  record.name = std::move(name);
  record.handle = handle;
  return record;
}
}  // namespace

TEST(Records, NamedConstructorsCarryDefaults) {
  LayerRecord layer = LayerRecord::named("0");
  EXPECT_EQ(layer.color, CadColor::index(7));
  EXPECT_EQ(layer.line_type, "Continuous");
  EXPECT_EQ(layer.line_weight, LineWeight::by_default());
  EXPECT_TRUE(layer.plot);
  EXPECT_FALSE(layer.off || layer.frozen || layer.locked);

  VPortRecord vport = VPortRecord::named("*Active");
  EXPECT_EQ(vport.view_height, 10.0);
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(vport.view_center, (Point2{0, 0}));
  EXPECT_EQ(vport.snap_spacing, (Point2{0.5, 0.5}));

  DimStyleRecord style = DimStyleRecord::named("Standard");
  EXPECT_EQ(style.dimpost, "<>");
  EXPECT_EQ(style.dimexo, 0.625);
  EXPECT_EQ(style.dimlwd, -2);
  EXPECT_EQ(style.handle, 0u);
  EXPECT_EQ(style.dimtxsty, 0u);
}

TEST(Records, EveryRecordTypeFitsATable) {
  Table<BlockRecord> blocks;
  Table<VxRecord> vx;
  Table<UcsRecord> ucs;
  Table<ViewRecord> views;
  Table<AppIdRecord> apps;
  Table<LayerRecord> layers;
  Table<VPortRecord> vports;
  Table<DimStyleRecord> dims;
  Table<LineTypeRecord> ltypes;
  Table<TextStyleRecord> styles;
  ASSERT_TRUE(blocks.add(BlockRecord::named("*Model_Space")).ok());
  vx.add_disambiguated(named<VxRecord>("", 5));
  ASSERT_TRUE(ucs.add(named<UcsRecord>("U")).ok());
  ASSERT_TRUE(views.add(named<ViewRecord>("V")).ok());
  ASSERT_TRUE(apps.add(named<AppIdRecord>("ACAD", 1)).ok());
  ASSERT_TRUE(layers.add(LayerRecord::named("Walls")).ok());
  vports.add_disambiguated(VPortRecord::named("*Active"));
  ASSERT_TRUE(dims.add(DimStyleRecord::named("Standard")).ok());
  ASSERT_TRUE(ltypes.add(named<LineTypeRecord>("Continuous")).ok());
  ASSERT_TRUE(styles.add(named<TextStyleRecord>("Standard")).ok());
  EXPECT_NE(layers.get("WALLS"), nullptr);
  EXPECT_NE(blocks.get("*model_space"), nullptr);
}
