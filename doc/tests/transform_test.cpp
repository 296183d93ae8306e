#include "vorn/doc/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "vorn/doc/drawing.h"
#include "vorn/doc/ole_frame.h"

namespace vorn::doc {
namespace {

using geom::Affine2;
constexpr double kTransformPi = geom::kPi;
const Affine2 kMirrorY{-1, 0, 0, 1, 0, 0};
const Affine2 kQuarterTurn{0, 1, -1, 0, 0, 0};

template <typename T>
T transformed(T payload, const Affine2& m) {
  Entity e;
  e.kind = std::move(payload);
  transform_entity(e, m);
  return e.get<T>();
}

TEST(Transform, NormalizeAngle) {
  EXPECT_EQ(normalize_angle_n(NAN), 0.0);
  EXPECT_EQ(normalize_angle_n(INFINITY), 0.0);
  EXPECT_NEAR(normalize_angle_n(-kTransformPi / 2), 3 * kTransformPi / 2, 1e-12);
  EXPECT_NEAR(normalize_angle_n(7.0), 7.0 - geom::kTwoPi, 1e-12);
  EXPECT_EQ(normalize_angle_n(geom::kTwoPi), 0.0);
}

TEST(Transform, IdentityNormalisesOnly) {
  const Affine2 id;
  const Arc arc = transformed(Arc{{1, 2, 3}, 2, -kTransformPi / 2, kTransformPi}, id);
  EXPECT_NEAR(arc.start_angle, 3 * kTransformPi / 2, 1e-12);
  EXPECT_NEAR(arc.end_angle, kTransformPi, 1e-12);
  EXPECT_EQ(arc.center, (Point3{1, 2, 3}));
  const XLine x = transformed(XLine{{0, 0, 0}, {3, 4, 5}}, id);
  EXPECT_NEAR(x.direction.x, 0.6, 1e-12);
  EXPECT_NEAR(x.direction.y, 0.8, 1e-12);
  EXPECT_EQ(x.direction.z, 0.0);
  Dimension dim;
  dim.block_name = "*D1";
  EXPECT_FALSE(transformed(dim, id).block_name.has_value());
}

TEST(Transform, MoveAndScale) {
  const Line line = transformed(Line{{0, 0, 7}, {1, 0, 7}}, Affine2::translation(5, 0));
  EXPECT_EQ(line.start, (Point3{5, 0, 7}));
  EXPECT_EQ(line.end, (Point3{6, 0, 7}));
  EXPECT_EQ(transformed(Circle{{0, 0, 0}, 1}, Affine2{2, 0, 0, 2, 0, 0}).radius, 2.0);
  EXPECT_EQ(transformed(Circle{{0, 0, 0}, 1}, Affine2{2, 0, 0, 8, 0, 0}).radius, 4.0);
}

TEST(Transform, MirrorAboutYAxis) {
  const Arc arc = transformed(Arc{{0, 0, 0}, 1, 0, kTransformPi / 2}, kMirrorY);
  EXPECT_NEAR(arc.start_angle, kTransformPi / 2, 1e-12);
  EXPECT_NEAR(arc.end_angle, kTransformPi, 1e-12);

  LwPolyline poly;
  poly.vertices = {{0, 0, 0.5, 0, 0}, {1, 0, 0, 0, 0}};
  EXPECT_EQ(transformed(poly, kMirrorY).vertices[0].bulge, -0.5);

  Helix helix;
  helix.ccw = true;
  EXPECT_FALSE(transformed(helix, kMirrorY).ccw);

  Text text;
  text.rotation = kTransformPi / 6;
  text.insertion = {2, 0, 0};
  const Text mirrored_text = transformed(text, kMirrorY);
  EXPECT_NEAR(mirrored_text.rotation, kTransformPi / 6, 1e-12);
  EXPECT_EQ(mirrored_text.insertion.x, -2.0);

  MText mtext;
  EXPECT_NEAR(transformed(mtext, kMirrorY).rotation, kTransformPi, 1e-12);

  Insert insert;
  const Insert mirrored_insert = transformed(insert, kMirrorY);
  EXPECT_EQ(mirrored_insert.scale.x, -1.0);
  EXPECT_NEAR(mirrored_insert.rotation, 0.0, 1e-12);

  MLine mline;
  EXPECT_EQ(transformed(mline, kMirrorY).scale, -1.0);
}

TEST(Transform, QuarterTurn) {
  Text text;
  EXPECT_NEAR(transformed(text, kQuarterTurn).rotation, kTransformPi / 2, 1e-12);
  Ellipse el;
  el.major_axis = {2, 0, 0};
  const Ellipse turned = transformed(el, kQuarterTurn);
  EXPECT_NEAR(turned.major_axis.x, 0.0, 1e-12);
  EXPECT_NEAR(turned.major_axis.y, 2.0, 1e-12);
  EXPECT_EQ(turned.start_param, 0.0);
  EXPECT_EQ(turned.end_param, geom::kTwoPi);
}

TEST(Transform, QuarterTurnAddsToStoredRotations) {
  // Each stored rotation gains the quarter turn; a subtraction would give 5pi/3.
  MText mtext;
  mtext.rotation = kTransformPi / 6;
  EXPECT_NEAR(transformed(mtext, kQuarterTurn).rotation, 2 * kTransformPi / 3, 1e-12);
  Insert insert;
  insert.rotation = kTransformPi / 6;
  AttributeRecord att;
  att.rotation = kTransformPi / 6;
  insert.attributes.push_back(att);
  const Insert turned = transformed(insert, kQuarterTurn);
  EXPECT_NEAR(turned.rotation, 2 * kTransformPi / 3, 1e-12);
  EXPECT_NEAR(turned.attributes[0].rotation, 2 * kTransformPi / 3, 1e-12);
}

TEST(Transform, NearlyFullEllipseKeepsItsParameters) {
  // A sweep within 1e-9 of a full turn is kept as stored; a larger gap is
  // recomputed from the mapped end points.
  Ellipse el;
  el.major_axis = {2, 0, 0};
  el.ratio = 0.5;
  el.start_param = 1.0;
  el.end_param = 1.0 + geom::kTwoPi - 5e-10;
  const Ellipse kept = transformed(el, Affine2::translation(3, 0));
  EXPECT_EQ(kept.start_param, 1.0);
  EXPECT_EQ(kept.end_param, 1.0 + geom::kTwoPi - 5e-10);
  EXPECT_EQ(kept.center, (Point3{3, 0, 0}));
  el.end_param = 1.0 + geom::kTwoPi - 1e-6;
  const Ellipse recomputed = transformed(el, Affine2::translation(3, 0));
  EXPECT_NEAR(recomputed.start_param, 1.0, 1e-9);
  EXPECT_NEAR(recomputed.end_param, 1.0 - 1e-6, 1e-9);
}

TEST(Transform, PartialEllipseFollowsItsEndPoints) {
  Ellipse el;
  el.major_axis = {2, 0, 0};
  el.ratio = 0.5;
  el.start_param = 0;
  el.end_param = kTransformPi / 2;
  const Ellipse moved = transformed(el, Affine2::translation(1, 1));
  EXPECT_NEAR(moved.start_param, 0.0, 1e-12);
  EXPECT_NEAR(moved.end_param, kTransformPi / 2, 1e-12);
  // Mirrored in y: the arc from (2,0) to (0,1) becomes the one from (0,1) to (-2,0).
  const Ellipse mirrored = transformed(el, kMirrorY);
  EXPECT_NEAR(mirrored.major_axis.x, -2.0, 1e-12);
  EXPECT_NEAR(mirrored.start_param, 3 * kTransformPi / 2, 1e-9);
  EXPECT_NEAR(mirrored.end_param, 0.0, 1e-9);
  // An arc stored with its end below its start runs through 0: its sweep is
  // taken modulo a full turn, so the mirror still maps its end points.
  el.start_param = 1.0;
  el.end_param = 0.5;
  const Ellipse wrapped = transformed(el, kMirrorY);
  EXPECT_NEAR(wrapped.start_param, geom::kTwoPi - 0.5, 1e-9);
  EXPECT_NEAR(wrapped.end_param, geom::kTwoPi - 1.0, 1e-9);
}

TEST(Transform, DegenerateDirections) {
  const XLine x = transformed(XLine{{0, 0, 0}, {1, 0, 0}}, Affine2{1e-10, 0, 0, 1, 0, 0});
  EXPECT_EQ(x.direction, (Point3{0, 0, 0}));
  Tolerance tol;
  tol.direction = {0, 0, 0};
  const Tolerance rotated = transformed(tol, Affine2::rotation_about_point({0, 0}, 0.5));
  EXPECT_NEAR(rotated.direction.x, std::cos(0.5), 1e-12);
  EXPECT_NEAR(rotated.direction.y, std::sin(0.5), 1e-12);
  const Tolerance mirrored = transformed(tol, kMirrorY);
  EXPECT_EQ(mirrored.direction, (Point3{1, 0, 0}));
}

TEST(Transform, DimensionExtensionAngleReflectsUnderDiagonalMirror) {
  Dimension dim;
  dim.kind = DimensionKind::rotated(0.0);
  dim.extension_angle = kTransformPi / 6;
  // Reflection in the line y = x: a direction at angle phi goes to pi/2 - phi.
  const Affine2 diagonal = Affine2::mirror_about_line({0, 0}, {1, 1});
  const Dimension mirrored = transformed(dim, diagonal);
  ASSERT_TRUE(mirrored.extension_angle.has_value());
  EXPECT_NEAR(*mirrored.extension_angle, kTransformPi / 3, 1e-12);
  EXPECT_NEAR(mirrored.kind.angle, kTransformPi / 2, 1e-12);
  const Dimension turned = transformed(dim, kQuarterTurn);
  EXPECT_NEAR(*turned.extension_angle, kTransformPi / 6 + kTransformPi / 2, 1e-12);
}

TEST(Transform, AttributesAndMultiLineForm) {
  Insert insert;
  AttributeRecord att;
  att.insertion = {1, 0, 0};
  att.height = 1;
  MTextData form;
  form.insertion = {1, 0, 0};
  form.height = 1;
  att.multiline = std::make_pair(form, std::string("text"));
  insert.attributes.push_back(att);
  const Insert scaled = transformed(insert, Affine2{2, 0, 0, 2, 0, 0});
  EXPECT_EQ(scaled.attributes[0].insertion.x, 2.0);
  EXPECT_EQ(scaled.attributes[0].height, 2.0);
  EXPECT_EQ(scaled.attributes[0].multiline->first.height, 2.0);
  EXPECT_EQ(scaled.attributes[0].multiline->second, "text");
  EXPECT_EQ(scaled.scale, (Point3{2, 2, 2}));
}

TEST(Transform, MultileaderBlocksFollowInsertRules) {
  MultiLeader ml;
  InsertData block;
  block.insertion = {4, 5, 6};
  ml.blocks.push_back(block);
  ml.leaders.push_back(LeaderLine{{{{1, 0, 0}, {2, 0, 0}}}, {3, 0, 0}, 1.0});
  const MultiLeader mirrored = transformed(ml, kMirrorY);
  EXPECT_EQ(mirrored.blocks[0].scale.x, -1.0);
  EXPECT_EQ(mirrored.blocks[0].insertion, (Point3{-4, 5, 6}));
  EXPECT_EQ(mirrored.leaders[0].lines[0][1].x, -2.0);
  EXPECT_EQ(mirrored.leaders[0].connection.x, -3.0);
  EXPECT_EQ(mirrored.leaders[0].dogleg_length, 1.0);
}

TEST(Transform, UnsupportedOnlyOleFrames) {
  Unsupported ole{"OLE2FRAME", {{"1", 10}, {"4", 20}, {"3", 11}, {"2", 21}}, {}};
  const Unsupported moved = transformed(ole, Affine2::translation(10, 0));
  EXPECT_EQ(moved.groups[0].text, "11");
  EXPECT_EQ(moved.groups[2].text, "13");
  Entity child;
  child.kind = Line{{0, 0, 0}, {1, 0, 0}};
  Unsupported proxy{"ACAD_PROXY_ENTITY", {{"1", 10}}, {child}};
  EXPECT_EQ(transformed(proxy, Affine2::translation(10, 0)), proxy);
}

// Mirror about the y axis with scale 2: rot = pi, s = 2, det < 0.
const Affine2 kMirrorYScale2{-2, 0, 0, 2, 0, 0};

// Boundary loops follow the points and flip their bulges under a mirror; the
// pattern angle gains rot without a mirror test, the pattern scale follows s.
TEST(Transform, BoundaryLoopsUnderAMirror) {
  BoundaryLoop loop;
  loop.vertices = {{1, 0, 0.5, 0, 0}, {0, 1, 0, 0, 0}};
  Hatch hatch;
  hatch.loops = {loop};
  hatch.pattern_scale = 2;
  hatch.pattern_angle = 0.3;
  hatch.origin = {1, 2};
  hatch.elevation = 4;
  const Hatch h = transformed(hatch, kMirrorYScale2);
  EXPECT_EQ(h.loops[0].vertices[0].x, -2.0);
  EXPECT_EQ(h.loops[0].vertices[0].bulge, -0.5);
  EXPECT_EQ(h.loops[0].vertices[1].y, 2.0);
  EXPECT_EQ(h.pattern_scale, 4.0);
  EXPECT_NEAR(h.pattern_angle, 0.3 + kTransformPi, 1e-12);
  EXPECT_EQ(h.origin, (Vec2{-2, 4}));
  EXPECT_EQ(h.elevation, 4.0);

  MPolygon mp;
  mp.loops = {loop};
  mp.pattern_angle = 0.3;
  const MPolygon m = transformed(mp, kMirrorYScale2);
  EXPECT_EQ(m.loops[0].vertices[0].bulge, -0.5);
  EXPECT_NEAR(m.pattern_angle, 0.3 + kTransformPi, 1e-12);
  EXPECT_EQ(m.pattern_scale, 2.0);

  Region region;
  region.loops = {loop};
  EXPECT_EQ(transformed(region, kMirrorYScale2).loops[0].vertices[0].bulge, -0.5);
  // Without a mirror the bulges stay.
  EXPECT_EQ(transformed(region, Affine2{2, 0, 0, 2, 0, 0}).loops[0].vertices[0].bulge, 0.5);
}

TEST(Transform, BlockReferenceUnderAScaledMirror) {
  Insert insert;
  insert.rotation = kTransformPi / 6;
  insert.column_spacing = 3;
  insert.row_spacing = 4;
  const Insert mirrored = transformed(insert, kMirrorYScale2);
  EXPECT_EQ(mirrored.scale, (Point3{-2, 2, 2}));
  // rot + pi - the old rotation.
  EXPECT_NEAR(mirrored.rotation, 11 * kTransformPi / 6, 1e-12);
  EXPECT_EQ(mirrored.column_spacing, -6.0);
  EXPECT_EQ(mirrored.row_spacing, 8.0);
}

TEST(Transform, ImagesAndTables) {
  Image image;
  image.insertion = {1, 1, 3};
  image.u = {1, 0, 5};
  image.v = {0, 1, 5};
  const Image moved = transformed(image, kMirrorYScale2);
  EXPECT_EQ(moved.insertion, (Point3{-2, 2, 3}));
  EXPECT_EQ(moved.u, (Point3{-2, 0, 0}));
  EXPECT_EQ(moved.v, (Point3{0, 2, 0}));
  EXPECT_EQ(moved.size, image.size);

  Table table;
  table.insertion = {1, 1, 0};
  table.column_widths = {1, 2};
  table.row_heights = {0.5};
  table.text_height = 0.25;
  TableBreak breaks;
  breaks.height = 10;
  breaks.spacing = 1;
  breaks.heights = {3};
  breaks.offsets = {{1, 1}};
  table.breaks = breaks;
  const Table t = transformed(table, Affine2{2, 0, 0, 2, 5, 5});
  EXPECT_EQ(t.insertion, (Point3{7, 7, 0}));
  EXPECT_EQ(t.column_widths, (std::vector<double>{2, 4}));
  EXPECT_EQ(t.row_heights, (std::vector<double>{1}));
  EXPECT_EQ(t.text_height, 0.5);
  EXPECT_EQ(t.breaks->height, 20.0);
  EXPECT_EQ(t.breaks->spacing, 2.0);
  EXPECT_EQ(t.breaks->heights, (std::vector<double>{6}));
  EXPECT_EQ(t.breaks->offsets, (std::vector<Vec2>{{2, 2}}));  // a vector: no translation
}

// A quarter turn scaled by 2, then moved by (5, 0): (x, y) goes to (5 - 2y, 2x),
// rot = pi/2, s = 2. Every point kind maps its points and keeps their z.
const Affine2 kTurnScaleMove{0, 2, -2, 0, 5, 0};

TEST(Transform, PointKindsMapTheirPoints) {
  const Point3 p{1, 0, 7};
  const Point3 q{5, 2, 7};  // p mapped
  EXPECT_EQ(transformed(Point{p, 0.5}, kTurnScaleMove), (Point{q, 0.5}));
  EXPECT_EQ(transformed(Polyline3d{{p, {0, 1, 1}}, true}, kTurnScaleMove),
            (Polyline3d{{q, {3, 0, 1}}, true}));
  EXPECT_EQ(transformed(Trace{{p, p, p, p}}, kTurnScaleMove).corners, (std::array<Point3, 4>{q, q, q, q}));
  EXPECT_EQ(transformed(Solid{{p, p, p, p}}, kTurnScaleMove).corners, (std::array<Point3, 4>{q, q, q, q}));
  EXPECT_EQ(transformed(Face3d{{p, p, p, p}, 5}, kTurnScaleMove), (Face3d{{q, q, q, q}, 5}));
  PolyfaceMesh mesh;
  mesh.vertices = {p};
  mesh.faces = {PolyfaceFace{{1, 1, 1, 0}}};
  const PolyfaceMesh moved_mesh = transformed(mesh, kTurnScaleMove);
  EXPECT_EQ(moved_mesh.vertices, (std::vector<Point3>{q}));
  EXPECT_EQ(moved_mesh.faces, mesh.faces);
  Leader leader;
  leader.vertices = {p};
  EXPECT_EQ(transformed(leader, kTurnScaleMove).vertices, (std::vector<Point3>{q}));
  EXPECT_EQ(transformed(Wipeout{{{1, 0}, {0, 1}}}, kTurnScaleMove).outline, (std::vector<Vec2>{{5, 2}, {3, 0}}));

  const Ray ray = transformed(Ray{p, {3, 0, 4}}, kTurnScaleMove);
  EXPECT_EQ(ray.base, q);
  EXPECT_NEAR(ray.direction.x, 0.0, 1e-12);
  EXPECT_NEAR(ray.direction.y, 1.0, 1e-12);
  EXPECT_EQ(ray.direction.z, 0.0);

  Spline spline;
  spline.control_points = {{1, 0}, {0, 1}};
  spline.fit_points = {{1, 0}};
  spline.start_tangent = Vec2{1, 0};
  const Spline moved_spline = transformed(spline, kTurnScaleMove);
  EXPECT_EQ(moved_spline.control_points, (std::vector<Vec2>{{5, 2}, {3, 0}}));
  EXPECT_EQ(moved_spline.fit_points, (std::vector<Vec2>{{5, 2}}));
  EXPECT_EQ(moved_spline.start_tangent, (Vec2{0, 1}));  // turned, no move, length kept

  Viewport vp;
  vp.center = p;
  vp.width = 3;
  vp.height = 4;
  vp.view_center = {1, 1};
  vp.view_height = 6;
  const Viewport moved_vp = transformed(vp, kTurnScaleMove);
  EXPECT_EQ(moved_vp.center, q);
  EXPECT_EQ(moved_vp.width, 6.0);
  EXPECT_EQ(moved_vp.height, 8.0);
  EXPECT_EQ(moved_vp.view_center, (Vec2{1, 1}));
  EXPECT_EQ(moved_vp.view_height, 6.0);

  Underlay underlay;
  underlay.insertion = p;
  underlay.u = {1, 0, 5};
  underlay.v = {0, 1, 5};
  const Underlay moved_underlay = transformed(underlay, kTurnScaleMove);
  EXPECT_EQ(moved_underlay.insertion, q);
  EXPECT_EQ(moved_underlay.u, (Point3{0, 2, 0}));
  EXPECT_EQ(moved_underlay.v, (Point3{-2, 0, 0}));
  EXPECT_EQ(moved_underlay.page_size, underlay.page_size);
}

// Sizes inside text columns, multiline breaks, dimension breaks and the
// multileader's text follow s; the multileader text keeps its rotation.
TEST(Transform, NestedSizesFollowTheScale) {
  MTextColumns columns;
  columns.gutter = 1;
  columns.height = 2;
  columns.heights = {3, 4};
  MText mtext;
  mtext.columns = columns;
  mtext.reference_width = 10;
  const MText turned = transformed(mtext, kTurnScaleMove);
  EXPECT_EQ(turned.reference_width, 20.0);
  ASSERT_TRUE(turned.columns.has_value());
  EXPECT_EQ(turned.columns->gutter, 2.0);
  EXPECT_EQ(turned.columns->height, 4.0);
  EXPECT_EQ(turned.columns->heights, (std::vector<double>{6, 8}));

  // A helix keeps its turns; both radii and the height follow the scale, and
  // the start angle follows the point where the helix starts.
  Helix helix;
  helix.axis_base = {1, 0, 0};
  helix.radius = 1;
  helix.top_radius = 3;
  helix.height = 5;
  helix.turns = 4;
  const Helix moved_helix = transformed(helix, kTurnScaleMove);
  EXPECT_EQ(moved_helix.axis_base, (Point3{5, 2, 0}));
  EXPECT_EQ(moved_helix.radius, 2.0);
  EXPECT_EQ(moved_helix.top_radius, 6.0);
  EXPECT_EQ(moved_helix.height, 10.0);
  EXPECT_EQ(moved_helix.turns, 4.0);
  EXPECT_NEAR(moved_helix.start_angle, kTransformPi / 2, 1e-12);

  // An attribute's alignment point moves with the reference like its insertion;
  // the reference's own insertion point (z kept) moves too.
  Insert ref;
  ref.insertion = {2, 1, 4};
  AttributeRecord att;
  att.insertion = {1, 0, 0};
  att.alignment_point = Point3{0, 1, 3};
  ref.attributes.push_back(att);
  const Insert moved_ref = transformed(ref, kTurnScaleMove);
  EXPECT_EQ(moved_ref.insertion, (Point3{3, 4, 4}));
  ASSERT_EQ(moved_ref.attributes.size(), 1u);
  EXPECT_EQ(moved_ref.attributes[0].insertion, (Point3{5, 2, 0}));
  ASSERT_TRUE(moved_ref.attributes[0].alignment_point.has_value());
  EXPECT_EQ(*moved_ref.attributes[0].alignment_point, (Point3{3, 0, 3}));

  MultiLeader ml;
  MTextData content;
  content.insertion = {1, 0, 7};
  content.height = 0.5;
  content.reference_width = 10;
  content.rotation = 0.25;
  content.columns = columns;
  ml.content = content;
  const MultiLeader moved_ml = transformed(ml, kTurnScaleMove);
  ASSERT_TRUE(moved_ml.content.has_value());
  EXPECT_EQ(moved_ml.content->insertion, (Point3{5, 2, 7}));
  EXPECT_EQ(moved_ml.content->height, 1.0);
  EXPECT_EQ(moved_ml.content->reference_width, 20.0);
  EXPECT_EQ(moved_ml.content->rotation, 0.25);
  EXPECT_EQ(moved_ml.content->columns->gutter, 2.0);
  EXPECT_EQ(moved_ml.content->columns->height, 4.0);
  EXPECT_EQ(moved_ml.content->columns->heights, (std::vector<double>{6, 8}));

  MLine mline;
  MlineVertex vertex;
  vertex.position = {1, 0, 0};
  vertex.breaks = {MlineBreak{1, 0.5, 1.5}};
  mline.vertices = {vertex};
  const MLine moved_mline = transformed(mline, kTurnScaleMove);
  EXPECT_EQ(moved_mline.vertices[0].position, (Point3{5, 2, 0}));
  EXPECT_EQ(moved_mline.vertices[0].breaks, (std::vector<MlineBreak>{{1, 1.0, 3.0}}));
  EXPECT_EQ(moved_mline.scale, 2.0);

  Dimension dim;
  dim.jog_line = Point3{1, 0, 0};
  dim.jogged = std::make_pair(Point3{1, 0, 0}, Point3{0, 1, 0});
  DimBreak brk;
  brk.point = {1, 0, 0};
  brk.size = 0.5;
  dim.breaks = {brk};
  const Dimension moved_dim = transformed(dim, kTurnScaleMove);
  EXPECT_EQ(moved_dim.jog_line, (Point3{5, 2, 0}));
  ASSERT_TRUE(moved_dim.jogged.has_value());
  EXPECT_EQ(moved_dim.jogged->first, (Point3{5, 2, 0}));
  EXPECT_EQ(moved_dim.jogged->second, (Point3{3, 0, 0}));
  EXPECT_EQ(moved_dim.breaks[0].point, (Point3{5, 2, 0}));
  EXPECT_EQ(moved_dim.breaks[0].size, 1.0);
}

TEST(ViewportTransform, PutsTheViewCentreOnTheViewportCentre) {
  Viewport vp;
  vp.center = {100, 50, 0};
  vp.height = 20;
  vp.view_center = {0, 0};
  vp.view_height = 10;
  EXPECT_EQ(viewport_transform(vp), (Affine2{2, 0, 0, 2, 100, 50}));
  vp.twist = NAN;
  EXPECT_EQ(viewport_transform(vp), (Affine2{2, 0, 0, 2, 100, 50}));
  // A quarter twist about the view centre (1, 0), which lands on (100, 50).
  vp.twist = kTransformPi / 2;
  vp.view_center = {1, 0};
  const Affine2 turned = viewport_transform(vp);
  const Vec2 centre = turned.apply_point({1, 0});
  EXPECT_NEAR(centre.x, 100, 1e-12);
  EXPECT_NEAR(centre.y, 50, 1e-12);
  const Vec2 up = turned.apply_vector({1, 0});
  EXPECT_NEAR(up.x, 0, 1e-12);
  EXPECT_NEAR(up.y, 2, 1e-12);
  // The view height is not guarded: callers check it before they ask.
  vp.twist = 0;
  vp.view_height = 0;
  EXPECT_TRUE(std::isinf(viewport_transform(vp).a));
}

TEST(ArrayItems, OffsetsRowsOuterColumnsInner) {
  EXPECT_EQ(array_offsets(0, 2, 3, 5, 7),
            (std::vector<Vec2>{{0, 0}, {5, 0}, {10, 0}, {0, 7}, {5, 7}, {10, 7}}));
}

TEST(ArrayItems, CopiesGetHandlesTagsAndOffsets) {
  Drawing drawing;
  drawing.handle_seed = 0x100;
  Entity source;
  source.kind = Line{{0, 0, 0}, {1, 0, 0}};
  source.handle = Handle{0x50};
  source.common.set_xdata({{"AcDbBlockArrayActionTag", 1001}, {"0", 1070}, {"APP", 1001}, {"60", 1005}});
  const std::vector<Vec2> offsets = {{0, 0}, {10, 0}};
  const std::map<std::pair<Handle, std::size_t>, Handle> given = {{{Handle{0x50}, 1}, Handle{0x900}}};
  std::vector<std::pair<Handle, Handle>> pairs;
  ArrayCopyInput input;
  input.source = &source;
  input.offsets = offsets;
  input.given_handles = &given;
  input.repoint = Handle{0x60};
  const auto copies = array_copies(input, drawing, pairs);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].handle.value, 0x100u);
  EXPECT_EQ(copies[1].handle.value, 0x900u);
  EXPECT_EQ(drawing.handle_seed, 0x101u);
  EXPECT_EQ(kind_get<Line>(copies[1].kind).start.x, 10.0);
  EXPECT_EQ(copies[0].common.xdata(),
            (std::vector<RawGroup>{{"APP", 1001}, {"100", 1005}, {"AcDbBlockArrayActionTag", 1001}, {"1", 1070}}));
  EXPECT_EQ(pairs, (std::vector<std::pair<Handle, Handle>>{{Handle{0x50}, Handle{0x100}}, {Handle{0x50}, Handle{0x900}}}));
}

