// MULTILEADER bodies: the fields by release and the entity-level leader line
// format that applies to every leader line before AC1024.
#include <gtest/gtest.h>

#include <string>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// Context data with one root of one line, no text or block content.
void write_context(EntityRecordBuilder& b) {
  BitWriter& w = b.main;
  const bool late = b.version_class() >= 5;
  w.write_bit_long(1);
  w.write_bit(false);
  w.write_bit(false);
  w.write_bd_point(0.0, 0.0, 0.0);
  w.write_bd_point(1.0, 0.0, 0.0);
  w.write_bit_long(0);
  w.write_bit_long(0);
  w.write_bit_double(0.0);
  w.write_bit_long(1);
  w.write_bit_long(1);
  w.write_bd_point(5.0, 5.0, 0.0);
  w.write_bit_long(0);
  w.write_bit_long(0);
  if (late) {
    w.write_bit_short(1);
    w.write_cmc_color(CadColor::index(4));
    b.write_handle(0x14);
    w.write_bit_long(-1);
    w.write_bit_double(0.25);
    b.write_handle(0x15);
    w.write_bit_long(0);
    w.write_bit_short(0);
  }
  w.write_bit_double(1.0);
  w.write_bd_point(0.0, 0.0, 0.0);
  for (int i = 0; i < 3; ++i) w.write_bit_double(0.18);
  for (int i = 0; i < 4; ++i) w.write_bit_short(1);
  w.write_bit(false);
  w.write_bit(false);
  for (int i = 0; i < 3; ++i) w.write_bd_point(0.0, 0.0, 0.0);
  w.write_bit(false);
  if (late) {
    w.write_bit_short(9);
    w.write_bit_short(9);
  }
}

// Items from the leader style handle to the annotation scale flag.
void write_style_overrides(EntityRecordBuilder& b, std::int16_t line_type) {
  BitWriter& w = b.main;
  b.write_handle(0x20);  // style
  w.write_bit_long(0x12345);  // override flags
  w.write_bit_short(line_type);
  w.write_cmc_color(CadColor::index(1));
  b.write_handle(0x21);
  w.write_bit_long(0xFFFE);  // ByBlock
  w.write_bit(true);         // landing
  w.write_bit(false);        // dog-leg
  w.write_bit_double(0.36);
  b.write_handle(0x22);
  w.write_bit_double(0.5);
  w.write_bit_short(2);      // content type
  b.write_handle(0x23);
  // Left and right attachment, angle type, alignment type.
  for (std::int16_t v : {1, 3, 4, 2}) w.write_bit_short(v);
  w.write_cmc_color(CadColor::index(5));
  w.write_bit(true);         // text frame
  b.write_handle(0x24);
  w.write_cmc_color(CadColor::index(6));
  w.write_bd_point(1.0, 2.0, 3.0);
  w.write_bit_double(0.75);
  w.write_bit_short(6);      // block connection type
  w.write_bit(true);
}

