// Documents built with the codec, written as DXF by the codec's writer and
// imported by the viewer: the import must succeed without a notice and keep the
// entities, layers, blocks and layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

#include "kestrand/document/cad_document.h"
#include "kestrand/io/dwg/dwg_reader.h"
#include "kestrand/io/dwg/dwg_stream_readers/object_reader.h"
#include "kestrand/io/dwg/dwg_stream_writers/bit_writer.h"
#include "kestrand/io/dxf/writer/document_writer.h"
#include "kestrand/objects/typed_records.h"
#include "vorn/io/open.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::io {
namespace {

using namespace kestrand;

// Spreads entities over model space, the block DOOR and the sheet. Two tests below compare the
// imported counts per store with fixed maps, so an entity added here must also be added to the
// expected counts of both.
CadDocument built_document() {
  CadDocument doc = new_document();
  LayerRecord walls = LayerRecord::named("Walls");
  walls.handle = 0x400;
  walls.color = CadColor::index(1);
  (void)doc.layers.add(walls);

  BlockRecord door = BlockRecord::named("DOOR");
  // This handle is the owner passed to add for the line and the arc below. Changing it here alone
  // would leave those two entities without their block.
  door.handle = 0x410;
  door.block_entity = 0x411;
  door.end_block_entity = 0x412;
  (void)doc.block_records.add(door);

  // The record is taken by value, so the owner is set on a copy and the caller can add the same
  // line twice, once without an owner and once inside DOOR. With owner 0 the entity mode decides
  // between model space and the sheet.
  const auto add = [&doc](auto record, std::uint64_t owner = 0) {
    record.common.owner_handle = owner;
    auto handle = doc.add_entity(CadEntity(std::move(record)));
    EXPECT_TRUE(handle.ok());
  };
  Line line;
  line.common.layer = "Walls";
  line.end = {10, 0, 0};
  add(line);
  add(line, 0x410);  // the door's leaf
  Arc arc;
  arc.radius = 5;
  add(arc, 0x410);
  Circle circle;
  add(circle);
  LwPolyline polyline;
  polyline.vertices = {{0, 0}, {4, 0}, {4, 4}};
  polyline.closed = true;
  add(polyline);
  Text text;
  text.text = "Room 12";
  add(text);
  MText mtext = MText::make("First line\nSecond line", {0, 20, 0});
  add(mtext);
  Insert insert = Insert::make("DOOR", {}, {20, 0, 0});
  add(insert);
  Ellipse ellipse;
  add(ellipse);
  Spline spline;
  spline.control_points = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
  // Eight knots fit four control points at degree 3, since 4 + 3 + 1 = 8. The fourfold 0 and 1
  // make the curve start and end on its outer control points.
  spline.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  add(spline);
  Hatch hatch;
  HatchBoundaryPath path;
  // In DXF, 2 marks a boundary path as a polyline, which must match the kind of edge pushed next.
  path.flags = 2;
  path.edges.push_back(PolylineEdge{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true});
  hatch.boundary_paths.push_back(path);
  add(hatch);
  Point point;
  add(point);
  Solid solid;
  // The corners of a SOLID run in zigzag order, not around the outline: (0,1) comes before (1,1).
  // Swapping the last two would turn the square into a bow tie.
  solid.corner2 = {1, 0, 0};
  solid.corner3 = {0, 1, 0};
  solid.corner4 = {1, 1, 0};
  add(solid);

  // Entity mode 1 sends this viewport, the next one and the last circle to the sheet, so the
  // import is expected to find two viewports and one circle there and none of the three in model
  // space.
  Viewport viewport;
  viewport.common.entity_mode = 1;
  viewport.viewport_id = 1;
  viewport.status_flags[15] = true;
  add(viewport);
  Viewport detail;
  detail.common.entity_mode = 1;
  detail.center = {100, 100, 0};
  add(detail);
  Circle on_sheet;
  on_sheet.common.entity_mode = 1;
  add(on_sheet);
  return doc;
}

// Writes the document as DXF and imports the text: the write must leave no
// diagnostics and the import no notices. Nothing when either fails.
std::optional<doc::Drawing> write_and_import(const CadDocument& doc, std::uint8_t version, bool binary) {
  auto written = write_dxf_document({&doc, version, binary});
  // The fatal ASSERT macros need a function that returns void, so the failure is recorded by hand
  // and an empty optional returned. Callers must check it with ASSERT_TRUE before they use the
  // drawing.
  if (!written.ok()) {
    ADD_FAILURE() << written.error().message();
    return std::nullopt;
  }
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list. The same holds for the notices below.
  EXPECT_TRUE(written->diagnostics.empty()) << written->diagnostics.front();
  // The span only borrows the written bytes, so the write result has to stay alive until the
  // import has returned.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(written->bytes.data()),
                                            written->bytes.size());
  auto imported = import_dxf(bytes);
  if (!imported.ok()) {
    ADD_FAILURE() << imported.error().display();
    return std::nullopt;
  }
  EXPECT_TRUE(imported.value().notices.empty()) << imported.value().notices.front();
  return std::move(imported.value());
}

// Counts entities by type name and drops their order. Comparing the whole map also catches kinds
// nobody expected, because a kind that does not occur has no key; a lookup with [] gives 0 for it
// instead.
std::map<std::string, int> kinds_of(const doc::ObjectStore& store) {
  std::map<std::string, int> counts;
  for (const doc::SharedEntity& entity : store) ++counts[std::string(doc::entity_type_name(entity->type()))];
  return counts;
}

