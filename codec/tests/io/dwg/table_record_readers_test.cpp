// The STYLE and VX table record readers: which bit lands in which field.
#include <gtest/gtest.h>

#include <variant>

#include "io/dwg/objects/object_record_builder.h"
#include "io/dwg/table_record_readers.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

// The R13 to R2004 entry prefix: the 64 flag, the external-reference index
// and the dependency bit.
void write_prefix(RecordBuilder& b, bool flag64, std::int16_t xref_index, bool dependent) {
  b.main.write_bit(flag64);
  b.main.write_bit_short(xref_index);
  b.main.write_bit(dependent);
}

TEST(TableRecordReaders, VxRecordsKeepTheirFlagsApart) {
  const struct {
    bool flag64;
    std::int16_t xref_index;
    bool dependent;
    bool on;
  } cases[] = {
      {true, 0, false, true}, {false, 256, true, false}, {true, 3, false, false}, {false, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.flag64 << c.xref_index << c.dependent << c.on);
    RecordBuilder b(DwgVersion::AC1015);
    b.write_text("VX1");
    write_prefix(b, c.flag64, c.xref_index, c.dependent);
    b.main.write_bit(c.on);
    b.write_handle(0);
    b.write_handle(0x2A, 4);
    b.write_handle(0x2B);
    MergedReader r = b.reader();
    const auto record = read_table_record(71, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const VxRecord& vx = std::get<VxRecord>(*record);
    EXPECT_EQ(vx.name, "VX1");
    EXPECT_EQ(vx.referenced, c.flag64);
    EXPECT_EQ(vx.dwg_flag_2, c.xref_index == 256);
    EXPECT_EQ(vx.xref_dependent, c.dependent);
    EXPECT_EQ(vx.dwg_flag_1, c.on);
    EXPECT_EQ(vx.dwg_short, 0);
    EXPECT_EQ(vx.viewport_entity, 0x2Au);
    EXPECT_EQ(vx.vx_link_handle, 0x2Bu);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// The shape-file bit comes before the vertical bit; a style depends on an
// external reference only when its dependency bit is set and it names the
// reference's block.
TEST(TableRecordReaders, TextStylesReadTheShapeFileBitFirstAndNeedAnXrefBlockToDepend) {
  const struct {
    DwgVersion version;
    bool dependent;
    std::uint64_t xref_block;
    bool shape_file;
    bool vertical;
    bool expect_dependent;
  } cases[] = {
      {DwgVersion::AC1015, true, 0x40, true, false, true},   {DwgVersion::AC1015, true, 0, false, true, false},
      {DwgVersion::AC1018, false, 0x40, true, true, false},  {DwgVersion::AC1021, true, 0x40, false, false, true},
      {DwgVersion::AC1024, true, 0, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::version_name(c.version) + (c.dependent ? " dependent" : "") +
                 (c.xref_block ? " with block" : ""));
    RecordBuilder b(c.version);
    b.write_text(c.shape_file ? "" : "Notes");
    if (b.version_class() >= 4) {
      b.main.write_bit_short(c.dependent ? 256 : 0);
    } else {
      write_prefix(b, false, 0, c.dependent);
    }
    b.main.write_bit(c.shape_file);
    b.main.write_bit(c.vertical);
    b.main.write_bit_double(0.0);
    b.main.write_bit_double(1.0);
    b.main.write_bit_double(0.0);
    b.main.write_raw_char(0);
    b.main.write_bit_double(0.2);
    b.write_text(c.shape_file ? "es.shx" : "txt");
    b.write_text("");
    b.write_handle(c.xref_block);
    MergedReader r = b.reader();
    const auto record = read_table_record(53, r, b.version_class(), b.version());
    ASSERT_TRUE(record.has_value());
    const TextStyleRecord& style = std::get<TextStyleRecord>(*record);
    EXPECT_EQ(style.shape_file, c.shape_file);
    EXPECT_EQ(style.vertical, c.vertical);
    EXPECT_EQ(style.xref_dependent, c.expect_dependent);
    EXPECT_EQ(style.xref_block_handle, c.xref_block);
    EXPECT_EQ(style.font_file, c.shape_file ? "es.shx" : "txt");
    EXPECT_DOUBLE_EQ(style.last_height, 0.2);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

}  // namespace
}  // namespace kestrand
