// XRECORD bodies: the item block split by group-code class, its bounds, the
// handle list and the substitution of object handles into items 330-369.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <variant>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/objects/object_record_builder.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;
using Bytes = std::vector<std::uint8_t>;

// Assembles XRECORD item blocks byte by byte, wraps them in a record and checks how
// DwgObjectReader::read_xrecord splits them into typed items. A block is a run of 16-bit group
// codes, each followed directly by its value, and the code alone decides the kind and width of
// that value. The tests therefore append a code and a matching value with put, pass the block
// through read_block, and inspect the items, the raw bytes kept in data and the parsed_completely
// flag. Tests of the handle codes, the cloning flag and the size check use RecordBuilder directly,
// because they need records that read_block does not produce.
template <typename T>
void put(Bytes& block, T value) {
  // Exactly sizeof(T) bytes go into the block, in the host's byte order. Callers name T for
  // integers because a bare literal such as 70 would deduce int and add four bytes where a group
  // code takes two; a bare 1.0 already deduces the eight-byte double.
  std::uint8_t raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  block.insert(block.end(), raw, raw + sizeof(T));
}

// Wraps the block in a record of the given version and returns the parsed body. The size prefix
// comes from the block itself, so it is correct even when the contents are malformed, and faults
// stay confined to the item split. If keep is not null, it receives the reader by move after
// parsing, for callers that want to look at the stream state.
XrecordBody read_block(DwgVersion version, const Bytes& block, const std::vector<std::uint64_t>& handles = {},
                       MergedReader* keep = nullptr) {
  RecordBuilder b(version);
  b.main.write_bit_long(static_cast<std::int32_t>(block.size()));
  b.main.write_raw_bytes(block);
  // The cloning flag exists from AC1015 on, and callers can expect out.cloning to be 1 there.
  // Writing it for an older version would add a value that the reader does not take.
  if (version_at_least(version, DwgVersion::AC1015)) b.main.write_bit_short(1);
  // Handles are written with reference code 3, which the reader reports as kind 2 in
  // object_handles.
  for (const std::uint64_t h : handles) b.write_handle(h, 3);
  MergedReader r = b.reader();
  XrecordBody out;
  DwgObjectReader::read_xrecord(out, r);
  if (keep) *keep = std::move(r);
  return out;
}

// The layout of a text value depends on the release. AC1015 stores a 16-bit length, a code-page
// byte and single-byte characters; AC1021 stores a 16-bit count of UTF-16 units and then the
// units, with no code page. Both must come out as UTF-8.
TEST(XrecordReader, TextItemsByRelease) {
  Bytes narrow;
  put<std::int16_t>(narrow, 1);
  put<std::uint16_t>(narrow, 1);
  put<std::uint8_t>(narrow, 30);  // code page 1252
  narrow.push_back('A');
  XrecordBody out = read_block(DwgVersion::AC1015, narrow);
  ASSERT_EQ(out.items.size(), 1u);
  EXPECT_EQ(out.items[0].code, 1);
  EXPECT_EQ(out.items[0].value, DataItem::Value(std::string("A")));
  EXPECT_TRUE(out.parsed_completely);
  EXPECT_EQ(out.cloning, 1);
  EXPECT_EQ(out.data, narrow);
  // Two bytes of group code, two of length, one of code page and one character make 6.
  EXPECT_EQ(out.data_byte_count, 6);

  Bytes wide;
  put<std::int16_t>(wide, 1);
  put<std::uint16_t>(wide, 1);
  put<std::uint16_t>(wide, u'\u00e9');
  out = read_block(DwgVersion::AC1021, wide);
  ASSERT_EQ(out.items.size(), 1u);
  // U+00E9 takes one UTF-16 unit in the block and two bytes, C3 A9, in the UTF-8 result.
  EXPECT_EQ(out.items[0].value, DataItem::Value(std::string("\xC3\xA9")));
  EXPECT_TRUE(out.parsed_completely);

  // A count of two UTF-16 units with one unit left: the text does not fit,
  // the split stops.
  Bytes cut;
  put<std::int16_t>(cut, 1);
  put<std::uint16_t>(cut, 2);
  put<std::uint16_t>(cut, u'x');
  out = read_block(DwgVersion::AC1021, cut);
  EXPECT_TRUE(out.items.empty());
  EXPECT_FALSE(out.parsed_completely);
}

