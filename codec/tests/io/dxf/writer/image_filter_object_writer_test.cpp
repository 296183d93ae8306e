// Image, raster and wipeout variables, underlay definitions, GEODATA and
// SPATIAL_FILTER records of the OBJECTS section, group by group.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader/objects/data_object_bodies.h"
#include "io/dxf/writer/section_writer.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;
using Groups = std::vector<std::string>;

// The groups of the record that `opener` starts, up to the next group 0.
Groups record_of(const Groups& groups, const std::string& opener) {
  // The match is on the whole group string, so an opener has to carry its code, as in "0|GEODATA".
  // Only the first such record is returned, which is enough because the tests store a single
  // object per document.
  const auto at = std::find(groups.begin(), groups.end(), opener);
  // A record that was not written comes back empty, so the caller's comparison fails with a
  // readable difference and at + 1 below is never formed from the end iterator.
  if (at == groups.end()) return {};
  // The search starts one past the opener, which itself begins with "0|". The prefix test leaves
  // codes such as 70 or 330 alone, since their strings begin with another digit.
  const auto end = std::find_if(at + 1, groups.end(), [](const std::string& g) { return g.starts_with("0|"); });
  return {at, end};
}

// A failed write is recorded with EXPECT rather than ASSERT, because ASSERT returns void and
// cannot be used in a function that returns a value. The test carries on and compares whatever
// groups were produced.
Groups objects_of(const CadDocument& doc, Fixture& f) {
  EXPECT_TRUE(write_objects_section(f.context, doc).ok());
  return f.groups();
}

