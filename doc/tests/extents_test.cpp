/*
 * Checks the axis-aligned bounding boxes that the extents code computes for single entities, block
 * references and whole drawing spaces. Most tests build a small Drawing in memory, wrap a kind in
 * an Entity with make(), and pass it to measure() or compute_extents(), while the space tests go
 * through space_extents() on stored entities. Expected boxes are worked out by hand, so a failure
 * usually points at one rule such as padding, layer visibility or nesting depth. Block content is
 * summarised in a cache that the caller owns; tests about depth or layer visibility pass their own
 * cache, and the others get a new one per measurement.
 */
#include "vorn/doc/extents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn::doc {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Suits boxes with finite edges. An empty box holds infinities, and subtracting equal infinities
// gives NaN, so tests check emptiness through is_valid() or exact equality instead.
void expect_box(const Extents& box, Extents want, const std::string& what) {
  EXPECT_NEAR(box.min_x, want.min_x, 1e-9) << what;
  EXPECT_NEAR(box.min_y, want.min_y, 1e-9) << what;
  EXPECT_NEAR(box.max_x, want.max_x, 1e-9) << what;
  EXPECT_NEAR(box.max_y, want.max_y, 1e-9) << what;
}

// The handle defaults to 0, which is enough for an entity that is measured directly. Entities
// stored together in a block or space get distinct handles here, and the visibility test also uses
// the handle to hide one.
Entity make(EntityKind kind, std::uint64_t handle = 0) {
  Entity e;
  e.kind = std::move(kind);
  e.handle = Handle{handle};
  return e;
}

// Measures as a top-level entity, at depth 0. The cache lives for this one call, so a test may add
// blocks or change header values between two measurements without reading a summary made from the
// earlier state. The final true lets nested content on switched-off layers count; tests that need
// false call compute_extents() themselves.
Extents measure(const Drawing& d, const Entity& e) {
  BlockSummaryCache cache;
  return compute_extents(d, e, 0, cache, true);
}

// The entities arrive by value, so moving them into the store leaves the caller's own vector
// untouched unless the caller moved it in.
Block block_named(std::string name, std::vector<Entity> entities) {
  Block b;
  b.name = std::move(name);
  for (auto& e : entities) b.store.insert(std::move(e));
  return b;
}

TEST(Extents, EmptySpaces) {
  Drawing d;
  d.layouts.push_back(Layout("Layout1", 1));
  // The empty box is inverted, with each minimum at plus infinity and each maximum at minus
  // infinity. It is compared exactly, because a zero-sized box at the origin would be a real
  // result, as for a point entity.
  const Extents empty{kInf, kInf, -kInf, -kInf};
  EXPECT_EQ(space_extents(d), empty);
  EXPECT_EQ(space_extents(d, "layout1"), empty);
  EXPECT_EQ(space_extents(d, "Layout1"), empty);
}

// A name picks the layout it names exactly; a name no layout has gives the
// empty box, never the box of model space.
TEST(Extents, SpaceChosenByLayoutName) {
  Drawing d;
  d.model.insert(make(Line{{0, 0, 0}, {10, 5, 0}}, 1));
  Layout sheet("Layout1", 1);
  sheet.store.insert(make(Line{{2, 3, 0}, {4, 8, 0}}, 2));
  d.layouts.push_back(std::move(sheet));
  expect_box(space_extents(d), {0, 0, 10, 5}, "model space");
  expect_box(space_extents(d, "Layout1"), {2, 3, 4, 8}, "the named layout");
  // Layout names are matched with case, unlike block names: "layout1" does not find "Layout1".
  // Falling back to model space would give the valid box 0,0 to 10,5 and fail here.
  for (const char* name : {"layout1", "Missing"}) EXPECT_FALSE(space_extents(d, name).is_valid()) << name;
}

