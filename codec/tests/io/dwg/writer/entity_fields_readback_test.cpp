// Fields of entity records that only a value comparison shows: 2D vertex
// widths, attribute flags and the clip-mode bit of pictures, each written
// and read back through the DWG reader.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "io/dwg/object_writer_readback.h"

namespace kestrand {
namespace {


void add_picture_class(CadDocument& document, const char* name, const char* cpp_name) {
  DxfClass c = DxfClass::make(name, cpp_name);
  c.is_an_entity = true;
  c.item_class_id = 498;
  c.class_number = static_cast<std::int16_t>(500 + document.classes.classes.size());
  document.classes.push_class(std::move(c));
}

// Equal widths travel as one negated value, others as two.
TEST(Vertex2DRecord, WidthsComeBack) {
  const std::pair<double, double> widths[] = {{2.0, 2.0}, {0.0, 0.0}, {1.0, 3.0}, {0.0, 4.0}};
  Polyline2D polyline;
  for (const auto& [start, end] : widths) {
    Vertex2D vertex;
    vertex.location = Vector3{start, end, 0.0};
    vertex.start_width = start;
    vertex.end_width = end;
    polyline.vertices.push_back(vertex);
  }
  for (DwgVersion target : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    auto added = document.add_entity(CadEntity(polyline));
    ASSERT_TRUE(added.ok());
    const Polyline2D back = read_back_entity<Polyline2D>(document, added.value(), target);
    ASSERT_EQ(back.vertices.size(), polyline.vertices.size());
    for (std::size_t i = 0; i < polyline.vertices.size(); ++i) {
      EXPECT_EQ(back.vertices[i].start_width, polyline.vertices[i].start_width) << i;
      EXPECT_EQ(back.vertices[i].end_width, polyline.vertices[i].end_width) << i;
    }
  }
}

TEST(AttributeRecords, FlagsComeBackOneByOne) {
  struct Case {
    const char* name;
    bool AttDef::*flag;
  };
  const Case cases[] = {{"invisible", &AttDef::invisible}, {"constant", &AttDef::constant},
                        {"verify", &AttDef::verify},       {"preset", &AttDef::preset},
                        {"value 16", &AttDef::flag_bit4},  {"value 128", &AttDef::flag_bit7}};
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    for (const Case& set : cases) {
      SCOPED_TRACE(std::string(set.name) + " " + std::to_string(static_cast<int>(target)));
      AttDef definition;
      definition.tag = "TAG";
      definition.prompt = "Prompt";
      definition.*set.flag = true;
      CadDocument document = new_document();
      auto added = document.add_entity(CadEntity(definition));
      ASSERT_TRUE(added.ok());
      const AttDef back = read_back_entity<AttDef>(document, added.value(), target);
      for (const Case& c : cases) EXPECT_EQ(back.*c.flag, c.flag == set.flag) << c.name;
      EXPECT_EQ(back.prompt, "Prompt");
    }
  }
}

// A multiline definition read without its own MText record gets one built
// from its text when written: the reader finds the text and the fields after it.
TEST(AttributeRecords, MultilineWithoutMTextIsWrittenWithABuiltOne) {
  AttDef definition;
  definition.tag = "TAG";
  definition.prompt = "Prompt";
  definition.text = "First\\PSecond";
  definition.height = 3.5;
  definition.is_multiline = true;
  definition.mtext_flag = 2;
  CadDocument document = new_document();
  auto added = document.add_entity(CadEntity(definition));
  ASSERT_TRUE(added.ok());
  const AttDef back = read_back_entity<AttDef>(document, added.value(), DwgVersion::AC1032);
  ASSERT_TRUE(back.embedded_mtext);
  EXPECT_EQ(back.embedded_mtext->text, "First\\PSecond");
  EXPECT_EQ(back.embedded_mtext->height, 3.5);
  EXPECT_EQ(back.tag, "TAG");
  EXPECT_EQ(back.prompt, "Prompt");
}

// The clip-mode bit exists from AC1024 only; before it the rest of the
// record must still line up.
TEST(PictureRecords, ClipModeBitFromAc1024) {
  for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    add_picture_class(document, "WIPEOUT", "AcDbWipeout");
    Wipeout wipeout;
    wipeout.clip_mode = true;
    wipeout.clip_boundary_type = 2;
    wipeout.clip_boundary = {{0.0, 0.0}, {2.0, 0.0}, {1.0, 3.0}};
    wipeout.brightness = 70;
    auto added = document.add_entity(CadEntity(wipeout));
    ASSERT_TRUE(added.ok());
    const Wipeout back = read_back_entity<Wipeout>(document, added.value(), target);
    EXPECT_EQ(back.clip_mode, target >= DwgVersion::AC1024);
    EXPECT_EQ(back.clip_boundary_type, 2);
    EXPECT_EQ(back.clip_boundary, wipeout.clip_boundary);
    EXPECT_EQ(back.brightness, 70);
  }
}

