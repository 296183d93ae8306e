// Extended-object and auxiliary-object records written by the DWG object
// writer: every decoded kind read back by the DWG reader as it was written
// for AC1015, AC1018 and AC1032; the fields that differ by release; the type
// codes; the handles kept in the main stream; and the sample drawings' sun,
// render, section, view-style, data-table and view-representation objects
// through whole files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "io/dwg/dwg_reader.h"
#include "io/dwg/dwg_writer.h"
#include "io/dwg/object_writer_readback.h"
#include "io/dwg/object_writer_record_split.h"
#include "io/dwg/sample_dwg.h"
#include "objects/typed_records.h"
#include "support/class_names.h"
#include "support/compound_file.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

// The tests put sample objects into a fresh document, write it for one or more releases and
// compare what comes back. A sample body goes through extended and insert_extended, which give it
// its sub kind, its class and a handle; that handle finds the object again after reading. Whole
// bodies are compared with stored_form, which first drops what a release does not store. Where a
// round trip would hide a detail, such as a pointer code, a type code or the stream a handle lies
// in, the written record is split and its fields are read one by one in stored order. The last
// test does the same round trip with sample drawings as whole files.
constexpr DwgVersion kTargets[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032};

// Adds the class only when it is missing, so several objects of one kind share one entry. Kinds
// that go out under a class number need it; those with a fixed type code do not.
void ensure_class(CadDocument& document, std::string_view name) {
  if (!document.classes.contains(name))
    insert_class(document.classes, DxfClass::make(std::string(name), "AcDbTest"));
}

ExtendedObject extended(ExtendedObjectBody body) {
  ExtendedObject object;
  // The sub kind is the position of the body's type in the variant, so the order of the
  // alternatives has to match the sub kind numbers. It is read here because the next line moves
  // the body away.
  object.sub_kind = static_cast<std::uint8_t>(body.index());
  object.record = std::make_shared<const ExtendedObjectRecord>(ExtendedObjectRecord{std::move(body)});
  return object;
}

// The class name comes from the sub kind, so the object must already have it set. The returned
// handle is how the tests find the object again.
std::uint64_t insert_extended(CadDocument& document, ExtendedObject object) {
  ensure_class(document, extended_object_type_name(object.sub_kind));
  return insert_test_object(document, CadObject(std::move(object)));
}

// The display name differs from the description, so mixing up the two texts would be noticed, and
// the flags are not 0, so losing them would be too.
ViewStyleHeader style_header(const char* name) {
  return ViewStyleHeader{3, name, true, std::string(name) + " shown", 0x21};
}

// Neighbouring fields get different values, so that a field read from the wrong place makes the
// comparison fail. Callers change their own copy to test single parts.
ViewRep sample_view_rep() {
  ViewRep v;
  v.words = {1, 2, 3, 4, 5};
  v.first_name = "front";
  v.words2 = {6, 7};
  v.second_name = "model";
  v.value1 = 0x1234;
  v.flag1 = true;
  v.word3 = 8;
  v.value2 = 0x99;
  v.source = {9, {10, 11}, {1, 2, 3, 4, 5, 6, 7, 8}};
  v.byte = 12;
  v.transform[0] = 1.0;
  v.transform[15] = 1.0;
  // An entry off the diagonal. In a transposed matrix it would sit at index 12 in place of 3, and
  // the bodies would differ.
  v.transform[3] = 2.5;
  v.word4 = 13;
  v.value3 = 0x77;
  v.words5 = {14, 15};
  // The first item is filled completely; the other three start as copies of it and change only
  // their geometry.
  ViewRepItem segment;
  segment.words = {1, 2};
  segment.pairs = {{0x40, true}, {0x41, false}};
  segment.word = 3;
  segment.flag = true;
  // The kind number and the type held in geometry belong together: 19 goes with a segment, 11 with
  // an arc and 42 with a spline. Change one and the other has to follow.
  segment.geometry_kind = 19;
  segment.geometry = ViewRepSegment{{Vector3{0, 0, 0}, Vector3{1, 2, 3}}};
  segment.final_flag = true;
  ViewRepItem arc = segment;
  arc.geometry_kind = 11;
  arc.geometry = ViewRepArc{{Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}, {0.5, 1.5, 2.5, 3.5}};
  ViewRepItem spline = segment;
  spline.geometry_kind = 42;
  ViewRepSpline body;
  body.flags = {true, false};
  body.word = 4;
  body.real = 0.25;
  // Three pairs of words, kept apart from the two lists of reals below, which have the different
  // lengths 3 and 1.
  body.list_words = {{{1, 2}, {3, 4}, {5, 6}}};
  body.first = {0.0, 0.5, 1.0};
  body.second = {2.0};
  body.points = {Vector3{1, 1, 0}, Vector3{2, 3, 0}};
  spline.geometry = body;
  // Kind 7 goes with no geometry at all. The final flag after it must still come back, so nothing
  // may be written in the geometry's place.
  ViewRepItem bare = segment;
  bare.geometry_kind = 7;
  bare.geometry = std::monostate{};
  v.items = {segment, arc, spline, bare};
  v.handles = {0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56};
  v.point = {1.5, -2.5};
  v.real = 0.75;
  v.handle340 = 0x57;
  v.flag2 = true;
  v.word70 = 16;
  v.handles2 = {0x58, 0x59};
  // Groups of three handles and of one. Their stored counts are 2 and 0, as a group stores one
  // less than its size.
  v.named_handles = {{"three", {0x60, 0x61, 0x62}}, {"one", {0x63}}};
  v.optional_handle = 0x64;
  v.flag3 = true;
  v.handle330 = 0x65;
  v.words6 = {17, 18};
  v.value4 = 0x66;
  v.words7 = {19, 20};
  v.value5 = 0x67;
  v.block = ViewRepOptionalBlock{"tail", 21, {{1, 2, 0x68}, {3, 4, 0x69}}};
  v.last_handle = 0x6A;
  return v;
}

