// The DWG writer's class-based ExtendedEntity records: each written kind read
// back by the DWG reader for the record forms of its releases, and the kinds
// that produce no record.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "io/dwg/dwg_stream_readers/common_data.h"
#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "io/dwg/dwg_writer.h"
#include "io/dwg/object_writer_readback.h"
#include "io/dwg/registered_class_blob.h"
#include "io/dwg/sample_dwg.h"
#include "io/dwg/sample_dxf.h"
#include "objects/dynamic_block_records.h"
#include "vorn/testing/sample_drawings.h"

namespace kestrand {
namespace {

// Between them these releases reach the version branches the tests below take: the class name from
// AC1018, the separate text stream from AC1021, the point cloud tail from AC1027 and the two-word
// drawing format of AC1032. AC1032 is the one entry at or past AC1027, so the point cloud tail is
// exercised through it alone.
const DwgVersion kExtendedReleases[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021,
                                        DwgVersion::AC1032};

// Registers an entity class under the next free-looking number, 500 plus the count of classes
// before the push, so classes added in turn get consecutive numbers. The number has to be computed
// before push_class, since the push changes the count. Tests that need the number read it back
// from the last class in the list.
void add_extended_class(CadDocument& document, const char* name, const char* cpp_name) {
  DxfClass c = DxfClass::make(name, cpp_name);
  c.is_an_entity = true;
  // 498 marks the class as one of entities, in step with is_an_entity.
  c.item_class_id = 498;
  c.class_number = static_cast<std::int16_t>(500 + document.classes.classes.size());
  document.classes.push_class(std::move(c));
}

// Adds the entity, sends the whole document through the writer and reader, and looks the entity up
// again under the handle add_entity gave it. The document comes by value, so a caller can pass the
// same one many times and each round trip holds just the entity under test. On failure the test is
// marked failed and a default entity is returned, so callers need no check of their own.
ExtendedEntity extended_read_back(CadDocument document, const ExtendedEntity& entity, DwgVersion version) {
  auto added = document.add_entity(CadEntity(entity));
  EXPECT_TRUE(added.ok());
  const ReadBack back = write_and_read_back(document, version);
  // A record the reader could not take would merely be counted as skipped, and a partly understood
  // one listed as an issue. Both are turned into failures here, so a later field mismatch can be
  // traced to its cause.
  EXPECT_EQ(back.outcome.records_skipped, 0u);
  for (const ReaderDiagnostic& issue : back.outcome.issues.entries) ADD_FAILURE() << issue.code << ": " << issue.message;
  // EXPECT_TRUE above does not stop the function, so a failed add still arrives here and value()
  // must not be called on it.
  const CadEntity* read = added.ok() ? back.document.entity(added.value()) : nullptr;
  if (read == nullptr || read->get_if<ExtendedEntity>() == nullptr) {
    ADD_FAILURE() << "the entity did not come back as an extended entity";
    return ExtendedEntity{};
  }
  // The entity is copied out because the document that holds it ends with this function.
  return *read->get_if<ExtendedEntity>();
}

// Returns the payload of the expected kind, or records a failure and returns a shared default, so
// that callers can go on comparing fields. The reference points into the entity passed in. Where
// that entity is a temporary, as with a direct extended_read_back call, the caller must copy the
// payload or use it within the same expression.
template <class Payload>
const Payload& extended_payload_of(const ExtendedEntity& entity) {
  static const Payload kNone{};
  const Payload* payload = std::get_if<Payload>(&entity.payload);
  if (payload == nullptr) ADD_FAILURE() << "other kind " << static_cast<int>(entity.kind());
  return payload ? *payload : kNone;
}

TEST(ExtendedEntityWriter, TextKindsComeBack) {
  for (DwgVersion version : kExtendedReleases) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    add_extended_class(document, "ARCALIGNEDTEXT", "AcDbArcAlignedText");
    add_extended_class(document, "RTEXT", "RText");
    // The handle a style name should resolve to. It is taken from the document, so the test does
    // not depend on the number new_document gives the style.
    const std::uint64_t standard = document.text_styles.get("Standard")->handle;

    ExtendedArcAlignedText arc;
    arc.text = "Curved";
    arc.style_name = "Standard";
    arc.font_name = "txt";
    arc.text_height = 2.0;
    // Neither 0.1 nor the 1/3 below is exact in binary, so the exact comparisons after reading
    // fail if the value passes through a shorter form on the way.
    arc.width_factor = 0.1;
    arc.character_spacing = 1.0 / 3.0;
    arc.center = {1, 2, 0};
    arc.radius = 5;
    arc.start_angle = 0.25;
    arc.end_angle = 1.5;
    // Values past a byte, so that a field written at another width shows.
    arc.color = 70000;
    // Five different numbers, so two fields written in swapped order show as well.
    arc.values = {301, 302, 303, 304, 305};
    arc.flags = {true, false, true, false, true, true};
    arc.arc_handle = 0x45;
    ExtendedEntity arc_entity;
    arc_entity.payload = arc;
    const ExtendedArcAlignedText arc_back =
        extended_payload_of<ExtendedArcAlignedText>(extended_read_back(document, arc_entity, version));
    EXPECT_EQ(arc_back.text, "Curved");
    EXPECT_EQ(arc_back.font_name, "txt");
    EXPECT_EQ(arc_back.text_height, 2.0);
    EXPECT_EQ(arc_back.width_factor, 0.1);
    EXPECT_EQ(arc_back.character_spacing, 1.0 / 3.0);
    EXPECT_EQ(arc_back.center, arc.center);
    EXPECT_EQ(arc_back.end_angle, 1.5);
    EXPECT_EQ(arc_back.color, 70000);
    EXPECT_EQ(arc_back.values, arc.values);
    EXPECT_EQ(arc_back.flags, arc.flags);
    EXPECT_EQ(arc_back.arc_handle, 0x45u);

    // A style name and handle as the entity holds them, and the handle expected back from the
    // record.
    struct StyleCase {
      const char* name;
      std::uint64_t handle;
      std::uint64_t written;
    };
    // The name comes first and the stored handle is the fallback. "STANDARD" with handle 0 finds
    // the style despite the different case and gives its handle; "Missing" finds nothing and gives
    // the stored value, 0 in one case and 0x99 in the other.
    for (const StyleCase& c : {StyleCase{"STANDARD", 0, standard}, StyleCase{"Missing", 0, 0},
                               StyleCase{"Missing", 0x99, 0x99}}) {
      SCOPED_TRACE(c.name);
      ExtendedRText rtext;
      rtext.contents = "$(getvar, \"date\")";
      rtext.insertion_point = {3, 4, 0};
      rtext.rotation = 0.5;
      rtext.height = 2.5;
      rtext.flags = 1;
      rtext.style_name = c.name;
      rtext.style_handle = c.handle;
      ExtendedEntity rtext_entity;
      rtext_entity.payload = rtext;
      const ExtendedRText back = extended_payload_of<ExtendedRText>(extended_read_back(document, rtext_entity, version));
      EXPECT_EQ(back.contents, rtext.contents);
      EXPECT_EQ(back.insertion_point, rtext.insertion_point);
      EXPECT_EQ(back.height, 2.5);
      EXPECT_EQ(back.flags, 1);
      EXPECT_EQ(back.style_handle, c.written);
    }
  }
}

// Sends a camera, a section object, a grip and a frame through the same document one after
// another. Classes are added for the first three; the frame has to come back without the test
// adding one for it.
TEST(ExtendedEntityWriter, CameraSectionAndFrameKindsComeBack) {
  for (DwgVersion version : kExtendedReleases) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    add_extended_class(document, "CAMERA", "AcDbCamera");
    add_extended_class(document, "SECTIONOBJECT", "AcDbSection");
    add_extended_class(document, "XYGRIPENTITY", "AcDbBlockXYGripEntity");

    ExtendedEntity camera;
    camera.payload = ExtendedCamera{0x3C};
    EXPECT_EQ(extended_payload_of<ExtendedCamera>(extended_read_back(document, camera, version)).view_handle, 0x3Cu);

    ExtendedSectionObject section;
    section.name = "Section A";
    // Values past a byte (the BL ones past a short), so that a field written
    // at another width shows.
    section.state = 70002;
    section.flags = 70005;
    section.vertical_direction = {0, 1, 0};
    section.top_height = 4;
    section.bottom_height = -1;
    section.value_70 = 306;
    section.indicator_color = CadColor::index(4);
    // The two lists have different lengths, two points and one, so a swap of the lists or of their
    // counts shows in the comparison.
    section.vertices = {{0, 0, 0}, {10, 0, 0}};
    section.back_line_vertices = {{0, 5, 0}};
    section.geometry_settings_handle = 0x4D;
    ExtendedEntity section_entity;
    section_entity.payload = section;
    const ExtendedSectionObject back =
        extended_payload_of<ExtendedSectionObject>(extended_read_back(document, section_entity, version));
    EXPECT_EQ(back.name, "Section A");
    EXPECT_EQ(back.state, 70002);
    EXPECT_EQ(back.flags, 70005);
    EXPECT_EQ(back.vertical_direction, section.vertical_direction);
    EXPECT_EQ(back.bottom_height, -1);
    EXPECT_EQ(back.value_70, 306);
    EXPECT_EQ(back.indicator_color, CadColor::index(4));
    EXPECT_EQ(back.vertices, section.vertices);
    EXPECT_EQ(back.back_line_vertices, section.back_line_vertices);
    EXPECT_EQ(back.geometry_settings_handle, 0x4Du);

    // A grip entity is its common data alone.
    DynamicBlockEntity grip;
    // The tag and the name have to agree on the kind: 70 goes with XYGRIPENTITY here, as 66 goes
    // with POLARGRIPENTITY in the test of written kinds.
    grip.inner_tag = 70;
    grip.name = "XYGRIPENTITY";
    ExtendedEntity grip_entity;
    grip_entity.payload = grip;
    // With no fields of its own in the record, the grip's name has to be recovered from the class
    // added above.
    EXPECT_EQ(extended_payload_of<DynamicBlockEntity>(extended_read_back(document, grip_entity, version)).name,
              "XYGRIPENTITY");

    ExtendedOleFrame frame;
    frame.value_70 = 307;
    frame.value_71 = 308;
    ExtendedEntity frame_entity;
    frame_entity.payload = frame;
    const ExtendedOleFrame frame_back = extended_payload_of<ExtendedOleFrame>(extended_read_back(document, frame_entity, version));
    EXPECT_EQ(frame_back.value_70, 307);
    EXPECT_EQ(frame_back.value_71, 308);
  }
}

