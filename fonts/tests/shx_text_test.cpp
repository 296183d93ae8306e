#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <optional>
#include <string>

#include "../../libs/shx/tests/shx_builder.h"
#include "test_fonts.h"
#include "text_p.h"
#include "vorn/fonts/shx.h"
#include "vorn/fonts/stroke_font.h"
#include "vorn/fonts/style_font.h"

namespace vorn::fonts {

namespace testing {
std::filesystem::path shx_test_dir();
}

namespace {

using shx::testing::Shape;

ShxFontRef font_of(const shx::testing::Bytes& bytes) {
  auto f = shx::ShxFont::from_bytes(bytes);
  EXPECT_TRUE(f.ok());
  return ShxFontRef(std::move(f).value());
}

TEST(ShxNames, Normalisation) {
  EXPECT_EQ(normalize_shx_name("  ROMANS "), "romans.shx");
  EXPECT_EQ(normalize_shx_name("C:\\Fonts\\Txt.SHX"), "txt.shx");
  EXPECT_EQ(normalize_shx_name("/usr/share/fonts/txt.shx"), "txt.shx");
  EXPECT_EQ(normalize_shx_name("vorn stroke.shx"), "vorn stroke.shx");
  for (const std::string& bad : {std::string("arial.ttf"), std::string("simplex."), std::string(".shx"),
                                 std::string("a b"), std::string("a:b"), std::string(256, 'a'),
                                 std::string("Vorn Stroke"), std::string("TOLVERIN STROKE"), std::string("a\tb"),
                                 std::string("a\x7f"), std::string("a\xc2\x85" "b"), std::string("a\xc2\x9f" "b"),
                                 std::string("\x1f" "a")})
    EXPECT_FALSE(normalize_shx_name(bad).has_value()) << bad;
  EXPECT_EQ(normalize_shx_name(".hidden"), ".hidden.shx");
  // The first character past the control ranges is taken.
  EXPECT_EQ(normalize_shx_name("a\xc2\xa0" "b"), "a\xc2\xa0" "b.shx");
  // The name of two dots has no extension: it is not refused.
  EXPECT_EQ(normalize_shx_name(".."), "...shx");
  EXPECT_FALSE(normalize_shx_name("...").has_value());
}

TEST(ShxNames, SearchPathSplitting) {
  EXPECT_EQ(split_shx_path("::/a::/b"), (std::vector<std::filesystem::path>{"/a", "/b"}));
  std::string many;
  for (int i = 0; i < 40; ++i) many += "/d" + std::to_string(i) + ":";
  EXPECT_EQ(split_shx_path(many).size(), 32u);
  EXPECT_TRUE(split_shx_path("").empty());
}

// The search path comes from VORN_SHXPATH, else TOLVERIN_SHXPATH; one that is
// set but empty gives no directories and keeps the other from being read.
TEST(ShxNames, SearchPathFromTheEnvironment) {
  using Paths = std::vector<std::filesystem::path>;
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto put = [](const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  };
  const auto vorn = saved("VORN_SHXPATH");
  const auto tolverin = saved("TOLVERIN_SHXPATH");
  struct Case {
    std::optional<std::string> vorn;
    std::optional<std::string> tolverin;
    Paths path;
  };
  const Case cases[] = {
      {"/a::/b", "/x", {"/a", "/b"}},
      {std::nullopt, "/x:/y", {"/x", "/y"}},
      {"", "/x", {}},
      {std::nullopt, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    put("VORN_SHXPATH", c.vorn);
    put("TOLVERIN_SHXPATH", c.tolverin);
    EXPECT_EQ(detail::shx_search_path_from_environment(), c.path)
        << c.vorn.value_or("(unset)") << " / " << c.tolverin.value_or("(unset)");
  }
  put("VORN_SHXPATH", vorn);
  put("TOLVERIN_SHXPATH", tolverin);
}

// A directory is scanned for at most 10,000 entries. The directory holds 10,300
// fillers and 200 fonts named K000.sHx .. K199.sHx (half made before the
// fillers, half after, so that every listing order puts some on each side);
// each is found by the scan for its key k000 .. k199 only when fewer than
// 10,000 entries precede it in the listing.
TEST(ShxLookup, ScanStopsAfterTenThousandEntries) {
  const auto dir = std::filesystem::temp_directory_path() / ("vorn_shx_scan_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto good = shx::testing::shapes_font({{65, "A", {0x80, 0}}});
  auto font_name = [](int i) {
    char name[16];
    std::snprintf(name, sizeof name, "K%03d.sHx", i);
    return std::string(name);
  };
  auto write_fonts = [&](int from, int to) {
    for (int i = from; i < to; ++i)
      std::ofstream(dir / font_name(i), std::ios::binary)
          .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
  };
  write_fonts(0, 100);
  for (int i = 0; i < 10'300; ++i) std::ofstream(dir / ("filler" + std::to_string(i))).close();
  write_fonts(100, 200);
  std::map<std::string, std::size_t> position;
  std::size_t index = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) position[entry.path().filename().string()] = index++;
  int early = -1;
  int late = -1;
  for (int i = 0; i < 200; ++i) {
    if (position.at(font_name(i)) < 10'000 && early < 0) early = i;
    if (position.at(font_name(i)) >= 10'000 && late < 0) late = i;
  }
  ASSERT_GE(early, 0) << "no font listed among the first 10,000 entries";
  ASSERT_GE(late, 0) << "no font listed after the first 10,000 entries";
  auto key = [](int i) {
    char name[8];
    std::snprintf(name, sizeof name, "k%03d", i);
    return std::string(name);
  };
  EXPECT_TRUE(find_shx_font_in(key(early), {dir})) << font_name(early) << " at " << position.at(font_name(early));
  EXPECT_FALSE(find_shx_font_in(key(late), {dir})) << font_name(late) << " at " << position.at(font_name(late));
  std::filesystem::remove_all(dir);
}

// The scan tries only the first entry that matches the key ignoring case,
// and goes on to the next directory when that one cannot be read. Eight
// spellings of romans.shx are directories; the one listed last is then made
// a good font: it is found only if it comes first among them after all.
TEST(ShxLookup, ScanTriesOnlyTheFirstMatchingEntry) {
  const auto dir = std::filesystem::temp_directory_path() / ("vorn_shx_first_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  for (const char* name : {"Romans.shx", "rOmans.shx", "roMans.shx", "romAns.shx", "romaNs.shx", "romanS.shx",
                           "RomanS.shx", "rOmaNs.shx"})
    std::filesystem::create_directories(dir / name);
  auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
  };
  const std::string last = listing().back();
  std::filesystem::remove(dir / last);
  const auto good = shx::testing::shapes_font({{65, "A", {0x80, 0}}});
  std::ofstream(dir / last, std::ios::binary)
      .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
  const bool first = listing().front() == last;
  EXPECT_EQ(static_cast<bool>(find_shx_font_in("romans", {dir})), first) << last << (first ? " listed first" : "");
  std::filesystem::remove_all(dir);
}

TEST(ShxLookup, FindsFilesByCaseInsensitiveName) {
  const auto dir = std::filesystem::temp_directory_path() / ("vorn_shx_lookup_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "one");
  std::filesystem::create_directories(dir / "two");
  const auto good = shx::testing::shapes_font({{65, "A", {0x80, 0}}});
  std::ofstream(dir / "one/RoMaNs.ShX", std::ios::binary).write(reinterpret_cast<const char*>(good.data()),
                                                                 static_cast<std::streamsize>(good.size()));
  EXPECT_TRUE(find_shx_font_in("romans", {dir / "one"}));
  std::ofstream(dir / "two/broken.shx") << "not a font";
  std::ofstream(dir / "one/broken.shx") << "";
  EXPECT_FALSE(find_shx_font_in("broken", {dir / "one", dir / "two"}));
  EXPECT_FALSE(find_shx_font_in("missing", {dir / "one"}));
  std::filesystem::remove_all(dir);
}

TEST(ShxLookup, CandidateFilesAndProbeOrder) {
  const auto dir = std::filesystem::temp_directory_path() / ("vorn_shx_candidates_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "sub");
  const auto good = shx::testing::shapes_font({{65, "A", {0x80, 0}}});
  auto write = [&](const std::filesystem::path& p, const shx::testing::Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  };
  write(dir / "small.shx", good);
  std::filesystem::create_symlink(dir / "small.shx", dir / "link.shx");
  // Sparse files: the size is what counts, not the blocks on disk.
  std::ofstream(dir / "limit.shx").close();
  std::filesystem::resize_file(dir / "limit.shx", shx::kMaxShxFileBytes);
  std::ofstream(dir / "over.shx").close();
  std::filesystem::resize_file(dir / "over.shx", shx::kMaxShxFileBytes + 1);
  struct Case {
    const char* name;
    std::optional<std::size_t> size;
  };
  const Case cases[] = {{"small.shx", good.size()}, {"link.shx", good.size()}, {"limit.shx", shx::kMaxShxFileBytes},
                        {"over.shx", std::nullopt}, {"sub", std::nullopt},     {"missing.shx", std::nullopt}};
  for (const Case& c : cases) {
    const auto bytes = read_shx_candidate(dir / c.name);
    EXPECT_EQ(bytes ? std::optional<std::size_t>(bytes->size()) : std::nullopt, c.size) << c.name;
  }
  // A regular file that reports no size (as under /proc) is still read whole.
  if (std::filesystem::exists("/proc/self/status")) {
    const auto status = read_shx_candidate("/proc/self/status");
    ASSERT_TRUE(status.has_value());
    EXPECT_GT(status->size(), 16u);
  }
  // A large file that reports no size is read in growing chunks, each byte of
  // it landing once in the buffer (the kernel symbol list: several MiB, stable).
  if (std::ifstream whole("/proc/kallsyms", std::ios::binary); whole) {
    const std::string expected((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    if (expected.size() > 2 * 65536 && expected.size() <= shx::kMaxShxFileBytes) {
      const auto symbols = read_shx_candidate("/proc/kallsyms");
      ASSERT_TRUE(symbols.has_value());
      EXPECT_TRUE(std::string(symbols->begin(), symbols->end()) == expected) << symbols->size() << " bytes read";
    } else {
      std::printf("skipped the chunked read: /proc/kallsyms holds %zu bytes\n", expected.size());
    }
  }
  // The exact name is probed before the upper-case one, and both before the scan.
  write(dir / "sub/romans.shx", good);
  std::ofstream(dir / "sub/ROMANS.SHX") << "not a font";
  EXPECT_TRUE(find_shx_font_in("Romans", {dir / "sub"}));
  std::filesystem::remove(dir / "sub/romans.shx");
  write(dir / "sub/RoMaNs.shx", good);
  EXPECT_FALSE(find_shx_font_in("romans", {dir / "sub"}));
  std::filesystem::remove_all(dir);
}

TEST(ShxLookup, ProcessSearchPathAndStyleResolution) {
  EXPECT_TRUE(find_shx_font("romantest"));
  EXPECT_EQ(find_shx_font("ROMANTEST.shx"), find_shx_font("romantest"));
  EXPECT_FALSE(find_shx_font("nosuchfont"));
  EXPECT_EQ(resolve_style_font("  VORN STROKE ", "", false).kind(), StyleFont::Kind::Stroke);
  EXPECT_EQ(resolve_style_font("nosuchfont.shx", "", false).kind(), StyleFont::Kind::Stroke);
  EXPECT_EQ(resolve_style_font("", "", false).kind(), StyleFont::Kind::Stroke);
  const StyleFont big_only = resolve_style_font("Vorn Stroke", "bigtest.shx", false);
  ASSERT_EQ(big_only.kind(), StyleFont::Kind::Shx);
  EXPECT_FALSE(big_only.shx()->main);
  EXPECT_TRUE(big_only.shx()->big);
  EXPECT_EQ(big_only.shx()->code_page, ShxCodePage::ShiftJis);
  const StyleFont main = resolve_style_font("romantest", "", true);
  ASSERT_EQ(main.kind(), StyleFont::Kind::Shx);
  EXPECT_FALSE(main.shx()->vertical);  // the font has no vertical variants
}

TEST(ShxLookup, MissesAreCachedUntilTheCacheEmpties) {
  const auto dir = testing::shx_test_dir();
  ASSERT_FALSE(find_shx_font("latefont"));
  const auto bytes = shx::testing::shapes_font({{65, "A", {0x80, 0}}});
  std::ofstream(dir / "latefont.shx", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  EXPECT_FALSE(find_shx_font("latefont"));  // the miss is remembered
  // Further names fill the cache past its 512 entries, which empties it; the
  // first lookup after that finds the font. Other tests have left entries of
  // their own, so this also brings the cache to a known state: the name that
  // emptied it and the font.
  int misses = 0;
  while (!find_shx_font("latefont") && misses < 2000) find_shx_font("absent" + std::to_string(misses++));
  ASSERT_LT(misses, 2000);
  // With the file gone the font is answered from the cache while it holds it:
  // 510 further names bring it to 512 entries, and the next one empties it.
  std::filesystem::remove(dir / "latefont.shx");
  for (int i = 0; i < 510; ++i) find_shx_font("filler" + std::to_string(i));
  EXPECT_TRUE(find_shx_font("latefont"));
  find_shx_font("filler510");
  EXPECT_FALSE(find_shx_font("latefont"));
}

TEST(ShxPairs, BigFontCodePages) {
  const auto sjis_ranges = font_of(shx::testing::big_font({{0x81, 0x9F}}, {{0x8140, "x", {0}}}, 1, 1));
  const auto gbk_ranges = font_of(shx::testing::big_font({{0xA1, 0xFE}}, {{0xA1A1, "x", {0}}}, 1, 1));
  EXPECT_EQ(big_font_code_page("@extfont2.shx", *gbk_ranges), ShxCodePage::ShiftJis);
  EXPECT_EQ(big_font_code_page("HZTXT.SHX", *sjis_ranges), ShxCodePage::Gbk);
  EXPECT_EQ(big_font_code_page("whgtxt.shx", *gbk_ranges), ShxCodePage::EucKr);
  EXPECT_EQ(big_font_code_page("chineset.shx", *gbk_ranges), ShxCodePage::Big5);
  EXPECT_EQ(big_font_code_page("gbcbig.shx", *sjis_ranges), ShxCodePage::Gbk);
  EXPECT_EQ(big_font_code_page("bigfont.shx", *gbk_ranges), ShxCodePage::ShiftJis);
  EXPECT_EQ(big_font_code_page("other.shx", *sjis_ranges), ShxCodePage::ShiftJis);
  EXPECT_EQ(big_font_code_page("other.shx", *gbk_ranges), ShxCodePage::Gbk);
}

TEST(ShxPairs, CodePageRulesInOrder) {
  const auto sjis_ranges = font_of(shx::testing::big_font({{0x81, 0x9F}}, {{0x8140, "x", {0}}}, 1, 1));
  struct Case {
    const char* name;
    ShxCodePage page;
  };
  const Case cases[] = {
      {"whtgb.shx", ShxCodePage::EucKr},      {"mykor.shx", ShxCodePage::EucKr},
      {"fontksc", ShxCodePage::EucKr},        {"my-big5.shx", ShxCodePage::Big5},
      {"chtext.shx", ShxCodePage::Big5},      {"gbkor.shx", ShxCodePage::EucKr},
      {"xchs.shx", ShxCodePage::Gbk},         {"extfontjis", ShxCodePage::ShiftJis},
      {"myjpn.shx", ShxCodePage::ShiftJis},   {"ajis.shx", ShxCodePage::ShiftJis},
      {"hzbig5.shx", ShxCodePage::Big5},      {" @@gbx.shx.SHX ", ShxCodePage::Gbk},
      {"whg\\chs.shx", ShxCodePage::Gbk}, {"whg/other.shx", ShxCodePage::ShiftJis},
      {"\u3000whgx.shx\u00A0", ShxCodePage::EucKr},
  };
  for (const Case& c : cases) EXPECT_EQ(big_font_code_page(c.name, *sjis_ranges), c.page) << c.name;
  // Ranges decide only when no name rule applies: GBK for a start outside 0x81 to 0xA0.
  const auto wide = font_of(shx::testing::big_font({{0xA1, 0xFE}, {0x8E, 0x8E}}, {{0xA1A1, "x", {0}}}, 1, 1));
  EXPECT_EQ(big_font_code_page("other.shx", *wide), ShxCodePage::ShiftJis);
  const auto none = font_of(shx::testing::big_font({}, {{0xA1A1, "x", {0}}}, 1, 1));
  EXPECT_EQ(big_font_code_page("other.shx", *none), ShxCodePage::Gbk);
  const auto a0 = font_of(shx::testing::big_font({{0xA0, 0xA0}}, {{0xA0A1, "x", {0}}}, 1, 1));
  EXPECT_EQ(big_font_code_page("other.shx", *a0), ShxCodePage::ShiftJis);
}

TEST(ShxPairs, HebrewLayoutProbe) {
  auto with = [](std::initializer_list<std::pair<unsigned, unsigned>> spans) {
    std::vector<Shape> shapes{{65, "A", {0}}};
    for (const auto& [first, last] : spans)
      for (unsigned v = first; v <= last; ++v) shapes.push_back({static_cast<std::uint16_t>(v), "h", {0}});
    return font_of(shx::testing::shapes_font(shapes));
  };
  struct Case {
    const char* what;
    ShxFontRef font;
    int alef;  // shape number of U+05D0, -1 for none
  };
  const Case cases[] = {
      {"ISO Hebrew: 20 of 0xE0 to 0xFA", with({{0xE0, 0xF3}}), 0xE0},
      {"19 of 0xE0 to 0xFA", with({{0xE0, 0xF2}}), -1},
      {"Latin-1: 16 of 0xC0 to 0xDF as well", with({{0xC0, 0xCF}, {0xE0, 0xFA}}), -1},
      {"ISO with 15 of 0xC0 to 0xDF", with({{0xC0, 0xCE}, {0xE0, 0xFA}}), 0xE0},
      {"DOS Hebrew: 20 of 0x80 to 0x9A", with({{0x80, 0x93}}), 0x80},
      {"DOS with 8 of 0xA0 to 0xAF", with({{0x80, 0x9A}, {0xA0, 0xA7}}), -1},
      {"DOS with 7 of 0xA0 to 0xAF", with({{0x80, 0x9A}, {0xA0, 0xA6}}), 0x80},
  };
  for (const Case& c : cases) {
    const auto found = shx_shape_number(ShxFontPair::make(c.font, nullptr, "", false), 0x05D0);
    EXPECT_EQ(found ? found->second : -1, c.alef) << c.what;
  }
  // Tav, the last letter, lands on 0xFA in an ISO font.
  const auto iso = with({{0xE0, 0xFA}});
  EXPECT_EQ(shx_shape_number(ShxFontPair::make(iso, nullptr, "", false), 0x05EA)->second, 0xFA);
}

TEST(ShxPairs, ShapeNumbers) {
  auto number = [](const ShxFontPair& pair, char32_t c) -> int {
    const auto r = shx_shape_number(pair, c);
    return r ? r->second : -1;
  };
  const auto degrees = font_of(shx::testing::shapes_font({{176, "deg", {0}}, {127, "old", {0}}, {65, "A", {0}}}));
  const ShxFontPair plain = ShxFontPair::make(degrees, nullptr, "", false);
  EXPECT_EQ(number(plain, 0xB0), 176);
  EXPECT_EQ(number(plain, 'A'), 65);
  const auto latin = font_of(shx::testing::shapes_font({{0xE9, "e", {0}}, {0xC6, "zhe", {0}}, {0x88, "euro", {0}}}));
  const ShxFontPair lp = ShxFontPair::make(latin, nullptr, "", false);
  EXPECT_EQ(number(lp, 0xE9), 0xE9);
  EXPECT_EQ(number(lp, 0x0416), 0xC6);
  EXPECT_EQ(number(lp, 0x20AC), 0x88);
  std::vector<Shape> hebrew;
  for (unsigned v = 0x80; v <= 0x9A; ++v) hebrew.push_back({static_cast<std::uint16_t>(v), "h", {0}});
  hebrew.push_back({127, "deg", {0}});
  const auto dos = font_of(shx::testing::shapes_font(hebrew));
  const ShxFontPair dp = ShxFontPair::make(dos, nullptr, "", false);
  EXPECT_EQ(number(dp, 0x05D0), 0x80);
  EXPECT_EQ(number(dp, 0xB0), 127);
  EXPECT_EQ(number(dp, 0xB1), -1);  // slot 128 holds a Hebrew letter there
  // Slots 127 to 129 are refused to Windows-1252 only: the euro sign takes its
  // Windows-1251 slot, while Cyrillic letters keep their 1251 and 866 slots there.
  EXPECT_EQ(number(dp, 0x20AC), 0x88);
  EXPECT_EQ(number(dp, 0x0402), 0x80);  // Windows-1251
  EXPECT_EQ(number(dp, 0x0410), 0x80);  // IBM 866
  EXPECT_EQ(number(dp, 0x0411), 0x81);
  EXPECT_EQ(number(lp, 0x05D0), -1);
  // The C1 control U+0081 is byte 129 in Windows-1252, one of the refused slots.
  const auto slot129 = font_of(shx::testing::shapes_font({{129, "old", {0}}, {128, "euro", {0}}}));
  EXPECT_EQ(number(ShxFontPair::make(slot129, nullptr, "", false), 0x0081), -1);
  const auto uni = font_of(shx::testing::uni_font("u", {8, 2, 0, 0}, {{0x2205, "empty", {0}}}));
  EXPECT_EQ(number(ShxFontPair::make(uni, nullptr, "", false), 0x2300), 0x2205);
  // The symbol number comes before the character's own number and the legacy slot;
  // in a Unicode font the characters come first, then the symbol number, then the slot.
  const auto all = font_of(shx::testing::shapes_font({{256, "sym", {0}}, {176, "deg", {0}}, {127, "old", {0}}}));
  EXPECT_EQ(number(ShxFontPair::make(all, nullptr, "", false), 0xB0), 256);
  const auto uni_slots = font_of(shx::testing::uni_font("u", {8, 2, 0, 0}, {{258, "sym", {0}}, {129, "old", {0}}}));
  EXPECT_EQ(number(ShxFontPair::make(uni_slots, nullptr, "", false), 0x2300), 258);
  const auto uni_legacy = font_of(shx::testing::uni_font("u", {8, 2, 0, 0}, {{129, "old", {0}}}));
  EXPECT_EQ(number(ShxFontPair::make(uni_legacy, nullptr, "", false), 0x2300), 129);
  // Plus-minus and the diameter signs take their symbol numbers; the superscript
  // two next to plus-minus is an ordinary character in its own slot.
  const auto symbols = font_of(shx::testing::shapes_font(
      {{257, "plusminus", {0}}, {258, "diameter", {0}}, {0xB1, "b1", {0}}, {0xB2, "two", {0}}}));
  const ShxFontPair sp = ShxFontPair::make(symbols, nullptr, "", false);
  EXPECT_EQ(number(sp, 0xB1), 257);
  EXPECT_EQ(number(sp, 0xB2), 0xB2);
  EXPECT_EQ(number(sp, 0x2205), 258);
  EXPECT_EQ(number(sp, 0x2300), 258);
}

// Characters up to U+00FF, U+2205 and U+2300 are looked up in the main font
// first; all others in the big font first.
TEST(ShxPairs, LookupOrderOfMainAndBigFont) {
  // U+00B0 is 0x81 0x8B and U+4E9C is 0x88 0x9F in Shift_JIS.
  const auto big = font_of(shx::testing::big_font({{0x81, 0x9F}}, {{0x818B, "deg", {0}}, {0x889F, "kanji", {0}}}, 2, 2));
  const auto main = font_of(shx::testing::uni_font("u", {8, 2, 0, 0}, {{256, "sym", {0}}, {0x4E9C, "kanji", {0}}}));
  const auto bare = font_of(shx::testing::uni_font("u", {8, 2, 0, 0}, {{65, "A", {0}}}));
  const ShxFontPair pair = ShxFontPair::make(main, big, "bigfont.shx", false);
  const auto degree = shx_char_lookup(pair, 0xB0);
  ASSERT_TRUE(degree);
  EXPECT_EQ(degree->first, main.get());
  EXPECT_EQ(degree->second, 256);
  const auto kanji = shx_char_lookup(pair, 0x4E9C);
  ASSERT_TRUE(kanji);
  EXPECT_EQ(kanji->first, big.get());
  EXPECT_EQ(kanji->second, 0x889F);
  // Each falls back to the other font of the pair.
  const ShxFontPair sparse = ShxFontPair::make(bare, big, "bigfont.shx", false);
  EXPECT_EQ(shx_char_lookup(sparse, 0xB0)->first, big.get());
  const ShxFontPair no_kanji = ShxFontPair::make(main, font_of(shx::testing::big_font({{0x81, 0x9F}}, {{0x818B, "deg", {0}}}, 1, 1)),
                                                 "bigfont.shx", false);
  EXPECT_EQ(shx_char_lookup(no_kanji, 0x4E9C)->first, main.get());
}

TEST(ShxPairs, BigFontShapes) {
  const auto big = font_of(shx::testing::big_font({{0x81, 0x9F}}, {{0x889F, "kanji", {0x80, 0}}}, 1, 1));
  const ShxFontPair pair = ShxFontPair::make(nullptr, big, "bigfont.shx", false);
  const auto found = big_font_shape_number(pair, 0x4E9C);  // 0x88 0x9F in Shift_JIS
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->second, 0x889F);
  EXPECT_FALSE(big_font_shape_number(pair, 'A'));
  EXPECT_FALSE(big_font_shape_number(pair, 0x3042));  // lead byte 0x82 has no shape
  EXPECT_FALSE(shx_shape_number(pair, 'A'));
  EXPECT_FALSE(big_font_shape_number(ShxFontPair::make(big, nullptr, "", false), 0x4E9C));
  // Escape ranges include both ends: lead byte 0x88 at the end of 0x81 to 0x88
  // is taken, one past it is not.
  const std::pair<unsigned, bool> ends[] = {{0x88, true}, {0x87, false}};
  for (const auto& [end, found_in_range] : ends) {
    SCOPED_TRACE(end);
    const auto narrow = font_of(shx::testing::big_font({{0x81, end}}, {{0x889F, "kanji", {0x80, 0}}}, 1, 1));
    const auto r = big_font_shape_number(ShxFontPair::make(nullptr, narrow, "bigfont.shx", false), 0x4E9C);
    EXPECT_EQ(r.has_value(), found_in_range);
  }
}

// The code page the big font's name selects encodes the character into the
// two bytes of its shape number: 한 is C7 D1 in EUC-KR, 中 is A4 A4 in Big5,
// D6 D0 in GBK and 92 86 in Shift_JIS. A character beyond U+FFFF that the
// page lacks gives none, although the same character less 0x20000 has a
// shape; 中 in EUC-KR is F1 E9, which the font lacks.
TEST(ShxPairs, BigFontShapesInEachCodePage) {
  const auto big = font_of(shx::testing::big_font(
      {{0x81, 0xFE}}, {{0xC7D1, "han", {0}}, {0xA4A4, "zh5", {0}}, {0xD6D0, "zhg", {0}}, {0x9286, "zhj", {0}}}, 4, 4));
  struct Case {
    const char* name;
    ShxCodePage page;
    char32_t character;
    std::optional<std::uint16_t> number;
  };
  const Case cases[] = {
      {"whgtxt.shx", ShxCodePage::EucKr, U'\uD55C', 0xC7D1},  {"chineset.shx", ShxCodePage::Big5, U'\u4E2D', 0xA4A4},
      {"gbcbig.shx", ShxCodePage::Gbk, U'\u4E2D', 0xD6D0},    {"bigfont.shx", ShxCodePage::ShiftJis, U'\u4E2D', 0x9286},
      {"gbcbig.shx", ShxCodePage::Gbk, U'\U00024E2D', {}},    {"whgtxt.shx", ShxCodePage::EucKr, U'\u4E2D', {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShxFontPair pair = ShxFontPair::make(nullptr, big, c.name, false);
    EXPECT_EQ(pair.code_page, c.page);
    const auto found = big_font_shape_number(pair, c.character);
    EXPECT_EQ(found ? std::optional<std::uint16_t>(found->second) : std::nullopt, c.number);
  }
}

TEST(ShxText, PlacementScalesSlantsAndFallsBack) {
  const auto f = font_of(shx::testing::shapes_font(
      {{0, "f", {8, 2, 0}}, {65, "A", {9, 0, 8, 10, static_cast<unsigned char>(-8), 0, 0, 0}}, {40, "(", {0x10, 0}},
       {41, ")", {0x20, 0}}}));
  const ShxFontPair pair = ShxFontPair::make(f, nullptr, "", false);
  const TextGeometry g = place_shx_glyphs(pair, "A", 4.0, 2.0, std::atan(0.5));
  EXPECT_NEAR(g.width, 10.0, 1e-12);
  ASSERT_EQ(g.polylines.size(), 1u);
  EXPECT_NEAR(g.polylines[0][1].x, 0.0 + 0.5 * 4.0, 1e-12);
  EXPECT_NEAR(g.polylines[0][1].y, 4.0, 1e-12);
  EXPECT_NEAR(measure_shx_text(pair, "AAA", 4.0, 2.0), 30.0, 1e-12);
  const TextGeometry missing = place_shx_glyphs(pair, "B", 6.0, 1.0, 0.0);
  EXPECT_NEAR(missing.width, stroke_char_advance('B', 6.0, 1.0), 1e-12);
  const TextGeometry under = place_shx_glyphs(pair, "%%uAA", 4.0, 1.0, 0.0);
  EXPECT_NEAR(under.polylines.back()[1].x, 10.0, 1e-12);
  EXPECT_EQ(place_shx_glyphs(pair, "", 4.0, 1.0, 0.0).width, 0.0);
  EXPECT_NEAR(place_shx_glyphs(pair, "A", 0.0, 1e-7, std::nan("")).width, 10.0 / 8.0, 1e-12);
  // In a right-to-left run "(" takes the shape of ")".
  const TextGeometry rtl = place_shx_glyphs(pair, "\u05D0(", 8.0, 1.0, 0.0);
  bool long_stroke = false;
  for (const auto& line : rtl.polylines)
    if (line.size() == 2 && std::fabs(line[1].x - line[0].x - 2.0) < 1e-9 && line[0].y == 0.0) long_stroke = true;
  EXPECT_TRUE(long_stroke);
  // Measuring right-to-left text goes through placement, so the mirrored bracket's advance counts.
  EXPECT_NEAR(measure_shx_text(pair, "\u05D0(", 8.0, 1.0), stroke_char_advance(0x05D0, 8.0, 1.0) + 2.0, 1e-12);
}

// In a right-to-left run each bracket of the seven pairs ( ) < > [ ] { } « »
// ‹ › ≤ ≥ takes its partner's shape; in a left-to-right text it keeps its own.
// Each character's shape is one stroke of its own length, which is also its
// advance, so the measured width tells which shape was drawn.
TEST(ShxText, RightToLeftRunsMirrorEveryBracketPair) {
  const char32_t pairs[][2] = {{'(', ')'},     {'<', '>'},       {'[', ']'},       {'{', '}'},
                               {0xAB, 0xBB}, {0x2039, 0x203A}, {0x2264, 0x2265}};
  std::vector<Shape> shapes;
  std::map<char32_t, double> advance;
  unsigned length = 1;
  for (const auto& pair : pairs)
    for (const char32_t c : pair) {
      shapes.push_back({static_cast<std::uint16_t>(c), "b", {static_cast<unsigned char>(length << 4), 0}});
      advance[c] = length++;
    }
  const auto font = font_of(shx::testing::uni_font("u", {8, 2, 0, 0}, shapes));
  const ShxFontPair pair = ShxFontPair::make(font, nullptr, "", false);
  const double alef = stroke_char_advance(0x05D0, 8.0, 1.0);
  for (const auto& [a, b] : pairs) {
    for (const auto& [c, partner] : {std::pair{a, b}, std::pair{b, a}}) {
      std::string own;
      utf8_append(own, c);
      SCOPED_TRACE(own);
      EXPECT_NEAR(measure_shx_text(pair, own, 8.0, 1.0), advance[c], 1e-12);
      EXPECT_NEAR(measure_shx_text(pair, "\u05D0" + own, 8.0, 1.0), alef + advance[partner], 1e-12);
    }
  }
}

// An oblique angle whose tangent passes 10 slants by 10: the top point (0, 8)
// of "A" at height 4 in a font 8 units high lands at x 10 * 4.
TEST(ShxText, SlantIsClampedToTen) {
  const auto f = font_of(shx::testing::shapes_font(
      {{0, "f", {8, 2, 0}}, {65, "A", {9, 0, 8, 10, static_cast<unsigned char>(-8), 0, 0, 0}}}));
  const ShxFontPair pair = ShxFontPair::make(f, nullptr, "", false);
  for (const double degrees : {89.99, -89.99}) {
    const TextGeometry g = place_shx_glyphs(pair, "A", 4.0, 1.0, degrees * std::numbers::pi / 180.0);
    ASSERT_EQ(g.polylines.size(), 1u);
    EXPECT_NEAR(g.polylines[0][1].x, (degrees > 0 ? 10.0 : -10.0) * 4.0, 1e-9) << degrees;
    EXPECT_NEAR(g.polylines[0][1].y, 4.0, 1e-12);
  }
}

// Vertical text needs a main font that says it can be written vertically.
TEST(ShxPairs, VerticalOnlyWithAVerticalMainFont) {
  const auto v = font_of(shx::testing::shapes_font({{0, "v", {8, 2, 2}}, {65, "A", {0x80, 0}}}));
  const auto h = font_of(shx::testing::shapes_font({{0, "h", {8, 2, 0}}, {65, "A", {0x80, 0}}}));
  EXPECT_TRUE(ShxFontPair::make(v, nullptr, "", true).vertical);
  EXPECT_FALSE(ShxFontPair::make(v, nullptr, "", false).vertical);
  EXPECT_FALSE(ShxFontPair::make(h, nullptr, "", true).vertical);
  EXPECT_FALSE(ShxFontPair::make(nullptr, v, "bigfont.shx", true).vertical);
}

TEST(ShxText, VerticalFontsMoveDown) {
  const auto v = font_of(shx::testing::shapes_font({{0, "v", {8, 2, 2}}, {65, "A", {0x80, 0}}}));
  const ShxFontPair pair = ShxFontPair::make(v, nullptr, "", true);
  ASSERT_TRUE(pair.vertical);
  const TextGeometry g = place_shx_glyphs(pair, "%%uBA", 8.0, 1.0, 0.0);
  // "B" has no shape and is drawn in the stroke font; the pen then moves 1.5 heights down,
  // where "A" starts. The width is the largest drawn x; vertical text has no underline.
  EXPECT_NEAR(g.width, 8.0, 1e-12);
  EXPECT_EQ(g.polylines.back(), (Polyline{{0, -12}, {8, -12}}));
  for (const auto& line : g.polylines) EXPECT_NE(line[0].y, -0.2 * 8.0);
  // Characters drawn in the stroke font alone: the width is theirs.
  const TextGeometry fallback_only = place_shx_glyphs(pair, "BB", 8.0, 1.0, 0.0);
  EXPECT_GT(fallback_only.polylines.size(), 0u);
  EXPECT_NEAR(fallback_only.width, measure_stroke_text("B", 8.0, 1.0), 1e-12);
  // A vertical line keeps the typed order even with right-to-left letters: the
  // Hebrew alef comes first at the top, and "A" 1.5 heights below it.
  const TextGeometry mixed = place_shx_glyphs(pair, "\u05D0A", 8.0, 1.0, 0.0);
  ASSERT_FALSE(mixed.polylines.empty());
  EXPECT_EQ(mixed.polylines.back(), (Polyline{{0, -12}, {8, -12}}));
}

// A glyph is scaled by the height over the font's height above the baseline;
// a font that gives no height above scales by the height itself.
TEST(ShxText, ScaleIsTheHeightOverTheFontsHeightAbove) {
  const std::vector<unsigned char> a_shape = {9, 0, 8, 10, static_cast<unsigned char>(-8), 0, 0, 0};
  for (const unsigned char above : {8, 0}) {
    SCOPED_TRACE(static_cast<int>(above));
    const auto f = font_of(shx::testing::shapes_font({{0, "f", {above, 2, 0}}, {65, "A", a_shape}}));
    const ShxFontPair pair = ShxFontPair::make(f, nullptr, "", false);
    const double s = 4.0 / (above > 0 ? above : 1.0);
    const TextGeometry g = place_shx_glyphs(pair, "A", 4.0, 1.0, 0.0);
    ASSERT_EQ(g.polylines.size(), 1u);
    EXPECT_EQ(g.polylines[0], (Polyline{{0, 0}, {0, 8 * s}, {10 * s, 0}}));
    EXPECT_NEAR(g.width, 10 * s, 1e-12);
    EXPECT_NEAR(measure_shx_text(pair, "A", 4.0, 1.0), 10 * s, 1e-12);
  }
}

// A vertical line steps down by each glyph's own vertical advance; a
// horizontal line whose advances end left of its start is 0 wide.
TEST(ShxText, GlyphEndPointsMoveThePen) {
  const auto v = font_of(shx::testing::shapes_font(
      {{0, "v", {8, 2, 2}}, {65, "A", {0x80, 2, 8, static_cast<unsigned char>(-8), static_cast<unsigned char>(-10), 0}}}));
  const ShxFontPair down = ShxFontPair::make(v, nullptr, "", true);
  ASSERT_TRUE(down.vertical);
  const TextGeometry column = place_shx_glyphs(down, "AA", 8.0, 1.0, 0.0);
  ASSERT_EQ(column.polylines.size(), 2u);
  EXPECT_EQ(column.polylines[0], (Polyline{{0, 0}, {8, 0}}));
  EXPECT_EQ(column.polylines[1], (Polyline{{0, -10}, {8, -10}}));
  EXPECT_NEAR(column.width, 8.0, 1e-12);

  const auto back = font_of(shx::testing::shapes_font({{0, "b", {8, 2, 0}}, {65, "A", {2, 0x88, 0}}}));
  const ShxFontPair left = ShxFontPair::make(back, nullptr, "", false);
  EXPECT_EQ(place_shx_glyphs(left, "AA", 4.0, 1.0, 0.0).width, 0.0);
  EXPECT_EQ(measure_shx_text(left, "AA", 4.0, 1.0), 0.0);
  // Zero-width format characters add no advance, even in a font that has shapes for them.
  const auto plain = font_of(shx::testing::uni_font(
      "p", {8, 2, 0, 0}, {{0x41, "A", {0x80, 0}}, {0x200B, "zwsp", {0x80, 0}}, {0xFEFF, "bom", {0x80, 0}}}));
  const ShxFontPair across = ShxFontPair::make(plain, nullptr, "", false);
  EXPECT_NEAR(measure_shx_text(across, "A\u200BA\uFEFF", 8.0, 1.0), 16.0, 1e-12);
  EXPECT_NEAR(place_shx_glyphs(across, "A\u200BA\uFEFF", 8.0, 1.0, 0.0).width, 16.0, 1e-12);
}

}  // namespace
}  // namespace vorn::fonts
