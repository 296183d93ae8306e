// SPLINE bodies in both forms and by release; LEADER and TOLERANCE bodies by
// release.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// Writes SPLINE, LEADER and TOLERANCE bodies field by field into a record builder, reads them back
// through DwgObjectReader and compares every stored value. The stream has no field names, so the
// order of the write calls is the format under test: a spline header must come before its form
// body, and each version condition in a writer must match the reader's. Text and handles go
// through the builder, the other fields straight into its main stream. A remainder of zero main
// bits shows that the reader consumed exactly what was written, which matching values alone would
// not prove. Two cases instead store counts the record cannot hold and expect an error.
struct SplineHeader {
  std::int32_t scenario;
  std::int32_t flags;
  std::int32_t knot_parameter;
};

void write_header(EntityRecordBuilder& b, const SplineHeader& h) {
  b.main.write_bit_long(h.scenario);
  // Below AC1027 the two values are not written at all, so whatever a case puts in them has no
  // effect on the record.
  if (version_at_least(b.version, DwgVersion::AC1027)) {
    b.main.write_bit_long(h.flags);
    b.main.write_bit_long(h.knot_parameter);
  }
  // The degree, which closes the header in both forms; tests that use this helper can expect 3.
  b.main.write_bit_long(3);
}

// Field order is fit tolerance, start tangent, end tangent, point count, points. The points are
// (0,0,0), (1,1,0) and (2,2,0).
void write_fit_form(BitWriter& w) {
  w.write_bit_double(0.001);
  w.write_bd_point(1.0, 0.0, 0.0);
  w.write_bd_point(0.0, 1.0, 0.0);
  w.write_bit_long(3);
  for (int i = 0; i < 3; ++i) w.write_bd_point(i, i, 0.0);
}

// Both counts and the weight bit come before the arrays, so the reader knows all sizes before it
// reaches the first knot. The eight knots fit four control points of degree 3 (4 + 3 + 1), clamped
// as 0,0,0,0,1,1,1,1.
void write_control_form(BitWriter& w, bool weighted) {
  w.write_bit(weighted);  // rational
  w.write_bit(false);
  w.write_bit(false);
  w.write_bit_double(1e-10);
  w.write_bit_double(1e-10);
  w.write_bit_long(8);
  w.write_bit_long(4);
  // A second bit says whether weights are stored. Here it equals the rational bit, so this helper
  // cannot show which of the two the reader obeys; ControlFormFieldsInOrder sets them apart.
  w.write_bit(weighted);
  for (int i = 0; i < 8; ++i) w.write_bit_double(i < 4 ? 0.0 : 1.0);
  for (int i = 0; i < 4; ++i) {
    w.write_bd_point(i, 2.0 * i, 0.0);
    // Each weight directly follows its own point instead of forming an array after the points,
    // giving 0.5, 1.5, 2.5 and 3.5.
    if (weighted) w.write_bit_double(0.5 + i);
  }
}