// Drives the object writer directly, without a reader, and checks that two answers agree for each
// kind: what entity_record_is_written predicts and whether write_extended_entity really adds a
// record. If they differed, code relying on the prediction could count on a record that does not
// exist.
TEST(ExtendedEntityWriter, KindsWithoutARecord) {
  CadDocument document = new_document();
  // The release is set before the writer is made, because the document is all that
  // new_object_writer is given.
  document.version = DwgVersion::AC1018;
  auto writer = new_object_writer(document);
  ASSERT_TRUE(writer.ok());
  struct Case {
    const char* name;
    ExtendedEntityKind payload;
    bool written;
  };
  DynamicBlockEntity unknown_grip;
  // A tag that the writer does not take as a known dynamic-block kind, in contrast to the 66
  // below. The two cases share one payload type, so the decision must rest on the payload's
  // content and not on its type alone.
  unknown_grip.inner_tag = 16;
  unknown_grip.name = "DYNAMICBLOCKENTITY";
  DynamicBlockEntity grip;
  grip.inner_tag = 66;
  grip.name = "POLARGRIPENTITY";
  const Case cases[] = {
      {"legacy", ExtendedLegacy{}, false},
      {"unknown dynamic-block kind", unknown_grip, false},
      {"grip", grip, true},
      {"format", ExtendedFormat{}, true},
      {"layout print configuration", ExtendedLayoutPrintConfig{}, true},
  };
  for (const Case& c : cases) {
    ExtendedEntity entity;
    entity.payload = c.payload;
    EXPECT_EQ(entity_record_is_written(writer.value(), CadEntity(entity)), c.written) << c.name;
    DwgObjectWriter& w = writer.value();
    // A written record adds an entry to handle_offsets, so growth of the list is the sign that
    // something went out.
    const std::size_t before = w.handle_offsets.size();
    // The handle follows the number of entries so far, so two written records never share one: a
    // count of 0 gives 0x500 and a count of 1 gives 0x501. A kind that writes nothing leaves the
    // count alone, and the next case can use the same handle.
    entity.common.handle = 0x500 + before;
    write_extended_entity(w, entity);
    EXPECT_EQ(w.handle_offsets.size() > before, c.written) << c.name;
  }
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

// Round-trips both point cloud kinds. The first has a record whose extent depends on its content
// and on the release, so the expected values switch between what was set and the field defaults.
// The second is expected back with the same fields in all the listed releases.
TEST(ExtendedEntityWriter, PointCloudsComeBack) {
  for (DwgVersion version : kExtendedReleases) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    add_extended_class(document, "ACDBPOINTCLOUD", "AcDbPointCloud");
    add_extended_class(document, "ACDBPOINTCLOUDEX", "AcDbPointCloudEx");
    const bool modern = version_at_least(version, DwgVersion::AC1027);
    for (bool with_names : {true, false}) {
      ExtendedPointCloud cloud;
      cloud.values = {2, 7};
      cloud.location = {1, 2, 3};
      cloud.name = "scan";
      // This choice decides how far the record goes. With two file names set, the later fields
      // must read back as defaults although they are set below; with none, they must arrive.
      if (with_names) cloud.names_2 = {"a.pcg", "b.pcg"};
      cloud.extents_min = {-1, -1, -1};
      cloud.extents_max = {4, 5, 6};
      // Larger than 4294967295, so a value cut to 32 bits would show.
      cloud.value_92 = 123456789012ull;
      cloud.name_3 = "index";
      cloud.axis_y = {0, 0, 1};
      cloud.handle_330 = 0x71;
      cloud.handle_360 = 0x72;
      cloud.reals = {0.5, 1.5, 2.5, 3.5};
      cloud.flag_290 = true;
      ExtendedEntity entity;
      entity.payload = cloud;
      const ExtendedPointCloud back =
          extended_payload_of<ExtendedPointCloud>(extended_read_back(document, entity, version));
      EXPECT_EQ(back.name, "scan");
      EXPECT_EQ(back.location, cloud.location);
      EXPECT_EQ(back.names_2, cloud.names_2);
      // File names end the record; without them the extents and frame follow,
      // and from AC1027 the handles and values.
      EXPECT_EQ(back.extents_max, with_names ? Vector3{} : cloud.extents_max);
      EXPECT_EQ(back.value_92, with_names ? 0u : cloud.value_92);
      EXPECT_EQ(back.name_3, with_names ? "" : "index");
      // The default here is the unit Y vector and not zero, which is why {0, 1, 0} stands for a
      // field that was not read. The outer parentheses keep the preprocessor from splitting the
      // macro argument at the commas inside the braces.
      EXPECT_EQ(back.axis_y, (with_names ? Vector3{0, 1, 0} : cloud.axis_y));
      // Two conditions must hold for the last part of the record. AC1032 without names gives 0x71,
      // 3.5 and 7 below; AC1021 without names still gives the extents and name_3 but zeros here;
      // with names, these are zero in all releases.
      const bool tail = modern && !with_names;
      EXPECT_EQ(back.handle_330, tail ? 0x71u : 0u);
      EXPECT_EQ(back.handle_360, tail ? 0x72u : 0u);
      EXPECT_EQ(back.reals[3], tail ? 3.5 : 0.0);
      EXPECT_EQ(back.values[1], tail ? 7 : 0);
      EXPECT_EQ(back.flag_290, tail);
    }
    ExtendedPointCloudEx ex;
    ex.name = "ex";
    ex.names = {"n1"};
    ex.values_93 = {5, 6};
    ex.texts = {"t1", "t2", "t3"};
    PointCloudCropRegion crop;
    crop.points = {{1, 1, 0}, {2, 2, 0}};
    crop.point_13 = {0, 0, 1};
    crop.value_280 = 3;
    crop.flags = {true, false};
    ex.crop_regions = {crop};
    ex.extents_min = {1, 2, 3};
    ex.location = {7, 8, 9};
    ex.handle_340 = 0x81;
    ex.handle_360 = 0x82;
    ex.reals = {0.25, 0.75};
    ex.ints = {11, 12};
    ex.shorts = {1, 2, 3, 4};
    ex.flags = {true, false, true, false, true, true};
    ExtendedEntity entity;
    entity.payload = ex;
    const ExtendedPointCloudEx back =
        extended_payload_of<ExtendedPointCloudEx>(extended_read_back(document, entity, version));
    EXPECT_EQ(back.name, "ex");
    EXPECT_EQ(back.names, ex.names);
    EXPECT_EQ(back.values_93, ex.values_93);
    EXPECT_EQ(back.texts, ex.texts);
    // This must be an ASSERT, as the lines below index the first region and would run past an
    // empty list.
    ASSERT_EQ(back.crop_regions.size(), 1u);
    EXPECT_EQ(back.crop_regions[0].points, crop.points);
    EXPECT_EQ(back.crop_regions[0].point_13, crop.point_13);
    EXPECT_EQ(back.crop_regions[0].value_280, 3);
    EXPECT_EQ(back.crop_regions[0].flags, crop.flags);
    EXPECT_EQ(back.extents_min, ex.extents_min);
    EXPECT_EQ(back.location, ex.location);
    EXPECT_EQ(back.handle_340, 0x81u);
    EXPECT_EQ(back.handle_360, 0x82u);
    EXPECT_EQ(back.reals, ex.reals);
    EXPECT_EQ(back.ints, ex.ints);
    EXPECT_EQ(back.shorts, ex.shorts);
    EXPECT_EQ(back.flags, ex.flags);
  }
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

TEST(ExtendedEntityWriter, PositionMarkersAndCoordinationModelsComeBack) {
  for (DwgVersion version : kExtendedReleases) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    add_extended_class(document, "POSITIONMARKER", "AcDbGeoPositionMarker");
    add_extended_class(document, "COORDINATION_MODEL", "AcDbNavisworksModel");

    // The text, point and height all differ from those of the marker below, so a label rebuilt
    // from the marker cannot pass for the stored one.
    MText stored_label = MText::make("Stored label", {7, 8, 0});
    stored_label.height = 1.25;
    // One way a marker can hold its label: the flag, the stored text if there is one, and the
    // label that must come back.
    struct LabelCase {
      const char* name;
      bool has_label;
      std::optional<MText> mtext;
      // The label read back: its text, insertion point and height.
      std::string text;
      Vector3 insertion;
      double height;
    };
    const LabelCase cases[] = {
        {"no label", false, std::nullopt, "", {}, 0.0},
        {"stored label", true, stored_label, "Stored label", {7, 8, 0}, 1.25},
        // A flagged marker without a label gets one from its text, position and first real.
        {"label from the text", true, std::nullopt, "Survey point", {1, 2, 3}, 2.5},
    };
    for (const LabelCase& c : cases) {
      SCOPED_TRACE(c.name);
      ExtendedPositionMarker marker;
      marker.value_90 = 70003;
      marker.position = {1, 2, 3};
      // Serves a second purpose in the last case, where the label made from the marker takes this
      // value as its height.
      marker.radius = 2.5;
      marker.notes = "Survey point";
      marker.landing_gap = 0.75;
      // The second flag tells whether the record carries a label. It is set apart from
      // embedded_mtext, which makes the flagged marker without a stored label possible.
      marker.flags = {true, c.has_label};
      marker.value_280 = 9;
      if (c.mtext) marker.embedded_mtext = *c.mtext;
      ExtendedEntity entity;
      entity.payload = marker;
      const ExtendedPositionMarker back =
          extended_payload_of<ExtendedPositionMarker>(extended_read_back(document, entity, version));
      EXPECT_EQ(back.value_90, 70003);
      EXPECT_EQ(back.position, marker.position);
      EXPECT_EQ(back.radius, 2.5);
      EXPECT_EQ(back.notes, "Survey point");
      EXPECT_EQ(back.landing_gap, 0.75);
      EXPECT_EQ(back.flags, marker.flags);
      EXPECT_EQ(back.value_280, 9);
      // Presence is checked before the label is used. The unlabelled case then leaves the loop
      // body, because reading through an empty optional is undefined.
      ASSERT_EQ(back.embedded_mtext.has_value(), c.has_label);
      if (!c.has_label) continue;
      EXPECT_EQ(back.embedded_mtext->text, c.text);
      EXPECT_EQ(back.embedded_mtext->insertion_point, c.insertion);
      EXPECT_EQ(back.embedded_mtext->height, c.height);
    }

    ExtendedCoordinationModel model;
    model.value_70 = 309;
    model.definition_handle = 0x6A;
    // Fills the matrix with sixteen different values from -1.0 to 6.5 in steps of 0.5, so a
    // transposed or shifted element shows. All are exact in binary, so the comparison can be exact
    // too.
    for (std::size_t i = 0; i < 16; ++i) model.placement.m[i] = 0.5 * static_cast<double>(i) - 1.0;
    model.unit_factor = 0.001;
    ExtendedEntity entity;
    entity.payload = model;
    const ExtendedCoordinationModel back =
        extended_payload_of<ExtendedCoordinationModel>(extended_read_back(document, entity, version));
    EXPECT_EQ(back.value_70, 309);
    EXPECT_EQ(back.definition_handle, 0x6Au);
    EXPECT_EQ(back.placement.m, model.placement.m);
    EXPECT_EQ(back.unit_factor, 0.001);
  }
}

