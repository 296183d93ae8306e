// Handles of AC1009 drawings: fixed handles of the records every drawing has,
// the running counter, the active viewport and the two layouts.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include "io/dwg/r12/import_handles.h"

namespace kestrand {
namespace {

R12ImportRecord record(std::string type, std::vector<std::pair<std::int32_t, std::string>> pairs) {
  R12PairList list;
  for (auto& [code, text] : pairs) list.push_back({code, std::move(text)});
  return R12ImportRecord{std::move(type), std::move(list), std::nullopt};
}

std::string fmt_hex(std::uint64_t v) {
  char buffer[24];
  std::snprintf(buffer, sizeof(buffer), "%llX", static_cast<unsigned long long>(v));
  return buffer;
}

const std::string* value(const R12ImportRecord& r, std::int32_t code) {
  for (const R12Pair& pair : r.pairs) {
    if (pair.code == code) return &pair.value;
  }
  return nullptr;
}

TEST(R12ImportHandles, FixedHandlesDefaultsAndCounter) {
  R12ImportTables tables;
  tables[1].push_back(record("LAYER", {{2, "Walls"}}));
  tables[6].push_back(record("VPORT", {{2, "*ACTIVE"}, {70, "128"}}));
  tables[2].push_back(record("STYLE", {{2, "STANDARD"}, {3, "txt"}}));
  tables[2].push_back(record("STYLE", {{2, "OTHER"}, {3, "romans"}}));
  std::vector<R12ImportRecord> entities = {record("TEXT", {{5, "0"}}), record("TEXT", {{7, "OTHER"}}),
                                           record("TEXT", {{5, "2A"}, {7, "standard"}}), record("REPEAT", {})};
  std::vector<R12ImportRecord> more;
  const auto result = assign_r12_import_handles(0, tables, entities, more, nullptr, nullptr);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->base, 1u);
  EXPECT_EQ(*value(tables[1][0], 5), "54");  // 1 + 83
  EXPECT_EQ(tables[1].size(), 1u) << "B + 83 is taken, so no default layer 0 is added";
  // Counter: 115; the second VPORT and the entities follow the table records.
  const std::uint64_t c = result->counter;
  EXPECT_EQ(c, 1u + 114u + 1u);  // one VPORT record took a counter handle
  ASSERT_EQ(tables[6].size(), 2u);
  EXPECT_EQ(*value(tables[6][1], 5), fmt_hex(c + 4));
  EXPECT_EQ(*value(entities[0], 5), fmt_hex(c + 5));
  // The first text holds a font pair back after its handle; the second takes the next.
  EXPECT_EQ(*value(entities[1], 5), fmt_hex(c + 7));
  EXPECT_EQ(*value(entities[2], 5), "2A");
  EXPECT_EQ(value(entities[3], 5), nullptr);
  // Defaults and layout block records.
  EXPECT_TRUE(std::any_of(tables[3].begin(), tables[3].end(),
                          [](const R12ImportRecord& r) { return *value(r, 2) == "ByLayer"; }));
  EXPECT_EQ(tables[0].size(), 2u);
  EXPECT_EQ(*value(tables[0][0], 340), "72");  // 1 + 113
}

// The two layout block records come last in the block table: model space
// (2 "*Model_Space", 5 B + 110, 340 B + 113), then paper space
// (2 "*Paper_Space", 5 B + 106, 340 B + 109), each name in group 2.
TEST(R12ImportHandles, LayoutBlockRecordsCarryTheirNamesAndHandles) {
  R12ImportTables tables;
  std::vector<R12ImportRecord> none;
  const auto result = assign_r12_import_handles(0x100, tables, none, none, nullptr, nullptr);
  ASSERT_TRUE(result.ok());
  const std::uint64_t b = result->base;
  ASSERT_EQ(tables[0].size(), 2u);
  const struct {
    const char* name;
    std::uint64_t handle;
    std::uint64_t layout;
  } expected[] = {{"*Model_Space", b + 110, b + 113}, {"*Paper_Space", b + 106, b + 109}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].name);
    const R12ImportRecord& r = tables[0][i];
    EXPECT_EQ(r.type_name, "BLOCK_RECORD");
    ASSERT_NE(value(r, 2), nullptr);
    EXPECT_EQ(*value(r, 2), expected[i].name);
    EXPECT_EQ(value(r, 3), nullptr);
    ASSERT_NE(value(r, 5), nullptr);
    EXPECT_EQ(*value(r, 5), fmt_hex(expected[i].handle));
    ASSERT_NE(value(r, 340), nullptr);
    EXPECT_EQ(*value(r, 340), fmt_hex(expected[i].layout));
  }
}