// Chains one value of each class into a single block. Since nothing separates the items, a value
// read with the wrong width shifts the codes after it, and the comparison of the whole list fails.
TEST(XrecordReader, ValueClassesAndTheirSizes) {
  Bytes block;
  put<std::int16_t>(block, 1060);  // a point, not a real
  put(block, 1.0);
  put(block, 2.0);
  put(block, 3.0);
  put<std::int16_t>(block, 39);  // a real
  put(block, 0.5);
  put<std::int16_t>(block, 155);  // 64-bit
  put<std::int64_t>(block, -2);
  put<std::int16_t>(block, 1070);
  put<std::int16_t>(block, -7);
  put<std::int16_t>(block, 1071);
  put<std::int32_t>(block, 70000);
  put<std::int16_t>(block, 285);
  put<std::uint8_t>(block, 9);
  put<std::int16_t>(block, 291);
  // Any doubt about how a boolean byte is read is settled by using 2: the expected item is true,
  // not only for a stored 1.
  put<std::uint8_t>(block, 2);
  put<std::int16_t>(block, 1004);  // binary of length 0
  // Binary values start with a one-byte length. A length of 0 still yields an item, with empty
  // bytes, and only the length byte is consumed.
  put<std::uint8_t>(block, 0);
  put<std::int16_t>(block, 310);
  put<std::uint8_t>(block, 2);
  block.push_back(0xAB);
  block.push_back(0xCD);
  put<std::int16_t>(block, -5);  // negative codes are handles
  put<std::uint64_t>(block, 0x42);
  const XrecordBody out = read_block(DwgVersion::AC1018, block);
  const std::vector<DataItem> expected{
      {1060, Vector3{1.0, 2.0, 3.0}},
      {39, 0.5},
      {155, std::int64_t{-2}},
      {1070, std::int16_t{-7}},
      {1071, std::int32_t{70000}},
      {285, std::uint8_t{9}},
      {291, true},
      {1004, Bytes{}},
      {310, Bytes{0xAB, 0xCD}},
      {-5, HandleValue{0x42}},
  };
  EXPECT_EQ(out.items, expected);
  EXPECT_TRUE(out.parsed_completely);
}

