/*
 * Checks helpers that turn loosely formatted text and parallel lists into typed values, and others
 * that look up, reorder, serialize or page them. Bad input mostly shows up as a zero, an empty
 * result or a missing optional, and the expectations pin which of these each helper gives. Two
 * helpers carry state between calls: the index runs advance a cursor the caller owns, and the
 * header cursor advances its own position. Statements in those blocks therefore depend on the
 * calls before them.
 */
#include "document/codec_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <variant>

using namespace kestrand;

TEST(CodecHelpers, HexHandlesAndIndexRuns) {
  std::vector<std::string> texts = {"1F", "zz", " +a "};
  // "zz" does not parse but still fills its slot with 0, so results stay aligned with the texts. A
  // leading plus sign is accepted, so " +a " gives 0xA.
  EXPECT_EQ(collect_hex_handles(texts, 0, 3), (std::vector<uint64_t>{0x1F, 0, 0xA}));
  // The range is clipped to the three texts: starting at 2 leaves just the last one, and starting
  // at 4 leaves none.
  EXPECT_EQ(collect_hex_handles(texts, 2, 5), (std::vector<uint64_t>{0xA}));
  EXPECT_TRUE(collect_hex_handles(texts, 4, 1).empty());
  // Seventeen digits make 2^64, one more than uint64_t can hold; the result is no value, not a
  // wrapped 0.
  EXPECT_FALSE(parse_hex_handle("10000000000000000").has_value());
  EXPECT_FALSE(parse_hex_handle("").has_value());
  // White space around the digits (blanks, tabs, line ends) is trimmed.
  EXPECT_EQ(parse_hex_handle("\t1F\r\n"), 0x1Fu);
  EXPECT_EQ(parse_hex_handle("\n\t 2a\t"), 0x2Au);

  const std::vector<int32_t> list = {7, 8, 9};
  uint64_t cursor = 0;
  // All runs share one cursor. The first takes 7 and 8 and leaves it at 2; the second wants two
  // more with one left, so it comes back empty yet moves the cursor to 4; the third has count 0.
  auto runs = pair_handles_with_index_runs({"1", "2", "3"}, {"2", "2", "0"}, list, cursor);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].first, (std::vector<int32_t>{7, 8}));
  EXPECT_TRUE(runs[1].first.empty());
  EXPECT_TRUE(runs[2].first.empty());
  EXPECT_EQ(cursor, 4u);
  EXPECT_EQ(runs[2].second, 3u);

  cursor = 1;
  // A count that is negative or not a number leaves the cursor where it was, unlike a valid count
  // that is too long.
  for (const char* bad : {"-3", "x", "+", ""}) {
    EXPECT_TRUE(take_index_run(bad, list, cursor).empty());
    EXPECT_EQ(cursor, 1u);
  }
  // 2147483648 is one above the int32_t maximum and becomes 0, while -2147483648 still fits. The
  // value that failed keeps its run, here the 8 at index 1.
  auto values = pair_values_with_index_runs({"2147483648", "-2147483648", "+5", "+-5"}, {"1", "1", "0", "0"}, list,
                                            cursor);
  EXPECT_EQ(values[0].second, 0);
  EXPECT_EQ(values[1].second, -2147483648);
  EXPECT_EQ(values[2].second, 5);
  EXPECT_EQ(values[3].second, 0);
  EXPECT_EQ(values[0].first, (std::vector<int32_t>{8}));

  // A run may end exactly at the end of the list; one past it gives nothing
  // but still moves the cursor.
  cursor = 1;
  EXPECT_EQ(take_index_run("2", list, cursor), (std::vector<int32_t>{8, 9}));
  EXPECT_EQ(cursor, 3u);
  cursor = 2;
  EXPECT_TRUE(take_index_run("2", list, cursor).empty());
  EXPECT_EQ(cursor, 4u);
}

