// Render, lighting, section, view-representation, point-cloud, data-link,
// index and filter objects read from hand-written pairs and from a sample
// drawing into their typed bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "io/dxf/reader/dxf_document_reader.h"
#include "io/dxf/reader/section_reader/object_render_bodies.h"
#include "io/dxf/reader/section_reader/object_render_section_reader.h"
#include "objects/typed_records.h"
#include "reader_object_test_support.h"
#include "vorn/base/file.h"
#include "vorn/testing/sample_drawings.h"
#include "io/dxf/reader/sweep_support.h"

namespace kestrand {
namespace {

using RsPairs = std::vector<std::pair<int, std::string>>;

// Writes each pair as two lines, the code and then the value, as in a text DXF file. No closing 0
// pair is added here, so a caller that needs the record ended has to append one.
std::string rs_pairs_text(const RsPairs& pairs) {
  std::string out;
  for (const auto& [code, value] : pairs) out += std::to_string(code) + "\n" + value + "\n";
  return out;
}

// The pairs under the marker, after an owner pair: the first 330 outside a
// group is always the owner.
RsPairs rs_under(std::string_view marker, RsPairs pairs) {
  // Both insertions go to the front, so the marker must go in first to end up behind the owner:
  // AcDbSun with 90 of 1 becomes 330 FE, 100 AcDbSun, 90 1. Without the owner pair, the first 330
  // of the test's own values would be taken as the owner.
  pairs.insert(pairs.begin(), {100, std::string(marker)});
  pairs.insert(pairs.begin(), {330, "FE"});
  return pairs;
}

// An empty error means the read succeeded; otherwise the other two members keep their defaults.
struct RsRun {
  std::string error;
  RenderSectionRead read;
  std::string rest;  // the code and text of the pair left for the caller
};

// Reads one record whose pairs follow its type name; a 0 pair closes it.
RsRun read_rs_record(std::string_view type, const RsPairs& pairs, DwgVersion version = DwgVersion::AC1032,
                      bool closed = true) {
  RsRun run;
  std::string text = rs_pairs_text(pairs);
  // The closing 0 pair belongs to the next record, so the reader has to leave it in the stream for
  // its caller.
  if (closed) text += "0\nNEXT\n";
  auto opened = open_dxf_pair_stream(text);
  if (!opened.ok()) {
    run.error = opened.error().message();
    return run;
  }
  std::unique_ptr<DxfPairStream> stream = std::move(opened).value();
  CadResult<RenderSectionRead> read =
      read_render_section_record(*stream, type, static_cast<std::uint8_t>(version));
  if (!read.ok()) {
    run.error = read.error().message();
    return run;
  }
  run.read = std::move(read).value();
  // Taking one more pair shows where the reader stopped: 0 NEXT after a closed record, and an
  // empty rest when the input ended with the record.
  PairResult next = stream->next_group_pair();
  if (next.ok() && next.value()) run.rest = std::to_string(next.value()->code) + " " + next.value()->text;
  return run;
}

// Reads one record and returns a copy of its body, as the run that owns it ends with this
// function. A failure is recorded with non-fatal checks, since the fatal ones need a void
// function, and a default Body then lets the caller go on to its comparisons.
template <typename Body>
Body rs_body_of(std::string_view type, const RsPairs& pairs, DwgVersion version = DwgVersion::AC1032) {
  const RsRun run = read_rs_record(type, pairs, version);
  EXPECT_EQ(run.error, "") << type;
  const ExtendedObjectRecord* record = run.read.object.record.get();
  const Body* body = record != nullptr ? std::get_if<Body>(&record->body) : nullptr;
  if (body == nullptr) {
    ADD_FAILURE() << type << " gave no body of the expected kind";
    return Body{};
  }
  return *body;
}

TEST(ObjectRenderSection, FrameTakesTheCommonGroupsAside) {
  // The frame groups come first: 5 of 0 is passed over for 2A, the 102 groups give the reactor A
  // and the dictionary 3C, and the first 330 outside them, 1F, is the owner, which the later 99
  // does not replace.
  const RsRun run = read_rs_record(
      "LIGHTLIST", {{5, "0"}, {5, "2A"}, {102, "{ACAD_REACTORS"}, {330, "A"}, {102, "}"},
                    {102, "{ACAD_XDICTIONARY"}, {330, "77"}, {360, "3C"}, {102, "}"}, {330, "1F"}, {330, "99"},
                    {360, "55"}, {100, "AcDbLightList"}, {90, "1"}, {90, "2"}, {5, "B1"}, {1, "first"},
                    {5, "B2"}, {1, "second"}});
  ASSERT_EQ(run.error, "");
  const ExtendedObject& object = run.read.object;
  EXPECT_EQ(object.common.handle, 0x2Au) << "the first 5 that is not 0";
  EXPECT_EQ(object.common.reactors, (std::vector<std::uint64_t>{0xA}));
  EXPECT_EQ(object.common.extension_dictionary, std::optional<std::uint64_t>(0x3C));
  EXPECT_EQ(object.common.owner, 0x1Fu) << "a 330 inside the dictionary group is no owner";
  EXPECT_EQ(run.rest, "0 NEXT");
  const LightList list = std::get<LightList>(object.record->body);
  EXPECT_EQ(list.class_version, 1);
  // The first 90 is the version and the second the count. With the handle 2A already set, the 5
  // groups after the marker belong to the lights, each matched with a 1 text.
  EXPECT_EQ(list.lights, (std::vector<LightListEntry>{{"first", 0xB1}, {"second", 0xB2}}));

  // Without a 5 before the marker, the list's own B1 is taken as the record's handle. The single
  // light then gets the next 5, B2, while its name is still the first text.
  const RsRun no_handle =
      read_rs_record("LIGHTLIST", rs_under("AcDbLightList", {{90, "1"}, {90, "1"}, {5, "B1"}, {1, "a"}, {5, "B2"}}));
  EXPECT_EQ(no_handle.read.object.common.handle, 0xB1u);
  EXPECT_EQ(std::get<LightList>(no_handle.read.object.record->body).lights,
            (std::vector<LightListEntry>{{"a", 0xB2}}));
  // A count of 0 leaves the light pairs that follow unread.
  EXPECT_TRUE(rs_body_of<LightList>("LIGHTLIST", rs_under("AcDbLightList", {{90, "1"}, {90, "0"}, {5, "B1"}, {1, "x"}}))
                  .lights.empty());
  // The count asks for 200,000 lights and no light pairs follow, so the entries are defaults; the
  // list stops at the limit and the read is marked as capped.
  const RsRun many = read_rs_record("LIGHTLIST", rs_under("AcDbLightList", {{90, "1"}, {90, "200000"}}));
  EXPECT_EQ(std::get<LightList>(many.read.object.record->body).lights.size(), 100000u) << "at most 100,000 lights";
  EXPECT_TRUE(many.read.capped);

  // The end of the input closes a record as well as a 0 pair does: the 90 is kept, and there is no
  // error and nothing left over.
  const RsRun unclosed = read_rs_record("SUN", rs_under("AcDbSun", {{90, "4"}}), DwgVersion::AC1032, false);
  EXPECT_EQ(unclosed.error, "");
  EXPECT_EQ(unclosed.rest, "");
  EXPECT_EQ(std::get<Sun>(unclosed.read.object.record->body).class_version, 4);
}

TEST(ObjectRenderSection, TypeNamesPickTheirKind) {
  struct Case {
    const char* name;
    std::size_t kind;
  };
  // Letter case does not matter, and upper-casing covers more than ASCII, as the two escaped names
  // show. Their hex escapes end at the u and the l, which are no hex digits. SUNS is not a known
  // name and gives kind 0. Several names may share one kind, as the two of
  // RapidRtRenderEnvironment do.
  const Case cases[] = {
      {"SUN", render_body_kind<Sun>()},
      {"sun", render_body_kind<Sun>()},
      {"Sun", render_body_kind<Sun>()},
      {"SUNS", 0},
      {"\xC5\xBFun", render_body_kind<Sun>()},                    // long s
      {"layer\xEF\xAC\x81lter", render_body_kind<LayerFilter>()},  // the fi ligature upper-cases to FI
      {"RAPIDRTRENDERENVIRONMENT", render_body_kind<RapidRtRenderEnvironment>()},
      {"IBL_BACKGROUND", render_body_kind<RapidRtRenderEnvironment>()},
      {"COORDINATION_MODEL_DEFINITION", render_body_kind<NavisworksModelDef>()},
      {"ACDBSYMODELSPACEVIEWSELSET", render_body_kind<SyModelSpaceViewSelSet>()},
      {"ACDBPOINTCLOUDDEF_EX", render_body_kind<PointCloudDefEx>()},
      {"CSACDOCUMENTOPTIONS", render_body_kind<CsacDocumentOptions>()},
      {"ACMECOMMANDHISTORY", render_body_kind<AcmeCommandHistory>()},
      {"ACMESCOPE", render_body_kind<AcmeScope>()},
      {"ACMESTATEMGR", render_body_kind<AcmeStateMgr>()},
  };
  for (const Case& c : cases) {
    const RsRun run = read_rs_record(c.name, {{5, "2A"}, {100, "AcDbThing"}, {90, "1"}});
    EXPECT_EQ(run.error, "") << c.name;
    EXPECT_EQ(run.read.object.sub_kind, c.kind) << c.name;
    // A kind of 0 goes with no record at all, so callers have to check the pointer before they
    // read a body.
    EXPECT_EQ(run.read.object.record != nullptr, c.kind != 0) << c.name;
  }
}

TEST(ObjectRenderSection, SunAndSunStudy) {
  const Sun sun = rs_body_of<Sun>("SUN", rs_under("AcDbSun", {{90, "1"}, {290, "1"}, {63, "256"}, {40, "0.5"},
                                                        {291, "1"}, {91, "2458383"}, {92, "54000"}, {70, "2"},
                                                        {71, "256"}, {280, "300"}}));
  // Number 256 in group 63 is by-layer, and the 280 of 300 loses its 256 to leave 44.
  EXPECT_EQ(sun.color, CadColor::by_layer());
  EXPECT_EQ(sun.shadow_softness, 44) << "the low byte";
  EXPECT_EQ(sun.shadow_map_size, 256);
  EXPECT_EQ(sun.julian_day, 2458383);
  EXPECT_EQ(sun.time_ms, 54000);
  EXPECT_TRUE(sun.on);
  EXPECT_TRUE(sun.casts_shadows);
  EXPECT_FALSE(sun.daylight_saving);
  EXPECT_EQ(sun.class_version, 1);
  // 456 - 256 is 200, which is past 127: a signed byte would show -56 here.
  EXPECT_EQ(rs_body_of<Sun>("SUN", rs_under("AcDbSun", {{280, "456"}})).shadow_softness, 200)
      << "all eight bits of the low byte";
  EXPECT_EQ(sun.intensity, 0.5);
  EXPECT_EQ(sun.shadow_type, 2);

  // Every field of a study with its own value, in the reading order of the
  // record: the first 290 is the subset flag of output type 0, the second 91
  // the hour count, and each list draws the next values of its codes.
  const SunStudy full = rs_body_of<SunStudy>(
      "SUNSTUDY",
      rs_under("AcDbSunStudy",
               {{90, "3"}, {1, "setup"}, {2, "about"}, {70, "0"}, {290, "1"}, {3, "set"}, {4, "subset"},
                {291, "1"}, {91, "2"}, {90, "2459000"}, {90, "43200"}, {90, "2459001"}, {90, "50400"},
                {292, "0"}, {93, "28800"}, {94, "64800"}, {95, "3600"}, {91, "3"}, {290, "0"}, {290, "1"},
                {290, "0"}, {74, "1"}, {75, "2"}, {76, "3"}, {77, "4"}, {40, "0.25"}, {293, "0"}, {294, "1"},
                {340, "A1"}, {341, "A2"}, {342, "A3"}, {343, "A4"}}));
  SunStudy expected;
  expected.class_version = 3;
  expected.setup_name = "setup";
  expected.description = "about";
  expected.output_type = 0;
  expected.use_sheet_subset = true;
  expected.sheet_set_name = "set";
  expected.sheet_subset_name = "subset";
  expected.select_dates_from_calendar = true;
  // The first 91 asks for two dates, so the four 90s after the version are used in twos: 2459000
  // with 43200, then 2459001 with 50400.
  expected.dates = {{2459000, 43200}, {2459001, 50400}};
  expected.select_range = false;
  expected.range_start = 28800;
  expected.range_end = 64800;
  expected.range_interval = 3600;
  // The second 91 asks for three hours. The first 290 is already spent on the subset flag, so the
  // hours take the next three: 0, 1, 0.
  expected.hours = {false, true, false};
  expected.shade_plot_type = 1;
  expected.views_per_page = 2;
  expected.rows = 3;
  expected.columns = 4;
  expected.spacing = 0.25;
  expected.lock_viewports = false;
  expected.label_viewports = true;
  expected.page_setup_wizard = 0xA1;
  expected.view = 0xA2;
  expected.visual_style = 0xA3;
  expected.text_style = 0xA4;
  EXPECT_EQ(full, expected);

  // With output type 1 the sheet subset is not read: the name set is ignored and both 290s stay
  // for the hours. The first 91 gives no dates, the second two hours, 1 and 0.
  const SunStudy other_output = rs_body_of<SunStudy>(
      "SUNSTUDY", rs_under("AcDbSunStudy", {{90, "1"}, {70, "1"}, {290, "1"}, {3, "set"}, {91, "0"}, {91, "2"},
                                         {290, "0"}, {343, "5"}}));
  EXPECT_FALSE(other_output.use_sheet_subset);
  EXPECT_EQ(other_output.sheet_set_name, "");
  EXPECT_EQ(other_output.hours, (std::vector<bool>{true, false})) << "the first 290 is the first hour";
  EXPECT_EQ(other_output.text_style, 5u);

  // Three dates are asked for but the 90s after the version fill just one, 100 and 200; the other
  // two are zero entries.
  const SunStudy dates = rs_body_of<SunStudy>(
      "SUNSTUDY", rs_under("AcDbSunStudy", {{90, "1"}, {70, "0"}, {91, "3"}, {90, "100"}, {90, "200"}}));
  EXPECT_EQ(dates.dates, (std::vector<SunStudyDate>{{100, 200}, {0, 0}, {0, 0}}));

  // A negative count reads as none, and that does not count as a cut: the 7 is not taken as a
  // date.
  const RsRun negative = read_rs_record("SUNSTUDY", rs_under("AcDbSunStudy", {{90, "1"}, {91, "-4"}, {90, "7"}}));
  EXPECT_TRUE(std::get<SunStudy>(negative.read.object.record->body).dates.empty());
  EXPECT_FALSE(negative.read.capped);
  // 20,000 dates are asked for and 10,000 kept, so the other 10,000 are counted as dropped and the
  // read is marked as capped.
  const RsRun many = read_rs_record("SUNSTUDY", rs_under("AcDbSunStudy", {{90, "1"}, {91, "20000"}}));
  const SunStudy& capped = std::get<SunStudy>(many.read.object.record->body);
  EXPECT_EQ(capped.dates.size(), 10000u);
  EXPECT_EQ(capped.dropped_dates, 10000u);
  EXPECT_TRUE(many.read.capped);
}

TEST(ObjectRenderSection, RenderSettingsVersionsByRelease) {
  // Repeated codes are told apart by order alone: the three 1 texts become the name, the
  // environment image and the description, and the two 90s the version and the display index.
  const RsPairs base = {{90, "2"}, {1, "name"}, {290, "1"}, {290, "0"}, {290, "1"}, {290, "0"}, {1, "env.png"},
                      {1, "about"}, {90, "7"}, {290, "1"}};
  struct Case {
    const char* type;
    DwgVersion version;
    std::int32_t class_version;
    bool predefined;
  };
  // All cases store 2 as the version. RENDERSETTINGS keeps it at AC1024 and gives 2 - 1 = 1 at
  // AC1027; RAPIDRTRENDERSETTINGS gives 3 at AC1027 and 2 at AC1032. The last 290 sets the
  // predefined flag in the first case and not in the others.
  const Case cases[] = {
      {"RENDERSETTINGS", DwgVersion::AC1027, 1, true},
      {"RENDERSETTINGS", DwgVersion::AC1024, 2, false},
      {"MENTALRAYRENDERSETTINGS", DwgVersion::AC1032, 1, false},
      {"RAPIDRTRENDERSETTINGS", DwgVersion::AC1027, 3, false},
      {"RAPIDRTRENDERSETTINGS", DwgVersion::AC1032, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(static_cast<int>(c.version)));
    const RsRun run = read_rs_record(c.type, rs_under("AcDbRenderSettings", base), c.version);
    ASSERT_NE(run.read.object.record, nullptr);
    // The body types differ, so a generic visitor copies the shared part out. The requires test
    // picks, at compile time, the bodies that have a common member; the others give an empty one,
    // whose name then fails the check below. The return type is spelled out because return {}
    // cannot be deduced.
    const RenderSettingsCommon common = std::visit(
        [](const auto& body) -> RenderSettingsCommon {
          if constexpr (requires { body.common.name; }) return body.common;
          else return {};
        },
        run.read.object.record->body);
    EXPECT_EQ(common.class_version, c.class_version);
    EXPECT_EQ(common.predefined, c.predefined);
    EXPECT_EQ(common.name, "name");
    EXPECT_EQ(common.environment_image_file, "env.png");
    EXPECT_EQ(common.description, "about");
    EXPECT_EQ(common.display_index, 7);
    EXPECT_TRUE(common.back_faces_enabled);
    EXPECT_FALSE(common.environment_image_enabled);
  }
  const RsRun lowest = read_rs_record("RENDERSETTINGS", rs_under("AcDbRenderSettings", {{90, "-2147483648"}}),
                                      DwgVersion::AC1032);
  // Taking one from the lowest 32-bit value would overflow, so the result stays there. The
  // expression spells that value with int literals, since 2147483648 itself does not fit one.
  EXPECT_EQ(std::get<RenderSettings>(lowest.read.object.record->body).common.class_version, -2147483647 - 1)
      << "the adjusted version saturates";
  // Two subclass parts make up the record. The marker keeps their values apart: the base's 90 of 1
  // is its version, and the 90s of the second part start afresh with 3.
  RsPairs rapid = rs_under("AcDbRenderSettings", {{90, "1"}});
  for (const auto& pair : rs_under("AcDbRapidRTRenderSettings", {{90, "3"}, {70, "1"}, {90, "5"}, {90, "6"}, {70, "2"},
                                                                {70, "3"}, {40, "1.5"}, {40, "2.5"}, {290, "1"}})) {
    rapid.push_back(pair);
  }
  // In the second part the 90s 3, 5 and 6 are the engine version, level and time, and the 70s 1, 2
  // and 3 the target, lighting model and filter type, though the two codes are mixed in the text.
  const RapidRtRenderSettings r = rs_body_of<RapidRtRenderSettings>("RAPIDRTRENDERSETTINGS", rapid);
  EXPECT_EQ(r.engine_class_version, 3);
  EXPECT_EQ(r.render_target, 1);
  EXPECT_EQ(r.render_level, 5);
  EXPECT_EQ(r.render_time, 6);
  EXPECT_EQ(r.lighting_model, 2);
  EXPECT_EQ(r.filter_type, 3);
  EXPECT_EQ(r.filter_height, 2.5);
  EXPECT_TRUE(r.common.predefined);
}

// The mental ray values in their reading order, each with a value of its own
// (the 90s past 65,535 where they may be that wide), after the shared base.
TEST(ObjectRenderSection, MentalRaySettingsInReadingOrder) {
  // The base part ends after a version and a name, so the groups behind the second marker must go
  // to the engine fields and not fill up what the base lacks.
  RsPairs pairs = rs_under("AcDbRenderSettings", {{90, "2"}, {1, "preset"}});
  const RsPairs own = {
      {90, "3"},     {90, "-1"},   {90, "2"},     {70, "1"},    {40, "1.5"},    {40, "2.5"},   {40, "0.125"},
      {40, "0.25"},  {40, "0.375"}, {40, "0.5"},  {70, "2"},    {290, "1"},     {290, "0"},    {90, "4"},
      {90, "5"},     {90, "6"},    {290, "1"},    {90, "70000"}, {290, "0"},    {40, "5.5"},   {90, "100000"},
      {90, "7"},     {90, "8"},    {90, "9"},     {290, "0"},   {90, "1000"},   {290, "1"},    {290, "0"},
      {290, "1"},    {40, "6.5"},  {40, "7.5"},   {40, "8.5"},  {70, "3"},      {70, "4"},     {40, "9.5"},
      {70, "5"},     {70, "6"},    {290, "1"},    {1, "scene.mi"}, {90, "32"},  {70, "7"},     {90, "1048576"},
      {290, "0"},    {40, "10.5"}};
  pairs.push_back({100, "AcDbMentalRayRenderSettings"});
  pairs.insert(pairs.end(), own.begin(), own.end());
  const MentalRayRenderSettings s = rs_body_of<MentalRayRenderSettings>("MENTALRAYRENDERSETTINGS", pairs);
  MentalRayRenderSettings expected;
  // The shared part is copied from the result, which keeps it out of this comparison; its version
  // and name are checked by themselves further down.
  expected.common = s.common;
  expected.engine_class_version = 3;
  expected.sampling_min = -1;
  expected.sampling_max = 2;
  expected.filter_type = 1;
  expected.filter_width = 1.5;
  expected.filter_height = 2.5;
  expected.contrast_color = {0.125, 0.25, 0.375, 0.5};
  expected.shadow_mode = 2;
  expected.shadow_maps = true;
  expected.ray_tracing = false;
  expected.ray_trace_depths = {4, 5, 6};
  expected.global_illumination = true;
  expected.gi_sample_count = 70000;
  expected.gi_sample_radius_enabled = false;
  expected.gi_sample_radius = 5.5;
  expected.photons_per_light = 100000;
  // The 90s continue in one sequence across other codes: 100000 for the photons per light, then 7,
  // 8 and 9 here, then 1000 for the ray count.
  expected.photon_trace_depths = {7, 8, 9};
  expected.final_gathering = false;
  expected.fg_ray_count = 1000;
  expected.fg_min_radius_enabled = true;
  expected.fg_max_radius_enabled = false;
  expected.fg_radius_in_pixels = true;
  expected.fg_min_radius = 6.5;
  expected.fg_max_radius = 7.5;
  expected.light_luminance_scale = 8.5;
  expected.diagnostic_mode = 3;
  expected.diagnostic_grid_mode = 4;
  expected.diagnostic_grid_size = 9.5;
  expected.diagnostic_photon_mode = 5;
  expected.diagnostic_bsp_mode = 6;
  expected.export_enabled = true;
  expected.export_file_name = "scene.mi";
  expected.tile_size = 32;
  expected.tile_order = 7;
  expected.memory_limit = 1048576;
  expected.energy_multiplier_enabled = false;
  expected.energy_multiplier = 10.5;
  EXPECT_EQ(s, expected);
  EXPECT_EQ(s.common.class_version, 1) << "the base version, one fewer from AC1027 on";
  EXPECT_EQ(s.common.name, "preset");
}

TEST(ObjectRenderSection, RenderEntryEnvironmentAndGlobal) {
  RsPairs entry = {{90, "1"}, {1, "out.png"}, {1, "preset"}, {1, "view"}, {90, "640"}, {90, "480"}};
  for (int i = 1; i <= 10; ++i) entry.push_back({70, std::to_string(i)});
  entry.push_back({40, "2.5"});
  const RenderEntry e = rs_body_of<RenderEntry>("RENDERENTRY", rs_under("AcDbRenderEntry", entry));
  // Ten 70s are given for two arrays of seven: 1 to 7 fill the start, 8 to 10 begin the end, and
  // its last four places stay 0.
  EXPECT_EQ(e.start, (std::array<std::int16_t, 7>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(e.end, (std::array<std::int16_t, 7>{8, 9, 10, 0, 0, 0, 0}));
  EXPECT_EQ(e.render_time, 2.5);
  EXPECT_EQ(e.height, 480);
  EXPECT_EQ(e.width, 640);
  EXPECT_EQ(e.image_file_name, "out.png");
  EXPECT_EQ(e.preset_name, "preset");
  EXPECT_EQ(e.view_name, "view");

  // The five counts after the render time, wide ones among them.
  RsPairs counted = entry;
  for (const char* count : {"1048576", "12", "3", "250000", "4"}) counted.push_back({90, count});
  // The counts go on where width and height stopped in the 90s: the fourth 90 is the first count.
  // 1048576 and 250000 need more than 16 bits.
  EXPECT_EQ(rs_body_of<RenderEntry>("RENDERENTRY", rs_under("AcDbRenderEntry", counted)).counts,
            (std::array<std::int32_t, 5>{1048576, 12, 3, 250000, 4}));

  const RenderEnvironment env = rs_body_of<RenderEnvironment>(
      "RENDERENVIRONMENT", rs_under("AcDbRenderEnvironment", {{90, "1"}, {290, "1"}, {290, "0"}, {280, "10"},
                                                           {280, "20"}, {280, "30"}, {40, "0.1"}, {40, "0.2"},
                                                           {40, "3"}, {40, "4"}, {290, "1"}, {1, "sky.png"}}));
  EXPECT_TRUE(env.fog_enabled);
  EXPECT_FALSE(env.fog_background_enabled);
  EXPECT_EQ(env.fog_color, (std::array<std::uint8_t, 3>{10, 20, 30}));
  EXPECT_EQ(env.fog, (std::array<double, 4>{0.1, 0.2, 3.0, 4.0}));
  EXPECT_TRUE(env.environment_image_enabled);
  EXPECT_EQ(env.environment_image_file, "sky.png");

  const RenderGlobal g = rs_body_of<RenderGlobal>(
      "RENDERGLOBAL", rs_under("AcDbRenderGlobal", {{90, "1"}, {90, "2"}, {90, "3"}, {290, "1"}, {1, "f"},
                                                 {90, "800"}, {90, "600"}, {290, "0"}, {290, "1"}}));
  // The 90s give 1, 2, 3 and then 800 and 600, though a flag and a text stand between them; the
  // 290s give 1, 0 and 1.
  EXPECT_EQ(g, (RenderGlobal{1, 2, 3, true, "f", 800, 600, false, true}));
}

TEST(ObjectRenderSection, Backgrounds) {
  const auto ibl = [](std::string_view type) {
    return rs_body_of<RapidRtRenderEnvironment>(
        type, rs_under("AcDbIBLBackground", {{90, "1"}, {290, "1"}, {1, "hdr"}, {40, "0.5"}, {290, "0"}, {340, "AB"}}));
  };
  EXPECT_EQ(ibl("IBL_BACKGROUND"), (RapidRtRenderEnvironment{1, true, "hdr", 0.5, false, 0xAB}));
  EXPECT_EQ(ibl("RAPIDRTRENDERENVIRONMENT"), ibl("IBL_BACKGROUND"));
  // The codes 141 and 143 are absent and leave 0 in the second place of offset and scale; 142 does
  // not move up to fill the offset.
  const ImageBackground image = rs_body_of<ImageBackground>(
      "IMAGE_BACKGROUND", rs_under("AcDbImageBackground", {{90, "1"}, {300, "a.jpg"}, {140, "3"}, {142, "4"}}));
  EXPECT_EQ(image.offset, (std::array<double, 2>{3.0, 0.0}));
  EXPECT_EQ(image.scale, (std::array<double, 2>{4.0, 0.0}));
  EXPECT_EQ(image.file_name, "a.jpg");
  EXPECT_EQ(rs_body_of<ImageBackground>(
                "IMAGE_BACKGROUND", rs_under("AcDbImageBackground", {{90, "2"}, {300, "b.png"}, {290, "1"}, {291, "0"},
                                                                   {292, "1"}, {140, "3"}, {141, "5"}, {142, "4"},
                                                                   {143, "6"}})),
            (ImageBackground{2, "b.png", true, false, true, {3.0, 5.0}, {4.0, 6.0}}));
  EXPECT_EQ(rs_body_of<SolidBackground>("SOLID_BACKGROUND", rs_under("AcDbSolidBackground", {{90, "5"}})),
            (SolidBackground{5, 0}));
  // Code 90 comes twice: the first is the version, and the second, -1, is the first of the six
  // values that go on in 91 to 95.
  EXPECT_EQ(rs_body_of<GroundPlaneBackground>(
                "GROUND_PLANE_BACKGROUND",
                rs_under("AcDbGroundPlaneBackground",
                      {{90, "1"}, {90, "-1"}, {91, "2"}, {92, "3"}, {93, "4"}, {94, "5"}, {95, "6"}})),
            (GroundPlaneBackground{1, {-1, 2, 3, 4, 5, 6}}));
  EXPECT_EQ(rs_body_of<GradientBackground>("GRADIENT_BACKGROUND",
                                        rs_under("AcDbGradientBackground", {{90, "1"}, {90, "7"}, {91, "8"}, {92, "9"},
                                                                         {140, "0.5"}, {141, "0.25"}, {142, "1"}})),
            (GradientBackground{1, {7, 8, 9}, 0.5, 0.25, 1.0}));
  // The marker is AcDbSkyBackground, not a name built from the type name; the handle 1F is read as
  // hexadecimal.
  EXPECT_EQ(rs_body_of<SkylightBackground>("SKYLIGHT_BACKGROUND", rs_under("AcDbSkyBackground", {{90, "1"}, {340, "1F"}})),
            (SkylightBackground{1, 0x1F}));
}

TEST(ObjectRenderSection, SectionSettingsReadsInFileOrder) {
  // The record nests by counts: 91 of 6 announces the types, then within a type 92 of 2 announces
  // its sources and 93 of 1 its geometry. The codes 90, 91 and 92 come back at each level with
  // another meaning, so the place in the file decides which field gets the value.
  const RsPairs settings = rs_under(
      "AcDbSectionSettings",
      {{90, "1"}, {91, "6"}, {1, "SectionTypeSettings"}, {90, "2"}, {91, "1"}, {92, "2"}, {330, "A1"}, {330, "A2"},
       {331, "B1"}, {1, ""}, {93, "1"}, {2, "SectionGeometrySettings"}, {90, "4"}, {91, "5"}, {92, "6"},
       {62, "257"}, {8, "layer"}, {6, "dashed"}, {40, "2"}, {1, "style"}, {370, "25"}, {70, "10"}, {71, "11"},
       {72, "1"}, {2, "ANSI31"}, {41, "0.5"}, {42, "2.5"}, {43, "3.5"}, {3, "SectionGeometrySettingsEnd"},
       {3, "SectionTypeSettingsEnd"}});
  const SectionSettings s = rs_body_of<SectionSettings>("SECTION_SETTINGS", settings);
  EXPECT_EQ(s.current_type, 1);
  ASSERT_EQ(s.types.size(), 4u) << "a count of 6 reads four entries";
  EXPECT_EQ(s.dropped_types, 2u);
  const SectionTypeSettings& first = s.types[0];
  EXPECT_EQ(first.section_type, 2);
  EXPECT_EQ(first.generation_flags, 1);
  EXPECT_EQ(first.sources, (std::vector<std::uint64_t>{0xA1, 0xA2}));
  EXPECT_EQ(first.destination_block, 0xB1u);
  EXPECT_EQ(first.destination_file, "") << "an empty name stops the skipping read";
  ASSERT_EQ(first.geometry.size(), 1u);
  const SectionGeometrySettings& g = first.geometry[0];
  EXPECT_EQ(g.geometry_type, 4);
  EXPECT_EQ(g.word91, 5);
  EXPECT_EQ(g.word92, 6);
  // Colour number 257 maps to the special colour, one past the by-layer number 256.
  EXPECT_EQ(g.color, CadColor::special());
  EXPECT_EQ(g.layer, "layer");
  EXPECT_EQ(g.plot_style, "style");
  EXPECT_EQ(g.line_weight, 25);
  EXPECT_EQ(g.hatch_pattern, "ANSI31") << "the marker text is skipped";
  EXPECT_EQ(g.face_transparency, 10);
  EXPECT_EQ(g.edge_transparency, 11);
  EXPECT_EQ(g.hatch_angle, 0.5);
  EXPECT_EQ(g.hatch_spacing, 2.5) << "group 42";
  EXPECT_EQ(g.hatch_scale, 3.5) << "group 43";
  // The pairs ended with the first type, so the second exists because of the count and holds
  // nothing.
  EXPECT_TRUE(s.types[1].geometry.empty());

  struct ColorCase {
    const char* number;
    CadColor color;
  };
  // A negative number gives the colour of its absolute value, -3 becoming 3, and 300, which is
  // outside the known numbers, gives index 7.
  for (const ColorCase& c : {ColorCase{"-3", CadColor::index(3)}, ColorCase{"300", CadColor::index(7)}}) {
    const SectionSettings one = rs_body_of<SectionSettings>(
        "SECTION_SETTINGS", rs_under("AcDbSectionSettings", {{90, "0"}, {91, "1"}, {90, "0"}, {93, "1"}, {62, c.number}}));
    ASSERT_EQ(one.types.size(), 1u);
    ASSERT_EQ(one.types[0].geometry.size(), 1u);
    EXPECT_EQ(one.types[0].geometry[0].color, c.color) << c.number;
  }
  // The count of 0 wins over the handle that follows, so the 5 is not taken as a section.
  const SectionManager manager = rs_body_of<SectionManager>(
      "SECTION_MANAGER", rs_under("AcDbSectionManager", {{70, "1"}, {90, "0"}, {330, "5"}}));
  EXPECT_TRUE(manager.requires_full_update);
  EXPECT_TRUE(manager.sections.empty());
  EXPECT_EQ(rs_body_of<SectionManager>("SECTION_MANAGER",
                                    rs_under("AcDbSectionManager", {{90, "2"}, {330, "5"}, {330, "6"}})).sections,
            (std::vector<std::uint64_t>{5, 6}));
}

TEST(ObjectRenderSection, DataTableAndDataLink) {
  struct Case {
    const char* name;
    RsPairs pairs;
    std::string error;
  };
  // 90 is the number of columns, 91 the number of rows and 92 the cell type of a column. The type
  // is checked even for a column without rows, so 8 is refused there, while with no columns the 9
  // is not looked at. A missing 92 reads as 0 and is refused too.
  const Case cases[] = {
      {"no columns read no cell type", {{70, "0"}, {90, "0"}, {91, "2"}, {92, "9"}}, ""},
      {"no rows still check the type", {{90, "1"}, {91, "0"}, {92, "8"}}, "Not implemented: DATATABLE cell type 8"},
      {"type 6 holds owned cells", {{90, "1"}, {91, "1"}, {92, "6"}, {360, "A"}}, ""},
      {"type 7", {{90, "2"}, {91, "1"}, {92, "1"}, {2, "a"}, {93, "4"}, {92, "7"}}, "Not implemented: DATATABLE cell type 7"},
      {"a missing type", {{90, "1"}, {91, "1"}}, "Not implemented: DATATABLE cell type 0"},
  };
  for (const Case& c : cases) {
    const RsRun run = read_rs_record("DATATABLE", rs_under("AcDbDataTable", c.pairs));
    EXPECT_EQ(run.error, c.error) << c.name;
  }
  // The long type name reads as DATATABLE does. The points column has one point for two rows, so
  // its second value is a zero vector, and the refs column takes its handles from 331: one is
  // there, the second becomes 0 and the 360s are not used.
  const RsRun table = read_rs_record(
      "ACDBDATATABLE",
      rs_under("AcDbDataTable", {{70, "3"}, {90, "3"}, {91, "2"}, {1, "T"}, {92, "1"}, {2, "ints"}, {93, "4"},
                              {93, "5"}, {92, "4"}, {2, "points"}, {10, "1"}, {20, "2"}, {30, "3"}, {92, "5"},
                              {2, "refs"}, {331, "AA"}, {360, "B1"}, {360, "B2"}}));
  ASSERT_EQ(table.error, "");
  ASSERT_TRUE(table.read.object.data_table.has_value());
  const DataTable& t = *table.read.object.data_table;
  EXPECT_EQ(t.flags, 3);
  EXPECT_EQ(t.row_count, 2);
  EXPECT_EQ(t.name, "T");
  ASSERT_EQ(t.columns.size(), 3u);
  EXPECT_EQ(t.columns[0].values, (std::vector<DataItem::Value>{std::int32_t{4}, std::int32_t{5}}));
  EXPECT_EQ(t.columns[1].values, (std::vector<DataItem::Value>{Vector3{1, 2, 3}, Vector3{}}));
  EXPECT_EQ(t.columns[2].cells, (std::vector<std::uint64_t>{0xAA, 0}));
  EXPECT_EQ(t.columns[2].name, "refs");
  // Column type 6 passes over the 331 and takes the 360s, the reverse of type 5 above.
  const RsRun owned = read_rs_record(
      "DATATABLE", rs_under("AcDbDataTable", {{90, "1"}, {91, "2"}, {92, "6"}, {331, "AA"}, {360, "B1"}, {360, "B2"}}));
  ASSERT_TRUE(owned.read.object.data_table.has_value());
  EXPECT_EQ(owned.read.object.data_table->columns[0].cells, (std::vector<std::uint64_t>{0xB1, 0xB2}))
      << "type 6 cells are the 360 handles";
  const RsRun wide = read_rs_record("DATATABLE", rs_under("AcDbDataTable", {{70, "40000"}, {90, "0"}, {91, "0"}}));
  ASSERT_TRUE(wide.read.object.data_table.has_value());
  EXPECT_EQ(wide.read.object.data_table->flags, 0) << "40000 is no 16-bit value";

  const DataLinkRecord link = rs_body_of<DataLinkRecord>(
      "DATALINK", rs_under("AcDbDataLink", {{1, "adapter"}, {300, "d"}, {301, "t"}, {302, "c"}, {90, "1"}, {91, "2"},
                                         {92, "3"}, {170, "2024"}, {171, "40000"}, {177, "9"}, {93, "4"},
                                         {304, "status"},
                                         {94, "2"}, {330, "A"}, {304, "key"}, {360, "C"}}));
  EXPECT_EQ(link.adapter, "adapter");
  EXPECT_EQ(link.description, "d");
  EXPECT_EQ(link.tooltip, "t");
  EXPECT_EQ(link.connection, "c");
  EXPECT_EQ(link.options, (std::array<std::int32_t, 3>{1, 2, 3}));
  // Codes 170 to 177 go to fixed places, so 2024 is first and 9 last, with the absent 172 to 176
  // left at 0.
  EXPECT_EQ(link.update_time, (std::array<std::int16_t, 8>{2024, 0, 0, 0, 0, 0, 0, 9})); // 40000 is no 16-bit value
  // 304 occurs twice: the first is the status text, and the one after the 94 count is the key of a
  // custom item.
  EXPECT_EQ(link.update_status_text, "status");
  // 94 announces two items and one is given, so the second is empty. The 360 after them is the
  // owner, not the handle of another item.
  EXPECT_EQ(link.custom_data, (std::vector<DataLinkCustomItem>{{"key", 0xA}, {"", 0}}));
  EXPECT_EQ(link.owner, 0xCu);
}

TEST(ObjectRenderSection, RecordBudgetCutsDefaultEntries) {
  // 20 columns of 100,000 rows, with no cell values at all: the entries come from the counts, so a
  // short text can ask for two million of them.
  RsPairs pairs = {{90, "20"}, {91, "100000"}};
  for (int i = 0; i < 20; ++i) pairs.push_back({92, "1"});
  const RsRun run = read_rs_record("DATATABLE", rs_under("AcDbDataTable", pairs));
  ASSERT_EQ(run.error, "");
  ASSERT_TRUE(run.read.object.data_table.has_value());
  const DataTable& table = *run.read.object.data_table;
  ASSERT_EQ(table.columns.size(), 20u);
  // 20 columns and 20 x 49,999 cells make 1,000,000 entries; 50,000 rows would make 1,000,020.
  EXPECT_EQ(table.row_count, 49999) << "20 columns and the rows that fit the rest of the record's budget";
  for (const DataTableColumn& column : table.columns) {
    EXPECT_EQ(column.row_count, 49999);
    EXPECT_EQ(column.values.size(), 49999u);
  }
  EXPECT_TRUE(run.read.capped);
  EXPECT_TRUE(DataTable::output_cells(table).ok()) << "the cut table still holds together";
  // One column of 100,000 rows is a large table whose count still fits, so nothing is cut.
  const RsRun small = read_rs_record("DATATABLE", rs_under("AcDbDataTable", {{90, "1"}, {91, "100000"}, {92, "2"}}));
  EXPECT_FALSE(small.read.capped) << "a count within its limit is no cut";
}

TEST(ObjectRenderSection, ViewStyles) {
  const RsPairs header = rs_under("AcDbModelDocViewStyle", {{70, "1"}, {3, "desc"}, {290, "1"}, {300, "shown"}, {90, "8"}});
  RsPairs detail = header;
  // The style's part follows the shared header under a marker of its own. Its codes repeat in file
  // order: the 340s are 11, 12, 16, 17, 18 and 19, and the 62s run from 0 to 5, so an error of one
  // place shows as a wrong number.
  for (const auto& pair : rs_under("AcDbDetailViewStyle",
                                {{70, "2"}, {90, "3"}, {340, "11"}, {62, "0"}, {40, "5"}, {340, "12"}, {62, "1"},
                                 {40, "6"}, {300, "IO"}, {40, "7"}, {280, "1"}, {340, "16"}, {90, "25"},
                                 {62, "2"}, {340, "17"}, {62, "3"}, {40, "8"}, {90, "4"}, {40, "9"}, {90, "1"},
                                 {300, "pattern"}, {340, "18"}, {90, "30"}, {62, "4"}, {340, "19"}, {90, "35"},
                                 {62, "5"}, {280, "2"}})) {
    detail.push_back(pair);
  }
  const DetailViewStyle d = rs_body_of<DetailViewStyle>("DETAILVIEWSTYLE", detail);
  EXPECT_EQ(d.header, (ViewStyleHeader{1, "desc", true, "shown", 8}));
  EXPECT_EQ(d.class_version, 2);
  EXPECT_EQ(d.flags, 3);
  // Colour number 0 is by-block.
  EXPECT_EQ(d.identifier_color, CadColor::by_block());
  EXPECT_EQ(d.arrow_symbol, 0x12u);
  EXPECT_EQ(d.identifier_placement, 1);
  EXPECT_EQ(d.boundary_line_weight, 25);
  EXPECT_EQ(d.label_style, 0x17u);
  EXPECT_EQ(d.label_pattern, "pattern");
  EXPECT_EQ(d.connection_linetype, 0x18u);
  EXPECT_EQ(d.connection_line_weight, 30);
  EXPECT_EQ(d.border_line_weight, 35);
  EXPECT_EQ(d.boundary_color, CadColor::index(2));
  EXPECT_EQ(d.connection_color, CadColor::index(4));
  // The two 280 bytes keep all eight bits of their low byte.
  const DetailViewStyle bytes =
      rs_body_of<DetailViewStyle>("DETAILVIEWSTYLE", rs_under("AcDbDetailViewStyle", {{280, "456"}, {280, "130"}}));
  // 456 keeps its low byte, 200; 130 already fits. Both are past 127, which tells the byte from a
  // signed one.
  EXPECT_EQ(bytes.identifier_placement, 200);
  EXPECT_EQ(bytes.model_edge, 130);
  EXPECT_EQ(d.border_color, CadColor::index(5));
  EXPECT_EQ(d.model_edge, 2);

  // Every 90 and 40 of the style in file order, then the hatch angles.
  const auto section = [](std::string count, RsPairs angles) {
    RsPairs pairs = {{100, "AcDbSectionViewStyle"}, {71, "0"}};
    for (int i = 1; i <= 8; ++i) pairs.push_back({90, std::to_string(i)});
    pairs.push_back({90, count});
    // The ten 40s from 10 to 19 belong to the style's fixed fields. The angles continue the same
    // sequence, so they must come after these or they would be read as fixed fields.
    for (int i = 10; i < 20; ++i) pairs.push_back({40, std::to_string(i)});
    pairs.insert(pairs.end(), angles.begin(), angles.end());
    for (const auto& pair : RsPairs{{70, "6"}, {290, "1"}, {290, "1"}, {62, "1"}, {300, "IO"}}) pairs.push_back(pair);
    return rs_body_of<SectionViewStyle>("SECTIONVIEWSTYLE", pairs);
  };
  // Three angles are announced and two given, so the third is 0.
  const SectionViewStyle three = section("3", {{40, "0.25"}, {40, "0.5"}});
  EXPECT_EQ(three.hatch_angles, (std::vector<double>{0.25, 0.5, 0.0}));
  EXPECT_EQ(three.flags, 1);
  // The 90s run from 1 to 8 ahead of the count, so a field's value tells its place: the arrow
  // position is the third and the transparency the eighth.
  EXPECT_EQ(three.arrow_position, 3);
  EXPECT_EQ(three.hatch_transparency, 8);
  EXPECT_EQ(three.identifier_height, 10.0);
  EXPECT_EQ(three.end_length, 15.0);
  EXPECT_EQ(three.end_overshoot, 16.0);
  EXPECT_EQ(three.hatch_scale, 19.0);
  EXPECT_EQ(three.identifier_color, CadColor::index(1));
  EXPECT_EQ(three.identifier_exclude, "IO");
  // A count of -1 gives no angles, though a 0.25 follows.
  const SectionViewStyle minus = section("-1", {{40, "0.25"}});
  EXPECT_TRUE(minus.hatch_angles.empty());
  EXPECT_EQ(minus.class_version, 6);
  EXPECT_TRUE(minus.first_flag);
  EXPECT_TRUE(minus.second_flag);
  const SectionViewStyle flags =
      rs_body_of<SectionViewStyle>("SECTIONVIEWSTYLE", rs_under("AcDbSectionViewStyle", {{340, "11"}, {340, "12"}, {340, "13"},
                                                                              {290, "0"}, {290, "1"}}));
  EXPECT_EQ(flags.identifier_style, 0x11u);
  EXPECT_EQ(flags.arrow_start, 0x12u);
  EXPECT_EQ(flags.arrow_end, 0x13u);
  EXPECT_FALSE(flags.first_flag);
  EXPECT_TRUE(flags.second_flag);
}

TEST(ObjectRenderSection, ViewRepresentations) {
  // Builds a whole record around one item. The curve pairs go right behind the curve type that
  // announces them and the tail goes to the end, so a case can vary either without restating the
  // rest.
  const auto part = [](std::string curve_type, RsPairs curve, RsPairs tail = {}) {
    RsPairs pairs = {{90, "1"}, {90, "2"}, {90, "3"}, {90, "4"}, {90, "5"}, {1, "first"}, {90, "6"}, {90, "7"},
                   {1, "second"}, {160, "5000000000"}, {290, "1"}, {90, "8"}, {160, "200"}, {90, "9"}, {70, "1"},
                   {70, "2"}};
    // Nine 280s from 1 to 9: the first eight fill the source's bytes and the ninth is the record's
    // own byte.
    for (int i = 0; i < 9; ++i) pairs.push_back({280, std::to_string(i + 1)});
    for (int i = 0; i < 16; ++i) pairs.push_back({40, std::to_string(i)});
    // The fifth pair is a count of one item. The item follows with its words 21 and 22, a count of
    // one handle with its flag, and the curve type as the last 90.
    for (const auto& p : RsPairs{{90, "10"}, {160, "300"}, {90, "11"}, {90, "12"}, {90, "1"}, {90, "21"}, {90, "22"},
                               {90, "1"}, {330, "A"}, {290, "1"}, {90, "23"}, {290, "0"}, {90, curve_type}}) {
      pairs.push_back(p);
    }
    pairs.insert(pairs.end(), curve.begin(), curve.end());
    // The first 290 closes the item. Then come the seven handles in file order across the codes
    // 330, 340 and 360, the point, a second 340, and one named group whose 70 announces 20,000
    // handles.
    for (const auto& p : RsPairs{{290, "1"}, {330, "B1"}, {330, "B2"}, {340, "C1"}, {360, "D1"}, {360, "D2"},
                               {330, "B3"}, {330, "B4"}, {10, "7"}, {20, "8"}, {340, "C2"}, {70, "5"}, {90, "1"},
                               {1, "group"}, {70, "20000"}, {90, "0"}, {360, "EE"}, {290, "0"}}) {
      pairs.push_back(p);
    }
    pairs.insert(pairs.end(), tail.begin(), tail.end());
    return rs_body_of<ViewRep>("ACDBVIEWREP", rs_under("AcDbViewRep", pairs));
  };
  const ViewRep plain = part("7", {});
  EXPECT_EQ(plain.words, (std::array<std::int32_t, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(plain.source.bytes[7], 8);
  EXPECT_EQ(plain.byte, 9);
  EXPECT_EQ(plain.transform[15], 15.0);
  ASSERT_EQ(plain.items.size(), 1u);
  EXPECT_EQ(plain.items[0].words, (std::array<std::int32_t, 2>{21, 22}));
  EXPECT_EQ(plain.items[0].pairs, (std::vector<ViewRepHandleFlag>{{0xA, true}}));
  EXPECT_EQ(plain.items[0].geometry_kind, 7);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(plain.items[0].geometry));
  EXPECT_TRUE(plain.items[0].final_flag) << "type 7 reads no curve and goes on with the closing flag";
  EXPECT_EQ(plain.handles, (std::array<std::uint64_t, 7>{0xB1, 0xB2, 0xC1, 0xD1, 0xD2, 0xB3, 0xB4}));
  EXPECT_EQ(plain.point, (std::array<double, 2>{7.0, 8.0}));
  EXPECT_EQ(plain.handle340, 0xC2u);
  ASSERT_EQ(plain.named_handles.size(), 1u);
  EXPECT_EQ(plain.named_handles[0].name, "group");
  EXPECT_EQ(plain.named_handles[0].handles.size(), 10000u) << "a count of 20,000 reads 10,000";
  EXPECT_FALSE(plain.optional_handle.has_value()) << "the owned-object switch is 0";
  EXPECT_FALSE(plain.block.has_value());

  // The 290 after the owned-object switch is the record's own flag; the label
  // switch is the 290 after it, so each reads its own value.
  const ViewRep flagged = part("7", {}, {{290, "1"}, {290, "0"}});
  EXPECT_TRUE(flagged.flag3);
  EXPECT_FALSE(flagged.block.has_value()) << "the label switch is the second 290 and is 0";
  const ViewRep labelled = part("7", {}, {{290, "0"}, {290, "1"}, {1, "label"}});
  EXPECT_FALSE(labelled.flag3);
  ASSERT_TRUE(labelled.block.has_value()) << "the label switch is the second 290 and is 1";
  EXPECT_EQ(labelled.block->text, "label");
  // The label's word and entries: 91 counts them, each a 281 byte, a 280 byte
  // and a 332 handle; the 90s before it fill the record's four integers, and
  // the two 160s between them its two 64-bit values, in file order.
  const ViewRep entries = part("7", {}, {{290, "0"}, {90, "61"}, {90, "62"}, {160, "6000000000"}, {90, "63"},
                                          {90, "64"}, {160, "7"}, {290, "1"}, {1, "label"}, {90, "65"}, {91, "2"},
                                          {281, "1"}, {280, "2"}, {332, "E1"}, {281, "456"}, {280, "4"}, {332, "E2"},
                                          {340, "F1"}});
  EXPECT_EQ(entries.words6, (std::array<std::int32_t, 2>{61, 62}));
  EXPECT_EQ(entries.value4, 6000000000u);
  EXPECT_EQ(entries.words7, (std::array<std::int32_t, 2>{63, 64}));
  EXPECT_EQ(entries.value5, 7u);
  ASSERT_TRUE(entries.block.has_value());
  // The 281 of 456 keeps its low byte, 200. The 90 of 65 follows the label, so it is the block's
  // word and not one of the four integers before the switch.
  EXPECT_EQ(*entries.block, (ViewRepOptionalBlock{"label", 65, {{1, 2, 0xE1}, {200, 4, 0xE2}}}));
  EXPECT_EQ(entries.last_handle, 0xF1u);

  // Curve type 42 reads two flags, the degree 3 and a real, then three lists. In each the count
  // comes first, followed by two words and then the entries: 3, 31, 32 and three reals; 0, 41, 42
  // and none; 1, 51, 52 and one point.
  const ViewRep spline = part("42", {{70, "1"}, {70, "0"}, {90, "3"}, {40, "0.5"}, {90, "3"}, {90, "31"},
                                     {90, "32"}, {40, "0"}, {40, "1"}, {40, "2"}, {90, "0"}, {90, "41"}, {90, "42"},
                                     {90, "1"}, {90, "51"}, {90, "52"}, {10, "1"}, {20, "2"}, {30, "3"}});
  ASSERT_EQ(spline.items.size(), 1u);
  const auto* s = std::get_if<ViewRepSpline>(&spline.items[0].geometry);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->flags, (std::array<bool, 2>{true, false}));
  EXPECT_EQ(s->word, 3);
  EXPECT_EQ(s->list_words[0], (std::array<std::int32_t, 2>{31, 32})) << "the two 90s after the count";
  EXPECT_EQ(s->first, (std::vector<double>{0.0, 1.0, 2.0}));
  EXPECT_TRUE(s->second.empty());
  EXPECT_EQ(s->points, (std::vector<Vector3>{{1, 2, 3}}));
  // Just the leading values are given, so the checks stop at them. The flags are the other way
  // round than above, to show that their order is kept.
  const ViewRep wide = part("42", {{70, "0"}, {70, "1"}, {90, "300"}, {40, "1.5"}});
  const auto* w = std::get_if<ViewRepSpline>(&wide.items[0].geometry);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->flags, (std::array<bool, 2>{false, true}));
  EXPECT_EQ(w->word, 300) << "the degree keeps more than a byte";
  EXPECT_EQ(w->real, 1.5);
  EXPECT_EQ(plain.value1, 5000000000u) << "a 64-bit value";
  EXPECT_EQ(plain.value2, 200u);
  EXPECT_EQ(plain.value3, 300u);

  // The short bodies of the family, each value of its own.
  EXPECT_EQ(rs_body_of<ViewRepSourceMgr>("ACDBVIEWREPSOURCEMGR",
                                         rs_under("AcDbViewRepSourceMgr", {{290, "1"}, {350, "5A"}, {90, "70000"}})),
            (ViewRepSourceMgr{true, 0x5A, 70000}));
  EXPECT_EQ(rs_body_of<ViewRepStandard>("ACDBVIEWREPSTANDARD",
                                        rs_under("AcDbViewRepStandard", {{90, "1"}, {90, "2"}, {90, "70000"}, {90, "4"},
                                                                          {90, "5"}, {90, "6"}})),
            (ViewRepStandard{{1, 2, 70000, 4, 5, 6}}));
  // The first 5 is the record's handle and the first 330 its owner. Because both are set before
  // the marker, the later 5 of B1 can be the source's own handle and C1 and C2 its handles.
  RsPairs source = {{5, "2A"}, {330, "FE"}, {100, "AcDbViewRepModelSpaceSource"}, {290, "1"}};
  for (int i = 11; i <= 16; ++i) source.push_back({90, std::to_string(i)});
  // Halves are exact in binary, so the read values can be compared with i + 0.5 for equality.
  for (int i = 0; i < 16; ++i) source.push_back({40, std::to_string(i) + ".5"});
  for (const auto& pair : RsPairs{{90, "21"}, {90, "22"}, {5, "B1"}, {90, "23"}, {70, "1"}, {70, "2"}, {280, "456"},
                                  {280, "2"}, {280, "3"}, {280, "4"}, {280, "5"}, {280, "6"}, {280, "7"}, {280, "8"},
                                  {330, "C1"}, {330, "C2"}, {90, "24"}, {90, "25"}, {350, "D1"}}) {
    source.push_back(pair);
  }
  const ViewRepModelSpaceSource ms = rs_body_of<ViewRepModelSpaceSource>("ACDBVIEWREPMODELSPACESOURCE", source);
  ViewRepModelSpaceSource expected_source;
  expected_source.flag = true;
  expected_source.words = {11, 12, 13, 14, 15, 16};
  for (int i = 0; i < 16; ++i) expected_source.transform[static_cast<std::size_t>(i)] = i + 0.5;
  expected_source.words2 = {21, 22};
  expected_source.own_handle = 0xB1;
  expected_source.source.word90 = 23;
  expected_source.source.words70 = {1, 2};
  expected_source.source.bytes = {200, 2, 3, 4, 5, 6, 7, 8};
  expected_source.handles = {0xC1, 0xC2};
  expected_source.words3 = {24, 25};
  expected_source.handle350 = 0xD1;
  EXPECT_EQ(ms, expected_source);

  // Curve type 19 is a segment of two points, given as a repeated 10, 20, 30.
  const ViewRep segment = part("19", {{10, "1"}, {20, "2"}, {30, "3"}, {10, "4"}, {20, "5"}, {30, "6"}});
  const auto* line = std::get_if<ViewRepSegment>(&segment.items[0].geometry);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->points[1], (Vector3{4, 5, 6}));

  // The second vector has just its 10, so y and z are 0, and the third comes from 210 and 230 with
  // 0 for the absent 220.
  EXPECT_EQ(rs_body_of<ViewRepOrientation>("ACDBVIEWREPORIENTATION",
                                        rs_under("AcDbViewRepOrientation", {{10, "1"}, {20, "2"}, {30, "3"}, {10, "4"},
                                                                         {210, "0"}, {230, "1"}}))
                .vectors,
            (std::array<Vector3, 3>{Vector3{1, 2, 3}, Vector3{4, 0, 0}, Vector3{0, 0, 1}}));
  EXPECT_EQ(rs_body_of<SyModelSpaceViewSelSet>("ACDBSYMODELSPACEVIEWSELSET",
                                            rs_under("AcDbViewRepModelSpaceViewSelSet",
                                                  {{90, "1"}, {90, "2"}, {330, "A"}, {330, "B"}})),
            (SyModelSpaceViewSelSet{1, {0xA, 0xB}}));
  EXPECT_EQ(rs_body_of<ViewRepSectionDefinition>("ACDBVIEWREPSECTIONDEFINITION",
                                              rs_under("AcDbViewRepSectionDefinition",
                                                    {{90, "1"}, {40, "2.5"}, {90, "3"}, {90, "4"}})),
            (ViewRepSectionDefinition{1, 2.5, 3, 4}));
  const RsRun def = read_rs_record("ACDBVIEWREPORIENTATIONDEF", {{5, "2A"}, {90, "1"}, {10, "2"}});
  ASSERT_NE(def.read.object.record, nullptr);
  EXPECT_TRUE(std::holds_alternative<ViewRepOrientationDef>(def.read.object.record->body));
}

TEST(ObjectRenderSection, PointCloudsIndexesAndPaths) {
  // The 90 of 0 gives no first ramps and the next 90 one second ramp. Two steps are announced for
  // it but one 91 and one 290 are given, so the second step is 0 and false.
  const PointCloudColorMap map = rs_body_of<PointCloudColorMap>(
      "POINTCLOUDCOLORMAP", rs_under("AcDbPointCloudColorMap",
                                  {{70, "1"}, {1, "i"}, {1, "e"}, {1, "c"}, {90, "0"}, {90, "1"}, {1, "ramp"},
                                   {70, "2"}, {90, "2"}, {91, "255"}, {290, "1"}, {1, "second"}}));
  EXPECT_EQ(map.schemes, (std::array<std::string, 3>{"i", "e", "c"}));
  EXPECT_TRUE(map.first_ramps.empty());
  ASSERT_EQ(map.second_ramps.size(), 1u) << "the second count is the next 90";
  EXPECT_EQ(map.second_ramps[0].steps, (std::vector<PointCloudColorStep>{{255, true}, {0, false}}));
  EXPECT_EQ(map.second_ramps[0].second_text, "second");

  const RsPairs def = {{90, "1"}, {91, "5"}, {1, "scan.rcp"}, {2, "other.rcp"}, {280, "2"}, {160, "123456789012"},
                       {10, "1"}, {11, "2"}};
  const PointCloudDef plain = rs_body_of<PointCloudDef>("POINTCLOUDDEF", rs_under("AcDbPointCloudDef", def));
  EXPECT_TRUE(plain.valid) << "a loaded value of 2";
  EXPECT_EQ(plain.point_count, 123456789012u);
  EXPECT_EQ(plain.class_version, 1);
  EXPECT_EQ(plain.source_file, "scan.rcp");
  EXPECT_EQ(plain.extents_max, (Vector3{2, 0, 0}));
  // The body is read under its own marker: the same pairs under AcDbPointCloudDefEx leave a
  // POINTCLOUDDEF at its defaults.
  EXPECT_EQ(rs_body_of<PointCloudDef>("POINTCLOUDDEF", rs_under("AcDbPointCloudDefEx", def)), PointCloudDef{});
  EXPECT_EQ(rs_body_of<PointCloudDefEx>("POINTCLOUDDEFEX", rs_under("AcDbPointCloudDefEx", def)).def, plain);

  struct TimeCase {
    const char* time;
    std::int32_t day;
    std::int32_t milliseconds;
  };
  // The whole days are rounded down and the rest is a share of 86,400,000 milliseconds. 3.75 gives
  // day 3 and 0.75 x 86,400,000 = 64,800,000; -0.25 gives day -1 and the same 0.75, where cutting
  // off the fraction would give day 0.
  for (const TimeCase& c : {TimeCase{"3.75", 3, 64800000}, TimeCase{"-0.25", -1, 64800000}}) {
    // Both parts hold a 40, and the marker decides: the first is the time, the second the first
    // real.
    const SpatialIndex index = rs_body_of<SpatialIndex>(
        "SPATIAL_INDEX", {{330, "FE"}, {100, "AcDbIndex"}, {40, c.time}, {100, "AcDbSpatialIndex"}, {40, "1"}, {90, "1"},
                          {330, "A"}});
    EXPECT_EQ(index.julian_day, c.day) << c.time;
    EXPECT_EQ(index.milliseconds, c.milliseconds) << c.time;
    EXPECT_EQ(index.reals[0], 1.0);
    EXPECT_EQ(index.handles, (std::vector<std::uint64_t>{0xA}));
  }
  const PartialViewingIndex partial = rs_body_of<PartialViewingIndex>(
      "PARTIAL_VIEWING_INDEX",
      rs_under("OdDbPartialViewingIndex", {{90, "2"}, {290, "1"}, {10, "1"}, {20, "2"}, {30, "3"}, {11, "4"},
                                           {21, "5"}, {31, "6"}, {330, "A"}, {10, "7"}, {11, "8"}}));
  ASSERT_EQ(partial.entries.size(), 2u);
  EXPECT_TRUE(partial.has_entries);
  EXPECT_EQ(partial.entries[0].object, 0xAu);
  // The second entry has no 330 of its own and gets 0 instead of reusing A.
  EXPECT_EQ(partial.entries[1].object, 0u);
  // Each entry takes its own corners: the 10 group is the low one, the 11 the high one.
  EXPECT_EQ(partial.entries[0].extents_min, (Vector3{1, 2, 3}));
  EXPECT_EQ(partial.entries[0].extents_max, (Vector3{4, 5, 6}));
  EXPECT_EQ(partial.entries[1].extents_min, (Vector3{7, 0, 0}));
  EXPECT_EQ(partial.entries[1].extents_max, (Vector3{8, 0, 0}));
  EXPECT_EQ(rs_body_of<LayerFilter>("LAYERFILTER", rs_under("AcDbLayerFilter", {{90, "2"}, {8, "A"}, {8, "B"}})).names,
            (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(rs_body_of<MotionPath>("MOTIONPATH", rs_under("AcDbMotionPath", {{90, "1"}, {340, "A"}, {340, "B"},
                                                                      {340, "C"}, {90, "30"}, {90, "24"},
                                                                      {290, "1"}})),
            (MotionPath{1, 0xA, 0xB, 0xC, 30, 24, true}));
  EXPECT_EQ(rs_body_of<PointPath>("ACDBPOINTPATH", rs_under("AcDbPointPath", {{90, "2"}, {10, "1"}, {20, "2"}})),
            (PointPath{2, Vector3{1, 2, 0}}));
  // All values share code 90: five words, then a count of two with 6 and 7, then a count of one
  // with 8.
  EXPECT_EQ(rs_body_of<PersSubentMgr>("ACDBPERSSUBENTMANAGER",
                                   rs_under("AcDbPersSubentManager", {{90, "1"}, {90, "2"}, {90, "3"}, {90, "4"},
                                                                   {90, "5"}, {90, "2"}, {90, "6"}, {90, "7"},
                                                                   {90, "1"}, {90, "8"}})),
            (PersSubentMgr{{1, 2, 3, 4, 5}, {6, 7}, {8}}));
  // The lists nest: 90 counts the outer entries, each opened by a 340, and 91 the inner ones, made
  // of a 350 handle and a 3 name.
  EXPECT_EQ(rs_body_of<ContextDataManager>("CONTEXTDATAMANAGER",
                                        rs_under("AcDbContextDataManager", {{340, "1"}, {90, "1"}, {340, "2"},
                                                                         {91, "1"}, {350, "3"}, {3, "ANNO"}})),
            (ContextDataManager{1, {{2, {{"ANNO", 3}}}}}));
  EXPECT_EQ(rs_body_of<CsacDocumentOptions>("CSACDOCUMENTOPTIONS", {{100, "x"}, {70, "5"}}), CsacDocumentOptions{});
}

// The path, device, model, map-image and point-cloud companion bodies: each
// field from its own group and at its own width (a 16-bit field gives 0 for a
// value past 32767), every value distinct so that a neighbour's value shows.
TEST(ObjectRenderSection, RemainingBodiesTakeTheirOwnCodesAndWidths) {
  EXPECT_EQ(rs_body_of<PointCloudDefReactor>("POINTCLOUDDEF_REACTOR",
                                           rs_under("AcDbPointCloudDefReactor", {{91, "5"}, {90, "70000"}})),
            PointCloudDefReactor{70000});
  EXPECT_EQ(rs_body_of<PointCloudDefReactorEx>("POINTCLOUDDEF_REACTOR_EX",
                                             rs_under("AcDbPointCloudDefReactorEx", {{91, "5"}, {90, "70001"}})),
            PointCloudDefReactorEx{70001});
  const PointCloudColorMap map = rs_body_of<PointCloudColorMap>(
      "POINTCLOUDCOLORMAP", rs_under("AcDbPointCloudColorMap", {{70, "40000"}, {90, "1"}, {1, "ramp"}, {70, "40001"},
                                                             {90, "0"}, {1, "tail"}, {90, "0"}}));
  EXPECT_EQ(map.class_version, 0);
  ASSERT_EQ(map.first_ramps.size(), 1u);
  EXPECT_EQ(map.first_ramps[0].value, 0);

  // 40000 is read into a 16-bit field and gives 0, but it still takes its place, so 24 goes to the
  // next field and does not move up.
  EXPECT_EQ(rs_body_of<MotionPath>("MOTIONPATH", rs_under("AcDbMotionPath", {{90, "1"}, {90, "40000"}, {90, "24"}})),
            (MotionPath{1, 0, 0, 0, 0, 24, false}));
  EXPECT_EQ(rs_body_of<PointPath>("ACDBPOINTPATH", rs_under("AcDbPointPath", {{90, "40000"}, {10, "1"}})),
            (PointPath{0, Vector3{1, 0, 0}}));
  EXPECT_EQ(rs_body_of<CurvePath>("ACDBCURVEPATH", rs_under("AcDbCurvePath", {{90, "3"}, {330, "B"}, {340, "A"}})),
            (CurvePath{3, 0xA}));
  EXPECT_EQ(rs_body_of<TvDeviceProperties>(
                "TVDEVICEPROPERTIES",
                rs_under("AcDbTvDeviceProperties", {{90, "1"}, {70, "40000"}, {91, "70000"}, {160, "2"}, {161, "3"},
                                                    {162, "4"}, {92, "5"}, {40, "0.5"}, {41, "1.5"}})),
            (TvDeviceProperties{1, 0, 70000, {2, 3, 4}, 5, {0.5, 1.5}}));
  // The two 290s stand for different flags, 0 and then 1, with the corner points between them; the
  // 2 text and the 291 have to be passed over.
  EXPECT_EQ(rs_body_of<NavisworksModelDef>(
                "NAVISWORKSMODELDEF",
                rs_under("AcDbNavisworksModelDef", {{70, "2"}, {1, "model.nwd"}, {2, "other"}, {290, "0"}, {10, "1"},
                                                    {20, "2"}, {30, "3"}, {11, "4"}, {21, "5"}, {31, "6"},
                                                    {290, "1"}, {291, "0"}})),
            (NavisworksModelDef{2, "model.nwd", false, Vector3{1, 2, 3}, Vector3{4, 5, 6}, true}));
  EXPECT_EQ(rs_body_of<NavisworksModelDef>("NAVISWORKSMODELDEF", rs_under("AcDbNavisworksModelDef", {{70, "40000"}}))
                .class_version,
            0);
  // The 13 and 23 make a pair of reals without a z, and the 91 of 9 is passed over.
  EXPECT_EQ(rs_body_of<GeoMapImage>(
                "GEOMAPIMAGE",
                rs_under("AcDbGeomapImage", {{90, "2"}, {91, "9"}, {10, "1"}, {20, "2"}, {30, "3"}, {13, "4.5"},
                                             {23, "5.5"}, {70, "40000"}, {280, "1"}, {281, "50"}, {282, "60"},
                                             {283, "70"}})),
            (GeoMapImage{2, Vector3{1, 2, 3}, {4.5, 5.5}, 0, true, 50, 60, 70}));
}

TEST(ObjectRenderSection, CappedCountGivesAWarning) {
  // This runs the whole objects section, where the cut has to reach the document as a
  // notification.
  const auto run = testing::read_objects(rs_pairs_text({{0, "SUNSTUDY"}, {5, "2A"}, {100, "AcDbSunStudy"}, {90, "1"},
                                                     {91, "20000"}}));
  ASSERT_EQ(run.error, "");
  ASSERT_FALSE(run.document.notifications.entries.empty());
  const Notification& note = run.document.notifications.entries.back();
  EXPECT_EQ(note.kind, 2);
  // rfind from position 0 tests the start of the message, so the wording after the handle is left
  // open.
  EXPECT_EQ(note.message.rfind("DXF: The SUNSTUDY object 0x2A ", 0), 0u) << note.message;
  const auto* object = testing::object_at<ExtendedObject>(run, 0x2A);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->sub_kind, render_body_kind<SunStudy>());
}

TEST(ObjectRenderSection, ReplacedHandleGivesAWarning) {
  const auto run = testing::read_objects(rs_pairs_text({{0, "SUN"}, {5, "2A"}, {100, "AcDbSun"}, {90, "1"}, {0, "SUN"},
                                                     {5, "2A"}, {100, "AcDbSun"}, {90, "2"}, {0, "SUN"}, {5, "2B"}}));
  ASSERT_EQ(run.error, "");
  std::vector<std::string> messages;
  for (const Notification& note : run.document.notifications.entries) messages.push_back(note.message);
  // The whole list is compared, so the second 2A gives exactly one warning and the new handle 2B
  // none.
  EXPECT_EQ(messages,
            (std::vector<std::string>{"DXF: The SUN object 0x2A replaces an earlier object with the same handle."}));
  const auto* object = testing::object_at<ExtendedObject>(run, 0x2A);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(std::get<Sun>(object->record->body).class_version, 2) << "the later record is kept";
}

TEST(ObjectRenderSection, SampleDrawingDataTable) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const auto path = vorn::testdata::find_sample(root, "example_2004.dxf");
  const std::optional<std::string> text = sweep::file_text(path);
  ASSERT_TRUE(text);
  CadResult<CadDocument> read = sweep::read_text(*text);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const auto* object = read.value().objects.find_as<ExtendedObject>(0xF48);
  ASSERT_NE(object, nullptr);
  ASSERT_TRUE(object->data_table.has_value());
  const DataTable& table = *object->data_table;
  EXPECT_EQ(table.flags, 2);
  EXPECT_EQ(table.row_count, 180);
  ASSERT_EQ(table.columns.size(), 4u);
  // The types agree with the storage: type 2 and type 1 columns hold reals and integers in values,
  // while type 6 holds handles in cells.
  const int types[] = {2, 1, 1, 6};
  for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(table.columns[c].value_type, types[c]) << c;
  ASSERT_EQ(table.columns[0].values.size(), 180u);
  EXPECT_EQ(table.columns[0].values[0], DataItem::Value(1127.0));
  EXPECT_EQ(table.columns[0].values[9], DataItem::Value(1127.0));
  EXPECT_EQ(table.columns[0].values[18], DataItem::Value(360.0));
  EXPECT_EQ(table.columns[1].values[0], DataItem::Value(std::int32_t{0}));
  ASSERT_EQ(table.columns[3].cells.size(), 180u);
  EXPECT_EQ(table.columns[3].cells.front(), 0xF49u);
  // The first and last handle lie 179 apart, which fits 180 consecutive handles, one for a row.
  EXPECT_EQ(table.columns[3].cells.back(), 0xFFCu);
  EXPECT_TRUE(DataTable::output_cells(table).ok());
}

TEST(ObjectRenderSection, SampleDrawingSunAndViewStyles) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  const auto path = vorn::testdata::find_sample(root, "example_2018.dxf");
  const std::optional<std::string> text = sweep::file_text(path);
  ASSERT_TRUE(text);
  CadResult<CadDocument> read = sweep::read_text(*text);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CadDocument& document = read.value();

