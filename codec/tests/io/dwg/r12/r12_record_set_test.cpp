// The records an AC1009 file is written from: collected from the DXF text by
// section and table, then completed from the document (filters, text-style
// names, block flags, VX records, SEQEND handles).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/r12/writer_records.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// DXF text from code/value pairs, one line each, ended by line feeds.
std::string rs12_text(std::initializer_list<std::pair<int, std::string_view>> pairs) {
  std::string out;
  for (const auto& [code, value] : pairs) {
    out += std::to_string(code) + "\n";
    out += std::string(value) + "\n";
  }
  return out;
}

// "TYPE(code=value,...)" for each record of a list.
std::string rs12_list(const std::vector<R12EntityRecord>& records) {
  std::string out;
  for (const R12EntityRecord& record : records) {
    out += record.type_name + "(";
    for (const R12Pair& pair : record.pairs) out += std::to_string(pair.code) + "=" + pair.value + ",";
    out += ") ";
  }
  return out;
}

R12EntityRecord rs12_record(std::string type, R12PairList pairs) {
  R12EntityRecord record;
  record.type_name = std::move(type);
  record.pairs = std::move(pairs);
  return record;
}

TEST(R12RecordSet, CollectsRecordsBySectionAndTable) {
  const std::string text = rs12_text({
      {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"},
      // Pairs before the section name are dropped; the name is compared exactly.
      {0, "SECTION"}, {5, "77"}, {2, "TABLES"},
      {0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {70, "1"},
      {0, "LAYER"}, {2, "WALLS"}, {70, "0"},
      {0, "ENDTAB"},
      {0, "TABLE"}, {2, "BLOCK_RECORD"},
      {0, "BLOCK_RECORD"}, {2, "A"},
      {0, "BLOCK"}, {2, "B"},
      {0, "ENDTAB"},
      {0, "TABLE"}, {2, "CLASS"},
      {0, "CLASS"}, {2, "dropped"},
      {0, "ENDTAB"},
      {0, "endsec"},
      {0, "SECTION"}, {2, "entities"}, {0, "LINE"}, {8, "0"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "ENDBLK"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"}, {0, "CIRCLE"}, {40, "1"}, {0, "SEQEND"},
      // A closing mark in any letter case ends the section: EOF is no record.
      {0, "EndSec"}, {0, "EOF"},
  });
  auto set = collect_r12_records(text, std::nullopt);
  ASSERT_TRUE(set.ok()) << set.error().message();
  EXPECT_EQ(rs12_list(set.value().entity_records), "CIRCLE(40=1,) SEQEND() ");
  EXPECT_EQ(rs12_list(set.value().block_records), "BLOCK(2=B,) ENDBLK() ");
  EXPECT_EQ(rs12_list(set.value().table_lists[0]), "BLOCK_RECORD(2=A,) BLOCK(2=B,) ");
  EXPECT_EQ(rs12_list(set.value().table_lists[1]), "LAYER(2=WALLS,70=0,) ");
  for (std::size_t t = 2; t < kR12TableCount; ++t) EXPECT_TRUE(set.value().table_lists[t].empty()) << t;
}

// R12 text has no BLOCK table: each block definition of the BLOCKS section
// gives one record with its name and flags.
TEST(R12RecordSet, BlockDefinitionsStandForAMissingBlockTable) {
  const std::string text = rs12_text({
      {0, "SECTION"}, {2, "BLOCKS"},
      {0, "BLOCK"}, {8, "0"}, {2, "DOOR"}, {70, "2"}, {0, "ENDBLK"},
      {0, "BLOCK"}, {8, "0"}, {2, "WINDOW"}, {0, "ENDBLK"},
      {0, "ENDSEC"},
  });
  auto set = collect_r12_records(text, std::nullopt);
  ASSERT_TRUE(set.ok()) << set.error().message();
  EXPECT_EQ(rs12_list(set.value().table_lists[0]), "BLOCK_RECORD(2=DOOR,70=2,) BLOCK_RECORD(2=WINDOW,70=0,) ");
}

TEST(R12RecordSet, PrepareFiltersAndCompletesTheTables) {
  CadDocument document = new_document();
  for (const char* name : {"ROMANS", "ITALIC"}) {
    TextStyleRecord style;
    style.name = name;
    style.handle = document.take_handle();
    ASSERT_TRUE(document.text_styles.add(std::move(style)).ok());
  }
  const auto& styles = document.text_styles.entries();
  ASSERT_GE(styles.size(), 2u);
  VxRecord all;
  all.name = "ALL";
  all.dwg_flag_1 = all.xref_dependent = all.dwg_flag_2 = all.referenced = true;
  all.dwg_long = 0x1234;
  all.dwg_short = -1;
  all.linked_index = -1;
  ASSERT_TRUE(document.vx_table.add(all).ok());
  VxRecord none;
  none.name = "NONE";
  ASSERT_TRUE(document.vx_table.add(none).ok());

  R12RecordSet set;
  set.table_lists[0] = {rs12_record("BLOCK_RECORD", {{2, "*MODEL_SPACE"}}),
                        rs12_record("BLOCK_RECORD", {{2, "*Model_Space_2"}, {70, "9"}}),
                        rs12_record("BLOCK_RECORD", {{2, "DOOR"}, {70, "9"}})};
  // The first STYLE record names a style by a handle the document lacks, the
  // second has none, the one after the last style keeps its name.
  std::vector<R12EntityRecord> style_records = {rs12_record("STYLE", {{5, "FFFF0"}, {2, "X"}}),
                                                rs12_record("STYLE", {{2, "Y"}})};
  for (std::size_t i = 2; i <= styles.size(); ++i) style_records.push_back(rs12_record("STYLE", {{2, "Z"}}));
  set.table_lists[2] = style_records;
  set.table_lists[3] = {rs12_record("LTYPE", {{2, "ByLayer"}}), rs12_record("LTYPE", {{2, "BYBLOCK"}}),
                        rs12_record("LTYPE", {{2, "DASHED"}})};
  set.table_lists[7] = {rs12_record("APPID", {{2, "ACADANNOTATIVE"}}), rs12_record("APPID", {{2, "ACAD"}})};
  set.block_records = {rs12_record("BLOCK", {{2, "*Paper_Space"}}), rs12_record("LINE", {}),
                       rs12_record("ENDBLK", {}), rs12_record("BLOCK", {{2, "*model_space_2"}, {70, "4"}}),
                       rs12_record("ENDBLK", {})};
  prepare_r12_records(set, document);

  EXPECT_EQ(rs12_list(set.table_lists[0]), "BLOCK_RECORD(2=*Model_Space_2,70=4,) BLOCK_RECORD(2=DOOR,70=0,) ");
  EXPECT_EQ(rs12_list(set.block_records), "BLOCK(2=*model_space_2,70=4,) ENDBLK() ");
  EXPECT_EQ(rs12_list(set.table_lists[3]), "LTYPE(2=DASHED,) ");
  EXPECT_EQ(rs12_list(set.table_lists[7]), "APPID(2=ACAD,) ");
  ASSERT_EQ(set.table_lists[2].size(), styles.size() + 1);
  for (std::size_t i = 0; i < styles.size(); ++i) {
    EXPECT_EQ(*r12_group_text(set.table_lists[2][i].pairs, 2), styles[i].second.name) << i;
  }
  EXPECT_EQ(*r12_group_text(set.table_lists[2].back().pairs, 2), "Z");
  EXPECT_EQ(rs12_list(set.table_lists[9]),
            "VX(2=ALL,70=113,90=4660,91=-1,92=-1,) VX(2=NONE,70=0,90=0,91=0,92=0,) ");
}

// The R12 text gives a document without a STANDARD style one of its own,
// ahead of the document's styles: that record stands for no style and the
// records after it take the styles by position.
TEST(R12RecordSet, StyleNamesByPositionSkipAnAddedStandard) {
  struct Case {
    const char* what;
    bool document_has_standard;
    std::string names;
    const char* standard_handle = nullptr;  // the added record's group 5, if any
  };
  const std::vector<Case> cases = {
      {"added STANDARD", false, "STANDARD ROMANS ITALIC "},
      {"the document's own STANDARD", true, "Standard ROMANS ITALIC "},
      {"added STANDARD with handle 0, which is none", false, "STANDARD ROMANS ITALIC ", "0"},
  };
  for (const Case& c : cases) {
    CadDocument document;
    std::vector<std::string> styles = {"ROMANS", "ITALIC"};
    if (c.document_has_standard) styles.insert(styles.begin(), "Standard");
    for (const std::string& name : styles) {
      TextStyleRecord style;
      style.name = name;
      style.handle = document.take_handle();
      ASSERT_TRUE(document.text_styles.add(std::move(style)).ok());
    }
    R12RecordSet set;
    set.table_lists[2] = {rs12_record("STYLE", {{2, "STANDARD"}}), rs12_record("STYLE", {{2, "R"}}),
                          rs12_record("STYLE", {{2, "I"}})};
    if (c.standard_handle != nullptr) set.table_lists[2][0].pairs.push_back({5, c.standard_handle});
    prepare_r12_records(set, document);
    std::string names;
    for (const R12EntityRecord& record : set.table_lists[2]) names += *r12_group_text(record.pairs, 2) + " ";
    EXPECT_EQ(names, c.names) << c.what;
  }
}

// A STYLE record whose handle names a style of the document takes that
// style's name, wherever the record and the style stand in their lists.
TEST(R12RecordSet, StyleNamesFollowTheRecordsHandles) {
  CadDocument document;
  std::vector<std::uint64_t> handles;
  for (const char* name : {"ROMANS", "ITALIC"}) {
    TextStyleRecord style;
    style.name = name;
    style.handle = document.take_handle();
    handles.push_back(style.handle);
    ASSERT_TRUE(document.text_styles.add(std::move(style)).ok());
  }
  R12RecordSet set;
  set.table_lists[2] = {rs12_record("STYLE", {{5, fmt::format("{:X}", handles[1])}, {2, "a"}}),
                        rs12_record("STYLE", {{5, fmt::format("{:X}", handles[0])}, {2, "b"}})};
  prepare_r12_records(set, document);
  std::string names;
  for (const R12EntityRecord& record : set.table_lists[2]) names += *r12_group_text(record.pairs, 2) + " ";
  EXPECT_EQ(names, "ITALIC ROMANS ");
}

// The words kept from the read file come back whole: the table entry word
// from two bytes, low byte first, the block record's spare address from four.
TEST(R12RecordSet, KeptWordsComeBackWhole) {
  CadDocument document;
  document.r12_side_table_a[0x2A] = {0x34, 0x92};
  document.r12_side_table_b[0x2B] = {0x78, 0x56, 0x34, 0x12};
  R12RecordSet set;
  set.table_lists[0] = {rs12_record("BLOCK_RECORD", {{5, "2B"}, {2, "DOOR"}})};
  set.table_lists[1] = {rs12_record("LAYER", {{5, "2A"}, {2, "WALLS"}})};
  prepare_r12_records(set, document);
  ASSERT_EQ(set.table_lists[1].size(), 1u);
  EXPECT_EQ(set.table_lists[1][0].entry_word, std::optional<std::int16_t>(static_cast<std::int16_t>(0x9234)));
  ASSERT_EQ(set.table_lists[0].size(), 1u);
  EXPECT_EQ(set.table_lists[0][0].spare_address, std::optional<std::uint32_t>(0x12345678u));
}

// Each block record takes the flags of the first block definition of its name,
// ASCII letter case ignored, 0 without one; with many blocks of long, alike
// names each is a look-up.
TEST(R12RecordSet, BlockFlagsOfManyBlocks) {
  constexpr std::size_t kBlocks = 30'000;
  const auto name = [](std::size_t i) { return fmt::format("VORN_BLOCK_DEFINITION_NO_{:05}", i); };
  const CadDocument document;
  R12RecordSet set;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    set.table_lists[0].push_back(rs12_record("BLOCK_RECORD", {{2, name(i)}}));
  }
  set.table_lists[0].push_back(rs12_record("BLOCK_RECORD", {{2, "NOT_DEFINED"}, {70, "9"}}));
  for (std::size_t i = kBlocks; i-- > 0;) {
    set.block_records.push_back(rs12_record(
        "BLOCK", {{2, vorn::ascii_lowercase(name(i))}, {70, std::to_string(i % 3 == 0 ? 2 : 4)}}));
    set.block_records.push_back(rs12_record("ENDBLK", {}));
  }
  set.block_records.push_back(rs12_record("BLOCK", {{2, name(0)}, {70, "1"}}));
  set.block_records.push_back(rs12_record("ENDBLK", {}));
  const auto start = std::chrono::steady_clock::now();
  prepare_r12_records(set, document);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(set.table_lists[0].size(), kBlocks + 1);
  for (const std::size_t i : {std::size_t{0}, std::size_t{1}, kBlocks / 2, kBlocks - 1}) {
    EXPECT_EQ(rs12_list({set.table_lists[0][i]}),
              fmt::format("BLOCK_RECORD(2={},70={},) ", name(i), i % 3 == 0 ? 2 : 4));
  }
  EXPECT_EQ(rs12_list({set.table_lists[0].back()}), "BLOCK_RECORD(2=NOT_DEFINED,70=0,) ");
  EXPECT_LT(seconds, 2.0);
}

TEST(R12RecordSet, SeqendTakesTheHandleItsHeadKept) {
  CadDocument document = new_document();
  Insert insert;
  insert.block_name = "DOOR";
  insert.seqend_handle = 0x2A;
  ASSERT_TRUE(document.add_entity(CadEntity(insert)).ok());
  const std::uint64_t handle = document.entities.back()->common().handle;
  const std::string head = fmt::format("{:X}", handle);
  PolyfaceMesh mesh;
  mesh.seqend_handle = 0x2B;
  ASSERT_TRUE(document.add_entity(CadEntity(mesh)).ok());
  const std::string mesh_head = fmt::format("{:X}", document.entities.back()->common().handle);
  std::vector<R12EntityRecord> records = {
      rs12_record("POLYLINE", {{5, mesh_head}}), rs12_record("VERTEX", {}), rs12_record("SEQEND", {{5, "F"}}),
      rs12_record("SEQEND", {{5, "10"}}),  // follows no head
      rs12_record("INSERT", {{5, head}, {66, "1"}}), rs12_record("ATTRIB", {}), rs12_record("SEQEND", {{5, "11"}}),
      rs12_record("SEQEND", {{5, "12"}}),  // the head's handle was used up
      rs12_record("INSERT", {{5, "FFFFF"}}), rs12_record("SEQEND", {{5, "13"}}),
      // A head the document does not know drops what the head before it kept.
      rs12_record("INSERT", {{5, head}}), rs12_record("POLYLINE", {{5, "FFFFE"}}), rs12_record("SEQEND", {{5, "14"}})};
  restore_seqend_handles(document, records);
  EXPECT_EQ(rs12_list(records), "POLYLINE(5=" + mesh_head + ",) VERTEX() SEQEND(5=2B,) "
                                "SEQEND(5=10,) INSERT(5=" + head + ",66=1,) ATTRIB() SEQEND(5=2A,) SEQEND(5=12,) "
                                "INSERT(5=FFFFF,) SEQEND(5=13,) INSERT(5=" + head + ",) POLYLINE(5=FFFFE,) SEQEND(5=14,) ");
}

// Each VX flag alone gives its own bit of 70; 90, 91 and 92 each carry their
// own value, wider than a byte; the entry word follows the record's handle.
TEST(R12RecordSet, VxRecordsFlagBitsAndWords) {
  using Flag = bool VxRecord::*;
  const std::pair<Flag, const char*> flags[] = {{&VxRecord::dwg_flag_1, "1"},
                                                {&VxRecord::xref_dependent, "16"},
                                                {&VxRecord::dwg_flag_2, "32"},
                                                {&VxRecord::referenced, "64"}};
  for (const auto& [flag, value] : flags) {
    CadDocument document;
    VxRecord vx;
    vx.name = "V";
    vx.*flag = true;
    vx.dwg_long = 40000;
    vx.dwg_short = 300;
    vx.linked_index = -2;
    vx.handle = 0x4C;
    document.r12_side_table_a[0x4C] = {0x21, 0x43};
    ASSERT_TRUE(document.vx_table.add(vx).ok());
    R12RecordSet set;
    prepare_r12_records(set, document);
    EXPECT_EQ(rs12_list(set.table_lists[9]), fmt::format("VX(2=V,70={},90=40000,91=300,92=-2,) ", value));
    ASSERT_EQ(set.table_lists[9].size(), 1u);
    EXPECT_EQ(set.table_lists[9][0].entry_word, std::optional<std::int16_t>(0x4321));
  }
}

// A DIMSTYLE record's handle is its group 105, not its group 5; every other
// table's is group 5.
TEST(R12RecordSet, DimensionStyleWordsFollowGroup105) {
  CadDocument document;
  document.r12_side_table_a[0x31] = {0x05, 0x01};
  document.r12_side_table_a[0x32] = {0x07, 0x02};
  R12RecordSet set;
  set.table_lists[8] = {rs12_record("DIMSTYLE", {{5, "31"}, {105, "32"}, {2, "ISO"}})};
  set.table_lists[4] = {rs12_record("VIEW", {{105, "32"}, {5, "31"}, {2, "TOP"}})};
  prepare_r12_records(set, document);
  EXPECT_EQ(set.table_lists[8][0].entry_word, std::optional<std::int16_t>(0x0207));
  EXPECT_EQ(set.table_lists[4][0].entry_word, std::optional<std::int16_t>(0x0105));
}

// A STANDARD record that carries a handle stands for a style: when no style
// of the document has the handle it takes the style at its position, even in
// a document without a STANDARD style of its own.
TEST(R12RecordSet, AHandledStandardRecordTakesAPosition) {
  CadDocument document;
  for (const char* name : {"ROMANS", "ITALIC"}) {
    TextStyleRecord style;
    style.name = name;
    style.handle = document.take_handle();
    ASSERT_TRUE(document.text_styles.add(std::move(style)).ok());
  }
  R12RecordSet set;
  set.table_lists[2] = {rs12_record("STYLE", {{5, "FFFF1"}, {2, "STANDARD"}}), rs12_record("STYLE", {{2, "I"}})};
  prepare_r12_records(set, document);
  std::string names;
  for (const R12EntityRecord& record : set.table_lists[2]) names += *r12_group_text(record.pairs, 2) + " ";
  EXPECT_EQ(names, "ROMANS ITALIC ");
}

}  // namespace
}  // namespace kestrand
