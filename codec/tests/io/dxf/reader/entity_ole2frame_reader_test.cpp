// The OLE2FRAME reader on short DXF texts: the field values and their
// fallbacks, and the 310 chunks joined into the payload.
#include <gtest/gtest.h>

#include <vector>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"
#include "support/ole2frame_payload.h"

namespace kestrand {
namespace {

using reader_test::GroupPair;
using reader_test::PairSource;

// Reads pairs that begin right after the entity's own 0 pair. The source is local to the call, so
// a test that checks what stays unread builds its own PairSource.
Ole2Frame read_frame(const std::vector<GroupPair>& pairs) {
  PairSource source(pairs);
  return reader_test::read_ok(read_ole2frame_entity(source.stream()));
}

TEST(EntityOle2FrameReader, EmptyFrameHasTheDefaults) {
  // The 0 pair opens the next entity, so the reader meets no field of the frame and every value
  // below is a fallback.
  PairSource source({{0, "LINE"}});
  const Ole2Frame frame = reader_test::read_ok(read_ole2frame_entity(source.stream()));
  EXPECT_EQ(frame.version, 2);
  EXPECT_EQ(frame.object_type, 2);
  // The two corners fall back differently: the first to (1, 1, 0), the second to the origin.
  EXPECT_EQ(frame.first_corner, (Vector3{1.0, 1.0, 0.0}));
  EXPECT_EQ(frame.second_corner, (Vector3{}));
  EXPECT_TRUE(frame.description.empty());
  EXPECT_EQ(frame.payload, parse_ole2frame_payload({}));
  EXPECT_EQ(frame.common.layer.view(), "0");
  // The reader must stop before the 0 pair and leave it in the stream, or the next entity would be
  // lost.
  const std::optional<DxfPair> next = source.next();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->text, "LINE");

  // A valid field ahead of the broken pair does not rescue the read: the error is returned instead
  // of a partial frame.
  PairSource broken(reader_test::dxf_text({{70, "1"}}) + reader_test::kBrokenPair);
  EXPECT_FALSE(read_ole2frame_entity(broken.stream()).ok());
}

TEST(EntityOle2FrameReader, FieldValues) {
  // Each row feeds one pair, and the columns it does not touch must keep their fallbacks 2, 2,
  // false and 0.
  const struct {
    GroupPair pair;
    std::uint8_t object_type;
    // An out-of-range version falls back and is not clamped: 70000 does not fit 16 bits and gives
    // 2, not 65535.
    std::uint16_t version;
    bool mode_72;
    // Group 73 is clamped to 0..255 instead: 300 gives 255 and -4 gives 0.
    std::uint8_t value_73;
  } cases[] = {
      {{71, "1"}, 1, 2, false, 0},     {{71, "2"}, 2, 2, false, 0},  {{71, "3"}, 3, 2, false, 0},
      {{71, "7"}, 2, 2, false, 0},     {{71, "text"}, 2, 2, false, 0},
      {{70, "5"}, 2, 5, false, 0},     {{70, "70000"}, 2, 2, false, 0},
      {{72, "5"}, 2, 2, true, 0},      {{72, "0"}, 2, 2, false, 0},
      {{73, "300"}, 2, 2, false, 255}, {{73, "-4"}, 2, 2, false, 0}, {{73, "17"}, 2, 2, false, 17},
  };
  for (const auto& c : cases) {
    const Ole2Frame frame = read_frame({c.pair});
    const std::string label = std::to_string(c.pair.code) + " " + c.pair.value;
    EXPECT_EQ(frame.object_type, c.object_type) << label;
    EXPECT_EQ(frame.version, c.version) << label;
    // A single 72 pair sets both tile modes, and any nonzero value such as 5 counts as true.
    EXPECT_EQ(frame.tile_mode[0], c.mode_72) << label;
    EXPECT_EQ(frame.tile_mode[1], c.mode_72) << label;
    EXPECT_EQ(frame.group_73, c.value_73) << label;
  }

  // The unreadable 30 leaves z at 0 while x and y are still taken, and the text in group 1 does
  // not reach the description.
  const Ole2Frame frame = read_frame({{3, "Sheet"}, {1, "anything"}, {10, "2.0"}, {20, "3.0"}, {30, "x"},
                                      {11, "4.0"}, {21, "6.0"}, {31, "5.0"}, {62, "3"}, {8, "Frames"}});
  EXPECT_EQ(frame.description, "Sheet");
  EXPECT_EQ(frame.first_corner, (Vector3{2.0, 3.0, 0.0}));
  EXPECT_EQ(frame.second_corner, (Vector3{4.0, 6.0, 5.0}));
  EXPECT_EQ(frame.common.layer.view(), "Frames");
  EXPECT_EQ(frame.common.color, CadColor::index(3));
  // With a readable 30 the z is stored, so the 0 above comes from the bad text.
  EXPECT_EQ(read_frame({{10, "2.0"}, {20, "3.0"}, {30, "7.0"}}).first_corner, (Vector3{2.0, 3.0, 7.0}));
}

TEST(EntityOle2FrameReader, ChunksJoinAndBadChunksDropWhole) {
  const struct {
    std::vector<std::string> chunks;
    // A bad chunk adds none of its bytes, not even its valid start: "0AZZ" loses its 0A too, while
    // the chunks around it still join.
    std::vector<std::uint8_t> joined;
  } cases[] = {
      {{"0A0B", "0C"}, {0x0A, 0x0B, 0x0C}},
      {{"0a0b", "0AZZ", "0C"}, {0x0A, 0x0B, 0x0C}},
      {{"+A0B"}, {0x0A, 0x0B}},
      {{" 0A0B "}, {0x0A, 0x0B}},
      {{"", "0D"}, {0x0D}},
      // An odd length, a sign in second place and bytes outside ASCII give
      // no bytes.
      {{"0A0", "0E"}, {0x0E}},
      {{"A+", "0E"}, {0x0E}},
      {{"0A\xC3\xA9", "0E"}, {0x0E}},
  };
  for (const auto& c : cases) {
    // The 999 in group 90 matches no row's byte count, so the payload must follow the chunks
    // alone.
    std::vector<GroupPair> pairs{{90, "999"}};
    for (const std::string& chunk : c.chunks) pairs.push_back({310, chunk});
    const Ole2Frame frame = read_frame(pairs);
    EXPECT_EQ(frame.payload, parse_ole2frame_payload(c.joined)) << c.chunks.front();
  }
}

}  // namespace
}  // namespace kestrand
