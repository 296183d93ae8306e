/*
 * Feeds short lists of DXF group pairs to read_polyline_entity and checks the entity that comes
 * out. A PairSource turns the pairs into text and streams them; the 0/POLYLINE pair is not in the
 * lists, because the reader starts behind it. The 70 flags of the head decide whether a 2-D
 * polyline, a 3-D polyline, a polygon mesh or a polyface mesh is built, and the VERTEX records
 * that follow fill it. Some tests call next() on the same stream after the read, since the reader
 * must stop in front of the first record that is not part of the polyline.
 */
#include <gtest/gtest.h>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::PairSource;
using reader_test::read_ok;

// The head's 40 and 41 act as default widths for vertices that bring none. The first vertex has a
// 40 of 5, the second has no width and takes 2 and 3 from the head. It still gets them although
// the polyline's own widths end at 0, so clearing those must not lose the defaults.
TEST(ReaderEntityPolyline, TwoDimensionalWithVerticesAndSeqend) {
  PairSource source({{66, "1"}, {70, "0"}, {40, "2"}, {41, "3"}, {0, "VERTEX"}, {10, "1"}, {20, "2"}, {40, "5"},
                     {50, "90"}, {70, "3"}, {0, "VERTEX"}, {10, "3"}, {20, "4"}, {0, "SEQEND"}, {8, "0"}, {0, "LINE"}});
  const CadEntity entity = read_ok(read_polyline_entity(source.stream()));
  const Polyline2D* polyline = entity.get_if<Polyline2D>();
  ASSERT_TRUE(polyline);
  ASSERT_EQ(polyline->vertices.size(), 2u);
  EXPECT_EQ(polyline->vertices[0].location, (Vector3{1.0, 2.0, 0.0}));
  EXPECT_EQ(polyline->vertices[0].start_width, 5.0);
  EXPECT_EQ(polyline->vertices[1].start_width, 2.0);
  EXPECT_EQ(polyline->vertices[1].end_width, 3.0);
  // Group 50 is in degrees and the field in radians: 90 becomes pi/2.
  EXPECT_EQ(polyline->vertices[0].tangent_direction, 1.5707963267948966);
  EXPECT_EQ(polyline->vertices[0].flags, 3);
  // A vertex width of its own clears the polyline's widths.
  EXPECT_EQ(polyline->start_width, 0.0);
  EXPECT_EQ(polyline->end_width, 0.0);
  // The SEQEND and its own groups (here the layer, 8) belong to the polyline and are consumed; the
  // next record is not.
  EXPECT_EQ(source.next()->text, "LINE");

  // Neither 66 nor 70 is given, yet the vertex is read and the kind falls back to 2-D. No vertex
  // has a width here, so the polyline keeps its 2 and 3.
  PairSource plain({{40, "2"}, {41, "3"}, {0, "VERTEX"}, {10, "1"}, {20, "2"}});
  const CadEntity kept = read_ok(read_polyline_entity(plain.stream()));
  ASSERT_TRUE(kept.get_if<Polyline2D>());
  EXPECT_EQ(kept.get_if<Polyline2D>()->start_width, 2.0);
  EXPECT_EQ(kept.get_if<Polyline2D>()->end_width, 3.0);
  ASSERT_EQ(kept.get_if<Polyline2D>()->vertices.size(), 1u);  // cut by the end of the stream
}