// The first `bits` bits of a chunk list, most significant first.
std::vector<bool> leading_bits(const ChunkedBinaryData& data, std::uint64_t bits) {
  const std::vector<std::uint8_t> bytes = join_binary_chunks(data);
  std::vector<bool> out;
  // Bit i sits in byte i / 8 under the mask 0x80 >> (i % 8). For the bytes AB C8 and i = 9 that is
  // byte 1 and mask 0x40, which is set in C8. The size test comes first, so positions past the end
  // give false instead of an out-of-range read and the result has the requested length whatever
  // the data holds.
  for (std::uint64_t i = 0; i < bits; ++i) out.push_back(i / 8 < bytes.size() && (bytes[i / 8] & (0x80u >> (i % 8))));
  return out;
}

ExtendedProxyEntity sample_proxy_entity(std::int32_t class_id) {
  ExtendedProxyEntity proxy;
  proxy.application_class_id = class_id;
  // The maintenance number 3 is in the high half and the version 0x1F in the low half, which makes
  // 196639 as one word. The high half must match maintenance_version below, since the record
  // layout test expects the same two numbers from either form.
  proxy.drawing_version = (3 << 16) | 0x1F;
  proxy.maintenance_version = 3;
  proxy.data_format = 1;
  // Thirteen data bits: 1010101111001.
  proxy.entity_data = split_binary_chunks(std::vector<std::uint8_t>{0xAB, 0xC8}, 13, 1);
  proxy.string_data = split_binary_chunks(std::vector<std::uint8_t>{0x5A}, 8, 1);
  // The count matches the single byte above. Because the 13 data bits do not fill whole bytes,
  // string data written straight after them starts in the middle of a byte, which a byte-wise copy
  // would get wrong.
  proxy.string_data_bits = 8;
  proxy.graphics = split_binary_chunks(std::vector<std::uint8_t>{1, 2, 3, 4}, 32, 0);
  // Each reference has its own handle and kind, so a lost, swapped or re-kinded entry shows at its
  // index.
  proxy.references = {{0x41, 0}, {0x42, 1}, {0x43, 2}, {0x44, 3}, {0x45, 4}};
  return proxy;
}

