// The registered-class proxy blob: built and parsed back, and the checks that
// keep anything else a proxy.
#include <gtest/gtest.h>

#include "io/dwg/registered_class_blob.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;

BinaryChunks raw(const Bytes& bytes) {
  return split_binary_chunks(bytes, static_cast<std::uint32_t>(bytes.size() * 8), 0);
}

TEST(RegisteredClassBlob, BuildsAndParsesBack) {
  const std::vector<RegisteredClassItem> items = {
      {"AcDbThing", 1, std::string("text")},  {"AcDbThing", 290, true},
      {"AcDbThing", 280, std::uint8_t{7}},    {"", 70, std::int16_t{-3}},
      {"", 90, std::int32_t{123456}},         {"", 160, std::int64_t{-9}},
      {"", 40, 2.5},                          {"", 330, RegisteredHandle{0x1F}},
      {"", 310, Bytes{1, 2, 3}},
  };
  const BinaryChunks data = split_binary_chunks(Bytes{0xAB, 0xC0}, 12, 1);
  const BinaryChunks blob = build_registered_class_blob("THING", "AcDbThing", items, data);
  // The blob is whole bytes: flag 0 and a bit count of eight per byte.
  EXPECT_EQ(blob.flag, 0u);
  EXPECT_EQ(blob.total_bits, join_binary_chunks(blob).size() * 8);
  const std::optional<RegisteredClassBlob> parsed = parse_registered_class_blob(blob);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->dxf_name, "THING");
  EXPECT_EQ(parsed->class_name, "AcDbThing");
  EXPECT_EQ(parsed->items, items);
  EXPECT_EQ(parsed->binary_data.total_bits, 12u);
  EXPECT_EQ(join_binary_chunks(parsed->binary_data), (Bytes{0xAB, 0xC0}));

  const BinaryChunks empty = build_registered_class_blob("", "", {}, split_binary_chunks(Bytes{}, 0, 0));
  const Bytes empty_bytes = join_binary_chunks(empty);
  EXPECT_EQ(empty_bytes.size(), 48u);
  const std::string tag("KESTRAND-REGISTERED-CLASS");
  Bytes head(tag.begin(), tag.end());
  head.push_back(0);
  head.push_back(1);  // format version
  EXPECT_EQ(Bytes(empty_bytes.begin(), empty_bytes.begin() + 27), head);
  const auto back = parse_registered_class_blob(empty);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(back->items.empty());
}

TEST(RegisteredClassBlob, AnythingElseStaysAProxy) {
  const Bytes good = join_binary_chunks(build_registered_class_blob("A", "B", {{"", 1, std::string("x")}},
                                                                    split_binary_chunks(Bytes{}, 0, 0)));
  ASSERT_TRUE(parse_registered_class_blob(raw(good)).has_value());
  EXPECT_FALSE(parse_registered_class_blob(raw(Bytes(good.begin(), good.begin() + 20))).has_value());
  Bytes other_tag = good;
  other_tag[0] = 'k';
  EXPECT_FALSE(parse_registered_class_blob(raw(other_tag)).has_value());
  Bytes version = good;
  version[26] = 2;
  EXPECT_FALSE(parse_registered_class_blob(raw(version)).has_value());
  Bytes trailing = good;
  trailing.push_back(0);
  EXPECT_FALSE(parse_registered_class_blob(raw(trailing)).has_value());
  Bytes kind = good;
  kind[kind.size() - 6] = 9;  // the item's kind byte (text "x": 4 + 1 bytes follow)
  EXPECT_FALSE(parse_registered_class_blob(raw(kind)).has_value());
  Bytes bad_bits = good;
  bad_bits[27 + 5 + 5 + 1] = 1;  // bit count 1 with flag 0 and no bytes
  EXPECT_FALSE(parse_registered_class_blob(raw(bad_bits)).has_value());
  Bytes many = join_binary_chunks(build_registered_class_blob("A", "B", {}, split_binary_chunks(Bytes{}, 0, 0)));
  const std::uint32_t count = 1000001;
  for (int i = 0; i < 4; ++i) many[many.size() - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count >> (8 * i));
  EXPECT_FALSE(parse_registered_class_blob(raw(many)).has_value());
}

