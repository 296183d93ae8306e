// Bodies of entity classes without a dispatch code of their own: the
// AcDbSectionSymbol body (its values, its vertices and the summary taken from
// the first and last vertex, the vertex counts it refuses, a record that ends
// before its vertices do) and the raw payload kept of a class record.
#include <gtest/gtest.h>

#include "io/dwg/entities/entity_record_builder.h"
#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/entity_decoders.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

struct SectionSymbolVertexSpec {
  Vector3 position;
  const char* label;
  double offset_y;
};

// The record's values before the vertices, then the vertex count (which may
// disagree with the list) and the vertices given.
void write_section_symbol(EntityRecordBuilder& b, std::int32_t count,
                          const std::vector<SectionSymbolVertexSpec>& vertices) {
  b.main.write_bit_short(3);  // symbol flags
  b.write_handle(0x2C);       // style
  b.main.write_bit_double(2.5);
  b.write_handle(0x2D);  // view
  b.main.write_bit_short(4);
  b.main.write_bit_short(5);  // section flags
  b.main.write_bit_long(11);
  b.main.write_bit_long(12);
  b.main.write_bit_long(count);
  for (const SectionSymbolVertexSpec& v : vertices) {
    b.main.write_bd_point(v.position.x, v.position.y, v.position.z);
    b.main.write_bit_double(0.75);
    b.write_text(v.label);
    b.main.write_bd_point(0.0, v.offset_y, 0.0);
    b.main.write_raw_char(1);
  }
}

TEST(SectionSymbolReader, ValuesVerticesAndTheirSummary) {
  const std::vector<SectionSymbolVertexSpec> vertices = {
      {{1, 2, 0}, "", 0.5}, {{3, 4, 0}, "A", 0.6}, {{5, 6, 0}, "B", 0.7}};
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    EntityRecordBuilder b(version);
    write_section_symbol(b, 3, vertices);
    MergedReader r = b.reader();
    const std::optional<SectionLine> line = read_section_symbol(r);
    EXPECT_EQ(error_of(r), "");
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->common.layer, "0");
    EXPECT_EQ(line->symbol_flags_1, 3);
    EXPECT_EQ(line->style_handle, 0x2Cu);
    EXPECT_EQ(line->symbol_scale, 2.5);
    EXPECT_EQ(line->view_handle, 0x2Du);
    EXPECT_EQ(line->symbol_flags_2, 4);
    EXPECT_EQ(line->section_flags, 5);
    EXPECT_EQ(line->int_value_1, 11);
    EXPECT_EQ(line->int_value_2, 12);
    EXPECT_EQ(line->vertex_count, 3);
    ASSERT_EQ(line->vertices.size(), 3u);
    EXPECT_EQ(line->vertices[1].position, (Vector3{3, 4, 0}));
    EXPECT_EQ(line->vertices[1].vertex_value, 0.75);
    EXPECT_EQ(line->vertices[2].label, "B");
    EXPECT_EQ(line->vertices[2].vertex_flag, 1);
    // The first label that is not empty, and the ends of the vertex list.
    EXPECT_EQ(line->label, "A");
    EXPECT_EQ(line->start_point, (Point2d{1, 2}));
    EXPECT_EQ(line->end_point, (Point2d{5, 6}));
    EXPECT_EQ(line->start_offset_y, 0.5);
    EXPECT_EQ(line->end_offset_y, 0.7);
  }
}

// Counts outside 0 to 1,000,000 give no section symbol; none at all keeps the
// default summary.
TEST(SectionSymbolReader, VertexCountLimits) {
  struct Case {
    std::int32_t count;
    bool read;
  };
  for (const Case c : {Case{-1, false}, Case{1'000'001, false}, Case{0, true}}) {
    SCOPED_TRACE(c.count);
    EntityRecordBuilder b(DwgVersion::AC1018);
    write_section_symbol(b, c.count, {});
    MergedReader r = b.reader();
    const std::optional<SectionLine> line = read_section_symbol(r);
    ASSERT_EQ(line.has_value(), c.read);
    if (!c.read) continue;
    EXPECT_TRUE(line->vertices.empty());
    EXPECT_EQ(line->label, "");
    EXPECT_EQ(line->start_point, (Point2d{}));
    EXPECT_EQ(line->symbol_scale, 2.5);
  }
  EXPECT_EQ(SectionLine::new_default().symbol_scale, 1.0);
  EXPECT_EQ(SectionLine::new_default().common.linetype_scale, 1.0);
}

// A count the record cannot hold stops at the end of the data with the error
// left in the reader, not after a million empty vertices.
TEST(SectionSymbolReader, ShortRecordStopsAtItsEnd) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_section_symbol(b, 1'000'000, {{{1, 2, 0}, "A", 0.5}});
  MergedReader r = b.reader();
  const std::optional<SectionLine> line = read_section_symbol(r);
  ASSERT_TRUE(line.has_value());
  EXPECT_NE(error_of(r), "");
  EXPECT_EQ(line->vertices.size(), 1u);
}

// The main-stream bits left are kept bit-exact, then the handle references
// with their kinds up to the first null handle.
TEST(RawClassPayloadReader, BitsAndReferences) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  // 13 payload bits: 1010 1100 1111 1.
  b.main.write_raw_char(0xAC);
  for (int i = 0; i < 5; ++i) b.main.write_bit(true);
  b.handles.write_handle_reference(4, 0x2A);    // soft pointer
  b.handles.write_handle_reference(6, 0);       // relative: the reference + 1
  b.handles.write_handle_reference(3, 0x1234);  // hard owner
  b.handles.write_handle_reference(4, 0);       // the end
  b.handles.write_handle_reference(4, 0x2B);    // after the end: not read
  MergedReader r = b.reader();
  const RawClassPayload payload = read_raw_class_payload(r, 0x500);
  EXPECT_EQ(payload.data.total_bits, 13u);
  EXPECT_EQ(join_binary_chunks(payload.data), (std::vector<std::uint8_t>{0xAC, 0xF8}));
  ASSERT_EQ(payload.references.size(), 3u);
  const std::pair<std::uint64_t, std::uint8_t> expected[] = {{0x2A, 3}, {0x501, 0}, {0x1234, 2}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(payload.references[i].handle, expected[i].first) << i;
    EXPECT_EQ(payload.references[i].kind, expected[i].second) << i;
  }
}

// A string stream that has already failed leaves the payload empty even when
// the main stream is healthy.
TEST(RawClassPayloadReader, FailedStreamGivesNothing) {
  EntityRecordBuilder b(DwgVersion::AC1021);
  b.main.write_raw_char(0xFF);
  b.handles.write_handle_reference(4, 0x2A);
  MergedReader r = b.reader();
  (void)r.read_text();  // the string stream is empty
  ASSERT_NE(error_of(r), "");
  const RawClassPayload payload = read_raw_class_payload(r, 0x500);
  EXPECT_EQ(payload.data.total_bits, 0u);
  EXPECT_TRUE(payload.data.chunks.empty());
  EXPECT_TRUE(payload.references.empty());
}

}  // namespace
}  // namespace kestrand
