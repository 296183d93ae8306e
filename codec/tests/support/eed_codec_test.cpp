// The binary extended-data item codec and the bounded diagnostics list.
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_map>

#include "document/cad_document.h"
#include "support/eed_codec.h"
#include "support/read_diagnostics.h"

namespace kestrand {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Item = ExtendedDataItem;

TEST(EedCodec, EveryKindRoundTripsInBothTextForms) {
  const std::vector<Item> items = {
      Item::string("Straße"),
      Item::open_brace(),
      Item::binary(Bytes{1, 2, 3}),
      Item::handle_value(0x1A2B),
      Item::point_value({1, 2, 3}),
      Item::point_of(Item::Kind::WorldPosition, {4, 5, 6}),
      Item::point_of(Item::Kind::WorldDisplacement, {7, 8, 9}),
      Item::point_of(Item::Kind::WorldDirection, {0, 0, 1}),
      Item::real_value(1.5),
      Item::real_of(Item::Kind::Distance, 2.5),
      Item::real_of(Item::Kind::ScaleFactor, 3.5),
      Item::int16(-7),
      Item::int32(123456789),
      Item::close_brace(),
      Item::string(""),
  };
  for (const bool unicode : {false, true}) {
    const Bytes bytes = write_eed(unicode, items, CodePage::windows_1252(), 30);
    const auto back = read_eed(bytes, unicode);
    ASSERT_TRUE(back.has_value()) << unicode;
    EXPECT_EQ(*back, items) << unicode;
  }
  EXPECT_EQ(read_eed(Bytes{}, false), std::optional<std::vector<Item>>(std::vector<Item>{}));
  EXPECT_TRUE(write_eed(false, {}, CodePage::windows_1252(), 30).empty());
}

TEST(EedCodec, ExactBytes) {
  EXPECT_EQ(write_eed(false, {Item::handle_value(0x1A2B)}, CodePage::windows_1252(), 30),
            (Bytes{5, 0, 0, 0, 0, 0, 0, 0x1A, 0x2B}));
  EXPECT_EQ(write_eed(false, {Item::string("A")}, CodePage::windows_1252(), 30), (Bytes{0, 1, 0x00, 0x1E, 'A'}));
  EXPECT_EQ(write_eed(true, {Item::string("")}, CodePage::windows_1252(), 30), (Bytes{0, 0, 0}));
  EXPECT_EQ(write_eed(false, {Item::control("x")}, CodePage::windows_1252(), 30), (Bytes{2, 0}));
  EXPECT_TRUE(write_eed(false, {Item::binary({})}, CodePage::windows_1252(), 30).empty());
  // 600 bytes become items of 255, 255 and 90 bytes that hold them all in order.
  Bytes chunk(600);
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(i * 7);
  const Bytes big = write_eed(false, {Item::binary(chunk)}, CodePage::windows_1252(), 30);
  EXPECT_EQ(big.size(), 600u + 3 * 2);
  const auto pieces = read_eed(big, false);
  ASSERT_TRUE(pieces.has_value());
  ASSERT_EQ(pieces->size(), 3u);
  Bytes joined;
  for (const Item& piece : *pieces) joined.insert(joined.end(), piece.bytes.begin(), piece.bytes.end());
  EXPECT_EQ((*pieces)[0].bytes.size(), 255u);
  EXPECT_EQ((*pieces)[1].bytes.size(), 255u);
  EXPECT_EQ((*pieces)[2].bytes.size(), 90u);
  EXPECT_EQ(joined, chunk);
}

TEST(EedCodec, ReadingRules) {
  // Code-page bytes in either order; 00 00 gives the default page.
  EXPECT_EQ(read_eed(Bytes{0, 1, 0x1E, 0x00, 0xE9}, false)->at(0).text, "\xC3\xA9");
  EXPECT_EQ(read_eed(Bytes{0, 1, 0x00, 0x1E, 0xE9}, false)->at(0).text, "\xC3\xA9");
  EXPECT_EQ(read_eed(Bytes{0, 1, 0x00, 0x00, 0xE9}, false)->at(0).text, "\xC3\xA9");
  // A page other than the default shows which number was taken: 29 is
  // ANSI_1251, where E9 is the Cyrillic short i.
  EXPECT_EQ(read_eed(Bytes{0, 1, 0x1D, 0x00, 0xE9}, false)->at(0).text, "\xD0\xB9");
  EXPECT_EQ(read_eed(Bytes{0, 1, 0x00, 0x1D, 0xE9}, false)->at(0).text, "\xD0\xB9");
  // 44 (ANSI_1258, where E3 is a-breve) is the highest number taken in the
  // low-first order; 45 is read high byte first, as 0x2D00, which names no
  // page and gives the default, where E3 is a-tilde.
  EXPECT_EQ(read_eed(Bytes{0, 1, 44, 0x00, 0xE3}, false)->at(0).text, "\xC4\x83");
  EXPECT_EQ(read_eed(Bytes{0, 1, 0x00, 44, 0xE3}, false)->at(0).text, "\xC4\x83");
  EXPECT_EQ(read_eed(Bytes{0, 1, 45, 0x00, 0xE3}, false)->at(0).text, "\xC3\xA3");
  // Escapes decode in the code-page form only.
  EXPECT_EQ(read_eed(Bytes{0, 8, 0, 30, '\\', 'U', '+', '0', '0', 'E', '9', 'x'}, false)->at(0).text, "\xC3\xA9x");
  // Control byte 2 reads as "{".
  EXPECT_EQ(read_eed(Bytes{2, 2}, false)->at(0), Item::open_brace());
  // Code 1 anywhere, or a point one byte short, spoils the whole group.
  EXPECT_EQ(read_eed(Bytes{70, 1, 0, 1, 0}, false), std::nullopt);
  Bytes short_point(24, 0);
  short_point[0] = 10;
  EXPECT_EQ(read_eed(short_point, false), std::nullopt);
  EXPECT_EQ(read_eed(Bytes{4, 0}, false)->at(0), Item::binary({}));
  // UTF-16: surrogate pair joined, lone surrogate replaced.
  EXPECT_EQ(read_eed(Bytes{0, 2, 0, 0x3D, 0xD8, 0x00, 0xDE}, true)->at(0).text, "\xF0\x9F\x98\x80");
  EXPECT_EQ(read_eed(Bytes{0, 1, 0, 0x3D, 0xD8}, true)->at(0).text, "\xEF\xBF\xBD");
  // A high surrogate before a unit that is no low one is replaced alone; a
  // low surrogate without a high one before it is replaced too.
  EXPECT_EQ(read_eed(Bytes{0, 2, 0, 0x3D, 0xD8, 'A', 0}, true)->at(0).text, "\xEF\xBF\xBD" "A");
  EXPECT_EQ(read_eed(Bytes{0, 2, 0, 0x00, 0xDC, 'A', 0}, true)->at(0).text, "\xEF\xBF\xBD" "A");
  // The text ends at its first NUL even when units follow it inside the count.
  EXPECT_EQ(read_eed(Bytes{0, 3, 0, 'a', 0, 0, 0, 'b', 0}, true)->at(0).text, "a");
  // A terminator stored within the length ends the text, in both forms; the
  // next item still reads.
  EXPECT_EQ(read_eed(Bytes{0, 1, 0, 0, 0}, true)->at(0).text, "");
  EXPECT_EQ(read_eed(Bytes{0, 2, 0, 'a', 0, 0, 0, 2, 1}, true)->at(0).text, "a");
  EXPECT_EQ(read_eed(Bytes{0, 2, 0, 'a', 0, 0, 0, 2, 1}, true)->at(1), Item::close_brace());
  EXPECT_EQ(read_eed(Bytes{0, 3, 0x00, 0x1E, 'a', 0, 'b'}, false)->at(0).text, "a");
  // A NaN point never equals itself.
  const Bytes nan = write_eed(false, {Item::point_value({std::nan(""), 0, 0})}, CodePage::windows_1252(), 30);
  EXPECT_NE(read_eed(nan, false)->at(0), Item::point_value({std::nan(""), 0, 0}));
}

TEST(EedCodec, LayerItemsResolveThroughTheDocument) {
  CadDocument document = new_document();
  LayerRecord walls;
  walls.name = "Walls";
  walls.handle = 0x99;
  document.layers.insert(walls);
  const std::vector<Item> items = {Item::layer_name("walls")};
  const Bytes twin = write_eed_twin(false, items, CodePage::windows_1252(), 30, document);
  EXPECT_EQ(twin, (Bytes{3, 0, 0, 0, 0, 0, 0, 0, 0x99}));
  EXPECT_EQ(write_eed(false, items, CodePage::windows_1252(), 30), (Bytes{3, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(read_eed(twin, false)->at(0).text, "");
  EXPECT_EQ(read_eed_in_writer(twin, false, document)->at(0).text, "Walls");
  EXPECT_EQ(read_eed_in_writer(Bytes{3, 0, 0, 0, 0, 0, 0, 0, 0x77}, false, document)->at(0).text, "");
  // Through a handle-to-name index the same: the indexed name, and an empty
  // name for a handle no layer has.
  const std::unordered_map<std::uint64_t, std::string> index = {{0x99, "Walls"}};
  EXPECT_EQ(read_eed(twin, false, index)->at(0), Item::layer_name("Walls"));
  EXPECT_EQ(read_eed(Bytes{3, 0, 0, 0, 0, 0, 0, 0, 0x77}, false, index)->at(0), Item::layer_name(""));
  EXPECT_EQ(read_eed(twin, false, {})->at(0), Item::layer_name(""));
}

TEST(EedCodec, LongTextsAreCutToWhatTheLengthFieldHolds) {
  const std::string long_text(300, 'x');
  const auto back = read_eed(write_eed(false, {Item::string(long_text)}, CodePage::windows_1252(), 30), false);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->at(0).text, std::string(255, 'x'));
}

TEST(ReadDiagnosticsList, StopsAtTheLimitWithANotice) {
  ReadDiagnostics list;
  for (int i = 0; i < 1200; ++i) list.push_with_limit_notice(make_diagnostic("c", 1, std::to_string(i)));
  ASSERT_EQ(list.size(), 1000u);
  EXPECT_EQ(list.entries[998].message, "998");
  EXPECT_EQ(list.entries[999], diagnostic_limit_notice());
  EXPECT_EQ(list.entries[999].code, "diagnostic-limit-reached");
  EXPECT_EQ(list.entries[999].kind, 5);
  EXPECT_EQ(list.entries[999].message, "Additional reader diagnostics were omitted after the safety limit");

  ReadDiagnostics full;
  full.entries.resize(1000);
  full.push_with_limit_notice(make_diagnostic("c", 1, "late"));
  EXPECT_EQ(full.size(), 1000u);
  EXPECT_EQ(full.entries.back(), ReaderDiagnostic{});
}

}  // namespace
}  // namespace kestrand