// One body of every kind the reader decodes (but the data table and the
// document options, tested on their own), with values that differ field by
// field.
std::vector<ExtendedObjectBody> sample_bodies() {
  std::vector<ExtendedObjectBody> bodies;
  // The accented name brings text encoding into the test; plain ASCII names would pass with a
  // wrong code page.
  bodies.push_back(LayerFilter{{"0", "WALLS", "Ébauche"}});
  bodies.push_back(
      PartialViewingIndex{true, {{{0, 0, 0}, {1, 2, 3}, 0x30}, {{-1, -1, -1}, {4, 5, 6}, 0x31}}});
  // The same kind again with nothing in it, for an empty entry list.
  bodies.push_back(PartialViewingIndex{});
  bodies.push_back(SectionManager{true, {0x32, 0x33}});
  SectionGeometrySettings geometry{1,  2,  3, CadColor::index(4), "L", "DASHED", 1.5, "PS", 25,
                                   10, 20, 1, "ANSI31",           0.5, 2.0,      3.0};
  // The first type has two source handles and two geometries, the second has none of either. Empty
  // lists in the last element show that zero counts are written too.
  bodies.push_back(SectionSettings{
      7, {{1, 2, {0x34, 0x35}, 0x36, "out.dwg", {geometry, geometry}}, {3, 4, {}, 0, "", {}}}, 0});
  bodies.push_back(LightList{2, {{"sun", 0x37}, {"lamp", 0x38}}});
  bodies.push_back(Sun{1, true, CadColor::index(30), 0.75, true, 2459000, 43200000, true, 1, 256, 3});
  // Shared by the three render preset kinds below, so their common part is tested with the same
  // values in each.
  RenderSettingsCommon head{2, "Preset", true, false, true, false, "sky.png", "a preset", 4, false};
  bodies.push_back(RenderSettings{head});
  MentalRayRenderSettings mental;
  mental.common = head;
  mental.engine_class_version = 1;
  // A negative value, so a reader that takes the field as unsigned would be noticed.
  mental.sampling_min = -2;
  mental.sampling_max = 3;
  mental.filter_type = 2;
  mental.contrast_color = {0.1, 0.2, 0.3, 0.4};
  mental.ray_trace_depths = {5, 6, 7};
  mental.gi_sample_radius = 1.25;
  mental.photon_trace_depths = {8, 9, 10};
  mental.fg_radius_in_pixels = true;
  mental.diagnostic_bsp_mode = 3;
  mental.export_file_name = "photons.map";
  mental.tile_order = 4;
  mental.energy_multiplier = 2.0;
  bodies.push_back(mental);
  RapidRtRenderSettings rapid{head, 1, 2, 3, 4, 5, 6, 0.5, 1.5};
  // Turns on the one flag that is off in the shared head, so both of its states are covered.
  rapid.common.predefined = true;
  bodies.push_back(rapid);
  bodies.push_back(GradientBackground{1, {0x112233, 0x445566, 0x778899}, 0.5, 0.25, 0.125});
  bodies.push_back(GroundPlaneBackground{1, {1, 2, 3, 4, 5, 6}});
  bodies.push_back(RapidRtRenderEnvironment{1, true, "hdr.exr", 0.5, true, 0x39});
  bodies.push_back(ImageBackground{1, "back.jpg", true, false, true, {0.5, 0.25}, {2.0, 3.0}});
  bodies.push_back(SkylightBackground{1, 0x3A});
  bodies.push_back(SolidBackground{1, 0x00FF00});
  bodies.push_back(RenderEntry{1,
                               "out.png",
                               "Preset",
                               "Top",
                               640,
                               480,
                               {2024, 1, 2, 3, 4, 5, 6},
                               {2024, 1, 2, 3, 5, 6, 7},
                               12.5,
                               {1, 2, 3, 4, 5}});
  bodies.push_back(RenderEnvironment{1, true, false, {10, 20, 30}, {0.1, 0.9, 1.0, 100.0}, true, "env.hdr"});
  bodies.push_back(RenderGlobal{1, 2, 3, true, "render.png", 800, 600, true, false});
  bodies.push_back(MotionPath{1, 0x3B, 0x3C, 0x3D, 30, 24, true});
  bodies.push_back(CurvePath{1, 0x3E});
  bodies.push_back(PointPath{1, {1, 2, 3}});
  // The value 0x1122334455 needs more than 32 bits, so a narrower field would cut it. The 0 and 7
  // beside it cover small values in the same list.
  bodies.push_back(TvDeviceProperties{1, 2, 3, {0x1122334455ull, 0, 7}, 4, {0.5, 0.25}});
  // All eight bytes differ, so a cut value or swapped halves would show. The same definition is
  // used for the Ex kind below.
  PointCloudDef cloud{1, "scan.rcp", true, 0x0102030405060708ull, {0, 0, 0}, {10, 20, 30}};
  bodies.push_back(cloud);
  bodies.push_back(PointCloudDefEx{cloud});
  bodies.push_back(PointCloudDefReactor{3});
  bodies.push_back(PointCloudDefReactorEx{4});
  // Used once in the first ramp list and twice in the second, so exchanging the two lists changes
  // their counts.
  PointCloudColorRamp ramp{"heat", 2, {{0xFF0000, true}, {0x0000FF, false}}, "legend"};
  // A class version past 8 bits: the map's reader reads it as a BS.
  bodies.push_back(PointCloudColorMap{301, {"a", "b", "c"}, {ramp}, {ramp, ramp}});
  bodies.push_back(NavisworksModelDef{1, "model.nwd", true, {0, 0, 0}, {5, 5, 5}, false});
  // The second dictionary has no entries, so a zero count also ends the record.
  bodies.push_back(ContextDataManager{0x3F, {{0x40, {{"1:1", 0x41}, {"1:2", 0x42}}}, {0x43, {}}}});
  SunStudy study;
  study.class_version = 1;
  study.setup_name = "study";
  // This study selects the sheet subset and a range from 8 to 18 in steps of 2; the copy below has
  // both switched off.
  study.description = "a day";
  study.output_type = 0;
  study.use_sheet_subset = true;
  study.sheet_set_name = "set";
  study.sheet_subset_name = "subset";
  study.dates = {{2459000, 1000}, {2459001, 2000}};
  study.select_range = true;
  study.range_start = 8;
  study.range_end = 18;
  study.range_interval = 2;
  study.hours = {true, false, true};
  study.rows = 2;
  study.columns = 3;
  study.spacing = 0.5;
  study.label_viewports = true;
  study.page_setup_wizard = 0x44;
  study.view = 0x45;
  study.visual_style = 0x46;
  study.text_style = 0x47;
  bodies.push_back(study);
  // With the subset and range flags off, the names and numbers that go with them are cleared as
  // well. The whole body then compares equal whether or not such fields are stored.
  SunStudy other = study;
  other.output_type = 2;
  other.use_sheet_subset = false;
  other.sheet_set_name.clear();
  other.sheet_subset_name.clear();
  other.select_range = false;
  other.range_start = other.range_end = other.range_interval = 0;
  bodies.push_back(other);
  DataLinkRecord link;
  link.adapter = "AcExcel";
  link.description = "sheet";
  link.tooltip = "tip";
  link.connection = "book.xlsx!Sheet1";
  link.options = {1, 2, 3};
  // Eight different numbers, so parts of the time that changed places would be noticed.
  link.update_time = {2024, 5, 6, 7, 8, 9, 10, 11};
  link.update_status = 4;
  link.update_status_text = "ok";
  link.custom_data = {{"x", 0x48}};
  link.owner = 0x49;
  bodies.push_back(link);
  bodies.push_back(GeoMapImage{1, {1.5, 2.5, 0.0}, {100.0, 50.0}, 3, true, 40, 50, 60});
  DetailViewStyle detail;
  detail.header = style_header("Detail");
  detail.class_version = 1;
  detail.flags = 2;
  detail.identifier_style = 0x4A;
  detail.identifier_color = CadColor::index(1);
  detail.identifier_height = 0.25;
  detail.identifier_exclude = "IOQ";
  detail.arrow_symbol = 0x4B;
  // ByBlock here and ByLayer in the section style below cover the two colours that are no plain
  // index.
  detail.arrow_color = CadColor::by_block();
  detail.boundary_line_weight = 35;
  // The percent signs, angle brackets and backslash have to come back as ordinary characters of
  // the text.
  detail.label_pattern = "%<\\AcVar ViewDetailId>%";
  detail.border_color = CadColor::index(250);
  detail.model_edge = 2;
  bodies.push_back(detail);
  SectionViewStyle section;
  section.header = style_header("Section");
  section.class_version = 1;
  section.arrow_start = 0x4C;
  section.arrow_end = 0x4D;
  section.bend_length = 1.5;
  section.hatch_color = CadColor::index(8);
  section.hatch_background = CadColor::by_layer();
  section.hatch_pattern = "ANSI31";
  section.second_flag = true;
  section.hatch_angles = {0.0, 1.5707963};
  bodies.push_back(section);
  bodies.push_back(AcmeCommandHistory{1});
  bodies.push_back(AcmeScope{2});
  bodies.push_back(AcmeStateMgr{3});
  bodies.push_back(ViewRepSourceMgr{true, 0x4E, 5});
  bodies.push_back(ViewRepStandard{{1, 2, 3, 4, 5, 6}});
  bodies.push_back(ViewRepOrientationDef{});
  bodies.push_back(ViewRepOrientation{{Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}});
  bodies.push_back(ViewRepSectionDefinition{1, 0.5, 2, 3});
  bodies.push_back(SyModelSpaceViewSelSet{1, {0x4F, 0x50}});
  bodies.push_back(sample_view_rep());
  // The same representation without its optional parts: no optional handle, no closing block and
  // no items. The fields around them must still be read from the right places.
  ViewRep without_tail = sample_view_rep();
  without_tail.optional_handle.reset();
  without_tail.block.reset();
  without_tail.items.clear();
  bodies.push_back(without_tail);
  ViewRepModelSpaceSource source;
  source.flag = true;
  source.words = {1, 2, 3, 4, 5, 6};
  // A single 1 away from the corners of the matrix, so a shift by one entry is noticed.
  source.transform[5] = 1.0;
  source.words2 = {7, 8};
  source.own_handle = 0x2468;
  source.source = {9, {10, 11}, {8, 7, 6, 5, 4, 3, 2, 1}};
  source.handles = {0x51, 0x52};
  source.words3 = {12, 13};
  source.handle350 = 0x53;
  bodies.push_back(source);
  return bodies;
}

