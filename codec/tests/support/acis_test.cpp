/*
 * Checks the ACIS support code from text to bytes and back: parse_sat and write_sat for SAT,
 * parse_sab and write_sab for SAB, and the functions that transform, reorder and filter a model.
 * Several tests start from kSolid through parsed(), extend the AcisModel, and compare tokens or
 * bytes after one or more conversions. Where reader or writer has to be judged alone, SabBytes and
 * SabOut spell out the bytes by hand, so an error shared by both sides can't cancel out.
 * named_after_sab does the opposite and sends one record through both, to see which words the
 * reader gives. The tests share no mutable state, so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include <string>
#include <string_view>
#include <vector>

#include "support/acis_model.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"
#include "support/small_sat_model.h"

namespace kestrand {
namespace {

// Tests below depend on its content: five records, a first record whose value 3 holds the
// transform pointer, a face at index 3 ending in "out", and the reference point (1, 2, 3).
// Changing the model text means changing those expectations too.
constexpr const char* kSolid = testing::kSmallSatModel;

// For texts that are expected to parse. Tests of failing input call parse_sat directly, because
// they need error() and not a model.
AcisModel parsed(const char* text) {
  auto model = parse_sat(text);
  EXPECT_TRUE(model.ok());
  return std::move(model).value();
}

TEST(AcisSat, ParsesHeaderRecordsAndTokens) {
  const AcisModel model = parsed(kSolid);
  EXPECT_EQ(model.header.version_number(), 700u);
  EXPECT_EQ(model.header.product_id, "kestrand");
  EXPECT_EQ(model.header.acis_version, "ACIS 7.0");
  EXPECT_EQ(model.header.units, 1.0);
  EXPECT_EQ(model.header.resabs, 1e-6);
  EXPECT_EQ(model.header.resnor, 1e-10);
  ASSERT_EQ(model.records.size(), 5u);
  // The count is that of the records read, not the number stored in the version line, so it must
  // agree with records.size().
  EXPECT_EQ(model.header.record_count, 5u);
  EXPECT_EQ(model.records[3].tokens.back(), AcisToken::keyword("out"));
  EXPECT_EQ(model.records[4].tokens[1], AcisToken::integer_value(1));
  EXPECT_FALSE(parse_sat("   ").ok());
  EXPECT_EQ(parse_sat("abc 0 1 0").error().message, "invalid version: abc");
  // A product line that no units line follows is an error, unlike the next text, which has neither
  // line.
  EXPECT_FALSE(parse_sat("700 0 1 0\n@8 kestrand @8 ACIS 7.0 @4 date").ok());
  // With no product and units lines the record text starts right after the version line. The body
  // must still be read as a record, and units and resabs fall back to 1e-6 and 1e-10 while resnor
  // stays unset.
  const AcisModel bare = parsed("700 0 1 0\nbody $-1 -1 $-1 $1 $-1 $2 #\n");
  EXPECT_EQ(bare.header.units, 1e-6);
  EXPECT_EQ(bare.header.resabs, 1e-10);
  EXPECT_FALSE(bare.header.resnor);
  EXPECT_EQ(bare.records.size(), 1u);
}

// Puts one token of each awkward class in a single record. The product line here has counts
// without the at sign, which version 700 accepts as well.
TEST(AcisSat, TokenClassesAndCountedStringsAcrossHash) {
  const AcisModel model = parsed(
      "700 0 1 0\n3 abc 3 def 4 date\n1 1e-6\n"
      "-5 name $-1 -1 @5 a#b#c 2.5 $abc -0 0 99999999999999999999 FORWARD forward_v I t #\n"
      "other $-1 -1 #\n");
  ASSERT_EQ(model.records.size(), 2u);
  const AcisRecord& r = model.records[0];
  // The leading "-5" sets the number 5, and the next record, which has none, continues with 6.
  EXPECT_EQ(r.index, 5);
  EXPECT_EQ(model.records[1].index, 6);
  // The first "$-1 -1" becomes link and link_value, so ten values remain of the twelve in the
  // text.
  ASSERT_EQ(r.tokens.size(), 10u);
  // Five bytes are taken after "@5 ", so neither "#" inside them ends the record.
  EXPECT_EQ(r.tokens[0], AcisToken::counted_string("a#b#c"));
  EXPECT_EQ(r.tokens[1], AcisToken::real_value(2.5));
  // A "$" followed by something that is no number gives the null pointer -1, not an error.
  EXPECT_EQ(r.tokens[2], AcisToken::pointer(-1));
  // An integer can't hold a negative zero, so "-0" has to come back as a real for its sign to
  // survive; the plain "0" after it stays an integer.
  EXPECT_TRUE(std::signbit(r.tokens[3].real));
  EXPECT_EQ(r.tokens[4], AcisToken::integer_value(0));
  // Twenty nines exceed the largest 64-bit integer, about 9.22e18, so the value is kept as a real.
  EXPECT_EQ(r.tokens[5].kind, AcisToken::Kind::Real);
  // Known words are matched without regard to case and stored in lower case, while "forward_v" is
  // no keyword although it begins with one.
  EXPECT_EQ(r.tokens[6], AcisToken::keyword("forward"));
  EXPECT_EQ(r.tokens[7], AcisToken::word("forward_v"));
  EXPECT_EQ(r.tokens[8], AcisToken::word("I"));
  EXPECT_EQ(r.tokens[9], AcisToken::word("t"));

  // The single upper-case letters are the two logicals; "f" is a word.
  const AcisModel letters = parsed("700 0 1 0\n3 abc 3 def 4 date\n1 1e-6\nthing $-1 -1 F T f #\n");
  ASSERT_EQ(letters.records.size(), 1u);
  EXPECT_EQ(letters.records[0].tokens, (std::vector<AcisToken>{AcisToken::logical(false), AcisToken::logical(true),
                                                               AcisToken::word("f")}));
}

// The type name's last "-"-separated part decides what a record is.
TEST(AcisSat, BaseNameIsThePartAfterTheLastHyphen) {
  // The last two cases are the edges: a leading hyphen leaves the rest as the base, and a trailing
  // hyphen leaves an empty base, not "edge".
  const std::pair<const char*, const char*> cases[] = {
      {"body", "body"}, {"cone-surface", "surface"}, {"ref-vt-edge", "edge"}, {"a-b-c-coedge", "coedge"},
      {"-x", "x"},      {"edge-", ""}};
  for (const auto& [name, base] : cases) EXPECT_EQ(acis_base_name(name), base) << name;
}

// Pins down where the notation changes: 0.001 is still written plainly, 0.000999 and 1e15 go to
// exponent form, and the exponent has three digits. Whole numbers carry no decimal point, and
// negative zero keeps its sign so that it reads back as a real.
TEST(AcisSat, WriterNumberFormatAndEmptyModel) {
  EXPECT_EQ(format_sat_number(1.0), "1");
  EXPECT_EQ(format_sat_number(-3.0), "-3");
  EXPECT_EQ(format_sat_number(0.5), "0.5");
  EXPECT_EQ(format_sat_number(0.001), "0.001");
  EXPECT_EQ(format_sat_number(0.000999), "9.99e-004");
  EXPECT_EQ(format_sat_number(1e15), "1e+015");
  EXPECT_EQ(format_sat_number(25.4), "25.4");
  EXPECT_EQ(format_sat_number(-0.0), "-0");
  // Each empty text is written as its length 0, a space and no characters. Three of them joined by
  // spaces give "0  0  0 ", trailing space included, and the end marker is written even when there
  // are no records.
  AcisModel empty;
  empty.header.product_id.clear();
  empty.header.acis_version.clear();
  empty.header.date.clear();
  empty.header.units = 1e-6;
  empty.header.resabs = 1e-10;
  empty.header.resnor.reset();
  EXPECT_EQ(write_sat(empty), "700 0 0 0\n0  0  0 \n1e-006 1e-010\nEnd-of-ACIS-data\n");
}

// One value per variant, in the writer's own text: reals by the SAT number
// format, counted strings with the at sign only from version 7, raw SAB values
// by their kind (a kind-22 pair stays two numbers).
TEST(AcisSat, WriterValueTextByVariant) {
  // Builds the payload of a raw SAB token: eight bytes for each double, low byte first. The shift
  // works on the bit pattern, so the result doesn't depend on the byte order of the machine.
  const auto le_doubles = [](std::initializer_list<double> values) {
    std::vector<std::uint8_t> bytes;
    for (const double v : values) {
      const auto bits = std::bit_cast<std::uint64_t>(v);
      for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    return bytes;
  };
  struct Case {
    AcisToken value;
    std::uint32_t major;
    const char* text;
  };
  // Raw text tokens carry their own length byte: {0x02, 'h', 'i'} of type 7 gives "@2 hi", with
  // the at sign even for major version 4, where a counted_string has none. A type without a text
  // form, here 0x11 with a payload, becomes a placeholder of hexadecimal type and byte count,
  // "<sab:11:2>".
  const Case cases[] = {
      {AcisToken::real_value(2.0), 7, "2"},
      {AcisToken::real_value(1e-6), 7, "1e-006"},
      {AcisToken::counted_string("unknown"), 7, "@7 unknown"},
      {AcisToken::counted_string("unknown"), 4, "7 unknown"},
      {AcisToken::position(1, 0.5, -2), 7, "1 0.5 -2"},
      {AcisToken::logical(true), 7, "T"},
      {AcisToken::logical(false), 7, "F"},
      {AcisToken::keyword("forward"), 7, "forward"},
      {AcisToken::pointer(-1), 7, "$-1"},
      {AcisToken::integer_value(-7), 7, "-7"},
      {AcisToken::terminator(), 7, "#"},
      {AcisToken::raw(19, le_doubles({1, 2.5, -3})), 7, "1 2.5 -3"},
      {AcisToken::raw(22, le_doubles({1.5, 2})), 7, "1.5 2"},
      {AcisToken::raw(7, {0x02, 'h', 'i'}), 4, "@2 hi"},
      {AcisToken::raw(13, {0x02, 'o', 'k'}), 7, "ok"},
      {AcisToken::raw(15, {}), 7, "{"},
      {AcisToken::raw(16, {}), 7, "}"},
      {AcisToken::raw(0x11, {1, 2}), 7, "<sab:11:2>"},
  };
  for (const Case& c : cases) {
    // The text already in the buffer shows that write_sat_value appends and adds no separator of
    // its own.
    std::string out = "x";
    write_sat_value(out, c.value, c.major);
    EXPECT_EQ(out, std::string("x") + c.text) << c.text;
  }
}

// The same tokens give two layouts. Version 7 writes the record head "$-1 -1" and then all nine
// values. Version 4 writes no history number, one "$-1" fewer, neither of the parameters 0 and
// 1.5, and no trailing "unknown", which leaves "$-1 $3 $4 $5 $6 forward".
TEST(AcisSat, EdgeRecordInVersion7AndVersion4) {
  AcisModel model = parsed("700 0 1 0\n1 a 1 b 1 c\n1 1e-6\n");
  AcisRecord edge;
  edge.type_name = "edge";
  edge.tokens = {AcisToken::pointer(-1), AcisToken::pointer(3), AcisToken::integer_value(0), AcisToken::pointer(4),
                 AcisToken::real_value(1.5), AcisToken::pointer(5), AcisToken::pointer(6), AcisToken::keyword("forward"),
                 AcisToken::counted_string("unknown")};
  // Replaces the empty record list of the parsed header-only text, so the output holds just this
  // edge.
  model.records = {edge};
  model.header.body_count = 1;
  EXPECT_NE(write_sat(model).find("edge $-1 -1 $-1 $3 0 $4 1.5 $5 $6 forward @7 unknown #\n"), std::string::npos);
  model.header.set_version_number(400);
  EXPECT_NE(write_sat(model).find("edge $-1 $3 $4 $5 $6 forward #\n"), std::string::npos);
}

// Compares type names and values only. Number formatting may differ between the two texts as long
// as it reads back to equal tokens.
TEST(AcisSat, ReadWriteReadGivesTheSameRecords) {
  const AcisModel first = parsed(kSolid);
  // The temporary string from write_sat lives until the end of this statement, so the pointer from
  // c_str() stays valid during the parse.
  const AcisModel second = parsed(write_sat(first).c_str());
  ASSERT_EQ(first.records.size(), second.records.size());
  for (std::size_t i = 0; i < first.records.size(); ++i) {
    EXPECT_EQ(first.records[i].type_name, second.records[i].type_name);
    EXPECT_EQ(first.records[i].tokens, second.records[i].tokens) << i;
  }
}

// SAB stores senses as bare logicals, so the reader must find the words again from the record kind
// and the position. The added wire covers "in", as the face in kSolid ends in "out".
TEST(AcisSab, RoundTripKeepsInAndOutSenses) {
  AcisModel model = parsed(kSolid);
  AcisRecord wire;
  wire.type_name = "wire";
  wire.tokens = {AcisToken::pointer(-1), AcisToken::pointer(-1), AcisToken::keyword("in")};
  model.records.push_back(wire);
  const std::vector<std::uint8_t> bytes = write_sab(model);
  const auto back = parse_sab(bytes);
  ASSERT_TRUE(back.ok()) << static_cast<int>(back.error().kind);
  ASSERT_EQ(back->model.records.size(), model.records.size());
  // The senses are counted from the end because the values before them are not of interest here.
  const AcisRecord& face = back->model.records[3];
  ASSERT_GE(face.tokens.size(), 3u);
  EXPECT_EQ(face.tokens[face.tokens.size() - 3], AcisToken::keyword("forward"));
  EXPECT_EQ(face.tokens[face.tokens.size() - 2], AcisToken::keyword("double"));
  EXPECT_EQ(face.tokens.back(), AcisToken::keyword("out"));
  EXPECT_EQ(back->model.records.back().tokens.back(), AcisToken::keyword("in"));
  EXPECT_EQ(back->model.header.product_id, "kestrand");
  EXPECT_EQ(back->model.header.resnor, 1e-10);
  // Written again, the bytes are the same.
  EXPECT_EQ(write_sab(back->model), bytes);
  // The binary data has to give the same reference point as the SAT text of the same model does.
  EXPECT_EQ(load_acis_model_checked(AcisData{{}, bytes, 2, true, {}, 0, 0, 0, {}}), Vector3(1, 2, 3));
}

// A face's last three sense words are written as the logicals they stand
// for, so the words and the logicals give the same bytes; a word that is
// not a sense word is no candidate and stays a word.
TEST(AcisSab, FaceSenseWordsAreWrittenAsLogicals) {
  const auto k = [](const char* word) { return AcisToken::keyword(word); };
  const AcisToken t = AcisToken::logical(true);
  const AcisToken f = AcisToken::logical(false);
  // Everything except the senses is identical from call to call, so two results differ exactly
  // when the senses were written differently.
  const auto face_bytes = [](std::vector<AcisToken> senses) {
    AcisModel model = parsed(kSolid);
    AcisRecord face;
    face.type_name = "face";
    face.tokens = {AcisToken::pointer(-1), AcisToken::pointer(-1)};
    face.tokens.insert(face.tokens.end(), senses.begin(), senses.end());
    model.records.push_back(face);
    return write_sab(model);
  };
  // The mapping for a face is forward, single and out to true, and reversed, double and in to
  // false.
  EXPECT_EQ(face_bytes({k("forward"), k("double"), k("out")}), face_bytes({t, f, t}));
  EXPECT_EQ(face_bytes({k("reversed"), k("single"), k("in")}), face_bytes({f, t, f}));
  EXPECT_EQ(face_bytes({k("reversed"), k("unknown"), k("single"), k("in")}),
            face_bytes({f, k("unknown"), t, f}));
  // A word after the senses that is no sense word does not shift their positions.
  EXPECT_EQ(face_bytes({k("forward"), k("double"), k("out"), k("unknown")}), face_bytes({t, f, t, k("unknown")}));
  // Differs from the first comparison in the last logical alone. Without this check a writer that
  // ignored the senses would pass the equalities above.
  EXPECT_NE(face_bytes({k("forward"), k("double"), k("out")}), face_bytes({t, f, f}));
}

// The bytes of a SAB header (version 700, texts "a", two reals) followed by
// one record named "body" whose first value has the type byte `value_type`.
std::vector<std::uint8_t> sab_with_value_type(std::uint8_t value_type) {
  // The 15 characters of the magic put the version at offset 15, and the tests below rely on the
  // offsets that follow from it.
  const std::string magic = "ACIS BinaryFile";
  std::vector<std::uint8_t> bytes(magic.begin(), magic.end());
  for (const std::uint32_t number : {700u, 0u, 1u, 0u}) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
  }
  // The four integers end at 15 + 16 = 31, so the first text has its type byte at 31, its length
  // at 32 and its character at 33.
  for (int i = 0; i < 3; ++i) bytes.insert(bytes.end(), {7, 1, 'a'});
  for (int i = 0; i < 2; ++i) {
    bytes.push_back(6);
    bytes.insert(bytes.end(), 8, 0);
  }
  // The texts end at 31 + 9 = 40 and the two reals at 40 + 18 = 58. The name takes six bytes,
  // which puts `value_type` at offset 64, the position expected in the errors below.
  bytes.insert(bytes.end(), {13, 4, 'b', 'o', 'd', 'y', value_type});
  return bytes;
}

TEST(AcisSab, ReadErrors) {
  const std::string asm_only = "ASM BinaryFile";
  std::vector<std::uint8_t> bad_header_text = sab_with_value_type(17);
  bad_header_text[31] = 6;  // the first header text's type byte
  std::vector<std::uint8_t> bad_utf8 = sab_with_value_type(17);
  // Replaces the single character of the first text. The byte 0xFF occurs nowhere in valid UTF-8.
  bad_utf8[33] = 0xFF;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    SabReadError error;
  };
  // The whole error is compared, including type and position. "ASM BinaryFile" is 14 bytes, one
  // short of the magic and its fifteenth byte, so it counts as truncated. The three bytes 1, 2, 3
  // are shorter still but already don't match, which gives NotSab instead.
  const Case cases[] = {
      {"14 header bytes", std::vector<std::uint8_t>(asm_only.begin(), asm_only.end()), {SabReadError::Truncated, 0, 0}},
      {"no header text", {1, 2, 3}, {SabReadError::NotSab, 0, 0}},
      {"type byte 24 among the values", sab_with_value_type(24), {SabReadError::UnexpectedType, 24, 64}},
      {"type byte 0 among the values", sab_with_value_type(0), {SabReadError::UnexpectedType, 0, 64}},
      {"header text of type 6", bad_header_text, {SabReadError::UnexpectedType, 6, 31}},
      {"header text not UTF-8", bad_utf8, {SabReadError::InvalidText, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto model = parse_sab(c.bytes);
    ASSERT_FALSE(model.ok()) << c.what;
    EXPECT_EQ(model.error(), c.error) << c.what;
  }
  // Data that ends inside a token is truncated.
  std::vector<std::uint8_t> cut = sab_with_value_type(6);
  // A real needs eight bytes after its type byte 6, and only three are there.
  cut.insert(cut.end(), {0, 0, 0});
  const auto cut_model = parse_sab(cut);
  ASSERT_FALSE(cut_model.ok());
  EXPECT_EQ(cut_model.error().kind, SabReadError::Truncated);

  // Type 23 is the last value type: a 64-bit integer of eight bytes.
  std::vector<std::uint8_t> wide = sab_with_value_type(23);
  // Eight bytes, low byte first, give the value 1; the 17 after them is the record end and not
  // part of the number.
  wide.insert(wide.end(), {1, 0, 0, 0, 0, 0, 0, 0, 17});
  const auto wide_model = parse_sab(wide);
  ASSERT_TRUE(wide_model.ok());
  ASSERT_EQ(wide_model->model.records.size(), 1u);
  ASSERT_EQ(wide_model->model.records[0].tokens.size(), 1u);
  EXPECT_EQ(sab_value_as_integer(wide_model->model.records[0].tokens[0]), std::optional<std::int64_t>(1));

  // The value slot holds the record end itself, so this is the smallest complete record: a name
  // and no values.
  const auto one = parse_sab(sab_with_value_type(17));
  ASSERT_TRUE(one.ok());
  ASSERT_EQ(one->model.records.size(), 1u);
  EXPECT_EQ(one->model.records[0].type_name, "body");
}

// SAB bytes written by hand: a header (texts "a", zero reals) and then tokens.
struct SabBytes {
  std::vector<std::uint8_t> bytes;

  // The integers are version, record count, body count and flags, in that order, starting at
  // offset 15 if `magic` has 15 bytes. The version is signed so that a test can store -1. With
  // `reals` set to 3 the header also has a normal resolution.
  explicit SabBytes(std::string_view magic = "ACIS BinaryFile", std::int32_t version = 700,
                    std::int32_t record_count = 0, int reals = 2) {
    bytes.assign(magic.begin(), magic.end());
    for (const std::int32_t number : {version, record_count, std::int32_t{0}, std::int32_t{0}}) int32(number);
    for (int i = 0; i < 3; ++i) bytes.insert(bytes.end(), {7, 1, 'a'});
    for (int i = 0; i < reals; ++i) {
      bytes.push_back(6);
      bytes.insert(bytes.end(), 8, 0);
    }
  }
  void int32(std::int32_t v) {
    // Goes through the unsigned pattern, low byte first, so -1 becomes four 0xFF bytes.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
  }
  // The parts of a type name: type 14 for all but the last, type 13 for it.
  SabBytes& name(const std::vector<std::string_view>& parts) {
    std::size_t k = 0;
    for (const std::string_view part : parts) {
      // The counter rises before the comparison. For {"cone", "surface"} it is 1 < 2, type 14, and
      // then 2 < 2 fails, type 13; a single part therefore gets type 13 at once. The length takes
      // one byte, which limits a part to 255 characters.
      bytes.push_back(++k < parts.size() ? 14 : 13);
      bytes.push_back(static_cast<std::uint8_t>(part.size()));
      bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return *this;
  }
  SabBytes& logical(bool v) {
    // The type byte is the value: 11 for true, 10 for false, with no payload.
    bytes.push_back(v ? 11 : 10);
    return *this;
  }
  SabBytes& pointer(std::int32_t v) {
    bytes.push_back(12);
    int32(v);
    return *this;
  }
  SabBytes& integer(std::int32_t v) {
    bytes.push_back(4);
    int32(v);
    return *this;
  }
  SabBytes& end() {
    bytes.push_back(17);
    return *this;
  }
};

// Each kind has its own rule for which logicals get words. A face names its last three, a wire its
// last one, and an edge or coedge its first. A body has no rule and keeps plain logicals.
TEST(AcisSab, ReaderNamesLogicalsByRecordKind) {
  const AcisToken t = AcisToken::logical(true);
  const AcisToken f = AcisToken::logical(false);
  const auto k = [](const char* word) { return AcisToken::keyword(word); };
  struct Case {
    std::vector<std::string_view> name;
    std::vector<bool> logicals;
    std::vector<AcisToken> expected;
  };
  // In a transform true stands for the "no_" word: {true, false} gives no_rotate and reflect. With
  // four logicals the first is left alone and the last three are named. Surfaces and curves name
  // all of theirs, so a cone takes two range letters, then the sense, then one more letter.
  const Case cases[] = {
      {{"face"}, {true, false, true, false, true}, {t, f, k("forward"), k("double"), k("out")}},
      {{"transform"}, {true, false}, {k("no_rotate"), k("reflect")}},
      {{"transform"}, {false, true, true, false}, {f, k("no_rotate"), k("no_reflect"), k("shear")}},
      {{"coedge"}, {false, true}, {k("reversed"), t}},
      {{"edge"}, {true, true}, {k("forward"), t}},
      {{"wire"}, {true, false}, {t, k("in")}},
      {{"cone", "surface"}, {true, false, true, false}, {k("I"), k("F"), k("forward"), k("F")}},
      {{"plane", "surface"}, {true, false}, {k("forward_v"), k("F")}},
      {{"straight", "curve"}, {true, false}, {k("I"), k("F")}},
      {{"ellipse", "curve"}, {false}, {k("F")}},
      {{"intcurve", "curve"}, {true, false}, {k("forward"), k("F")}},
      {{"body"}, {true, false}, {t, f}},
  };
  for (const Case& c : cases) {
    SabBytes sab;
    // This pointer and integer form the record head and are read as link and link_value, so the
    // tokens compared below are just the logicals.
    sab.name(c.name).pointer(-1).integer(-1);
    for (const bool v : c.logicals) sab.logical(v);
    sab.end();
    const auto read = parse_sab(sab.bytes);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read->model.records.size(), 1u);
    const AcisRecord& record = read->model.records[0];
    EXPECT_EQ(record.tokens, c.expected) << record.type_name;
  }
}

TEST(AcisSab, ReaderRecordHeadsHeaderAndEnd) {
  // An integer right after the name is the history even without a pointer.
  const auto history_only = parse_sab(SabBytes().name({"body"}).integer(7).end().bytes);
  ASSERT_TRUE(history_only.ok());
  EXPECT_EQ(history_only->model.records[0].link, -1);
  EXPECT_EQ(history_only->model.records[0].link_value, 7);
  EXPECT_TRUE(history_only->model.records[0].tokens.empty());

  const auto both = parse_sab(SabBytes().name({"ref", "vt", "attrib"}).pointer(3).integer(5).logical(true).end().bytes);
  ASSERT_TRUE(both.ok());
  const AcisRecord& attrib = both->model.records[0];
  EXPECT_EQ(attrib.type_name, "ref-vt-attrib");
  // The head is set only when the name has several parts; the one-part "body" below has none.
  EXPECT_EQ(attrib.name_head, std::optional<std::string>("ref"));
  EXPECT_EQ(attrib.link, 3);
  EXPECT_EQ(attrib.link_value, 5);
  EXPECT_EQ(attrib.tokens, std::vector<AcisToken>{AcisToken::logical(true)});
  EXPECT_FALSE(history_only->model.records[0].name_head);

  // Parts are joined with "-" whatever their length: an empty first part
  // leaves the name starting with "-" and an empty head.
  const auto empty_head = parse_sab(SabBytes().name({"", "x"}).end().bytes);
  ASSERT_TRUE(empty_head.ok());
  EXPECT_EQ(empty_head->model.records[0].type_name, "-x");
  EXPECT_EQ(empty_head->model.records[0].name_head, std::optional<std::string>(""));

  // Without an end marker every record is kept, the last one even without its
  // record end, and the position is the end of the data; the header's record
  // count stays as stored.
  SabBytes open(std::string_view("ACIS BinaryFile"), 700, 9);
  open.name({"body"}).pointer(-1).integer(-1).end().name({"lump"}).pointer(-1).integer(-1).logical(true);
  const auto unended = parse_sab(open.bytes);
  ASSERT_TRUE(unended.ok());
  ASSERT_EQ(unended->model.records.size(), 2u);
  EXPECT_EQ(unended->model.records[1].tokens, std::vector<AcisToken>{AcisToken::logical(true)});
  // SAB records carry no number in these bytes, so they are numbered from 0 in reading order.
  EXPECT_EQ(unended->model.records[1].index, 1);
  EXPECT_EQ(unended->end_position, open.bytes.size());
  EXPECT_EQ(unended->model.header.record_count, 9u);

  // The end marker's name ends the reading: what follows is not read.
  SabBytes ended;
  ended.name({"body"}).end().name({"End", "of", "ASM", "data"});
  const std::size_t marker_end = ended.bytes.size();
  // A type byte of 0 is rejected among record values, as ReadErrors shows, so success here proves
  // that the reader stopped at the marker.
  ended.bytes.insert(ended.bytes.end(), {0, 0xFF});
  const auto marked = parse_sab(ended.bytes);
  ASSERT_TRUE(marked.ok());
  EXPECT_EQ(marked->model.records.size(), 1u);
  // The position is just after the marker's name, which needs no record end behind it.
  EXPECT_EQ(marked->end_position, marker_end);

  // "ASM BinaryFile" and any fifteenth byte: the version is read from offset 15.
  const auto asm_form = parse_sab(SabBytes(std::string("ASM BinaryFile") + '\xAB', 21800).name({"body"}).end().bytes);
  ASSERT_TRUE(asm_form.ok());
  EXPECT_EQ(asm_form->model.header.version_number(), 21800u);

  // The history flag is bit 0 of the flags word; the other bits say nothing of it.
  for (const auto& [flags, history] : {std::pair{1u, true}, std::pair{13u, true}, std::pair{2u, false},
                                       std::pair{12u, false}}) {
    SabBytes flagged;
    // The flags are the fourth integer, at 15 + 3 * 4 = 27. For 13, binary 1101, bit 0 is set; for
    // 12, binary 1100, it isn't.
    for (int i = 0; i < 4; ++i) flagged.bytes[27 + i] = static_cast<std::uint8_t>(flags >> (8 * i));
    const auto read = parse_sab(flagged.bytes);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->model.header.history_flag, history) << flags;
  }

  // A third real is the normal resolution.
  const auto three = parse_sab(SabBytes("ACIS BinaryFile", 700, 0, 3).bytes);
  ASSERT_TRUE(three.ok());
  EXPECT_EQ(three->model.header.resnor, std::optional<double>(0.0));
  const auto two = parse_sab(SabBytes().bytes);
  ASSERT_TRUE(two.ok());
  EXPECT_FALSE(two->model.header.resnor);
  EXPECT_TRUE(two->model.records.empty());

  // Data before version 7 gets the version-7 placeholders before its logicals
  // are named: a lump gains its second pointer.
  // The stored number is signed, so -1 is below 700 too.
  for (const std::int32_t version : {600, 700, -1}) {
    // The pointer written here directly follows the name and is taken as the link. The one
    // expected among the values for 600 and -1 is therefore the added placeholder, not this one.
    const auto lump = parse_sab(SabBytes("ACIS BinaryFile", version).name({"lump"}).pointer(-1).logical(true).end().bytes);
    ASSERT_TRUE(lump.ok());
    const std::vector<AcisToken> expected =
        version < 700 ? std::vector<AcisToken>{AcisToken::logical(true), AcisToken::pointer(-1)}
                      : std::vector<AcisToken>{AcisToken::logical(true)};
    EXPECT_EQ(lump->model.records[0].tokens, expected) << version;
  }
}

TEST(AcisModel, TransformRecordsAndReferencePoints) {
  AcisData data;
  data.sat_text = sat_text_body(kSolid);
  // Without a transform record load_acis_model has nothing to return, while the checked form still
  // finds the reference point.
  EXPECT_FALSE(load_acis_model(data));
  EXPECT_EQ(load_acis_model_checked(data), Vector3(1, 2, 3));

  AcisModel model = parsed(kSolid);
  // Scale 2 and translation (10, 0, 0) with an identity matrix. The new record goes to the end, at
  // index 5, so existing pointers stay valid; the first record's transform pointer must then be
  // set to 5.
  add_acis_transform_record(model, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 0}, 2);
  ASSERT_EQ(model.records.size(), 6u);
  EXPECT_EQ(model.records[5].type_name, "transform");
  EXPECT_EQ(model.records[0].tokens[3], AcisToken::pointer(5));
  EXPECT_EQ(model.header.record_count, 6u);
  data.sat_text = sat_text_body(write_sat(model));
  // The reference point goes through the transform: (1, 2, 3) * 2 + (10, 0, 0) = (12, 4, 6). The
  // unchecked call below gives the translation alone.
  EXPECT_EQ(load_acis_model_checked(data), Vector3(12, 4, 6));
  EXPECT_EQ(load_acis_model(data), Vector3(10, 0, 0));

  AcisModel words = parsed(kSolid);
  add_acis_transform_record(words, {1, 0, 0, 0, 1, 0, 0, 0, -1}, {}, 1);
  const auto& t = words.records.back().tokens;
  // The words follow one pointer, nine matrix numbers, three of the translation and the scale: 1 +
  // 9 + 3 + 1 = 14. The mirrored z axis counts as a reflection but not as a rotation.
  EXPECT_EQ(t[14].text, "no_rotate");
  EXPECT_EQ(t[15].text, "reflect");
  EXPECT_EQ(t[16].text, "no_shear");
  // The model already has a transform, so this call replaces its values and the record count stays
  // 6. The off-diagonal 1 makes the matrix both "rotate" and "shear", and its determinant of 1
  // makes it "no_reflect".
  add_acis_transform_record(words, {1, 1, 0, 0, 1, 0, 0, 0, 1}, {}, 1);
  EXPECT_EQ(words.records.size(), 6u);
  EXPECT_EQ(words.records.back().tokens[14].text, "rotate");
  EXPECT_EQ(words.records.back().tokens[15].text, "no_reflect");
  EXPECT_EQ(words.records.back().tokens[16].text, "shear");
}

// Runs the same placement over the SAT and the SAB form, which must give the same transform.
TEST(AcisModel, TransformAcisDataComposesPlacement) {
  AcisModel model = parsed(kSolid);
  add_acis_transform_record(model, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, 2);
  for (const bool binary : {false, true}) {
    AcisData data;
    data.is_binary = binary;
    if (binary) {
      data.sab_data = write_sab(model);
    } else {
      data.sat_text = sat_text_body(write_sat(model));
    }
    // The placement acts after the stored transform. That gives the translation (1, 0, 0) + (0, 5,
    // 0) = (1, 5, 0); applied before the scale of 2 it would have been (1, 10, 0).
    transform_acis_data(data, Matrix4::translation({0, 5, 0}));
    const std::optional<AcisModel> back = parse_acis_data_for_transform(data);
    ASSERT_TRUE(back);
    const AcisTransform t = read_acis_transform(*back);
    // The old scale of 2 has moved into the matrix diagonal, and the scale itself reads 1. Both
    // halves must change together or the size would be wrong.
    EXPECT_EQ(t.a, (std::array<double, 9>{2, 0, 0, 0, 2, 0, 0, 0, 2}));
    EXPECT_EQ(t.translation, Vector3(1, 5, 0));
    EXPECT_EQ(t.scale, 1.0);
    if (binary) {
      EXPECT_TRUE(data.sat_text.empty());
      EXPECT_EQ(std::string(data.sab_data.begin(), data.sab_data.begin() + 15), "ACIS BinaryFile");
    }
  }
  // Data without a model is left as it was, and no text is made up for it.
  AcisData empty;
  transform_acis_data(empty, Matrix4::translation({1, 0, 0}));
  EXPECT_TRUE(empty.sat_text.empty());
}

TEST(AcisModel, PrepareAndReorder) {
  AcisModel model = parsed(
      "700 0 0 0\n1 a 1 b 1 c\n25 1e-6\n"
      "lump $-1 -1 $1 $2 #\nbody $-1 -1 $0 #\nname_attrib-gen-attrib $-1 -1 $0 #\n");
  // The lump and the body change places, so their pointers are renumbered: the body's $0 becomes
  // $1 and the lump's $1 becomes $0. The body count, 0 in the text, is taken from the records. The
  // result is a copy; `model` keeps its order for the steps below.
  const std::optional<AcisModel> reordered = reorder_acis_records(model);
  ASSERT_TRUE(reordered);
  EXPECT_EQ(reordered->records[0].type_name, "body");
  EXPECT_EQ(reordered->records[0].tokens[0], AcisToken::pointer(1));
  EXPECT_EQ(reordered->records[1].tokens[0], AcisToken::pointer(0));
  EXPECT_EQ(reordered->header.body_count, 1u);
  // Works on the model itself. The name attribute is dropped, so the lump's $2 would point at
  // nothing and becomes -1. The units value of 25 is set to 1.
  prepare_acis_model_for_write(model);
  ASSERT_EQ(model.records.size(), 2u);
  EXPECT_EQ(model.records[0].tokens[1], AcisToken::pointer(-1));
  EXPECT_EQ(model.header.units, 1.0);
  // Reordering returns nothing for version 600, although the records themselves would allow it.
  model.header.set_version_number(600);
  EXPECT_FALSE(reorder_acis_records(model));
}

// The records kept for output: those whose last name part is one of the
// topology and geometry kinds, and the two colour attributes.
TEST(AcisModel, RecordsKeptForWriting) {
  // The last part has to match as a whole: "tcoedge-coedge" is kept for its "coedge", while
  // "wires" and "eye_refinement" match no kind. The colour attributes are matched by their full
  // name, so "adesk-attrib" alone is dropped.
  const std::pair<const char*, bool> cases[] = {
      {"body", true},          {"lump", true},           {"face", true},           {"loop", true},
      {"edge", true},          {"wire", true},           {"shell", true},          {"point", true},
      {"curve", true},         {"coedge", true},         {"vertex", true},         {"pcurve", true},
      {"surface", true},       {"subshell", true},       {"transform", true},      {"asmheader", true},
      {"cone-surface", true},  {"straight-curve", true}, {"tcoedge-coedge", true}, {"truecolor-adesk-attrib", true},
      {"color-adesk-attrib", true}, {"name_attrib-gen-attrib", false}, {"End-of-ACIS-data", false},
      {"eye_refinement", false},    {"wires", false},     {"adesk-attrib", false}};
  for (const auto& [name, kept] : cases) {
    AcisRecord record;
    record.type_name = name;
    EXPECT_EQ(keep_acis_record_for_write(record), kept) << name;
  }
}

TEST(AcisText, BodyAndDxfSubstitution) {
  // The text stops before the first line that begins with the end marker, so "End-of-ACIS-dataX"
  // ends it too, but the incomplete "End-of-ASM-dat" doesn't. A carriage return is removed only
  // before a line feed, and a last line without a line feed gets one.
  EXPECT_EQ(sat_text_body("a\r\nb\nEnd-of-ACIS-data\nc\n"), "a\nb\n");
  EXPECT_EQ(sat_text_body("End-of-ACIS-dataX\n"), "");
  EXPECT_EQ(sat_text_body("End-of-ASM-dat\n"), "End-of-ASM-dat\n");
  EXPECT_EQ(sat_text_body("a\rb"), "a\rb\n");
  EXPECT_EQ(sat_text_body("\n\n"), "\n\n");
  // The character codes are mirrored around a sum of 159: "A" is 65 and becomes 94, "^", and "0"
  // is 48 and becomes 111, "o". A space stays a space. The flag adds a space after each "^" when
  // encoding and takes it out when decoding, so both sides must use the same setting; the mismatch
  // below leaves "A BC".
  EXPECT_EQ(encode_dxf_acis_text("ABC", true), "^ ]\\");
  EXPECT_EQ(encode_dxf_acis_text("ABC", false), "^]\\");
  EXPECT_EQ(decode_dxf_acis_text("^ ]\\", true), "ABC");
  EXPECT_EQ(decode_dxf_acis_text("^ ]\\", false), "A BC");
  EXPECT_EQ(encode_dxf_acis_text("09 ", false), "of ");
  // Characters outside ASCII have to survive the round trip as well, byte for byte.
  EXPECT_EQ(decode_dxf_acis_text(encode_dxf_acis_text("body $-1 \xC3\xA9", false), false), "body $-1 \xC3\xA9");
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

AcisToken enumeration(std::uint32_t e) {
  // Type 21 has a four-byte payload. Only the low byte is filled, so `e` must be below 256.
  return AcisToken::raw(21, {static_cast<std::uint8_t>(e), 0, 0, 0});
}

// An enumeration has no name in SAB, so the reader picks the word from its place: 0 in the slot
// after "exactcur" is "full", and 1 after "nubs" is "closed".
TEST(AcisSab, EnumerationsGetTheirSatWords) {
  AcisModel model;
  model.header.body_count = 1;
  AcisRecord curve;
  curve.type_name = "intcurve-curve";
  curve.tokens = {AcisToken::pointer(-1), AcisToken::word("{"), AcisToken::word("exactcur"), enumeration(0),
                  AcisToken::word("nubs"), AcisToken::integer_value(3), enumeration(1), AcisToken::word("}")};
  AcisRecord pcurve;
  pcurve.type_name = "pcurve";
  pcurve.tokens = {AcisToken::pointer(-1), AcisToken::logical(true), AcisToken::logical(false),
                   AcisToken::logical(true)};
  model.records = {curve, pcurve};
  const auto back = parse_sab(write_sab(model));
  ASSERT_TRUE(back.ok()) << static_cast<int>(back.error().kind);
  const auto& tokens = back->model.records[0].tokens;
  ASSERT_EQ(tokens.size(), 8u);
  EXPECT_EQ(tokens[3], AcisToken::keyword("full"));
  EXPECT_EQ(tokens[6], AcisToken::keyword("closed"));
  const auto& logicals = back->model.records[1].tokens;
  // The first logical of a pcurve is its sense. The later ones are range letters, with false as
  // "F" and true as "I".
  EXPECT_EQ(logicals[1], AcisToken::keyword("forward"));
  EXPECT_EQ(logicals[2], AcisToken::keyword("F"));
  EXPECT_EQ(logicals[3], AcisToken::keyword("I"));
  // The words write back to the same SAB values.
  EXPECT_EQ(write_sab(back->model), write_sab(model));
}

// One record through SAB and back: the reader names its enumerations and
// logicals on the way in.
std::vector<AcisToken> named_after_sab(const std::string& type_name, std::vector<AcisToken> tokens) {
  AcisModel model;
  model.header.body_count = 1;
  AcisRecord record;
  record.type_name = type_name;
  record.tokens = std::move(tokens);
  model.records = {record};
  const auto back = parse_sab(write_sab(model));
  // A function that returns a value can't use ASSERT, so a failure is recorded here and an empty
  // list returned. Callers must check the size before they index into it.
  EXPECT_TRUE(back.ok());
  if (!back.ok() || back->model.records.empty()) return {};
  return back->model.records[0].tokens;
}

// SAB bytes built by hand, to compare with what the writer gives.
struct SabOut {
  // Starts empty, unlike SabBytes, so it can describe a fragment such as a single record. Its
  // methods return the object to allow chains in the order of the bytes.
  std::vector<std::uint8_t> bytes;
  SabOut& u8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  SabOut& u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  SabOut& f64(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return *this;
  }
  SabOut& triple(std::uint8_t type, double x, double y, double z) { return u8(type).f64(x).f64(y).f64(z); }
  SabOut& chars(std::string_view s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // The type-name parts, the attribute -1 and the history -1 of a record.
  SabOut& head(std::string_view name) {
    // Splits at the hyphens. "plane-surface" gives 14, 5, "plane", then 13, 7, "surface"; the part
    // with no hyphen after it is the last and ends the loop.
    for (std::size_t at = 0;;) {
      const std::size_t hyphen = name.find('-', at);
      const std::string_view part = name.substr(at, hyphen == std::string_view::npos ? name.npos : hyphen - at);
      u8(hyphen == std::string_view::npos ? 13 : 14).u8(static_cast<std::uint8_t>(part.size())).chars(part);
      if (hyphen == std::string_view::npos) break;
      at = hyphen + 1;
    }
    return u8(12).u32(0xFFFFFFFF).u8(4).u32(0xFFFFFFFF);
  }
};

bool sab_contains(const std::vector<std::uint8_t>& hay, const std::vector<std::uint8_t>& needle) {
  // Looks for the bytes anywhere in the output, so the header and the end marker need not be
  // spelled out. What follows the match is not checked, so an expected list has to end in 17 to
  // show that the record has no further values.
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

TEST(AcisSabWriter, HeaderCountsFlagsAndEndMarker) {
  struct Case {
    std::uint32_t version;
    bool history;
    std::uint32_t record_count, flags;
    const char* end_word;
  };
  // The stored record count depends on the version: 0 for 700 and 21800, the model's 5 for 600.
  // For 21800 the flags are 12, plus 1 for history, and the end marker says "ASM", although the
  // magic still says "ACIS".
  for (const Case& c : {Case{700, false, 0, 0, "ACIS"}, Case{700, true, 0, 1, "ACIS"}, Case{600, false, 5, 0, "ACIS"},
                        Case{21800, false, 0, 12, "ASM"}, Case{21800, true, 0, 13, "ASM"}}) {
    AcisModel model;
    model.header.set_version_number(c.version);
    model.header.record_count = 5;
    model.header.body_count = 2;
    model.header.history_flag = c.history;
    const std::vector<std::uint8_t> out = write_sab(model);
    SabOut expected;
    expected.chars("ACIS BinaryFile").u32(c.version).u32(c.record_count).u32(2).u32(c.flags);
    ASSERT_GE(out.size(), expected.bytes.size()) << c.version;
    // The 31 bytes are the 15 of the magic and four integers of 4 bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 31), expected.bytes) << c.version;
    SabOut end;
    end.u8(14).u8(3).chars("End").u8(14).u8(2).chars("of");
    const std::string_view word = c.end_word;
    // The marker is a name in four parts, the last of type 13, and the file ends there with no
    // record end.
    end.u8(14).u8(static_cast<std::uint8_t>(word.size())).chars(word).u8(13).u8(4).chars("data");
    ASSERT_GE(out.size(), end.bytes.size());
    EXPECT_EQ(std::vector<std::uint8_t>(out.end() - static_cast<std::ptrdiff_t>(end.bytes.size()), out.end()), end.bytes)
        << c.version;
  }
}

// The three header texts and the units line follow the counts; the third
// double only when the model has one.
TEST(AcisSabWriter, HeaderTextsAndUnits) {
  for (const bool with_resnor : {true, false}) {
    AcisModel model;
    model.header.set_version_number(700);
    model.header.product_id = "prod";
    model.header.acis_version = "ACIS 7.0";
    model.header.date = "today";
    model.header.units = 25.4;
    model.header.resabs = 1e-6;
    if (with_resnor) {
      model.header.resnor = 1e-10;
    } else {
      model.header.resnor.reset();
    }
    SabOut expected;
    expected.u8(7).u8(4).chars("prod").u8(7).u8(8).chars("ACIS 7.0").u8(7).u8(5).chars("today");
    expected.u8(6).f64(25.4).u8(6).f64(1e-6);
    if (with_resnor) expected.u8(6).f64(1e-10);
    // With the marker expected straight after the units, a third double written for a model
    // without resnor would show up as a mismatch.
    expected.u8(14).u8(3).chars("End");
    const std::vector<std::uint8_t> out = write_sab(model);
    ASSERT_GE(out.size(), 31 + expected.bytes.size());
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 31, out.begin() + 31 + static_cast<std::ptrdiff_t>(expected.bytes.size())),
              expected.bytes)
        << with_resnor;
  }
}

// The tokens are what a SAT text gives, mostly plain integers and words, and the writer must find
// the SAB type of each from the record kind and the position.
TEST(AcisSabWriter, RecordValuesGetTheirSabTypes) {
  using T = AcisToken;
  const auto ints = [](std::initializer_list<std::int64_t> values) {
    std::vector<AcisToken> tokens;
    for (const std::int64_t v : values) tokens.push_back(T::integer_value(v));
    return tokens;
  };
  // Nine matrix numbers, three of the translation and the scale, all as integers. They must come
  // out as four triples of type 20 and one double, and "rotate" as a false logical, because true
  // stands for the "no_" words.
  std::vector<AcisToken> transform = ints({1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7, 1});
  for (const char* w : {"rotate", "no_reflect", "no_shear"}) transform.push_back(T::word(w));
  // Longer than one length byte can say. The writer cuts it to 255 characters, so that length and
  // content still agree and the reader doesn't lose its place.
  const std::string long_word(300, 'x');
  struct Case {
    const char* name;
    std::string type_name;
    std::vector<AcisToken> tokens;
    SabOut values;  // what follows the record's head
  };
  // The text cases sit at the limits of the length field: 255 bytes fit type 7 with one length
  // byte, 256 need type 8 with two (0, 1), and 70,000 exceed 65,535 and need type 9 with four.
  // Numbers are grouped by layout: a plane's nine integers become a position, type 19, and two
  // directions, type 20.
  const Case cases[] = {
      {"plane from SAT numbers", "plane-surface", ints({0, 0, 0, 0, 0, 1, 1, 0, 0}),
       SabOut().triple(19, 0, 0, 0).triple(20, 0, 0, 1).triple(20, 1, 0, 0)},
      {"point of integers", "point", ints({1, 2, 3}), SabOut().triple(19, 1, 2, 3)},
      {"edge integer as a double", "edge", {T::pointer(-1), T::integer_value(0)},
       SabOut().u8(12).u32(0xFFFFFFFF).u8(6).f64(0.0)},
      {"body integer stays one", "body", {T::pointer(-1), T::integer_value(0)},
       SabOut().u8(12).u32(0xFFFFFFFF).u8(4).u32(0)},
      {"transform", "transform", transform,
       SabOut().triple(20, 1, 0, 0).triple(20, 0, 1, 0).triple(20, 0, 0, 1).triple(20, 5, 6, 7).u8(6).f64(1.0).u8(10).u8(
           11).u8(11).u8(17)},
      {"face senses by position", "face",
       {T::pointer(-1), T::keyword("forward"), T::keyword("double"), T::keyword("in")},
       SabOut().u8(12).u32(0xFFFFFFFF).u8(11).u8(10).u8(10)},
      // Outside faces and wires "in" and "out" go by the logical-word table.
      {"in and out of another record", "body", {T::pointer(-1), T::keyword("in"), T::word("out")},
       SabOut().u8(12).u32(0xFFFFFFFF).u8(11).u8(10).u8(17)},
      {"wire senses", "wire", {T::pointer(-1), T::keyword("in"), T::word("out")},
       SabOut().u8(12).u32(0xFFFFFFFF).u8(10).u8(11).u8(17)},
      // A face's "in" before its last three candidates is no sense: the table gives true.
      {"face in before the senses", "face",
       {T::pointer(-1), T::word("in"), T::keyword("forward"), T::keyword("double"), T::keyword("out")},
       SabOut().u8(12).u32(0xFFFFFFFF).u8(11).u8(11).u8(10).u8(11).u8(17)},
      {"braces and an identifier", "thing", {T::word("{"), T::word("exactcur"), T::word("}")},
       SabOut().u8(15).u8(13).u8(8).chars("exactcur").u8(16).u8(17)},
      {"a long identifier keeps its length byte true", "thing", {T::word("{"), T::word(long_word), T::word("}")},
       SabOut().u8(15).u8(13).u8(255).chars(std::string(255, 'x')).u8(16).u8(17)},
      {"sphere with its plain radius", "sphere-surface", ints({0, 0, 0, 5, 0, 0, 1, 1, 0, 0}),
       SabOut().triple(19, 0, 0, 0).u8(6).f64(5.0).triple(20, 0, 0, 1).triple(20, 1, 0, 0)},
      // A sub-type word with a layout groups the numbers that follow it.
      {"cone inside a sub-type", "thing",
       [&] {
         // The record kind "thing" has no layout of its own, so the grouping into triples can come
         // only from the word "cone" after the brace.
         std::vector<AcisToken> v{T::word("{"), T::word("cone")};
         for (const AcisToken& n : ints({0, 0, 0, 0, 0, 1, 1, 0, 0})) v.push_back(n);
         v.push_back(T::word("}"));
         return v;
       }(),
       SabOut().u8(15).u8(13).u8(4).chars("cone").triple(19, 0, 0, 0).triple(20, 0, 0, 1).triple(20, 1, 0, 0).u8(16).u8(
           17)},
      {"enumeration words", "thing", {T::keyword("full"), T::keyword("closed"), T::keyword("periodic")},
       SabOut().u8(21).u32(0).u8(21).u32(1).u8(21).u32(2).u8(17)},
      // Only complete triples of a short transform are written; the rest is dropped.
      {"short transform", "transform", ints({1, 2, 3, 4, 5, 6, 7}),
       SabOut().triple(20, 1, 2, 3).triple(20, 4, 5, 6).u8(17)},
      {"text of 255 bytes", "thing", {T::counted_string(std::string(255, 'a'))},
       SabOut().u8(7).u8(255).chars(std::string(255, 'a')).u8(17)},
      {"text of 256 bytes", "thing", {T::counted_string(std::string(256, 'a'))},
       SabOut().u8(8).u8(0).u8(1).chars(std::string(256, 'a')).u8(17)},
      // Outside faces the logical-word table types every sense word.
      {"sense words of another record", "body",
       {T::pointer(-1), T::keyword("single"), T::keyword("double"), T::keyword("forward"), T::keyword("reversed")},
       SabOut().u8(12).u32(0xFFFFFFFF).u8(11).u8(10).u8(11).u8(10).u8(17)},
      // A point's integers past its position are doubles as well.
      {"point with a further integer", "point", ints({1, 2, 3, 7}), SabOut().triple(19, 1, 2, 3).u8(6).f64(7.0).u8(17)},
      {"text of 300 bytes", "thing", {T::counted_string(std::string(300, 'a'))},
       SabOut().u8(8).u8(300 & 0xFF).u8(300 >> 8).chars(std::string(300, 'a')).u8(17)},
      {"text of 70,000 bytes", "thing", {T::counted_string(std::string(70000, 'a'))},
       SabOut().u8(9).u32(70000).chars(std::string(70000, 'a')).u8(17)},
  };
  for (const Case& c : cases) {
    AcisModel model;
    model.header.body_count = 1;
    AcisRecord record;
    record.type_name = c.type_name;
    record.tokens = c.tokens;
    model.records = {record};
    SabOut expected;
    // Starting at the record's name ties the match to this record and keeps short value lists from
    // matching by chance elsewhere.
    expected.head(c.type_name);
    expected.bytes.insert(expected.bytes.end(), c.values.bytes.begin(), c.values.bytes.end());
    EXPECT_TRUE(sab_contains(write_sab(model), expected.bytes)) << c.name;
  }
}

TEST(AcisSab, CurveBlocksAndSplineFramesNameTheirValues) {
  const AcisToken open = AcisToken::word("{");
  const AcisToken close = AcisToken::word("}");
  struct Expect {
    // Index into the record's values, counting the leading pointer and the braces.
    std::size_t at;
    AcisToken token;
  };
  struct Case {
    const char* what;
    const char* type_name;
    std::vector<AcisToken> tokens;
    std::vector<Expect> expected;
  };
  // The same raw number gets different words by place: 0 is "full" first in a frame, "none" after
  // the two closures of an exactsur, and "UNEXTENDED" past the closure of an exactcur. A value
  // with no slot or no word stays a raw enumeration. In the spline-surface case "plane" claims one
  // logical, "reverse_v", and "cone" the next three, "I", "I" and "reversed".
  const Case cases[] = {
      {"an F closing a parcur block names the first surface",
       "intcurve-curve",
       {AcisToken::pointer(-1), AcisToken::logical(true), open, AcisToken::word("parcur"), enumeration(0),
        AcisToken::logical(false), close},
       {{4, AcisToken::keyword("full")}, {5, AcisToken::word("surf1")}}},
      {"an F closing an exactcur block stays",
       "intcurve-curve",
       {AcisToken::pointer(-1), AcisToken::logical(true), open, AcisToken::word("exactcur"), enumeration(0),
        AcisToken::logical(false), close},
       {{4, AcisToken::keyword("full")}, {5, AcisToken::keyword("F")}}},
      {"a stray closing brace leaves the curve state alone",
       "intcurve-curve",
       {AcisToken::pointer(-1), close, enumeration(0)},
       {{2, enumeration(0)}}},
      {"spline-surface logicals follow the pending words",
       "spline-surface",
       {AcisToken::pointer(-1), AcisToken::logical(true), open, AcisToken::word("plane"), AcisToken::logical(false),
        AcisToken::word("cone"), AcisToken::logical(true), AcisToken::logical(true), AcisToken::logical(false), close,
        enumeration(0)},
       {{1, AcisToken::keyword("forward")},
        {4, AcisToken::keyword("reverse_v")},
        {6, AcisToken::keyword("I")},
        {7, AcisToken::keyword("I")},
        {8, AcisToken::keyword("reversed")},
        {10, enumeration(0)}}},
      {"an exactsur frame reads full, two closures, then none twice",
       "spline-surface",
       {AcisToken::pointer(-1), open, AcisToken::word("exactsur"), enumeration(0), AcisToken::word("nubs"),
        enumeration(1), enumeration(2), enumeration(0), enumeration(0), enumeration(0), close},
       {{3, AcisToken::keyword("full")},
        {5, AcisToken::keyword("closed")},
        {6, AcisToken::keyword("periodic")},
        {7, AcisToken::keyword("none")},
        {8, AcisToken::keyword("none")},
        {9, enumeration(0)}}},
      {"past the closure word, zeros read UNEXTENDED",
       "intcurve-curve",
       {AcisToken::pointer(-1), open, AcisToken::word("exactcur"), enumeration(0), AcisToken::word("nubs"),
        enumeration(1), enumeration(0), enumeration(0), close},
       {{3, AcisToken::keyword("full")},
        {5, AcisToken::keyword("closed")},
        {6, AcisToken::keyword("UNEXTENDED")},
        {7, AcisToken::keyword("UNEXTENDED")}}},
      {"a nested block during a run counts as one position",
       "intcurve-curve",
       {AcisToken::pointer(-1), open, AcisToken::word("exactcur"), enumeration(0), enumeration(5), open,
        AcisToken::word("x"), close, enumeration(1), close},
       {{3, AcisToken::keyword("full")}, {4, enumeration(5)}, {8, AcisToken::keyword("closed")}}},
      {"an exppc frame gives its closure word in an intcurve",
       "intcurve-curve",
       {AcisToken::pointer(-1), open, AcisToken::word("exppc"), AcisToken::word("nubs"), enumeration(1), close},
       {{4, AcisToken::keyword("closed")}}},
      {"an opening brace as the last value has no frame name after it",
       "pcurve",
       {AcisToken::pointer(-1), open},
       {{0, AcisToken::pointer(-1)}}},
      {"a straight-curve is not a spline record",
       "straight-curve",
       {AcisToken::pointer(-1), open, AcisToken::word("exppc"), AcisToken::word("nubs"), enumeration(1), close},
       {{4, enumeration(1)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<AcisToken> tokens = named_after_sab(c.type_name, c.tokens);
    // Naming replaces values one for one, so the count must not change. This also stops the test
    // before it indexes into the empty list that a failed conversion returns.
    ASSERT_EQ(tokens.size(), c.tokens.size());
    for (const Expect& e : c.expected) EXPECT_EQ(tokens[e.at], e.token) << "value " << e.at;
  }
}

}  // namespace
}  // namespace kestrand
