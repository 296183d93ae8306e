#include <gtest/gtest.h>

#include "dxf/tables/tables_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

// A BLOCK_RECORD whose own list `list` holds the JSON text split in two strings.
std::string array_record(std::string_view name, std::string_view list, std::string_view json_a,
                         std::string_view json_b) {
  return "0\nBLOCK_RECORD\n5\n20\n2\n" + std::string(name) + "\n1001\nVORN\n1000\n" + std::string(list) +
         "\n1002\n{\n1000\n" + std::string(json_a) + "\n1070\n1\n1000\n" + std::string(json_b) + "\n1002\n}\n";
}

constexpr const char* kGridA = R"({"source":"Bolt","kind":{"cols":3,"rows":1,)";
constexpr const char* kGridB = R"("colSpacing":10,"rowSpacing":5,"type":"rect"}})";

struct Fixture {
  doc::Drawing drawing = doc::Drawing::new_default();
  ImportReferences refs;
  TableExtras extras;
  void read(const std::string& text) { read_tables(testing::tags_of(text), drawing, refs, &extras); }
};

TEST(BlockArrays, DecodedFromTheOwnListOfTheBlockRecord) {
  struct Case {
    const char* list;
    const char* json_b;
    bool kept;
  };
  const Case cases[] = {
      {"ARRAYASSOC", kGridB, true},
      {"arrayassoc", kGridB, true},
      {"ARRAY", kGridB, true},  // the earlier list name
      {"ARRAYASSOC", R"("colSpacing":10,"rowSpacing":5,"type":"Rect"}})", false},
      {"ARRAYASSOC", R"("colSpacing":10,"rowSpacing":5,"type":"rect"})", false},  // cut JSON
      {"OTHER", kGridB, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.read(array_record("*U7", c.list, kGridA, c.json_b));
    const auto found = f.extras.block_arrays.find("*U7");
    ASSERT_EQ(found != f.extras.block_arrays.end(), c.kept) << c.list << c.json_b;
    if (!c.kept) continue;
    const auto* rect = std::get_if<doc::RectArray>(&found->second.kind);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->cols, 3u);
    EXPECT_EQ(found->second.source, "Bolt");
  }
}

// Only the list's first 4096 tags (of any group code) give text: a JSON text
// whose closing part stands after them no longer decodes.
TEST(BlockArrays, TextAfterTheListsFirst4096TagsIsLost) {
  const auto record = [](std::size_t filler) {
    std::string text = "0\nBLOCK_RECORD\n5\n20\n2\n*U7\n1001\nVORN\n1000\nARRAYASSOC\n1002\n{\n1000\n";
    text += kGridA;
    text += "\n";
    for (std::size_t i = 0; i < filler; ++i) text += "1070\n1\n";
    return text + "1000\n" + kGridB + "\n1002\n}\n";
  };
  Fixture kept;
  kept.read(record(4094));  // the closing string is the 4096th tag
  EXPECT_TRUE(kept.extras.block_arrays.contains("*U7"));
  Fixture lost;
  lost.read(record(4095));  // the closing string is the 4097th tag
  EXPECT_FALSE(lost.extras.block_arrays.contains("*U7"));
}

// The map is keyed by the upper-cased record name; a later record of the same
// name replaces the earlier one.
TEST(BlockArrays, LaterRecordOfTheSameNameReplacesTheEarlier) {
  Fixture f;
  f.read(array_record("*u7", "ARRAYASSOC", kGridA, kGridB) +
         array_record("*U7", "ARRAYASSOC", R"({"source":"Nut","kind":{"cols":3,"rows":1,)", kGridB));
  ASSERT_EQ(f.extras.block_arrays.size(), 1u);
  ASSERT_TRUE(f.extras.block_arrays.contains("*U7"));
  EXPECT_EQ(f.extras.block_arrays.at("*U7").source, "Nut");
}

TEST(BlockArrays, AttachedWhenTheBlockHoldsTheItems) {
  Fixture f;
  f.read(array_record("*U7", "ARRAYASSOC", kGridA, kGridB) + array_record("*U8", "ARRAYASSOC", kGridA, kGridB));
  const auto add_block = [&](std::string name, std::size_t items) {
    doc::Block block;
    block.name = std::move(name);
    for (std::size_t i = 0; i < items; ++i) {
      doc::Insert insert;
      insert.block_name = "BOLT";
      insert.insertion = {10.0 * static_cast<double>(i), 0.0, 0.0};
      block.store.insert(doc::Entity{insert, {}, doc::Handle{0x100 + i + 10 * block.name.size()}});
    }
    f.drawing.blocks.insert(std::move(block));
  };
  add_block("*U7", 3);
  add_block("*u7", 3);  // the same record name in another case
  add_block("*U8", 2);  // not the array's three items
  attach_block_array_params(f.drawing, f.extras);
  for (const char* name : {"*U7", "*u7"}) {
    const doc::SharedBlock u7 = f.drawing.blocks.block_by_name(name);
    ASSERT_TRUE(u7 && u7->array_params) << name;
    EXPECT_EQ(u7->array_params->source, "BOLT") << name;  // taken from the references
  }
  EXPECT_FALSE(f.drawing.blocks.find("*U8")->array_params);
}

}  // namespace
}  // namespace vorn::io
