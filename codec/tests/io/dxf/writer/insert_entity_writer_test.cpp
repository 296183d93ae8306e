// INSERT groups after the common groups: the block-reference or
// multiple-insert marker, the groups left out at their defaults, and the
// view-representation form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "io/dxf/writer/section_writer.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;

TEST(InsertEntityGroups, MarkerDefaultsAndViewRepresentationForm) {
  struct Case {
    const char* what;
    void (*change)(Insert&);
    std::vector<std::string> expected;  // the type name, then the groups after the layer
  };
  const Case cases[] = {
      {"plain reference", [](Insert&) {}, {"0|INSERT", "100|AcDbBlockReference", "2|B", "10|1.0", "20|2.0", "30|0.0"}},
      {"multiple-insert flag, single cell", [](Insert& i) { i.is_minsert = true; },
       {"0|INSERT", "100|AcDbMInsertBlock", "2|B", "10|1.0", "20|2.0", "30|0.0"}},
      {"two columns, one row",
       [](Insert& i) {
         i.column_count = 2;
         i.column_spacing = 1.5;
       },
       {"0|INSERT", "100|AcDbMInsertBlock", "2|B", "10|1.0", "20|2.0", "30|0.0", "70|2", "44|1.5"}},
      {"scales, rotation, row spacing, normal",
       [](Insert& i) {
         i.scale_factors = {2.0, 1.0, -1.0};
         i.rotation = M_PI;
         i.row_count = 3;
         i.row_spacing = 0.5;
         i.normal = {0.0, 0.0, -1.0};
       },
       {"0|INSERT", "100|AcDbMInsertBlock", "2|B", "10|1.0", "20|2.0", "30|0.0", "41|2.0", "43|-1.0", "50|180.0",
        "71|3", "45|0.5", "210|0.0", "220|0.0", "230|-1.0"}},
      {"view representation reference",
       [](Insert& i) { i.view_rep_handle = 0x90; },
       {"0|ACDBVIEWREPBLOCKREFERENCE", "100|AcDbBlockReference", "2|B", "10|1.0", "20|2.0", "30|0.0",
        "100|AcDbViewRepBlockReference", "330|90"}},
      // Every field with a value no other field holds, so a group written from
      // the wrong field or out of order shows.
      {"every field distinct",
       [](Insert& i) {
         i.insertion_point = {1.5, 2.5, 3.5};
         i.scale_factors = {4.5, 5.5, 6.5};
         i.rotation = M_PI / 2;
         i.column_count = 3;
         i.row_count = 4;
         i.column_spacing = 7.5;
         i.row_spacing = 8.5;
         i.normal = {0.125, 0.375, 0.625};
         i.view_rep_handle = 0x90;
       },
       {"0|ACDBVIEWREPBLOCKREFERENCE", "100|AcDbMInsertBlock", "2|B", "10|1.5", "20|2.5", "30|3.5", "41|4.5",
        "42|5.5", "43|6.5", "50|90.0", "70|3", "71|4", "44|7.5", "45|8.5", "210|0.125", "220|0.375", "230|0.625",
        "100|AcDbViewRepBlockReference", "330|90"}},
  };
  for (const Case& c : cases) {
    Insert insert = Insert::make("B", {}, {1.0, 2.0, 0.0});
    insert.common.handle = 0x70;
    c.change(insert);
    Fixture f;
    ASSERT_TRUE(write_entity(f.context, CadEntity(insert), 0x1F).ok()) << c.what;
    const std::vector<std::string> g = f.groups();
    std::vector<std::string> written = {g.front()};
    const auto layer = std::find(g.begin(), g.end(), "8|0");
    ASSERT_NE(layer, g.end()) << c.what;
    written.insert(written.end(), layer + 1, g.end());
    EXPECT_EQ(written, c.expected) << c.what;
  }
}

// The attribute run of a paper-space INSERT: every ATTRIB is owned by the
// INSERT, and the closing SEQEND keeps the handle read with the drawing and
// carries 67 and the INSERT's layer after its marker.
TEST(InsertEntityGroups, AttributesAndSeqendInPaperSpace) {
  Insert insert = Insert::make("B", {Attrib::make("A", "1")}, {0.0, 0.0, 0.0});
  insert.common.handle = 0x70;
  insert.common.layer = "DOORS";
  insert.attributes[0].common.handle = 0x71;
  insert.seqend_handle = 0x72;
  Fixture f;
  f.context.paper_space = true;
  ASSERT_TRUE(write_entity(f.context, CadEntity(insert), 0x1F).ok());
  const std::vector<std::string> g = f.groups();
  const auto attrib = std::find(g.begin(), g.end(), "0|ATTRIB");
  ASSERT_NE(attrib, g.end());
  EXPECT_EQ(*(attrib + 1), "5|71");
  EXPECT_NE(std::find(attrib, g.end(), "330|70"), g.end());
  const auto seqend = std::find(g.begin(), g.end(), "0|SEQEND");
  ASSERT_NE(seqend, g.end());
  EXPECT_EQ(std::vector<std::string>(seqend, g.end()),
            (std::vector<std::string>{"0|SEQEND", "5|72", "330|70", "100|AcDbEntity", "67|1", "8|DOORS"}));
}

// An attribute without a handle takes the context's next handle, and a SEQEND
// the INSERT does not keep takes the one after it; the INSERT's extended data
// comes before the attributes, and the stored attribute keeps its handle.
TEST(InsertEntityGroups, AttributeWithoutHandleAndNewSeqendTakeTheCounter) {
  Insert insert = Insert::make("B", {Attrib::make("A", "1"), Attrib::make("C", "2")}, {0.0, 0.0, 0.0});
  insert.common.handle = 0x70;
  insert.common.extended_data.push_record(ExtendedDataRecord("APP", {ExtendedDataItem::int16(7)}));
  insert.attributes[0].common.handle = 0x71;
  insert.attributes[1].common.handle = 0;
  Fixture f;
  ASSERT_TRUE(write_entity(f.context, CadEntity(insert), 0x1F).ok());
  const std::vector<std::string> g = f.groups();
  std::vector<std::string> records;  // each record's type and handle, and the INSERT's xdata
  for (std::size_t i = 0; i + 1 < g.size(); ++i) {
    if (g[i].starts_with("0|") && g[i + 1].starts_with("5|")) records.push_back(g[i] + " " + g[i + 1]);
    if (g[i] == "1001|APP") records.push_back(g[i]);
  }
  EXPECT_EQ(records, (std::vector<std::string>{"0|INSERT 5|70", "1001|APP", "0|ATTRIB 5|71", "0|ATTRIB 5|100",
                                               "0|SEQEND 5|101"}));
  EXPECT_TRUE(writer_test::has_group(g, "66|1"));
  // Both attributes are owned by the INSERT.
  EXPECT_EQ(std::count(g.begin(), g.end(), "330|70"), 3);
}

}  // namespace
}  // namespace kestrand