// One document is written six times, in two encodings for three version values, and each import
// must give the same counts. The trace names the encoding and version of a failing pass.
TEST(CodecDxfRoundTrip, TextAndBinaryImportWithoutNotices) {
  const CadDocument doc = built_document();
  for (const bool binary : {false, true}) {
    for (const std::uint8_t version : {std::uint8_t{255}, static_cast<std::uint8_t>(DwgVersion::AC1015),
                                       static_cast<std::uint8_t>(DwgVersion::AC1018)}) {
      SCOPED_TRACE(std::string(binary ? "binary " : "text ") + std::to_string(version));
      const std::optional<doc::Drawing> imported = write_and_import(doc, version, binary);
      ASSERT_TRUE(imported.has_value());
      const doc::Drawing& drawing = *imported;

      const std::map<std::string, int> model = kinds_of(drawing.model);
      // The document holds two lines and two circles, yet one of each is expected here: the second
      // line belongs to DOOR and the second circle to the sheet. A count of 2 would mean that an
      // entity came back in the wrong store.
      const std::map<std::string, int> expected_model = {
          {"Line", 1},    {"Circle", 1}, {"LwPolyline", 1}, {"Text", 1},  {"MText", 1}, {"Insert", 1},
          {"Ellipse", 1}, {"Spline", 1}, {"Hatch", 1},      {"Point", 1}, {"Solid", 1}};
      EXPECT_EQ(model, expected_model);

      ASSERT_NE(drawing.layers.find("Walls"), nullptr);
      ASSERT_NE(drawing.blocks.find("DOOR"), nullptr);
      const std::map<std::string, int> door = kinds_of(drawing.blocks.find("DOOR")->store);
      EXPECT_EQ(door, (std::map<std::string, int>{{"Arc", 1}, {"Line", 1}}));

      // The sheet comes from new_document, since built_document adds no layout itself. The size is
      // asserted first because the next lines index the list.
      ASSERT_EQ(drawing.layouts.size(), 1u);
      EXPECT_EQ(drawing.layouts[0].name, "Layout1");
      const std::map<std::string, int> sheet = kinds_of(drawing.layouts[0].store);
      EXPECT_EQ(sheet, (std::map<std::string, int>{{"Circle", 1}, {"Viewport", 2}}));
    }
  }
}

TEST(CodecDxfRoundTrip, Release12TextImportsWithoutNotices) {
  const CadDocument doc = built_document();
  const std::optional<doc::Drawing> imported =
      write_and_import(doc, static_cast<std::uint8_t>(DwgVersion::AC1009), false);
  ASSERT_TRUE(imported.has_value());
  // Release 12 has no ellipse, spline, multiline text or hatch: they come as
  // polylines, one text per line and a reference to the hatch's block.
  const std::map<std::string, int> expected_model = {{"Line", 1}, {"Circle", 1}, {"LwPolyline", 3}, {"Text", 3},
                                                     {"Insert", 2}, {"Point", 1}, {"Solid", 1}};
  // The raised counts add up from the replacements: three polylines are the original, the ellipse
  // and the spline; three texts are "Room 12" and the two lines of the multiline text; two inserts
  // are DOOR and the block that stands for the hatch.
  EXPECT_EQ(kinds_of(imported->model), expected_model);
  EXPECT_NE(imported->layers.find("Walls"), nullptr);
  ASSERT_NE(imported->blocks.find("DOOR"), nullptr);
  EXPECT_EQ(kinds_of(imported->blocks.find("DOOR")->store), (std::map<std::string, int>{{"Arc", 1}, {"Line", 1}}));
}