// What a release stores of a body: the view styles' display name and flags
// only in AC1032. Colours are index colours before AC1018, so the samples
// keep to index colours.
ExtendedObjectBody stored_form(ExtendedObjectBody body, DwgVersion target) {
  // Changes the header in place to what the reader will give back. For AC1032 an empty display
  // name becomes the description; for the other targets the name is emptied and the flags are 0.
  auto header = [&](ViewStyleHeader& h) {
    if (target != DwgVersion::AC1032) {
      h.display_name.clear();
      h.flags = 0;
    } else if (h.display_name.empty()) {
      h.display_name = h.description;
    }
  };
  // Bodies of other kinds give a null pointer here and pass through unchanged.
  if (auto* detail = std::get_if<DetailViewStyle>(&body)) header(detail->header);
  if (auto* section = std::get_if<SectionViewStyle>(&body)) header(section->header);
  return body;
}

TEST(ExtendedObjectRecords, EveryDecodedKindComesBackAsWritten) {
  CadDocument document = new_document();
  std::vector<std::pair<std::uint64_t, ExtendedObjectBody>> written;
  for (ExtendedObjectBody& body : sample_bodies()) {
    // A copy of the body goes into the document, and only then is the original moved into the list
    // of expected values.
    const std::uint64_t handle = insert_extended(document, extended(body));
    written.emplace_back(handle, std::move(body));
  }
  // The same document is written for all targets, so writing for one release must leave it fit for
  // the next.
  for (DwgVersion target : kTargets) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    for (const auto& [handle, body] : written) {
      // Null if the handle is missing or holds another kind of object; the message then names the
      // kind that was lost.
      const ExtendedObject* read = back.document.objects.find_as<ExtendedObject>(handle);
      ASSERT_NE(read, nullptr) << extended_object_type_name(static_cast<std::uint32_t>(body.index()));
      ASSERT_NE(read->record, nullptr);
      EXPECT_EQ(read->sub_kind, body.index());
      // Only a true or false reaches the check, so the message adds the kind and the handle to
      // tell which body failed.
      EXPECT_TRUE(read->record->body == stored_form(body, target))
          << extended_object_type_name(static_cast<std::uint32_t>(body.index())) << " at 0x" << std::hex
          << handle;
    }
  }
}