// Runs one entity per case through measure() and compares the box, or just its emptiness when the
// expected box is not valid.
TEST(Extents, ByKind) {
  const Drawing d;
  // Text is estimated at 0.9 of its height per character: four characters at height 2 give 4 x 0.9
  // x 2 = 7.2 wide and 2 high.
  Text abcd;
  abcd.text = "ABCD";
  abcd.height = 2;
  // Text that shows nothing but blanks yields an empty box, not one as wide as the blanks. The
  // "\~" below is a formatting code for a hard space and counts as blank too.
  Text spaces;
  spaces.text = "   ";
  Text tilde;
  tilde.text = "\\~";
  // An empty tag still takes the room of one character, 0.9 at height 1, so the definition does
  // not vanish from the extents.
  AttDef empty_tag;
  empty_tag.height = 1;
  // Tag and value differ in length to show which one is measured: "AB" gives 1.8, while "ABCDEF"
  // would give 5.4.
  AttDef shown_tag;
  shown_tag.tag = "AB";
  shown_tag.text = "ABCDEF";
  shown_tag.height = 1;
  // A constant width of 2 reaches 1 to each side of the centre line, so the flat segment from x 0
  // to 10 gets y from -1 to 1.
  LwPolyline wide;
  wide.vertices = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}};
  wide.constant_width = 2;
  // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle. Positive turns
  // counterclockwise, which takes the arc from (0,0) to (2,0) below the chord, down to y = -1.
  LwPolyline bulged;
  bulged.vertices = {{0, 0, 1, 0, 0}, {2, 0, 0, 0, 0}};
  Image image;
  image.insertion = {1, 1, 0};
  image.size = {4, 2};
  // A table grows right and down from its insertion point: widths 2 + 3 reach x = 5, and three
  // rows of 1 reach from y = 10 down to 7.
  Table table;
  table.insertion = {0, 10, 0};
  table.column_widths = {2, 3};
  table.row_heights = {1, 1, 1};
  // The two widths sum past the largest double and become infinite. The width then counts as 0
  // while the height stays, so one bad axis does not discard the other; the NaN row height below
  // is the same case on the y axis.
  Table wide_table = table;
  wide_table.column_widths = {1e308, 1e308};
  Table nan_table = table;
  nan_table.row_heights = {1, std::nan("")};
  Solid solid;
  solid.corners = {Point3{0, 0, 0}, Point3{2, 0, 0}, Point3{0, 3, 0}, Point3{2, 3, 0}};
  // The frame's box comes from raw groups, each written as value then group code: 10 and 20 give
  // one corner, 11 and 21 the opposite one. The type name is matched without regard to case.
  Unsupported ole{"ole2frame", {{"0", 10}, {"0", 20}, {"4", 11}, {"3", 21}}, {}};
  // Groups between the 102 braces belong to an embedded section and must be skipped. Reading the
  // 99 under code 11 there would stretch the box to x = 99 instead of 4.
  Unsupported ole_braced{
      "OLE2FRAME", {{"0", 10}, {"0", 20}, {"{ACAD_XDICTIONARY", 102}, {"99", 11}, {"}", 102}, {"4", 11}, {"3", 21}}, {}};
  // Without code 21 the second corner is incomplete, and the result is empty rather than a box
  // with a guessed y.
  Unsupported ole_missing{"OLE2FRAME", {{"0", 10}, {"0", 20}, {"4", 11}}, {}};
  Viewport vp;
  vp.center = {10, 10, 0};
  vp.width = 4;
  vp.height = 2;
  // Marks the cases with no measurable area, such as rays and construction lines, which run on
  // without end and would otherwise make the drawing's extents infinite.
  const Extents empty{};

  struct Case {
    const char* what;
    EntityKind kind;
    Extents box;
  };
  const Case cases[] = {
      {"line", Line{{0, 0, 0}, {10, 5, 0}}, {0, 0, 10, 5}},
      {"ray", Ray{{0, 0, 0}, {1, 0, 0}}, empty},
      {"xline", XLine{{0, 0, 0}, {1, 0, 0}}, empty},
      {"point", Point{{3, 4, 0}, 0}, {3, 4, 3, 4}},
      {"circle", Circle{{1, 1, 0}, -2}, {-1, -1, 3, 3}},
      {"arc", Arc{{0, 0, 0}, 1, 0, geom::kPi / 2}, {0, 0, 1, 1}},
      {"ellipse", Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, geom::kTwoPi}, {-2, -1, 2, 1}},
      {"text", abcd, {0, 0, 7.2, 2}},
      {"spaces", spaces, empty},
      {"tilde", tilde, empty},
      {"attdef with empty tag", empty_tag, {0, 0, 0.9, 1}},
      {"attdef shows its tag, not its value", shown_tag, {0, 0, 1.8, 1}},
      {"wide polyline", wide, {0, -1, 10, 1}},
      {"bulged polyline", bulged, {0, -1, 2, 0}},
      {"solid", solid, {0, 0, 2, 3}},
      {"image", image, {1, 1, 5, 3}},
      {"table", table, {0, 7, 5, 10}},
      {"table with an overflowing width keeps its height", wide_table, {0, 7, 0, 10}},
      {"table with a NaN height keeps its width", nan_table, {0, 10, 5, 10}},
      {"viewport", vp, {8, 9, 12, 11}},
      {"ole frame", ole, {0, 0, 4, 3}},
      {"ole frame braced", ole_braced, {0, 0, 4, 3}},
      {"ole frame missing", ole_missing, empty},
      {"wipeout", Wipeout{{{0, 0}, {1, 2}}}, {0, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    const Extents box = measure(d, make(c.kind));
    // An invalid expected box asks just that the result be invalid too; its edges are not
    // compared.
    if (!c.box.is_valid()) {
      EXPECT_FALSE(box.is_valid()) << c.what;
    } else {
      expect_box(box, c.box, c.what);
    }
  }
}

