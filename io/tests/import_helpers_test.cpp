/*
 * Checks small import helpers against fixed inputs: the file kind by extension, the list of SVG
 * content that was left out, the mapping of rectangle corners and the names of arrowhead blocks.
 * The tests share no state and can run in any order. Most of the rules are rows of a cases table,
 * so a new rule usually needs just another row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/entities/arrowheads_p.h"
#include "import_helpers_p.h"

namespace vorn::io {
namespace {

TEST(FileKindFromExtension, UsesTheLastExtensionOfTheFileName) {
  // A name without an extension counts as DXF, one with an unknown extension as Other. A dot that
  // starts the file name begins no extension, so ".dxf" has none, while the second dot of "..svg"
  // does begin one. A trailing "/" or "/." is ignored, but ".." leaves no file name to look at. A
  // byte that isn't valid UTF-8 turns into U+FFFD in the extension.
  struct Case {
    std::string path;
    FileKind kind;
    std::string extension;
  } cases[] = {
      {"plan.DXF", FileKind::Dxf, "dxf"},
      {"plan.Dxf", FileKind::Dxf, "dxf"},
      {"/x/y/plan.dxf", FileKind::Dxf, "dxf"},
      {"plan.SVGZ", FileKind::Svgz, "svgz"},
      {"plan.svg", FileKind::Svg, "svg"},
      {"plan.dwt", FileKind::Dwt, "dwt"},
      {"plan.backup.dwg", FileKind::Dwg, "dwg"},
      {"a/plan.Png", FileKind::Png, "png"},
      {"plan.pdf", FileKind::Pdf, "pdf"},
      {"plan.eps", FileKind::Eps, "eps"},
      {"plan.WMF", FileKind::Wmf, "wmf"},
      {"plan.txt", FileKind::Other, "txt"},
      {"plan", FileKind::Dxf, ""},
      {"plan.", FileKind::Dxf, ""},
      {".dxf", FileKind::Dxf, ""},
      {"dir/.svg", FileKind::Dxf, ""},
      {"..svg", FileKind::Svg, "svg"},
      {"x/plan.svg/..", FileKind::Dxf, ""},
      {"plan.svg/", FileKind::Svg, "svg"},
      {"plan.svg/.", FileKind::Svg, "svg"},
      {"", FileKind::Dxf, ""},
      {"/", FileKind::Dxf, ""},
      {".", FileKind::Dxf, ""},
      {"plan.\xff" "X", FileKind::Other, "\xef\xbf\xbdx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file_kind_from_extension(c.path), c.kind) << c.path;
    EXPECT_EQ(lower_extension(c.path), c.extension) << c.path;
  }
}

TEST(SvgLeftOut, ItemsFollowKindOrderWithSingularAndPluralLabels) {
  using K = SvgLeftOutKind;
  // The order comes from the std::map, which sorts by enumerator: the row written with RasterImage
  // first still prints its texts first. A count of 0 is listed too, and takes the plural label.
  struct Case {
    std::map<K, std::uint64_t> counts;
    std::string joined;
  } cases[] = {
      {{}, ""},
      {{{K::Text, 0}}, "0 texts"},
      {{{K::RasterImage, 1}, {K::Text, 2}}, "2 texts, 1 raster image"},
      {{{K::Text, 1}, {K::UseCopy, 2}}, "1 text, 2 `<use>` copies"},
      {{{K::UseCopy, 1}, {K::StyleSheet, 1}, {K::RoundedRectangle, 3}},
       "1 `<use>` copy, 1 `<style>` sheet (its class rules aren't applied), 3 rectangles with rounded corners "
       "(drawn square)"},
      {{{K::StyleSheet, 2}, {K::RoundedRectangle, 1}},
       "2 `<style>` sheets (their class rules aren't applied), 1 rectangle with rounded corners (drawn square)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(join_svg_left_out_list(svg_left_out_items(c.counts), ", "), c.joined);
  }
  const std::vector<std::string> items{"a", "b", "c"};
  EXPECT_EQ(join_svg_left_out_list(items, "; "), "a; b; c");
}

TEST(TransformRectCorners, MapsThroughTheTopOfTheStack) {
  const std::array<geom::Vec2, 4> corners{geom::Vec2{1, 2}, geom::Vec2{4, 2}, geom::Vec2{4, 6}, geom::Vec2{1, 6}};
  const auto same = transform_rect_corners(corners, {});
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(same[i].x, corners[i].x);
    EXPECT_EQ(same[i].y, corners[i].y);
  }
  // The top is the last element, and it is applied alone, not multiplied with those below. The
  // corner (1, 2) gives 2 * 1 + 10 = 12 and 2 * 2 = 4; the shift by 100 leaves no trace.
  const svg::Transform stack[] = {svg::Transform{1, 0, 0, 1, 100, 100}, svg::Transform{2, 0, 0, 2, 10, 0}};
  const auto mapped = transform_rect_corners(corners, stack);
  const geom::Vec2 expected[] = {{12, 4}, {18, 4}, {18, 12}, {12, 12}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(mapped[i].x, expected[i].x) << i;
    EXPECT_EQ(mapped[i].y, expected[i].y) << i;
  }
}

TEST(ArrowheadBlockName, ClosedFilledOnlyForItsOwnNames) {
  struct Case {
    const char* name;
    // An unknown name must stay distinct from kind 0, which is the closed filled arrowhead itself,
    // hence nullopt and not a default number.
    std::optional<std::uint8_t> kind;
  } cases[] = {{"_ClosedFilled", 0}, {"closedfilled", 0}, {"__Filled", 0}, {"_Dot", 3},
               {"", std::nullopt},   {"   ", std::nullopt}, {"Door", std::nullopt}, {"_", std::nullopt},
               // Only leading underscores and letter case are ignored.
               {"_Closed Filled", std::nullopt}, {"_Closed-Filled", std::nullopt}};
  for (const Case& c : cases) {
    const auto found = is_arrowhead_block_name(c.name);
    const std::optional<std::uint8_t> kind =
        found ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*found)) : std::nullopt;
    EXPECT_EQ(kind, c.kind) << c.name;
  }
}

}  // namespace
}  // namespace vorn::io
