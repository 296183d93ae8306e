#include "support/viewport_xdata.h"

#include <gtest/gtest.h>

#include <numbers>

namespace kestrand {
namespace {

using Item = ExtendedDataItem;

TEST(ViewportXData, PlainViewportGivesThirtyOneItems) {
  Viewport v;
  v.twist_angle = std::numbers::pi / 2;
  const ExtendedDataRecord r = build_legacy_viewport_xdata(v, {});
  EXPECT_EQ(r.application, "ACAD");
  ASSERT_EQ(r.items.size(), 31u);
  EXPECT_EQ(r.items[0], Item::string("MVIEW"));
  EXPECT_EQ(r.items[2], Item::int16(16));
  EXPECT_NEAR(r.items[5].real, 90.0, 1e-12);
  EXPECT_EQ(r.items[20].real, 0.0);
  EXPECT_TRUE(r.items[28].is_control("{"));
  EXPECT_TRUE(r.items[29].is_control("}"));
  EXPECT_TRUE(r.items[30].is_control("}"));
}

TEST(ViewportXData, IsopairAndFrozenLayersInTableOrder) {
  Viewport v;
  v.status_flags[12] = true;
  v.status_flags[13] = true;
  EXPECT_EQ(build_legacy_viewport_xdata(v, {}).items[19], Item::int16(2));
  v.status_flags[13] = false;
  EXPECT_EQ(build_legacy_viewport_xdata(v, {}).items[19], Item::int16(1));
  v.frozen_layers = {0x30, 0x20, 0x30, 0x99};
  const ExtendedDataRecord r = build_legacy_viewport_xdata(v, {{0x20, "B"}, {0x30, "C"}, {0x40, "D"}});
  ASSERT_EQ(r.items.size(), 33u);
  EXPECT_EQ(r.items[29], Item::layer_name("B"));
  EXPECT_EQ(r.items[30], Item::layer_name("C"));
}

TEST(ViewportXData, ReplacesAnEarlierGroupInPlace) {
  Viewport v;
  v.common.extended_data.push_record(ExtendedDataRecord(
      "acad", {Item::string("keep"), Item::string("MVIEW"), Item::open_brace(), Item::int16(1), Item::close_brace(),
               Item::int16(7)}));
  const ExtendedDataRecord r = build_legacy_viewport_xdata(v, {});
  EXPECT_EQ(r.application, "acad");
  ASSERT_EQ(r.items.size(), 33u);
  EXPECT_EQ(r.items[0], Item::string("keep"));
  EXPECT_EQ(r.items[1], Item::string("MVIEW"));
  EXPECT_EQ(r.items.back(), Item::int16(7));

  Viewport open;
  open.common.extended_data.push_record(
      ExtendedDataRecord("ACAD", {Item::string("MVIEW"), Item::open_brace(), Item::int16(1)}));
  EXPECT_EQ(build_legacy_viewport_xdata(open, {}).items.size(), 34u);
}

}  // namespace
}  // namespace kestrand