// A bulged segment widening from 0 to 2: the width grows along the travel
// from the first vertex to the second, whichever way the arc turns.
TEST(Extents, TaperedArcSegment) {
  const Drawing d;
  Extents boxes[2];
  const double bulges[2] = {1, -1};
  for (int k = 0; k < 2; ++k) {
    LwPolyline taper;
    // Each vertex is x, y, bulge, start width, end width. The half circle has centre (1,0) and
    // radius 1, and its half width grows from 0 to 1, so the far end reaches x = 2 + 1 = 3. With
    // even growth along the arc the outer edge dips to about x = -0.047 near the start, inside the
    // range checked below.
    taper.vertices = {{0, 0, bulges[k], 0, 2}, {2, 0, 0, 0, 0}};
    boxes[k] = measure(d, make(taper));
    // Narrow at the first vertex: the box starts just left of it (the widening
    // arc bends out a little), far from the 1 a full half width would give.
    EXPECT_GT(boxes[k].min_x, -0.1) << bulges[k];
    EXPECT_LT(boxes[k].min_x, 0.0) << bulges[k];
    EXPECT_NEAR(boxes[k].max_x, 3.0, 1e-3) << bulges[k];
  }
  // The first arc runs below the chord and the second above it, so each box stops at y = 0 on the
  // other side. The last check makes the two boxes mirror images, which fails if the taper is
  // reversed for clockwise arcs.
  EXPECT_NEAR(boxes[0].max_y, 0.0, 1e-3);
  EXPECT_NEAR(boxes[1].min_y, 0.0, 1e-3);
  EXPECT_NEAR(boxes[1].max_y, -boxes[0].min_y, 1e-9);
}

TEST(Extents, TextRotationSuppressedByAnnotationData) {
  const Drawing d;
  Text text;
  text.text = "ABCD";
  text.height = 2;
  text.rotation = geom::kPi / 2;
  Entity e = make(text);
  // A quarter turn maps (x, y) to (-y, x), so the flat box 7.2 by 2 becomes x from -2 to 0 and y
  // from 0 to 7.2.
  expect_box(measure(d, e), {-2, 0, 0, 7.2}, "rotated");
  // Extended data is a list of value and code pairs. Code 1001 opens an application's section and
  // 1070 holds an integer, here the flag that makes the text measure as if unrotated.
  e.common.set_xdata({{"AcadAnnoPO", 1001}, {"1", 1070}});
  expect_box(measure(d, e), {0, 0, 7.2, 2}, "unrotated");
  e.common.set_xdata({{"AcadAnnoPO", 1001}, {"0", 1070}});
  expect_box(measure(d, e), {-2, 0, 0, 7.2}, "flag 0");
  // The flag follows a second application name, so it belongs to "Other" and says nothing about
  // the annotation section.
  e.common.set_xdata({{"AcadAnnoPO", 1001}, {"Other", 1001}, {"1", 1070}});
  EXPECT_FALSE(suppresses_text_rotation(e));
  // The application name is matched without case and with blanks around it ignored, and the number
  // may carry a plus sign. A lone "-" is no number and leaves the rotation in force.
  e.common.set_xdata({{" acadannopo ", 1001}, {"+1", 1070}});
  EXPECT_TRUE(suppresses_text_rotation(e));
  e.common.set_xdata({{"AcadAnnoPO", 1001}, {"-", 1070}});
  EXPECT_FALSE(suppresses_text_rotation(e));
  e.common.set_xdata({{"AcadAnnoPO", 1001}, {"2", 1070}});
  EXPECT_TRUE(suppresses_text_rotation(e)) << "any value other than 0 suppresses";

  // Multi-line text follows the same rule: measured as its unrotated twin.
  MText mtext;
  mtext.content = "ABCDEF";
  mtext.height = 2;
  const Extents flat = measure(d, make(mtext));
  // The flat text must be wider than high first; otherwise the comparison after the quarter turn
  // would prove nothing.
  ASSERT_LT(flat.max_y - flat.min_y, flat.max_x - flat.min_x);
  mtext.rotation = geom::kPi / 2;
  Entity turned = make(mtext);
  const Extents rotated = measure(d, turned);
  EXPECT_GT(rotated.max_y - rotated.min_y, rotated.max_x - rotated.min_x);
  turned.common.set_xdata({{"AcadAnnoPO", 1001}, {"1", 1070}});
  expect_box(measure(d, turned), flat, "multi-line, unrotated");
}

