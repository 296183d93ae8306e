// The extended entity reader: name matching, the common pairs, CAMERA, Format
// and the dynamic-block parameter and grip entities.
#include <gtest/gtest.h>

#include <vector>

#include "io/dxf/reader/section_reader/entity_extended.h"
#include "reader_entity_test_support.h"
#include "support/codec_lookups.h"

namespace kestrand {
namespace {

using reader_test::GroupPair;
using reader_test::PairSource;

// Feeds short lists of group pairs to the extended entity reader and checks the typed payload, the
// common data and the place where the stream is left. A test builds a PairSource, passes its
// stream and an entity name to read_extended_entity, and picks the payload out of the variant with
// get_if. Source and reader share one position, so a later source.next() shows what the reader
// left unread. The later tests go through read_extended, which returns the entity by value. The
// payload pointers point into that entity, so it has to stay a named local while they are used.
TEST(EntityExtendedReader, NamesThatAreNoExtendedEntityReadNothing) {
  // CAMERAS is one letter longer than CAMERA and CAM is a beginning of it, so a match by prefix in
  // either direction would fail here.
  for (const char* name : {"CAMERAS", "CAM", "AcDbBlockAngularConstraintParameterEntity", "LINE"}) {
    PairSource source({{8, "L"}});
    const std::optional<ExtendedEntity> entity = reader_test::read_ok(read_extended_entity(source.stream(), name));
    EXPECT_FALSE(entity) << name;
    // A rejected name must cost no pair, so that a caller can offer the same stream to another
    // reader. Had the 8 been taken, next() would have nothing to give.
    const std::optional<DxfPair> next = source.next();
    ASSERT_TRUE(next) << name;
    EXPECT_EQ(next->code, 8) << name << ": the stream is untouched";
  }
}

TEST(EntityExtendedReader, Camera) {
  // The 62 of -300 ends as colour index 255, held to the range and not wrapped to 300 - 256 = 44.
  // The 370 of -3 is the default line weight and not a width. The name on the next line is in
  // lower case, so matching ignores case.
  PairSource source({{100, "AcDbCamera"}, {340, "2F"}, {340, "XYZ"}, {62, "-300"}, {370, "-3"}, {0, "LINE"}});
  const std::optional<ExtendedEntity> entity = reader_test::read_ok(read_extended_entity(source.stream(), "camera"));
  ASSERT_TRUE(entity);
  const ExtendedCamera* camera = std::get_if<ExtendedCamera>(&entity->payload);
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->view_handle, 0u) << "the second 340 replaces the first, and XYZ is the null handle";
  EXPECT_EQ(entity->common.color, CadColor::index(255));
  EXPECT_EQ(entity->common.line_weight, LineWeight::by_default());
  // The 0 pair opens the next record. The reader has to stop in front of it, or the LINE would
  // lose its head.
  const std::optional<DxfPair> next = source.next();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->text, "LINE");

  // A single 340 shows that the handle is read as hexadecimal: 2F is 2 * 16 + 15 = 47. The drawing
  // above cannot show this, since its last 340 ends as 0.
  PairSource linked({{340, "2F"}});
  const std::optional<ExtendedEntity> one = reader_test::read_ok(read_extended_entity(linked.stream(), "CAMERA"));
  ASSERT_TRUE(one);
  EXPECT_EQ(std::get<ExtendedCamera>(one->payload).view_handle, 0x2Fu) << "340 names the linked view";
}

