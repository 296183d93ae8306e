// The multileader context data: bit-coded root counts of the stand-alone
// record, leader lines by release, value mappings and the two content kinds.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/objects/object_record_builder.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

// Holds the line fields that vary between cases; the rest of a line is fixed in write_line. The
// type and the weight reach the record only at version class 5 and up, so in an older record they
// have no effect. The default weight -2 is read back as by-block.
struct LineSpec {
  std::int16_t leader_type = 1;
  std::int32_t line_weight = -2;
  // Number of breaks to write, each with exactly one start and end pair.
  int breaks = 0;
};

// Writes one leader line in the order the reader takes it: vertices, breaks, line index, then the
// style fields for version class 5 and up. The fields carry no tags, so one extra or missing value
// would shift every main-stream field after it.
void write_line(RecordBuilder& b, const LineSpec& spec) {
  b.main.write_bit_long(2);
  // Two vertices of three doubles each, matching the count of 2 above: (1, 2, 0) and (3, 4, 0).
  for (double v : {1.0, 2.0, 0.0, 3.0, 4.0, 0.0}) b.main.write_bit_double(v);
  b.main.write_bit_long(spec.breaks);
  for (int i = 0; i < spec.breaks; ++i) {
    // Segment indices run from 10, so two breaks give 10 and 11, and a test can tell the first
    // break from the last.
    b.main.write_bit_long(10 + i);
    b.main.write_bit_long(1);
    // Adding i keeps the pairs of different breaks apart: the first starts at (0.1, 0.2, 0.0), the
    // second at (1.1, 1.2, 1.0).
    for (double v : {0.1, 0.2, 0.0, 0.3, 0.4, 0.0}) b.main.write_bit_double(v + i);
  }
  // Too large for 16 bits, so reading this field as a short would not give the same value.
  b.main.write_bit_long(70002);  // line index
  if (b.version_class() >= 5) {
    b.main.write_bit_short(spec.leader_type);
    b.main.write_cmc_color(CadColor::index(1));
    // Line type handle. Handles go to their own stream, so what matters is their order among the
    // other handles, not their place between these main fields.
    b.write_handle(0x90);
    b.main.write_bit_long(spec.line_weight);
    b.main.write_bit_double(0.18);
    // A zero handle stands for no arrowhead and is expected back as an empty optional.
    b.write_handle(0);
    // Line flags; older records lack them and read as 0.
    b.main.write_bit_long(3);
  }
}

// Writes one root holding a single line. The attachment direction follows the lines and exists
// only from version class 5, the same limit as for the style fields of a line.
void write_root(RecordBuilder& b, const LineSpec& line, std::int16_t attachment_direction = 1) {
  b.main.write_bit(true);   // has last point
  b.main.write_bit(false);  // has dog-leg
  b.main.write_bd_point(3.0, 4.0, 0.0);
  // The dog-leg vector is written although its flag above is false. The flag does not decide
  // whether the field is stored, and the reader is expected to return both the false flag and this
  // vector.
  b.main.write_bd_point(0.6, 0.8, 0.0);
  // No breaks on the root itself; these are separate from the breaks of its lines.
  b.main.write_bit_long(0);
  b.main.write_bit_long(70001);  // branch index
  b.main.write_bit_double(0.36);
  b.main.write_bit_long(1);
  write_line(b, line);
  if (b.version_class() >= 5) b.main.write_bit_short(attachment_direction);
}

// Holds the values after the roots that the reader maps or branches on. Some defaults are chosen
// to be changed by the reader: flow 4 comes back as 1.
struct TailSpec {
  std::int16_t left = 1;
  std::int16_t right = 1;
  std::int16_t align = 0;
  std::int16_t attachment_type = 0;
  // Chooses the content kind: true writes the text fields, false the block fields.
  bool text = true;
  std::int16_t top = 9;
  std::int16_t flow = 4;
};

