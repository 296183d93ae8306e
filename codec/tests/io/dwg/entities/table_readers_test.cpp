// Typed table values, table formats and ACAD_TABLE bodies, built with the bit
// writer: release forms, the value kinds, border entries, the legacy grid and
// overrides, the content form's header and break data, truncated records.
#include <functional>

#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// Writes a colour in the three-part form used from AC1018 on: an index short of 0, the 32-bit
// value that carries the real colour, and a zero byte, which means no colour or book name follows.
// The top byte of the value picks the method: in these tests 0xC2 is true colour, 0xC3 an index,
// 0xC0 ByLayer and 0xC1 ByBlock. AC1015 tests must write a plain short instead.
void write_color(BitWriter& w, std::uint32_t value) {
  w.write_bit_short(0);
  w.write_bit_long(static_cast<std::int32_t>(value));
  w.write_raw_char(0);
}

// The size word counts exactly the bytes given, so a caller that wants a terminator must put it in
// the list: {'a', 'b', 0} is written with size 3, {'a', 'b'} with size 2.
void write_value_bytes(BitWriter& w, std::vector<std::uint8_t> bytes) {
  w.write_bit_long(static_cast<std::int32_t>(bytes.size()));
  w.write_raw_bytes(bytes);
}

// ----- cell values ---------------------------------------------------------

struct ValueCase {
  const char* name;
  DwgVersion version;
  // Passed straight to the reader. It decides whether type word 512 is read as text or left
  // without a kind.
  bool general_as_text;
  // Writes the value and nothing after it, since the test adds its own marker directly behind.
  std::function<void(EntityRecordBuilder&)> write;
  std::function<void(const CellValue&)> check;
  // Set for values whose data ends early. The read position is then undefined, so the test asks
  // for an error instead of looking for the marker.
  bool truncated = false;
};

class CellValueCases : public ::testing::TestWithParam<ValueCase> {};

// Each case writes one value, reads it back and checks the fields. The marker then proves that the
// reader took exactly the value's bits from the main data: one bit too many or too few would turn
// 77 into something else.
TEST_P(CellValueCases, ReadsTheFieldsOfItsForm) {
  const ValueCase& c = GetParam();
  EntityRecordBuilder b(c.version);
  c.write(b);
  b.main.write_bit_short(77);  // a sentinel right after the value
  MergedReader r = b.reader();
  const CellValue value = DwgObjectReader::read_table_content_data(r, b.version_class(), c.general_as_text);
  // The field checks run for truncated cases too, so a failed read must still leave the defaults
  // that the case expects.
  c.check(value);
  if (c.truncated) {
    EXPECT_FALSE(error_of(r).empty());
  } else {
    EXPECT_EQ(r.read_bit_short(), 77) << "value not consumed exactly";
    // Checked after the marker is read, so running out of data on the marker itself would also
    // show up here.
    EXPECT_EQ(error_of(r), "");
  }
}

// Two layouts are covered. Before AC1021 a value is its type word and then the typed data. From
// AC1021 on, a flag word comes first, and the data is followed by a unit word, a format text and a
// value text. The write functions have to follow the layout of their release, because the reader
// chooses by version class.
const ValueCase kValueCases[] = {
    {"LongBeforeAc1021", DwgVersion::AC1018, true,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(1);
       // A long is held in the same double field as real numbers, so -42 is expected back as -42.0
       // and the sign must survive the 32-bit read.
       b.main.write_bit_long(-42);
     },
     [](const CellValue& v) {
       EXPECT_EQ(v.raw_data_type, 1u);
       EXPECT_EQ(v.data_kind, 1u);
       EXPECT_EQ(v.number, -42.0);
       EXPECT_EQ(v.flags, 0u);
     }},
    {"GeneralWithoutTextIsUntyped", DwgVersion::AC1018, false,
     [](EntityRecordBuilder& b) {
       // With text reading switched off, 512 keeps its raw word but gets kind 0. The value that
       // follows is still consumed as a long, which is why 7 ends up in the number and the marker
       // stays aligned.
       b.main.write_bit_long(512);
       b.main.write_bit_long(7);
     },
     [](const CellValue& v) {
       EXPECT_EQ(v.raw_data_type, 512u);
       EXPECT_EQ(v.data_kind, 0u);
       EXPECT_EQ(v.number, 7.0);
     }},
    {"GeneralAsTextCurrentForm", DwgVersion::AC1021, true,
     [](EntityRecordBuilder& b) {
       // Flag bit 0 is clear, so typed data follows the type word.
       b.main.write_bit_long(0);
       b.main.write_bit_long(512);
       // Strings of the current form are two-byte characters, low byte first, with a two-byte
       // terminator: "hi" takes 6 bytes, and the terminator is not part of the text that is read.
       write_value_bytes(b.main, {'h', 0, 'i', 0, 0, 0});
       b.main.write_bit_long(2);
       b.write_text("%lu2");
       b.write_text("hi");
     },
     [](const CellValue& v) {
       EXPECT_EQ(v.data_kind, 512u);
       EXPECT_EQ(v.text, "hi");
       EXPECT_EQ(v.unit_kind, 2u);
       EXPECT_EQ(v.format, "%lu2");
       EXPECT_EQ(v.value_text, "hi");
     }},
    {"FlagBitZeroSkipsTheTypedData", DwgVersion::AC1021, true,
     [](EntityRecordBuilder& b) {
       // Flag bit 0 is set, so nothing stands between the type word 2 and the unit word 4. A
       // reader that ignored the flag would take the unit word as the start of a double and lose
       // its place.
       b.main.write_bit_long(1);
       b.main.write_bit_long(2);
       b.main.write_bit_long(4);
       b.write_text("f");
       b.write_text("v");
     },
     [](const CellValue& v) {
       EXPECT_EQ(v.flags, 1u);
       EXPECT_EQ(v.data_kind, 2u);
       EXPECT_EQ(v.number, 0.0);
       EXPECT_EQ(v.unit_kind, 4u);
       EXPECT_EQ(v.format, "f");
       EXPECT_EQ(v.value_text, "v");
     }},
    {"UnitTwelveHasNoValueText", DwgVersion::AC1024, true,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(0);
       b.main.write_bit_long(2);
       b.main.write_bit_double(1.5);
       // Unit word 12 ends the value after the format text, so no second text is written here. The
       // word survives in the raw field but maps to unit kind 0.
       b.main.write_bit_long(12);
       b.write_text("f");
     },
     [](const CellValue& v) {
       EXPECT_EQ(v.number, 1.5);
       EXPECT_EQ(v.raw_unit_type, 12u);
       EXPECT_EQ(v.unit_kind, 0u);
       EXPECT_EQ(v.value_text, "");
     }},
    {"CurrentFormStringOfOneByteIsEmpty", DwgVersion::AC1021, true,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(0);
       b.main.write_bit_long(4);
       // One byte cannot hold a two-byte character, so the text is empty. The byte must still be
       // consumed, or the unit word behind it would be read eight bits early.
       write_value_bytes(b.main, {'x'});
       b.main.write_bit_long(0);
       b.write_text("");
       b.write_text("");
     },
     [](const CellValue& v) {
       EXPECT_EQ(v.data_kind, 4u);
       EXPECT_EQ(v.text, "");
     }},
    {"LegacyStringLosesItsFinalZero", DwgVersion::AC1018, true,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(4);
       // The older form uses single bytes. The size of 3 includes the closing zero, which is
       // dropped from the text.
       write_value_bytes(b.main, {'a', 'b', 0});
     },
     [](const CellValue& v) { EXPECT_EQ(v.text, "ab"); }},
    {"LegacyStringWithoutZeroKeepsAllBytes", DwgVersion::AC1018, true,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(4);
       // Here the last byte is a real character. Dropping the final byte without looking at it
       // would give "a".
       write_value_bytes(b.main, {'a', 'b'});
     },
     [](const CellValue& v) { EXPECT_EQ(v.text, "ab"); }},
    {"DateBytes", DwgVersion::AC1018, true,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(8);
       // A date is kept as its raw bytes with its size, without being decoded, so even a length of
       // 3 comes back unchanged.
       write_value_bytes(b.main, {1, 2, 3});
     },
     [](const CellValue& v) {
       EXPECT_EQ(v.data_size, 3);
       EXPECT_EQ(v.bytes, (std::vector<std::uint8_t>{1, 2, 3}));
     }},
    {"NegativeSizeReadsNothingMore", DwgVersion::AC1018, true,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(32);
       // A size of -1 is stored as it was read, but no point follows it. The marker comes right
       // after the size word, so reading any coordinate would miss it.
       b.main.write_bit_long(-1);
     },
     [](const CellValue& v) {
       EXPECT_EQ(v.data_size, -1);
       EXPECT_EQ(v.point, Vector3{});
     }},
    {"TwoDimensionalPointHasZeroZ", DwgVersion::AC1018, true,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(16);
       b.main.write_bit_long(5);  // any positive size reads the point
       b.main.write_2rd(1.0, 2.0);
     },
     [](const CellValue& v) {
       // The record holds two doubles, so the third coordinate must come from the reader as 0.
       EXPECT_EQ(v.point, (Vector3{1.0, 2.0, 0.0}));
     }},
    {"ThreeDimensionalPoint", DwgVersion::AC1018, true,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(32);
       // The size is 24 because three raw doubles of 8 bytes follow.
       b.main.write_bit_long(24);
       b.main.write_raw_double(1.0);
       b.main.write_raw_double(2.0);
       b.main.write_raw_double(3.0);
     },
     [](const CellValue& v) {
       EXPECT_EQ(v.point, (Vector3{1.0, 2.0, 3.0}));
     }},
    {"ObjectHandle", DwgVersion::AC1018, true,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(64);
       // A handle value has no size word, and handles lie in a stream of their own, so in the main
       // data the marker directly follows the type word.
       b.write_handle(0x2A);
     },
     [](const CellValue& v) {
       EXPECT_EQ(v.data_kind, 64u);
       EXPECT_EQ(v.object_handle, std::optional<std::uint64_t>(0x2A));
     }},
    {"BufferReadsNoTypedData", DwgVersion::AC1018, true,
     [](EntityRecordBuilder& b) { b.main.write_bit_long(128); },
     [](const CellValue& v) {
       EXPECT_EQ(v.raw_data_type, 128u);
       // 128 is a known kind, unlike the 3 in the next case, yet neither size nor data is read for
       // it.
       EXPECT_EQ(v.data_kind, 128u);
       EXPECT_EQ(v.number, 0.0);
     }},
    {"OddWordHasNoKind", DwgVersion::AC1018, true, [](EntityRecordBuilder& b) { b.main.write_bit_long(3); },
     [](const CellValue& v) {
       // 3 combines the words for long and double and is no kind by itself. The raw word is kept,
       // the kind is 0 and no data is consumed.
       EXPECT_EQ(v.raw_data_type, 3u);
       EXPECT_EQ(v.data_kind, 0u);
     }},
    {"StringLongerThanTheRecord", DwgVersion::AC1018, true,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(4);
       // The size promises 5000 bytes, but only the marker is left in the main data. The reader
       // must report an error and leave the text empty, not return a partial string.
       b.main.write_bit_long(5000);
     },
     [](const CellValue& v) { EXPECT_EQ(v.text, ""); }, true},
    {"PercentageIsTheHighestUnitKind", DwgVersion::AC1024, true,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(0);
       b.main.write_bit_long(2);
       b.main.write_bit_double(0.5);
       // 32 is accepted as a unit kind, while 12 in the earlier case is turned into 0. The value
       // text is therefore present and read.
       b.main.write_bit_long(32);
       b.write_text("%pr2");
       b.write_text("50%");
     },
     [](const CellValue& v) {
       EXPECT_EQ(v.raw_unit_type, 32u);
       EXPECT_EQ(v.unit_kind, 32u);
       EXPECT_EQ(v.value_text, "50%");
     }},
    {"TruncatedDouble", DwgVersion::AC1018, true,
     [](EntityRecordBuilder& b) {
       b.main.write_bit_long(2);
       // A bit double with code 0 needs 64 bits of raw data after the code. Just one byte and the
       // short marker follow, so the read fails and the number keeps its default of 0.
       b.main.write_2bits(0);
       b.main.write_raw_char(1);
     },
     [](const CellValue& v) { EXPECT_EQ(v.number, 0.0); }, true},
};

