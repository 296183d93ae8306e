// IMAGE/WIPEOUT and underlay bodies, MLINE, MESH with its face guards and
// budget, and LIGHT with and without its photometric block.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// The record is written field by field and read back, so the order of the writes is the layout
// under test. Two things vary: the clip-mode bit, stored from AC1024 on, and the boundary, which
// is two bare corners for type 1 and a counted point list for the other types tried, 0 and 256.
TEST(RasterReader, ClipModeBitAndBoundaryForms) {
  struct Case {
    DwgVersion version;
    std::int16_t boundary_type;
    std::size_t points;
  };
  // The first two rows differ in version alone and so isolate the clip-mode bit. Type 256 does not
  // fit in a byte: cut to its low eight bits it would come back as 0.
  const Case cases[] = {
      {DwgVersion::AC1021, 1, 2},
      {DwgVersion::AC1024, 1, 2},
      {DwgVersion::AC1024, 0, 4},
      {DwgVersion::AC1018, 256, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version) * 1000 + c.boundary_type);
    EntityRecordBuilder b(c.version);
    BitWriter& w = b.main;
    // The value needs more than 16 bits; a reader that narrowed it would return 70000 - 65536 =
    // 4464.
    w.write_bit_long(70000);  // class version
    w.write_bd_point(1.0, 2.0, 0.0);
    w.write_bd_point(0.01, 0.0, 0.0);
    w.write_bd_point(0.0, 0.02, 0.0);
    w.write_raw_double(640.0);
    w.write_raw_double(480.0);
    w.write_bit_short(7);
    w.write_bit(true);
    w.write_raw_char(50);
    w.write_raw_char(60);
    w.write_raw_char(10);
    // Without the bit the boundary type follows the fade byte directly, and the body must then
    // report clip_mode as false.
    const bool clip_mode = c.version >= DwgVersion::AC1024;
    if (clip_mode) w.write_bit(true);
    w.write_bit_short(c.boundary_type);
    // Type 1 stores no count, so the reader has to know that two points follow. If it expected a
    // count here, it would take the leading bits of -0.5 for a length.
    if (c.boundary_type == 1) {
      w.write_2rd(-0.5, -0.5);
      w.write_2rd(639.5, 479.5);
    } else {
      w.write_bit_long(static_cast<std::int32_t>(c.points));
      for (std::size_t i = 0; i < c.points; ++i) w.write_2rd(i, i + 0.5);
    }
    // Both handles are plain references and only their order tells them apart: the definition
    // first, then its reactor.
    b.write_handle(0x80);
    b.write_handle(0x81);
    MergedReader r = b.reader();
    RasterBody image;
    DwgObjectReader::read_raster_entity(image, r, b.version_class());
    EXPECT_EQ(image.class_version, 70000u);
    EXPECT_EQ(image.insertion, (Vector3{1.0, 2.0, 0.0}));
    EXPECT_EQ(image.u_vector, (Vector3{0.01, 0.0, 0.0}));
    EXPECT_EQ(image.v_vector, (Vector3{0.0, 0.02, 0.0}));
    EXPECT_EQ(image.size, (Point2d{640.0, 480.0}));
    EXPECT_EQ(image.display_flags, 7);
    EXPECT_TRUE(image.clipping);
    EXPECT_EQ(image.brightness, 50);
    EXPECT_EQ(image.contrast, 60);
    EXPECT_EQ(image.fade, 10);
    EXPECT_EQ(image.clip_mode, clip_mode);
    EXPECT_EQ(image.clip_boundary_type, c.boundary_type);
    ASSERT_EQ(image.clip_points.size(), c.points);
    if (c.boundary_type == 1) {
      EXPECT_EQ(image.clip_points[0], (Point2d{-0.5, -0.5}));
      EXPECT_EQ(image.clip_points[1], (Point2d{639.5, 479.5}));
    } else {
      // With four points the last one is written for i = 3 as (3, 3.5), which is 4 - 1.0 and 4 -
      // 0.5.
      EXPECT_EQ(image.clip_points.back(), (Point2d{c.points - 1.0, c.points - 0.5}));
    }
    EXPECT_EQ(image.image_def, 0x80u);
    EXPECT_EQ(image.image_def_reactor, 0x81u);
    // The two checks work as a pair: a read that stops early leaves bits over, and one that goes
    // too far records an error.
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// The point count is stored even when it is 0, so both runs read it. The closing check for
// leftover bits fails if the reader stops before the last point.
TEST(UnderlayReader, ClipListEndsTheBody) {
  for (const std::int32_t points : {0, 3}) {
    EntityRecordBuilder b(DwgVersion::AC1027);
    BitWriter& w = b.main;
    w.write_bd_point(0.0, 0.6, 0.8);
    w.write_bd_point(5.0, 6.0, 0.0);
    w.write_bit_double(0.5);
    for (double s : {2.0, 3.0, 1.0}) w.write_bit_double(s);
    w.write_raw_char(0x12);
    w.write_raw_char(30);
    w.write_raw_char(40);
    b.write_handle(0x90);
    w.write_bit_long(points);
    // Opposite signs expose swapped coordinates: for three points the last is (2, -2), checked
    // below as (3 - 1.0, 1.0 - 3).
    for (std::int32_t i = 0; i < points; ++i) w.write_2rd(i, -i);
    MergedReader r = b.reader();
    UnderlayBody u;
    DwgObjectReader::read_underlay(u, r);
    EXPECT_EQ(u.normal, (Vector3{0.0, 0.6, 0.8}));
    EXPECT_EQ(u.insertion, (Vector3{5.0, 6.0, 0.0}));
    EXPECT_EQ(u.rotation, 0.5);
    EXPECT_EQ(u.scale, (Vector3{2.0, 3.0, 1.0}));
    EXPECT_EQ(u.flags, 0x12);
    EXPECT_EQ(u.contrast, 30);
    EXPECT_EQ(u.fade, 40);
    EXPECT_EQ(u.definition, 0x90u);
    ASSERT_EQ(u.clip_points.size(), static_cast<std::size_t>(points));
    if (points > 0) {
      EXPECT_EQ(u.clip_points.back(), (Point2d{points - 1.0, 1.0 - points}));
    }
    EXPECT_EQ(r.main_bits_remaining(), 0u);
  }
}

// Writes the MLINE fields up to and including the vertex count, so a caller continues with the
// first vertex or, if there is none, the style handle. The line count is given once for the whole
// record, and each vertex then has to carry that many element entries. The vertex count is a
// signed short, which lets a test store -1.
void write_mline_head(BitWriter& w, std::uint8_t lines, std::int16_t vertices) {
  w.write_bit_double(1.5);  // scale
  w.write_raw_char(1);
  w.write_bd_point(4.0, 5.0, 6.0);
  w.write_bd_point(0.0, 0.6, 0.8);
  w.write_bit_short(3);
  w.write_raw_char(lines);
  w.write_bit_short(vertices);
}

// With 0 lines a vertex is just three points and no list counts follow; with 2 lines two element
// entries come after the miter. The reader must take that number from the head, since the vertex
// itself does not repeat it.
TEST(MLineReader, VerticesWithAndWithoutLineElements) {
  for (const std::uint8_t lines : {0, 2}) {
    EntityRecordBuilder b(DwgVersion::AC1018);
    write_mline_head(b.main, lines, 2);
    for (int v = 0; v < 2; ++v) {
      b.main.write_bd_point(v, 0.0, 0.0);
      b.main.write_bd_point(1.0, 0.0, 0.0);  // direction
      b.main.write_bd_point(0.0, 1.0, 0.0);  // miter
      // An element is two lists in a row, each with its own count: parameters, then area-fill
      // parameters. An empty fill list still stores its count of 0, and skipping that count would
      // misplace the next vertex.
      for (int l = 0; l < lines; ++l) {
        b.main.write_bit_short(2);
        b.main.write_bit_double(0.0);
        b.main.write_bit_double(5.0);
        // The first line has one area-fill parameter, the second none.
        b.main.write_bit_short(l == 0 ? 1 : 0);
        if (l == 0) b.main.write_bit_double(7.5);
      }
    }
    b.write_handle(0xA0);
    MergedReader r = b.reader();
    MLineRecord m;
    DwgObjectReader::read_mline(m, r);
    EXPECT_EQ(m.scale, 1.5);
    EXPECT_EQ(m.justification, 1);
    EXPECT_EQ(m.base_point, (Vector3{4.0, 5.0, 6.0}));
    EXPECT_EQ(m.extrusion, (Vector3{0.0, 0.6, 0.8}));
    EXPECT_EQ(m.open_closed, 3);
    EXPECT_EQ(m.lines_in_style, lines);
    ASSERT_EQ(m.vertices.size(), 2u);
    // The second vertex is the one checked because it lands correctly only if the first, with its
    // lists of varying length, was consumed to the exact bit.
    EXPECT_EQ(m.vertices[1].position, (Vector3{1.0, 0.0, 0.0}));
    EXPECT_EQ(m.vertices[1].direction, (Vector3{1.0, 0.0, 0.0}));
    EXPECT_EQ(m.vertices[1].miter, (Vector3{0.0, 1.0, 0.0}));
    ASSERT_EQ(m.vertices[1].element_parameters.size(), lines);
    if (lines > 0) {
      EXPECT_EQ(m.vertices[1].element_parameters[1].parameters, (std::vector<double>{0.0, 5.0}));
      EXPECT_EQ(m.vertices[1].element_parameters[0].parameters, (std::vector<double>{0.0, 5.0}));
      EXPECT_EQ(m.vertices[1].element_parameters[0].fill_parameters, (std::vector<double>{7.5}));
      EXPECT_TRUE(m.vertices[1].element_parameters[1].fill_parameters.empty());
    }
    EXPECT_EQ(m.style, 0xA0u);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// A negative count is treated as an empty list plus a recorded error, and reading goes on. The
// record therefore holds no vertices, and vertex_count reports 0, not the stored -1.
TEST(MLineReader, NegativeVertexCountGoesStraightToTheStyle) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_mline_head(b.main, 2, -1);
  b.write_handle(0xA0);
  MergedReader r = b.reader();
  MLineRecord m;
  DwgObjectReader::read_mline(m, r);
  EXPECT_TRUE(m.vertices.empty());
  EXPECT_EQ(m.vertex_count, 0);
  EXPECT_EQ(m.style, 0xA0u);  // the next field read after the rejected count
  // rfind with position 0 can match only at the start, so this is a prefix test and any text after
  // the count is ignored.
  EXPECT_EQ(error_of(r).rfind("Invalid DWG array count -1", 0), 0u) << error_of(r);
}

// Data that ends inside a parameter list leaves the list at its stated length,
// the values past the end 0.0.
TEST(MLineReader, ParameterListKeepsItsLengthWhenTheDataEnds) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_mline_head(b.main, 1, 1);
  b.main.write_bd_point(0.0, 0.0, 0.0);
  b.main.write_bd_point(1.0, 0.0, 0.0);
  b.main.write_bd_point(0.0, 1.0, 0.0);
  // Three values are announced and one is stored. The fill count is missing as well, and has to
  // come out as an empty list.
  b.main.write_bit_short(3);
  b.main.write_bit_double(5.0);  // the only value stored
  MergedReader r = b.reader();
  MLineRecord m;
  DwgObjectReader::read_mline(m, r);
  ASSERT_EQ(m.vertices.size(), 1u);
  ASSERT_EQ(m.vertices[0].element_parameters.size(), 1u);
  EXPECT_EQ(m.vertices[0].element_parameters[0].parameters, (std::vector<double>{5.0, 0.0, 0.0}));
  EXPECT_TRUE(m.vertices[0].element_parameters[0].fill_parameters.empty());
  EXPECT_NE(error_of(r), "");  // the overrun stays recorded
}

// A MESH of four vertices with the given face-list entries, then one edge,
// one crease and the overridden count.
MergedReader mesh_record(const std::vector<std::int32_t>& entries, std::int32_t stated_size = -2) {
  EntityRecordBuilder b(DwgVersion::AC1024);
  BitWriter& w = b.main;
  w.write_bit_short(2);
  w.write_bit(true);
  w.write_bit_long(70000);  // subdivision level
  w.write_bit_long(4);
  // Gives the corners (0,0), (1,0), (0,1) and (1,1), so valid face indices run from 0 to 3.
  for (int i = 0; i < 4; ++i) w.write_bd_point(i % 2, i / 2, 0.0);
  w.write_bit_long(stated_size == -2 ? static_cast<std::int32_t>(entries.size()) : stated_size);
  for (std::int32_t e : entries) w.write_bit_long(e);
  w.write_bit_long(1);
  w.write_bit_long(0);
  w.write_bit_long(3);
  w.write_bit_long(1);
  w.write_bit_double(0.5);
  w.write_bit_long(70003);  // overridden sub-entities
  return b.reader();
}

// The face list is flat: a count, then that many indices, repeated. A face is left out if it has
// fewer than three indices, more than there are vertices, or an index out of range. The budgets
// apply only to faces that pass those checks, and only a valid face turned away by a budget sets
// the flag.
TEST(MeshReader, FacesAreCheckedAndBudgeted) {
  using Faces = std::vector<std::vector<std::uint32_t>>;
  struct Case {
    const char* name;
    std::vector<std::int32_t> entries;
    std::uint64_t max_faces;
    // Limits the sum of indices over the kept faces and is inclusive. With 7, a quad uses 4, a
    // second quad would reach 8 and is dropped, and a later triangle reaches exactly 7 and is
    // kept, so the reader goes on after a refusal.
    std::uint64_t max_indices;
    Faces expected;
    bool over_budget;
  };
  // A count that is negative or runs past the list ends the parsing but keeps the faces found so
  // far. In {3, 0, 1, 2, 9, 1, 1} the 9 has only two entries behind it, so just the triangle
  // remains, with neither the flag nor an error.
  const std::vector<Case> cases = {
      {"no faces", {}, 10, 100, {}, false},
      {"triangle and quad", {3, 0, 1, 2, 4, 0, 1, 3, 2}, 10, 100, {{0, 1, 2}, {0, 1, 3, 2}}, false},
      {"two-index face left out", {2, 0, 1, 3, 1, 2, 3}, 10, 100, {{1, 2, 3}}, false},
      {"index equal to the vertex count", {3, 0, 4, 1, 3, 3, 2, 1}, 10, 100, {{3, 2, 1}}, false},
      {"face budget of one", {3, 0, 1, 2, 2, 0, 1, 3, 1, 2, 3}, 1, 100, {{0, 1, 2}}, true},
      {"index budget of three", {3, 0, 1, 2, 4, 0, 1, 2, 3, 3, 1, 2, 3}, 10, 3, {{0, 1, 2}}, true},
      {"smaller face after one over the index budget", {4, 0, 1, 2, 3, 4, 0, 1, 3, 2, 3, 1, 2, 3}, 10, 7,
       {{0, 1, 2, 3}, {1, 2, 3}}, true},
      {"count beyond the list", {3, 0, 1, 2, 9, 1, 1}, 10, 100, {{0, 1, 2}}, false},
      {"negative count ends the list", {3, 0, 1, 2, -1, 0, 0}, 10, 100, {{0, 1, 2}}, false},
      {"face larger than the vertex count left out", {5, 0, 1, 2, 3, 0, 3, 0, 1, 2}, 10, 100, {{0, 1, 2}}, false},
      {"left-out faces after the budget do not set the flag", {3, 0, 1, 2, 2, 0, 1, 5, 0, 1, 2, 3, 0}, 1, 100,
       {{0, 1, 2}}, false},
      {"a face with a bad index uses none of the index budget", {3, 0, 9, 1, 3, 0, 1, 2}, 10, 3, {{0, 1, 2}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MergedReader r = mesh_record(c.entries);
    MeshBody mesh;
    DwgObjectReader::read_mesh(mesh, r, c.max_faces, c.max_indices);
    EXPECT_EQ(mesh.version, 2);
    EXPECT_TRUE(mesh.blend_crease);
    EXPECT_EQ(mesh.subdivision_level, 70000u);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.vertices[2], (Vector3{0.0, 1.0, 0.0}));
    EXPECT_EQ(mesh.overridden_count, 70003u);
    EXPECT_EQ(mesh.faces, c.expected);
    EXPECT_EQ(mesh.face_budget_exceeded, c.over_budget);
    // The edge, the crease and the overridden count come after the face list. Finding them intact
    // in each case shows that dropped faces and an early end of parsing still leave the stream
    // just past the whole list.
    ASSERT_EQ(mesh.edges.size(), 1u);
    EXPECT_EQ(mesh.edges[0], (std::array<std::uint32_t, 2>{0, 3}));
    EXPECT_EQ(mesh.creases, (std::vector<double>{0.5}));
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// A negative size and one too large for the data give the same error. After the 3 of the size
// guard's real list 164 bits are left, so at most (164 - 6) / 2 = 79 entries could pass, far below
// 1000. The edges stay empty because reading stops at the refusal.
TEST(MeshReader, FaceListLargerThanTheRecordIsRefused) {
  for (const std::int32_t size : {-1, 1000}) {
    MergedReader r = mesh_record({3, 0, 1, 2}, size);
    MeshBody mesh;
    DwgObjectReader::read_mesh(mesh, r, 10, 100);
    EXPECT_TRUE(mesh.faces.empty());
    EXPECT_TRUE(mesh.edges.empty());
    EXPECT_EQ(error_of(r), "MESH face count exceeds remaining main data");
  }
}

// The size guard leaves six bits for the fields after the face list and asks
// two bits per entry: with ten bits left a size of two passes, three does not.
TEST(MeshReader, FaceListSizeAgainstTheBitsLeft) {
  struct Case {
    std::int32_t size;
    const char* error;
  };
  // The limit is (10 - 6) / 2 = 2. Size 2 uses four bits for its zero entries and leaves exactly
  // six for the three closing counts.
  const Case cases[] = {{2, ""}, {3, "MESH face count exceeds remaining main data"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EntityRecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit_short(2);
    b.main.write_bit(false);
    b.main.write_bit_long(0);  // subdivision level
    b.main.write_bit_long(0);  // no vertices
    b.main.write_bit_long(c.size);
    // Ten bits: two empty faces, then no edges, no creases and no overrides.
    for (int i = 0; i < 5; ++i) b.main.write_bit_long(0);
    MergedReader r = b.reader();
    MeshBody mesh;
    DwgObjectReader::read_mesh(mesh, r, 10, 100);
    EXPECT_TRUE(mesh.faces.empty());
    EXPECT_EQ(error_of(r), c.error);
  }
}

// The guard's (R - 6) / 2 truncates towards zero: with five bits left after
// the size, a size of 0 passes; with four it fails.
TEST(MeshReader, EmptyFaceListNeedsFiveBitsAfterTheSize) {
  for (const int bits_left : {5, 4}) {
    SCOPED_TRACE(bits_left);
    EntityRecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit_short(2);
    b.main.write_bit(false);
    b.main.write_bit_long(0);  // subdivision level
    b.main.write_bit_long(0);  // no vertices
    b.main.write_bit_long(0);  // face-list size
    b.main.write_bit_long(0);  // no edges
    b.main.write_bit_long(0);  // no creases
    // The two zero counts above take two bits each; this single bit makes five. It is too short
    // for another count, whose shortest form is two bits.
    if (bits_left == 5) b.main.write_bit(true);
    MergedReader r = b.reader();
    MeshBody mesh;
    DwgObjectReader::read_mesh(mesh, r, 10, 100);
    if (bits_left == 5) {
      // The guard passes; only the overridden count runs past the end.
      EXPECT_NE(error_of(r), "MESH face count exceeds remaining main data");
      EXPECT_NE(error_of(r), "");
    } else {
      EXPECT_EQ(error_of(r), "MESH face count exceeds remaining main data");
    }
  }
}

// Writes a LIGHT body up to the shadow-map softness byte and, with `block`,
// the presence bit and (when set) the photometric block after it. Returns the
// main-stream bit position right after the softness byte.
std::int64_t write_light(EntityRecordBuilder& b, bool presence_bit, bool block) {
  BitWriter& w = b.main;
  w.write_bit_long(70001);        // class version
  b.write_text("Spot A");
  w.write_bit_long(70003);        // light type
  w.write_bit(true);
  // A true colour with both names; the names come from the text stream.
  w.write_bit_short(0);
  // The top byte C2 marks a true colour and the other three are red, green and blue, hence the
  // expected rgb(0x10, 0x20, 0x30). The cast keeps the bit pattern, since the value is too big for
  // a positive 32-bit integer.
  w.write_bit_long(static_cast<std::int32_t>(0xC2102030u));
  w.write_raw_char(3);
  b.write_text("warm");
  b.write_text("BOOK");
  w.write_bit(false);             // plot glyph
  w.write_bit_double(2.0);        // intensity
  w.write_bd_point(0.0, 0.0, 10.0);
  w.write_bd_point(1.0, 2.0, 3.0);
  w.write_bit_long(70002);        // attenuation type
  w.write_bit(true);
  w.write_bit_double(1.0);
  w.write_bit_double(20.0);
  w.write_bit_double(0.4);        // hotspot
  w.write_bit_double(0.5);        // falloff
  w.write_bit(true);
  w.write_bit_long(70004);        // shadow type
  w.write_bit_short(256);
  w.write_raw_char(3);
  // Taken before the presence bit is written, so the caller can tell a reader that stopped here
  // from one that went a single bit further.
  const auto after_softness = static_cast<std::int64_t>(w.bit_position());
  if (!block) return after_softness;
  w.write_bit(presence_bit);
  if (!presence_bit) return after_softness;
  w.write_bit(true);
  b.write_text("lamp.ies");
  w.write_bit_short(1);
  w.write_bit_double(1500.0);
  w.write_bit_double(0.25);
  w.write_bit_short(2);
  w.write_bit_double(3.0);
  w.write_bit_short(3);
  w.write_bd_point(1.0, 1.0, 1.0);
  w.write_bit_short(4);
  // The runs use rising values (0.5 to 2.5, 5 to 7, 10 to 15), so two neighbouring fields read in
  // the wrong order give a mismatch.
  for (int i = 0; i < 3; ++i) w.write_bit_double(i + 0.5);
  for (int i = 0; i < 3; ++i) w.write_bit_short(static_cast<std::int16_t>(5 + i));
  for (int i = 0; i < 6; ++i) w.write_bit_double(10.0 + i);
  w.write_bit_short(9);
  return after_softness;
}

// The switch decides whether the presence bit is read at all, and the bit decides whether the
// block follows. The first case sets the bit with the switch off, so a reader that looked at the
// bit regardless would be caught.
TEST(LightReader, PhotometricBlockOnlyWhenAskedAndPresent) {
  struct Case {
    bool switch_on;
    bool presence;
    bool expect_block;
  };
  for (const Case& c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
    SCOPED_TRACE(c.switch_on * 10 + c.presence);
    EntityRecordBuilder b(DwgVersion::AC1024);
    // The presence bit and the block are always written: with the switch off
    // the body still ends after the softness byte.
    const std::int64_t after_softness = write_light(b, c.presence, true);
    const auto written = static_cast<std::int64_t>(b.main.bit_position());
    MergedReader r = b.reader();
    LightBody light;
    DwgObjectReader::read_light(light, r, c.switch_on);
    // Three possible ends: right after the softness byte with the switch off, one bit later when
    // the presence bit is read and clear, and the end of the written data when the block is read.
    const std::int64_t expected_end = !c.switch_on ? after_softness : c.presence ? written : after_softness + 1;
    EXPECT_EQ(r.main().bit_position(), expected_end);
    EXPECT_EQ(light.name, "Spot A");
    EXPECT_EQ(light.light_type, 70003u);
    EXPECT_TRUE(light.is_on);
    EXPECT_EQ(light.class_version, 70001u);
    EXPECT_EQ(light.color, CadColor::rgb(0x10, 0x20, 0x30));
    EXPECT_FALSE(light.plot_glyph);
    EXPECT_EQ(light.intensity, 2.0);
    EXPECT_EQ(light.position, (Vector3{0.0, 0.0, 10.0}));
    EXPECT_EQ(light.target, (Vector3{1.0, 2.0, 3.0}));
    EXPECT_EQ(light.attenuation_type, 70002u);
    EXPECT_TRUE(light.use_attenuation_limits);
    EXPECT_EQ(light.attenuation_start, 1.0);
    EXPECT_EQ(light.attenuation_end, 20.0);
    EXPECT_EQ(light.hotspot_angle, 0.4);
    EXPECT_EQ(light.falloff_angle, 0.5);
    EXPECT_TRUE(light.cast_shadows);
    EXPECT_EQ(light.shadow_type, 70004u);
    EXPECT_EQ(light.shadow_map_size, 256);
    EXPECT_EQ(light.shadow_map_softness, 3);
    // This field follows the switch, not the presence bit: in the second case it is true although
    // photometric_data is empty.
    EXPECT_EQ(light.photometric, c.switch_on);
    ASSERT_EQ(light.photometric_data.has_value(), c.expect_block);
    if (c.expect_block) {
      const LightPhotometric& p = *light.photometric_data;
      EXPECT_TRUE(p.flag_290);
      EXPECT_EQ(p.text_300, "lamp.ies");
      EXPECT_EQ(p.short_70, 1);
      EXPECT_EQ(p.real_40, 1500.0);
      EXPECT_EQ(p.real_41, 0.25);
      EXPECT_EQ(p.short_71, 2);
      EXPECT_EQ(p.real_42, 3.0);
      EXPECT_EQ(p.short_72, 3);
      EXPECT_EQ(p.point_43, (Vector3{1.0, 1.0, 1.0}));
      EXPECT_EQ(p.short_73, 4);
      EXPECT_EQ(p.real_46, 0.5);
      EXPECT_EQ(p.real_47, 1.5);
      EXPECT_EQ(p.real_48, 2.5);
      EXPECT_EQ(p.short_74, 5);
      EXPECT_EQ(p.short_75, 6);
      EXPECT_EQ(p.short_76, 7);
      EXPECT_EQ(p.real_49, 10.0);
      EXPECT_EQ(p.real_50, 11.0);
      EXPECT_EQ(p.real_51, 12.0);
      EXPECT_EQ(p.real_52, 13.0);
      EXPECT_EQ(p.real_53, 14.0);
      EXPECT_EQ(light.photometric_data->real_54, 15.0);
      EXPECT_EQ(light.photometric_data->short_77, 9);
    }
    EXPECT_EQ(error_of(r), "");
  }
}

}  // namespace
}  // namespace kestrand
