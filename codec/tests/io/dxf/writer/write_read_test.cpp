// Documents written as text and as binary DXF read back through the codec's
// pair streams to the same groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "io/dxf/dxf_reader.h"
#include "io/dxf/pair_stream.h"
#include "io/dxf/reader/dxf_document_reader.h"
#include "io/dxf/writer/document_writer.h"
#include "support/acis_model.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"

namespace kestrand {
namespace {

// Builds the drawing that both the pair comparison and the handle seed test write. Its entities
// are chosen for the different group shapes they produce: plain points, repeated lists, split
// texts, extended data and class-based payloads.
CadDocument sample_document() {
  CadDocument doc = new_document();
  doc.version = DwgVersion::AC1027;
  LayerRecord layer = LayerRecord::named("Walls");
  layer.handle = 0x500;
  layer.color = CadColor::index(3);
  (void)doc.layers.add(layer);

  // Takes the record by value, so the caller's variable is copied and the copy is moved into the
  // entity; later changes to the caller's variable would not reach the document.
  const auto add = [&doc](auto record) { (void)doc.add_entity(CadEntity(std::move(record))); };
  Line line;
  line.common.layer = "Walls";
  line.end = {10, 5, 0};
  add(line);
  Circle circle;
  circle.radius = 2.25;
  circle.common.color = CadColor::rgb(200, 10, 10);
  add(circle);
  Arc arc;
  arc.end_angle = 3.0;
  add(arc);
  Ellipse ellipse;
  add(ellipse);
  LwPolyline lw;
  lw.vertices = {{0, 0, 0.5}, {5, 0, 0}, {5, 5, 0}};
  lw.closed = true;
  add(lw);
  Polyline3D p3;
  p3.vertices = {Vertex3D{"0", 0, {0, 0, 0}, 32}, Vertex3D{"0", 0, {1, 1, 1}, 32}};
  add(p3);
  Text text;
  // The two escaped bytes are the UTF-8 form of U+00E9, so one text in the sample is not plain
  // ASCII.
  text.text = "Hello \xC3\xA9 world";
  add(text);
  // The content is 607 characters (600 + newline + 6). DXF puts at most 250 characters of an MTEXT
  // in one group, so this one has to be spread over several.
  MText mtext = MText::make(std::string(600, 'm') + "\nsecond", {1, 2, 0});
  add(mtext);
  Spline spline;
  spline.degree = 3;
  spline.control_points = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
  // A spline needs control points + degree + 1 knots, here 4 + 3 + 1 = 8. Changing the degree or
  // the points means changing this list too.
  spline.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  add(spline);
  Hatch hatch;
  HatchBoundaryPath path;
  // Bit 2 marks a polyline boundary in DXF, which has to agree with the PolylineEdge added below.
  path.flags = 2;
  path.edges.push_back(PolylineEdge{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true});
  hatch.boundary_paths.push_back(path);
  add(hatch);
  Dimension dimension = Dimension::default_of_type(0);
  add(dimension);
  Insert insert = Insert::make("*Model_Space", {Attrib::make("TAG", "value")}, {3, 3, 0});
  add(insert);
  Solid solid;
  add(solid);
  Point point;
  // One item for each of four value kinds. 70000 is above 32767, so it does not fit the 16-bit
  // integer group of extended data and needs the 32-bit one.
  point.common.extended_data.push_record(
      ExtendedDataRecord("ACAD", {ExtendedDataItem::string("note"), ExtendedDataItem::real_value(1.5),
                                  ExtendedDataItem::binary({1, 2, 3}), ExtendedDataItem::int32(70000)}));
  add(point);
  Viewport viewport;
  viewport.common.entity_mode = 1;
  add(viewport);
  // Class-based entities of every written form.
  const auto add_extended = [&doc](ExtendedEntityKind payload) {
    ExtendedEntity e;
    e.payload = std::move(payload);
    (void)doc.add_entity(CadEntity(std::move(e)));
  };
  ExtendedPointCloudEx cloud;
  // The cloud gets one entry in each of its lists, so that their elements are written and not just
  // empty counts.
  cloud.crop_regions.emplace_back();
  cloud.crop_regions[0].points = {{1, 2, 3}};
  cloud.names = {"scan"};
  cloud.values_93 = {5};
  ExtendedPositionMarker marker;
  marker.embedded_mtext = MText::make("here", {1, 1, 0});
  DynamicBlockEntity grip;
  grip.inner_tag = 66;
  // The elements of an initializer list are const, so the loop variable is a copy; that is what
  // allows it to be moved on in the body.
  for (ExtendedEntityKind payload :
       {ExtendedEntityKind(ExtendedCamera{}), ExtendedEntityKind(ExtendedSectionObject{}),
        ExtendedEntityKind(ExtendedArcAlignedText{}), ExtendedEntityKind(ExtendedRText{}),
        ExtendedEntityKind(marker), ExtendedEntityKind(ExtendedCoordinationModel{}),
        ExtendedEntityKind(ExtendedPointCloud{}), ExtendedEntityKind(cloud),
        ExtendedEntityKind(ExtendedOleFrame{}), ExtendedEntityKind(ExtendedLayoutPrintConfig{}),
        ExtendedEntityKind(grip)}) {
    add_extended(std::move(payload));
  }
  return doc;
}

// Reads up to the end of the stream and returns the pairs in file order. After a failure it
// returns what it has so far. The checks are EXPECT and not ASSERT because ASSERT needs a function
// that returns void.
std::vector<DxfPair> read_all_pairs(const std::string& bytes) {
  // Nothing here says whether the bytes are text or binary; the stream has to find that out from
  // the bytes themselves.
  auto stream = open_dxf_pair_stream(bytes);
  EXPECT_TRUE(stream.ok());
  std::vector<DxfPair> pairs;
  if (!stream.ok()) return pairs;
  while (true) {
    PairResult pair = stream.value()->next_group_pair();
    EXPECT_TRUE(pair.ok()) << (pair.ok() ? "" : pair.error().message());
    // The end of the input is a successful result that holds no pair, so the error has to be
    // tested before the value is looked at.
    if (!pair.ok() || !pair.value()) break;
    pairs.push_back(std::move(*pair.value()));
  }
  return pairs;
}

TEST(WriteRead, TextAndBinaryGiveTheSamePairs) {
  const CadDocument doc = sample_document();
  auto text = write_dxf_document({&doc, 255, false});
  auto binary = write_dxf_document({&doc, 255, true});
  ASSERT_TRUE(text.ok()) << text.error().message();
  ASSERT_TRUE(binary.ok()) << binary.error().message();
  // The length is given because the signature ends in a NUL: 18 letters and blanks, CR, LF, 0x1A
  // and NUL make 22 bytes. Built from the bare literal, the string would stop at 21 and leave the
  // NUL unchecked.
  EXPECT_TRUE(binary->bytes.starts_with(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22)));
  const std::vector<DxfPair> a = read_all_pairs(text->bytes);
  const std::vector<DxfPair> b = read_all_pairs(binary->bytes);
  // This must stop the test on a mismatch, since the loop indexes both lists by the size of the
  // first.
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 500u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].code, b[i].code) << "pair " << i;
    if (a[i].value.is_double()) {
      ASSERT_TRUE(b[i].value.is_double()) << "pair " << i;
      // Reals are compared exactly, without a tolerance, so the text form has to carry enough
      // digits to give back the same double.
      EXPECT_EQ(a[i].value.real, b[i].value.real) << "pair " << i << " code " << a[i].code;
    } else if (a[i].value.is_int()) {
      EXPECT_EQ(a[i].value.as_int(), b[i].value.as_int()) << "pair " << i << " code " << a[i].code;
    } else if (a[i].value.is_bool()) {
      EXPECT_EQ(a[i].value.as_bool(), b[i].value.as_bool()) << "pair " << i;
    } else {
      EXPECT_EQ(a[i].text, b[i].text) << "pair " << i << " code " << a[i].code;
    }
  }
  EXPECT_EQ(a.back().text, "EOF");
}