// The case name becomes part of the test name, so each must be unique and made of letters and
// digits only, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(TableValues, CellValueCases, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ----- table formats -------------------------------------------------------

void write_format_head(EntityRecordBuilder& b, std::int32_t style_type, std::int16_t margin_overrides,
                       std::uint32_t background = 0xC2FF0000u) {
  // Writes a table format up to the end of its margins, in the order the reader expects. The
  // border count is left out: each caller must write it next, even when it is 0. Nearly every
  // field has its own value, so two swapped fields show up in the checks.
  b.main.write_bit_long(style_type);
  // A data flag word other than 0 makes the rest of the format present. With 0 the format would
  // end here.
  b.main.write_bit_short(256);  // data flags
  b.main.write_bit_long(0x11);
  b.main.write_bit_long(0x22);
  write_color(b.main, background);  // a true red background unless given
  b.main.write_bit_long(3);          // content layout flags
  b.main.write_bit_long(0x10004);    // content property overrides
  b.main.write_bit_long(5);          // content property flags
  b.main.write_bit_long(4);          // value data type
  b.main.write_bit_long(2);          // value unit type
  b.write_text("%lu2");
  b.main.write_bit_double(0.5);
  b.main.write_bit_double(2.0);
  b.main.write_bit_long(0x10005);  // alignment
  // Content colour as an index: the 0xC3 method with number 1 reads back as colour index 1.
  write_color(b.main, 0xC3000000u | 1u);
  b.write_handle(0x31);
  b.main.write_bit_double(0.25);
  b.main.write_bit_short(margin_overrides);
  // The six margin doubles exist only when bit 0 is set. Their order is vertical, horizontal,
  // bottom, right, horizontal spacing, vertical spacing. With a word such as 256 bit 0 is clear,
  // and the reader goes straight on to the border count.
  if (margin_overrides & 1) {
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) b.main.write_bit_double(v);
  }
}

// Writes one border entry: edge word, property overrides, border type, colour, line weight, line
// type handle, invisible word and double-line spacing. Edge words are 1 for top, 2 for right, 4
// for bottom and 8 for left. The overrides, colour, visibility and spacing are the same in every
// call, so a test that must tell those fields apart writes its entries itself.
void write_border(EntityRecordBuilder& b, std::int32_t edge, std::int32_t border_type, std::int32_t weight,
                  std::uint64_t line_type) {
  b.main.write_bit_long(edge);
  b.main.write_bit_long(1);
  b.main.write_bit_long(border_type);
  write_color(b.main, 0xC3000000u | 3u);
  b.main.write_bit_long(weight);
  b.write_handle(line_type);
  b.main.write_bit_long(1);
  b.main.write_bit_double(0.1);
}

TEST(TableFormatReader, ZeroDataFlagsGiveNoFormatAfterTwoFields) {
  // These two numbers pick the way a zero is written, not the word itself: 0 goes through the
  // normal writer, 2 puts down the bare two-bit code for zero. Both must end the format after the
  // style type and the flag word, with the marker next.
  for (const std::int16_t flags : {0, 2}) {
    EntityRecordBuilder b(DwgVersion::AC1018);
    b.main.write_bit_long(3);
    if (flags == 0) {
      b.main.write_bit_short(0);
    } else {
      b.main.write_2bits(2);  // BS code 2: the value 0
    }
    b.main.write_bit_short(77);
    MergedReader r = b.reader();
    EXPECT_EQ(DwgObjectReader::read_table_format(r), std::nullopt);
    EXPECT_EQ(r.read_bit_short(), 77);
  }
}