// The project's bytes go with their count as a BL: 300 bytes (past 8 bits)
// show its width. Bytes that hold no compound file are kept whole.
TEST(ExtendedObjectRecords, MacroProjectComesBackWithItsBytes) {
  CadDocument document = new_document();
  // A count of 300 kept in 8 bits would come back as 44.
  const VbaProject project{read_compound_file(std::vector<std::uint8_t>(300, 0x5A))};
  const std::uint64_t handle = insert_extended(document, extended(project));
  for (DwgVersion target : kTargets) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    const ExtendedObject* read = back.document.objects.find_as<ExtendedObject>(handle);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->record, nullptr);
    // Checked before std::get, which throws when the body is of another kind.
    ASSERT_TRUE(std::holds_alternative<VbaProject>(read->record->body));
    EXPECT_EQ(std::get<VbaProject>(read->record->body), project);
  }
}

TEST(ExtendedObjectRecords, DataTableCellsComeBackByColumnType) {
  CadDocument document = new_document();
  DataTable table;
  table.flags = 0x1234;  // past 8 bits: written as a BS
  table.row_count = 2;
  table.name = "parts";
  // The row count is fixed at 2 to match the table, so each list passed in has two elements or
  // none. Types 1 to 4 keep their cells in values, types 5 and 6 keep handles in cells.
  auto column = [](const char* name, std::int32_t type, std::vector<DataItem::Value> values,
                   std::vector<std::uint64_t> cells) {
    DataTableColumn c;
    c.name = name;
    c.value_type = type;
    c.row_count = 2;
    c.values = std::move(values);
    c.cells = std::move(cells);
    return c;
  };
  // The second row holds mostly zero or empty cells (0.0, an empty text, a zero point, a null
  // handle), which must be stored and not skipped.
  table.columns = {column("count", 1, {std::int32_t{4}, std::int32_t{-9}}, {}),
                   column("length", 2, {2.5, 0.0}, {}),
                   column("label", 3, {std::string("bolt"), std::string("")}, {}),
                   column("at", 4, {Vector3{1, 2, 3}, Vector3{}}, {}),
                   column("ref", 5, {}, {0x40, 0}),
                   column("owned", 6, {}, {0x41, 0x42})};
  ExtendedObject object;
  // Set by hand, because a data table is kept beside the record and not as a body in the variant
  // that extended could take the number from.
  object.sub_kind = 33;
  object.data_table = table;
  const std::uint64_t handle = insert_extended(document, object);
  for (DwgVersion target : kTargets) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    const ExtendedObject* read = back.document.objects.find_as<ExtendedObject>(handle);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->data_table);
    EXPECT_EQ(*read->data_table, table);
  }
}

// Written and read back by hand: the first fields of a record after its
// common data.
TEST(ExtendedObjectRecords, RenderPresetClassVersionsByRelease) {
  struct Case {
    ExtendedObjectBody body;
    DwgVersion target;
    std::int32_t stored;
  };
  RenderSettingsCommon head;
  // The model says version 2 in all cases, so a differing stored number comes from the release and
  // the kind alone.
  head.class_version = 2;
  MentalRayRenderSettings mental;
  mental.common = head;
  RapidRtRenderSettings rapid;
  rapid.common = head;
  // The stored version is chosen when writing. A plain preset with 2 goes out as 2 for AC1024 but
  // as 3 for AC1027; the rapid one goes out as 1 for AC1027 and as 2 for AC1032.
  const Case cases[] = {
      {RenderSettings{head}, DwgVersion::AC1024, 2},
      {RenderSettings{head}, DwgVersion::AC1027, 3},
      {mental, DwgVersion::AC1032, 3},
      {rapid, DwgVersion::AC1027, 1},
      {rapid, DwgVersion::AC1032, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.index());
    SCOPED_TRACE(static_cast<int>(c.target));
    CadDocument document = new_document();
    const std::uint64_t handle = insert_extended(document, extended(c.body));
    const ReadBack back = read_back_with_no_failure(document, c.target);
    WrittenRecord record = split_written_record(back, document, c.target, handle);
    // The class version is the first field after the common data, so it can be read straight away.
    EXPECT_EQ(record.body.read_bit_long(), c.stored);
    if (std::holds_alternative<RenderSettings>(c.body)) {
      // The rest of the head: the predefined bit only from AC1027, and
      // nothing after it.
      record.body.read_text();
      // The four flags lie between the name and the two texts. The calls must keep the stored
      // order, since nothing in the stream marks where a field begins.
      for (int i = 0; i < 4; ++i) record.body.read_bit();
      record.body.read_text();
      record.body.read_text();
      record.body.read_bit_long();
      if (c.target >= DwgVersion::AC1027) record.body.read_bit();
      // No bit may be left over. An extra field at the end would not disturb the fields before it
      // and would show only here.
      EXPECT_EQ(record.body.main().bits_remaining(), 0u);
    }
    const ExtendedObject* read = back.document.objects.find_as<ExtendedObject>(handle);
    ASSERT_NE(read, nullptr);
    // The reader has to undo the writer's choice: a rapid preset stored as 1 and a plain one
    // stored as 3 both come back with the model's 2.
    EXPECT_TRUE(read->record->body == c.body);
  }
}