// A multi-line attribute, and a multi-line constant attribute definition of
// the block, are measured as the MTEXT of their multi-line form.
TEST(Extents, MultiLineAttributesAreMeasuredAsTheirText) {
  Drawing d;
  MTextData form;
  form.content = "LONGER LINE\\PX";
  form.height = 1.5;
  form.insertion = {20, 30, 0};
  MText twin;
  // Copies just the shared text data into the entity; members that MText itself adds keep their
  // defaults.
  static_cast<MTextData&>(twin) = form;
  const Extents form_box = measure(d, make(twin));
  ASSERT_GT(form_box.max_x, 20.0);

  // The definition's own insertion is left unset and only the multi-line form carries (20,30). If
  // the single-line text were measured instead, the box would miss the area around that point.
  AttDef constant;
  constant.tag = "T";
  constant.text = "LONGER LINE\nX";
  constant.constant = true;
  constant.multiline = std::make_pair(form, constant.text);
  d.blocks.insert(block_named("B", {make(Line{{0, 0, 0}, {1, 1, 0}}, 1), make(constant, 2)}));
  Insert ref;
  ref.block_name = "B";
  Extents want{0, 0, 1, 1};
  want.merge(form_box);
  expect_box(measure(d, make(ref)), want, "constant multi-line definition");

  // Block "L" holds no attribute definition, so the second half of the test gets its text from the
  // attribute on the reference alone.
  d.blocks.insert(block_named("L", {make(Line{{0, 0, 0}, {1, 1, 0}}, 3)}));
  Insert plain;
  plain.block_name = "L";
  AttributeRecord att;
  att.tag = "T";
  att.text = "LONGER LINE\nX";
  att.multiline = std::make_pair(form, att.text);
  plain.attributes.push_back(att);
  expect_box(measure(d, make(plain)), want, "multi-line attribute");
}

TEST(Extents, BlockReferences) {
  Drawing d;
  d.blocks.insert(block_named("DOOR", {make(Line{{0, 0, 0}, {1, 1, 0}}, 1)}));
  Insert ref;
  ref.block_name = "door";
  ref.insertion = {10, 0, 0};
  expect_box(measure(d, make(ref)), {10, 0, 11, 1}, "case-insensitive block");
  // The two blocks differ only in case and size. While "DOOR" stands alone, "door" falls back to
  // it; once an exact match exists it wins, and the box widens from 1 to 2.
  d.blocks.insert(block_named("door", {make(Line{{0, 0, 0}, {2, 2, 0}}, 2)}));
  expect_box(measure(d, make(ref)), {10, 0, 12, 2}, "exact name first");

  Insert minsert;
  minsert.block_name = "DOOR";
  // Columns sit at x = 0, 10 and 20, and the block is 1 wide, so the array ends at 21.
  minsert.columns = 3;
  minsert.column_spacing = 10;
  expect_box(measure(d, make(minsert)), {0, 0, 21, 1}, "minsert");
  // The count is cut to 10000 columns: the last one starts at 9999 x 10 = 99990 and ends at 99991.
  // Uncut, 20000 columns would reach 199991.
  minsert.columns = 20000;
  expect_box(measure(d, make(minsert)), {0, 0, 99991, 1}, "minsert capped");
  minsert.columns = 2;
  expect_box(measure(d, make(minsert)), {0, 0, 11, 1}, "two columns already make an array");
  // Rows step along the turned y axis: R(90 degrees) (0, 5) = (-5, 0).
  Insert turned_rows;
  turned_rows.block_name = "DOOR";
  turned_rows.rotation = geom::kPi / 2;
  turned_rows.rows = 2;
  turned_rows.row_spacing = 5;
  expect_box(measure(d, make(turned_rows)), {-6, 0, 0, 1}, "turned rows");

  Insert clipped;
  clipped.block_name = "DOOR";
  // Two boundary points are the opposite corners of a rectangle, which here cuts the unit block to
  // its lower left quarter. Inverting the clip hides the inside instead, and the block's full box
  // is then used.
  clipped.clip = ClipBoundary{{{0, 0}, {0.5, 0.5}}, true, false};
  expect_box(measure(d, make(clipped)), {0, 0, 0.5, 0.5}, "clipped");
  clipped.clip->inverted = true;
  expect_box(measure(d, make(clipped)), {0, 0, 1, 1}, "inverted clip ignored");

  Insert scaled;
  scaled.block_name = "DOOR";
  // Scale comes before rotation: the unit block becomes 2 by 3, and the quarter turn makes that x
  // from -3 to 0 and y from 0 to 2. In the other order the box would be 2 wide and 3 high.
  scaled.scale = {2, 3, 1};
  scaled.rotation = geom::kPi / 2;
  expect_box(measure(d, make(scaled)), {-3, 0, 0, 2}, "scaled and turned");
}

// Builds a chain in which each block holds one reference to the block before it, ending at the
// line in B0.
TEST(Extents, NestingIsCutAt16Levels) {
  Drawing d;
  d.blocks.insert(block_named("B0", {make(Line{{0, 0, 0}, {1, 1, 0}}, 1)}));
  for (int i = 1; i <= 16; ++i) {
    Insert inner;
    inner.block_name = "B" + std::to_string(i - 1);
    d.blocks.insert(block_named("B" + std::to_string(i), {make(inner, 100 + static_cast<std::uint64_t>(i))}));
  }
  // B15 wraps 15 further references: the line sits at depth 15 + 1 and still counts.
  Insert top15;
  top15.block_name = "B15";
  expect_box(measure(d, make(top15)), {0, 0, 1, 1}, "depth 15");
  // One more wrapper puts the reference to B0 at depth 16, where it is no longer followed. The
  // line is the chain's sole geometry, so the whole box turns out empty.
  Insert top16;
  top16.block_name = "B16";
  EXPECT_FALSE(measure(d, make(top16)).is_valid());
}

