// Object-context data of multileaders, MTEXT attributes and hatches, and the
// class-based objects written by kind: subclass markers and DATATABLE.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "io/dwg/dwg_stream_readers/bit_reader.h"
#include "io/dwg/dwg_stream_writers/bit_writer.h"
#include "io/dwg/embedded_entity.h"
#include "io/dxf/reader/dxf_document_reader.h"
#include "io/dxf/writer/document_writer.h"
#include "io/dxf/writer/entity_writer_p.h"
#include "support/acis_model.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"
#include "support/compound_file.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;

// Half of pi in radians. Angles that the writer converts show up as 90.0 in the expected groups,
// so a skipped conversion would give 1.57 instead.
constexpr double kQuarterTurn = 1.5707963267948966;

// The groups after the shared context head (which ends with 340).
std::vector<std::string> context_body(const ObjectContextData& d, DwgVersion version = DwgVersion::AC1024) {
  // Writes the object and cuts away everything up to its scale handle, so the tests below can list
  // the payload alone. The cut looks for 340|7C, which is why scaled_context must keep 0x7C as the
  // scale.
  Fixture f(version);
  write_object_context_data(f.writer, f.context.version, d, "CONTEXT");
  const std::vector<std::string> g = f.groups();
  const auto scale = std::find(g.begin(), g.end(), "340|7C");
  // ASSERT cannot be used in a function that returns a value, so a missing scale is reported here
  // and the return below yields an empty list instead of stepping past the end.
  EXPECT_NE(scale, g.end());
  return {scale == g.end() ? g.end() : scale + 1, g.end()};
}

// Wraps a payload in a context object with fixed handles. The sub kind has to fit the payload
// type; the tests pair 5 with multileaders, 6 with MTEXT attributes, 9 with hatch scale data and
// 10 with hatch view data.
ObjectContextData scaled_context(std::uint8_t sub_kind, ObjectContextData::Payload payload) {
  ObjectContextData d;
  d.common.handle = 0x7A;
  d.common.owner = 0x7B;
  d.sub_kind = sub_kind;
  d.scale = 0x7C;
  d.payload = std::move(payload);
  return d;
}

// Counts by prefix, so callers include the bar: "340|" does not match a group 3401, and "340|33"
// asks for a value that starts with 33.
std::size_t groups_starting(const std::vector<std::string>& groups, std::string_view prefix) {
  return static_cast<std::size_t>(
      std::count_if(groups.begin(), groups.end(), [&](const std::string& g) { return g.starts_with(prefix); }));
}

// ---- Multileader context -------------------------------------------------------

TEST(MLeaderContextData, BlockWithVersionGatesAndOptionalLineHandles) {
  // The two attachments get non-default values so that 272|5 and 273|6 can be recognised. They are
  // expected at AC1024 and must be gone at AC1018, while the rest of the block is the same for
  // both releases.
  MLeaderContextRecord record;
  record.bottom_attachment = 5;
  record.top_attachment = 6;
  const std::vector<std::string> plain_tail = {"100|AcDbMLeaderObjectContextData",
                                               "300|CONTEXT_DATA{",
                                               "40|1.0",
                                               "10|0.0",
                                               "20|0.0",
                                               "30|0.0",
                                               "41|0.18",
                                               "140|0.18",
                                               "145|0.09",
                                               "174|0",
                                               "175|0",
                                               "176|0",
                                               "177|0",
                                               "290|0",
                                               "296|0",
                                               "110|0.0",
                                               "120|0.0",
                                               "130|0.0",
                                               "111|1.0",
                                               "121|0.0",
                                               "131|0.0",
                                               "112|0.0",
                                               "122|1.0",
                                               "132|0.0",
                                               "297|0"};
  // The gated pair stands between 297 and the closing 301, so each list is the shared tail plus
  // its own ending. A pair written after the brace would fail.
  std::vector<std::string> at_1024 = plain_tail;
  at_1024.insert(at_1024.end(), {"272|5", "273|6", "301|}"});
  std::vector<std::string> at_1018 = plain_tail;
  at_1018.push_back("301|}");
  EXPECT_EQ(context_body(scaled_context(5, record)), at_1024);
  EXPECT_EQ(context_body(scaled_context(5, record), DwgVersion::AC1018), at_1018);

  // A leader line without linetype or arrowhead: the object writes neither
  // handle, the entity form writes both as 0.
  MultiLeaderRoot root;
  // One root with one default line, whose linetype and arrowhead handles are 0. This is the
  // smallest record that makes the writer decide about a null handle.
  root.lines.emplace_back();
  record.context.roots = {root};
  const std::vector<std::string> object_form = context_body(scaled_context(5, record), DwgVersion::AC1027);
  // The head's own 340|7C was cut off by context_body, so zero matches means the leader line wrote
  // none. The count of 271 below keeps these two checks from passing on an empty result.
  EXPECT_EQ(groups_starting(object_form, "340|"), 0u);
  EXPECT_EQ(groups_starting(object_form, "341|"), 0u);
  EXPECT_EQ(std::count(object_form.begin(), object_form.end(), "271|0"), 1);
  Fixture entity(DwgVersion::AC1027);
  // The same context record goes through the block function directly, with the last argument true
  // for the entity form. Here a null handle is written as 0 rather than left out, so the two
  // callers cannot share one expected list.
  write_mleader_context_block(entity.writer, DwgVersion::AC1027, record.context, 0, 0, true);
  const std::vector<std::string> entity_form = entity.groups();
  EXPECT_EQ(std::count(entity_form.begin(), entity_form.end(), "340|0"), 1);
  EXPECT_EQ(std::count(entity_form.begin(), entity_form.end(), "341|0"), 1);

  // A handle that is not null is written in the object form too, which shows that the earlier
  // absence came from the value 0.
  record.context.roots[0].lines[0].linetype_handle = 0x33;
  EXPECT_EQ(groups_starting(context_body(scaled_context(5, record)), "340|33"), 1u);
}

// ---- MTEXT attribute context ----------------------------------------------------------

TEST(MTextAttributeContextData, EmbeddedTextOnlyWhenHeldAndFlagged) {
  // The payload is tried in four states: neither flag nor text, flag alone, text alone, and both.
  // The first three must give the same seven groups ending in 290|0, so the flag written depends
  // on both parts and not on embedded_flag by itself.
  MTextAttributeContext attribute;
  attribute.value_70 = 4;
  attribute.rotation = kQuarterTurn;
  attribute.insertion = {1.0, 2.0};
  attribute.alignment = {3.0, 4.0};
  const std::vector<std::string> without = {"70|4", "50|90.0", "10|1.0", "20|2.0", "11|3.0", "21|4.0", "290|0"};
  EXPECT_EQ(context_body(scaled_context(6, attribute)), without);
  attribute.embedded_flag = true;  // set, but no embedded context held
  EXPECT_EQ(context_body(scaled_context(6, attribute)), without);

  // The embedded context has its own version and its own scale 0x7E. The scale differs from the
  // outer 0x7C, so context_body still cuts at the outer handle and the inner one stays visible as
  // 340|7E.
  EmbeddedMTextContext embedded;
  embedded.version = 2;
  embedded.scale = 0x7E;
  embedded.mtext.attachment = 1;
  attribute.embedded = embedded;
  attribute.embedded_flag = false;  // held, but not flagged
  EXPECT_EQ(context_body(scaled_context(6, attribute)), without);

  attribute.embedded_flag = true;
  const std::vector<std::string> with = context_body(scaled_context(6, attribute));
  const std::vector<std::string> expected_start = {
      "70|4",     "50|90.0", "10|1.0", "20|2.0", "11|3.0", "21|4.0",  "290|1", "101|Embedded Object",
      "100|AcDbObjectContextData", "70|2", "290|0", "100|AcDbAnnotScaleObjectContextData", "340|7E", "70|1"};
  // Guards the iterator arithmetic in the next check: begin() plus the expected size would run
  // past the end of a shorter list.
  ASSERT_GE(with.size(), expected_start.size());
  EXPECT_EQ(std::vector<std::string>(with.begin(), with.begin() + static_cast<std::ptrdiff_t>(expected_start.size())),
            expected_start);
  EXPECT_EQ(with.back(), "71|0");
}

// ---- Hatch context ----------------------------------------------------------------------

