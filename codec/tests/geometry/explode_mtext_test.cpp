#include "geometry/explode_mtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "geometry/transform_test_support.h"

namespace kestrand {
namespace {

using testing_support::expect_near;

MText mtext(std::string text) {
  MText m = MText::from_owned_text(std::move(text), {0, 0, 0});
  m.height = 1.0;
  return m;
}

std::vector<Text> texts(const std::vector<CadEntity>& entities) {
  std::vector<Text> out;
  for (const CadEntity& e : entities) {
    const Text* t = e.get_if<Text>();
    EXPECT_TRUE(t);
    if (t) out.push_back(*t);
  }
  return out;
}

TEST(ExplodeMText, PlainLayout) {
  EXPECT_TRUE(explode_mtext(mtext("")).empty());
  const auto one = texts(explode_mtext(mtext("Hello")));
  ASSERT_EQ(one.size(), 1u);
  expect_near(one[0].insertion_point, {0, -1, 0});
  EXPECT_FALSE(one[0].alignment_point);
  EXPECT_EQ(one[0].width_factor, 1.0);
  EXPECT_EQ(one[0].horizontal_alignment, 0);

  MText centred = mtext("a\\Pb\\Pc");
  centred.attachment_point = 5;
  const auto three = texts(explode_mtext(centred));
  ASSERT_EQ(three.size(), 3u);
  const double pitch = 5.0 / 3.0;
  expect_near(three[0].insertion_point, {0, (2 * pitch + 1) / 2 - 1, 0});
  expect_near(three[1].insertion_point, {0, (2 * pitch + 1) / 2 - 1 - pitch, 0});
  EXPECT_EQ(three[0].horizontal_alignment, 1);
  EXPECT_EQ(*three[2].alignment_point, three[2].insertion_point);

  // Bottom attachments start one line pitch per further line above the
  // insertion point; attachment 0 counts as bottom left.
  struct Bottom {
    std::uint8_t attachment;
    std::uint8_t alignment;
  };
  for (const Bottom& c : {Bottom{9, 2}, Bottom{7, 0}, Bottom{0, 0}}) {
    MText bottom = mtext("a\\Pb");
    bottom.attachment_point = c.attachment;
    const auto two = texts(explode_mtext(bottom));
    ASSERT_EQ(two.size(), 2u);
    expect_near(two[0].insertion_point, {0, pitch, 0});
    expect_near(two[1].insertion_point, {0, 0, 0});
    EXPECT_EQ(two[0].horizontal_alignment, c.alignment);
    EXPECT_EQ(two[0].alignment_point.has_value(), c.alignment != 0);
  }

  MText narrow = mtext("aaa bbb ccc");
  narrow.reference_width = 3.0;
  EXPECT_EQ(explode_mtext(narrow).size(), 3u);
  narrow.text = "abcdefghijkl";
  EXPECT_EQ(explode_mtext(narrow).size(), 1u);
  // A character counts 0.6 x height: a width of 3 holds five of them, so
  // "aa bbb" (six) breaks and "ab cd" (five) does not.
  MText five = mtext("aa bbb");
  five.reference_width = 3.0;
  const auto broken = texts(explode_mtext(five));
  ASSERT_EQ(broken.size(), 2u);
  EXPECT_EQ(broken[0].text, "aa");
  EXPECT_EQ(broken[1].text, "bbb");
  five.text = "ab cd";
  EXPECT_EQ(explode_mtext(five).size(), 1u);
  MText unwrapped = mtext("aaa bbb ccc");
  unwrapped.reference_width = 0;
  EXPECT_EQ(explode_mtext(unwrapped).size(), 1u);

  const auto gap = texts(explode_mtext(mtext("a\\P\\Pb")));
  ASSERT_EQ(gap.size(), 2u);
  EXPECT_NEAR(gap[0].insertion_point.y - gap[1].insertion_point.y, 2 * pitch, 1e-12);

  MText turned = mtext("x");
  turned.x_axis_direction = Vector3{0, 1, 0};
  EXPECT_NEAR(texts(explode_mtext(turned))[0].rotation, std::numbers::pi / 2, 1e-12);
}

// An x-axis direction out of the text plane is projected into it.
TEST(ExplodeMText, TextAxesLieInThePlaneOfTheNormal) {
  MText m = mtext("x");
  m.x_axis_direction = Vector3{3, 0, 4};
  const auto [x, y] = mtext_text_axes(m);
  expect_near(x, {1, 0, 0}, 1e-12);
  expect_near(y, {0, 1, 0}, 1e-12);
  m.normal = {0, 0, -5};
  m.x_axis_direction = Vector3{0, 2, 7};
  const auto [x2, y2] = mtext_text_axes(m);
  expect_near(x2, {0, 1, 0}, 1e-12);
  expect_near(y2, {1, 0, 0}, 1e-12);
}

TEST(ExplodeMText, WordWrap) {
  EXPECT_EQ(wrap_mtext_line("aaa bbb ccc", 3, 0.6), (std::vector<std::string>{"aaa", "bbb", "ccc"}));
  EXPECT_EQ(wrap_mtext_line("", 3, 0.6), std::vector<std::string>{""});
  // A line of exactly the limit still fits; one character more starts a new line.
  EXPECT_EQ(wrap_mtext_line("ab cd e", 5, 1), (std::vector<std::string>{"ab cd", "e"}));
  EXPECT_EQ(wrap_mtext_line("ab cde", 5, 1), (std::vector<std::string>{"ab", "cde"}));
  // The limit counts characters, not bytes: "é" is one character of two bytes.
  EXPECT_EQ(wrap_mtext_line("\u00e9\u00e9 \u00e9\u00e9", 5, 1), std::vector<std::string>{"\u00e9\u00e9 \u00e9\u00e9"});
  EXPECT_EQ(wrap_mtext_line("  a", 10, 1), std::vector<std::string>{"a"});
  EXPECT_EQ(wrap_mtext_line("a  b", 10, 1), std::vector<std::string>{"a  b"});
  EXPECT_EQ(wrap_mtext_line("abc", std::numeric_limits<double>::quiet_NaN(), 1), std::vector<std::string>{"abc"});
  // A NaN width gives the limit 1, so every word stands on its own line.
  EXPECT_EQ(wrap_mtext_line("ab cd", std::numeric_limits<double>::quiet_NaN(), 1),
            (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(wrap_mtext_line("ab cd", 4, std::numeric_limits<double>::quiet_NaN()),
            (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(wrap_mtext_line("ab cd", 1e-3, 1), (std::vector<std::string>{"ab", "cd"}));
}

TEST(ExplodeMText, FormattedLayout) {
  const auto runs = texts(explode_mtext(mtext("{\\H2x;Big} small")));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "Big");
  EXPECT_EQ(runs[0].height, 2);
  expect_near(runs[0].insertion_point, {0, -1, 0});
  EXPECT_EQ(runs[1].text, " small");
  EXPECT_EQ(runs[1].height, 1);
  expect_near(runs[1].insertion_point, {3.6, -1, 0});

  EXPECT_EQ(texts(explode_mtext(mtext("\\fArial;x")))[0].style_name, "Arial");

  MText columns = mtext("\\La\\Pb\\Pc\\Pd");
  columns.column_type = 1;
  columns.column_count = 2;
  columns.reference_width = 10;
  columns.column_gutter = 2;
  const auto placed = texts(explode_mtext(columns));
  ASSERT_EQ(placed.size(), 4u);
  expect_near(placed[1].insertion_point, {0, -1 - 5.0 / 3.0, 0});
  expect_near(placed[2].insertion_point, {12, -1, 0});
  columns.column_flow_reversed = true;
  expect_near(texts(explode_mtext(columns))[0].insertion_point, {12, -1, 0});
  // Three paragraphs in two columns: ceil(3 / 2) = 2 rows per column, so the
  // third paragraph heads the second column.
  columns.column_flow_reversed = false;
  columns.text = "\\La\\Pb\\Pc";
  const auto three = texts(explode_mtext(columns));
  ASSERT_EQ(three.size(), 3u);
  expect_near(three[1].insertion_point, {0, -1 - 5.0 / 3.0, 0});
  expect_near(three[2].insertion_point, {12, -1, 0});

  MText turned = mtext("\\Lx");
  turned.x_axis_direction = Vector3{0, 1, 0};
  const auto along_y = texts(explode_mtext(turned));
  EXPECT_EQ(along_y[0].rotation, 0.0);
  expect_near(along_y[0].insertion_point, {1, 0, 0});
}

TEST(ExplodeMText, MendedLayoutFaults) {
  // An oblique code slants the run instead of turning it.
  const auto slanted = texts(explode_mtext(mtext("\\Q15;ab")));
  EXPECT_EQ(slanted[0].rotation, 0.0);
  EXPECT_NEAR(slanted[0].oblique_angle, 15 * std::numbers::pi / 180, 1e-12);
  // The pen moves on after a stacked fraction.
  const auto fraction = texts(explode_mtext(mtext("\\S1/2;x")));
  ASSERT_EQ(fraction.size(), 2u);
  EXPECT_EQ(fraction[0].text, "1/2");
  // A tolerance stack (^) is written with a space, a diagonal one (#) with "/".
  EXPECT_EQ(texts(explode_mtext(mtext("\\S1^2;x")))[0].text, "1 2");
  EXPECT_EQ(texts(explode_mtext(mtext("\\S3#4;x")))[0].text, "3/4");
  expect_near(fraction[1].insertion_point, {3 * 0.6, -1, 0});
  // True colours from \c are kept; index colours from \C too.
  const auto coloured = texts(explode_mtext(mtext("\\c255;a\\C3;b")));
  ASSERT_EQ(coloured.size(), 2u);
  EXPECT_EQ(coloured[0].common.color, CadColor::rgb(255, 0, 0));
  EXPECT_EQ(coloured[1].common.color, CadColor::index(3));
  // ByLayer and ByBlock runs give those colours; a run without a colour keeps
  // the MTEXT's.
  MText layered = mtext("{\\C256;a}{\\C0;b}c");
  layered.common.color = CadColor::index(5);
  const auto by = texts(explode_mtext(layered));
  ASSERT_EQ(by.size(), 3u);
  EXPECT_EQ(by[0].common.color, CadColor::by_layer());
  EXPECT_EQ(by[1].common.color, CadColor::by_block());
  EXPECT_EQ(by[2].common.color, CadColor::index(5));
}

// Both layouts with a height, spacing factor and rotation other than the
// defaults: the line pitch is spacing x height x 5/3, the first baseline lies
// one height below the insertion point, the wrap counts characters of 0.6 x
// height, and every TEXT takes the MTEXT's height, rotation, style, stored
// normal and common data.
TEST(ExplodeMText, LayoutFollowsHeightSpacingAndRotation) {
  const double r = 0.3;
  const Vector3 x{std::cos(r), std::sin(r), 0};
  const Vector3 y{-std::sin(r), std::cos(r), 0};
  const Vector3 at{10, 20, 0};
  const auto make = [&](std::string text) {
    MText m = MText::from_owned_text(std::move(text), at);
    m.height = 2;
    m.line_spacing_factor = 1.5;  // pitch 5
    m.rotation = r;
    m.reference_width = 5;  // four characters of 1.2
    m.style_name = "ROMANS";
    m.normal = {0, 0, 2};
    m.common.layer = "NOTES";
    return m;
  };
  struct Piece {
    const char* text;
    Vector3 at;
    double height;
  };
  struct Case {
    const char* name;
    const char* text;
    std::vector<Piece> pieces;
  };
  const Case cases[] = {
      {"plain", "aaa bbb\\Pc", {{"aaa", at - y * 2, 2}, {"bbb", at - y * 7, 2}, {"c", at - y * 12, 2}}},
      {"formatted", "{\\H1.5x;ab}cd\\Pef", {{"ab", at - y * 2, 3}, {"cd", at + x * 3.6 - y * 2, 2}, {"ef", at - y * 7, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto made = texts(explode_mtext(make(c.text)));
    ASSERT_EQ(made.size(), c.pieces.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(made[i].text, c.pieces[i].text);
      expect_near(made[i].insertion_point, c.pieces[i].at, 1e-12);
      EXPECT_EQ(made[i].height, c.pieces[i].height);
      EXPECT_EQ(made[i].rotation, r);
      EXPECT_EQ(made[i].style_name, "ROMANS");
      EXPECT_EQ(made[i].normal, Vector3(0, 0, 2));
      EXPECT_EQ(made[i].common.layer, "NOTES");
      EXPECT_EQ(made[i].width_factor, 1.0);
      EXPECT_EQ(made[i].thickness, 0.0);
    }
  }
}

// Size and slant codes may spell "nan": the TEXT still gets a height and a
// width factor of at least 1e-9 and a finite oblique angle.
TEST(ExplodeMText, NanCodesGiveUsableTextValues) {
  struct Case {
    const char* text;
    double height;
    double width_factor;
  };
  const Case cases[] = {
      {"{\\Hnanx;a}b", 1e-9, 1.0},
      {"{\\Hnan;a}b", 1e-9, 1.0},
      {"{\\Wnan;a}b", 1.0, 1e-9},
      {"{\\H0x;a}b", 1e-9, 1.0},
      {"{\\Hinfx;a}b", 1e-9, 1.0},
      {"{\\H1e200x;\\H1e200x;a}b", 1e-9, 1.0},
      {"{\\Winf;a}b", 1.0, 1e-9},
      // Finite sizes whose advance overflows: the next run stays at a finite place.
      {"{\\H1e200;\\W1e200;aaaa}b", 1e200, 1e200},
  };
  for (const Case& c : cases) {
    const auto runs = texts(explode_mtext(mtext(c.text)));
    ASSERT_EQ(runs.size(), 2u) << c.text;
    EXPECT_EQ(runs[0].height, c.height) << c.text;
    EXPECT_EQ(runs[0].width_factor, c.width_factor) << c.text;
    EXPECT_EQ(runs[1].height, 1.0) << c.text;
    EXPECT_TRUE(std::isfinite(runs[1].insertion_point.x)) << c.text;
    EXPECT_TRUE(std::isfinite(runs[1].insertion_point.y)) << c.text;
  }
  // An MTEXT height or spacing factor that is NaN, not positive or infinite counts as 1.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& [height, spacing] : {std::pair{nan, 1.0}, std::pair{-2.0, 1.0}, std::pair{inf, 1.0},
                                        std::pair{1.0, inf}, std::pair{1.0, nan}, std::pair{1.0, 0.0}}) {
    MText odd = mtext("a\\Pb");
    odd.height = height;
    odd.line_spacing_factor = spacing;
    const auto lines = texts(explode_mtext(odd));
    ASSERT_EQ(lines.size(), 2u) << height << " " << spacing;
    EXPECT_EQ(lines[0].height, 1.0) << height << " " << spacing;
    expect_near(lines[1].insertion_point, {0, -1 - 5.0 / 3.0, 0});
  }
  const auto slanted = texts(explode_mtext(mtext("{\\Qnan;a}b")));
  ASSERT_EQ(slanted.size(), 2u);
  EXPECT_EQ(slanted[0].oblique_angle, 0.0);
}

}  // namespace
}  // namespace kestrand