// The tables take counter handles in the order block table, STYLE, LTYPE,
// VIEW, UCS, VPORT, APPID, DIMSTYLE, VX and LAYER last; block-table records
// lose their flags and dimension styles hold their handle in group 105.
TEST(R12ImportHandles, TablesTakeTheCounterInTheirOrder) {
  R12ImportTables tables;
  tables[1].push_back(record("LAYER", {{2, "0"}}));
  tables[1].push_back(record("LAYER", {{2, "Walls"}, {5, "FF"}}));
  tables[0].push_back(record("BLOCK_RECORD", {{2, "B1"}, {70, "64"}}));
  tables[4].push_back(record("VIEW", {{2, "V"}}));
  tables[6].push_back(record("VPORT", {{2, "*Active"}}));
  tables[8].push_back(record("DIMSTYLE", {{2, "STANDARD"}}));
  tables[8].push_back(record("DIMSTYLE", {{2, "D2"}}));
  tables[8].push_back(record("DIMSTYLE", {{2, "D3"}, {105, "1"}}));
  std::vector<R12ImportRecord> none;
  const auto result = assign_r12_import_handles(1, tables, none, none, nullptr, nullptr);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(*value(tables[0][0], 5), fmt_hex(115));
  EXPECT_EQ(value(tables[0][0], 70), nullptr);
  EXPECT_EQ(*value(tables[4][0], 5), fmt_hex(116));
  EXPECT_EQ(*value(tables[6][0], 5), fmt_hex(117));
  EXPECT_EQ(*value(tables[8][0], 105), fmt_hex(87));
  EXPECT_EQ(*value(tables[8][1], 105), fmt_hex(88));
  EXPECT_EQ(*value(tables[8][2], 105), fmt_hex(118));
  EXPECT_EQ(value(tables[8][2], 5), nullptr);
  EXPECT_EQ(*value(tables[1][0], 5), fmt_hex(84));
  EXPECT_EQ(*value(tables[1][1], 5), fmt_hex(119));
  EXPECT_EQ(result->counter, 120u);
  EXPECT_EQ(tables[6].size(), 1u) << "an active viewport is present";
  EXPECT_EQ(tables[1].size(), 2u) << "layer 0 is present";
  EXPECT_EQ(tables[8].size(), 3u) << "dimension style STANDARD is present";
}

