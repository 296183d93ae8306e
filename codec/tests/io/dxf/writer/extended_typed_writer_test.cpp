// Class-based objects kept with their decoded records are written from their
// fields: the group sequence after the head for small records of each
// family, with the release-dependent groups.
#include "io/dxf/writer/extended_typed_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "io/dwg/sample_dwg.h"
#include "io/dwg/sample_dxf.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/dxf_document_reader.h"
#include "io/dxf/writer/document_writer.h"
#include "kestrand/objects/typed_records.h"
#include "vorn/testing/sample_drawings.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;
using Groups = std::vector<std::string>;

// The groups an object of that record writes after its head (type name,
// handle and owner).
Groups body_groups(ExtendedObjectBody body, DwgVersion version = DwgVersion::AC1024) {
  ExtendedObject object;
  object.common.handle = 0x80;
  object.common.owner = 0x10;
  // The variant index serves both as the stored kind and as the index into the type name table, so
  // the names must stand in the same order as the alternatives of ExtendedObjectBody. A new
  // alternative put in the middle of one and not the other gives records a neighbour's name.
  object.sub_kind = static_cast<std::uint8_t>(body.index());
  object.record = std::make_shared<const ExtendedObjectRecord>(ExtendedObjectRecord{std::move(body)});
  Fixture f(version);
  // The object goes through write_extended_object, not the body writer alone, so the result also
  // covers the head and the choice of the typed writer for this kind.
  EXPECT_TRUE(write_extended_object(f.context, object, kExtendedObjectNames[object.sub_kind]));
  Groups groups = f.groups();
  // The helper returns a value, so the fatal ASSERT macros of GoogleTest cannot be used in it. A
  // short output is recorded as a failure and the function runs on.
  EXPECT_GE(groups.size(), 3u);
  EXPECT_EQ(groups[0], std::string("0|") + kExtendedObjectNames[object.sub_kind]);
  // Takes off the type name, handle and owner, so what is left starts with the first subclass
  // marker. The minimum keeps the erase inside the vector when fewer than three groups were
  // written.
  groups.erase(groups.begin(), groups.begin() + std::min<std::size_t>(3, groups.size()));
  return groups;
}

