// IMAGEDEF, the underlay definitions, RASTERVARIABLES, IMAGEDEF_REACTOR, the
// spatial filter, PLOTSETTINGS, DBCOLOR and GEODATA.
#include <gtest/gtest.h>

#include "reader_object_test_support.h"

namespace kestrand {
namespace {

using testing::object_at;
using testing::read_objects;

// The width comes out as a whole number kept within 0 to 4294967295, the largest unsigned 32-bit
// value: 640.7 loses its fraction, -5 rises to 0 and 1e12 comes down to the upper limit. The exact
// comparison of doubles works because these results are whole numbers that a double holds exactly.
TEST(ReaderObjectImageDef, PixelCountsSaturateAndLastValuesWin) {
  struct Case {
    const char* width;
    double expected;
  };
  const Case cases[] = {{"640.7", 640.0}, {"-5", 0.0}, {"1e12", 4294967295.0}};
  for (const Case& c : cases) {
    // The text alternates a group code line and a value line. Group 0 opens an object and group 5
    // gives its handle in hexadecimal, which object_at then looks up.
    const auto run = read_objects(std::string("0\nIMAGEDEF\n5\n1\n10\n") + c.width + "\n");
    EXPECT_EQ(object_at<ImageDefinition>(run, 1)->size.x, c.expected) << c.width;
    EXPECT_FALSE(object_at<ImageDefinition>(run, 1)->loaded) << "without 280 the image is not loaded";
  }
  // A repeated 1 replaces the file name. A 280 of 2 counts as loaded, and the unreadable abc after
  // it leaves that result alone. The 330 inside the reactors group must not become the owner, so
  // the expected owner is 6 and not 5.
  const auto run = read_objects(
      "0\nIMAGEDEF\n5\n1\n1\na.png\n1\nb.png\n280\n2\n280\nabc\n102\n{ACAD_REACTORS\n330\n5\n102\n}\n330\n6\n");
  const ImageDefinition* definition = object_at<ImageDefinition>(run, 1);
  EXPECT_EQ(definition->file_name, "b.png");
  EXPECT_TRUE(definition->loaded);
  EXPECT_EQ(definition->common.owner, 6u);
}

// The object name picks the format, 1 for DWFDEFINITION and 2 for DGNDEFINITION. The reader keeps
// the reactors but gives no extension dictionary from the 360 in its group, unlike the
// PLOTSETTINGS reader tested below.
TEST(ReaderObjectUnderlay, KindReactorsAndNotLoaded) {
  auto run = read_objects(
      "0\nDWFDEFINITION\n5\n1\n1\nf.dwf\n2\nsheet\n102\n{ACAD_REACTORS\n330\nA\n102\n}\n330\nB\n"
      "102\n{ACAD_XDICTIONARY\n360\nC\n102\n}\n1001\nacad\n1000\nnoload\n");
  const UnderlayDefinition* d = object_at<UnderlayDefinition>(run, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->format, 1);
  EXPECT_EQ(d->file_name, "f.dwf");
  EXPECT_EQ(d->page_name, "sheet");
  EXPECT_EQ(d->common.reactors, (std::vector<std::uint64_t>{0xA}));
  EXPECT_EQ(d->common.owner, 0xBu);
  EXPECT_FALSE(d->common.extension_dictionary.has_value());
  // The extended data says acad and noload in lower case, so both the application name and the
  // word are matched without regard to case.
  EXPECT_TRUE(d->not_loaded);

  // Neither string sets the flag: NOLOADS is a longer word under the right application, and NOLOAD
  // stands under another one. This fails if the word is matched by prefix or if the application
  // name is ignored.
  run = read_objects("0\nDGNDEFINITION\n5\n1\n1001\nACAD\n1000\nNOLOADS\n1001\nOTHER\n1000\nNOLOAD\n");
  EXPECT_EQ(object_at<UnderlayDefinition>(run, 1)->format, 2);
  EXPECT_FALSE(object_at<UnderlayDefinition>(run, 1)->not_loaded);
}

// 70000 does not fit a 16-bit group, so the pair is dropped and the defaults stand instead of a
// wrapped value.
TEST(ReaderObjectVariables, RasterDefaultsAndReactorOwner) {
  auto run = read_objects("0\nRASTERVARIABLES\n5\n1\n71\n70000\n");
  const RasterVariables* v = object_at<RasterVariables>(run, 1);
  EXPECT_EQ(v->display_frame, 1);
  EXPECT_EQ(v->display_quality, 1);
  EXPECT_EQ(v->units, 0);
  EXPECT_EQ(v->class_version, 0);

  // Here the later 330, after the subclass marker, replaces the earlier one as owner. PLOTSETTINGS
  // does the reverse and keeps its first 330 outside the group.
  run = read_objects("0\nIMAGEDEF_REACTOR\n5\n2\n330\nA\n100\nAcDbRasterImageDefReactor\n90\n2\n330\nB\n");
  EXPECT_EQ(object_at<ImageDefinitionReactor>(run, 2)->common.owner, 0xBu);

  run = read_objects("0\nACDBPLACEHOLDER\n5\n1A\n330\n1F\n");
  EXPECT_EQ(object_at<PlaceHolder>(run, 0x1A)->common.owner, 0x1Fu);
}

// Collects the numbers stored under one code, in stored order. std::get throws when such an item
// holds another type, so a value of the wrong kind also fails the calling test.
std::vector<double> values_of(const SpatialFilter& filter, std::int32_t code) {
  std::vector<double> out;
  for (const DataItem& item : filter.data.items) {
    if (item.code == code) out.push_back(std::get<double>(item.value));
  }
  return out;
}

// Each 10 opens a point and the next 20 closes it with z 0. The 10 of 4 replaces the waiting 3,
// which gives (4, 5, 0). The 10 of 6 is lost at the unreadable 20, so the 20 of 7 has no x to
// join.
TEST(ReaderObjectSpatialFilter, BoundaryClipAndMatrices) {
  // The 20 after the text 20 finds no pending x and adds nothing.
  std::string text = "0\nSPATIAL_FILTER\n5\n1\n10\n1\n20\n2\n20\n9\n10\n3\n10\n4\n20\n5\n10\n6\n20\nx\n20\n7\n"
                     "72\n1\n40\n2.5\n";
  // With 72 set to 1 the 40 of 2.5 is the front clip distance, and these twelve values go to the
  // first matrix. The reader supplies its last four elements as 0, 0, 0, 1, which makes 1 + 16 +
  // 16 = 33 items under code 40.
  for (int i = 1; i <= 12; ++i) text += "40\n" + std::to_string(i) + "\n";
  text += "41\n7.5\n71\nabc\n";
  const auto run = read_objects(text);
  const SpatialFilter* filter = object_at<SpatialFilter>(run, 1);
  ASSERT_NE(filter, nullptr);
  std::vector<Vector3> boundary;
  for (const DataItem& item : filter->data.items) {
    if (item.code == 10) boundary.push_back(std::get<Vector3>(item.value));
  }
  EXPECT_EQ(boundary, (std::vector<Vector3>{{1, 2, 0}, {4, 5, 0}}));
  const std::vector<double> forties = values_of(*filter, 40);
  ASSERT_EQ(forties.size(), 33u);  // front clip, then two matrices of 16
  EXPECT_EQ(forties[0], 2.5);
  EXPECT_EQ(forties[1], 1.0);
  EXPECT_EQ(forties[12], 12.0);
  EXPECT_EQ((std::vector<double>(forties.begin() + 13, forties.begin() + 17)), (std::vector<double>{0, 0, 0, 1}));
  // The second matrix stays the identity.
  EXPECT_EQ((std::vector<double>(forties.begin() + 17, forties.begin() + 21)), (std::vector<double>{1, 0, 0, 0}));
  EXPECT_EQ(values_of(*filter, 41), (std::vector<double>{7.5}));
  // The 71 has the unreadable text abc, yet an item for it is still stored with the value 1. The
  // check against end() has to come before the iterator is dereferenced.
  const auto display = std::find_if(filter->data.items.begin(), filter->data.items.end(),
                                    [](const DataItem& i) { return i.code == 71; });
  ASSERT_NE(display, filter->data.items.end());
  EXPECT_EQ(std::get<std::int16_t>(display->value), 1);

  // Both spellings of the type name must give equal objects. The name starts at index 2, after the
  // opening 0 and its line break, and SPATIAL_FILTER is 14 characters long.
  const auto same = read_objects(std::string(text).replace(2, 14, "SPATIALFILTER"));
  EXPECT_EQ(*object_at<SpatialFilter>(same, 1), *filter);
}

// Without front clipping switched on (72 absent or 0), every 40 belongs to
// the matrices: the first one is not taken as a front clip distance.
TEST(ReaderObjectSpatialFilter, FortiesAreMatrixValuesUnlessFrontClippingIsOn) {
  // The empty view adds no pair, so the first pass has no 72 at all, and the second sets it to 0.
  for (const std::string_view flag : {std::string_view(), std::string_view("72\n0\n")}) {
    SCOPED_TRACE(flag.empty() ? "no 72" : "72 is 0");
    std::string text = "0\nSPATIAL_FILTER\n5\n1\n" + std::string(flag);
    for (int i = 1; i <= 12; ++i) text += "40\n" + std::to_string(i) + "\n";
    const auto run = read_objects(text);
    const SpatialFilter* filter = object_at<SpatialFilter>(run, 1);
    ASSERT_NE(filter, nullptr);
    const std::vector<double> forties = values_of(*filter, 40);
    // The count is the check that decides. Had the first 40 been taken as a clip distance, the
    // items would still begin with 1, 2, 3, 4, but there would be 33 of them.
    ASSERT_EQ(forties.size(), 32u);  // two matrices of 16, no front clip
    EXPECT_EQ((std::vector<double>(forties.begin(), forties.begin() + 4)), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(forties[11], 12.0);
  }
}

// An object with only a handle shows the defaults. Plot type starts at 4 here, while a LAYOUT
// without the pair starts at 5.
TEST(ReaderObjectPlotSettings, RangesAndFlags) {
  auto run = read_objects("0\nPLOTSETTINGS\n5\n1\n");
  const PlotSettings* p = object_at<PlotSettings>(run, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->plot.plot_type, 4);
  EXPECT_EQ(p->plot.shade_plot_resolution, 2);
  EXPECT_EQ(p->plot.shade_plot_custom_dpi, 300);
  EXPECT_EQ(p->plot.scale_numerator, 1.0);

  // Values out of range do not reach the fields: 74 of 7, 77 of -1, 73 of 4 and 72 of 3 leave plot
  // type 4, resolution 2, rotation 0 and paper units 0. The first 330 after the reactors group is
  // the owner, and the later C does not replace it.
  run = read_objects(
      "0\nPLOTSETTINGS\n5\n1\n102\n{ACAD_REACTORS\n330\nA\n102\n}\n330\nB\n330\nC\n74\n7\n77\n-1\n73\n4\n75\n8\n"
      "72\n3\n70\n688\n40\nx\n");
  // The objects belong to the document in run, so the pointer is fetched again after run is
  // replaced.
  p = object_at<PlotSettings>(run, 1);
  EXPECT_EQ(p->common.reactors, (std::vector<std::uint64_t>{0xA}));
  EXPECT_EQ(p->common.owner, 0xBu);
  EXPECT_EQ(p->plot.plot_type, 4);
  EXPECT_EQ(p->plot.shade_plot_resolution, 2);
  EXPECT_EQ(p->plot.rotation, 0);
  EXPECT_EQ(p->plot.standard_scale_type, 1);
  EXPECT_EQ(p->plot.paper_units, 0);
  EXPECT_EQ(p->plot.layout_flags, 688);
  EXPECT_EQ(p->plot.margins[0], 0.0);

  // Scale type 16 is kept although 8 was read as 1 above, so the accepted values are not simply
  // everything up to a limit.
  run = read_objects("0\nPLOTSETTINGS\n5\n1\n75\n16\n");
  EXPECT_EQ(object_at<PlotSettings>(run, 1)->plot.standard_scale_type, 16);

  // The extension dictionary is the 360 of the {ACAD_XDICTIONARY group; the
  // owner 330 after the group is still the owner.
  run = read_objects("0\nPLOTSETTINGS\n5\n1\n102\n{ACAD_XDICTIONARY\n360\nD\n102\n}\n330\nB\n");
  p = object_at<PlotSettings>(run, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->common.extension_dictionary, std::optional<std::uint64_t>(0xD));
  EXPECT_EQ(p->common.owner, 0xBu);
}

TEST(ReaderObjectDbColor, TrueColourWinsAndBookNamesSplit) {
  struct Case {
    const char* pairs;
    CadColor color;
    const char* book;
    const char* name;
  };
  // 16711680 is 0xFF0000, pure red, and it wins even over a 62 that follows it. An unreadable
  // second 420 cancels the true colour, so index 5 counts again. For 62 alone, -3 gives index 3,
  // 1000 falls back to 7 and 0 means by block; without any colour pair the result is by layer. The
  // book name splits at the dollar sign, and either side may be empty.
  const Case cases[] = {
      {"420\n16711680\n62\n5\n", CadColor::rgb(255, 0, 0), "", ""},
      {"62\n5\n420\n16711680\n420\nx\n", CadColor::index(5), "", ""},
      {"62\n-3\n", CadColor::index(3), "", ""},
      {"62\n1000\n", CadColor::index(7), "", ""},
      {"62\n0\n430\nBOOK$RED\n", CadColor::by_block(), "BOOK", "RED"},
      {"430\n$RED\n", CadColor::by_layer(), "", "RED"},
      {"430\nBOOK$\n", CadColor::by_layer(), "BOOK", ""},
  };
  for (const Case& c : cases) {
    const auto run = read_objects(std::string("0\nDBCOLOR\n5\n1\n") + c.pairs);
    const DbColor* color = object_at<DbColor>(run, 1);
    ASSERT_NE(color, nullptr) << c.pairs;
    EXPECT_EQ(color->color, c.color) << c.pairs;
    EXPECT_EQ(color->book_name, c.book) << c.pairs;
    EXPECT_EQ(color->color_name, c.name) << c.pairs;
  }
}

// Returns whole items and not bare numbers, because GEODATA values differ in type and the
// comparisons check the type together with the value.
std::vector<DataItem> items_with_code(const GeoData& geo, std::int32_t code) {
  std::vector<DataItem> out;
  for (const DataItem& item : geo.data.items) {
    if (item.code == code) out.push_back(item);
  }
  return out;
}

// The first 330 is the owner and the second the host block. With a 90 of 1 the 303 text is not
// joined to the definition.
TEST(ReaderObjectGeoData, MeshPointsFacesAndDefinition) {
  const auto run = read_objects(
      "0\nGEODATA\n5\n1\n330\nA\n330\nB\n90\n1\n301\ndef\n303\nv1\n13\n1\n23\n2\n14\n3\n24\n4\n13\n1\n14\n3\n24\n4\n"
      "23\n2\n24\n5\n97\n1\n98\n2\n99\n3\n98\n2\n99\n3\n3\nCIVIL3D_DATA_BEGIN\n14\n9\n24\n9\n4\nCIVIL3D_DATA_END\n");
  const GeoData* geo = object_at<GeoData>(run, 1);
  ASSERT_NE(geo, nullptr);
  EXPECT_EQ(geo->common.owner, 0xAu);
  EXPECT_EQ(geo->host_block, 0xBu);
  EXPECT_EQ(items_with_code(*geo, 301).at(0).value, DataItem::Value{std::string("def")});
  // The first 13, 23, 14, 24 run makes one mesh point. The second run gives 14 and 24 before its
  // 23 and adds no further item under 13. Likewise the second 98 and 99 have no 97 before them and
  // add no face.
  EXPECT_EQ(items_with_code(*geo, 13).size(), 1u);
  EXPECT_EQ(items_with_code(*geo, 97).size(), 1u);

  // Without a 90 pair the 303 text continues the 301 text, so def and more become defmore.
  const auto second = read_objects("0\nGEODATA\n5\n2\n301\ndef\n303\nmore\n");
  EXPECT_EQ(items_with_code(*object_at<GeoData>(second, 2), 301).at(0).value,
            DataItem::Value{std::string("defmore")});

  // The 32-bit values keep their width; each real and unit takes its own group.
  const auto wide = read_objects(
      "0\nGEODATA\n5\n3\n90\n2\n95\n70000\n91\n100000\n92\n-70000\n141\n0.5\n142\n1.5\n143\n2.5\n"
      "12\n0.25\n22\n0.75\n");
  const GeoData* values = object_at<GeoData>(wide, 3);
  ASSERT_NE(values, nullptr);
  // Each expected value names its exact type: 70000 and -70000 lie outside 16 bits and must arrive
  // as 32-bit integers, while 12 and 22 join into one point with z 0.
  const std::pair<int, DataItem::Value> expected[] = {
      {95, std::int32_t{70000}}, {91, std::int32_t{100000}}, {92, std::int32_t{-70000}},
      {141, 0.5},                {142, 1.5},                 {143, 2.5},
      {12, Vector3{0.25, 0.75, 0.0}}};
  for (const auto& [code, value] : expected) {
    // Checking for exactly one item first makes a missing or doubled value stop the test here,
    // before at(0) reads it.
    ASSERT_EQ(items_with_code(*values, code).size(), 1u) << code;
    EXPECT_EQ(items_with_code(*values, code).at(0).value, value) << code;
  }
}

}  // namespace
}  // namespace kestrand