TEST(CodecHelpers, LineTypeDashes) {
  LineTypeDash plain;
  plain.flags = 1;
  plain.length = 0.5;
  LineTypeDash text;
  text.flags = 2;
  LineTypeDash shape;
  shape.shape_number = 3;
  shape.flags = 0x11;
  // The single handle covers just the first dash, so the others get style handle 0. Flags 1 alone
  // leaves the first element plain, and flags 2 gives a text part even when the text is empty.
  auto elements = linetype_elements_from_dashes({plain, text, shape}, {0});
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(elements[0].shape_or_text));
  EXPECT_EQ(elements[0].length, 0.5);
  EXPECT_EQ(std::get<std::string>(elements[1].shape_or_text), "");
  EXPECT_EQ(std::get<LineTypeElement::Shape>(elements[2].shape_or_text).number, 3);
  EXPECT_TRUE(elements[2].absolute_rotation);
  EXPECT_EQ(elements[2].raw_flags, 0x11);
  EXPECT_EQ(elements[2].style_handle, 0u);
}

// Flags 4 alone make a shape element even with shape number 0 and no style;
// a text element keeps its own text and drops the shape number; dashes past
// the handle list still give elements, handles past the dashes are ignored.
TEST(CodecHelpers, LineTypeDashFormsAndHandles) {
  LineTypeDash simple;
  simple.length = 1.5;
  const auto plain = linetype_elements_from_dashes({simple, simple, simple}, {});
  ASSERT_EQ(plain.size(), 3u);
  for (const LineTypeElement& element : plain) {
    // Comparing whole elements also pins the fields not set here to their defaults.
    LineTypeElement expected;
    expected.length = 1.5;
    EXPECT_EQ(element, expected);
  }

  LineTypeDash flag4;
  flag4.flags = 4;
  flag4.scale = 2.0;
  LineTypeDash text;
  text.flags = 2;
  text.shape_number = 5;
  text.text = "A";
  text.offset_x = 0.25;
  LineTypeDash styled;
  // Handles pair with dashes by position, so the leading 0 is needed to keep 0x1F with the text
  // and 0x2A with the styled dash.
  const auto elements = linetype_elements_from_dashes({flag4, text, styled}, {0, 0x1F, 0x2A, 0x77});
  ASSERT_EQ(elements.size(), 3u);
  ASSERT_TRUE(std::holds_alternative<LineTypeElement::Shape>(elements[0].shape_or_text));
  EXPECT_EQ(std::get<LineTypeElement::Shape>(elements[0].shape_or_text).number, 0);
  EXPECT_EQ(elements[0].scale, 2.0);
  EXPECT_EQ(elements[0].raw_flags, 4);
  EXPECT_FALSE(elements[0].absolute_rotation);
  ASSERT_TRUE(std::holds_alternative<std::string>(elements[1].shape_or_text));
  EXPECT_EQ(std::get<std::string>(elements[1].shape_or_text), "A");
  EXPECT_EQ(elements[1].style_handle, 0x1Fu);
  EXPECT_EQ(elements[1].offset_x, 0.25);
  // A style handle alone is enough for a shape part.
  ASSERT_TRUE(std::holds_alternative<LineTypeElement::Shape>(elements[2].shape_or_text));
  EXPECT_EQ(elements[2].style_handle, 0x2Au);
}