// Each case compares the whole group list after the head, so a missing, extra or moved group fails
// as much as a wrong value. Only the section view style at the end is checked by parts of its
// output.
TEST(ExtendedTypedWriter, GroupSequencesOfSmallRecords) {
  struct Case {
    const char* name;
    ExtendedObjectBody body;
    DwgVersion version;
    Groups expected;
  };
  RenderSettings render;
  render.common.class_version = 2;
  render.common.name = "Draft";
  render.common.environment_image_enabled = true;
  // Copied after the shared fields are set, so the two presets differ just in which flag is on:
  // the environment image flag in the first, the predefined flag in the second. A writer that
  // swaps the two places fails both cases.
  RenderSettings predefined = render;
  predefined.common.environment_image_enabled = false;
  predefined.common.predefined = true;
  RapidRtRenderSettings rapid;
  rapid.common.class_version = 2;
  SectionSettings settings;
  SectionTypeSettings type;
  type.section_type = 1;
  // The type is copied in with its geometry list still empty, which gives the 93\|0 case. The copy
  // made further down gets the geometry entry, and this one must stay without it.
  settings.types = {type};
  // One geometry entry with a value of its own in every field.
  SectionGeometrySettings geometry;
  // The codes 2, 1 and 3 each carry more than one meaning within a section type, such as 2 for
  // both the entry's opening marker and the hatch pattern name. Distinct field values are what tie
  // each group to its field.
  geometry.geometry_type = 2;
  geometry.word91 = 3;
  geometry.word92 = 4;
  geometry.color = CadColor::index(5);
  geometry.layer = "L";
  geometry.linetype = "T";
  geometry.linetype_scale = 1.5;
  geometry.plot_style = "P";
  geometry.line_weight = 25;
  geometry.face_transparency = 11;
  geometry.edge_transparency = 12;
  geometry.hatch_pattern_type = 13;
  geometry.hatch_pattern = "ANSI31";
  geometry.hatch_angle = 0.5;
  geometry.hatch_spacing = 2.5;
  geometry.hatch_scale = 3.5;
  SectionSettings with_geometry = settings;
  // Changes the copy only. Its geometry count becomes 1, and the entry is framed by its own
  // opening and closing marker texts inside those of the type.
  with_geometry.types[0].geometry = {geometry};
  SpatialIndex index;
  index.julian_day = 2451545;
  // The day and the time of day are joined into one real: 43200000 of the 86400000 milliseconds in
  // a day is 0.5, so group 40 holds 2451545.5.
  index.milliseconds = 43200000;
  SunStudy study;
  // The output type decides which groups follow 70. With 1 the output goes straight on to 291,
  // while with 0 it first writes 290 and the sheet set and subset names under 3 and 4.
  study.output_type = 1;
  SunStudy sheet_study;
  sheet_study.sheet_set_name = "Set";
  sheet_study.sheet_subset_name = "Sub";
  // The range groups depend on this flag: 292\|1 is followed by 93\|7, 94\|9 and 95\|1, whereas
  // the other study writes 292\|0 and goes directly to the next count under 91.
  sheet_study.select_range = true;
  sheet_study.range_start = 7;
  sheet_study.range_end = 9;
  sheet_study.range_interval = 1;
  DetailViewStyle detail;
  detail.header.description = "Detail";
  // Every size, weight and label value of its own.
  detail.identifier_height = 1.5;
  detail.arrow_size = 2.5;
  detail.identifier_offset = 3.5;
  detail.boundary_line_weight = 13;
  detail.label_height = 4.5;
  detail.label_attachment = 5;
  detail.label_offset = 5.5;
  detail.label_alignment = 6;
  detail.connection_line_weight = 25;
  detail.border_line_weight = 35;
  SectionViewStyle section;
  // One angle is enough to show the count before the list: the output ends in 90\|1 and 40\|0.5.
  section.hatch_angles = {0.5};
  section.bend_length = 1.0;
  section.end_length = 2.0;
  section.end_overshoot = 3.0;
  section.hatch_scale = 4.5;
  section.hatch_transparency = 33;
  Sun sun;
  // A true colour is written twice, as an index under 63 and as one number under 421. White gives
  // 255 * 65536 + 255 * 256 + 255 = 16777215.
  sun.color = CadColor::rgb(255, 255, 255);

  // All four flags of the record come before the texts; the predefined flag
  // follows the display index.
  const Groups render_tail = {"1|Draft", "290|0", "290|0", "290|0", "290|1", "1|", "1|", "90|0"};
  // Differs from the tail above in the fourth 290 only. The predefined flag is not part of this
  // list, because it is added after the 90 of the display index and only in the AC1027 cases.
  const Groups predefined_tail = {"1|Draft", "290|0", "290|0", "290|0", "290|0", "1|", "1|", "90|0"};
  // Takes the head by value and returns the joined list, so calls can be nested: the inner call
  // puts the head before the common tail, the outer one adds the groups that a later release
  // appends.
  const auto prefixed = [](Groups head, const Groups& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // Shared by the AC1027 and AC1032 cases, which differ only in what stands before it. The values
  // under 71 step from 0 to 4 and divide the list into its parts, which helps to find the place of
  // a mismatch.
  Groups detail_tail = {"100|AcDbDetailViewStyle", "70|0", "71|0", "90|0", "71|1", "340|0", "62|256", "40|1.5",
                        "340|0", "62|256", "40|2.5", "300|", "40|3.5", "280|0", "71|2", "340|0", "90|13", "62|256",
                        "71|3", "340|0", "62|256", "40|4.5", "90|5", "40|5.5", "90|6", "300|", "71|4", "340|0",
                        "90|25", "62|256", "340|0", "90|35", "62|256", "280|0"};

  // The number under 90 is not always the stored class version. A plain preset of version 2 writes
  // 2 at AC1024 and 3 at AC1027, and a RapidRT preset of version 2 writes 1 at AC1027 and 2 at
  // AC1032. The data link case shows that the CUSTOMDATA text and the DATAMAP markers are written
  // even when the count under 94 is 0.
  const std::vector<Case> cases = {
      {"a layer filter without names", LayerFilter{}, DwgVersion::AC1024, {"100|AcDbLayerFilter", "90|0"}},
      {"render settings of version 2 at AC1024", render, DwgVersion::AC1024,
       prefixed({"100|AcDbRenderSettings", "90|2"}, render_tail)},
      {"render settings of version 2 at AC1027, with the further flag", render, DwgVersion::AC1027,
       prefixed(prefixed({"100|AcDbRenderSettings", "90|3"}, render_tail), {"290|0"})},
      {"predefined render settings at AC1027", predefined, DwgVersion::AC1027,
       prefixed(prefixed({"100|AcDbRenderSettings", "90|3"}, predefined_tail), {"290|1"})},
      {"RapidRT settings of version 2 at AC1027", rapid, DwgVersion::AC1027,
       {"100|AcDbRenderSettings", "90|1", "1|", "290|0", "290|0", "290|0", "290|0", "1|", "1|", "90|0",
        "100|AcDbRapidRTRenderSettings", "90|0", "70|0", "90|0", "90|0", "70|0", "70|0", "40|0.0", "40|0.0",
        "290|0"}},
      {"RapidRT settings of version 2 at AC1032", rapid, DwgVersion::AC1032,
       {"100|AcDbRenderSettings", "90|2", "1|", "290|0", "290|0", "290|0", "290|0", "1|", "1|", "90|0",
        "100|AcDbRapidRTRenderSettings", "90|0", "70|0", "90|0", "90|0", "70|0", "70|0", "40|0.0", "40|0.0",
        "290|0"}},
      {"section settings with a type and no geometry", settings, DwgVersion::AC1024,
       {"100|AcDbSectionSettings", "90|0", "91|1", "1|SectionTypeSettings", "90|1", "91|0", "92|0", "331|0", "1|",
        "93|0", "3|SectionTypeSettingsEnd"}},
      {"section settings with one geometry entry", with_geometry, DwgVersion::AC1024,
       {"100|AcDbSectionSettings", "90|0", "91|1", "1|SectionTypeSettings", "90|1", "91|0", "92|0", "331|0", "1|",
        "93|1", "2|SectionGeometrySettings", "90|2", "91|3", "92|4", "62|5", "8|L", "6|T", "40|1.5", "1|P", "370|25",
        "70|11", "71|12", "72|13", "2|ANSI31", "41|0.5", "42|2.5", "43|3.5", "3|SectionGeometrySettingsEnd",
        "3|SectionTypeSettingsEnd"}},
      {"a spatial index half a day in", index, DwgVersion::AC1024,
       {"100|AcDbIndex", "40|2451545.5", "100|AcDbSpatialIndex"}},
      {"a sun study of mode 1 without a range", study, DwgVersion::AC1024,
       {"100|AcDbSunStudy", "90|0", "1|", "2|", "70|1", "291|0", "91|0", "292|0", "91|0", "74|0", "75|0", "76|0",
        "77|0", "40|0.0", "293|0", "294|0", "340|0", "341|0", "342|0", "343|0"}},
      {"a sun study of mode 0 with a range", sheet_study, DwgVersion::AC1024,
       {"100|AcDbSunStudy", "90|0", "1|", "2|", "70|0", "290|0", "3|Set", "4|Sub", "291|0", "91|0", "292|1", "93|7",
        "94|9", "95|1", "91|0", "74|0", "75|0", "76|0", "77|0", "40|0.0", "293|0", "294|0", "340|0", "341|0",
        "342|0", "343|0"}},
      {"a sun of a true colour", sun, DwgVersion::AC1024,
       {"100|AcDbSun", "90|0", "290|0", "63|7", "421|16777215", "40|0.0", "291|0", "91|0", "92|0", "292|0", "70|0",
        "71|0", "280|0"}},
      {"a VBA project without project bytes", VbaProject{}, DwgVersion::AC1024, {"100|AcDbVbaProject", "90|0"}},
      {"render global settings of nine distinct values", RenderGlobal{1, 2, 3, true, "out.png", 640, 480, true, false},
       DwgVersion::AC1024,
       {"100|AcDbRenderGlobal", "90|1", "90|2", "90|3", "290|1", "1|out.png", "90|640", "90|480", "290|1", "290|0"}},
      {"a data link without custom entries", DataLinkRecord{}, DwgVersion::AC1024,
       {"100|AcDbDataLink", "1|", "300|", "301|", "302|", "90|0", "91|0", "92|0", "170|0", "171|0", "172|0",
        "173|0", "174|0", "175|0", "176|0", "177|0", "93|0", "304|", "94|0", "305|CUSTOMDATA", "1|DATAMAP_BEGIN",
        "309|DATAMAP_END", "360|0"}},
      {"a detail view style at AC1027", detail, DwgVersion::AC1027,
       prefixed({"100|AcDbModelDocViewStyle", "70|0", "3|Detail", "290|0"}, detail_tail)},
      {"a detail view style at AC1032 repeats its description", detail, DwgVersion::AC1032,
       prefixed({"100|AcDbModelDocViewStyle", "70|0", "3|Detail", "290|0", "300|Detail", "90|0"}, detail_tail)},
      {"a view orientation: two points under 10", ViewRepOrientation{{Vector3{1, 0, 0}, Vector3{0, 1, 0},
                                                                      Vector3{0, 0, 1}}},
       DwgVersion::AC1024,
       {"100|AcDbViewRepOrientation", "10|1.0", "20|0.0", "30|0.0", "10|0.0", "20|1.0", "30|0.0", "210|0.0",
        "220|0.0", "230|1.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A non-fatal check, so one wrong record does not hide the others. The trace adds the name of
    // the case, since the group lists alone do not say which kind they belong to.
    EXPECT_EQ(body_groups(c.body, c.version), c.expected);
  }
  // Records of zero values, written group by group in the order of their
  // group lists: a group under the wrong code or out of place shows.
  const auto zeros = [](std::initializer_list<int> codes) {
    Groups out;
    for (const int code : codes) {
      // Real groups print zero as 0.0 and integer groups as 0, so the code has to decide the form:
      // zeros({90, 1, 40}) gives 90\|0, 1\| and 40\|0.0. Point codes such as 10 are outside these
      // ranges, which is why the point path case is spelled out by hand.
      const bool real = (code >= 40 && code <= 49) || (code >= 140 && code <= 149);
      // Code 1 is the sole text code handled here. A list with another text code, such as 2 or
      // 300, would expect 0 in place of an empty text and has to be written out instead.
      const bool text = code == 1;
      out.push_back(std::to_string(code) + (text ? "|" : real ? "|0.0" : "|0"));
    }
    return out;
  };
  // With all values zero, only the order of the codes and their number form tell the groups apart.
  // Swapping two neighbours of the same code in this list changes nothing, while a real moved past
  // an integer does show.
  const Groups mental_ray_tail = zeros({90, 90, 90, 70, 40, 40, 40, 40, 40, 40, 70, 290, 290, 90, 90, 90, 290, 90,
                                        290, 40, 90, 90, 90, 90, 290, 90, 290, 290, 290, 40, 40, 40, 70, 70, 40,
                                        70, 70, 290, 1, 90, 70, 90, 290, 40});
  // The mental-ray case uses the common preset part at AC1027 without a further 290 after the
  // display index. That trailing flag belongs to the plain render settings, so sharing the whole
  // common part between the kinds would break this case.
  const std::vector<Case> sequences = {
      {"mental-ray settings", MentalRayRenderSettings{}, DwgVersion::AC1027,
       prefixed(prefixed({"100|AcDbRenderSettings", "90|1"}, zeros({1, 290, 290, 290, 290, 1, 1, 90})),
                prefixed({"100|AcDbMentalRayRenderSettings"}, mental_ray_tail))},
      {"a render entry", RenderEntry{}, DwgVersion::AC1024,
       prefixed({"100|AcDbRenderEntry"}, zeros({90, 1, 1, 1, 90, 90, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70,
                                                70, 70, 40, 90, 90, 90, 90, 90}))},
      {"a render environment", RenderEnvironment{}, DwgVersion::AC1024,
       prefixed({"100|AcDbRenderEnvironment"}, zeros({90, 290, 290, 280, 280, 280, 40, 40, 40, 40, 290, 1}))},
      {"render global settings", RenderGlobal{}, DwgVersion::AC1024,
       prefixed({"100|AcDbRenderGlobal"}, zeros({90, 90, 90, 290, 1, 90, 90, 290, 290}))},
      {"a motion path", MotionPath{}, DwgVersion::AC1024,
       prefixed({"100|AcDbMotionPath"}, zeros({90, 340, 340, 340, 90, 90, 290}))},
      {"a curve path", CurvePath{}, DwgVersion::AC1024, prefixed({"100|AcDbCurvePath"}, zeros({90, 340}))},
      {"a point path", PointPath{}, DwgVersion::AC1024,
       {"100|AcDbPointPath", "90|0", "10|0.0", "20|0.0", "30|0.0"}},
      {"device properties", TvDeviceProperties{}, DwgVersion::AC1024,
       prefixed({"100|AcDbTvDeviceProperties"}, zeros({90, 70, 91, 160, 161, 162, 92, 40, 41}))},
  };
  for (const Case& c : sequences) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(body_groups(c.body, c.version), c.expected);
  }
  // The section view style ends with its hatch angles and their count.
  const Groups groups = body_groups(section);
  // Stops the test before the range of the last six groups is formed, since stepping back six
  // places from the end of a shorter vector is undefined.
  ASSERT_GE(groups.size(), 6u);
  // The last six groups are the hatch scale, the transparency, two flags, the number of angles and
  // then the one angle. The count stands before the values it counts.
  EXPECT_EQ(Groups(groups.end() - 6, groups.end()), (Groups{"40|4.5", "90|33", "290|0", "290|0", "90|1", "40|0.5"}));
  // After the bend line: its length, the end line length, then the overshoot.
  const Groups bend = {"40|1.0", "40|2.0", "40|3.0", "71|3"};
  // Looks for the four groups as one unbroken run at any place in the output. The lengths 1.0, 2.0
  // and 3.0 all use code 40, so their distinct values are what prove the order, and the 71\|3
  // after them fixes where the run ends.
  EXPECT_NE(std::search(groups.begin(), groups.end(), bend.begin(), bend.end()), groups.end());
}

// A case has no version of its own. The group test writes it at the default AC1024, and the
// round-trip test uses only the name and the body, at two releases.
struct ListAndRunCase {
  const char* name;
  ExtendedObjectBody body;
  Groups expected;
};

// Records with lists and fixed runs, each field set apart, with the groups
// each writes after its head.
std::vector<ListAndRunCase> list_and_run_cases() {
  using Case = ListAndRunCase;
  PartialViewingIndex partial;
  partial.has_entries = true;
  // Handles are written as upper-case hexadecimal without a prefix, so 0x3A must appear as 3A. A
  // writer that used decimal would give 58 and fail.
  partial.entries = {PartialViewingEntry{{1, 2, 3}, {4, 5, 6}, 0x3A}};
  LightList lights;
  lights.class_version = 1;
  // The record names the light first, but the groups put the handle under 5 before the name under
  // 1, after a count of 2 for the whole list.
  lights.lights = {LightListEntry{"Lamp", 0x4B}, LightListEntry{"Spot", 0x4C}};
  GradientBackground gradient{1, {11, 12, 13}, 0.25, 0.5, 0.75};
  // Two groups in a row use code 90 here: the class version and the first value of the run. The
  // values 1 and 21 keep them apart, and the rest of the run goes up from 91 to 95.
  GroundPlaneBackground ground{1, {21, 22, 23, 24, 25, 26}};
  RapidRtRenderEnvironment ibl{1, true, "sky.hdr", 1.5, true, 0x5D};
  // The three switches go under 290, 291 and 292. This case writes 1, 0, 1 and the untiled one 1,
  // 1, 0, so the first pair differs here, the outer pair differs there, and the last pair differs
  // in both.
  ImageBackground image{1, "back.png", true, false, true, {0.125, 0.25}, {2.0, 3.0}};
  // Tile off while fit to screen and keep aspect ratio are on: with the case
  // above, each of the three switches differs from each other in one case.
  ImageBackground untiled{1, "back.png", true, true, false, {0.0, 0.0}, {1.0, 1.0}};
  SkylightBackground sky{1, 0x6E};
  SolidBackground solid{1, 255};
  PointCloudColorMap color_map;
  color_map.class_version = 3;
  // The three scheme names are written one after another under 1 with no count of their own
  // between them, unlike the ramps, which follow their count.
  color_map.schemes = {"Red", "Green", "Blue"};
  PointCloudColorRamp ramp;
  ramp.name = "Heat";
  ramp.value = 7;
  ramp.steps = {PointCloudColorStep{100, true}, PointCloudColorStep{200, false}};
  ramp.second_text = "End";
  // Only the first ramp list is filled. The second still writes its count, which is the closing
  // 90\|0, and leaving it out would shift whatever a reader takes next.
  color_map.first_ramps = {ramp};
  NavisworksModelDef navis{2, "site.nwd", true, {1, 2, 3}, {4, 5, 6}, false};
  ContextDataManager context;
  context.manager = 0x70;
  ContextSubManager sub;
  sub.handle = 0x71;
  // Each entry writes its handle under 350 before its name under 3, the reverse of the field
  // order. The number of entries stands before them under 91.
  sub.entries = {ContextDataEntry{"1:1", 0x72}, ContextDataEntry{"1:2", 0x73}};
  // The second sub-manager has no entries and ends at 91\|0. It shows that the count is written
  // for an empty list too, and that the next sub-manager starts with its own 340.
  context.sub_managers = {sub, ContextSubManager{0x74, {}}};
  SunStudy dated;
  dated.output_type = 1;
  dated.dates = {SunStudyDate{2451545, 3600}};
  // Dates and hours both write their count under 91, with the range flag 292 between them. One
  // date and two hours make the counts 1 and 2, so exchanged lists would show.
  dated.hours = {true, false};
  DataLinkRecord link;
  // An entry puts its handle under 330 before its text under 304, and both stand between the
  // DATAMAP markers.
  link.custom_data = {DataLinkCustomItem{"cell", 0x81}};
  PersSubentMgr pers;
  // Everything in this record goes under 90, so position alone gives a group its meaning: five
  // words, then 2 with 6 and 7, then 1 with 8. Different list lengths reveal a count taken from
  // the wrong list.
  pers.words = {1, 2, 3, 4, 5};
  pers.first = {6, 7};
  pers.second = {8};
  GeoMapImage geo;
  geo.class_version = 1;
  geo.position = {1, 2, 3};
  // The size has two coordinates, under 13 and 23, and no third group 33 follows, while the
  // position before it uses all of 10, 20 and 30.
  geo.size = {4, 5};
  geo.display_options = 6;
  geo.display = true;
  geo.brightness = 50;
  geo.contrast = 60;
  geo.fade = 70;
  ViewRepModelSpaceSource source;
  source.flag = true;
  source.words = {1, 2, 3, 4, 5, 6};
  // Only the first and the last of the sixteen matrix values are set. They pin both ends of the
  // run, so a value too many or too few moves the 2.0 out of place.
  source.transform[0] = 1.0;
  source.transform[15] = 2.0;
  source.words2 = {7, 8};
  source.own_handle = 0x91;
  source.source.word90 = 9;
  source.source.words70 = {10, 11};
  source.source.bytes = {1, 2, 3, 4, 5, 6, 7, 8};
  source.handles = {0x92, 0x93};
  source.words3 = {12, 13};
  source.handle350 = 0x94;
  Groups source_groups = {"100|AcDbViewRepSource", "100|AcDbViewRepModelSpaceSource", "290|1", "90|1", "90|2",
                          "90|3", "90|4", "90|5", "90|6", "40|1.0"};
  // Fills in the fourteen values between the first and the last of the matrix: 1 + 14 + 1 = 16
  // groups under 40.
  for (int i = 0; i < 14; ++i) source_groups.push_back("40|0.0");
  const Groups source_tail = {"40|2.0", "90|7", "90|8", "5|91", "90|9", "70|10", "70|11", "280|1", "280|2",
                              "280|3", "280|4", "280|5", "280|6", "280|7", "280|8", "330|92", "330|93", "90|12",
                              "90|13", "350|94"};
  source_groups.insert(source_groups.end(), source_tail.begin(), source_tail.end());

  // The section definition case expects two subclass markers in a row, the cut definition before
  // the section definition, although the record is a single type. The selection set writes its
  // handle count under 90 right after another 90, so 1 and 2 differ on purpose in meaning and in
  // value.
  const std::vector<Case> cases = {
      {"a partial viewing index with one entry", partial,
       {"100|OdDbPartialViewingIndex", "90|1", "290|1", "10|1.0", "20|2.0", "30|3.0", "11|4.0", "21|5.0", "31|6.0",
        "330|3A"}},
      {"a light list of two lights", lights,
       {"100|AcDbLightList", "90|1", "90|2", "5|4B", "1|Lamp", "5|4C", "1|Spot"}},
      {"a gradient background", gradient,
       {"100|AcDbGradientBackground", "90|1", "90|11", "91|12", "92|13", "140|0.25", "141|0.5", "142|0.75"}},
      {"a ground-plane background", ground,
       {"100|AcDbGroundPlaneBackground", "90|1", "90|21", "91|22", "92|23", "93|24", "94|25", "95|26"}},
      {"an image-based lighting background", ibl,
       {"100|AcDbIBLBackground", "90|1", "290|1", "1|sky.hdr", "40|1.5", "290|1", "340|5D"}},
      {"an image background", image,
       {"100|AcDbImageBackground", "90|1", "300|back.png", "290|1", "291|0", "292|1", "140|0.125", "141|0.25",
        "142|2.0", "143|3.0"}},
      {"an untiled image background", untiled,
       {"100|AcDbImageBackground", "90|1", "300|back.png", "290|1", "291|1", "292|0", "140|0.0", "141|0.0",
        "142|1.0", "143|1.0"}},
      {"a sky background", sky, {"100|AcDbSkyBackground", "90|1", "340|6E"}},
      {"a solid background", solid, {"100|AcDbSolidBackground", "90|1", "90|255"}},
      {"a point cloud reactor", PointCloudDefReactor{4}, {"100|AcDbPointCloudDefReactor", "90|4"}},
      {"an extended point cloud reactor", PointCloudDefReactorEx{5}, {"100|AcDbPointCloudDefReactorEx", "90|5"}},
      {"a colour map with one ramp in its first list", color_map,
       {"100|AcDbPointCloudColorMap", "70|3", "1|Red", "1|Green", "1|Blue", "90|1", "1|Heat", "70|7", "90|2",
        "91|100", "290|1", "91|200", "290|0", "1|End", "90|0"}},
      {"a model definition", navis,
       {"100|AcDbNavisworksModelDef", "70|2", "1|site.nwd", "290|1", "10|1.0", "20|2.0", "30|3.0", "11|4.0",
        "21|5.0", "31|6.0", "290|0"}},
      {"a context data manager with two sub-managers", context,
       {"100|AcDbContextDataManager", "340|70", "90|2", "340|71", "91|2", "350|72", "3|1:1", "350|73", "3|1:2",
        "340|74", "91|0"}},
      {"a sun study with a date and two hours", dated,
       {"100|AcDbSunStudy", "90|0", "1|", "2|", "70|1", "291|0", "91|1", "90|2451545", "90|3600", "292|0", "91|2",
        "290|1", "290|0", "74|0", "75|0", "76|0", "77|0", "40|0.0", "293|0", "294|0", "340|0", "341|0", "342|0",
        "343|0"}},
      {"a data link with a custom entry", link,
       {"100|AcDbDataLink", "1|", "300|", "301|", "302|", "90|0", "91|0", "92|0", "170|0", "171|0", "172|0",
        "173|0", "174|0", "175|0", "176|0", "177|0", "93|0", "304|", "94|1", "305|CUSTOMDATA", "1|DATAMAP_BEGIN",
        "330|81", "304|cell", "309|DATAMAP_END", "360|0"}},
      {"a persistent sub-entity manager", pers,
       {"100|AcDbPersSubentManager", "90|1", "90|2", "90|3", "90|4", "90|5", "90|2", "90|6", "90|7", "90|1",
        "90|8"}},
      {"a geographic map image", geo,
       {"100|AcDbGeomapImage", "90|1", "10|1.0", "20|2.0", "30|3.0", "13|4.0", "23|5.0", "70|6", "280|1", "281|50",
        "282|60", "283|70"}},
      {"a view source manager", ViewRepSourceMgr{true, 0xA1, 3},
       {"100|AcDbViewRepSourceMgr", "290|1", "350|A1", "90|3"}},
      {"a standard view", ViewRepStandard{{1, 2, 3, 4, 5, 6}},
       {"100|AcDbViewRepStandard", "90|1", "90|2", "90|3", "90|4", "90|5", "90|6"}},
      {"a section definition", ViewRepSectionDefinition{1, 0.5, 2, 3},
       {"100|AcDbViewRepCutDefinition", "100|AcDbViewRepSectionDefinition", "90|1", "40|0.5", "90|2", "90|3"}},
      {"a model-space selection of two", SyModelSpaceViewSelSet{1, {0xB1, 0xB2}},
       {"100|AcDbViewRepModelSpaceViewSelSet", "90|1", "90|2", "330|B1", "330|B2"}},
      {"a model-space view source", source, source_groups},
  };
  return cases;
}

// A group under the wrong code, out of place or taken from the wrong field
// shows.
TEST(ExtendedTypedWriter, GroupSequencesOfListsAndFixedRuns) {
  for (const ListAndRunCase& c : list_and_run_cases()) {
    SCOPED_TRACE(c.name);
    // The body is passed by value, so the case keeps its record and can be named and compared
    // after the helper has moved its own copy into the object.
    EXPECT_EQ(body_groups(c.body), c.expected);
  }
}

// Kinds written as their head alone, and a kind without a typed writer, keep
// their former output.
TEST(ExtendedTypedWriter, HeadOnlyKindsAreNotTyped) {
  EXPECT_FALSE(typed_extended_kind(AcmeScope{}));
  // The name is close to ViewRepOrientation, which does have a typed writer and writes its points.
  // The two are separate alternatives and must not be treated alike.
  EXPECT_FALSE(typed_extended_kind(ViewRepOrientationDef{}));
  EXPECT_TRUE(typed_extended_kind(Sun{}));
  Fixture f;
  EXPECT_FALSE(write_typed_extended_body(f.writer, DwgVersion::AC1024, AcmeScope{}));
  // The body writer reports an untyped kind by returning false, and it must do so before it writes
  // anything. Groups left behind here would end up in the output of whatever the caller writes
  // instead.
  EXPECT_TRUE(f.writer.output().empty());
}

// A point cloud definition, plain or extended, writes its validity under 280
// as a boolean (five spaces and the digit) and its point count as a 64-bit
// number without padding.
TEST(ExtendedTypedWriter, PointCloudDefinitionBody) {
  // The point count is larger than 4294967295, the most that 32 bits can hold. Cut to 32 bits it
  // would come out as 705032704.
  const PointCloudDef def{2, "scan.rcp", true, 5000000000ull, {0, 0, 0}, {1, 2, 3}};
  // Compared as raw text, because the group lists of the other tests do not show padding. Group
  // codes are filled to three places and the small integers to six, while the 64-bit count and the
  // texts start at the left edge. There is no head or subclass marker, since the body writer is
  // called directly.
  const std::string expected =
      " 90\r\n     2\r\n  1\r\nscan.rcp\r\n280\r\n     1\r\n160\r\n5000000000\r\n"
      " 10\r\n0.0\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n 11\r\n1.0\r\n 21\r\n2.0\r\n 31\r\n3.0\r\n";
  // The extended definition wraps the plain one and must give the same bytes. The index after the
  // comparison tells which of the two failed.
  for (const ExtendedObjectBody& body : {ExtendedObjectBody(def), ExtendedObjectBody(PointCloudDefEx{def})}) {
    Fixture f;
    EXPECT_TRUE(write_typed_extended_body(f.writer, DwgVersion::AC1024, body));
    EXPECT_EQ(f.writer.output(), expected) << body.index();
  }
}

// A data table writes its shape and then each column with one group per cell
// by the column's type; a table that fails its check writes nothing of itself
// and is named among the write's notes.
TEST(ExtendedTypedWriter, DataTableColumnsAndItsCheck) {
  // Builds a column for one row. Handles of a type 5 column go into cells, and the other types
  // used here put their value into values, so a column fills just one of the two lists.
  const auto column = [](std::string name, std::int32_t type, std::vector<DataItem::Value> values,
                         std::vector<std::uint64_t> cells = {}) {
    DataTableColumn c;
    c.name = std::move(name);
    c.value_type = type;
    c.row_count = 1;
    c.values = std::move(values);
    c.cells = std::move(cells);
    return c;
  };
  ExtendedObject object;
  object.common.handle = 0x80;
  object.common.owner = 0x10;
  object.sub_kind = 33;
  DataTable table;
  table.flags = 1;
  table.row_count = 1;
  table.name = "Parts";
  // One column for each of the five types. The type chooses the group of the cell: 1 gives 93, 2
  // gives 40, 3 gives 3, 4 gives a point under 10, 20 and 30, and 5 gives a handle under 331.
  table.columns = {column("N", 1, {std::int32_t{5}}), column("L", 2, {2.5}),
                   column("S", 3, {std::string("bolt")}), column("P", 4, {Vector3{1, 2, 3}}),
                   column("H", 5, {}, {0x2A})};
  // A table travels in a field of its own, and record stays unset. That is why body_groups is not
  // used here and the type name is passed as a text.
  object.data_table = table;
  Fixture f;
  EXPECT_TRUE(write_extended_object(f.context, object, "DATATABLE"));
  Groups groups = f.groups();
  ASSERT_GE(groups.size(), 3u);
  EXPECT_EQ(groups[0], "0|DATATABLE");
  const Groups expected = {"100|AcDbDataTable", "70|1", "90|5", "91|1", "1|Parts",
                           "92|1", "2|N", "93|5", "92|2", "2|L", "40|2.5", "92|3", "2|S", "3|bolt",
                           "92|4", "2|P", "10|1.0", "20|2.0", "30|3.0", "92|5", "2|H", "331|2A"};
  ASSERT_GE(groups.size(), expected.size());
  // Compares from the end backwards, so the length of the head does not matter. The size check
  // before it keeps the start of this range inside the vector.
  EXPECT_EQ(Groups(groups.end() - static_cast<std::ptrdiff_t>(expected.size()), groups.end()), expected);
  EXPECT_TRUE(f.context.diagnostics.empty());

  // The second column holds no cell for its one row.
  table.columns = {column("N", 1, {std::int32_t{5}}), column("L", 2, {})};
  // The first column is valid and comes before the faulty one, so a writer that checked each
  // column just before writing it would leave part of the table in the output.
  object.data_table = table;
  // A new fixture starts with empty output and no notes, so what is checked below comes from the
  // failing write alone.
  Fixture failed;
  EXPECT_FALSE(write_extended_object(failed.context, object, "DATATABLE"));
  EXPECT_TRUE(failed.writer.output().empty());
  // Fatal, because the next line takes the first note and there must be one.
  ASSERT_EQ(failed.context.diagnostics.size(), 1u);
  const std::string& note = failed.context.diagnostics[0];
  EXPECT_NE(note.find("DATATABLE column L has 0 cells, expected 1"), std::string::npos) << note;
}

// A view representation with a segment entry, a spline entry, named handle
// lists of three handles and of none, the optional handle and the optional
// entry block: every group in record order.
TEST(ExtendedTypedWriter, ViewRepWritesItsRecordInOrder) {
  ViewRep rep;
  rep.words = {3, 4, 5, 6, 7};
  rep.first_name = "Base";
  rep.second_name = "Front";
  // Values under 160 are written in decimal and not as handles are: 0x1234 becomes 4660, and
  // further on 0x4444 becomes 17476.
  rep.value1 = 0x1234;
  rep.flag1 = true;
  // Every word, value and flag of its own, so that a field written from its neighbour shows.
  rep.words2 = {13, 14};
  rep.word3 = 15;
  rep.value2 = 0x2222;
  rep.source.word90 = 16;
  rep.source.words70 = {17, 18};
  rep.word4 = 21;
  // The expected number is 3 * 4294967296 + 3 = 12884901891. Both halves are 3, so losing the
  // upper one would leave just 3.
  rep.value3 = 0x300000003;  // past 32 bits: 160 is a 64-bit group
  rep.words5 = {19, 20};
  rep.real = 3.5;
  rep.handle340 = 0x68;
  rep.flag2 = true;
  rep.word70 = 22;
  rep.handles2 = {0x69, 0x6A};
  rep.handle330 = 0x6B;
  rep.words6 = {23, 24};
  rep.value4 = 0x4444;
  rep.words7 = {25, 26};
  rep.value5 = 0x5555;
  rep.source.bytes = {1, 2, 3, 4, 5, 6, 7, 8};
  // Goes under 280 directly after the eight bytes of the source, so the run must read 1 to 9
  // without a gap.
  rep.byte = 9;
  rep.transform[0] = 1.0;
  rep.transform[15] = 2.0;
  ViewRepItem segment;
  segment.words = {11, 12};
  // One handle with its flag writes the count 1, then 330\|51 and 290\|1. The entries without
  // pairs still write a count of 0.
  segment.pairs = {{0x51, true}};
  segment.geometry_kind = 19;
  segment.geometry = ViewRepSegment{{Vector3{1, 2, 3}, Vector3{4, 5, 6}}};
  segment.final_flag = true;
  ViewRepItem spline;
  spline.geometry_kind = 42;
  ViewRepSpline curve;
  curve.flags = {true, false};
  curve.word = 3;
  curve.real = 0.5;
  // Each of the three spline lists writes its count, then its two words, then its elements. The
  // first gives 1, 1, 2 and 0.25, the second is empty and gives just 0, 3, 4, and the third gives
  // 1, 5, 6 and the point.
  curve.list_words = {{{1, 2}, {3, 4}, {5, 6}}};
  curve.first = {0.25};
  curve.points = {Vector3{7, 8, 9}};
  spline.geometry = curve;
  ViewRepItem bare;
  // Such an entry is written with kind 0 and not with its stored 99, so a reader is not told to
  // expect geometry that does not follow.
  bare.geometry_kind = 99;  // a kind without geometry
  rep.items = {segment, spline, bare};
  // The place of a handle in this array fixes its group code: 330, 330, 340, 360, 360, 330, 330.
  // Reordering the array would change what kind of reference each one becomes.
  rep.handles = {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67};
  rep.point = {1.5, 2.5};
  // Unequal lengths, three and none, show that each list writes its own count under 70 after its
  // name.
  rep.named_handles = {{"Edges", {0x71, 0x72, 0x73}}, {"None", {}}};
  rep.optional_handle = 0x81;
  // A set block writes 290\|1, its name, its word, the number of entries under 91 and then each
  // entry under 281, 280 and 332. The last handle follows it in either case.
  rep.block = ViewRepOptionalBlock{"Block", 4, {ViewRepBlockEntry{2, 1, 0x91}}};
  rep.last_handle = 0xA1;

  Groups expected = {"100|AcDbViewRep", "90|3", "90|4", "90|5", "90|6", "90|7", "1|Base", "90|13", "90|14",
                     "1|Front", "160|4660", "290|1", "90|15", "160|8738", "90|16", "70|17", "70|18", "280|1", "280|2",
                     "280|3", "280|4", "280|5", "280|6", "280|7", "280|8", "280|9", "40|1.0"};
  for (int i = 0; i < 14; ++i) expected.push_back("40|0.0");
  const Groups rest = {
      "40|2.0", "90|21", "160|12884901891", "90|19", "90|20",
      // the entries
      "90|3",
      "90|11", "90|12", "90|1", "330|51", "290|1", "90|0", "290|0", "90|19", "10|1.0", "20|2.0", "30|3.0",
      "10|4.0", "20|5.0", "30|6.0", "290|1",
      "90|0", "90|0", "90|0", "90|0", "290|0", "90|42", "70|1", "70|0", "90|3", "40|0.5", "90|1", "90|1", "90|2",
      "40|0.25", "90|0", "90|3", "90|4", "90|1", "90|5", "90|6", "10|7.0", "20|8.0", "30|9.0", "290|0",
      "90|0", "90|0", "90|0", "90|0", "290|0", "90|0", "290|0",
      // the handle block
      "330|61", "330|62", "340|63", "360|64", "360|65", "330|66", "330|67", "10|1.5", "20|2.5", "40|3.5",
      "340|68", "290|1", "70|22", "330|69", "330|6A",
      // the named lists
      "90|2", "1|Edges", "70|2", "330|71", "330|72", "330|73", "1|None", "70|0",
      // the tail
      "90|1", "360|81", "290|0", "330|6B", "90|23", "90|24", "160|17476", "90|25", "90|26", "160|21845", "290|1", "1|Block",
      "90|4", "91|1", "281|2", "280|1", "332|91", "340|A1"};
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(body_groups(rep), expected);

  // Without the optional handle and block the flags say so and nothing follows them.
  rep.optional_handle.reset();
  // Resetting both leaves the rest of the record as it was, because body_groups received a copy.
  // The tail below can therefore be compared with the one above value by value.
  rep.block.reset();
  const Groups groups = body_groups(rep);
  ASSERT_GE(groups.size(), 12u);
  // Begins at the 70\|0 of the empty named list. The 90\|0 stands for the absent handle and has no
  // 360 after it, and the 290\|0 before the last handle stands for the absent block.
  EXPECT_EQ(Groups(groups.end() - 12, groups.end()),
            (Groups{"70|0", "90|0", "290|0", "330|6B", "90|23", "90|24", "160|17476", "90|25", "90|26", "160|21845",
                    "290|0", "340|A1"}));
}

// Gives the fields that the three preset kinds share, or null for another kind, so it serves as
// both filter and accessor. The pointer refers into the body and is valid only as long as that
// body lives and keeps its alternative.
const RenderSettingsCommon* preset_head(const ExtendedObjectBody& body) {
  if (const auto* r = std::get_if<RenderSettings>(&body)) return &r->common;
  if (const auto* r = std::get_if<MentalRayRenderSettings>(&body)) return &r->common;
  if (const auto* r = std::get_if<RapidRtRenderSettings>(&body)) return &r->common;
  return nullptr;
}

// The document written as DXF at `version` and read back by the codec's own
// DXF reader; none when either step fails.
std::optional<CadDocument> through_dxf(const CadDocument& document, DwgVersion version) {
  // The release is given apart from the document, so the caller decides the target form. The
  // document is passed by address and has to outlive the call.
  auto output = write_dxf_document({&document, static_cast<std::uint8_t>(version), false});
  if (!output.ok()) return std::nullopt;
  return read_dxf_text_document(output->bytes);
}

// Every render preset written to DXF comes back from the DXF reader with
// each field it had: the four head flags in their places, the predefined
// flag after the display index (RENDERSETTINGS from AC1027) or at the end of
// the RapidRT part, the class version through both release adjustments. The
// sample drawings hold mental-ray presets (AC1015, AC1027) and RapidRT ones
// (AC1027), all with the environment-image flag set; a plain preset with
// the flags set apart covers the kind the samples lack.
TEST(ExtendedTypedWriter, RenderPresetsComeBackFromDxf) {
  // A fatal check inside the lambda leaves only the lambda, so a document that fails does not keep
  // the later releases and samples from being checked.
  const auto check_presets = [](const CadDocument& source, DwgVersion version) {
    std::size_t presets = 0;
    const std::optional<CadDocument> back = through_dxf(source, version);
    ASSERT_TRUE(back.has_value());
    for (const auto& [handle, object] : source.objects) {
      const ExtendedObject* written = object.as<ExtendedObject>();
      // Skips objects of other classes, extended objects without a decoded record and records that
      // are not presets, so the dereferences below hold.
      if (written == nullptr || !written->record || preset_head(written->record->body) == nullptr) continue;
      ++presets;
      SCOPED_TRACE(handle);
      const CadObject* found = back->objects.find(handle);
      const ExtendedObject* read = found != nullptr ? found->as<ExtendedObject>() : nullptr;
      // Fatal, because the comparisons below read through this record. The same holds for the
      // head, which is null when the object came back as another kind.
      ASSERT_TRUE(read != nullptr && read->record);
      const RenderSettingsCommon* head = preset_head(read->record->body);
      ASSERT_NE(head, nullptr);
      const RenderSettingsCommon& expected = *preset_head(written->record->body);
      // These three fields depend on group position or release. Comparing them singly names the
      // culprit, where the comparison of the whole body can only say that something differs.
      EXPECT_EQ(head->environment_image_enabled, expected.environment_image_enabled);
      EXPECT_EQ(head->predefined, expected.predefined);
      EXPECT_EQ(head->class_version, expected.class_version);
      EXPECT_TRUE(read->record->body == written->record->body);
    }
    // Without this a document with no presets, or a filter that skips them all, would pass without
    // a single comparison.
    EXPECT_GT(presets, 0u);
  };

  for (const DwgVersion version : {DwgVersion::AC1024, DwgVersion::AC1027, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    document.version = version;
    // Objects are found again by handle, so these numbers must stay clear of the ones new_document
    // already uses.
    std::uint64_t handle = 0x900;
    // From AC1027 on, the environment and predefined flags are opposite in both presets, so a swap
    // shows in each. At AC1024 predefined stays false, as a true value has no group to travel in
    // and would come back different.
    for (const bool environment : {false, true}) {
      RenderSettings preset;
      preset.common.class_version = 2;
      preset.common.name = environment ? "Lit" : "Plain";
      preset.common.back_faces_enabled = true;
      preset.common.environment_image_enabled = environment;
      preset.common.environment_image_file = "sky.hdr";
      preset.common.description = "A preset";
      preset.common.display_index = 4;
      // The predefined flag exists in the DXF form from AC1027 only.
      preset.common.predefined = !environment && version != DwgVersion::AC1024;
      ExtendedObject object;
      object.common.handle = handle;
      object.common.owner = document.header.named_objects_dictionary_handle;
      // The preset is turned into a temporary variant just to ask for its index, which keeps
      // sub_kind in step with the record stored on the next line.
      object.sub_kind = static_cast<std::uint8_t>(ExtendedObjectBody(preset).index());
      object.record = std::make_shared<const ExtendedObjectRecord>(ExtendedObjectRecord{preset});
      document.objects.insert(handle++, CadObject(std::move(object)));
    }
    check_presets(document, version);
  }

  // Stands after the built presets, so those are checked whether or not the sample drawings are at
  // hand.
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"807_1.dwg", "dimtad-dimjust.dwg", "gh109_1.dwg"}) {
    SCOPED_TRACE(name);
    const std::optional<CadDocument> source = read_sample_document(vorn::testdata::find_sample(root, name));
    ASSERT_TRUE(source.has_value());
    // Each sample is written at its own release, which puts the class version through the
    // adjustment that belongs to that release.
    check_presets(*source, source->version);
  }
}

// The same records, and device properties and paths with values set apart,
// written to DXF come back from the DXF reader as they were.
TEST(ExtendedTypedWriter, ListAndRunRecordsComeBackFromDxf) {
  std::vector<std::pair<std::string, ExtendedObjectBody>> records;
  for (const ListAndRunCase& c : list_and_run_cases()) {
    // The DXF reader takes ACDBPERSSUBENTMANAGER into the associative family.
    if (std::holds_alternative<PersSubentMgr>(c.body)) continue;
    records.emplace_back(c.name, c.body);
  }
  // The group sequence test covers these three kinds with zero values only. Distinct values here
  // reveal two fields exchanged between writer and reader under equal codes.
  TvDeviceProperties device;
  device.class_version = 1;
  device.value70 = 2;
  device.value91 = 3;
  device.values160 = {4, 5, 6};
  device.value92 = 7;
  device.reals = {0.5, 1.5};
  records.emplace_back("device properties", device);
  records.emplace_back("a curve path", CurvePath{1, 0x2C});
  MotionPath motion;
  motion.class_version = 1;
  motion.camera_path = 0x2D;
  motion.target_path = 0x2E;
  motion.view = 0x2F;
  motion.frame_count = 30;
  motion.frame_rate = 24;
  motion.corner_deceleration = true;
  records.emplace_back("a motion path", motion);
  // The same records are written at both releases and must come back equal each time, so a group
  // that depends on the release has to be undone or skipped by the reader.
  for (const DwgVersion version : {DwgVersion::AC1024, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    document.version = version;
    std::vector<std::uint64_t> handles;
    std::uint64_t handle = 0x900;
    for (const auto& [name, body] : records) {
      ExtendedObject object;
      object.common.handle = handle;
      object.common.owner = document.header.named_objects_dictionary_handle;
      object.sub_kind = static_cast<std::uint8_t>(body.index());
      // Copies the body, because the same list is needed for the second release and as the
      // expected value below.
      object.record = std::make_shared<const ExtendedObjectRecord>(ExtendedObjectRecord{body});
      document.objects.insert(handle, CadObject(std::move(object)));
      // The handle is stored at the same position as its record, which is what lets the check
      // below pair them by index. It is raised only after its last use for this object.
      handles.push_back(handle++);
    }
    const std::optional<CadDocument> back = through_dxf(document, version);
    ASSERT_TRUE(back.has_value());
    for (std::size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(records[i].first);
      const CadObject* found = back->objects.find(handles[i]);
      const ExtendedObject* read = found != nullptr ? found->as<ExtendedObject>() : nullptr;
      if (read == nullptr || !read->record) {
        // Reports the lost record and goes on, so one kind the reader does not take does not hide
        // the results of the rest.
        ADD_FAILURE() << "no extended record";
        continue;
      }
      // Variants of different alternatives never compare equal, so this check separates a record
      // read as the wrong kind from one with a wrong field.
      EXPECT_EQ(read->record->body.index(), records[i].second.index());
      EXPECT_TRUE(read->record->body == records[i].second);
    }
  }
}

}  // namespace
}  // namespace kestrand