TEST(TableFormatReader, FieldsMarginsAndBorders) {
  EntityRecordBuilder b(DwgVersion::AC1021);
  write_format_head(b, 4, 1);
  // The count covers all entries below, including the one that is an edge word alone. Skipping
  // that one without counting it would make the reader look for a sixth entry.
  b.main.write_bit_long(5);
  write_border(b, 1, 2, 25, 0x41);
  b.main.write_bit_long(3);               // not a single edge: its word alone
  // Type 0x10002 reads back as 2, so its upper half is not kept. The weight of -2 is a special
  // value and gives line weight kind 1.
  write_border(b, 1, 0x10002, -2, 0x42);  // a second top border replaces the first
  // Edge 16 is none of the four sides, so this border goes to the extra list with its edge word. A
  // line type handle of 0 becomes an empty optional, and weight -3 gives kind 2.
  write_border(b, 16, 1, -3, 0);
  // Weight -1 gives kind 0, and the number itself is kept beside the kind.
  write_border(b, 8, 1, -1, 0);
  b.main.write_bit_short(77);
  MergedReader r = b.reader();
  const auto format = DwgObjectReader::read_table_format(r);
  ASSERT_TRUE(format.has_value());
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(r.read_bit_short(), 77);
  EXPECT_EQ(format->style_type, 4u);
  EXPECT_EQ(format->property_overrides, 0x11u);
  EXPECT_EQ(format->merge_flags, 0x22u);
  EXPECT_EQ(format->background_color, CadColor::rgb(255, 0, 0));
  EXPECT_TRUE(format->background_fill);
  EXPECT_EQ(format->content_layout_flags, 3u);
  EXPECT_EQ(format->content_property_overrides, 0x10004u);
  EXPECT_EQ(format->content_property_flags, 5u);
  EXPECT_EQ(format->value_data_type, 4u);
  EXPECT_EQ(format->value_unit_type, 2u);
  EXPECT_EQ(format->value_format, "%lu2");
  EXPECT_EQ(format->rotation, 0.5);
  EXPECT_EQ(format->block_scale, 2.0);
  EXPECT_EQ(format->alignment, 0x10005u);
  EXPECT_EQ(format->content_color, CadColor::index(1));
  EXPECT_EQ(format->text_style, std::optional<std::uint64_t>(0x31));
  EXPECT_EQ(format->text_height, 0.25);
  EXPECT_EQ(format->margin_override_flags, 1u);
  EXPECT_EQ(format->vertical_margin, 1.0);
  EXPECT_EQ(format->horizontal_margin, 2.0);
  EXPECT_EQ(format->bottom_margin, 3.0);
  EXPECT_EQ(format->right_margin, 4.0);
  EXPECT_EQ(format->horizontal_spacing, 5.0);
  EXPECT_EQ(format->vertical_spacing, 6.0);
  EXPECT_EQ(format->top_border.line_type, std::optional<std::uint64_t>(0x42));
  EXPECT_EQ(format->top_border.border_type, 2u);
  EXPECT_EQ(format->top_border.line_weight_kind, 1u);
  EXPECT_TRUE(format->top_border.invisible);
  EXPECT_EQ(format->left_border.line_weight_kind, 0u);
  EXPECT_EQ(format->left_border.line_weight, -1);
  ASSERT_EQ(format->extra_borders.size(), 1u);
  EXPECT_EQ(format->extra_borders[0].edge, 16u);
  EXPECT_EQ(format->extra_borders[0].format.line_weight_kind, 2u);
  EXPECT_EQ(format->extra_borders[0].format.line_type, std::nullopt);
  // The mask collects the edges that had a border body: 1, 8 and 16, together 25. The lone edge
  // word 3 adds nothing; otherwise bit 2 would be set as well.
  EXPECT_EQ(format->border_mask, 1u | 8u | 16u);
  // No entry named the right side, so it must still equal a default border.
  EXPECT_EQ(format->right_border, GridFormat{});
}

// One border per side, each with its own values: every edge word fills its own
// side and every border field lands in its own slot.
TEST(TableFormatReader, EachSideKeepsItsOwnBorder) {
  EntityRecordBuilder b(DwgVersion::AC1024);
  write_format_head(b, 1, 0);
  // The edges are deliberately not in ascending order, so a reader that assigned borders by
  // position instead of by edge word would fail.
  const std::int32_t edges[] = {4, 2, 8, 1};  // bottom, right, left, top
  b.main.write_bit_long(4);
  for (int i = 0; i < 4; ++i) {
    b.main.write_bit_long(edges[i]);
    // 70000 does not fit in 16 bits, so the check also fails if the overrides are cut to a short.
    b.main.write_bit_long(70000 + i);       // property overrides
    b.main.write_bit_long(i == 1 ? 2 : (i == 3 ? 3 : 1));  // border type: 3 is a single border
    write_color(b.main, 0xC3000000u | static_cast<std::uint32_t>(i + 1));
    // Weights 10, 20, 30 and 40 are plain values, not the negative special ones, so each gives
    // line weight kind 3.
    b.main.write_bit_long(10 * (i + 1));  // explicit line weight
    b.write_handle(0x50 + static_cast<std::uint64_t>(i));
    b.main.write_bit_long(i == 2 ? 1 : 0);  // invisible
    b.main.write_bit_double(0.5 + i);       // double-line spacing
  }
  MergedReader r = b.reader();
  const auto format = DwgObjectReader::read_table_format(r);
  ASSERT_TRUE(format.has_value());
  EXPECT_EQ(error_of(r), "");
  // There is no marker in this record. Zero remaining bits show that the four borders used up the
  // main data exactly.
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  // Must stay in the same order as the edge words above, because both are indexed with the same
  // number below.
  const GridFormat* sides[] = {&format->bottom_border, &format->right_border, &format->left_border,
                               &format->top_border};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(edges[i]);
    const GridFormat& border = *sides[i];
    EXPECT_EQ(border.property_overrides, 70000u + static_cast<std::uint32_t>(i));
    EXPECT_EQ(border.border_type, i == 1 ? 2u : 1u);
    EXPECT_EQ(border.color, CadColor::index(static_cast<std::uint8_t>(i + 1)));
    EXPECT_EQ(border.line_weight, 10 * (i + 1));
    EXPECT_EQ(border.line_weight_kind, 3u);
    EXPECT_EQ(border.line_type, std::optional<std::uint64_t>(0x50 + i));
    EXPECT_EQ(border.invisible, i == 2);
    EXPECT_EQ(border.double_line_spacing, 0.5 + i);
  }
  // All four sides were given: 4 + 2 + 8 + 1 = 15.
  EXPECT_EQ(format->border_mask, 15u);
  EXPECT_TRUE(format->extra_borders.empty());
}

TEST(TableFormatReader, StyleTypesAndDefaultsWithoutMargins) {
  // Each pair is the word written and the style type kept. 1, 2 and 5 pass through; 0, 6 and the
  // negative -3 fall outside the range and become 1.
  const std::pair<std::int32_t, std::uint8_t> cases[] = {{0, 1}, {1, 1}, {2, 2}, {5, 5}, {6, 1}, {-3, 1}};
  for (const auto& [written, kept] : cases) {
    EntityRecordBuilder b(DwgVersion::AC1018);
    write_format_head(b, written, 256);  // BS code 3: bit 0 clear
    b.main.write_bit_long(0);
    MergedReader r = b.reader();
    const auto format = DwgObjectReader::read_table_format(r);
    ASSERT_TRUE(format.has_value());
    EXPECT_EQ(format->style_type, kept) << written;
    EXPECT_EQ(format->margin_override_flags, 256u);
    // Without the margin bit the margins keep their defaults, while the override word itself is
    // stored as read.
    EXPECT_EQ(format->vertical_margin, 0.06);
    EXPECT_EQ(error_of(r), "");
  }
}