// Writes everything that follows the roots: scale, base point, sizes, attachments, one of the two
// content kinds, the plane, and from version class 5 the top and bottom attachments. Tests call it
// after the last root, or straight after a root count of zero.
void write_tail(RecordBuilder& b, const TailSpec& t) {
  b.main.write_bit_double(1.0);
  b.main.write_bd_point(5.0, 6.0, 0.0);
  b.main.write_bit_double(0.2);   // text height
  b.main.write_bit_double(0.3);   // arrowhead size
  b.main.write_bit_double(0.09);  // landing gap
  b.main.write_bit_short(t.left);
  b.main.write_bit_short(t.right);
  b.main.write_bit_short(t.align);
  b.main.write_bit_short(t.attachment_type);
  // This bit decides the layout of what follows. When it is set the text fields come next and no
  // block bit is stored; when it is clear, a second bit tells whether block fields follow.
  b.main.write_bit(t.text);
  if (t.text) {
    b.write_text("NOTE");
    b.main.write_bd_point(0.0, 0.0, 1.0);
    b.write_handle(0x11);
    b.main.write_bd_point(5.5, 6.5, 0.0);
    b.main.write_bd_point(0.6, 0.8, 0.0);
    // Rotation, boundary width and height, line spacing factor.
    for (double v : {0.25, 2.0, 0.5, 1.5}) b.main.write_bit_double(v);
    b.main.write_2bits(3);  // line spacing style 256: becomes 1
    b.main.write_cmc_color(CadColor::index(2));
    b.main.write_bit_short(3);
    b.main.write_bit_short(t.flow);  // flow direction: 4 becomes 1
    b.main.write_cmc_color(CadColor::index(3));
    b.main.write_bit_double(1.25);
    b.main.write_bit_long(70000);
    b.main.write_bit(true);
    b.main.write_bit(false);
    b.main.write_bit_short(2);
    b.main.write_bit(true);   // height automatic
    b.main.write_bit_double(3.0);
    b.main.write_bit_double(0.75);
    b.main.write_bit(false);
    // Count of column sizes, followed by that many doubles: 1.0 and 2.0.
    b.main.write_bit_long(2);
    b.main.write_bit_double(1.0);
    b.main.write_bit_double(2.0);
    b.main.write_bit(true);
    b.main.write_bit(true);
  } else {
    // The block bit, present because the text bit was clear.
    b.main.write_bit(true);
    b.write_handle(0x22);
    b.main.write_bd_point(0.0, 0.6, 0.8);
    b.main.write_bd_point(7.0, 8.0, 0.0);
    b.main.write_bd_point(2.0, 2.0, 2.0);
    b.main.write_bit_double(0.5);
    b.main.write_cmc_color(CadColor::index(4));
    // Each of the 16 transform elements equals its own index, so a shifted or swapped element
    // shows up in the checks.
    for (int i = 0; i < 16; ++i) b.main.write_bit_double(i);
  }
  b.main.write_bd_point(1.0, 2.0, 3.0);
  b.main.write_bd_point(1.0, 0.0, 0.0);
  b.main.write_bd_point(0.0, 1.0, 0.0);
  // Plane normal reversed.
  b.main.write_bit(true);
  if (b.version_class() >= 5) {
    b.main.write_bit_short(t.top);
    // Bottom attachment 12, which the reader turns into 2.
    b.main.write_bit_short(12);
  }
}