TEST(WriteRead, LongestTextsStayReadable) {
  CadDocument doc = new_document();
  Text text;
  text.text = std::string(100000, 'x');
  (void)doc.add_entity(CadEntity(text));
  auto output = write_dxf_document({&doc, 255, false});
  ASSERT_TRUE(output.ok());
  const std::vector<DxfPair> pairs = read_all_pairs(output->bytes);
  // Both the code and the full length must match, so a text cut into several groups would not be
  // found.
  const auto found = std::find_if(pairs.begin(), pairs.end(),
                                  [](const DxfPair& pair) { return pair.code == 1 && pair.text.size() == 100000; });
  EXPECT_NE(found, pairs.end());
}

TEST(WriteRead, HandleSeedLiesAboveEveryHandleWritten) {
  const CadDocument doc = sample_document();
  auto output = write_dxf_document({&doc, 255, false});
  ASSERT_TRUE(output.ok());
  const std::vector<DxfPair> pairs = read_all_pairs(output->bytes);
  // Zero stands for a seed that was not found: no unsigned value is below it, so the strict
  // comparison at the end then fails.
  std::uint64_t seed = 0;
  std::uint64_t highest = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // A header variable takes two pairs, its name under code 9 and then its value, hence the look
    // at the next pair.
    if (pairs[i].code == 9 && pairs[i].text == "$HANDSEED") seed = *pair_handle_value(pairs[i + 1]);
    // Records give their own handle under code 5, or 105 for a DIMSTYLE. The seed's value is a
    // code 5 pair as well; counted here, it would make highest at least equal to seed and the test
    // could not pass.
    const bool record_handle = (pairs[i].code == 5 || pairs[i].code == 105) && pairs[i - 1].text != "$HANDSEED";
    if (record_handle) highest = std::max(highest, *pair_handle_value(pairs[i]));
  }
  EXPECT_GT(seed, highest);
}