// A table with plain, typed and long cell texts and a merged range, next to the
// objects the DWG worker meets most: visual styles, materials, fields.
CadDocument table_document() {
  CadDocument doc = new_document();
  TableEntity table = TableEntity::make({5, 5, 0}, 2, 3);
  // The merge covers columns 0 and 1 of row 0. The test reads it back as a merged first cell with
  // a column span of 2, and so puts the long text in column 2, outside the range.
  table.merged_ranges = {{0, 0, 0, 1}};
  table.rows[0].cells[0].text = "Title";
  // DXF cuts cell text into chunks of 250 characters, so 300 need more than one. Comparing the
  // full string after the import shows that the pieces were joined without loss.
  table.rows[0].cells[2].text = std::string(300, 'w');
  table.rows[1].cells[0].text = "plain";
  TableCellValue value;
  value.data_type = 4;
  value.text = "typed";
  value.value_string = "typed";
  // The plain text and the typed value hold the same string, so the cell must read "typed"
  // whichever of the two the import takes it from.
  table.rows[1].cells[1].text = "typed";
  table.rows[1].cells[1].value = value;
  EXPECT_TRUE(doc.add_entity(CadEntity(std::move(table))).ok());

  const std::uint64_t root = doc.header.named_objects_dictionary_handle;
  // Objects are numbered in the order of the add calls: the visual style gets 0x6000, the material
  // 0x6001, the field 0x6002. The field list and the data table name the field by that number, so
  // an object inserted ahead of it would shift the handle and break both references.
  std::uint64_t next = 0x6000;
  const auto add = [&](auto record) {
    // The handle in the record and the key in the object map must be equal. Both read the same
    // counter, which moves on only in the insert below.
    record.common.handle = next;
    record.common.owner = root;
    doc.objects.insert(next++, CadObject(std::move(record)));
  };
  VisualStyle style;
  style.name = "Shaded";
  add(style);
  Material material;
  material.name = "Stone";
  add(material);
  Field field;
  field.value = std::string("today");
  field.value_string = "today";
  add(field);
  FieldList list;
  list.field_handles = {0x6002};
  add(list);
  // Per-scale placements of annotative texts and dimensions.
  ObjectContextData text_context;
  // The kind number and the payload type have to be set as a pair: 2 with a text context, 4 with a
  // dimension, 5 with a leader, 6 with an attribute, 9 and 10 with a hatch.
  text_context.sub_kind = 2;
  text_context.payload = TextContext{};
  add(text_context);
  ObjectContextData dimension_context;
  dimension_context.sub_kind = 4;
  dimension_context.dimension_kind = 4;
  dimension_context.payload = DimensionContext{};
  add(dimension_context);
  // Multileader, MTEXT attribute and hatch placements.
  MLeaderContextRecord leader;
  leader.context.has_text = true;
  leader.context.text = "note";
  // The root and then its line must exist before they can be indexed with [0]. The result is one
  // leader root with one line of two points.
  leader.context.roots.emplace_back();
  leader.context.roots[0].lines.emplace_back();
  leader.context.roots[0].lines[0].vertices = {{0, 0, 0}, {3, 2, 0}};
  ObjectContextData leader_context;
  leader_context.sub_kind = 5;
  leader_context.payload = leader;
  add(leader_context);
  MTextAttributeContext attribute;
  attribute.embedded_flag = true;
  attribute.embedded = EmbeddedMTextContext{};
  ObjectContextData attribute_context;
  attribute_context.sub_kind = 6;
  attribute_context.payload = attribute;
  add(attribute_context);
  HatchContextData hatch;
  hatch.loops = {{2, false, std::vector<HatchEdge>{PolylineEdge{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true}}}};
  // The same loops are stored under both hatch kinds. The payload is copied from hatch, not moved,
  // because the second pass needs it again, and add gives each object its own handle.
  for (const std::uint8_t kind : {std::uint8_t{9}, std::uint8_t{10}}) {
    ObjectContextData hatch_context;
    hatch_context.sub_kind = kind;
    hatch_context.payload = hatch;
    add(hatch_context);
  }
  // A data table with value and handle columns.
  ExtendedObject data_table;
  data_table.sub_kind = 33;
  // Each column holds a single row. N and T fill the last list with a number and a text and leave
  // the handle list empty; H does the reverse and refers to the field at 0x6002.
  data_table.data_table =
      DataTable{2, 1, {{"N", 1, 1, {}, {std::int32_t{4}}}, {"T", 3, 1, {}, {std::string("bolt")}}, {"H", 6, 1, {0x6002}, {}}},
                "Parts"};
  add(data_table);
  // Surfaces with their detail sets, one with a DWG-encoded profile.
  Line profile;
  profile.end = {1, 1, 0};
  Surface extruded = Surface::default_of_kind(2);
  // std::get throws if the default surface of kind 2 holds another alternative, so the kind number
  // and the type named here must change together. The profile line belongs to the surface alone
  // and is not added to the document as an entity.
  std::get<ExtrudedSurfaceData>(extruded.data).profile = std::make_shared<const CadEntity>(CadEntity(profile));
  EXPECT_TRUE(doc.add_entity(CadEntity(std::move(extruded))).ok());
  EXPECT_TRUE(doc.add_entity(CadEntity(Surface::default_of_kind(5))).ok());
  return doc;
}

TEST(CodecDxfRoundTrip, TablesAndStyleObjectsImportWithoutNotices) {
  const CadDocument doc = table_document();
  for (const bool binary : {false, true}) {
    for (const std::uint8_t version :
         {static_cast<std::uint8_t>(DwgVersion::AC1018), static_cast<std::uint8_t>(DwgVersion::AC1024),
          static_cast<std::uint8_t>(DwgVersion::AC1032)}) {
      SCOPED_TRACE(std::string(binary ? "binary " : "text ") + std::to_string(version));
      const std::optional<doc::Drawing> imported = write_and_import(doc, version, binary);
      ASSERT_TRUE(imported.has_value());
      const doc::Drawing& drawing = *imported;
      // The pointer refers to an entity kept by the imported drawing, so it must not be used after
      // this pass, when that drawing is destroyed.
      const doc::Table* table = nullptr;
      for (const doc::SharedEntity& entity : drawing.model) {
        if (const auto* found = entity->get_if<doc::Table>()) table = found;
      }
      ASSERT_NE(table, nullptr);
      // Both sizes are asserted before the cells are read, because indexing a missing row or
      // column would be undefined behaviour rather than a test failure.
      ASSERT_EQ(table->rows.size(), 2u);
      ASSERT_EQ(table->rows[0].size(), 3u);
      EXPECT_EQ(table->rows[0][0].text, "Title");
      EXPECT_TRUE(table->rows[0][0].merged);
      EXPECT_EQ(table->rows[0][0].column_span, 2u);
      EXPECT_EQ(table->rows[0][2].text, std::string(300, 'w'));
      EXPECT_EQ(table->rows[1][0].text, "plain");
      EXPECT_EQ(table->rows[1][1].text, "typed");
    }
  }
}

