// The DWG writer's OLE2FRAME, DRAWINGVIEW and SECTIONLINE records, written
// for the releases of each record form and read back by the DWG reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/dwg/dwg_stream_writers/object_writer/entity_writers.h"
#include "io/dwg/object_writer_readback.h"

namespace kestrand {
namespace {

// The round-trip tests here fill one entity with distinct values, send it through frame_read_back
// for the releases in this list and compare the copy that the reader returns. The section line and
// drawing view tests register a class in the document first and pass over AC1014, while the OLE
// frame test runs on the whole list and expects less back from AC1014. The last test writes no
// file: it asks an object writer whether it has a record for each kind.
const DwgVersion kFrameReleases[] = {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021,
                                     DwgVersion::AC1032};

// The class number is taken from the list size before the push, so numbers follow the order of
// registration: with an empty list the first class gets 500 and the next 501.
void add_view_class(CadDocument& document, const char* name, const char* cpp_name) {
  DxfClass c = DxfClass::make(name, cpp_name);
  c.is_an_entity = true;
  c.item_class_id = 498;
  c.class_number = static_cast<std::int16_t>(500 + document.classes.classes.size());
  document.classes.push_class(std::move(c));
}

// Takes the document by value, so the entity is added to a private copy and the caller's document
// stays as it was. Problems are reported with non-fatal checks, since gtest's ASSERT macros can't
// be used in a function that returns a value; a default T then goes back and the caller's
// comparisons still run.
template <class T>
T frame_read_back(CadDocument document, CadEntity entity, DwgVersion version) {
  auto added = document.add_entity(std::move(entity));
  EXPECT_TRUE(added.ok());
  const ReadBack back = write_and_read_back(document, version);
  EXPECT_EQ(back.outcome.records_skipped, 0u);
  // A single reader diagnostic fails the test, even when the entity itself comes back intact.
  for (const ReaderDiagnostic& issue : back.outcome.issues.entries) ADD_FAILURE() << issue.code << ": " << issue.message;
  // The lookup uses the handle given by add_entity, so the entity must keep that handle through
  // the file. The conditional keeps value() from being called on a failed add.
  const CadEntity* read = added.ok() ? back.document.entity(added.value()) : nullptr;
  if (read == nullptr || read->get_if<T>() == nullptr) {
    ADD_FAILURE() << "the entity did not come back as its kind";
    return T{};
  }
  // Returned as a copy because the entity belongs to `back`, which is destroyed on return.
  return *read->get_if<T>();
}

TEST(ViewFrameWriters, SectionLineComesBackWithItsPoints) {
  for (DwgVersion version : kFrameReleases) {
    if (version == DwgVersion::AC1014) continue;
    SCOPED_TRACE(static_cast<int>(version));
    for (std::size_t points : {std::size_t{0}, std::size_t{2}}) {
      CadDocument document = new_document();
      add_view_class(document, "SECTIONLINE", "AcDbSectionSymbol");
      SectionLine line = SectionLine::new_default();
      line.symbol_flags_1 = 3;
      line.symbol_flags_2 = 4;
      line.section_flags = 5;
      line.symbol_scale = 2.5;
      line.style_handle = 0x51;
      line.view_handle = 0x52;
      line.int_value_1 = 7;
      line.int_value_2 = 8;
      // A stored count that disagrees with the points is not written.
      line.vertex_count = 9;
      // The two vertices differ in label, position, offset and flag: "A" at (1, 2, 0) with offset
      // (0, 0, 0) and flag 1, then an empty label at (2, 2, 0) with offset (0, 3, 0) and flag 2.
      // Swapped or repeated vertices therefore show up.
      for (std::size_t i = 0; i < points; ++i) {
        SectionLineVertex vertex;
        vertex.label = i == 0 ? "A" : "";
        vertex.position = {1.0 + static_cast<double>(i), 2, 0};
        vertex.vertex_value = 0.5;
        vertex.offset = {0, 3.0 * static_cast<double>(i), 0};
        vertex.vertex_flag = static_cast<std::uint8_t>(i + 1);
        line.vertices.push_back(vertex);
      }
      const SectionLine back = frame_read_back<SectionLine>(document, CadEntity(line), version);
      EXPECT_EQ(back.symbol_flags_1, 3);
      EXPECT_EQ(back.symbol_flags_2, 4);
      EXPECT_EQ(back.section_flags, 5);
      EXPECT_DOUBLE_EQ(back.symbol_scale, 2.5);
      EXPECT_EQ(back.style_handle, 0x51u);
      EXPECT_EQ(back.view_handle, 0x52u);
      EXPECT_EQ(back.int_value_1, 7);
      EXPECT_EQ(back.int_value_2, 8);
      EXPECT_EQ(back.vertex_count, static_cast<std::int32_t>(points));
      // Must be fatal, as the loop below indexes back.vertices up to `points`.
      ASSERT_EQ(back.vertices.size(), points);
      for (std::size_t i = 0; i < points; ++i) {
        EXPECT_EQ(back.vertices[i].label, line.vertices[i].label);
        EXPECT_EQ(back.vertices[i].position, line.vertices[i].position);
        EXPECT_EQ(back.vertices[i].offset, line.vertices[i].offset);
        EXPECT_EQ(back.vertices[i].vertex_flag, line.vertices[i].vertex_flag);
      }
    }
  }
}

TEST(ViewFrameWriters, DrawingViewKeepsItsRawDoublesAndHandles) {
  for (DwgVersion version : kFrameReleases) {
    if (version == DwgVersion::AC1014) continue;
    SCOPED_TRACE(static_cast<int>(version));
    CadDocument document = new_document();
    add_view_class(document, "DRAWINGVIEW", "AcDbViewBorder");
    // The coordinates run from 1 to 6 without repeats, so exchanged fields are caught. The scale
    // 0.125 and rotation 0.75 are exact in binary, which suits the plain equality checks.
    DrawingView view;
    view.flags = 6;
    view.border_min = {1, 2};
    view.border_max = {3, 4};
    view.reference_point = {5, 6};
    view.view_scale = 0.125;
    view.rotation = 0.75;
    view.handle_330 = 0x61;
    view.handle_340 = 0x62;
    const DrawingView back = frame_read_back<DrawingView>(document, CadEntity(view), version);
    EXPECT_EQ(back.flags, 6);
    EXPECT_EQ(back.border_min.x, 1);
    EXPECT_EQ(back.border_min.y, 2);
    EXPECT_EQ(back.border_max.x, 3);
    EXPECT_EQ(back.border_max.y, 4);
    EXPECT_EQ(back.reference_point.x, 5);
    EXPECT_EQ(back.reference_point.y, 6);
    EXPECT_EQ(back.view_scale, 0.125);
    EXPECT_EQ(back.rotation, 0.75);
    EXPECT_EQ(back.handle_330, 0x61u);
    EXPECT_EQ(back.handle_340, 0x62u);
  }
}

TEST(ViewFrameWriters, Ole2FrameModeCornersAndTrailingByte) {
  struct Case {
    bool paper_space;
    std::uint8_t object_type;
    bool paper_space_back;  // a mode of 1 reads back as paper space
    std::int16_t mode;      // the mode word written, kept as read
  };
  // Paper space overrides the object type in the mode: type 3 gives mode 1 there but 3 outside it.
  // Outside paper space type 1 gives mode 0, and types 2 and 3 give their own number.
  const Case cases[] = {{true, 3, true, 1}, {false, 1, false, 0}, {false, 2, false, 2}, {false, 3, false, 3}};
  for (DwgVersion version : kFrameReleases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(version) << " type " << int(c.object_type));
      Ole2Frame frame = Ole2Frame::new_default();
      frame.tile_mode[0] = c.paper_space;
      frame.object_type = c.object_type;
      frame.first_corner = {1, 5, 0};
      frame.second_corner = {4, 2, 0};
      frame.group_73 = 9;
      const Ole2Frame back = frame_read_back<Ole2Frame>(new_document(), CadEntity(frame), version);
      // For AC1014 the mode, the paper space flag and group 73 are expected back as 0 or false
      // whatever was set, while the corners and object type must still match.
      const bool with_mode = version != DwgVersion::AC1014;
      EXPECT_EQ(back.tile_mode[0], with_mode && c.paper_space_back);
      EXPECT_EQ(back.mode, with_mode ? c.mode : 0);
      // The object type reads back in every release, link and static frames too.
      EXPECT_EQ(back.object_type, c.object_type);
      EXPECT_EQ(back.group_73, with_mode ? 9 : 0);
      EXPECT_EQ(back.first_corner, frame.first_corner);
      EXPECT_EQ(back.second_corner, frame.second_corner);
    }
  }
}

TEST(ViewFrameWriters, EveryEntityKindOfTheseWritersHasARecord) {
  CadDocument document = new_document();
  // Set before the writer is created, since the writer is built from this document.
  document.version = DwgVersion::AC1018;
  auto writer = new_object_writer(document);
  ASSERT_TRUE(writer.ok());
  const CadEntity entities[] = {CadEntity(Ole2Frame::new_default()), CadEntity(DrawingView{}),
                                CadEntity(SectionLine::new_default()), CadEntity(Solid3D{}), CadEntity(Region{}),
                                CadEntity(kestrand::Body{}),
                                CadEntity(TableEntity::make(Vector3{}, 1, 1))};
  for (const CadEntity& entity : entities) {
    EXPECT_TRUE(entity_record_is_written(writer.value(), entity)) << static_cast<int>(entity.kind());
  }
}

}  // namespace
}  // namespace kestrand