// A proxy entity keeps its class id, drawing format, data-format flag,
// graphics, data bits and references; the string data goes to the text
// stream from AC1021 and follows the data bits before.
TEST(ExtendedEntityWriter, ProxyEntitiesComeBack) {
  for (DwgVersion version : kExtendedReleases) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    add_extended_class(document, "ACME_WIDGET", "AcmeWidget");
    // Read from the class just added, so the id in the payload names a class that the document
    // really has.
    const std::int16_t class_id = document.classes.classes.back().class_number;
    ExtendedEntity entity;
    entity.payload = sample_proxy_entity(class_id);
    const ExtendedEntity read = extended_read_back(document, entity, version);
    const ExtendedProxyEntity back = extended_payload_of<ExtendedProxyEntity>(read);
    const ExtendedProxyEntity& sent = std::get<ExtendedProxyEntity>(entity.payload);
    EXPECT_EQ(back.application_class_id, class_id);
    EXPECT_EQ(back.drawing_version, sent.drawing_version);
    EXPECT_EQ(back.maintenance_version, 3);
    // The releases in the list are all at least AC1015, so 1 is expected throughout; the 0 would
    // apply to an earlier release put into the list.
    EXPECT_EQ(back.data_format, version_at_least(version, DwgVersion::AC1015) ? 1 : 0);
    // The reader offers the same graphics twice, in the entity's common data and as the payload's
    // chunks, and both must match what was sent.
    EXPECT_EQ(read.common.proxy_graphics(), std::optional(std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(join_binary_chunks(back.graphics), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    ASSERT_EQ(back.references.size(), sent.references.size());
    for (std::size_t i = 0; i < sent.references.size(); ++i) {
      EXPECT_EQ(back.references[i].handle, sent.references[i].handle) << i;
      EXPECT_EQ(back.references[i].kind, sent.references[i].kind) << i;
    }
    const std::vector<bool> data = leading_bits(sent.entity_data, 13);
    const std::vector<bool> text = leading_bits(sent.string_data, 8);
    if (version_at_least(version, DwgVersion::AC1021)) {
      EXPECT_EQ(leading_bits(back.entity_data, 13), data);
      EXPECT_EQ(leading_bits(back.string_data, 8), text);
    } else {
      // Before AC1021 the two parts come back as one run: 13 data bits, then the 8 bits of 0x5A,
      // so 21 bits are compared: 1010101111001 followed by 01011010.
      std::vector<bool> both = data;
      both.insert(both.end(), text.begin(), text.end());
      EXPECT_EQ(leading_bits(back.entity_data, 21), both);
    }
  }
}

// The rebuilt graphics always replace the record's: a proxy without graphics
// chunks carries an empty graphics block, whatever its common data held.
TEST(ExtendedEntityWriter, ProxyEntityWithoutGraphicsCarriesAnEmptyBlock) {
  CadDocument document = new_document();
  ExtendedProxyEntity proxy = sample_proxy_entity(500);
  proxy.graphics = {};
  ExtendedEntity entity;
  entity.payload = proxy;
  // Bytes that must not reach the file. If the writer used the common data's graphics, 9, 9, 9
  // would come back instead of an empty block.
  entity.common.set_proxy_graphics(std::vector<std::uint8_t>{9, 9, 9});
  for (DwgVersion version : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    const ExtendedEntity read = extended_read_back(document, entity, version);
    // Expects an optional that holds an empty vector, which differs from an empty optional: the
    // block is present and has length zero.
    EXPECT_EQ(read.common.proxy_graphics(), std::optional(std::vector<std::uint8_t>{}));
  }
}

// Writes the document, finds the record of `handle` in the written objects,
// checks that it went out as a proxy entity (type 498) and hands `check` its
// streams just after the common entity data.
template <typename Check>
void read_written_proxy(const CadDocument& document, std::uint64_t handle, DwgVersion version, Check check) {
  const ReadBack back = write_and_read_back(document, version);
  DwgClassMap classes;
  // The reader needs the classes by number to make sense of the class-based records, so the map is
  // built from the same document that was written.
  for (const DxfClass& c : document.classes.classes) classes[static_cast<std::uint16_t>(c.class_number)] = c;
  auto reader = DwgObjectReader::create(make_dwg_bytes(back.output.object_data), version, std::move(classes));
  ASSERT_TRUE(reader.ok());
  const auto offset = std::find_if(back.output.handle_offsets.begin(), back.output.handle_offsets.end(),
                                   [&](const auto& entry) { return entry.first == handle; });
  // An ASSERT returns from this helper and not from the test, so on failure `check` is not called
  // and the caller goes on with its next release. It also needs a void function, which is one
  // reason the streams go to a callback and are not returned.
  ASSERT_NE(offset, back.output.handle_offsets.end());
  auto framed = read_object_record_at(reader.value(), offset->second);
  ASSERT_TRUE(framed.ok());
  EXPECT_EQ(framed.value().type_code, 498);
  // A reference into the framed record, which lives until the end of this function; `check` must
  // not keep it.
  MergedReader& r = framed.value().reader;
  // Called for its effect on the stream: it moves past the common data, so the first read in
  // `check` gets the first field of the entity's own.
  read_entity_common_data(reader.value(), r, framed.value().type_code);
  check(r);
}

// The record's own fields: the class id, from AC1018 the class name of the
// document class of that number, the drawing format as one word before
// AC1032 and as two from it, the flag from AC1015, then exactly the stored
// number of data bits.
TEST(ExtendedEntityWriter, ProxyEntityRecordLayout) {
  for (DwgVersion version : kExtendedReleases) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    add_extended_class(document, "ACME_WIDGET", "AcmeWidget");
    const std::int16_t class_id = document.classes.classes.back().class_number;
    ExtendedEntity entity;
    entity.payload = sample_proxy_entity(class_id);
    auto added = document.add_entity(CadEntity(entity));
    ASSERT_TRUE(added.ok());
    // The reads below consume the stream in order, so their sequence is the layout being tested.
    // Leaving one out or moving it makes those after it read the wrong bits.
    read_written_proxy(document, added.value(), version, [&](MergedReader& r) {
      EXPECT_EQ(r.read_bit_long(), class_id);
      if (version_at_least(version, DwgVersion::AC1018)) {
        EXPECT_EQ(r.read_text(), "ACME_WIDGET");
      }
      // The sample's format arrives as 0x1F and then 3 in AC1032, and as the single value 196639
      // in the others.
      if (version == DwgVersion::AC1032) {
        EXPECT_EQ(r.read_bit_long(), 0x1F);
        EXPECT_EQ(r.read_bit_long(), 3);
      } else {
        EXPECT_EQ(r.read_bit_long(), (3 << 16) | 0x1F);
      }
      EXPECT_TRUE(r.read_bit());
      std::vector<bool> data;
      for (int i = 0; i < 13; ++i) data.push_back(r.read_bit());
      EXPECT_EQ(data, leading_bits(std::get<ExtendedProxyEntity>(entity.payload).entity_data, 13));
      // From AC1021 the string data lies in the text stream: the data bits end the main data.
      if (version_at_least(version, DwgVersion::AC1021)) {
        // Less than a byte may be left, which allows for padding. The 8 bits of string data would
        // exceed that limit if they were still in the main data.
        EXPECT_LT(r.main_bits_remaining(), 8u);
      }
    });
  }
}

// Entities of classes kept by name go out as proxies carrying the codec's
// registered-class record: the bytes kept with them whole, or a record naming
// the class; both read back under their name with their references.
TEST(ExtendedEntityWriter, NamedEntitiesComeBack) {
  // One text, one integer and one real, so the record is tested with three value types; the same
  // three are given again below as DXF values.
  const std::vector<RegisteredClassItem> items = {{"AcmeData", 1, std::string("label")},
                                                  {"AcmeData", 40, 2.5},
                                                  {"AcmeData", 90, std::int32_t{7}}};
  const std::vector<std::uint8_t> kept =
      join_binary_chunks(build_registered_class_blob("ACME_NAMED", "AcmeNamed", items, {}));
  for (DwgVersion version : kExtendedReleases) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    // Kept record bytes (read from DWG), nothing, or the values of a record
    // read from DXF.
    enum class Kept { Bytes, Nothing, Values };
    for (Kept form : {Kept::Bytes, Kept::Nothing, Kept::Values}) {
      SCOPED_TRACE(static_cast<int>(form));
      // True for the DXF values as well as for the kept bytes, since both must produce the same
      // three items.
      const bool with_bytes = form != Kept::Nothing;
      ExtendedNamed named;
      named.name = "ACME_NAMED";
      if (form == Kept::Bytes) named.class_data = kept;
      if (form == Kept::Values) {
        named.class_name = "AcmeNamed";
        // The same content as `items`, but here the value comes before the group code.
        named.values = {{"AcmeData", std::string("label"), 1},
                        {"AcmeData", 2.5, 40},
                        {"AcmeData", std::int32_t{7}, 90}};
      }
      named.references = {{0x51, 3}, {0x52, 2}};
      ExtendedEntity entity;
      entity.payload = named;
      const ExtendedNamed back = extended_payload_of<ExtendedNamed>(extended_read_back(document, entity, version));
      EXPECT_EQ(back.name, "ACME_NAMED");
      ASSERT_EQ(back.references.size(), 2u);
      EXPECT_EQ(back.references[0].handle, 0x51u);
      EXPECT_EQ(back.references[0].kind, 3);
      EXPECT_EQ(back.references[1].kind, 2);
      // The class data is a plain byte list after reading, so it is cut into chunks again, with
      // its length given in bits, before it can be parsed.
      const auto blob = parse_registered_class_blob(split_binary_chunks(
          back.class_data, static_cast<std::uint32_t>(back.class_data.size() * 8), 1));
      ASSERT_TRUE(blob);
      // With nothing kept, the record must still parse and hold an empty item list, as a record
      // that just names the class does.
      EXPECT_EQ(blob->items, with_bytes ? items : std::vector<RegisteredClassItem>{});
      // This form alone sets class_name on the entity, so the check shows that the name given
      // there reaches the record.
      if (form == Kept::Values) {
        EXPECT_EQ(blob->class_name, "AcmeNamed");
      }
    }
  }
}

