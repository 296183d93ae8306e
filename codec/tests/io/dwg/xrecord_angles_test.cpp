// The unit of XRECORD values under the angle codes 50 to 58: radians in a DWG
// record, degrees in the document (as DXF writes them). The written record is
// split with the XRECORD reader itself, and the whole document comes back
// through the DWG document builder.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <variant>

#include "io/dwg/object_writer_record_split.h"
#include "io/dwg/sample_dwg.h"
#include "io/dwg/sample_dxf.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

// Whether the two doubles are equal or neighbours.
bool within_one_ulp(double a, double b) { return a == b || std::nextafter(a, b) == b; }

double real_of(const DataItem& item) {
  const double* value = std::get_if<double>(&item.value);
  EXPECT_NE(value, nullptr) << "item " << item.code << " holds no real";
  return value != nullptr ? *value : std::nan("");
}

// The items of the record written for the handle, as the XRECORD reader
// splits them.
std::vector<DataItem> written_items(const ReadBack& back, const CadDocument& document, DwgVersion target,
                                    std::uint64_t handle) {
  WrittenRecord record = split_written_record(back, document, target, handle);
  XrecordBody body;
  DwgObjectReader::read_xrecord(body, record.body);
  EXPECT_TRUE(body.parsed_completely);
  return body.items;
}

TEST(XrecordAngles, RadiansInTheRecordDegreesInTheDocument) {
  struct Case {
    std::int32_t code;
    double in_document;
    double in_record;
  };
  const Case cases[] = {
      {53, 57.29577951308232, 1.0},  // the sample drawings' photometric light record
      {50, 0.0, 0.0},
      {50, 45.0, std::numbers::pi / 4},  // the first angle code, with a value that shows the unit
      {58, 90.0, std::numbers::pi / 2},
      {51, -45.0, -std::numbers::pi / 4},
      {55, 180.0, std::numbers::pi},
      {49, 57.29577951308232, 57.29577951308232},  // next to the angle codes: no angle
      {59, 90.0, 90.0},
      {40, 90.0, 90.0},
      {1040, 90.0, 90.0},  // extended-data reals carry no angle
  };
  for (DwgVersion version :
       {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    XRecord xrecord;
    xrecord.items.push_back({1, std::string("angles")});
    for (const Case& c : cases) xrecord.items.push_back({c.code, c.in_document});
    xrecord.items.push_back({10, Vector3{90.0, 57.29577951308232, 1.0}});
    xrecord.items.push_back({70, std::int16_t{90}});
    const std::uint64_t handle = insert_test_object(document, CadObject(xrecord));
    const ReadBack back = read_back_with_no_failure(document, version);

    const std::vector<DataItem> record = written_items(back, document, version, handle);
    const XRecord* read = back.document.objects.find_as<XRecord>(handle);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(record.size(), xrecord.items.size());
    ASSERT_EQ(read->items.size(), xrecord.items.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(c.code);
      EXPECT_EQ(record[i + 1].code, c.code);
      EXPECT_TRUE(within_one_ulp(real_of(record[i + 1]), c.in_record)) << real_of(record[i + 1]);
      EXPECT_TRUE(within_one_ulp(real_of(read->items[i + 1]), c.in_document)) << real_of(read->items[i + 1]);
    }
    // Texts, points and integers are no angles under any code.
    EXPECT_EQ(record.front(), xrecord.items.front());
    EXPECT_EQ(record[record.size() - 2], xrecord.items[xrecord.items.size() - 2]);
    EXPECT_EQ(record.back(), xrecord.items.back());
    EXPECT_EQ(read->items.back(), xrecord.items.back());
  }
}

// The photometric-light record 0x760 of the example drawings: the DWG holds
// 1 radian under group 53, the DXF twin 57.29577951308232 degrees. A DWG read
// gives the twin's value, and the twin read from DXF and written as DWG gives
// the drawing's record value again.
TEST(XrecordAngles, SampleRecordsMatchTheirDxfTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const std::filesystem::path base = root / "libredwg" / "test" / "test-data";
  constexpr std::uint64_t kHandle = 0x760;
  for (const char* name :
       {"example_2000", "example_2004", "example_2007", "example_2010", "example_2013", "example_2018"}) {
    SCOPED_TRACE(name);
    auto read = read_sample_dwg(base / (std::string(name) + ".dwg"), true);
    ASSERT_TRUE(read.ok()) << read.error().message();
    const std::optional<CadDocument> from_dwg = std::move(read.value().document);
    const std::optional<CadDocument> from_dxf = read_sample_dxf_document(base / (std::string(name) + ".dxf"));
    ASSERT_TRUE(from_dxf.has_value());
    const XRecord* dwg_record = from_dwg->objects.find_as<XRecord>(kHandle);
    const XRecord* twin_record = from_dxf->objects.find_as<XRecord>(kHandle);
    ASSERT_NE(dwg_record, nullptr);
    ASSERT_NE(twin_record, nullptr);
    ASSERT_EQ(dwg_record->items.size(), twin_record->items.size());
    std::size_t angles = 0;
    for (std::size_t i = 0; i < twin_record->items.size(); ++i) {
      const DataItem& twin = twin_record->items[i];
      if (twin.code < 50 || twin.code > 58) continue;
      ++angles;
      SCOPED_TRACE(twin.code);
      EXPECT_EQ(dwg_record->items[i].code, twin.code);
      EXPECT_EQ(real_of(dwg_record->items[i]), real_of(twin));
    }
    EXPECT_EQ(angles, 5u);

    const ReadBack back = write_and_read_back(*from_dxf, from_dwg->version);
    const std::vector<DataItem> written = written_items(back, *from_dxf, from_dwg->version, kHandle);
    ASSERT_EQ(written.size(), twin_record->items.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (written[i].code == 53) {
        EXPECT_EQ(real_of(written[i]), 1.0);
      }
    }
  }
}

}  // namespace
}  // namespace kestrand