// A hatch copy points at the copy of its boundary object only when that
// object was copied at the same offset and its copy handle is known.
TEST(ArrayItems, HatchCopiesFollowTheirBoundaryCopies) {
  Drawing drawing;
  drawing.handle_seed = 0x100;
  Entity source;
  Hatch hatch;
  BoundaryLoop loop;
  loop.sources = {Handle{0x70}, Handle{0x71}};
  hatch.loops = {loop};
  source.kind = hatch;
  source.handle = Handle{0x50};
  const std::vector<Vec2> offsets = {{0, 0}, {10, 0}};
  const std::map<std::pair<Handle, std::size_t>, Handle> given = {{{Handle{0x70}, 0}, Handle{0x700}},
                                                                  {{Handle{0x70}, 1}, Handle{0x701}},
                                                                  {{Handle{0x71}, 1}, Handle{0x711}}};
  // 0x70 was copied at the same offsets; 0x71 at another offset for copy 1.
  const std::map<Handle, std::vector<Vec2>> boundary = {{Handle{0x70}, {{0, 0}, {10, 0}}},
                                                        {Handle{0x71}, {{0, 0}, {9, 0}}}};
  ArrayCopyInput input;
  input.source = &source;
  input.offsets = offsets;
  input.given_handles = &given;
  input.boundary_offsets = &boundary;
  std::vector<std::pair<Handle, Handle>> pairs;
  const auto copies = array_copies(input, drawing, pairs);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(kind_get<Hatch>(copies[0].kind).loops[0].sources, (std::vector<Handle>{Handle{0x700}, Handle{0x71}}));
  EXPECT_EQ(kind_get<Hatch>(copies[1].kind).loops[0].sources, (std::vector<Handle>{Handle{0x701}, Handle{0x71}}));
  EXPECT_EQ(drawing.handle_seed, 0x102u);
}