// The binary data's flag and bit count: flag 0 needs whole bytes, flag 1
// allows a bit count that ends inside the last byte, no other flag is valid.
// Names must be valid UTF-8.
TEST(RegisteredClassBlob, BinaryDataFlagsAndTextEncoding) {
  // Tag, version, the two names, then flag, bit count, length 2 and two
  // bytes, then no items.
  const auto blob = [](std::uint8_t flag, std::uint32_t bits, const std::string& dxf_name) {
    const std::string tag("KESTRAND-REGISTERED-CLASS");
    Bytes out(tag.begin(), tag.end());
    out.push_back(0);
    out.push_back(1);
    const auto u32 = [&out](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    u32(static_cast<std::uint32_t>(dxf_name.size()));
    out.insert(out.end(), dxf_name.begin(), dxf_name.end());
    u32(1);
    out.push_back('B');
    out.push_back(flag);
    u32(bits);
    u32(2);
    out.push_back(0xAB);
    out.push_back(0xC0);
    u32(0);
    return raw(out);
  };
  struct Case {
    std::uint8_t flag;
    std::uint32_t bits;
    std::string dxf_name;
    bool parses;
  };
  const Case cases[] = {
      {0, 16, "A", true},        {0, 12, "A", false},     {1, 12, "A", true},
      {1, 16, "A", true},        {1, 17, "A", false},     {2, 16, "A", false},
      {0, 16, "\xC3\xA9", true}, {0, 16, "\xC3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.flag) << " " << c.bits << " " << c.dxf_name.size());
    const auto parsed = parse_registered_class_blob(blob(c.flag, c.bits, c.dxf_name));
    ASSERT_EQ(parsed.has_value(), c.parses);
    if (!c.parses) continue;
    EXPECT_EQ(parsed->dxf_name, c.dxf_name);
    EXPECT_EQ(parsed->binary_data.flag, c.flag);
    EXPECT_EQ(parsed->binary_data.total_bits, c.bits);
  }
}

// The item limit is checked before the items are read: 1,000,001 complete
// items are refused although every one of them would read; 1,000,000 parse.
TEST(RegisteredClassBlob, ItemCountAboveTheLimitIsRefusedWithItsItemsPresent) {
  Bytes data = join_binary_chunks(build_registered_class_blob("A", "B", {}, split_binary_chunks(Bytes{}, 0, 0)));
  const std::size_t count_at = data.size() - 4;
  const auto set_count = [&data, count_at](std::uint32_t count) {
    for (int i = 0; i < 4; ++i) data[count_at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count >> (8 * i));
  };
  const std::uint32_t count = 1000001;
  set_count(count);
  // Each item: an empty marker, group code 290, kind 1 (boolean), value 1.
  const Bytes item = {0, 0, 0, 0, 0x22, 0x01, 0, 0, 1, 1};
  data.reserve(data.size() + count * item.size());
  for (std::uint32_t i = 0; i < count; ++i) data.insert(data.end(), item.begin(), item.end());
  EXPECT_FALSE(parse_registered_class_blob(raw(data)).has_value());
  data.resize(data.size() - item.size());
  set_count(count - 1);
  const auto parsed = parse_registered_class_blob(raw(data));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->items.size(), 1000000u);
  EXPECT_EQ(parsed->items.back(), (RegisteredClassItem{"", 290, true}));
}

// The items as DXF groups: a 100 group wherever the marker changes, none
// before items without a marker at the start.
TEST(RegisteredClassBlob, ItemsBecomeGroupsWithTheirSubclassMarkers) {
  const std::vector<RegisteredClassItem> items = {{"", 1, std::string("a")},
                                                  {"AcDbOne", 70, std::int16_t{1}},
                                                  {"AcDbOne", 90, std::int32_t{2}},
                                                  {"AcDbTwo", 330, RegisteredHandle{0x2A}}};
  const std::vector<DataItem> want = {{1, std::string("a")},        {100, std::string("AcDbOne")},
                                      {70, std::int16_t{1}},        {90, std::int32_t{2}},
                                      {100, std::string("AcDbTwo")}, {330, HandleValue{0x2A}}};
  EXPECT_EQ(data_items_of(items), want);
}

}  // namespace
}  // namespace kestrand
