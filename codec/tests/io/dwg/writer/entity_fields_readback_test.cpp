// Fields of entity records that only a value comparison shows: 2D vertex
// widths, attribute flags and the clip-mode bit of pictures, each written
// and read back through the DWG reader.
#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace kestrand