// Each default record carries its own fixed handle, and the first records of
// the style, linetype and application tables take theirs; a default whose
// handle is already held by such a record is not added.
TEST(R12ImportHandles, DefaultAndFirstRecordsTakeTheirOwnHandles) {
  const std::uint64_t b = 0x100;
  struct Expected {
    std::size_t table;
    const char* name;
    std::int32_t code;
    std::uint64_t handle;
  };
  const auto check = [](const R12ImportTables& tables, const std::vector<Expected>& expected, const char* what) {
    std::array<std::size_t, 10> next{};
    for (const Expected& e : expected) {
      const auto& table = tables[e.table];
      ASSERT_LT(next[e.table], table.size()) << what << ": " << e.name;
      const R12ImportRecord& r = table[next[e.table]++];
      EXPECT_EQ(*value(r, 2), e.name) << what;
      ASSERT_NE(value(r, e.code), nullptr) << what << ": " << e.name;
      EXPECT_EQ(*value(r, e.code), fmt_hex(e.handle)) << what << ": " << e.name;
    }
    for (const std::size_t t : {1, 2, 3, 7, 8}) EXPECT_EQ(next[t], tables[t].size()) << what << ": table " << t;
  };
  std::vector<R12ImportRecord> none;
  R12ImportTables empty;
  ASSERT_TRUE(assign_r12_import_handles(b, empty, none, none, nullptr, nullptr).ok());
  check(empty,
        {{1, "0", 5, b + 83},
         {2, "STANDARD", 5, b + 84},
         {3, "ByBlock", 5, b + 89},
         {3, "ByLayer", 5, b + 90},
         {3, "CONTINUOUS", 5, b + 91},
         {7, "AcadAnnotative", 5, b + 92},
         {7, "ACAD", 5, b + 85},
         {8, "STANDARD", 105, b + 86}},
        "no records");

  R12ImportTables tables;
  for (const char* name : {"S1", "S2", "S3"}) tables[2].push_back(record("STYLE", {{2, name}}));
  tables[3].push_back(record("LTYPE", {{2, "L1"}}));
  tables[7].push_back(record("APPID", {{2, "A1"}}));
  ASSERT_TRUE(assign_r12_import_handles(b, tables, none, none, nullptr, nullptr).ok());
  check(tables,
        {{1, "0", 5, b + 83},
         {2, "S1", 5, b + 84},
         {2, "S2", 5, b + 88},
         {2, "S3", 5, b + 114},
         {3, "L1", 5, b + 91},
         {3, "ByBlock", 5, b + 89},
         {3, "ByLayer", 5, b + 90},
         {7, "A1", 5, b + 85},
         {7, "AcadAnnotative", 5, b + 92},
         {8, "STANDARD", 105, b + 86}},
        "first records");
}

TEST(R12ImportHandles, Overflow) {
  constexpr std::uint64_t kTop = ~std::uint64_t{0};
  struct Case {
    std::uint64_t base;
    bool with_active;  // one "*ACTIVE" VPORT record, which takes a counter handle
    bool fails;
  };
  // kTop - 113 is refused up front; kTop - 118 leaves the counter at
  // 2^64 - 5, where the added active viewport would carry it past the top.
  // With an active viewport of its own nothing is added, so 2^64 - 5 is fine;
  // above it the four layout-block handles do not fit.
  const Case cases[] = {{kTop - 113, false, true}, {kTop - 114, false, true}, {kTop - 118, false, true},
                        {kTop - 119, false, false}, {kTop - 119, true, false},  {kTop - 118, true, true}};
  for (const Case& c : cases) {
    R12ImportTables tables;
    if (c.with_active) tables[6].push_back(record("VPORT", {{2, "*Active"}}));
    std::vector<R12ImportRecord> none;
    const auto result = assign_r12_import_handles(c.base, tables, none, none, nullptr, nullptr);
    EXPECT_EQ(!result.ok(), c.fails) << c.base;
    if (!result.ok()) {
      EXPECT_EQ(result.error().text(), "AC1009 import handle overflow");
    }
  }
}

TEST(R12ImportHandles, EntitiesTakeHandlesInRankOrder) {
  R12ImportTables tables;
  std::vector<R12ImportRecord> first = {record("LINE", {}), record("LINE", {})};
  std::vector<R12ImportRecord> second = {record("LINE", {})};
  first[0].record_number = 7;   // rank 2
  first[1].record_number = 9;   // no rank: after the ranked ones
  second[0].record_number = 3;  // rank 1
  const R12Ordering ordering{{7, 2}, {3, 1}};
  const auto result = assign_r12_import_handles(1, tables, first, second, &ordering, nullptr);
  ASSERT_TRUE(result.ok());
  const std::uint64_t next = result->counter + 5;  // past the layout-block handles and the active viewport
  EXPECT_EQ(*value(second[0], 5), fmt_hex(next));
  EXPECT_EQ(*value(first[0], 5), fmt_hex(next + 1));
  EXPECT_EQ(*value(first[1], 5), fmt_hex(next + 2));
}

