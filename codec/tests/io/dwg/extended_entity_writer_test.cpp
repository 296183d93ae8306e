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