TEST(StretchVertices, LinesAndFlatPolylines) {
  ObjectStore store;
  Entity line;
  line.kind = Line{{1, 2, 0}, {3, 4, 0}};
  line.handle = Handle{1};
  store.insert(line);
  Entity poly;
  LwPolyline p;
  p.vertices = {{5, 6, 0, 0, 0}};
  poly.kind = p;
  poly.handle = Handle{2};
  store.insert(poly);
  poly.handle = Handle{3};
  poly.common.set_extrusion({0.1, 0, 1});
  store.insert(poly);
  poly.handle = Handle{4};  // tilted about the other axis: not flat either
  poly.common.set_extrusion({0, 0.1, 1});
  store.insert(poly);
  const std::vector<Handle> handles = {Handle{1}, Handle{9}, Handle{2}, Handle{3}, Handle{4}};
  EXPECT_EQ(stretch_vertices(store, handles),
            (std::vector<StretchVertex>{{{1, 2}, Handle{1}, 0}, {{3, 4}, Handle{1}, 1}, {{5, 6}, Handle{2}, 0}}));
}

// ---------------------------------------------------------------------------
// OLE frames

std::vector<RawGroup> frame_groups() { return {{"1", 10}, {"4", 20}, {"3", 11}, {"2", 21}}; }

