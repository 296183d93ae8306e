// HATCH and MPOLYGON group sequences, a polygon read back by the codec's DXF
// reader, and the release-dependent head of the modeler-geometry kinds.
#include <gtest/gtest.h>

#include <functional>

#include "io/dxf/dxf_reader.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/writer/document_writer.h"
#include "io/dxf/writer/section_writer.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;

// A patterned hatch with one boundary path that lists object 99.
Hatch patterned_hatch(bool mpolygon) {
  // Fields not set here keep the defaults of Hatch, and the expected lists spell those defaults
  // out: a normal of 0, 0, 1 in 210, 220 and 230, a pattern type of 1 in 76, no pattern lines in
  // 78|0 and no seed points in 98|0.
  Hatch h;
  h.common.handle = 0x50;
  h.is_mpolygon = mpolygon;
  h.pattern_name = "ANSI31";
  h.solid_fill = false;
  h.associative = true;
  h.hatch_style = 1;
  h.elevation = 2.0;
  // Held in radians but written in degrees, so pi/4 comes out as 52|45.0. The scale below goes out
  // unchanged as 41|2.0.
  h.pattern_angle = M_PI / 4;
  h.pattern_scale = 2.0;
  h.fill_color = CadColor::index(3);
  h.x_direction = {0.5, 0.25};
  HatchBoundaryPath path;
  path.flags = 1;
  path.boundary_handles = {0x99};
  h.boundary_paths = {path};
  return h;
}

// Cuts the list at the first exact match of the marker and keeps the marker itself. An absent
// marker gives an empty list, so a comparison with a non-empty expectation fails instead of
// reading past the end. Pick a marker that is unique up to the wanted spot: a polygon, for one,
// writes its 75 group twice.
std::vector<std::string> body_after(const std::vector<std::string>& g, const std::string& marker) {
  const auto at = std::find(g.begin(), g.end(), marker);
  return at == g.end() ? std::vector<std::string>{} : std::vector<std::string>(at, g.end());
}