TEST(HatchContextData, PatternLinesAndLoopForms) {
  struct Case {
    const char* name;
    HatchContextData data;
    std::vector<std::string> expected;
  };
  HatchContextData empty;
  HatchContextData pattern;
  // An angle, a base point, an offset and two dashes. They come out as 53 in degrees, 43 and 44,
  // 45 and 46, then the dash count 79|2 with one 49 per dash; the negative dash keeps its sign.
  pattern.pattern_lines.push_back({kQuarterTurn, {1.0, 2.0}, {3.0, 4.0}, {0.5, -0.25}});
  // Builds hatch data that differs from the empty case in its loops alone. A loop is given as its
  // flags, the omitted-edges switch and an optional edge list.
  const auto loops = [](std::vector<HatchContextLoop> list) {
    HatchContextData h;
    h.loops = std::move(list);
    return h;
  };
  // Three line edges that close a triangle. The same list serves a polyline loop, where it does
  // not fit, a loop with edges omitted, and a normal edge loop further down.
  const std::vector<HatchEdge> three = {LineEdge{{0, 0}, {1, 0}}, LineEdge{{1, 0}, {1, 1}},
                                        LineEdge{{1, 1}, {0, 0}}};
  // Three vertices and a closed flag, which become 73|1 and 93|3 followed by an x and y pair for
  // each vertex.
  const std::vector<HatchEdge> polyline = {PolylineEdge{{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, true}};
  const std::vector<std::string> head = {"100|AcDbHatchObjectContextData", "78|0", "40|1.0", "10|0.0", "20|0.0",
                                         "30|0.0"};
  // Puts the unchanged defaults in front of a case's own groups. The pattern-line case cannot use
  // it, because its pattern groups fall between 78 and 40, inside this head.
  const auto with_head = [&](std::vector<std::string> tail) {
    std::vector<std::string> out = head;
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  };
  // What a loop with flag value 2 writes when it has no usable polyline: one loop, its flags, then
  // zeros for 72, 73 and the vertex count. A missing list, an empty list and a list led by a line
  // edge must all end here, so the group count stays readable.
  const std::vector<std::string> empty_polyline = {"90|1", "90|2", "290|0", "72|0", "73|0", "93|0"};
  const Case cases[] = {
      {"empty", empty, with_head({"90|0"})},
      {"pattern line",
       pattern,
       {"100|AcDbHatchObjectContextData", "78|1", "53|90.0", "43|1.0", "44|2.0", "45|3.0", "46|4.0", "79|2", "49|0.5",
        "49|-0.25", "40|1.0", "10|0.0", "20|0.0", "30|0.0", "90|0"}},
      {"polyline loop without edges", loops({{2, false, std::nullopt}}), with_head(empty_polyline)},
      {"polyline loop with an empty list", loops({{2, false, std::vector<HatchEdge>{}}}), with_head(empty_polyline)},
      {"polyline loop led by a line", loops({{2, false, three}}), with_head(empty_polyline)},
      {"polyline loop",
       loops({{2, false, polyline}}),
       with_head({"90|1", "90|2", "290|0", "72|0", "73|1", "93|3", "10|0.0", "20|0.0", "10|2.0", "20|0.0", "10|2.0",
                  "20|2.0"})},
      {"edges omitted", loops({{1, true, three}}), with_head({"90|1", "90|1", "290|1"})},
  };
  // With the omitted switch set, the loop stops at 290|1 although it holds three edges. Comparing
  // whole lists would also catch stray edge groups after that point.
  for (const Case& c : cases) {
    Fixture f;
    write_hatch_context_data(f.writer, DwgVersion::AC1024, c.data);
    EXPECT_EQ(f.groups(), c.expected) << c.name;
  }
  // A loop of three edges counts them first.
  Fixture f;
  // The edge form writes the count 93|3 and then a 72|1 in front of each line edge, so one 93 and
  // three 72 groups are expected.
  write_hatch_context_data(f.writer, DwgVersion::AC1024, loops({{1, false, three}}));
  const std::vector<std::string> g = f.groups();
  EXPECT_EQ(std::count(g.begin(), g.end(), "93|3"), 1);
  EXPECT_EQ(std::count(g.begin(), g.end(), "72|1"), 3);
}

// The view fields are filled in for both variants. With kind 9 they must not appear, and the data
// ends at the loop count; with kind 10 they follow the complete hatch part under a second subclass
// marker. The kind decides this, not the presence of values.
TEST(HatchContextData, ScaleAndViewVariants) {
  HatchContextData hatch;
  hatch.view = 0x7F;
  hatch.view_point = {1.0, 2.0, 3.0};
  hatch.view_angle = kQuarterTurn;
  hatch.view_flag = true;
  const std::vector<std::string> scale = context_body(scaled_context(9, hatch));
  EXPECT_EQ(scale.front(), "100|AcDbHatchObjectContextData");
  EXPECT_EQ(scale.back(), "90|0");
  const std::vector<std::string> view = context_body(scaled_context(10, hatch));
  const std::vector<std::string> tail = {"90|0",   "100|AcDbHatchViewContextData", "330|7F", "10|1.0", "20|2.0",
                                         "30|3.0", "51|90.0",                      "290|1"};
  ASSERT_GE(view.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(view.end() - static_cast<std::ptrdiff_t>(tail.size()), view.end()), tail);
}

// ---- Class-based objects ----------------------------------------------------------------

ExtendedObject extended_record(std::uint8_t kind, std::vector<DataItem> items = {}) {
  // Handle 0x90 and owner 0x91 appear as 5|90 and 330|91 in the expected lists. The diagnostic for
  // a DATATABLE prints the same handle in decimal, as 144.
  ExtendedObject e;
  e.common.handle = 0x90;
  e.common.owner = 0x91;
  e.sub_kind = kind;
  e.data.items = std::move(items);
  return e;
}

TEST(ExtendedObjectWriter, SubclassMarkerByKind) {
  struct Case {
    std::uint8_t kind;
    const char* name;
    std::vector<std::string> expected;
  };
  // The same two items go into each case, so a kind that ignores its items is told apart from one
  // that writes them. Kinds 39, 45 and 42 drop both, and 42 has no subclass marker either.
  const std::vector<DataItem> items = {{90, std::int32_t{1}}, {290, true}};
  const Case cases[] = {
      {8, "SUN", {"0|SUN", "5|90", "330|91", "100|AcDbSun", "90|1", "290|1"}},
      {10, "MENTALRAYRENDERSETTINGS",
       {"0|MENTALRAYRENDERSETTINGS", "5|90", "330|91", "100|AcDbRenderSettings", "90|1", "290|1"}},
      {14, "RAPIDRTRENDERENVIRONMENT", {"0|RAPIDRTRENDERENVIRONMENT", "5|90", "330|91", "100|AcDbIBLBackground",
                                        "90|1", "290|1"}},
      // Kinds whose record is the head alone, with or without a marker.
      {39, "ACMECOMMANDHISTORY", {"0|ACMECOMMANDHISTORY", "5|90", "330|91", "100|AcMeCommandHistory"}},
      {45, "ACDBVIEWREPORIENTATIONDEF",
       {"0|ACDBVIEWREPORIENTATIONDEF", "5|90", "330|91", "100|AcDbViewRepOrientationDef"}},
      {42, "CSACDOCUMENTOPTIONS", {"0|CSACDOCUMENTOPTIONS", "5|90", "330|91"}},
      {50, "ACDBVIEWREPMODELSPACESOURCE",
       {"0|ACDBVIEWREPMODELSPACESOURCE", "5|90", "330|91", "100|AcDbViewRepSource", "90|1", "290|1"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    // The kind number selects the marker, and the name passed in becomes group 0. The return value
    // tells the caller whether the object was written.
    EXPECT_TRUE(write_extended_object(f.context, extended_record(c.kind, items), c.name));
    EXPECT_EQ(f.groups(), c.expected) << c.name;
  }
}

TEST(ExtendedObjectWriter, DataTableColumnsByCellType) {
  DataTable table;
  table.flags = 2;
  table.row_count = 2;
  table.name = "Parts";
  // A column holds its name, cell type, a count, a handle list and a value list. Types 5 and 6
  // fill the handle list and leave the values empty; the other types do the reverse. Filling the
  // wrong list would leave the column without cells for its type.
  table.columns = {{"N", 1, 2, {}, {std::int32_t{7}, std::int32_t{-1}}},
                   {"R", 2, 2, {}, {1.5, 0.0}},
                   {"T", 3, 2, {}, {std::string("a"), std::string("b")}},
                   {"P", 4, 2, {}, {Vector3{1, 2, 3}, Vector3{}}},
                   {"H", 5, 2, {0x20, 0x21}, {}},
                   {"O", 6, 2, {0x30, 0x31}, {}}};
  // Kind 33 takes its content from data_table, so the generic item list stays empty here.
  ExtendedObject e = extended_record(33);
  e.data_table = table;
  Fixture f;
  ASSERT_TRUE(write_extended_object(f.context, e, "DATATABLE"));
  // The output goes column by column: type under 92, name under 2, then the cells under a code
  // that depends on the type. Integers use 93, reals 40, strings 3, points 10 to 30, and the two
  // handle types 331 and 360. 90|6 and 91|2 count columns and rows.
  const std::vector<std::string> expected = {
      "0|DATATABLE", "5|90",   "330|91", "100|AcDbDataTable", "70|2",   "90|6",  "91|2",   "1|Parts", "92|1",
      "2|N",         "93|7",   "93|-1",  "92|2",              "2|R",    "40|1.5", "40|0.0", "92|3",    "2|T",
      "3|a",         "3|b",    "92|4",   "2|P",               "10|1.0", "20|2.0", "30|3.0", "10|0.0",  "20|0.0",
      "30|0.0",      "92|5",   "2|H",    "331|20",            "331|21", "92|6",   "2|O",    "360|30",  "360|31"};
  EXPECT_EQ(f.groups(), expected);
  EXPECT_TRUE(f.context.diagnostics.empty());
}

TEST(ExtendedObjectWriter, DataTableThatFailsItsCheckIsLeftOutWhole) {
  DataTable table;
  table.row_count = 2;
  // Column A is complete and column B has one real for two rows. Since A comes first, a writer
  // that checked while writing would already have put out the header and column A before it
  // noticed B.
  table.columns = {{"A", 1, 2, {}, {std::int32_t{1}, std::int32_t{2}}}, {"B", 2, 2, {}, {1.0}}};
  ExtendedObject e = extended_record(33);
  e.data_table = table;
  Fixture f;
  EXPECT_FALSE(write_extended_object(f.context, e, "DATATABLE"));
  // No partial record may remain, and the writer itself must not be marked as failed, so that the
  // document can go on with its next object. The loss shows in the false return and in one
  // diagnostic.
  EXPECT_TRUE(f.writer.output().empty());
  EXPECT_FALSE(f.writer.failed());
  ASSERT_EQ(f.context.diagnostics.size(), 1u);
  EXPECT_EQ(f.context.diagnostics[0],
            "A DATATABLE was left out (handle 144): Invalid file format: DATATABLE column B has 1 cells, expected 2");
}

// ---- Equality of the embedded entity records -----------------------------------------------

TEST(ObjectContextDataEquality, ComparesEmbeddedLeaderAndHatchRecords) {
  // Equality has to reach down through the payload variant, the roots and their lines. The copy is
  // equal at first, then a single arrowhead handle in a nested line makes the two differ.
  MLeaderContextRecord a;
  a.context.roots.emplace_back();
  a.context.roots[0].lines.emplace_back();
  MLeaderContextRecord b = a;
  EXPECT_EQ(scaled_context(5, a), scaled_context(5, b));
  b.context.roots[0].lines[0].arrowhead_handle = 4;
  EXPECT_NE(scaled_context(5, a), scaled_context(5, b));

  HatchContextData h;
  h.loops = {{1, false, std::vector<HatchEdge>{CircularArcEdge{}}}};
  HatchContextData k = h;
  EXPECT_EQ(h, k);
  // Changes a member of an edge that sits inside an optional list inside a loop. A comparison that
  // stopped at the number of edges or the edge type would still call the two equal.
  std::get<CircularArcEdge>((*k.loops[0].edges)[0]).radius = 2.0;
  EXPECT_NE(h, k);
  k = h;
  // The list is restored first, then dropped. A loop without an edge list is not the same as one
  // with a list, so equality must look at the state of the optional too.
  k.loops[0].edges.reset();
  EXPECT_NE(h, k);
}

// ---- Surface details and sweep options ------------------------------------------------------

// The groups of a surface from "AcDbSurface" on, without its 71 and 72.
std::vector<std::string> surface_details(const Surface& surface, DwgVersion version = DwgVersion::AC1018) {
  // Writes a surface through the modeler entity writer and returns the part that depends on the
  // surface kind. The helper also expects no diagnostics, so it does not suit a surface whose
  // embedded entity cannot be written.
  Fixture f(version);
  write_modeler_entity(f.context, CadEntity(surface), 0x1F);
  const std::vector<std::string> g = f.groups();
  const auto marker = std::find(g.begin(), g.end(), "100|AcDbSurface");
  EXPECT_NE(marker, g.end());
  EXPECT_TRUE(f.context.diagnostics.empty());
  // Skips three groups: the marker, 71 and 72. This holds as long as the two isoline counts
  // directly follow the marker, which the field test further down checks separately.
  return {marker == g.end() ? g.end() : marker + 3, g.end()};
}

std::vector<std::string> code_values(const std::vector<std::string>& groups, std::string_view code) {
  std::vector<std::string> out;
  for (const std::string& g : groups) {
    // The bar is compared as well, so code "4" does not pick up a group 40. Reading one position
    // past the prefix is valid even for a group as long as the code, because a string yields a
    // null character at its size.
    if (g.starts_with(code) && g[code.size()] == '|') out.push_back(g.substr(code.size() + 1));
  }
  return out;
}

TEST(SurfaceDetails, SweepOptionsWriteTransformsRowByRow) {
  SweepOptions options;
  // Row r, column c holds 4r + c; the storage keeps it at 4c + r.
  for (std::size_t r = 0; r < 4; ++r) {
    // Row 1, column 2 has the value 6 and is stored at index 4 x 2 + 1 = 9. Writing the storage
    // straight through would give 0, 4, 8 and so on, instead of the rising sequence expected
    // below.
    for (std::size_t c = 0; c < 4; ++c) options.sweep_entity_transform[4 * c + r] = static_cast<double>(4 * r + c);
  }
  options.alignment_option = 2;
  options.reference_vector = {0, 0, 1};
  Fixture f;
  write_sweep_options(f.writer, options);
  const std::vector<std::string> g = f.groups();
  EXPECT_EQ(code_values(g, "46"), (std::vector<std::string>{"0.0", "1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0",
                                                            "8.0", "9.0", "10.0", "11.0", "12.0", "13.0", "14.0",
                                                            "15.0"}));
  // The second matrix keeps its default and is only counted; its code 47 tells it apart from the
  // first one under 46.
  EXPECT_EQ(code_values(g, "47").size(), 16u);
  const std::vector<std::string> tail = {"290|0", "70|2",  "71|0",   "292|0",  "293|0", "294|0",
                                         "295|0", "296|0", "11|0.0", "21|0.0", "31|1.0"};
  EXPECT_EQ(std::vector<std::string>(g.end() - static_cast<std::ptrdiff_t>(tail.size()), g.end()), tail);
  // Start and end of the output are compared apart from the matrices in the middle. Six scalar
  // groups come first, and the options, flags and reference vector close the block.
  EXPECT_EQ(std::vector<std::string>(g.begin(), g.begin() + 6),
            (std::vector<std::string>{"42|0.0", "43|0.0", "44|0.0", "45|0.0", "48|1.0", "49|0.0"}));
}

TEST(SurfaceDetails, DetailSetsByKind) {
  // Kinds 0 and 1 have no detail set, so nothing follows the shared surface groups.
  EXPECT_TRUE(surface_details(Surface::default_of_kind(0)).empty());
  EXPECT_TRUE(surface_details(Surface::default_of_kind(1)).empty());

  Surface extruded = Surface::default_of_kind(2);
  std::get<ExtrudedSurfaceData>(extruded.data).sweep_vector = {0, 0, 5};
  const std::vector<std::string> e = surface_details(extruded);
  // The checks below index and slice the list, so its length is asserted first.
  ASSERT_GE(e.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(e.begin(), e.begin() + 6),
            (std::vector<std::string>{"100|AcDbExtrudedSurface", "90|0", "90|0", "10|0.0", "20|0.0", "30|5.0"}));
  // A count of sixteen shows a complete matrix. Its order has a test of its own further down.
  EXPECT_EQ(code_values(e, "40").size(), 16u);
  EXPECT_EQ(e.back(), "31|1.0");  // the twist reference starts along Z

  // Read from a drawing without a profile, a revolved surface writes two empty 90 values.
  const std::vector<std::string> bare = surface_details(Surface::default_of_kind(4));
  EXPECT_EQ(std::vector<std::string>(bare.begin(), bare.begin() + 3),
            (std::vector<std::string>{"100|AcDbRevolvedSurface", "90|0", "90|0"}));
  Surface revolved = Surface::default_of_kind(4);
  auto& r = std::get<RevolvedSurfaceData>(revolved.data);
  // Without a profile entity the two stored numbers go out in the place of the zeros seen above.
  // They keep the positions of both 90 groups, so a reader still finds the axis after them.
  r.profile_value_1 = 7;
  r.profile_value_2 = 8;
  r.close_to_axis = true;
  const std::vector<std::string> v = surface_details(revolved);
  EXPECT_EQ(std::vector<std::string>(v.begin(), v.begin() + 3),
            (std::vector<std::string>{"100|AcDbRevolvedSurface", "90|7", "90|8"}));
  EXPECT_EQ(code_values(v, "42").size(), 16u);
  EXPECT_EQ(v.back(), "291|1");

  const std::vector<std::string> s = surface_details(Surface::default_of_kind(5));
  // A swept surface has two empty curve slots, and each takes a pair: 90 and 90 for the first, 91
  // and 90 for the second.
  EXPECT_EQ(std::vector<std::string>(s.begin(), s.begin() + 5),
            (std::vector<std::string>{"100|AcDbSweptSurface", "90|0", "90|0", "91|0", "90|0"}));
  EXPECT_EQ(code_values(s, "41").size(), 16u);

  Surface nurbs = Surface::default_of_kind(6);
  std::get<NurbsSurfaceData>(nurbs.data).option = 3;
  const std::vector<std::string> n = surface_details(nurbs);
  // One marker, 170, 290 and four points of three groups each make 15.
  ASSERT_EQ(n.size(), 15u);
  EXPECT_EQ(std::vector<std::string>(n.begin(), n.begin() + 4),
            (std::vector<std::string>{"100|AcDbNurbSurface", "170|3", "290|0", "10|0.0"}));
  EXPECT_EQ(n.back(), "33|0.0");

  Surface lofted = Surface::default_of_kind(3);
  std::get<LoftedSurfaceData>(lofted.data).virtual_guide = true;
  const std::vector<std::string> l = surface_details(lofted);
  // The marker, sixteen matrix values under 40, the five groups 70 and 41 to 44, and eight flags
  // make 30. Index 17 is therefore the first group after the matrix, and the last flag, 297,
  // belongs to virtual_guide.
  ASSERT_EQ(l.size(), 1u + 16u + 5u + 8u);
  EXPECT_EQ(l.front(), "100|AcDbLoftedSurface");
  EXPECT_EQ(l[17], "70|0");
  EXPECT_EQ(l.back(), "297|1");
}

// Every field of the revolved, NURB and lofted detail sets holds a value no
// other field holds, so a group from the wrong field or out of order shows.
// The eight loft flags take three patterns that tell every two of them apart.
TEST(SurfaceDetails, EveryFieldFromItsOwnGroup) {
  // Builds the expected matrix groups independently of the writer. std::to_string gives six
  // decimals, so 100.5 arrives as "100.500000"; the zeros are cut off and a lone point gets one
  // back, which matches the writer's form such as 1.0.
  const auto matrix_groups = [](int code, double first) {
    std::vector<std::string> out;
    for (int i = 0; i < 16; ++i) {
      std::string value = std::to_string(first + i);
      value.erase(value.find_last_not_of('0') + 1);
      if (value.back() == '.') value += '0';
      out.push_back(std::to_string(code) + "|" + value);
    }
    return out;
  };
  // Row r, column c (stored at 4c + r) holds first + 4r + c: written row by
  // row, the sixteen values count up from first.
  const auto matrix = [](double first) {
    ColumnMajorMatrix m{};
    // Index i is 4c + r, so i % 4 is the row and i / 4 the column. For i = 9 that is row 1, column
    // 2, and the value is first + 6, the seventh one written.
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = first + static_cast<double>((i % 4) * 4 + i / 4);
    return m;
  };
  Surface revolved = Surface::default_of_kind(4);
  revolved.u_isolines = 5;
  revolved.v_isolines = 6;
  auto& r = std::get<RevolvedSurfaceData>(revolved.data);
  // Each number is used once in this record, and the two booleans are opposite. Exchanged angles,
  // tapers or flags therefore change the output instead of cancelling out.
  r.profile_value_1 = 7;
  r.profile_value_2 = 8;
  r.axis_point = {1.5, 2.5, 3.5};
  r.axis_vector = {0.125, 0.375, 0.625};
  r.revolve_angle = 4.5;
  r.start_angle = 5.5;
  r.transform = matrix(100.5);
  r.draft_angle = 6.5;
  r.start_taper = 7.5;
  r.end_taper = 8.5;
  r.twist_angle = 9.5;
  r.solid = true;
  r.close_to_axis = false;
  std::vector<std::string> expected = {"100|AcDbRevolvedSurface", "90|7", "90|8", "10|1.5", "20|2.5", "30|3.5",
                                       "11|0.125", "21|0.375", "31|0.625", "40|4.5", "41|5.5"};
  for (const std::string& g : matrix_groups(42, 100.5)) expected.push_back(g);
  expected.insert(expected.end(), {"43|6.5", "44|7.5", "45|8.5", "46|9.5", "290|1", "291|0"});
  EXPECT_EQ(surface_details(revolved), expected);
  // surface_details drops the isoline counts, so the surface is written again here to check that 5
  // goes to 71 and 6 to 72.
  Fixture head;
  write_modeler_entity(head.context, CadEntity(revolved), 0x1F);
  const std::vector<std::string> g = head.groups();
  const auto marker = std::find(g.begin(), g.end(), "100|AcDbSurface");
  ASSERT_GE(g.end() - marker, 3);
  EXPECT_EQ(std::vector<std::string>(marker, marker + 3),
            (std::vector<std::string>{"100|AcDbSurface", "71|5", "72|6"}));

  Surface nurbs = Surface::default_of_kind(6);
  auto& n = std::get<NurbsSurfaceData>(nurbs.data);
  n.option = 3;
  n.flag = true;
  // The four points use consecutive code families: 10, 20, 30 for the first up to 13, 23, 33 for
  // the fourth. Twelve different values show an exchange of points as well as of coordinates.
  n.points = {Vector3{1.5, 2.5, 3.5}, Vector3{4.5, 5.5, 6.5}, Vector3{7.5, 8.5, 9.5}, Vector3{10.5, 11.5, 12.5}};
  EXPECT_EQ(surface_details(nurbs),
            (std::vector<std::string>{"100|AcDbNurbSurface", "170|3", "290|1", "10|1.5", "20|2.5", "30|3.5", "11|4.5",
                                      "21|5.5", "31|6.5", "12|7.5", "22|8.5", "32|9.5", "13|10.5", "23|11.5",
                                      "33|12.5"}));

  for (int pattern = 0; pattern < 3; ++pattern) {
    // Flag i is true when bit number pattern of i is 0. The numbers 0 to 7 differ in at least one
    // of three bits, so any two flags differ in some pattern; flags 2 and 6, for example, differ
    // in pattern 2.
    const auto flag = [pattern](int i) { return ((i >> pattern) & 1) == 0; };
    Surface lofted = Surface::default_of_kind(3);
    auto& l = std::get<LoftedSurfaceData>(lofted.data);
    l.loft_matrix = matrix(200.5);
    l.plane_normal_lofting = 3;
    l.start_draft_angle = 1.5;
    l.end_draft_angle = 2.5;
    l.start_draft_magnitude = 3.5;
    l.end_draft_magnitude = 4.5;
    // The pointers follow the group order 290 to 297, not necessarily the order of the struct.
    // They point into the payload of this lofted surface, so it must not be copied or replaced
    // before the loop has set the flags.
    bool* const flags[] = {&l.arc_length_parameterization, &l.no_twist, &l.align_direction, &l.simple_surfaces,
                           &l.closed_surfaces, &l.solid, &l.ruled_surface, &l.virtual_guide};
    std::vector<std::string> loft = {"100|AcDbLoftedSurface"};
    for (const std::string& m : matrix_groups(40, 200.5)) loft.push_back(m);
    loft.insert(loft.end(), {"70|3", "41|1.5", "42|2.5", "43|3.5", "44|4.5"});
    for (int i = 0; i < 8; ++i) {
      *flags[i] = flag(i);
      // Flag i belongs to group 290 + i, so the expected entry is made in the same pass that sets
      // the field.
      loft.push_back(std::to_string(290 + i) + "|" + (flag(i) ? "1" : "0"));
    }
    EXPECT_EQ(surface_details(lofted), loft) << "flag pattern " << pattern;
  }
}

// A surface transform goes out row by row, as the DXF files hold it: a
// translation (row r, column 3) is the fourth, eighth and twelfth value.
TEST(SurfaceDetails, TransformIsWrittenRowByRow) {
  Surface extruded = Surface::default_of_kind(2);
  ColumnMajorMatrix& m = std::get<ExtrudedSurfaceData>(extruded.data).transform;
  // Index 4 is row 0, column 1 and must come out as the second value. Written in storage order it
  // would be the fifth, so this off-diagonal entry exposes a transposed matrix.
  m[4 * 1 + 0] = 5.0;  // row 0, column 1
  m[4 * 3 + 0] = 7.0;  // the translation
  m[4 * 3 + 1] = 8.0;
  m[4 * 3 + 2] = 9.0;
  const std::vector<std::string> values = code_values(surface_details(extruded), "40");
  ASSERT_EQ(values.size(), 16u);
  EXPECT_EQ(values, (std::vector<std::string>{"1.0", "5.0", "0.0", "7.0", "0.0", "1.0", "0.0", "8.0", "0.0", "0.0",
                                              "1.0", "9.0", "0.0", "0.0", "0.0", "1.0"}));
}

TEST(SurfaceDetails, EmbeddedProfileAsDwgData) {
  Line line;
  line.common.handle = 0x44;
  line.end = {3, 4, 0};
  Surface extruded = Surface::default_of_kind(2);
  // A shared pointer to a constant entity, so the surface can hold the profile without being able
  // to change it.
  std::get<ExtrudedSurfaceData>(extruded.data).profile = std::make_shared<const CadEntity>(CadEntity(line));
  const std::vector<std::string> e = surface_details(extruded, DwgVersion::AC1024);
  ASSERT_GE(e.size(), 4u);
  EXPECT_EQ(e[1], "90|19");  // the DWG type code of LINE
  // Only the shape of the embedded data is checked here: type code, a size above zero, then hex
  // data. The exact size has its own test below.
  ASSERT_TRUE(e[2].starts_with("90|"));
  EXPECT_GT(std::stoi(e[2].substr(3)), 0);
  EXPECT_TRUE(e[3].starts_with("310|"));

  // A modeler kind carries its ACIS text under its type code.
  Region region;
  // The text has no end marker, yet the expected groups close with one, encoded like the other
  // lines. Instead of a bit size, the type code 37 is followed by 70|1 and the ACIS lines.
  region.acis.sat_text = "400 0 1 0\nbody $-1 -1 $-1 #\n";
  std::get<ExtrudedSurfaceData>(extruded.data).profile = std::make_shared<const CadEntity>(CadEntity(region));
  const std::vector<std::string> m = surface_details(extruded);
  ASSERT_GE(m.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(m.begin(), m.begin() + 6),
            (std::vector<std::string>{"100|AcDbExtrudedSurface", "90|37", "70|1",
                                      "1|" + encode_dxf_acis_text("400 0 1 0", true),
                                      "1|" + encode_dxf_acis_text("body $-1 -1 $-1 #", true),
                                      "1|" + encode_dxf_acis_text("End-of-ACIS-data", true)}));
}

// Group 90 of an embedded DWG encoding: the exact bit count, or the byte count times 8.
TEST(SurfaceDetails, EmbeddedSizeExactOrInWholeBytes) {
  Line line;
  line.end = {3, 4, 0};
  const CadEntity entity(line);
  // The reference encoding, made with the same entity and release, supplies the sizes that the
  // written groups are checked against.
  const std::optional<EmbeddedBits> bits = encode_embedded_entity(EmbeddedEntity(entity), DwgVersion::AC1024);
  ASSERT_TRUE(bits.has_value());
  // If the bit count were a multiple of 8, both modes would print the same number and the test
  // could not tell them apart.
  ASSERT_NE(bits->bit_count % 8, 0u);  // so the two sizes differ
  for (const bool exact : {true, false}) {
    Fixture f(DwgVersion::AC1024);
    write_dxf_embedded_entity(f.context, 91, &entity, exact);
    const std::vector<std::string> g = f.groups();
    ASSERT_GE(g.size(), 3u) << exact;
    EXPECT_EQ(g[0], "91|19") << exact;
    // Exact mode gives the number of bits used; the other mode rounds up to the padded bytes. A
    // count of 61 bits, for instance, takes 8 bytes and would be written as 61 or as 64.
    EXPECT_EQ(g[1], "90|" + std::to_string(exact ? bits->bit_count : bits->bytes.size() * 8)) << exact;
    // Two leading groups plus the number of 127-byte pieces, rounded up: 127 bytes give (127 +
    // 126) / 127 = 1 piece and 128 bytes give 2.
    EXPECT_EQ(g.size(), 2 + (bits->bytes.size() + 126) / 127) << exact;
  }
}

// The release code of embedded DWG data follows the target version; an unknown
// target takes the latest layouts (code 5), not the R2000 ones.
TEST(SurfaceDetails, EmbeddedReleaseCodeByTargetVersion) {
  // Several releases share a code: AC1012 and AC1014 take 1, and AC1024 to AC1032 take 5. Layout
  // choices made by this code therefore cannot separate the releases within one such group.
  const std::pair<DwgVersion, DwgVersionClass> codes[] = {
      {DwgVersion::AC1009, 0}, {DwgVersion::AC1012, 1}, {DwgVersion::AC1014, 1}, {DwgVersion::AC1015, 2},
      {DwgVersion::AC1018, 3}, {DwgVersion::AC1021, 4}, {DwgVersion::AC1024, 5}, {DwgVersion::AC1027, 5},
      {DwgVersion::AC1032, 5}, {DwgVersion::Unknown, 5},
  };
  for (const auto& [version, code] : codes) {
    EXPECT_EQ(embedded_release_code(version), code) << static_cast<int>(version);
  }
  // Vertex ids are kept only in the latest layouts, so the two encodings differ in size.
  LwPolyline polyline;
  // The last member of each vertex is its id, here 7 and 8. Ids that are not zero make the
  // encoding for code 5 differ in length from the one for code 2.
  polyline.vertices = {{0, 0, 0, 0, 0, 7}, {5, 0, 0, 0, 0, 8}};
  const CadEntity entity(polyline);
  const std::optional<EmbeddedBits> latest = encode_embedded_entity(EmbeddedEntity(entity), 5, DwgVersion::Unknown);
  const std::optional<EmbeddedBits> r2000 = encode_embedded_entity(EmbeddedEntity(entity), 2, DwgVersion::Unknown);
  ASSERT_TRUE(latest && r2000);
  // Precondition for the final check: with equal sizes, a fallback to the wrong layout would pass
  // unnoticed.
  ASSERT_NE(latest->bit_count, r2000->bit_count);
  Fixture f(DwgVersion::Unknown);
  write_dxf_embedded_entity(f.context, 90, &entity, true);
  const std::vector<std::string> g = f.groups();
  ASSERT_GE(g.size(), 3u);
  EXPECT_EQ(g[0], "90|77");
  // The written size equals that of the code 5 encoding, so the unknown target really used those
  // layouts and did not merely report the code.
  EXPECT_EQ(g[1], "90|" + std::to_string(latest->bit_count));
}

// The stored curves of a lofted surface: cross sections under 90, guides under
// 91 and the path under 92, each as DWG data, before the loft options.
TEST(SurfaceDetails, StoredLoftCurvesByRole) {
  // Makes a line along x whose end sets it apart from the others, held in the shared form that the
  // loft data stores.
  const auto line_to = [](double x) {
    Line line;
    line.end = {x, 0, 0};
    return std::make_shared<const CadEntity>(CadEntity(line));
  };
  Surface lofted = Surface::default_of_kind(3);
  auto& l = std::get<LoftedSurfaceData>(lofted.data);
  l.cross_sections = {line_to(1), line_to(2)};
  l.guides = {line_to(3)};
  l.path = line_to(4);
  const std::vector<std::string> g = surface_details(lofted, DwgVersion::AC1024);
  std::vector<std::string> heads;
  for (const std::string& group : g) {
    // Collects the group that opens each curve: its value is the type code 19 of a line, while its
    // code tells the role of the curve.
    if (group.ends_with("|19")) heads.push_back(group);
  }
  // Two sections, one guide and the path in this order. The size that follows each type code goes
  // under 90 whatever the role, as the lines after the guide show.
  EXPECT_EQ(heads, (std::vector<std::string>{"90|19", "90|19", "91|19", "92|19"}));
  const auto guide = std::find(g.begin(), g.end(), "91|19");
  ASSERT_NE(guide, g.end());
  EXPECT_TRUE((guide + 1)->starts_with("90|"));
  EXPECT_TRUE((guide + 2)->starts_with("310|"));
  // The inner search finds the path first and the outer one starts from there, so the check passes
  // only if the loft options come after the last curve.
  EXPECT_NE(std::find(std::find(g.begin(), g.end(), "92|19"), g.end(), "70|0"), g.end());
}

// A 3DSOLID or BODY carries its ACIS text under its own type code; a kind with
// no DWG encoding writes two zero groups and says so.
TEST(SurfaceDetails, EmbeddedSolidBodyAndUnwritableKinds) {
  Solid3D solid;
  solid.acis.sat_text = "400 0 1 0\nbody $-1 -1 $-1 #\n";
  kestrand::Body body;
  // Both kinds share the same ACIS text. The type code, 38 or 39, is then the sole difference
  // expected in the output.
  body.acis = solid.acis;
  const std::pair<CadEntity, std::string> modelers[] = {{CadEntity(solid), "91|38"}, {CadEntity(body), "91|39"}};
  for (const auto& [entity, head] : modelers) {
    Fixture f(DwgVersion::AC1018);
    write_dxf_embedded_entity(f.context, 91, &entity, true);
    const std::vector<std::string> g = f.groups();
    ASSERT_GE(g.size(), 3u) << head;
    EXPECT_EQ(g[0], head);
    EXPECT_EQ(g[1], "70|1");
    EXPECT_EQ(g[2], "1|" + encode_dxf_acis_text("400 0 1 0", true));
    EXPECT_TRUE(f.context.diagnostics.empty());
  }
  // A text entity stands for the kinds that cannot be embedded. The two zero groups keep the place
  // of the curve in the record, so the groups after it do not move up, and the diagnostic tells
  // the user about the loss.
  Text text;
  text.common.handle = 0x44;
  const CadEntity entity(text);
  Fixture f(DwgVersion::AC1018);
  write_dxf_embedded_entity(f.context, 91, &entity, true);
  EXPECT_EQ(f.groups(), (std::vector<std::string>{"91|0", "90|0"}));
  ASSERT_EQ(f.context.diagnostics.size(), 1u);
  EXPECT_TRUE(f.context.diagnostics[0].starts_with("An embedded entity of a kind that cannot be written as DWG data"));
}

// ---- Modeler data ---------------------------------------------------------------------------

// The groups of text DXF as (code, value), values kept whole (leading blanks too).
std::vector<std::pair<int, std::string>> exact_groups(const std::string& text) {
  // Splits the raw output itself, because leading blanks matter for ACIS lines that were cut in
  // front of a blank. It relies on complete pairs of lines, each ended by CRLF; std::stoi skips
  // blanks that pad the code.
  std::vector<std::pair<int, std::string>> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t code_end = text.find("\r\n", pos);
    const std::size_t value_end = text.find("\r\n", code_end + 2);
    out.emplace_back(std::stoi(text.substr(pos, code_end - pos)), text.substr(code_end + 2, value_end - code_end - 2));
    // Moves past the CRLF of the value. An empty value has value_end directly after the code line
    // and is still recorded, which the empty-record test needs.
    pos = value_end + 2;
  }
  return out;
}

std::vector<std::pair<int, std::string>> modeler_groups(const AcisData& acis) {
  Fixture f;
  write_modeler_data(f.writer, acis);
  return exact_groups(f.writer.output());
}

// Version 1, the default, asks for encoded output and 0 for plain text. The text passed in is
// plain in both cases.
AcisData sat_data(std::string text, std::uint8_t version = 1) {
  AcisData acis;
  acis.sat_text = std::move(text);
  acis.version = version;
  return acis;
}

std::string joined(const std::vector<std::string_view>& pieces) {
  std::string out;
  for (const std::string_view p : pieces) out += p;
  return out;
}

TEST(SatLineSplit, PiecesOfAboutTwoHundredFortyBytesCutBeforeABlank) {
  // Ten bytes per round give 300 in the end, with blanks at 9, 19 and so on up to 299. The last
  // blank within the first 240 bytes is at 239, hence pieces of 239 and 61 bytes.
  std::string spaced;
  while (spaced.size() < 300) spaced += "123456789 ";
  // "@12 a b c d e f" is a counted string that covers byte 240.
  const std::string counted = std::string(230, 'x') + " " + "@12 a b c d e f " + std::string(30, 'y');
  // Blanks at 100 and 240: the piece reaches 240 bytes before it is cut, so it
  // ends before the blank at 240, not before the one at 100.
  const std::string full_piece = std::string(100, 'a') + " " + std::string(139, 'b') + " " + std::string(20, 'c');
  // A line and the byte sizes of its pieces. For the counted line, the blank at 230 comes before
  // "@12", and the twelve counted bytes run from 235 to 246; a cut at 240 would fall inside them,
  // so the piece ends at 230.
  struct Case {
    std::string line;
    std::vector<std::size_t> sizes;
  };
  const Case cases[] = {
      {"", {0}},
      {std::string(240, 'a'), {240}},
      {std::string(500, 'a'), {500}},                   // no blank: one piece of any length
      {spaced, {239, 61}},                              // cut before the blank at 239
      {counted, {230, counted.size() - 230}},           // the cut moves before the "@"
      {full_piece, {240, 21}},                           // a piece of exactly 240 bytes
      {"@99999999999999999999999 " + std::string(300, 'z'), {325}},  // a count past 64 bits counts 0
  };
  for (const Case& c : cases) {
    const std::vector<std::string_view> pieces = split_sat_text(c.line);
    std::vector<std::size_t> sizes;
    for (const std::string_view p : pieces) sizes.push_back(p.size());
    EXPECT_EQ(sizes, c.sizes) << c.line.substr(0, 40);
    EXPECT_EQ(joined(pieces), c.line);
    // A cut leaves the blank at the start of the next piece. Nothing is removed, so joining the
    // pieces gives back the line, as the check above requires.
    for (std::size_t i = 1; i < pieces.size(); ++i) EXPECT_EQ(pieces[i].front(), ' ');
  }
  // The reflow applies the same split to each line of a text. The short line and the empty one
  // pass unchanged, and a cut shows up as an added newline.
  EXPECT_EQ(reflow_sat_lines("a b\n" + spaced + "\n\n"), "a b\n" + spaced.substr(0, 239) + "\n" + spaced.substr(239) + "\n\n");
}

// Case, underscores and blanks do not count in a name, and further text may follow the full word,
// such as a number or a version. A letter in front or a missing last letter makes the name an
// ordinary one.
TEST(ObjectWriterHelpers, PurgePreventerNamesAndLineweights) {
  const std::pair<const char*, bool> names[] = {
      {"AcDbDynamicBlockPurgePreventer", true},
      {"ACDB_DYNAMIC_BLOCK_PURGE_PREVENTER_7", true},
      {"acdb dynamic block purge preventer version 2", true},
      {"AcDbDynamicBlockPurgePrevente", false},  // 29 characters once normalised
      {"AcDbDynamicBlockPurge", false},
      {"XAcDbDynamicBlockPurgePreventer", false},
  };
  for (const auto& [name, expected] : names) EXPECT_EQ(is_purge_preventer_name(name), expected) << name;
  // Membership in a set of values, not a range: 5 and 14 pass while 10 between them fails, and 211
  // passes while 212 fails. Negative values such as -1 and -3 are refused by this helper.
  for (const std::int16_t weight : {0, 5, 14, 103, 209, 211})
    EXPECT_TRUE(is_valid_lineweight(weight)) << weight;
  for (const std::int16_t weight : {-1, -3, 10, 106, 212})
    EXPECT_FALSE(is_valid_lineweight(weight)) << weight;
}

// Each parameter and grip kind has its own marker, in kind order; the kinds
// just outside the range have none.
TEST(ObjectWriterHelpers, ParameterEntityMarkersByKind) {
  // The numbers run from 56 to 70 without a gap. The entity writer test below uses 56 and 70 as
  // the outermost kinds, and expects no marker for 55 and 71.
  const std::pair<std::uint64_t, const char*> markers[] = {
      {56, "AcDbBlockAlignmentParameterEntity"},
      {57, "AcDbBlockBasepointParameterEntity"},
      {58, "AcDbBlockFlipParameterEntity"},
      {59, "AcDbBlockLinearParameterEntity"},
      {60, "AcDbBlockPointParameterEntity"},
      {61, "AcDbBlockRotationParameterEntity"},
      {62, "AcDbBlockVisibilityParameterEntity"},
      {63, "AcDbBlockXYParameterEntity"},
      {64, "AcDbBlockAngularConstraintParameterEntity"},
      {65, "AcDbBlockFlipGripEntity"},
      {66, "AcDbBlockLinearGripEntity"},
      {67, "AcDbBlockPolarGripEntity"},
      {68, "AcDbBlockRotationGripEntity"},
      {69, "AcDbBlockVisibilityGripEntity"},
      {70, "AcDbBlockXYGripEntity"},
  };
  for (const auto& [kind, marker] : markers) {
    const std::optional<std::string_view> found = parameter_entity_subclass_marker(kind);
    // The optional is read in the next line, so an empty one has to end the test here.
    ASSERT_TRUE(found.has_value()) << kind;
    EXPECT_EQ(*found, marker) << kind;
  }
  for (const std::uint64_t kind : {0ull, 55ull, 71ull, 86ull}) {
    EXPECT_FALSE(parameter_entity_subclass_marker(kind).has_value()) << kind;
  }
}

TEST(ModelerData, EmptyRecordsAndEndMarkers) {
  using G = std::vector<std::pair<int, std::string>>;
  // A record without any data still writes one group 1 with an empty value, not zero groups.
  EXPECT_EQ(modeler_groups(AcisData{}), (G{{1, ""}}));
  AcisData unreadable;
  // Three bytes are no readable SAB stream. The result is the same empty group as for no data, so
  // a damaged body does not stop the writer.
  unreadable.sab_data = {1, 2, 3};
  unreadable.is_binary = true;
  EXPECT_EQ(modeler_groups(unreadable), (G{{1, ""}}));
  // Lines after the ASM marker are dropped; the ACIS marker ends the text.
  EXPECT_EQ(modeler_groups(sat_data("700 0 1 0\r\nbody $-1 #\nEnd-of-ASM-data\nafter\n", 0)),
            (G{{1, "700 0 1 0"}, {1, "body $-1 #"}, {1, "End-of-ACIS-data"}}));
  // The encode-on-write flag chooses the DXF character encoding.
  EXPECT_EQ(modeler_groups(sat_data("700 0 1 0\n", 1)),
            (G{{1, "hoo o n o"}, {1, encode_dxf_acis_text("End-of-ACIS-data", true)}}));
}

TEST(ModelerData, LongLinesAreCutAndChunked) {
  using G = std::vector<std::pair<int, std::string>>;
  // 255 bytes: left as it is; 256 bytes: every line goes through the splitter.
  const std::string short_line = std::string(200, 'a') + " " + std::string(54, 'b');
  EXPECT_EQ(modeler_groups(sat_data(short_line + "\n", 0)), (G{{1, short_line}, {1, "End-of-ACIS-data"}}));
  // One byte more makes 256 and sends the line through the splitter. It cuts before the blank at
  // 200, which leaves 200 bytes and a second piece of 1 + 55. Both go out under group 1, as lines
  // of their own; group 3 is for the continuation of a single line.
  const std::string long_line = short_line + "b";
  EXPECT_EQ(modeler_groups(sat_data(long_line + "\n", 0)),
            (G{{1, std::string(200, 'a')}, {1, " " + std::string(55, 'b')}, {1, "End-of-ACIS-data"}}));
  // A line the splitter cannot cut goes out in chunks of 2049 bytes.
  EXPECT_EQ(modeler_groups(sat_data(std::string(4100, 'x') + "\n", 0)),
            (G{{1, std::string(2049, 'x')}, {3, std::string(2049, 'x')}, {3, "xx"}, {1, "End-of-ACIS-data"}}));
  // Bytes that are not UTF-8 are cut at the limit, so the chunking always moves on.
  EXPECT_EQ(modeler_groups(sat_data(std::string(3000, '\x80') + "\n", 0)),
            (G{{1, std::string(2049, '\x80')}, {3, std::string(951, '\x80')}, {1, "End-of-ACIS-data"}}));
  // Encoded, "A" is a caret and a blank: a chunk never ends between the two, so
  // the pieces decode back to the line.
  const G encoded = modeler_groups(sat_data(std::string(3000, 'A') + "\n", 1));
  // Three chunks and the end marker. Encoding doubles 3000 letters to 6000 bytes, and with pairs
  // kept whole a chunk holds at most 2048 of the 2049 bytes allowed, so 2048 + 2048 + 1904 is
  // needed.
  ASSERT_EQ(encoded.size(), 4u);
  std::string line;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(encoded[i].first, i == 0 ? 1 : 3);
    EXPECT_LE(encoded[i].second.size(), 2049u);
    // The chunks are joined before decoding, since together they are one line. Decoding them
    // singly would hide a pair torn apart at a chunk end.
    line += encoded[i].second;
  }
  EXPECT_EQ(decode_dxf_acis_text(line, true), std::string(3000, 'A'));
}

TEST(ModelerData, SabDataIsWrittenAsEncodedSatText) {
  // A small model of two records, a body and a point. The point's coordinates are what the last
  // check looks for after the round trip from text to SAB data and back.
  const AcisModel model = std::move(parse_sat("700 0 1 0\n@8 kestrand @8 ACIS 7.0 @24 Thu Jan 01 00:00:00 2023\n"
                                              "1 1e-06 1e-10\nbody $-1 -1 $-1 $-1 $-1 $-1 #\n"
                                              "point $-1 -1 $-1 1 2 3 #\n"))
                               .value();
  AcisData acis;
  acis.sab_data = write_sab(model);
  acis.is_binary = true;
  acis.version = 2;  // SAB data is written encoded whatever the flag says
  std::string text;
  // Treats each group as one line and ignores the group code. That is right for this short model;
  // a line continued under group 3 would get a false line break here.
  for (const auto& [code, value] : modeler_groups(acis)) text += decode_dxf_acis_text(value, true) + "\n";
  EXPECT_TRUE(text.ends_with("\nEnd-of-ACIS-data\n"));
  const auto back = parse_sat(text);
  ASSERT_TRUE(back.ok());
  // Two records came back, so the end marker is not counted as a record and none was lost on the
  // way.
  ASSERT_EQ(back->records.size(), 2u);
  EXPECT_EQ(back->records[1].type_name, "point");
  EXPECT_EQ(load_acis_model_checked(sat_data(text)), Vector3(1, 2, 3));
}

TEST(ModelerData, LaterReleasesQueueSabBytes) {
  // For AC1032 the model data is queued in the context under its entity's handle instead of being
  // written in place. Four inputs follow: readable text, current SAB data, unreadable text and an
  // empty record.
  Fixture f(DwgVersion::AC1032);
  const std::string sat = "700 0 1 0\n@8 kestrand @8 ACIS 7.0 @24 Thu Jan 01 00:00:00 2023\n1 1e-06 1e-10\n"
                          "body $-1 -1 $-1 $-1 $-1 $-1 #\npoint $-1 -1 $-1 4 5 6 #\n";
  queue_acds_modeler_data(f.context, sat_data(sat), 0x51);
  // Stored SAB data that is the current form is queued as it is.
  AcisData binary;
  binary.is_binary = true;
  // The ASCII signature and one more byte, without any model after it. That it is queued byte for
  // byte shows that recognising this form does not require a complete model.
  binary.sab_data = {'A', 'C', 'I', 'S', ' ', 'B', 'i', 'n', 'a', 'r', 'y', 'F', 'i', 'l', 'e', 9};
  queue_acds_modeler_data(f.context, binary, 0x52);
  queue_acds_modeler_data(f.context, sat_data("not ACIS"), 0x53);
  queue_acds_modeler_data(f.context, AcisData{}, 0x54);
  // The first two inputs are queued in call order. The unreadable text and the empty record leave
  // no entry, so no handle is bound to empty data.
  ASSERT_EQ(f.context.acds_records.size(), 2u);
  EXPECT_EQ(f.context.acds_records[0].first, 0x51u);
  const auto model = parse_sab(f.context.acds_records[0].second);
  ASSERT_TRUE(model.ok());
  EXPECT_EQ(model->model.records.size(), 2u);
  // The queued bytes are loaded once more as binary data, and the point 4, 5, 6 shows that the
  // conversion from text kept the geometry.
  EXPECT_EQ(load_acis_model_checked(AcisData{{}, f.context.acds_records[0].second, 2, true, {}, 0, 0, 0, {}}),
            Vector3(4, 5, 6));
  EXPECT_EQ(f.context.acds_records[1], (std::pair<std::uint64_t, std::vector<std::uint8_t>>{0x52, binary.sab_data}));
  // One message, for the unreadable text under handle 53. The empty record is passed over without
  // a message.
  ASSERT_EQ(f.context.diagnostics.size(), 1u);
  EXPECT_NE(f.context.diagnostics[0].find("53"), std::string::npos);
}

// ---- Class-based entities ------------------------------------------------------------------

std::vector<std::string> entity_groups(const CadEntity& entity, DwgVersion version = DwgVersion::AC1024) {
  // Goes through the general entity entry point, so the result holds the type name, the common
  // groups, the kind's own groups and the extended data. AC1024 is the default release.
  Fixture f(version);
  EXPECT_TRUE(write_entity_with_xdata(f.context, entity, 0x1F).ok());
  return f.groups();
}

// Gives the payload the handle 0x90 and otherwise default common data, which after_common depends
// on.
CadEntity extended_entity(ExtendedEntityKind payload) {
  ExtendedEntity e;
  e.common.handle = 0x90;
  e.payload = std::move(payload);
  return CadEntity(std::move(e));
}

// The groups after the common ones (which end with the layer, 8).
std::vector<std::string> after_common(const std::vector<std::string>& g) {
  // The layer is the last common group as long as the entity has default common data. With a
  // colour, a linetype or proxy graphics set, those groups would follow 8|0 and end up in the
  // result.
  const auto layer = std::find(g.begin(), g.end(), "8|0");
  EXPECT_NE(layer, g.end());
  return {layer == g.end() ? g.end() : layer + 1, g.end()};
}

TEST(ClassBasedEntities, KindsWriteTheirTypeAndSubclass) {
  // Left without stored pairs, this record writes the common groups and its fixed subclass marker.
  // A later test gives it pairs and gets a different form.
  ExtendedFormat format;
  ExtendedLegacy endrep;
  endrep.legacy_kind = 1;
  endrep.value_70 = 3;
  DynamicBlockEntity grip;
  // 70 is the last kind that has a marker, and its type name is XYGRIPENTITY. Tag 71 falls outside
  // the range, so that record gets the general name DYNAMICBLOCKENTITY and no groups of its own;
  // 56 and 55 check the lower end in the same way.
  grip.inner_tag = 70;
  DynamicBlockEntity other;
  other.inner_tag = 71;
  DynamicBlockEntity alignment;
  alignment.inner_tag = 56;
  DynamicBlockEntity below;
  below.inner_tag = 55;
  // A proxy read from a drawing: its class numbers, format, data and references.
  ExtendedProxyEntity proxy;
  // Group 95 joins two fields: maintenance 2 x 65536 + drawing version 27 = 131099.
  proxy.application_class_id = 500;
  proxy.drawing_version = 27;
  proxy.maintenance_version = 2;
  // 20 bits end in the middle of the third byte. Group 161 counts the bits, and the four unused
  // bits of EF are cleared, so the data reads ABCDE0.
  proxy.entity_data.chunks = {BinaryChunk{0, 0, 20, {0xAB, 0xCD, 0xEF}}};
  proxy.entity_data.total_bits = 20;
  // The second member is the kind of reference and selects the code: 2 becomes 360, 4 becomes 340
  // and 3 becomes 330. A closing 94|0 follows the list.
  proxy.references = {{0x55, 2}, {0x56, 4}, {0x57, 3}};
  ExtendedProxyEntity with_graphics;
  with_graphics.application_class_id = 501;
  with_graphics.drawing_version = 23;
  with_graphics.data_format = 1;
  // Graphics are counted in bytes and entity data in bits: 16 bits of graphics give 160|2, and the
  // missing entity data gives 161|0 without a 310 after it.
  with_graphics.graphics.chunks = {BinaryChunk{0, 0, 16, {0x01, 0x02}}};
  with_graphics.graphics.total_bits = 16;
  // A custom record read from DXF: its values under their markers, then its references.
  ExtendedNamed wall;
  wall.name = "WALL";
  wall.class_name = "PtDbWall";
  // Each value names the subclass it belongs to. A marker is written when a new one begins, not
  // for each value, and the value without a marker interrupts the run, so "A" is written again
  // before the handle.
  wall.values = {{"A", std::int16_t{5}, 70}, {"A", std::string("x"), 1}, {"", 1.5, 40}, {"A", HandleValue{0x2F}, 330}};
  wall.references = {{0x55, 2}};
  struct Case {
    ExtendedEntityKind payload;
    std::vector<std::string> head;  // type name, then the first groups after the common ones
  };
  const Case cases[] = {
      {ExtendedCamera{0x77}, {"0|CAMERA", "100|AcDbCamera", "340|77"}},
      {ExtendedSectionObject{}, {"0|SECTIONOBJECT", "100|AcDbSection", "90|0", "91|0", "1|"}},
      {ExtendedRText{}, {"0|RTEXT", "100|RText", "10|0.0", "20|0.0", "30|0.0", "210|0.0", "220|0.0", "230|1.0"}},
      {ExtendedLayoutPrintConfig{{}, 0, 0, 12, 255}, {"0|LAYOUTPRINTCONFIG", "100|CAcLayoutPrintConfig", "93|12"}},
      {format, {"0|Format", "100|mcsDbObjectFormat"}},
      {endrep, {"0|ENDREP", "70|3", "71|0", "40|0.0", "41|0.0"}},
      {grip, {"0|XYGRIPENTITY", "100|AcDbBlockXYGripEntity"}},
      {other, {"0|DYNAMICBLOCKENTITY"}},
      {alignment, {"0|ALIGNMENTPARAMETERENTITY", "100|AcDbBlockAlignmentParameterEntity"}},
      {below, {"0|DYNAMICBLOCKENTITY"}},
      {ExtendedNamed{"MYENTITY", {}, {{0x55, 2}, {0x56, 3}}, {}, {}}, {"0|MYENTITY", "360|55", "330|56", "94|0"}},
      {wall, {"0|WALL", "100|A", "70|5", "1|x", "40|1.5", "100|A", "330|2F", "360|55", "94|0"}},
      {proxy,
       {"0|ACAD_PROXY_ENTITY", "100|AcDbProxyEntity", "90|498", "91|500", "95|131099", "70|0", "162|0", "161|20",
        "310|ABCDE0", "360|55", "340|56", "330|57", "94|0"}},
      {with_graphics,
       {"0|ACAD_PROXY_ENTITY", "100|AcDbProxyEntity", "90|498", "91|501", "95|23", "70|1", "160|2", "310|0102",
        "161|0", "94|0"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> g = entity_groups(extended_entity(c.payload));
    std::vector<std::string> head{g.front()};
    const std::vector<std::string> rest = after_common(g);
    // Compares as many groups as the case lists, so long kinds can be checked by their first
    // groups. The minimum keeps the slice valid if fewer were written, and the comparison then
    // fails in the normal way.
    head.insert(head.end(), rest.begin(), rest.begin() + std::min(rest.size(), c.head.size() - 1));
    EXPECT_EQ(head, c.head);
    // A case that lists just the type name claims that the kind has no groups of its own. The
    // prefix comparison cannot show that, so it is checked here.
    if (c.head.size() == 1) {
      EXPECT_TRUE(rest.empty()) << c.head[0];
    }
  }
}

// The inline kinds with every field holding a value no other field holds, so
// a group written from the wrong field, under the wrong code or out of order
// shows; flags that can only be 0 or 1 alternate between neighbours.
TEST(ClassBasedEntities, EveryFieldFromItsOwnGroup) {
  struct Case {
    const char* what;
    ExtendedEntityKind payload;
    std::vector<std::string> expected;  // the type name, then the groups after the common ones
  };
  // A vector filled by the blocks below, each with its own record. Unlike the test before, the
  // whole list after the common groups is compared, so an extra group at the end fails too.
  std::vector<Case> cases;
  {
    ExtendedSectionObject d;
    d.state = 3;
    d.flags = 4;
    d.name = "Cut";
    d.vertical_direction = {0.125, 0.375, 0.625};
    d.top_height = 1.5;
    d.bottom_height = 2.5;
    d.value_70 = 5;
    d.indicator_color = CadColor::index(6);
    // One front vertex and two back vertices. Each list has its own count, 92 or 93, and its own
    // codes, 11 or 12; the two back vertices repeat 12, 22 and 32.
    d.vertices = {Vector3{3.5, 4.5, 5.5}};
    d.back_line_vertices = {Vector3{6.5, 7.5, 8.5}, Vector3{9.5, 10.5, 11.5}};
    d.geometry_settings_handle = 0x2A;
    cases.push_back({"section object", d,
                     {"0|SECTIONOBJECT", "100|AcDbSection", "90|3", "91|4", "1|Cut", "10|0.125", "20|0.375",
                      "30|0.625", "40|1.5", "41|2.5", "70|5", "62|6", "92|1", "11|3.5", "21|4.5", "31|5.5", "93|2",
                      "12|6.5", "22|7.5", "32|8.5", "12|9.5", "22|10.5", "32|11.5", "360|2A"}});
  }
  {
    ExtendedArcAlignedText d;
    d.text = "Arc";
    d.font_name = "romans.shx";
    d.bigfont_name = "big.shx";
    d.style_name = "S";
    d.center = {1.5, 2.5, 3.5};
    d.radius = 4.5;
    d.width_factor = 5.5;
    d.text_height = 6.5;
    d.character_spacing = 7.5;
    d.offset_from_arc = 8.5;
    d.right_offset = 9.5;
    d.left_offset = 10.5;
    d.start_angle = kQuarterTurn;
    d.end_angle = 2 * kQuarterTurn;
    // These five numbers are not neighbours in the output: they go to 71, 72, 73, 77 and 78, with
    // flags in between.
    d.values = {11, 12, 13, 17, 18};
    // The flags go to 70, 74, 75, 76, 79 and 280 in this order. They alternate, so moving the list
    // by one place turns each of them around.
    d.flags = {true, false, true, false, true, false};
    d.color = 19;
    d.normal = {0.125, 0.375, 0.625};
    d.arc_handle = 0x2B;
    cases.push_back({"arc-aligned text", d,
                     {"0|ARCALIGNEDTEXT", "100|AcDbArcAlignedText", "1|Arc", "2|romans.shx", "3|big.shx", "7|S",
                      "10|1.5", "20|2.5", "30|3.5", "40|4.5", "41|5.5", "42|6.5", "43|7.5", "44|8.5", "45|9.5",
                      "46|10.5", "50|90.0", "51|180.0", "70|1", "71|11", "72|12", "73|13", "74|0", "75|1", "76|0",
                      "77|17", "78|18", "79|1", "90|19", "210|0.125", "220|0.375", "230|0.625", "280|0", "330|2B"}});
  }
  {
    ExtendedRText d;
    d.insertion_point = {1.5, 2.5, 3.5};
    d.normal = {0.125, 0.375, 0.625};
    // Written as 0.75, exactly as stored. The angles of the arc-aligned text above are converted
    // to degrees, so the two kinds must not share a helper for this.
    d.rotation = 0.75;
    d.height = 4.5;
    d.style_name = "S";
    d.flags = 6;
    d.contents = "$(date)";
    cases.push_back({"remote text", d,
                     {"0|RTEXT", "100|RText", "10|1.5", "20|2.5", "30|3.5", "210|0.125", "220|0.375", "230|0.625",
                      "50|0.75", "40|4.5", "7|S", "70|6", "1|$(date)"}});
  }
  {
    ExtendedPositionMarker d;
    d.value_90 = 3;
    d.position = {1.5, 2.5, 3.5};
    d.radius = 4.5;
    d.notes = "N";
    // Group 40 occurs three times in this record: the radius, this gap and, inside the embedded
    // text, the text height. Their position alone tells them apart.
    d.landing_gap = 5.5;
    d.flags = {true, false};
    d.value_280 = 7;
    MText text = MText::make("Here", {6.5, 7.5, 8.5});
    text.normal = {0.125, 0.375, 0.625};
    text.height = 9.5;
    text.reference_width = 10.5;
    text.style_name = "T";
    d.embedded_mtext = std::move(text);
    cases.push_back({"position marker", std::move(d),
                     {"0|POSITIONMARKER", "100|AcDbGeoPositionMarker", "90|3", "10|1.5", "20|2.5", "30|3.5", "40|4.5",
                      "1|N", "40|5.5", "290|1", "280|7", "290|0", "100|AcDbMTextObjectEmbedded", "10|6.5", "20|7.5",
                      "30|8.5", "210|0.125", "220|0.375", "230|0.625", "40|9.5", "41|10.5", "1|Here", "7|T"}});
  }
  {
    ExtendedCoordinationModel d;
    d.value_70 = 3;
    d.definition_handle = 0x2C;
    std::vector<std::string> expected = {"0|COORDINATION_MODEL", "100|AcDbNavisworksModel", "70|3", "340|2C"};
    for (std::size_t i = 0; i < 16; ++i) {
      // Adds one half to the index to get sixteen values that occur nowhere else, and the expected
      // text is built from the same index. The matrix goes out in the order of its storage.
      d.placement.m[i] = 0.5 + static_cast<double>(i);
      expected.push_back("40|" + std::to_string(i) + ".5");
    }
    cases.push_back({"coordination model", d, expected});
  }
  {
    ExtendedLegacy endrep;
    endrep.legacy_kind = 1;
    endrep.value_70 = 3;
    endrep.value_71 = 4;
    endrep.real_40 = 1.5;
    endrep.real_41 = 2.5;
    cases.push_back({"end of repeat", endrep, {"0|ENDREP", "70|3", "71|4", "40|1.5", "41|2.5"}});
    ExtendedLegacy load;
    load.legacy_kind = 2;
    load.file_name = "part.dxf";
    // Set although the expected list has no group 70: this kind writes its file name and nothing
    // else. The jump record below likewise ignores value_70 and writes value_71, under 90.
    load.value_70 = 3;
    cases.push_back({"load", load, {"0|LOAD", "1|part.dxf"}});
    ExtendedLegacy jump;
    jump.legacy_kind = 3;
    jump.value_70 = 3;
    jump.value_71 = 9;
    cases.push_back({"jump", jump, {"0|JUMP", "90|9"}});
  }
  for (const Case& c : cases) {
    const std::vector<std::string> g = entity_groups(extended_entity(c.payload));
    std::vector<std::string> written{g.front()};
    const std::vector<std::string> rest = after_common(g);
    written.insert(written.end(), rest.begin(), rest.end());
    EXPECT_EQ(written, c.expected) << c.what;
  }
}

TEST(ClassBasedEntities, ArcTextPositionMarkerAndCoordinationModel) {
  ExtendedArcAlignedText arc;
  arc.values = {1, 2, 3, 7, 8};
  // Paired with the record in the test before, so that each of the six flags is seen as 1 at least
  // once. The missing arc handle is written as 330|0 and not left out.
  arc.flags = {true, true, false, true, true, true};
  arc.end_angle = kQuarterTurn;
  const std::vector<std::string> a = after_common(entity_groups(extended_entity(arc)));
  // The end angle is the only one set, so 51|90.0 is a unique point from which the settings can be
  // compared to the end.
  const auto settings = std::find(a.begin(), a.end(), "51|90.0");
  ASSERT_NE(settings, a.end());
  EXPECT_EQ(std::vector<std::string>(settings + 1, a.end()),
            (std::vector<std::string>{"70|1", "71|1", "72|2", "73|3", "74|1", "75|0", "76|1", "77|7", "78|8", "79|1",
                                      "90|0", "210|0.0", "220|0.0", "230|1.0", "280|1", "330|0"}));

  // Without embedded text the marker ends after its second 290.
  ExtendedPositionMarker marker;
  marker.value_280 = 4;
  const std::vector<std::string> m = after_common(entity_groups(extended_entity(marker)));
  EXPECT_EQ(std::vector<std::string>(m.end() - 3, m.end()), (std::vector<std::string>{"290|0", "280|4", "290|0"}));
  marker.embedded_mtext = MText::make("note", {1, 2, 0});
  const std::vector<std::string> e = after_common(entity_groups(extended_entity(marker)));
  EXPECT_EQ(std::count(e.begin(), e.end(), "100|AcDbMTextObjectEmbedded"), 1);
  // The style name follows the text, which puts the text second from the end.
  EXPECT_EQ(e[e.size() - 2], "1|note");

  // The transform goes out row by row, as stored.
  ExtendedCoordinationModel model;
  for (std::size_t i = 0; i < 16; ++i) model.placement.m[i] = static_cast<double>(i);
  const std::vector<std::string> t = after_common(entity_groups(extended_entity(model)));
  // A marker, 70 and 340 come before the sixteen matrix values, hence 19 groups and the offset of
  // 3 in the loop.
  ASSERT_EQ(t.size(), 19u);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(t[3 + i], "40|" + std::to_string(i) + ".0");
}

TEST(ClassBasedEntities, StoredGroupsOfFormatsAndUnknownEntities) {
  ExtendedFormat format;
  // With stored pairs the output is the type name and those pairs, without handle, owner or layer.
  // The entity without pairs further up does write the common groups.
  format.pairs = {{100, "mcsDbObjectFormat"}, {70, "2"}};
  EXPECT_EQ(entity_groups(extended_entity(format)),
            (std::vector<std::string>{"0|Format", "100|mcsDbObjectFormat", "70|2"}));
  // Stored groups follow the common groups, and no extended data is written.
  UnknownEntity unknown = UnknownEntity::from_class_name("ODD");
  unknown.common.handle = 0x91;
  // The record is there to be left out: the stored groups of an entity read from DXF are taken as
  // complete, and the last check makes sure that no 1001 follows them.
  unknown.common.extended_data.push_record(ExtendedDataRecord("ACAD", {ExtendedDataItem::string("x")}));
  unknown.raw_pairs = std::vector<std::pair<std::int32_t, std::string>>{{100, "AcDbOdd"}, {40, "2.5"}};
  const std::vector<std::string> u = entity_groups(CadEntity(unknown));
  EXPECT_EQ(u.front(), "0|ODD");
  EXPECT_EQ(u[1], "5|91");
  EXPECT_EQ(std::vector<std::string>(u.end() - 2, u.end()), (std::vector<std::string>{"100|AcDbOdd", "40|2.5"}));
  EXPECT_EQ(std::count(u.begin(), u.end(), "1001|ACAD"), 0);
}

// ---- Unknown entities kept as raw DWG records -----------------------------------------

// A raw entity record as the DWG reader keeps it (without size prefix): object
// type, own handle, no extended data, for R13 and R14 the graphics flag and
// handle-stream start, the payload bytes, from AC1021 on the text stream with
// its size and presence bit, then the handle stream. `entity_data` is what a
// proxy carries of it: the main-stream bytes after the extended data.
struct OpaqueDwgRecord {
  std::vector<std::uint8_t> data;
  // Counted from the start of the handle stream to the end of the record, with the padding of the
  // last byte included.
  std::uint64_t handle_stream_bits = 0;
  std::vector<std::uint8_t> entity_data;
};

// Encodes the text in a writer of its own, so that it starts at bit 0. The exact bit count is
// returned through bits and must be read before into_bytes takes the writer apart and pads the
// data.
std::vector<std::uint8_t> opaque_text_stream(DwgVersion version, std::string_view text, std::uint64_t& bits) {
  BitWriter strings(version, CodePage::windows_1252());
  strings.write_variable_text(text);
  bits = strings.bit_position();
  return std::move(strings).into_bytes();
}

// Copies the bits from `from` up to but not including `to` into a new buffer that starts at bit 0.
// The payload of a record can begin in the middle of a byte, so a byte slice would give shifted
// data.
std::vector<std::uint8_t> opaque_bit_range(const std::vector<std::uint8_t>& bytes, DwgVersion version,
                                           std::uint64_t from, std::uint64_t to) {
  BitReader source = BitReader::over_copy(bytes, version);
  source.seek_bits(static_cast<std::int64_t>(from));
  BitWriter out(version, CodePage::windows_1252());
  for (std::uint64_t i = from; i < to; ++i) out.write_bit(source.read_bit());
  return std::move(out).into_bytes();
}

OpaqueDwgRecord opaque_dwg_record(DwgVersion version, std::uint16_t type, std::uint64_t handle,
                                  const std::vector<std::uint8_t>& payload, std::string_view text,
                                  const std::vector<std::pair<std::uint8_t, std::uint64_t>>& references,
                                  const std::vector<std::uint8_t>& r14_graphics = {}) {
  // Covers both R13 and R14, whose common data is laid out differently: the boundary word lies
  // behind the graphics instead of right after the object type.
  const bool r14 = version <= DwgVersion::AC1014;
  BitWriter w(version, CodePage::windows_1252());
  w.write_object_type(type);
  // Remembers where the boundary word goes. Its value is known only once the main data is
  // complete, so a zero keeps the place; R13 and R14 set this position again below.
  std::uint64_t boundary_at = w.bit_position();
  if (!r14 && version < DwgVersion::AC1024) w.write_raw_long(0);  // patched below
  w.write_handle_reference(0, handle);
  w.write_bit_short(0);
  // The common entity data: graphics (R13 and R14 only here), then the
  // entity mode, no reactors, no extension dictionary, colour and linetype
  // by layer, visible; its handles lead the handle stream.
  if (r14) {
    w.write_bit(!r14_graphics.empty());
    if (!r14_graphics.empty()) {
      w.write_raw_long(static_cast<std::int32_t>(r14_graphics.size()));
      w.write_raw_bytes(r14_graphics);
    }
    // Taken after the graphics, so the position moves with their size. The graphics test below
    // depends on this to see whether the word is looked up behind them.
    boundary_at = w.bit_position();
    w.write_raw_long(0);  // patched below
  } else {
    w.write_bit(false);
  }
  w.write_2bits(2);
  w.write_bit_long(0);
  // From AC1018 on a set bit states that there is no extension dictionary, and no handle is stored
  // for it. Up to AC1015 the handle stream holds a null handle in its place, written further down;
  // the two conditions must stay complementary.
  if (version >= DwgVersion::AC1018) w.write_bit(true);
  if (version >= DwgVersion::AC1027) w.write_bit(false);
  if (r14) w.write_bit(true);
  if (version <= DwgVersion::AC1015) w.write_bit(true);
  // 256 is the colour index for by layer.
  w.write_bit_short(256);
  w.write_bit_double(1.0);
  if (r14) {
    w.write_bit_short(0);
  } else {
    w.write_2bits(0);
    if (version >= DwgVersion::AC1021) {
      w.write_2bits(0);
      w.write_raw_char(0);
    }
    w.write_2bits(0);
    if (version >= DwgVersion::AC1024) {
      for (int i = 0; i < 3; ++i) w.write_bit(false);
    }
    w.write_2bits(2);
    w.write_raw_char(0);
  }
  // The payload lies between data_start and data_end. Neither has to be on a byte boundary, since
  // the common data in front consists of single bits and short codes.
  const std::uint64_t data_start = w.bit_position();
  w.write_raw_bytes(payload);
  const std::uint64_t data_end = w.bit_position();
  if (version >= DwgVersion::AC1021) {
    if (!text.empty()) {
      std::uint64_t text_bits = 0;
      const std::vector<std::uint8_t> strings = opaque_text_stream(version, text, text_bits);
      BitReader copy = BitReader::over_copy(strings, version);
      // Copied bit by bit, because the text length need not be a whole number of bytes and the
      // writer's position may lie inside a byte.
      for (std::uint64_t i = 0; i < text_bits; ++i) w.write_bit(copy.read_bit());
      // The size stands behind the text and is found from the end, which is why it takes the
      // reversed form. The presence bit comes last, directly before the handle stream, and is
      // written as 0 when there is no text.
      w.write_reversed_modular_short(text_bits);
    }
    w.write_bit(!text.empty());
  }
  const std::uint64_t handle_start = w.bit_position();
  if (version <= DwgVersion::AC1015) w.write_handle_reference(3, 0);  // no extension dictionary
  // The layer belongs to the common data. The tests expect it to stay out of the proxy's
  // references, so 0x10 must not be used as a target in them.
  w.write_handle_reference(5, 0x10);                                  // the layer
  for (const auto& [code, target] : references) w.write_handle_reference(code, target);
  // Rounded up to whole bytes, so 61 bits count as 64. The handle stream then reaches to the last
  // bit of the record, padding included.
  const std::uint64_t total = (w.bit_position() + 7) / 8 * 8;
  OpaqueDwgRecord record{std::move(w).into_bytes(), total - handle_start, {}};
  if (version < DwgVersion::AC1024) {
    // The word holds the end of the main data (up to AC1018, and inside the
    // common data for R13 and R14) or the start of the handle stream (AC1021):
    // both are the same bit here.
    BitWriter patch(version, CodePage::windows_1252());
    // Loads the finished bytes into a second writer, goes back to the remembered bit and
    // overwrites the 32 placeholder bits. The length of the record does not change, so the sizes
    // computed before stay valid.
    patch.write_raw_bytes(record.data);
    patch.seek_bit(boundary_at);
    patch.write_raw_long(static_cast<std::int32_t>(handle_start));
    record.data = std::move(patch).into_bytes();
  }
  // Cut out by bit positions, so it leaves out the common data in front and the text and handles
  // behind.
  record.entity_data = opaque_bit_range(record.data, version, data_start, data_end);
  return record;
}

std::string upper_hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (std::uint8_t b : bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Handle and type have to agree with the raw record, or the writer refuses it; the failure test
// below breaks such agreements one at a time. The extended data is added to check that it ends the
// proxy.
UnknownEntity opaque_unknown_entity(const OpaqueDwgRecord& record, std::uint8_t version, std::int16_t type) {
  UnknownEntity u = UnknownEntity::from_class_name("ODD");
  u.common.handle = 0x91;
  u.common.extended_data.push_record(ExtendedDataRecord("ACAD", {ExtendedDataItem::string("x")}));
  u.raw_dwg_record = record.data;
  u.handle_stream_bits = record.handle_stream_bits;
  u.source_version = version;
  u.dwg_object_type = type;
  return u;
}

// The groups from the subclass marker on.
std::vector<std::string> from_proxy_marker(const std::vector<std::string>& g) {
  const auto marker = std::find(g.begin(), g.end(), "100|AcDbProxyEntity");
  EXPECT_NE(marker, g.end());
  return {marker == g.end() ? g.end() : marker + 1, g.end()};
}

constexpr auto kAc1015Code = static_cast<std::uint8_t>(DwgVersion::AC1015);
constexpr auto kAc1018Code = static_cast<std::uint8_t>(DwgVersion::AC1018);

TEST(UnknownEntityProxy, RawRecordBecomesProxyDataWithExtendedDataLast) {
  const std::vector<std::uint8_t> payload{0xAB, 0xCD, 0x0F};
  // Target AC1018: narrow counts; the data after the record's head, its
  // references by kind and the drawing format of the record's own release.
  const OpaqueDwgRecord r2004 = opaque_dwg_record(DwgVersion::AC1018, 500, 0x91, payload, {}, {{5, 0x55}, {3, 0x56}, {4, 0}});
  const std::vector<std::string> g = entity_groups(CadEntity(opaque_unknown_entity(r2004, kAc1018Code, 500)),
                                                   DwgVersion::AC1018);
  EXPECT_EQ(g.front(), "0|ACAD_PROXY_ENTITY");
  // Three payload bytes are 24 bits, counted in the single narrow group 93. The reference codes 5,
  // 3 and 4 turn into 340, 360 and 330, and the null reference is kept as 330|0.
  EXPECT_EQ(from_proxy_marker(g),
            (std::vector<std::string>{"90|498", "91|500", "95|25", "70|0", "93|24", "310|ABCD0F", "340|55", "360|56",
                                      "330|0", "94|0", "1001|ACAD", "1000|x"}));

  // Target AC1024 from an AC1024 record with strings and no class number: the
  // string bits are counted apart and their bytes follow the data's.
  std::uint64_t text_bits = 0;
  const std::vector<std::uint8_t> text = opaque_text_stream(DwgVersion::AC1024, "Wall", text_bits);
  const OpaqueDwgRecord r2010 = opaque_dwg_record(DwgVersion::AC1024, 0x1F5, 0x91, payload, "Wall", {{2, 0x57}});
  const std::vector<std::string> wide = entity_groups(
      CadEntity(opaque_unknown_entity(r2010, static_cast<std::uint8_t>(DwgVersion::AC1024), 0)), DwgVersion::AC1024);
  // The payload fills whole bytes, so the text bytes can simply be appended. Both parts share one
  // 310 group, and 161 and 162 say how many bits belong to data and text.
  std::vector<std::uint8_t> joined = payload;
  joined.insert(joined.end(), text.begin(), text.end());
  // The entity has no class number, and 499 is written in its place.
  EXPECT_EQ(from_proxy_marker(wide),
            (std::vector<std::string>{"90|498", "91|499", "95|29", "70|0", "162|" + std::to_string(text_bits),
                                      "161|24", "310|" + upper_hex(joined), "350|57", "94|0", "1001|ACAD",
                                      "1000|x"}));
}

TEST(UnknownEntityProxy, SourceReleaseAndMaintenanceResolution) {
  struct Case {
    DwgVersion layout;            // the release the record is built in
    // The release is looked up in three steps: the entity's own version, then the version of its
    // shared source record, then the release of the drawing. The first three cases each stop at a
    // different step.
    std::uint8_t own;             // 255: unset
    std::uint8_t kept;            // version of the shared source record; 0: none kept
    std::uint8_t context;         // the drawing's source release
    // The drawing's maintenance number is added only when the resolved release is that of the
    // drawing: 3 x 65536 + 23 = 196631 for AC1015 and 196627 for AC1012. The AC1014 record in an
    // AC1018 drawing gets plain 21.
    std::string expected_format;  // group 95: maintenance x 65536 + format code
  };
  const auto code = [](DwgVersion v) { return static_cast<std::uint8_t>(v); };
  const Case cases[] = {
      {DwgVersion::AC1015, kAc1015Code, code(DwgVersion::AC1018), code(DwgVersion::AC1018), "95|23"},
      {DwgVersion::AC1018, 255, kAc1018Code, code(DwgVersion::AC1015), "95|25"},
      {DwgVersion::AC1015, 255, 0, kAc1015Code, "95|196631"},  // the drawing's release keeps its maintenance 3
      {DwgVersion::AC1012, code(DwgVersion::AC1012), 0, code(DwgVersion::AC1012), "95|196627"},
      {DwgVersion::AC1014, code(DwgVersion::AC1014), 0, kAc1018Code, "95|21"},
  };
  for (const Case& c : cases) {
    const OpaqueDwgRecord record = opaque_dwg_record(c.layout, 500, 0x91, {0x01, 0xFE}, {}, {{5, 0x55}});
    UnknownEntity u = opaque_unknown_entity(record, c.own, 500);
    if (c.kept != 0) {
      auto source = std::make_shared<SourceRecord>();
      source->version = c.kept;
      u.common.raw_record = source;
    }
    Fixture f(DwgVersion::AC1018);
    f.context.source_version = c.context;
    // Set to 3 for each case, so that a maintenance number added without need would change group
    // 95.
    f.context.source_maintenance_version = 3;
    const CadResult<void> result = write_entity_with_xdata(f.context, CadEntity(u), 0x1F);
    ASSERT_TRUE(result.ok()) << result.error().text();
    // The common entity data is not part of the proxy's data, in any
    // release; R13 and R14 records still find their handle stream.
    EXPECT_EQ(from_proxy_marker(f.groups()),
              (std::vector<std::string>{"90|498", "91|500", c.expected_format, "70|0",
                                        "93|" + std::to_string(record.entity_data.size() * 8),
                                        "310|" + upper_hex(record.entity_data), "340|55", "94|0", "1001|ACAD",
                                        "1000|x"}))
        << c.expected_format;
  }
}

// An R13 or R14 record whose common data holds proxy graphics: the handle
// stream's start is read past the graphics, and the proxy keeps its
// references.
TEST(UnknownEntityProxy, R14RecordWithGraphicsFindsItsHandleStream) {
  for (const DwgVersion layout : {DwgVersion::AC1012, DwgVersion::AC1014}) {
    SCOPED_TRACE(static_cast<int>(layout));
    const OpaqueDwgRecord record =
        opaque_dwg_record(layout, 500, 0x91, {0x01, 0xFE}, {}, {{5, 0x55}, {3, 0x56}}, {0x11, 0x22, 0x33});
    UnknownEntity u = opaque_unknown_entity(record, static_cast<std::uint8_t>(layout), 500);
    Fixture f(DwgVersion::AC1018);
    const CadResult<void> result = write_entity_with_xdata(f.context, CadEntity(u), 0x1F);
    ASSERT_TRUE(result.ok()) << result.error().text();
    // The references are what proves the boundary: read from a wrong position, the handle stream
    // would not give back 55 and 56.
    const std::vector<std::string> proxy = from_proxy_marker(f.groups());
    EXPECT_NE(std::find(proxy.begin(), proxy.end(), "340|55"), proxy.end());
    EXPECT_NE(std::find(proxy.begin(), proxy.end(), "360|56"), proxy.end());
    // Neither the graphics nor the layer of the common data come into the proxy's data.
    EXPECT_NE(std::find(proxy.begin(), proxy.end(), "93|16"), proxy.end());
    EXPECT_NE(std::find(proxy.begin(), proxy.end(), "310|01FE"), proxy.end());
    // 0x10 is the layer at the head of the handle stream. Its absence shows that the common
    // handles were read off before the proxy's references.
    EXPECT_EQ(std::find(proxy.begin(), proxy.end(), "340|10"), proxy.end());
  }
}

TEST(UnknownEntityProxy, UndecodableRecordsFailWholeOrFallBackToGraphics) {
  const std::vector<std::uint8_t> payload{0x42};
  // A valid AC1018 record, which each case then spoils in one respect. The other record, with
  // text, is needed for the case where the target has no group for a string size.
  const OpaqueDwgRecord plain = opaque_dwg_record(DwgVersion::AC1018, 500, 0x91, payload, {}, {{5, 0x55}});
  const OpaqueDwgRecord texted = opaque_dwg_record(DwgVersion::AC1024, 500, 0x91, payload, "Wall", {});
  struct Case {
    std::string inner;
    std::function<void(UnknownEntity&, SectionWriterContext&)> change;
  };
  const Case cases[] = {
      {"no DXF data, DWG payload, or proxy graphics", [](UnknownEntity& u, SectionWriterContext&) { u.raw_dwg_record.reset(); }},
      {"pre-R13 opaque DWG payload", [](UnknownEntity& u, SectionWriterContext&) { u.source_version = 255; }},
      {"pre-R13 opaque DWG payload",
       [](UnknownEntity& u, SectionWriterContext&) { u.source_version = static_cast<std::uint8_t>(DwgVersion::AC1009); }},
      {"opaque DWG entity type does not match its record", [](UnknownEntity& u, SectionWriterContext&) { u.dwg_object_type = 501; }},
      {"opaque DWG entity type does not match its record",
       [](UnknownEntity& u, SectionWriterContext&) {
         // Record and entity agree here on type 0, and the entity is still refused: matching
         // numbers do not suffice when the type is 0.
         u.raw_dwg_record = opaque_dwg_record(DwgVersion::AC1018, 0, 0x91, {0x42}, {}, {}).data;
         u.dwg_object_type = 0;
       }},
      {"opaque DWG entity handle 91 does not match expected handle 92",
       [](UnknownEntity& u, SectionWriterContext&) { u.common.handle = 0x92; }},
      {"Invalid DWG object handle-stream boundary",
       [](UnknownEntity& u, SectionWriterContext&) {
         u.source_version = static_cast<std::uint8_t>(DwgVersion::AC1024);
         // From AC1024 on the size of the handle stream comes from the entity and not from a word
         // in the record. 1048576 bits are far more than the record holds, so the boundary would
         // lie before its start.
         u.handle_stream_bits = 1u << 20;
       }},
      {"target DXF cannot frame a DWG text stream",
       [&texted](UnknownEntity& u, SectionWriterContext&) {
         // The AC1024 record holds a text stream, and the AC1018 target counts the proxy data in
         // one number. Data and text could not be told apart on reading, so the record is refused.
         u.raw_dwg_record = texted.data;
         u.handle_stream_bits = texted.handle_stream_bits;
         u.source_version = static_cast<std::uint8_t>(DwgVersion::AC1024);
       }},
      {"opaque DWG payload references objects absent from DXF",
       [](UnknownEntity&, SectionWriterContext& c) { c.exported_handles = {0x91, 0x56}; }},
  };
  for (const Case& c : cases) {
    UnknownEntity u = opaque_unknown_entity(plain, kAc1018Code, 500);
    Fixture f(DwgVersion::AC1018);
    c.change(u, f.context);
    const CadResult<void> result = write_entity_with_xdata(f.context, CadEntity(u), 0x1F);
    ASSERT_FALSE(result.ok()) << c.inner;
    // The message prints the handle of the entity, not that of the record, and one case changes it
    // to 92.
    const std::string handle = u.common.handle == 0x92 ? "92" : "91";
    EXPECT_EQ(result.error().text(), "Cannot export unknown entity ODD at handle " + handle + ": " + c.inner);
    // The refusal comes before the first group, so the failed entity leaves no half-written record
    // in the file.
    EXPECT_EQ(f.writer.output(), "") << c.inner;

    // With proxy graphics the proxy is written all the same, with no entity data.
    u.common.set_proxy_graphics(std::vector<std::uint8_t>{0x01, 0x02});
    Fixture g(DwgVersion::AC1018);
    // Applied a second time because the context is a new one. For the entity this only sets the
    // same values again.
    c.change(u, g.context);
    ASSERT_TRUE(write_entity_with_xdata(g.context, CadEntity(u), 0x1F).ok()) << c.inner;
    const std::vector<std::string> groups = g.groups();
    const std::vector<std::string> proxy = from_proxy_marker(groups);
    ASSERT_GE(proxy.size(), 3u);
    // The first three groups are skipped, since class number and format depend on the case. What
    // follows is the same for each: two bytes of graphics, 93|0 for no data and 94|0 without
    // references, then the extended data.
    EXPECT_EQ(std::vector<std::string>(proxy.begin() + 3, proxy.end()),
              (std::vector<std::string>{"70|0", "92|2", "310|0102", "93|0", "94|0", "1001|ACAD", "1000|x"}))
        << c.inner;
  }

  // Every reference that is in the file, and the null one, passes.
  UnknownEntity listed = opaque_unknown_entity(plain, kAc1018Code, 500);
  Fixture f(DwgVersion::AC1018);
  // The layer 0x10 is not in this set and the entity is written all the same, so the handles of
  // the common data do not count as references of the payload.
  f.context.exported_handles = {0x91, 0x55};
  EXPECT_TRUE(write_entity_with_xdata(f.context, CadEntity(listed), 0x1F).ok());
}

// An OLE frame counts its packed data in 90 and writes it in 127-byte 310
// pieces, none when it is empty; a class-based entity of an unmodelled class
// that kept its record data goes out as a proxy of application class 499.
// An entity of a kind the reader does not know, read from DXF with only
// common groups, keeps no groups of its own and has neither a DWG record nor
// proxy graphics: writing it back is refused with the entity's error.
TEST(UnknownEntities, OneReadFromDxfWithOnlyCommonGroupsCannotBeWritten) {
  // The smallest drawing with such an entity: a handle, a layer and a colour. None of them belongs
  // to the entity itself, so nothing is left to write back.
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n0\nFROBNICATE\n5\n2A\n8\n0\n62\n1\n0\nENDSEC\n0\nEOF\n";
  auto stream = open_dxf_pair_stream(text);
  ASSERT_TRUE(stream.ok());
  DxfReadRequest request;
  request.stream = std::move(stream).value();
  CadResult<CadDocument> read = read_dxf_document(std::move(request));
  ASSERT_TRUE(read.ok()) << read.error().text();
  const CadDocument document = std::move(read).value();
  const CadEntity* found = nullptr;
  for (const SharedEntity& entity : document.entities) {
    // The pointer leads into the document's entity list, so the document has to stay alive and
    // unchanged until the checks are done. Empty slots are skipped before they are looked into.
    if (entity && entity->get_if<UnknownEntity>() != nullptr) found = entity.get();
  }
  ASSERT_NE(found, nullptr);
  const UnknownEntity& unknown = *found->get_if<UnknownEntity>();
  EXPECT_EQ(unknown.dxf_name, "FROBNICATE");
  // Unset, not an empty list: this state makes the writer look for a DWG record and for proxy
  // graphics next.
  EXPECT_FALSE(unknown.raw_pairs.has_value());
  DxfWriteRequest write;
  write.document = &document;
  const CadResult<DxfWriteOutput> written = write_dxf_document(write);
  // One entity that cannot be written fails the whole document, with the entity's own message as
  // the error.
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().text(),
            "Cannot export unknown entity FROBNICATE at handle 2A: no DXF data, DWG payload, or proxy graphics");
}

TEST(ClassBasedEntities, OleFrameDataAndUnmodelledClassProxies) {
  ExtendedOleFrame empty;
  empty.value_70 = 2;
  empty.value_71 = 3;
  EXPECT_EQ(after_common(entity_groups(extended_entity(empty))),
            (std::vector<std::string>{"100|AcDbOleFrame", "70|2", "71|3", "90|0"}));

  // Bytes that are no compound file are kept whole and come back as they are.
  std::vector<std::uint8_t> bytes(300);
  // Steps of 7 do not repeat within 256 bytes, so a piece taken from a wrong offset does not match
  // by chance.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  ExtendedOleFrame frame;
  frame.document = read_compound_file(bytes);
  const std::vector<std::string> g = after_common(entity_groups(extended_entity(frame)));
  const auto piece = [&bytes](std::size_t from, std::size_t to) {
    return "310|" + upper_hex(std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                                         bytes.begin() + static_cast<std::ptrdiff_t>(to)));
  };
  // 300 bytes are cut at 127 and 254, and the last piece has 46. Group 90 counts the bytes once
  // for the whole frame.
  EXPECT_EQ(g, (std::vector<std::string>{"100|AcDbOleFrame", "70|0", "71|0", "90|300", piece(0, 127),
                                         piece(127, 254), piece(254, 300)}));

  ExtendedNamed named;
  named.name = "ACME_WIDGET";
  // Raw class data is what turns a named entity into a proxy. The named entities tested earlier
  // have none and are written under their own name.
  named.class_data = {0xAB, 0xCD};
  ExtendedEntity e;
  e.common.handle = 0x90;
  e.common.set_proxy_graphics(std::vector<std::uint8_t>{0x01, 0x02});
  e.common.extended_data.push_record(ExtendedDataRecord("ACAD", {ExtendedDataItem::string("x")}));
  e.payload = named;
  const std::vector<std::string> proxy = entity_groups(CadEntity(e));
  EXPECT_EQ(proxy.front(), "0|ACAD_PROXY_ENTITY");
  // The graphics go into the proxy data only, not into the common groups.
  EXPECT_EQ(std::count_if(proxy.begin(), proxy.end(), [](const std::string& x) { return x.starts_with("310|"); }), 2);
  EXPECT_EQ(from_proxy_marker(proxy),
            (std::vector<std::string>{"90|498", "91|499", "95|23", "70|0", "160|2", "310|0102", "161|16", "310|ABCD",
                                      "94|0", "1001|ACAD", "1000|x"}));
}

TEST(PointClouds, FileNamesEndTheCloud) {
  ExtendedPointCloud cloud;
  // Once there are file names, the record ends with them. Without names the count is 0 and the
  // remaining 28 groups follow, as the second half checks.
  cloud.names_2 = {"a.rcs", "b.rcs"};
  const std::vector<std::string> named = after_common(entity_groups(extended_entity(cloud)));
  EXPECT_EQ(std::vector<std::string>(named.end() - 3, named.end()),
            (std::vector<std::string>{"90|2", "2|a.rcs", "2|b.rcs"}));
  cloud.names_2.clear();
  // Larger than a 32-bit integer can hold, so a narrower write of group 92 would change the
  // number.
  cloud.value_92 = 1234567890123;
  cloud.reals = {1, 2, 3, 4};
  const std::vector<std::string> full = after_common(entity_groups(extended_entity(cloud)));
  const auto count = std::find(full.begin(), full.end(), "90|0");
  ASSERT_NE(count, full.end());
  const std::vector<std::string> rest(count + 1, full.end());
  ASSERT_EQ(rest.size(), 28u);
  EXPECT_EQ(rest[6], "92|1234567890123");
  EXPECT_EQ(std::vector<std::string>(rest.end() - 7, rest.end()),
            (std::vector<std::string>{"360|0", "290|0", "71|0", "40|1.0", "41|2.0", "42|3.0", "43|4.0"}));
}

// Both cloud records with every field holding a value no other field holds,
// so a group from the wrong field or out of order shows.
TEST(PointClouds, EveryFieldFromItsOwnGroup) {
  ExtendedPointCloud cloud;
  // The two numbers end up far apart, the first under 70 near the start and the second under 71
  // before the reals. names_2 is left empty, or the groups after the count would be missing.
  cloud.values = {3, 4};
  cloud.location = {1.5, 2.5, 3.5};
  cloud.name = "scan";
  cloud.extents_min = {4.5, 5.5, 6.5};
  cloud.extents_max = {7.5, 8.5, 9.5};
  cloud.value_92 = 1234567890123;
  cloud.name_3 = "three";
  cloud.point = {10.5, 11.5, 12.5};
  cloud.axis_x = {0.125, 0.25, 0.375};
  cloud.axis_y = {0.5, 0.625, 0.75};
  cloud.axis_z = {0.875, 1.125, 1.25};
  cloud.handle_330 = 0x33;
  cloud.handle_360 = 0x36;
  cloud.flag_290 = true;
  cloud.reals = {13.5, 14.5, 15.5, 16.5};
  EXPECT_EQ(after_common(entity_groups(extended_entity(cloud))),
            (std::vector<std::string>{"100|AcDbPointCloud", "70|3", "10|1.5", "20|2.5", "30|3.5", "1|scan", "90|0",
                                      "11|4.5", "21|5.5", "31|6.5", "12|7.5", "22|8.5", "32|9.5", "92|1234567890123",
                                      "3|three", "13|10.5", "23|11.5", "33|12.5", "210|0.125", "220|0.25", "230|0.375",
                                      "211|0.5", "221|0.625", "231|0.75", "212|0.875", "222|1.125", "232|1.25",
                                      "330|33", "360|36", "290|1", "71|4", "40|13.5", "41|14.5", "42|15.5",
                                      "43|16.5"}));

  ExtendedPointCloudEx ex;
  // The four numbers go to 70, 71, 71 and 72. The repeated 71 is told apart by its place: once
  // before the texts and once after the integers.
  ex.shorts = {1, 2, 3, 4};
  ex.extents_min = {1.5, 2.5, 3.5};
  ex.extents_max = {4.5, 5.5, 6.5};
  ex.location = {7.5, 8.5, 9.5};
  ex.axis_x = {0.125, 0.25, 0.375};
  ex.axis_y = {0.5, 0.625, 0.75};
  ex.axis_z = {0.875, 1.125, 1.25};
  // The flags go to 290 to 295. The second stands alone after the name, and the last four are
  // together before the region count.
  ex.flags = {true, false, true, false, true, false};
  ex.handle_340 = 0x34;
  ex.handle_360 = 0x36;
  ex.name = "n";
  ex.texts = {"t1", "t2", "t3"};
  ex.reals = {10.5, 11.5};
  ex.ints = {7, 8};
  // A region writes 280, its two flags both under 290, one point under 13, two vectors under 213
  // and then its counted points, which use 13 again. A reader needs the count 93 to know where
  // they begin.
  PointCloudCropRegion region;
  region.value_280 = 5;
  region.flags = {false, true};
  region.point_13 = {12.5, 13.5, 14.5};
  region.vectors_213 = {Vector3{15.5, 16.5, 17.5}, Vector3{18.5, 19.5, 20.5}};
  region.points = {Vector3{21.5, 22.5, 23.5}, Vector3{24.5, 25.5, 26.5}};
  ex.crop_regions = {region};
  ex.names = {"scan-a", "scan-b"};
  // Group 93 gives the number of values and also holds the values, so 93|3 is followed by three
  // more groups 93. Values above 40 keep them apart from the counts.
  ex.values_93 = {41, 42, 43};
  EXPECT_EQ(after_common(entity_groups(extended_entity(ex))),
            (std::vector<std::string>{
                "100|AcDbPointCloudEx", "70|1",    "10|1.5",   "20|2.5",   "30|3.5",   "11|4.5",   "21|5.5",
                "31|6.5",               "12|7.5",  "22|8.5",   "32|9.5",   "210|0.125", "220|0.25", "230|0.375",
                "211|0.5",              "221|0.625", "231|0.75", "212|0.875", "222|1.125", "232|1.25", "290|1",
                "340|34",               "360|36",  "1|n",      "291|0",    "71|2",     "1|t1",     "1|t2",
                "1|t3",                 "40|10.5", "41|11.5",  "90|7",     "91|8",     "71|3",     "72|4",
                "292|1",                "293|0",   "294|1",    "295|0",    "92|1",     "280|5",    "290|0",
                "290|1",                "13|12.5", "23|13.5",  "33|14.5",  "213|15.5", "223|16.5", "233|17.5",
                "213|18.5",             "223|19.5", "233|20.5", "93|2",    "13|21.5",  "23|22.5",  "33|23.5",
                "13|24.5",              "23|25.5", "33|26.5",  "93|2",     "1|scan-a", "1|scan-b", "93|3",
                "93|41",                "93|42",   "93|43"}));
}

// The head of an extended cloud, in writing order, up to the clipping entries.
TEST(PointClouds, ExtendedCloudHeadInOrder) {
  ExtendedPointCloudEx cloud;
  cloud.shorts = {1, 2, 3, 4};
  cloud.flags = {true, false, true, false, true, false};
  cloud.handle_340 = 0x34;
  cloud.handle_360 = 0x36;
  cloud.name = "n";
  cloud.texts = {"t1", "t2", "t3"};
  cloud.reals = {1.5, 2.5};
  cloud.ints = {7, 8};
  const std::vector<std::string> g = after_common(entity_groups(extended_entity(cloud)));
  const auto axis = std::find(g.begin(), g.end(), "210|1.0");
  ASSERT_NE(axis, g.end());
  EXPECT_EQ(std::vector<std::string>(g.begin(), g.begin() + 2), (std::vector<std::string>{"100|AcDbPointCloudEx", "70|1"}));
  // The three axes take nine groups from 210 on, so the handles and settings start at axis + 9.
  // The last three groups are the counts of the empty lists, which the next test checks.
  EXPECT_EQ(std::vector<std::string>(axis + 9, g.end() - 3),
            (std::vector<std::string>{"290|1", "340|34", "360|36", "1|n", "291|0", "71|2", "1|t1", "1|t2", "1|t3",
                                      "40|1.5", "41|2.5", "90|7", "91|8", "71|3", "72|4", "292|1", "293|0",
                                      "294|1", "295|0"}));
}

TEST(PointClouds, ExtendedCloudListsAndClippingEntries) {
  ExtendedPointCloudEx cloud;
  const std::vector<std::string> bare = after_common(entity_groups(extended_entity(cloud)));
  EXPECT_EQ(bare.front(), "100|AcDbPointCloudEx");
  EXPECT_EQ(std::vector<std::string>(bare.end() - 3, bare.end()), (std::vector<std::string>{"92|0", "93|0", "93|0"}));
  PointCloudCropRegion region;
  region.value_280 = 2;
  // The corners of a square. Two of the four have x = 1, which is what the count of 13|1.0 below
  // expects.
  region.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  cloud.crop_regions = {region};
  cloud.names = {"scan"};
  cloud.values_93 = {7};
  const std::vector<std::string> g = after_common(entity_groups(extended_entity(cloud)));
  const auto entries = std::find(g.begin(), g.end(), "92|1");
  ASSERT_NE(entries, g.end());
  const std::vector<std::string> rest(entries + 1, g.end());
  // 280, two 290, 13, two 213 (three groups each), 93 and four points, then the two lists.
  ASSERT_EQ(rest.size(), 29u);
  EXPECT_EQ(rest[0], "280|2");
  EXPECT_EQ(rest[12], "93|4");
  EXPECT_EQ(std::count(rest.begin() + 13, rest.begin() + 25, "13|1.0"), 2);
  EXPECT_EQ(std::vector<std::string>(rest.end() - 4, rest.end()),
            (std::vector<std::string>{"93|1", "1|scan", "93|1", "93|7"}));
}

// ---- Document preparation -----------------------------------------------------------------

TEST(DocumentWriterPreparation, StaleTableKeysAndMissingHandlesMendedInACopy) {
  CadDocument doc = new_document();
  LayerRecord renamed = LayerRecord::named("Other");
  renamed.handle = 0x300;
  ASSERT_TRUE(doc.layers.add(renamed).ok());
  // Changes the name inside the record while the table still files it under "Other". The writer
  // has to go by the record's name, and a lookup by the new name finds nothing in this document.
  doc.layers.get_mut("Other")->name = "Zero";
  // Added without a handle, so it is 0 until the writer assigns one in its own copy.
  ASSERT_TRUE(doc.layers.add(LayerRecord::named("New")).ok());
  auto written = write_dxf_document({&doc, 255, false});
  ASSERT_TRUE(written.ok()) << written.error().message();
  const std::vector<std::string> g = writer_test::groups_of(written->bytes);
  const auto layer = std::find(g.begin(), g.end(), "2|New");
  ASSERT_NE(layer, g.end());
  // The record's handle precedes its name: a real one, not 0.
  const auto handle = std::find_if(std::make_reverse_iterator(layer), g.rend(),
                                   [](const std::string& x) { return x.starts_with("5|"); });
  // The search runs backwards from the name to the nearest group 5, which is the handle of the
  // same record. Searching from the start would find the handle of an earlier one.
  ASSERT_NE(handle, g.rend());
  EXPECT_NE(*handle, "5|0");
  EXPECT_NE(std::find(g.begin(), g.end(), "2|Zero"), g.end());
  // The caller's document is left as it was.
  EXPECT_EQ(doc.layers.get("new")->handle, 0u);
  EXPECT_EQ(doc.layers.get("zero"), nullptr);
}

}  // namespace
}  // namespace kestrand