TEST(CodecHelpers, ClassNamesPartsAndOrders) {
  DxfClass a = DxfClass::make("A", "AcA");
  a.class_number = 500;
  DxfClass b = DxfClass::make("B", "AcB");
  b.class_number = 500;
  std::unordered_map<int16_t, std::string> names;
  // Both classes share number 500, and the later one in the list wins.
  class_dxf_names_by_number({a, b}, names);
  EXPECT_EQ(names.at(500), "B");
  std::unordered_map<int16_t, std::string> cpp_names;
  class_cpp_names_by_number({a, b}, cpp_names);
  EXPECT_EQ(cpp_names, (std::unordered_map<int16_t, std::string>{{500, "AcB"}}));

  struct Handled {
    uint64_t handle;
  };
  const std::unordered_map<uint64_t, std::string> by_handle = {{0x10, "ten"}, {0x20, "twenty"}};
  // Pairs follow the order of the records, not of the map, and 0x30 is left out because it has no
  // name.
  EXPECT_EQ(handle_name_pairs(std::vector<Handled>{{0x20}, {0x30}, {0x10}}, by_handle),
            (std::vector<std::pair<uint64_t, std::string>>{{0x20, "twenty"}, {0x10, "ten"}}));

  std::unordered_map<uint64_t, std::string> parts = {{1, "one"}, {2, "two"}};
  // No handles is a success with an empty list; one unknown handle, such as 3 below, fails the
  // whole call.
  EXPECT_EQ(clone_parts_by_handle<std::string>({}, parts), std::vector<std::string>{});
  EXPECT_EQ(clone_parts_by_handle<std::string>({2, 1}, parts), (std::vector<std::string>{"two", "one"}));
  EXPECT_FALSE(clone_parts_by_handle<std::string>({1, 3, 2}, parts).has_value());

  std::vector<std::pair<std::string, int>> apps = {{"X", 1}, {"acad", 2}, {"Y", 3}, {"ACAD", 4}};
  // The match ignores letter case and the sort is stable: 2 stays before 4, and 1 follows them.
  order_acad_first(apps);
  EXPECT_EQ(apps[0].second, 2);
  EXPECT_EQ(apps[1].second, 4);
  EXPECT_EQ(apps[2].second, 1);

  struct Named {
    std::string name;
  };
  // Names compare byte for byte: "A" is not listed; unlisted names keep their order.
  std::vector<Named> records = {{"c"}, {"z"}, {"a"}, {"A"}, {"b"}};
  order_by_name_list(records, {"a", "b", "c"});
  std::vector<std::string> ordered;
  for (const Named& record : records) ordered.push_back(record.name);
  EXPECT_EQ(ordered, (std::vector<std::string>{"a", "b", "c", "z", "A"}));

  std::vector<size_t> indices = {0, 1, 2};
  // The indices are sorted by the kind each one points at. "Body" does not count as "body",
  // otherwise the result would be 1, 2, 0.
  order_body_records_first(indices, {"face", "body", "Body"});
  EXPECT_EQ(indices, (std::vector<size_t>{1, 0, 2}));
}

TEST(CodecHelpers, HeaderCursorAndParallelPages) {
  std::array<uint8_t, 12> area{};
  // The first member picks the direction: true stores the value into the area, false loads it from
  // there through the same call.
  R12HeaderCursor writer{true, area, 0};
  uint64_t value = 0x0102030405060708;
  EXPECT_TRUE(writer.transfer_u64(value));
  // The lowest byte comes first.
  EXPECT_EQ(area[0], 0x08);
  EXPECT_FALSE(writer.transfer_u64(value));  // 4 bytes left
  // Exactly eight bytes left are enough.
  std::array<uint8_t, 16> two{};
  R12HeaderCursor filler{true, two, 0};
  EXPECT_TRUE(filler.transfer_u64(value));
  EXPECT_TRUE(filler.transfer_u64(value));
  EXPECT_EQ(filler.position, 16u);
  EXPECT_EQ(two[15], 0x01);
  EXPECT_FALSE(filler.transfer_u64(value));
  R12HeaderCursor reader{false, area, 0};
  uint64_t read = 0;
  EXPECT_TRUE(reader.transfer_u64(read));
  EXPECT_EQ(read, value);

  std::vector<uint8_t> data(10);
  // Each byte equals its own offset, so the first byte of a page tells where that page starts.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  // Ten bytes in pages of 4 start at 0, 4 and 8, and the last has length 2. The results stay in
  // offset order although pages are encoded in parallel.
  auto pages = encode_pages_in_parallel(data, 4, 0, 0, [](std::span<const uint8_t> page, size_t length, uint32_t,
                                                          uint32_t) {
    return std::vector<uint8_t>{page[0], static_cast<uint8_t>(length)};
  });
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[2].offset, 8u);
  EXPECT_EQ(pages[2].bytes, (std::vector<uint8_t>{8, 2}));
  // Empty data gives no pages at all, not one page of length 0.
  EXPECT_TRUE(encode_pages_in_parallel({}, 4, 0, 0, {}).empty());
}
