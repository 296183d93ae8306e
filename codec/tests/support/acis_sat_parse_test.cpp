// SAT text parsing: header lines, record splitting and record fields.
#include <gtest/gtest.h>

#include <cmath>

#include "support/acis_sab.h"
#include "support/acis_sat.h"

namespace kestrand {
namespace {

constexpr const char* kProduct = "@8 Modeller @8 ACIS 7.0 @24 Thu Jan 01 00:00:00 2023\n";
constexpr const char* kUnits = "1 9.9999999999999995e-007 1e-010\n";

AcisModel parsed(const std::string& text) {
  auto model = parse_sat(text);
  EXPECT_TRUE(model.ok()) << text;
  return model.ok() ? std::move(model).value() : AcisModel{};
}

TEST(SatParse, VersionLineAndFailures) {
  struct Case {
    std::string text;
    std::optional<SatParseError> error;
  };
  const Case cases[] = {
      {" \n\t ", SatParseError{SatParseError::Empty, "", 0}},
      {"abc 0 1 0", SatParseError{SatParseError::BadVersionLine, "invalid version: abc", 0}},
      {"-700 0 1 0", SatParseError{SatParseError::BadVersionLine, "invalid version: -700", 0}},
      {"700 0 1 0\n" + std::string(kProduct), SatParseError{SatParseError::MissingUnitsLine, "missing", 0}},
      {"+700 0 1 0", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto model = parse_sat(c.text);
    if (c.error) {
      ASSERT_FALSE(model.ok()) << c.text;
      EXPECT_EQ(model.error().kind, c.error->kind) << c.text;
      EXPECT_EQ(model.error().message, c.error->message) << c.text;
    } else {
      ASSERT_TRUE(model.ok()) << c.text;
      EXPECT_EQ(model->header.version_number(), 700u);
    }
  }
}

TEST(SatParse, HeaderValues) {
  const std::string records = "body $-1 -1 $-1 $1 $-1 $2 #\nlump $-1 -1 $-1 $2 #\nshell $-1 -1 $-1 #\n";
  const AcisModel model = parsed("700 10 1 1\n" + std::string(kProduct) + kUnits + records);
  EXPECT_EQ(model.header.record_count, 3u);
  EXPECT_EQ(model.header.body_count, 1u);
  EXPECT_TRUE(model.header.history_flag);
  EXPECT_EQ(model.header.product_id, "Modeller");
  EXPECT_EQ(model.header.acis_version, "ACIS 7.0");
  EXPECT_EQ(model.header.date, "Thu Jan 01 00:00:00 2023");
  EXPECT_EQ(model.header.units, 1.0);
  EXPECT_EQ(model.header.resabs, 1e-6);
  EXPECT_EQ(model.header.resnor, 1e-10);

  const AcisModel plain =
      parsed("700 0 1 x\n8 Modeller 8 ACIS 7.0 24 Thu Jan 01 00:00:00 2023\nx y\n" + records);
  EXPECT_FALSE(plain.header.history_flag);
  EXPECT_EQ(plain.header.product_id, "Modeller");
  EXPECT_EQ(plain.header.acis_version, "ACIS 7.0");
  EXPECT_EQ(plain.header.date, "Thu Jan 01 00:00:00 2023");
  EXPECT_EQ(plain.header.units, 1e-6);
  EXPECT_EQ(plain.header.resabs, 1e-6);
  EXPECT_FALSE(plain.header.resnor);

  // A units line of one number: the absent second one is 1e-6, as an unreadable one is.
  const AcisModel one_unit = parsed("700 0 1 0\n" + std::string(kProduct) + "25.4\n" + records);
  EXPECT_EQ(one_unit.header.units, 25.4);
  EXPECT_EQ(one_unit.header.resabs, 1e-6);
  EXPECT_FALSE(one_unit.header.resnor);

  const AcisModel short_date = parsed("700 0 1 0\n@8 Modeller @8 ACIS 7.0 @99 Thu Jan  \n" + std::string(kUnits));
  EXPECT_EQ(short_date.header.date, "Thu Jan");

  // A count that ends inside a UTF-8 character leaves that string unreadable.
  const AcisModel cut = parsed("700 0 1 0\n@1 \xC3\xA9 @8 ACIS 7.0 @4 Date\n" + std::string(kUnits));
  EXPECT_EQ(cut.header.product_id, "");
  // So does a string that would start on a byte inside a character.
  const AcisModel inside = parsed("700 0 1 0\n@1\xA9 @8 ACIS 7.0 @4 Date\n" + std::string(kUnits));
  EXPECT_EQ(inside.header.product_id, "");
  const AcisModel whole = parsed("700 0 1 0\n@2 \xC3\xA9 @8 ACIS 7.0 @4 Date\n" + std::string(kUnits));
  EXPECT_EQ(whole.header.product_id, "\xC3\xA9");
  EXPECT_EQ(whole.header.date, "Date");

  // Unicode white space (here a no-break space) separates header words too.
  const AcisModel spaced = parsed("700\xC2\xA0" "0 1 0\n" + std::string(kProduct) + kUnits + records);
  EXPECT_EQ(spaced.header.version_number(), 700u);
  EXPECT_EQ(spaced.header.body_count, 1u);

  // A version line without the history flag still gives the body count.
  const AcisModel three = parsed("700 0 2\n" + std::string(kProduct) + kUnits + records);
  EXPECT_EQ(three.header.body_count, 2u);
  EXPECT_FALSE(three.header.history_flag);
}

TEST(SatParse, RecordNumbersAndFields) {
  const std::string head = "700 0 1 0\n" + std::string(kProduct) + kUnits;
  const AcisModel model = parsed(head +
                                 "body 1.5 $2 #\n"
                                 "body $1 $2 #\n"
                                 "-7 face $-1 4 @7 unknown #\n"
                                 "point $-1 -1 1 2 3 #\n"
                                 "transform $-1 -1 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear #\n");
  ASSERT_EQ(model.records.size(), 5u);
  // A real where the attribute stands is dropped (such a record only opens a
  // record text of its own at the start of the data).
  EXPECT_EQ(model.records[0].link, -1);
  EXPECT_EQ(model.records[0].tokens, std::vector<AcisToken>{AcisToken::pointer(2)});
  EXPECT_EQ(model.records[1].link, 1);
  EXPECT_EQ(model.records[1].link_value, -1);
  EXPECT_EQ(model.records[1].tokens, std::vector<AcisToken>{AcisToken::pointer(2)});
  EXPECT_EQ(model.records[2].index, 7);
  EXPECT_EQ(model.records[2].link_value, 4);
  EXPECT_EQ(model.records[2].tokens, std::vector<AcisToken>{AcisToken::counted_string("unknown")});
  EXPECT_EQ(model.records[3].index, 8);
  const std::vector<AcisToken>& transform = model.records[4].tokens;
  ASSERT_GE(transform.size(), 2u);
  EXPECT_EQ(transform[0], AcisToken::pointer(-1));
  EXPECT_EQ(transform[1], AcisToken::integer_value(1));
  EXPECT_EQ(model.records[4].source_text,
            "transform $-1 -1 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear");

  // Before version 7 a leading "-5" is the type name, and "@7" is a word.
  const AcisModel old = parsed("400 0 1 0\n" + std::string(kProduct) + kUnits + "-5 thing $-1 @7 unknown #\n");
  ASSERT_EQ(old.records.size(), 1u);
  EXPECT_EQ(old.records[0].type_name, "-5");
  EXPECT_EQ(old.records[0].tokens,
            (std::vector<AcisToken>{AcisToken::pointer(-1), AcisToken::word("@7"), AcisToken::keyword("unknown")}));
}

// A record without a type name is dropped but its number is used up; a "#"
// inside a counted string whose following text looks like a record start
// splits the record there.
TEST(SatParse, DroppedRecordsAndSplitStrings) {
  const std::string head = "700 0 1 0\n" + std::string(kProduct) + kUnits;
  const AcisModel dropped = parsed(head + "-5 #body $-1 -1 $-1 #\nlump $-1 -1 #\n");
  ASSERT_EQ(dropped.records.size(), 2u);
  EXPECT_EQ(dropped.records[0].type_name, "body");
  EXPECT_EQ(dropped.records[0].index, 6);
  EXPECT_EQ(dropped.records[1].index, 7);
  EXPECT_EQ(dropped.header.record_count, 2u);

  const AcisModel split = parsed(head + "-1 name $-1 -1 @7 a#b $1 c #\n");
  ASSERT_EQ(split.records.size(), 2u);
  EXPECT_EQ(split.records[0].tokens, std::vector<AcisToken>{AcisToken::counted_string("a")});
  EXPECT_EQ(split.records[1].type_name, "b");
  EXPECT_EQ(split.records[1].link, 1);
  EXPECT_EQ(split.records[1].tokens, std::vector<AcisToken>{AcisToken::word("c")});
}

// A counted string takes its next n bytes when n bytes remain, even when they
// are the last bytes of the record and begin with Unicode white space (a
// no-break space, which the token separators do not include); when fewer
// remain it is the rest of the record, trimmed.
TEST(SatParse, CountedStringsAtTheEndOfTheRecord) {
  const std::string head = "700 0 1 0\n" + std::string(kProduct) + kUnits;
  const struct {
    const char* record;
    const char* text;
  } cases[] = {
      {"name $-1 -1 @4 \xC2\xA0" "ab #\n", "\xC2\xA0" "ab"},
      {"name $-1 -1 @9 \xC2\xA0" "ab #\n", "ab"},
      {"name $-1 -1 @4 \xC2\xA0" "ab 7 #\n", "\xC2\xA0" "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    const AcisModel model = parsed(head + c.record);
    ASSERT_EQ(model.records.size(), 1u);
    ASSERT_FALSE(model.records[0].tokens.empty());
    EXPECT_EQ(model.records[0].tokens[0], AcisToken::counted_string(c.text));
  }
}

TEST(SatParse, EndMarkerInsideTheLastPiece) {
  const AcisModel model = parsed("700 0 1 0\n" + std::string(kProduct) + kUnits +
                                 "body $-1 -1 $-1 $1 $-1 $2 #\nlump $-1 -1 $-1 $2 End-of-ACIS-data\n"
                                 "shell $-1 -1 $-1 #\n");
  ASSERT_EQ(model.records.size(), 2u);
  EXPECT_EQ(model.records[1].type_name, "lump");
  EXPECT_EQ(model.records[1].tokens.back(), AcisToken::pointer(2));
}

TEST(SatWrite, RecordCountByVersionAndTransformReadBack) {
  AcisModel model;
  model.header.body_count = 1;
  model.header.record_count = 42;
  AcisRecord point;
  point.type_name = "point";
  point.tokens = {AcisToken::pointer(-1), AcisToken::real_value(2.0), AcisToken::real_value(-0.0),
                  AcisToken::real_value(1.5)};
  model.records = {point, point};
  struct Case {
    std::uint32_t version;
    const char* first_line;
  };
  for (const Case& c : {Case{20800, "20800 2 1 0\n"}, Case{700, "700 0 1 0\n"}, Case{400, "400 42 1 0\n"}}) {
    model.header.set_version_number(c.version);
    EXPECT_TRUE(write_sat(model).starts_with(c.first_line)) << write_sat(model);
  }

  model.header.set_version_number(700);
  const AcisModel read = parsed("700 0 1 0\n" + std::string(kProduct) + kUnits +
                                "transform $-1 -1 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear #\n"
                                "point $-1 -1 $-1 2 -0 1.5 #\n");
  const std::string text = write_sat(read);
  EXPECT_NE(text.find("\ntransform $-1 -1 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear #\n"),
            std::string::npos)
      << text;
  const AcisModel again = parsed(text);
  ASSERT_EQ(again.records.size(), 2u);
  EXPECT_EQ(again.records[0].tokens, read.records[0].tokens);
  EXPECT_EQ(again.records[1].tokens, read.records[1].tokens);
  EXPECT_TRUE(std::signbit(again.records[1].tokens[2].real));
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// The SAB type byte of every value of the first record named `name`, after
// writing the SAT model as SAB and reading it back.
std::vector<std::uint8_t> sab_types_of(const std::string& sat, const std::string& name) {
  const auto model = parse_sat(sat);
  EXPECT_TRUE(model.ok());
  if (!model.ok()) return {};
  const auto back = parse_sab(write_sab(*model));
  EXPECT_TRUE(back.ok());
  if (!back.ok()) return {};
  for (const AcisRecord& record : back->model.records) {
    if (record.type_name != name) continue;
    std::vector<std::uint8_t> types;
    for (const AcisToken& t : record.tokens) types.push_back(t.kind == AcisToken::Kind::Sab ? t.sab.type : 0);
    return types;
  }
  ADD_FAILURE() << name;
  return {};
}

TEST(SabWrite, SplineNumbersBecomeRealsAndTheirWordsEnumerations) {
  const std::string head = "700 0 1 0\n" + std::string(kProduct) + kUnits;
  // Degree 1, open, two knots of multiplicity 1, two control points of three
  // coordinates and the fit tolerance.
  const std::vector<std::uint8_t> curve = sab_types_of(
      head + "intcurve-curve $-1 -1 $-1 forward { exactcur full nubs 1 open 2 0 1 1 1 0 0 0 1 1 1 0 } I I #\n",
      "intcurve-curve");
  const std::vector<std::uint8_t> expected = {
      0,   // $-1
      0,   // forward
      15,  // {
      13,  // exactcur
      0,   // full, named back from its enumeration
      13,  // nubs
      4,   // degree
      0,   // open, named back from its enumeration
      4,   // knot count
      6, 4, 6, 4,           // knots and multiplicities
      6, 6, 6, 6, 6, 6, 6,  // control points and the fit tolerance
      16,  // }
      0, 0};
  EXPECT_EQ(curve, expected);

  const std::vector<std::uint8_t> refinement =
      sab_types_of(head + "eye_refinement $-1 -1 $-1 grid 1 stol 0 ntol 30 #\n", "eye_refinement");
  EXPECT_EQ(refinement, (std::vector<std::uint8_t>{0, 7, 4, 7, 6, 7, 6}));
}

// A spline whose checks fail changes nothing: a knot count below 2 leaves its
// numbers integers and its words plain identifiers.
TEST(SabWrite, SplineWithTooFewKnotsKeepsItsValues) {
  const std::string head = "700 0 1 0\n" + std::string(kProduct) + kUnits;
  const std::vector<std::uint8_t> curve = sab_types_of(
      head + "intcurve-curve $-1 -1 $-1 forward { exactcur full nubs 1 open 1 0 1 1 1 0 0 0 1 1 1 0 } I I #\n",
      "intcurve-curve");
  const std::vector<std::uint8_t> expected = {
      0,   // $-1
      0,   // forward
      15,  // {
      13,  // exactcur
      13,  // full stays a word
      13,  // nubs
      4,   // degree
      13,  // open stays a word
      4,   // knot count 1
      4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // the numbers that follow stay integers
      16,  // }
      0, 0};
  EXPECT_EQ(curve, expected);
}

// A rational surface spline: degrees, a weight slot, four enumeration words,
// two knot vectors, 2 x 2 control points of three coordinates and a weight,
// one more number, then six counted groups. Knots, control numbers and the
// grouped numbers become reals; counts, degrees and multiplicities stay
// integers; the four words and "full" become enumerations.
TEST(SabWrite, SurfaceSplineRetypesKnotsPointsAndTrailingGroups) {
  const std::string head = "700 0 1 0\n" + std::string(kProduct) + kUnits;
  const std::vector<std::uint8_t> surface = sab_types_of(
      head +
          "spline-surface $-1 -1 $-1 forward { exactsur full nurbs 1 1 rational open open none none 2 2 "
          "0 1 1 1 0 1 1 1 "
          "0 0 0 1 1 0 0 1 0 1 0 1 1 1 0 1 0 "
          "1 5 0 0 0 0 0 } I I #\n",
      "spline-surface");
  std::vector<std::uint8_t> expected = {
      0,           // $-1
      0,           // forward
      15,          // {
      13,          // exactsur
      0,           // full, named back from its enumeration
      13,          // nurbs
      4, 4,        // degrees
      13,          // the weight slot's word stays an identifier
      0, 0, 0, 0,  // open open none none, named back from their enumerations
      4, 4,        // knot counts
      6, 4, 6, 4,  // first direction's knots and multiplicities
      6, 4, 6, 4,  // second direction's
  };
  expected.insert(expected.end(), 17, 6);  // 2 x 2 x (3 + 1) control numbers and one more
  for (const std::uint8_t t : {4, 6, 4, 4, 4, 4, 4, 16, 0, 0}) expected.push_back(t);  // groups, }, I I
  EXPECT_EQ(surface, expected);
}

// A spline inside a curve block ("...cur") has two coordinates and no extra
// number; the three counted groups after it are retyped when the block closes
// behind two logicals. A null spline marks the block the same way.
TEST(SabWrite, CurveBlockSplinesAndNullSplinesRetypeTheGroupsAtTheClose) {
  const std::string head = "700 0 1 0\n" + std::string(kProduct) + kUnits;
  const std::vector<std::uint8_t> curve = sab_types_of(
      head + "pcurve $-1 -1 $-1 0 forward { parcur nubs 1 open 2 0 1 1 1 0 0 1 1 F F 1 7 0 0 } 0 #\n", "pcurve");
  const std::vector<std::uint8_t> expected_curve = {
      0,  4,                  // $-1, 0
      0,                      // forward
      15, 13, 13,             // { parcur nubs
      4,                      // degree
      0,                      // open, named back from its enumeration
      4,                      // knot count
      6,  4,  6,  4,          // knots and multiplicities
      6,  6,  6,  6,          // 2 x 2 control numbers
      0,  0,                  // F F
      4,  6,  4,  4,          // the groups: 1 [7] 0 0
      16, 4};
  EXPECT_EQ(curve, expected_curve);

  const std::vector<std::uint8_t> null_spline = sab_types_of(
      head + "pcurve $-1 -1 $-1 0 forward { parcur nullbs F F 1 2 0 1 3 } 0 #\n", "pcurve");
  const std::vector<std::uint8_t> expected_null = {0,  4, 0, 15, 13, 13,  // $-1 0 forward { parcur nullbs
                                                   0,  0,                 // F F
                                                   4,  6, 4, 4, 6,        // 1 [2] 0 1 [3]
                                                   16, 4};
  EXPECT_EQ(null_spline, expected_null);
}

}  // namespace
}  // namespace kestrand
