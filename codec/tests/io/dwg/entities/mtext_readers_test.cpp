// MTEXT bodies across releases, the two AC1032 layouts of a frame-only
// background, the column block and the MTEXT embedded in other records.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// Selects which optional parts write_body emits. The defaults describe the shortest body, with
// every release-dependent part left out, so a test switches on just what its record should hold.
struct BodySpec {
  bool reference_height = false;
  bool line_spacing = false;
  bool background = false;
  std::int32_t background_flags = 0;
  // Kept apart from background_flags so that the same flags, such as 0x10, can be written both
  // with and without the scale, colour and transparency after them.
  bool background_fields = false;
  bool context = false;
  // Written as is; the reader reports its inverse as no_context.
  bool context_flag = true;
  std::int16_t column_type = 0;
  std::int32_t column_count = 0;
  bool auto_height = false;
  // Written without a count of their own. For a readable record of dynamic columns without
  // automatic height, there must be column_count of them.
  std::vector<double> heights;
};

// Each part appears at a release and stays in later ones. AC1018, for instance, gets line spacing
// and background data but neither the reference height nor the context block.
BodySpec spec_for(DwgVersion version) {
  BodySpec s;
  s.reference_height = version_at_least(version, DwgVersion::AC1021);
  s.line_spacing = version_at_least(version, DwgVersion::AC1015);
  s.background = version_at_least(version, DwgVersion::AC1018);
  s.context = version_at_least(version, DwgVersion::AC1032);
  return s;
}

// The order of the calls is the order of the record, and the values are the ones the tests expect
// back. Handles go through the builder rather than the main writer, so their order among
// themselves matters too.
void write_body(EntityRecordBuilder& b, const BodySpec& s) {
  BitWriter& w = b.main;
  w.write_bd_point(1.0, 2.0, 0.0);
  w.write_bd_point(0.0, 0.6, 0.8);  // extrusion
  w.write_bd_point(1.0, 0.0, 0.0);  // X-axis direction
  w.write_bit_double(40.0);  // reference width
  if (s.reference_height) w.write_bit_double(12.0);
  w.write_bit_double(2.5);  // text height
  w.write_bit_short(5);     // attachment
  w.write_bit_short(1);     // drawing direction
  // The two extents differ so that their order can be checked: read_mtext returns 30 then 8, the
  // embedded reader 8 then 30.
  w.write_bit_double(30.0);
  w.write_bit_double(8.0);
  b.write_text("\\PHello");
  b.write_handle(0x11);
  // All three values differ from what the record holds when the part is absent (1, 1.0 and false),
  // so a reader that skips them is noticed.
  if (s.line_spacing) {
    w.write_bit_short(2);
    w.write_bit_double(1.25);
    w.write_bit(true);
  }
  if (s.background) {
    w.write_bit_long(s.background_flags);
    if (s.background_fields) {
      w.write_bit_double(1.75);
      w.write_cmc_color(CadColor::index(3));
      w.write_bit_long(0x02000020);
    }
  }
  if (!s.context) return;
  w.write_bit(s.context_flag);
  // A cleared flag ends the body right here; neither the context block nor any column data
  // follows.
  if (!s.context_flag) return;
  w.write_bit_short(0);
  w.write_bit(true);
  b.write_handle(0x22);
  w.write_bit_long(5);
  // The direction, the insertion point and the four sizes repeat the values written at the start
  // of the body. A test that needs to tell the two copies apart has to change one of them.
  w.write_bd_point(1.0, 0.0, 0.0);
  w.write_bd_point(1.0, 2.0, 0.0);
  for (double v : {40.0, 12.0, 30.0, 8.0}) w.write_bit_double(v);
  w.write_bit_short(s.column_type);
  // Type 0 means no columns, and the record ends with the type itself.
  if (s.column_type == 0) return;
  w.write_bit_long(s.column_count);
  w.write_bit_double(10.0);
  w.write_bit_double(0.5);
  w.write_bit(s.auto_height);
  w.write_bit(true);
  for (double h : s.heights) w.write_bit_double(h);
}