// The data flags leave out the oblique angle only when it is 0.0 and the
// rotation only when it is 0.0, each on its own.
TEST(TextRecord, ObliqueAndRotationLeftOutOneByOne) {
  const std::pair<double, double> cases[] = {{0.0, 0.25}, {0.5, 0.0}, {0.5, 0.25}};
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    for (const auto& [rotation, oblique] : cases) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(target) << " " << rotation << " " << oblique);
      Text text;
      text.text = "slanted";
      text.insertion_point = Vector3{1.0, 2.0, 0.0};
      text.height = 2.5;
      text.rotation = rotation;
      text.oblique_angle = oblique;
      CadDocument document = new_document();
      auto added = document.add_entity(CadEntity(text));
      ASSERT_TRUE(added.ok());
      const Text back = read_back_entity<Text>(document, added.value(), target);
      EXPECT_EQ(back.rotation, rotation);
      EXPECT_EQ(back.oblique_angle, oblique);
      EXPECT_EQ(back.height, 2.5);
    }
  }
}

// A stored x axis that disagrees with the rotation gives way to the
// direction of the rotation.
TEST(MTextRecord, RotationWinsOverADisagreeingXAxis) {
  MText mtext = MText::make("turned", Vector3{});
  mtext.rotation = std::numbers::pi / 2.0;
  mtext.x_axis_direction = Vector3{1.0, 0.0, 0.0};
  for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    auto added = document.add_entity(CadEntity(mtext));
    ASSERT_TRUE(added.ok());
    const MText back = read_back_entity<MText>(document, added.value(), target);
    EXPECT_NEAR(back.rotation, std::numbers::pi / 2.0, 1e-12);
  }
}

// Dynamic columns without auto height count their heights, whatever column
// count the entity keeps.
TEST(MTextRecord, DynamicColumnsCountTheirHeights) {
  MText mtext = MText::make("columns", Vector3{});
  mtext.column_type = 2;
  mtext.column_auto_height = false;
  mtext.column_count = 0;
  mtext.column_width = 10.0;
  mtext.column_heights = {3.0, 4.0, 5.0};
  CadDocument document = new_document();
  auto added = document.add_entity(CadEntity(mtext));
  ASSERT_TRUE(added.ok());
  const MText back = read_back_entity<MText>(document, added.value(), DwgVersion::AC1032);
  EXPECT_EQ(back.column_type, 2);
  EXPECT_EQ(back.column_heights, (std::vector<double>{3.0, 4.0, 5.0}));
  EXPECT_EQ(back.text, "columns");
}

// The MTEXT of a multiline definition written to AC1032 keeps a background
// of flags 0x10 (the frame alone) with its scale, and the definition keeps its
// stored MTEXT type byte.
TEST(AttributeRecords, EmbeddedMTextFrameBackgroundAndTypeByte) {
  AttDef definition;
  definition.tag = "TAG";
  definition.prompt = "Prompt";
  definition.text = "One\\PTwo";
  definition.is_multiline = true;
  definition.mtext_flag = 4;
  MText mtext = MText::make("One\\PTwo", Vector3{});
  mtext.background_fill_flags = 0x10;
  mtext.background_scale = 2.25;
  definition.embedded_mtext = mtext;
  CadDocument document = new_document();
  auto added = document.add_entity(CadEntity(definition));
  ASSERT_TRUE(added.ok());
  const AttDef back = read_back_entity<AttDef>(document, added.value(), DwgVersion::AC1032);
  ASSERT_TRUE(back.embedded_mtext);
  EXPECT_EQ(back.embedded_mtext->background_fill_flags, 0x10);
  EXPECT_EQ(back.embedded_mtext->background_scale, 2.25);
  EXPECT_EQ(back.mtext_flag, 4);
  EXPECT_EQ(back.tag, "TAG");
  EXPECT_EQ(back.prompt, "Prompt");
}

