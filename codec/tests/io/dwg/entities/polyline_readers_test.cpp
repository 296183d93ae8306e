// POLYLINE headers, VERTEX and face records, and LWPOLYLINE bodies.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// A negative start width means that its absolute value is both widths and that no end width is
// stored. If the reader still looked for one, it would take the bulge of 0.5 as the end width and
// the tangent as the bulge.
TEST(Vertex2DReader, NegativeFullStartWidthStandsForBothWidths) {
  struct Case {
    double start;
    bool end_written;
    double expected_start;
    double expected_end;
  };
  // The 2.0 row separates sign from encoding: like -2.5 it is stored as a full double, yet an end
  // width follows it. Only the negative sign drops the second width.
  const Case cases[] = {
      {-2.5, false, 2.5, 2.5},  // RD -2.5: no end width stored
      {1.0, true, 1.0, 3.0},    // BD code 1: an end width follows
      {2.0, true, 2.0, 3.0},
  };
  for (const Case& c : cases) {
    EntityRecordBuilder b(DwgVersion::AC1015);
    b.main.write_raw_char(0x20);
    b.main.write_bd_point(1.0, 2.0, 0.5);
    b.main.write_bit_double(c.start);
    // The record must leave the end width out entirely for the negative case; a written zero would
    // shift the bulge and the tangent.
    if (c.end_written) b.main.write_bit_double(3.0);
    b.main.write_bit_double(0.5);   // bulge
    b.main.write_bit_double(0.25);  // tangent
    MergedReader r = b.reader();
    Vertex2DRecord v;
    DwgObjectReader::read_vertex_2d(v, r, b.version_class());
    EXPECT_EQ(v.vertex.flags, 0x20);
    EXPECT_EQ(v.vertex.location, (Vector3{1.0, 2.0, 0.5}));
    EXPECT_EQ(v.vertex.start_width, c.expected_start);
    EXPECT_EQ(v.vertex.end_width, c.expected_end);
    EXPECT_EQ(v.vertex.bulge, 0.5);
    EXPECT_EQ(v.vertex.tangent_direction, 0.25);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
  }
}

// The id sits between the bulge and the tangent direction, so the release check also decides where
// the tangent is read from. A wrong choice spoils both fields, not just the id.
TEST(Vertex2DReader, VertexIdOnlyFromAC1024) {
  for (const DwgVersion version : {DwgVersion::AC1021, DwgVersion::AC1024}) {
    const bool has_id = version == DwgVersion::AC1024;
    EntityRecordBuilder b(version);
    b.main.write_raw_char(0);
    b.main.write_bd_point(0.0, 0.0, 0.0);
    // The three zeros are the start width, end width and bulge. A start width of zero is not
    // negative, so the end width is stored.
    b.main.write_bit_double(0.0);
    b.main.write_bit_double(0.0);
    b.main.write_bit_double(0.0);
    // 70077 needs more than 16 bits, which shows that the id is kept at full width.
    if (has_id) b.main.write_bit_long(70077);
    b.main.write_bit_double(1.5);
    MergedReader r = b.reader();
    Vertex2DRecord v;
    DwgObjectReader::read_vertex_2d(v, r, b.version_class());
    EXPECT_EQ(v.vertex.id, has_id ? 70077 : 0);
    EXPECT_EQ(v.vertex.tangent_direction, 1.5);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
  }
}