// Class-based entities the DWG worker meets: cameras, section objects, texts
// along arcs, position markers, point clouds, OLE frames and grips.
TEST(CodecDxfRoundTrip, ClassBasedEntitiesImportWithoutNotices) {
  CadDocument doc = new_document();
  // Point clouds are tested in three forms: this one with a crop region and a name, one with an
  // entry in names_2, and one left at its defaults in the list below.
  ExtendedPointCloudEx cloud;
  cloud.crop_regions.emplace_back();
  cloud.crop_regions[0].points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  cloud.names = {"scan"};
  ExtendedPointCloud named_cloud;
  named_cloud.names_2 = {"a.rcs"};
  ExtendedPositionMarker marker;
  marker.embedded_mtext = MText::make("here", {1, 1, 0});
  ExtendedArcAlignedText arc_text;
  arc_text.text = "along";
  arc_text.radius = 5;
  DynamicBlockEntity grip;
  grip.inner_tag = 66;
  ExtendedSectionObject section;
  section.vertices = {{0, 0, 0}, {5, 0, 0}};
  // Five payloads are prepared above and the other seven are default-constructed, so the writer
  // and the import also have to cope with entities whose texts and lists were not filled in.
  const std::vector<ExtendedEntityKind> payloads = {
      ExtendedCamera{}, section, arc_text, ExtendedRText{}, marker, ExtendedCoordinationModel{},
      ExtendedPointCloud{}, named_cloud, cloud, ExtendedOleFrame{}, ExtendedLayoutPrintConfig{}, grip};
  for (const ExtendedEntityKind& payload : payloads) {
    ExtendedEntity e;
    e.payload = payload;
    ASSERT_TRUE(doc.add_entity(CadEntity(std::move(e))).ok());
  }
  // This line is added after all the class-based entities and is the only one whose import is
  // counted. Those before it are covered by the clean write and the lack of notices that
  // write_and_import checks.
  Line line;
  line.end = {1, 1, 0};
  ASSERT_TRUE(doc.add_entity(CadEntity(line)).ok());
  for (const bool binary : {false, true}) {
    for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1032}) {
      SCOPED_TRACE(std::string(binary ? "binary " : "text ") + std::to_string(static_cast<int>(version)));
      const std::optional<doc::Drawing> imported = write_and_import(doc, static_cast<std::uint8_t>(version), binary);
      ASSERT_TRUE(imported.has_value());
      const doc::Drawing& drawing = *imported;
      EXPECT_EQ(kinds_of(drawing.model)["Line"], 1);
    }
  }
}

// Sample drawings with dynamic blocks and solid histories, read by the codec
// and written as DXF: their dynamic-block and solid-history objects import
// without a notice.
TEST(CodecDxfRoundTrip, DynamicBlockAndSolidHistorySamplesImportWithoutNotices) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"Dynblocks.dwg", "example_2018.dwg", "example_2013.dwg"}) {
    SCOPED_TRACE(name);
    std::ifstream in(vorn::testdata::find_sample(root, name), std::ios::binary);
    // The bytes stay in scope for the whole iteration, and so outlive the options that are given
    // them. Binary mode matters when the file is opened, as line-end translation would corrupt a
    // DWG.
    const std::vector<std::uint8_t> input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    DwgReadOptions options;
    options.failsafe = true;
    options.input = input;
    auto read = read_dwg_file_entry(options);
    ASSERT_TRUE(read.ok()) << read.error().message();
    for (const bool binary : {false, true}) {
      SCOPED_TRACE(binary ? "binary" : "text");
      // Unlike write_and_import, this does not expect the writer's diagnostics to be empty: a
      // sample may make the writer report something and still pass, as long as the import itself
      // raises no notice.
      auto written = write_dxf_document({&read.value().document, 255, binary});
      ASSERT_TRUE(written.ok()) << written.error().message();
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(written->bytes.data()),
                                                written->bytes.size());
      auto imported = import_dxf(bytes);
      ASSERT_TRUE(imported.ok()) << imported.error().display();
      const doc::Drawing& drawing = imported.value();
      EXPECT_TRUE(drawing.notices.empty()) << drawing.notices.front();
    }
  }
}