// Each block is summarised once per nesting depth and walk: references re-use
// the summary, and the same block met at another depth gets one of its own.
TEST(Extents, BlockSummariesAreKeptPerNameAndDepth) {
  Drawing d;
  d.blocks.insert(block_named("LEAF", {make(Line{{0, 0, 0}, {1, 1, 0}}, 1)}));
  std::vector<Entity> twice;
  for (std::uint64_t h : {2, 3}) {
    Insert leaf;
    leaf.block_name = "LEAF";
    leaf.insertion = {static_cast<double>(h), 0, 0};
    twice.push_back(make(leaf, h));
  }
  d.blocks.insert(block_named("PAIR", std::move(twice)));
  Insert pair;
  pair.block_name = "PAIR";
  Insert leaf;
  leaf.block_name = "LEAF";

  BlockSummaryCache cache;
  expect_box(compute_extents(d, make(pair), 0, cache, true), {2, 0, 4, 1}, "pair");
  ASSERT_EQ(cache.size(), 2u);  // PAIR at depth 0, LEAF once at depth 1 for both references
  EXPECT_EQ(cache.count(BlockSummaryKey{"LEAF", 1}), 1u);
  // A cached summary is used as it stands: the block is not measured again at
  // that depth, but it is at another one.
  cache.at(BlockSummaryKey{"LEAF", 1}).content = Extents{0, 0, 5, 5};
  expect_box(compute_extents(d, make(leaf), 1, cache, true), {0, 0, 5, 5}, "leaf at depth 1 from the cache");
  expect_box(compute_extents(d, make(leaf), 0, cache, true), {0, 0, 1, 1}, "leaf at depth 0 measured afresh");
  EXPECT_EQ(cache.size(), 3u);
}

TEST(Extents, ConstantAttributes) {
  Drawing d;
  AttDef constant;
  constant.tag = "NO";
  constant.text = "AB";
  constant.height = 1;
  constant.constant = true;
  constant.insertion = {5, 5, 0};
  // Copied after the constant flag is set, so both definitions are constant and differ in tag,
  // visibility and place. Lying on opposite sides of the line, each shows up on its own edge of
  // the box.
  AttDef invisible = constant;
  invisible.tag = "HID";
  invisible.invisible = true;
  invisible.insertion = {-5, -5, 0};
  d.blocks.insert(block_named("B", {make(Line{{0, 0, 0}, {1, 1, 0}}, 1), make(constant, 2), make(invisible, 3)}));
  Insert ref;
  ref.block_name = "B";
  // The text "AB" at (5,5) is 1.8 wide and 1 high, giving the corner (6.8, 6). The invisible
  // definition at (-5,-5) adds nothing yet.
  expect_box(measure(d, make(ref)), {0, 0, 6.8, 6}, "constant definition counts");
  // An attribute on the reference stands in for the constant definition with the same tag,
  // whatever the case of the letters. As this one is invisible, neither of them counts.
  AttributeRecord att;
  att.tag = "no";
  att.invisible = true;
  ref.attributes.push_back(att);
  expect_box(measure(d, make(ref)), {0, 0, 1, 1}, "hidden by attribute of the same tag");
  ref.attributes.clear();
  // ATTMODE overrides the individual flags: 0 leaves out attribute text altogether, and 2 brings
  // in the invisible definition as well. The attribute is cleared first, as it would go on masking
  // the definition tagged "NO".
  d.header.set("ATTMODE", HeaderValue::integer(0));
  expect_box(measure(d, make(ref)), {0, 0, 1, 1}, "ATTMODE 0");
  d.header.set("ATTMODE", HeaderValue::integer(2));
  expect_box(measure(d, make(ref)), {-5, -5, 6.8, 6}, "ATTMODE 2");
}

