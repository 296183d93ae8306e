#include "vorn/plot/svg_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <variant>
#include <vector>

#include "vorn/plot/png_writer.h"
#include "vorn/svg/reader.h"
#include "png_decode_p.h"
#include "writer_test_support_p.h"

namespace vorn::plot {
namespace {

using namespace testing;

std::string svg_text_of(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

TEST(SvgNumberText, FixedPointWithTheRequestedDecimals) {
  EXPECT_EQ(svg_number_text(1.5, 3), "1.500");
  EXPECT_EQ(svg_number_text(-2, 0), "-2");
  EXPECT_EQ(svg_number_text(std::nan(""), 2), "0.00");
  EXPECT_EQ(svg_number_text(INFINITY, 1), "0.0");
  EXPECT_EQ(svg_number_text(1, 65535)->size(), 65537u);
  EXPECT_FALSE(svg_number_text(1, 65536).has_value());
}

TEST(SvgWriter, OurReaderReadsTheShapesBack) {
  SheetPlot plot = sample_sheet(nullptr);
  SvgWindow window{0, 0, 210, 297};
  auto bytes = write_svg(plot.scene, window, std::nullopt);
  const std::string text = svg_text_of(bytes);
  EXPECT_NE(text.find("viewBox=\"0 0 210 297\""), std::string::npos);
  EXPECT_NE(text.find("data:image/png;base64,iVBORw0KGgo"), std::string::npos);

  std::vector<svg::SvgShape> shapes;
  auto doc = svg::read_svg_document(text, [&](const svg::SvgEvent& e) -> Result<void> {
    if (auto* s = std::get_if<svg::ShapeEvent>(&e)) shapes.push_back(s->shape);
    return {};
  });
  ASSERT_TRUE(doc.ok()) << doc.error().message;
  // Background, line, square, mask, point; the image is left out by the reader.
  ASSERT_EQ(shapes.size(), 5u);
  EXPECT_EQ(doc->left_out.at(svg::kLeftOutImage), 1u);
  const auto* line = std::get_if<svg::Poly>(&shapes[1]);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->points.size(), 2u);
  const auto* square = std::get_if<svg::Path>(&shapes[2]);
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->subpaths.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<svg::Circle>(shapes[4]));
}

TEST(SvgWriter, CoordinatesAreRelativeToTheWindowWithYDown) {
  render::Scene scene;
  scene.points = {{100, 200}, {110, 250}};
  scene.items.push_back(item_of(render::SceneItemKind::Polyline, 0, 2, {0, 0, 0}));
  auto text = svg_text_of(write_svg(scene, SvgWindow{100, 200, 200, 300}, std::nullopt));
  EXPECT_NE(text.find("points=\"0.0000,100.0000 10.0000,50.0000\""), std::string::npos) << text;
}

// An intensity below 100 fades the colour toward grey 128, rounded to the
// nearest step; the contrast colour is black on paper; transparency becomes
// the opacity.
TEST(SvgWriter, IntensityContrastAndTransparencyOfTheStroke) {
  struct Case {
    std::uint8_t intensity, contrast, transparency;
    const char* stroke;
    const char* opacity;  // none when opaque
  };
  const Case cases[] = {
      {100, 0, 0, "#ff0064", nullptr}, {99, 0, 0, "#fe0164", nullptr}, {50, 0, 0, "#c04072", nullptr},
      {0, 0, 0, "#808080", nullptr},   {50, 1, 0, "#000000", nullptr}, {100, 0, 30, "#ff0064", "0.7"},
      {100, 0, 150, "#ff0064", "0"}, {100, 0, 1, "#ff0064", "0.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.intensity) * 1000 + c.contrast * 100 + c.transparency);
    render::Scene scene;
    scene.points = {{0, 0}, {10, 10}};
    scene.items.push_back(item_of(render::SceneItemKind::Polyline, 0, 2, {255, 0, 100}));
    scene.items.back().intensity = c.intensity;
    scene.items.back().contrast = c.contrast;
    scene.items.back().transparency = c.transparency;
    const std::string text = svg_text_of(write_svg(scene, SvgWindow{0, 0, 10, 10}, std::nullopt));
    EXPECT_NE(text.find(std::string("stroke=\"") + c.stroke + "\""), std::string::npos) << text;
    if (c.opacity) {
      EXPECT_NE(text.find(std::string("opacity=\"") + c.opacity + "\""), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("opacity="), std::string::npos) << text;
    }
  }
}

TEST(SvgWriter, EmptySceneAndBrokenItemsStillGiveADocument) {
  render::Scene scene;
  scene.points = {{0, 0}, {std::nan(""), 1}};
  scene.items.push_back(item_of(render::SceneItemKind::Polyline, 0, 2, {0, 0, 0}));
  scene.items.push_back(item_of(render::SceneItemKind::Polyline, 1, 99, {0, 0, 0}));
  scene.items.push_back(item_of(render::SceneItemKind::Image, 0, 4, {0, 0, 0}));
  scene.items.back().image = 5;
  auto text = svg_text_of(write_svg(scene, std::nullopt, std::nullopt));
  EXPECT_EQ(text.find("<polyline"), std::string::npos);
  auto doc = svg::read_svg_document(text, [](const svg::SvgEvent&) -> Result<void> { return {}; });
  EXPECT_TRUE(doc.ok());
}

// A rotated, scaled image: its placement is one six-number matrix, the pixel
// steps with the y axis flipped for SVG's downward y.
TEST(SvgWriter, ImagePlacementIsASixNumberMatrix) {
  render::Scene scene;
  auto px = std::make_shared<render::PixelBuffer>();
  px->width = 2;
  px->height = 2;
  px->bytes.assign(std::size_t{2} * 2 * 4, 0x80);
  render::SceneImage image;
  image.pixels = px;
  image.u_step = {0.5, 0.25};
  image.v_step = {0.125, -2};
  image.origin = {1, 2};
  scene.images.push_back(image);
  scene.points = {{1, 2}, {2, 2.5}, {2.25, -1.5}, {1.25, -2}};
  scene.items.push_back(item_of(render::SceneItemKind::Image, 0, 4, {0, 0, 0}));
  const std::string text = svg_text_of(write_svg(scene, SvgWindow{0, 0, 10, 10}, std::nullopt));
  const std::string key = "transform=\"matrix(";
  const auto at = text.find(key);
  ASSERT_NE(at, std::string::npos) << text;
  const auto end = text.find(')', at);
  ASSERT_NE(end, std::string::npos);
  std::istringstream numbers(text.substr(at + key.size(), end - at - key.size()));
  std::vector<double> values;
  for (double v; numbers >> v;) values.push_back(v);
  EXPECT_TRUE(numbers.eof()) << text.substr(at, end - at + 1);
  ASSERT_EQ(values.size(), 6u) << text.substr(at, end - at + 1);
  EXPECT_DOUBLE_EQ(values[0], 0.5);
  EXPECT_DOUBLE_EQ(values[1], -0.25);
  EXPECT_DOUBLE_EQ(values[2], 0.125);
  EXPECT_DOUBLE_EQ(values[3], 2.0);
}

// Standard base64 with '=' padding, decoded by the test from the RFC alphabet;
// nullopt for any other character or a misplaced pad.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const int pads = (text[i + 3] == '=') + (text[i + 2] == '=');
    if (pads > 0 && !last) return std::nullopt;
    if (text[i + 2] == '=' && text[i + 3] != '=') return std::nullopt;
    std::uint32_t v = 0;
    for (int k = 0; k < 4 - pads; ++k) {
      const int d = value(text[i + k]);
      if (d < 0) return std::nullopt;
      v |= static_cast<std::uint32_t>(d) << (18 - 6 * k);
    }
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (pads < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (pads < 1) out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

// An embedded image is the PNG of its pixels, byte for byte, whatever the
// PNG's length modulo 3: the one- and two-byte tails of the base64 text are
// where a wrong bit is easiest to miss.
TEST(SvgWriter, EmbeddedImageDecodesToItsPngExactly) {
  std::set<std::size_t> tails;
  for (std::uint32_t size = 1; size <= 12; ++size) {
    render::Scene scene;
    auto px = std::make_shared<render::PixelBuffer>();
    px->width = size;
    px->height = size + 1;
    px->bytes.resize(std::size_t{px->width} * px->height * 4);
    std::uint32_t state = 977u * size;
    for (auto& b : px->bytes) {
      state = state * 1664525u + 1013904223u;
      b = static_cast<std::uint8_t>(state >> 24);
    }
    for (std::size_t k = 3; k < px->bytes.size(); k += 4) px->bytes[k] = 255;  // opaque: no un-premultiplying
    render::SceneImage image;
    image.pixels = px;
    image.u_step = {1, 0};
    image.v_step = {0, -1};
    image.origin = {0, static_cast<double>(px->height)};
    scene.images.push_back(image);
    scene.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    scene.items.push_back(item_of(render::SceneItemKind::Image, 0, 4, {0, 0, 0}));
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(encode_png_image(png, px->width, px->height, px->bytes));
    tails.insert(png.size() % 3);

    const std::string text = svg_text_of(write_svg(scene, SvgWindow{0, 0, 10, 10}, std::nullopt));
    const std::string key = "data:image/png;base64,";
    const auto at = text.find(key);
    ASSERT_NE(at, std::string::npos) << "size " << size;
    const auto end = text.find('"', at);
    ASSERT_NE(end, std::string::npos);
    const auto decoded = base64_decode(std::string_view(text).substr(at + key.size(), end - at - key.size()));
    ASSERT_TRUE(decoded.has_value()) << "size " << size;
    EXPECT_EQ(*decoded, png) << "size " << size << ", PNG length " << png.size();
  }
  // The sizes above give PNGs of every length modulo 3.
  EXPECT_EQ(tails.size(), 3u);
}

TEST(SvgWriter, LargeImagesGoBesideTheOutput) {
  render::Scene scene;
  auto px = std::make_shared<render::PixelBuffer>();
  px->width = 1100;
  px->height = 1100;
  px->bytes.resize(std::size_t{1100} * 1100 * 4);
  std::uint32_t state = 12345;  // noise does not compress below the limit
  for (auto& b : px->bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  render::SceneImage image;
  image.pixels = px;
  image.u_step = {1, 0};
  image.v_step = {0, -1};
  image.origin = {0, 1100};
  scene.images.push_back(image);
  scene.points = {{0, 1100}, {1100, 1100}, {1100, 0}, {0, 0}};
  scene.items.push_back(item_of(render::SceneItemKind::Image, 0, 4, {0, 0, 0}));
  scene.bounds.add({0, 0});
  scene.bounds.add({1100, 1100});
  const auto out = temp_dir() / "plan.svg";
  auto text = svg_text_of(write_svg(scene, std::nullopt, out));
  EXPECT_NE(text.find("xlink:href=\"plan-1.png\""), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(temp_dir() / "plan-1.png"));
  // Without a path, the image is embedded.
  EXPECT_NE(svg_text_of(write_svg(scene, std::nullopt, std::nullopt)).find("data:image/png;base64,"), std::string::npos);
}

// The numbers of the first points="..." list after `from`, as (x, y) pairs.
std::vector<std::pair<double, double>> svg_points_after(const std::string& text, std::size_t from) {
  std::vector<std::pair<double, double>> out;
  const std::string key = "points=\"";
  const auto at = text.find(key, from);
  if (at == std::string::npos) return out;
  const auto end = text.find('"', at + key.size());
  std::string list = text.substr(at + key.size(), end - at - key.size());
  std::replace(list.begin(), list.end(), ',', ' ');
  std::istringstream numbers(list);
  for (double x, y; numbers >> x >> y;) out.emplace_back(x, y);
  return out;
}

// A construction line reaches past every side of the window: a ray from its
// base point along its direction, an infinite line both ways.
TEST(SvgWriter, ConstructionLinesReachPastTheWindow) {
  for (const std::uint8_t flags : {std::uint8_t{1}, std::uint8_t{0}}) {
    SCOPED_TRACE(static_cast<int>(flags));
    render::Scene scene;
    scene.points = {{4, 6}, {1, 0}};  // base point, direction
    scene.items.push_back(item_of(render::SceneItemKind::ConstructionLine, 0, 2, {0, 0, 255}));
    scene.items.back().construction_flags = flags;
    const std::string text = svg_text_of(write_svg(scene, SvgWindow{0, 0, 10, 10}, std::nullopt));
    const auto line = text.find("<polyline");
    ASSERT_NE(line, std::string::npos) << text;
    const auto ends = svg_points_after(text, line);
    ASSERT_EQ(ends.size(), 2u) << text;
    if (flags & 1) {
      EXPECT_EQ(ends[0], (std::pair<double, double>{4, 4}));  // starts at its base, y down from the top
    } else {
      EXPECT_LT(ends[0].first, 0.0);
      EXPECT_EQ(ends[0].second, 4.0);
    }
    EXPECT_GT(ends[1].first, 10.0);
    EXPECT_EQ(ends[1].second, 4.0);
    EXPECT_NE(text.find("stroke=\"#0000ff\"", line), std::string::npos);
  }
  // A zero direction draws nothing.
  render::Scene scene;
  scene.points = {{4, 6}, {0, 0}};
  scene.items.push_back(item_of(render::SceneItemKind::ConstructionLine, 0, 2, {0, 0, 255}));
  EXPECT_EQ(svg_text_of(write_svg(scene, SvgWindow{0, 0, 10, 10}, std::nullopt)).find("<polyline"),
            std::string::npos);
}

// A one-image scene whose pixels are given premultiplied, with the clip rings given.
render::Scene svg_one_image_scene(std::vector<std::uint8_t> bytes, std::uint32_t width,
                          std::vector<std::vector<render::Vec2>> clip_rings) {
  render::Scene scene;
  auto px = std::make_shared<render::PixelBuffer>();
  px->width = width;
  px->height = 1;
  px->bytes = std::move(bytes);
  px->premultiplied = true;
  render::SceneImage image;
  image.pixels = px;
  image.u_step = {1, 0};
  image.v_step = {0, -1};
  image.origin = {0, 1};
  image.clip_rings = std::move(clip_rings);
  scene.images.push_back(image);
  scene.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  scene.items.push_back(item_of(render::SceneItemKind::Image, 0, 4, {0, 0, 0}));
  return scene;
}

// The embedded PNG holds straight colours: each channel of a partly
// transparent premultiplied pixel is divided by its alpha, rounded.
TEST(SvgWriter, PremultipliedPixelsAreEmbeddedStraight) {
  const render::Scene scene = svg_one_image_scene({64, 32, 0, 128, 10, 20, 30, 255, 0, 0, 0, 0, 200, 200, 200, 100}, 4, {});
  const std::string text = svg_text_of(write_svg(scene, SvgWindow{0, 0, 10, 10}, std::nullopt));
  const std::string key = "data:image/png;base64,";
  const auto at = text.find(key);
  ASSERT_NE(at, std::string::npos) << text;
  const auto end = text.find('"', at);
  const auto png = base64_decode(std::string_view(text).substr(at + key.size(), end - at - key.size()));
  ASSERT_TRUE(png.has_value());
  const auto decoded = decode_png(*png);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->rgba, (std::vector<std::uint8_t>{128, 64, 0, 128, 10, 20, 30, 255, 0, 0, 0, 0, 255, 255, 255, 100}));
}

// A clipped image sits in a group that refers to a clip path of its rings
// (even-odd); a ring of fewer than three points is left out of the path.
TEST(SvgWriter, ClippedImageIsGroupedUnderItsClipPath) {
  const render::Scene scene =
      svg_one_image_scene({0, 0, 0, 255}, 1, {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}}, {{2, 2}, {3, 2}, {3, 3}}});
  const std::string text = svg_text_of(write_svg(scene, SvgWindow{0, 0, 10, 10}, std::nullopt));
  const auto clip = text.find("<clipPath id=\"clip0\"");
  ASSERT_NE(clip, std::string::npos) << text;
  const auto path = text.find("<path d=\"", clip);
  ASSERT_NE(path, std::string::npos) << text;
  const auto path_end = text.find('"', path + 9);
  const std::string d = text.substr(path + 9, path_end - path - 9);
  EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), 2) << d;
  EXPECT_EQ(std::count(d.begin(), d.end(), 'Z'), 2) << d;
  EXPECT_EQ(d.rfind("M0", 0), 0u) << d;
  EXPECT_NE(text.find("clip-rule=\"evenodd\"", path), std::string::npos);
  const auto group = text.find("<g clip-path=\"url(#clip0)\"");
  ASSERT_NE(group, std::string::npos) << text;
  const auto image = text.find("<image", group);
  ASSERT_NE(image, std::string::npos);
  EXPECT_LT(image, text.find("</g>", group));
  // Without rings there is neither a clip path nor a group.
  const std::string plain = svg_text_of(
      write_svg(svg_one_image_scene({0, 0, 0, 255}, 1, {}), SvgWindow{0, 0, 10, 10}, std::nullopt));
  EXPECT_EQ(plain.find("clipPath"), std::string::npos);
  EXPECT_EQ(plain.find("<g"), std::string::npos);
}

