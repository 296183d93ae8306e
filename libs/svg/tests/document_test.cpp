/*
 * Runs small SVG texts through read_svg_document and checks what reaches the visitor: layer names,
 * shapes in user units, and the transform that takes each shape to millimetres with y pointing up.
 * Most tests go through a helper that records the events in a Seen, then compare that record and
 * the left_out counts of the returned document. The limit tests build their input from the
 * reader's own constants, so that they land on a limit or just past it. Failures are checked by
 * their exact message where callers can see it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "vorn/svg/reader.h"
#include "vorn_test_paths.h"

namespace vorn::svg {
namespace {

// Record of one read. shapes and transforms grow together, so shapes[i] and transforms[i] come
// from the same event; the string in a shapes entry is the name of the layer it was drawn on.
struct Seen {
  std::vector<std::string> layers;
  std::vector<std::pair<std::string, SvgShape>> shapes;
  std::vector<Transform> transforms;
};

// Appends to seen without clearing it, so a test that counts events needs a fresh Seen for each
// read. An event that is not a LayerEvent must be a ShapeEvent, since std::get throws on any other
// alternative. The visitor returns an empty result, which lets the reading go on.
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

// The scale is millimetres per viewBox unit: 100mm / 200 = 0.5. In the second case a percentage
// width gives no length, so the height sets the scale, 50mm / 100 = 0.5, and the viewBox origin
// gives e = -10 * 0.5 = -5 and f = (20 + 100) * 0.5 = 60. Without a usable size a unit is 25.4 /
// 96 mm. Without a viewBox f stays 0, so content with positive y lands below the axis. A width of
// 0 is passed over in favour of the height.
TEST(SvgDocument, RootViewportMapsUserUnitsToMillimetresWithYUp) {
  struct Case {
    const char* root;
    Transform expected;
  } cases[] = {
      {R"svg(<svg width="100mm" height="50mm" viewBox="0 0 200 100">)svg", {0.5, 0, 0, -0.5, 0, 50}},
      {R"svg(<svg width="100%" height="5cm" viewBox="10 20 200 100">)svg", {0.5, 0, 0, -0.5, -5, 60}},
      {R"svg(<svg viewBox="0 0 10 10">)svg", {0.26458333333333334, 0, 0, -0.26458333333333334, 0, 2.6458333333333335}},
      {R"svg(<svg width="100mm">)svg", {0.26458333333333334, 0, 0, -0.26458333333333334, 0, 0}},
      {R"svg(<svg width="0" height="50mm" viewBox="0 0 200 100">)svg", {0.5, 0, 0, -0.5, 0, 50}},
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

// The width of 10mm over a viewBox of 10 units makes one unit one millimetre, which keeps the
// numbers below readable.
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
  // The second group labelled Walls reuses the layer already sent, Doors takes its name from the
  // id because it has no label, and the layer named "0" is not announced at all.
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

// Combines the ways an element can go undrawn: a hidden container, display none as attribute or
// style, an unsupported element, a size that is not positive, and an unknown parent element. None
// of them makes the read fail.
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
  // The one shape left is the rectangle with rx: it is still delivered, as a plain Rect, and its
  // rounding is counted in left_out. The rectangles hidden by display or defs appear in neither
  // place.
  EXPECT_EQ(seen.shapes.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Rect>(seen.shapes[0].second));
  std::map<std::uint8_t, std::uint64_t> expected{{0, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
  EXPECT_EQ(doc->left_out, expected);
}

// Reader errors carry the "SVG: " prefix. The record is shared between these reads because only
// the results are looked at.
TEST(SvgDocument, ErrorsOfTheReaderAndOfTheVisitor) {
  Seen seen;
  auto bad = read("<svg><g></svg>", seen);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().message.starts_with("SVG: ")) << bad.error().message;
  EXPECT_FALSE(read("<html/>", seen).ok());
  EXPECT_FALSE(read("", seen).ok());

  // 65 open groups, one more than the reader accepts.
  std::string deep = "<svg>";
  for (int i = 0; i < 65; ++i) deep += "<g>";
  deep += "<line x2=\"1\"/>";
  for (int i = 0; i < 65; ++i) deep += "</g>";
  deep += "</svg>";
  auto d = read(deep, seen);
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error().message, "SVG: more than 64 nested groups");

  // An error in the path data fails the whole document, with the message of the path parser
  // unchanged.
  auto p = read(R"svg(<svg><path d="M0 0 Q"/></svg>)svg", seen);
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().message, "SVG: path command is missing coordinates");

  // An error returned by the visitor ends the read and comes back as it is, without the prefix of
  // the reader.
  auto v = read_svg_document(R"svg(<svg><line x2="1"/><line x2="2"/></svg>)svg",
                             [](const SvgEvent&) -> Result<void> { return make_error("stop"); });
  ASSERT_FALSE(v.ok());
  EXPECT_EQ(v.error().message, "stop");
}

TEST(SvgDocument, ShapeAndPointLimits) {
  std::string many = "<svg>";
  // The loop includes kMaxShapes itself, so the text holds one element too many. A line without
  // attributes has no length but is still delivered and counted.
  for (std::uint64_t i = 0; i <= kMaxShapes; ++i) many += "<line/>";
  many += "</svg>";
  std::uint64_t count = 0;
  auto r = read_svg_document(many, [&](const SvgEvent&) -> Result<void> {
    ++count;
    return {};
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "SVG: more than 500000 elements");
  // The shapes up to the limit have already reached the visitor when the read fails, so a caller
  // must be ready to discard what it collected.
  EXPECT_EQ(count, kMaxShapes);

  std::string pts;
  pts.reserve(kMaxPolyNumbers * 2);
  for (std::size_t i = 0; i < kMaxPolyNumbers; ++i) pts += "1 ";
  std::string big = "<svg>";
  // One such polyline reads without error. The budget is summed over the document, and it is the
  // 81 together that exceed it.
  for (int i = 0; i < 81; ++i) big += "<polyline points=\"" + pts + "\"/>";
  big += "</svg>";
  auto g = read_svg_document(big, [](const SvgEvent&) -> Result<void> { return {}; });
  ASSERT_FALSE(g.ok());
  EXPECT_EQ(g.error().message, "SVG: too much generated geometry");
}

// A fixture that can't be opened leaves the stream empty, and an empty text is a read error, so a
// wrong path shows up at the first assertion.
TEST(SvgDocument, FixtureFileReads) {
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/libs/svg/tests/fixtures/layers.svg");
  std::stringstream ss;
  ss << in.rdbuf();
  Seen seen;
  auto doc = read(ss.str(), seen);
  ASSERT_TRUE(doc.ok()) << doc.error().message;
  EXPECT_EQ(seen.layers, (std::vector<std::string>{"Outline", "Holes"}));
  EXPECT_EQ(seen.shapes.size(), 4u);
  // at() throws when no text element was counted, so a missing entry fails the test too.
  EXPECT_EQ(doc->left_out.at(kLeftOutText), 1u);
}

TEST(SvgDocument, ShapeCoordinatesConvertAbsoluteUnitsToUserUnits) {
  // 1in = 2.54cm = 25.4mm = 72pt = 6pc = 96 user units; px, unitless, % and
  // unknown units are taken as plain numbers.
  struct Case {
    const char* length;
    double user;
  } cases[] = {
      {"1in", 96.0}, {"2.54cm", 96.0}, {"25.4mm", 96.0}, {"72pt", 96.0}, {"6pc", 96.0},
      {"5px", 5.0},  {" 7 ", 7.0},     {"50%", 50.0},    {"3em", 3.0},   {"junk", 0.0},
  };
  for (const Case& c : cases) {
    Seen seen;
    std::string text = std::string(R"svg(<svg><line x1=")svg") + c.length + R"svg(" x2="1"/></svg>)svg";
    ASSERT_TRUE(read(text, seen).ok()) << c.length;
    ASSERT_EQ(seen.shapes.size(), 1u) << c.length;
    // x1 is read from the shape itself, before any transform: lengths become user units there, and
    // the step to millimetres lies only in the event's transform. A value that is no number reads
    // as 0 and does not fail the document.
    EXPECT_NEAR(std::get<Line>(seen.shapes[0].second).x1, c.user, 1e-9) << c.length;
  }
}

// Both elements get the same points, so the closed flag is the only thing that tells them apart.
TEST(SvgDocument, PolylineIsOpenAndPolygonClosed) {
  Seen seen;
  ASSERT_TRUE(read(R"svg(<svg><polyline points="0,0 1,0 1,1"/><polygon points="0,0 1,0 1,1"/></svg>)svg", seen).ok());
  ASSERT_EQ(seen.shapes.size(), 2u);
  EXPECT_FALSE(std::get<Poly>(seen.shapes[0].second).closed);
  EXPECT_TRUE(std::get<Poly>(seen.shapes[1].second).closed);
}

TEST(SvgDocument, EachShapeCountsItsPointsAgainstTheGeometryBudget) {
  // Weights: rect 4, circle 1, ellipse 1, line 2, polyline its points, path
  // one per subpath start, one per line, three per cubic. A document that
  // lands exactly on the budget reads; one more point fails.
  const std::string tail =
      R"svg(<rect width="1" height="1"/><circle r="1"/><ellipse rx="1" ry="1"/><line x2="1"/>)svg"
      R"svg(<polyline points="0 0 1 1 2 2"/><path d="M0 0 L1 1 C1 1 2 2 3 3 M5 5 h1"/>)svg";
  // The bracket is the path: start, line, cubic, second start, h segment, 1 + 1 + 3 + 1 + 1 = 7.
  // The whole tail weighs 18.
  const std::uint64_t tail_points = 4 + 1 + 1 + 2 + 3 + (1 + 1 + 3 + 1 + 1);
  auto budget_doc = [&](std::uint64_t filler) {
    // Paths of "M0 0" and h segments carry the filler points.
    std::string text = "<svg>";
    text.reserve(filler * 2 + 1024);
    while (filler > 0) {
      // A path of n points is one start and n - 1 segments, which stays within the segment limit
      // of a single path; the filler is therefore spread over several paths.
      const std::uint64_t n = std::min<std::uint64_t>(filler, kMaxPathSegments);
      text += "<path d=\"M0 0";
      for (std::uint64_t i = 1; i < n; ++i) text += "h1";
      text += "\"/>";
      filler -= n;
    }
    return text + tail + "</svg>";
  };
  auto count = [](const std::string& text) {
    return read_svg_document(text, [](const SvgEvent&) -> Result<void> { return {}; });
  };
  // The two reads bracket the weights: a shape that counted too much would make this one fail, and
  // one that counted too little would let the next one pass.
  auto fits = count(budget_doc(kMaxPoints - tail_points));
  EXPECT_TRUE(fits.ok()) << fits.error().message;
  auto over = count(budget_doc(kMaxPoints - tail_points + 1));
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().message, "SVG: too much generated geometry");
}

// The counterpart of the 65 group error: the limit itself is allowed, and the enclosing svg
// element does not use up a level.
TEST(SvgDocument, SixtyFourNestedGroupsStillRead) {
  std::string deep = "<svg>";
  for (int i = 0; i < kMaxGroupNesting; ++i) deep += "<g>";
  deep += "<line x2=\"1\"/>";
  for (int i = 0; i < kMaxGroupNesting; ++i) deep += "</g>";
  deep += "</svg>";
  Seen seen;
  auto d = read(deep, seen);
  ASSERT_TRUE(d.ok()) << d.error().message;
  EXPECT_EQ(seen.shapes.size(), 1u);
}

TEST(SvgDocument, NestedViewportCentresItsViewBox) {
  // 100x50 viewport, 10x10 viewBox at (1,2): scale 5, centred horizontally;
  // 50x100: centred vertically. The root has no viewBox, so user units map
  // to millimetres at 96 per inch with y flipped.
  constexpr double k = 0.26458333333333334;
  // The scale is the smaller of the two ratios, min(100 / 10, 50 / 10) = 5. The content is then 50
  // wide in a viewport of 100, and half of the spare 50 goes on each side: x = 10 + 25 = 35, y =
  // 20. In the second case the spare room is vertical, so x = 10 and y = 20 + 25 = 45.
  struct Case {
    const char* size;
    Point origin;  // where the viewBox point (1,2) lands in the outer user space
  } cases[] = {
      {R"svg(width="100" height="50")svg", {35, 20}},
      {R"svg(width="50" height="100")svg", {10, 45}},
  };
  for (const Case& c : cases) {
    Seen seen;
    std::string text = std::string(R"svg(<svg><svg x="10" y="20" )svg") + c.size +
                       R"svg( viewBox="1 2 10 10"><line x2="1"/></svg></svg>)svg";
    ASSERT_TRUE(read(text, seen).ok()) << c.size;
    ASSERT_EQ(seen.transforms.size(), 1u) << c.size;
    const Transform& t = seen.transforms[0];
    const Point o = t.apply({1, 2});
    EXPECT_NEAR(o.x, c.origin.x * k, 1e-9) << c.size;
    // Without a root viewBox there is no height to add after the flip, so y is simply negated.
    EXPECT_NEAR(o.y, -c.origin.y * k, 1e-9) << c.size;
    const Point q = t.apply({2, 3});  // one viewBox unit is five outer units
    EXPECT_NEAR(q.x - o.x, 5 * k, 1e-9) << c.size;
    EXPECT_NEAR(q.y - o.y, -5 * k, 1e-9) << c.size;
  }
}

// The loop creates one layer more than kMaxLayers. Layer "0", where shapes outside any layer go,
// does not count towards the limit.
TEST(SvgDocument, LayersBeyondTheLimitStayOnTheEnclosingLayer) {
  std::string text = R"svg(<svg xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape">)svg";
  for (int i = 0; i <= kMaxLayers; ++i) {
    text += "<g inkscape:groupmode=\"layer\" inkscape:label=\"L" + std::to_string(i) + "\"><line x2=\"1\"/></g>";
  }
  text += "</svg>";
  Seen seen;
  ASSERT_TRUE(read(text, seen).ok());
  ASSERT_EQ(seen.layers.size(), static_cast<std::size_t>(kMaxLayers));
  EXPECT_EQ(seen.layers.back(), "L254");
  // The shape of the surplus group is not lost: it is delivered on "0", the layer around that
  // group, and no layer event is sent for it.
  ASSERT_EQ(seen.shapes.size(), static_cast<std::size_t>(kMaxLayers) + 1);
  EXPECT_EQ(seen.shapes[kMaxLayers - 1].first, "L254");
  EXPECT_EQ(seen.shapes[kMaxLayers].first, "0");
}

// Radii given as 0 leave the corners square and are not counted, while either radius alone is
// enough to count. All four rectangles are delivered whatever their corners.
TEST(SvgDocument, OnlyRectanglesWithARadiusCountAsRounded) {
  Seen seen;
  auto doc = read(R"svg(<svg><rect width="1" height="1"/><rect width="1" height="1" rx="0" ry="0"/>
      <rect width="1" height="1" ry="0.5"/><rect width="1" height="1" rx="0.5"/></svg>)svg",
                  seen);
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(seen.shapes.size(), 4u);
  EXPECT_EQ(doc->left_out, (std::map<std::uint8_t, std::uint64_t>{{kLeftOutRoundedRect, 2}}));
}

TEST(SvgDocument, NestedViewportWithoutAViewBoxOnlyMovesItsContent) {
  // A nested <svg> without a viewBox places its content at (x, y) at the
  // same scale: the point (1, 2) lands at (11, 22).
  constexpr double k = 0.26458333333333334;
  // The second variant has a size but no viewBox, so there is nothing to scale and it must give
  // the same result as the first.
  for (const char* attrs : {R"svg(x="10" y="20")svg", R"svg(x="10" y="20" width="100" height="50")svg"}) {
    Seen seen;
    std::string text = std::string("<svg><svg ") + attrs + R"svg(><line x2="1"/></svg></svg>)svg";
    ASSERT_TRUE(read(text, seen).ok()) << attrs;
    ASSERT_EQ(seen.transforms.size(), 1u) << attrs;
    const Point p = seen.transforms[0].apply({1, 2});
    EXPECT_NEAR(p.x, 11 * k, 1e-12) << attrs;
    EXPECT_NEAR(p.y, -22 * k, 1e-12) << attrs;
  }
}

// The line is a direct child and the rectangle sits in a group, so hiding has to reach all
// descendants. The circle after the closing tag checks that it ends with the container.
TEST(SvgDocument, NothingInsideAHiddenContainerIsDrawn) {
  for (const char* name : {"defs", "symbol", "marker", "filter", "pattern", "clipPath", "mask", "metadata",
                           "linearGradient", "radialGradient", "title", "desc"}) {
    Seen seen;
    const std::string text = std::string("<svg><") + name + R"svg(><line x2="1"/><g><rect width="1" height="1"/></g></)svg" +
                             name + R"svg(><circle r="1"/></svg>)svg";
    ASSERT_TRUE(read(text, seen).ok()) << name;
    ASSERT_EQ(seen.shapes.size(), 1u) << name;
    EXPECT_TRUE(std::holds_alternative<Circle>(seen.shapes[0].second)) << name;
  }
}

// For a circle a missing radius acts like 0. Three numbers make only one whole point for the
// polygon, and a path with nothing but a moveto has no subpath to draw.
TEST(SvgDocument, OnlyShapesWithAPositiveSizeAndEnoughPointsAreDelivered) {
  struct Case {
    const char* element;
    bool delivered;
  } cases[] = {
      {R"svg(<rect width="1" height="1"/>)svg", true},
      {R"svg(<rect width="1" height="0"/>)svg", false},
      {R"svg(<rect width="0" height="1"/>)svg", false},
      {R"svg(<rect width="1" height="-1"/>)svg", false},
      {R"svg(<circle r="1"/>)svg", true},
      {R"svg(<circle r="0"/>)svg", false},
      {R"svg(<circle/>)svg", false},
      {R"svg(<ellipse rx="1" ry="1"/>)svg", true},
      {R"svg(<ellipse rx="0" ry="1"/>)svg", false},
      {R"svg(<ellipse rx="1" ry="0"/>)svg", false},
      {R"svg(<polyline points="1 2 3 4"/>)svg", true},
      {R"svg(<polyline points="1 2"/>)svg", false},
      {R"svg(<polygon points="1 2 3"/>)svg", false},
      {R"svg(<path d="M0 0 L1 1"/>)svg", true},
      {R"svg(<path d=""/>)svg", false},
      {R"svg(<path d="M1 1"/>)svg", false},
  };
  for (const Case& c : cases) {
    Seen seen;
    // A shape that is not delivered is skipped silently; the document still reads.
    ASSERT_TRUE(read(std::string("<svg>") + c.element + "</svg>", seen).ok()) << c.element;
    EXPECT_EQ(seen.shapes.size(), c.delivered ? 1u : 0u) << c.element;
  }
}

TEST(SvgDocument, APolylineReadsAtMostItsNumberLimit) {
  // Numbers past the limit are not read: with one pair more than the limit,
  // the points are the first kMaxPolyNumbers / 2.
  std::string pts;
  pts.reserve((kMaxPolyNumbers + 2) * 2);
  for (std::size_t i = 0; i < kMaxPolyNumbers + 2; ++i) pts += "1 ";
  Seen seen;
  // Too many numbers shorten the polyline without an error, unlike too many segments in a path,
  // which make the path fail.
  ASSERT_TRUE(read("<svg><polyline points=\"" + pts + "\"/></svg>", seen).ok());
  ASSERT_EQ(seen.shapes.size(), 1u);
  EXPECT_EQ(std::get<Poly>(seen.shapes[0].second).points.size(), kMaxPolyNumbers / 2);
}

TEST(SvgDocument, ViewBoxMustBeFourNumbersWithAPositiveSize) {
  // A viewBox that is malformed or has no area is ignored: the root then maps
  // at 96 user units per inch with no offset. Trailing white space is fine.
  constexpr double k = 0.26458333333333334;
  // An accepted viewBox gives 100mm / 200 = 0.5 and f = 100 * 0.5 = 50. A rejected one leaves k
  // and f = 0 even though the width is 100mm, because a width alone sets no scale.
  struct Case {
    const char* view_box;
    Transform expected;
  } cases[] = {
      {"0 0 200 100 ", {0.5, 0, 0, -0.5, 0, 50}},
      {" 0,0,200,100", {0.5, 0, 0, -0.5, 0, 50}},
      {"0 0 200 100 5", {k, 0, 0, -k, 0, 0}},
      {"0 0 200", {k, 0, 0, -k, 0, 0}},
      {"0 0 0 100", {k, 0, 0, -k, 0, 0}},
      {"0 0 200 0", {k, 0, 0, -k, 0, 0}},
      {"0 0 -200 100", {k, 0, 0, -k, 0, 0}},
  };
  for (const Case& c : cases) {
    Seen seen;
    const std::string text = std::string(R"svg(<svg width="100mm" viewBox=")svg") + c.view_box +
                             R"svg("><line x2="1"/></svg>)svg";
    ASSERT_TRUE(read(text, seen).ok()) << c.view_box;
    ASSERT_EQ(seen.transforms.size(), 1u) << c.view_box;
    const Transform& t = seen.transforms[0];
    EXPECT_DOUBLE_EQ(t.a, c.expected.a) << c.view_box;
    EXPECT_DOUBLE_EQ(t.d, c.expected.d) << c.view_box;
    EXPECT_DOUBLE_EQ(t.e, c.expected.e) << c.view_box;
    EXPECT_DOUBLE_EQ(t.f, c.expected.f) << c.view_box;
  }
}

TEST(SvgDocument, NestedViewportWithAViewBoxButNoHeightOnlyMovesItsContent) {
  // Without both a width and a height there is no viewport to fit the
  // viewBox into: the content is placed at (x, y) at the same scale.
  constexpr double k = 0.26458333333333334;
  // The root differs here: one known dimension is enough to scale its viewBox, while a nested
  // viewport needs both.
  for (const char* attrs : {R"svg(x="10" y="20" width="100" viewBox="0 0 10 10")svg",
                            R"svg(x="10" y="20" height="100" viewBox="0 0 10 10")svg"}) {
    Seen seen;
    std::string text = std::string("<svg><svg ") + attrs + R"svg(><line x2="1"/></svg></svg>)svg";
    ASSERT_TRUE(read(text, seen).ok()) << attrs;
    ASSERT_EQ(seen.transforms.size(), 1u) << attrs;
    const Point p = seen.transforms[0].apply({1, 2});
    EXPECT_NEAR(p.x, 11 * k, 1e-12) << attrs;
    EXPECT_NEAR(p.y, -22 * k, 1e-12) << attrs;
  }
}

TEST(SvgDocument, TheRootsOwnTransformAndDisplay) {
  // The root's transform applies after its viewport: (1, 2) -> translate ->
  // (6, 2) -> 1 mm per unit with y flipped in a 10 unit high viewBox -> (6, 8).
  Seen seen;
  ASSERT_TRUE(read(R"svg(<svg width="10mm" viewBox="0 0 10 10" transform="translate(5)"><line x2="1"/></svg>)svg", seen)
                  .ok());
  ASSERT_EQ(seen.transforms.size(), 1u);
  const Point p = seen.transforms[0].apply({1, 2});
  EXPECT_DOUBLE_EQ(p.x, 6);
  EXPECT_DOUBLE_EQ(p.y, 8);
  // A hidden root is a valid, empty document. The text inside it is not counted in left_out
  // either, since that map covers only content that would otherwise be drawn.
  for (const char* root : {R"svg(<svg display="none">)svg", R"svg(<svg style="display:none">)svg"}) {
    Seen hidden;
    auto doc = read(std::string(root) + R"svg(<line x2="1"/><text>a</text></svg>)svg", hidden);
    ASSERT_TRUE(doc.ok()) << root;
    EXPECT_TRUE(hidden.shapes.empty()) << root;
    EXPECT_TRUE(doc->left_out.empty()) << root;
  }
}

// The prefix must be dropped for containers as well as shapes: the circle in svg:defs stays
// hidden, and svg:text is still counted as left out.
TEST(SvgDocument, ElementsInTheSvgNamespacePrefixAreRead) {
  Seen seen;
  auto doc = read(R"svg(<svg:svg xmlns:svg="http://www.w3.org/2000/svg"><svg:g><svg:line x2="1"/></svg:g>
      <svg:defs><svg:circle r="1"/></svg:defs><svg:text>a</svg:text></svg:svg>)svg",
                  seen);
  ASSERT_TRUE(doc.ok()) << doc.error().message;
  ASSERT_EQ(seen.shapes.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Line>(seen.shapes[0].second));
  EXPECT_EQ(doc->left_out, (std::map<std::uint8_t, std::uint64_t>{{kLeftOutText, 1}}));
}

// Declarations are read in order, each one replacing the display value before it. White space
// around the name and the value is ignored, and a style without display leaves the element drawn.
TEST(SvgDocument, TheLastDisplayDeclarationOfAStyleWins) {
  struct Case {
    const char* style;
    bool drawn;
  } cases[] = {
      {"display:none", false},
      {"display:none; display:inline", true},
      {"display:inline;display:none", false},
      {"fill:red;display : none ;stroke:blue", false},
      {"fill:red", true},
  };
  for (const Case& c : cases) {
    Seen seen;
    ASSERT_TRUE(read(std::string(R"svg(<svg><line x2="1" style=")svg") + c.style + "\"/></svg>", seen).ok()) << c.style;
    EXPECT_EQ(seen.shapes.size(), c.drawn ? 1u : 0u) << c.style;
  }
}

TEST(SvgDocument, ContainersAndTheLayersTheyPutShapesOn) {
  // a and switch hold shapes like groups; only a g element in layer mode makes
  // a layer, and only when it has a name (label or id); a layer named "0"
  // inside another layer puts its shapes back on layer 0.
  const char* text = R"svg(<svg xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape">
    <g inkscape:groupmode="layer" inkscape:label="Walls">
      <line x2="1"/>
      <g inkscape:groupmode="layer" inkscape:label="0"><line x2="2"/></g>
      <a inkscape:groupmode="layer" inkscape:label="Link"><line x2="3"/></a>
      <switch><line x2="4"/></switch>
      <g inkscape:groupmode="layer"><line x2="7"/></g>
    </g>
    <a><line x2="5"/></a>
    <g inkscape:label="Plain"><line x2="6"/></g>
  </svg>)svg";
  Seen seen;
  ASSERT_TRUE(read(text, seen).ok());
  // Neither "0" nor the a element's label is announced, nor is the label of the group that lacks
  // layer mode.
  EXPECT_EQ(seen.layers, (std::vector<std::string>{"Walls"}));
  std::vector<std::pair<std::string, double>> got;
  // The x2 values differ from line to line and so identify each shape; the result is in document
  // order, which is why 7 comes before 5 and 6.
  for (const auto& [layer, shape] : seen.shapes) got.emplace_back(layer, std::get<Line>(shape).x2);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, double>>{{"Walls", 1}, {"0", 2}, {"Walls", 3}, {"Walls", 4}, {"Walls", 7}, {"0", 5}, {"0", 6}}));
}

}  // namespace
}  // namespace vorn::svg