TEST(EntityExtendedReader, FormatKeepsThePairsWithAPositiveCode) {
  // A pair with a negative group code is no pair of the record and is not kept.
  PairSource source({{5, "3A"}, {100, "AcDbFormat"}, {-4, "stray"}, {62, "257"}, {1, "text"}});
  const std::optional<ExtendedEntity> entity = reader_test::read_ok(read_extended_entity(source.stream(), "Format"));
  ASSERT_TRUE(entity);
  const ExtendedFormat* format = std::get_if<ExtendedFormat>(&entity->payload);
  ASSERT_TRUE(format);
  // The kept pairs stand in file order and include the 5 and the 62, although these two also fill
  // the common handle and colour. Taking them out of the list once they are used would break this
  // comparison.
  const std::vector<std::pair<std::int32_t, std::string>> expected{
      {5, "3A"}, {100, "AcDbFormat"}, {62, "257"}, {1, "text"}};
  EXPECT_EQ(format->pairs, expected);
  EXPECT_EQ(entity->common.handle, 0x3Au);
  // The expected value comes from cad_color_from_number, so this checks that the 62 agrees with
  // that function, not which colour 257 gives.
  EXPECT_EQ(entity->common.color, cad_color_from_number(257));
}

TEST(EntityExtendedReader, ParameterEntitiesKeepTheirCommonData) {
  PairSource source({{100, "AcDbEntity"}, {8, "Params"}});
  const std::optional<ExtendedEntity> entity =
      reader_test::read_ok(read_extended_entity(source.stream(), "XYPARAMETERENTITY"));
  ASSERT_TRUE(entity);
  const DynamicBlockEntity* dynamic = std::get_if<DynamicBlockEntity>(&entity->payload);
  ASSERT_TRUE(dynamic);
  // The name is stored in the payload as well as being expressed by the tag, and the layer from
  // the 8 pair goes to the common data, not to the payload.
  EXPECT_EQ(dynamic->name, "XYPARAMETERENTITY");
  EXPECT_NE(dynamic->inner_tag, 16u);
  EXPECT_EQ(entity->common.layer.view(), "Params");

  // One good pair comes before the broken one, so the failure happens in the middle of the entity.
  // The reader has to report it and not return what it has gathered so far.
  PairSource broken(reader_test::dxf_text({{8, "L"}}) + reader_test::kBrokenPair);
  EXPECT_FALSE(read_extended_entity(broken.stream(), "FLIPGRIPENTITY").ok());
}

// Each parameter and grip entity is filed under the tag that names it again
// on output; the generic tag 16 would write every one as DYNAMICBLOCKENTITY.
TEST(EntityExtendedReader, ParameterEntitiesKeepTheirNameThroughTheirTag) {
  for (const char* name : {"ALIGNMENTPARAMETERENTITY", "BASEPOINTPARAMETERENTITY", "FLIPPARAMETERENTITY",
                           "LINEARPARAMETERENTITY", "POINTPARAMETERENTITY", "ROTATIONPARAMETERENTITY",
                           "VISIBILITYPARAMETERENTITY", "XYPARAMETERENTITY", "FLIPGRIPENTITY", "LINEARGRIPENTITY",
                           "POLARGRIPENTITY", "ROTATIONGRIPENTITY", "VISIBILITYGRIPENTITY", "XYGRIPENTITY"}) {
    PairSource source({{8, "L"}});
    const std::optional<ExtendedEntity> entity = reader_test::read_ok(read_extended_entity(source.stream(), name));
    ASSERT_TRUE(entity) << name;
    // The function is given the entity alone, so the name has to be recoverable from what the
    // reader stored in it.
    EXPECT_EQ(extended_entity_type_name(*entity), std::string_view(name));
  }
}

// Shared steps of the tests below. EXPECT is used because a gtest ASSERT can't return from a
// function with a result. After a failure the caller gets a default entity, which is why callers
// still assert the payload type before they use it.
ExtendedEntity read_extended(const std::vector<GroupPair>& pairs, std::string_view name) {
  PairSource source(pairs);
  std::optional<ExtendedEntity> entity = reader_test::read_ok(read_extended_entity(source.stream(), name));
  EXPECT_TRUE(entity) << name;
  return entity ? std::move(*entity) : ExtendedEntity{};
}