// From AC1032 a view style stores a display name: the description again when
// it has none.
TEST(ExtendedObjectRecords, ViewStyleWithoutDisplayNameRepeatsItsDescription) {
  CadDocument document = new_document();
  SectionViewStyle style;
  // The display name is empty and the flags are 7, so the two targets must give different results.
  style.header = ViewStyleHeader{1, "Section A", false, "", 7};
  const std::uint64_t handle = insert_extended(document, extended(style));
  for (DwgVersion target : {DwgVersion::AC1027, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    const ExtendedObject* read = back.document.objects.find_as<ExtendedObject>(handle);
    ASSERT_NE(read, nullptr);
    const ViewStyleHeader& header = std::get<SectionViewStyle>(read->record->body).header;
    EXPECT_EQ(header.description, "Section A");
    // AC1027 stores neither field, so the name comes back empty and the flags as 0. AC1032 stores
    // the description in the name's place and keeps the 7.
    EXPECT_EQ(header.display_name, target == DwgVersion::AC1032 ? "Section A" : "");
    EXPECT_EQ(header.flags, target == DwgVersion::AC1032 ? 7 : 0);
  }
}

// A group of handles stores one less than its size; a group without handles
// is written with one null handle, so the fields after it stay in place.
TEST(ExtendedObjectRecords, ViewRepGroupWithoutHandles) {
  CadDocument document = new_document();
  ViewRep rep = sample_view_rep();
  // The empty group stands first, so a wrong count for it would shift the second group. Size 2 is
  // stored as 1; size 0 would be -1, which is why one null handle is written and 0 stored.
  rep.named_handles = {{"empty", {}}, {"two", {0x70, 0x71}}};
  const std::uint64_t handle = insert_extended(document, extended(rep));
  const ReadBack back = read_back_with_no_failure(document, DwgVersion::AC1018);
  const ExtendedObject* read = back.document.objects.find_as<ExtendedObject>(handle);
  ASSERT_NE(read, nullptr);
  ViewRep expected = rep;
  // The null handle stays after reading: the group comes back with one handle of 0, not empty.
  // Everything else must be unchanged.
  expected.named_handles[0].handles = {0};
  EXPECT_TRUE(read->record->body == ExtendedObjectBody(expected));
}

// The owner of a view representation goes out relative to its own handle.
TEST(ExtendedObjectRecords, OnlyTheViewRepWritesItsOwnerRelatively) {
  // The curve path stands for the ordinary kinds, whose owner goes out as a plain handle.
  for (const ExtendedObjectBody& body :
       {ExtendedObjectBody(sample_view_rep()), ExtendedObjectBody(CurvePath{1, 2})}) {
    CadDocument document = new_document();
    const std::uint64_t handle = insert_extended(document, extended(body));
    const ReadBack back = read_back_with_no_failure(document, DwgVersion::AC1015);
    WrittenRecord record = split_written_record(back, document, DwgVersion::AC1015, handle);
    // A second reader goes to the start of the handle references, where the owner is the first
    // one, while the record's own reader is left for the fields.
    MergedReader owner_stream = record.body;
    owner_stream.handle_source().seek_bits(record.body.handle_stream_start);
    std::uint8_t code = 0xFF;
    // The record's own handle is passed as the base, so a relative reference is turned into the
    // full owner handle and its code is returned beside it.
    const std::uint64_t owner = MergedReader::read_handle_in(owner_stream.handle_source(), handle, code);
    EXPECT_EQ(owner, document.header.named_objects_dictionary_handle);
    // Codes from 6 up are counted from the base handle, those below it hold the handle itself.
    const bool relative = code >= 6;
    EXPECT_EQ(relative, std::holds_alternative<ViewRep>(body));
  }
}

// The paths of a motion path, a curve path's curve and a sky background's sun
// go out as hard pointers (code 5), after the class version.
TEST(ExtendedObjectRecords, PathAndSunReferencesAreHardPointers) {
  using Ref = std::pair<std::uint8_t, std::uint64_t>;
  struct Case {
    ExtendedObjectBody body;
    std::vector<Ref> references;
  };
  // The class version is 7 in all cases and differs from every handle, so reading it in place of a
  // reference would be noticed.
  const Case cases[] = {
      {MotionPath{7, 0x3B, 0x3C, 0x3D, 30, 24, true}, {{5, 0x3B}, {5, 0x3C}, {5, 0x3D}}},
      {CurvePath{7, 0x3E}, {{5, 0x3E}}},
      {SkylightBackground{7, 0x3F}, {{5, 0x3F}}},
  };
  for (const Case& c : cases) {
    CadDocument document = new_document();
    const std::uint64_t handle = insert_extended(document, extended(c.body));
    for (DwgVersion target : kTargets) {
      SCOPED_TRACE(static_cast<int>(target));
      const ReadBack back = read_back_with_no_failure(document, target);
      WrittenRecord record = split_written_record(back, document, target, handle);
      // Read first to move past the version. The references are then taken in the listed order,
      // for the motion path 0x3B, 0x3C and 0x3D.
      EXPECT_EQ(record.body.read_bit_long(), 7);
      for (const Ref& want : c.references) EXPECT_EQ(read_coded_reference(record, handle), want);
    }
  }
}

TEST(ExtendedObjectRecords, TypeCodes) {
  CadDocument document = new_document();
  ExtendedObject project;
  // Sub kind 4 with no body and no class registered: it has the fixed type code 81, so it needs no
  // class number.
  project.sub_kind = 4;
  const std::uint64_t project_handle = insert_test_object(document, CadObject(project));
  const std::uint64_t sun_handle = insert_extended(document, extended(Sun{}));
  // The sun has no fixed code. Its record carries the number its class has in the document.
  const std::int16_t sun_class = document.classes.find("SUN")->class_number;
  for (DwgVersion target : {DwgVersion::AC1014, DwgVersion::AC1015}) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = write_and_read_back(document, target);
    EXPECT_EQ(split_written_record(back, document, target, sun_handle).type_code, sun_class);
    // Looks for the project among the written handles, because AC1014 output has no record for it.
    // Splitting the record is therefore done only when it was found.
    const bool has_project = std::any_of(back.output.handle_offsets.begin(), back.output.handle_offsets.end(),
                                         [&](const auto& entry) { return entry.first == project_handle; });
    EXPECT_EQ(has_project, target == DwgVersion::AC1015);
    if (has_project) {
      EXPECT_EQ(split_written_record(back, document, target, project_handle).type_code, 81);
    }
  }
}