// A solid that holds only SAT text: written inline before AC1027 and into the
// ACDSDATA section from AC1027 on, it imports without a notice either way and
// its modeler data reaches the import.
TEST(CodecDxfRoundTrip, SolidWithSatTextImportsWithoutNotices) {
  CadDocument doc = new_document();
  Solid3D solid;
  // Each number after @ counts the characters of the string that follows: "kestrand" and "ACIS
  // 7.0" have 8, the date has 24. If one of these strings changes, its count must change too, or
  // the text no longer parses as SAT.
  solid.acis.sat_text =
      "700 0 1 0\n@8 kestrand @8 ACIS 7.0 @24 Thu Jan 01 00:00:00 2023\n1 1e-06 1e-10\n"
      "body $-1 -1 $-1 $-1 $-1 $-1 #\npoint $-1 -1 $-1 1 2 3 #\n";
  // The handle is kept because the ACDSDATA record names the solid by it, which is checked further
  // down.
  const auto handle = doc.add_entity(CadEntity(solid));
  ASSERT_TRUE(handle.ok());
  Line line;
  line.end = {1, 1, 0};
  ASSERT_TRUE(doc.add_entity(CadEntity(line)).ok());
  for (const bool binary : {false, true}) {
    for (const DwgVersion version : {DwgVersion::AC1024, DwgVersion::AC1032}) {
      SCOPED_TRACE(std::string(binary ? "binary " : "text ") + std::to_string(static_cast<int>(version)));
      const std::optional<doc::Drawing> imported = write_and_import(doc, static_cast<std::uint8_t>(version), binary);
      ASSERT_TRUE(imported.has_value());
      const doc::Drawing& drawing = *imported;
      EXPECT_EQ(kinds_of(drawing.model)["Line"], 1);
      // From AC1027 on the import keeps the ACDSDATA section with the solid's record.
      const std::vector<doc::RawGroup>& kept = drawing.objects->acdsdata;
      // For AC1024 the solid is written inline, so the section must be empty, and the search for
      // its record is skipped because it would have nothing to find.
      if (version == DwgVersion::AC1024) {
        EXPECT_TRUE(kept.empty());
        continue;
      }
      char owner[20];
      // The text must match the group's value exactly: uppercase hexadecimal without prefix or
      // leading zeros, so 0x2A becomes "2A". A 64-bit handle has at most 16 digits, which fit the
      // buffer with the terminator.
      std::snprintf(owner, sizeof owner, "%llX", static_cast<unsigned long long>(*handle));
      // The reference to the solid in group 320 is matched by value, whereas for group 310, which
      // carries binary chunks, it is enough that one exists. The modeler data itself is not
      // compared.
      EXPECT_NE(std::find(kept.begin(), kept.end(), doc::RawGroup{owner, 320}), kept.end());
      EXPECT_GT(std::count_if(kept.begin(), kept.end(), [](const doc::RawGroup& g) { return g.code == 310; }), 0);
    }
  }
}

// A raw entity record as the DWG reader keeps it (without size prefix): object
// type, own handle, no extended data, two data bytes, from AC1021 on a string
// stream with one text, then a handle stream with one reference. Returns the
// bytes and the handle stream's size in bits.
std::pair<std::vector<std::uint8_t>, std::uint64_t> kept_application_record(DwgVersion version, std::uint16_t type,
                                                                            std::uint64_t handle,
                                                                            std::uint64_t reference) {
  BitWriter w(version, CodePage::windows_1252());
  w.write_object_type(type);
  // Remembers where the 32-bit placeholder begins, so that the position of the handle stream can
  // be filled in once it is known. From AC1024 on no placeholder is written, and only the returned
  // bit count tells where the handles start.
  const std::uint64_t boundary_at = w.bit_position();
  if (version < DwgVersion::AC1024) w.write_raw_long(0);  // patched below
  w.write_handle_reference(0, handle);
  w.write_bit_short(0);
  // The common entity data (AC1018 and later): no graphics, model space, no
  // reactors or extension dictionary, by-layer colour and linetype, visible.
  w.write_bit(false);
  // The fields carry no tags: a reader finds each one by its position alone. A bit added, dropped
  // or written for the wrong version shifts everything after it, so the order and the version
  // checks must stay exactly as they are.
  w.write_2bits(2);
  w.write_bit_long(0);
  w.write_bit(true);
  if (version >= DwgVersion::AC1027) w.write_bit(false);
  w.write_bit_short(256);
  w.write_bit_double(1.0);
  w.write_2bits(0);
  // AC1021 adds the material flags and the shadow flags, which go between the linetype flags above
  // and the plot style flags below.
  if (version >= DwgVersion::AC1021) {
    w.write_2bits(0);
    w.write_raw_char(0);
  }
  w.write_2bits(0);
  // From AC1024 on three more bits say whether the entity has visual styles of its own; here it
  // has none, so no handles for them follow in the handle stream.
  if (version >= DwgVersion::AC1024) {
    for (int i = 0; i < 3; ++i) w.write_bit(false);
  }
  // In the DWG bit-short coding the two bits 10 stand for the value 0, so this writes the
  // visibility field without any further bytes.
  w.write_2bits(2);
  w.write_raw_char(0);
  // These two bytes are the entity's own data. The proxy test looks for them in the written text
  // as 5AC3, so changing them here means changing that search.
  w.write_raw_char(0x5A);
  w.write_raw_char(0xC3);
  if (version >= DwgVersion::AC1021) {
    // The text gets its own writer because its length in bits has to be known and written after
    // it.
    BitWriter strings(version, CodePage::windows_1252());
    strings.write_variable_text("shape");
    const std::uint64_t text_bits = strings.bit_position();
    const std::vector<std::uint8_t> text = std::move(strings).into_bytes();
    // Copies bit by bit, as the record is usually not at a byte boundary here and the text need
    // not end on one. The highest bit goes first: i = 0 reads bit 7 of byte 0, and i = 9 reads bit
    // 6 of byte 1.
    for (std::uint64_t i = 0; i < text_bits; ++i) w.write_bit(((text[i / 8] >> (7 - i % 8)) & 1) != 0);
    // The length and the presence bit follow the text because a reader finds the string stream
    // from its end, walking back from the start of the handle stream. Nothing may be written
    // between that bit and the first handle.
    w.write_reversed_modular_short(text_bits);
    w.write_bit(true);
  }
  const std::uint64_t handle_start = w.bit_position();
  w.write_handle_reference(5, 0x10);  // the common data's layer
  w.write_handle_reference(5, reference);
  // Rounds up to whole bytes, so the padding counts as part of the handle stream: if 203 bits were
  // written, the total is 208.
  const std::uint64_t total = (w.bit_position() + 7) / 8 * 8;
  std::vector<std::uint8_t> bytes = std::move(w).into_bytes();
  // The first writer gave up its bytes, so a second one takes them over, goes back to the
  // placeholder and overwrites it with the position of the handle stream. The record keeps its
  // length.
  if (version < DwgVersion::AC1024) {
    BitWriter patch(version, CodePage::windows_1252());
    patch.write_raw_bytes(bytes);
    patch.seek_bit(boundary_at);
    patch.write_raw_long(static_cast<std::int32_t>(handle_start));
    bytes = std::move(patch).into_bytes();
  }
  return {std::move(bytes), total - handle_start};
}