TEST(SplineReader, FormFollowsTheScenarioOrTheFlags) {
  struct Case {
    const char* name;
    DwgVersion version;
    SplineHeader header;
    bool fit_form;
    bool closed;
  };
  // In the AC1024 rows the stored scenario picks the form. In the later rows it is ignored: flag 8
  // picks the fit form unless the knot parameter is 15. The third row therefore stores scenario 2
  // yet has a control body, and the last stores 1 yet has a fit body.
  const Case cases[] = {
      {"AC1024 scenario 2", DwgVersion::AC1024, {2, 0, 0}, true, false},
      {"AC1024 scenario 1", DwgVersion::AC1024, {1, 0, 0}, false, false},
      {"AC1027 scenario 2 without flag 8", DwgVersion::AC1027, {2, 0, 0}, false, false},
      {"AC1027 flag 8 with custom knots", DwgVersion::AC1027, {2, 0x8, 15}, false, false},
      {"AC1032 closed fit spline", DwgVersion::AC1032, {1, 0x8 | 0x4, 0}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(c.version);
    write_header(b, c.header);
    if (c.fit_form) {
      write_fit_form(b.main);
    } else {
      write_control_form(b.main, true);
    }
    MergedReader r = b.reader();
    SplineRecord s;
    DwgObjectReader::read_spline(s, r, b.version_class(), c.version);
    // The expected scenario follows the form that was read, not the stored number: the last row
    // stores 1 and must come back as 2.
    EXPECT_EQ(s.scenario, c.fit_form ? 2 : 1);
    EXPECT_EQ(s.degree, 3);
    // A fit body has no closed bit, so for the last row the value can only come from flag 4 in the
    // header. Control bodies carry their own bit, written as false.
    EXPECT_EQ(s.closed, c.closed);
    if (c.fit_form) {
      EXPECT_EQ(s.fit_points.size(), 3u);
      EXPECT_EQ(s.end_tangent, (Vector3{0.0, 1.0, 0.0}));
      EXPECT_EQ(s.fit_tolerance, 0.001);
      EXPECT_TRUE(s.knots.empty());
      EXPECT_FALSE(s.rational);
    } else {
      EXPECT_EQ(s.knots.size(), 8u);
      // Stops the test on a wrong size, because the next line indexes element 3.
      ASSERT_EQ(s.control_points.size(), 4u);
      EXPECT_EQ(s.control_points[3], (Vector3{3.0, 6.0, 0.0}));
      EXPECT_EQ(s.weights, (std::vector<double>{0.5, 1.5, 2.5, 3.5}));
      EXPECT_TRUE(s.rational);
    }
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// Each flag, tolerance and header value distinct, so that a swapped or
// misplaced field shows.
TEST(SplineReader, ControlFormFieldsInOrder) {
  struct Case {
    DwgVersion version;
    bool rational, closed, periodic;
  };
  // Exactly one of the three bits is set in each case, so reading two of them in the wrong order
  // moves the true value into another field.
  for (const Case& c : {Case{DwgVersion::AC1018, false, true, false}, Case{DwgVersion::AC1021, false, false, true},
                        Case{DwgVersion::AC1032, true, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.version));
    EntityRecordBuilder b(c.version);
    BitWriter& w = b.main;
    w.write_bit_long(1);
    if (version_at_least(c.version, DwgVersion::AC1027)) {
      // 0x10010, 70002 and 70005 all exceed 16 bits, so a reader that narrowed any of these fields
      // to a short would return a different number.
      w.write_bit_long(0x10010);  // spline flags without the fit bit
      w.write_bit_long(70002);    // knot parameter
    }
    w.write_bit_long(70005);      // degree
    w.write_bit(c.rational);
    w.write_bit(c.closed);
    w.write_bit(c.periodic);
    w.write_bit_double(1e-9);     // knot tolerance
    w.write_bit_double(2.5e-7);   // control-point tolerance
    // Three knots, two points and degree 70005 do not form a valid curve. The reader is expected
    // to return them as stored, without checking the counts against the degree.
    w.write_bit_long(3);
    w.write_bit_long(2);
    // No weights follow, even in the AC1032 case where the rational bit is true; weights must stay
    // empty there while rational is still reported.
    w.write_bit(false);
    for (double k : {0.0, 0.5, 1.0}) w.write_bit_double(k);
    w.write_bd_point(1.0, 2.0, 3.0);
    w.write_bd_point(4.0, 5.0, 6.0);
    MergedReader r = b.reader();
    SplineRecord s;
    DwgObjectReader::read_spline(s, r, b.version_class(), c.version);
    const bool flags_stored = version_at_least(c.version, DwgVersion::AC1027);
    EXPECT_EQ(s.scenario, 1);
    EXPECT_EQ(s.spline_flags, flags_stored ? 0x10010 : 0);
    EXPECT_EQ(s.knot_parameter, flags_stored ? 70002 : 0);
    EXPECT_EQ(s.degree, 70005);
    EXPECT_EQ(s.rational, c.rational);
    EXPECT_EQ(s.closed, c.closed);
    EXPECT_EQ(s.periodic, c.periodic);
    EXPECT_EQ(s.knot_tolerance, 1e-9);
    EXPECT_EQ(s.control_tolerance, 2.5e-7);
    EXPECT_EQ(s.knots, (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(s.control_points, (std::vector<Vector3>{{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}}));
    EXPECT_TRUE(s.weights.empty());
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(SplineReader, FitFormTangentsInOrder) {
  EntityRecordBuilder b(DwgVersion::AC1032);
  BitWriter& w = b.main;
  w.write_bit_long(2);
  // Flag 8 selects the fit form, since the knot parameter below is 1 and not 15. Flag 4 is clear,
  // hence the spline is expected to be open.
  w.write_bit_long(0x8 | 0x1);
  w.write_bit_long(1);
  w.write_bit_long(3);
  w.write_bit_double(0.002);
  w.write_bd_point(0.6, 0.8, 0.0);
  w.write_bd_point(0.0, -1.0, 0.0);
  w.write_bit_long(2);
  w.write_bd_point(1.0, 1.0, 1.0);
  w.write_bd_point(2.0, 4.0, 8.0);
  MergedReader r = b.reader();
  SplineRecord s;
  DwgObjectReader::read_spline(s, r, b.version_class(), b.version);
  EXPECT_EQ(s.scenario, 2);
  EXPECT_EQ(s.spline_flags, 0x9);
  EXPECT_EQ(s.knot_parameter, 1);
  EXPECT_EQ(s.fit_tolerance, 0.002);
  EXPECT_EQ(s.start_tangent, (Vector3{0.6, 0.8, 0.0}));
  EXPECT_EQ(s.end_tangent, (Vector3{0.0, -1.0, 0.0}));
  EXPECT_EQ(s.fit_points, (std::vector<Vector3>{{1.0, 1.0, 1.0}, {2.0, 4.0, 8.0}}));
  EXPECT_FALSE(s.closed);
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  EXPECT_EQ(error_of(r), "");
}

TEST(SplineReader, UnweightedAndImpossibleCounts) {
  {
    EntityRecordBuilder b(DwgVersion::AC1018);
    write_header(b, {1, 0, 0});
    write_control_form(b.main, false);
    MergedReader r = b.reader();
    SplineRecord s;
    DwgObjectReader::read_spline(s, r, b.version_class(), b.version);
    EXPECT_TRUE(s.weights.empty());
    EXPECT_EQ(s.control_points.size(), 4u);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
  }
  {
    EntityRecordBuilder b(DwgVersion::AC1018);
    write_header(b, {1, 0, 0});
    b.main.write_bit(false);
    b.main.write_bit(false);
    b.main.write_bit(false);
    b.main.write_bit_double(0.0);
    b.main.write_bit_double(0.0);
    // The record ends right after this knot count, so 500000 knots cannot be present. The reader
    // must report the count and leave the knots empty.
    b.main.write_bit_long(500000);
    MergedReader r = b.reader();
    SplineRecord s;
    DwgObjectReader::read_spline(s, r, b.version_class(), b.version);
    EXPECT_TRUE(s.knots.empty());
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(error_of(r).rfind("Invalid DWG array count 500000", 0), 0u) << error_of(r);
  }
}

// Three separate version rules shape the body: the end point projection is stored from AC1014 on,
// the box size only before AC1024, and the gap and arrowhead details only in version class 1.
// Folding them into one condition would shift every field after the first mismatch.
void write_leader(EntityRecordBuilder& b, int vertex_count) {
  BitWriter& w = b.main;
  const DwgVersion v = b.version;
  const bool r13 = b.version_class() == 1;
  w.write_bit(true);
  w.write_bit_short(2);  // annotation type: block reference
  w.write_bit_short(1);
  w.write_bit_long(vertex_count);
  for (int i = 0; i < vertex_count; ++i) w.write_bd_point(i, 0.0, 0.0);
  w.write_bd_point(0.5, 1.5, 2.5);   // origin
  w.write_bd_point(0.0, 0.6, 0.8);   // extrusion
  w.write_bd_point(1.0, 0.0, 0.0);   // x direction
  w.write_bd_point(3.0, -1.0, 0.0);  // offset to the block insertion point
  if (version_at_least(v, DwgVersion::AC1014)) w.write_bd_point(2.0, 2.0, 0.0);
  if (r13) w.write_bit_double(0.09);
  if (!version_at_least(v, DwgVersion::AC1024)) {
    w.write_bit_double(2.5);
    w.write_bit_double(10.0);
  }
  w.write_bit(true);
  w.write_bit(false);  // arrowhead flag
  // The same slot has two meanings. In version class 1 it is the arrowhead type, 8, and the 33
  // follows later; otherwise it is already the 33 that ends up in word1.
  w.write_bit_short(r13 ? 8 : 33);
  if (r13) {
    w.write_bit_double(0.18);
    w.write_bit(true);
    w.write_bit(false);
    w.write_bit_short(33);
    w.write_bit_short(7);
  }
  w.write_bit(false);
  w.write_bit(true);
  // Annotation first, then dimension style. Handles carry no label, so only this order tells them
  // apart.
  b.write_handle(0x70);
  b.write_handle(0x71);
}

TEST(LeaderReader, FieldsByRelease) {
  // The releases sit on both sides of each layout change: AC1012 and AC1014 for the projection,
  // AC1021 and AC1024 for the box size.
  for (const DwgVersion version : {DwgVersion::AC1012, DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1021,
                                   DwgVersion::AC1024, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    EntityRecordBuilder b(version);
    const bool r13 = b.version_class() == 1;
    write_leader(b, 3);
    MergedReader r = b.reader();
    LeaderRecord l;
    DwgObjectReader::read_leader(l, r, b.version_class(), version);
    EXPECT_TRUE(l.flag1);
    EXPECT_EQ(l.annotation_type, 2);
    EXPECT_EQ(l.path_type, 1);
    ASSERT_EQ(l.vertices.size(), 3u);
    EXPECT_EQ(l.vertices[2], (Vector3{2.0, 0.0, 0.0}));
    EXPECT_EQ(l.origin, (Vector3{0.5, 1.5, 2.5}));
    EXPECT_EQ(l.extrusion, (Vector3{0.0, 0.6, 0.8}));
    EXPECT_EQ(l.x_direction, (Vector3{1.0, 0.0, 0.0}));
    EXPECT_EQ(l.block_offset, (Vector3{3.0, -1.0, 0.0}));
    // A field the release does not store must keep its zero default; the same holds for the gap,
    // box and arrowhead checks below.
    EXPECT_EQ(l.end_point_projection,
              version_at_least(version, DwgVersion::AC1014) ? Vector3(2.0, 2.0, 0.0) : Vector3());
    EXPECT_EQ(l.dimension_gap, r13 ? 0.09 : 0.0);
    EXPECT_EQ(l.box_height, version_at_least(version, DwgVersion::AC1024) ? 0.0 : 2.5);
    EXPECT_EQ(l.box_width, version_at_least(version, DwgVersion::AC1024) ? 0.0 : 10.0);
    EXPECT_TRUE(l.hookline_on_x_direction);
    EXPECT_FALSE(l.arrowhead_enabled);
    EXPECT_EQ(l.arrowhead_type, r13 ? 8 : 0);
    EXPECT_EQ(l.arrowhead_size, r13 ? 0.18 : 0.0);
    EXPECT_EQ(l.flag2, r13);
    EXPECT_FALSE(l.flag3);
    // Expected in every release although it is read from a different position in version class 1.
    EXPECT_EQ(l.word1, 33);
    EXPECT_EQ(l.by_block_color, r13 ? 7 : 0);
    EXPECT_FALSE(l.flag4);
    EXPECT_TRUE(l.flag5);
    EXPECT_EQ(l.annotation_handle, 0x70u);
    EXPECT_EQ(l.dimension_style, 0x71u);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(LeaderReader, VertexCountBeyondTheRecord) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit(false);
  b.main.write_bit_short(3);
  b.main.write_bit_short(0);
  // 1 << 30 is a valid positive 32-bit count, but no vertex follows it. The count has to be
  // refused before storage is sized from it.
  b.main.write_bit_long(1 << 30);
  MergedReader r = b.reader();
  LeaderRecord l;
  DwgObjectReader::read_leader(l, r, b.version_class(), b.version);
  EXPECT_TRUE(l.vertices.empty());
  EXPECT_EQ(error_of(r).rfind("Invalid DWG array count 1073741824", 0), 0u) << error_of(r);
}

TEST(ToleranceReader, SizesOnlyStoredBeforeAC1015) {
  for (const DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1021}) {
    SCOPED_TRACE(static_cast<int>(version));
    EntityRecordBuilder b(version);
    const bool r13 = b.version_class() == 1;
    if (r13) {
      b.main.write_bit_short(4);
      b.main.write_bit_double(0.25);
      b.main.write_bit_double(0.125);
    }
    b.main.write_bd_point(1.0, 2.0, 0.0);
    b.main.write_bd_point(0.6, 0.8, 0.0);
    b.main.write_bd_point(0.0, 0.0, -1.0);
    // Written through the builder and not into b.main, so the body code stays the same for each
    // release. The format codes must come back unchanged, not interpreted.
    b.write_text("{\\Fgdt;j}%%v0.1");
    b.write_handle(0x72);
    MergedReader r = b.reader();
    ToleranceRecord t;
    DwgObjectReader::read_tolerance(t, r, b.version_class());
    EXPECT_EQ(t.word, r13 ? 4 : 0);
    // Where the sizes are not stored, the record gives 0.18 and 0.09 and not zero. The stored 0.25
    // and 0.125 differ from these, so a reader that skipped them would be noticed.
    EXPECT_EQ(t.text_height, r13 ? 0.25 : 0.18);
    EXPECT_EQ(t.dimension_gap, r13 ? 0.125 : 0.09);
    EXPECT_EQ(t.insertion_point, (Vector3{1.0, 2.0, 0.0}));
    EXPECT_EQ(t.x_direction, (Vector3{0.6, 0.8, 0.0}));
    EXPECT_EQ(t.extrusion, (Vector3{0.0, 0.0, -1.0}));
    EXPECT_EQ(t.text, "{\\Fgdt;j}%%v0.1");
    EXPECT_EQ(t.dimension_style, 0x72u);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
  }
}

}  // namespace
}  // namespace kestrand
