// The DWG writer's class-based ExtendedEntity records: each written kind read
// back by the DWG reader for the record forms of its releases, and the kinds
// that produce no record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "io/dwg/object_writer_readback.h"

namespace kestrand {
namespace {

const DwgVersion kExtendedReleases[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021,
                                        DwgVersion::AC1032};

void add_extended_class(CadDocument& document, const char* name, const char* cpp_name) {
  DxfClass c = DxfClass::make(name, cpp_name);
  c.is_an_entity = true;
  c.item_class_id = 498;
  c.class_number = static_cast<std::int16_t>(500 + document.classes.classes.size());
  document.classes.push_class(std::move(c));
}

ExtendedEntity extended_read_back(CadDocument document, const ExtendedEntity& entity, DwgVersion version) {
  auto added = document.add_entity(CadEntity(entity));
  EXPECT_TRUE(added.ok());
  const ReadBack back = write_and_read_back(document, version);
  EXPECT_EQ(back.outcome.records_skipped, 0u);
  for (const ReaderDiagnostic& issue : back.outcome.issues.entries) ADD_FAILURE() << issue.code << ": " << issue.message;
  const CadEntity* read = added.ok() ? back.document.entity(added.value()) : nullptr;
  if (read == nullptr || read->get_if<ExtendedEntity>() == nullptr) {
    ADD_FAILURE() << "the entity did not come back as an extended entity";
    return ExtendedEntity{};
  }
  return *read->get_if<ExtendedEntity>();
}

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
    const std::uint64_t standard = document.text_styles.get("Standard")->handle;

    ExtendedArcAlignedText arc;
    arc.text = "Curved";
    arc.style_name = "Standard";
    arc.font_name = "txt";
    arc.text_height = 2.0;
    arc.width_factor = 0.1;
    arc.character_spacing = 1.0 / 3.0;
    arc.center = {1, 2, 0};
    arc.radius = 5;
    arc.start_angle = 0.25;
    arc.end_angle = 1.5;
    arc.color = 3;
    arc.values = {1, 2, 3, 4, 5};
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
    EXPECT_EQ(arc_back.color, 3);
    EXPECT_EQ(arc_back.values, arc.values);
    EXPECT_EQ(arc_back.flags, arc.flags);
    EXPECT_EQ(arc_back.arc_handle, 0x45u);

    struct StyleCase {
      const char* name;
      std::uint64_t handle;
      std::uint64_t written;
    };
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
    section.state = 2;
    section.flags = 5;
    section.vertical_direction = {0, 1, 0};
    section.top_height = 4;
    section.bottom_height = -1;
    section.value_70 = 30;
    section.indicator_color = CadColor::index(4);
    section.vertices = {{0, 0, 0}, {10, 0, 0}};
    section.back_line_vertices = {{0, 5, 0}};
    section.geometry_settings_handle = 0x4D;
    ExtendedEntity section_entity;
    section_entity.payload = section;
    const ExtendedSectionObject back =
        extended_payload_of<ExtendedSectionObject>(extended_read_back(document, section_entity, version));
    EXPECT_EQ(back.name, "Section A");
    EXPECT_EQ(back.state, 2);
    EXPECT_EQ(back.flags, 5);
    EXPECT_EQ(back.vertical_direction, section.vertical_direction);
    EXPECT_EQ(back.bottom_height, -1);
    EXPECT_EQ(back.value_70, 30);
    EXPECT_EQ(back.indicator_color, CadColor::index(4));
    EXPECT_EQ(back.vertices, section.vertices);
    EXPECT_EQ(back.back_line_vertices, section.back_line_vertices);
    EXPECT_EQ(back.geometry_settings_handle, 0x4Du);

    // A grip entity is its common data alone.
    DynamicBlockEntity grip;
    grip.inner_tag = 70;
    grip.name = "XYGRIPENTITY";
    ExtendedEntity grip_entity;
    grip_entity.payload = grip;
    EXPECT_EQ(extended_payload_of<DynamicBlockEntity>(extended_read_back(document, grip_entity, version)).name,
              "XYGRIPENTITY");

    ExtendedOleFrame frame;
    frame.value_70 = 2;
    frame.value_71 = 1;
    ExtendedEntity frame_entity;
    frame_entity.payload = frame;
    const ExtendedOleFrame frame_back = extended_payload_of<ExtendedOleFrame>(extended_read_back(document, frame_entity, version));
    EXPECT_EQ(frame_back.value_70, 2);
    EXPECT_EQ(frame_back.value_71, 1);
  }
}

TEST(ExtendedEntityWriter, KindsWithoutARecord) {
  CadDocument document = new_document();
  document.version = DwgVersion::AC1018;
  auto writer = new_object_writer(document);
  ASSERT_TRUE(writer.ok());
  struct Case {
    const char* name;
    ExtendedEntity::Payload payload;
    bool written;
  };
  DynamicBlockEntity unknown_grip;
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
    const std::size_t before = w.handle_offsets.size();
    entity.common.handle = 0x500 + before;
    write_extended_entity(w, entity);
    EXPECT_EQ(w.handle_offsets.size() > before, c.written) << c.name;
  }
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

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
      if (with_names) cloud.names_2 = {"a.pcg", "b.pcg"};
      cloud.extents_min = {-1, -1, -1};
      cloud.extents_max = {4, 5, 6};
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
      EXPECT_EQ(back.axis_y, with_names ? (Vector3{0, 1, 0}) : cloud.axis_y);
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
