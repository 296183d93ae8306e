// What the AC1009 writer puts on the records beside their groups: the
// viewport indexes of entities and of the parts of compound entities, and the
// shape number and STYLE position of SHAPE records.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/r12/metadata.h"
#include "io/dwg/r12/writer_metadata.h"

namespace kestrand {
namespace {

// The viewport and style slots are left unset, so whatever a test later finds there was put there
// by the call under test or by the test itself.
R12EntityRecord md12_record(std::string type, R12PairList pairs) {
  R12EntityRecord record;
  record.type_name = std::move(type);
  record.pairs = std::move(pairs);
  return record;
}

// Upper-case hex without a prefix, as group 5 holds a handle: 0x100 becomes "100". The records
// below are tied to their entities through this text alone.
std::string md12_hex(std::uint64_t handle) { return fmt::format("{:X}", handle); }

// Each record's viewport index, "-" when absent.
std::string md12_indexes(const std::vector<R12EntityRecord>& records) {
  std::string out;
  for (const R12EntityRecord& record : records) {
    // The space follows the last record too, so the expected strings end with one.
    out += record.viewport_index ? std::to_string(*record.viewport_index) : std::string("-");
    out += ' ';
  }
  return out;
}

// The head record finds its entity by the handle in group 5. Its parts carry no handle, so they
// can only take their indexes from their place after the head.
TEST(R12RecordMetadata, CompoundPartsTakeTheirViewportIndexes) {
  struct Case {
    const char* what;
    // The last value belongs to SEQEND and the ones before it to the vertices in order. With {1,
    // 2} the first VERTEX takes 1, the other two stay empty and SEQEND takes 2.
    std::vector<std::optional<std::uint16_t>> children;
    std::string indexes;
  };
  const std::vector<Case> cases = {
      {"one per part", {1, 2, 3, 4}, "9 1 2 3 4 5 "},
      {"fewer than the parts", {1, 2}, "9 1 - - 2 5 "},
      {"none", {}, "9 - - - - 5 "},
  };
  for (const Case& c : cases) {
    CadDocument document = new_document();
    Polyline3D polyline;
    // The metadata has to be set before the add, because the document receives an entity built
    // from this local object.
    polyline.common.set_r12_metadata(R12EntityMetadata{9, c.children});
    ASSERT_TRUE(document.add_entity(CadEntity(polyline)).ok());
    const std::string head = md12_hex(document.entities.back()->common().handle);
    std::vector<R12EntityRecord> records = {
        md12_record("POLYLINE", {{5, head}}), md12_record("VERTEX", {}), md12_record("VERTEX", {}),
        md12_record("VERTEX", {}), md12_record("SEQEND", {}),
        // A record of no entity keeps its slots.
        md12_record("LINE", {{5, "FFFFF"}})};
    // Filled in beforehand, so the closing 5 in the expected strings shows that the slot is
    // neither cleared nor given a value of the polyline.
    records.back().viewport_index = 5;
    ASSERT_TRUE(attach_r12_record_metadata(document, records, {}).ok()) << c.what;
    EXPECT_EQ(md12_indexes(records), c.indexes) << c.what;
  }
}

TEST(R12RecordMetadata, AttributesAndSpans) {
  CadDocument document = new_document();
  Insert insert;
  insert.block_name = "DOOR";
  for (std::uint16_t i = 0; i < 3; ++i) {
    Attrib attribute;
    attribute.common.handle = 0x100 + i;
    // The middle attribute has no index, which must leave its ATTRIB record empty and not pull the
    // next value forward. The cast is needed because the sum is an int, which braces refuse to
    // narrow.
    if (i != 1) attribute.common.set_r12_metadata(R12EntityMetadata{static_cast<std::uint16_t>(20 + i), {}});
    insert.attributes.push_back(attribute);
  }
  ASSERT_TRUE(document.add_entity(CadEntity(insert)).ok());
  const std::string head = md12_hex(document.entities.back()->common().handle);
  // Two ATTRIB records for three attributes; then the same INSERT without
  // group 66, whose following ATTRIB is no part of it.
  std::vector<R12EntityRecord> records = {md12_record("INSERT", {{5, head}, {66, "1"}}), md12_record("ATTRIB", {}),
                                          md12_record("ATTRIB", {}), md12_record("SEQEND", {}),
                                          md12_record("INSERT", {{5, head}, {66, "0"}}), md12_record("ATTRIB", {})};
  ASSERT_TRUE(attach_r12_record_metadata(document, records, {}).ok());
  // The first ATTRIB takes 20 and the second stands for the attribute without an index. The third
  // attribute's 22 has no record and must not slip on to SEQEND.
  EXPECT_EQ(md12_indexes(records), "- 20 - - - - ");
  // A span runs from the first part to one past the last, SEQEND included: records 1, 2 and 3 give
  // {1, 4}.
  EXPECT_EQ(r12_compound_span(records, 0), (std::pair<std::size_t, std::size_t>{1, 4}));
  EXPECT_EQ(r12_compound_span(records, 4), (std::pair<std::size_t, std::size_t>{5, 5}));
  // A record that heads nothing gives an empty span just after itself. For the last record both
  // ends equal the list size, so they must not be used as an index.
  EXPECT_EQ(r12_compound_span(records, 5), (std::pair<std::size_t, std::size_t>{6, 6}));
}

TEST(R12RecordMetadata, ShapeNumbersAndStyles) {
  CadDocument document = new_document();
  TextStyleRecord shapes;
  shapes.name = "SHAPES";
  shapes.handle = document.take_handle();
  ASSERT_TRUE(document.text_styles.add(shapes).ok());
  // The lookup spelling may differ from the stored one, so the expected text below takes the name
  // from the style itself.
  const std::uint64_t standard = document.text_styles.get("STANDARD")->handle;
  struct Case {
    const char* what;
    std::int32_t number;
    std::string name;
    std::optional<std::uint64_t> style_handle;
    std::string style_name;
    std::string result;  // "70=n 7=style @position" or the failure text
  };
  // The name is parsed only when the number is 0 and no style handle is set. Surrounding spaces
  // and one sign are accepted, so "-1" parses and then fails the range check, while "++5" fails as
  // no number.
  const std::vector<Case> cases = {
      {"stored number", 65, "X", std::nullopt, "SHAPES", "70=65 7=SHAPES @1"},
      {"number from the name", 0, " 12 ", std::nullopt, "", "70=12 7=" + document.text_styles.get("STANDARD")->name + " @0"},
      {"style handle keeps 0", 0, "12", shapes.handle, "", "70=0 7=SHAPES @1"},
      {"signed name", 0, "+7", std::nullopt, "shapes", "70=7 7=SHAPES @1"},
      {"negative name", 0, "-1", std::nullopt, "", "AC1009 SHAPE number -1 must be between 0 and 255"},
      {"two signs", 0, "++5", std::nullopt, "", "AC1009 SHAPE ++5 requires a numeric shape_number"},
      {"not a number", 0, "ABC", std::nullopt, "", "AC1009 SHAPE ABC requires a numeric shape_number"},
      {"number above a byte", 256, "X", std::nullopt, "", "AC1009 SHAPE number 256 must be between 0 and 255"},
      {"unknown style", 1, "X", std::nullopt, "NOPE", "AC1009 SHAPE references unavailable style NOPE"},
      {"style without a record", 1, "X", standard + 1000, "", "AC1009 SHAPE references unavailable style "},
  };
  for (const Case& c : cases) {
    // The copy keeps the style handles that the cases refer to, without the shapes added by
    // earlier cases.
    CadDocument copy = document;
    Shape shape;
    shape.shape_number = c.number;
    shape.shape_name = c.name;
    shape.style_handle = c.style_handle;
    shape.style_name = c.style_name;
    ASSERT_TRUE(copy.add_entity(CadEntity(shape)).ok());
    const std::string head = md12_hex(copy.entities.back()->common().handle);
    // Groups 70 and 7 start with stale values. They must be removed and the new ones appended,
    // which turns the order 5, 70, 7, 40 into 5, 40, 70, 7.
    std::vector<R12EntityRecord> records = {md12_record("SHAPE", {{5, head}, {70, "1"}, {7, "OLD"}, {40, "2"}})};
    // The order of this list gives the expected style positions: STANDARD is 0 and SHAPES is 1.
    const std::vector<R12EntityRecord> styles = {md12_record("STYLE", {{5, md12_hex(standard)}, {2, "STANDARD"}}),
                                                 md12_record("STYLE", {{5, md12_hex(shapes.handle)}, {2, "SHAPES"}})};
    auto done = attach_r12_record_metadata(copy, records, styles);
    std::string result;
    if (!done.ok()) {
      result = done.error().text();
    } else {
      const R12EntityRecord& r = records[0];
      // This has to stop the test on a mismatch, since the lines below index up to the fourth
      // pair.
      ASSERT_EQ(r.pairs.size(), 4u) << c.what;
      EXPECT_EQ(r.pairs[1].code, 40) << c.what;
      result = fmt::format("70={} 7={} @{}", r.pairs[2].value, r.pairs[3].value,
                           r.style_index ? std::to_string(*r.style_index) : "-");
    }
    EXPECT_EQ(result, c.result) << c.what;
  }
  // A style that the STYLE list lacks, and a SHAPE record naming another kind.
  CadDocument copy = document;
  Shape shape;
  shape.shape_number = 1;
  // The document does have this style, so the lookup succeeds and the failure comes from the empty
  // STYLE list passed below.
  shape.style_name = "SHAPES";
  ASSERT_TRUE(copy.add_entity(CadEntity(shape)).ok());
  std::vector<R12EntityRecord> records = {md12_record("SHAPE", {{5, md12_hex(copy.entities.back()->common().handle)}})};
  EXPECT_EQ(attach_r12_record_metadata(copy, records, {}).error().text(),
            "AC1009 SHAPE style is unavailable in the native STYLE table");
  ASSERT_TRUE(copy.add_entity(CadEntity(Line{})).ok());
  // The handle is valid but belongs to the line just added, so finding an entity is not enough:
  // its kind must match too.
  records = {md12_record("SHAPE", {{5, md12_hex(copy.entities.back()->common().handle)}})};
  EXPECT_EQ(attach_r12_record_metadata(copy, records, {}).error().text(), "AC1009 SHAPE identity is unavailable");
}

// On read, an entity that is no compound keeps the viewport index of its own
// record; one whose record has none gets no metadata.
TEST(R12RecordMetadata, ASimpleEntityKeepsItsOwnViewportIndexOnRead) {
  CadDocument document = new_document();
  ASSERT_TRUE(document.add_entity(CadEntity(Line{})).ok());
  // Read before the next add, after which the back of the list is the other line.
  const std::uint64_t indexed = document.entities.back()->common().handle;
  ASSERT_TRUE(document.add_entity(CadEntity(Line{})).ok());
  const std::uint64_t plain = document.entities.back()->common().handle;
  std::vector<R12EntityRecord> records = {md12_record("LINE", {{5, md12_hex(indexed)}}),
                                          md12_record("LINE", {{5, md12_hex(plain)}})};
  // A value above 255 shows that the index is not cut down to a byte on the way.
  records[0].viewport_index = 300;
  ASSERT_TRUE(apply_r12_metadata(document, records, {}, {}).ok());
  const auto& first = document.entity(indexed)->common().r12_metadata();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->viewport_index, std::optional<std::uint16_t>(300));
  EXPECT_FALSE(document.entity(plain)->common().r12_metadata().has_value());
}

}  // namespace
}  // namespace kestrand
