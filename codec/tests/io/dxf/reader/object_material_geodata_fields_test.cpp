// MATERIAL keeps the later part's normal map strength (465) and method (271),
// which before the later part are not its own; GEODATA records whether it
// held a civil data block.
#include <gtest/gtest.h>

#include <string>

#include "reader_object_test_support.h"

namespace kestrand {
namespace {

using testing::object_at;
using testing::read_objects;

TEST(ReaderMaterialNormalMap, StrengthAndMethodOnlyInTheLaterPart) {
  struct Case {
    const char* name;
    const char* body;
    double strength;
    std::int16_t method;
    std::uint8_t bump_tiling;
  };
  const Case cases[] = {
      {"after the later part begins", "290\n1\n465\n0.25\n271\n3\n", 0.25, 3, 1},
      {"before it 271 is the bump map's tiling and 465 passed over", "465\n0.25\n271\n3\n290\n1\n", 1.0, 0, 3},
      {"a value of the wrong type", "460\n50\n465\nhigh\n271\n99999\n", 0.0, 0, 1},
  };
  for (const Case& c : cases) {
    const auto run = read_objects(std::string("0\nMATERIAL\n5\n1\n1\nM\n") + c.body);
    const Material* m = object_at<Material>(run, 1);
    ASSERT_NE(m, nullptr) << c.name;
    EXPECT_EQ(m->normal_map_strength, c.strength) << c.name;
    EXPECT_EQ(m->normal_map_method, c.method) << c.name;
    EXPECT_EQ(m->channels[4].tiling, c.bump_tiling) << c.name;
  }
}

TEST(ReaderMaterialText, NameAndDescriptionEachKeepTheirOwnGroup) {
  // Group 1 is the material's name and group 2 its description, in either order.
  for (const char* body : {"1\nSteel\n2\nBrushed plate\n", "2\nBrushed plate\n1\nSteel\n"}) {
    const auto run = read_objects(std::string("0\nMATERIAL\n5\n1\n") + body);
    const Material* m = object_at<Material>(run, 1);
    ASSERT_NE(m, nullptr) << body;
    EXPECT_EQ(m->name, "Steel") << body;
    EXPECT_EQ(m->description, "Brushed plate") << body;
  }
}

TEST(ReaderGeoDataCivilBlock, FlagFollowsTheExactBeginText) {
  struct Case {
    const char* text;
    bool civil;
  };
  for (const Case& c : {Case{"CIVIL3D_DATA_BEGIN", true}, Case{"civil3d_data_begin", false}, Case{"OTHER", false}}) {
    const auto run = read_objects(std::string("0\nGEODATA\n5\n1\n90\n1\n3\n") + c.text + "\n4\nCIVIL3D_DATA_END\n");
    const GeoData* geo = object_at<GeoData>(run, 1);
    ASSERT_NE(geo, nullptr) << c.text;
    EXPECT_EQ(geo->has_civil_data, c.civil) << c.text;
  }
}

// A mesh point needs its source X, source Y and destination X before a real
// destination Y, and a face its first and second index before the third;
// 24 and 99 clear what was pending either way. Incomplete points and faces
// leave the record as if they were not there.
TEST(ReaderGeoDataMesh, IncompletePointsAndFacesAreLeftOut) {
  const std::string head = "0\nGEODATA\n5\n1\n90\n2\n";
  const std::string complete = "13\n1.0\n23\n2.0\n14\n3.0\n24\n4.0\n97\n0\n98\n1\n99\n2\n";
  const std::string incomplete[] = {
      "13\n5.0\n23\n6.0\n24\n7.0\n",            // no destination X
      "23\n6.0\n14\n8.0\n24\n7.0\n",            // no source X
      "13\n5.0\n14\n8.0\n24\n7.0\n",            // no source Y
      "13\n5.0\n23\n6.0\n14\n8.0\n24\nx\n",   // destination Y not a real
      "13\n5.0\n23\n6.0\n14\n8.0\n24\nx\n24\n7.0\n",  // cleared by the bad 24
      "98\n1\n99\n2\n",                           // no first index
      "97\n0\n98\n1\n99\nx\n99\n2\n",         // cleared by the bad 99
  };
  const auto run = read_objects(head + complete);
  const GeoData* plain = object_at<GeoData>(run, 1);
  ASSERT_NE(plain, nullptr);
  // A second complete point and face do count.
  const auto twice = read_objects(head + complete + complete);
  ASSERT_NE(object_at<GeoData>(twice, 1), nullptr);
  EXPECT_NE(object_at<GeoData>(twice, 1)->data.items, plain->data.items);
  for (const std::string& extra : incomplete) {
    SCOPED_TRACE(extra);
    for (const std::string& body : {extra + complete, complete + extra}) {
      const auto other = read_objects(head + body);
      const GeoData* geo = object_at<GeoData>(other, 1);
      ASSERT_NE(geo, nullptr);
      EXPECT_EQ(geo->data.items, plain->data.items);
    }
  }
}

}  // namespace
}  // namespace kestrand
