#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "vorn/svg/reader.h"
#include "vorn_test_paths.h"

namespace vorn::svg {
namespace {

struct Seen {
  std::vector<std::string> layers;
  std::vector<std::pair<std::string, SvgShape>> shapes;
  std::vector<Transform> transforms;
};

Result<SvgDocument> read(std::string_view text, Seen& seen) {
  return read_svg_document(text, [&](const SvgEvent& e) -> Result<void> {
    if (auto* l = std::get_if<LayerEvent>(&e)) {
      seen.layers.emplace_back(l->name);
    } else {
      const auto& s = std::get<ShapeEvent>(e);
      seen.shapes.emplace_back(std::string(s.layer), s.shape);
      seen.transforms.push_back(s.transform);
    }
    return {};
  });
}

TEST(SvgDocument, RootViewportMapsUserUnitsToMillimetresWithYUp) {
  struct Case {
    const char* root;
    Transform expected;
  } cases[] = {
      {R"svg(<svg width="100mm" height="50mm" viewBox="0 0 200 100">)svg", {0.5, 0, 0, -0.5, 0, 50}},
      {R"svg(<svg width="100%" height="5cm" viewBox="10 20 200 100">)svg", {0.5, 0, 0, -0.5, -5, 60}},
      {R"svg(<svg viewBox="0 0 10 10">)svg", {0.26458333333333334, 0, 0, -0.26458333333333334, 0, 2.6458333333333335}},
      {R"svg(<svg width="100mm">)svg", {0.26458333333333334, 0, 0, -0.26458333333333334, 0, 0}},
  };
  for (const Case& c : cases) {
    Seen seen;
    std::string text = std::string(c.root) + R"svg(<line x1="0" y1="0" x2="1" y2="1"/></svg>)svg";
    ASSERT_TRUE(read(text, seen).ok()) << c.root;
    ASSERT_EQ(seen.transforms.size(), 1u);
    const Transform& t = seen.transforms[0];
    EXPECT_DOUBLE_EQ(t.a, c.expected.a) << c.root;
    EXPECT_DOUBLE_EQ(t.d, c.expected.d) << c.root;
    EXPECT_DOUBLE_EQ(t.e, c.expected.e) << c.root;
    EXPECT_DOUBLE_EQ(t.f, c.expected.f) << c.root;
  }
}

TEST(SvgDocument, GroupsComposeTransformsAndLayersAreSentOnce) {
  const char* text = R"svg(<svg xmlns="http://www.w3.org/2000/svg"
      xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="10mm" viewBox="0 0 10 10">
    <g inkscape:groupmode="layer" inkscape:label="Walls" transform="translate(1 0)">
      <rect x="0" y="0" width="2" height="3" transform="scale(2)"/>
      <g inkscape:groupmode="layer" id="Doors"><circle cx="1" cy="1" r="1"/></g>
    </g>
    <g inkscape:groupmode="layer" inkscape:label="Walls"><ellipse cx="1" cy="1" rx="2" ry="1"/></g>
    <g inkscape:groupmode="layer" inkscape:label="0"><line x2="1"/></g>
    <polygon points="0,0 1,0 1,1 7"/>
  </svg>)svg";
  Seen seen;
  auto doc = read(text, seen);
  ASSERT_TRUE(doc.ok()) << doc.error().message;
  EXPECT_EQ(seen.layers, (std::vector<std::string>{"Walls", "Doors"}));
  ASSERT_EQ(seen.shapes.size(), 5u);
  EXPECT_EQ(seen.shapes[0].first, "Walls");
  EXPECT_EQ(seen.shapes[1].first, "Doors");
  EXPECT_EQ(seen.shapes[2].first, "Walls");
  EXPECT_EQ(seen.shapes[3].first, "0");
  EXPECT_EQ(seen.shapes[4].first, "0");
  // rect corner (1,1) -> scale 2 -> (2,2) -> translate -> (3,2) -> root (x, 10 - y).
  Point p = seen.transforms[0].apply({1, 1});
  EXPECT_DOUBLE_EQ(p.x, 3);
  EXPECT_DOUBLE_EQ(p.y, 8);
  const Poly& poly = std::get<Poly>(seen.shapes[4].second);
  EXPECT_TRUE(poly.closed);
  EXPECT_EQ(poly.points.size(), 3u);  // the odd trailing number is dropped
}

TEST(SvgDocument, HiddenAndLeftOutElements) {
  const char* text = R"svg(<svg>
    <defs><rect width="1" height="1"/></defs>
    <g style="fill:red; display : none"><rect width="1" height="1"/></g>
    <rect width="1" height="1" display="none"/>
    <text>a</text><text>b</text><image/><use/><style>.a{}</style>
    <rect width="1" height="1" rx="0.2"/>
    <rect width="0" height="1"/><circle r="-1"/><ellipse rx="1"/>
    <title>t</title><metadata><path d="M0 0 L1 1"/></metadata>
    <foo><line x2="1"/></foo>
  </svg>)svg";
  Seen seen;
  auto doc = read(text, seen);
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(seen.shapes.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Rect>(seen.shapes[0].second));
  std::map<std::uint8_t, std::uint64_t> expected{{0, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
  EXPECT_EQ(doc->left_out, expected);
}

TEST(SvgDocument, ErrorsOfTheReaderAndOfTheVisitor) {
  Seen seen;
  auto bad = read("<svg><g></svg>", seen);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().message.starts_with("SVG: ")) << bad.error().message;
  EXPECT_FALSE(read("<html/>", seen).ok());
  EXPECT_FALSE(read("", seen).ok());

  std::string deep = "<svg>";
  for (int i = 0; i < 65; ++i) deep += "<g>";
  deep += "<line x2=\"1\"/>";
  for (int i = 0; i < 65; ++i) deep += "</g>";
  deep += "</svg>";
  auto d = read(deep, seen);
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error().message, "SVG: more than 64 nested groups");

