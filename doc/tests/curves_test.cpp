/*
 * Checks the flat outline that Entity::curves produces for the entity kinds, and the helpers for
 * clip polygons, underlays and leader lines. An entity goes in and an ordered list of curve
 * variants comes out, with z dropped; the tests rely on that order as well as on the count. Much
 * of the checking concerns degenerate input, such as negative sizes, repeated points, NaN and
 * missing vertices. The underlay helpers also map clip points from page units to drawing units and
 * build the key under which a page is looked up.
 */
#include "vorn/doc/curves.h"

#include "vorn/doc/mline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace vorn::doc {
namespace {

constexpr double kPi = geom::kPi;

// Entity::curves takes a whole entity, so the kind is wrapped in one whose other fields keep their
// defaults.
std::vector<OutlineCurve> curves_of(EntityKind kind) {
  Entity e;
  e.kind = std::move(kind);
  return Entity::curves(e);
}

// Both the index and the variant accesses throw on a mismatch, so an outline that is too short or
// of another curve type fails the test instead of reading a wrong value.
geom::Line line_at(const std::vector<OutlineCurve>& curves, std::size_t i) {
  return std::get<geom::Line>(std::get<geom::PolylineSegment>(curves.at(i)));
}

using Seg = geom::Line;

TEST(Curves, LineArcAndCircle) {
  auto c = curves_of(Line{{0, 0, 5}, {3, 4, 9}});
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(line_at(c, 0), (Seg{{0, 0}, {3, 4}}));

  // The radius loses its sign and both angles are brought into one turn: -pi/2 becomes 3 pi/2, and
  // 7 becomes 7 - 2 pi, about 0.717.
  c = curves_of(Arc{{0, 0, 0}, -2, -kPi / 2, 7});
  const auto arc = std::get<geom::Arc2>(std::get<geom::PolylineSegment>(c.at(0)));
  EXPECT_EQ(arc.radius, 2.0);
  EXPECT_NEAR(arc.start_angle, 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(arc.end_angle, 7 - 2 * kPi, 1e-12);
  EXPECT_TRUE(arc.ccw);

  c = curves_of(Circle{{1, 2, 3}, -4});
  EXPECT_EQ(std::get<OutlineCircle>(c.at(0)), (OutlineCircle{{1, 2}, 4}));

  // An ellipse keeps its centre, axis, ratio and parameters as stored.
  c = curves_of(Ellipse{{1, 2, 3}, {4, 0, 1}, 0.5, 0.25, 2.5});
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(std::get<OutlineEllipse>(c[0]), (OutlineEllipse{{1, 2}, {4, 0}, 0.5, 0.25, 2.5}));
}

TEST(Curves, Polylines) {
  LwPolyline poly;
  // The third number of a vertex is its bulge. A bulge of 1 makes the segment from (0, 0) to (2,
  // 0) a half circle; the other two are straight, the last one closing the loop.
  poly.vertices = {{0, 0, 1, 0, 0}, {2, 0, 0, 0, 0}, {2, 2, 0, 0, 0}};
  poly.closed = true;
  auto c = curves_of(poly);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<geom::Arc2>(std::get<geom::PolylineSegment>(c[0])));
  EXPECT_EQ(line_at(c, 1), (Seg{{2, 0}, {2, 2}}));
  EXPECT_EQ(line_at(c, 2), (Seg{{2, 2}, {0, 0}}));

  // Closed: one more line from the last vertex back to the first.
  c = curves_of(Polyline3d{{{0, 0, 0}, {4, 0, 1}, {4, 3, 2}}, true});
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(line_at(c, 1), (Seg{{4, 0}, {4, 3}}));
  EXPECT_EQ(line_at(c, 2), (Seg{{4, 3}, {0, 0}}));

  // A closed polyline with one vertex still gives its closing segment, a line of no length; an
  // open one gives nothing.
  c = curves_of(Polyline3d{{{1, 1, 1}}, true});
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(line_at(c, 0), (Seg{{1, 1}, {1, 1}}));
  EXPECT_TRUE(curves_of(Polyline3d{{{1, 1, 1}}, false}).empty());
}

TEST(Curves, CornersAndFaces) {
  Solid solid;
  // The corners are stored in a zigzag, so the outline must visit them as 0, 1, 3, 2; in stored
  // order the sides would cross.
  solid.corners = {Point3{0, 0, 0}, Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{1, 1, 0}};
  auto c = curves_of(solid);
  EXPECT_EQ(std::get<OutlinePolygon>(c.at(0)).points, (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  Trace trace;
  trace.corners = solid.corners;
  c = curves_of(trace);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(std::get<OutlinePolygon>(c[0]).points, (std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));

  Face3d face;
  face.corners = {Point3{0, 0, 0}, Point3{1, 0, 0}, Point3{1, 1, 0}, Point3{0, 1, 0}};
  // Each bit hides one edge: 5 is bits 0 and 2, so the first and third edges go and the second and
  // fourth remain.
  face.invisible_edges = 5;
  c = curves_of(face);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(line_at(c, 0), (Seg{{1, 0}, {1, 1}}));
  EXPECT_EQ(line_at(c, 1), (Seg{{0, 1}, {0, 0}}));
  face.invisible_edges = 0;
  // A fourth corner equal to the third makes a triangle; the edge of no length between them is
  // left out.
  face.corners[3] = face.corners[2];
  EXPECT_EQ(curves_of(face).size(), 3u);

  PolyfaceMesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  // Face indices count from 1, and 0 marks an unused corner. The second face names vertex 9 of a
  // mesh that has three, and it adds no edges.
  mesh.faces = {PolyfaceFace{{1, 2, 3, 0}}, PolyfaceFace{{1, 2, 9, 0}}};
  EXPECT_EQ(curves_of(mesh).size(), 3u);  // the triangle's repeated corner adds no edge
}

TEST(Curves, WipeoutHelixViewport) {
  auto c = curves_of(Wipeout{{{0, 0}, {1, 0}, {1, 1}}});
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(line_at(c, 2), (Seg{{1, 1}, {0, 0}}));
  // The last point already equals the first, so no closing line is added.
  EXPECT_EQ(curves_of(Wipeout{{{0, 0}, {1, 0}, {0, 0}}}).size(), 2u);

  // 8 segments a turn, at least 4, the turns clamped to 500: n + 1 samples.
  const std::pair<double, std::size_t> helix_cases[] = {{2.0, 17}, {0.1, 5}, {NAN, 9}, {100.0, 801}, {600.0, 4001}};
  for (auto [turns, points] : helix_cases) {
    Helix helix;
    helix.turns = turns;
    c = curves_of(helix);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(std::get<geom::BSpline>(c[0]).fit_points.size(), points) << turns;
  }

  Viewport vp;
  vp.center = {10, 10, 0};
  vp.width = 4;
  vp.height = 2;
  c = curves_of(vp);
  ASSERT_EQ(c.size(), 4u);
  // The rectangle is centre plus and minus half the size, 10 +- 2 by 10 +- 1, and runs
  // counter-clockwise from its low corner.
  EXPECT_EQ(line_at(c, 0), (Seg{{8, 9}, {12, 9}}));
  EXPECT_EQ(line_at(c, 1), (Seg{{12, 9}, {12, 11}}));
  EXPECT_EQ(line_at(c, 2), (Seg{{12, 11}, {8, 11}}));
  EXPECT_EQ(line_at(c, 3), (Seg{{8, 11}, {8, 9}}));
  // A negative width or height spans the same rectangle: low and high corners by value.
  vp.width = -4;
  vp.height = -2;
  c = curves_of(vp);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(line_at(c, 0), (Seg{{8, 9}, {12, 9}}));
  EXPECT_EQ(line_at(c, 2), (Seg{{12, 11}, {8, 11}}));
}

// The loops of a region or an MPOLYGON are closed polylines, loop after loop;
// a bulge makes an arc segment.
TEST(Curves, RegionAndMPolygonLoops) {
  BoundaryLoop square;
  square.vertices = {{0, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {2, 2, 0, 0, 0}, {0, 2, 0, 0, 0}};
  BoundaryLoop lens;
  // Two vertices with a bulge of 1 each give two half circles over a chord of 2, so a full circle
  // of radius 1.
  lens.vertices = {{5, 0, 1, 0, 0}, {7, 0, 1, 0, 0}};
  Region region;
  region.loops = {square, lens};
  MPolygon mpolygon;
  mpolygon.loops = {square, lens};
  for (const auto& c : {curves_of(region), curves_of(mpolygon)}) {
    EXPECT_EQ(c.size(), 6u);
    // The checks below index up to c[5], so a list of another size is skipped once its size has
    // been reported.
    if (c.size() != 6u) continue;
    EXPECT_EQ(line_at(c, 0), (Seg{{0, 0}, {2, 0}}));
    EXPECT_EQ(line_at(c, 3), (Seg{{0, 2}, {0, 0}}));  // closed
    const auto& half = std::get<geom::PolylineSegment>(c[4]);
    ASSERT_TRUE(std::holds_alternative<geom::Arc2>(half));
    EXPECT_NEAR(std::get<geom::Arc2>(half).radius, 1.0, 1e-12);
    EXPECT_TRUE(std::holds_alternative<geom::Arc2>(std::get<geom::PolylineSegment>(c[5])));
  }
}

TEST(Curves, PointsAndRays) {
  Text text;
  text.insertion = {4, 5, 6};
  EXPECT_EQ(std::get<OutlinePoint>(curves_of(text).at(0)).point, (Vec2{4, 5}));
  // Every kind drawn from one point gives just that point.
  const Point3 at{7, 8, 9};
  MText mtext;
  mtext.insertion = at;
  AttDef attdef;
  attdef.insertion = at;
  Insert insert;
  insert.insertion = at;
  // The attribute must not add a point of its own; nor must the dimension's text midpoint set
  // below.
  insert.attributes.push_back(AttributeRecord{});
  Dimension dim;
  dim.definition_point = at;
  dim.text_midpoint = {1, 1, 0};
  Image image;
  image.insertion = at;
  Table table;
  table.insertion = at;
  Tolerance tol;
  tol.insertion = at;
  const std::pair<const char*, EntityKind> one_point[] = {{"mtext", mtext}, {"attdef", attdef}, {"insert", insert},
                                                          {"dimension", dim}, {"image", image}, {"table", table},
                                                          {"tolerance", tol}};
  for (const auto& [what, kind] : one_point) {
    const auto curves = curves_of(kind);
    // The type is tested before std::get, which would throw and end the test without naming the
    // kind that failed.
    if (curves.size() != 1 || !std::holds_alternative<OutlinePoint>(curves[0])) {
      ADD_FAILURE() << what << ": not one point";
      continue;
    }
    EXPECT_EQ(std::get<OutlinePoint>(curves[0]).point, (Vec2{7, 8})) << what;
  }
  // The second triple is a direction, not a point: (3, 4) is divided by its length of 5 to give
  // (0.6, 0.8). The flag is true for a ray and false for a line endless both ways.
  auto c = curves_of(Ray{{1, 1, 0}, {3, 4, 0}});
  EXPECT_EQ(std::get<OutlineRay>(c.at(0)), (OutlineRay{{1, 1}, {0.6, 0.8}, true}));
  // A direction as short as 1e-10 is not normalised but becomes (0, 0).
  c = curves_of(XLine{{0, 0, 0}, {1e-10, 0, 0}});
  EXPECT_EQ(std::get<OutlineRay>(c.at(0)), (OutlineRay{{0, 0}, {0, 0}, false}));
}

// A multiline's outline: its element pieces as lines, then its cap segments
// (the fill is no part of it).
TEST(Curves, MultilinePiecesThenCaps) {
  MLine mline;
  for (double x : {0.0, 10.0}) mline.vertices.push_back(MlineVertex{{}, {x, 0.0, 0.0}});
  // The two elements then lie at y = 0.5 and y = -0.5 around the vertices. The loop below compares
  // absolute values, so it does not depend on which comes first.
  mline.justification = 1;
  // Two of the three cap flags are set, which gives two cap segments at the start: a line across x
  // = 0, then an arc.
  mline.style.start_cap.settings = MlineCapSettings{true, true, false};
  const auto c = curves_of(mline);
  ASSERT_EQ(c.size(), 4u);
  for (std::size_t i : {0u, 1u}) {
    const Seg piece = line_at(c, i);
    EXPECT_NEAR(std::fabs(piece.start.y), 0.5, 1e-12) << i;
    EXPECT_NEAR(piece.start.y, piece.end.y, 1e-12) << i;
    EXPECT_NEAR(std::fabs(piece.end.x - piece.start.x), 10.0, 1e-12) << i;
  }
  const Seg cap = line_at(c, 2);
  EXPECT_NEAR(cap.start.x, 0.0, 1e-12);
  EXPECT_NEAR(cap.end.x, 0.0, 1e-12);
  EXPECT_TRUE(std::holds_alternative<geom::Arc2>(std::get<geom::PolylineSegment>(c[3])));
}

TEST(Curves, UnsupportedSkipsNestedHatches) {
  Entity line;
  line.kind = Line{{0, 0, 0}, {1, 0, 0}};
  Entity hatch;
  Hatch h;
  h.loops.push_back(BoundaryLoop{std::nullopt, {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}}, {}, true});
  hatch.kind = h;
  // On its own the hatch gives its three boundary lines; nested in an Unsupported entity it gives
  // none, and only the line remains.
  EXPECT_EQ(Entity::curves(hatch).size(), 3u);
  const auto c = curves_of(Unsupported{"X", {}, {line, hatch}});
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(line_at(c, 0), (Seg{{0, 0}, {1, 0}}));
}

TEST(Curves, MultileaderLinesThenBlockPoints) {
  MultiLeader ml;
  ml.leaders.push_back(LeaderLine{{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, {5, 5, 0}, 0});
  InsertData block;
  block.insertion = {7, 8, 0};
  ml.blocks.push_back(block);
  auto c = curves_of(ml);
  // Three vertices make two lines and the block adds one point. The leader's separate point (5, 5,
  // 0) draws nothing here.
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(std::get<OutlinePoint>(c[2]).point, (Vec2{7, 8}));
  // Every leader's lines come before the block points.
  ml.leaders.push_back(LeaderLine{{{{3, 3, 0}, {4, 3, 0}}}, {5, 5, 0}, 0});
  c = curves_of(ml);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(line_at(c, 2), (Seg{{3, 3}, {4, 3}}));
  EXPECT_EQ(std::get<OutlinePoint>(c[3]).point, (Vec2{7, 8}));

  // A plain leader: a line between each pair of consecutive vertices.
  Leader leader;
  leader.vertices = {{0, 0, 1}, {2, 0, 1}, {2, 3, 1}};
  c = curves_of(leader);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(line_at(c, 0), (Seg{{0, 0}, {2, 0}}));
  EXPECT_EQ(line_at(c, 1), (Seg{{2, 0}, {2, 3}}));
}

TEST(ClipPolygon, Rules) {
  ClipBoundary clip;
  // One point above the limit of 4096 gives an empty polygon, not a shortened one.
  clip.points.assign(4097, Vec2{0, 0});
  EXPECT_TRUE(ClipBoundary::polygon(clip).empty());
  // Two points are opposite corners of a rectangle, written out counter-clockwise from its low
  // corner.
  clip.points = {{3, 5}, {1, 2}};
  EXPECT_EQ(ClipBoundary::polygon(clip), (std::vector<Vec2>{{1, 2}, {3, 2}, {3, 5}, {1, 5}}));
  // The polygon is computed whether or not clipping is on; has_clip_polygon also requires the
  // enabled flag.
  EXPECT_FALSE(has_clip_polygon(clip));
  clip.enabled = true;
  EXPECT_TRUE(has_clip_polygon(clip));
  // Corners given the other way round: each bound takes the smaller or larger of both.
  clip.points = {{1, 5}, {3, 2}};
  EXPECT_EQ(ClipBoundary::polygon(clip), (std::vector<Vec2>{{1, 2}, {3, 2}, {3, 5}, {1, 5}}));
  clip.points = {{3, 2}, {1, 5}};
  EXPECT_EQ(ClipBoundary::polygon(clip), (std::vector<Vec2>{{1, 2}, {3, 2}, {3, 5}, {1, 5}}));
  // Three or more points pass through as given, up to 4096 of them.
  clip.points = {{0, 0}, {4, 0}, {0, 3}};
  EXPECT_EQ(ClipBoundary::polygon(clip), clip.points);
  EXPECT_TRUE(has_clip_polygon(clip));  // a triangle is more than two points
  clip.points.assign(4096, Vec2{1, 1});
  EXPECT_EQ(ClipBoundary::polygon(clip).size(), 4096u);
  clip.points = {{1, 1}};
  EXPECT_TRUE(ClipBoundary::polygon(clip).empty());
  // One NaN coordinate discards the whole polygon; the finite points are not kept as a smaller
  // one.
  clip.points = {{0, 0}, {NAN, 1}, {2, 2}};
  EXPECT_TRUE(ClipBoundary::polygon(clip).empty());
}

TEST(Underlay, OutlineAndPageKey) {
  Underlay u;
  u.page_size = {8, 4};
  u.insertion = {100, 100, 0};
  u.u = {16, 0, 0};
  u.v = {0, 8, 0};
  // The vector u spans the page width and v its height, so a page unit is 16 / 8 = 2 along x and 8
  // / 4 = 2 along y. The clip corners (4, 4) and (2, 0) used further down thus become x from 104
  // to 108 and y from 100 to 108.
  EXPECT_EQ(underlay_clip_outline(u), (std::vector<Vec2>{{100, 100}, {116, 100}, {116, 108}, {100, 108}}));
  EXPECT_EQ(curves_of(u).size(), 4u);
  // With a page width of 0 the corner stays at the insertion point instead of coming from a
  // division by zero.
  u.page_size = {0, 4};
  EXPECT_EQ(underlay_clip_outline(u)[1], (Vec2{100, 100}));

  // Clip points are in page units: fewer than two give the page, two span a
  // rectangle (either corner order), three or more pass through in order.
  u.page_size = {8, 4};
  const struct {
    std::vector<Vec2> clip;
    std::vector<Vec2> outline;
  } clip_cases[] = {
      {{{4, 2}}, {{100, 100}, {116, 100}, {116, 108}, {100, 108}}},
      {{{4, 4}, {2, 0}}, {{104, 100}, {108, 100}, {108, 108}, {104, 108}}},
      {{{0, 0}, {8, 0}, {4, 4}}, {{100, 100}, {116, 100}, {108, 108}}},
  };
  for (const auto& c : clip_cases) {
    u.clip = c.clip;
    EXPECT_EQ(underlay_clip_outline(u), c.outline) << c.clip.size() << " clip points";
  }
  u.clip.clear();

  // A page height of 0 collapses the outline onto the insertion point along v,
  // clip points included.
  u.page_size = {8, 0};
  u.clip = {{0, 0}, {8, 2}, {4, 4}};
  EXPECT_EQ(underlay_clip_outline(u), (std::vector<Vec2>{{100, 100}, {116, 100}, {108, 100}}));
  u.page_size = {8, 4};
  u.clip.clear();

  u.file_name = " plans.pdf ";
  // Pages count from 1, so page 0 is read as 1; the spaces around the file name are dropped from
  // the key.
  u.page = 0;
  EXPECT_EQ(underlay_page_key(u), "plans.pdf#1");
  u.page = 3;
  EXPECT_EQ(underlay_page_key(u), "plans.pdf#3");
  const std::map<std::string, int> pages = {{"plans.pdf#3", 42}};
  // The lookup returns a pointer to the map's own value, or null when the page has no entry, so it
  // must be tested before use.
  ASSERT_NE(underlay_page_lookup(pages, u), nullptr);
  EXPECT_EQ(*underlay_page_lookup(pages, u), 42);
  u.page = 2;
  EXPECT_EQ(underlay_page_lookup(pages, u), nullptr);
}

TEST(LeaderPolyline, StraightOrSpline) {
  MultiLeader ml;
  ml.spline_leaders = true;
  // One vertex plus the connection makes two points, which stay a straight line even with spline
  // leaders on.
  auto pts = leader_polyline_points(ml, {{0, 0, 0}}, {5, 0, 0});
  ASSERT_TRUE(pts.has_value());
  EXPECT_EQ(*pts, (std::vector<Vec2>{{0, 0}, {5, 0}}));
  pts = leader_polyline_points(ml, {{0, 0, 0}, {2, 2, 0}}, {5, 0, 0});
  ASSERT_TRUE(pts.has_value());
  EXPECT_GT(pts->size(), 3u);
  EXPECT_NEAR(pts->front().x, 0.0, 1e-9);
  EXPECT_NEAR(pts->back().x, 5.0, 1e-9);
  // The fitted spline through the points and the connection, flattened at a chord tolerance of 0.001.
  const std::vector<Vec2> through = {{0, 0}, {2, 2}, {5, 0}};
  EXPECT_EQ(*pts, geom::spline_to_points(through, geom::FitSettings{}).tessellate(0.001));
  // With splines off the points pass through unchanged: two vertices and the connection make
  // three.
  ml.spline_leaders = false;
  EXPECT_EQ(leader_polyline_points(ml, {{0, 0, 0}, {2, 2, 0}}, {5, 0, 0})->size(), 3u);
}

}  // namespace
}  // namespace vorn::doc