// A named entity goes out as a proxy entity record whose own fields are
// fixed: class id 498, from AC1018 the entity's name, for AC1032 a zero
// version word, a zero drawing format and from AC1015 the set format flag.
TEST(ExtendedEntityWriter, NamedEntityRecordFields) {
  for (DwgVersion version : kExtendedReleases) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    ExtendedNamed named;
    named.name = "ACME_NAMED";
    named.class_name = "AcmeNamed";
    named.values = {{"AcmeData", std::int32_t{7}, 90}};
    ExtendedEntity entity;
    entity.payload = named;
    auto added = document.add_entity(CadEntity(entity));
    ASSERT_TRUE(added.ok());
    read_written_proxy(document, added.value(), version, [&](MergedReader& r) {
      // The fixed 498 stands where a proxy entity has the number of its class, so the class is
      // identified by the name that follows.
      EXPECT_EQ(r.read_bit_long(), 498);
      if (version_at_least(version, DwgVersion::AC1018)) {
        EXPECT_EQ(r.read_text(), "ACME_NAMED");
      }
      // AC1032 has two words here, so one more zero must be consumed before the shared read below,
      // or that read and the flag after it would be off by one field.
      if (version == DwgVersion::AC1032) {
        EXPECT_EQ(r.read_bit_long(), 0);
      }
      EXPECT_EQ(r.read_bit_long(), 0);
      EXPECT_TRUE(r.read_bit());
    });
  }
}