// Before AC1024 a leader line type of 0 or 2 is the lines' type and every
// other value makes them straight (1).
TEST(MultiLeaderReader, FieldsAndLineFormatByRelease) {
  struct Case {
    DwgVersion version;
    std::int16_t line_type;
    std::uint16_t leader_type;
  };
  // AC1021 is the last release with the arrowhead list and the copied format.
  const Case cases[] = {{DwgVersion::AC1018, 2, 2}, {DwgVersion::AC1018, 0, 0}, {DwgVersion::AC1018, 7, 1},
                        {DwgVersion::AC1021, 2, 2}, {DwgVersion::AC1024, 2, 1}, {DwgVersion::AC1027, 2, 1}};
  for (const auto& [version, line_type, leader_type] : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(version) << " line type " << line_type);
    EntityRecordBuilder b(version);
    const bool late = b.version_class() >= 5;
    BitWriter& w = b.main;
    if (late) w.write_bit_short(3);
    write_context(b);
    write_style_overrides(b, line_type);
    if (!late) {
      w.write_bit_long(2);
      w.write_bit(true);
      b.write_handle(0x30);
      w.write_bit(false);
      b.write_handle(0);
    }
    w.write_bit_long(1);
    b.write_handle(0x40);
    b.write_text("TAG");
    w.write_bit_short(3);
    w.write_bit_double(2.0);
    w.write_bit(true);         // text direction negative
    w.write_bit_short(4);      // text alignment in IPE
    w.write_bit_short(1);      // text attachment point
    w.write_bit_double(2.5);   // scale factor
    if (late) {
      w.write_bit_short(1);
      w.write_bit_short(8);
      w.write_bit_short(7);
    }
    if (version >= DwgVersion::AC1027) w.write_bit(true);
    MergedReader r = b.reader();
    MultiLeaderRecord m;
    DwgObjectReader::read_multileader(m, r, b.version_class(), version);
    EXPECT_EQ(m.version, late ? 3 : 2);  // before AC1024 no version word: 2
    EXPECT_EQ(m.leader_style, 0x20u);
    EXPECT_EQ(m.override_flags, 0x12345u);
    EXPECT_EQ(m.leader_line_type, static_cast<std::uint16_t>(line_type));
    EXPECT_EQ(m.leader_line_color, CadColor::index(1));
    EXPECT_EQ(m.leader_line_type_handle, 0x21u);
    EXPECT_EQ(m.leader_line_weight_raw, 0xFFFE);
    EXPECT_EQ(m.leader_line_weight, LineWeight::by_block());
    EXPECT_EQ(m.leader_line_weight_value, -2);
    EXPECT_TRUE(m.landing_enabled);
    EXPECT_FALSE(m.dogleg_enabled);
    EXPECT_EQ(m.landing_distance, 0.36);
    EXPECT_EQ(m.arrowhead, 0x22u);
    EXPECT_EQ(m.arrowhead_size, 0.5);
    EXPECT_EQ(m.content_type, 2);
    EXPECT_EQ(m.mtext_style, 0x23u);
    EXPECT_EQ(m.text_left_attachment, 1);
    EXPECT_EQ(m.text_right_attachment, 3);
    EXPECT_EQ(m.text_angle_type, 4);
    EXPECT_EQ(m.text_alignment_type, 2);
    EXPECT_EQ(m.text_color, CadColor::index(5));
    EXPECT_TRUE(m.text_frame);
    EXPECT_EQ(m.block_content, 0x24u);
    EXPECT_EQ(m.block_content_color, CadColor::index(6));
    EXPECT_EQ(m.block_content_scale, (Vector3{1.0, 2.0, 3.0}));
    EXPECT_EQ(m.block_content_rotation, 0.75);
    EXPECT_EQ(m.block_connection_type, 6);
    EXPECT_TRUE(m.annotation_scale);
    ASSERT_EQ(m.context.roots.size(), 1u);
    ASSERT_EQ(m.context.roots[0].lines.size(), 1u);
    const MLeaderLine& line = m.context.roots[0].lines[0];
    if (late) {
      EXPECT_TRUE(m.arrowheads.empty());
      EXPECT_EQ(line.leader_type, leader_type);  // as the context data has it
      EXPECT_EQ(line.color, CadColor::index(4));
      EXPECT_EQ(line.arrowhead_size, 0.25);
      EXPECT_EQ(m.text_attachment_direction, 1);
      EXPECT_EQ(m.bottom_text_attachment, 8);
      EXPECT_EQ(m.top_text_attachment, 7);
    } else {
      ASSERT_EQ(m.arrowheads.size(), 2u);
      EXPECT_TRUE(m.arrowheads[0].is_default);
      EXPECT_EQ(m.arrowheads[0].handle, 0x30u);
      EXPECT_FALSE(m.arrowheads[1].handle.has_value());
      EXPECT_EQ(m.arrowheads[1].index, 1);
      EXPECT_EQ(line.leader_type, leader_type);
      EXPECT_EQ(line.color, CadColor::index(1));
      EXPECT_EQ(line.linetype, 0x21u);
      EXPECT_EQ(line.line_weight, LineWeight::by_block());
      EXPECT_EQ(line.arrowhead, 0x22u);
      EXPECT_EQ(line.arrowhead_size, 0.5);
      EXPECT_EQ(m.text_attachment_direction, 0);
      EXPECT_EQ(m.bottom_text_attachment, 9);
      EXPECT_EQ(m.top_text_attachment, 9);
    }
    ASSERT_EQ(m.block_labels.size(), 1u);
    EXPECT_EQ(m.block_labels[0].attribute_definition, 0x40u);
    EXPECT_EQ(m.block_labels[0].text, "TAG");
    EXPECT_EQ(m.block_labels[0].index, 3);
    EXPECT_EQ(m.block_labels[0].width, 2.0);
    EXPECT_TRUE(m.text_direction_negative);
    EXPECT_EQ(m.text_align_in_ipe, 4);
    EXPECT_EQ(m.text_attachment_point, 1);
    EXPECT_EQ(m.scale_factor, 2.5);
    EXPECT_EQ(m.extended_to_text, version >= DwgVersion::AC1027);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}


// A negative count, or one beyond the bits the record has left, is refused with
// its message and gives an empty list; the fields read before it are kept.
TEST(MultiLeaderReader, RefusedCountsGiveEmptyLists) {
  struct Case {
    DwgVersion version;
    std::int32_t arrowheads;  // AC1021 and earlier only
    std::int32_t labels;
    std::string message;
  };
  const Case cases[] = {{DwgVersion::AC1018, 1000000, 0, "Invalid DWG array count 1000000: "},
                        {DwgVersion::AC1018, 0, -1, "Invalid DWG array count -1: "},
                        {DwgVersion::AC1024, 0, 70000, "Invalid DWG array count 70000: "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EntityRecordBuilder b(c.version);
    const bool late = b.version_class() >= 5;
    BitWriter& w = b.main;
    if (late) w.write_bit_short(2);
    write_context(b);
    write_style_overrides(b, 1);
    if (!late) w.write_bit_long(c.arrowheads);
    w.write_bit_long(c.labels);
    // Entries a reader that ignored the refusal would take.
    for (int i = 0; i < 4; ++i) {
      b.write_handle(0x40);
      b.write_text("TAG");
      w.write_bit_short(3);
      w.write_bit_double(2.0);
    }
    MergedReader r = b.reader();
    MultiLeaderRecord m;
    DwgObjectReader::read_multileader(m, r, b.version_class(), c.version);
    EXPECT_TRUE(m.arrowheads.empty());
    EXPECT_TRUE(m.block_labels.empty());
    EXPECT_EQ(m.leader_style, 0x20u);
    EXPECT_TRUE(m.annotation_scale);
    const std::string error = error_of(r);
    EXPECT_TRUE(error.starts_with(c.message)) << error;
    EXPECT_TRUE(error.ends_with(" record bits remain")) << error;
  }
}

}  // namespace
}  // namespace kestrand