// The extents width (DXF 42) and height (DXF 43) come back in their own
// fields, from the MTEXT record (height first) and from the embedded MTEXT of
// a multiline attribute (width first).
TEST(MTextRecord, ExtentsComeBackInTheirFields) {
  MText mtext = MText::make("extents", Vector3{});
  mtext.horizontal_width = 7.5;
  mtext.vertical_height = 3.25;
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    auto added = document.add_entity(CadEntity(mtext));
    ASSERT_TRUE(added.ok());
    const MText back = read_back_entity<MText>(document, added.value(), target);
    EXPECT_EQ(back.horizontal_width, 7.5);
    EXPECT_EQ(back.vertical_height, 3.25);
  }
  AttDef definition;
  definition.tag = "TAG";
  definition.text = "extents";
  definition.is_multiline = true;
  definition.embedded_mtext = mtext;
  CadDocument document = new_document();
  auto added = document.add_entity(CadEntity(definition));
  ASSERT_TRUE(added.ok());
  const AttDef back = read_back_entity<AttDef>(document, added.value(), DwgVersion::AC1032);
  ASSERT_TRUE(back.embedded_mtext);
  EXPECT_EQ(back.embedded_mtext->horizontal_width, 7.5);
  EXPECT_EQ(back.embedded_mtext->vertical_height, 3.25);
}

// A leader's path kind and hookline and arrowhead bits come back; its text
// height and width go out only before AC1024, so the bits after them stay in
// place in every release.
TEST(LeaderRecord, PathAndTailBitsComeBackInEveryRelease) {
  Leader leader;
  leader.vertices = {Vector3{0, 0, 0}, Vector3{4, 3, 0}, Vector3{6, 3, 0}};
  leader.spline_path = true;
  leader.hookline_on_x_direction = true;
  leader.arrowhead_enabled = false;
  leader.text_height = 3.5;
  leader.text_width = 12.0;
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    auto added = document.add_entity(CadEntity(leader));
    ASSERT_TRUE(added.ok());
    const Leader back = read_back_entity<Leader>(document, added.value(), target);
    EXPECT_TRUE(back.spline_path);
    EXPECT_TRUE(back.hookline_on_x_direction);
    EXPECT_FALSE(back.arrowhead_enabled);
    EXPECT_EQ(back.vertices, leader.vertices);
  }
}

// A viewport that is off carries status bit 17; its named and base UCS
// references come back each in its place.
TEST(ViewportRecord, OffStateAndUcsReferencesComeBack) {
  Viewport viewport;
  viewport.center = {5, 5, 0};
  viewport.width = 10;
  viewport.height = 8;
  viewport.is_on = false;
  viewport.named_ucs_handle = 0xA1;
  viewport.base_ucs_handle = 0xA2;
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    CadDocument document = new_document();
    viewport.common.owner_handle = document.block_records.get("*Paper_Space")->handle;
    auto added = document.add_entity(CadEntity(viewport));
    ASSERT_TRUE(added.ok());
    const Viewport back = read_back_entity<Viewport>(document, added.value(), target);
    EXPECT_FALSE(back.is_on);
    EXPECT_TRUE(back.status_flags[17]);
    EXPECT_EQ(back.named_ucs_handle.value_or(0), 0xA1u);
    EXPECT_EQ(back.base_ucs_handle.value_or(0), 0xA2u);
  }
}

// A shape references its shape-file style.
TEST(ShapeRecord, StyleReferenceComesBack) {
  CadDocument document = new_document();
  TextStyleRecord shapes;
  shapes.name = "SHAPES";
  shapes.shape_file = true;
  shapes.font_file = "ltypeshp.shx";
  shapes.handle = document.take_handle();
  const std::uint64_t style = shapes.handle;
  ASSERT_TRUE(document.text_styles.add(std::move(shapes)).ok());
  Shape shape;
  shape.shape_number = 132;
  shape.size = 2.0;
  shape.style_handle = style;
  auto added = document.add_entity(CadEntity(shape));
  ASSERT_TRUE(added.ok());
  const Shape back = read_back_entity<Shape>(document, added.value(), DwgVersion::AC1018);
  EXPECT_EQ(back.style_handle.value_or(0), style);
  EXPECT_EQ(back.shape_number, 132);
}

}  // namespace
}  // namespace kestrand