// Four headers lie back to back in one stream and are read by four calls in the same order. From
// AC1018 each ends with an owned count, so a count wrongly read or missed in one header also
// breaks the headers after it.
TEST(PolylineReaders, OwnedCountOnlyFromAC1018) {
  for (const DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    const bool counted = version_at_least(version, DwgVersion::AC1018);
    EntityRecordBuilder b(version);
    // POLYLINE_2D
    b.main.write_bit_short(1);
    b.main.write_bit_short(6);
    b.main.write_bit_double(0.5);
    b.main.write_bit_double(0.75);
    // The thickness and the extrusion below differ from the defaults 0 and (0, 0, 1), so a reader
    // that filled in a default would fail.
    b.main.write_bit_thickness(1.25);
    b.main.write_bit_double(3.0);
    b.main.write_bit_extrusion(0.0, 0.6, 0.8);
    if (counted) b.main.write_bit_long(4);
    // POLYLINE_3D
    b.main.write_raw_char(2);
    b.main.write_raw_char(1);
    if (counted) b.main.write_bit_long(5);
    // POLYLINE_PFACE
    b.main.write_bit_short(8);
    b.main.write_bit_short(6);
    // Owned counts are taken as stored, not worked out from other fields: 15 is not 8 + 6 = 14,
    // and the mesh count of 13 is not 3 * 4 = 12.
    if (counted) b.main.write_bit_long(15);
    // POLYLINE_MESH
    for (std::int16_t v : {16, 5, 3, 4, 6, 7}) b.main.write_bit_short(v);
    if (counted) b.main.write_bit_long(13);
    MergedReader r = b.reader();

    Polyline2DRecord p2;
    DwgObjectReader::read_polyline_2d(p2, r, b.version_class());
    EXPECT_EQ(p2.flags, 1);
    EXPECT_EQ(p2.curve_type, 6);
    EXPECT_EQ(p2.start_width, 0.5);
    EXPECT_EQ(p2.end_width, 0.75);
    EXPECT_EQ(p2.thickness, 1.25);
    EXPECT_EQ(p2.elevation, 3.0);
    EXPECT_EQ(p2.extrusion, (Vector3{0.0, 0.6, 0.8}));
    EXPECT_EQ(p2.owned_count, counted ? 4 : 0);
    const Polyline3DRecord p3 = DwgObjectReader::read_polyline_3d(r, b.version_class());
    EXPECT_EQ(p3.spline_type, 2);
    EXPECT_EQ(p3.closed_flags, 1);
    EXPECT_EQ(p3.owned_count, counted ? 5 : 0);
    const PolylinePfaceRecord pf = DwgObjectReader::read_polyline_pface(r, b.version_class());
    EXPECT_EQ(pf.vertex_count, 8);
    EXPECT_EQ(pf.face_count, 6);
    EXPECT_EQ(pf.owned_count, counted ? 15 : 0);
    PolylineMeshRecord mesh;
    DwgObjectReader::read_polyline_mesh(mesh, r, b.version_class());
    EXPECT_EQ(mesh.flags, 16);
    EXPECT_EQ(mesh.curve_type, 5);
    EXPECT_EQ(mesh.m_vertex_count, 3);
    EXPECT_EQ(mesh.n_vertex_count, 4);
    EXPECT_EQ(mesh.m_density, 6);
    EXPECT_EQ(mesh.n_density, 7);
    EXPECT_EQ(mesh.owned_count, counted ? 13 : 0);
    // Checked once after all four reads, since every call continues where the one before it
    // stopped.
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// The face indices must come back signed and in their slots: in a polyface mesh a negative index
// marks an invisible edge and 0 an unused corner. The reader passes both on unchanged and leaves
// their meaning to the caller.
TEST(VertexReaders, ThreeDVertexAndFaceIndicesKeepTheirSign) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  // 192 is above 127, so flags held as a signed byte would come back as -64.
  b.main.write_raw_char(192);
  b.main.write_bd_point(1.0, 2.0, 3.0);
  for (std::int16_t i : {1, -2, 3, 0}) b.main.write_bit_short(i);
  MergedReader r = b.reader();
  Vertex3DRecord v;
  DwgObjectReader::read_vertex_3d(v, r);
  EXPECT_EQ(v.flags, 192);
  EXPECT_EQ(v.point, (Vector3{1.0, 2.0, 3.0}));
  PfaceFaceRecord face;
  DwgObjectReader::read_pface_face(face, r);
  EXPECT_EQ(face.vertex_indices, (std::array<std::int16_t, 4>{1, -2, 3, 0}));
}

// An LWPOLYLINE body with the given optional arrays; points in the packed form
// unless `plain`.
struct LwSpec {
  // The bits decide which optional fields and counts the writer emits.
  std::uint16_t flags = 0;
  std::vector<std::array<double, 2>> points;
  // These three counts must be zero unless their flag bit is set. The count itself is written only
  // under the bit, but the values are written from the count alone, so a mismatch leaves values in
  // the record that the flags do not announce.
  std::int32_t bulges = 0;
  std::int32_t ids = 0;
  std::int32_t widths = 0;
  bool plain = false;
};

// The optional fields come in the order 0x4, 0x8, 0x2, 0x1, which is not the order of the bits.
// All counts come before the first point, and the arrays follow the points in the order of their
// counts.
void write_lwpolyline(BitWriter& w, const LwSpec& s) {
  w.write_bit_short(static_cast<std::int16_t>(s.flags));
  if (s.flags & 0x4) w.write_bit_double(0.5);
  if (s.flags & 0x8) w.write_bit_double(2.0);
  if (s.flags & 0x2) w.write_bit_double(3.0);
  if (s.flags & 0x1) w.write_bd_point(0.0, 1.0, 0.0);
  w.write_bit_long(static_cast<std::int32_t>(s.points.size()));
  if (s.flags & 0x10) w.write_bit_long(s.bulges);
  if (s.flags & 0x400) w.write_bit_long(s.ids);
  if (s.flags & 0x20) w.write_bit_long(s.widths);
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    // In the packed form only the first point is stored as raw doubles. Later coordinates are
    // coded against the same coordinate of the point before, so a repeated value takes just two
    // bits.
    if (s.plain || i == 0) {
      w.write_raw_double(s.points[i][0]);
      w.write_raw_double(s.points[i][1]);
    } else {
      w.write_bit_double_with_default(s.points[i][0], s.points[i - 1][0]);
      w.write_bit_double_with_default(s.points[i][1], s.points[i - 1][1]);
    }
  }
  for (std::int32_t i = 0; i < s.bulges; ++i) w.write_bit_double(0.25 * (i + 1));
  for (std::int32_t i = 0; i < s.ids; ++i) w.write_bit_long(70000 + i);
  // Widths are pairs, so a count of 3 writes six doubles: 0.1, 0.2, 1.1, 1.2, 2.1, 2.2.
  for (std::int32_t i = 0; i < s.widths; ++i) {
    w.write_bit_double(0.1 + i);
    w.write_bit_double(0.2 + i);
  }
}