  // Gives null when the handle is absent, names another type or has no record, so each use is
  // preceded by a check. The pointer leads into the document, which outlives it here.
  const auto body = [&](std::uint64_t handle) -> const ExtendedObjectBody* {
    const auto* object = document.objects.find_as<ExtendedObject>(handle);
    return object != nullptr && object->record ? &object->record->body : nullptr;
  };
  ASSERT_NE(body(0x761), nullptr);
  const Sun& sun = std::get<Sun>(*body(0x761));
  // The values stand in the order of the struct's fields; 54,000,000 milliseconds are 15 hours.
  EXPECT_EQ(sun, (Sun{1, true, CadColor::index(7), 1.0, true, 2458383, 54000000, false, 0, 256, 1}));

  ASSERT_NE(body(0x2B1), nullptr);
  const SectionViewStyle& s = std::get<SectionViewStyle>(*body(0x2B1));
  EXPECT_EQ(s.header, (ViewStyleHeader{0, "Metric50", false, "Metric50", 0}));
  EXPECT_EQ(s.flags, 102);
  EXPECT_EQ(s.identifier_style, 0x11u);
  EXPECT_EQ(s.identifier_color, CadColor::by_layer());
  EXPECT_EQ(s.identifier_exclude, "I, O, Q, S, X, Z");
  EXPECT_EQ(s.arrow_extension, 10.0);
  EXPECT_EQ(s.identifier_offset, 2.5);
  EXPECT_EQ(s.plane_linetype, 0x16u);
  EXPECT_EQ(s.bend_line_weight, 50);
  // The file's end line groups hold 2.5 and then 5.0: the length, then its overshoot.
  EXPECT_EQ(s.end_length, 2.5);
  EXPECT_EQ(s.end_overshoot, 5.0);
  EXPECT_EQ(s.label_offset, 15.0);
  EXPECT_EQ(s.label_alignment, 1);
  EXPECT_EQ(s.hatch_background, CadColor::special());
  EXPECT_EQ(s.hatch_pattern, "ANSI31");
  EXPECT_EQ(s.hatch_scale, 1.0);
  ASSERT_EQ(s.hatch_angles.size(), 6u);
  // The literal is shorter than pi / 2, whose nearest double is 1.5707963267948966, so a computed
  // constant would not be equal to the value read.
  EXPECT_EQ(s.hatch_angles[1], 1.570796326794896);
  EXPECT_EQ(s.hatch_angles[5], 1.832595714594046);
  // The document also holds a section view style of its own, which has to agree with this record.
  ASSERT_TRUE(document.section_view_style.has_value());
  EXPECT_EQ(document.section_view_style->arrow_extension, 10.0);

  ASSERT_NE(body(0x2B3), nullptr);
  const DetailViewStyle& d = std::get<DetailViewStyle>(*body(0x2B3));
  EXPECT_EQ(d.flags, 3);
  EXPECT_EQ(d.identifier_placement, 1);
  EXPECT_EQ(d.boundary_linetype, 0x16u);
  EXPECT_EQ(d.boundary_line_weight, 25);
  // The doubled backslashes and the escaped quotes are C++ spelling; the field codes must be kept
  // as text and not evaluated.
  EXPECT_EQ(d.label_pattern, "%<\\AcVar ViewDetailId>% (%<\\AcVar ViewScale \\f \"%sn\">%)");
  EXPECT_EQ(d.border_line_weight, 25);
  EXPECT_EQ(d.model_edge, 0);
}

}  // namespace
}  // namespace kestrand
