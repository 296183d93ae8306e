// Class-name selection of extended objects and the path, data-link and
// data-table bodies.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/objects/object_record_builder.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

// Builds DWG object records field by field and checks that the class-name dispatch picks the right
// body type and that each reader takes its fields in stream order and at the right width. A test
// fills a RecordBuilder, whose main data, texts and handles are written apart, and read_extended
// or a direct read_object_by_class call turns it into a reader and an optional body. An empty
// optional means the record was refused; std::get throws when the body is of another type. The
// reader is handed back through keep after the read, so that a test can also check the bit
// position and the first recorded error.
std::optional<ExtendedObjectBody> read_extended(RecordBuilder& b, std::string_view name, MergedReader* keep = nullptr) {
  MergedReader r = b.reader();
  std::optional<ExtendedObjectBody> out;
  DwgObjectReader::read_object_by_class(out, r, name, b.version_class(), b.version());
  if (keep) *keep = std::move(r);
  return out;
}

// Each accepted spelling must give the same MotionPath, which covers the short name, the AcDb form
// and a lower-case form. Rejected names must give no body and leave the main stream untouched.
TEST(ExtendedObjectDispatch, NamesAndAliases) {
  for (const char* name : {"MOTIONPATH", "AcDbMotionPath", "motionpath"}) {
    RecordBuilder b(DwgVersion::AC1024);
    // The class version past 16 bits (a BL), the frame rate past 8 (a BS).
    b.main.write_bit_long(70001);
    b.write_handle(0x10);
    b.write_handle(0x11);
    b.write_handle(0x12);
    // Code 3 of a BS stands for 256 and has no data bits after it, so a reader that expects a byte
    // or a word here loses its place for the frame rate that follows.
    b.main.write_2bits(3);  // 256 frames
    b.main.write_bit_short(300);
    b.main.write_bit(true);
    MergedReader r;
    const auto out = read_extended(b, name, &r);
    ASSERT_TRUE(out.has_value()) << name;
    EXPECT_EQ(std::get<MotionPath>(*out), (MotionPath{70001, 0x10, 0x11, 0x12, 256, 300, true}));
    // Equal positions show that the reader used exactly the main bits that were written. The three
    // handles don't count here, as they lie in the handle stream.
    EXPECT_EQ(r.main().bit_position(), static_cast<std::int64_t>(b.main.bit_position())) << name;
  }
  // Near misses: a space inside the name, an extra letter at the end, a very short and a very long
  // name. The match must cover the whole name, not a prefix.
  for (const char* name : {"SPATIAL_INDEX", "MOTION PATH", "MOTIONPATHX", "AB", "ACDBVIEWREPMODELSPACESOURCEXYZ"}) {
    RecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit_long(1);
    MergedReader r;
    EXPECT_FALSE(read_extended(b, name, &r).has_value()) << name;
    // Position 0 shows that the name is decided before any field is read, although a readable BL
    // is waiting in the record.
    EXPECT_EQ(r.main().bit_position(), 0) << name;
  }
}

