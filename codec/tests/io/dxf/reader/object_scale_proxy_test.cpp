// SCALE and ACAD_PROXY_OBJECT records read from hand-written pairs.
#include <gtest/gtest.h>

#include <string>

#include "object_round_trip_support.h"

namespace kestrand {
namespace {

using testing::object_at;
using testing::read_objects;

// An empty record still yields an object, found under handle 0 because no group 5 was given, and
// it shows the defaults. The second record replaces each asserted default with another value, so a
// default left in place by mistake is noticed.
TEST(ObjectScaleProxy, ScaleKeepsItsOwnGroups) {
  const auto empty = read_objects("0\nSCALE\n");
  ASSERT_EQ(empty.error, "");
  const Scale* defaults = object_at<Scale>(empty, 0);
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults->name, "1:1");
  EXPECT_EQ(defaults->paper_units, 1.0);
  EXPECT_EQ(defaults->drawing_units, 1.0);
  EXPECT_TRUE(defaults->unit_scale);

  // The handle "+2A" is read with its plus sign. The 330 inside the braces is a reactor, so the
  // owner comes from the one after them. The empty 300 counts as a given name and replaces "1:1".
  const auto run = read_objects(
      "0\nSCALE\n5\n+2A\n102\n{ACAD_REACTORS\n330\n11\n102\n}\n330\n1F\n100\nAcDbScale\n70\n0\n300\n\n"
      "140\n2\n141\n50\n290\n0\n");
  const Scale* scale = object_at<Scale>(run, 0x2A);
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->common.owner, 0x1Fu) << "the last 330";
  EXPECT_EQ(scale->name, "");
  EXPECT_EQ(scale->drawing_units, 50.0);
  EXPECT_EQ(scale->paper_units, 2.0);
  EXPECT_FALSE(scale->unit_scale);
}