// Records of other applications as the DWG worker writes them: a proxy
// object with its own drawing format, string stream and reference kinds, an
// entity kept as its raw DWG record (written as a proxy entity, with a string
// stream where the release has one), and a draw-order table written from its
// kept groups.
CadDocument proxy_document(DwgVersion version) {
  CadDocument doc = new_document();
  // The raw record below is encoded for one version and tagged with it, so this document must be
  // written in the same version. That is why the test builds a new document for each version
  // instead of sharing one.
  doc.version = version;
  DxfClass app;
  app.dxf_name = "APP_THING";
  app.cpp_class_name = "AppThing";
  app.class_number = 500;
  doc.classes.push_class(app);
  DxfClass shape = app;
  shape.dxf_name = "APP_SHAPE";
  shape.cpp_class_name = "AppShape";
  shape.class_number = 501;
  shape.is_an_entity = true;
  doc.classes.push_class(shape);

  ProxyObject proxy;
  proxy.common.handle = 0x700;
  proxy.common.owner = doc.header.named_objects_dictionary_handle;
  // The class is found by its place in the list, counted from 500. APP_THING is last but one and
  // APP_SHAPE last: with two classes in the list this gives 500 and 501, and classes already
  // present would move both up.
  proxy.class_number = static_cast<std::int32_t>(500 + doc.classes.classes.size() - 2);
  proxy.version_code = 29;
  proxy.maintenance_version = 4;
  // Packs the maintenance version into the upper 16 bits and the version code into the lower ones,
  // 4 * 65536 + 29 = 262173, in agreement with the two fields set above.
  proxy.drawing_format = 4 * 65536 + 29;
  proxy.data = {0xB2, 0x80};
  // Sizes are in bits and deliberately not multiples of 8: 9 bits use the first byte and the top
  // bit of the second, and the 19 bits of string data use two bytes and three bits of the third.
  proxy.data_bits = 9;
  proxy.string_data = {0x41, 0x42, 0x40};
  proxy.string_data_bits = 19;
  proxy.object_references = {0x701, doc.header.named_objects_dictionary_handle};
  // The two lists run in parallel: 0x701 has kind 2 and the dictionary kind 4, so they must keep
  // the same length and order.
  proxy.reference_kinds = {2, 4};
  doc.objects.insert(0x700, CadObject(proxy));

  UnknownEntity entity = UnknownEntity::from_class_name("APP_SHAPE");
  entity.common.handle = 0x710;
  entity.common.owner_handle = doc.header.model_space_block_handle;
  entity.dwg_object_type = static_cast<std::int16_t>(500 + doc.classes.classes.size() - 1);
  // The handles inside the raw record repeat those of the document: 0x710 is the entity itself,
  // and 0x720 is the line added further down.
  auto [record, handle_bits] =
      kept_application_record(version, static_cast<std::uint16_t>(entity.dwg_object_type), 0x710, 0x720);
  entity.raw_dwg_record = std::move(record);
  // With this count the data can be told from the references: the handle stream begins that many
  // bits before the end of the record.
  entity.handle_stream_bits = handle_bits;
  entity.source_version = static_cast<std::uint8_t>(version);
  (void)doc.add_entity(CadEntity(std::move(entity)));

  Line line;
  line.common.handle = 0x720;
  (void)doc.add_entity(CadEntity(line));
  SortEntsTable table;
  table.common.handle = 0x730;
  table.common.owner = doc.header.model_space_block_handle;
  table.block_record = doc.header.model_space_block_handle;
  table.entries = {{0x720, 0x90}};
  const auto hex = [](std::uint64_t h) {
    char text[20];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(h));
    return std::string(text);
  };
  // The order of the groups carries meaning: the first 5 is the table's own handle, while the 5
  // after 331 is the sort handle of that entity. The first 330 is the owner, and the one after the
  // subclass marker is the block record.
  table.dxf_pairs = std::vector<std::pair<std::int32_t, std::string>>{
      {5, "730"}, {330, hex(table.common.owner)}, {100, "AcDbSortentsTable"}, {330, hex(table.block_record)},
      {331, "720"}, {5, "90"}};
  table.dxf_pairs_version = static_cast<std::uint8_t>(version);
  doc.objects.insert(0x730, CadObject(table));
  return doc;
}