// A large radial dimension's four points come back from the codec's own reader in their
// own fields, from text and from binary DXF.
TEST(WriteRead, LargeRadialDimensionKeepsItsPoints) {
  CadDocument doc = new_document();
  LargeRadialDimension written;
  // The four points all differ, so two fields swapped by the writer or the reader would show up.
  written.center = {1.0, 1.0, 0.0};
  written.chord_point = {5.0, 1.0, 0.0};
  written.override_center = {2.0, 2.0, 0.0};
  written.jog_point = {3.0, 1.5, 0.0};
  written.leader_length = 0.75;
  Dimension dimension;
  dimension.value = written;
  (void)doc.add_entity(CadEntity(std::move(dimension)));
  for (const bool binary : {false, true}) {
    auto output = write_dxf_document({&doc, static_cast<std::uint8_t>(DwgVersion::AC1027), binary});
    ASSERT_TRUE(output.ok()) << output.error().message();
    DxfReadRequest request;
    auto stream = open_dxf_pair_stream(output->bytes);
    ASSERT_TRUE(stream.ok()) << stream.error().message();
    // The request takes over the stream and is itself moved into the reader, so each round opens a
    // new one.
    request.stream = std::move(stream).value();
    auto read = read_dxf_document(std::move(request));
    ASSERT_TRUE(read.ok()) << read.error().message();
    // This points into the entities of the read result, so it may only be used while that result
    // is alive, within this round.
    const LargeRadialDimension* back = nullptr;
    for (const SharedEntity& entity : read->entities) {
      if (const Dimension* d = entity->get_if<Dimension>()) back = std::get_if<LargeRadialDimension>(&d->value);
    }
    ASSERT_NE(back, nullptr) << binary;
    EXPECT_EQ(back->center, written.center) << binary;
    EXPECT_EQ(back->chord_point, written.chord_point) << binary;
    EXPECT_EQ(back->override_center, written.override_center) << binary;
    EXPECT_EQ(back->jog_point, written.jog_point) << binary;
    EXPECT_DOUBLE_EQ(back->leader_length, written.leader_length) << binary;
  }
}

TEST(WriteRead, LoftOptionsTravelInAHardOwnedRecord) {
  CadDocument doc = new_document();
  BlockEvaluationObject node = BlockEvaluationObject::make("ACSH_LOFT_CLASS", "AcDbShLoft");
  node.common.handle = 0x700;
  node.common.owner = doc.header.named_objects_dictionary_handle;
  node.sub_kind = BlockEvaluationObject::kShHistoryNode;
  node.history_node = ShHistoryNode{};
  node.history_node->node_kind = ShHistoryNode::kLoft;
  // The options keep their default values; that they are present at all is enough for the record
  // to be expected below.
  node.history_node->loft_options = LoftOptions{};
  // The key repeats the node's own handle, and the last check looks the node up by it.
  doc.objects.insert(0x700, CadObject(node));
  for (const bool binary : {false, true}) {
    auto output = write_dxf_document({&doc, 255, binary});
    ASSERT_TRUE(output.ok()) << output.error().message();
    // The streamed part runs only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(output->diagnostics.empty()) << output->diagnostics.front();
    const std::vector<DxfPair> pairs = read_all_pairs(output->bytes);
    // A dictionary entry is its name under code 3 followed by the handle of its value. Code 360
    // for that handle makes it a hard owner reference.
    const auto key = std::find_if(pairs.begin(), pairs.end(), [](const DxfPair& pair) {
      return pair.code == 3 && pair.text == "QUORVANE_LOFT_OPTIONS_V1";
    });
    ASSERT_NE(key, pairs.end()) << binary;
    ASSERT_NE(key + 1, pairs.end());
    EXPECT_EQ((key + 1)->code, 360);
  }
  // The records go into the written copy only.
  EXPECT_FALSE(doc.objects.find_as<BlockEvaluationObject>(0x700)->common.extension_dictionary.has_value());
}

