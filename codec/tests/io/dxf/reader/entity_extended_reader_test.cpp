// The extended entity reader: name matching, the common pairs, CAMERA, Format
// and the dynamic-block parameter and grip entities.
#include <gtest/gtest.h>

#include <vector>

#include "io/dxf/reader/section_reader/entity_extended.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::GroupPair;
using reader_test::PairSource;

TEST(EntityExtendedReader, NamesThatAreNoExtendedEntityReadNothing) {
  for (const char* name : {"CAMERAS", "CAM", "AcDbBlockAngularConstraintParameterEntity", "LINE"}) {
    PairSource source({{8, "L"}});
    const std::optional<ExtendedEntity> entity = reader_test::read_ok(read_extended_entity(source.stream(), name));
    EXPECT_FALSE(entity) << name;
    const std::optional<DxfPair> next = source.next();
    ASSERT_TRUE(next) << name;
    EXPECT_EQ(next->code, 8) << name << ": the stream is untouched";
  }
}

TEST(EntityExtendedReader, Camera) {
  PairSource source({{100, "AcDbCamera"}, {340, "2F"}, {340, "XYZ"}, {62, "-300"}, {370, "-3"}, {0, "LINE"}});
  const std::optional<ExtendedEntity> entity = reader_test::read_ok(read_extended_entity(source.stream(), "camera"));
  ASSERT_TRUE(entity);
  const ExtendedCamera* camera = std::get_if<ExtendedCamera>(&entity->payload);
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->view_handle, 0u) << "the second 340 replaces the first, and XYZ is the null handle";
  EXPECT_EQ(entity->common.color, CadColor::index(255));
  EXPECT_EQ(entity->common.line_weight, LineWeight::by_default());
  const std::optional<DxfPair> next = source.next();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->text, "LINE");
}

TEST(EntityExtendedReader, FormatKeepsEveryPair) {
  PairSource source({{5, "3A"}, {100, "AcDbFormat"}, {62, "257"}, {1, "text"}});
  const std::optional<ExtendedEntity> entity = reader_test::read_ok(read_extended_entity(source.stream(), "Format"));
  ASSERT_TRUE(entity);
  const ExtendedFormat* format = std::get_if<ExtendedFormat>(&entity->payload);
  ASSERT_TRUE(format);
  const std::vector<std::pair<std::int32_t, std::string>> expected{
      {5, "3A"}, {100, "AcDbFormat"}, {62, "257"}, {1, "text"}};
  EXPECT_EQ(format->pairs, expected);
  EXPECT_EQ(entity->common.handle, 0x3Au);
  EXPECT_EQ(entity->common.color, cad_color_from_number(257));
}

TEST(EntityExtendedReader, ParameterEntitiesKeepTheirCommonData) {
  PairSource source({{100, "AcDbEntity"}, {8, "Params"}});
  const std::optional<ExtendedEntity> entity =
      reader_test::read_ok(read_extended_entity(source.stream(), "XYPARAMETERENTITY"));
  ASSERT_TRUE(entity);
  const DynamicBlockEntity* dynamic = std::get_if<DynamicBlockEntity>(&entity->payload);
  ASSERT_TRUE(dynamic);
  EXPECT_EQ(dynamic->name, "XYPARAMETERENTITY");
  EXPECT_NE(dynamic->inner_tag, 16u);
  EXPECT_EQ(entity->common.layer.view(), "Params");

  PairSource broken(reader_test::dxf_text({{8, "L"}}) + reader_test::kBrokenPair);
  EXPECT_FALSE(read_extended_entity(broken.stream(), "FLIPGRIPENTITY").ok());
}

}  // namespace
}  // namespace kestrand