// Every head and vertex group of a 2-D polyline and of a polygon mesh at
// once, each with a value of its own that differs from the field's default
// and from its neighbours.
TEST(ReaderEntityPolyline, EveryGroupLandsInItsField) {
  // A 70 of 4 sets none of the bits that pick another kind (8, 16, 64), so this stays a 2-D
  // polyline. Codes 30 and 70 occur twice: in the head they are elevation and polyline flags,
  // after VERTEX they are the Z of the location and the vertex flags.
  PairSource flat({{8, "Outline"}, {62, "3"},   {370, "35"},  {70, "4"},    {30, "1.5"},  {39, "2.5"},
                   {75, "6"},      {210, "0"},  {220, "1"},   {230, "0"},   {0, "VERTEX"}, {10, "1"},
                   {20, "2"},      {30, "3"},   {40, "4.5"},  {41, "5.5"},  {42, "0.25"}, {50, "30"},
                   {70, "1"}});
  const CadEntity flat_entity = read_ok(read_polyline_entity(flat.stream()));
  const Polyline2D* polyline = flat_entity.get_if<Polyline2D>();
  ASSERT_TRUE(polyline);
  EXPECT_EQ(polyline->common.layer.view(), "Outline");
  EXPECT_EQ(polyline->common.color, CadColor::index(3));
  EXPECT_EQ(polyline->common.line_weight, LineWeight::of(35));
  EXPECT_EQ(polyline->flags, 4);
  EXPECT_EQ(polyline->elevation, 1.5);
  EXPECT_EQ(polyline->thickness, 2.5);
  EXPECT_EQ(polyline->curve_type, 6);
  EXPECT_EQ(polyline->normal, (Vector3{0, 1, 0}));
  ASSERT_EQ(polyline->vertices.size(), 1u);
  const Vertex2D& vertex = polyline->vertices[0];
  EXPECT_EQ(vertex.location, (Vector3{1, 2, 3}));
  EXPECT_EQ(vertex.start_width, 4.5);
  EXPECT_EQ(vertex.end_width, 5.5);
  EXPECT_EQ(vertex.bulge, 0.25);
  EXPECT_DOUBLE_EQ(vertex.tangent_direction, 30 * 0.017453292519943295);
  EXPECT_EQ(vertex.flags, 1);

  // 48 is 16 + 32; the 16 makes it a polygon mesh, and both bits stay in the flags. The vertex's
  // 70 of 64 is only stored and does not turn the mesh into a polyface mesh.
  PairSource grid({{70, "48"}, {71, "2"}, {72, "3"}, {73, "4"}, {74, "5"}, {75, "8"}, {30, "6.5"}, {210, "1"},
                   {220, "0"}, {230, "0"}, {0, "VERTEX"}, {10, "7"}, {20, "8"}, {30, "9"}, {70, "64"}});
  const CadEntity grid_entity = read_ok(read_polyline_entity(grid.stream()));
  const PolygonMesh* mesh = grid_entity.get_if<PolygonMesh>();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->flags, 48);
  EXPECT_EQ(mesh->m_vertex_count, 2);
  EXPECT_EQ(mesh->n_vertex_count, 3);
  EXPECT_EQ(mesh->m_density, 4);
  EXPECT_EQ(mesh->n_density, 5);
  EXPECT_EQ(mesh->curve_type, 8);
  EXPECT_EQ(mesh->elevation, 6.5);
  EXPECT_EQ(mesh->normal, (Vector3{1, 0, 0}));
  ASSERT_EQ(mesh->vertices.size(), 1u);
  EXPECT_EQ(mesh->vertices[0].location, (Vector3{7, 8, 9}));
  EXPECT_EQ(mesh->vertices[0].flags, 64);
}

// The 3-D polyline flag bits each in their own field: three patterns in
// which every bit differs from every other in one of them.
TEST(ReaderEntityPolyline, ThreeDimensionalFlagBitsEachSetTheirOwnField) {
  // Read down the patterns, the five bits give 100, 010, 110, 001 and 101, so no two fields can be
  // swapped unnoticed. The flags come to 43, 44 and 138.
  for (const int pattern : {0x15, 0x06, 0x18}) {
    SCOPED_TRACE(pattern);
    // The 2 has no field checked below; it is set in two patterns to show that it does not leak
    // into the others.
    constexpr int kBits[] = {1, 4, 32, 128, 2};  // closed, spline fit, closed in N, linetype generation, unused
    // The 8 is in every value because it is what selects Polyline3D.
    int flags = 8;
    for (int i = 0; i < 5; ++i) {
      if ((pattern >> i) & 1) flags |= kBits[i];
    }
    PairSource source({{70, std::to_string(flags)}, {40, "1.5"}, {41, "2.5"}, {30, "3.5"}});
    const CadEntity entity = read_ok(read_polyline_entity(source.stream()));
    const Polyline3D* line = entity.get_if<Polyline3D>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->closed, (flags & 1) != 0);
    EXPECT_EQ(line->spline_fit, (flags & 4) != 0);
    EXPECT_EQ(line->closed_n, (flags & 32) != 0);
    EXPECT_EQ(line->plinegen, (flags & 128) != 0);
    EXPECT_TRUE(line->polyline_3d);
    EXPECT_FALSE(line->polygon_mesh);
    EXPECT_FALSE(line->polyface_mesh);
    EXPECT_EQ(line->start_width, 1.5);
    EXPECT_EQ(line->end_width, 2.5);
    EXPECT_EQ(line->elevation, 3.5);
  }
}

TEST(ReaderEntityPolyline, RecordAfterTheHeadIsLeftForTheDispatcher) {
  // The lower-case "vertex" shows that record names are matched with their case: it is not taken
  // as a vertex and stays in the stream like any foreign record.
  for (const char* next : {"LINE", "vertex"}) {
    PairSource source({{70, "0"}, {0, next}});
    const CadEntity entity = read_ok(read_polyline_entity(source.stream()));
    EXPECT_TRUE(entity.get_if<Polyline2D>()->vertices.empty());
    EXPECT_EQ(source.next()->text, next);
  }
}