// Each optional array alone and all three together: the flag bit of each
// array decides whether its count and values are read, and the values land
// in their own vertex fields.
TEST(LwPolylineReader, OptionalArraysFillTheirVertexFields) {
  struct Case {
    std::uint16_t flags;
  };
  for (const Case& c : {Case{0x10}, Case{0x400}, Case{0x20}, Case{0x10 | 0x400 | 0x20}}) {
    SCOPED_TRACE(c.flags);
    for (const DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1032}) {
      SCOPED_TRACE(static_cast<int>(version));
      EntityRecordBuilder b(version);
      LwSpec spec;
      spec.flags = c.flags;
      spec.points = {{0.0, 0.0}, {4.0, 0.0}, {4.0, 3.0}};
      spec.plain = version == DwgVersion::AC1014;
      // The counts follow the flags, as the writer needs. With 0x400 alone only the ids are 3, and
      // the bulges and widths stay zero.
      spec.bulges = (c.flags & 0x10) ? 3 : 0;
      spec.ids = (c.flags & 0x400) ? 3 : 0;
      spec.widths = (c.flags & 0x20) ? 3 : 0;
      write_lwpolyline(b.main, spec);
      MergedReader r = b.reader();
      LwPolylineRecord out;
      DwgObjectReader::read_lwpolyline(out, r, b.version_class(), false);
      ASSERT_EQ(out.vertices.size(), 3u);
      EXPECT_EQ(out.vertices[2].x, 4.0);
      EXPECT_EQ(out.vertices[2].y, 3.0);
      for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const LwPolylineVertex& v = out.vertices[static_cast<std::size_t>(i)];
        // The expected values repeat the writer's expressions, so exact comparison of doubles
        // works. For i = 2 with all arrays they are bulge 0.75, id 70002 and widths 2.1 and 2.2.
        EXPECT_EQ(v.bulge, spec.bulges ? 0.25 * (i + 1) : 0.0);
        EXPECT_EQ(v.id, spec.ids ? 70000 + i : 0);
        EXPECT_EQ(v.start_width, spec.widths ? 0.1 + i : 0.0);
        EXPECT_EQ(v.end_width, spec.widths ? 0.2 + i : 0.0);
      }
      EXPECT_EQ(out.normal, (Vector3{0.0, 0.0, 1.0}));
      EXPECT_EQ(r.main_bits_remaining(), 0u);
      EXPECT_EQ(error_of(r), "");
    }
  }
}