// The background is filled unless its colour is ByBlock: a ByLayer colour fills.
TEST(TableFormatReader, BackgroundIsFilledUnlessByBlock) {
  // The top byte decides: 0xC0 is ByLayer, 0xC1 is ByBlock and 0xC3 is an index. Just the ByBlock
  // entry expects no fill.
  const std::pair<std::uint32_t, bool> cases[] = {{0xC0000000u, true}, {0xC1000000u, false}, {0xC3000005u, true}};
  for (const auto& [colour, filled] : cases) {
    SCOPED_TRACE(colour);
    EntityRecordBuilder b(DwgVersion::AC1024);
    write_format_head(b, 1, 0, colour);
    b.main.write_bit_long(0);
    MergedReader r = b.reader();
    const auto format = DwgObjectReader::read_table_format(r);
    ASSERT_TRUE(format.has_value());
    EXPECT_EQ(format->background_fill, filled);
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(TableFormatReader, BorderCountBeyondTheRecordReadsNoBorders) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_format_head(b, 1, 0);
  // No entry follows this count, and 100000 exceeds what the record could hold. The count is
  // refused before any border is read, but the fields already read are still returned as a format.
  b.main.write_bit_long(100000);
  MergedReader r = b.reader();
  const auto format = DwgObjectReader::read_table_format(r);
  ASSERT_TRUE(format.has_value());
  EXPECT_EQ(format->border_mask, 0u);
  EXPECT_NE(error_of(r).find("Invalid DWG array count 100000"), std::string::npos);
}

// ----- ACAD_TABLE ------------------------------------------------------------

void write_insert(EntityRecordBuilder& b) {
  // Writes the block reference that starts every table record here: insertion point, scale,
  // rotation, normal, attribute bit and block handle. Both the legacy and the content form
  // continue directly after it.
  b.main.write_bd_point(1.0, 2.0, 0.0);
  b.main.write_2bits(3);  // scale 1, 1, 1
  b.main.write_bit_double(0.0);
  b.main.write_bd_point(0.0, 0.0, 1.0);
  // A clear bit means the block reference has no attributes, so no attribute data follows.
  b.main.write_bit(false);
  b.write_handle(0x70);
}

// Writes the start of the legacy form: the value flag word, the horizontal direction and the grid
// size. The caller must go on with one width per column, one height per row, the table style
// handle, the cells row by row and the four override groups.
void write_legacy_head(EntityRecordBuilder& b, std::int32_t columns, std::int32_t rows) {
  write_insert(b);
  b.main.write_bit_short(-1);
  b.main.write_bd_point(1.0, 0.0, 0.0);
  b.main.write_bit_long(columns);
  b.main.write_bit_long(rows);
}

// A cell body up to and including its has-overrides bit (clear).
void write_text_cell(EntityRecordBuilder& b, std::string_view text, std::uint64_t handle) {
  // Writes a cell of type 1: edge flags, merged and autofit bits, merged width and height,
  // rotation and content handle. The override bit is the caller's next step, set or clear, because
  // its data has to follow it at once.
  b.main.write_bit_short(1);
  b.main.write_raw_char(0);
  b.main.write_bit(false);
  b.main.write_bit(false);
  b.main.write_bit_long(1);
  b.main.write_bit_long(1);
  b.main.write_bit_double(0.0);
  b.write_handle(handle);
  // Text stands in the cell only if there is no content handle and the release keeps its text
  // inline. With a separate text stream the argument is ignored, and the text comes from the value
  // written after the cell's overrides.
  if (handle == 0 && !b.separate_text()) b.write_text(text);
}

void write_no_table_overrides(EntityRecordBuilder& b) {
  // One presence bit for each group after the cells: table overrides, border colours, border line
  // weights and border visibilities.
  for (int i = 0; i < 4; ++i) b.main.write_bit(false);
}

TEST(AcadTableReader, LegacyGridReadsRowByRow) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_legacy_head(b, 2, 3);
  b.main.write_bit_double(10.0);
  b.main.write_bit_double(20.0);
  for (double h : {1.0, 2.0, 3.0}) b.main.write_bit_double(h);
  b.write_handle(0x99);
  for (int i = 0; i < 6; ++i) {
    // The cells are named 'a' to 'f' in writing order. Row 1, column 1 is cell 1 * 2 + 1 = 3,
    // which is 'd'. Filling the grid column by column would put 'e' there instead.
    write_text_cell(b, std::string(1, static_cast<char>('a' + i)), 0);
    b.main.write_bit(false);
  }
  write_no_table_overrides(b);
  MergedReader r = b.reader();
  AcadTableRecord out;
  DwgObjectReader::read_acad_table(out, r, b.version_class(), b.version);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(out.block_reference.block_header, 0x70u);
  EXPECT_EQ(out.value_flag_word, -1);
  EXPECT_EQ(out.horizontal_direction, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(out.table_style, 0x99u);
  ASSERT_EQ(out.columns.size(), 2u);
  EXPECT_EQ(out.columns[1].width, 20.0);
  ASSERT_EQ(out.legacy_rows.size(), 3u);
  EXPECT_EQ(out.legacy_rows[2].height, 3.0);
  ASSERT_EQ(out.legacy_rows[1].cells.size(), 2u);
  const LegacyTableCell& cell = out.legacy_rows[1].cells[1];
  ASSERT_EQ(cell.contents.size(), 1u);
  EXPECT_EQ(cell.contents[0].value.text, "d");
  EXPECT_EQ(cell.contents[0].value.value_text, "d");
  EXPECT_EQ(cell.contents[0].value.data_kind, 4u);
  EXPECT_EQ(out.legacy_overrides, std::nullopt);
  // The legacy form fills its own row list; the row list of the content form must stay empty.
  EXPECT_TRUE(out.rows.empty());
}

TEST(AcadTableReader, GridBeyondTheRecordIsEmptyButStyleAndOverridesAreRead) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  // 20 columns by 30 rows make 600 cells, more than the short record can hold. The product is what
  // is checked and named in the error, and no widths, heights or cells are written.
  write_legacy_head(b, 20, 30);
  b.write_handle(0x99);
  write_no_table_overrides(b);
  b.main.write_bit_short(77);
  MergedReader r = b.reader();
  AcadTableRecord out;
  DwgObjectReader::read_acad_table(out, r, b.version_class(), b.version);
  EXPECT_NE(error_of(r).find("Invalid DWG array count 600:"), std::string::npos) << error_of(r);
  EXPECT_EQ(out.table_style, 0x99u);  // handles have their own stream
  EXPECT_TRUE(out.columns.empty());
  EXPECT_TRUE(out.legacy_rows.empty());
}

