// What the AC1009 writer adds to the records it took from the DXF text: the
// viewport indexes and shape styles kept on the entities, and the legacy
// "ACAD" viewport data of VIEWPORT records.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/r12/entities.h"
#include "io/dwg/r12/writer_metadata.h"
#include "io/dwg/r12/writer_records.h"

namespace kestrand {
namespace {

using Index = std::optional<std::uint16_t>;
using Pairs = std::vector<std::pair<std::int32_t, std::string>>;

using Numbers = std::vector<std::pair<std::int32_t, double>>;

// The pairs' codes with their values read as numbers (NaN when not one).
Numbers wm_numbers(const R12PairList& pairs, std::size_t from, std::size_t to) {
  Numbers out;
  for (std::size_t i = from; i < pairs.size() && i < to; ++i) {
    char* end = nullptr;
    const double value = std::strtod(pairs[i].value.c_str(), &end);
    out.emplace_back(pairs[i].code, end != pairs[i].value.c_str() && *end == '\0' ? value : std::nan(""));
  }
  return out;
}

Pairs wm_pairs(const R12PairList& pairs, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  Pairs out;
  for (std::size_t i = from; i < pairs.size() && i < to; ++i) out.emplace_back(pairs[i].code, pairs[i].value);
  return out;
}

R12EntityRecord wm_record(std::string type, R12PairList pairs, Index viewport_index = std::nullopt) {
  R12EntityRecord record;
  record.type_name = std::move(type);
  record.pairs = std::move(pairs);
  record.viewport_index = viewport_index;
  return record;
}

std::vector<R12EntityRecord> wm_styles() {
  return {wm_record("STYLE", {{2, "STANDARD"}, {5, "11"}}), wm_record("STYLE", {{2, "SYMBOLS"}, {5, "12"}})};
}

// A document with the text styles STANDARD (0x11) and Symbols (0x12) and one
// SHAPE of handle 0x50.
CadDocument wm_shape_document(const Shape& shape) {
  CadDocument document;
  for (const auto& [name, handle] : {std::pair<const char*, std::uint64_t>{"STANDARD", 0x11}, {"Symbols", 0x12}}) {
    TextStyleRecord style;
    style.name = name;
    style.handle = handle;
    (void)document.text_styles.add(style);
  }
  Shape copy = shape;
  copy.common.handle = 0x50;
  document.push_entity(CadEntity(std::move(copy)));
  return document;
}

Shape wm_shape(std::int32_t number, std::string name, std::optional<std::uint64_t> style_handle,
               std::string style_name) {
  Shape shape;
  shape.shape_number = number;
  shape.shape_name = std::move(name);
  shape.style_handle = style_handle;
  shape.style_name = std::move(style_name);
  return shape;
}

// A SHAPE record as the DXF text gives it: its name in group 2, the groups 7
// and 70 of the text that the writer replaces.
R12EntityRecord wm_shape_record() {
  return wm_record("SHAPE", {{8, "0"}, {70, "9"}, {2, "X"}, {7, "OLD"}, {5, "50"}});
}

TEST(R12RecordMetadata, ShapesGetTheirNumberAndStyleIndex) {
  struct Case {
    const char* what;
    Shape shape;
    std::string number;      // group 70 written
    std::string style;       // group 7 written
    std::uint8_t index;      // position in the STYLE records
  };
  const Case cases[] = {
      {"number with a style handle", wm_shape(7, "", 0x12, ""), "7", "Symbols", 1},
      {"number 0 with a style handle ignores the name", wm_shape(0, "12", 0x12, ""), "0", "Symbols", 1},
      {"number 0 without a style handle is read from the name", wm_shape(0, " 12 ", std::nullopt, ""), "12",
       "STANDARD", 0},
      {"empty name gives number 0", wm_shape(0, "", std::nullopt, ""), "0", "STANDARD", 0},
      {"style name wins, case ignored", wm_shape(200, "", 0x11, "symbols"), "200", "Symbols", 1},
  };
  for (const Case& c : cases) {
    const CadDocument document = wm_shape_document(c.shape);
    std::vector<R12EntityRecord> records = {wm_shape_record()};
    auto attached = attach_r12_record_metadata(document, records, wm_styles());
    ASSERT_TRUE(attached.ok()) << c.what << ": " << attached.error().message();
    const R12EntityRecord& record = records[0];
    EXPECT_EQ(record.style_index, std::optional<std::uint8_t>(c.index)) << c.what;
    // The old 70 and 7 go; the new ones come last, 70 before 7.
    const Pairs expected = {{8, "0"}, {2, "X"}, {5, "50"}, {70, c.number}, {7, c.style}};
    EXPECT_EQ(wm_pairs(record.pairs), expected) << c.what;
  }
}

TEST(R12RecordMetadata, ShapesThatCannotBeWrittenAreRefused) {
  struct Case {
    Shape shape;
    bool shape_entity;  // false: the record's handle names a LINE
    std::vector<R12EntityRecord> styles;
    std::string message;
  };
  std::vector<R12EntityRecord> many_styles;
  for (int i = 0; i < 256; ++i) many_styles.push_back(wm_record("STYLE", {{2, "S" + std::to_string(i)}}));
  many_styles.push_back(wm_record("STYLE", {{2, "SYMBOLS"}, {5, "12"}}));
  const Case cases[] = {
      {wm_shape(0, "-1", std::nullopt, ""), true, wm_styles(), "AC1009 SHAPE number -1 must be between 0 and 255"},
      {wm_shape(256, "", 0x12, ""), true, wm_styles(), "AC1009 SHAPE number 256 must be between 0 and 255"},
      {wm_shape(0, "A1", std::nullopt, ""), true, wm_styles(), "AC1009 SHAPE A1 requires a numeric shape_number"},
      {wm_shape(0, "99999999999", std::nullopt, ""), true, wm_styles(),
       "AC1009 SHAPE 99999999999 requires a numeric shape_number"},
      {wm_shape(1, "", std::nullopt, "Missing"), true, wm_styles(), "AC1009 SHAPE references unavailable style Missing"},
      {wm_shape(1, "", 0x99, ""), true, wm_styles(), "AC1009 SHAPE references unavailable style "},
      {wm_shape(1, "", 0x12, ""), true, {wm_record("STYLE", {{2, "SYMBOLS"}, {5, "13"}})},
       "AC1009 SHAPE style is unavailable in the native STYLE table"},
      {wm_shape(1, "", 0x12, ""), true, many_styles, "AC1009 SHAPE style index exceeds 255"},
      {wm_shape(1, "", 0x12, ""), false, wm_styles(), "AC1009 SHAPE identity is unavailable"},
  };
  for (const Case& c : cases) {
    CadDocument document = wm_shape_document(c.shape);
    if (!c.shape_entity) {
      document = CadDocument();
      Line line;
      line.common.handle = 0x50;
      document.push_entity(CadEntity(line));
    }
    std::vector<R12EntityRecord> records = {wm_shape_record()};
    auto attached = attach_r12_record_metadata(document, records, c.styles);
    ASSERT_FALSE(attached.ok()) << c.message;
    EXPECT_EQ(attached.error().text(), c.message);
  }
}

// A style without a handle is found in the STYLE records by its name, whole
// and with case ignored.
TEST(R12RecordMetadata, AStyleWithoutHandleIsFoundByName) {
  CadDocument document;
  TextStyleRecord style;
  style.name = "Symbols";
  (void)document.text_styles.add(style);
  Shape shape = wm_shape(4, "", std::nullopt, "Symbols");
  shape.common.handle = 0x50;
  document.push_entity(CadEntity(shape));
  std::vector<R12EntityRecord> records = {wm_shape_record()};
  const std::vector<R12EntityRecord> styles = {wm_record("STYLE", {{2, "SYMBOLS2"}}), wm_record("STYLE", {{2, "SYMBOLS"}})};
  ASSERT_TRUE(attach_r12_record_metadata(document, records, styles).ok());
  EXPECT_EQ(records[0].style_index, std::optional<std::uint8_t>(1));
}

// Many shapes that name their style by handle among many text styles: each
// takes the last text style of that handle and the position of the first
// STYLE record of the style's handle, in time linear in shapes and styles.
TEST(R12RecordMetadata, ManyShapesAmongManyStylesTakeTheirStylesInLinearTime) {
  constexpr int kStyles = 60'000;
  constexpr int kShapes = 60'000;
  constexpr std::uint64_t kFirstStyle = 0x1000, kFirstShape = 0x100000;
  CadDocument document;
  std::vector<R12EntityRecord> styles;
  for (int i = 0; i < kStyles; ++i) {
    TextStyleRecord style;
    style.name = fmt::format("S{}", i);
    style.handle = kFirstStyle + static_cast<std::uint64_t>(i);
    (void)document.text_styles.add(style);
    styles.push_back(wm_record("STYLE", {{2, fmt::format("S{}", i)}, {5, fmt::format("{:X}", style.handle)}}));
  }
  // A later text style of style 5's handle: shapes of that handle take its name.
  TextStyleRecord repeat;
  repeat.name = "REPEAT5";
  repeat.handle = kFirstStyle + 5;
  (void)document.text_styles.add(repeat);
  std::vector<R12EntityRecord> records;
  for (int i = 0; i < kShapes; ++i) {
    Shape shape = wm_shape(3, "", kFirstStyle + static_cast<std::uint64_t>(i % 200), "");
    shape.common.handle = kFirstShape + static_cast<std::uint64_t>(i);
    document.push_entity(CadEntity(std::move(shape)));
    records.push_back(wm_record("SHAPE", {{8, "0"}, {5, fmt::format("{:X}", kFirstShape + static_cast<std::uint64_t>(i))}}));
  }
  const auto start = std::chrono::steady_clock::now();
  const auto attached = attach_r12_record_metadata(document, records, styles);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(attached.ok()) << attached.error().message();
  EXPECT_LT(seconds, 2.0);
  for (int i = 0; i < kShapes; ++i) {
    const R12EntityRecord& record = records[static_cast<std::size_t>(i)];
    const int style = i % 200;
    ASSERT_EQ(record.style_index, std::optional<std::uint8_t>(static_cast<std::uint8_t>(style))) << i;
    ASSERT_EQ(wm_pairs(record.pairs, 2), (Pairs{{70, "3"}, {7, style == 5 ? "REPEAT5" : fmt::format("S{}", style)}}))
        << i;
  }
}

TEST(R12RecordMetadata, CompoundRecordsTakeTheIndexesKeptOnTheirEntity) {
  using List = std::vector<Index>;
  struct Case {
    const char* what;
    List children;         // stored child indexes of the POLYLINE
    List expected;         // the three VERTEX records, then the SEQEND
  };
  const Case cases[] = {
      {"one per record", {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"fewer than the records", {1, 2}, {1, std::nullopt, std::nullopt, 2}},
      {"none", {}, {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    CadDocument document;
    Polyline3D polyline;
    polyline.common.handle = 0x60;
    polyline.common.set_r12_metadata(R12EntityMetadata{7, c.children});
    document.push_entity(CadEntity(polyline));
    std::vector<R12EntityRecord> records = {
        wm_record("POLYLINE", {{5, " 60 "}}, 99), wm_record("VERTEX", {}, 99), wm_record("VERTEX", {}, 99),
        wm_record("VERTEX", {}, 99),            wm_record("SEQEND", {}, 99),  wm_record("LINE", {}, 99)};
    ASSERT_TRUE(attach_r12_record_metadata(document, records, {}).ok()) << c.what;
    EXPECT_EQ(records[0].viewport_index, Index(7)) << c.what;
    const List got = {records[1].viewport_index, records[2].viewport_index, records[3].viewport_index,
                      records[4].viewport_index};
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(records[5].viewport_index, Index(99)) << c.what << ": a record of no entity keeps its slot";
  }
  // An entity without metadata clears the head's slot and leaves the children alone.
  CadDocument document;
  Polyline3D polyline;
  polyline.common.handle = 0x60;
  document.push_entity(CadEntity(polyline));
  std::vector<R12EntityRecord> records = {wm_record("POLYLINE", {{5, "60"}}, 99), wm_record("VERTEX", {}, 99),
                                          wm_record("SEQEND", {}, 99)};
  ASSERT_TRUE(attach_r12_record_metadata(document, records, {}).ok());
  EXPECT_EQ(records[0].viewport_index, std::nullopt);
  EXPECT_EQ(records[1].viewport_index, Index(99));
  EXPECT_EQ(records[2].viewport_index, Index(99));
}

TEST(R12RecordMetadata, AttributeRecordsTakeTheIndexesOfTheirAttributes) {
  CadDocument document;
  Insert insert;
  insert.common.handle = 0x70;
  insert.common.set_r12_metadata(R12EntityMetadata{std::nullopt, {1, 2, 3}});
  insert.attributes.resize(2);
  insert.attributes[0].common.handle = 0x71;
  insert.attributes[0].common.set_r12_metadata(R12EntityMetadata{5, {}});
  insert.attributes[1].common.handle = 0x72;
  document.push_entity(CadEntity(insert));
  std::vector<R12EntityRecord> records = {
      wm_record("INSERT", {{5, "70"}, {66, "1"}}), wm_record("ATTRIB", {}), wm_record("ATTRIB", {}),
      wm_record("SEQEND", {})};
  ASSERT_TRUE(attach_r12_record_metadata(document, records, {}).ok());
  // The attributes override what the INSERT's list gives their records.
  EXPECT_EQ(records[1].viewport_index, Index(5));
  EXPECT_EQ(records[2].viewport_index, std::nullopt);
  EXPECT_EQ(records[3].viewport_index, Index(3));

  // An ATTRIB record that carries its own handle takes its attribute's index
  // as the record of an entity of the document.
  std::vector<R12EntityRecord> own = {wm_record("ATTRIB", {{5, "71"}}, 9)};
  ASSERT_TRUE(attach_r12_record_metadata(document, own, {}).ok());
  EXPECT_EQ(own[0].viewport_index, Index(5));
}

TEST(R12RecordMetadata, CompoundSpans) {
  struct Case {
    const char* what;
    std::vector<R12EntityRecord> records;
    std::size_t i;
    std::pair<std::size_t, std::size_t> span;
  };
  const Case cases[] = {
      {"polyline with vertices and SEQEND",
       {wm_record("POLYLINE", {}), wm_record("VERTEX", {}), wm_record("VERTEX", {}), wm_record("SEQEND", {}),
        wm_record("LINE", {})},
       0,
       {1, 4}},
      {"polyline without SEQEND",
       {wm_record("POLYLINE", {}), wm_record("VERTEX", {}), wm_record("LINE", {})},
       0,
       {1, 2}},
      {"insert with attributes", {wm_record("INSERT", {{66, "1"}}), wm_record("ATTRIB", {}), wm_record("SEQEND", {})},
       0, {1, 3}},
      {"insert whose group 66 is 0", {wm_record("INSERT", {{66, "0"}}), wm_record("ATTRIB", {}), wm_record("SEQEND", {})},
       0, {1, 1}},
      {"insert takes no vertices", {wm_record("INSERT", {{66, "1"}}), wm_record("VERTEX", {}), wm_record("SEQEND", {})},
       0, {1, 1}},
      {"the last record", {wm_record("LINE", {}), wm_record("POLYLINE", {})}, 1, {2, 2}},
      {"another kind", {wm_record("LINE", {}), wm_record("VERTEX", {})}, 0, {1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(r12_compound_span(c.records, c.i), c.span) << c.what;
}

// A VIEWPORT record loses its own "ACAD" data and gets the legacy record of
// its entity; the data of other applications stays in front of it.
TEST(R12LegacyViewportData, ReplacesTheAcadRunOfViewportRecords) {
  CadDocument document = new_document();
  LayerRecord hidden;
  hidden.name = "Hidden";
  hidden.handle = 0x90;
  ASSERT_TRUE(document.layers.add(hidden).ok());
  Viewport viewport;
  viewport.common.handle = 0x80;
  viewport.twist_angle = 0.5;
  viewport.view_height = 40.0;
  viewport.view_center = {3.0, 4.0, 0.0};
  viewport.frozen_layers = {0x90};
  document.push_entity(CadEntity(viewport));
  Line line;
  line.common.handle = 0x81;
  document.push_entity(CadEntity(line));

  const R12PairList own = {{5, "80"},    {8, "0"},        {1001, "OTHER"}, {1000, "kept"},
                           {1001, "acad"}, {1000, "MVIEW"}, {1070, "3"},    {1001, "LAST"},
                           {1070, "1"}};
  std::vector<R12EntityRecord> records = {wm_record("VIEWPORT", own), wm_record("VIEWPORT", {{5, "81"}, {1001, "ACAD"}}),
                                          wm_record("VIEWPORT", {{5, "82"}, {1001, "ACAD"}}),
                                          wm_record("LINE", {{5, "80"}, {1001, "ACAD"}})};
  const std::vector<R12EntityRecord> before = records;
  ASSERT_TRUE(attach_legacy_viewport_xdata(document, records).ok());

  const R12PairList& pairs = records[0].pairs;
  const Pairs kept = {{5, "80"}, {8, "0"}, {1001, "OTHER"}, {1000, "kept"}, {1001, "LAST"}, {1070, "1"}};
  ASSERT_GT(pairs.size(), kept.size() + 20);
  EXPECT_EQ(wm_pairs(pairs, 0, kept.size()), kept);
  // The legacy group: application, kind, brace, version, target and
  // direction points, then twist (radians), view height and view centre.
  const Pairs head = {{1001, "ACAD"}, {1000, "MVIEW"}, {1002, "{"}};
  const std::size_t legacy = kept.size();
  EXPECT_EQ(wm_pairs(pairs, legacy, legacy + 3), head);
  const Numbers version = {{1070, 16.0}};
  EXPECT_EQ(wm_numbers(pairs, legacy + 3, legacy + 4), version);
  const Numbers view = {{1040, 0.5}, {1040, 40.0}, {1040, 3.0}, {1040, 4.0}};
  EXPECT_EQ(wm_numbers(pairs, legacy + 10, legacy + 14), view);
  const std::string* frozen = r12_group_text(pairs, 1003);
  EXPECT_EQ(frozen != nullptr ? *frozen : std::string("<missing>"), "Hidden");
  EXPECT_EQ(wm_pairs(pairs, pairs.size() - 1), (Pairs{{1002, "}"}}));
  // A handle of another kind, one of no entity and a record of another type
  // stay as they were.
  for (std::size_t i = 1; i < records.size(); ++i) EXPECT_EQ(wm_pairs(records[i].pairs), wm_pairs(before[i].pairs)) << i;
}

}  // namespace
}  // namespace kestrand