TEST(Extents, Dimensions) {
  Drawing d;
  d.blocks.insert(block_named("*D1", {make(Line{{0, 0, 0}, {10, 1, 0}}, 1)}));
  Dimension dim;
  // No style has this name, so the scale comes from the DIMSCALE header value.
  dim.style_name = "none";
  dim.definition_point = {0, 0, 0};
  dim.point13 = {0, 0, 0};
  dim.point14 = {0, 0, 0};
  d.header.set("DIMSCALE", HeaderValue::real(2));
  expect_box(measure(d, make(dim)), {-0.9, -0.9, 0.9, 0.9}, "padded by 2.5 x 0.18 x 2");
  dim.block_name = "*D1";
  // The block's line covers x from 0 to 10 and moves by 5 to end at 15. The padding applies to the
  // definition points alone, which is why the upper corner is exactly (15, 1).
  dim.clone_point = {5, 0, 0};
  expect_box(measure(d, make(dim)), {-0.9, -0.9, 15, 1}, "block moved by clone point");
  dim.clone_point = {0, 0, 0};
  expect_box(measure(d, make(dim)), {-0.9, -0.9, 10, 1}, "block unmoved");
  DimStyle style = DimStyle::standard();
  style.name = "Mine";
  // A style's own scale takes precedence over DIMSCALE: 2.5 x 0.18 x 4 = 1.8. Styles are found
  // without regard to case.
  style.scale = 4;
  d.dim_styles.push_back(style);
  dim.block_name.reset();
  dim.style_name = "MINE";
  expect_box(measure(d, make(dim)), {-1.8, -1.8, 1.8, 1.8}, "style scale");
  style.name = "Unscaled";
  style.scale = 0;
  d.dim_styles.push_back(style);
  dim.style_name = "Unscaled";
  expect_box(measure(d, make(dim)), {-0.9, -0.9, 0.9, 0.9}, "style without a scale takes DIMSCALE");

  // A three-point angle counts its point 15 but not point 16.
  Dimension angle;
  angle.kind = DimensionKind::of(DimensionKind::Tag::Angular3Point);
  angle.style_name = "none";
  angle.definition_point = {0, 0, 0};
  angle.point13 = {10, 0, 0};
  angle.point14 = {0, 4, 0};
  angle.point15 = {-3, 2, 0};
  angle.point16 = {100, 100, 0};
  // With the header value gone the scale is 1 and the padding 0.45. The points span x from -3 to
  // 10 and y from 0 to 4; point 16 at (100,100) would stand out at once if it counted.
  d.header.remove("DIMSCALE");
  expect_box(measure(d, make(angle)), {-3.45, -0.45, 10.45, 4.45}, "angular three-point");
}

// A tolerance frame is measured from its frame geometry: it starts at the
// insertion point and lies along its direction.
TEST(Extents, ToleranceFramesFollowTheirDirection) {
  const Drawing d;
  Tolerance tol;
  tol.text = "{\\Fgdt;j}%%v0.05%%vA";
  tol.insertion = {10, 20, 0};
  tol.direction = {1, 0, 0};
  const Extents along = measure(d, make(tol));
  EXPECT_NEAR(along.min_x, 10.0, 1e-9);
  EXPECT_GT(along.max_x - along.min_x, 2 * (along.max_y - along.min_y));
  // The direction has length 3, yet the frame must keep its size: only the angle matters. Turned
  // upright, width and height trade places.
  tol.direction = {0, 3, 0};
  const Extents up = measure(d, make(tol));
  EXPECT_NEAR(up.max_x - up.min_x, along.max_y - along.min_y, 1e-9);
  EXPECT_NEAR(up.max_y - up.min_y, along.max_x - along.min_x, 1e-9);
}

TEST(Extents, SpaceSkipsFrozenHiddenAndInvisible) {
  Drawing d;
  // The lines have different lengths, so a wrong box tells which entity slipped in: 50 the frozen
  // layer, 60 the invisible one, 70 the hidden handle. A layer that is merely off still counts for
  // a space.
  Layer off = Layer::named("off");
  off.on = false;
  Layer frozen = Layer::named("frozen");
  frozen.frozen = true;
  d.layers.push_back(off);
  d.layers.push_back(frozen);
  Entity a = make(Line{{0, 0, 0}, {1, 1, 0}}, 1);
  a.common.layer = "off";
  Entity b = make(Line{{0, 0, 0}, {50, 50, 0}}, 2);
  b.common.layer = "frozen";
  Entity c = make(Line{{0, 0, 0}, {60, 60, 0}}, 3);
  c.common.visible = false;
  Entity e = make(Line{{0, 0, 0}, {70, 70, 0}}, 4);
  d.hidden_handles.insert(Handle{4});
  for (auto* x : {&a, &b, &c, &e}) d.model.insert(*x);
  expect_box(space_extents(d), {0, 0, 1, 1}, "only the off layer counts");
}