// The edges of the group-code ranges: each code followed by a value of the
// size its class takes, so a code put in the wrong class misreads the block.
TEST(XrecordReader, RangeEdgesSelectTheValueClass) {
  // The value serves twice: the alternative it holds decides how the bytes are written below, and
  // it is the result expected back. Its exact type therefore matters, for example std::int16_t{-4}
  // against std::int32_t{-70000}.
  struct Case {
    std::int16_t code;
    DataItem::Value value;
  };
  const Vector3 p{1.0, 2.0, 3.0};
  const Case cases[] = {
      {210, p},  {239, p},  {240, p},  {269, p},  {1043, p}, {1069, p}, {37, p},
      {38, 0.25}, {59, 0.25}, {1042, 0.25}, {469, 0.25},
      {150, std::int64_t{-9}}, {159, std::int64_t{-9}}, {169, std::int64_t{-9}},
      {389, std::int16_t{-4}}, {279, std::int16_t{-4}}, {409, std::int16_t{-4}},
      {459, std::int32_t{-70000}}, {99, std::int32_t{-70000}}, {429, std::int32_t{-70000}},
      {481, HandleValue{0x55}}, {1005, HandleValue{0x55}}, {105, HandleValue{0x55}},
      {280, std::uint8_t{7}}, {289, std::uint8_t{7}}, {290, true}, {299, true}, {319, Bytes{0x01, 0x02}}, {1004, Bytes{0x03}},
      {9, std::string("t")}, {102, std::string("t")}, {309, std::string("t")}, {419, std::string("t")},
      {439, std::string("t")}, {479, std::string("t")}, {999, std::string("t")}, {1003, std::string("t")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Bytes block;
    put<std::int16_t>(block, c.code);
    // Encodes the value by the type the variant holds, not by the group code, so the fixture does
    // not depend on the reader's range table.
    std::visit(
        [&block](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, Vector3>) {
            put(block, v.x);
            put(block, v.y);
            put(block, v.z);
          } else if constexpr (std::is_same_v<T, HandleValue>) {
            put(block, v.value);
          } else if constexpr (std::is_same_v<T, bool>) {
            // bool also satisfies is_arithmetic_v, so this branch has to come before the
            // arithmetic one to write an explicit 0 or 1 byte.
            put<std::uint8_t>(block, v ? 1 : 0);
          } else if constexpr (std::is_same_v<T, std::string>) {
            // The length counts the characters only, not the code-page byte that follows: "t" is
            // written as length 1, page 30, then one character.
            put<std::uint16_t>(block, static_cast<std::uint16_t>(v.size()));
            put<std::uint8_t>(block, 30);  // code page 1252
            block.insert(block.end(), v.begin(), v.end());
          } else if constexpr (std::is_same_v<T, Bytes>) {
            put<std::uint8_t>(block, static_cast<std::uint8_t>(v.size()));
            block.insert(block.end(), v.begin(), v.end());
          } else if constexpr (std::is_arithmetic_v<T>) {
            put(block, v);
          }
        },
        c.value);
    const XrecordBody out = read_block(DwgVersion::AC1018, block);
    ASSERT_EQ(out.items.size(), 1u);
    EXPECT_EQ(out.items[0].value, c.value);
    // Checked along with the value because a class that reads too few bytes could leave a
    // remainder behind.
    EXPECT_TRUE(out.parsed_completely);
  }
  // Codes just outside every range are not classified: the split stops there.
  const std::int16_t outside[] = {482, 1006, 1072};
  for (const std::int16_t code : outside) {
    SCOPED_TRACE(code);
    Bytes block;
    put<std::int16_t>(block, code);
    // Eight bytes follow the code, enough for a handle, a real or a 64-bit integer, so the split
    // does not stop merely because such a value is cut off.
    put<std::uint64_t>(block, 0);
    const XrecordBody out = read_block(DwgVersion::AC1018, block);
    EXPECT_TRUE(out.items.empty());
    EXPECT_FALSE(out.parsed_completely);
  }
}

