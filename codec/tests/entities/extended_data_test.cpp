/*
 * Checks extended data as an ordered list of records, each pairing an application name with a flat
 * item list, and pins the default Hatch record. Most tests push records, call upsert_group,
 * set_app or remove_app, then read by index, so record order is part of what they check.
 * upsert_group merges items and moves the record to the end, while set_app overwrites a matching
 * record in place. Finding a group's key rests on item equality.
 */
#include "entities/extended_data.h"

#include <gtest/gtest.h>

#include <limits>

#include "entities/annotation_entities.h"

namespace kestrand {
namespace {

using Item = ExtendedDataItem;

Item S(const char* t) { return Item::string(t); }
Item I(int v) { return Item::int16(static_cast<std::int16_t>(v)); }
Item O() { return Item::open_brace(); }
Item C() { return Item::close_brace(); }

TEST(ExtendedData, UpsertGroupWorkedExamples) {
  struct Case {
    std::vector<Item> existing;
    std::vector<Item> record;
    std::vector<Item> expected;
  };
  // A key followed by an open brace replaces the span from the key to the balancing close, so the
  // inner close in K { { 1 } } Z does not end it. In the plain cases the first new item takes the
  // slot of the first existing item of its kind, and later ones only go forward: with {1, "b"} and
  // {"c", 2}, "c" replaces "b" and 2 is appended, leaving the 1 alone.
  const Case cases[] = {
      {{S("X"), O(), I(1), C(), S("Y")}, {S("X"), O(), I(2), C()}, {S("X"), O(), I(2), C(), S("Y")}},
      {{S("K"), O(), O(), I(1), C(), C(), S("Z")}, {S("K"), O(), I(9), C()}, {S("K"), O(), I(9), C(), S("Z")}},
      {{S("a"), I(1), I(2)}, {I(5)}, {S("a"), I(5), I(2)}},
      {{S("a"), I(1), I(2)}, {I(5), I(6), I(7)}, {S("a"), I(5), I(6), I(7)}},
      {{I(1), S("b")}, {S("c"), I(2)}, {I(1), S("c"), I(2)}},
      // No existing item has the first new item's kind: it and every later item
      // are appended, even where an item of a later kind exists.
      {{I(1), I(2)}, {S("x"), I(9)}, {I(1), I(2), S("x"), I(9)}},
      // Key is the last existing item: the group is appended.
      {{S("a"), S("K")}, {S("K"), O(), I(1), C()}, {S("a"), S("K"), S("K"), O(), I(1), C()}},
      // Group never closes after the key: appended.
      {{S("K"), I(3)}, {S("K"), O(), I(1), C()}, {S("K"), I(3), S("K"), O(), I(1), C()}},
  };
  for (const Case& c : cases) {
    ExtendedData data;
    data.push_record(ExtendedDataRecord("APP", c.existing));
    // OTHER is pushed after APP, so finding it at index 0 later proves that the upsert moved APP
    // to the end.
    data.push_record(ExtendedDataRecord("OTHER", {S("o")}));
    data.upsert_group(ExtendedDataRecord("APP", c.record));
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data.records[0].application, "OTHER");
    EXPECT_EQ(data.records[1].application, "APP");
    EXPECT_EQ(data.records[1].items, c.expected);
  }
}

TEST(ExtendedData, UpsertOfAbsentAppWithoutItemsAddsEmptyRecord) {
  ExtendedData data;
  data.upsert_group(ExtendedDataRecord("NEW"));
  ASSERT_EQ(data.size(), 1u);
  EXPECT_TRUE(data.records[0].items.empty());
}

TEST(ExtendedData, FindRemoveSetAreCaseSensitive) {
  ExtendedData data;
  data.push_record(ExtendedDataRecord("ACAD", {S("1")}));
  data.push_record(ExtendedDataRecord("acad", {S("2")}));
  EXPECT_EQ(data.find_app("acad")->items[0], S("2"));
  // The exact match keeps its slot, so index 0 holds the new item and "acad" is untouched.
  data.set_app(ExtendedDataRecord("ACAD", {S("3")}));
  EXPECT_EQ(data.records[0].items[0], S("3"));
  EXPECT_FALSE(data.remove_app("Acad"));
  EXPECT_TRUE(data.remove_app("ACAD"));
  EXPECT_EQ(data.size(), 1u);
}

TEST(ExtendedData, ItemEqualityFollowsKindAndValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Reals compare as floating-point values, so NaN differs even from itself. The next check shows
  // that equal numbers of different kinds differ too.
  EXPECT_NE(Item::real_value(nan), Item::real_value(nan));
  EXPECT_NE(Item::int16(1), Item::int32(1));
  EXPECT_EQ(Item::point_value({1, 2, 3}), Item::point_value({1, 2, 3}));
  EXPECT_EQ(Item::point_of(Item::Kind::WorldDirection, {}).dxf_group(), 1013);
}

// The DXF group of each kind (the x group for the point kinds).
TEST(ExtendedData, GroupCodeOfEveryKind) {
  using K = Item::Kind;
  const std::pair<K, std::int32_t> groups[] = {
      {K::String, 1000},       {K::ControlString, 1002}, {K::LayerName, 1003},          {K::Binary, 1004},
      {K::Handle, 1005},       {K::Point, 1010},         {K::WorldPosition, 1011},     {K::WorldDisplacement, 1012},
      {K::WorldDirection, 1013}, {K::Real, 1040},        {K::Distance, 1041},          {K::ScaleFactor, 1042},
      {K::Int16, 1070},        {K::Int32, 1071},
  };
  for (const auto& [kind, group] : groups) {
    // Only the kind is set, so the group code must not depend on the value members.
    Item item;
    item.kind = kind;
    EXPECT_EQ(item.dxf_group(), group) << static_cast<int>(kind);
  }
}

TEST(ExtendedData, DuplicateNamesAndRecordOrder) {
  ExtendedData data;
  data.push_record(ExtendedDataRecord("A", {S("1")}));
  data.push_record(ExtendedDataRecord("B", {S("b")}));
  data.push_record(ExtendedDataRecord("A", {S("2")}));
  // Removing the first of two records of one name leaves the second in place.
  const auto removed = data.remove_app("A");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->items[0], S("1"));
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data.records[1].items[0], S("2"));
  // set_app on an absent name appends.
  data.set_app(ExtendedDataRecord("C", {S("c")}));
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data.records[2].application, "C");
  // Upserting no items into the first record still moves it to the end.
  data.upsert_group(ExtendedDataRecord("B"));
  // The order goes from B, A, C to A, C, B, and the item of B survives the empty upsert.
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data.records[2].application, "B");
  EXPECT_EQ(data.records[2].items, std::vector<Item>{S("b")});
}

