// Release 12 output read back by the codec's DXF reader: built documents and
// the AC1009 sample drawings, compared with what the conversions promise and
// with the samples' DXF twins.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "geometry/explode_primitives.h"
#include "io/dwg/r12/reader.h"
#include "io/dxf/dxf_reader.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/writer/document_writer.h"
#include "io/dxf/writer/r12/r12_curve_sampling.h"
#include "vorn/base/text.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

constexpr std::uint8_t kR12Version = static_cast<std::uint8_t>(DwgVersion::AC1009);

// A failed write is recorded as a test failure and comes back as an empty string, so the caller's
// own checks still run after it.
std::string r12_written_text(const CadDocument& document) {
  auto written = write_dxf_document({&document, kR12Version, false});
  EXPECT_TRUE(written.ok()) << (written.ok() ? "" : written.error().message());
  return written.ok() ? written->bytes : std::string();
}

// Opening the pair stream and reading the document can each fail, and both errors reach the caller
// through the one result. The reader's notes travel inside the document, so a test that wants a
// read without notes has to look at `notifications` itself.
CadResult<CadDocument> r12_read_back(const std::string& text) {
  DxfReadRequest request;
  auto stream = open_dxf_pair_stream(text);
  if (!stream.ok()) return std::move(stream).error();
  request.stream = std::move(stream).value();
  return read_dxf_document(std::move(request));
}

// Entities by DXF record name, blocks' contents included; BLOCK and ENDBLK left out.
std::map<std::string, int> r12_entity_counts(const CadDocument& document) {
  std::map<std::string, int> counts;
  for (const SharedEntity& entity : document.entities) {
    if (!entity || entity->is<Block>() || entity->is<BlockEnd>()) continue;
    std::string name(entity_type_name(*entity));
    // Solid stands for two DXF records, and `is_trace` tells them apart; without this a TRACE
    // would be counted as a SOLID.
    if (const auto* solid = entity->get_if<Solid>(); solid != nullptr && solid->is_trace) name = "TRACE";
    if (name.starts_with("DIMENSION")) name = "DIMENSION";
    ++counts[name];
  }
  return counts;
}

// A square with one corner at the origin, as a single edge of four vertices. `closed` supplies the
// fourth side, so the first vertex is not repeated.
HatchBoundaryPath r12_square_boundary(double size) {
  PolylineEdge edge;
  edge.vertices = {{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0}};
  edge.closed = true;
  HatchBoundaryPath path;
  path.edges = {edge};
  return path;
}

