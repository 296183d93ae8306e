#include <gtest/gtest.h>

#include "dxf/entities/entity_reader_p.h"
#include "entity_fixture.h"

namespace vorn::io {
namespace {

using testing::RecordFixture;

std::optional<PolylineSequenceResult> read_sequence(const RecordFixture& f, std::size_t& pos) {
  testing::Budgets b;
  pos = 1;
  return read_polyline_sequence(f.records, pos, f.record(0), b.refs);
}

TEST(PolylineSequences, TwoDimensionalClosed) {
  RecordFixture f(
      "0\nPOLYLINE\n70\n1\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n10\n20\n0\n42\n1\n0\nVERTEX\n10\n10\n20\n10\n"
      "0\nVERTEX\n70\n16\n10\n99\n0\nSEQEND\n0\nLINE\n");
  std::size_t pos = 0;
  const auto r = read_sequence(f, pos);
  ASSERT_TRUE(r);
  const auto& p = kind_get<doc::LwPolyline>(r->kind);
  ASSERT_EQ(p.vertices.size(), 3u);
  EXPECT_EQ(p.vertices[1].bulge, 1.0);
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(pos, 6u);
}

TEST(PolylineSequences, ConstantWidthAndMirror) {
  RecordFixture f("0\nPOLYLINE\n40\n2\n230\n-1\n0\nVERTEX\n10\n1\n20\n2\n42\n0.5\n0\nSEQEND\n");
  std::size_t pos = 0;
  const auto r = read_sequence(f, pos);
  const auto& p = kind_get<doc::LwPolyline>(r->kind);
  EXPECT_EQ(p.constant_width, 0.0);
  EXPECT_EQ(p.vertices[0].x, -1.0);
  EXPECT_EQ(p.vertices[0].bulge, -0.5);
  RecordFixture g("0\nPOLYLINE\n40\n2\n41\n3\n0\nSEQEND\n");
  EXPECT_EQ(kind_get<doc::LwPolyline>(read_sequence(g, pos)->kind).constant_width, 2.0);
}

TEST(PolylineSequences, PolyfaceKeepsValidFaces) {
  RecordFixture f(
      "0\nPOLYLINE\n70\n64\n0\nVERTEX\n70\n192\n10\n0\n20\n0.5\n30\n0.25\n0\nVERTEX\n70\n192\n10\n1\n"
      "0\nVERTEX\n70\n192\n10\n2\n"
      "0\nVERTEX\n70\n192\n10\n3\n0\nVERTEX\n70\n128\n71\n1\n72\n2\n73\n-3\n74\n4\n"
      "0\nVERTEX\n70\n128\n71\n1\n72\n2\n73\n9\n"
      // An index past 32 bits reads as the largest index, which no vertex has.
      "0\nVERTEX\n70\n128\n71\n1\n72\n2\n73\n3\n74\n5000000000\n0\nSEQEND\n");
  std::size_t pos = 0;
  const auto r = read_sequence(f, pos);
  ASSERT_TRUE(r);
  const auto& mesh = kind_get<doc::PolyfaceMesh>(r->kind);
  EXPECT_EQ(mesh.vertices.size(), 4u);
  ASSERT_EQ(mesh.faces.size(), 1u);
  EXPECT_EQ(mesh.faces[0].indices[2], -3);
  // The corners in the order 71, 72, 73, 74; the vertices keep their y and z.
  EXPECT_EQ(mesh.faces[0].indices, (std::array<std::int32_t, 4>{1, 2, -3, 4}));
  EXPECT_EQ(mesh.vertices[0], (geom::Point3{0, 0.5, 0.25}));
}

std::string mesh_text(const char* head, int vertices) {
  std::string s = std::string("0\nPOLYLINE\n") + head;
  for (int i = 0; i < vertices; ++i) s += "0\nVERTEX\n70\n64\n10\n" + std::to_string(i) + "\n";
  return s + "0\nSEQEND\n";
}

TEST(PolylineSequences, PolygonMeshQuads) {
  struct Case {
    const char* head;
    int vertices;
    std::size_t faces;
  } cases[] = {{"70\n16\n71\n3\n72\n2\n", 6, 2},
               {"70\n48\n71\n3\n72\n2\n", 6, 4},
               {"70\n17\n71\n3\n72\n2\n", 6, 3},  // closed in M: the last row joins the first
               {"70\n16\n71\n3\n72\n3\n73\n2\n74\n2\n", 4, 1},
               {"70\n16\n71\n2\n72\n2\n", 5, 1},  // a surplus vertex is ignored
               {"70\n16\n71\n3\n72\n2\n", 5, 0},  // a vertex short of the grid
               {"70\n16\n71\n-2\n72\n-3\n", 6, 0},
               {"70\n16\n71\n5\n72\n5\n", 4, 0}};
  for (const auto& c : cases) {
    RecordFixture f(mesh_text(c.head, c.vertices));
    std::size_t pos = 0;
    const auto r = read_sequence(f, pos);
    if (c.faces == 0) {
      EXPECT_FALSE(r);
      continue;
    }
    ASSERT_TRUE(r) << c.head;
    EXPECT_EQ(1 + r->further.size(), c.faces) << c.head;
  }
  RecordFixture f(mesh_text("70\n16\n71\n3\n72\n2\n", 6));
  std::size_t pos = 0;
  const auto first = kind_get<doc::Face3d>(read_sequence(f, pos)->kind);
  EXPECT_EQ(first.corners[1].x, 1.0);
  EXPECT_EQ(first.corners[2].x, 3.0);
  EXPECT_EQ(first.corners[3].x, 2.0);
}

// The POLYLINE's own groups: elevation, linetype generation, and a constant
// width that is the smaller of 40 and 41 and never negative; each vertex keeps
// its own widths. The type name of a VERTEX must match exactly.
TEST(PolylineSequences, TwoDimensionalFieldsAndExactVertexName) {
  RecordFixture f(
      "0\nPOLYLINE\n70\n128\n30\n2.5\n40\n-1\n41\n3\n"
      "0\nVERTEX\n10\n1\n20\n2\n40\n0.5\n41\n0.75\n0\nVertex\n10\n9\n0\nSEQEND\n");
  std::size_t pos = 0;
  const auto r = read_sequence(f, pos);
  ASSERT_TRUE(r);
  const auto& p = kind_get<doc::LwPolyline>(r->kind);
  EXPECT_EQ(p.elevation, 2.5);
  EXPECT_TRUE(p.linetype_generation);
  EXPECT_FALSE(p.closed);
  EXPECT_EQ(p.constant_width, 0.0);
  ASSERT_EQ(p.vertices.size(), 1u);
  EXPECT_EQ(p.vertices[0], (geom::PolylineVertex{1, 2, 0, 0.5, 0.75}));
  EXPECT_EQ(pos, 2u);  // "Vertex" ends the sequence and is left to the caller
}

// An extrusion off the Z axis turns the outline into world coordinates: the
// OCS x axis of (1, 0, 0) is world Y and its y axis world Z.
TEST(PolylineSequences, TiltedExtrusionGoesToWorldCoordinates) {
  RecordFixture f(
      "0\nPOLYLINE\n39\n2\n210\n1\n220\n0\n230\n0\n0\nVERTEX\n10\n1\n20\n2\n0\nVERTEX\n10\n3\n20\n2\n"
      "0\nSEQEND\n");
  std::size_t pos = 0;
  const auto r = read_sequence(f, pos);
  ASSERT_TRUE(r);
  const auto& p = kind_get<doc::LwPolyline>(r->kind);
  ASSERT_EQ(p.vertices.size(), 2u);
  EXPECT_NEAR(p.vertices[0].x, 0.0, 1e-12);
  EXPECT_NEAR(p.vertices[0].y, 1.0, 1e-12);
  EXPECT_NEAR(p.vertices[1].y, 3.0, 1e-12);
  EXPECT_NEAR(p.elevation, 2.0, 1e-12);
  EXPECT_EQ(r->common.extrusion(), (geom::Point3{0, 0, 1}));
  EXPECT_EQ(r->common.thickness(), 2.0);  // kept: the extrusion has no negative z
}

// A 3-D polyline keeps every z and is never mirrored; a polyface mesh whose
// faces all fail gives nothing.
TEST(PolylineSequences, ThreeDimensionalAndFacelessPolyface) {
  RecordFixture f(
      "0\nPOLYLINE\n70\n9\n230\n-1\n0\nVERTEX\n10\n1\n20\n2\n30\n3\n0\nVERTEX\n10\n4\n20\n5\n30\n6\n"
      "0\nSEQEND\n");
  std::size_t pos = 0;
  const auto r = read_sequence(f, pos);
  ASSERT_TRUE(r);
  const auto& p = kind_get<doc::Polyline3d>(r->kind);
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.vertices, (std::vector<geom::Point3>{{1, 2, 3}, {4, 5, 6}}));

  RecordFixture g(
      "0\nPOLYLINE\n70\n64\n0\nVERTEX\n70\n192\n10\n0\n0\nVERTEX\n70\n128\n71\n1\n72\n0\n73\n1\n"
      "0\nSEQEND\n");
  EXPECT_FALSE(read_sequence(g, pos));
  EXPECT_EQ(pos, 4u);  // the whole sequence is consumed all the same
}

TEST(PolylineSequences, EndsWithoutSeqend) {
  RecordFixture f("0\nPOLYLINE\n70\n8\n0\nLINE\n");
  std::size_t pos = 0;
  const auto r = read_sequence(f, pos);
  ASSERT_TRUE(r);
  EXPECT_TRUE(kind_get<doc::Polyline3d>(r->kind).vertices.empty());
  EXPECT_EQ(pos, 1u);
}

}  // namespace
}  // namespace vorn::io
