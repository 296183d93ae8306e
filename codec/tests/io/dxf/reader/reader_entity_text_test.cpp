/*
 * Checks the readers for TEXT, MTEXT, the MTEXT embedded in another record, ATTDEF and ATTRIB
 * against short lists of group pairs. A PairSource turns each list into a stream that begins after
 * the record's own 0 pair, and the reader consumes it up to the next record, which tests with a
 * trailing pair expect to find unread. Much of what is fixed here depends on position: the same
 * code can mean different things before and after a subclass marker, an embedded object or the
 * start of column mode. Other tests fix the fallbacks for values out of range and which of two
 * competing groups wins.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::PairSource;
using reader_test::read_ok;

// Horizontal alignment (72) falls back to 0 for 7 and -1 while 5 is kept; vertical alignment (73)
// keeps 3 and falls back for 4. The alignment point needs both 11 and 21: with a missing 31 its Z
// is 0, and with 11 alone there is no point at all.
TEST(ReaderEntityText, TextAlignmentsAndAlignmentPoint) {
  struct Case {
    std::vector<reader_test::GroupPair> pairs;
    std::uint8_t horizontal;
    std::uint8_t vertical;
    std::optional<Vector3> alignment;
  };
  const Case cases[] = {
      {{{72, "7"}, {73, "3"}}, 0, 3, std::nullopt},
      {{{72, "-1"}, {73, "4"}, {11, "1"}, {21, "2"}}, 0, 0, Vector3{1.0, 2.0, 0.0}},
      {{{72, "5"}, {11, "1"}}, 5, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    PairSource source(c.pairs);
    const Text text = read_ok(read_text_entity(source.stream()));
    EXPECT_EQ(text.horizontal_alignment, c.horizontal);
    EXPECT_EQ(text.vertical_alignment, c.vertical);
    EXPECT_EQ(text.alignment_point, c.alignment);
  }
}

TEST(ReaderEntityText, TextFields) {
  // A second group 1 replaces the first, unlike the chunks of an MTEXT, which are joined. The 100
  // marker in the middle does not end the record: 71 and 41 behind it still count.
  PairSource source({{8, "Notes"}, {62, "3"}, {370, "13"}, {1, "first"}, {1, "second"}, {7, "Mono"}, {39, "0.5"},
                     {40, "2.5"}, {50, "90"}, {51, "15"}, {100, "AcDbText"}, {71, "2"}, {41, "0.8"}, {0, "ENDSEC"}});
  const Text text = read_ok(read_text_entity(source.stream()));
  EXPECT_EQ(text.common.layer.view(), "Notes");
  EXPECT_EQ(text.common.color, CadColor::index(3));
  EXPECT_EQ(text.common.line_weight, LineWeight::of(13));
  EXPECT_EQ(text.thickness, 0.5);
  // The factor is pi/180: 50 and 51 are in degrees, the fields in radians.
  EXPECT_EQ(text.oblique_angle, 15 * 0.017453292519943295);
  EXPECT_EQ(text.text, "second");
  EXPECT_EQ(text.style_name, "Mono");
  EXPECT_EQ(text.height, 2.5);
  EXPECT_EQ(text.rotation, 90 * 0.017453292519943295);
  EXPECT_EQ(text.generation_flags, 2);
  EXPECT_EQ(text.width_factor, 0.8);
  EXPECT_EQ(source.next()->text, "ENDSEC");
}

// Groups the file leaves out keep the record defaults: a TEXT without 41 is
// of width factor 1, an MTEXT without 41 of reference width 10.
TEST(ReaderEntityText, MissingWidthGroupsKeepTheDefaults) {
  PairSource text_source({{1, "A"}, {40, "2"}, {0, "ENDSEC"}});
  const Text text = read_ok(read_text_entity(text_source.stream()));
  EXPECT_EQ(text.width_factor, 1.0);
  EXPECT_EQ(text.style_name, "Standard");
  EXPECT_EQ(text.normal, (Vector3{0.0, 0.0, 1.0}));
  // MTEXT has its own defaults, with a reference width of 10; an embedded MTEXT starts from 0
  // instead, as the tests further down expect.
  PairSource mtext_source({{1, "B"}, {40, "2"}, {0, "ENDSEC"}});
  const MText mtext = read_ok(read_mtext(mtext_source.stream()));
  EXPECT_EQ(mtext.reference_width, 10.0);
  EXPECT_EQ(mtext.line_spacing_factor, 1.0);
  EXPECT_EQ(mtext.attachment_point, 1);
}

// Every TEXT group at once, each with a value of its own that differs from
// the field's default and from its neighbours.
TEST(ReaderEntityText, EveryTextGroupLandsInItsField) {
  // The two points and the normal use nine different codes. The normal points along Y because the
  // default (0, 0, 1) would also pass if 210 to 230 were ignored.
  PairSource source({{1, "Note"},  {7, "Mono"},  {8, "Labels"}, {62, "6"},   {370, "50"},  {10, "1"},
                     {20, "2"},    {30, "3"},    {11, "4"},     {21, "5"},   {31, "6"},    {39, "0.5"},
                     {40, "2.5"},  {41, "0.75"}, {50, "30"},    {51, "15"},  {71, "4"},    {72, "2"},
                     {73, "3"},    {210, "0"},   {220, "1"},    {230, "0"}});
  const Text text = read_ok(read_text_entity(source.stream()));
  EXPECT_EQ(text.text, "Note");
  EXPECT_EQ(text.style_name, "Mono");
  EXPECT_EQ(text.common.layer.view(), "Labels");
  EXPECT_EQ(text.common.color, CadColor::index(6));
  EXPECT_EQ(text.common.line_weight, LineWeight::of(50));
  EXPECT_EQ(text.insertion_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(text.alignment_point, (std::optional<Vector3>{Vector3{4, 5, 6}}));
  EXPECT_EQ(text.thickness, 0.5);
  EXPECT_EQ(text.height, 2.5);
  EXPECT_EQ(text.width_factor, 0.75);
  EXPECT_DOUBLE_EQ(text.rotation, 30 * 0.017453292519943295);
  EXPECT_DOUBLE_EQ(text.oblique_angle, 15 * 0.017453292519943295);
  EXPECT_EQ(text.generation_flags, 4);
  EXPECT_EQ(text.horizontal_alignment, 2);
  EXPECT_EQ(text.vertical_alignment, 3);
  EXPECT_EQ(text.normal, (Vector3{0, 1, 0}));
}

TEST(ReaderEntityText, EmbeddedMTextJoinsTextAndStopsAtExtendedData) {
  // The chunks are joined in file order. Extended data, which starts at 1001, belongs to the
  // record around the embedded text, so that pair has to stay in the stream for the caller.
  PairSource source({{3, "AB"}, {3, "CD"}, {1, "EF"}, {1001, "APP"}, {1000, "x"}});
  const MText mtext = read_ok(read_embedded_mtext(source.stream()));
  EXPECT_EQ(mtext.text, "ABCDEF");
  EXPECT_EQ(mtext.reference_width, 0.0);
  const std::optional<DxfPair> next = source.next();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->code, 1001);
}

TEST(ReaderEntityText, EmbeddedMTextDirection) {
  {
    // A direction vector sets the rotation as well: (0, 1) is a quarter turn, and the missing 31
    // gives a Z of 0.
    PairSource source({{11, "0.0"}, {21, "1.0"}});
    const MText mtext = read_ok(read_embedded_mtext(source.stream()));
    EXPECT_EQ(mtext.x_axis_direction, (Vector3{0.0, 1.0, 0.0}));
    EXPECT_DOUBLE_EQ(mtext.rotation, M_PI / 2.0);
  }
  {
    // A vector of length zero has no direction and is dropped, yet it still counts as given: the
    // 50 after it is ignored and the rotation stays 0 instead of 30 degrees.
    PairSource source({{11, "0.0"}, {21, "0.0"}, {50, "30"}});
    const MText mtext = read_ok(read_embedded_mtext(source.stream()));
    EXPECT_FALSE(mtext.x_axis_direction);
    EXPECT_EQ(mtext.rotation, 0.0);
  }
  {
    // Without a vector, the angle supplies the direction: 270 degrees gives (0, -1). The rotation
    // comes back as -pi/2, the same turn expressed as a negative angle. The direction gets a small
    // tolerance because the cosine of such an angle is not exactly 0 in floating point.
    PairSource source({{50, "270"}});
    const MText mtext = read_ok(read_embedded_mtext(source.stream()));
    ASSERT_TRUE(mtext.x_axis_direction);
    EXPECT_NEAR(mtext.x_axis_direction->x, 0.0, 1e-15);
    EXPECT_NEAR(mtext.x_axis_direction->y, -1.0, 1e-15);
    EXPECT_DOUBLE_EQ(mtext.rotation, -M_PI / 2.0);
  }
}

// Every group of an embedded MTEXT at once, each with a value of its own that
// differs from the field's default and from its neighbours.
TEST(ReaderEntityText, EveryEmbeddedMTextGroupLandsInItsField) {
  // Here the 1 stands before the 3 and the result is still "Abcd", so the order in the file
  // decides and not the code.
  PairSource source({{1, "Ab"},   {3, "cd"},    {7, "Notes"}, {10, "1"},   {20, "2"},   {30, "3"},
                     {11, "0"},   {21, "1"},    {31, "0"},    {40, "2.5"}, {41, "30"},  {42, "12"},
                     {43, "4.5"}, {44, "1.25"}, {46, "6.5"},  {71, "7"},   {72, "3"},   {73, "2"},
                     {210, "0"},  {220, "0"},   {230, "-1"}});
  const MText m = read_ok(read_embedded_mtext(source.stream()));
  EXPECT_EQ(m.text, "Abcd");
  EXPECT_EQ(m.style_name, "Notes");
  EXPECT_EQ(m.insertion_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(m.x_axis_direction, (std::optional<Vector3>{Vector3{0, 1, 0}}));
  EXPECT_EQ(m.height, 2.5);
  EXPECT_EQ(m.reference_width, 30.0);
  EXPECT_EQ(m.horizontal_width, 12.0);
  EXPECT_EQ(m.vertical_height, 4.5);
  EXPECT_EQ(m.line_spacing_factor, 1.25);
  EXPECT_EQ(m.defined_height, std::optional<double>(6.5));
  EXPECT_EQ(m.attachment_point, 7);
  EXPECT_EQ(m.drawing_direction, 3);
  EXPECT_EQ(m.line_spacing_style, 2);
  EXPECT_EQ(m.normal, (Vector3{0, 0, -1}));
}

TEST(ReaderEntityText, EmbeddedMTextValueRules) {
  struct Case {
    int code;
    const char* value;
    std::uint8_t attachment;
    double reference_width;
  };
  // An attachment of 10 is out of range and gives 1. A 41 that is no number sets the width to 0
  // and does not keep the earlier 9. In the 71 rows the last column is not used, since the width
  // must then still be 9.
  const Case cases[] = {
      {71, "1", 1, 0.0}, {71, "10", 1, 0.0}, {71, "5", 5, 0.0}, {41, "abc", 1, 0.0}, {41, "4", 1, 4.0},
  };
  for (const Case& c : cases) {
    PairSource source({{41, "9"}, {c.code, c.value}});
    const MText mtext = read_ok(read_embedded_mtext(source.stream()));
    EXPECT_EQ(mtext.attachment_point, c.attachment) << c.code << " " << c.value;
    EXPECT_EQ(mtext.reference_width, c.code == 41 ? c.reference_width : 9.0) << c.code << " " << c.value;
  }
  // A height of 0 means that none is defined, so the second 46 removes the 2 set by the first.
  PairSource heights({{46, "2"}, {46, "0"}});
  EXPECT_FALSE(read_ok(read_embedded_mtext(heights.stream())).defined_height);
}

TEST(ReaderEntityMText, TextChunksAndSettings) {
  // Out of range settings fall back: an attachment of 0 gives 1 and a drawing direction of 2 gives
  // 1, of which the latter keeps 3 and 5 besides. A 63 of -300 ends as index 255, not as the 7
  // that a 62 of 300 gives on a polyline.
  PairSource source({{3, "ABC"}, {3, "DEF"}, {1, "GH"}, {71, "0"}, {72, "2"}, {46, "0.0"}, {73, "2"},
                     {421, "16711935"}, {63, "-300"}});
  const MText mtext = read_ok(read_mtext(source.stream()));
  EXPECT_EQ(mtext.text, "ABCDEFGH");
  EXPECT_EQ(mtext.attachment_point, 1);
  EXPECT_EQ(mtext.drawing_direction, 1);
  // 5 (by style) is kept as 3 is.
  PairSource by_style({{72, "5"}});
  EXPECT_EQ(read_ok(read_mtext(by_style.stream())).drawing_direction, 5);
  EXPECT_FALSE(mtext.defined_height);
  EXPECT_EQ(mtext.line_spacing_style, 2);
  // 63 after 421 replaces the true background colour.
  EXPECT_EQ(mtext.background_color, CadColor::index(255));

  // "+" is no number, so neither 63 has an effect, before or after the true colour. 16711935 is
  // 0xFF00FF, hence 255, 0, 255.
  PairSource rgb({{63, "+"}, {421, "16711935"}, {63, "+"}});
  EXPECT_EQ(read_ok(read_mtext(rgb.stream())).background_color, CadColor::rgb(255, 0, 255));
  // Any 16-bit colour number replaces it, 256 (ByLayer) too; the
  // transparency keeps all 32 bits.
  PairSource by_layer({{421, "16711935"}, {63, "256"}, {441, "33554559"}});
  const MText wide = read_ok(read_mtext(by_layer.stream()));
  EXPECT_EQ(wide.background_color, CadColor::by_layer());
  // 33554559 is 0x0200007F. Keeping only the low byte would give 127.
  EXPECT_EQ(wide.background_transparency, 33554559);
}

// Every MTEXT group at once, each with a value of its own that differs from
// the field's default and from its neighbours.
TEST(ReaderEntityMText, EveryGroupLandsInItsField) {
  // The 75 has to come before 76, 48, 49, 78 and 79 in this list: the column count and the two
  // flags are read only once a non-zero 75 has switched column mode on.
  PairSource source({{3, "Ab"},   {1, "cd"},    {7, "Notes"}, {8, "Text"},  {10, "1"},    {20, "2"},
                     {30, "3"},   {11, "0"},    {21, "1"},    {31, "0"},    {40, "2.5"},  {41, "30"},
                     {42, "12"},  {43, "4.5"},  {44, "1.25"}, {45, "1.75"}, {46, "6.5"},  {62, "2"},
                     {63, "5"},   {71, "7"},    {72, "3"},    {73, "2"},    {90, "3"},    {210, "0"},
                     {220, "0"},  {230, "-1"},  {370, "25"},  {441, "17"},  {75, "1"},    {76, "3"},
                     {48, "9.5"}, {49, "0.75"}, {78, "1"},    {79, "1"}});
  const MText m = read_ok(read_mtext(source.stream()));
  EXPECT_EQ(m.text, "Abcd");
  EXPECT_EQ(m.style_name, "Notes");
  EXPECT_EQ(m.common.layer.view(), "Text");
  EXPECT_EQ(m.insertion_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(m.x_axis_direction, (std::optional<Vector3>{Vector3{0, 1, 0}}));
  // No 50 is in the list; the quarter turn comes from the X axis direction (0, 1, 0).
  EXPECT_DOUBLE_EQ(m.rotation, M_PI / 2.0);
  EXPECT_EQ(m.height, 2.5);
  EXPECT_EQ(m.reference_width, 30.0);
  EXPECT_EQ(m.horizontal_width, 12.0);
  EXPECT_EQ(m.vertical_height, 4.5);
  EXPECT_EQ(m.line_spacing_factor, 1.25);
  EXPECT_EQ(m.background_scale, 1.75);
  EXPECT_EQ(m.defined_height, std::optional<double>(6.5));
  EXPECT_EQ(m.common.color, CadColor::index(2));
  EXPECT_EQ(m.background_color, CadColor::index(5));
  EXPECT_EQ(m.attachment_point, 7);
  EXPECT_EQ(m.drawing_direction, 3);
  EXPECT_EQ(m.line_spacing_style, 2);
  EXPECT_EQ(m.background_fill_flags, 3);
  EXPECT_EQ(m.normal, (Vector3{0, 0, -1}));
  EXPECT_EQ(m.common.line_weight, LineWeight::of(25));
  EXPECT_EQ(m.background_transparency, 17);
  EXPECT_EQ(m.column_type, 1);
  EXPECT_EQ(m.column_count, 3);
  EXPECT_EQ(m.column_width, 9.5);
  EXPECT_EQ(m.column_gutter, 0.75);
  EXPECT_TRUE(m.column_flow_reversed);
  EXPECT_TRUE(m.column_auto_height);
}

// The groups of the embedded column object each in their own column field.
TEST(ReaderEntityMText, EveryEmbeddedColumnGroupLandsInItsField) {
  // After the 101 the codes change their meaning. 44, 45 and 46 are column width, gutter and a
  // column height here, but line spacing, background scale and defined height in the MTEXT itself;
  // 71 and 72 are column type and count instead of attachment and drawing direction.
  PairSource source({{101, "Embedded Object"}, {44, "3.5"}, {45, "0.25"}, {46, "7"}, {71, "2"}, {72, "5"},
                     {73, "1"}, {74, "1"}});
  const MText m = read_ok(read_mtext(source.stream()));
  EXPECT_EQ(m.column_width, 3.5);
  EXPECT_EQ(m.column_gutter, 0.25);
  EXPECT_EQ(m.column_heights, (std::vector<double>{7.0}));
  EXPECT_EQ(m.column_type, 2);
  EXPECT_EQ(m.column_count, 5);
  EXPECT_TRUE(m.column_auto_height);
  EXPECT_TRUE(m.column_flow_reversed);

  // The first list sets both 73 and 74 to 1, so it could not tell them apart. With 74 alone, only
  // the reversed flow may be set.
  PairSource flow_only({{101, "Embedded Object"}, {74, "1"}});
  const MText flow = read_ok(read_mtext(flow_only.stream()));
  EXPECT_TRUE(flow.column_flow_reversed);
  EXPECT_FALSE(flow.column_auto_height);
}

// Some programs cut a long text inside a "\U+XXXX" or "\M+NXXXX" escape;
// the joined text reads as the same text in one piece would.
TEST(ReaderEntityMText, EscapesCutBetweenChunksAreDecoded) {
  struct Case {
    std::string text;
    std::size_t cut;
  };
  // The cut is the number of characters in the first chunk. "ab\U+00E9cd" cut at 5 gives "ab\U+"
  // and "00E9cd", neither of which holds a complete escape, so decoding each chunk alone would
  // miss it.
  const Case cases[] = {
      {"ab\\U+00E9cd", 5},   // after "\U+"
      {"ab\\U+00E9cd", 7},   // inside the digits
      {"x\\U+00E9", 2},      // right after the backslash
      {"\\M+18140z", 4},     // a double-byte escape after its code-page digit
      {"a\\U+00E9b", 8},     // the whole escape in the first chunk
      {"\\P\\Pnext", 3},     // format codes stay as they are
      {"a\\U+0G1", 4},       // not hexadecimal: no escape
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PairSource whole({{1, c.text}});
    // The first piece goes into a 3 and the rest into a 1, the way a long MTEXT is split in DXF.
    PairSource cut({{3, c.text.substr(0, c.cut)}, {1, c.text.substr(c.cut)}});
    EXPECT_EQ(read_ok(read_mtext(cut.stream())).text, read_ok(read_mtext(whole.stream())).text);
  }
  // The loop only compares two reads, which would also agree if neither decoded anything. This
  // case fixes the actual result: U+00E9 as its two UTF-8 bytes.
  PairSource cut({{3, "ab\\U+"}, {1, "00E9cd"}});
  // The literal is split in two because c and d are hexadecimal digits and would otherwise be read
  // as part of the \xA9 escape.
  EXPECT_EQ(read_ok(read_mtext(cut.stream())).text, "ab\xC3\xA9" "cd");
}

TEST(ReaderEntityMText, RotationAndXAxis) {
  // Same rule as in an embedded MTEXT: a zero vector is no direction, but it keeps the following
  // 50 from being used.
  PairSource zero_axis({{11, "0"}, {21, "0"}, {50, "30"}});
  const MText kept = read_ok(read_mtext(zero_axis.stream()));
  EXPECT_EQ(kept.rotation, 0.0);
  EXPECT_FALSE(kept.x_axis_direction);

  PairSource angle({{50, "90"}});
  const MText turned = read_ok(read_mtext(angle.stream()));
  ASSERT_TRUE(turned.x_axis_direction);
  EXPECT_NEAR(turned.x_axis_direction->x, 0.0, 1e-15);
  EXPECT_NEAR(turned.x_axis_direction->y, 1.0, 1e-15);
  EXPECT_DOUBLE_EQ(turned.rotation, M_PI / 2.0);
}

// 71 keeps 1 to 9, so 9 stays; 73 keeps only 2, so 3 gives 1.
TEST(ReaderEntityMText, LastAttachmentAndOtherSpacingStyles) {
  PairSource source({{71, "9"}, {73, "3"}});
  const MText mtext = read_ok(read_mtext(source.stream()));
  EXPECT_EQ(mtext.attachment_point, 9);
  EXPECT_EQ(mtext.line_spacing_style, 1);
}

TEST(ReaderEntityMText, ColumnHeights) {
  // With columns of type 2, each 50 is a column height and not a rotation. The count in 76 limits
  // them: of 1, 2 and 3 only the first two are kept, and the third does not become a rotation
  // either.
  PairSource counted({{75, "2"}, {76, "2"}, {50, "1"}, {50, "2"}, {50, "3"}});
  const MText columns = read_ok(read_mtext(counted.stream()));
  EXPECT_EQ(columns.column_heights, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(columns.column_count, 2);
  EXPECT_EQ(columns.rotation, 0.0);

  // A 79 of 1 asks for automatic heights, so the 50 after it is not kept as a manual one.
  PairSource auto_height({{75, "2"}, {76, "2"}, {79, "1"}, {50, "1"}});
  EXPECT_TRUE(read_ok(read_mtext(auto_height.stream())).column_heights.empty());

  // Only dynamic columns with manual heights (type 2) keep heights; for
  // static columns the 50 is dropped and is no rotation either.
  PairSource static_columns({{75, "1"}, {76, "2"}, {50, "1"}});
  const MText fixed = read_ok(read_mtext(static_columns.stream()));
  EXPECT_TRUE(fixed.column_heights.empty());
  EXPECT_EQ(fixed.rotation, 0.0);

  // A 75 of 0 means no columns, and 50 is a rotation again: 45 degrees is pi/4.
  PairSource no_columns({{75, "0"}, {50, "45"}});
  EXPECT_DOUBLE_EQ(read_ok(read_mtext(no_columns.stream())).rotation, M_PI / 4.0);

  // Outside column mode (before any 75, or after a 75 of 0) 76, 78 and 79 are
  // no column count, flow flag or auto-height flag.
  for (const std::vector<GroupPair>& groups :
       {std::vector<GroupPair>{{76, "3"}, {78, "1"}, {79, "1"}},
        std::vector<GroupPair>{{75, "0"}, {76, "3"}, {78, "1"}, {79, "1"}}}) {
    PairSource outside(groups);
    const MText m = read_ok(read_mtext(outside.stream()));
    EXPECT_EQ(m.column_count, 0) << groups.size();
    EXPECT_FALSE(m.column_flow_reversed) << groups.size();
    EXPECT_FALSE(m.column_auto_height) << groups.size();
  }
}

TEST(ReaderEntityMText, EmbeddedColumnObjectReplacesTheColumns) {
  // The type, count and width given before the 101 (2, 3 and 7) are replaced by the embedded ones.
  // The embedded heights are kept although the type is 1, for which heights given by plain 50
  // groups are dropped, and three of them are accepted beside a count of 4.
  PairSource source({{75, "2"}, {76, "3"}, {48, "7"}, {101, "Embedded Object"}, {71, "1"}, {72, "4"}, {44, "2.5"},
                     {46, "1"}, {46, "2"}, {46, "3"}, {0, "LINE"}});
  const MText mtext = read_ok(read_mtext(source.stream()));
  EXPECT_EQ(mtext.column_type, 1);
  EXPECT_EQ(mtext.column_count, 4);
  EXPECT_EQ(mtext.column_width, 2.5);
  EXPECT_EQ(mtext.column_gutter, 0.0);
  EXPECT_EQ(mtext.column_heights, (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(source.next()->text, "LINE");
}

// Every ATTDEF and ATTRIB group at once, each with a value of its own that
// differs from the field's default and from its neighbours; the 70 flags in
// three patterns so that each flag differs from every other in one of them.
template <class Record>
void expect_every_attribute_group(const Record& r, int flags) {
  // Works for both record types because they name these members alike. The members checked for
  // ATTDEF alone, such as the prompt, are left to the caller.
  EXPECT_EQ(r.tag, "TAG");
  EXPECT_EQ(r.text, "value");
  EXPECT_EQ(r.style_name, "Notes");
  EXPECT_EQ(r.common.layer.view(), "Attrs");
  EXPECT_EQ(r.common.color, CadColor::index(6));
  EXPECT_EQ(r.insertion_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(r.alignment_point, (Vector3{4, 5, 6}));
  EXPECT_EQ(r.height, 3.5);
  EXPECT_EQ(r.width_factor, 0.75);
  EXPECT_DOUBLE_EQ(r.rotation, 30 * 0.017453292519943295);
  EXPECT_DOUBLE_EQ(r.oblique_angle, 15 * 0.017453292519943295);
  EXPECT_EQ(r.invisible, (flags & 1) != 0);
  EXPECT_EQ(r.constant, (flags & 2) != 0);
  EXPECT_EQ(r.verify, (flags & 4) != 0);
  EXPECT_EQ(r.preset, (flags & 8) != 0);
  EXPECT_EQ(r.flag_bit4, (flags & 16) != 0);
  EXPECT_EQ(r.flag_bit7, (flags & 128) != 0);
  EXPECT_EQ(r.generation_flags, 4);
  EXPECT_EQ(r.horizontal_alignment, 3);
  EXPECT_EQ(r.vertical_alignment, 2);
  EXPECT_EQ(r.mtext_flag, 2);
  // Neither record has a multi-line group of its own in the list; the flag follows from the
  // non-zero mtext_flag.
  EXPECT_TRUE(r.is_multiline);
  EXPECT_TRUE(r.lock_position);
}

TEST(ReaderEntityAttribute, EveryGroupLandsInItsField) {
  // 138 is 128 + 8 + 2, 12 is 8 + 4, 144 is 128 + 16, and 1 stands alone. Each of the six flags is
  // thus on in a different set of runs, so two swapped fields fail in at least one of them.
  for (const int flags : {138, 12, 144, 1}) {
    SCOPED_TRACE(flags);
    // One list serves both readers, so it carries both subclass markers. The 71 before them holds
    // the generation flags (4), the 71 after them the mtext flag (2). The 280 stands after the
    // tag, where it counts as the lock.
    const std::vector<reader_test::GroupPair> pairs = {
        {1, "value"}, {2, "TAG"},  {3, "Prompt"}, {7, "Notes"}, {8, "Attrs"}, {62, "6"},  {10, "1"},
        {20, "2"},    {30, "3"},   {11, "4"},     {21, "5"},    {31, "6"},    {40, "3.5"}, {41, "0.75"},
        {50, "30"},   {51, "15"},  {70, std::to_string(flags)}, {71, "4"},    {72, "3"},  {74, "2"},
        {280, "1"},   {100, "AcDbAttribute"}, {100, "AcDbAttributeDefinition"}, {71, "2"}, {73, "9"}};
    PairSource definition(pairs);
    const AttDef attdef = read_ok(read_attdef(definition.stream()));
    expect_every_attribute_group(attdef, flags);
    EXPECT_EQ(attdef.prompt, "Prompt");
    EXPECT_EQ(attdef.field_length, 9);
    PairSource attribute(pairs);
    const Attrib attrib = read_ok(read_attrib(attribute.stream()));
    expect_every_attribute_group(attrib, flags);
  }
}

TEST(ReaderEntityAttribute, HeightDefaultsDiffer) {
  PairSource definition({{2, "TAG"}});
  // An ATTDEF without a 40 has height 0, an ATTRIB 2.5, so the two readers cannot share one set of
  // defaults.
  EXPECT_EQ(read_ok(read_attdef(definition.stream())).height, 0.0);
  PairSource attribute({{2, "TAG"}});
  EXPECT_EQ(read_ok(read_attrib(attribute.stream())).height, 2.5);
}

TEST(ReaderEntityAttribute, LockPositionCountsOnlyAfterTheTag) {
  // The order is the point of this test: a 280 ahead of group 2 is passed over, and the same group
  // behind it sets the lock.
  PairSource before({{280, "1"}, {2, "TAG"}});
  EXPECT_FALSE(read_ok(read_attdef(before.stream())).lock_position);
  PairSource after({{2, "TAG"}, {280, "1"}});
  EXPECT_TRUE(read_ok(read_attdef(after.stream())).lock_position);
}

TEST(ReaderEntityAttribute, EmbeddedMTextGivesTheValue) {
  // The group 1 behind the 101 belongs to the embedded MTEXT, whose text replaces "old" as the
  // attribute's value. The line count is taken from the new text: one \P makes two lines.
  PairSource source({{1, "old"}, {2, "TAG"}, {100, "AcDbAttribute"}, {101, "Embedded Object"}, {1, "A\\PB"},
                     {0, "SEQEND"}});
  const Attrib attrib = read_ok(read_attrib(source.stream()));
  EXPECT_EQ(attrib.text, "A\\PB");
  EXPECT_EQ(attrib.line_count, 2);
  EXPECT_TRUE(attrib.is_multiline);
  ASSERT_TRUE(attrib.embedded_mtext);
  EXPECT_EQ(attrib.embedded_mtext->text, "A\\PB");
  EXPECT_EQ(source.next()->text, "SEQEND");
}

TEST(ReaderEntityAttribute, LineCountHoldsAtItsLargestValue) {
  // One more line than "\\P" codes, held at the count type's top instead of wrapping.
  std::string many;
  // 70000 codes make 70001 lines, more than 16 bits hold; wrapped, the count would be 70001 -
  // 65536 = 4465. ATTDEF stops at the unsigned limit, 65535, and ATTRIB at the signed one, 32767.
  for (int i = 0; i < 70000; ++i) many += "\\P";
  PairSource definition({{2, "TAG"}, {1, many}});
  EXPECT_EQ(read_ok(read_attdef(definition.stream())).line_count, 65535);
  PairSource attribute({{2, "TAG"}, {1, many}});
  EXPECT_EQ(read_ok(read_attrib(attribute.stream())).line_count, 32767);
  PairSource three({{2, "TAG"}, {1, "a\\Pb\\Pc"}});
  EXPECT_EQ(read_ok(read_attdef(three.stream())).line_count, 3);
}

TEST(ReaderEntityAttribute, MarkerSwitchesGroups) {
  // The marker splits the record in two. Before it, 71, 72 and 11/21 are generation flags,
  // horizontal alignment and alignment point. After it, 71 is the mtext flag and 73 the field
  // length, while the second 72 and the second point are ignored, so alignment 4 and the point (1,
  // 2) stay.
  PairSource source({{1, "value"}, {2, "TAG"}, {3, "Prompt?"}, {71, "6"}, {72, "4"}, {11, "1"}, {21, "2"},
                     {100, "AcDbAttributeDefinition"}, {71, "4"}, {72, "1"}, {11, "8"}, {21, "9"}, {70, "9"},
                     {73, "12"}, {74, "7"}});
  const AttDef attdef = read_ok(read_attdef(source.stream()));
  EXPECT_EQ(attdef.prompt, "Prompt?");
  EXPECT_EQ(attdef.text, "value");
  EXPECT_EQ(attdef.generation_flags, 6);
  EXPECT_EQ(attdef.mtext_flag, 4);
  EXPECT_TRUE(attdef.is_multiline);
  EXPECT_EQ(attdef.horizontal_alignment, 4);
  EXPECT_EQ(attdef.alignment_point, (Vector3{1.0, 2.0, 0.0}));
  // The 70 of 9 is 8 + 1, preset and invisible.
  EXPECT_TRUE(attdef.invisible);
  EXPECT_TRUE(attdef.preset);
  EXPECT_FALSE(attdef.constant);
  EXPECT_EQ(attdef.field_length, 12);
  // The 74 of 7 is out of range and falls back to 0.
  EXPECT_EQ(attdef.vertical_alignment, 0);
  // 3 (top) is the last vertical alignment kept.
  PairSource top({{2, "TAG"}, {74, "3"}});
  EXPECT_EQ(read_ok(read_attdef(top.stream())).vertical_alignment, 3);
}

// An attribute's points lie in the OCS of its normal: the ATTRIB reader keeps
// the stored normal and field length, as the ATTDEF reader does.
TEST(ReaderEntityAttribute, AttribKeepsItsNormalAndFieldLength) {
  PairSource source({{2, "TAG"}, {10, "3"}, {20, "4"}, {210, "0"}, {220, "0"}, {230, "-1"},
                     {100, "AcDbAttribute"}, {73, "7"}, {0, "SEQEND"}});
  const Attrib attrib = read_ok(read_attrib(source.stream()));
  EXPECT_EQ(attrib.normal, (Vector3{0, 0, -1}));
  EXPECT_EQ(attrib.insertion_point, (Vector3{3, 4, 0}));
  // The 73 stands after the marker, where it is the field length.
  EXPECT_EQ(attrib.field_length, 7);
  // Without X and Y of the normal the default stays.
  PairSource partial({{2, "TAG"}, {230, "-1"}});
  EXPECT_EQ(read_ok(read_attrib(partial.stream())).normal, (Vector3{0, 0, 1}));
}

TEST(ReaderEntityAttribute, ColourRules) {
  // ATTDEF holds 62 apart: a true colour wins; ATTRIB applies 62 at once.
  PairSource definition({{62, "3"}, {420, "255"}, {62, "4"}});
  // The second 62 comes after the 420 and still loses, so for an ATTDEF the order of the colour
  // groups does not matter.
  EXPECT_EQ(read_ok(read_attdef(definition.stream())).common.color, CadColor::rgb(0, 0, 255));
  PairSource attribute({{420, "255"}, {62, "4"}, {370, "13"}});
  const Attrib attrib = read_ok(read_attrib(attribute.stream()));
  // In an ATTRIB the later group wins, so the 62 replaces the true colour given before it.
  EXPECT_EQ(attrib.common.color, CadColor::index(4));
  EXPECT_EQ(attrib.common.line_weight, LineWeight::of(13));
}

}  // namespace
}  // namespace kestrand