// Damage inside a block is reported through parsed_completely. The items decoded before the fault
// are kept, and the raw bytes stay available in full.
TEST(XrecordReader, FaultsInTheBlockStopTheSplit) {
  struct Case {
    const char* what;
    Bytes block;
    std::size_t items;
    bool complete;
  };
  Bytes one_item;
  put<std::int16_t>(one_item, 70);
  put<std::int16_t>(one_item, 3);
  Bytes trailing = one_item;
  // One byte is only half a group code, so the good item is kept but the block does not count as
  // complete.
  trailing.push_back(0);
  Bytes unknown = one_item;
  put<std::int16_t>(unknown, 2000);
  // A well-formed item follows the unknown code and must not be picked up: without a known class
  // the width of the value is unknown, so the reader cannot tell where the next code starts.
  put<std::int16_t>(unknown, 70);
  put<std::int16_t>(unknown, 4);
  Bytes short_text = one_item;
  put<std::int16_t>(short_text, 1);
  put<std::uint16_t>(short_text, 5);
  put<std::uint8_t>(short_text, 30);
  short_text.push_back('x');
  Bytes short_real;
  put<std::int16_t>(short_real, 40);
  put<std::int32_t>(short_real, 0);
  // The code-page byte and one of two text bytes: one byte short.
  Bytes page_and_one = one_item;
  put<std::int16_t>(page_and_one, 1);
  // Two bytes remain after this length, which equals the length itself. A bounds check that left
  // out the code-page byte would accept the text and read one byte past the block.
  put<std::uint16_t>(page_and_one, 2);
  put<std::uint8_t>(page_and_one, 30);
  page_and_one.push_back('x');
  const Case cases[] = {
      {"empty block", {}, 0, true},
      {"one stray byte", {0x01}, 0, false},
      {"byte after a complete item", trailing, 1, false},
      {"unknown code", unknown, 1, false},
      {"text longer than the block", short_text, 1, false},
      {"real cut short", short_real, 0, false},
      {"text without room for its last byte", page_and_one, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const XrecordBody out = read_block(DwgVersion::AC1015, c.block);
    EXPECT_EQ(out.items.size(), c.items);
    EXPECT_EQ(out.parsed_completely, c.complete);
    // The whole block is kept even when the split stops early, including the bytes that no item
    // covers.
    EXPECT_EQ(out.data, c.block);
  }
}

// A fixed-size value with one byte fewer than its width left in the block is
// not read: the item before it is kept and the split ends there, incomplete.
TEST(XrecordReader, AValueOneByteShortOfItsWidthStopsTheSplit) {
  // The width is the number of bytes the value takes after its two-byte group code.
  struct Case {
    std::int16_t code;
    std::size_t width;
  };
  const Case cases[] = {
      {40, 8},    // real
      {160, 8},   // 64-bit integer
      {1005, 8},  // handle
      {10, 24},   // point
      {90, 4},    // 32-bit integer
      {70, 2},    // 16-bit integer
      {280, 1},   // byte
      {290, 1},   // boolean
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Bytes block;
    put<std::int16_t>(block, 70);
    put<std::int16_t>(block, 3);
    put<std::int16_t>(block, c.code);
    // For the one-byte classes this inserts nothing, so the block ends right after the group code.
    // For a point it leaves 23 of the 24 bytes.
    block.insert(block.end(), c.width - 1, std::uint8_t{0x11});
    const XrecordBody out = read_block(DwgVersion::AC1015, block);
    ASSERT_EQ(out.items.size(), 1u);
    EXPECT_EQ(out.items[0].code, 70);
    EXPECT_EQ(out.items[0].value, DataItem::Value(std::int16_t{3}));
    EXPECT_FALSE(out.parsed_completely);
    EXPECT_EQ(out.data, block);

    // With the missing byte the value is read and the block is complete.
    block.push_back(0x11);
    const XrecordBody whole = read_block(DwgVersion::AC1015, block);
    EXPECT_EQ(whole.items.size(), 2u);
    EXPECT_TRUE(whole.parsed_completely);
  }
}

// Handles from the record's handle list are dealt out in order to the items with codes 330 to 369,
// replacing the values stored in the block. Other handle items, such as 320, neither change nor
// use up a handle.
TEST(XrecordReader, ObjectHandlesReplaceItems330To369InTurn) {
  Bytes block;
  put<std::int16_t>(block, 330);
  put<std::uint64_t>(block, 0x99);
  put<std::int16_t>(block, 340);
  put<std::uint64_t>(block, 0x98);
  put<std::int16_t>(block, 320);  // keeps its block value
  put<std::uint64_t>(block, 0x97);

  XrecordBody out = read_block(DwgVersion::AC1018, block, {0x1A, 0x1B});
  ASSERT_EQ(out.items.size(), 3u);
  EXPECT_EQ(out.items[0].value, DataItem::Value(HandleValue{0x1A}));
  EXPECT_EQ(out.items[1].value, DataItem::Value(HandleValue{0x1B}));
  EXPECT_EQ(out.items[2].value, DataItem::Value(HandleValue{0x97}));
  EXPECT_EQ(out.object_handles, (std::vector<XrecordHandle>{{0x1A, 2}, {0x1B, 2}}));

  // With one handle for two eligible items, the first takes it and the second falls back to its
  // block value, 0x98.
  out = read_block(DwgVersion::AC1018, block, {0x1A});
  EXPECT_EQ(out.items[0].value, DataItem::Value(HandleValue{0x1A}));
  EXPECT_EQ(out.items[1].value, DataItem::Value(HandleValue{0x98}));

  // A zero handle ends the list even when more handles follow.
  out = read_block(DwgVersion::AC1018, block, {0x1A, 0, 0x1C});
  EXPECT_EQ(out.object_handles, (std::vector<XrecordHandle>{{0x1A, 2}}));

  // The edges of the range: 329 keeps its value, 369 and 360 take the handles.
  Bytes edges;
  put<std::int16_t>(edges, 329);
  put<std::uint64_t>(edges, 0x77);
  put<std::int16_t>(edges, 369);
  put<std::uint64_t>(edges, 0x78);
  put<std::int16_t>(edges, 360);
  put<std::uint64_t>(edges, 0x79);
  // The handles follow the order of the items, not of their codes: 369 comes first in the block
  // and takes 0x1A, and 360 takes 0x1B.
  out = read_block(DwgVersion::AC1018, edges, {0x1A, 0x1B});
  ASSERT_EQ(out.items.size(), 3u);
  EXPECT_EQ(out.items[0].value, DataItem::Value(HandleValue{0x77}));
  EXPECT_EQ(out.items[1].value, DataItem::Value(HandleValue{0x1A}));
  EXPECT_EQ(out.items[2].value, DataItem::Value(HandleValue{0x1B}));
}

// For the codes 2 to 5 the reported kind is the code minus one, so 2, 4 and 5 give 1, 3 and 4. A
// relative reference gives kind 0, and its value is resolved against the record's own handle: the
// expected 0x101 is that handle, 0x100, plus one.
TEST(XrecordReader, ReferenceKindsFollowTheHandleCode) {
  RecordBuilder b(DwgVersion::AC1015);
  // An empty block and a zero cloning flag still have to be written, because the reader takes both
  // before it gets to the handles.
  b.main.write_bit_long(0);
  b.main.write_bit_short(0);
  b.write_handle(0x10, 2);
  b.write_handle(0x11, 4);
  b.write_handle(0x12, 5);
  b.handles.write_handle_reference(6, 0);  // own + 1, a relative code
  MergedReader r = b.reader();
  XrecordBody out;
  DwgObjectReader::read_xrecord(out, r);
  EXPECT_EQ(out.object_handles, (std::vector<XrecordHandle>{{0x10, 1}, {0x11, 3}, {0x12, 4}, {0x101, 0}}));
}

// In AC1014 the record has no cloning flag, so cloning keeps 0 whatever bits follow the block.
TEST(XrecordReader, NoCloningFlagBeforeR2000) {
  RecordBuilder b(DwgVersion::AC1014);
  b.main.write_bit_long(0);
  b.main.write_bit_short(9);  // would be misread as the cloning flag
  MergedReader r = b.reader();
  XrecordBody out;
  DwgObjectReader::read_xrecord(out, r);
  EXPECT_EQ(out.cloning, 0);
}

TEST(XrecordReader, ABlockSizeBeyondTheRecordIsRejected) {
  RecordBuilder b(DwgVersion::AC1018);
  // The size claims 5000 bytes while a single byte follows. The reader must report a stream error,
  // leave data empty and set the byte count to 0, so that data_byte_count still agrees with data.
  b.main.write_bit_long(5000);
  b.main.write_raw_char(1);
  MergedReader r = b.reader();
  XrecordBody out;
  DwgObjectReader::read_xrecord(out, r);
  EXPECT_EQ(out.data_byte_count, 0);
  EXPECT_TRUE(out.data.empty());
  EXPECT_TRUE(r.first_stream_error().has_value());
}

}  // namespace
}  // namespace kestrand