// The index's handles are in the main stream, between its count and a 0.
TEST(ExtendedObjectRecords, SpatialIndexHandlesLandInTheMainStream) {
  CadDocument document = new_document();
  SpatialIndex index{2459000, 500, {1, 2, 3, 4, 5, 6}, {0x31, 0x32}};
  const std::uint64_t handle = insert_extended(document, extended(index));
  for (DwgVersion target : kTargets) {
    SCOPED_TRACE(static_cast<int>(target));
    // The fields are then read by hand in the order they lie in the main stream.
    const ReadBack back = write_and_read_back(document, target);
    WrittenRecord record = split_written_record(back, document, target, handle);
    EXPECT_EQ(record.body.read_bit_long(), 2459000);
    EXPECT_EQ(record.body.read_bit_long(), 500);
    for (double value : index.reals) EXPECT_EQ(record.body.read_bit_double(), value);
    // An ASSERT, because with another count the handle reads below would start in the wrong place.
    ASSERT_EQ(record.body.read_bit_long(), 2);
    // Taken from the main stream and not from the handle references, where the handles of other
    // records go.
    EXPECT_EQ(record.body.read_handle_from_main(), 0x31u);
    EXPECT_EQ(record.body.read_handle_from_main(), 0x32u);
    // The 0 after the handles is read as a number of its own; getting it right also shows that
    // both handles took their proper width.
    EXPECT_EQ(record.body.read_bit_long(), 0);
    // Values alone do not show that a read failed, so the reader's own state is checked last.
    EXPECT_FALSE(record.body.any_failed());
  }
}

// The data bytes of a handle's framed record (a size below 0x8000).
std::vector<std::uint8_t> framed_data(const ReadBack& back, std::uint64_t handle) {
  for (const auto& [written, offset] : back.output.handle_offsets) {
    if (written != handle) continue;
    const std::vector<std::uint8_t>& out = back.output.object_data;
    // The size takes two bytes, low byte first: 0x2C 0x01 is 300. From 0x8000 on, the top bit
    // would say that more size bytes follow, which this does not handle.
    const std::size_t size = out[offset] | (out[offset + 1] << 8);
    // Starts after the two size bytes. With offset 10 and size 300 it copies bytes 12 to 311 and
    // leaves out what follows the data.
    return {out.begin() + offset + 2, out.begin() + static_cast<std::ptrdiff_t>(offset + 2 + size)};
  }
  // Marks the test as failed but does not stop it; the empty result lets the caller's own ASSERT
  // do that.
  ADD_FAILURE() << "no record for 0x" << std::hex << handle;
  return {};
}

// The document options go back as the record they were read with when the
// drawing comes from the output release, else they are written from the
// model.
TEST(ExtendedObjectRecords, DocumentOptionsGoBackAsTheirRecord) {
  CadDocument document = new_document();
  // Another release than the output's AC1015, so the first write has to build the record from the
  // model.
  document.source_version = static_cast<std::uint8_t>(DwgVersion::AC1018);
  const std::uint64_t handle = insert_extended(document, extended(CsacDocumentOptions{5, {}}));
  const ReadBack encoded = read_back_with_no_failure(document, DwgVersion::AC1015);
  EXPECT_TRUE(encoded.output.all_encoded);
  // These bytes are a proper AC1015 record with class version 5, and serve below as the record the
  // object was read with.
  const std::vector<std::uint8_t> record = framed_data(encoded, handle);
  ASSERT_FALSE(record.empty());

  CsacDocumentOptions with_bytes{5, record};
  // A distinct class version shows which of the two was written.
  with_bytes.class_version = 6;
  ExtendedObject replaced = extended(with_bytes);
  // Takes over the common data of the object it replaces, so the handle and owner stay those the
  // record was written with.
  replaced.common = document.objects.find_as<ExtendedObject>(handle)->common;
  document.objects.insert(handle, CadObject(replaced));
  // The same object is written twice, and only the release the drawing is said to come from
  // changes.
  for (std::uint8_t source :
       {static_cast<std::uint8_t>(DwgVersion::AC1015), static_cast<std::uint8_t>(DwgVersion::AC1018)}) {
    SCOPED_TRACE(int{source});
    document.source_version = source;
    const bool raw = source == static_cast<std::uint8_t>(DwgVersion::AC1015);
    const ReadBack back = read_back_with_no_failure(document, DwgVersion::AC1015);
    // The flag is false as soon as one record was passed on as it was, so it tells which way the
    // options went.
    EXPECT_EQ(back.output.all_encoded, !raw);
    const ExtendedObject* read = back.document.objects.find_as<ExtendedObject>(handle);
    ASSERT_NE(read, nullptr);
    // The kept bytes say 5 and the model says 6, so the number read back names the source.
    EXPECT_EQ(std::get<CsacDocumentOptions>(read->record->body).class_version, raw ? 5 : 6);
    if (raw) {
      // Not only the fields but the whole data must be the same, byte for byte.
      EXPECT_EQ(framed_data(back, handle), record);
    }
  }
}

// -- Auxiliary objects ---------------------------------------------------------------

MiscObject misc(MiscObject::Kind kind) {
  MiscObject object;
  object.kind = kind;
  return object;
}