// The ENTITIES section holds model space first, then paper space, whose
// records carry 67 = 1.
TEST(R12DxfReadBack, PaperSpaceEntitiesFollowModelSpaceMarkedWith67) {
  CadDocument document = new_document();
  const BlockRecord* paper = document.block_records.get("*Paper_Space");
  ASSERT_NE(paper, nullptr);
  Line sheet_line;
  sheet_line.end = {0, 1, 0};
  // The owner handle is what puts this line on the sheet. The line is also added before the model
  // space one, so the order expected below cannot come from the order of adding.
  sheet_line.common.owner_handle = paper->handle;
  ASSERT_TRUE(document.add_entity(CadEntity(sheet_line)).ok());
  Line model_line;
  model_line.end = {1, 0, 0};
  ASSERT_TRUE(document.add_entity(CadEntity(model_line)).ok());
  const std::string text = r12_written_text(document);
  const std::string head = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  const std::size_t at = text.find(head);
  ASSERT_NE(at, std::string::npos);
  // The comparison runs to the end of the text, so a stray group or an extra record after the two
  // lines fails as well. It also fixes the layout: codes padded to three columns, the integer
  // after 67 to six, and CR LF line ends.
  EXPECT_EQ(text.substr(at + head.size()),
            "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n"
            " 11\r\n1.0\r\n 21\r\n0.0\r\n 31\r\n0.0\r\n"
            "  0\r\nLINE\r\n  8\r\n0\r\n 67\r\n     1\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n"
            " 11\r\n0.0\r\n 21\r\n1.0\r\n 31\r\n0.0\r\n"
            "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
}

TEST(R12DxfReadBack, BuiltDocumentReadsBackWithoutNotes) {
  CadDocument document = new_document();
  // The code page decides the bytes of the label: its é has to come out as the single byte E9,
  // which the last check looks for.
  document.header.dwgcodepage = "ANSI_1252";
  (void)document.layers.add(LayerRecord::named("Walls 1"));
  BlockRecord door = BlockRecord::named("Door");
  // The handle is taken before the record is added because the block's contents name their block
  // by this handle.
  door.handle = document.take_handle();
  (void)document.block_records.add(door);
  const auto in_door = [&](CadEntity entity) {
    entity.common_mut().owner_handle = door.handle;
    EXPECT_TRUE(document.add_entity(std::move(entity)).ok());
  };
  const auto in_model = [&](CadEntity entity) { EXPECT_TRUE(document.add_entity(std::move(entity)).ok()); };
  Line jamb;
  jamb.end = {0, 2, 0};
  in_door(jamb);
  AttDef number;
  number.tag = "NUMBER";
  number.prompt = "Room?";
  in_door(number);

  LwPolyline outline;
  outline.common.layer = "Walls 1";
  outline.closed = true;
  outline.vertices = {{0, 0, 0.5}, {10, 0, 0}, {10, 10, 0}};
  in_model(outline);
  Text label;
  label.text = "Caf\u00e9\nbar";
  label.horizontal_alignment = 1;
  in_model(label);
  Insert insert = Insert::make("Door", {Attrib::make("NUMBER", "12")}, {5, 5, 0});
  in_model(insert);
  Hatch solid;
  solid.boundary_paths = {r12_square_boundary(4)};
  in_model(solid);
  Hatch pattern;
  pattern.solid_fill = false;
  pattern.pattern_name = "ANSI31";
  pattern.boundary_paths = {r12_square_boundary(4)};
  HatchPatternLine family;
  family.angle = 0.7853981633974483;
  family.offset = {-0.5, 0.5};
  // A dash of 1, a gap of 0.25, a dot of length 0 and another gap of 0.25, repeating every 1.5.
  // The dots are why points are counted below beside the lines.
  family.dashes = {1.0, -0.25, 0.0, -0.25};
  pattern.pattern_lines = {family};
  in_model(pattern);
  Ellipse ellipse;
  ellipse.major_axis = {3, 0, 0};
  in_model(ellipse);
  Circle circle;
  in_model(circle);
  in_model(build_explode_entity(3, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}));
  Ray ray;
  in_model(ray);
  Line sheet_line;
  sheet_line.common.entity_mode = 1;
  in_model(sheet_line);

  const std::string text = r12_written_text(document);
  auto read = r12_read_back(text);
  ASSERT_TRUE(read.ok()) << read.error().message();
  const CadDocument& back = read.value();
  // Each note becomes a failure of its own with its message, so one run shows them together.
  for (const Notification& note_entry : back.notifications.entries) ADD_FAILURE() << note_entry.message;
  // The space in "Walls 1" is written as an underscore, so the layer is looked up under its new
  // name.
  EXPECT_NE(back.layers.get("Walls_1"), nullptr);
  EXPECT_NE(back.block_records.get("Door"), nullptr);
  EXPECT_NE(back.block_records.get("*X1"), nullptr);
  EXPECT_NE(back.block_records.get("*X2"), nullptr);

  // The three inserts are the one of Door and one for each hatch, whose pieces sit in the blocks
  // *X1 and *X2. The polylines are the outline, the ellipse and the curve built from four points.
  std::map<std::string, int> expected = {{"ATTDEF", 1}, {"CIRCLE", 1}, {"INSERT", 3}, {"POLYLINE", 3},
                                         {"SOLID", 1},  {"TEXT", 1}};
  int lines = 3;  // the jamb, the ray and the sheet line
  int points = 0;
  // The pattern's pieces are counted by running the conversion itself, so this test checks that
  // they survive writing and reading, not how many there should be.
  for (const CadEntity& piece : hatch_to_r12_entities(pattern)) {
    lines += piece.is<Line>() ? 1 : 0;
    points += piece.is<Point>() ? 1 : 0;
  }
  expected["LINE"] = lines;
  expected["POINT"] = points;
  std::map<std::string, int> got = r12_entity_counts(back);
  got.erase("ATTRIB");
  // Whole maps are compared, so an unexpected record name fails too. A count of 0 in `expected`
  // would not match a missing name, so the pattern has to yield at least one point.
  EXPECT_EQ(got, expected);
  EXPECT_NE(text.find("Caf\xe9\\Pbar"), std::string::npos) << "text in the code page, line breaks as \\P";
}

