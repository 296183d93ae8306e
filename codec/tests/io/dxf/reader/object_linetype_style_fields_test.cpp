// Line-style definitions and components keep their typed fields: defaults by
// kind, entry lists built from counts, the 16-byte identifier, and the pairs
// of other markers left as items; the writer puts the fields back.
#include <gtest/gtest.h>

#include <string>

#include "object_round_trip_support.h"

namespace kestrand {
namespace {

using testing::object_at;
using testing::read_objects;

// The record 1F of `type` with `body` after its own marker.
std::string ls_record(const std::string& type, const std::string& marker, const std::string& body) {
  // The body must consist of whole code and value lines, each ended by a newline. The handle is
  // fixed at 1F because ls_object looks the record up by it.
  return "0\n" + type + "\n5\n1F\n330\n2\n100\n" + marker + "\n" + body;
}

const LinetypeStyleObject* ls_object(const testing::ObjectReadRun& run) {
  // The result points into run, so run has to be a named variable that outlives it. Callers test
  // for null before they use it.
  return object_at<LinetypeStyleObject>(run, 0x1F);
}

const LinetypeStyleComponent& ls_component(const LinetypeStyleObject& object) {
  // The fallback is static because the function returns a reference, and a local object would be
  // gone by then. It is used when the record has no typed data or holds a definition.
  static const LinetypeStyleComponent none;
  if (!object.typed) return none;
  const auto* component = std::get_if<LinetypeStyleComponent>(object.typed.get());
  return component ? *component : none;
}

TEST(ReaderLinetypeStyleFields, RealDefaultsDependOnTheKind) {
  // Only 90 is given, so 40, 41 and 42 show their defaults. They are 1.0 for a symbol, while 40
  // and 41 of a definition and 41 and 42 of a stroke pattern start at 0.0.
  const auto symbol = read_objects(ls_record("LSSYMBOLCOMPONENT", "AcDbLSSymbolComponent", "90\n7\n"));
  ASSERT_NE(ls_object(symbol), nullptr);
  const LinetypeStyleComponent& c = ls_component(*ls_object(symbol));
  EXPECT_EQ(c.real_40, 1.0);
  EXPECT_EQ(c.int_90, 7);
  ASSERT_TRUE(std::holds_alternative<SymbolComponentData>(c.payload));
  EXPECT_EQ(std::get<SymbolComponentData>(c.payload).real_41, 1.0);
  EXPECT_EQ(std::get<SymbolComponentData>(c.payload).real_42, 1.0);

  // The type name is in lower case here and must still give a typed definition.
  const auto definition = read_objects(ls_record("lsdefinition", "AcDbLSDefinition", "1\nDASH\n292\n1\n"));
  ASSERT_NE(ls_object(definition), nullptr);
  ASSERT_TRUE(ls_object(definition)->typed);
  const auto& d = std::get<LinetypeStyleDefinition>(*ls_object(definition)->typed);
  EXPECT_EQ(d.text_1, "DASH");
  EXPECT_EQ(d.real_40, 0.0);
  EXPECT_EQ(d.real_41, 0.0);
  EXPECT_TRUE(d.flag_292);
  EXPECT_FALSE(d.flag_293);

  const auto pattern = read_objects(ls_record("LSSTROKEPATTERNCOMPONENT", "AcDbLSStrokePatternComponent", "281\n6\n"));
  ASSERT_NE(ls_object(pattern), nullptr);
  const auto& p = std::get<StrokePatternData>(ls_component(*ls_object(pattern)).payload);
  EXPECT_EQ(p.real_41, 0.0);
  EXPECT_EQ(p.real_42, 0.0);
  // The 6 given for 281 is not kept and reads as 2, whereas the 3 in the next record is kept as it
  // stands.
  EXPECT_EQ(p.mode_281, 2);

  // The pattern's own values, each from its group.
  const auto given = read_objects(ls_record("LSSTROKEPATTERNCOMPONENT", "AcDbLSStrokePatternComponent",
                                            "290\n1\n291\n0\n92\n70000\n41\n0.25\n42\n0.75\n281\n3\n"));
  ASSERT_NE(ls_object(given), nullptr);
  const auto& g = std::get<StrokePatternData>(ls_component(*ls_object(given)).payload);
  EXPECT_TRUE(g.flag_290);
  EXPECT_FALSE(g.flag_291);
  // 70000 does not fit in 16 bits; a reader that narrowed it would give 4464.
  EXPECT_EQ(g.int_92, 70000);
  EXPECT_EQ(g.real_41, 0.25);
  EXPECT_EQ(g.real_42, 0.75);
  EXPECT_EQ(g.mode_281, 3);
}

// Every component kind reads its shared fields from their groups: the text
// from 1, the real from 40, and the byte from the low 8 bits of 280
// (265 = 0x109 keeps 9).
TEST(ReaderLinetypeStyleFields, ComponentsReadTheirSharedFields) {
  const std::pair<const char*, const char*> kinds[] = {
      {"LSSYMBOLCOMPONENT", "AcDbLSSymbolComponent"},
      {"LSCOMPOUNDCOMPONENT", "AcDbLSCompoundComponent"},
      {"LSSTROKEPATTERNCOMPONENT", "AcDbLSStrokePatternComponent"},
      {"LSPOINTCOMPONENT", "AcDbLSPointComponent"},
      {"LSINTERNALCOMPONENT", "AcDbLSInternalComponent"},
  };
  for (const auto& [type, marker] : kinds) {
    SCOPED_TRACE(type);
    const auto run = read_objects(ls_record(type, marker, "1\nDots\n40\n2.5\n280\n265\n"));
    ASSERT_NE(ls_object(run), nullptr);
    const LinetypeStyleComponent& c = ls_component(*ls_object(run));
    EXPECT_EQ(c.text_1, "Dots");
    // 2.5 is neither of the defaults 0.0 and 1.0, so a kind that ignored its 40 would fail.
    EXPECT_EQ(c.real_40, 2.5);
    EXPECT_EQ(c.byte_280, 9);
  }
}

// Each flag of a definition is read from its own group code: one flag set at
// a time sets that field and no other.
TEST(ReaderLinetypeStyleFields, DefinitionFlagsComeFromTheirOwnCodes) {
  for (int code = 290; code <= 294; ++code) {
    const auto run =
        read_objects(ls_record("LSDEFINITION", "AcDbLSDefinition", "1\nDASH\n" + std::to_string(code) + "\n1\n"));
    ASSERT_NE(ls_object(run), nullptr) << code;
    ASSERT_TRUE(ls_object(run)->typed) << code;
    const auto& d = std::get<LinetypeStyleDefinition>(*ls_object(run)->typed);
    const bool flags[] = {d.flag_290, d.flag_291, d.flag_292, d.flag_293, d.flag_294};
    // For code 292 only index 2, flag_292, may be true; the other four must stay false.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(flags[k], k == code - 290) << "group " << code << ", flag " << 290 + k;
    // An empty list shows that the typed pairs are not kept a second time as items, and that the
    // record's own marker is not kept when nothing is left over.
    EXPECT_TRUE(ls_object(run)->items.empty()) << code;
  }
}

TEST(ReaderLinetypeStyleFields, StrokeCountsBuildExactlyThatManyEntries) {
  struct Case {
    const char* body;
    std::size_t strokes;
    double last_43;
  };
  const Case cases[] = {
      {"93\n3\n43\n1.5\n43\n2.5\n", 3, 0.0},         // the third stroke takes the default
      {"93\n0\n43\n1\n43\n2\n43\n3\n43\n4\n43\n5\n", 0, 0.0},  // drained all the same
      {"93\n1\n43\n4.5\n43\n9\n294\n1\n", 1, 4.5},       // values beyond the count are dropped
      {"93\n-2\n43\n1\n", 0, 0.0},
  };
  // The count in 93 decides the size and the 43 values only fill it. A count of 3 with two values
  // gives 1.5, 2.5 and 0.0, and a count of -2 gives no stroke at all.
  for (const Case& c : cases) {
    const auto run = read_objects(ls_record("LSSTROKEPATTERNCOMPONENT", "AcDbLSStrokePatternComponent", c.body));
    ASSERT_NE(ls_object(run), nullptr) << c.body;
    const auto& p = std::get<StrokePatternData>(ls_component(*ls_object(run)).payload);
    ASSERT_EQ(p.strokes.size(), c.strokes) << c.body;
    // Counts of 0 and -2 leave the list empty, and back() on an empty vector is undefined.
    if (!p.strokes.empty()) {
      EXPECT_EQ(p.strokes.back().real_43, c.last_43) << c.body;
    }
    // The surplus 43 and 294 values must be consumed, not just left out of the strokes; otherwise
    // they would turn up here as items.
    EXPECT_TRUE(ls_object(run)->items.empty()) << c.body;
  }
  // Here 294 follows the 43 of a stroke within the count, so it belongs to that stroke. In the
  // third case above it follows a surplus 43.
  const auto run = read_objects(ls_record("LSSTROKEPATTERNCOMPONENT", "AcDbLSStrokePatternComponent",
                                          "93\n1\n43\n4.5\n294\n1\n"));
  EXPECT_TRUE(std::get<StrokePatternData>(ls_component(*ls_object(run)).payload).strokes[0].flag_294);
  // No 43 follows the count, so the entries come from the number alone. The limit keeps a damaged
  // count from deciding how much memory is taken.
  const auto many = read_objects(ls_record("LSSTROKEPATTERNCOMPONENT", "AcDbLSStrokePatternComponent", "93\n200000\n"));
  EXPECT_EQ(std::get<StrokePatternData>(ls_component(*ls_object(many)).payload).strokes.size(), 100000u)
      << "a count past 100,000 builds 100,000 entries";
}

TEST(ReaderLinetypeStyleFields, InternalCompoundAndPointPayloads) {
  struct InternalCase {
    const char* body;
    std::optional<std::int32_t> int_98;
  };
  // Group 297 decides whether 98 counts. With 297 at 0 the 98 of 5 is ignored and the field stays
  // empty; with 297 at 1 a missing 98 gives 0 and a present one gives 5.
  const InternalCase internal_cases[] = {
      {"297\n0\n98\n5\n96\n3\n", std::nullopt}, {"297\n1\n96\n3\n", 0}, {"297\n1\n98\n5\n96\n3\n", 5}};
  for (const InternalCase& c : internal_cases) {
    const auto run = read_objects(ls_record("LSINTERNALCOMPONENT", "AcDbLSInternalComponent", c.body));
    ASSERT_NE(ls_object(run), nullptr);
    const auto& internal = std::get<InternalComponentData>(ls_component(*ls_object(run)).payload);
    EXPECT_EQ(internal.int_98, c.int_98) << c.body;
    // The 96 comes last in each body, so this also shows that an ignored or missing 98 does not
    // upset the pair after it.
    EXPECT_EQ(internal.int_96, 3) << c.body;
  }

  const auto compound = read_objects(
      ls_record("LSCOMPOUNDCOMPONENT", "AcDbLSCompoundComponent", "340\nA1\n41\n2.5\n340\nA2\n340\nA3\n"));
  ASSERT_NE(ls_object(compound), nullptr);
  // Each 340 starts a new entry and a 41 goes to the entry before it, so A1 gets 2.5 while A2 and
  // A3 keep 0.0.
  const std::vector<CompoundEntry> entries = {{0xA1, 2.5}, {0xA2, 0.0}, {0xA3, 0.0}};
  EXPECT_EQ(std::get<std::vector<CompoundEntry>>(ls_component(*ls_object(compound)).payload), entries);

  const auto point = read_objects(ls_record("LSPOINTCOMPONENT", "AcDbLSPointComponent",
                                            "93\n2\n340\nB0\n341\nB1\n290\n1\n42\n0.5\n341\nB2\n96\n4\n96\n8\n"));
  ASSERT_NE(ls_object(point), nullptr);
  const auto& points = std::get<PointComponentData>(ls_component(*ls_object(point)).payload);
  // In a point component 340 belongs to the component itself, and it is 341 that starts an entry.
  EXPECT_EQ(points.handle_340, 0xB0u);
  ASSERT_EQ(points.entries.size(), 2u);
  EXPECT_EQ(points.entries[0].handle_341, 0xB1u);
  EXPECT_TRUE(points.entries[0].flag_290);
  EXPECT_EQ(points.entries[0].real_42, 0.5);
  EXPECT_EQ(points.entries[1].handle_341, 0xB2u);
  // The flag set for B1 must not carry over to B2, which has no 290 of its own.
  EXPECT_FALSE(points.entries[1].flag_290);
  // B2 has two 96 pairs, 4 and then 8, and the later one wins.
  EXPECT_EQ(points.entries[1].int_96, 8);
}

TEST(ReaderLinetypeStyleFields, IdentifierAndPairsOfOtherMarkers) {
  // 20 bytes keep the first 16; a second 310 and a 90 under another marker
  // stay as items; a component's own 91 is dropped.
  const auto run = read_objects(
      "0\nLSSYMBOLCOMPONENT\n5\n1F\n90\n5\n100\nAcDbLSSymbolComponent\n"
      "310\n0102030405060708090A0B0C0D0E0F1011121314\n310\nFF\n91\n6\n");
  ASSERT_NE(ls_object(run), nullptr);
  const LinetypeStyleComponent& c = ls_component(*ls_object(run));
  const std::array<std::uint8_t, 16> id = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(c.id_310, id);
  // The 90 with value 5 stands before the component's marker, so it must not reach the typed
  // field, which stays 0.
  EXPECT_EQ(c.int_90, 0);
  // The leftover pairs keep their file order, and the markers are kept with them so that each pair
  // can still be placed under the right one.
  const std::vector<DataItem> items = {{100, std::string()},
                                       {90, std::int32_t{5}},
                                       {100, std::string("AcDbLSSymbolComponent")},
                                       {310, std::vector<std::uint8_t>{0xFF}}};
  EXPECT_EQ(ls_object(run)->items, items);

  const auto short_id = read_objects(ls_record("LSDEFINITION", "AcDbLSDefinition", "310\nA1B2C3D4\n"));
  ASSERT_NE(ls_object(short_id), nullptr);
  // The list names four bytes and the language sets the other twelve to zero, so a short
  // identifier is expected to be filled up with zeros at its end.
  const std::array<std::uint8_t, 16> padded = {0xA1, 0xB2, 0xC3, 0xD4};
  EXPECT_EQ(std::get<LinetypeStyleDefinition>(*ls_object(short_id)->typed).id_310, padded);
}

TEST(ReaderLinetypeStyleFields, WrittenFieldsReadBackUnchanged) {
  const std::string records[] = {
      ls_record("LSDEFINITION", "AcDbLSDefinition",
                "1\nDASHDOT\n310\n00112233445566778899AABBCCDDEEFF\n40\n0.25\n41\n2\n340\nC1\n90\n1\n91\n2\n92\n3\n"
                "290\n1\n294\n1\n"),
      ls_record("LSSYMBOLCOMPONENT", "AcDbLSSymbolComponent", "1\nsym\n40\n3\n280\n9\n41\n0.5\n290\n1\n340\nC2\n"),
      ls_record("LSCOMPOUNDCOMPONENT", "AcDbLSCompoundComponent", "340\nC3\n41\n1.5\n340\nC4\n41\n2.5\n"),
      ls_record("LSPOINTCOMPONENT", "AcDbLSPointComponent", "93\n1\n340\nC5\n341\nC6\n295\n1\n43\n7.5\n95\n4\n"),
      ls_record("LSINTERNALCOMPONENT", "AcDbLSInternalComponent",
                "93\n2\n43\n1\n44\n2\n45\n3\n94\n4\n95\n5\n296\n1\n43\n6\n281\n3\n97\n8\n297\n1\n98\n9\n"),
  };
  for (const std::string& record : records) {
    const auto first = read_objects(record);
    ASSERT_NE(ls_object(first), nullptr) << record;
    // Both reads must have produced typed data before the comparison below, which dereferences it.
    ASSERT_TRUE(ls_object(first)->typed) << record;
    writer_test::Fixture fixture(DwgVersion::AC1032);
    ASSERT_TRUE(write_objects_section(fixture.context, first.document).ok());
    // The section frame around the record reads as two unknown records.
    const std::string written = fixture.writer.output();
    const auto second = read_objects(written);
    ASSERT_NE(ls_object(second), nullptr) << written;
    ASSERT_TRUE(ls_object(second)->typed) << written;
    // The typed values of the two reads are compared, not the texts, so the writer may format a
    // number differently, such as the 2 given for 41, as long as it reads back equal.
    EXPECT_EQ(*ls_object(second)->typed, *ls_object(first)->typed) << written;
  }
}

}  // namespace
}  // namespace kestrand