TEST(Extents, NestedContentFollowsLayerRule) {
  Drawing d;
  Layer off = Layer::named("off");
  off.on = false;
  d.layers.push_back(off);
  Entity hidden = make(Line{{0, 0, 0}, {9, 9, 0}}, 1);
  hidden.common.layer = "off";
  Entity child = hidden;
  d.blocks.insert(block_named("B", {make(Line{{0, 0, 0}, {1, 1, 0}}, 2), hidden}));
  Insert ref;
  ref.block_name = "B";
  BlockSummaryCache cache;
  expect_box(compute_extents(d, make(ref), 0, cache, false), {0, 0, 1, 1}, "off layer excluded");
  // Uses a new cache because the summary of "B" in the first one was made without the off layer's
  // line.
  BlockSummaryCache cache2;
  expect_box(compute_extents(d, make(ref), 0, cache2, true), {0, 0, 9, 9}, "off layer included");
  Entity proxy = make(Unsupported{"ACAD_PROXY_ENTITY", {}, {child, make(Line{{0, 0, 0}, {2, 2, 0}})}});
  BlockSummaryCache cache3;
  expect_box(compute_extents(d, proxy, 0, cache3, false), {0, 0, 2, 2}, "proxy children");

  // A definition among nested entities is not measured, and nested entities
  // stop counting past depth 15 like block references do.
  AttDef nested_def;
  nested_def.tag = "FARAWAY";
  nested_def.height = 1;
  nested_def.insertion = {50, 50, 0};
  // Changes the proxy in place. Had the definition been measured, its place at (50,50) would push
  // the box far past 2.
  kind_get<Unsupported>(proxy.kind).children.push_back(make(nested_def));
  BlockSummaryCache cache4;
  expect_box(compute_extents(d, proxy, 15, cache4, false), {0, 0, 2, 2}, "attdef child skipped at depth 15");
  EXPECT_FALSE(compute_extents(d, proxy, 16, cache4, false).is_valid()) << "depth 16";
}

// Layer "0" passes for nested content even when the table holds it frozen;
// hidden entities and hidden constant definitions of a block do not count.
TEST(Extents, BlockContentVisibilityAndLayerZero) {
  Drawing d;
  Layer zero = Layer::named("0");
  zero.frozen = true;
  d.layers.push_back(zero);
  Entity hidden_line = make(Line{{0, 0, 0}, {9, 9, 0}}, 2);
  hidden_line.common.visible = false;
  AttDef constant;
  constant.tag = "C";
  constant.text = "AB";
  constant.height = 1;
  constant.constant = true;
  constant.insertion = {-20, -20, 0};
  // Hidden through the entity's own visibility, not through the definition's invisible flag;
  // either one keeps a constant definition out of the box.
  Entity hidden_def = make(constant, 3);
  hidden_def.common.visible = false;
  Entity line = make(Line{{0, 0, 0}, {1, 1, 0}}, 1);
  line.common.layer = "0";
  d.blocks.insert(block_named("B", {line, hidden_line, hidden_def}));
  Insert ref;
  ref.block_name = "B";
  expect_box(measure(d, make(ref)), {0, 0, 1, 1}, "only the visible line on layer 0");

  // A turned constant definition carrying the annotative flag is measured flat.
  constant.rotation = geom::kPi / 2;
  constant.insertion = {5, 5, 0};
  Entity flat_def = make(constant, 5);
  flat_def.common.set_xdata({{"AcadAnnoPO", 1001}, {"1", 1070}});
  d.blocks.insert(block_named("F", {line, flat_def}));
  ref.block_name = "F";
  expect_box(measure(d, make(ref)), {0, 0, 6.8, 6}, "constant definition measured unrotated");
}

TEST(Extents, AnnotativeMarkIsAnApplicationName) {
  struct Case {
    const char* what;
    RawGroup group;
    bool annotative;
  };
  // The name marks an entity as annotative when it stands under code 1001; the same string under
  // 1000 is ordinary data.
  const Case cases[] = {
      {"application group", {"AcadAnnoPO", 1001}, true},
      {"plain string group", {"AcadAnnoPO", 1000}, false},
      {"other application", {"ACAD", 1001}, false},
  };
  for (const Case& c : cases) {
    EntityCommon common;
    common.set_xdata({c.group});
    EXPECT_EQ(is_annotative_by_xdata(common), c.annotative) << c.what;
  }
}

// An attribute without a layer of its own is on the layer of the block's
// definition with its tag (ASCII case ignored), else on layer "0".
TEST(Extents, AttributesTakeTheLayerOfTheirDefinition) {
  Drawing d;
  Layer frozen = Layer::named("frozen");
  frozen.frozen = true;
  d.layers.push_back(frozen);
  // This definition is not constant, so it is not measured itself and serves just to supply a
  // layer.
  AttDef definition;
  definition.tag = "T";
  Entity def_entity = make(definition, 2);
  def_entity.common.layer = "frozen";
  d.blocks.insert(block_named("B", {make(Line{{0, 0, 0}, {1, 1, 0}}, 1), def_entity}));
  struct Case {
    const char* what;
    const char* tag;
    std::optional<std::string> layer_override;
    Extents box;
    bool invisible = false;
  };
  const Case cases[] = {
      {"definition on a frozen layer", "t", std::nullopt, {0, 0, 1, 1}},
      {"own layer", "t", std::string("0"), {0, 0, 21.8, 1}},
      {"no definition of the tag", "other", std::nullopt, {0, 0, 21.8, 1}},
      {"invisible attribute", "other", std::nullopt, {0, 0, 1, 1}, true},
  };
  // Text "AB" at (20,0) ends at x = 21.8 when the attribute counts. Otherwise the block's line
  // alone leaves the box at 0,0 to 1,1.
  for (const Case& c : cases) {
    AttributeRecord att;
    att.tag = c.tag;
    att.text = "AB";
    att.height = 1;
    att.insertion = {20, 0, 0};
    att.layer_override = c.layer_override;
    att.invisible = c.invisible;
    Insert ref;
    ref.block_name = "B";
    ref.attributes.push_back(att);
    expect_box(measure(d, make(ref)), c.box, c.what);
  }
}

