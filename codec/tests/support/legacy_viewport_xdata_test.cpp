/*
 * Checks how the MVIEW group in a viewport's ACAD extended data is found, read into the viewport's
 * fields and built again for writing. Most tests take the well-formed group from mview_group,
 * change items by index, wrap them in a viewport and run one or more of the DXF, R12 and DWG
 * readers on copies of it. The DXF and R12 readers resolve frozen layer names through a layer
 * table, the DWG reader through an index of case-folded names; the shared helpers give both the
 * same two layers. Further tests bound the running time on large input and read back what the two
 * writers build.
 */
#include "support/legacy_viewport_xdata.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

#include "document/cad_document.h"
#include "io/dwg/dwg_builder_passes.h"
#include "support/viewport_xdata.h"

namespace kestrand {
namespace {

using Item = ExtendedDataItem;
using Kind = ExtendedDataItem::Kind;

// A well-formed group: twist 90, view height 50, view mode 0, circle zoom
// 500, UCS icon 3, snap 1, grid 0, isometric style 1, isometric plane 2, snap
// angle 45, hidden in plot 1, and the given frozen-layer names.
std::vector<Item> mview_group(const std::vector<std::string>& frozen) {
  // Tests replace items by index, so this order is fixed: 0 name, 1 open brace, 2 version, 3 and 4
  // target and direction, 5 to 11 the reals from twist to back clip, 12 view mode, 13 circle zoom,
  // 14 to 19 fast zoom, UCS icon, snap, grid, isometric style and plane, 20 snap angle, 21 to 26
  // snap base, snap spacing and grid spacing, 27 hidden in plot, 28 the brace that opens the
  // frozen layers. An item added in between shifts all that follow.
  std::vector<Item> items = {Item::string("MVIEW"),
                             Item::open_brace(),
                             Item::int16(16),
                             Item::point_value({1, 2, 3}),
                             Item::point_value({0, 0, 1}),
                             Item::real_value(90.0),
                             Item::real_value(50.0),
                             Item::real_value(7.0),
                             Item::real_value(8.0),
                             Item::real_value(35.0),
                             Item::real_value(1.5),
                             Item::real_value(2.5),
                             Item::int16(0),
                             Item::int16(500),
                             Item::int16(1),
                             Item::int16(3),
                             Item::int16(1),
                             Item::int16(0),
                             Item::int16(1),
                             Item::int16(2),
                             Item::real_value(45.0),
                             Item::real_value(0.5),
                             Item::real_value(0.25),
                             Item::real_value(4.0),
                             Item::real_value(5.0),
                             Item::real_value(6.0),
                             Item::real_value(7.0),
                             Item::int16(1),
                             Item::open_brace()};
  // The names start at index 29. The first close brace ends the layer list and the second ends the
  // group, so a group without names has 31 items.
  for (const std::string& name : frozen) items.push_back(Item::layer_name(name));
  items.push_back(Item::close_brace());
  items.push_back(Item::close_brace());
  return items;
}

// The height of 100 differs from the view height of 50 in the group, so a reader that mixed up the
// two fields would show. The application name can be changed to test which records are looked at.
Viewport viewport_with(std::vector<Item> items, std::string application = "ACAD") {
  Viewport v;
  v.height = 100.0;
  v.common.extended_data.push_record(ExtendedDataRecord(std::move(application), std::move(items)));
  return v;
}

Table<LayerRecord> layer_table() {
  Table<LayerRecord> layers;
  // The list's element type is deduced from the first pair, which is why only that one spells out
  // its type.
  for (const auto& [name, handle] : {std::pair<const char*, std::uint64_t>{"Walls", 0x20}, {"Doors", 0x30}}) {
    LayerRecord layer;
    layer.name = name;
    layer.handle = handle;
    layers.insert(layer);
  }
  return layers;
}

// The same layers and handles as layer_table, keyed by handle, as the source for the DWG reader's
// index. The two must agree, because tests expect equal frozen layers from all readers.
const std::unordered_map<std::uint64_t, std::string> kLayerNames = {{0x20, "Walls"}, {0x30, "Doors"}};

// Compares with a default viewport. The height and the extended data are left out because
// viewport_with sets them itself.
void expect_unchanged(const Viewport& v) {
  const Viewport plain;
  EXPECT_EQ(v.view_target, plain.view_target);
  EXPECT_EQ(v.twist_angle, plain.twist_angle);
  EXPECT_EQ(v.view_height, plain.view_height);
  EXPECT_EQ(v.circle_zoom, plain.circle_zoom);
  EXPECT_EQ(v.status_flags, plain.status_flags);
  EXPECT_TRUE(v.frozen_layers.empty());
}

TEST(LegacyViewportXData, GroupFillsTheViewportFields) {
  // Two names differ from the table in letter case and one names no layer. The unknown name is
  // dropped without leaving a 0 handle in the list.
  Viewport v = viewport_with(mview_group({"WALLS", "doors", "Missing"}));
  // Reading must leave the extended data as it was, group included, so a copy is kept to compare
  // with at the end.
  const ExtendedData before = v.common.extended_data;
  apply_legacy_viewport_xdata_dxf(v, layer_table());
  EXPECT_EQ(v.view_target, (Vector3{1, 2, 3}));
  EXPECT_EQ(v.view_direction, (Vector3{0, 0, 1}));
  EXPECT_EQ(v.twist_angle, 90.0);
  EXPECT_EQ(v.view_height, 50.0);
  // The group holds centre, snap base and both spacings as pairs of reals; they become x and y,
  // and z is 0.
  EXPECT_EQ(v.view_center, (Vector3{7, 8, 0}));
  EXPECT_EQ(v.lens_length, 35.0);
  EXPECT_EQ(v.front_clip, 1.5);
  EXPECT_EQ(v.back_clip, 2.5);
  EXPECT_EQ(v.circle_zoom, 500);
  EXPECT_EQ(v.snap_angle, 45.0);
  EXPECT_EQ(v.snap_base, (Vector3{0.5, 0.25, 0}));
  EXPECT_EQ(v.snap_spacing, (Vector3{4, 5, 0}));
  EXPECT_EQ(v.grid_spacing, (Vector3{6, 7, 0}));
  // Bits: 5, 6 UCS icon; 7 fast zoom; 8 snap; 10 isometric style; 11 hidden
  // in plot; 13 isometric plane right; 15 always on.
  std::array<bool, 22> expected{};
  for (std::size_t bit : {5, 6, 7, 8, 10, 11, 13, 15}) expected[bit] = true;
  EXPECT_EQ(v.status_flags, expected);
  EXPECT_EQ(v.frozen_layers, (std::vector<std::uint64_t>{0x20, 0x30}));
  EXPECT_EQ(v.common.extended_data, before);
}

TEST(LegacyViewportXData, AnglesAreDegreesOnlyInDwgFiles) {
  Viewport dxf = viewport_with(mview_group({}));
  Viewport r12 = dxf;
  Viewport dwg = dxf;
  apply_legacy_viewport_xdata_dxf(dxf, layer_table());
  apply_legacy_viewport_xdata_r12(r12, layer_table());
  apply_legacy_viewport_xdata_dwg(dwg, layer_handles_by_folded_name(kLayerNames));
  EXPECT_EQ(dxf.twist_angle, 90.0);
  EXPECT_EQ(r12.twist_angle, 90.0);
  // The group holds 90 and 45 in each case. The DWG reader multiplies by pi / 180, giving pi / 2
  // and pi / 4, while the other two store the numbers as they stand. The comparison allows for
  // rounding in that conversion.
  EXPECT_DOUBLE_EQ(dwg.twist_angle, std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(dwg.snap_angle, std::numbers::pi / 4);
}

TEST(LegacyViewportXData, FrozenLayerNamesIgnoreLetterCaseInEveryPath) {
  const std::vector<Item> group = mview_group({"wALLS", "DOORS"});
  std::vector<Item> with_other = group;
  // Items of other kinds among the names are passed over.
  with_other.insert(with_other.begin() + 30, Item::int16(4));
  for (const std::vector<Item>& items : {group, with_other}) {
    Viewport dxf = viewport_with(items);
    Viewport r12 = dxf;
    Viewport dwg = dxf;
    apply_legacy_viewport_xdata_dxf(dxf, layer_table());
    apply_legacy_viewport_xdata_r12(r12, layer_table());
    apply_legacy_viewport_xdata_dwg(dwg, layer_handles_by_folded_name(kLayerNames));
    const std::vector<std::uint64_t> expected{0x20, 0x30};
    EXPECT_EQ(dxf.frozen_layers, expected);
    EXPECT_EQ(r12.frozen_layers, expected);
    EXPECT_EQ(dwg.frozen_layers, expected);
  }
}

TEST(LegacyViewportXData, EmptyFrozenGroupClearsTheList) {
  Viewport v = viewport_with(mview_group({}));
  // The list is filled beforehand to show that the group's names replace it and are not added to
  // it.
  v.frozen_layers = {0x20};
  apply_legacy_viewport_xdata_dwg(v, layer_handles_by_folded_name(kLayerNames));
  EXPECT_TRUE(v.frozen_layers.empty());
}

// The frozen layers end at the first close brace: a layer item after it, still
// inside the group, is not one of them.
TEST(LegacyViewportXData, FrozenLayersEndAtTheirCloseBrace) {
  std::vector<Item> items = mview_group({"Walls"});
  // The position before the last item lies between the two close braces, so the items end as
  // Walls, close brace, Doors, close brace.
  items.insert(items.end() - 1, Item::layer_name("Doors"));
  for (const bool dwg : {false, true}) {
    Viewport v = viewport_with(items);
    if (dwg) {
      apply_legacy_viewport_xdata_dwg(v, layer_handles_by_folded_name(kLayerNames));
    } else {
      apply_legacy_viewport_xdata_dxf(v, layer_table());
    }
    EXPECT_EQ(v.frozen_layers, std::vector<std::uint64_t>{0x20}) << (dwg ? "DWG" : "DXF");
  }
}

TEST(LegacyViewportXData, ViewModeOneLeavesPerspectiveAndAlwaysOn) {
  // The grid item, index 17, is already 0 in the base group and needs no change here.
  std::vector<Item> items = mview_group({});
  items[12] = Item::int16(1);   // view mode
  items[14] = Item::int16(0);   // fast zoom
  items[15] = Item::int16(0);   // UCS icon
  items[16] = Item::int16(0);   // snap
  items[18] = Item::int16(0);   // isometric style
  items[19] = Item::int16(0);   // isometric plane
  items[27] = Item::int16(0);   // hidden in plot
  Viewport v = viewport_with(items);
  // All flags start as true, so a flag that ends up false was cleared by the group and not merely
  // left alone.
  v.status_flags.fill(true);
  apply_legacy_viewport_xdata_dxf(v, layer_table());
  std::array<bool, 22> expected{};
  expected[0] = expected[15] = true;
  // Flags beyond the 18 of the status word are not the group's.
  for (std::size_t bit = 18; bit < 22; ++bit) expected[bit] = true;
  EXPECT_EQ(v.status_flags, expected);
}

// Each flag item alone, over a view mode of 0 and all other flag items 0:
// the status flags it sets (15, always on, is set by every group).
TEST(LegacyViewportXData, EachFlagItemSetsItsOwnStatusFlags) {
  // Each case names the index of one item, its value and the flags expected. The UCS icon is read
  // as two bits, so 3 sets both 5 and 6. The isometric plane is compared by value instead: 1 sets
  // 12, 2 sets 13 and 3 sets neither.
  const struct {
    const char* what;
    std::size_t item;
    std::int16_t value;
    std::vector<std::size_t> set;
  } cases[] = {
      {"nothing", 14, 0, {15}},
      {"fast zoom", 14, 1, {7, 15}},
      // Any value but 0 sets these flags.
      {"fast zoom 2", 14, 2, {7, 15}},
      {"snap -1", 16, -1, {8, 15}},
      {"hidden in plot 5", 27, 5, {11, 15}},
      {"UCS icon on", 15, 1, {5, 15}},
      {"UCS icon at origin", 15, 2, {6, 15}},
      {"UCS icon on at origin", 15, 3, {5, 6, 15}},
      {"snap", 16, 1, {8, 15}},
      {"grid", 17, 1, {9, 15}},
      {"isometric style", 18, 1, {10, 15}},
      {"isometric plane top", 19, 1, {12, 15}},
      {"isometric plane right", 19, 2, {13, 15}},
      {"isometric plane 3", 19, 3, {15}},
      {"hidden in plot", 27, 1, {11, 15}},
      {"view mode 0x1F", 12, 0x1F, {0, 1, 2, 3, 4, 15}},
      // -1 widens to a word of all ones; the items after it clear their own flags.
      {"view mode -1", 12, -1, {0, 1, 2, 3, 4, 14, 15, 16, 17}},
  };
  for (const auto& c : cases) {
    std::vector<Item> items = mview_group({});
    // The base group has several of these items set, so all are cleared first and the one under
    // test is written afterwards.
    for (const std::size_t at : {12, 14, 15, 16, 17, 18, 19, 27}) items[at] = Item::int16(0);
    items[c.item] = Item::int16(c.value);
    Viewport v = viewport_with(items);
    apply_legacy_viewport_xdata_dxf(v, layer_table());
    std::array<bool, 22> expected{};
    for (const std::size_t bit : c.set) expected[bit] = true;
    EXPECT_EQ(v.status_flags, expected) << c.what;
  }
}

TEST(LegacyViewportXData, ViewHeightIsStoredWhateverItsValue) {
  // Zero, negative and infinite heights go through without a range check, and the viewport's own
  // height stays at 100. A NaN could not be checked this way, as it is not equal to itself.
  for (const double height : {0.0, -3.0, std::numeric_limits<double>::infinity()}) {
    std::vector<Item> items = mview_group({});
    items[6] = Item::real_value(height);
    Viewport v = viewport_with(items);
    apply_legacy_viewport_xdata_dxf(v, layer_table());
    EXPECT_EQ(v.view_height, height);
    EXPECT_EQ(v.height, 100.0);
  }
}

TEST(LegacyViewportXData, IllFormedGroupsChangeNothing) {
  struct Case {
    const char* what;
    std::vector<Item> items;
    // Cases that give only two values get ACAD from this default.
    std::string application = "ACAD";
  };
  std::vector<Case> cases;
  {
    std::vector<Item> items = mview_group({});
    // The version item must be 16; any other layout number, here 15, makes the reader refuse the
    // group.
    items[2] = Item::int16(15);
    cases.push_back({"version 15", items});
  }
  {
    std::vector<Item> items = mview_group({});
    // The group name is compared with its letter case, unlike the application name, which a later
    // test gives in lower case.
    items[0] = Item::string("mview");
    cases.push_back({"lower-case MVIEW", items});
  }
  cases.push_back({"other application", mview_group({}), "ACADX"});
  {
    std::vector<Item> items = mview_group({});
    // Removes the snap angle and the first snap base value. The braces still pair up, so the group
    // is found, but with 29 items instead of 31 its contents no longer fit.
    items.erase(items.begin() + 20, items.begin() + 22);
    cases.push_back({"short group", items});
  }
  {
    std::vector<Item> items = mview_group({});
    // Without the last brace, the one that remains closes the frozen list and the group itself
    // stays open.
    items.pop_back();
    cases.push_back({"unclosed group", items});
  }
  // Each checked place given an item of a wrong kind.
  for (std::size_t at = 1; at <= 28; ++at) {
    std::vector<Item> items = mview_group({});
    const Kind kind = items[at].kind;
    // A real becomes an integer and anything else becomes a real, so the new kind differs from the
    // old one at each index.
    items[at] = kind == Kind::Real ? Item::int16(1) : Item::real_value(1.0);
    cases.push_back({"wrong kind", items});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Viewport dxf = viewport_with(c.items, c.application);
    Viewport dwg = dxf;
    apply_legacy_viewport_xdata_dxf(dxf, layer_table());
    apply_legacy_viewport_xdata_dwg(dwg, layer_handles_by_folded_name(kLayerNames));
    // One bad item rejects the whole group: fields read before it must not have been stored
    // either.
    expect_unchanged(dxf);
    expect_unchanged(dwg);
  }
}

TEST(LegacyViewportXData, LowerCaseApplicationNameStillCounts) {
  Viewport v = viewport_with(mview_group({}), "acad");
  apply_legacy_viewport_xdata_dxf(v, layer_table());
  // The circle zoom of 500 comes from the group, so it shows that the record was accepted.
  EXPECT_EQ(v.circle_zoom, 500);
}

TEST(LegacyViewportXData, FindMviewGroup) {
  const Item mview = Item::string("MVIEW");
  const Item open = Item::open_brace();
  const Item close = Item::close_brace();
  const Item x = Item::int16(1);
  struct Case {
    std::vector<Item> items;
    std::optional<std::pair<std::size_t, std::size_t>> expected;
  };
  using Span = std::pair<std::size_t, std::size_t>;
  // The result is a half-open span from the name to one past the matching close brace, so a name
  // and two braces give {0, 3}. In the nested case the brace at index 6 closes the inner group and
  // the one at 8 the outer, which gives {1, 9}. The open brace must directly follow the name, and
  // a control item "{{" does not count as one.
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{mview, open}, std::nullopt},
      {{mview, open, close}, Span{0, 3}},
      {{x, mview, open, x, open, x, close, x, close, x}, Span{1, 9}},
      // The first group never closes: the second is taken.
      {{mview, open, x, mview, open, x, close}, Span{3, 7}},
      {{Item::string("mview"), open, close}, std::nullopt},
      {{mview, Item::control("{{"), close}, std::nullopt},
      {{mview, x, open, close}, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(find_mview_group(cases[i].items), cases[i].expected);
  }
}

// Many "MVIEW" groups that never close, and one closed group at the end: the
// search pairs the braces once instead of rescanning the rest per candidate.
TEST(LegacyViewportXData, FindMviewGroupIsLinearInUnclosedCandidates) {
  // Scanning the rest of the list anew for each candidate would visit about 40000 x 40000 = 1.6
  // billion items, far beyond the time limit below.
  constexpr std::size_t kCandidates = 40000;
  std::vector<Item> items;
  items.reserve(2 * kCandidates + 3);
  for (std::size_t i = 0; i < kCandidates; ++i) {
    items.push_back(Item::string("MVIEW"));
    items.push_back(Item::open_brace());
  }
  // The closed group starts here, at index 80000, and ends one past its close brace at 80003.
  const std::size_t last = items.size();
  items.push_back(Item::string("MVIEW"));
  items.push_back(Item::open_brace());
  items.push_back(Item::close_brace());
  // The steady clock is used because it never goes back, so a change of the system time cannot
  // upset the measurement.
  const auto started = std::chrono::steady_clock::now();
  const auto found = find_mview_group(items);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(found);
  // The inner "{" of the last candidate is closed by the final "}".
  EXPECT_EQ(*found, (std::pair<std::size_t, std::size_t>{last, last + 3}));
  EXPECT_LT(seconds, 0.5);
}

// A DWG group freezing thousands of layers in a drawing of thousands of
// layers: each name is found without rescanning the whole layer map.
TEST(LegacyViewportXData, DwgFrozenLayersResolveWithoutAScanPerName) {
  // A scan of all layers for each name would need up to 20000 x 20000 = 400 million comparisons.
  constexpr std::size_t kLayers = 20000;
  std::unordered_map<std::uint64_t, std::string> names;
  std::vector<std::string> frozen;
  names.reserve(kLayers);
  frozen.reserve(kLayers);
  for (std::size_t i = 0; i < kLayers; ++i) {
    names.emplace(0x100 + i, "Layer" + std::to_string(i));
    // The upper-case spelling makes each name depend on case folding, so an exact lookup would
    // find none of them.
    frozen.push_back("LAYER" + std::to_string(i));
  }
  Viewport v = viewport_with(mview_group(frozen));
  const auto started = std::chrono::steady_clock::now();
  // The index is built inside the timed call, so its cost counts towards the limit too.
  apply_legacy_viewport_xdata_dwg(v, layer_handles_by_folded_name(names));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(v.frozen_layers.size(), kLayers);
  // The handles come out in the order of the names in the group, although the map they were looked
  // up in has no order of its own.
  EXPECT_EQ(v.frozen_layers.front(), 0x100u);
  EXPECT_EQ(v.frozen_layers.back(), 0x100u + kLayers - 1);
  EXPECT_LT(seconds, 1.0);
}

// The layer index is built once per document, not once per viewport: many
// viewports over many layers take linear time.
TEST(LegacyViewportXData, ManyDwgViewportsOverManyLayersTakeLinearTime) {
  // Building the index anew for each viewport would fold 4000 x 20000 = 80 million names.
  constexpr std::size_t kLayers = 20000;
  constexpr std::size_t kViewports = 4000;
  CadDocument document;
  for (std::size_t i = 0; i < kLayers; ++i) {
    LayerRecord layer;
    layer.name = "Layer" + std::to_string(i);
    layer.handle = 0x1000 + i;
    document.layers.insert(layer);
  }
  std::vector<SharedEntity> list;
  for (std::size_t i = 0; i < kViewports; ++i) {
    // Viewport i freezes layer i. There are fewer viewports than layers, so each name resolves to
    // exactly one handle.
    Viewport v = viewport_with(mview_group({"LAYER" + std::to_string(i)}));
    // The layers take handles from 0x1000 up to 0x5E1F, so the viewports start well above them.
    v.common.handle = 0x100000 + i;
    list.push_back(std::make_shared<CadEntity>(v));
  }
  // The entities are added before the clock starts, so only the completing pass is measured.
  document.append_entities(list);
  const auto started = std::chrono::steady_clock::now();
  complete_legacy_viewports(document);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const Viewport* last = document.entity(0x100000 + kViewports - 1)->get_if<Viewport>();
  ASSERT_EQ(last->frozen_layers.size(), 1u);
  EXPECT_EQ(last->frozen_layers.front(), 0x1000u + kViewports - 1);
  EXPECT_LT(seconds, 3.0);
}

TEST(LegacyViewportXData, StatusFlagsFollowTheBits) {
  // 0x30001 is bits 0, 16 and 17. 0x40000 is bit 18, the first one beyond the 18 flags, so it sets
  // nothing, and -1 sets all 18.
  const struct {
    std::int32_t bits;
    std::vector<std::size_t> set;
  } cases[] = {
      {0, {}},
      {1, {0}},
      {0x8000, {15}},
      {0x30001, {0, 16, 17}},
      {-1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
      {0x40000, {}},
  };
  for (const auto& c : cases) {
    std::array<bool, 18> expected{};
    for (std::size_t bit : c.set) expected[bit] = true;
    EXPECT_EQ(viewport_status_from_bits(c.bits), expected) << c.bits;
  }
}

TEST(LegacyViewportXData, DwgGroupReadsBackWhatTheWriterBuilt) {
  Viewport source;
  // The angles here are radians. The DWG reader converts from degrees, so the record must hold
  // degrees, and two conversions are the reason for the tolerance of 1e-12 below.
  source.twist_angle = 0.3;
  source.snap_angle = 0.2;
  source.view_height = 80.0;
  source.view_center = {3, 4, 0};
  source.circle_zoom = 250;
  // These flags come from different items of the group: view mode, UCS icon, grid and isometric
  // plane.
  source.status_flags[0] = source.status_flags[5] = source.status_flags[9] = source.status_flags[12] = true;
  source.frozen_layers = {0x30};
  CadDocument document = new_document();
  // The writer turns handles into names through this document and the reader turns names back
  // through kLayerNames, so both must pair the same names and handles.
  for (const auto& [name, handle] : {std::pair<const char*, std::uint64_t>{"Walls", 0x20}, {"Doors", 0x30}}) {
    LayerRecord layer;
    layer.name = name;
    layer.handle = handle;
    document.layers.insert(layer);
  }
  const ExtendedDataRecord record = build_legacy_viewport_xdata(source, document);
  Viewport read;
  read.common.extended_data.push_record(record);
  apply_legacy_viewport_xdata_dwg(read, layer_handles_by_folded_name(kLayerNames));
  EXPECT_NEAR(read.twist_angle, 0.3, 1e-12);
  EXPECT_NEAR(read.snap_angle, 0.2, 1e-12);
  EXPECT_EQ(read.view_height, 80.0);
  EXPECT_EQ(read.view_center, source.view_center);
  EXPECT_EQ(read.circle_zoom, 250);
  std::array<bool, 22> expected = source.status_flags;
  // The source does not set this flag here, but each group that is read does.
  expected[15] = true;
  EXPECT_EQ(read.status_flags, expected);
  EXPECT_EQ(read.frozen_layers, source.frozen_layers);
}

TEST(LegacyViewportXData, R12GroupHoldsRadiansAndLayersInTableOrder) {
  CadDocument document = new_document();
  for (const auto& [name, handle] : {std::pair<const char*, std::uint64_t>{"Walls", 0x20}, {"Doors", 0x30}}) {
    LayerRecord layer;
    layer.name = name;
    layer.handle = handle;
    document.layers.insert(layer);
  }
  Viewport v;
  v.twist_angle = 0.5;
  v.snap_angle = 0.25;
  // The order is the reverse of the layer table's, so the record shows which of the two the writer
  // follows.
  v.frozen_layers = {0x30, 0x20};
  // The viewport already has an ACAD record. Its item must survive, with the group placed after it
  // in the same record.
  v.common.extended_data.push_record(ExtendedDataRecord("ACAD", {Item::string("keep")}));
  const ExtendedDataRecord record = legacy_viewport_xdata_for_r12(v, document);
  ASSERT_EQ(record.items[0], Item::string("keep"));
  const auto group = find_mview_group(record.items);
  ASSERT_TRUE(group.has_value());
  EXPECT_EQ(group->first, 1u);
  // The kept item moves the group along by one, so the twist angle at 5 is found at 6, the snap
  // angle at 21 and the first layer name at 30.
  EXPECT_EQ(record.items[6], Item::real_value(0.5));
  EXPECT_EQ(record.items[21], Item::real_value(0.25));
  EXPECT_EQ(record.items[30], Item::layer_name("Walls"));
  EXPECT_EQ(record.items[31], Item::layer_name("Doors"));
  // Read back through the AC1009 path, the angles come out as they went in.
  Viewport read;
  read.common.extended_data.push_record(record);
  apply_legacy_viewport_xdata_r12(read, document.layers);
  // Exact comparison works because neither the writer nor the R12 reader converts the angles.
  EXPECT_EQ(read.twist_angle, 0.5);
  EXPECT_EQ(read.snap_angle, 0.25);
  // The layers come back in table order, Walls before Doors, and not in the order the viewport had
  // them.
  EXPECT_EQ(read.frozen_layers, (std::vector<std::uint64_t>{0x20, 0x30}));
}

}  // namespace
}  // namespace kestrand