// What a release 12 DXF text holds: entity counts by record name over the
// ENTITIES and BLOCKS sections (BLOCK, ENDBLK, VERTEX, SEQEND and ATTRIB left
// out), and the upper-cased names of its layers and named blocks.
struct R12TextSummary {
  std::map<std::string, int> entities;
  std::set<std::string> layers;
  std::set<std::string> blocks;
};

// Takes "  0\r" to "0". The carriage return is there because getline splits at the line feed
// alone; a line of nothing but spaces becomes empty.
std::string r12_trimmed_line(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : line.substr(first);
}

// Reads the text as code and value lines without the codec's reader, so the twin's figures do not
// depend on the code under test. `section` and `record` say where the current pair belongs.
R12TextSummary r12_summary_of(std::istream& in) {
  R12TextSummary summary;
  std::string code;
  std::string value;
  std::string section;
  std::string record;
  bool name_next = false;
  while (std::getline(in, code) && std::getline(in, value)) {
    code = r12_trimmed_line(code);
    value = r12_trimmed_line(value);
    if (code == "0") {
      record = value;
      // SECTION itself is not counted, because the ENDSEC before it has already cleared `section`.
      if ((section == "ENTITIES" || section == "BLOCKS") && value != "BLOCK" && value != "ENDBLK" &&
          value != "ENDSEC" && value != "VERTEX" && value != "SEQEND" && value != "ATTRIB") {
        ++summary.entities[value];
      }
      name_next = value == "SECTION";
      if (value == "ENDSEC") section.clear();
      continue;
    }
    if (code != "2") continue;
    if (name_next) {
      section = value;
      name_next = false;
    } else if (section == "TABLES" && record == "LAYER") {
      // The table's own head also has a group 2 that says LAYER, but its record is TABLE, so it is
      // not taken for a layer name.
      summary.layers.insert(vorn::ascii_uppercase(value));
    } else if (section == "BLOCKS" && record == "BLOCK" && !value.starts_with('*') && !value.starts_with('$')) {
      // Checking the record keeps out the group 2 of an INSERT inside a block, which names the
      // block inserted.
      summary.blocks.insert(vorn::ascii_uppercase(value));
    }
  }
  return summary;
}

TEST(R12DxfReadBack, SampleDrawingsMatchTheirTwins) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  int compared = 0;
  for (const char* name : {"entities-2d.dwg", "entities-3d.dwg", "ACEB10.dwg"}) {
    const std::filesystem::path path = vorn::testdata::find_sample(root, name);
    if (!std::filesystem::exists(path)) {
      std::printf("%s is not among the samples\n", name);
      continue;
    }
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto read = read_r12_dwg(bytes, {}, std::nullopt);
    ASSERT_TRUE(read.ok()) << name << ": " << read.error().message();
    const std::string text = r12_written_text(read.value());
    auto back = r12_read_back(text);
    ASSERT_TRUE(back.ok()) << name << ": " << back.error().message();
    for (const Notification& note : back.value().notifications.entries) ADD_FAILURE() << name << ": " << note.message;
    std::filesystem::path twin_path = path;
    twin_path.replace_extension(".dxf");
    // A sample without a twin has still been through the write, the read back and the check for
    // notes by this point.
    if (!std::filesystem::exists(twin_path)) continue;
    std::ifstream twin_file(twin_path, std::ios::binary);
    R12TextSummary twin = r12_summary_of(twin_file);
    // Release 12 output leaves shapes out: its records carry no handles, and
    // the DWG writer finds a shape's style by the shape's handle.
    twin.entities.erase("SHAPE");
    std::istringstream written(text);
    const R12TextSummary ours = r12_summary_of(written);
    EXPECT_EQ(ours.entities, twin.entities) << name;
    EXPECT_EQ(ours.blocks, twin.blocks) << name;
    // Layers are compared one way: each of the twin's must be in the output, while further layers
    // in the output are accepted. Entities and blocks have to match exactly.
    for (const std::string& layer : twin.layers) EXPECT_EQ(ours.layers.count(layer), 1u) << name << ": " << layer;
    ++compared;
  }
  // Missing samples and twins are passed over in the loop, so this check stops a run that compared
  // nothing from passing.
  EXPECT_GT(compared, 0) << "no AC1009 sample with a DXF twin";
}

}  // namespace
}  // namespace kestrand