// Each kind gets its own handle and owner, which come out in hexadecimal without a prefix under 5
// and 330: 0x4A is expected as "5|4A". A record written with another object's handle or owner
// would therefore show.
TEST(ImageAndUnderlayObjects, GroupsOfEachKind) {
  ImageDefinition image;
  image.common = {0x40, 0x41};
  image.file_name = "site.png";
  image.class_version = 7;
  image.size = {4000, 3000};
  image.pixel_size = {0.5, 0.25};
  image.loaded = true;
  image.resolution_units = 2;
  // Only the handle and owner are set. The owner 0x43 is expected twice, once as the common 330
  // and again after the subclass marker, and "90|2" has to appear without the test supplying it.
  ImageDefinitionReactor reactor;
  reactor.common = {0x42, 0x43};
  RasterVariables raster;
  raster.common = {0x44, 0x45};
  raster.class_version = 9;
  raster.display_frame = 1;
  raster.display_quality = 0;
  raster.units = 3;
  WipeoutVariables wipeout;
  wipeout.common = {0x46, 0x47};
  wipeout.display_frame = 1;
  // Format 2 selects the DGNDEFINITION record name, while the PDF definition below leaves the
  // format at its default. Nothing marks this one as not loaded, so its record ends at the page
  // name.
  UnderlayDefinition dgn;
  dgn.common.handle = 0x48;
  dgn.common.owner = 0x49;
  dgn.format = 2;
  dgn.file_name = "plan.dgn";
  dgn.page_name = "Default";
  UnderlayDefinition pdf;
  pdf.common.handle = 0x4A;
  pdf.common.owner = 0x4B;
  // The reactor is the owner itself, so 330|4B is expected both inside the reactor braces and as
  // the plain owner group after them.
  pdf.common.reactors = {0x4B};
  pdf.file_name = "sheet.pdf";
  pdf.page_name = "1";
  // This flag has no group of its own in the record; it appears as the closing extended data pair
  // 1001|ACAD and 1000|NOLOAD.
  pdf.not_loaded = true;
  // An underlay definition writes no extension-dictionary block, even with one held.
  pdf.common.extension_dictionary = 0x4C;
  // The expected groups leave out the stored extended data, which the loop appends for the kinds
  // that write it.
  struct Case {
    const char* what;
    CadObject object;
    std::string opener;
    Groups expected;
  };
  const Case cases[] = {
      {"image definition in pixels", CadObject(image), "0|IMAGEDEF",
       {"0|IMAGEDEF", "5|40", "330|41", "100|AcDbRasterImageDef", "90|7", "1|site.png", "10|4000.0", "20|3000.0",
        "11|0.5", "21|0.25", "280|1", "281|2"}},
      {"image definition reactor", CadObject(reactor), "0|IMAGEDEF_REACTOR",
       {"0|IMAGEDEF_REACTOR", "5|42", "330|43", "100|AcDbRasterImageDefReactor", "90|2", "330|43"}},
      {"raster variables", CadObject(raster), "0|RASTERVARIABLES",
       {"0|RASTERVARIABLES", "5|44", "330|45", "100|AcDbRasterVariables", "90|9", "70|1", "71|0", "72|3"}},
      {"wipeout variables", CadObject(wipeout), "0|WIPEOUTVARIABLES",
       {"0|WIPEOUTVARIABLES", "5|46", "330|47", "100|AcDbWipeoutVariables", "70|1"}},
      {"a loaded DGN definition", CadObject(dgn), "0|DGNDEFINITION",
       {"0|DGNDEFINITION", "5|48", "330|49", "100|AcDbUnderlayDefinition", "1|plan.dgn", "2|Default"}},
      {"a PDF definition not loaded", CadObject(pdf), "0|PDFDEFINITION",
       {"0|PDFDEFINITION", "5|4A", "102|{ACAD_REACTORS", "330|4B", "102|}", "330|4B", "100|AcDbUnderlayDefinition",
        "1|sheet.pdf", "2|1", "1001|ACAD", "1000|NOLOAD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CadDocument doc;
    doc.objects.insert(c.object.handle(), c.object);
    // Stored extended data follows every kind but the underlay definitions.
    ExtendedData kept;
    kept.push_record(ExtendedDataRecord("KEPT", {ExtendedDataItem::string("k")}));
    // Extended data is held by the document under the object's handle, not in the object, so this
    // key has to equal the handle the object was inserted with.
    doc.record_xdata[c.object.handle()] = kept;
    Fixture f;
    const Groups g = objects_of(doc, f);
    const bool underlay = c.object.kind() == ObjectKind::UnderlayDefinition;
    Groups expected = c.expected;
    if (!underlay) expected.insert(expected.end(), {"1001|KEPT", "1000|k"});
    EXPECT_EQ(record_of(g, c.opener), expected);
  }
}

TEST(ImageAndUnderlayObjects, ImageFlagsAreBytes) {
  ImageDefinition image;
  image.common = {0x40, 0x41};
  image.resolution_units = 5;
  CadDocument doc;
  doc.objects.insert(0x40, CadObject(image));
  Fixture f;
  ASSERT_TRUE(write_objects_section(f.context, doc).ok());
  // The raw text is searched because the split groups hide the layout: code and value each stand
  // on their own line ending in CRLF, with no padding. The 1 comes from the default of the loaded
  // flag, which this test does not set.
  EXPECT_NE(f.writer.output().find("280\r\n1\r\n281\r\n5\r\n"), std::string::npos);
}

// Builds the body both GEODATA tests share; the version is its only input, so two results differ
// in nothing else. The single mesh point {1, 2, 3, 4} becomes 13, 23, 14 and 24, and the one face
// becomes 97, 98 and 99 after its count in 96.
GeoDataBody geodata_body(std::int32_t version) {
  GeoDataBody body;
  body.object_version = version;
  body.coordinate_type = 2;
  body.design_point = {100, 200, 5};
  body.reference_point = {7.5, 51.25, 6};
  body.north_direction = {0.6, 0.8};
  body.horizontal_unit_scale = 0.5;
  body.vertical_unit_scale = 2.0;
  body.horizontal_units = 3;
  body.vertical_units = 4;
  body.up_direction = {0.25, 0.5, 0.75};
  body.scale_estimation = 2;
  body.user_scale = 0.75;
  body.sea_level_correction = true;
  body.sea_level_elevation = 12.5;
  body.projection_radius = 6378137.0;
  body.coordinate_system = "<cs/>";
  body.geo_rss_tag = "rss";
  body.observation_from = "from";
  body.observation_to = "to";
  body.observation_coverage = "cover";
  body.mesh_points = {GeoMeshPoint{1, 2, 3, 4}};
  body.faces = {{0, 1, 2}};
  return body;
}

TEST(GeoDataObject, GroupsInOrderWithTheVersionOneBlock) {
  const Groups head = {"0|GEODATA", "5|60", "330|61", "100|AcDbGeoData", "90|2", "330|1F", "70|2", "10|100.0",
                       "20|200.0", "30|5.0", "11|7.5", "21|51.25", "31|6.0", "12|0.6", "22|0.8", "40|0.5", "41|2.0",
                       "91|3", "92|4", "210|0.25", "220|0.5", "230|0.75"};
  // Kept apart from the head because a version 1 record repeats these five groups inside its
  // closing block.
  const Groups sea_level = {"95|2", "141|0.75", "294|1", "142|12.5", "143|6378137.0"};
  const Groups mesh = {"93|1", "13|1.0", "23|2.0", "14|3.0", "24|4.0", "96|1", "97|0", "98|1", "99|2"};
  const auto joined = [](std::initializer_list<Groups> parts) {
    Groups out;
    for (const Groups& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  Groups head_1 = head;
  // Index 4 is the version group "90|2" in the head. A group added before it in that list would
  // shift the position and make this line overwrite the wrong entry.
  head_1[4] = "90|1";
  // Every value of the version-1 block apart from every other.
  const Groups civil = {"3|CIVIL3D_DATA_BEGIN", "292|1", "14|21.0", "24|22.0", "15|23.0", "25|24.0", "93|25", "94|26",
                        "293|0", "16|27.0", "26|28.0", "17|29.0", "27|30.0", "54|31.0", "140|32.0"};
  struct Case {
    std::int32_t version;
    Groups expected;
  };
  const Case cases[] = {
      {2, joined({head, sea_level, {"301|<cs/>", "302|rss", "305|from", "306|to", "307|cover"}, mesh})},
      {1, joined({head_1, sea_level, {"301|<cs/>", "303|t303", "304|t304", "302|rss", "305|from", "306|to", "307|cover"},
                  mesh, civil, sea_level, {"4|CIVIL3D_DATA_END"}})},
  };
  // Both versions receive the same version 1 fields, so the version 2 case also proves that 303,
  // 304 and the CIVIL3D block are held back when the version is 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    GeoData geo;
    geo.common.handle = 0x60;
    geo.common.owner = 0x61;
    geo.host_block = 0x1F;
    // The version travels inside these items, while the texts and civil values below are fields of
    // the object itself.
    geo.data.items = geodata_items(geodata_body(c.version));
    geo.version1_text_303 = "t303";
    geo.version1_text_304 = "t304";
    geo.civil_flag_292 = true;
    geo.civil_point_14 = {21.0, 22.0};
    geo.civil_point_15 = {23.0, 24.0};
    // Code 93 is also the mesh point count, and 14 and 24 also occur in the mesh, so only position
    // separates the two uses. The value 25 cannot be confused with the mesh count of 1.
    geo.civil_count_93 = 25;
    geo.civil_count_94 = 26;
    geo.civil_point_16 = {27.0, 28.0};
    geo.civil_point_17 = {29.0, 30.0};
    geo.civil_real_54 = 31.0;
    geo.civil_real_140 = 32.0;
    CadDocument doc;
    doc.objects.insert(0x60, CadObject(geo));
    Fixture f;
    EXPECT_EQ(record_of(objects_of(doc, f), "0|GEODATA"), c.expected);
  }
}

// The coordinate system definition is XML: its line breaks and carets go out
// caret-encoded, as the georeferenced sample drawings hold them, not as "\P".
TEST(GeoDataObject, XmlTextsKeepTheirLineBreaksCaretEncoded) {
  GeoDataBody body = geodata_body(2);
  body.coordinate_system = "<?xml version=\"1.0\"?>\r\n<Dictionary>\n  <Name>A^B</Name>";
  body.geo_rss_tag = "<georss:point>37.795 -122.394</georss:point>";
  GeoData geo;
  geo.common.handle = 0x60;
  geo.common.owner = 0x61;
  geo.host_block = 0x1F;
  geo.data.items = geodata_items(body);
  CadDocument doc;
  doc.objects.insert(0x60, CadObject(geo));
  Fixture f;
  const Groups record = record_of(objects_of(doc, f), "0|GEODATA");
  // Checks that a complete group is present anywhere in the record; order is left to the test
  // above.
  const auto has = [&record](const std::string& group) {
    return std::find(record.begin(), record.end(), group) != record.end();
  };
  // Traced through: CR becomes ^M and LF becomes ^J, so "\r\n" turns into "^M^J". A literal caret
  // gains a space, making "A^B" into "A^ B", since "^B" alone would read as an encoded control
  // character.
  EXPECT_TRUE(has("301|<?xml version=\"1.0\"?>^M^J<Dictionary>^J  <Name>A^ B</Name>"));
  EXPECT_TRUE(has("302|<georss:point>37.795 -122.394</georss:point>"));
}

TEST(SpatialFilterObject, ExtensionDictionaryThatPassesTheFilterAndBackClipOnly) {
  SpatialFilterBody body;
  body.boundary = {{0, 0}, {5, 5}};
  body.normal = {0, 0, 1};
  body.display_boundary = true;
  // Only the back distance is set. The front one then gives the flag 72|0 with no value after it,
  // whereas the back gives 73|1 followed by 41|2.5.
  body.back_clip = 2.5;
  body.inverse_block_transform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  body.clip_transform = {2, 0, 0, 7, 0, 2, 0, 8, 0, 0, 2, 9};
  Groups tail = {"100|AcDbFilter", "100|AcDbSpatialFilter", "70|2", "10|0.0", "20|0.0", "10|5.0", "20|5.0",
                 "210|0.0", "220|0.0", "230|1.0", "11|0.0", "21|0.0", "31|0.0", "71|1", "72|0", "73|1", "41|2.5"};
  // Both transforms use code 40, so order alone tells them apart: the inverse block transform
  // comes first. The cast to int is exact only because every value here is whole.
  for (const std::array<double, 12>* matrix : {&body.inverse_block_transform, &body.clip_transform}) {
    for (const double value : *matrix) tail.push_back("40|" + std::to_string(static_cast<int>(value)) + ".0");
  }
  // The block belongs between the handle and the owner, which is why the expected list is
  // assembled in pieces in the loop.
  const Groups dictionary_block = {"102|{ACAD_XDICTIONARY", "360|91", "102|}"};
  struct Case {
    const char* what;
    bool recorded;
    std::vector<std::uint64_t> exported;
    bool block;
  };
  const Case cases[] = {
      {"no export filter", true, {}, true},
      {"the dictionary is exported", true, {0x90, 0x91}, true},
      {"the dictionary is not exported", true, {0x90}, false},
      {"no dictionary recorded", false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CadDocument doc;
    SpatialFilter filter;
    filter.common = {0x90, 0x8F};
    filter.data.items = spatial_filter_items(body);
    doc.objects.insert(0x90, CadObject(filter));
    if (c.recorded) doc.record_xdictionaries[0x90] = 0x91;
    Fixture f;
    // An empty list leaves the set without additions, and the dictionary is then still written.
    // Once the set has entries, 0x91 must be among them; listing only the filter's own handle 0x90
    // drops the block.
    f.context.exported_handles.insert(c.exported.begin(), c.exported.end());
    Groups expected = {"0|SPATIAL_FILTER", "5|90"};
    if (c.block) expected.insert(expected.end(), dictionary_block.begin(), dictionary_block.end());
    expected.push_back("330|8F");
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(record_of(objects_of(doc, f), "0|SPATIAL_FILTER"), expected);
  }
}

// Both clipping distances, a boundary, normal and origin whose values all
// differ, and two transforms of twelve distinct values each.
TEST(SpatialFilterObject, EveryValueUnderItsOwnGroup) {
  SpatialFilterBody body;
  body.boundary = {{1, 2}, {3, 4}, {5, 6}};
  body.normal = {0.125, 0.25, 0.375};
  body.origin = {7, 8, 9};
  body.display_boundary = false;
  body.front_clip = 10.5;
  body.back_clip = 11.5;
  // The ranges 20 to 31 and 40 to 51 do not overlap, so a swapped transform or a transposed
  // element changes the output.
  for (std::size_t i = 0; i < 12; ++i) {
    body.inverse_block_transform[i] = static_cast<double>(20 + i);
    body.clip_transform[i] = static_cast<double>(40 + i);
  }
  Groups expected = {"0|SPATIAL_FILTER", "5|90", "330|8F", "100|AcDbFilter", "100|AcDbSpatialFilter", "70|3",
                     "10|1.0", "20|2.0", "10|3.0", "20|4.0", "10|5.0", "20|6.0", "210|0.125", "220|0.25",
                     "230|0.375", "11|7.0", "21|8.0", "31|9.0", "71|0", "72|1", "40|10.5", "73|1", "41|11.5"};
  for (std::size_t i = 0; i < 12; ++i) expected.push_back("40|" + std::to_string(20 + i) + ".0");
  for (std::size_t i = 0; i < 12; ++i) expected.push_back("40|" + std::to_string(40 + i) + ".0");
  CadDocument doc;
  SpatialFilter filter;
  filter.common = {0x90, 0x8F};
  filter.data.items = spatial_filter_items(body);
  doc.objects.insert(0x90, CadObject(filter));
  Fixture f;
  EXPECT_EQ(record_of(objects_of(doc, f), "0|SPATIAL_FILTER"), expected);

  // A transform cut short keeps its values: after one whole transform of
  // twelve reals, the five reals of an incomplete one are written as the 40
  // groups they came from.
  const auto back_clip = std::find_if(filter.data.items.begin(), filter.data.items.end(),
                                      [](const DataItem& item) { return item.code == 41; });
  ASSERT_NE(back_clip, filter.data.items.end());
  // Everything after the back clip distance is transform data. Code 41 serves as the anchor
  // because 40 is shared by the front clip distance and the transforms.
  filter.data.items.erase(back_clip + 1, filter.data.items.end());
  for (std::size_t i = 0; i < 12; ++i) filter.data.items.push_back({40, static_cast<double>(20 + i)});
  for (std::size_t i = 0; i < 5; ++i) filter.data.items.push_back({40, static_cast<double>(40 + i)});
  // The second transform shrinks from twelve reals to five, so seven groups go and the last one
  // left is 40 + 4, or 44.0. The assertion below guards this arithmetic.
  expected.resize(expected.size() - 7);
  ASSERT_EQ(expected.back(), "40|44.0");
  CadDocument cut;
  cut.objects.insert(0x90, CadObject(filter));
  Fixture g;
  EXPECT_EQ(record_of(objects_of(cut, g), "0|SPATIAL_FILTER"), expected);

  // Eleven reals, one short of a transform, are still the items they came from.
  filter.data.items.resize(filter.data.items.size() - 5);
  // The five leftover reals have been removed, so the items again end with the one whole
  // transform; these eleven run from 40 to 50.
  for (std::size_t i = 0; i < 11; ++i) filter.data.items.push_back({40, static_cast<double>(40 + i)});
  // Drops the same five groups from the expectation before the eleven are added, keeping it in
  // step with the items.
  expected.resize(expected.size() - 5);
  for (std::size_t i = 0; i < 11; ++i) expected.push_back("40|" + std::to_string(40 + i) + ".0");
  CadDocument eleven;
  eleven.objects.insert(0x90, CadObject(filter));
  Fixture h;
  EXPECT_EQ(record_of(objects_of(eleven, h), "0|SPATIAL_FILTER"), expected);
}

}  // namespace
}  // namespace kestrand