// A stream error inside a vertex, or in the head, fails the whole polyline,
// even when well-formed vertices and the SEQEND follow it. A lone code line
// that is no number is the error: the lines after it read as whole pairs.
TEST(ReaderEntityPolyline, StreamErrorInAVertexOrTheHeadFailsThePolyline) {
  const std::string head = reader_test::dxf_text({{66, "1"}, {70, "0"}});
  const std::string vertex = reader_test::dxf_text({{0, "VERTEX"}, {10, "1"}, {20, "2"}});
  const std::string tail = reader_test::dxf_text({{0, "VERTEX"}, {10, "3"}, {20, "4"}, {0, "SEQEND"}, {0, "LINE"}});
  // The three texts break inside a vertex with a lone line, inside a vertex with a whole bad pair,
  // and in the head before any vertex.
  const std::string texts[] = {
      head + vertex + "x\n" + tail,
      head + vertex + reader_test::kBrokenPair + tail,
      head + "x\n" + vertex + tail,
  };
  for (const std::string& text : texts) {
    // Built from raw text, since GroupPair holds an int code and cannot express a code line that
    // is no number.
    PairSource source(text);
    EXPECT_FALSE(read_polyline_entity(source.stream()).ok());
  }
}

TEST(ReaderEntityPolyline, NormalAndSmoothSurface) {
  struct Case {
    std::vector<reader_test::GroupPair> pairs;
    Vector3 normal;
    std::uint8_t curve_type;
  };
  // In the first case 210 and 220 without 230 give a Z of 0, not the default's 1, and a curve type
  // of 7 falls back to 0. In the second, 230 alone is not enough to replace the default normal,
  // while 8 is a kept curve type.
  const Case cases[] = {
      {{{210, "1"}, {220, "0"}, {75, "7"}}, {1.0, 0.0, 0.0}, 0},
      {{{230, "-1"}, {75, "8"}}, {0.0, 0.0, 1.0}, 8},
  };
  for (const Case& c : cases) {
    PairSource source(c.pairs);
    const CadEntity entity = read_ok(read_polyline_entity(source.stream()));
    EXPECT_EQ(entity.get_if<Polyline2D>()->normal, c.normal);
    EXPECT_EQ(entity.get_if<Polyline2D>()->curve_type, c.curve_type);
  }
}

TEST(ReaderEntityPolyline, PolyfaceMeshFilesVerticesAndFaces) {
  // Each VERTEX is sorted by its 70: 192 (128 + 64) is a position, 128 without 64 is a face, and 0
  // is neither and is dropped, so (9, 9) appears nowhere. Bit 4 is removed first, turning 196 into
  // 192 and 132 into 128. The head announces one face in 72 but two are kept, so the announced
  // counts do not limit the lists.
  PairSource source({{70, "64"}, {71, "3"}, {72, "1"},
                     {0, "VERTEX"}, {70, "192"}, {10, "0"}, {20, "0"},
                     {0, "VERTEX"}, {70, "196"}, {10, "1"}, {20, "0"},
                     {0, "VERTEX"}, {70, "192"}, {10, "1"}, {20, "1"},
                     {0, "VERTEX"}, {70, "0"}, {10, "9"}, {20, "9"},
                     {0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "-3"}, {62, "5"},
                     {0, "VERTEX"}, {70, "132"}, {71, "2"}, {72, "3"}, {73, "1"}, {74, "4"}, {62, "5"}, {420, "65280"},
                     {0, "SEQEND"}});
  const CadEntity entity = read_ok(read_polyline_entity(source.stream()));
  const PolyfaceMesh* mesh = entity.get_if<PolyfaceMesh>();
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->vertices.size(), 3u);
  EXPECT_EQ(mesh->vertices[1].flags, 192);
  EXPECT_EQ(mesh->vertices[2].location, (Vector3{1.0, 1.0, 0.0}));
  ASSERT_EQ(mesh->faces.size(), 2u);
  // The sign of an index is kept, as DXF uses it to mark a hidden edge; a missing 74 leaves 0 in
  // the fourth place.
  EXPECT_EQ(mesh->faces[0].vertex_indices, (std::array<std::int16_t, 4>{1, 2, -3, 0}));
  EXPECT_EQ(mesh->faces[0].color, std::optional<CadColor>(CadColor::index(5)));
  EXPECT_EQ(mesh->faces[1].vertex_indices, (std::array<std::int16_t, 4>{2, 3, 1, 4}));
  EXPECT_EQ(mesh->faces[1].color, std::optional<CadColor>(CadColor::rgb(0, 255, 0))) << "a later 420 replaces 62";
  EXPECT_EQ(mesh->faces[1].flags, 128) << "bit value 4 is cleared";
}