TEST(EntityExtendedReader, CoordinationModelPlacementAndUnitFactor) {
  std::vector<GroupPair> twenty{{100, "AcDbNavisworksModel"}, {340, "5C"}, {70, "3"}};
  // The value at position i is i itself, so matrix cell k must hold k + 1: m[0] is 1 and m[15] is
  // 16. The seventeenth 40 is the unit factor, and 18 to 20 must change neither.
  for (int i = 1; i <= 20; ++i) twenty.push_back({40, std::to_string(i) + ".0"});
  const ExtendedEntity full = read_extended(twenty, "NAVISWORKSMODEL");
  const auto* model = std::get_if<ExtendedCoordinationModel>(&full.payload);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->placement.m[0], 1.0);
  EXPECT_EQ(model->placement.m[15], 16.0);
  EXPECT_EQ(model->unit_factor, 17.0);
  EXPECT_EQ(model->definition_handle, 0x5Cu);
  EXPECT_EQ(model->value_70, 3);

  // Three values fill m[0] to m[2]. The rest is zero, even the diagonal cell m[5], so a short
  // matrix is not completed to an identity. The unit factor stays 1 when its 40 is missing. The
  // other spelling of the name gives the same payload type.
  const ExtendedEntity three = read_extended({{40, "1.0"}, {40, "2.0"}, {40, "3.0"}}, "COORDINATION_MODEL");
  const auto* short_model = std::get_if<ExtendedCoordinationModel>(&three.payload);
  ASSERT_TRUE(short_model);
  EXPECT_EQ(short_model->placement.m[2], 3.0);
  EXPECT_EQ(short_model->placement.m[3], 0.0);
  EXPECT_EQ(short_model->placement.m[5], 0.0);
  EXPECT_EQ(short_model->unit_factor, 1.0);
}

TEST(EntityExtendedReader, SequenceRecordsKeepTheirOwnFields) {
  // The expected record lists the kind, the file name, then the values of 70, 71, 40 and 41.
  // Fields that a record kind doesn't take are expected at zero or empty.
  struct Case {
    const char* name;
    std::vector<GroupPair> pairs;
    ExtendedLegacy expected;
  };
  // The pairs deliberately include groups that the record kind ignores. LOAD takes the 1 and drops
  // the 70, while REPEAT drops the 1, the 71 and the 41. JUMP stores its 90 in value_71: 7 is
  // kept, but -5 becomes 0. The closing record takes 70, 71, 40 and 41 and drops the 90.
  const std::vector<Case> cases = {
      {"JUMP", {{90, "-5"}, {40, "1.5"}, {41, "2.5"}}, {3, "", 0, 0, 1.5, 0.0}},
      {"JUMP", {{90, "7"}, {70, "2"}}, {3, "", 2, 7, 0.0, 0.0}},
      {"LOAD", {{1, "part.dwg"}, {70, "2"}}, {2, "part.dwg", 0, 0, 0.0, 0.0}},
      {"REPEAT", {{1, "part.dwg"}, {70, "2"}, {71, "4"}, {40, "1.0"}, {41, "2.0"}}, {0, "", 2, 0, 1.0, 0.0}},
      {"endrep", {{70, "2"}, {71, "4"}, {40, "1.0"}, {41, "2.0"}, {90, "9"}}, {1, "", 2, 4, 1.0, 2.0}},
  };
  for (const Case& c : cases) {
    const ExtendedEntity entity = read_extended(c.pairs, c.name);
    const auto* record = std::get_if<ExtendedLegacy>(&entity.payload);
    ASSERT_TRUE(record) << c.name;
    EXPECT_EQ(record->legacy_kind, c.expected.legacy_kind) << c.name;
    EXPECT_EQ(record->file_name, c.expected.file_name) << c.name;
    EXPECT_EQ(record->value_70, c.expected.value_70) << c.name;
    EXPECT_EQ(record->value_71, c.expected.value_71) << c.name;
    EXPECT_EQ(record->real_40, c.expected.real_40) << c.name;
    EXPECT_EQ(record->real_41, c.expected.real_41) << c.name;
  }
}

