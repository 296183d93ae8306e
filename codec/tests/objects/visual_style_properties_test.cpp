/*
 * Checks how a VisualStyle record is turned into three property lists: a full one of 28 entries, a
 * legacy one of 24 and an extended one of 30. Extended entry i stands for position 28 + i, so it
 * continues where the full list ends. The length of the stored list decides how it is read: 24
 * entries are remapped to their full positions and converted, while 25 or 30 entries are copied
 * index by index. What the record does not supply is filled with defaults.
 */
#include "objects/stub_objects/visual_style_properties.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrand;

namespace {

VisualStyleProperty prop(VisualStyleProperty::Value value, int16_t flag = 1) { return {std::move(value), flag}; }

}  // namespace

TEST(VisualStyleProperties, DefaultsOfAnEmptyRecord) {
  VisualStyle style;
  auto full = visual_style_properties(style);
  // An ASSERT, so a list of the wrong length ends the test before the indexing below can run past
  // its end.
  ASSERT_EQ(full.size(), 28u);
  for (size_t i : {0, 1, 2, 3, 7, 8}) EXPECT_EQ(full[i].value, VisualStyleProperty::Value(int32_t{0})) << i;
  EXPECT_EQ(full[4].value, VisualStyleProperty::Value(0.6));
  EXPECT_EQ(full[24].value, VisualStyleProperty::Value(false));

  auto legacy = visual_style_legacy_properties(style);
  ASSERT_EQ(legacy.size(), 24u);
  // Entry 0 is the full list's position 4 with its sign turned: 0.6 there, -0.6 here, because
  // bits_90 is zero in a fresh record.
  const std::vector<VisualStyleProperty::Value> expected = {
      -0.6, -30.0, CadColor::index(7), CadColor::by_layer(), CadColor::by_block(), int32_t{1}, 1.0, int32_t{0},
      CadColor::by_layer(), 1.0, int32_t{1}, int32_t{6}, int32_t{2}, CadColor::by_layer(), int32_t{5}, int32_t{0},
      int32_t{0}, false, int16_t{0}, int32_t{1}, int32_t{1}, 0.0, int32_t{0}, 0.0};
  for (size_t i = 0; i < 24; ++i) {
    EXPECT_EQ(legacy[i].value, expected[i]) << i;
    EXPECT_EQ(legacy[i].flag, 1) << i;
  }
  auto extended = visual_style_extended_properties(style);
  ASSERT_EQ(extended.size(), 30u);
  EXPECT_EQ(extended[26].value, VisualStyleProperty::Value(std::string("strokes_ogs.tif")));
  EXPECT_EQ(extended[23].flag, 0);
  EXPECT_EQ(extended[24].flag, 0);
}

TEST(VisualStyleProperties, LegacyListsConvert) {
  VisualStyle style;
  style.properties = visual_style_legacy_properties(VisualStyle{});
  style.properties[0] = prop(-0.25);
  // Above the int32 range, so the conversion saturates at 2147483647.
  style.properties[5] = prop(3.7e9);  // AC1024 position 11 is an Int
  // Converts by dropping the fraction, giving -1 and not -2.
  style.properties[7] = prop(-1.9);   // position 14
  // Any flag other than the default 1 shows that the flag travels with the value; 2 becomes true.
  style.properties[17] = prop(int32_t{2}, 0);  // position 24, a Bool
  EXPECT_EQ(visual_style_legacy_properties(style), style.properties);  // a legacy list stays as it is
  // Set only after the equality check above, since a NaN is unequal to itself and would make that
  // comparison fail. It converts to 0.
  style.properties[10] = prop(std::nan(""));  // position 17
  auto full = visual_style_properties(style);
  EXPECT_EQ(full[4].value, VisualStyleProperty::Value(0.25));
  EXPECT_EQ(full[5].value, VisualStyleProperty::Value(30.0));
  EXPECT_EQ(full[11].value, VisualStyleProperty::Value(int32_t{2147483647}));
  EXPECT_EQ(full[14].value, VisualStyleProperty::Value(int32_t{-1}));
  EXPECT_EQ(full[17].value, VisualStyleProperty::Value(int32_t{0}));
  EXPECT_EQ(full[24].value, VisualStyleProperty::Value(true));
  EXPECT_EQ(full[24].flag, 0);
}