std::string header_hex(double x1, double y1, double x2, double y2, bool lower) {
  std::uint8_t bytes[98] = {};
  auto put = [&](int at, double v) { std::memcpy(bytes + at, &v, 8); };
  put(2, x1);
  put(10, y1);
  put(26, x2);
  put(34, y1);
  put(50, x2);
  put(58, y2);
  put(74, x1);
  put(82, y2);
  std::string out;
  for (std::uint8_t b : bytes) out += lower ? fmt::format("{:02x}", b) : fmt::format("{:02X}", b);
  return out;
}

TEST(OleFrame, CornerRewrites) {
  struct Case {
    Affine2 m;
    const char* x1;
    const char* y1;
    const char* x2;
    const char* y2;
  };
  const Case cases[] = {
      {Affine2::translation(10, 0), "11", "4", "13", "2"},
      {Affine2{-1, 0, 0, 1, 0, 0}, "-3", "4", "-1", "2"},
      {Affine2{0, 1, -1, 0, 0, 0}, "-4", "3", "-2", "1"},
      // A quarter turn with unequal scales maps both corners exactly: x' = -y, y' = 2x.
      {Affine2{0, 2, -1, 0, 0, 0}, "-4", "6", "-2", "2"},
      // Far from the origin the text is still written without an exponent (1e21 + 1 and + 3 round to 1e21).
      {Affine2::translation(1e21, 0), "1000000000000000000000", "4", "1000000000000000000000", "2"},
  };
  for (const Case& c : cases) {
    auto groups = frame_groups();
    transform_ole_frame_groups(groups, c.m);
    EXPECT_EQ(groups[0].text, c.x1);
    EXPECT_EQ(groups[1].text, c.y1);
    EXPECT_EQ(groups[2].text, c.x2);
    EXPECT_EQ(groups[3].text, c.y2);
  }
  // A turn of 30 degrees keeps the frame axis-parallel and the same size about the turned centre.
  auto groups = frame_groups();
  const Affine2 turn = Affine2::rotation_about_point({0, 0}, kTransformPi / 6);
  transform_ole_frame_groups(groups, turn);
  const auto read = scan_tags_skipping_brace_groups(groups);
  ASSERT_TRUE(read.has_value());
  const Vec2 centre = turn.apply_point({2, 3});
  EXPECT_NEAR((*read)[0].second, centre.x - 1, 1e-9);
  EXPECT_NEAR((*read)[1].second, centre.y + 1, 1e-9);
  EXPECT_NEAR((*read)[2].second, centre.x + 1, 1e-9);
  EXPECT_NEAR((*read)[3].second, centre.y - 1, 1e-9);

  // A uniform scale of 2 with the same turn doubles both half sizes.
  groups = frame_groups();
  const Affine2 scaled_turn = compose(turn, Affine2{2, 0, 0, 2, 0, 0});
  transform_ole_frame_groups(groups, scaled_turn);
  const auto scaled = scan_tags_skipping_brace_groups(groups);
  ASSERT_TRUE(scaled.has_value());
  const Vec2 scaled_centre = scaled_turn.apply_point({2, 3});
  EXPECT_NEAR((*scaled)[0].second, scaled_centre.x - 2, 1e-9);
  EXPECT_NEAR((*scaled)[1].second, scaled_centre.y + 2, 1e-9);
  EXPECT_NEAR((*scaled)[2].second, scaled_centre.x + 2, 1e-9);
  EXPECT_NEAR((*scaled)[3].second, scaled_centre.y - 2, 1e-9);
}

