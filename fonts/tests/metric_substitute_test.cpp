// Standard fonts that the machine lacks are drawn with their metric-compatible
// Liberation faces, so that drawing text keeps its line breaks.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "test_fonts.h"
#include "vorn/fonts/catalogue.h"
#include "vorn/fonts/font_face.h"
#include "vorn/fonts/style_font.h"
#include "vorn/fonts/text_layout.h"

namespace vorn::fonts {
namespace {

using testing::kDejaVuDir;
using testing::kLiberationDir;

#define VORN_REQUIRE_SUBSTITUTE_FONTS()   \
  VORN_REQUIRE_FONT_DIR(kDejaVuDir);      \
  VORN_REQUIRE_FONT_DIR(kLiberationDir); \
  VORN_REQUIRE_FONT_DIR(testing::installed_standard_font_dir())

// The font file behind a face, named by its catalogue key (or none).
std::string file_of(const std::optional<FontFace>& face) {
  if (!face) return "none";
  for (const char* key : {"liberationsans-regular", "liberationsans-bold", "liberationsans-italic",
                          "liberationsans-bolditalic", "liberationserif-regular", "liberationserif-bold",
                          "liberationserif-italic", "liberationserif-bolditalic", "liberationmono-regular",
                          "liberationmono-bold", "liberationmono-italic", "liberationmono-bolditalic", "cour"}) {
    const auto known = find_outline_face(key);
    if (known && known->data == face->data && known->index == face->index) return key;
  }
  return FontFace::family_name(*face).value_or("unnamed");
}

TEST(MetricSubstitutes, StandardFontsResolveToTheirFileElseToLiberation) {
  VORN_REQUIRE_SUBSTITUTE_FONTS();
  struct Case {
    const char* request;
    const char* file;
  };
  // Arial and Times New Roman are not installed for the tests; cour.ttf is.
  const Case cases[] = {
      {"arial.ttf", "liberationsans-regular"},
      {"  ARIALBD.TTF ", "liberationsans-bold"},
      {"ariali.ttf", "liberationsans-italic"},
      {"Arial Bold Italic", "liberationsans-bolditalic"},
      {"Arial", "liberationsans-regular"},
      {"times.ttf", "liberationserif-regular"},
      {"Times New Roman", "liberationserif-regular"},
      {"timesbi.ttf", "liberationserif-bolditalic"},
      {"Times New Roman Italic", "liberationserif-italic"},
      {"courbd.ttf", "liberationmono-bold"},
      {"Courier New Oblique", "liberationmono-italic"},
      {"cour.ttf", "cour"},         // the named file is installed: it wins
      {"Courier New", "cour"},      // and a family name finds it under its file name
      {"Arial Narrow", "none"},     // not metric-compatible with any Liberation face
      {"Arial Black", "none"},
      {"arialuni.ttf", "none"},
      {"fonts/arial.ttf", "none"},  // a directory part is kept in the name
  };
  for (const Case& c : cases) EXPECT_EQ(file_of(find_outline_face(c.request)), c.file) << c.request;

  EXPECT_EQ(resolve_style_font("arial.ttf", "", false).kind(), StyleFont::Kind::Outline);
  EXPECT_EQ(file_of(match_bold_italic_face("Arial", true, false)), "liberationsans-bold");
  EXPECT_EQ(file_of(match_bold_italic_face("Times New Roman", false, true)), "liberationserif-italic");
}

// Advance widths of Arial in units of its 2048-unit em, as published for the
// font; its metric-compatible substitute has to reproduce them.
const std::map<char, int> kArialAdvances = {
    {' ', 569},  {'.', 569},  {',', 569},  {'a', 1139}, {'b', 1139}, {'c', 1024}, {'d', 1139}, {'e', 1139},
    {'f', 569},  {'g', 1139}, {'h', 1139}, {'i', 455},  {'j', 455},  {'k', 1024}, {'l', 455},  {'m', 1706},
    {'n', 1139}, {'o', 1139}, {'p', 1139}, {'q', 1139}, {'r', 682},  {'s', 1024}, {'t', 569},  {'u', 1139},
    {'v', 1024}, {'w', 1479}, {'x', 1024}, {'y', 1024}, {'z', 1024}, {'A', 1366}, {'B', 1366}, {'C', 1479},
    {'D', 1479}, {'R', 1479}, {'S', 1366}};

const char kNotes[] =
    "All dimensions are in millimetres unless otherwise stated. Do not scale from this drawing. "
    "Check all dimensions on site before starting work and report any discrepancy to the engineer. "
    "Concrete shall be grade thirty with a maximum aggregate size of twenty millimetres. "
    "Reinforcement shall have a minimum cover of forty millimetres to all faces. "
    "Steelwork shall be painted with two coats of primer and one finishing coat before delivery to site. "
    "All welds shall be continuous fillet welds of six millimetres unless noted otherwise. "
    "Bolts shall be grade eight point eight with washers under the head and the nut. "
    "Drainage pipes shall be laid to the falls shown with a minimum gradient of one in sixty.";

// Greedy wrapping of kNotes with the published advances, text height being
// the height of the capitals (cap_units of the em).
std::size_t lines_by_advances(double cap_units, double height, double box) {
  auto width = [&](const std::string& word) {
    double units = 0.0;
    for (char c : word) units += kArialAdvances.at(c);
    return units / cap_units * height;
  };
  std::istringstream words(kNotes);
  std::string word;
  std::size_t lines = 0;
  double x = 0.0;
  while (words >> word) {
    const double w = width(word);
    if (lines == 0 || x + width(" ") + w > box) {
      ++lines;
      x = w;
    } else {
      x += width(" ") + w;
    }
  }
  return lines;
}

TEST(MetricSubstitutes, ParagraphWrapsAsTheSubstitutesMetricsSay) {
  VORN_REQUIRE_SUBSTITUTE_FONTS();
  const StyleFont font = resolve_style_font("arial.ttf", "", false);
  ASSERT_NE(font.outline(), nullptr);
  for (const auto& [c, units] : kArialAdvances) {
    const auto glyph = FontFace::glyph_index(*font.outline(), static_cast<unsigned char>(c));
    ASSERT_TRUE(glyph.has_value()) << c;
    EXPECT_NEAR(FontFace::advance_per_mille(*font.outline(), *glyph).value_or(0.0), units / 2048.0, 1e-6)
        << c;
  }
  TextLayoutParams params;
  params.font = font;
  params.height = 2.5;
  // The box leaves at least 1% of slack at every break, more than kerning moves.
  params.box_width = 77.55;
  const double cap_units = FontFace::cap_height(*font.outline()) * 2048.0 / 1000.0;
  const std::size_t expected = lines_by_advances(cap_units, params.height, params.box_width);
  EXPECT_EQ(expected, 16u);
  EXPECT_EQ(layout_text(kNotes, params).line_texts.size(), expected);

  // The stroke font, which the text fell back to before, is wider.
  params.font = StyleFont::stroke();
  EXPECT_GT(layout_text(kNotes, params).line_texts.size(), expected);
}

}  // namespace
}  // namespace vorn::fonts