// A grid that the record's bits allow (the handle stream counts too) but whose
// cell bodies are not there: the cells that were read are kept and no empty
// cell is made for the rest once the main data has run out.
TEST(AcadTableReader, GridLargerThanItsCellDataStopsAtTheEndOfTheData) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_legacy_head(b, 40, 40);
  // 40 widths and 40 heights. A bit double of 1.0 takes just its two-bit code, so they add very
  // little to the main data.
  for (int i = 0; i < 80; ++i) b.main.write_bit_double(1.0);
  b.write_handle(0x99);
  for (int i = 0; i < 2; ++i) {
    write_text_cell(b, "x", 0);
    b.main.write_bit(false);
  }
  // These handles make the record large enough for 1600 cells to pass the count check: two-byte
  // handles with their lead byte take 24 bits each, about 9600 bits in all. They give no cell
  // data, so reading still has to stop when the main data ends.
  for (int i = 0; i < 400; ++i) b.write_handle(0x200 + static_cast<std::uint64_t>(i));
  MergedReader r = b.reader();
  AcadTableRecord out;
  DwgObjectReader::read_acad_table(out, r, b.version_class(), b.version);
  EXPECT_FALSE(error_of(r).empty());
  EXPECT_EQ(out.columns.size(), 40u);
  // All 40 rows exist because their heights were read before the first cell. A row can therefore
  // have fewer cells than there are columns, or none.
  ASSERT_EQ(out.legacy_rows.size(), 40u);
  std::size_t cells = 0;
  for (const LegacyTableRow& row : out.legacy_rows) cells += row.cells.size();
  EXPECT_EQ(cells, 3u);  // two whole cells and the one the data ran out in
  ASSERT_GE(out.legacy_rows[0].cells.size(), 2u);
  EXPECT_EQ(out.legacy_rows[0].cells[1].contents[0].value.text, "x");
}

TEST(AcadTableReader, BorderOverridesOfTheLegacyForm) {
  EntityRecordBuilder b(DwgVersion::AC1015);
  // With no columns and no rows there are no sizes and no cells, so the style handle and the
  // override groups follow directly.
  write_legacy_head(b, 0, 0);
  b.write_handle(0x99);
  b.main.write_bit(false);
  b.main.write_bit(true);
  // Bits 0 and 17 each bring one colour, while bit 18 brings none. Two colours are written for
  // three bits, and the flag word is still kept whole.
  b.main.write_bit_long((1 << 0) | (1 << 17) | (1 << 18));
  b.main.write_bit_short(1);  // CMC before AC1018: colour numbers
  b.main.write_bit_short(2);
  b.main.write_bit(true);
  // One flag bit, so one line weight follows. Its value -2 gives kind 1, the same mapping as for
  // format borders.
  b.main.write_bit_long(2);
  b.main.write_bit_short(-2);
  b.main.write_bit(true);
  b.main.write_bit_long(8);
  // A visibility word of 0 means not visible and is stored as false.
  b.main.write_bit_short(0);
  b.main.write_bit_short(77);
  MergedReader r = b.reader();
  AcadTableRecord out;
  DwgObjectReader::read_acad_table(out, r, b.version_class(), b.version);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(r.read_bit_short(), 77);
  EXPECT_EQ(out.border_color_flags, (1u << 0) | (1u << 17) | (1u << 18));
  EXPECT_EQ(out.border_colors, (std::vector<CadColor>{CadColor::index(1), CadColor::index(2)}));
  EXPECT_EQ(out.border_line_weight_flags, 2u);
  ASSERT_EQ(out.border_line_weights.size(), 1u);
  EXPECT_EQ(out.border_line_weights[0].kind, 1u);
  EXPECT_EQ(out.border_visibilities, std::vector<bool>{false});
  EXPECT_EQ(out.border_visibility_flags, 8u);
}

TEST(AcadTableReader, Ac1021CellTakesItsTextFromTheTrailingValue) {
  EntityRecordBuilder b(DwgVersion::AC1021);
  write_legacy_head(b, 1, 1);
  b.main.write_bit_double(10.0);
  b.main.write_bit_double(1.0);
  b.write_handle(0x99);
  write_text_cell(b, "ignored", 0);
  b.main.write_bit(false);
  // From AC1021 on, a cell is followed by its own flag word and a full value in the current form:
  // flags, type, data, unit, format text and value text. It comes after the cell's override bit.
  b.main.write_bit_long(0x20);  // value flags
  b.main.write_bit_long(0);
  b.main.write_bit_long(4);
  // The two-byte text "ok" with its terminator. This is the text that must reach the cell content.
  write_value_bytes(b.main, {'o', 0, 'k', 0, 0, 0});
  b.main.write_bit_long(0);
  b.write_text("");
  b.write_text("ok");
  write_no_table_overrides(b);
  MergedReader r = b.reader();
  AcadTableRecord out;
  DwgObjectReader::read_acad_table(out, r, b.version_class(), b.version);
  EXPECT_EQ(error_of(r), "");
  const LegacyTableCell& cell = out.legacy_rows.at(0).cells.at(0);
  EXPECT_EQ(cell.value_flags, 0x20u);
  ASSERT_EQ(cell.contents.size(), 1u);
  EXPECT_EQ(cell.contents[0].value.text, "ok");
}

// Only a cell type word of 2 makes a block cell; any other word is a text
// cell. A type word of 3 reads no content (neither text nor block).
TEST(AcadTableReader, CellTypeWordsOtherThanTwoAreTextCells) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_legacy_head(b, 2, 1);
  b.main.write_bit_double(10.0);
  b.main.write_bit_double(10.0);
  b.main.write_bit_double(1.0);
  b.write_handle(0x99);
  // Type 0 is tested beside 3. The handle of 0 would make a type 1 cell read an inline text, but
  // none is written here, so a reader that tried would lose its place and miss the marker.
  for (const std::int16_t type : {3, 0}) {
    b.main.write_bit_short(type);
    b.main.write_raw_char(0);
    b.main.write_bit(false);
    b.main.write_bit(false);
    b.main.write_bit_long(1);
    b.main.write_bit_long(1);
    b.main.write_bit_double(0.0);
    b.write_handle(0);
    b.main.write_bit(false);  // no overrides
  }
  write_no_table_overrides(b);
  b.main.write_bit_short(77);
  MergedReader r = b.reader();
  AcadTableRecord out;
  DwgObjectReader::read_acad_table(out, r, b.version_class(), b.version);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(r.read_bit_short(), 77);
  ASSERT_EQ(out.legacy_rows.size(), 1u);
  ASSERT_EQ(out.legacy_rows[0].cells.size(), 2u);
  for (const LegacyTableCell& cell : out.legacy_rows[0].cells) {
    // The kind is normalised to 1 whatever the word was, so the original 3 or 0 cannot be seen in
    // the result.
    EXPECT_EQ(cell.content_kind, 1);
    EXPECT_TRUE(cell.contents.empty());
  }
}

