// POLYLINE records of release 12 output: flags, vertex groups, meshes and
// curves written through their sampled points.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "io/dxf/writer/r12/r12_test_support.h"

namespace kestrand {
namespace {

using r12_test::has_code;
using r12_test::has_group;
using r12_test::R12Fixture;

// Passes one entity at a time to the fixture's entity method and compares the groups it returns,
// as code|value strings in output order. A polyline comes out as a POLYLINE header, its VERTEX
// records and a closing SEQEND, so the tests check whole records, a run of groups from a known
// position, or how often a group occurs. Ellipses, splines and helices take the same form through
// sampled points, and the header flags then tell whether the result is 2D or 3D.
std::size_t r12_vertex_count(const std::vector<std::string>& groups) {
  return static_cast<std::size_t>(std::count(groups.begin(), groups.end(), "0|VERTEX"));
}

TEST(R12DxfPolylines, EmptyLwPolylineHasHeaderAndSeqend) {
  R12Fixture fx;
  LwPolyline empty;
  empty.common.layer = "P";
  // 66 announces that vertices follow and SEQEND ends them, and both are written even with no
  // vertex, so the record stays complete. The SEQEND repeats the layer.
  const std::vector<std::string> expected = {"0|POLYLINE", "8|P",      "66|1",  "10|0.0", "20|0.0",
                                             "30|0.0",     "70|0",     "0|SEQEND", "8|P"};
  EXPECT_EQ(fx.entity(empty), expected);
}

TEST(R12DxfPolylines, FlagsAndVertexGroups) {
  R12Fixture fx;
  Polyline2D two_d;
  // The sum is 25, and AND 0x87 leaves 1: the bits 8 and 16 would turn the header into that of a
  // 3D polyline or a mesh.
  two_d.flags = 8 | 16 | 1;
  Vertex2D plain;
  Vertex2D wide;
  // One width is enough to bring both groups 40 and 41, so the start width of 0 is written too.
  // The tangent of pi radians comes out as 180 degrees.
  wide.end_width = 2.0;
  wide.bulge = 0.5;
  wide.flags = 2;
  wide.tangent_direction = std::numbers::pi;
  two_d.vertices = {plain, wide};
  const std::vector<std::string> groups = fx.entity(two_d);
  EXPECT_TRUE(has_group(groups, "70|1"));
  const std::vector<std::string> second_vertex = {"0|VERTEX", "8|0",   "10|0.0", "20|0.0", "30|0.0", "40|0.0",
                                                  "41|2.0",   "42|0.5", "70|2",   "50|180.0"};
  const auto at = std::find(groups.begin(), groups.end(), "0|VERTEX");
  ASSERT_NE(at, groups.end());
  const auto second = std::find(at + 1, groups.end(), "0|VERTEX");
  ASSERT_GE(groups.end() - second, 10);
  EXPECT_EQ(std::vector<std::string>(second, second + 10), second_vertex);
  EXPECT_FALSE(has_code(std::vector<std::string>(at, second), "42")) << "no bulge or widths when they are 0";

  Polyline curve_fit;
  curve_fit.flags = 2;
  curve_fit.vertices = {{{1, 2, 3}, 0xFF}};
  const std::vector<std::string> plain_groups = fx.entity(curve_fit);
  EXPECT_TRUE(has_group(plain_groups, "70|8"));
  EXPECT_TRUE(has_group(plain_groups, "70|57")) << "(0xFF AND 0x19) OR 32";
}

TEST(R12DxfPolylines, PolyfaceMeshes) {
  R12Fixture fx;
  PolyfaceMesh mesh;
  mesh.vertices.resize(3);
  PolyfaceFaceRecord face;
  // A minus sign marks an edge as hidden and is kept in the output, while the index 0 stands for
  // no vertex and is left out, so no group 74 follows.
  face.vertex_indices = {1, -2, 3, 0};
  face.color = CadColor::index(5);
  mesh.faces = {face};
  const std::vector<std::string> groups = fx.entity(mesh);
  EXPECT_TRUE(has_group(groups, "71|3"));
  EXPECT_TRUE(has_group(groups, "72|1"));
  // The flag group is the seventh of this face record, after the colour, so six back is the
  // record's start; without a colour it would be the sixth.
  const auto face_start = std::find(groups.begin(), groups.end(), "70|128") - 6;
  const std::vector<std::string> face_groups = {"0|VERTEX", "8|0",   "10|0.0", "20|0.0", "30|0.0",
                                                "62|5",     "70|128", "71|1",  "72|-2",  "73|3"};
  EXPECT_EQ(std::vector<std::string>(face_start, face_start + 10), face_groups);
  EXPECT_EQ(*(face_start + 10), "0|SEQEND");
  // 40000 is above 32767, the most a signed 16-bit group can hold.
  mesh.vertices.resize(40000);
  EXPECT_TRUE(fx.entity(mesh).empty()) << "counts 16 bits cannot hold leave the mesh out";
}

// A polygon mesh keeps its closed bits (AND 0x25) with 16 set, its counts, the
// densities only when one is set, and 70 = 64 on every vertex.
TEST(R12DxfPolylines, PolygonMeshes) {
  R12Fixture fx;
  PolygonMesh mesh;
  // 0xFF AND 0x25 is 37, and OR 16 makes the 53 in the header.
  mesh.flags = 0xFF;
  mesh.elevation = 1.5;
  mesh.m_vertex_count = 2;
  mesh.n_vertex_count = 1;
  // One density is set, so both 73 and 74 are written, the second as 0; with both at 0 neither
  // appears.
  mesh.m_density = 3;
  MeshVertex first;
  first.location = {1, 2, 3};
  MeshVertex second;
  second.location = {4, 5, 6};
  mesh.vertices = {first, second};
  const std::vector<std::string> expected = {
      "0|POLYLINE", "8|0",    "66|1",   "10|0.0", "20|0.0",   "30|1.5",  "70|53",  "71|2",   "72|1",
      "73|3",       "74|0",   "0|VERTEX", "8|0",  "10|1.0",   "20|2.0",  "30|3.0", "70|64",  "0|VERTEX",
      "8|0",        "10|4.0", "20|5.0", "30|6.0", "70|64",    "0|SEQEND", "8|0"};
  EXPECT_EQ(fx.entity(mesh), expected);
  mesh.m_density = 0;
  const std::vector<std::string> plain = fx.entity(mesh);
  EXPECT_FALSE(has_code(plain, "73"));
  EXPECT_FALSE(has_code(plain, "74"));
}

// A helix is always a 3D polyline: flag 8, elevation 0, vertices 70 = 32, even
// when its points lie in one plane of constant Z.
TEST(R12DxfPolylines, HelixIsAlwaysA3dPolyline) {
  R12Fixture fx;
  Helix helix;
  // The spline test that follows uses the same three points and gets a 2D polyline, so the type
  // alone decides here.
  helix.spline.fit_points = {{0, 0, 2}, {1, 0, 2}, {2, 1, 2}};
  const std::vector<std::string> groups = fx.entity(CadEntity(helix));
  ASSERT_GE(groups.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(groups.begin(), groups.begin() + 7),
            (std::vector<std::string>{"0|POLYLINE", "8|0", "66|1", "10|0.0", "20|0.0", "30|0.0", "70|8"}));
  EXPECT_GE(r12_vertex_count(groups), 3u);
  EXPECT_EQ(static_cast<std::size_t>(std::count(groups.begin(), groups.end(), "70|32")), r12_vertex_count(groups));
  EXPECT_FALSE(has_code(groups, "210"));
}

// A curve whose sampled points share one Z under the +Z normal is a 2D
// polyline at that elevation: flags 0, the header's 30 is that Z, and each
// vertex keeps 70 = 0.
TEST(R12DxfPolylines, PlanarCurveIsA2dPolylineAtItsElevation) {
  R12Fixture fx;
  Spline spline;
  spline.fit_points = {{0, 0, 2}, {1, 0, 2}, {2, 1, 2}};
  const std::vector<std::string> groups = fx.entity(CadEntity(spline));
  ASSERT_GE(groups.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(groups.begin(), groups.begin() + 7),
            (std::vector<std::string>{"0|POLYLINE", "8|0", "66|1", "10|0.0", "20|0.0", "30|2.0", "70|0"}));
  EXPECT_GE(r12_vertex_count(groups), 3u);
  // The extra one is the header's own flag group, which is 0 as well.
  EXPECT_EQ(static_cast<std::size_t>(std::count(groups.begin(), groups.end(), "70|0")), r12_vertex_count(groups) + 1);
}

TEST(R12DxfPolylines, CurvesThroughSampledPoints) {
  R12Fixture fx;
  Ellipse full;
  full.major_axis = {2, 0, 0};
  const std::vector<std::string> closed = fx.entity(full);
  EXPECT_TRUE(has_group(closed, "70|1"));
  EXPECT_EQ(r12_vertex_count(closed), 96u);
  Ellipse arc = full;
  arc.end_parameter = 1.0;
  EXPECT_TRUE(has_group(fx.entity(arc), "70|0"));
  Ellipse flipped = full;
  // With the normal turned to -Z the curve is written in 3D: flags 8 and 1 give 9, the vertices
  // have 32, and the points need no extrusion direction, so 210 is absent.
  flipped.normal = {0, 0, -1};
  const std::vector<std::string> spatial = fx.entity(flipped);
  EXPECT_TRUE(has_group(spatial, "70|9"));
  EXPECT_TRUE(has_group(spatial, "70|32"));
  EXPECT_FALSE(has_code(spatial, "210"));
  Spline single;
  // A single point makes no curve, so the whole entity is left out, SEQEND included.
  single.fit_points = {{1, 1, 0}};
  EXPECT_TRUE(fx.entity(single).empty());
}

// The flag bits of each polyline header one at a time, as the variants table
// gives them.
TEST(R12DxfPolylines, HeaderFlagBitsOneByOne) {
  R12Fixture fx;
  using Flag3D = bool Polyline3D::*;
  const std::pair<Flag3D, const char*> three_d[] = {
      {&Polyline3D::closed, "70|9"}, {&Polyline3D::spline_fit, "70|12"}, {&Polyline3D::plinegen, "70|136"}};
  for (const auto& [flag, group] : three_d) {
    Polyline3D polyline;
    // All three are cleared first, so the one set through the member pointer is the only bit
    // beside 8: 1 gives 9, 4 gives 12, 128 gives 136.
    polyline.closed = false;
    polyline.spline_fit = false;
    polyline.plinegen = false;
    polyline.*flag = true;
    const std::vector<std::string> groups = fx.entity(polyline);
    ASSERT_GE(groups.size(), 7u);
    // Six groups come before the flags: 0, 8, 66, 10, 20 and 30.
    EXPECT_EQ(groups[6], group);
  }
  using FlagLw = bool LwPolyline::*;
  const std::pair<FlagLw, const char*> lw[] = {{&LwPolyline::closed, "70|1"}, {&LwPolyline::plinegen, "70|128"}};
  for (const auto& [flag, group] : lw) {
    LwPolyline polyline;
    polyline.*flag = true;
    const std::vector<std::string> groups = fx.entity(polyline);
    ASSERT_GE(groups.size(), 7u);
    EXPECT_EQ(groups[6], group);
  }
  struct Masked {
    std::int16_t stored;
    const char* plain;   // (AND 0x85) OR 8
    const char* two_d;   // AND 0x87
  };
  // The rows take one bit at a time, apart from 0x78, which is 8, 16, 32 and 64 together: the 2D
  // mask drops them all, and in the plain polyline the 8 comes back through the OR.
  for (const Masked& m : {Masked{1, "70|9", "70|1"}, Masked{2, "70|8", "70|2"}, Masked{4, "70|12", "70|4"},
                          Masked{0x78, "70|8", "70|0"}, Masked{128, "70|136", "70|128"}}) {
    Polyline plain;
    plain.flags = m.stored;
    Polyline2D two_d;
    two_d.flags = m.stored;
    EXPECT_EQ(fx.entity(plain)[6], m.plain) << m.stored;
    EXPECT_EQ(fx.entity(two_d)[6], m.two_d) << m.stored;
  }
}

// A 2D polyline's header groups, each distinct, before its vertices; an
// optimised polyline's constant width, elevation and thickness likewise.
TEST(R12DxfPolylines, HeaderGroupsOfTwoDimensionalPolylines) {
  R12Fixture fx;
  Polyline2D two_d;
  two_d.elevation = 2.5;
  two_d.start_width = 0.25;
  two_d.end_width = 0.75;
  two_d.thickness = 1.5;
  two_d.normal = {0.0, 0.6, 0.8};
  Vertex2D vertex;
  // The vertex keeps its own Z of 3.5 under 30, though the header has the elevation 2.5; the
  // LwPolyline vertex below is given just x and y and takes the elevation, 4.5.
  vertex.location = {1.5, 2.5, 3.5};
  vertex.start_width = 0.125;
  vertex.end_width = 0.375;
  // Of the stored 0xFF the bits 1, 2, 8 and 16 remain, which makes the 27 in the vertex.
  vertex.flags = 0xFF;
  vertex.tangent_direction = std::numbers::pi / 4;
  two_d.vertices = {vertex};
  EXPECT_EQ(fx.entity(two_d),
            (std::vector<std::string>{"0|POLYLINE", "8|0", "66|1", "10|0.0", "20|0.0", "30|2.5", "70|0", "40|0.25",
                                      "41|0.75", "39|1.5", "210|0.0", "220|0.6", "230|0.8", "0|VERTEX", "8|0",
                                      "10|1.5", "20|2.5", "30|3.5", "40|0.125", "41|0.375", "70|27", "50|45.0",
                                      "0|SEQEND", "8|0"}));
  LwPolyline lw;
  lw.elevation = 4.5;
  // The constant width fills both 40 and 41 of the header, while the vertex keeps its own two
  // widths.
  lw.constant_width = 0.625;
  lw.thickness = 2.25;
  lw.normal = {0.8, 0.0, 0.6};
  LwPolylineVertex lw_vertex;
  lw_vertex.x = 7.5;
  lw_vertex.y = 8.5;
  lw_vertex.start_width = 0.5;
  lw_vertex.end_width = 1.25;
  lw_vertex.bulge = -0.375;
  lw.vertices = {lw_vertex};
  EXPECT_EQ(fx.entity(lw),
            (std::vector<std::string>{"0|POLYLINE", "8|0", "66|1", "10|0.0", "20|0.0", "30|4.5", "70|0", "40|0.625",
                                      "41|0.625", "39|2.25", "210|0.8", "220|0.0", "230|0.6", "0|VERTEX", "8|0",
                                      "10|7.5", "20|8.5", "30|4.5", "40|0.5", "41|1.25", "42|-0.375", "70|0",
                                      "0|SEQEND", "8|0"}));
}

// A polyface mesh: flags 64 and its elevation, 192 on every vertex, the four
// vertex indexes of a face under 71 to 74.
TEST(R12DxfPolylines, PolyfaceMeshHeaderVerticesAndFourIndexes) {
  R12Fixture fx;
  PolyfaceMesh mesh;
  mesh.elevation = 1.25;
  PolyfaceVertex vertex;
  vertex.location = {1.5, 2.5, 3.5};
  mesh.vertices = {vertex, vertex};
  PolyfaceFaceRecord face;
  // The face record has zeros under 10, 20 and 30, since its corners are given by index; no colour
  // is set here, so there is no group 62.
  face.vertex_indices = {1, 2, -3, 4};
  mesh.faces = {face};
  EXPECT_EQ(fx.entity(mesh),
            (std::vector<std::string>{"0|POLYLINE", "8|0", "66|1", "10|0.0", "20|0.0", "30|1.25", "70|64", "71|2",
                                      "72|1", "0|VERTEX", "8|0", "10|1.5", "20|2.5", "30|3.5", "70|192", "0|VERTEX",
                                      "8|0", "10|1.5", "20|2.5", "30|3.5", "70|192", "0|VERTEX", "8|0", "10|0.0",
                                      "20|0.0", "30|0.0", "70|128", "71|1", "72|2", "73|-3", "74|4", "0|SEQEND",
                                      "8|0"}));
}

// In paper space the polyline head, every VERTEX and the SEQEND carry 67.
TEST(R12DxfPolylines, PaperSpaceMarksEveryRecordOfAPolyline) {
  R12Fixture fx;
  Polyline3D polyline;
  Vertex3D vertex;
  vertex.location = {1, 2, 3};
  polyline.vertices = {vertex, vertex};
  const std::vector<std::string> groups = fx.entity(polyline, true);
  // The count covers the whole entity, so one record without its mark would give 3.
  EXPECT_EQ(std::count(groups.begin(), groups.end(), "67|1"), 4) << "POLYLINE, two VERTEX records and SEQEND";
  const std::vector<std::string> model = fx.entity(polyline, false);
  EXPECT_EQ(std::count(model.begin(), model.end(), "67|1"), 0);
}

}  // namespace
}  // namespace kestrand