TEST(ExtendedObjectReaders, CurveAndPointPaths) {
  RecordBuilder curve(DwgVersion::AC1018);
  curve.main.write_bit_long(70002);  // past 16 bits: a BL
  curve.write_handle(0x55);
  EXPECT_EQ(std::get<CurvePath>(*read_extended(curve, "ACDBCURVEPATH")), (CurvePath{70002, 0x55}));

  // The point path's class version is a BS (a value above 255 shows it:
  // the BS stores it in 16 bits, a BL would take 32).
  RecordBuilder point(DwgVersion::AC1018);
  point.main.write_bit_short(300);
  // The point sits directly behind the class version, so reading the version at the wrong width
  // would also spoil the three coordinates.
  point.main.write_bd_point(1.0, 2.0, 3.0);
  MergedReader r;
  EXPECT_EQ(std::get<PointPath>(*read_extended(point, "POINTPATH", &r)), (PointPath{300, {1.0, 2.0, 3.0}}));
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

TEST(ExtendedObjectReaders, DataLink) {
  // With no items the owner is the first handle of the record; with two it is the third. Both
  // cases together show that the reader takes exactly one handle per item before the owner.
  for (const std::int32_t items : {0, 2}) {
    RecordBuilder b(DwgVersion::AC1027);
    b.write_text("AcExcel");
    b.write_text("desc");
    b.write_text("tip");
    b.write_text("C:/data.xlsx!Sheet1");
    // The option and status words past 16 bits: each is a BL.
    for (std::int32_t v : {70001, 70002, 70003}) b.main.write_bit_long(v);
    // Eight separate words, 2020 to 2027, so the last element, index 7, must be 2027. A skipped or
    // doubled word would shift the rest of the array.
    for (std::int16_t w = 0; w < 8; ++w) b.main.write_bit_short(static_cast<std::int16_t>(2020 + w));
    b.main.write_bit_long(70004);
    b.write_text("ok");
    b.main.write_bit_long(items);
    for (std::int32_t i = 0; i < items; ++i) {
      // The handle goes in before the text, while DataLinkCustomItem lists the text first. The
      // second item therefore compares as {"item", 0x61}.
      b.write_handle(0x60 + static_cast<std::uint64_t>(i));
      b.write_text("item");
    }
    b.write_handle(0x70);
    const auto out = read_extended(b, "DATALINK");
    const auto& link = std::get<DataLinkRecord>(*out);
    EXPECT_EQ(link.connection, "C:/data.xlsx!Sheet1");
    EXPECT_EQ(link.update_time[7], 2027);
    EXPECT_EQ(link.update_status_text, "ok");
    EXPECT_EQ(link.custom_data.size(), static_cast<std::size_t>(items));
    if (items == 2) {
      EXPECT_EQ(link.custom_data[1], (DataLinkCustomItem{"item", 0x61}));
    }
    EXPECT_EQ(link.owner, 0x70u);
    DataLinkRecord expected;
    expected.adapter = "AcExcel";
    expected.description = "desc";
    expected.tooltip = "tip";
    expected.connection = "C:/data.xlsx!Sheet1";
    expected.options = {70001, 70002, 70003};
    expected.update_time = {2020, 2021, 2022, 2023, 2024, 2025, 2026, 2027};
    expected.update_status = 70004;
    expected.update_status_text = "ok";
    for (std::int32_t i = 0; i < items; ++i)
      expected.custom_data.push_back({"item", 0x60 + static_cast<std::uint64_t>(i)});
    expected.owner = 0x70;
    // Comparing the whole record also covers the fields that have no check of their own above,
    // such as the option words and the first item.
    EXPECT_EQ(link, expected);
  }
}

// Writes one column as the table reader expects it: value type, name, then one cell per row in the
// encoding that the type selects. A type outside 1 to 6 gets its head but no cells, which the
// rejection cases rely on.
void write_column(RecordBuilder& b, std::int32_t type, std::int32_t rows) {
  b.main.write_bit_long(type);
  b.write_text("col");
  for (std::int32_t i = 0; i < rows; ++i) {
    switch (type) {
      case 1: b.main.write_bit_long(i); break;
      case 2: b.main.write_bit_double(0.5 * i); break;
      case 3: b.write_text("t"); break;
      // The row number becomes the x coordinate, so row 1 reads back as (1, 0, 0) and a swapped
      // row shows.
      case 4: b.main.write_bd_point(i, 0.0, 0.0); break;
      case 5:
      case 6: b.write_handle(0x80 + static_cast<std::uint64_t>(i)); break;
      default: break;
    }
  }
}

TEST(ExtendedObjectReaders, DataTableShapes) {
  RecordBuilder b(DwgVersion::AC1024);
  b.main.write_bit_short(300);  // flags past 8 bits: a BS
  // The column count comes first and the row count second. The values 5 and 2 differ, so that
  // exchanging them would fail the checks on row_count and on the number of columns.
  b.main.write_bit_long(5);
  b.main.write_bit_long(2);
  b.write_text("Table1");
  // One column for each of the types 1 to 5, so columns[i] has type i + 1. Cell 1 of columns[1] is
  // a real with 0.5 * 1 = 0.5, and columns[4] holds handles that start at 0x80.
  for (std::int32_t type = 1; type <= 5; ++type) write_column(b, type, 2);
  MergedReader r;
  auto out = read_extended(b, "DATATABLE", &r);
  ASSERT_TRUE(out.has_value());
  const auto& table = std::get<DataTableBody>(*out);
  EXPECT_EQ(table.name, "Table1");
  EXPECT_EQ(table.flags, 300);
  EXPECT_EQ(table.row_count, 2);
  ASSERT_EQ(table.columns.size(), 5u);
  EXPECT_EQ(table.columns[1].cells[1].real, 0.5);
  EXPECT_EQ(table.columns[3].cells[1].point, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(table.columns[4].cells[0].handle, 0x80u);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);

  // A column of type 6 holds handles like type 5; a second column of type 7
  // (or 0) rejects the whole record.
  RecordBuilder owned(DwgVersion::AC1018);
  owned.main.write_bit_short(2);
  owned.main.write_bit_long(1);
  owned.main.write_bit_long(2);
  owned.write_text("");
  write_column(owned, 6, 2);
  // The new reader replaces the one kept in r, so the error check below concerns this record only
  // and not the table read before it.
  out = read_extended(owned, "DATATABLE", &r);
  ASSERT_TRUE(out.has_value());
  ASSERT_EQ(std::get<DataTableBody>(*out).columns.size(), 1u);
  EXPECT_EQ(std::get<DataTableBody>(*out).columns[0].value_type, 6);
  EXPECT_EQ(std::get<DataTableBody>(*out).columns[0].cells[1].handle, 0x81u);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
  for (const std::int32_t type : {7, 0}) {
    RecordBuilder bad_type(DwgVersion::AC1024);
    bad_type.main.write_bit_short(0);
    bad_type.main.write_bit_long(2);
    bad_type.main.write_bit_long(1);
    bad_type.write_text("T");
    write_column(bad_type, 1, 1);
    // Zero rows are passed, so only the type and the name of the second column are written,
    // although the table declares one row. The first column is complete and valid, which leaves
    // the second type as the ground for refusal.
    write_column(bad_type, type, 0);
    EXPECT_FALSE(read_extended(bad_type, "DATATABLE").has_value()) << type;
  }

  // 1000 x 1000 cells cannot fit.
  RecordBuilder big(DwgVersion::AC1024);
  big.main.write_bit_short(0);
  big.main.write_bit_long(1000);
  big.main.write_bit_long(1000);
  // The padding is 200 * 32 = 6400 bits. A count of 1000 alone stays below that, but 1000 * 1000 =
  // 1000000 cells do not, so the test depends on the product being checked and not the two counts
  // alone.
  for (int i = 0; i < 200; ++i) big.main.write_raw_long(0);
  EXPECT_FALSE(read_extended(big, "DATATABLE").has_value());

  // Each count fits, their product does not fit 32 bits: refused, and the
  // message names the real cell count.
  RecordBuilder huge(DwgVersion::AC1024);
  huge.main.write_bit_short(0);
  huge.main.write_bit_long(50000);
  huge.main.write_bit_long(50000);
  // 2000 * 32 = 64000 bits, more than either count of 50000. The product 2500000000 is above
  // 2147483647, the largest signed 32-bit value; wrapped, it would become -1794967296 and the
  // message would show that number.
  for (int i = 0; i < 2000; ++i) huge.main.write_raw_long(0);
  MergedReader huge_reader;
  EXPECT_FALSE(read_extended(huge, "DATATABLE", &huge_reader).has_value());
  // rfind with start position 0 can match only at the very beginning, so this is a starts-with
  // test. The wording after the colon is left open.
  EXPECT_EQ(huge_reader.main().first_error_message().rfind("Invalid DWG array count 2500000000: ", 0), 0u)
      << huge_reader.main().first_error_message();

  // A column count of -1: no columns, the name read, the count recorded.
  RecordBuilder negative(DwgVersion::AC1024);
  negative.main.write_bit_short(0);
  negative.main.write_bit_long(-1);
  negative.main.write_bit_long(3);
  negative.write_text("N");
  // Unlike a product that is too large, a negative column count does not refuse the record: the
  // body comes back without columns and the error stays on the reader. A caller that looks only at
  // the optional would miss it.
  out = read_extended(negative, "DATATABLE", &r);
  ASSERT_TRUE(out.has_value());
  EXPECT_TRUE(std::get<DataTableBody>(*out).columns.empty());
  EXPECT_EQ(std::get<DataTableBody>(*out).name, "N");
  EXPECT_TRUE(r.first_stream_error().has_value());
}

// A row count that fits the record at the start but no longer fits when the
// second column is read: that column gets no cells, with the count's message.
TEST(ExtendedObjectReaders, DataTableRowCountThatNoLongerFitsLeavesTheColumnEmpty) {
  // The start check covers 2 * 60 = 120 cells. The first column's 60 integers take at least two
  // bits each, so at least 120 bits follow the counts and the table is accepted.
  constexpr std::int32_t kRows = 60;
  RecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_short(0);
  b.main.write_bit_long(2);
  b.main.write_bit_long(kRows);
  b.write_text("T");
  write_column(b, 1, kRows);
  // Only the type and the name of the second column are written. When its 60 rows are checked
  // again, little more than the padding of the last byte is left.
  b.main.write_bit_long(2);
  b.write_text("c2");
  MergedReader r;
  const auto out = read_extended(b, "DATATABLE", &r);
  ASSERT_TRUE(out.has_value());
  const auto& table = std::get<DataTableBody>(*out);
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[0].cells.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(table.columns[0].cells[59].integer, 59);
  EXPECT_EQ(table.columns[1].value_type, 2);
  EXPECT_EQ(table.columns[1].name, "c2");
  EXPECT_TRUE(table.columns[1].cells.empty());
  EXPECT_EQ(table.row_count, kRows);
  // The message names 60, the rows of one column, and not the 120 cells of the table. This shows
  // that the refusal came from the check made for the second column.
  EXPECT_EQ(r.main().first_error_message().rfind("Invalid DWG array count 60: ", 0), 0u)
      << r.main().first_error_message();
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

using testing::RecordBuilder;

// Every BL past 16 bits and every field its own value, so a field read at a
// narrower width or in a neighbour's place shows.
void write_sun_study(RecordBuilder& b, std::int32_t output_type, std::int32_t dates, std::int32_t hours,
                     bool range = true) {
  // The writes follow the order in which the fields are read, so a change here has to match the
  // reader. The values above 65535 expose a narrow read: 70001 cut to 16 bits would be 4465.
  b.main.write_bit_long(70001);
  b.write_text("Study");
  b.write_text("Day");
  b.main.write_bit_long(output_type);
  // The subset flag and the two sheet names are in the record only for output type 0. For other
  // types the calendar flag follows the output type at once.
  if (output_type == 0) {
    b.main.write_bit(true);
    b.write_text("Set");
    b.write_text("Subset");
  }
  b.main.write_bit(true);
  b.main.write_bit_long(dates);
  // Each date is a pair of BLs, and both parts grow with the index, so the expected pair at any
  // position can be worked out from i.
  for (std::int32_t i = 0; i < dates; ++i) {
    b.main.write_bit_long(2460000 + i);
    b.main.write_bit_long(70000 + i);
  }
  b.main.write_bit(range);
  if (range) {
    b.main.write_bit_long(70011);
    b.main.write_bit_long(70012);
    b.main.write_bit_long(70013);
  }
  b.main.write_bit_long(hours);
  // An hour is a single bit, set for even indexes. The first two entries are therefore true and
  // false.
  for (std::int32_t i = 0; i < hours; ++i) b.main.write_bit(i % 2 == 0);
  for (std::int32_t v : {70004, 70005, 70006, 70007}) b.main.write_bit_long(v);
  b.main.write_bit_double(0.5);
  b.main.write_bit(true);
  b.main.write_bit(false);
  for (std::uint64_t h : {0x21, 0x22, 0x23, 0x24}) b.write_handle(h);
}

TEST(ExtendedObjectReaders, SunStudyListsAndTheirLimit) {
  // The range flag defaults to true, so only the case without range times has to name it.
  struct Case {
    std::int32_t output_type;
    std::int32_t dates;
    std::int32_t hours;
    bool range = true;
  };
  // An output type past 16 bits is not 0 either: no sheet fields.
  for (const Case c :
       {Case{0, 2, 3}, Case{1, 12000, 1}, Case{1, 0, 10002}, Case{0, 1, 2, false}, Case{70002, 1, 2}}) {
    // The cases cover short lists, 12000 dates, 10002 hours with no dates, a record without range
    // times, and an output type above 16 bits.
    RecordBuilder b(DwgVersion::AC1024);
    write_sun_study(b, c.output_type, c.dates, c.hours, c.range);
    MergedReader r = b.reader();
    std::optional<ExtendedObjectBody> out;
    DwgObjectReader::read_object_by_class(out, r, "SunStudy", b.version_class(), b.version());
    const auto& study = std::get<SunStudy>(*out);
    EXPECT_EQ(study.use_sheet_subset, c.output_type == 0);
    EXPECT_EQ(study.sheet_subset_name, c.output_type == 0 ? "Subset" : "");
    EXPECT_TRUE(study.select_dates_from_calendar);
    // Lists are kept up to 10000 entries and the rest is counted: 12000 dates give 10000 kept and
    // 2000 dropped, 10002 hours give 10000 kept and 2 dropped.
    EXPECT_EQ(study.dates.size(), static_cast<std::size_t>(std::min(c.dates, 10000)));
    EXPECT_EQ(study.dropped_dates, static_cast<std::uint32_t>(std::max(c.dates - 10000, 0)));
    EXPECT_EQ(study.hours.size(), static_cast<std::size_t>(std::min(c.hours, 10000)));
    EXPECT_EQ(study.dropped_hours, static_cast<std::uint32_t>(std::max(c.hours - 10000, 0)));
    EXPECT_EQ(study.select_range, c.range);
    EXPECT_EQ(study.range_start, c.range ? 70011 : 0);  // no range times without the flag
    EXPECT_EQ(study.range_interval, c.range ? 70013 : 0);
    // This field lies behind both lists. It comes out right only if the dropped entries were still
    // read from the stream and not left in place.
    EXPECT_EQ(study.columns, 70007);
    EXPECT_TRUE(study.lock_viewports);
    EXPECT_EQ(study.text_style, 0x24u);
    EXPECT_EQ(study.class_version, 70001);
    EXPECT_EQ(study.setup_name, "Study");
    EXPECT_EQ(study.description, "Day");
    EXPECT_EQ(study.output_type, c.output_type);
    EXPECT_EQ(study.sheet_set_name, c.output_type == 0 ? "Set" : "");
    // One case has no dates, and back() must not be called on an empty vector. For 12000 dates the
    // last kept index is 9999, so the pair is {2469999, 79999}.
    if (c.dates > 0) {
      const std::int32_t last = std::min(c.dates, 10000) - 1;
      EXPECT_EQ(study.dates.back(), (SunStudyDate{2460000 + last, 70000 + last}));
    }
    // The case with a single hour has no second element to look at.
    if (c.hours > 1) {
      EXPECT_TRUE(study.hours[0]);
      EXPECT_FALSE(study.hours[1]);
    }
    EXPECT_EQ(study.range_end, c.range ? 70012 : 0);
    EXPECT_EQ(study.shade_plot_type, 70004);
    EXPECT_EQ(study.views_per_page, 70005);
    EXPECT_EQ(study.rows, 70006);
    EXPECT_EQ(study.spacing, 0.5);
    EXPECT_FALSE(study.label_viewports);
    EXPECT_EQ(study.page_setup_wizard, 0x21u);
    EXPECT_EQ(study.view, 0x22u);
    EXPECT_EQ(study.visual_style, 0x23u);
    // Going over the list limit is not a stream error; the dropped counters are the only sign of
    // it.
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// A refused hour count gives no hours and the count's message; the fields
// after it are still read (as zeros, the main stream having failed), and the
// dates before it are kept.
TEST(ExtendedObjectReaders, SunStudyNegativeHourCount) {
  RecordBuilder negative(DwgVersion::AC1018);
  negative.main.write_bit_long(1);
  negative.write_text("Study");
  negative.write_text("");
  // Output type 1 leaves out the sheet fields, and the range flag written as false further down
  // leaves out the range times, so the hour count comes right after that flag.
  negative.main.write_bit_long(1);
  negative.main.write_bit(true);
  negative.main.write_bit_long(1);
  negative.main.write_bit_long(2460000);
  negative.main.write_bit_long(5);
  negative.main.write_bit(false);
  negative.main.write_bit_long(-1);
  // These values are really in the record, yet views_per_page must be 0 and not 5. That shows the
  // main stream gives zeros once the count has been refused.
  for (std::int32_t v : {4, 5, 6, 7}) negative.main.write_bit_long(v);
  MergedReader r = negative.reader();
  std::optional<ExtendedObjectBody> out;
  DwgObjectReader::read_object_by_class(out, r, "SUNSTUDY", negative.version_class(), negative.version());
  ASSERT_TRUE(out.has_value());
  const auto& study = std::get<SunStudy>(*out);
  EXPECT_EQ(study.dates, (std::vector<SunStudyDate>{{2460000, 5}}));
  EXPECT_TRUE(study.hours.empty());
  // A negative count must not turn into a dropped number; that counter is for entries beyond the
  // limit only.
  EXPECT_EQ(study.dropped_hours, 0u);
  EXPECT_EQ(study.views_per_page, 0);
  ASSERT_TRUE(r.first_stream_error().has_value());
  EXPECT_NE(r.first_stream_error()->text().find("Invalid DWG array count -1"), std::string::npos);
}

TEST(ExtendedObjectReaders, LightListEntriesTakeHandleAndName) {
  RecordBuilder b(DwgVersion::AC1024);
  b.main.write_bit_long(70001);  // past 16 bits: a BL
  b.main.write_bit_long(2);
  // At this release handles and texts lie in separate streams, so an entry is put together by
  // order: the first handle belongs to the first name. The distinct values reveal any shift
  // between the two.
  b.write_handle(0x51);
  b.write_text("Spot1");
  b.write_handle(0x52);
  b.write_text("Point2");
  MergedReader r = b.reader();
  std::optional<ExtendedObjectBody> out;
  DwgObjectReader::read_object_by_class(out, r, "LightList", b.version_class(), b.version());
  const auto& list = std::get<LightList>(*out);
  EXPECT_EQ(list.class_version, 70001);
  ASSERT_EQ(list.lights.size(), 2u);
  EXPECT_EQ(list.lights[0].handle, 0x51u);
  EXPECT_EQ(list.lights[0].name, "Spot1");
  EXPECT_EQ(list.lights[1].handle, 0x52u);
  EXPECT_EQ(list.lights[1].name, "Point2");
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

// A light count beyond what the record holds, or a negative one, is refused:
// an empty list and the count's message, not a loop that reads the entries
// it finds.
TEST(ExtendedObjectReaders, LightListRefusedCountsGiveNoLights) {
  for (const std::int32_t count : {1000000, -3}) {
    SCOPED_TRACE(count);
    RecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit_long(1);
    b.main.write_bit_long(count);
    // Two complete entries are present, so an empty list can come only from the refused count and
    // not from missing data.
    for (std::uint64_t h : {0x51, 0x52}) {
      b.write_handle(h);
      b.write_text("Light");
    }
    MergedReader r;
    const auto out = read_extended(b, "LIGHTLIST", &r);
    ASSERT_TRUE(out.has_value());
    // The class version lies before the count and keeps its value; the body is returned although
    // an error is recorded.
    EXPECT_EQ(std::get<LightList>(*out).class_version, 1);
    EXPECT_TRUE(std::get<LightList>(*out).lights.empty());
    ASSERT_TRUE(r.first_stream_error().has_value());
    EXPECT_NE(r.first_stream_error()->text().find("Invalid DWG array count " + std::to_string(count)),
              std::string::npos);
  }
}

TEST(ExtendedObjectReaders, SunLightListAndBackgrounds) {
  // The class version and shadow type past 16 bits (BLs), the map size past
  // 8 bits (a BS); the three flags differ pairwise across the two cases.
  struct SunCase {
    DwgVersion version;
    bool on, casts_shadows, daylight_saving;
    std::int16_t map_size;
    double intensity;
  };
  for (const SunCase& c : {SunCase{DwgVersion::AC1015, true, false, false, 256, 1.0},
                           SunCase{DwgVersion::AC1018, false, true, false, 1024, 0.75}}) {
    RecordBuilder b(c.version);
    b.main.write_bit_long(70007);
    b.main.write_bit(c.on);
    // The colour is written in the form that belongs to the release, which is why the same record
    // is tested for two releases. A wrong colour length would move every field after it.
    b.main.write_color_by_version(CadColor::index(2));
    b.main.write_bit_double(c.intensity);
    b.main.write_bit(c.casts_shadows);
    b.main.write_bit_long(2460000);
    b.main.write_bit_long(43200000);
    b.main.write_bit(c.daylight_saving);
    b.main.write_bit_long(70001);
    b.main.write_bit_short(c.map_size);
    b.main.write_raw_char(9);
    MergedReader r = b.reader();
    std::optional<ExtendedObjectBody> out;
    DwgObjectReader::read_object_by_class(out, r, "SUN", b.version_class(), c.version);
    EXPECT_EQ(std::get<Sun>(*out), (Sun{70007, c.on, CadColor::index(2), c.intensity, c.casts_shadows,
                                        2460000, 43200000, c.daylight_saving, 70001, c.map_size, 9}));
    // The last field is a raw byte, so equal positions show that it was read and that nothing was
    // taken after it.
    EXPECT_EQ(r.main().bit_position(), static_cast<std::int64_t>(b.main.bit_position()));
  }

  RecordBuilder lights(DwgVersion::AC1024);
  lights.main.write_bit_long(1);
  lights.main.write_bit_long(0);
  lights.write_handle(0x99);  // not read: the list is empty
  MergedReader lr = lights.reader();
  std::optional<ExtendedObjectBody> out;
  DwgObjectReader::read_object_by_class(out, lr, "LIGHTLIST", 5, DwgVersion::AC1024);
  EXPECT_TRUE(std::get<LightList>(*out).lights.empty());
  // The handle stream has not moved: with a count of zero the reader takes no handle, even though
  // one is there.
  EXPECT_EQ(lr.handle()->bit_position(), 0);

  for (const bool show : {true, false}) {
    RecordBuilder ibl(DwgVersion::AC1027);
    ibl.main.write_bit_long(70001);
    // This flag stays true while the later one changes with show, so exchanging the two would fail
    // when show is false.
    ibl.main.write_bit(true);
    ibl.write_text("sky.hdr");
    ibl.main.write_bit_double(0.5);
    ibl.main.write_bit(show);
    ibl.write_handle(0x31);
    MergedReader ir = ibl.reader();
    // The class name and the body type differ here: IBL_BACKGROUND is delivered as
    // RapidRtRenderEnvironment. The same optional serves several reads, and each read replaces the
    // body of the one before.
    DwgObjectReader::read_object_by_class(out, ir, "IBL_BACKGROUND", 5, DwgVersion::AC1027);
    EXPECT_EQ(std::get<RapidRtRenderEnvironment>(*out),
              (RapidRtRenderEnvironment{70001, true, "sky.hdr", 0.5, show, 0x31}));
  }

  RecordBuilder image(DwgVersion::AC1018);
  image.main.write_bit_long(70001);
  image.write_text("bg.png");
  image.main.write_bit(true);
  image.main.write_bit(false);
  image.main.write_bit(true);
  // Two pairs of doubles in a row with four different values, so neither the pairs nor their parts
  // can be exchanged unnoticed.
  image.main.write_2bd(0.1, 0.2);
  image.main.write_2bd(1.0, 2.0);
  MergedReader mr = image.reader();
  DwgObjectReader::read_object_by_class(out, mr, "IMAGE_BACKGROUND", 3, DwgVersion::AC1018);
  const auto& background = std::get<ImageBackground>(*out);
  EXPECT_EQ(background.file_name, "bg.png");
  EXPECT_TRUE(background.tile);
  EXPECT_EQ(background.scale, (std::array<double, 2>{1.0, 2.0}));
  EXPECT_EQ(background, (ImageBackground{70001, "bg.png", true, false, true, {0.1, 0.2}, {1.0, 2.0}}));
  EXPECT_EQ(mr.first_stream_error(), std::nullopt);
}

TEST(ExtendedObjectReaders, ColourBackgroundsReadTheirFieldsInOrder) {
  // Class versions past 16 bits: each is a BL.
  RecordBuilder solid(DwgVersion::AC1018);
  solid.main.write_bit_long(70001);
  // The colour is a plain BL and not the release-dependent colour form that the SUN record uses.
  solid.main.write_bit_long(0x00C0FFEE);
  EXPECT_EQ(std::get<SolidBackground>(*read_extended(solid, "SOLID_BACKGROUND")),
            (SolidBackground{70001, 0x00C0FFEE}));

  RecordBuilder gradient(DwgVersion::AC1021);
  gradient.main.write_bit_long(70002);
  // Each colour has a different byte set, so both a wrong order of the three and a wrong byte
  // order within one would show.
  for (std::int32_t color : {0x0000FF, 0x00FF00, 0xFF0000}) gradient.main.write_bit_long(color);
  gradient.main.write_bit_double(0.5);
  gradient.main.write_bit_double(0.25);
  gradient.main.write_bit_double(1.5);
  MergedReader r;
  EXPECT_EQ(std::get<GradientBackground>(*read_extended(gradient, "GRADIENT_BACKGROUND", &r)),
            (GradientBackground{70002, {0x0000FF, 0x00FF00, 0xFF0000}, 0.5, 0.25, 1.5}));
  EXPECT_EQ(r.first_stream_error(), std::nullopt);

  RecordBuilder ground(DwgVersion::AC1024);
  ground.main.write_bit_long(70003);
  // Six colours from 1000 to 6000 in steps of 1000: the position of each can be told from its
  // value.
  for (std::int32_t color = 1; color <= 6; ++color) ground.main.write_bit_long(color * 1000);
  EXPECT_EQ(std::get<GroundPlaneBackground>(*read_extended(ground, "GROUND_PLANE_BACKGROUND")),
            (GroundPlaneBackground{70003, {1000, 2000, 3000, 4000, 5000, 6000}}));

  RecordBuilder sky(DwgVersion::AC1027);
  sky.main.write_bit_long(70004);
  sky.write_handle(0x2C);
  EXPECT_EQ(std::get<SkylightBackground>(*read_extended(sky, "SKYLIGHT_BACKGROUND")),
            (SkylightBackground{70004, 0x2C}));
}

}  // namespace
}  // namespace kestrand
