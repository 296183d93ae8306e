/*
 * Checks the item list that build_legacy_viewport_xdata makes from a viewport and the drawing's
 * layer table. The list is an "MVIEW" string followed by a braced group of view settings, which
 * ends in an inner braced list of frozen layer names. Tests set fields on a Viewport, build the
 * record against a small drawing and compare items by position, so a moved item fails at its
 * index. The later tests put an older record on the viewport first and check which of its items
 * survive around the new group.
 */
#include "support/viewport_xdata.h"

#include <gtest/gtest.h>

#include <numbers>
#include <utility>
#include <vector>

#include "document/cad_document.h"
#include "document/new_document.h"

namespace kestrand {
namespace {

using Item = ExtendedDataItem;

// A new drawing whose layer table holds, after layer "0", the given layers in
// this order.
CadDocument drawing_with_layers(std::initializer_list<std::pair<std::uint64_t, const char*>> layers = {}) {
  // The layers are inserted in argument order, which is what lets a test tell table order from the
  // order of a viewport's frozen list.
  CadDocument document = new_document();
  for (const auto& [handle, name] : layers) {
    LayerRecord layer;
    layer.name = name;
    layer.handle = handle;
    document.layers.insert(layer);
  }
  return document;
}

TEST(ViewportXData, PlainViewportGivesThirtyOneItems) {
  Viewport v;
  v.twist_angle = std::numbers::pi / 2;
  const ExtendedDataRecord r = build_legacy_viewport_xdata(v, drawing_with_layers());
  EXPECT_EQ(r.application, "ACAD");
  ASSERT_EQ(r.items.size(), 31u);
  EXPECT_EQ(r.items[0], Item::string("MVIEW"));
  EXPECT_EQ(r.items[2], Item::int16(16));
  // The viewport holds radians and the record degrees, so pi / 2 is stored as 90; the tolerance
  // absorbs rounding in the conversion.
  EXPECT_NEAR(r.items[5].real, 90.0, 1e-12);
  EXPECT_EQ(r.items[20].real, 0.0);
  // With no frozen layers the inner list is still written, as an empty brace pair, before the
  // brace that closes the group.
  EXPECT_TRUE(r.items[28].is_control("{"));
  EXPECT_TRUE(r.items[29].is_control("}"));
  EXPECT_TRUE(r.items[30].is_control("}"));
}

TEST(ViewportXData, EveryFieldInItsPlace) {
  namespace bit = viewport_status;
  Viewport v;
  // The numeric fields get different values, so two swapped fields show up as a mismatch.
  v.view_target = {1, 2, 3};
  v.view_direction = {0, -1, 1};
  v.twist_angle = std::numbers::pi;
  v.view_height = 4;
  v.view_center = {5, 6, 0};
  v.lens_length = 7;
  v.front_clip = 8;
  v.back_clip = 9;
  // These flags do not share one item: perspective, back clip and front-not-at-eye add up to 1 + 4
  // + 16 = 21 at index 12, while the others appear as small integers of their own further on.
  for (const std::size_t b : {bit::kPerspective, bit::kBackClip, bit::kFrontNotAtEye, bit::kUcsAtOrigin,
                              bit::kFastZoom, bit::kGrid, bit::kHideInPlot}) {
    v.status_flags[b] = true;
  }
  v.circle_zoom = 250;
  v.snap_angle = std::numbers::pi / 4;
  v.snap_base = {10, 11, 0};
  v.snap_spacing = {12, 13, 0};
  v.grid_spacing = {14, 15, 0};
  const std::vector<Item> expected{
      Item::string("MVIEW"), Item::open_brace(),     Item::int16(16),        Item::point_value({1, 2, 3}),
      Item::point_value({0, -1, 1}), Item::real_value(180), Item::real_value(4), Item::real_value(5),
      Item::real_value(6),   Item::real_value(7),    Item::real_value(8),    Item::real_value(9),
      Item::int16(1 + 4 + 16), Item::int16(250),     Item::int16(1),         Item::int16(2),
      Item::int16(0),        Item::int16(1),         Item::int16(0),         Item::int16(0),
      Item::real_value(45),  Item::real_value(10),   Item::real_value(11),   Item::real_value(12),
      Item::real_value(13),  Item::real_value(14),   Item::real_value(15),   Item::int16(1),
      Item::open_brace(),    Item::close_brace(),    Item::close_brace()};
  const ExtendedDataRecord r = build_legacy_viewport_xdata(v, drawing_with_layers());
  ASSERT_EQ(r.items.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Reals get a tolerance because the angles are converted; points, integers, strings and braces
    // must match exactly.
    if (expected[i].kind == ExtendedDataItem::Kind::Real) {
      EXPECT_NEAR(r.items[i].real, expected[i].real, 1e-12) << i;
    } else {
      EXPECT_EQ(r.items[i], expected[i]) << i;
    }
  }
}

TEST(ViewportXData, IsopairAndFrozenLayersInTableOrder) {
  Viewport v;
  // Two flags fold into the one number at index 19: both set give 2, and flag 12 alone gives 1.
  v.status_flags[12] = true;
  v.status_flags[13] = true;
  EXPECT_EQ(build_legacy_viewport_xdata(v, drawing_with_layers()).items[19], Item::int16(2));
  v.status_flags[13] = false;
  EXPECT_EQ(build_legacy_viewport_xdata(v, drawing_with_layers()).items[19], Item::int16(1));
  // 0x30 is listed twice but written once, 0x99 matches no layer and is dropped, and 0x40 is not
  // frozen. Two names are left, so 31 + 2 = 33 items, with B before C as in the table.
  v.frozen_layers = {0x30, 0x20, 0x30, 0x99};
  const ExtendedDataRecord r =
      build_legacy_viewport_xdata(v, drawing_with_layers({{0x20, "B"}, {0x30, "C"}, {0x40, "D"}}));
  ASSERT_EQ(r.items.size(), 33u);
  EXPECT_EQ(r.items[29], Item::layer_name("B"));
  EXPECT_EQ(r.items[30], Item::layer_name("C"));
}

TEST(ViewportXData, ReplacesAnEarlierGroupInPlace) {
  // The old four-item group goes and the 31 new items take its place between "keep" and 7, giving
  // 33. The application name matches in any case and keeps its old spelling.
  Viewport v;
  v.common.extended_data.push_record(ExtendedDataRecord(
      "acad", {Item::string("keep"), Item::string("MVIEW"), Item::open_brace(), Item::int16(1), Item::close_brace(),
               Item::int16(7)}));
  const ExtendedDataRecord r = build_legacy_viewport_xdata(v, drawing_with_layers());
  EXPECT_EQ(r.application, "acad");
  ASSERT_EQ(r.items.size(), 33u);
  EXPECT_EQ(r.items[0], Item::string("keep"));
  EXPECT_EQ(r.items[1], Item::string("MVIEW"));
  EXPECT_EQ(r.items.back(), Item::int16(7));

  // A nested brace inside the old group is counted: the whole group goes,
  // up to the brace that closes its own.
  Viewport nested;
  nested.common.extended_data.push_record(ExtendedDataRecord(
      "ACAD", {Item::string("MVIEW"), Item::open_brace(), Item::open_brace(), Item::int16(1), Item::close_brace(),
               Item::close_brace(), Item::int16(7)}));
  const ExtendedDataRecord n = build_legacy_viewport_xdata(nested, drawing_with_layers());
  // Six old items become 31, and the trailing 7 makes 32. Stopping at the first closing brace
  // would have left a stray one behind.
  ASSERT_EQ(n.items.size(), 32u);
  EXPECT_EQ(n.items[2], Item::int16(16));
  EXPECT_TRUE(n.items[30].is_control("}"));
  EXPECT_EQ(n.items[31], Item::int16(7));

  // An "MVIEW" whose group never closes is passed over for a later one that does.
  Viewport second;
  second.common.extended_data.push_record(ExtendedDataRecord(
      "ACAD", {Item::string("MVIEW"), Item::open_brace(), Item::open_brace(), Item::string("MVIEW"),
               Item::open_brace(), Item::close_brace()}));
  const ExtendedDataRecord s2 = build_legacy_viewport_xdata(second, drawing_with_layers());
  // The first three items stay and the closed group after them is replaced: 3 + 31 = 34. The new
  // marker is at index 3, its brace at 4 and the 16 at 5.
  ASSERT_EQ(s2.items.size(), 34u);
  EXPECT_TRUE(s2.items[2].is_control("{"));
  EXPECT_EQ(s2.items[3], Item::string("MVIEW"));
  EXPECT_EQ(s2.items[5], Item::int16(16));

  Viewport open;
  open.common.extended_data.push_record(
      ExtendedDataRecord("ACAD", {Item::string("MVIEW"), Item::open_brace(), Item::int16(1)}));
  // No group closes here, so nothing is replaced: the three old items stay and 31 are added.
  EXPECT_EQ(build_legacy_viewport_xdata(open, drawing_with_layers()).items.size(), 34u);
}

}  // namespace
}  // namespace kestrand
