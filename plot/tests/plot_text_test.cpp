/*
 * Checks the plot text helpers and the hyperlinks built on them, from single strings up to a whole
 * drawing. The text cases cover trimming, cutting by character, lengths in millimetres and cleaned
 * link addresses. The hyperlink cases put addresses into the extended data of line entities, read
 * one entity's link back, then gather links from model space, layouts and blocks together with
 * pairs passed in directly.
 */
#include "vorn/plot/plot_text.h"

#include <gtest/gtest.h>

#include "vorn/plot/hyperlinks.h"

namespace vorn::plot {
namespace {

TEST(PlotText, TrimAndTakeChars) {
  EXPECT_EQ(trim_str("\t\xE3\x80\x80 Plan A\xC2\xA0\n"), "Plan A");
  EXPECT_EQ(trim_str(" \xE2\x80\xAF "), "");
  EXPECT_EQ(take_chars("\xED\x95\x9C\xEA\xB8\x80 text", 2), "\xED\x95\x9C\xEA\xB8\x80");
  EXPECT_EQ(take_chars("abc", 10), "abc");
  // A byte that is not valid UTF-8 counts as one character and is kept.
  EXPECT_EQ(take_chars("a\xFF" "bc", 2), "a\xFF");
  std::string long_title;
  for (int i = 0; i < 1500; ++i) long_title += "\xC3\xA9";
  // Each character takes two bytes, so 1000 characters are 2000 bytes: the limit counts
  // characters, not bytes.
  EXPECT_EQ(take_chars(long_title, 1000).size(), 2000u);
}

// Bare numbers are millimetres and inches are multiplied by 25.4, so 0.5" gives 12.7. Other units,
// infinities, NaN and values too large for a double, such as 1e400, give no length.
TEST(PlotText, LengthsWithUnits) {
  struct Case {
    const char* text;
    std::optional<double> mm;
  } cases[] = {{"12.5", 12.5},   {" 12.5mm ", 12.5}, {"1in", 25.4},   {"2 inch", 50.8}, {"0.5\"", 12.7},
               {"+3", 3.0},      {"-4 mm", -4.0},    {"1e1", 10.0},   {"", std::nullopt}, {"mm", std::nullopt},
               {"abc", std::nullopt}, {"1.5 cm", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
               {"1e400", std::nullopt}};
  for (const Case& c : cases) {
    auto v = parse_length_mm(c.text);
    ASSERT_EQ(v.has_value(), c.mm.has_value()) << c.text;
    if (v) {
      EXPECT_DOUBLE_EQ(*v, *c.mm) << c.text;
    }
  }
}

TEST(PlotText, LinkAddressesAreCheckedAndEscaped) {
  // Outer spaces are trimmed before escaping; the inner space becomes %20 and each byte of the
  // two-byte letter gets its own escape.
  EXPECT_EQ(clean_link_address("  https://example.com/a b\xC3\xA9 "), "https://example.com/a%20b%C3%A9");
  EXPECT_EQ(clean_link_address("file.dwg"), "file.dwg");
  EXPECT_FALSE(clean_link_address("JavaScript:alert(1)"));
  EXPECT_FALSE(clean_link_address(" data:text/html,x"));
  EXPECT_FALSE(clean_link_address("VBScript:x"));
  EXPECT_FALSE(clean_link_address("   "));
  // The length limit is inclusive: 2048 bytes pass, 2049 do not.
  EXPECT_TRUE(clean_link_address(std::string(2048, 'a')));
  EXPECT_FALSE(clean_link_address(std::string(2049, 'a')));
}

// Each group is a value followed by its code, and the order matters: a 1001 group names the
// application that the groups after it belong to.
doc::Entity entity_with(std::vector<doc::RawGroup> xdata) {
  doc::Entity e{doc::Line{}, {}, doc::Handle{0x2A}};
  e.common.xdata = std::move(xdata);
  return e;
}

TEST(EntityHyperlink, ReadsThePeUrlApplication) {
  // The string before the application name is ignored, the name matches despite its case and
  // spaces, the 1070 group is skipped, and the first 1000 string wins over the later one.
  auto link = entity_hyperlink(entity_with({{"ACAD", 1001}, {"x", 1000}, {" pe_url ", 1001}, {"7", 1070},
                                            {"  https://vorn.example/ ", 1000}, {"Description", 1000}}));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->first, doc::Handle{0x2A});
  EXPECT_EQ(link->second, "https://vorn.example/");
  // The next 1001 group ends the section, so a string under OTHER is not taken.
  EXPECT_FALSE(entity_hyperlink(entity_with({{"PE_URL", 1001}, {"OTHER", 1001}, {"https://x", 1000}})));
  EXPECT_FALSE(entity_hyperlink(entity_with({{"PE_URL", 1001}, {"  ", 1000}})));
  EXPECT_FALSE(entity_hyperlink(entity_with({{"PE_URL", 1001}, {std::string(2049, 'a'), 1000}})));
  EXPECT_FALSE(entity_hyperlink(entity_with({})));
}

}  // namespace
}  // namespace vorn::plot