// A turned frame that is not square keeps its size about the turned centre;
// its half sizes are exchanged once the turn is nearer a quarter turn.
TEST(OleFrame, TurnedOblongFrame) {
  struct Case {
    double degrees;
    double half_x, half_y;
  } cases[] = {{10, 2, 0.5}, {80, 0.5, 2}};
  for (const Case& c : cases) {
    std::vector<RawGroup> groups = {{"0", 10}, {"1", 20}, {"4", 11}, {"0", 21}};
    const Affine2 turn = Affine2::rotation_about_point({0, 0}, c.degrees * kTransformPi / 180);
    transform_ole_frame_groups(groups, turn);
    const auto read = scan_tags_skipping_brace_groups(groups);
    ASSERT_TRUE(read.has_value());
    const Vec2 centre = turn.apply_point({2, 0.5});
    EXPECT_NEAR((*read)[0].second, centre.x - c.half_x, 1e-9) << c.degrees;
    EXPECT_NEAR((*read)[1].second, centre.y + c.half_y, 1e-9) << c.degrees;
    EXPECT_NEAR((*read)[2].second, centre.x + c.half_x, 1e-9) << c.degrees;
    EXPECT_NEAR((*read)[3].second, centre.y - c.half_y, 1e-9) << c.degrees;
  }
}