TEST(ObjectScaleProxy, ProxyObjectGroupsAndReferences) {
  const auto run = read_objects(
      "0\nACAD_PROXY_OBJECT\n5\n2A\n5\n3B\n102\n{ACAD_REACTORS\n330\nA\n102\n}\n102\n{ACAD_XDICTIONARY\n360\n44\n"
      "102\n}\n330\n1F\n100\nAcDbProxyObject\n90\n499\n91\n512\n95\n262171\n70\n1\n93\n20\n96\n9\n"
      "310\n0102030405\n330\n2B\n340\n2C\n350\n2D\n360\n2E\n");
  ASSERT_EQ(run.error, "");
  const ProxyObject* proxy = object_at<ProxyObject>(run, 0x2A);
  ASSERT_NE(proxy, nullptr) << "a second 5 does not move the handle";
  // Groups inside the two braces stay out of the reference list, and so does the 330 before the
  // AcDbProxyObject marker, which is the owner.
  EXPECT_EQ(proxy->common.reactors, (std::vector<std::uint64_t>{0xA}));
  EXPECT_EQ(proxy->common.owner, 0x1Fu);
  EXPECT_EQ(proxy->common.extension_dictionary, std::optional<std::uint64_t>(0x44));
  EXPECT_EQ(proxy->object_references, (std::vector<std::uint64_t>{0x2B, 0x2C, 0x2D, 0x2E}));
  // Runs parallel to object_references, one kind for each handle: 330 gives 3, 340 gives 4, 350
  // gives 1 and 360 gives 2.
  EXPECT_EQ(proxy->reference_kinds, (std::vector<std::uint8_t>{3, 4, 1, 2}));
  EXPECT_EQ(proxy->class_number, 512);
  EXPECT_EQ(proxy->data_format, 1);
  // 9 string bits take the last two bytes; the data keeps 20 bits of three.
  EXPECT_EQ(proxy->data, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(proxy->data_bits, 20u);
  EXPECT_EQ(proxy->string_data, (std::vector<std::uint8_t>{4, 5}));
  EXPECT_EQ(proxy->string_data_bits, 9u);
  // 95 = 4 * 65536 + 27: the low half 27, the high half 4.
  EXPECT_EQ(proxy->drawing_format, 4 * 65536 + 27);
  EXPECT_EQ(proxy->version_code, 27);
  EXPECT_EQ(proxy->maintenance_version, 4);

  // Declared sizes beyond the bytes read are cut to them (written back, four
  // billion bits would be 512 MiB of zeros).
  const auto oversized = read_objects("0\nACAD_PROXY_OBJECT\n5\n2A\n93\n4000000000\n96\n4000000000\n310\n0102\n");
  const ProxyObject* cut = object_at<ProxyObject>(oversized, 0x2A);
  ASSERT_NE(cut, nullptr);
  // Two bytes hold 16 bits, so both sizes drop from four billion to 16. The string then takes the
  // last two bytes, which here are all there are.
  EXPECT_EQ(cut->data_bits, 16u);
  EXPECT_EQ(cut->string_data_bits, 16u);
  EXPECT_EQ(cut->string_data, (std::vector<std::uint8_t>{1, 2}));

  const auto halves = read_objects("0\nACAD_PROXY_OBJECT\n5\n2A\n95\n7\n71\n5\n97\n3\n");
  const ProxyObject* rebuilt = object_at<ProxyObject>(halves, 0x2A);
  ASSERT_NE(rebuilt, nullptr);
  // The halves in 71 and 97 win over the 7 of group 95: 3 * 65536 + 5 = 196613.
  EXPECT_EQ(rebuilt->drawing_format, 3 * 65536 + 5);
}

// A string stream kept apart in 311 chunks before the data's 310 chunks is the
// string data; the 310 chunks are the whole object data.
TEST(ObjectScaleProxy, ProxyObjectStringStreamIn311Chunks) {
  const auto run = read_objects(
      "0\nACAD_PROXY_OBJECT\n5\n2A\n330\n1F\n100\nAcDbProxyObject\n90\n499\n91\n512\n95\n6946847\n70\n0\n"
      "162\n12\n311\n0102\n311\nZZ\n161\n20\n310\n030405\n340\n2C\n94\n0\n");
  // The chunk "ZZ" is no hexadecimal text; it adds no bytes and raises no error.
  ASSERT_EQ(run.error, "");
  const ProxyObject* proxy = object_at<ProxyObject>(run, 0x2A);
  ASSERT_NE(proxy, nullptr);
  // With 311 chunks present nothing is split off the end of the 310 bytes. All three stay data,
  // and the declared 20 and 12 bits fit into 24 and 16.
  EXPECT_EQ(proxy->data, (std::vector<std::uint8_t>{3, 4, 5}));
  EXPECT_EQ(proxy->data_bits, 20u);
  EXPECT_EQ(proxy->string_data, (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(proxy->string_data_bits, 12u);
  EXPECT_EQ(proxy->object_references, (std::vector<std::uint64_t>{0x2C}));

  // Each declared size is cut to its own bytes.
  const auto oversized =
      read_objects("0\nACAD_PROXY_OBJECT\n5\n2A\n162\n4000000000\n311\n01\n161\n4000000000\n310\n0203\n");
  const ProxyObject* cut = object_at<ProxyObject>(oversized, 0x2A);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->data, (std::vector<std::uint8_t>{2, 3}));
  EXPECT_EQ(cut->data_bits, 16u);
  EXPECT_EQ(cut->string_data, (std::vector<std::uint8_t>{1}));
  EXPECT_EQ(cut->string_data_bits, 8u);

  // Written back, the string bytes follow the data bytes in one 310 run, which
  // reads back as the same record.
  const std::string record =
      "0\nACAD_PROXY_OBJECT\n5\n2A\n330\n1F\n100\nAcDbProxyObject\n90\n499\n91\n512\n95\n6946847\n70\n0\n"
      "162\n16\n311\n0102\n161\n24\n310\n030405\n340\n2C\n94\n0\n";
  const std::string joined =
      "0\nACAD_PROXY_OBJECT\n5\n2A\n330\n1F\n100\nAcDbProxyObject\n90\n499\n91\n512\n95\n6946847\n70\n0\n"
      "162\n16\n161\n24\n310\n0304050102\n340\n2C\n94\n0\n";
  // Both sizes fill whole bytes here (16 bits for 0102, 24 for 030405), so the joined run can be
  // divided again without loss. The groups 161 and 162 keep their values and the 311 group
  // disappears.
  EXPECT_EQ(testing::round_trip_groups(record, DwgVersion::AC1024), testing::normal_groups(joined));
  const auto apart = read_objects(record, DwgVersion::AC1024);
  const auto again = read_objects(joined, DwgVersion::AC1024);
  ASSERT_NE(object_at<ProxyObject>(apart, 0x2A), nullptr);
  ASSERT_NE(object_at<ProxyObject>(again, 0x2A), nullptr);
  // The joined form has five bytes; the 16 string bits take the last two and leave 030405 as data,
  // so the whole records compare equal.
  EXPECT_EQ(*object_at<ProxyObject>(again, 0x2A), *object_at<ProxyObject>(apart, 0x2A));
}

// For this version the data size stands in group 93, and 24 bits match the three bytes exactly.
// The comparison covers the order of the groups too, and an extra group from the writer would also
// fail it.
TEST(ObjectScaleProxy, WrittenProxyObjectEqualsItsInput) {
  const std::string record =
      "0\nACAD_PROXY_OBJECT\n5\n2A\n330\n1F\n100\nAcDbProxyObject\n90\n499\n91\n512\n95\n262171\n70\n0\n"
      "93\n24\n310\n010203\n330\n2B\n340\n2C\n94\n0\n";
  EXPECT_EQ(testing::round_trip_groups(record, DwgVersion::AC1018), testing::normal_groups(record));
}

}  // namespace
}  // namespace kestrand