// A solid that holds only SAT text, one line long enough to be cut.
constexpr std::string_view kSatOnlySolid =
    "700 0 1 0\n"
    "@8 kestrand @8 ACIS 7.0 @24 Thu Jan 01 00:00:00 2023\n"
    "1 9.9999999999999995e-007 1e-010\n"
    "body $-1 -1 $-1 $1 $-1 $-1 #\n"
    "lump $-1 -1 $-1 $-1 $2 $0 #\n"
    "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"
    "face $-1 -1 $-1 $-1 $-1 $2 $-1 $5 forward double out #\n"
    "point $-1 -1 $-1 1 2 3 #\n"
    "plane-surface $-1 -1 $-1 0.1250000000000000000000001 0.2500000000000000000000002 0.3750000000000000000000003 "
    "0.4444444444444444444444444 0.5555555555555555555555555 0.6666666666666666666666666 "
    "0.7777777777777777777777777 0.8888888888888888888888888 0.9999999999999999999999999 forward_v I I I I #\n";

// Lists the record types in order, for comparing two models by structure where field values are
// left out.
std::vector<std::string> record_types(const AcisModel& model) {
  std::vector<std::string> out;
  for (const AcisRecord& r : model.records) out.push_back(r.type_name);
  return out;
}

// Turns each two digits into one byte, so "0AFF" gives 10 and 255. An odd last digit is dropped,
// and std::stoi throws on a pair that does not start with a number.
std::vector<std::uint8_t> hex_bytes(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

TEST(WriteRead, SolidWithSatTextKeepsItsModelerDataInEveryRelease) {
  CadDocument doc = new_document();
  Solid3D solid;
  solid.acis.sat_text = sat_text_body(kSatOnlySolid);
  const auto handle = doc.add_entity(CadEntity(solid));
  ASSERT_TRUE(handle.ok());
  const std::vector<std::string> expected = record_types(*parse_sat(kSatOnlySolid));

  for (const bool binary : {false, true}) {
    // The two releases lie on either side of AC1027, from which the modeler data moves out of the
    // entity.
    for (const DwgVersion version : {DwgVersion::AC1024, DwgVersion::AC1032}) {
      SCOPED_TRACE(std::string(binary ? "binary " : "text ") + std::to_string(static_cast<int>(version)));
      auto output = write_dxf_document({&doc, static_cast<std::uint8_t>(version), binary});
      ASSERT_TRUE(output.ok()) << output.error().message();
      EXPECT_TRUE(output->diagnostics.empty()) << output->diagnostics.front();
      const std::vector<DxfPair> pairs = read_all_pairs(output->bytes);
      const auto solid_at = std::find_if(pairs.begin(), pairs.end(),
                                         [](const DxfPair& p) { return p.code == 0 && p.text == "3DSOLID"; });
      ASSERT_NE(solid_at, pairs.end());
      // Code 0 starts the next record, so the solid's own groups are those from solid_at up to
      // here.
      const auto next_record = std::find_if(solid_at + 1, pairs.end(), [](const DxfPair& p) { return p.code == 0; });
      if (version == DwgVersion::AC1024) {
        // Groups 1 start the lines of the text and groups 3 continue them.
        std::string text;
        for (auto p = solid_at; p != next_record; ++p) {
          // Groups 1 "ab", 3 "cd" and 1 "ef" become "abcd\nef". The first line gets no line break
          // before it because the text is still empty.
          if (p->code == 1) text += (text.empty() ? "" : "\n") + p->text;
          if (p->code == 3) text += p->text;
        }
        // Decoding waits until all pieces are joined, so a character sequence cut between two
        // groups is whole again.
        text = decode_dxf_acis_text(text, true);
        // The source text has no such end marker; it is expected as an addition in the written
        // form.
        EXPECT_TRUE(text.ends_with("\nEnd-of-ACIS-data"));
        const auto back = parse_sat(text);
        ASSERT_TRUE(back.ok()) << back.error().message;
        EXPECT_EQ(back->records, parse_sat(kSatOnlySolid)->records);
        EXPECT_TRUE(std::none_of(pairs.begin(), pairs.end(), [](const DxfPair& p) { return p.text == "ACDSDATA"; }));
        continue;
      }
      // AC1027 and later: the null identifier in the entity, the SAB bytes in ACDSDATA.
      const auto guid = std::find_if(solid_at, next_record, [](const DxfPair& p) { return p.code == 2; });
      ASSERT_NE(guid, next_record);
      EXPECT_EQ(guid->text, "{00000000-0000-0000-0000-000000000000}");
      EXPECT_EQ(std::count_if(solid_at, next_record, [](const DxfPair& p) { return p.code == 1; }), 0);
      const auto record = std::find_if(pairs.begin(), pairs.end(),
                                       [](const DxfPair& p) { return p.code == 0 && p.text == "ACDSRECORD"; });
      ASSERT_NE(record, pairs.end());
      // The searches run forward from one hit to the next: the data record, the handle of its
      // entity under 320, the byte count under 94, then the data. The 320 handle is what ties the
      // bytes to this solid.
      const auto owner = std::find_if(record, pairs.end(), [](const DxfPair& p) { return p.code == 320; });
      ASSERT_NE(owner, pairs.end());
      EXPECT_EQ(pair_handle_value(*owner), *handle);
      const auto size = std::find_if(owner, pairs.end(), [](const DxfPair& p) { return p.code == 94; });
      ASSERT_NE(size, pairs.end());
      std::vector<std::uint8_t> bytes;
      // The data is the unbroken run of 310 groups right after the count; the first other code
      // ends it.
      for (auto p = size + 1; p != pairs.end() && p->code == 310; ++p) {
        const std::vector<std::uint8_t> piece = hex_bytes(p->text);
        bytes.insert(bytes.end(), piece.begin(), piece.end());
      }
      // The count is in bytes, not hex digits, so it is half the length of the joined 310 texts.
      EXPECT_EQ(size->value.as_int(), static_cast<std::int64_t>(bytes.size()));
      const auto back = parse_sab(bytes);
      ASSERT_TRUE(back.ok()) << static_cast<int>(back.error().kind);
      EXPECT_EQ(record_types(back->model), expected);
      // The expected vector is the position in the "point" record of the source text, so a
      // coordinate is checked here as well as the record types.
      EXPECT_EQ(load_acis_model_checked(AcisData{{}, bytes, 2, true, {}, 0, 0, 0, {}}), Vector3(1, 2, 3));
    }
  }
}

// SAT text comes back as written through text and binary DXF alike: a letter A
// (stored as a caret) and a blank after it survive both forms.
TEST(WriteRead, SatTextWithCaretsComesBackFromTextAndBinary) {
  // The letter A stands before one blank, before two blanks and at the end of a line, so a reader
  // that swallows or adds a blank changes the string.
  const std::string sat = "700 0 1 0\n@4 A BA name_attrib A  A\nbody $-1 -1 $-1 #\n";
  CadDocument doc = new_document();
  Solid3D solid;
  solid.acis.sat_text = sat;
  ASSERT_TRUE(doc.add_entity(CadEntity(solid)).ok());
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    // AC1024 still keeps the SAT text in the entity itself, which is the path this test needs.
    auto output = write_dxf_document({&doc, static_cast<std::uint8_t>(DwgVersion::AC1024), binary});
    ASSERT_TRUE(output.ok()) << output.error().message();
    auto stream = open_dxf_pair_stream(output->bytes);
    ASSERT_TRUE(stream.ok());
    DxfReadRequest request;
    request.stream = std::move(stream).value();
    CadResult<CadDocument> back = read_dxf_document(std::move(request));
    ASSERT_TRUE(back.ok()) << back.error().message();
    const Solid3D* read = nullptr;
    for (const SharedEntity& entity : back->entities) {
      if (entity && entity->get_if<Solid3D>()) read = entity->get_if<Solid3D>();
    }
    ASSERT_NE(read, nullptr);
    // The whole string is compared, its final line break included.
    EXPECT_EQ(read->acis.sat_text, sat);
  }
}

}  // namespace
}  // namespace kestrand