TEST(OleFrame, ScanSkipsBraceGroupsAndRejectsBadNumbers) {
  std::vector<RawGroup> groups = {{"{ACAD_REACTORS", 102}, {"99", 10}, {"}", 102}, {"1", 10},
                                  {"4", 20},           {"3", 11},  {"2", 21}};
  const auto read = scan_tags_skipping_brace_groups(groups);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ((*read)[0].first, 3u);
  EXPECT_EQ((*read)[0].second, 1.0);
  groups[4].text = "abc";
  EXPECT_FALSE(scan_tags_skipping_brace_groups(groups).has_value());
  auto unchanged = groups;
  transform_ole_frame_groups(unchanged, Affine2::translation(1, 1));
  EXPECT_EQ(unchanged, groups);
  EXPECT_FALSE(scan_tags_skipping_brace_groups(frame_groups()).has_value() == false);
  EXPECT_FALSE(scan_tags_skipping_brace_groups(std::vector<RawGroup>{{"1", 10}, {"2", 20}, {"3", 11}}).has_value());

  // A 102 group that does not begin with "{" closes, whether a group was open
  // or not; a second "{" group keeps the walk inside. Of a repeated code the
  // first group outside brace groups counts.
  const std::vector<RawGroup> stray_close = {{"}", 102}, {"1", 10}, {"4", 20}, {"3", 11}, {"2", 21}};
  const auto after_close = scan_tags_skipping_brace_groups(stray_close);
  ASSERT_TRUE(after_close.has_value());
  EXPECT_EQ((*after_close)[0], (std::pair<std::size_t, double>{1, 1.0}));
  const std::vector<RawGroup> two_opens = {{"{A", 102}, {"{B", 102}, {"9", 10}, {"}", 102}, {"1", 10},
                                           {"4", 20},  {"3", 11},  {"2", 21}};
  const auto after_opens = scan_tags_skipping_brace_groups(two_opens);
  ASSERT_TRUE(after_opens.has_value());
  EXPECT_EQ((*after_opens)[0], (std::pair<std::size_t, double>{4, 1.0}));
  const std::vector<RawGroup> repeated = {{"1", 10}, {"4", 20}, {"7", 10}, {"3", 11}, {"8", 20}, {"2", 21}};
  const auto first_wins = scan_tags_skipping_brace_groups(repeated);
  ASSERT_TRUE(first_wins.has_value());
  EXPECT_EQ((*first_wins)[0], (std::pair<std::size_t, double>{0, 1.0}));
  EXPECT_EQ((*first_wins)[1], (std::pair<std::size_t, double>{1, 4.0}));
  EXPECT_EQ((*first_wins)[2], (std::pair<std::size_t, double>{3, 3.0}));
  EXPECT_EQ((*first_wins)[3], (std::pair<std::size_t, double>{5, 2.0}));
}