TEST(CodecDxfRoundTrip, ProxyRecordsAndKeptDrawOrderImportWithoutNotices) {
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1024, DwgVersion::AC1032}) {
    const CadDocument doc = proxy_document(version);
    for (const bool binary : {false, true}) {
      SCOPED_TRACE(std::string(binary ? "binary " : "text ") + std::to_string(static_cast<int>(version)));
      auto written = write_dxf_document({&doc, static_cast<std::uint8_t>(version), binary});
      ASSERT_TRUE(written.ok()) << written.error().message();
      EXPECT_TRUE(written->diagnostics.empty()) << written->diagnostics.front();
      // These searches rely on group codes and line breaks, and on data spelled out as hexadecimal
      // digits, which exist in the text form of DXF but not in the binary one.
      if (!binary) {
        EXPECT_NE(written->bytes.find("ACAD_PROXY_OBJECT"), std::string::npos);
        EXPECT_NE(written->bytes.find("ACAD_PROXY_ENTITY"), std::string::npos);
        // The entity's proxy data is its own bytes, not its common data.
        EXPECT_NE(written->bytes.find("\n5AC3"), std::string::npos);
        // The kept sort handle, not one the writer numbered.
        EXPECT_NE(written->bytes.find("331\r\n720\r\n  5\r\n90\r\n"), std::string::npos);
      }
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(written->bytes.data()),
                                                written->bytes.size());
      auto imported = import_dxf(bytes);
      ASSERT_TRUE(imported.ok()) << imported.error().display();
      const doc::Drawing& drawing = imported.value();
      EXPECT_TRUE(drawing.notices.empty()) << drawing.notices.front();
      EXPECT_EQ(kinds_of(drawing.model)["Line"], 1);
    }
  }
}

// A table with table-wide overrides and its TABLECONTENT object in typed form.
CadDocument table_content_document() {
  CadDocument doc = new_document();
  TableEntity table = TableEntity::make({5, 5, 0}, 2, 2);
  table.rows[0].cells[0].text = "Title";
  table.rows[1].cells[0].text = "left";
  table.rows[1].cells[1].text = "right";
  // The three bits make 0x20021, and the same value is copied into the overrides so that the
  // entity and its override record agree.
  table.override_flags = 0x1 | (1 << 5) | (1 << 17);
  // emplace returns a reference into the table, so all overrides must be filled in before the
  // table is moved into the document.
  TableOverrides& overrides = table.overrides.emplace();
  overrides.flags = static_cast<std::uint32_t>(table.override_flags);
  overrides.title_suppressed = false;
  overrides.content_colors = {CadColor::index(1)};
  overrides.text_style_names = {"Standard"};
  table.border_color_override_flags = 0x3;
  // The two colours go with the two bits set above and cover both an indexed and an RGB colour.
  table.border_colors = std::vector<CadColor>{CadColor::index(2), CadColor::rgb(10, 20, 30)};
  EXPECT_TRUE(doc.add_entity(CadEntity(std::move(table))).ok());

  TableContentData data;
  data.name = "Parts";
  TableColumn column;
  column.name = "A";
  column.width = 20;
  data.columns = {column, column};
  TableRow row;
  row.height = 8;
  // Creates both cells up front, one for each of the two columns, so they can be filled by index.
  // The first gets contents and geometry, the second only a format.
  row.cells.resize(2);
  TableCellContent text;
  text.content_type = 1;
  text.value.data_kind = 4;
  text.value.raw_data_type = 4;
  text.value.text = "bolt";
  text.value.value_text = "bolt";
  text.format.text_height = 0.25;
  row.cells[0].contents = {text};
  row.cells[0].geometry = {CellContentGeometry{}};
  TableFormat format;
  format.margin_override_flags = 1;
  format.border_mask = 1;
  format.top_border.color = CadColor::index(3);
  row.cells[1].format = format;
  row.custom_items = {{"Key", text.value}};
  data.rows = {row};
  data.object_handles = {0};
  // The format of the second cell is used again for the whole table, which is why it was copied
  // into the cell and not moved.
  data.table_format = format;
  data.merged_ranges = {{0, 0, 0, 1}};
  TableContent content;
  content.common.handle = 0x6100;
  content.common.owner = doc.header.named_objects_dictionary_handle;
  content.content = std::move(data);
  doc.objects.insert(0x6100, CadObject(std::move(content)));
  return doc;
}

TEST(CodecDxfTableContent, TypedTableContentImportsWithoutNotices) {
  const CadDocument doc = table_content_document();
  for (const bool binary : {false, true}) {
    for (const std::uint8_t version :
         {static_cast<std::uint8_t>(DwgVersion::AC1018), static_cast<std::uint8_t>(DwgVersion::AC1024),
          static_cast<std::uint8_t>(DwgVersion::AC1032)}) {
      SCOPED_TRACE(std::string(binary ? "binary " : "text ") + std::to_string(version));
      auto written = write_dxf_document({&doc, version, binary});
      ASSERT_TRUE(written.ok()) << written.error().message();
      EXPECT_TRUE(written->diagnostics.empty()) << written->diagnostics.front();
      // An import without notices would not show by itself that the typed content was written.
      // Finding its markers in the text does.
      if (!binary) {
        EXPECT_NE(written->bytes.find("LINKEDTABLEDATACELL_BEGIN"), std::string::npos);
        EXPECT_NE(written->bytes.find("GRIDFORMAT_BEGIN"), std::string::npos);
      }
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(written->bytes.data()),
                                                written->bytes.size());
      auto imported = import_dxf(bytes);
      ASSERT_TRUE(imported.ok()) << imported.error().display();
      const doc::Drawing& drawing = imported.value();
      EXPECT_TRUE(drawing.notices.empty()) << drawing.notices.front();
      // Only the cell texts of the table entity are compared. The "bolt" content of the separate
      // object is not read back, so the marker search and the lack of notices are what covers it.
      const doc::Table* table = nullptr;
      for (const doc::SharedEntity& entity : drawing.model) {
        if (const auto* found = entity->get_if<doc::Table>()) table = found;
      }
      ASSERT_NE(table, nullptr);
      ASSERT_EQ(table->rows.size(), 2u);
      EXPECT_EQ(table->rows[0][0].text, "Title");
      EXPECT_EQ(table->rows[1][1].text, "right");
    }
  }
}


