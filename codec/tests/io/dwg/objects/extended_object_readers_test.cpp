// Class-name selection of extended objects and the path, data-link and
// data-table bodies.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/objects/object_record_builder.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

std::optional<ExtendedObjectBody> read(RecordBuilder& b, std::string_view name, MergedReader* keep = nullptr) {
  MergedReader r = b.reader();
  std::optional<ExtendedObjectBody> out;
  DwgObjectReader::read_object_by_class(out, r, name, b.version_class(), b.version());
  if (keep) *keep = std::move(r);
  return out;
}

TEST(ExtendedObjectDispatch, NamesAndAliases) {
  for (const char* name : {"MOTIONPATH", "AcDbMotionPath", "motionpath"}) {
    RecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit_long(1);
    b.write_handle(0x10);
    b.write_handle(0x11);
    b.write_handle(0x12);
    b.main.write_2bits(3);  // 256 frames
    b.main.write_bit_short(30);
    b.main.write_bit(true);
    const auto out = read(b, name);
    ASSERT_TRUE(out.has_value()) << name;
    EXPECT_EQ(std::get<MotionPath>(*out), (MotionPath{1, 0x10, 0x11, 0x12, 256, 30, true}));
  }
  for (const char* name : {"SPATIAL_INDEX", "MOTION PATH", "MOTIONPATHX", "AB", "ACDBVIEWREPMODELSPACESOURCEXYZ"}) {
    RecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit_long(1);
    MergedReader r;
    EXPECT_FALSE(read(b, name, &r).has_value()) << name;
    EXPECT_EQ(r.main().bit_position(), 0) << name;
  }
}

TEST(ExtendedObjectReaders, CurveAndPointPaths) {
  RecordBuilder curve(DwgVersion::AC1018);
  curve.main.write_bit_long(2);
  curve.write_handle(0x55);
  EXPECT_EQ(std::get<CurvePath>(*read(curve, "ACDBCURVEPATH")), (CurvePath{2, 0x55}));

  RecordBuilder point(DwgVersion::AC1018);
  point.main.write_bit_short(1);
  point.main.write_bd_point(1.0, 2.0, 3.0);
  MergedReader r;
  EXPECT_EQ(std::get<PointPath>(*read(point, "POINTPATH", &r)), (PointPath{1, {1.0, 2.0, 3.0}}));
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

TEST(ExtendedObjectReaders, DataLink) {
  for (const std::int32_t items : {0, 2}) {
    RecordBuilder b(DwgVersion::AC1027);
    b.write_text("AcExcel");
    b.write_text("desc");
    b.write_text("tip");
    b.write_text("C:/data.xlsx!Sheet1");
    for (std::int32_t v : {1, 2, 3}) b.main.write_bit_long(v);
    for (std::int16_t w = 0; w < 8; ++w) b.main.write_bit_short(static_cast<std::int16_t>(2020 + w));
    b.main.write_bit_long(4);
    b.write_text("ok");
    b.main.write_bit_long(items);
    for (std::int32_t i = 0; i < items; ++i) {
      b.write_handle(0x60 + static_cast<std::uint64_t>(i));
      b.write_text("item");
    }
    b.write_handle(0x70);
    const auto out = read(b, "DATALINK");
    const auto& link = std::get<DataLinkRecord>(*out);
    EXPECT_EQ(link.connection, "C:/data.xlsx!Sheet1");
    EXPECT_EQ(link.update_time[7], 2027);
    EXPECT_EQ(link.update_status_text, "ok");
    EXPECT_EQ(link.custom_data.size(), static_cast<std::size_t>(items));
    if (items == 2) {
      EXPECT_EQ(link.custom_data[1], (DataLinkCustomItem{"item", 0x61}));
    }
    EXPECT_EQ(link.owner, 0x70u);
  }
}

void write_column(RecordBuilder& b, std::int32_t type, std::int32_t rows) {
  b.main.write_bit_long(type);
  b.write_text("col");
  for (std::int32_t i = 0; i < rows; ++i) {
    switch (type) {
      case 1: b.main.write_bit_long(i); break;
      case 2: b.main.write_bit_double(0.5 * i); break;
      case 3: b.write_text("t"); break;
      case 4: b.main.write_bd_point(i, 0.0, 0.0); break;
      case 5: b.write_handle(0x80 + static_cast<std::uint64_t>(i)); break;
      default: break;
    }
  }
}

TEST(ExtendedObjectReaders, DataTableShapes) {
  RecordBuilder b(DwgVersion::AC1024);
  b.main.write_bit_short(1);
  b.main.write_bit_long(5);
  b.main.write_bit_long(2);
  b.write_text("Table1");
  for (std::int32_t type = 1; type <= 5; ++type) write_column(b, type, 2);
  MergedReader r;
  auto out = read(b, "DATATABLE", &r);
  ASSERT_TRUE(out.has_value());
  const auto& table = std::get<DataTableBody>(*out);
  EXPECT_EQ(table.name, "Table1");
  EXPECT_EQ(table.row_count, 2);
  ASSERT_EQ(table.columns.size(), 5u);
  EXPECT_EQ(table.columns[1].cells[1].real, 0.5);
  EXPECT_EQ(table.columns[3].cells[1].point, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(table.columns[4].cells[0].handle, 0x80u);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);

  // A second column of type 6 rejects the whole record.
  RecordBuilder bad_type(DwgVersion::AC1024);
  bad_type.main.write_bit_short(0);
  bad_type.main.write_bit_long(2);
  bad_type.main.write_bit_long(1);
  bad_type.write_text("T");
  write_column(bad_type, 1, 1);
  write_column(bad_type, 6, 0);
  EXPECT_FALSE(read(bad_type, "DATATABLE").has_value());

  // 1000 x 1000 cells cannot fit.
  RecordBuilder big(DwgVersion::AC1024);
  big.main.write_bit_short(0);
  big.main.write_bit_long(1000);
  big.main.write_bit_long(1000);
  for (int i = 0; i < 200; ++i) big.main.write_raw_long(0);
  EXPECT_FALSE(read(big, "DATATABLE").has_value());

  // A column count of -1: no columns, the name read, the count recorded.
  RecordBuilder negative(DwgVersion::AC1024);
  negative.main.write_bit_short(0);
  negative.main.write_bit_long(-1);
  negative.main.write_bit_long(3);
  negative.write_text("N");
  out = read(negative, "DATATABLE", &r);
  ASSERT_TRUE(out.has_value());
  EXPECT_TRUE(std::get<DataTableBody>(*out).columns.empty());
  EXPECT_TRUE(r.first_stream_error().has_value());
}

}  // namespace
}  // namespace kestrand