// Stroke widths are the lineweight at 96 per inch (one unit without a
// lineweight); a point's radius is the window's longer side over 2000; a
// scene with no height is given a height of one unit; masks are always
// opaque white.
// Coordinates keep about a millionth of the window: a window 0.001 wide
// writes 9 decimals.
TEST(SvgWriter, SmallWindowsKeepNineDecimals) {
  render::Scene scene;
  scene.points = {{0.0005, 0.0005}, {0.001, 0.0}};
  scene.items.push_back(item_of(render::SceneItemKind::Polyline, 0, 2, {0, 0, 0}));
  const std::string text = svg_text_of(write_svg(scene, SvgWindow{0, 0, 0.001, 0.001}, std::nullopt));
  EXPECT_NE(text.find("points=\"0.000500000,0.000500000 0.001000000,0.001000000\""), std::string::npos) << text;
}

TEST(SvgWriter, StrokeWidthsPointRadiiFlatScenesAndOpaqueMasks) {
  {
    render::Scene scene;
    scene.points = {{10, 10}, {300, 80}, {20, 20}, {390, 5}, {50, 50}};
    scene.items.push_back(item_of(render::SceneItemKind::Polyline, 0, 2, {0, 0, 0}));
    scene.items.back().lineweight = 0.5f;
    scene.items.push_back(item_of(render::SceneItemKind::Polyline, 2, 2, {0, 0, 0}));
    scene.items.push_back(item_of(render::SceneItemKind::Point, 4, 1, {0, 0, 0}));
    const std::string text = svg_text_of(write_svg(scene, SvgWindow{0, 0, 400, 100}, std::nullopt));
    EXPECT_NE(text.find("stroke-width=\"1.889763779527559"), std::string::npos) << text;  // 0.5 * 96 / 25.4
    EXPECT_NE(text.find("stroke-width=\"1\""), std::string::npos) << text;
    EXPECT_NE(text.find("r=\"0.2\""), std::string::npos) << text;  // 400 / 2000
  }
  {
    render::Scene scene;
    scene.points = {{5, 7}, {25, 7}};
    scene.items.push_back(item_of(render::SceneItemKind::Polyline, 0, 2, {0, 0, 0}));
    for (const auto& p : scene.points) scene.bounds.add(p);
    const std::string text = svg_text_of(write_svg(scene, std::nullopt, std::nullopt));
    EXPECT_NE(text.find("viewBox=\"0 0 20 1\""), std::string::npos) << text;
    EXPECT_NE(text.find("points=\"0.0000,1.0000 20.0000,1.0000\""), std::string::npos) << text;
  }
  {
    // A vertical line: the flat width becomes 1 the same way.
    render::Scene scene;
    scene.points = {{5, 7}, {5, 27}};
    scene.items.push_back(item_of(render::SceneItemKind::Polyline, 0, 2, {0, 0, 0}));
    for (const auto& p : scene.points) scene.bounds.add(p);
    const std::string text = svg_text_of(write_svg(scene, std::nullopt, std::nullopt));
    EXPECT_NE(text.find("viewBox=\"0 0 1 20\""), std::string::npos) << text;
    EXPECT_NE(text.find("points=\"0.0000,20.0000 0.0000,0.0000\""), std::string::npos) << text;
  }
  {
    render::Scene scene;
    scene.fill_points = {{1, 1}, {5, 1}, {1, 5}};
    scene.items.push_back(item_of(render::SceneItemKind::Mask, 0, 3, {10, 20, 30}));
    scene.items.back().transparency = 40;
    const std::string text = svg_text_of(write_svg(scene, SvgWindow{0, 0, 10, 10}, std::nullopt));
    EXPECT_NE(text.find("fill=\"#ffffff\""), std::string::npos) << text;
    EXPECT_EQ(text.find("opacity="), std::string::npos) << text;
    // The mask's own path is white, not the item's colour.
    const std::size_t path = text.find("<path");
    ASSERT_NE(path, std::string::npos) << text;
    const std::string element = text.substr(path, text.find('>', path) - path);
    EXPECT_NE(element.find("fill=\"#ffffff\""), std::string::npos) << element;
  }
}

}  // namespace
}  // namespace vorn::plot