// A root count of zero has two meanings. In the stand-alone record seven bits follow it and give
// the flags and the real count; inside an entity it means no roots, and the tail starts at once.
TEST(MLeaderContextReader, BitCodedRootCountOnlyForTheStandAloneRecord) {
  for (const bool stand_alone : {true, false}) {
    SCOPED_TRACE(stand_alone ? "stand-alone" : "inside an entity");
    RecordBuilder b(DwgVersion::AC1027);
    b.main.write_bit_long(0);
    if (stand_alone) {
      // The first five bits, 1 0 1 0 0, are the flags with the lowest bit first: 1 + 4 = 5. The
      // last two are the count bits, and 0 1 means one root.
      for (bool bit : {true, false, true, false, false, false, true}) b.main.write_bit(bit);
      write_root(b, {});
    }
    write_tail(b, {});
    MergedReader r = b.reader();
    const MLeaderContextData out = DwgObjectReader::read_mleader_context_data(r, b.version_class(), stand_alone);
    EXPECT_EQ(out.bit_coded_root_count, stand_alone);
    EXPECT_EQ(out.root_flags, stand_alone ? 5 : 0);
    EXPECT_EQ(out.roots.size(), stand_alone ? 1u : 0u);
    EXPECT_EQ(out.content_scale, 1.0);
    // The base point lies behind the roots, so it comes out right only if the count bits and the
    // root were consumed exactly.
    EXPECT_EQ(out.content_base_point, (Vector3{5.0, 6.0, 0.0}));
    EXPECT_TRUE(out.plane_normal_reversed);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// Checks how lines read with and without stored style fields. Weights -1, -2 and -3 become
// by-layer, by-block and by-default; leader types 0 and 2 are kept, while 7 and 256 become 1.
TEST(MLeaderContextReader, LeaderLinesByRelease) {
  struct Case {
    DwgVersion version;
    LineSpec spec;
    std::uint16_t leader_type;
    LineWeight weight;
  };
  // Each spec lists leader type, line weight and break count, followed by the expected leader type
  // and weight.
  const Case cases[] = {
      {DwgVersion::AC1018, {7, 50, 0}, 1, LineWeight::by_block()},  // no style fields stored
      {DwgVersion::AC1024, {0, -3, 2}, 0, LineWeight::by_default()},
      {DwgVersion::AC1027, {2, 50, 1}, 2, LineWeight::of(50)},
      {DwgVersion::AC1032, {7, -2, 0}, 1, LineWeight::by_block()},
      {DwgVersion::AC1032, {256, -1, 0}, 1, LineWeight::by_layer()},
      // Weights above 127 hundredths of a millimetre keep their value.
      {DwgVersion::AC1027, {2, 140, 0}, 2, LineWeight::of(140)},
      {DwgVersion::AC1032, {0, 211, 1}, 0, LineWeight::of(211)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::version_name(c.version));
    RecordBuilder b(c.version);
    // Any seven-bit block would belong to a zero count; with 3 stored, the roots follow directly.
    b.main.write_bit_long(3);  // no flag bits even for the stand-alone record
    for (int i = 0; i < 3; ++i) write_root(b, c.spec);
    write_tail(b, {});
    MergedReader r = b.reader();
    const MLeaderContextData out = DwgObjectReader::read_mleader_context_data(r, b.version_class(), true);
    EXPECT_FALSE(out.bit_coded_root_count);
    ASSERT_EQ(out.roots.size(), 3u);
    // Mirrors the condition in write_line and write_root, and so selects between stored values and
    // the defaults expected of older records.
    const bool late = b.version_class() >= 5;
    // The last of three equal roots is checked, since an error in the length of an earlier one
    // would show here.
    const MLeaderRoot& root = out.roots[2];
    EXPECT_TRUE(root.has_last_point);
    EXPECT_FALSE(root.has_dogleg);
    EXPECT_EQ(root.last_point, (Vector3{3.0, 4.0, 0.0}));
    EXPECT_EQ(root.dogleg_vector, (Vector3{0.6, 0.8, 0.0}));
    EXPECT_EQ(root.branch_index, 70001);
    EXPECT_EQ(root.dogleg_length, 0.36);
    EXPECT_EQ(root.attachment_direction, late);
    ASSERT_EQ(root.lines.size(), 1u);
    const MLeaderLine& line = root.lines[0];
    EXPECT_EQ(line.vertices, (std::vector<Vector3>{{1.0, 2.0, 0.0}, {3.0, 4.0, 0.0}}));
    EXPECT_EQ(line.line_index, 70002);
    EXPECT_EQ(line.flags, late ? 3 : 0);
    EXPECT_EQ(line.break_count, c.spec.breaks);
    ASSERT_EQ(line.breaks.size(), static_cast<std::size_t>(c.spec.breaks));
    if (c.spec.breaks > 0) {
      // The first break is also exposed through fields of its own, which must agree with
      // breaks[0]. The last index is 9 plus the count: 11 for two breaks.
      EXPECT_EQ(line.first_break_segment, 10);
      EXPECT_EQ(line.first_break_pairs, line.breaks[0].pairs);
      EXPECT_EQ(line.breaks.back().segment_index, 9 + c.spec.breaks);
    }
    EXPECT_EQ(line.leader_type, c.leader_type);
    EXPECT_EQ(line.line_weight, c.weight);
    EXPECT_EQ(line.color, late ? CadColor::index(1) : CadColor::by_block());
    EXPECT_EQ(line.linetype, late ? std::optional<std::uint64_t>(0x90) : std::nullopt);
    EXPECT_EQ(line.arrowhead, std::nullopt);
    EXPECT_EQ(line.arrowhead_size, late ? 0.18 : 0.0);
    EXPECT_EQ(out.text_top_attachment, late ? 9 : 9);
    EXPECT_EQ(out.text_bottom_attachment, late ? 2 : 9);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// Of the two count bits of the stand-alone form the first wins: both set give
// two roots. A root's attachment direction is true only for a stored 1.
TEST(MLeaderContextReader, FirstCountBitWinsAndOnlyOneIsAnAttachmentDirection) {
  RecordBuilder b(DwgVersion::AC1027);
  b.main.write_bit_long(0);
  // Five clear flags, then both count bits set. The sixth bit stands for two roots and the seventh
  // for one.
  for (bool bit : {false, false, false, false, false, true, true}) b.main.write_bit(bit);
  write_root(b, {}, 1);
  write_root(b, {}, 2);
  write_tail(b, {});
  MergedReader r = b.reader();
  const MLeaderContextData out = DwgObjectReader::read_mleader_context_data(r, b.version_class(), true);
  ASSERT_EQ(out.roots.size(), 2u);
  EXPECT_TRUE(out.roots[0].attachment_direction);
  EXPECT_FALSE(out.roots[1].attachment_direction);
  EXPECT_EQ(out.content_base_point, (Vector3{5.0, 6.0, 0.0}));
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

// Flow directions 3 and 5 stay as read; any other value becomes 1.
TEST(MLeaderContextReader, FlowDirectionsKeptAndMapped) {
  const std::pair<std::int16_t, std::uint16_t> cases[] = {{3, 3}, {5, 5}, {4, 1}, {0, 1}};
  for (const auto& [stored, expected] : cases) {
    SCOPED_TRACE(stored);
    RecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit_long(0);
    TailSpec tail;
    tail.flow = stored;
    write_tail(b, tail);
    MergedReader r = b.reader();
    const MLeaderContextData out = DwgObjectReader::read_mleader_context_data(r, b.version_class(), false);
    EXPECT_EQ(out.text.flow_direction, expected);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

TEST(MLeaderContextReader, ValueMappings) {
  struct Case {
    TailSpec tail;
    std::uint16_t left, right, align, attachment_type, top;
  };
  // Attachments 11 and 12 both become 2, while 0, 4, 5 and 10 pass unchanged. Alignment 3 and
  // attachment type 2 fall back to 0.
  const Case cases[] = {
      {{12, 10, 3, 2, true, 11}, 2, 10, 0, 0, 2},
      {{0, 11, 1, 1, true, 4}, 0, 2, 1, 1, 4},
      {{5, 5, 2, 0, true, 10}, 5, 5, 2, 0, 10},
  };
  for (const Case& c : cases) {
    RecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit_long(0);
    write_tail(b, c.tail);
    MergedReader r = b.reader();
    const MLeaderContextData out = DwgObjectReader::read_mleader_context_data(r, b.version_class(), false);
    EXPECT_EQ(out.left_attachment, c.left);
    EXPECT_EQ(out.right_attachment, c.right);
    EXPECT_EQ(out.text_align_type, c.align);
    EXPECT_EQ(out.attachment_type, c.attachment_type);
    EXPECT_EQ(out.text_top_attachment, c.top);
  }
}

TEST(MLeaderContextReader, TextOrBlockContent) {
  RecordBuilder text(DwgVersion::AC1021);
  text.main.write_bit_long(0);
  write_tail(text, {});
  MergedReader rt = text.reader();
  MLeaderContextData out = DwgObjectReader::read_mleader_context_data(rt, text.version_class(), false);
  EXPECT_TRUE(out.has_text);
  EXPECT_FALSE(out.has_block);
  // The content kind that is not stored must stay at its defaults; the block half below checks the
  // same for the text.
  EXPECT_EQ(out.block, MLeaderBlockContent{});
  EXPECT_EQ(out.text_height, 0.2);
  EXPECT_EQ(out.arrowhead_size, 0.3);
  EXPECT_EQ(out.landing_gap, 0.09);
  EXPECT_EQ(out.text.label, "NOTE");
  EXPECT_EQ(out.text.normal, (Vector3{0.0, 0.0, 1.0}));
  EXPECT_EQ(out.text.style, std::optional<std::uint64_t>(0x11));
  EXPECT_EQ(out.text.location, (Vector3{5.5, 6.5, 0.0}));
  EXPECT_EQ(out.text.direction, (Vector3{0.6, 0.8, 0.0}));
  EXPECT_EQ(out.text.rotation, 0.25);
  EXPECT_EQ(out.text.boundary_width, 2.0);
  EXPECT_EQ(out.text.boundary_height, 0.5);
  EXPECT_EQ(out.text.line_spacing_factor, 1.5);
  EXPECT_EQ(out.text.line_spacing_style, 1);
  EXPECT_EQ(out.text.color, CadColor::index(2));
  EXPECT_EQ(out.text.attachment, 3);
  EXPECT_EQ(out.text.flow_direction, 1);
  EXPECT_EQ(out.text.background_color, CadColor::index(3));
  EXPECT_EQ(out.text.background_scale, 1.25);
  EXPECT_EQ(out.text.background_transparency, 70000);
  EXPECT_TRUE(out.text.background_fill);
  EXPECT_FALSE(out.text.background_mask_fill);
  EXPECT_EQ(out.text.column_type, 2);
  EXPECT_TRUE(out.text.height_automatic);
  EXPECT_EQ(out.text.column_width, 3.0);
  EXPECT_EQ(out.text.column_gutter, 0.75);
  EXPECT_FALSE(out.text.column_flow_reversed);
  EXPECT_EQ(out.text.column_sizes, (std::vector<double>{1.0, 2.0}));
  EXPECT_TRUE(out.text.word_break);
  EXPECT_TRUE(out.text.further_flag);
  EXPECT_EQ(rt.first_stream_error(), std::nullopt);

  RecordBuilder block(DwgVersion::AC1018);
  block.main.write_bit_long(0);
  TailSpec tail;
  tail.text = false;
  write_tail(block, tail);
  MergedReader rb = block.reader();
  // Assigning a whole new result to out drops the text values of the first half, which the
  // comparison with an empty MLeaderTextContent relies on.
  out = DwgObjectReader::read_mleader_context_data(rb, block.version_class(), false);
  EXPECT_FALSE(out.has_text);
  EXPECT_TRUE(out.has_block);
  EXPECT_EQ(out.text, MLeaderTextContent{});
  EXPECT_EQ(out.block.block_record, std::optional<std::uint64_t>(0x22));
  EXPECT_EQ(out.block.normal, (Vector3{0.0, 0.6, 0.8}));
  EXPECT_EQ(out.block.location, (Vector3{7.0, 8.0, 0.0}));
  EXPECT_EQ(out.block.scale, (Vector3{2.0, 2.0, 2.0}));
  EXPECT_EQ(out.block.rotation, 0.5);
  EXPECT_EQ(out.block.color, CadColor::index(4));
  EXPECT_EQ(out.block.transform[0], 0.0);
  EXPECT_EQ(out.block.transform[7], 7.0);
  EXPECT_EQ(out.block.transform[15], 15.0);
  EXPECT_EQ(out.plane_origin, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(out.plane_x_axis, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(out.plane_y_axis, (Vector3{0.0, 1.0, 0.0}));
  EXPECT_EQ(rb.first_stream_error(), std::nullopt);
}

// The record ends just after the first bit of its only root. The reader still returns a result,
// and the stream error is what tells the caller that data ran out.
TEST(MLeaderContextReader, ATruncatedRecordKeepsDefaultsAndMappedZeros) {
  RecordBuilder b(DwgVersion::AC1027);
  b.main.write_bit_long(1);
  b.main.write_bit(true);
  MergedReader r = b.reader();
  const MLeaderContextData out = DwgObjectReader::read_mleader_context_data(r, b.version_class(), false);
  EXPECT_TRUE(r.first_stream_error().has_value());
  EXPECT_EQ(out.text_align_type, 0);
  EXPECT_EQ(out.left_attachment, 0);
  // The first transform element keeps its default of 1.0 and is not overwritten with a zero from
  // past the end.
  EXPECT_EQ(out.block.transform[0], 1.0);
}

// Counts that the record's bits allow only through its handle stream, for
// the lists whose items take the most memory per main bit: the items that are
// there are read, none is made past the end of the main data, and storage is
// not reserved for the thousands that are not there.
TEST(MLeaderContextReader, CountsBeyondTheMainDataReserveOnlyWhatItHolds) {
  enum class List { Roots, Vertices, RootBreaks };
  for (const List list : {List::Roots, List::Vertices, List::RootBreaks}) {
    SCOPED_TRACE(static_cast<int>(list));
    RecordBuilder b(DwgVersion::AC1018);
    if (list == List::Roots) {
      // Claims 20000 roots, of which two are written.
      b.main.write_bit_long(20000);
      write_root(b, {});
      write_root(b, {});
    } else {
      b.main.write_bit_long(1);
      b.main.write_bit(true);
      b.main.write_bit(true);
      b.main.write_bd_point(3.0, 4.0, 0.0);
      b.main.write_bd_point(1.0, 0.0, 0.0);
      if (list == List::RootBreaks) {
        // Each root break is six doubles, all 1.0 in the first and 2.0 in the second.
        b.main.write_bit_long(20000);
        for (int i = 0; i < 2; ++i) {
          for (int k = 0; k < 6; ++k) b.main.write_bit_double(i + 1.0);
        }
      } else {
        // No root breaks, branch index 0, a dog-leg length and one line, which leads to the vertex
        // count under test.
        b.main.write_bit_long(0);
        b.main.write_bit_long(0);
        b.main.write_bit_double(0.36);
        b.main.write_bit_long(1);
        b.main.write_bit_long(20000);
        b.main.write_bd_point(1.0, 2.0, 0.0);
        b.main.write_bd_point(3.0, 4.0, 0.0);
      }
    }
    // These handles supply the bits that make a count of 20000 look possible for the record as a
    // whole, though the main data holds just two items.
    for (int i = 0; i < 3000; ++i) b.write_handle(0x200 + static_cast<std::uint64_t>(i));
    MergedReader r = b.reader();
    const MLeaderContextData out = DwgObjectReader::read_mleader_context_data(r, b.version_class(), false);
    EXPECT_TRUE(r.first_stream_error().has_value());
    if (list == List::Roots) {
      ASSERT_GE(out.roots.size(), 2u);
      // One item beyond the two written is tolerated, as the end of the data may be met only while
      // that item is being read.
      EXPECT_LE(out.roots.size(), 3u);
      EXPECT_EQ(out.roots[1].dogleg_length, 0.36);
      // Capacity, not size, shows what was reserved: reserving by the stored count would give at
      // least 20000.
      EXPECT_LT(out.roots.capacity(), 100u);
      continue;
    }
    ASSERT_EQ(out.roots.size(), 1u);
    const MLeaderRoot& root = out.roots[0];
    if (list == List::RootBreaks) {
      ASSERT_GE(root.breaks.size(), 2u);
      EXPECT_LE(root.breaks.size(), 3u);
      // The last double of the second break, so both written breaks were read in full.
      EXPECT_EQ(root.breaks[1][5], 2.0);
      EXPECT_LT(root.breaks.capacity(), 100u);
    } else {
      ASSERT_EQ(root.lines.size(), 1u);
      const std::vector<Vector3>& vertices = root.lines[0].vertices;
      ASSERT_GE(vertices.size(), 2u);
      EXPECT_LE(vertices.size(), 3u);
      EXPECT_EQ(vertices[1], (Vector3{3.0, 4.0, 0.0}));
      EXPECT_LT(vertices.capacity(), 100u);
    }
  }
}

}  // namespace
}  // namespace kestrand
