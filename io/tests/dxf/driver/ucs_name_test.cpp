/*
 * Checks how names and coordinate systems gathered from the header, the object records and the UCS
 * table are joined in a drawing. One test covers the current UCS name, which stands only if a
 * table record has the header's geometry; the others cover saved views and coordinate systems
 * given to layouts by name. Each test fills the drawing and the ObjectsContext first, then runs
 * the apply step and reads the drawing back. The last one also limits the time for large tables.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "dxf/driver/header_pass_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

// A quarter turn about z with a shifted origin, so this system cannot be mistaken for the world
// system.
constexpr geom::Point3 kOrigin{0.5, 0, 0}, kX{0, 1, 0}, kY{-1, 0, 0};

// The header's own name is tried first and a blank one counts as none, so the stored name takes
// over. The result has the spelling of the table record.
TEST(UcsNameStep, KeptOnlyWhenARecordMatchesTheHeaderGeometry) {
  struct Case {
    const char* label;
    std::optional<std::string> own;     // UCSNAME of the header
    std::optional<std::string> stored;  // text of VORN_UCSNAME
    geom::Point3 origin;
    bool x_axis;  // UCSXDIR present
    // An empty text means that the header had a name which was cleared for want of a match. No
    // value means that UCSNAME must not appear in the header at all.
    std::optional<std::string> expected;
  } cases[] = {
      {"blank own name, stored name", "   ", "FRONT", kOrigin, true, "FRONT"},
      {"own name in lower case", "front", std::nullopt, kOrigin, true, "FRONT"},
      {"own name wins over the stored one", "front", "SIDE", kOrigin, true, "FRONT"},
      {"origin off by 1e-6", "FRONT", std::nullopt, {0.5 + 1e-6, 0, 0}, true, ""},
      {"no UCSXDIR", "FRONT", std::nullopt, kOrigin, false, ""},
      {"stored name without a match", std::nullopt, "SIDE", kOrigin, true, std::nullopt},
      {"nothing", std::nullopt, std::nullopt, kOrigin, true, std::nullopt},
  };
  for (const Case& c : cases) {
    doc::Drawing drawing = doc::Drawing::new_default();
    // SIDE has the same axes as the header but another origin, so a stored "SIDE" fails on the
    // origin alone.
    drawing.ucs_table = {{"SIDE", {9, 9, 9}, kX, kY}, {"FRONT", kOrigin, kX, kY}};
    drawing.header.set("UCSORG", doc::HeaderValue::point(c.origin.x, c.origin.y, c.origin.z));
    // Without this value the geometry is incomplete, and even the right name is not kept.
    if (c.x_axis) drawing.header.set("UCSXDIR", doc::HeaderValue::point(kX.x, kX.y, kX.z));
    drawing.header.set("UCSYDIR", doc::HeaderValue::point(kY.x, kY.y, kY.z));
    if (c.own) drawing.header.set("UCSNAME", doc::HeaderValue::text(*c.own));
    ObjectsContext objects;
    if (c.stored) {
      // The stored name is reached in two steps: the dictionary entry VORN_UCSNAME leads to handle
      // B, and the record with that handle holds the text under code 1. The spaces around it must
      // be trimmed before the comparison.
      auto dict = testing::tags_of("5\nA\n3\nVORN_UCSNAME\n350\nB\n");
      collect_object_record(objects, "DICTIONARY", dict);
      auto xrec = testing::tags_of("5\nB\n100\nAcDbXrecord\n1\n " + *c.stored + " \n");
      collect_object_record(objects, "XRECORD", xrec);
    }
    apply_ucs_name(objects, drawing);
    const doc::HeaderValue* name = drawing.header.get("UCSNAME");
    if (!c.expected) {
      EXPECT_EQ(name, nullptr) << c.label;
      continue;
    }
    ASSERT_NE(name, nullptr) << c.label;
    EXPECT_EQ(*name->as_text_ptr(), *c.expected) << c.label;
  }
}

// Two layouts are called "A", so a step that went by the last match, or by all of them, would also
// change index 2.
TEST(LayoutViewSteps, ViewsAndCoordinateSystemsGoToTheFirstLayoutOfTheirName) {
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.layouts = {};
  for (const char* name : {"A", "B", "A", "C", "D"}) drawing.layouts.items_mut().emplace_back(name, 1);
  drawing.ucs_table = {{"TOP", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {"TILT", kOrigin, kX, kY}};
  const geom::Point3 world_x{1, 0, 0}, world_y{0, 1, 0};

  ObjectsContext objects;
  // Two views for "A" show that the later one replaces the earlier, and "missing" must be passed
  // over without adding a layout.
  objects.layout_views = {{"A", 1, 2, 3}, {"A", 4, 5, 6}, {"missing", 7, 8, 9}};
  objects.layout_ucs = {
      {"A", kOrigin, kX, kY, std::nullopt},            // unnamed, not the world: stored
      {"B", {0, 0, 0}, world_x, world_y, std::nullopt},  // the world without a name: not stored
      {"C", {0, 0, 0}, world_x, world_y, " 1f "},       // the world named by a matching record
      {"D", kOrigin, world_x, {2, 0, 0}, std::nullopt},  // parallel axes
  };
  // The handle " 1f " of layout C finds "top" here, and that name finds the record "TOP" in the
  // table. C therefore stores the world system under the table's spelling, although an unnamed
  // world system is dropped.
  HandleNames ucs_names_by_handle;
  ucs_names_by_handle.emplace(HandleKey("1F"), "top");
  apply_layout_views(objects, drawing);
  apply_layout_ucs(objects, drawing, ucs_names_by_handle);

  EXPECT_EQ(drawing.layouts[0].saved_view, (doc::SavedView{4, 5, 6}));  // the last view of "A" wins
  EXPECT_FALSE(drawing.layouts[2].saved_view.has_value());
  EXPECT_EQ(drawing.layouts[0].ucs, (doc::NamedUcs{"", kOrigin, kX, kY}));
  EXPECT_FALSE(drawing.layouts[1].ucs.has_value());
  EXPECT_FALSE(drawing.layouts[2].ucs.has_value());
  EXPECT_EQ(drawing.layouts[3].ucs, (doc::NamedUcs{"TOP", {0, 0, 0}, world_x, world_y}));
  // Both axes point along x, so they span no plane and the entry is refused.
  EXPECT_FALSE(drawing.layouts[4].ucs.has_value());
}

// Every layout's coordinate system names a UCS record: finding it must not walk
// the whole UCS table once per layout.
TEST(LayoutViewSteps, ManyLayoutsNamingManyUcsRecordsStayLinear) {
  // Walking the table for each layout would compare about 40,000 × 40,000 / 2 = 800 million names.
  constexpr std::size_t kCount = 40'000;
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.layouts = {};
  ObjectsContext objects;
  HandleNames ucs_names_by_handle;
  char name[16];
  for (std::size_t i = 0; i < kCount; ++i) {
    std::snprintf(name, sizeof name, "U%06zu", i);
    drawing.ucs_table.push_back({name, kOrigin, kX, kY});
    const std::string layout = "L" + std::to_string(i);
    drawing.layouts.items_mut().emplace_back(layout, 1);
    // Layout i names the record counted from the end of the table, in lower case.
    std::snprintf(name, sizeof name, "u%06zu", kCount - 1 - i);
    // Handles start at 1, and each layout gets its own, so every look-up leads to a different
    // record.
    const std::string handle = std::to_string(i + 1);
    ucs_names_by_handle.emplace(HandleKey(handle), name);
    objects.layout_ucs.push_back({layout, kOrigin, kX, kY, handle});
  }
  // Only the apply step is timed; filling the table and the layouts is done by now.
  const auto start = std::chrono::steady_clock::now();
  apply_layout_ucs(objects, drawing, ucs_names_by_handle);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_TRUE(drawing.layouts[0].ucs.has_value());
  // Layout 0 names record 40,000 − 1 − 0 = 39,999 and the last layout names record 0. The capital
  // U shows that the name comes from the table and not from the lower-case handle map.
  EXPECT_EQ(drawing.layouts[0].ucs->name, "U039999");
  ASSERT_TRUE(drawing.layouts[kCount - 1].ucs.has_value());
  EXPECT_EQ(drawing.layouts[kCount - 1].ucs->name, "U000000");
}

}  // namespace
}  // namespace vorn::io
