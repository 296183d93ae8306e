// Values whose meaning hangs on the order of their pairs: captured extended
// data of a record, LWPOLYLINE vertices and the embedded parts of line-type dashes.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "document/cad_document.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "io/dxf/reader/section_reader/record_sections.h"
#include "io/dxf/reader/section_reader/tables_section.h"
#include "reader_entity_test_support.h"
#include "reader_frame_streams.h"

namespace kestrand {
namespace {

using reader_testing::dxf_text;
using reader_testing::TextStream;

// Reads pair sequences in which the same codes give another result in another order, at three
// levels: the common data of one record, one entity, and a whole TABLES section. The first test
// skips over a record with capture on and then reads its common data, which files the captured
// items under the record's handle. The other two check state carried from pair to pair: a pending
// X, and the part a dash holds so far.
TEST(ReaderCommonRecordData, CapturedItemsKeepTheirOrder) {
  CadDocument document = new_document();
  TextStream stream({{5, "2A"}, {1001, "APP"}, {1000, "a"}, {1070, "7"}, {1001, "OTHER"}, {1000, "b"},
                     {0, "NEXT"}});
  // Capture has to be on before the skip passes the 1001 group, so that its items are kept as they
  // go by.
  stream->set_xdata_capture(true);
  ASSERT_TRUE(skip_to_next_record(*stream).ok());
  ASSERT_TRUE(read_common_record_data(*stream, document).ok());
  // The 0 pair that opens the next record is still unread, so a caller can go on from it.
  EXPECT_EQ(stream.next(), (std::pair<std::int32_t, std::string>{0, "NEXT"}));
  ASSERT_EQ(document.record_xdata.count(0x2A), 1u);
  // Each 1001 opens a new group and later items join the latest one: "a" and 7 go to APP, "b" to
  // OTHER.
  EXPECT_EQ(document.record_xdata.at(0x2A).records,
            (std::vector<ExtendedDataRecord>{
                {"APP", {ExtendedDataItem::string("a"), ExtendedDataItem::int16(7)}},
                {"OTHER", {ExtendedDataItem::string("b")}}}));
}

TEST(ReaderEntityLwPolyline, A20ClearsThePendingX) {
  // The 20 without an X of its own after the first vertex adds nothing.
  reader_test::PairSource source({{10, "1"}, {20, "3"}, {20, "4"}, {10, "5"}, {20, "6"}});
  const LwPolyline polyline = reader_test::read_ok(read_lwpolyline_entity(source.stream()));
  // The 20 of 3 uses up the X of 1. Had that X stayed pending, the 20 of 4 would have added a
  // third vertex (1, 4).
  ASSERT_EQ(polyline.vertices.size(), 2u);
  EXPECT_EQ(std::pair(polyline.vertices[0].x, polyline.vertices[0].y), std::pair(1.0, 3.0));
  EXPECT_EQ(std::pair(polyline.vertices[1].x, polyline.vertices[1].y), std::pair(5.0, 6.0));
}

TEST(ReaderTables, LineTypeElementFlagsChooseShapeOrText) {
  using Part = std::variant<std::monostate, LineTypeElement::Shape, std::string>;
  struct Case {
    const char* name;
    std::string pairs;
    Part part;
  };
  // In code 74, bit 2 means text and bit 4 means shape. A later 74 replaces the part only when its
  // kind changes: 6 has both bits and keeps shape 132, and 3 is the text bit plus 1, so "T" stays.
  const Case cases[] = {
      {"text flag alone", dxf_text({{49, "1"}, {74, "2"}}), Part(std::string())},
      {"shape flag turns a text into shape 0", dxf_text({{49, "1"}, {74, "2"}, {9, "T"}, {74, "4"}}),
       Part(LineTypeElement::Shape{0})},
      {"text flag turns a shape into an empty text", dxf_text({{49, "1"}, {74, "4"}, {75, "132"}, {74, "2"}}),
       Part(std::string())},
      {"shape flag keeps the shape number", dxf_text({{49, "1"}, {74, "4"}, {75, "132"}, {74, "6"}}),
       Part(LineTypeElement::Shape{132})},
      {"text flag keeps the text", dxf_text({{49, "1"}, {74, "2"}, {9, "T"}, {74, "3"}}), Part(std::string("T"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CadDocument document = new_document();
    // The LTYPE record is left open here, so the case's pairs continue it until ENDTAB.
    TextStream stream(dxf_text({{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "Dots"}}) + c.pairs +
                      dxf_text({{0, "ENDTAB"}, {0, "ENDSEC"}}));
    DxfSectionReader reader(*stream);
    ASSERT_TRUE(read_tables_section(reader, document).ok());
    const LineTypeRecord* dots = document.line_types.get("Dots");
    ASSERT_NE(dots, nullptr);
    ASSERT_FALSE(dots->elements.empty());
    // Compares the kind as well as the value, so an empty text does not pass for a dash without a
    // part.
    EXPECT_EQ(dots->elements.back().shape_or_text, c.part);
  }
}

}  // namespace
}  // namespace kestrand