TEST(AcadTableReader, BlockCellsAndCellOverrides) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_legacy_head(b, 2, 1);
  b.main.write_bit_double(10.0);
  b.main.write_bit_double(10.0);
  b.main.write_bit_double(1.0);
  b.write_handle(0x99);
  // Two block cells in one row: the first has neither attributes nor overrides, the second has
  // both. The second can be read correctly only if the first consumed no optional data.
  for (const bool attributes : {false, true}) {
    b.main.write_bit_short(2);
    b.main.write_raw_char(0x0F);
    b.main.write_bit(true);
    b.main.write_bit(false);
    b.main.write_bit_long(2);
    b.main.write_bit_long(1);
    b.main.write_bit_double(0.5);
    b.write_handle(0x60);
    // A block cell has its scale after the block handle, then a bit that tells whether attributes
    // follow.
    b.main.write_bit_double(3.0);
    b.main.write_bit(attributes);
    if (attributes) {
      // The attribute count, then for each attribute its definition handle, its index and its
      // text.
      b.main.write_bit_short(1);
      b.write_handle(0x61);
      b.main.write_bit_short(4);
      b.write_text("val");
    }
    b.main.write_bit(attributes);
    if (attributes) {
      // Alignment, fill none, top border weight and visibility; 0x4000 reads nothing.
      b.main.write_bit_long(0x1 | 0x2 | 0x20 | 0x400 | 0x4000);
      // The virtual edge byte comes right after the override word and has no bit of its own. The
      // remaining fields follow in the order of their bits.
      b.main.write_raw_char(6);
      b.main.write_bit_short(5);
      // The bit means "no fill", so true here must give a background fill of false.
      b.main.write_bit(true);
      b.main.write_bit_double(0.3);
      b.main.write_bit_short(30);
      // After the line weight comes the visibility word, and 0 makes the border invisible. The
      // sense is the reverse of the invisible word in a table format border.
      b.main.write_bit_short(0);
    }
  }
  write_no_table_overrides(b);
  b.main.write_bit_short(77);
  MergedReader r = b.reader();
  AcadTableRecord out;
  DwgObjectReader::read_acad_table(out, r, b.version_class(), b.version);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(r.read_bit_short(), 77);
  const auto& cells = out.legacy_rows.at(0).cells;
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].content_kind, 2u);
  EXPECT_EQ(cells[0].edge_flags, 0x0Fu);
  EXPECT_TRUE(cells[0].merged);
  EXPECT_FALSE(cells[0].autofit);
  EXPECT_EQ(cells[0].merged_width, 2u);
  EXPECT_EQ(cells[0].merged_height, 1u);
  EXPECT_EQ(cells[0].rotation, 0.5);
  EXPECT_EQ(cells[0].content_handle, std::optional<std::uint64_t>(0x60));
  ASSERT_EQ(cells[0].contents.size(), 1u);
  EXPECT_TRUE(cells[0].contents[0].is_block);
  EXPECT_EQ(cells[0].contents[0].block_scale, 3.0);
  // A clear override bit leaves the cell without a format, which is different from a format made
  // of defaults.
  EXPECT_EQ(cells[0].format, std::nullopt);
  ASSERT_EQ(cells[1].contents.at(0).attributes.size(), 1u);
  EXPECT_EQ(cells[1].contents[0].attributes[0].text, "val");
  EXPECT_EQ(cells[1].contents[0].attributes[0].definition, 0x61u);
  EXPECT_EQ(cells[1].contents[0].attributes[0].index, 4);
  ASSERT_TRUE(cells[1].format.has_value());
  EXPECT_EQ(cells[1].virtual_edge_flags, 6u);
  EXPECT_EQ(cells[1].format->alignment, 5u);
  EXPECT_FALSE(cells[1].format->background_fill);
  EXPECT_EQ(cells[1].format->text_height, 0.3);
  EXPECT_EQ(cells[1].format->top_border.line_weight, 30);
  EXPECT_TRUE(cells[1].format->top_border.invisible);
  EXPECT_EQ(cells[1].format->property_overrides, 0x10u | 0x80u | 0x200u);  // bits 0, 5 and 1
}

// A block cell whose attribute count the record's bits admit only through
// padding in the main data: the attribute that is there is read, and no
// storage is reserved for the thousands whose handles are not there.
TEST(AcadTableReader, AttributeCountBeyondTheHandlesReservesOnlyWhatTheyHold) {
  constexpr std::int16_t kStored = 30000;
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_legacy_head(b, 1, 1);
  b.main.write_bit_double(10.0);
  b.main.write_bit_double(1.0);
  b.write_handle(0x99);
  b.main.write_bit_short(2);
  b.main.write_raw_char(0x0F);
  b.main.write_bit(true);
  b.main.write_bit(false);
  b.main.write_bit_long(2);
  b.main.write_bit_long(1);
  b.main.write_bit_double(0.5);
  b.write_handle(0x60);
  b.main.write_bit_double(3.0);
  b.main.write_bit(true);
  b.main.write_bit_short(kStored);
  b.write_handle(0x61);
  b.main.write_bit_short(4);
  b.write_text("val");
  // Padding that lets the count through: 30000 / 8 + 100 = 3850 bytes, or 30800 bits, a little
  // more than the 30000 attributes claimed. No handles are added, so the second attribute finds
  // none.
  b.main.write_raw_bytes(std::vector<std::uint8_t>(kStored / 8 + 100, 0));
  MergedReader r = b.reader();
  AcadTableRecord out;
  DwgObjectReader::read_acad_table(out, r, b.version_class(), b.version);
  EXPECT_FALSE(error_of(r).empty());
  const auto& attributes = out.legacy_rows.at(0).cells.at(0).contents.at(0).attributes;
  ASSERT_GE(attributes.size(), 1u);
  // A second entry is allowed, because the one being read when the handles ran out may have been
  // stored.
  EXPECT_LE(attributes.size(), 2u);
  EXPECT_EQ(attributes[0].text, "val");
  // The size alone would not reveal an early reservation for 30000 entries; the capacity does.
  EXPECT_LT(attributes.capacity(), 100u);
}

// Every cell override bit: the fields in their order (each border's colour,
// then its line weight and visibility words) and the property overrides they
// map to.
TEST(AcadTableReader, EveryCellOverrideInItsOrder) {
  EntityRecordBuilder b(DwgVersion::AC1015);
  write_legacy_head(b, 1, 1);
  b.main.write_bit_double(10.0);
  b.main.write_bit_double(1.0);
  b.write_handle(0x99);
  // A text cell with a content handle has no inline text, so the override bit can follow directly.
  // The cell keeps the handle and has an empty content list.
  write_text_cell(b, "", 0x60);
  b.main.write_bit(true);
  // All 14 defined bits: six for the cell itself, four for border colours and four for border line
  // weights with visibility.
  b.main.write_bit_long(0x3FFF);
  b.main.write_raw_char(3);
  b.main.write_bit_short(4);  // alignment
  b.main.write_bit(false);    // fill none clear
  b.main.write_bit_short(1);  // background colour
  b.main.write_bit_short(2);  // content colour
  b.write_handle(0x44);       // text style
  b.main.write_bit_double(0.4);
  // The sides come in the order top, right, bottom, left. Each side's colour, weight and
  // visibility stand together, although the colour bits and the weight bits are separate groups in
  // the override word.
  const std::int16_t colours[] = {3, 4, 5, 6};
  const std::int16_t weights[] = {13, -1, 35, -3};
  for (int side = 0; side < 4; ++side) {
    b.main.write_bit_short(colours[side]);
    b.main.write_bit_short(weights[side]);
    b.main.write_bit_short(side == 2 ? 0 : 1);
  }
  write_no_table_overrides(b);
  b.main.write_bit_short(77);
  MergedReader r = b.reader();
  AcadTableRecord out;
  DwgObjectReader::read_acad_table(out, r, b.version_class(), b.version);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(r.read_bit_short(), 77);
  const LegacyTableCell& cell = out.legacy_rows.at(0).cells.at(0);
  EXPECT_TRUE(cell.contents.empty());
  EXPECT_EQ(cell.content_handle, std::optional<std::uint64_t>(0x60));
  EXPECT_EQ(cell.override_flags, 0x3FFFu);
  EXPECT_EQ(cell.virtual_edge_flags, 3u);
  ASSERT_TRUE(cell.format.has_value());
  const TableFormat& f = *cell.format;
  // The six cell bits give five property overrides, because the fill-none bit and the background
  // colour bit both map to 0x200. The border bits add none.
  EXPECT_EQ(f.property_overrides, 0x10u | 0x20u | 0x40u | 0x80u | 0x200u);
  EXPECT_EQ(f.alignment, 4u);
  EXPECT_TRUE(f.background_fill);
  EXPECT_EQ(f.background_color, CadColor::index(1));
  EXPECT_EQ(f.content_color, CadColor::index(2));
  EXPECT_EQ(f.text_style, std::optional<std::uint64_t>(0x44));
  EXPECT_EQ(f.text_height, 0.4);
  const GridFormat* borders[] = {&f.top_border, &f.right_border, &f.bottom_border, &f.left_border};
  // The kinds for weights 13, -1, 35 and -3: plain weights give 3, while -1 gives 0 and -3 gives
  // 2.
  const std::uint16_t kinds[] = {3, 0, 3, 2};
  for (int side = 0; side < 4; ++side) {
    SCOPED_TRACE(side);
    EXPECT_EQ(borders[side]->color, CadColor::index(static_cast<std::uint8_t>(colours[side])));
    EXPECT_EQ(borders[side]->line_weight, weights[side]);
    EXPECT_EQ(borders[side]->line_weight_kind, kinds[side]);
    EXPECT_EQ(borders[side]->invisible, side == 2);
  }
}

