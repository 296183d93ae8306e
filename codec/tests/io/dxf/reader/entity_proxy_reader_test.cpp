// ACAD_PROXY_ENTITY through the extended entity reader: the graphics and data
// buffers and their sizes, the references, the versions and the codec's own
// registered-class record.
#include <gtest/gtest.h>

#include <vector>

#include "io/dwg/registered_class_blob.h"
#include "io/dxf/reader/section_reader/entity_extended.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::GroupPair;
using reader_test::PairSource;

ExtendedEntity read_proxy(const std::vector<GroupPair>& pairs) {
  PairSource source(pairs);
  std::optional<ExtendedEntity> entity =
      reader_test::read_ok(read_extended_entity(source.stream(), "ACAD_PROXY_ENTITY"));
  EXPECT_TRUE(entity);
  return entity ? std::move(*entity) : ExtendedEntity{};
}

ExtendedProxyEntity proxy_of(const ExtendedEntity& entity) {
  const auto* proxy = std::get_if<ExtendedProxyEntity>(&entity.payload);
  EXPECT_TRUE(proxy);
  return proxy != nullptr ? *proxy : ExtendedProxyEntity{};
}

using Bytes = std::vector<std::uint8_t>;

TEST(EntityProxyReader, BuffersAndSizes) {
  const struct {
    std::vector<GroupPair> pairs;
    Bytes graphics;
    Bytes entity_data;
    std::uint32_t data_bits;
    Bytes string_data;
  } cases[] = {
      // The second chunk goes to the graphics whole; the cut does not move
      // its rest to the entity data.
      {{{92, "4"}, {310, "010203"}, {310, "040506"}, {93, "16"}, {310, "0708"}}, {1, 2, 3, 4}, {7, 8}, 16, {}},
      // No graphics size: the chunks before the data sizes are lost.
      {{{310, "010203"}, {310, "040506"}, {93, "8"}, {310, "07"}}, {}, {7}, 8, {}},
      // The string data is the tail of the data bytes; bits past each
      // declared total are not kept.
      {{{93, "20"}, {96, "9"}, {310, "0102030405"}}, {}, {1, 2, 0}, 20, {4, 0}},
      {{{93, "24"}, {96, "16"}, {310, "0102030405"}}, {}, {1, 2, 3}, 24, {4, 5}},
      // Declared sizes beyond the bytes read are cut to them (written back,
      // four billion bits would be 512 MiB of zeros).
      {{{93, "4000000000"}, {310, "0102"}}, {}, {1, 2}, 16, {}},
      {{{93, "8"}, {96, "4000000000"}, {310, "0102"}}, {}, {0}, 8, {1, 2}},
      // A string stream kept apart in 311 chunks, before the data's 310
      // chunks: the 310 chunks are the whole entity data.
      {{{160, "2"}, {310, "AABB"}, {162, "16"}, {311, "01"}, {311, "02"}, {161, "20"}, {310, "030405"}},
       {0xAA, 0xBB},
       {3, 4, 0},
       20,
       {1, 2}},
      // Its declared size is cut to the 311 bytes, not to the data's.
      {{{96, "4000000000"}, {311, "01"}, {93, "24"}, {310, "030405"}}, {}, {3, 4, 5}, 24, {1}},
      // Under the AcDbEntity marker a 311 chunk is still entity graphics.
      {{{100, "AcDbEntity"}, {92, "2"}, {311, "CCDD"}, {100, "AcDbProxyEntity"}, {93, "8"}, {310, "07"}},
       {},
       {7},
       8,
       {}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ExtendedProxyEntity proxy = proxy_of(read_proxy(cases[i].pairs));
    EXPECT_EQ(join_binary_chunks(proxy.graphics), cases[i].graphics) << "case " << i;
    EXPECT_EQ(join_binary_chunks(proxy.entity_data), cases[i].entity_data) << "case " << i;
    EXPECT_EQ(proxy.entity_data.total_bits, cases[i].data_bits) << "case " << i;
    EXPECT_EQ(join_binary_chunks(proxy.string_data), cases[i].string_data) << "case " << i;
  }
  const ExtendedProxyEntity tail = proxy_of(read_proxy({{93, "20"}, {96, "9"}, {310, "0102030405"}}));
  ASSERT_EQ(tail.entity_data.chunks.size(), 1u);
  EXPECT_EQ(tail.entity_data.chunks[0].bit_count, 20u) << "the chunk stops at the declared total";
  EXPECT_EQ(tail.string_data.total_bits, 9u);
  EXPECT_EQ(tail.entity_data.flag, 1);

  const ExtendedProxyEntity apart =
      proxy_of(read_proxy({{96, "4000000000"}, {311, "01"}, {93, "24"}, {310, "030405"}}));
  EXPECT_EQ(apart.string_data.total_bits, 8u);
  EXPECT_EQ(apart.string_data_bits, 8u);
  EXPECT_EQ(apart.string_data.flag, 1);
}

TEST(EntityProxyReader, EntityGraphicsReferencesAndVersions) {
  const ExtendedEntity entity = read_proxy({{330, "1F"},
                                            {100, "AcDbEntity"},
                                            {8, "Walls"},
                                            {92, "2"},
                                            {310, "AABBCC"},
                                            {100, "AcDbProxyEntity"},
                                            {90, "text"},
                                            {91, "600"},
                                            {95, std::to_string(4 * 65536 + 27)},
                                            {70, "1"},
                                            {93, "0"},
                                            {330, "2B"},
                                            {340, "2C"},
                                            {350, "2D"},
                                            {360, "ZZ"}});
  EXPECT_EQ(entity.common.owner_handle, 0x1Fu) << "330 before the data sizes is the owner";
  EXPECT_EQ(entity.common.layer.view(), "Walls");
  EXPECT_EQ(entity.common.proxy_graphics(), (std::optional<Bytes>(Bytes{0xAA, 0xBB})));
  const ExtendedProxyEntity proxy = proxy_of(entity);
  EXPECT_EQ(proxy.class_id, 498);
  EXPECT_EQ(proxy.application_class_id, 600);
  EXPECT_EQ(proxy.data_format, 1);
  EXPECT_EQ(proxy.drawing_version, 27) << "the low half of the drawing format";
  EXPECT_EQ(proxy.maintenance_version, 4) << "the high half";
  ASSERT_EQ(proxy.references.size(), 4u);
  const std::uint8_t kinds[] = {3, 4, 1, 2};
  const std::uint64_t handles[] = {0x2B, 0x2C, 0x2D, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(proxy.references[i].kind, kinds[i]) << i;
    EXPECT_EQ(proxy.references[i].handle, handles[i]) << i;
  }

  const ExtendedProxyEntity versions =
      proxy_of(read_proxy({{95, std::to_string(4 * 65536 + 27)}, {71, "5"}, {97, "3"}}));
  EXPECT_EQ(versions.drawing_version, 5);
  EXPECT_EQ(versions.maintenance_version, 3);
}

TEST(EntityProxyReader, RegisteredClassDataRebuildsItsEntity) {
  const std::vector<RegisteredClassItem> items{{"AcDbWall", 40, 2.5}};
  const BinaryChunks blob = build_registered_class_blob("WALL", "AcDbWall", items, BinaryChunks{});
  const Bytes bytes = join_binary_chunks(blob);
  std::string hex;
  for (const std::uint8_t byte : bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  const ExtendedEntity entity =
      read_proxy({{93, std::to_string(bytes.size() * 8)}, {310, hex}, {330, "2B"}});
  const auto* named = std::get_if<ExtendedNamed>(&entity.payload);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->name, "WALL");
  EXPECT_EQ(named->class_data, bytes);
  ASSERT_EQ(named->references.size(), 1u);
  EXPECT_EQ(named->references[0].handle, 0x2Bu);

  // A broken record stays an opaque proxy.
  const ExtendedEntity broken = read_proxy({{93, "64"}, {310, hex.substr(0, 16)}});
  EXPECT_TRUE(std::get_if<ExtendedProxyEntity>(&broken.payload));
}

}  // namespace
}  // namespace kestrand