TEST(EntityExtendedReader, SectionObject) {
  // The same code means different things before and after a marker, so order matters here. The
  // first 11 and 21 get no 31, and the next 11 closes that vertex as (1, 2, 0); the 31 then closes
  // (3, 4, 5). In the back line the 12 and 32 come without a 22, and the final 12 and 22 are still
  // open when the 360 arrives.
  const ExtendedEntity entity = read_extended({{40, "9.0"},
                                               {62, "3"},
                                               {100, "AcDbEntity"},
                                               {62, "4"},
                                               {100, "AcDbSection"},
                                               {62, "5"},
                                               {1, "Cut"},
                                               {41, "2.5"},
                                               {10, "1.0"},
                                               {20, "0.0"},
                                               {92, "2"},
                                               {11, "1"},
                                               {21, "2"},
                                               {11, "3"},
                                               {21, "4"},
                                               {31, "5"},
                                               {12, "1"},
                                               {32, "5"},
                                               {12, "7"},
                                               {22, "8"},
                                               {360, "6D"}},
                                              "SECTIONOBJECT");
  const auto* section = std::get_if<ExtendedSectionObject>(&entity.payload);
  ASSERT_TRUE(section);
  EXPECT_EQ(section->top_height, 0.0) << "40 before the section marker is not the top height";
  EXPECT_EQ(section->bottom_height, 2.5);
  EXPECT_EQ(entity.common.color, CadColor::index(4)) << "62 under AcDbEntity is the entity's colour";
  EXPECT_EQ(section->indicator_color, CadColor::index(5));
  EXPECT_EQ(section->name, "Cut");
  // The 10 and 20 come without a 30, so the missing Z counts as zero.
  EXPECT_EQ(section->vertical_direction, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(section->vertices, (std::vector<Vector3>{{1, 2, 0}, {3, 4, 5}}));
  EXPECT_EQ(section->back_line_vertices, (std::vector<Vector3>{{0, 0, 0}, {7, 8, 0}}))
      << "a vertex closed by 32 without Y is the origin; the last one is kept at the end";
  EXPECT_EQ(section->geometry_settings_handle, 0x6Du);
}

// The section object's own values under its marker, each of its own, so a
// value read into a neighbouring field shows.
TEST(EntityExtendedReader, EverySectionObjectValueLandsInItsField) {
  // Here the 40 follows the section marker, so 7.5 is kept as the top height, unlike in the test
  // above.
  const ExtendedEntity entity = read_extended({{100, "AcDbSection"}, {40, "7.5"}, {41, "2.5"}, {70, "6"},
                                               {90, "8"}, {91, "9"}, {360, "6D"}, {62, "5"}, {1, "Cut"}},
                                              "SECTIONOBJECT");
  const auto* section = std::get_if<ExtendedSectionObject>(&entity.payload);
  ASSERT_TRUE(section);
  EXPECT_EQ(section->top_height, 7.5);
  EXPECT_EQ(section->bottom_height, 2.5);
  EXPECT_EQ(section->value_70, 6);
  EXPECT_EQ(section->state, 8);
  EXPECT_EQ(section->flags, 9);
  EXPECT_EQ(section->geometry_settings_handle, 0x6Du);
  EXPECT_EQ(section->indicator_color, CadColor::index(5));
  EXPECT_EQ(section->name, "Cut");
}

TEST(EntityExtendedReader, OleFrameWithUnreadableBytes) {
  // The 310 text has blanks around it and a G, which is no hexadecimal digit. The read must still
  // succeed and go on, as the layer from the later 8 shows.
  const ExtendedEntity entity =
      read_extended({{70, "2"}, {71, "1"}, {90, "6"}, {310, " 0G1B2 "}, {8, "Frames"}}, "OLEFRAME");
  const auto* frame = std::get_if<ExtendedOleFrame>(&entity.payload);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->value_70, 2);
  EXPECT_EQ(frame->value_71, 1);
  EXPECT_EQ(entity.common.layer.view(), "Frames");
}

}  // namespace
}  // namespace kestrand