// Holds kinds with fields of their own, some also with an empty list, and then kinds whose record
// has only the common data.
std::vector<MiscObject> sample_auxiliary_objects() {
  std::vector<MiscObject> objects;
  MiscObject breaks = misc(MiscObject::Kind::BreakData);
  breaks.header_short = 2;
  // The two entries differ in their flag, and the second has a zero point, so both forms are
  // covered.
  breaks.break_entries = {{1, true, 2, 3, 4, {1, 2, 3}, {4, 5, 6}, 7},
                          {8, false, 9, 10, 11, {}, {1, 1, 1}, 12}};
  breaks.first_handle = 0x30;
  breaks.second_handle = 0x31;
  objects.push_back(breaks);
  MiscObject map = misc(MiscObject::Kind::CellStyleMap);
  CellStyle style;
  style.name = "_TITLE";
  style.id = 1;
  style.class_id = 2;
  style.text_height = 0.25;
  style.format = "%lu2";
  map.cell_styles = {style};
  objects.push_back(map);
  // A second map without styles, for a count of 0.
  objects.push_back(misc(MiscObject::Kind::CellStyleMap));
  MiscObject buffer = misc(MiscObject::Kind::IdBuffer);
  buffer.leading_byte = 5;
  buffer.handles = {0x32, 0x33};
  objects.push_back(buffer);
  MiscObject index = misc(MiscObject::Kind::Index);
  index.first_long = 2459000;
  index.second_long = 1234;
  objects.push_back(index);
  // Starts as a copy of the plain index, so the two numbers at its head are the same and only the
  // layer entries are new.
  MiscObject layers = index;
  layers.kind = MiscObject::Kind::LayerIndex;
  layers.layer_entries = {{3, "0", 0x34}, {4, "WALLS", 0x35}};
  objects.push_back(layers);
  MiscObject geometry = index;
  geometry.kind = MiscObject::Kind::TableGeometry;
  // The first cell has one content entry and the second none, so the inner list is tested with and
  // without elements.
  geometry.cells = {{1, 0.5, 1.5, 0x36, {{{0, 0, 0}, {1, 1, 0}, 1, 2, 3, 4, 5}}}, {2, 0, 0, 0, {}}};
  objects.push_back(geometry);
  for (MiscObject::Kind kind :
       {MiscObject::Kind::BreakPointRef, MiscObject::Kind::AcdsRecord, MiscObject::Kind::AcdsSchema,
        MiscObject::Kind::Dummy, MiscObject::Kind::LongTransaction, MiscObject::Kind::PartialViewingFilter}) {
    objects.push_back(misc(kind));
  }
  return objects;
}

// The names are looked up by the numeric value of the kind, so their order has to follow the
// enumeration. A kind added in the middle needs its name at the same place.
const char* auxiliary_name(MiscObject::Kind kind) {
  static const char* const kNames[] = {"BREAKPOINTREF",    "BREAKDATA",  "CELLSTYLEMAP",
                                       "ACDSRECORD",       "ACDSSCHEMA", "DUMMY",
                                       "IDBUFFER",         "INDEX",      "LAYER_INDEX",
                                       "LONG_TRANSACTION", "OBJECT_PTR", "PARTIAL_VIEWING_FILTER",
                                       "TABLEGEOMETRY"};
  return kNames[static_cast<std::size_t>(kind)];
}

TEST(AuxiliaryObjectRecords, EveryKindComesBackAsWritten) {
  CadDocument document = new_document();
  std::vector<std::pair<std::uint64_t, MiscObject>> written;
  for (const MiscObject& object : sample_auxiliary_objects()) {
    // Comes before the object is inserted, and is done for all kinds, also those that have a fixed
    // type code.
    ensure_class(document, auxiliary_name(object.kind));
    written.emplace_back(insert_test_object(document, CadObject(object)), object);
  }
  for (DwgVersion target : kTargets) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    for (const auto& [handle, object] : written) {
      SCOPED_TRACE(auxiliary_name(object.kind));
      const MiscObject* read = back.document.objects.find_as<MiscObject>(handle);
      ASSERT_NE(read, nullptr);
      MiscObject expected = object;
      // The sample's common data was empty before it was inserted, so the read data is taken over
      // here. The owner is checked by itself at the end.
      expected.common = read->common;
      // A cell style goes out in the block layout, which keeps its name, id,
      // class, height, alignment and format.
      ASSERT_EQ(read->cell_styles.size(), object.cell_styles.size());
      for (std::size_t i = 0; i < object.cell_styles.size(); ++i) {
        const CellStyle& a = read->cell_styles[i];
        const CellStyle& b = object.cell_styles[i];
        EXPECT_EQ(std::tie(a.name, a.id, a.class_id, a.text_height, a.alignment, a.format),
                  std::tie(b.name, b.id, b.class_id, b.text_height, b.alignment, b.format));
      }
      // The fields that survive were compared just above. Taking over the read styles keeps the
      // rest of a style from failing the comparison of the whole object.
      expected.cell_styles = read->cell_styles;
      EXPECT_EQ(*read, expected);
      // No owner was given in the samples, so the named objects dictionary is expected as the
      // owner.
      EXPECT_EQ(read->common.owner, document.header.named_objects_dictionary_handle);
    }
  }
}

TEST(AuxiliaryObjectRecords, FixedTypeCodes) {
  CadDocument document = new_document();
  struct Case {
    MiscObject::Kind kind;
    std::uint16_t code;
  };
  const Case cases[] = {{MiscObject::Kind::Dummy, 75}, {MiscObject::Kind::LongTransaction, 76}};
  std::vector<std::uint64_t> handles;
  // No class is registered for these two kinds, as their type codes 75 and 76 do not depend on
  // one.
  for (const Case& c : cases) handles.push_back(insert_test_object(document, CadObject(misc(c.kind))));
  const ReadBack back = write_and_read_back(document, DwgVersion::AC1018);
  for (std::size_t i = 0; i < handles.size(); ++i) {
    EXPECT_EQ(split_written_record(back, document, DwgVersion::AC1018, handles[i]).type_code, cases[i].code);
  }
}