// Associative objects written from their decoded records (a network with its
// action, a dependency, a constraint group and a dimension association) and
// the associative objects of sample DWG files import without a notice.
TEST(CodecDxfRoundTrip, AssociativeObjectsImportWithoutNotices) {
  CadDocument doc = new_document();
  Line line;
  line.end = {10, 0, 0};
  ASSERT_TRUE(doc.add_entity(CadEntity(line)).ok());
  const auto add = [&doc](std::uint64_t handle, std::string name, AssocRecord record) {
    AssociativeObject object;
    object.common.handle = handle;
    object.common.owner = doc.header.named_objects_dictionary_handle;
    object.name = std::move(name);
    // The kind is taken from the index of the alternative the record holds, so the two cannot
    // disagree. It is read before the record is moved away on the next line.
    object.sub_kind = static_cast<std::uint8_t>(record.value.index());
    object.record = std::make_shared<const AssocRecord>(std::move(record));
    doc.objects.insert(handle, CadObject(std::move(object)));
  };
  AssocNetwork network;
  network.action.class_version = 2;
  // The objects refer to each other by plain numbers, so the network can name its action before
  // that exists: 0x801 lists 0x802, which points back to 0x801 and on to the dependency 0x803. The
  // handles passed to add must match these values.
  network.actions = {{0x802, true}};
  add(0x801, "ACDBASSOCNETWORK", AssocRecord{network});
  AssocActionData action;
  action.class_version = 2;
  action.owning_network = 0x801;
  action.dependencies = {{0x803, true}};
  add(0x802, "ACDBASSOCACTION", AssocRecord{action});
  AssocDependencyData dependency;
  dependency.class_version = 2;
  dependency.name = "edge";
  add(0x803, "ACDBASSOCDEPENDENCY", AssocRecord{dependency});
  ConstraintGroup group;
  ConstraintNode root;
  ConstraintNode point;
  point.class_name = "AcConstrainedImplicitPoint";
  point.id = 1;
  point.body.tag = 8;
  // The default node comes first, so the point stands at index 1, the same number as its id.
  group.nodes = {root, point};
  add(0x804, "ACDBASSOC2DCONSTRAINTGROUP", AssocRecord{group});
  DimAssocData dim;
  dim.mask = 1;
  add(0x805, "DIMASSOC", AssocRecord{dim});
  for (const bool binary : {false, true}) {
    for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1024, DwgVersion::AC1032}) {
      SCOPED_TRACE(std::string(binary ? "binary " : "text ") + std::to_string(static_cast<int>(version)));
      auto written = write_dxf_document({&doc, static_cast<std::uint8_t>(version), binary});
      ASSERT_TRUE(written.ok()) << written.error().message();
      EXPECT_TRUE(written->diagnostics.empty()) << written->diagnostics.front();
      if (!binary) {
        EXPECT_NE(written->bytes.find("AcDbAssocNetwork"), std::string::npos);
      }
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(written->bytes.data()),
                                                written->bytes.size());
      auto imported = import_dxf(bytes);
      ASSERT_TRUE(imported.ok()) << imported.error().display();
      const doc::Drawing& drawing = imported.value();
      EXPECT_TRUE(drawing.notices.empty()) << drawing.notices.front();
      EXPECT_EQ(kinds_of(drawing.model)["Line"], 1);
    }
  }
}

TEST(CodecDxfRoundTrip, SampleAssociativeObjectsImportWithoutNotices) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  // The folder is part of the sample names below, because two of the samples share the file name
  // Constraints.dwg and the bare name would not tell them apart.
  const std::filesystem::path base = root / "libredwg" / "test" / "test-data";
  for (const char* name : {"example_2018.dwg", "2013/Constraints.dwg", "2010/Constraints.dwg"}) {
    SCOPED_TRACE(name);
    std::ifstream in(base / name, std::ios::binary);
    // A file that failed to open would yield an empty input and a misleading read error; stopping
    // here points to the sample itself.
    ASSERT_TRUE(in.good());
    const std::vector<std::uint8_t> input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    DwgReadOptions options;
    options.failsafe = true;
    options.input = input;
    auto read = read_dwg_file_entry(options);
    ASSERT_TRUE(read.ok()) << read.error().message();
    std::size_t typed = 0;
    for (const auto& [handle, object] : read.value().document.objects) {
      // The pointer is null for objects of other kinds, and the record is null where an
      // associative object was not decoded; neither is counted.
      const AssociativeObject* assoc = object.as<AssociativeObject>();
      if (assoc != nullptr && assoc->record) ++typed;
    }
    // Without at least one decoded record the passes below could succeed on a file that never
    // exercises the writing of associative objects.
    EXPECT_GT(typed, 0u);
    for (const bool binary : {false, true}) {
      SCOPED_TRACE(binary ? "binary" : "text");
      auto written = write_dxf_document({&read.value().document, 255, binary});
      ASSERT_TRUE(written.ok()) << written.error().message();
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(written->bytes.data()),
                                                written->bytes.size());
      auto imported = import_dxf(bytes);
      ASSERT_TRUE(imported.ok()) << imported.error().display();
      EXPECT_TRUE(imported.value().notices.empty()) << imported.value().notices.front();
    }
  }
}

}  // namespace
}  // namespace vorn::io