TEST(HatchEntity, HatchAndPolygonLayouts) {
  const std::vector<std::string> common_paths = {"91|1", "92|1", "93|0", "97|0"};
  struct Case {
    const char* what;
    bool mpolygon;
    std::vector<std::string> expected;
  };
  // Both kinds drop the source object from the path, hence 97|0 in each list. They differ in 71:
  // the hatch falls back to 0 once its only source is gone, while the polygon keeps the 1 of its
  // associative flag. The polygon also has a 75 ahead of the elevation point, and closes with 62,
  // 11, 21 and 99 where the hatch closes with 98.
  const Case cases[] = {
      {"a hatch whose boundary object is not exported",
       false,
       {"100|AcDbHatch", "10|0.0", "20|0.0", "30|2.0", "210|0.0", "220|0.0", "230|1.0", "2|ANSI31", "70|0", "71|0",
        "91|1", "92|1", "93|0", "97|0", "75|1", "76|1", "52|45.0", "41|2.0", "77|0", "78|0", "98|0"}},
      {"a polygon does not check its boundary objects",
       true,
       {"100|AcDbMPolygon", "75|1", "10|0.0", "20|0.0", "30|2.0", "210|0.0", "220|0.0", "230|1.0", "2|ANSI31",
        "70|0", "71|1", "91|1", "92|1", "93|0", "97|0", "75|1", "76|1", "52|45.0", "41|2.0", "77|0", "78|0", "62|3",
        "11|0.5", "21|0.25", "99|0"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    // A non-empty set switches the filter on. The path lists 0x99 and the set holds only 0x1, so
    // the source counts as not exported.
    f.context.exported_handles = {0x1};
    ASSERT_TRUE(write_entity(f.context, CadEntity(patterned_hatch(c.mpolygon)), 0x1F).ok());
    EXPECT_EQ(body_after(f.groups(), c.expected.front()), c.expected) << c.what;
  }
  // A solid fill has no pattern groups; a derived path brings the pixel size.
  Hatch solid = patterned_hatch(false);
  solid.solid_fill = true;
  // The value 4 is what marks the path as derived here; the distinct hatch below reaches the same
  // rule with 5, which contains the 4.
  solid.boundary_paths[0].flags = 4;
  solid.pixel_size = 0.5;
  Fixture f;
  ASSERT_TRUE(write_entity(f.context, CadEntity(solid), 0x1F).ok());
  // A hatch writes 75 once, after its paths, so this cut yields the whole tail. In it 76 is
  // followed directly by 47, with 52, 41, 77 and 78 left out, and nothing may come after 98.
  const std::vector<std::string> g = body_after(f.groups(), "75|1");
  EXPECT_EQ(g, (std::vector<std::string>{"75|1", "76|1", "47|0.5", "98|0"}));
  // A polygon that is not associative writes 71 0 though it lists a boundary object.
  Hatch loose = patterned_hatch(true);
  loose.associative = false;
  // This fixture has no exported set, so the source object is not filtered out and the 0 in 71 can
  // come only from the cleared associative flag.
  Fixture p;
  ASSERT_TRUE(write_entity(p.context, CadEntity(loose), 0x1F).ok());
  const std::vector<std::string> polygon = body_after(p.groups(), "70|0");
  // body_after returns an empty list when 70|0 is missing, so the size has to be checked before
  // the second element is read.
  ASSERT_GE(polygon.size(), 2u);
  EXPECT_EQ(polygon[1], "71|0");
}

// A hatch and a polygon with every field holding a value no other field
// holds, so a group written from the wrong field, under the wrong code or out
// of order shows.
Hatch distinct_hatch(bool mpolygon) {
  // Except for the angles given through pi, the fractions are multiples of one eighth. Those are
  // exact in binary and print with few digits, so the expected text needs no rounding.
  Hatch h;
  h.common.handle = 0x50;
  h.is_mpolygon = mpolygon;
  h.elevation = 1.5;
  h.normal = {0.125, 0.375, 0.625};
  h.pattern_name = "ANSI31";
  h.solid_fill = false;
  h.associative = true;
  HatchBoundaryPath path;
  // 5 contains the 4 of a derived path, which lets the hatch write its pixel size in 47.
  path.flags = 5;
  path.edges = {LineEdge{{2.5, 3.5}, {4.5, 5.5}}};
  path.boundary_handles = {0x99};
  h.boundary_paths = {path};
  h.hatch_style = 2;
  h.pattern_type = 0;
  h.pattern_angle = M_PI / 2;
  h.pattern_scale = 6.5;
  h.pattern_double = true;
  HatchPatternLine line;
  line.angle = M_PI / 4;
  line.base_point = {7.5, 8.5};
  // The expected groups show base point, offset and dashes exactly as held (43|7.5 to 49|-12.5).
  // Neither the line's 45 degrees nor the pattern scale of 6.5 is applied to them on the way out;
  // only the line's angle is converted, to 53|45.0.
  line.offset = {9.5, 10.5};
  line.dashes = {11.5, -12.5};
  h.pattern_lines = {line};
  h.pixel_size = 13.5;
  h.seed_points = {{14.5, 15.5}};
  h.fill_color = CadColor::index(4);
  h.x_direction = {16.5, 17.5};
  h.is_gradient = true;
  h.gradient_reserved = 3;
  h.gradient_angle = 0.25;
  h.gradient_shift = 0.375;
  h.single_color_gradient = true;
  h.gradient_tint = 0.625;
  GradientColor colour;
  colour.value = 0.125;
  colour.color = CadColor::index(5);
  h.gradient_colors = {colour};
  h.gradient_name = "CYL";
  return h;
}

TEST(HatchEntity, EveryFieldFromItsOwnGroup) {
  // The run of groups that hatch and polygon share, from the elevation point to the last dash. The
  // path in it shows the nesting: flags 92, edge count 93, the edge itself from 72 on, then the
  // source count 97 with one 330 per source.
  const std::vector<std::string> head = {"10|0.0", "20|0.0", "30|1.5", "210|0.125", "220|0.375", "230|0.625",
                                         "2|ANSI31", "70|0", "71|1", "91|1", "92|5", "93|1", "72|1", "10|2.5",
                                         "20|3.5", "11|4.5", "21|5.5", "97|1", "330|99", "75|2", "76|0", "52|90.0",
                                         "41|6.5", "77|1", "78|1", "53|45.0", "43|7.5", "44|8.5", "45|9.5",
                                         "46|10.5", "79|2", "49|11.5", "49|-12.5"};
  const std::vector<std::string> gradient = {"450|1", "451|3", "460|0.25", "461|0.375", "452|1",
                                             "462|0.625", "453|1", "463|0.125", "63|5", "470|CYL"};
  // Joins group lists in the order given, so that the two expectations below differ only in what
  // surrounds the shared head and the shared gradient.
  const auto cat = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  const std::vector<std::string> hatch =
      cat({{"100|AcDbHatch"}, head, {"47|13.5", "98|1", "10|14.5", "20|15.5"}, gradient});
  // The polygon's tail has no 47, 98 or seed point although the same pixel size and seed are set
  // on it. It writes fill colour, x direction and 99 in their place, and the gradient follows in
  // both kinds.
  const std::vector<std::string> polygon =
      cat({{"100|AcDbMPolygon", "75|2"}, head, {"62|4", "11|16.5", "21|17.5", "99|0"}, gradient});
  Fixture h;
  ASSERT_TRUE(write_entity(h.context, CadEntity(distinct_hatch(false)), 0x1F).ok());
  // The comparison runs to the end of the output, so a surplus group after the gradient name fails
  // as well.
  EXPECT_EQ(body_after(h.groups(), "100|AcDbHatch"), hatch);
  Fixture m;
  ASSERT_TRUE(write_entity(m.context, CadEntity(distinct_hatch(true)), 0x1F).ok());
  EXPECT_EQ(body_after(m.groups(), "100|AcDbMPolygon"), polygon);
}

TEST(HatchEntity, PolygonReadsBackWithItsFillAndPattern) {
  CadDocument doc = new_document();
  Hatch written = patterned_hatch(true);
  // The test adds no object 0x99 to this document, so the path gives up its source and the polygon
  // its associative flag. The read-back check below expects the flag to be false accordingly.
  written.boundary_paths[0].boundary_handles.clear();
  written.associative = false;
  ASSERT_TRUE(doc.add_entity(CadEntity(written)).ok());
  auto text = write_dxf_document({&doc, static_cast<std::uint8_t>(DwgVersion::AC1024), false});
  ASSERT_TRUE(text.ok());
  DxfReadRequest request;
  auto stream = open_dxf_pair_stream(text->bytes);
  ASSERT_TRUE(stream.ok());
  // The result is moved from here, so its ok() check has to come first, and the stream belongs to
  // the request from now on.
  request.stream = std::move(stream).value();
  auto read = read_dxf_document(std::move(request));
  ASSERT_TRUE(read.ok()) << read.error().message();
  const Hatch* back = nullptr;
  // The document may hold other entities besides the polygon, so the list is scanned by type, with
  // empty entries skipped before they are dereferenced. The pointer found refers to an entity held
  // by the read result and must not outlive it.
  for (const SharedEntity& entity : read->entities) {
    if (entity && entity->get_if<Hatch>()) back = entity->get_if<Hatch>();
  }
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->is_mpolygon);
  EXPECT_FALSE(back->solid_fill);
  EXPECT_FALSE(back->associative);
  // A polygon writes its style in 75 at two places, and both carry the same value, so this does
  // not tell which of the two the reader used.
  EXPECT_EQ(back->hatch_style, 1);
  EXPECT_EQ(back->pattern_name, "ANSI31");
  EXPECT_EQ(back->fill_color, CadColor::index(3));
  EXPECT_DOUBLE_EQ(back->x_direction.x, 0.5);
  EXPECT_DOUBLE_EQ(back->x_direction.y, 0.25);
  EXPECT_DOUBLE_EQ(back->pattern_scale, 2.0);
}

TEST(HatchEntity, BoundaryEdgesByKindAndRelease) {
  SplineEdge spline;
  spline.degree = 2;
  spline.rational = true;
  spline.knots = {0.0, 1.0};
  // The third number of a control point is its weight, written as 42|0.5 because the spline is
  // rational.
  spline.control_points = {{1, 2, 0.5}};
  // Every value of the edge distinct from every other one.
  SplineEdge distinct;
  distinct.degree = 3;
  distinct.periodic = true;
  distinct.knots = {0.5, 1.5};
  distinct.control_points = {{2.5, 3.5, 0.25}};
  distinct.fit_points = {{4.5, 5.5}};
  distinct.start_tangent = {0.125, 0.375};
  distinct.end_tangent = {0.625, 0.875};
  SplineEdge fitted = spline;
  // The weight of 0.5 stays in the control point, but a spline that is not rational writes no 42
  // group, so the expected lists for this one go from 20 straight on.
  fitted.rational = false;
  fitted.fit_points = {{3, 4}};
  fitted.start_tangent = {1, 0};
  fitted.end_tangent = {0, 1};
  const std::vector<std::string> spline_head = {"72|4", "94|2", "73|1", "74|0", "95|2", "96|1", "40|0.0",
                                                "40|1.0", "10|1.0", "20|2.0", "42|0.5"};
  // Appends a tail to the head of the rational spline. An empty tail states that the edge ends
  // after the weight.
  const auto with = [&spline_head](std::vector<std::string> tail) {
    std::vector<std::string> out = spline_head;
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  };
  struct Case {
    const char* what;
    HatchEdge edge;
    DwgVersion version;
    std::vector<std::string> expected;
  };
  // Rules the rows pin down: circular arc angles are turned from radians into degrees, elliptic
  // ones go out as stored. Fit data starts at AC1024, where 97 is written even for no fit points,
  // and the tangents 12 to 23 follow only when there are some. A polyline has 42 groups for all
  // its vertices or for none: bulges of 1e-11 count as straight and give 72|0, while a single 1e-4
  // gives 72|1 and a 42|0.0 on the other vertex.
  const Case cases[] = {
      {"a line", LineEdge{{1, 2}, {3, 4}}, DwgVersion::AC1024,
       {"72|1", "10|1.0", "20|2.0", "11|3.0", "21|4.0"}},
      {"a circular arc in degrees", CircularArcEdge{{0, 0}, 2.0, 0.0, M_PI / 2, true}, DwgVersion::AC1024,
       {"72|2", "10|0.0", "20|0.0", "40|2.0", "50|0.0", "51|90.0", "73|1"}},
      {"an elliptic arc as stored", EllipticArcEdge{{0, 0}, {2, 0}, 0.5, 0.0, 90.0, false}, DwgVersion::AC1024,
       {"72|3", "10|0.0", "20|0.0", "11|2.0", "21|0.0", "40|0.5", "50|0.0", "51|90.0", "73|0"}},
      {"a spline before AC1024", spline, DwgVersion::AC1018, with({})},
      {"a spline at AC1021, the last release without fit data", fitted, DwgVersion::AC1021,
       {"72|4", "94|2", "73|0", "74|0", "95|2", "96|1", "40|0.0", "40|1.0", "10|1.0", "20|2.0"}},
      {"a spline without fit points", spline, DwgVersion::AC1024, with({"97|0"})},
      {"a spline with fit points", fitted, DwgVersion::AC1024,
       {"72|4", "94|2", "73|0", "74|0", "95|2", "96|1", "40|0.0", "40|1.0", "10|1.0", "20|2.0", "97|1", "11|3.0",
        "21|4.0", "12|1.0", "22|0.0", "13|0.0", "23|1.0"}},
      {"a polyline with tiny bulges", PolylineEdge{{{0, 0, 1e-11}, {1, 0, -1e-11}}, true}, DwgVersion::AC1024,
       {"72|0", "73|1", "93|2", "10|0.0", "20|0.0", "10|1.0", "20|0.0"}},
      {"a small bulge is still an arc", PolylineEdge{{{0, 0, 1e-4}, {1, 0, 0}}, false}, DwgVersion::AC1024,
       {"72|1", "73|0", "93|2", "10|0.0", "20|0.0", "42|0.0001", "10|1.0", "20|0.0", "42|0.0"}},
      {"one bulge gives every vertex one", PolylineEdge{{{0, 0, 0.5}, {1, 0, 0}}, false}, DwgVersion::AC1024,
       {"72|1", "73|0", "93|2", "10|0.0", "20|0.0", "42|0.5", "10|1.0", "20|0.0", "42|0.0"}},
      {"a line, every value distinct", LineEdge{{1.5, 2.5}, {3.5, 4.5}}, DwgVersion::AC1024,
       {"72|1", "10|1.5", "20|2.5", "11|3.5", "21|4.5"}},
      {"a circular arc, every value distinct", CircularArcEdge{{1.5, 2.5}, 3.5, M_PI / 2, M_PI, false},
       DwgVersion::AC1024, {"72|2", "10|1.5", "20|2.5", "40|3.5", "50|90.0", "51|180.0", "73|0"}},
      {"an elliptic arc, every value distinct", EllipticArcEdge{{1.5, 2.5}, {3.5, 4.5}, 0.25, 0.75, 1.75, true},
       DwgVersion::AC1024, {"72|3", "10|1.5", "20|2.5", "11|3.5", "21|4.5", "40|0.25", "50|0.75", "51|1.75", "73|1"}},
      {"a spline, every value distinct", distinct, DwgVersion::AC1024,
       {"72|4", "94|3", "73|0", "74|1", "95|2", "96|1", "40|0.5", "40|1.5", "10|2.5", "20|3.5", "97|1", "11|4.5",
        "21|5.5", "12|0.125", "22|0.375", "13|0.625", "23|0.875"}},
      {"a polyline, every value distinct", PolylineEdge{{{1.5, 2.5, 0.25}, {3.5, 4.5, -0.75}}, false},
       DwgVersion::AC1024, {"72|1", "73|0", "93|2", "10|1.5", "20|2.5", "42|0.25", "10|3.5", "20|4.5", "42|-0.75"}},
  };
  for (const Case& c : cases) {
    Fixture f(c.version);
    // Calls the edge writer directly, without an entity around it, so the fixture's output is
    // exactly the groups of this edge and can be compared whole.
    write_hatch_path_element(f.writer, c.version, c.edge);
    EXPECT_EQ(f.groups(), c.expected) << c.what;
  }
}

TEST(HatchEntity, PolylinePathsAndGradientColours) {
  Hatch h;
  h.common.handle = 0x52;
  HatchBoundaryPath polyline;
  polyline.flags = 2;
  polyline.edges = {PolylineEdge{{{0, 0, 0}, {1, 0, 0}}, true}};
  // The 0 and the real handle together tell the filter rules apart: both stay without an exported
  // set, one stays when the set holds both, none when it holds neither.
  polyline.boundary_handles = {0, 0x99};
  h.boundary_paths = {polyline};
  h.is_gradient = true;
  GradientColor by_layer;
  GradientColor rgb;
  rgb.value = 1.0;
  // The true colour is packed as red * 65536 + green * 256 + blue: 65536 + 512 + 3 = 66051, the
  // value expected in 421.
  rgb.color = CadColor::rgb(1, 2, 3);
  h.gradient_colors = {by_layer, rgb};
  h.gradient_name = "LINEAR";
  h.gradient_reserved = 7;
  h.gradient_angle = 0.5;  // as stored, no conversion to degrees
  h.gradient_shift = 0.25;
  h.single_color_gradient = true;
  h.gradient_tint = 0.75;
  Fixture f;
  ASSERT_TRUE(write_entity(f.context, CadEntity(h), 0x1F).ok());
  const std::vector<std::string> g = f.groups();
  // With no exported set every source handle stays, 0 included.
  const auto path = std::find(g.begin(), g.end(), "92|2");
  ASSERT_LT(path + 1, g.end());
  // A polyline path goes from its flags straight to 72. The path with a line edge in
  // distinct_hatch has an edge count in 93 between the two.
  EXPECT_EQ(*(path + 1), "72|0");
  const auto sources = std::find(path, g.end(), "97|2");
  ASSERT_LT(sources + 2, g.end());
  EXPECT_EQ(std::vector<std::string>(sources + 1, sources + 3), (std::vector<std::string>{"330|0", "330|99"}));
  // With an exported set a 0 handle is dropped even when the set holds 0.
  Fixture filtered;
  filtered.context.exported_handles = {0, 0x99};
  ASSERT_TRUE(write_entity(filtered.context, CadEntity(h), 0x1F).ok());
  const std::vector<std::string> kept = body_after(filtered.groups(), "92|2");
  const auto counted = std::find(kept.begin(), kept.end(), "97|1");
  ASSERT_LT(counted + 1, kept.end());
  EXPECT_EQ(*(counted + 1), "330|99");
  // A non-empty set that holds none of the path's sources leaves a count of 0 and no 330.
  Fixture unrelated;
  unrelated.context.exported_handles = {0x77};
  ASSERT_TRUE(write_entity(unrelated.context, CadEntity(h), 0x1F).ok());
  const std::vector<std::string> none = body_after(unrelated.groups(), "92|2");
  const auto zero = std::find(none.begin(), none.end(), "97|0");
  ASSERT_LT(zero + 1, none.end());
  EXPECT_FALSE((zero + 1)->starts_with("330|")) << *(zero + 1);
  // The gradient head in its order, then the colours.
  const std::vector<std::string> head = body_after(g, "450|1");
  ASSERT_GE(head.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(head.begin(), head.begin() + 7),
            (std::vector<std::string>{"450|1", "451|7", "460|0.5", "461|0.25", "452|1", "462|0.75", "453|2"}));
  // Only the true colour adds its 421, after its nearest palette index.
  const std::vector<std::string> gradient = body_after(g, "453|2");
  ASSERT_EQ(gradient.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(gradient.begin(), gradient.begin() + 4),
            (std::vector<std::string>{"453|2", "463|0.0", "63|256", "463|1.0"}));
  // Only the code is checked, since the number depends on which palette entry the writer finds
  // nearest to the colour.
  EXPECT_TRUE(gradient[4].starts_with("63|"));
  EXPECT_EQ(gradient[5], "421|66051");
  EXPECT_EQ(gradient[6], "470|LINEAR");
}

TEST(ModelerEntities, HeadByRelease) {
  struct Case {
    DwgVersion version;
    std::vector<std::string> head;  // from the marker on
    bool solid_marker;
  };
  // AC1018 and AC1021 share the 70 group, and AC1027 has a 290 and a 2 group in its stead. The
  // solid's own subclass marker is absent at AC1018 and present at the two later releases, so it
  // changes at a different release than the head does.
  const Case cases[] = {
      {DwgVersion::AC1018, {"100|AcDbModelerGeometry", "70|1"}, false},
      {DwgVersion::AC1021, {"100|AcDbModelerGeometry", "70|1"}, true},
      {DwgVersion::AC1027, {"100|AcDbModelerGeometry", "290|0", "2|{00000000-0000-0000-0000-000000000000}"}, true},
  };
  for (const Case& c : cases) {
    Fixture f(c.version);
    Solid3D solid;
    solid.common.handle = 0x51;
    ASSERT_TRUE(write_entity(f.context, CadEntity(solid), 0x1F).ok());
    const std::vector<std::string> g = body_after(f.groups(), "100|AcDbModelerGeometry");
    // The head is compared as a prefix because the geometry data and the solid's marker may follow
    // it. The size check keeps the end of that prefix inside the list.
    ASSERT_GE(g.size(), c.head.size());
    EXPECT_EQ(std::vector<std::string>(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(c.head.size())), c.head);
    const auto marker = std::find(g.begin(), g.end(), "100|AcDb3dSolid");
    // A fatal check, so the block below reads behind the marker only when the marker was really
    // found.
    ASSERT_EQ(marker != g.end(), c.solid_marker) << static_cast<int>(c.version);
    if (c.solid_marker) {
      ASSERT_NE(marker + 1, g.end());
      // The solid in this loop has no history handle set, and the group is still written, with 0.
      EXPECT_EQ(*(marker + 1), "350|0");
    }
  }
  // A stored history handle goes out as it is.
  Fixture f(DwgVersion::AC1021);
  Solid3D solid;
  solid.common.handle = 0x51;
  // Handles are written in hexadecimal with capital letters, so 0x5A becomes 350|5A.
  solid.history_handle = 0x5A;
  ASSERT_TRUE(write_entity(f.context, CadEntity(solid), 0x1F).ok());
  const std::vector<std::string> g = f.groups();
  const auto marker = std::find(g.begin(), g.end(), "100|AcDb3dSolid");
  ASSERT_LT(marker + 1, g.end());
  EXPECT_EQ(*(marker + 1), "350|5A");
}

}  // namespace
}  // namespace kestrand