namespace vorn::plot {
namespace {

doc::Entity linked(std::uint64_t handle, std::string address) {
  doc::Entity e{doc::Line{}, {}, doc::Handle{handle}};
  e.common.xdata = {{"PE_URL", 1001}, {std::move(address), 1000}};
  return e;
}

TEST(CollectHyperlinks, OwnPairsFirstThenEntityLinksByHandle) {
  doc::Drawing d;
  d.model.insert(linked(0x30, "https://model/30"));
  d.model.insert(linked(0x10, "https://model/10"));
  d.model.insert(linked(0x20, "https://model/20"));
  doc::Layout layout;
  layout.name = "Sheet";
  layout.store.insert(linked(0x15, "https://layout/15"));
  d.layouts = doc::NameTable<doc::Layout>(std::vector<doc::Layout>{layout});
  doc::Block block;
  block.name = "B";
  block.store.insert(linked(0x5, "https://block/5"));
  d.blocks.insert(block);

  // The pair for 0x20 replaces the model entity's own link, and the pair for 0x99 is dropped
  // because its address is over the length limit.
  const std::vector<HyperlinkPair> own{{doc::Handle{0x20}, "https://own/20"},
                                       {doc::Handle{0x99}, std::string(2049, 'x')},
                                       {doc::Handle{0x1}, "https://own/1"}};
  auto links = collect_hyperlinks(d, own, true);
  std::vector<std::uint64_t> handles;
  for (const auto& l : links) handles.push_back(l.first.value);
  // Passed pairs keep their given order, 0x20 before 0x1; entity links follow in handle order
  // across all three stores, not store by store.
  EXPECT_EQ(handles, (std::vector<std::uint64_t>{0x20, 0x1, 0x5, 0x10, 0x15, 0x30}));
  EXPECT_EQ(links[0].second, "https://own/20");
  EXPECT_EQ(collect_hyperlinks(d, own, false).size(), 2u);
}

TEST(CollectHyperlinks, AtMostTenThousand) {
  doc::Drawing d;
  // Handles start at 0x101, clear of the passed pair's 7, so no entity link is dropped as a
  // duplicate.
  for (std::uint64_t h = 1; h <= 10005; ++h) d.model.insert(linked(h + 0x100, "u"));
  std::vector<HyperlinkPair> own{{doc::Handle{7}, "own"}};
  auto links = collect_hyperlinks(d, own, true);
  ASSERT_EQ(links.size(), kMaxHyperlinks);
  // The passed pair takes one place of the limit, leaving 9999 for entities, so the last one kept
  // is h = 9999.
  EXPECT_EQ(links.back().first.value, 9999u + 0x100);
}

}  // namespace
}  // namespace vorn::plot