TEST(MTextReader, OptionalPartsFollowTheRelease) {
  struct Case {
    DwgVersion version;
    std::int32_t background_flags;
    bool background_fields;
  };
  // Before AC1032 the background fields follow when bit 0x01 is set, as in 0x01 and 0x11, while
  // 0x10 alone brings none. AC1014 and AC1015 write no flags at all and must read back 0.
  const Case cases[] = {
      {DwgVersion::AC1014, 0, false},    {DwgVersion::AC1015, 0, false}, {DwgVersion::AC1018, 0x10, false},
      {DwgVersion::AC1018, 0x11, true},  {DwgVersion::AC1021, 0x01, true}, {DwgVersion::AC1024, 0x10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    EntityRecordBuilder b(c.version);
    BodySpec s = spec_for(c.version);
    s.background_flags = c.background_flags;
    s.background_fields = c.background_fields;
    write_body(b, s);
    MergedReader r = b.reader();
    MTextRecord m;
    DwgObjectReader::read_mtext(m, r, b.version_class(), c.version);
    EXPECT_EQ(m.text, "\\PHello");
    EXPECT_EQ(m.insertion_point, (Vector3{1.0, 2.0, 0.0}));
    EXPECT_EQ(m.extrusion, (Vector3{0.0, 0.6, 0.8}));
    EXPECT_EQ(m.x_axis_direction, (Vector3{1.0, 0.0, 0.0}));
    EXPECT_EQ(m.reference_width, 40.0);
    EXPECT_EQ(m.reference_height, s.reference_height ? 12.0 : 0.0);
    EXPECT_EQ(m.text_height, 2.5);
    EXPECT_EQ(m.attachment, 5);
    EXPECT_EQ(m.drawing_direction, 1);
    EXPECT_EQ(m.extents_first, 30.0);
    EXPECT_EQ(m.extents_second, 8.0);
    EXPECT_EQ(m.style_handle, 0x11u);
    EXPECT_EQ(m.line_spacing_style, s.line_spacing ? 2 : 1);
    EXPECT_EQ(m.line_spacing_factor, s.line_spacing ? 1.25 : 1.0);
    EXPECT_EQ(m.spare_flag, s.line_spacing);
    EXPECT_EQ(m.background_flags, c.background_flags);
    EXPECT_EQ(m.background_scale, c.background_fields ? 1.75 : 1.5);
    EXPECT_EQ(m.background_color, c.background_fields ? CadColor::index(3) : CadColor::by_block());
    EXPECT_EQ(m.background_transparency, c.background_fields ? 0x02000020 : 0);
    // Leftover main bits would mean that the reader skipped a part this release stores.
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// The flags are 0x10 in all three cases, so they cannot tell whether the fields follow. The reader
// has to find out from which layout accounts for the rest of the record.
TEST(MTextReader, FrameOnlyBackgroundOfAC1032TakesTheLayoutThatFits) {
  struct Case {
    const char* name;
    bool background_fields;
    bool trailing_garbage;
    double expected_scale;
    const char* expected_error;
  };
  const Case cases[] = {
      {"fields absent", false, false, 1.5, ""},
      {"fields present", true, false, 1.75, ""},
      {"neither layout fits", true, true, 1.5, "Invalid frame-only MTEXT layout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(DwgVersion::AC1032);
    BodySpec s = spec_for(DwgVersion::AC1032);
    s.background_flags = 0x10;
    s.background_fields = c.background_fields;
    write_body(b, s);
    // Adds 32 set bits after a complete body, so neither layout ends where the data ends. The
    // scale then stays at its default of 1.5, while the text, stored before the background, is
    // still kept.
    if (c.trailing_garbage) b.main.write_raw_long(-1);
    MergedReader r = b.reader();
    MTextRecord m;
    DwgObjectReader::read_mtext(m, r, 5, DwgVersion::AC1032);
    EXPECT_EQ(m.background_scale, c.expected_scale);
    EXPECT_EQ(m.text, "\\PHello");
    EXPECT_EQ(r.main().first_error_message(), c.expected_error);
    if (*c.expected_error == '\0') {
      EXPECT_EQ(r.main_bits_remaining(), 0u);
      EXPECT_FALSE(r.any_failed());
    }
  }
}

TEST(MTextReader, ContextBlockAndColumns) {
  struct Case {
    const char* name;
    bool context_flag;
    std::int16_t column_type;
    std::int32_t count;
    bool auto_height;
    std::vector<double> heights;
  };
  // Heights are stored just for type 2 without automatic height. The static case has a count of 2
  // and the automatic one a count of 3, yet both must give an empty list.
  const std::vector<Case> cases = {
      {"no context", false, 0, 0, false, {}},
      {"no columns", true, 0, 0, false, {}},
      {"dynamic columns with heights", true, 2, 3, false, {4.0, 5.0, 6.0}},
      {"dynamic columns of automatic height", true, 2, 3, true, {}},
      {"static columns", true, 1, 2, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityRecordBuilder b(DwgVersion::AC1032);
    BodySpec s = spec_for(DwgVersion::AC1032);
    s.context_flag = c.context_flag;
    s.column_type = c.column_type;
    s.column_count = c.count;
    s.auto_height = c.auto_height;
    s.heights = c.heights;
    write_body(b, s);
    MergedReader r = b.reader();
    MTextRecord m;
    DwgObjectReader::read_mtext(m, r, 5, DwgVersion::AC1032);
    EXPECT_EQ(m.no_context, !c.context_flag);
    EXPECT_EQ(m.column_type, c.column_type);
    EXPECT_EQ(m.column_count, c.count);
    EXPECT_EQ(m.column_heights, c.heights);
    if (c.column_type != 0) {
      EXPECT_EQ(m.column_width, 10.0);
      EXPECT_EQ(m.column_gutter, 0.5);
      EXPECT_EQ(m.column_auto_height, c.auto_height);
      EXPECT_TRUE(m.column_flow_reversed);
    }
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// Automatic height is off, so a million heights are announced while no main bits are left after
// the column flags. The reader must reject the count before reading and reset it to 0.
TEST(MTextReader, ColumnCountBeyondTheRecordReadsNoHeights) {
  EntityRecordBuilder b(DwgVersion::AC1032);
  BodySpec s = spec_for(DwgVersion::AC1032);
  s.column_type = 2;
  s.column_count = 1'000'000;
  write_body(b, s);
  MergedReader r = b.reader();
  MTextRecord m;
  DwgObjectReader::read_mtext(m, r, 5, DwgVersion::AC1032);
  EXPECT_EQ(m.column_count, 0);
  EXPECT_TRUE(m.column_heights.empty());
  // Searching backwards from position 0 matches at the start alone, so this compares a prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(error_of(r).rfind("Invalid DWG array count 1000000", 0), 0u) << error_of(r);
}

// The abbreviated common entity part of an embedded MTEXT, with one reactor,
// an extension dictionary, a linetype and one visual style.
void write_embedded_common(EntityRecordBuilder& b, bool colour_book = false) {
  BitWriter& w = b.main;
  w.write_2bits(0);
  b.write_handle(0x30);  // owner
  // The reactor count must equal the number of reactor handles written after it.
  w.write_bit_long(1);
  b.write_handle(0x31);
  w.write_bit(false);
  b.write_handle(0x32);  // extension dictionary
  w.write_bit(false);
  w.write_color(CadColor::index(1), CadTransparency::by_layer(), colour_book);
  if (colour_book) b.write_handle(0x36);  // the colour book's DBCOLOR
  w.write_bit_double(1.0);
  b.write_handle(0x33);  // layer
  // The value 3 announces an explicit linetype handle; the zero flags after it bring no handle.
  w.write_2bits(3);
  b.write_handle(0x34);  // linetype
  w.write_2bits(0);
  w.write_raw_char(0);
  w.write_2bits(0);
  // Of these three bits the set one is followed by a handle, and the two cleared ones have none.
  w.write_bit(true);
  b.write_handle(0x35);
  w.write_bit(false);
  w.write_bit(false);
  w.write_bit_short(0);
  w.write_raw_char(0x1D);
}

TEST(EmbeddedMTextReader, FullestFormInAnyReleaseWithSwappedExtents) {
  for (const DwgVersion version : {DwgVersion::AC1024, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    EntityRecordBuilder b(version);
    write_embedded_common(b);
    BodySpec s;
    // Set by hand instead of through spec_for, because an embedded body carries every part even in
    // AC1024, where a plain MTEXT has no context block.
    s.reference_height = s.line_spacing = s.background = s.context = true;
    s.background_flags = 0x10;
    // Covers both layouts of the 0x10 background, without the fields in AC1024 and with them in
    // AC1032.
    s.background_fields = version == DwgVersion::AC1032;
    s.column_type = 1;
    s.column_count = 2;
    write_body(b, s);
    MergedReader r = b.reader();
    MTextRecord m;
    DwgObjectReader::read_embedded_mtext(m, r, version);
    EXPECT_EQ(m.text, "\\PHello");
    EXPECT_EQ(m.reference_height, 12.0);
    EXPECT_EQ(m.extents_first, 8.0);
    EXPECT_EQ(m.extents_second, 30.0);
    EXPECT_EQ(m.style_handle, 0x11u);
    EXPECT_EQ(m.background_scale, version == DwgVersion::AC1032 ? 1.75 : 1.5);
    EXPECT_FALSE(m.no_context);
    EXPECT_EQ(m.column_count, 2);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// A colour from a colour book carries the handle of its book entry before the
// linetype scale; that handle is read past, so the layer and the body's text
// style still come from their own places.
TEST(EmbeddedMTextReader, ColourBookHandleIsReadPast) {
  EntityRecordBuilder b(DwgVersion::AC1032);
  write_embedded_common(b, true);
  BodySpec s;
  s.reference_height = s.line_spacing = s.background = s.context = true;
  write_body(b, s);
  MergedReader r = b.reader();
  MTextRecord m;
  DwgObjectReader::read_embedded_mtext(m, r, DwgVersion::AC1032);
  EXPECT_EQ(m.text, "\\PHello");
  // If 0x36 were not consumed, each later handle would shift by one: the layer would get 0x36 and
  // the text style 0x35 instead of 0x11.
  EXPECT_EQ(m.style_handle, 0x11u);
  EXPECT_EQ(m.extents_first, 8.0);
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  EXPECT_EQ(error_of(r), "");
}

}  // namespace
}  // namespace kestrand