// Texts find their style by name through an index built once: many texts
// over many styles take linear time, and a text whose style is named in
// another case, or by no record, still holds back a handle only for a font
// pair seen for the first time.
TEST(R12ImportHandles, ManyTextsOverManyStylesTakeLinearTime) {
  constexpr int kStyles = 35'000;
  R12ImportTables tables;
  for (int i = 0; i < kStyles; ++i)
    tables[2].push_back(record("STYLE", {{2, "S" + std::to_string(100'000 + i)}, {3, "font" + std::to_string(i % 3)}}));
  std::vector<R12ImportRecord> texts;
  for (int i = 0; i < kStyles; ++i) texts.push_back(record("TEXT", {{7, "s" + std::to_string(100'000 + kStyles - 1)}}));
  texts.push_back(record("TEXT", {{7, "NOSUCH"}}));
  texts.push_back(record("TEXT", {{7, "S100001"}}));
  std::vector<R12ImportRecord> none;
  const auto start = std::chrono::steady_clock::now();
  const auto result = assign_r12_import_handles(1, tables, texts, none, nullptr, nullptr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(result.ok());
  // The last style's pair ("FONT1", "") is new: one handle held back after the
  // first text; the other texts of that style hold none; the missing style
  // none; "S100001" has the same pair, so none either.
  const std::uint64_t first_text = result->counter + 5;
  EXPECT_EQ(*value(texts[0], 5), fmt_hex(first_text));
  EXPECT_EQ(*value(texts[1], 5), fmt_hex(first_text + 2));
  EXPECT_EQ(*value(texts[kStyles + 1], 5), fmt_hex(first_text + 1 + kStyles + 1));
  EXPECT_LT(seconds, 2.0);
}

// A style name given twice (in two letter cases) is the first record's: a
// text of that name enters the first record's font pair, not the second's.
TEST(R12ImportHandles, AnEmptyStyleIsStandardAndTheBigFontMakesANewPair) {
  R12ImportTables tables;
  tables[2].push_back(record("STYLE", {{2, "STANDARD"}, {3, "txt"}}));
  tables[2].push_back(record("STYLE", {{2, "ASIAN"}, {3, "txt"}, {4, "big"}}));
  std::vector<R12ImportRecord> texts = {record("TEXT", {{7, ""}}), record("TEXT", {{7, "ASIAN"}}),
                                        record("TEXT", {})};
  std::vector<R12ImportRecord> none;
  const auto result = assign_r12_import_handles(1, tables, texts, none, nullptr, nullptr);
  ASSERT_TRUE(result.ok());
  // The empty style is STANDARD and its pair ("TXT", "") holds a handle back;
  // ("TXT", "BIG") is another pair; the third text finds STANDARD entered.
  const std::uint64_t first = std::stoull(*value(texts[0], 5), nullptr, 16);
  EXPECT_EQ(*value(texts[1], 5), fmt_hex(first + 2));
  EXPECT_EQ(*value(texts[2], 5), fmt_hex(first + 4));
}

TEST(R12ImportHandles, TextsTakeTheFirstStyleOfTheirName) {
  R12ImportTables tables;
  tables[2].push_back(record("STYLE", {{2, "STANDARD"}, {3, "txt"}}));
  tables[2].push_back(record("STYLE", {{2, "Dup"}, {3, "first"}}));
  tables[2].push_back(record("STYLE", {{2, "DUP"}, {3, "second"}}));
  tables[2].push_back(record("STYLE", {{2, "Other"}, {3, "second"}}));
  std::vector<R12ImportRecord> texts = {record("TEXT", {{7, "OTHER"}}), record("TEXT", {{7, "dup"}}),
                                        record("TEXT", {{7, "Dup"}}), record("TEXT", {{7, "STANDARD"}})};
  std::vector<R12ImportRecord> none;
  const auto result = assign_r12_import_handles(1, tables, texts, none, nullptr, nullptr);
  ASSERT_TRUE(result.ok());
  // "OTHER" and "dup" bring new pairs ("SECOND", "") and ("FIRST", ""), each
  // holding a handle back; the second "Dup" text none; "STANDARD" a new one.
  const std::uint64_t first = std::stoull(*value(texts[0], 5), nullptr, 16);
  EXPECT_EQ(*value(texts[1], 5), fmt_hex(first + 2));
  EXPECT_EQ(*value(texts[2], 5), fmt_hex(first + 4));
  EXPECT_EQ(*value(texts[3], 5), fmt_hex(first + 5));
}

TEST(R12ImportHandles, LayoutsMoveToTheirHandles) {
  CadDocument document;
  Layout model;
  model.name = "Model";
  model.common.handle = 0x300;
  document.objects.insert(0x300, CadObject(model));
  Dictionary layouts;
  layouts.common.handle = 0x301;
  layouts.entries.push_back({"Model", 0x300});
  document.objects.insert(0x301, CadObject(layouts));
  ASSERT_TRUE(assign_r12_layout_handles(R12HandleBase{1, 200}, document).ok());
  EXPECT_TRUE(document.objects.contains(114));
  EXPECT_FALSE(document.objects.contains(0x300));
  EXPECT_EQ(document.objects.find_as<Dictionary>(0x301)->entries[0].handle, 114u);

  CadDocument clash;
  clash.objects.insert(0x300, CadObject(model));
  Line line;
  line.common.handle = 114;
  clash.push_entity(line);
  EXPECT_EQ(assign_r12_layout_handles(R12HandleBase{1, 200}, clash).error().text(),
            "AC1009 imported layout handle collision");
}

TEST(R12ImportHandles, LayoutInPlaceStaysAndBlockRecordsFollowTheMove) {
  CadDocument document;
  Layout model;
  model.name = "Model";
  model.common.handle = 114;  // already at B + 113
  document.objects.insert(114, CadObject(model));
  Layout paper;
  paper.name = "Layout1";
  paper.common.handle = 0x310;
  document.objects.insert(0x310, CadObject(paper));
  BlockRecord paper_space;
  paper_space.name = "*Paper_Space";
  paper_space.layout = 0x310;
  ASSERT_TRUE(document.block_records.add(paper_space).ok());
  BlockRecord model_space;
  model_space.name = "*Model_Space";
  model_space.layout = 114;
  ASSERT_TRUE(document.block_records.add(model_space).ok());
  ASSERT_TRUE(assign_r12_layout_handles(R12HandleBase{1, 200}, document).ok());
  EXPECT_EQ(document.objects.find_as<Layout>(114)->name, "Model");
  ASSERT_NE(document.objects.find_as<Layout>(110), nullptr);  // 1 + 109
  EXPECT_EQ(document.objects.find_as<Layout>(110)->common.handle, 110u);
  EXPECT_FALSE(document.objects.contains(0x310));
  const BlockRecord* moved = document.block_records.get("*Paper_Space");
  EXPECT_EQ(moved->layout, 110u);
  EXPECT_EQ(moved->block_entity, 200u);
  EXPECT_EQ(moved->end_block_entity, 201u);
  EXPECT_EQ(document.block_records.get("*Model_Space")->block_entity, 202u);
  EXPECT_EQ(document.block_records.get("*Model_Space")->end_block_entity, 203u);
  EXPECT_EQ(document.block_records.get("*Model_Space")->layout, 114u);
}

}  // namespace
}  // namespace kestrand