TEST(ReaderEntityPolyline, FlagsChooseTheKind) {
  // 80 is 64 + 16: when both mesh bits are set, polyface wins over polygon mesh.
  PairSource polyface({{70, "80"}});
  EXPECT_TRUE(read_ok(read_polyline_entity(polyface.stream())).is<PolyfaceMesh>());

  PairSource grid({{5, "2C"}, {70, "24"}, {71, "2"}, {72, "3"}, {0, "VERTEX"}, {5, "2D"}, {8, "Grid"}, {10, "1"},
                   {20, "2"}});
  const CadEntity mesh_entity = read_ok(read_polyline_entity(grid.stream()));
  const PolygonMesh* mesh = mesh_entity.get_if<PolygonMesh>();
  ASSERT_TRUE(mesh);
  // 24 is 16 + 8. The polygon mesh bit wins over the 3-D bit, and the 8 is then removed from the
  // stored flags.
  EXPECT_EQ(mesh->flags, 16);
  EXPECT_EQ(mesh->m_vertex_count, 2);
  EXPECT_EQ(mesh->n_vertex_count, 3);
  ASSERT_EQ(mesh->vertices.size(), 1u);
  EXPECT_EQ(mesh->vertices[0].common.handle, 0x2Du);
  // The vertex has no owner group of its own; its owner becomes the polyline's handle from the
  // head's 5.
  EXPECT_EQ(mesh->vertices[0].common.owner_handle, 0x2Cu);
  EXPECT_EQ(mesh->vertices[0].common.layer.view(), "Grid");

  // Handles are hexadecimal and may have blanks around them. "ZZ" is no handle and gives 0, but
  // the vertex itself is still kept.
  PairSource three({{70, "9"}, {40, "1"}, {0, "VERTEX"}, {5, " 1A "}, {8, "V"}, {10, "1"}, {20, "2"}, {30, "3"},
                    {0, "VERTEX"}, {5, "ZZ"}});
  const CadEntity line_entity = read_ok(read_polyline_entity(three.stream()));
  const Polyline3D* line = line_entity.get_if<Polyline3D>();
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->closed);
  EXPECT_EQ(line->start_width, 1.0);
  ASSERT_EQ(line->vertices.size(), 2u);
  EXPECT_EQ(line->vertices[0].handle, 0x1Au);
  EXPECT_EQ(line->vertices[0].layer, "V");
  EXPECT_EQ(line->vertices[0].location, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(line->vertices[1].handle, 0u);
}

// A face's 420 takes every value up to the largest unsigned 32-bit one, of
// which it keeps the low 24 bits; past it the face keeps its 62 colour.
TEST(ReaderEntityPolyline, FaceTrueColourOverTheWholeUnsignedRange) {
  // 4294967295 does not fit a signed 32-bit number, so the value needs an unsigned or wider parse.
  // 4294967296 has 24 zero low bits; wrapping it would give black instead of keeping index 5.
  PairSource source({{70, "64"}, {0, "VERTEX"}, {70, "192"}, {10, "0"}, {20, "0"},
                     {0, "VERTEX"}, {70, "128"}, {71, "1"}, {62, "5"}, {420, "4294967295"},
                     {0, "VERTEX"}, {70, "128"}, {71, "1"}, {62, "5"}, {420, "4294967296"}, {0, "SEQEND"}});
  const CadEntity entity = read_ok(read_polyline_entity(source.stream()));
  const PolyfaceMesh* mesh = entity.get_if<PolyfaceMesh>();
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->faces.size(), 2u);
  EXPECT_EQ(mesh->faces[0].color, std::optional<CadColor>(CadColor::rgb(255, 255, 255)));
  EXPECT_EQ(mesh->faces[1].color, std::optional<CadColor>(CadColor::index(5)));
}

TEST(ReaderEntityPolyline, ColourAndLineWeight) {
  struct Case {
    std::vector<reader_test::GroupPair> pairs;
    CadColor color;
  };
  // The sign of 62 is dropped. 300 ends as index 7, while 70000, too large for 16 bits, is ignored
  // and leaves the earlier 2. Between 62 and 420 the later one in the file wins, in either order.
  const Case cases[] = {
      {{{62, "-5"}}, CadColor::index(5)},
      {{{62, "300"}}, CadColor::index(7)},
      {{{62, "2"}, {62, "70000"}}, CadColor::index(2)},
      {{{62, "1"}, {420, "255"}}, CadColor::rgb(0, 0, 255)},
      {{{420, "255"}, {62, "1"}}, CadColor::index(1)},
  };
  for (const Case& c : cases) {
    PairSource source(c.pairs);
    EXPECT_EQ(read_ok(read_polyline_entity(source.stream())).common().color, c.color);
  }
  // -2 is one of the special line weights, not a width.
  PairSource weight({{370, "-2"}});
  EXPECT_EQ(read_ok(read_polyline_entity(weight.stream())).common().line_weight, LineWeight::by_block());
}

}  // namespace
}  // namespace kestrand