  auto p = read(R"svg(<svg><path d="M0 0 Q"/></svg>)svg", seen);
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().message, "SVG: path command is missing coordinates");

  auto v = read_svg_document(R"svg(<svg><line x2="1"/><line x2="2"/></svg>)svg",
                             [](const SvgEvent&) -> Result<void> { return make_error("stop"); });
  ASSERT_FALSE(v.ok());
  EXPECT_EQ(v.error().message, "stop");
}

TEST(SvgDocument, ShapeAndPointLimits) {
  std::string many = "<svg>";
  for (std::uint64_t i = 0; i <= kMaxShapes; ++i) many += "<line/>";
  many += "</svg>";
  std::uint64_t count = 0;
  auto r = read_svg_document(many, [&](const SvgEvent&) -> Result<void> {
    ++count;
    return {};
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "SVG: more than 500000 elements");
  EXPECT_EQ(count, kMaxShapes);

  std::string pts;
  pts.reserve(kMaxPolyNumbers * 2);
  for (std::size_t i = 0; i < kMaxPolyNumbers; ++i) pts += "1 ";
  std::string big = "<svg>";
  for (int i = 0; i < 81; ++i) big += "<polyline points=\"" + pts + "\"/>";
  big += "</svg>";
  auto g = read_svg_document(big, [](const SvgEvent&) -> Result<void> { return {}; });
  ASSERT_FALSE(g.ok());
  EXPECT_EQ(g.error().message, "SVG: too much generated geometry");
}

TEST(SvgDocument, FixtureFileReads) {
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/libs/svg/tests/fixtures/layers.svg");
  std::stringstream ss;
  ss << in.rdbuf();
  Seen seen;
  auto doc = read(ss.str(), seen);
  ASSERT_TRUE(doc.ok()) << doc.error().message;
  EXPECT_EQ(seen.layers, (std::vector<std::string>{"Outline", "Holes"}));
  EXPECT_EQ(seen.shapes.size(), 4u);
  EXPECT_EQ(doc->left_out.at(kLeftOutText), 1u);
}

}  // namespace
}  // namespace vorn::svg