TEST(Extents, AnnotativeEntityAtDepthZero) {
  Drawing d;
  // A scale holds a name, paper units and drawing units. At 1:2 the factor is 2 / 1, so text of
  // 1.8 by 1 measures 3.6 by 2.
  d.annotation_scales = {{"1:1", 1, 1}, {"1:2", 1, 2}};
  d.header.set("CANNOSCALE", HeaderValue::text("1:2"));
  Text text;
  text.text = "AB";
  text.height = 1;
  Entity e = make(text, 5);
  e.common.set_annotation_scales({{"1:2", 1, 2}});
  d.model.insert(e);
  expect_box(space_extents(d), {0, 0, 3.6, 2}, "scaled by 2");
  // The entity supports just 1:2. With ANNOALLVISIBLE at 0 and 1:1 current, it is not shown, and
  // the space has nothing left to measure.
  d.header.set("ANNOALLVISIBLE", HeaderValue::integer(0));
  d.header.set("CANNOSCALE", HeaderValue::text("1:1"));
  EXPECT_FALSE(space_extents(d).is_valid());
}

TEST(Extents, MultileaderWithBlockContent) {
  Drawing d;
  d.blocks.insert(block_named("TAG", {make(Circle{{0, 0, 0}, 1}, 1)}));
  MultiLeader ml;
  // The leader's points reach (5,5) and its connection point (6,5). The block's circle of radius 1
  // around (10,5) then extends the box to (11,6).
  ml.leaders.push_back(LeaderLine{{{{0, 0, 0}, {5, 5, 0}}}, {6, 5, 0}, 0});
  InsertData block;
  block.block_name = "TAG";
  block.insertion = {10, 5, 0};
  ml.blocks.push_back(block);
  expect_box(measure(d, make(ml)), {0, 0, 11, 6}, "leaders and block");

  // The connection point and the insertion of a blank text content count too.
  MultiLeader bare;
  // Each outer edge depends on one of the two points: (3,-2) sets the right and bottom edges,
  // (-4,5) the left and top. Dropping either one changes the box.
  bare.leaders.push_back(LeaderLine{{{{0, 0, 0}, {1, 1, 0}}}, {3, -2, 0}, 0});
  MTextData blank;
  blank.insertion = {-4, 5, 0};
  bare.content = blank;
  expect_box(measure(d, make(bare)), {-4, -2, 3, 5}, "connection and content insertion");
}

// The points each dimension kind contributes, widened by 2.5 x 0.18 = 0.45
// (a non-finite DIMSCALE counts as 1).
TEST(Extents, DimensionPointsByKind) {
  Drawing d;
  // An infinite scale would make the padding, and so the box, infinite.
  d.header.set("DIMSCALE", HeaderValue::real(kInf));
  using Tag = DimensionKind::Tag;
  struct Case {
    const char* what;
    Tag kind;
    bool user_text;
    Extents box;
  };
  const Case cases[] = {
      {"rotated", Tag::Rotated, false, {-0.45, -1.45, 3.45, 2.45}},
      {"rotated with user-placed text", Tag::Rotated, true, {-0.45, -1.45, 6.45, 6.45}},
      {"angular two-line", Tag::Angular2Line, false, {-4.45, -5.45, 3.45, 2.45}},
      {"diameter", Tag::Diameter, false, {-4.45, -1.45, 1.45, 0.45}},
      {"radius", Tag::Radius, false, {-4.45, -1.45, 1.45, 0.45}},
      {"ordinate", Tag::Ordinate, false, {-0.45, -0.45, 3.45, 2.45}},
  };
  for (const Case& c : cases) {
    Dimension dim;
    dim.kind = DimensionKind::of(c.kind);
    dim.style_name = "none";
    // The points are spread out so that the box reveals which were used. Rotated takes the
    // definition point, 13 and 14, spanning 0,-1 to 3,2 before padding; angular two-line adds 15
    // and 16; radius and diameter take the definition point and 15; ordinate takes 13 and 14
    // alone.
    dim.definition_point = {1, -1, 0};
    dim.point13 = {0, 2, 0};
    dim.point14 = {3, 0, 0};
    dim.point15 = {-4, 0, 0};
    dim.point16 = {0, -5, 0};
    dim.text_midpoint = {6, 6, 0};
    // The text midpoint at (6,6) counts when the user placed the text, which moves the upper
    // corner to (6.45, 6.45).
    dim.text_user_position = c.user_text;
    expect_box(measure(d, make(dim)), c.box, c.what);
  }
}

}  // namespace
}  // namespace vorn::doc