TEST(ExtendedData, GroupKeyWithNaNIsAlwaysAppended) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The NaN coordinate makes the key unequal to its stored copy, so the lookup misses it. Four new
  // items follow the four old ones, which puts the 1 at index 2 and the 2 at index 6.
  const Item key = Item::point_value({nan, 0, 0});
  ExtendedData data;
  data.push_record(ExtendedDataRecord("APP", {key, O(), I(1), C()}));
  data.upsert_group(ExtendedDataRecord("APP", {key, O(), I(2), C()}));
  ASSERT_EQ(data.records[0].items.size(), 8u);
  EXPECT_EQ(data.records[0].items[2], I(1));
  EXPECT_EQ(data.records[0].items[6], I(2));
}

TEST(Hatch, DefaultRecord) {
  // Tests that build a Hatch and set only a few members rely on these defaults, such as the +Z
  // normal and zero elevation.
  const Hatch h{};
  EXPECT_EQ(h.pattern_name, "SOLID");
  EXPECT_TRUE(h.solid_fill);
  EXPECT_FALSE(h.associative);
  EXPECT_EQ(h.pattern_type, 1);
  EXPECT_EQ(h.hatch_style, 0);
  EXPECT_FALSE(h.pattern_double);
  EXPECT_FALSE(h.is_mpolygon);
  EXPECT_EQ(h.elevation, 0.0);
  EXPECT_EQ(h.normal, Vector3(0, 0, 1));
  EXPECT_EQ(h.pattern_angle, 0.0);
  EXPECT_EQ(h.pattern_scale, 1.0);
  EXPECT_EQ(h.pixel_size, 0.0);
  EXPECT_FALSE(h.is_gradient);
  EXPECT_TRUE(h.gradient_name.empty());
  EXPECT_TRUE(h.gradient_colors.empty());
  EXPECT_TRUE(h.boundary_paths.empty());
  EXPECT_EQ(h.fill_color, CadColor::by_layer());
  EXPECT_EQ(h.common.layer.view(), "0");
  EXPECT_EQ(h.common.linetype_scale, 1.0);
}

}  // namespace
}  // namespace kestrand