TEST(ExtendedEntityWriter, AngularConstraintParameterEntitiesComeBack) {
  for (DwgVersion version : kExtendedReleases) {
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    add_extended_class(document, "BLOCKANGULARCONSTRAINTPARAMETERENTITY", "AcDbBlockAngularConstraintParameterEntity");
    AngularConstraintBody body;
    body.parameter.base_point = {1, 2, 0};
    body.parameter.end_point = {4, 6, 0};
    body.parameter.flag281 = true;
    body.handle330 = 0x61;
    body.point1011 = {0, 1, 0};
    body.point1012 = {1, 0, 0};
    body.text305 = "Angle";
    body.text306 = "Degrees";
    body.value140 = 0.5;
    body.flag280 = true;
    // A null body is a valid entity: its record is written with the fields at their defaults, so
    // what comes back is a default body and not a null pointer.
    for (bool with_body : {true, false}) {
      SCOPED_TRACE(with_body);
      DynamicBlockEntity dynamic;
      dynamic.inner_tag = 64;
      dynamic.name = "BLOCKANGULARCONSTRAINTPARAMETERENTITY";
      // The body is shared and const, so a copy of the entity can point to the same body without
      // one changing it for the other.
      if (with_body) dynamic.angular_constraint = std::make_shared<const AngularConstraintBody>(body);
      ExtendedEntity entity;
      entity.payload = dynamic;
      const DynamicBlockEntity back =
          extended_payload_of<DynamicBlockEntity>(extended_read_back(document, entity, version));
      EXPECT_EQ(back.inner_tag, 64u);
      // Holds for both cases and must stop the test, as the next line dereferences the pointer.
      ASSERT_NE(back.angular_constraint, nullptr);
      EXPECT_EQ(*back.angular_constraint, with_body ? body : AngularConstraintBody{});
    }
  }
}