// Each override bit of a legacy cell alone: the property override it maps to,
// and the fields it reads (a border line weight bit reads two BS; bits above
// 0x2000 read nothing).
TEST(AcadTableReader, CellOverrideBitsMapToTheirPropertyOverrides) {
  struct Case {
    std::uint32_t q;
    std::uint32_t property;
  };
  // 0x2 and 0x4 share the property 0x200. Border colours (0x40 and 0x200), the border weight bit
  // 0x400 and the unused bit 0x4000 map to nothing. An override bit and a property with the same
  // number are unrelated: override 0x20 is the text height and maps to 0x80.
  const Case cases[] = {{0x1, 0x10},  {0x2, 0x200}, {0x4, 0x200}, {0x8, 0x20}, {0x10, 0x40},
                        {0x20, 0x80}, {0x40, 0},    {0x200, 0},   {0x400, 0},  {0x4000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q);
    EntityRecordBuilder b(DwgVersion::AC1015);
    write_legacy_head(b, 1, 1);
    b.main.write_bit_double(10.0);
    b.main.write_bit_double(1.0);
    b.write_handle(0x99);
    write_text_cell(b, "", 0x60);
    b.main.write_bit(true);
    b.main.write_bit_long(static_cast<std::int32_t>(c.q));
    // The virtual edge byte is written for every case, even for 0x4000, which has no field of its
    // own.
    b.main.write_raw_char(0);
    // These conditions repeat the reader's rules for which field belongs to which bit. If they
    // disagree, the marker after the record is not found. A new entry in the table needs its field
    // here unless its bit reads nothing.
    if (c.q & 0x1) b.main.write_bit_short(2);
    if (c.q & 0x2) b.main.write_bit(true);
    if (c.q & (0x4 | 0x8 | 0x40 | 0x200)) b.main.write_bit_short(5);  // a colour number
    if (c.q & 0x10) b.write_handle(0x44);
    if (c.q & 0x20) b.main.write_bit_double(0.5);
    if (c.q & 0x400) {
      b.main.write_bit_short(25);
      b.main.write_bit_short(1);
    }
    write_no_table_overrides(b);
    b.main.write_bit_short(77);
    MergedReader r = b.reader();
    AcadTableRecord out;
    DwgObjectReader::read_acad_table(out, r, b.version_class(), b.version);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.read_bit_short(), 77);
    const LegacyTableCell& cell = out.legacy_rows.at(0).cells.at(0);
    // A set override bit is enough to create the format, even when no field was read into it.
    ASSERT_TRUE(cell.format.has_value());
    EXPECT_EQ(cell.format->property_overrides, c.property);
  }
}

// Ends a table record after its overrides (three clear bits
// and a marker), reads it and gives its overrides; the whole record and no
// more must be read.
TableOverridesRecord read_table_overrides(EntityRecordBuilder& b) {
  // Clear bits for border colours, line weights and visibilities, the three groups that follow the
  // table overrides. The caller must already have written the first presence bit as set, with its
  // flag word and fields.
  for (int i = 0; i < 3; ++i) b.main.write_bit(false);
  b.main.write_bit_short(77);
  MergedReader r = b.reader();
  AcadTableRecord out;
  DwgObjectReader::read_acad_table(out, r, b.version_class(), b.version);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(r.read_bit_short(), 77);
  EXPECT_TRUE(out.legacy_overrides.has_value());
  // A function that returns a value cannot use the fatal ASSERT macros, so a missing result is
  // noted above and an empty record is returned in its place.
  return out.legacy_overrides.value_or(TableOverridesRecord{});
}

TEST(AcadTableReader, TableOverridesByBit) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_legacy_head(b, 0, 0);
  b.write_handle(0x99);
  b.main.write_bit(true);
  // Eight bits but seven fields below: 0x800000 reads nothing. The others are title, flow
  // direction and one bit from each row group: colour, fill none, alignment, text style and text
  // height.
  b.main.write_bit_long(0x1 | 0x4 | 0x40 | 0x200 | 0x8000 | 0x20000 | 0x400000 | 0x800000);
  b.main.write_bit(true);
  b.main.write_bit_short(1);
  write_color(b.main, 0xC3000000u | 5u);
  b.main.write_bit(true);
  b.main.write_bit_short(2);
  b.write_handle(0x44);
  b.main.write_bit_double(0.7);
  const TableOverridesRecord o = read_table_overrides(b);
  EXPECT_TRUE(o.title_suppressed);
  EXPECT_EQ(o.flow_direction, std::optional<std::int16_t>(1));
  // The margin bit is clear, so the margin must be empty and not 0.
  EXPECT_EQ(o.horizontal_cell_margin, std::nullopt);
  EXPECT_EQ(o.row_colors, std::vector<CadColor>{CadColor::index(5)});
  EXPECT_EQ(o.row_fill_none, std::vector<bool>{true});
  EXPECT_EQ(o.row_alignments, std::vector<std::int16_t>{2});
  EXPECT_EQ(o.row_text_styles, std::vector<std::uint64_t>{0x44});
  EXPECT_EQ(o.row_text_heights, std::vector<double>{0.7});
}

// The bits the case above leaves clear: the header flag, the two margins in
// their order, the fill colours and a first and a last bit of each row group.
TEST(AcadTableReader, TableOverridesOfTheOtherBits) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  write_legacy_head(b, 0, 0);
  b.write_handle(0x99);
  b.main.write_bit(true);
  // Ten bits and ten fields, in bit order. Every row group has three neighbouring bits, for
  // example 0x800, 0x1000 and 0x2000 for fill colours. The first and last are set here, so two
  // fill colours follow, 8 and then 9.
  const std::uint32_t bits = 0x2 | 0x8 | 0x10 | 0x80 | 0x100 | 0x800 | 0x2000 | 0x4000 | 0x80000 | 0x100000;
  b.main.write_bit_long(static_cast<std::int32_t>(bits));
  b.main.write_bit(true);         // header suppressed
  b.main.write_bit_double(0.11);  // horizontal margin
  b.main.write_bit_double(0.22);  // vertical margin
  write_color(b.main, 0xC3000000u | 7u);
  b.main.write_bit(false);
  write_color(b.main, 0xC3000000u | 8u);
  write_color(b.main, 0xC3000000u | 9u);
  // 300 does not fit in one byte, so this also checks that row alignments are read as shorts.
  b.main.write_bit_short(300);
  b.write_handle(0x45);
  b.main.write_bit_double(0.9);
  const TableOverridesRecord o = read_table_overrides(b);
  EXPECT_EQ(o.flags, bits);
  EXPECT_FALSE(o.title_suppressed);
  EXPECT_TRUE(o.header_suppressed);
  EXPECT_EQ(o.flow_direction, std::nullopt);
  EXPECT_EQ(o.horizontal_cell_margin, std::optional<double>(0.11));
  EXPECT_EQ(o.vertical_cell_margin, std::optional<double>(0.22));
  EXPECT_EQ(o.row_colors, std::vector<CadColor>{CadColor::index(7)});
  EXPECT_EQ(o.row_fill_none, std::vector<bool>{false});
  EXPECT_EQ(o.row_fill_colors, (std::vector<CadColor>{CadColor::index(8), CadColor::index(9)}));
  EXPECT_EQ(o.row_alignments, std::vector<std::int16_t>{300});
  EXPECT_EQ(o.row_text_styles, std::vector<std::uint64_t>{0x45});
  EXPECT_EQ(o.row_text_heights, std::vector<double>{0.9});
}