// The point form depends on both the release and the embedded argument: AC1014 is plain, AC1015
// and AC1032 are packed, and AC1018 becomes plain when the polyline is embedded in another object.
TEST(LwPolylineReader, PackedAndPlainPointForms) {
  struct Case {
    DwgVersion version;
    bool embedded;
    bool plain;
  };
  const Case cases[] = {
      {DwgVersion::AC1015, false, false},
      {DwgVersion::AC1014, false, true},
      {DwgVersion::AC1018, true, true},
      {DwgVersion::AC1032, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    EntityRecordBuilder b(c.version);
    LwSpec spec;
    // 0x200 and 0x100 add no data to the body; the reader only has to keep them in the flags. 0x1
    // is left out, so the normal must come back as (0, 0, 1).
    spec.flags = 0x4 | 0x8 | 0x2 | 0x200 | 0x100;
    // The repeated points use the short code of the packed form, and the last one changes both
    // coordinates. Read in the wrong form, the points and everything after them would not match.
    spec.points = {{1.0, 2.0}, {1.0, 2.0}, {1.0, 2.0}, {5.5, -3.0}};
    spec.plain = c.plain;
    write_lwpolyline(b.main, spec);
    MergedReader r = b.reader();
    LwPolylineRecord out;
    DwgObjectReader::read_lwpolyline(out, r, b.version_class(), c.embedded);
    ASSERT_EQ(out.vertices.size(), 4u);
    EXPECT_EQ(out.vertices[2].x, 1.0);
    EXPECT_EQ(out.vertices[2].y, 2.0);
    EXPECT_EQ(out.vertices[3].x, 5.5);
    EXPECT_EQ(out.vertices[3].y, -3.0);
    EXPECT_EQ(out.constant_width, 0.5);
    EXPECT_EQ(out.elevation, 2.0);
    EXPECT_EQ(out.thickness, 3.0);
    EXPECT_EQ(out.normal, (Vector3{0.0, 0.0, 1.0}));
    EXPECT_EQ(out.flags & 0x300, 0x300);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// Here an array claims three entries for two vertices. Each row tries one array alone, so the
// length check must exist for bulges, ids and widths separately.
TEST(LwPolylineReader, OptionalArraysLongerThanTheVertexList) {
  struct Case {
    std::uint16_t flag;
    std::int32_t bulges, ids, widths;
  };
  // The surplus marks the record damaged; no vertex memory is kept for it.
  const Case cases[] = {
      {0x10, 3, 0, 0},
      {0x400, 0, 3, 0},
      {0x20, 0, 0, 3},
  };
  for (const Case& c : cases) {
    EntityRecordBuilder b(DwgVersion::AC1015);
    LwSpec spec;
    spec.flags = c.flag;
    spec.points = {{0.0, 0.0}, {1.0, 0.0}};
    spec.bulges = c.bulges;
    spec.ids = c.ids;
    spec.widths = c.widths;
    write_lwpolyline(b.main, spec);
    MergedReader r = b.reader();
    LwPolylineRecord out;
    DwgObjectReader::read_lwpolyline(out, r, b.version_class(), false);
    // Compares the first error recorded, so a follow-up error from later reads cannot stand in for
    // the expected one.
    EXPECT_EQ(r.main().first_error_message(), "LWPOLYLINE optional array exceeds vertex count");
    // The whole list is dropped, including the two points that were valid in themselves.
    EXPECT_EQ(out.vertices.size(), 0u);
  }
}

// The normal is stored before the point count, so it survives when the count is refused. No
// vertices may be created for the million points claimed.
TEST(LwPolylineReader, NormalFlagAndCountsBeyondTheRecord) {
  EntityRecordBuilder b(DwgVersion::AC1024);
  b.main.write_bit_short(0x1);
  b.main.write_bd_point(0.0, 1.0, 0.0);
  b.main.write_bit_long(1'000'000);  // far more points than bits left
  MergedReader r = b.reader();
  LwPolylineRecord out;
  DwgObjectReader::read_lwpolyline(out, r, b.version_class(), false);
  EXPECT_EQ(out.normal, (Vector3{0.0, 1.0, 0.0}));
  EXPECT_TRUE(out.vertices.empty());
  // Finding the text at position 0 makes this a prefix test, which leaves the rest of the message
  // open. The 4 bits are the least a packed point can take: two coordinates of two bits each.
  EXPECT_EQ(error_of(r).rfind("Invalid DWG count 1000000: needs 4 main bits per item", 0), 0u) << error_of(r);
}

}  // namespace
}  // namespace kestrand