TEST(VisualStyleProperties, CopiesByPositionAndFixedFieldsWin) {
  VisualStyle style;
  style.value_71 = 4;
  style.bits_90 = 3;
  // With 25 entries the list is not taken for a legacy one, so index 5 stays position 5.
  style.properties.assign(25, prop(int16_t{9}, 7));
  auto full = visual_style_properties(style);
  EXPECT_EQ(full[5].value, VisualStyleProperty::Value(int16_t{9}));  // copied, not remapped
  // value_71 replaces the copied 9, yet the next line shows that the copied flag 7 is kept.
  EXPECT_EQ(full[0].value, VisualStyleProperty::Value(int32_t{4}));
  EXPECT_EQ(full[0].flag, 7);
  EXPECT_EQ(full[25].value, VisualStyleProperty::Value(int32_t{1}));
  // Positions 4 and 5 no longer hold doubles: no sign rule.
  auto legacy = visual_style_legacy_properties(style);
  EXPECT_EQ(legacy[0].value, VisualStyleProperty::Value(int16_t{9}));

  // Sixty entries reach past position 57, so the extended values come from the list, beginning at
  // index 28.
  VisualStyle sixty;
  sixty.properties.assign(60, prop(int32_t{42}));
  sixty.properties[28] = prop(true);
  EXPECT_EQ(visual_style_extended_properties(sixty)[0].value, VisualStyleProperty::Value(true));
  EXPECT_EQ(visual_style_extended_properties(sixty).size(), 30u);
  VisualStyle thirty;
  // Entries 28 and 29 exist here but do not make a whole extended block, so its defaults are used;
  // position 27 is still copied.
  thirty.properties.assign(30, prop(int32_t{42}));
  EXPECT_EQ(visual_style_extended_properties(thirty)[0].value, VisualStyleProperty::Value(false));
  EXPECT_EQ(visual_style_properties(thirty)[27].value, VisualStyleProperty::Value(int32_t{42}));

  VisualStyle signs;
  // With only the lowest bit set, the first value stays positive while the second is still
  // negated.
  signs.bits_90 = 1;
  auto signed_legacy = visual_style_legacy_properties(signs);
  EXPECT_EQ(signed_legacy[0].value, VisualStyleProperty::Value(0.6));
  EXPECT_EQ(signed_legacy[1].value, VisualStyleProperty::Value(-30.0));
}

// The 30 values of the extended layout a record without them gets, with their flags.
TEST(VisualStyleProperties, ExtendedDefaults) {
  using V = VisualStyleProperty::Value;
  const std::vector<VisualStyleProperty> expected = {
      prop(false), prop(true), prop(true), prop(false), prop(false), prop(false), prop(false), prop(false),
      prop(false), prop(int32_t{50}), prop(0.0), prop(1.0), prop(int32_t{0}), prop(CadColor::rgb(0, 0, 0)),
      prop(int32_t{50}), prop(int32_t{3}), prop(CadColor::rgb(0, 0, 255)), prop(false), prop(int32_t{50}),
      prop(int32_t{50}), prop(int32_t{50}), prop(false), prop(int32_t{50}), prop(CadColor::by_layer(), 0),
      prop(1.0, 0), prop(int32_t{2}), prop(V(std::string("strokes_ogs.tif"))), prop(false), prop(1.0), prop(1.0)};
  VisualStyle style;
  // A complete block needs 28 + 30 = 58 entries. The 29 values of 42 from position 28 on must all
  // be ignored, not mixed with defaults.
  style.properties.assign(57, prop(int32_t{42}));  // one short of the extended layout
  const auto extended = visual_style_extended_properties(style);
  ASSERT_EQ(extended.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(extended[i].value, expected[i].value) << "position " << 28 + i;
    EXPECT_EQ(extended[i].flag, expected[i].flag) << "position " << 28 + i;
  }
}