// Writes the smallest content body: a name, an empty second text, zero words for its lists, an
// absent format and the style handle. The surrounding record continues directly after it in the
// main data.
void write_empty_table_content(EntityRecordBuilder& b) {
  b.write_text("T");
  b.write_text("");
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);
  // The absent format is a style type of 1 followed by a data flag word of 0, which ends the
  // format after these two fields.
  b.main.write_bit_long(1);  // table format absent
  b.main.write_bit_short(0);
  b.main.write_bit_long(0);
  b.write_handle(0x99);
}

struct ContentCase {
  const char* name;
  DwgVersion version;
  // The word written before the break data. The test writes break data only for 1; the 2 used by
  // one case shows that other values do not announce it.
  std::int32_t break_flag;
};

class AcadTableContentForm : public ::testing::TestWithParam<ContentCase> {};

TEST_P(AcadTableContentForm, HeaderContentAndBreaks) {
  const ContentCase& c = GetParam();
  EntityRecordBuilder b(c.version);
  write_insert(b);
  b.main.write_raw_char(9);
  b.write_handle(0x50);
  b.main.write_bit_long(3);
  // The second header word is a single bit in AC1024 and a full long in the later releases. Both
  // are stored in the same field, as 1 and 7 here.
  if (c.version == DwgVersion::AC1024) {
    b.main.write_bit(true);
  } else {
    b.main.write_bit_long(7);
  }
  write_empty_table_content(b);
  b.main.write_bit_short(4);
  b.main.write_bd_point(0.6, 0.8, 0.0);
  b.main.write_bit_long(c.break_flag);
  if (c.break_flag == 1) {
    // Break data in order: flags 2, option flags 3, spacing 0.5, two words that are not checked,
    // and then the number of break heights. Each height has a position, a height and a flag word.
    b.main.write_bit_long(2);
    b.main.write_bit_long(3);
    b.main.write_bit_double(0.5);
    b.main.write_bit_long(0);
    b.main.write_bit_long(0);
    b.main.write_bit_long(1);
    b.main.write_bd_point(1.0, 2.0, 3.0);
    b.main.write_bit_double(4.0);
    b.main.write_bit_long(5);
  }
  // The row ranges come after the break data and are present even when that is missing. Each has a
  // position, a first row and a last row.
  b.main.write_bit_long(1);
  b.main.write_bd_point(6.0, 7.0, 8.0);
  b.main.write_bit_long(1);
  b.main.write_bit_long(2);
  b.main.write_bit_short(77);
  MergedReader r = b.reader();
  AcadTableRecord out;
  DwgObjectReader::read_acad_table(out, r, b.version_class(), b.version);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(r.read_bit_short(), 77);
  EXPECT_EQ(out.header_byte, 9u);
  EXPECT_EQ(out.header_handle, 0x50u);
  EXPECT_EQ(out.header_words[0], 3u);
  EXPECT_EQ(out.header_words[1], c.version == DwgVersion::AC1024 ? 1u : 7u);
  EXPECT_EQ(out.name, "T");
  EXPECT_EQ(out.table_style, 0x99u);
  EXPECT_EQ(out.content_word, 4u);
  EXPECT_EQ(out.horizontal_direction, (Vector3{0.6, 0.8, 0.0}));
  // Without break data the list must be empty and the related fields zero, so nothing from the row
  // ranges may be taken for it.
  ASSERT_EQ(out.break_heights.size(), c.break_flag == 1 ? 1u : 0u);
  EXPECT_EQ(out.break_flags, c.break_flag == 1 ? 2u : 0u);
  EXPECT_EQ(out.break_option_flags, c.break_flag == 1 ? 3u : 0u);
  EXPECT_EQ(out.break_spacing, c.break_flag == 1 ? 0.5 : 0.0);
  if (c.break_flag == 1) {
    EXPECT_EQ(out.break_heights[0].position, (Vector3{1.0, 2.0, 3.0}));
    EXPECT_EQ(out.break_heights[0].height, 4.0);
    EXPECT_EQ(out.break_heights[0].flags, 5u);
  }
  ASSERT_EQ(out.break_row_ranges.size(), 1u);
  EXPECT_EQ(out.break_row_ranges[0].position, (Vector3{6.0, 7.0, 8.0}));
  EXPECT_EQ(out.break_row_ranges[0].start_row, 1);
  EXPECT_EQ(out.break_row_ranges[0].end_row, 2);
  // The value flag word belongs to the legacy form and must keep its default here.
  EXPECT_EQ(out.value_flag_word, 0);
}

INSTANTIATE_TEST_SUITE_P(Releases, AcadTableContentForm,
                         ::testing::Values(ContentCase{"Ac1024", DwgVersion::AC1024, 1},
                                           ContentCase{"Ac1027", DwgVersion::AC1027, 1},
                                           ContentCase{"Ac1032NoBreakData", DwgVersion::AC1032, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A row range count that the record's bits allow only through its handle
// stream: the ranges that are there are read, and storage is not reserved
// for the thousands that are not.
TEST(AcadTableReader, RowRangeCountBeyondTheMainDataReservesOnlyWhatItHolds) {
  EntityRecordBuilder b(DwgVersion::AC1027);
  write_insert(b);
  b.main.write_raw_char(9);
  b.write_handle(0x50);
  b.main.write_bit_long(3);
  b.main.write_bit_long(7);
  write_empty_table_content(b);
  b.main.write_bit_short(4);
  b.main.write_bd_point(1.0, 0.0, 0.0);
  b.main.write_bit_long(0);  // no break data
  b.main.write_bit_long(20000);
  // Two real ranges for a claimed count of 20000. Zero coordinates and small row numbers keep the
  // main data short.
  for (int i = 0; i < 2; ++i) {
    b.main.write_bd_point(0.0, 0.0, 0.0);
    b.main.write_bit_long(i);
    b.main.write_bit_long(i + 1);
  }
  // 1000 handles of about 24 bits each give some 24000 bits, enough for a count of 20000 to pass a
  // check on the whole record. None of those bits can be read as a row range.
  for (int i = 0; i < 1000; ++i) b.write_handle(0x200 + static_cast<std::uint64_t>(i));
  MergedReader r = b.reader();
  AcadTableRecord out;
  DwgObjectReader::read_acad_table(out, r, b.version_class(), b.version);
  EXPECT_FALSE(error_of(r).empty());
  ASSERT_GE(out.break_row_ranges.size(), 2u);
  // A third entry is tolerated: the one in which the main data ran out.
  EXPECT_LE(out.break_row_ranges.size(), 3u);
  EXPECT_EQ(out.break_row_ranges[1].end_row, 2);
  // Shows that storage grew with the ranges actually read and was not reserved for 20000.
  EXPECT_LT(out.break_row_ranges.capacity(), 100u);
}

TEST(AcadTableReader, TruncatedContentFormKeepsWhatWasRead) {
  EntityRecordBuilder b(DwgVersion::AC1027);
  write_insert(b);
  b.main.write_raw_char(9);
  b.write_handle(0x50);
  // The record stops after the first header word, where AC1027 expects a second one. The reader
  // must report an error, keep the header byte already read and not invent columns or row ranges.
  b.main.write_bit_long(3);
  MergedReader r = b.reader();
  AcadTableRecord out;
  DwgObjectReader::read_acad_table(out, r, b.version_class(), b.version);
  EXPECT_FALSE(error_of(r).empty());
  EXPECT_EQ(out.header_byte, 9u);
  EXPECT_TRUE(out.columns.empty());
  EXPECT_TRUE(out.break_row_ranges.empty());
}

}  // namespace
}  // namespace kestrand