TEST(OleFrame, BinaryHeaderFollowsAndKeepsLetterCase) {
  for (bool lower : {false, true}) {
    const std::string hex = header_hex(1, 4, 3, 2, lower);
    auto groups = frame_groups();
    groups.push_back({hex.substr(0, 100), 310});
    groups.push_back({hex.substr(100), 310});
    transform_ole_frame_groups(groups, Affine2::translation(10, 0));
    const std::string expected = header_hex(11, 4, 13, 2, lower);
    EXPECT_EQ(groups[4].text + groups[5].text, expected) << lower;
  }
  // Leading white space before the data is kept; the bytes after it are rewritten.
  {
    auto spaced = frame_groups();
    spaced.push_back({"  " + header_hex(1, 4, 3, 2, false), 310});
    transform_ole_frame_groups(spaced, Affine2::translation(10, 0));
    EXPECT_EQ(spaced[4].text, "  " + header_hex(11, 4, 13, 2, false));
  }
  // A header whose corners differ from the groups' is left alone.
  {
    auto mismatched = frame_groups();
    const std::string other = header_hex(1, 4, 3, 9, false);
    mismatched.push_back({other, 310});
    transform_ole_frame_groups(mismatched, Affine2::translation(10, 0));
    EXPECT_EQ(mismatched[0].text, "11");
    EXPECT_EQ(mismatched[4].text, other);
  }
  // A written letter that replaces a digit takes the case of the nearest letter
  // of its own group: an upper-case first group and a lower-case second one
  // keep their cases, and inside one mixed group the nearer letter decides.
  {
    const std::string upper = header_hex(1, 4, 3, 2, false);
    const std::string lower = header_hex(1, 4, 3, 2, true);
    auto split = frame_groups();
    split.push_back({upper.substr(0, 100), 310});
    split.push_back({lower.substr(100), 310});
    transform_ole_frame_groups(split, Affine2::translation(10, 0));
    EXPECT_EQ(split[4].text, header_hex(11, 4, 13, 2, false).substr(0, 100));
    EXPECT_EQ(split[5].text, header_hex(11, 4, 13, 2, true).substr(100));

    // 13 writes an 'A' at characters 65 and 113, where digits stood; the only
    // letters of 1 are at 16 and 19 (before) and 160 and 163 (after).
    std::string mixed = upper;
    ASSERT_EQ(mixed[19], 'F');
    mixed[19] = 'f';
    auto one = frame_groups();
    one.push_back({mixed, 310});
    transform_ole_frame_groups(one, Affine2::translation(10, 0));
    std::string expected = header_hex(11, 4, 13, 2, false);
    ASSERT_EQ(expected[65], 'A');
    ASSERT_EQ(expected[113], 'A');
    expected[65] = 'a';  // nearest letter: the 'f' at 19, before it
    EXPECT_EQ(one[4].text, expected);
  }
  // A digit position that becomes a letter takes the case of the nearest letter,
  // which may be the first character of the run: 1 + 10 * 2^-52 writes its low
  // byte 0A at characters 4 and 5, five places after a lower-case 'a' at 0 and
  // eleven before the upper-case 'F' at 16.
  {
    const double tx = std::ldexp(10.0, -52);
    std::string first_lower = header_hex(1, 4, 3, 2, false);
    first_lower[0] = 'a';
    auto at_start = frame_groups();
    at_start.push_back({first_lower, 310});
    transform_ole_frame_groups(at_start, Affine2::translation(tx, 0));
    std::string expected = header_hex(1 + tx, 4, 3 + tx, 2, false);
    ASSERT_EQ(expected[5], 'A');
    expected[0] = 'a';
    expected[5] = 'a';
    EXPECT_EQ(at_start[4].text, expected);
  }
  // The letters looked at reach 64 characters past the replaced run. Corners
  // without hex letters (2, 8, 4, 3) and one lower-case 'b' 32 characters after
  // the 196 replaced ones: 3 + 10 * 2^-51 writes its low byte 0A at characters
  // 164 and 165 (lower left) and 116 and 117 (lower right); the 'A' at 165 is
  // 63 places before the 'b', the one at 117 111 places, both inside the reach.
  {
    const double ty = std::ldexp(10.0, -51);
    const std::string tail = std::string(32, '0') + "b0";
    auto far = std::vector<RawGroup>{{"2", 10}, {"8", 20}, {"4", 11}, {"3", 21}};
    far.push_back({header_hex(2, 8, 4, 3, false) + tail, 310});
    transform_ole_frame_groups(far, Affine2::translation(0, ty));
    std::string expected = header_hex(2, 8 + ty, 4, 3 + ty, false) + tail;
    ASSERT_EQ(expected[117], 'A');
    ASSERT_EQ(expected[165], 'A');
    expected[117] = 'a';
    expected[165] = 'a';
    EXPECT_EQ(far[4].text, expected);
  }
  // Equally near letters before and after: the one before decides. The 'A' that
  // 13 writes at 65 has a lower-case 'a' 19 places before it (46) and an upper-
  // case 'B' 19 places after it (84), both in bytes no corner uses.
  {
    std::string tie = header_hex(1, 4, 3, 2, false);
    tie[46] = 'a';
    tie[84] = 'B';
    auto tied = frame_groups();
    tied.push_back({tie, 310});
    transform_ole_frame_groups(tied, Affine2::translation(10, 0));
    std::string expected = header_hex(11, 4, 13, 2, false);
    ASSERT_EQ(expected[65], 'A');
    expected[46] = 'a';
    expected[84] = 'B';
    expected[65] = 'a';
    EXPECT_EQ(tied[4].text, expected);
  }
  // A stored corner within the match tolerance (1e-9 for values near 1) is
  // rewritten like an exact one.
  {
    auto near = frame_groups();
    near.push_back({header_hex(1 + 1e-12, 4, 3, 2, false), 310});
    transform_ole_frame_groups(near, Affine2::translation(10, 0));
    EXPECT_EQ(near[4].text, header_hex(11, 4, 13, 2, false));
  }
  // Data of odd length ends the collection: the corners change, the data does not.
  {
    auto odd = frame_groups();
    const std::string odd_hex = header_hex(1, 4, 3, 2, false) + "0";
    odd.push_back({odd_hex, 310});
    transform_ole_frame_groups(odd, Affine2::translation(10, 0));
    EXPECT_EQ(odd[0].text, "11");
    EXPECT_EQ(odd[4].text, odd_hex);
  }
  // Only 60 bytes of binary data: the corner groups change, the data does not.
  auto groups = frame_groups();
  const std::string short_hex = header_hex(1, 4, 3, 2, false).substr(0, 120);
  groups.push_back({short_hex, 310});
  transform_ole_frame_groups(groups, Affine2::translation(10, 0));
  EXPECT_EQ(groups[0].text, "11");
  EXPECT_EQ(groups[4].text, short_hex);
}

}  // namespace
}  // namespace vorn::doc
