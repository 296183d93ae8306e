/*
 * Checks how the next free handle, the seed, is worked out from a DXF text. scan() turns the text
 * into tags, indexes their sections and lets scan_handle_seed raise the seed and collect high
 * handles apart. complete_handle_seed comes second, because it starts from the scanned seed and
 * weighs it against a stored seed and the header's HANDSEED. The remaining cases feed handle texts
 * and single handles straight to the helpers.
 */
#include <gtest/gtest.h>

#include "dxf/driver/handle_seed_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

struct Scan {
  // The floor of the scan: a result of 256 means that no handle in the text raised it.
  std::uint64_t seed = 256;
  std::set<doc::Handle> high;
};

Scan scan(std::string_view dxf) {
  auto tags = testing::tags_of(dxf);
  auto sections = dxf::index_sections(tags);
  Scan s;
  scan_handle_seed(sections, s.seed, s.high);
  return s;
}

constexpr const char* kHeaderAndEntity =
    "0\nSECTION\n2\nHEADER\n9\n$HANDSEED\n5\n20000\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n1F4\n0\nENDSEC\n";

TEST(HandleSeed, TagScanSeesTheHeaderSeed) {
  // Without a stored seed entry the $HANDSEED value counts as one more group 5 handle, so the seed
  // ends one past it, at 0x20000 + 1, and not at the LINE's 0x1F4 + 1.
  EXPECT_EQ(scan(std::string(kHeaderAndEntity) + "0\nEOF\n").seed, 0x20001u);
}

TEST(HandleSeed, RecordScanWhenTheProgramStoredItsSeed) {
  const std::string dxf = std::string(kHeaderAndEntity) +
                          "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n3\nVORN_HANDSEED\n350\nD\n"
                          "0\nXRECORD\n5\nD\n1\n3000\n0\nENDSEC\n0\nEOF\n";
  Scan s = scan(dxf);
  EXPECT_EQ(s.seed, 0x1F5u);  // the header and the OBJECTS handles are not looked at
  doc::HeaderVars header;
  header.set("HANDSEED", doc::HeaderValue::text("20000"));
  // The stored seed is passed in as a number and wins although the header's 0x20000 is larger.
  complete_handle_seed(header, 0x3000, s.seed);
  EXPECT_EQ(s.seed, 0x3000u);
}

TEST(HandleSeed, HighHandlesAreKeptOnlyFromBlocksAndEntities) {
  Scan s = scan(
      "0\nSECTION\n2\nTABLES\n0\nLAYER\n5\nFFFFFFFF00000011\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\nFFFFFFFF00000010\n0\nENDSEC\n0\nEOF\n");
  // The LAYER's high handle leaves no trace at all: it neither raises the seed nor joins the set.
  EXPECT_EQ(s.seed, 256u);
  EXPECT_EQ(s.high, (std::set<doc::Handle>{doc::Handle{0xFFFFFFFF00000010ull}}));
}

// The high range starts exactly at FFFFFFFF00000000: that handle is kept as a
// high one, while the handle just below it is ordinary and raises the seed.
TEST(HandleSeed, HighRangeStartsAtItsThreshold) {
  Scan s = scan(
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\nFFFFFFFF00000000\n"
      "0\nLINE\n5\nFFFFFFFEFFFFFFFF\n0\nENDSEC\n0\nEOF\n");
  // One past the largest ordinary handle, FFFFFFFEFFFFFFFF + 1, which is the threshold itself, so
  // here the seed equals a handle that is in use.
  EXPECT_EQ(s.seed, 0xFFFFFFFF00000000ull);
  EXPECT_EQ(s.high, (std::set<doc::Handle>{doc::Handle{0xFFFFFFFF00000000ull}}));
  // The facts kept for chunked ENTITIES tags split the two handles the same way.
  HandleSeedFacts facts;
  for (const std::uint64_t h : {0xFFFFFFFF00000000ull, 0xFFFFFFFEFFFFFFFFull}) {
    facts.note_tag(h);
    facts.note_first(h);
  }
  // The facts keep the handle itself, not the seed one past it.
  EXPECT_EQ(facts.largest_low, 0xFFFFFFFEFFFFFFFFull);
  EXPECT_EQ(facts.high, std::vector<std::uint64_t>{0xFFFFFFFF00000000ull});
  EXPECT_EQ(facts.largest_first_low, 0xFFFFFFFEFFFFFFFFull);
  EXPECT_EQ(facts.first_high, std::vector<std::uint64_t>{0xFFFFFFFF00000000ull});
}

TEST(HandleSeed, HandleTexts) {
  // An expected 256 covers two outcomes: a text refused as a handle, such as "2G", and a valid
  // handle too small to matter, such as "2A" (42). Surrounding blanks and leading zeros are
  // accepted.
  struct Case {
    const char* text;
    std::uint64_t seed;
  } cases[] = {{" 2A0 ", 0x2A1}, {"2G", 256}, {"-5", 256}, {"", 256}, {"2A", 256}, {"0000000000000000300", 0x301}};
  for (const Case& c : cases) {
    std::uint64_t seed = 256;
    if (auto h = doc::parse_hex_handle(c.text)) raise_seed(seed, *h);
    EXPECT_EQ(seed, c.seed) << c.text;
  }
}

TEST(HandleSeed, CompletionFromHandseed) {
  struct Case {
    std::optional<doc::HeaderValue> handseed;
    std::optional<std::uint64_t> stored;
    std::uint64_t expected;
  } cases[] = {
      {doc::HeaderValue::text("20000"), std::nullopt, 0x20000},
      {doc::HeaderValue::text("0"), std::nullopt, 0x500},
      {doc::HeaderValue::integer(0x900000), std::nullopt, 0x500},  // not a text
      {doc::HeaderValue::text("100"), std::nullopt, 0x500},        // never lowers the seed
      {doc::HeaderValue::text("x"), std::nullopt, 0x500},
      {doc::HeaderValue::text("20000"), 0x7000, 0x7000},
      {doc::HeaderValue::text("FFFFFFFF00000005"), std::nullopt, 0x500},
  };
  for (const Case& c : cases) {
    doc::HeaderVars header;
    if (c.handseed) header.set("HANDSEED", *c.handseed);
    // Stands for the scanned seed, so an expected 0x500 below means that the header's value was
    // passed over. A header seed that is used is taken as it is, 0x20000 without adding one, since
    // it already names the next free handle.
    std::uint64_t seed = 0x500;
    complete_handle_seed(header, c.stored, seed);
    EXPECT_EQ(seed, c.expected);
  }
}

}  // namespace
}  // namespace vorn::io
