// The handle map section: chunk framing, delta encodings and the chunk limit,
// checked byte for byte and through the handle map reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "io/dwg/dwg_crc.h"
#include "io/dwg/dwg_stream_readers/handle_reader.h"
#include "io/dwg/dwg_stream_writers/handle_writer.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes map_of(const std::vector<HandleOffsetPair>& pairs, std::uint32_t base = 0) {
  auto result = write_handle_map_section(pairs, base);
  EXPECT_TRUE(result.ok());
  return result.ok() ? result.value() : Bytes{};
}

TEST(HandleMapWriter, EmptyMapIsTwoEmptyChunks) {
  EXPECT_EQ(map_of({}), (Bytes{0x00, 0x02, 0x01, 0xD0, 0x00, 0x02, 0x01, 0xD0}));
}

TEST(HandleMapWriter, WorkedExample) {
  EXPECT_EQ(map_of({{1, 100}, {2, 150}, {16, 90}}),
            (Bytes{0x00, 0x09, 0x01, 0xE4, 0x00, 0x01, 0x32, 0x0E, 0x7C, 0x39, 0x33, 0x00, 0x02, 0x01, 0xD0}));
}

TEST(HandleMapWriter, SortsByHandleKeepingEqualHandlesInOrder) {
  // Out of order: written ascending. Two pairs of one handle: both, the second
  // with handle delta 0 and its own offset.
  const Bytes map = map_of({{16, 90}, {2, 150}, {1, 100}, {2, 10}}, 0);
  ASSERT_GE(map.size(), 13u);
  EXPECT_EQ(Bytes(map.begin() + 2, map.begin() + 13),
            (Bytes{0x01, 0xE4, 0x00, 0x01, 0x32, 0x00, 0x8C, 0x41, 0x0E, 0xD0, 0x00}));
  // The reader keeps the last offset of a handle.
  const HandleMap read = read_handle_map(map);
  EXPECT_EQ(read.at(2), 10);
  EXPECT_EQ(read.at(16), 90);
}

// However the list is ordered, dense or sparse, with a repeated handle or a
// handle past 2^63, the map is that of the list in ascending signed order.
TEST(HandleMapWriter, AnyListOrderGivesTheMapOfItsAscendingOrder) {
  const std::vector<std::vector<HandleOffsetPair>> lists = {
      {{5, 40}, {3, 20}, {4, 30}, {1, 0}, {2, 10}, {7, 60}, {6, 50}},
      {{5, 40}, {3, 20}, {4, 30}, {3, 25}, {2, 10}},
      {{0x1000, 10}, {0x20, 20}, {0x300000, 30}},
      {{4, 30}, {0x8000000000000001ull, 5}, {2, 10}, {3, 20}}};
  for (const std::vector<HandleOffsetPair>& list : lists) {
    std::vector<HandleOffsetPair> ascending = list;
    std::stable_sort(ascending.begin(), ascending.end(), [](const HandleOffsetPair& a, const HandleOffsetPair& b) {
      return static_cast<std::int64_t>(a.first) < static_cast<std::int64_t>(b.first);
    });
    EXPECT_EQ(map_of(list), map_of(ascending)) << list.front().first;
  }
  // Written in ascending order: handle 1 at offset 0, then six steps of one
  // handle and ten bytes.
  const Bytes map = map_of(lists[0]);
  ASSERT_GE(map.size(), 16u);
  EXPECT_EQ(Bytes(map.begin() + 2, map.begin() + 16),
            (Bytes{0x01, 0x00, 0x01, 0x0A, 0x01, 0x0A, 0x01, 0x0A, 0x01, 0x0A, 0x01, 0x0A, 0x01, 0x0A}));
}

TEST(HandleMapWriter, BaseIsAddedAndLargeHandlesRoundTrip) {
  std::vector<HandleOffsetPair> pairs;
  for (std::uint64_t i = 0; i < 3000; ++i) pairs.emplace_back(0x10 + i * 0x1234567, i * 977);
  const Bytes map = map_of(pairs, 0x61);
  // Chunks stay within 2032 bytes; each new chunk starts with a full pair.
  std::size_t at = 0;
  std::size_t chunks = 0;
  while (at + 2 <= map.size()) {
    const std::size_t size = (std::size_t{map[at]} << 8) | map[at + 1];
    ASSERT_LE(size, 2032u);
    const std::uint16_t crc = dwg_crc16(std::span(map).subspan(at, size), 0xC0C1);
    EXPECT_EQ(map[at + size], crc >> 8);
    EXPECT_EQ(map[at + size + 1], crc & 0xFF);
    at += size + 2;
    ++chunks;
  }
  EXPECT_EQ(at, map.size());
  EXPECT_GT(chunks, 3u);
  const HandleMap read = read_handle_map(map);
  ASSERT_EQ(read.size(), pairs.size());
  for (const auto& [handle, offset] : pairs) EXPECT_EQ(read.at(handle), static_cast<std::int64_t>(offset + 0x61));
}

TEST(HandleMapWriter, SignedOffsetDeltas) {
  // -60 is the single byte 0x7C, +100 is E4 00, -100 is E4 40.
  const Bytes up = map_of({{1, 100}, {2, 40}});
  EXPECT_EQ(Bytes(up.begin() + 2, up.begin() + 7), (Bytes{0x01, 0xE4, 0x00, 0x01, 0x7C}));
  const Bytes down = map_of({{1, 200}, {2, 100}});
  EXPECT_EQ(Bytes(down.begin() + 5, down.begin() + 8), (Bytes{0x01, 0xE4, 0x40}));
}

TEST(HandleMapWriter, OffsetsAtFourGibAreRefused) {
  const std::vector<HandleOffsetPair> pairs = {{1, 0xFFFFFFF0ull}};
  EXPECT_TRUE(write_handle_map_section(pairs, 0x0F).ok());
  const auto refused = write_handle_map_section(pairs, 0x10);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), CadErrorKind::InvalidFormat);
}

}  // namespace
}  // namespace kestrand
