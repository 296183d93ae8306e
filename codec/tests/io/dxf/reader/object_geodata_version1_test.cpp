// A version-1 GEODATA keeps its two texts (303, 304) and its civil block
// when it is read from DXF, written as DXF or DWG and read back, and when a
// record read back from DWG goes on to DXF.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/cad_document.h"
#include "io/dwg/dwg_stream_writers/object_writer/data_item_values.h"
#include "io/dwg/object_writer_readback.h"
#include "object_round_trip_support.h"

namespace kestrand {
namespace {

using testing::normal_groups;
using testing::object_at;
using testing::read_objects;
using testing::reread_objects;
using testing::round_trip_groups;

// A version-1 record in the writer's group order. The civil values differ
// from every default and from one another; the two flags come from the case.
std::string version1_geodata(bool flag_292, bool flag_293) {
  // Several group codes occur both in the main record and between the CIVIL3D_DATA markers, so a
  // reader can tell them apart only by where they stand. The first 93 is 1 and the one inside the
  // block is 7; the first 14/24 is 3.0, 4.0 and the one inside is -1.5, 2.25.
  return std::string(
             "0\nGEODATA\n5\n2A\n330\nC\n100\nAcDbGeoData\n90\n1\n330\n1F\n70\n2\n"
             "10\n100.0\n20\n200.0\n30\n0.0\n11\n7.5\n21\n51.25\n31\n0.0\n12\n0.0\n22\n1.0\n"
             "40\n0.3048\n41\n0.3048\n91\n2\n92\n2\n210\n0.0\n220\n0.0\n230\n1.0\n"
             "95\n2\n141\n0.9996\n294\n1\n142\n12.5\n143\n6378137.0\n"
             "301\n<cs/>\n303\nfirst text\n304\nsecond text\n302\nrss\n305\nfrom\n306\nto\n307\ncover\n"
             "93\n1\n13\n1.0\n23\n2.0\n14\n3.0\n24\n4.0\n96\n1\n97\n0\n98\n1\n99\n0\n"
             "3\nCIVIL3D_DATA_BEGIN\n292\n") +
         (flag_292 ? "1" : "0") +
         "\n14\n-1.5\n24\n2.25\n15\n3.5\n25\n-4.75\n93\n7\n94\n-9\n293\n" + (flag_293 ? "1" : "0") +
         "\n16\n5.5\n26\n6.5\n17\n-7.25\n27\n8.125\n54\n0.125\n140\n42.5\n"
         "95\n2\n141\n0.9996\n294\n1\n142\n12.5\n143\n6378137.0\n4\nCIVIL3D_DATA_END\n";
}

struct FlagCase {
  bool flag_292;
  bool flag_293;
};
// Exactly one flag is set in each case, so a reader or writer that swaps 292 and 293 fails both
// cases; with equal flags the swap would go unnoticed.
constexpr FlagCase kFlagCases[] = {{true, false}, {false, true}};

// Every value of the fixture, as written there by hand.
void expect_fixture_values(const GeoData& g, const FlagCase& c) {
  // The span only borrows the list inside g, so it must not outlive the record passed in.
  const std::span<const DataItem> items = g.data.items;
  EXPECT_EQ(item_integer(items, 90, 0), 1);
  EXPECT_EQ(g.host_block, 0x1Fu);
  EXPECT_EQ(item_text(items, 301), "<cs/>");
  EXPECT_EQ(item_text(items, 302), "rss");
  EXPECT_EQ(item_text(items, 307), "cover");
  // 0.9996 has no exact binary form, so this exact comparison holds after a DXF write only if the
  // written text parses back to the same double.
  EXPECT_EQ(item_double(items, 141, 0.0), 0.9996);
  EXPECT_EQ(item_double(items, 143, 0.0), 6378137.0);
  const Vector3 north = item_point(items, 12);
  // The north direction is compared with a tolerance of 1e-12, while the other reals here must
  // match exactly.
  EXPECT_NEAR(north.x, 0.0, 1e-12);
  EXPECT_NEAR(north.y, 1.0, 1e-12);
  EXPECT_EQ(g.version1_text_303, "first text");
  EXPECT_EQ(g.version1_text_304, "second text");
  EXPECT_TRUE(g.has_civil_data);
  EXPECT_EQ(g.civil_flag_292, c.flag_292);
  EXPECT_EQ(g.civil_flag_293, c.flag_293);
  EXPECT_EQ(g.civil_point_14, (Point2Value{-1.5, 2.25}));
  EXPECT_EQ(g.civil_point_15, (Point2Value{3.5, -4.75}));
  EXPECT_EQ(g.civil_point_16, (Point2Value{5.5, 6.5}));
  EXPECT_EQ(g.civil_point_17, (Point2Value{-7.25, 8.125}));
  // 7 is the 93 inside the civil block; a result of 1 would mean that the earlier 93 had been
  // taken instead.
  EXPECT_EQ(g.civil_count_93, 7);
  EXPECT_EQ(g.civil_count_94, -9);
  EXPECT_EQ(g.civil_real_54, 0.125);
  EXPECT_EQ(g.civil_real_140, 42.5);
}

GeoData read_fixture(const FlagCase& c) {
  const testing::ObjectReadRun run = read_objects(version1_geodata(c.flag_292, c.flag_293));
  EXPECT_EQ(run.error, "");
  const GeoData* geo = object_at<GeoData>(run, 0x2A);
  // An ASSERT cannot be used in a function that returns a value, so a missing record is reported
  // as a non-fatal failure. The caller then goes on with a default GeoData, and its field checks
  // fail as well.
  if (geo == nullptr) {
    ADD_FAILURE() << "no GEODATA read";
    return GeoData{};
  }
  // The record is returned by copy because geo points into run, which ends with this function.
  return *geo;
}

GeoData through_dxf(const GeoData& geo) {
  CadDocument document;
  // The record is stored under its own handle, and the lookup after the read uses that same
  // handle, so a handle changed on the way shows up as a missing record.
  document.objects.insert(geo.common.handle, CadObject(geo));
  const testing::ObjectReadRun run = reread_objects(document);
  EXPECT_EQ(run.error, "");
  const GeoData* back = object_at<GeoData>(run, geo.common.handle);
  if (back == nullptr) {
    ADD_FAILURE() << "no GEODATA read back from DXF";
    return GeoData{};
  }
  return *back;
}

GeoData through_dwg(const GeoData& geo, DwgVersion target) {
  CadDocument document = new_document();
  // A fresh handle is taken because the document from new_document() may already use the fixture's
  // 2A for an object of its own.
  const std::uint64_t handle = document.take_handle();
  CadObject object(geo);
  object.set_handle(handle);
  // The fixture's owner, C, means nothing in this document, so the record is put under the named
  // objects dictionary instead.
  object.set_owner(document.header.named_objects_dictionary_handle);
  document.objects.insert(handle, std::move(object));
  const ReadBack back = write_and_read_back(document, target);
  // Checked before the lookup, so a record skipped on the way is reported as such and not just as
  // missing.
  EXPECT_EQ(back.outcome.records_skipped, 0u);
  const GeoData* got = back.document.objects.find_as<GeoData>(handle);
  if (got == nullptr) {
    ADD_FAILURE() << "no GEODATA read back from DWG";
    return GeoData{};
  }
  return *got;
}

TEST(GeoDataVersion1, TextsAndCivilBlockSurviveEveryPath) {
  struct GeoPath {
    const char* name;
    std::function<GeoData(const GeoData&)> apply;
  };
  // The first path returns the record unchanged, so a failure there points to the DXF reader and
  // not to a writer. The last path feeds the result of a DWG read into the DXF writer, which
  // catches values that the DWG reader leaves in a form only the DWG writer understands.
  const GeoPath paths[] = {
      {"read from DXF", [](const GeoData& g) { return g; }},
      {"written as DXF and read back", through_dxf},
      {"written as AC1015 DWG and read back", [](const GeoData& g) { return through_dwg(g, DwgVersion::AC1015); }},
      {"written as AC1018 DWG and read back", [](const GeoData& g) { return through_dwg(g, DwgVersion::AC1018); }},
      {"written as AC1032 DWG and read back", [](const GeoData& g) { return through_dwg(g, DwgVersion::AC1032); }},
      {"read back from DWG, then written as DXF and read back",
       [](const GeoData& g) { return through_dxf(through_dwg(g, DwgVersion::AC1024)); }},
  };
  for (const FlagCase& c : kFlagCases) {
    // The fixture is read once for each flag case, and every path starts from that same const
    // record, so no path can affect the next.
    const GeoData read = read_fixture(c);
    for (const GeoPath& path : paths) {
      SCOPED_TRACE(std::string(path.name) + (c.flag_292 ? ", flag 292 set" : ", flag 293 set"));
      expect_fixture_values(path.apply(read), c);
    }
  }
}

// The DXF writer gives the record back group for group as the file held it.
TEST(GeoDataVersion1, DxfRecordWrittenAsRead) {
  for (const FlagCase& c : kFlagCases) {
    const std::string text = version1_geodata(c.flag_292, c.flag_293);
    EXPECT_EQ(round_trip_groups(text), normal_groups(text)) << c.flag_292;
  }
}

// The point, scale and two flags that only a DWG record stores come back
// from DWG; a DXF file has no group for them.
TEST(GeoDataVersion1, DwgOnlyValuesSurviveDwg) {
  // The DXF fixture cannot supply the four values set below, so they are assigned by hand after
  // the read. The coordinates differ within each point, so swapped axes would show.
  GeoData geo = read_fixture(kFlagCases[0]);
  geo.version1_second_point = {1.25, -2.5, 3.75};
  geo.version1_scale = {0.5, 2.0, 4.0};
  geo.civil_flag_second = true;
  geo.civil_flag_fourth = true;
  for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const GeoData back = through_dwg(geo, target);
    EXPECT_EQ(back.version1_second_point, geo.version1_second_point);
    EXPECT_EQ(back.version1_scale, geo.version1_scale);
    EXPECT_TRUE(back.civil_flag_second);
    EXPECT_TRUE(back.civil_flag_fourth);
    // The fixture values are checked again, since an extra field written and read at different
    // places would shift the values stored after it.
    expect_fixture_values(back, kFlagCases[0]);
  }
}

}  // namespace
}  // namespace kestrand