// The DXF name of the class of that number, if any.
std::optional<std::string> class_named_by(const ClassCollection& classes, std::int32_t number) {
  // The first class with the number wins. An empty result means no class has it, which the sample
  // test uses to choose how to compare the ids.
  for (const DxfClass& entry : classes.classes) {
    if (entry.class_number == number) return entry.dxf_name;
  }
  return std::nullopt;
}

// The proxy entities of DXF samples go out in whole DWG files of each
// release and come back with their class id, drawing format, graphics,
// references and data bits.
TEST(ExtendedEntityWriter, SampleProxyEntitiesComeBackInWholeFiles) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  for (const char* name : {"example_r14.dxf", "gh109_1.dxf", "Leader.dxf"}) {
    SCOPED_TRACE(name);
    const std::optional<CadDocument> source = read_sample_dxf_document(vorn::testdata::find_sample(root, name));
    ASSERT_TRUE(source);
    // These point into `source`, which stays unchanged and alive for the whole pass; each release
    // below works on its own copy.
    std::vector<const ExtendedEntity*> proxies;
    for (const SharedEntity& entity : source->entities) {
      // An entry may be null, so it is tested before its type is asked for.
      const ExtendedEntity* extended = entity ? entity->get_if<ExtendedEntity>() : nullptr;
      if (extended != nullptr && extended->kind() == ExtendedEntity::Kind::ProxyEntity) proxies.push_back(extended);
    }
    // Without this, a sample with no proxies would pass with nothing compared.
    ASSERT_FALSE(proxies.empty());
    for (DwgVersion version : kExtendedReleases) {
      SCOPED_TRACE(static_cast<int>(version));
      CadDocument document = *source;
      // write_dwg_file receives no release of its own, so it has to be set on the document first.
      document.version = version;
      auto written = write_dwg_file(document);
      ASSERT_TRUE(written.ok()) << written.error().message();
      auto back = read_sample_dwg(written.value());
      ASSERT_TRUE(back.ok()) << back.error().message();
      EXPECT_EQ(back.value().report.records_skipped, 0u);
      for (const ExtendedEntity* proxy : proxies) {
        const std::uint64_t handle = proxy->common.handle;
        SCOPED_TRACE(handle);
        const CadEntity* read = back.value().document.entity(handle);
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->get_if<ExtendedEntity>(), nullptr);
        const ExtendedProxyEntity& got = extended_payload_of<ExtendedProxyEntity>(*read->get_if<ExtendedEntity>());
        const ExtendedProxyEntity& want = std::get<ExtendedProxyEntity>(proxy->payload);
        // The class id names the same class: a list rebuilt for another
        // release renumbers the class, and the id follows it.
        const std::optional<std::string> want_class = class_named_by(source->classes, want.application_class_id);
        if (want_class) {
          // Both sides are optionals, so an id that names no class in the file read back fails
          // here too.
          EXPECT_EQ(class_named_by(back.value().document.classes, got.application_class_id), want_class);
        } else {
          EXPECT_EQ(got.application_class_id, want.application_class_id);
        }
        // The DXF form keeps the drawing format's halves apart, the DWG reader the whole word.
        EXPECT_EQ(got.drawing_version & 0xFFFF, want.drawing_version & 0xFFFF);
        EXPECT_EQ(got.maintenance_version, want.maintenance_version);
        EXPECT_EQ(got.data_format, want.data_format);
        EXPECT_EQ(join_binary_chunks(got.graphics), join_binary_chunks(want.graphics));
        ASSERT_EQ(got.references.size(), want.references.size());
        for (std::size_t i = 0; i < want.references.size(); ++i) {
          EXPECT_EQ(got.references[i].handle, want.references[i].handle) << i;
          EXPECT_EQ(got.references[i].kind, want.references[i].kind) << i;
        }
        const std::uint64_t bits = want.entity_data.total_bits;
        // The length comes from the source. Before AC1021 the data read back also has the string
        // data at its end, so a comparison of the whole would fail.
        EXPECT_EQ(leading_bits(got.entity_data, bits), leading_bits(want.entity_data, bits));
        // Earlier releases return no separate string data to compare, as it is part of the data
        // bits there.
        if (version_at_least(version, DwgVersion::AC1021)) {
          EXPECT_EQ(leading_bits(got.string_data, want.string_data_bits),
                    leading_bits(want.string_data, want.string_data_bits));
        }
      }
    }
  }
}

}  // namespace
}  // namespace kestrand