// An owner 0x0A below the record's handle goes out as the offset back from
// it (0xC1 0x0A), no owner as the offset of the whole handle, a higher one as
// a plain soft pointer; before AC1018 a null
// extension dictionary follows the reactors.
TEST(AuxiliaryObjectRecords, BreakDataOwnerOffsetAndExtensionDictionary) {
  enum class Owner { Below, Above, None };
  struct Case {
    Owner owner;
    DwgVersion target;
  };
  const Case cases[] = {{Owner::Below, DwgVersion::AC1015},
                        {Owner::Below, DwgVersion::AC1018},
                        {Owner::Above, DwgVersion::AC1018},
                        {Owner::None, DwgVersion::AC1018}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.target));
    SCOPED_TRACE(static_cast<int>(c.owner));
    CadDocument document = new_document();
    const std::uint64_t handle = document.take_handle();
    // The handle has to fit in one byte, since the expected bytes below assume a length of 1 after
    // the code.
    ASSERT_LT(handle, 0x100u);
    // With a handle of 0x5A, for example, Below gives 0x50 and Above 0x7A; None is a null owner.
    const std::uint64_t owner = c.owner == Owner::Below   ? handle - 0x0A
                                : c.owner == Owner::Above ? handle + 0x20
                                                          : 0;
    MiscObject breaks = misc(MiscObject::Kind::BreakData);
    breaks.common.handle = handle;
    breaks.common.owner = owner;
    document.objects.insert(handle, CadObject(breaks));
    std::vector<std::uint8_t> expected;
    if (c.owner == Owner::Below) {
      // The first byte holds the code 0xC, an offset back, and the length 1; the second is the
      // offset 0x0A.
      expected = {0xC1, 0x0A};
    } else if (c.owner == Owner::None) {
      // No owner is an offset back by the whole one-byte own handle.
      expected = {0xC1, static_cast<std::uint8_t>(handle)};
    } else {
      BitWriter plain;
      // A higher owner cannot be an offset back, so it goes out with code 4 and the full handle.
      // The bytes are made with the bit writer, as their number depends on the handle.
      plain.write_handle_reference(4, owner);
      expected = plain.to_bytes();
    }
    // Code 3 with length 0 is a null reference. The object has no reactors, so it comes right
    // after the owner.
    if (c.target == DwgVersion::AC1015) expected.push_back(0x30);
    const ReadBack back = write_and_read_back(document, c.target);
    WrittenRecord record = split_written_record(back, document, c.target, handle);
    BitReader& refs = record.body.handle_source();
    // The owner is the first of the handle references, so the bytes are compared from their start.
    refs.seek_bits(record.body.handle_stream_start);
    std::vector<std::uint8_t> bytes;
    // Raw bytes are read, not a decoded handle, because different codes can give the same owner.
    for (std::size_t i = 0; i < expected.size(); ++i) bytes.push_back(refs.read_raw_char());
    EXPECT_EQ(bytes, expected);
    const MiscObject* read = back.document.objects.find_as<MiscObject>(handle);
    ASSERT_NE(read, nullptr);
    // The reader must reach the same owner from each of the three forms.
    EXPECT_EQ(read->common.owner, owner);
  }
}

// -- Sample drawings ---------------------------------------------------------------

// The extended and auxiliary objects of the samples go out in whole files
// and come back with the records they were read with.
TEST(ExtendedObjectRecords, SampleObjectsComeBackInWholeFiles) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  // Counts the objects found over all samples, so the test cannot pass by finding none.
  std::size_t checked = 0;
  for (const char* name : {"example_2018.dwg", "example_2013.dwg", "LiveSection1.dwg", "Constraints.dwg"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = vorn::testdata::find_sample(root, name);
    const std::optional<CadDocument> source = read_sample_document(path);
    ASSERT_TRUE(source);
    std::vector<std::uint64_t> handles;
    for (const auto& [handle, object] : source->objects) {
      // The handles are collected before writing, and both the source and the read document are
      // later asked for the same ones.
      if (object.kind() == ObjectKind::ExtendedObject || object.kind() == ObjectKind::MiscObject) {
        handles.push_back(handle);
      }
    }
    checked += handles.size();
    for (DwgVersion version : kTargets) {
      SCOPED_TRACE(static_cast<int>(version));
      // A copy for each release, because the version is changed; the source stays as it was read
      // and gives the expected values.
      CadDocument document = *source;
      document.version = version;
      auto written = write_dwg_file(document);
      ASSERT_TRUE(written.ok()) << written.error().message();
      auto back = read_sample_dwg(std::span<const std::uint8_t>(written.value()));
      ASSERT_TRUE(back.ok()) << back.error().message();
      // A skipped record would mean that something written could not be read again, also among
      // objects of other kinds.
      EXPECT_EQ(back.value().report.records_skipped, 0u);
      const CadDocument& read = back.value().document;
      for (std::uint64_t handle : handles) {
        // The handle came from this same document, so the object is there.
        const CadObject& want = *source->objects.find(handle);
        const CadObject* got = read.objects.find(handle);
        ASSERT_NE(got, nullptr) << std::hex << handle;
        if (const ExtendedObject* extended = want.as<ExtendedObject>()) {
          const ExtendedObject* again = got->as<ExtendedObject>();
          ASSERT_NE(again, nullptr) << std::hex << handle;
          EXPECT_EQ(again->sub_kind, extended->sub_kind);
          // Compared for all releases, unlike the record below; without a table both sides are
          // simply empty.
          EXPECT_EQ(again->data_table, extended->data_table);
          // Before AC1018 colours go out as index colours.
          if (version != DwgVersion::AC1015 && extended->record &&
              !std::holds_alternative<CsacDocumentOptions>(extended->record->body)) {
            // Reached from AC1018 on and not for the document options, which hold the bytes of
            // their own record beside their fields.
            ASSERT_NE(again->record, nullptr) << std::hex << handle;
            EXPECT_TRUE(again->record->body == stored_form(extended->record->body, version))
                << extended_object_type_name(extended->sub_kind) << " at 0x" << std::hex << handle;
          }
        } else {
          const MiscObject* again = got->as<MiscObject>();
          ASSERT_NE(again, nullptr) << std::hex << handle;
          // For auxiliary objects only the kind is compared here; their fields are covered by the
          // sample objects above.
          EXPECT_EQ(again->kind, want.as<MiscObject>()->kind);
        }
      }
    }
  }
  EXPECT_NE(checked, 0u) << "no sample holds an extended or auxiliary object";
}

}  // namespace
}  // namespace kestrand
