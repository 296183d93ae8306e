#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <string>

#include "svg/svg_import_p.h"
#include "vorn/doc/drawing_defaults.h"
#include "vorn/io/open.h"

namespace vorn::io {
namespace {

std::vector<std::uint8_t> svg_bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

OpenResult<doc::Drawing> import(std::string_view svg) {
  auto b = svg_bytes_of(svg);
  return import_svg(b);
}

std::vector<doc::SharedEntity> entities(const doc::Drawing& d) { return {d.model.begin(), d.model.end()}; }

// The identity viewport: 1 mm per user unit, y up (viewBox height 100).
std::string doc_of(std::string_view body) {
  return std::string(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100">)svg") +
         std::string(body) + "</svg>";
}

TEST(SvgImport, RectangleCornersInOrder) {
  auto r = import(doc_of(R"svg(<rect x="1" y="2" width="3" height="4"/>)svg"));
  ASSERT_TRUE(r.ok()) << r.error().display();
  auto es = entities(r.value());
  ASSERT_EQ(es.size(), 1u);
  const auto* pl = es[0]->get_if<doc::LwPolyline>();
  ASSERT_NE(pl, nullptr);
  EXPECT_TRUE(pl->closed);
  ASSERT_EQ(pl->vertices.size(), 4u);
  // y is flipped: user y 2 becomes 98.
  EXPECT_DOUBLE_EQ(pl->vertices[0].x, 1);
  EXPECT_DOUBLE_EQ(pl->vertices[0].y, 98);
  EXPECT_DOUBLE_EQ(pl->vertices[1].x, 4);
  EXPECT_DOUBLE_EQ(pl->vertices[2].y, 94);
  EXPECT_EQ(es[0]->common.layer, "0");
}

TEST(SvgImport, StartsFromTheMetricStandardDrawing) {
  auto r = import(doc_of(R"svg(<line x1="0" y1="0" x2="1" y2="1"/>)svg"));
  ASSERT_TRUE(r.ok()) << r.error().display();
  const doc::Drawing& d = r.value();
  EXPECT_EQ(d.header.get_int_or("INSUNITS", -1), 4);
  EXPECT_EQ(d.header.get_int_or("MEASUREMENT", -1), 1);
  ASSERT_NE(d.header.get("DIMSTYLE"), nullptr);
  EXPECT_EQ(*d.header.get("DIMSTYLE"), doc::HeaderValue::text("ISO-25"));
  EXPECT_EQ(d.annotation_scales, doc::standard_scales());
  EXPECT_TRUE(d.dim_styles.find_index("ISO-25").has_value());
  ASSERT_EQ(d.mleader_styles.size(), 1u);
  EXPECT_EQ(d.mleader_styles[0].text_height, 2.5);
  ASSERT_EQ(d.table_styles.size(), 1u);
  EXPECT_EQ(d.table_styles[0].cell_margin, 1.0);
}

TEST(SvgImport, CirclesStayCirclesUnderConformalMapsAndBecomeEllipsesOtherwise) {
  auto r = import(doc_of(R"svg(<circle cx="10" cy="10" r="2" transform="rotate(30) scale(3)"/>
      <circle cx="10" cy="10" r="2" transform="scale(1 2)"/><circle r="2" transform="scale(0)"/>)svg"));
  ASSERT_TRUE(r.ok());
  auto es = entities(r.value());
  ASSERT_EQ(es.size(), 2u);
  const auto* c = es[0]->get_if<doc::Circle>();
  ASSERT_NE(c, nullptr);
  EXPECT_NEAR(c->radius, 6.0, 1e-12);
  const auto* e = es[1]->get_if<doc::Ellipse>();
  ASSERT_NE(e, nullptr);
  EXPECT_NEAR(e->ratio, 0.5, 1e-12);
  EXPECT_NEAR(std::hypot(e->major_axis.x, e->major_axis.y), 4.0, 1e-12);
  // scale(1 2) stretches along y: the major axis is the unit vector (0, 1) times 4.
  EXPECT_EQ(e->major_axis.x, 0.0);
  EXPECT_NEAR(e->major_axis.y, 4.0, 1e-12);
  EXPECT_TRUE(r.value().notices.empty());
}

TEST(SvgImport, HalfCircleArcUnderAFlipIsOneBulge) {
  auto r = import(doc_of(R"svg(<path d="M0 0 A5 5 0 0 1 10 0"/>)svg"));
  ASSERT_TRUE(r.ok());
  auto es = entities(r.value());
  ASSERT_EQ(es.size(), 1u);
  const auto* pl = es[0]->get_if<doc::LwPolyline>();
  ASSERT_NE(pl, nullptr);
  ASSERT_EQ(pl->vertices.size(), 2u);
  EXPECT_FALSE(pl->closed);
  EXPECT_NEAR(pl->vertices[0].bulge, -1.0, 1e-12);

  auto s = import(doc_of(R"svg(<path d="M0 0 A5 5 0 0 1 10 0" transform="scale(1 2)"/>)svg"));
  ASSERT_TRUE(s.ok());
  auto ss = entities(s.value());
  ASSERT_EQ(ss.size(), 1u);
  // Radius 5 with a 0.05 chord tolerance: a half turn takes ceil(pi / (2 acos(0.99))) = 12 steps, so the
  // start point and 13 samples, every one on the stretched circle and the last at the end point.
  const auto& sampled = ss[0]->get_if<doc::LwPolyline>()->vertices;
  ASSERT_EQ(sampled.size(), 14u);
  for (const auto& v : sampled) {
    EXPECT_NEAR(std::pow((v.x - 5) / 5, 2) + std::pow((100 - v.y) / 10, 2), 1.0, 1e-12) << v.x << " " << v.y;
    EXPECT_EQ(v.bulge, 0.0);
  }
  EXPECT_NEAR(sampled.back().x, 10, 1e-12);
  EXPECT_NEAR(sampled.back().y, 100, 1e-12);
  EXPECT_NEAR(sampled[1].x, 0, 1e-12);  // the first sample repeats the start point
  // Sweep flag 1 runs through user y -5 (above the chord on the page), which is y 110 after scale(1 2) and the
  // flip; the other way round would end at the same point but bulge down through y 90.
  EXPECT_NEAR(sampled[7].x, 5, 1e-12);
  EXPECT_NEAR(sampled[7].y, 110, 1e-12);
}

// An ellipse under a turn: the principal axes of the mapped radii give the
// major axis (here 4 along -30 degrees after the y flip, taken as the unit
// vector of (Sxy, l1 - Sxx)) and the ratio.
TEST(SvgImport, TurnedEllipseTakesItsPrincipalAxes) {
  auto r = import(doc_of(R"svg(<ellipse cx="10" cy="10" rx="4" ry="2" transform="rotate(30)"/>)svg"));
  ASSERT_TRUE(r.ok()) << r.error().display();
  auto es = entities(r.value());
  ASSERT_EQ(es.size(), 1u);
  const auto* e = es[0]->get_if<doc::Ellipse>();
  ASSERT_NE(e, nullptr);
  const double root3 = std::sqrt(3.0);
  EXPECT_NEAR(e->center.x, 5 * root3 - 5, 1e-12);
  EXPECT_NEAR(e->center.y, 100 - 5 - 5 * root3, 1e-12);
  EXPECT_NEAR(e->major_axis.x, -2 * root3, 1e-12);
  EXPECT_NEAR(e->major_axis.y, 2, 1e-12);
  EXPECT_NEAR(e->ratio, 0.5, 1e-12);
}

// A sampled elliptical arc first emits the straight run before it as its own
// open polyline; the samples then start at the run's end.
TEST(SvgImport, SampledArcEndsTheStraightRunBeforeIt) {
  auto r = import(doc_of(R"svg(<path d="M0 0 L5 0 A5 10 0 0 1 15 0"/>)svg"));
  ASSERT_TRUE(r.ok()) << r.error().display();
  auto es = entities(r.value());
  ASSERT_EQ(es.size(), 2u);
  const auto& run = es[0]->get_if<doc::LwPolyline>()->vertices;
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(run[1].x, 5);
  EXPECT_EQ(run[1].y, 100);
  const auto& arc = es[1]->get_if<doc::LwPolyline>()->vertices;
  ASSERT_GT(arc.size(), 9u);
  EXPECT_EQ(arc.front().x, 5);
  EXPECT_EQ(arc.front().y, 100);
  EXPECT_NEAR(arc.back().x, 15, 1e-12);
}

TEST(SvgImport, PendingPathBuffersAreBounded) {
  struct Case {
    const char* segment;
    int count;
    const char* error;  // none: the path is imported
  } cases[] = {
      {" C1 1 2 1 3 0", 33'333, nullptr},  // 100,000 control points
      {" C1 1 2 1 3 0", 33'334, "SVG: one path has too many curve points"},
      {" L1 0", 100'000, nullptr},  // 100,001 vertices
      {" L1 0", 100'001, "SVG: one path has too many vertices"},
  };
  for (const Case& c : cases) {
    std::string d = "M0 0";
    for (int i = 0; i < c.count; ++i) d += c.segment;
    auto r = import(doc_of("<path d=\"" + d + "\"/>"));
    if (c.error) {
      ASSERT_FALSE(r.ok()) << c.segment << " x" << c.count;
      EXPECT_EQ(r.error().display(), c.error);
    } else {
      ASSERT_TRUE(r.ok()) << c.segment << " x" << c.count << ": " << r.error().display();
    }
  }
}

TEST(SvgImport, CubicsJoinIntoOneSplineAndLinesIntoOnePolyline) {
  auto r = import(doc_of(R"svg(<path d="M0 0 C1 1 2 1 3 0 S5 -1 6 0 S8 1 9 0"/><path d="M0 0 L1 0 L1 1"/>)svg"));
  ASSERT_TRUE(r.ok());
  auto es = entities(r.value());
  ASSERT_EQ(es.size(), 2u);
  const auto* sp = es[0]->get_if<doc::Spline>();
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(sp->control_points.size(), 10u);
  EXPECT_EQ(sp->degree, 3u);
  EXPECT_EQ(es[1]->get_if<doc::LwPolyline>()->vertices.size(), 3u);
}

TEST(SvgImport, LayersGetColoursOneToSevenInTurn) {
  std::string body;
  for (int i = 1; i <= 8; ++i) {
    body += R"svg(<g xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" inkscape:groupmode="layer" inkscape:label="L)svg" +
            std::to_string(i) + R"svg("><line x2="1"/></g>)svg";
  }
  auto r = import(doc_of(body));
  ASSERT_TRUE(r.ok()) << r.error().display();
  const doc::Drawing& d = r.value();
  ASSERT_TRUE(d.layers.find("L1"));
  EXPECT_EQ(d.layers.find("L1")->color, color::Color::index(1));
  EXPECT_EQ(d.layers.find("L7")->color, color::Color::index(7));
  EXPECT_EQ(d.layers.find("L8")->color, color::Color::index(1));
  EXPECT_EQ(entities(d)[7]->common.layer, "L8");
}

TEST(SvgImport, WarningsForLeftOutAndInvalidShapes) {
  auto r = import(doc_of(R"svg(<text/><text/><image/><line x2="1e308" transform="scale(10)"/>
      <line x2="1e308" transform="scale(10)"/>)svg"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().notices,
            (std::vector<std::string>{
                "SVG: Vorn doesn't read these yet, so they were left out: 2 texts, 1 raster image",
                "SVG: 2 shapes were left out as invalid: their coordinates or size are too large to represent"}));
  EXPECT_EQ(svg_import::svg_warnings({{2, 1}, {3, 2}, {4, 1}}, 1),
            (std::vector<std::string>{
                "SVG: Vorn doesn't read these yet, so they were left out: 1 `<use>` copy, 2 `<style>` sheets (their "
                "class rules aren't applied), 1 rectangle with rounded corners (drawn square)",
                "SVG: 1 shape was left out as invalid: its coordinates or size are too large to represent"}));
}

// A circular arc whose end points overflow to infinity has a chord that is not
// a number, not a zero chord: the arc is made, and its polyline is reported as
// invalid instead of vanishing without a word.
TEST(SvgImport, ArcWithAnOverflowingChordIsReportedAsInvalid) {
  auto r = import(doc_of(R"svg(<path d="M0 0 A5 5 0 0 1 10 0" transform="translate(1e400 0)"/>)svg"));
  ASSERT_TRUE(r.ok()) << r.error().display();
  EXPECT_TRUE(entities(r.value()).empty());
  EXPECT_EQ(r.value().notices,
            (std::vector<std::string>{
                "SVG: 1 shape was left out as invalid: its coordinates or size are too large to represent"}));
}

std::vector<std::uint8_t> gzipped(std::string_view text) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(text.size())) + 32);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(SvgImport, GzipStreamsAreInflatedWhateverTheName) {
  const std::vector<std::uint8_t> bytes = gzipped(doc_of(R"svg(<line x1="1" y1="2" x2="3" y2="4"/>)svg"));
  ASSERT_EQ(bytes[0], 0x1F);
  for (const char* path : {"x.svgz", "x.svg"}) {
    auto r = open_drawing(bytes, path);
    ASSERT_TRUE(r.ok()) << path << ": " << r.error().display();
    auto es = entities(r->drawing);
    ASSERT_EQ(es.size(), 1u) << path;
    const auto* line = es[0]->get_if<doc::Line>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->start, (geom::Point3{1, 98, 0}));
    EXPECT_EQ(line->end, (geom::Point3{3, 96, 0}));
  }
  std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  auto damaged = import_svg(cut);
  ASSERT_FALSE(damaged.ok());
  EXPECT_EQ(damaged.error().display(), "this SVGZ file's gzip stream is damaged");
}

TEST(SvgImport, Failures) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* message;
  } cases[] = {
      {svg_bytes_of("\x1f\x8b\x08garbage"), "this SVGZ file's gzip stream is damaged"},
      {svg_bytes_of("<svg>\xff</svg>"), "SVG files must be UTF-8"},
      {svg_bytes_of("<svg><path d=\"M 0 0 L\"/></svg>"), "SVG: path command is missing coordinates"},
  };
  for (const Case& c : cases) {
    auto r = import_svg(c.bytes);
    ASSERT_FALSE(r.ok()) << c.message;
    EXPECT_EQ(r.error().display(), c.message);
  }
}

TEST(SvgImport, ElementLimit) {
  svg_import::SvgImportState state{doc::Drawing::new_default(), {}, "0", 0, svg_import::kPointBudget, {}, 0};
  state.element_count = svg_import::kMaxElements;
  doc::Line line;
  auto e = svg_import::add_svg_entity(state, line);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->display(), "SVG: more than 500000 elements");
  state.element_count = 0;
  state.point_budget = 3;
  doc::LwPolyline pl;
  pl.vertices.resize(4);
  auto g = svg_import::add_svg_entity(state, pl);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->display(), "SVG: too much generated geometry");
}

// A polyline costs its vertices, a spline its control points and any other
// entity one point; an entity that fits the budget exactly is still taken.
TEST(SvgImport, EveryEntityChargesItsPointsToTheBudget) {
  svg_import::SvgImportState state{doc::Drawing::new_default(), {}, "0", 0, 5, {}, 0};
  doc::LwPolyline pl;
  pl.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  ASSERT_FALSE(svg_import::add_svg_entity(state, pl).has_value());
  EXPECT_EQ(state.point_budget, 2u);
  doc::Line line;
  line.end = {1, 1, 0};
  ASSERT_FALSE(svg_import::add_svg_entity(state, line).has_value());
  EXPECT_EQ(state.point_budget, 1u);
  doc::Circle circle;
  circle.radius = 1.0;
  ASSERT_FALSE(svg_import::add_svg_entity(state, circle).has_value());
  EXPECT_EQ(state.point_budget, 0u);
  auto over = svg_import::add_svg_entity(state, line);
  ASSERT_TRUE(over.has_value());
  EXPECT_EQ(over->display(), "SVG: too much generated geometry");
  EXPECT_EQ(entities(state.drawing).size(), 3u);
}

TEST(SvgImport, BulgeArcsMustStayFinite) {
  doc::LwPolyline ok;
  ok.vertices = {{0, 0, 1.0}, {10, 0, 0}};
  EXPECT_TRUE(svg_import::bulge_arcs_are_finite(ok));
  doc::LwPolyline huge;
  huge.vertices = {{-1e308, 0, 1.0}, {1e308, 0, 0}};
  EXPECT_FALSE(svg_import::bulge_arcs_are_finite(huge));
  // The closing segment of a closed polyline is an arc too; open, there is none.
  doc::LwPolyline closing;
  closing.vertices = {{-1e308, 0, 0}, {1e308, 0, 1.0}};
  EXPECT_TRUE(svg_import::bulge_arcs_are_finite(closing));
  closing.closed = true;
  EXPECT_FALSE(svg_import::bulge_arcs_are_finite(closing));
}

// Each entity of a path in order: L (polyline) or S (spline) with its vertex
// or control point count, and "c" for a closed polyline.
std::string path_entities(const doc::Drawing& d) {
  std::string out;
  for (const auto& e : entities(d)) {
    if (!out.empty()) out += ' ';
    if (const auto* pl = e->get_if<doc::LwPolyline>()) {
      out += "L" + std::to_string(pl->vertices.size()) + (pl->closed ? "c" : "");
    } else if (const auto* sp = e->get_if<doc::Spline>()) {
      out += "S" + std::to_string(sp->control_points.size());
    } else {
      out += "?";
    }
  }
  return out;
}

TEST(SvgImport, PathSegmentsBecomeEntitiesInOrder) {
  // A straight run ends the control points before it, a cubic the straight run
  // before it (always as an open polyline), a circular arc the control points;
  // a closed subpath closes its last polyline.
  struct Case {
    const char* body;
    const char* entities;
  } cases[] = {
      {R"svg(<path d="M0 0 L10 0 L10 10 Z"/>)svg", "L3c"},
      {R"svg(<path d="M0 0 L10 0 L10 10"/>)svg", "L3"},
      {R"svg(<path d="M0 0 C1 1 2 1 3 0 L4 0 C5 1 6 1 7 0"/>)svg", "S4 L2 S4"},
      {R"svg(<path d="M0 0 C1 1 2 1 3 0 A1 1 0 0 1 5 0 C6 1 7 1 8 0"/>)svg", "S4 L2 S4"},
      {R"svg(<path d="M0 0 L1 0 C2 1 3 1 4 0 Z"/>)svg", "L2 S4 L2c"},
      {R"svg(<path d="M0 0 C1 1 2 1 3 0 A1 2 0 0 1 5 0 C6 1 7 1 8 0"/>)svg", "S4 L10 S4"},
      {R"svg(<polygon points="0,0 10,0 10,10"/>)svg", "L3c"},
      {R"svg(<polyline points="0,0 10,0 10,10"/>)svg", "L3"},
  };
  for (const Case& c : cases) {
    auto r = import(doc_of(c.body));
    ASSERT_TRUE(r.ok()) << c.body << ": " << r.error().display();
    EXPECT_EQ(path_entities(r.value()), c.entities) << c.body;
  }
}

TEST(SvgImport, SampledArcTakesItsStepCountFromTheLargerRadius) {
  // n = 8 when the larger radius is at most 0.05; else the half turn of radius
  // 10 needs ceil(pi / (2 acos(1 - 0.005))) = 16 steps; radii too small for the
  // chord are enlarged for the samples but not for the count (radius 2: 8
  // steps); a huge large arc is capped at 10,000 steps. The polyline holds the
  // start point and n + 1 samples.
  struct Case {
    const char* d;
    std::size_t vertices;
  } cases[] = {
      {"M0 0 A0.02 0.04 0 0 1 0.04 0", 10},
      {"M0 0 A5 10 0 0 1 10 0", 18},
      {"M0 0 A1 2 0 0 1 10 0", 10},
      {"M0 0 A1e7 2e7 0 1 1 10 0", 10'002},
  };
  for (const Case& c : cases) {
    auto r = import(doc_of(std::string(R"svg(<path d=")svg") + c.d + "\"/>"));
    ASSERT_TRUE(r.ok()) << c.d << ": " << r.error().display();
    auto es = entities(r.value());
    ASSERT_EQ(es.size(), 1u) << c.d;
    ASSERT_NE(es[0]->get_if<doc::LwPolyline>(), nullptr) << c.d;
    EXPECT_EQ(es[0]->get_if<doc::LwPolyline>()->vertices.size(), c.vertices) << c.d;
  }
}

TEST(SvgImport, SampledArcsFollowTheirEllipse) {
  // Radii 1 and 2 across a chord of 10 are enlarged five times: the samples lie
  // on the ellipse of centre (5, 0) and radii 5, 10 (user units; y flipped to
  // 100 - y) and the last one is the end point.
  {
    auto r = import(doc_of(R"svg(<path d="M0 0 A1 2 0 0 1 10 0"/>)svg"));
    ASSERT_TRUE(r.ok()) << r.error().display();
    const auto& v = entities(r.value()).at(0)->get_if<doc::LwPolyline>()->vertices;
    for (const auto& p : v) {
      EXPECT_NEAR(std::pow((p.x - 5) / 5, 2) + std::pow((100 - p.y) / 10, 2), 1.0, 1e-12) << p.x << " " << p.y;
    }
    EXPECT_NEAR(v.back().x, 10, 1e-12);
    EXPECT_NEAR(v.back().y, 100, 1e-12);
  }
  // Radius 10 along the x axis turned by 90 degrees: the ellipse stands upright
  // with centre (0, 10), 5 across and 10 high. Sweep flag 1 from (0, 0) to
  // (0, 20) runs through (5, 10), which is (5, 90) on the page.
  {
    auto r = import(doc_of(R"svg(<path d="M0 0 A10 5 90 0 1 0 20"/>)svg"));
    ASSERT_TRUE(r.ok()) << r.error().display();
    const auto& v = entities(r.value()).at(0)->get_if<doc::LwPolyline>()->vertices;
    double widest = -1;
    for (const auto& p : v) {
      EXPECT_NEAR(std::pow(p.x / 5, 2) + std::pow((90 - p.y) / 10, 2), 1.0, 1e-9) << p.x << " " << p.y;
      EXPECT_GT(p.x, -1e-9);
      widest = std::max(widest, p.x);
    }
    EXPECT_NEAR(widest, 5, 1e-9);
    EXPECT_NEAR(v.back().x, 0, 1e-9);
    EXPECT_NEAR(v.back().y, 80, 1e-9);
  }
  // A second arc starts where the first one ended, in user units too.
  {
    auto r = import(doc_of(R"svg(<path d="M0 0 A5 10 0 0 1 10 0 A5 10 0 0 1 20 0"/>)svg"));
    ASSERT_TRUE(r.ok()) << r.error().display();
    auto es = entities(r.value());
    ASSERT_EQ(es.size(), 2u);
    const auto& second = es[1]->get_if<doc::LwPolyline>()->vertices;
    ASSERT_GT(second.size(), 2u);
    EXPECT_EQ(second[0].x, 10);
    EXPECT_EQ(second[0].y, 100);
    EXPECT_NEAR(second[1].x, 10, 1e-9);  // the first sample is the start point
    EXPECT_NEAR(second[1].y, 100, 1e-9);
    EXPECT_NEAR(second.back().x, 20, 1e-9);
  }
}

TEST(SvgImport, CircularArcUsesTheMappedRadius) {
  // Radius 6 across a chord of 10, doubled by scale(2): radius 12 over a chord
  // of 20, so the short arc spans 2 asin(10 / 12); sweep flag 1 under the y
  // flip runs clockwise on the page: bulge -tan(asin(5/6) / 2).
  auto r = import(doc_of(R"svg(<path d="M0 0 A6 6 0 0 1 10 0" transform="scale(2)"/>)svg"));
  ASSERT_TRUE(r.ok()) << r.error().display();
  auto es = entities(r.value());
  ASSERT_EQ(es.size(), 1u);
  const auto& v = es[0]->get_if<doc::LwPolyline>()->vertices;
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].x, 0);
  EXPECT_EQ(v[0].y, 100);
  EXPECT_EQ(v[1].x, 20);
  EXPECT_EQ(v[1].y, 100);
  EXPECT_NEAR(v[0].bulge, -std::tan(std::asin(5.0 / 6.0) / 2), 1e-12);
  // The large arc the other way round the same circle: 2 pi minus that span.
  auto large = import(doc_of(R"svg(<path d="M0 0 A6 6 0 1 1 10 0" transform="scale(2)"/>)svg"));
  ASSERT_TRUE(large.ok());
  EXPECT_NEAR(entities(large.value()).at(0)->get_if<doc::LwPolyline>()->vertices.at(0).bulge,
              -std::tan((6.283185307179586 - 2 * std::asin(5.0 / 6.0)) / 4), 1e-12);
}

// A circular arc of infinite radius, or whose chord is no longer than the
// epsilon, is dropped without a word: the current point stays where it was and
// the path goes on from there.
TEST(SvgImport, CircularArcsOfInfiniteRadiusOrNullChordAreSkipped) {
  struct Case {
    const char* path;
    double end_x;
  };
  for (const Case c : {Case{"M0 0 A1e999 1e999 0 0 1 10 0 L20 0", 20}, Case{"M0 0 A5 5 0 0 1 1e-20 0 L10 0", 10}}) {
    SCOPED_TRACE(c.path);
    auto r = import(doc_of(std::string("<path d=\"") + c.path + "\"/>"));
    ASSERT_TRUE(r.ok()) << r.error().display();
    auto es = entities(r.value());
    ASSERT_EQ(es.size(), 1u);
    const auto& v = es[0]->get_if<doc::LwPolyline>()->vertices;
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].x, 0);
    EXPECT_EQ(v[0].bulge, 0);
    EXPECT_EQ(v[1].x, c.end_x);
    EXPECT_TRUE(r.value().notices.empty());
  }
}

TEST(SvgImport, ASkewThatKeepsLengthsStillDistortsCircles) {
  // matrix(1 0 0.6 0.8 0 0) keeps both axis lengths (1 and |(0.6, 0.8)| = 1)
  // but not their right angle: a circle of radius 5 becomes an ellipse with
  // Sxx 34, Syy 16, Sxy -12, so l1 40 and l2 10 (major sqrt 40, ratio 1/2), and
  // a circular arc is sampled instead of given a bulge.
  auto r = import(doc_of(R"svg(<circle r="5" transform="matrix(1 0 0.6 0.8 0 0)"/>
      <path d="M0 0 A5 5 0 0 1 10 0" transform="matrix(1 0 0.6 0.8 0 0)"/>)svg"));
  ASSERT_TRUE(r.ok()) << r.error().display();
  auto es = entities(r.value());
  ASSERT_EQ(es.size(), 2u);
  const auto* e = es[0]->get_if<doc::Ellipse>();
  ASSERT_NE(e, nullptr);
  EXPECT_NEAR(std::hypot(e->major_axis.x, e->major_axis.y), std::sqrt(40.0), 1e-12);
  EXPECT_NEAR(e->ratio, 0.5, 1e-12);
  const auto* arc = es[1]->get_if<doc::LwPolyline>();
  ASSERT_NE(arc, nullptr);
  EXPECT_GT(arc->vertices.size(), 2u);
  for (const auto& v : arc->vertices) EXPECT_EQ(v.bulge, 0.0);
}

TEST(SvgImport, EllipseAxisAndRatioLimits) {
  // A turn of a hundredth of a degree still turns the major axis: (-4 cos t,
  // 4 sin t) as for any turn; a ratio below 1e-9 is raised to it.
  auto r = import(doc_of(R"svg(<ellipse rx="4" ry="2" transform="rotate(0.01)"/><ellipse rx="1" ry="1e-12"/>)svg"));
  ASSERT_TRUE(r.ok()) << r.error().display();
  auto es = entities(r.value());
  ASSERT_EQ(es.size(), 2u);
  const double t = 0.01 * 3.141592653589793 / 180;
  const auto* turned = es[0]->get_if<doc::Ellipse>();
  ASSERT_NE(turned, nullptr);
  EXPECT_NEAR(turned->major_axis.x, -4 * std::cos(t), 1e-9);
  EXPECT_NEAR(turned->major_axis.y, 4 * std::sin(t), 1e-9);
  EXPECT_NEAR(turned->ratio, 0.5, 1e-12);
  EXPECT_EQ(turned->start_param, 0.0);  // a whole ellipse
  EXPECT_EQ(turned->end_param, 6.283185307179586);
  const auto* thin = es[1]->get_if<doc::Ellipse>();
  ASSERT_NE(thin, nullptr);
  EXPECT_EQ(thin->ratio, 1e-9);
}

TEST(SvgImport, CirclesReachingPastTheLargestNumberAreInvalid) {
  // The centre and radius are finite, one side of the circle is not.
  for (const char* circle : {R"svg(<circle cx="-1.7e308" r="1e308"/>)svg", R"svg(<circle cx="1.7e308" r="1e308"/>)svg",
                             R"svg(<circle cy="-1.7e308" r="1e308"/>)svg", R"svg(<circle cy="1.7e308" r="1e308"/>)svg"}) {
    auto r = import(doc_of(circle));
    ASSERT_TRUE(r.ok()) << circle << ": " << r.error().display();
    EXPECT_TRUE(entities(r.value()).empty()) << circle;
    EXPECT_EQ(r.value().notices,
              (std::vector<std::string>{
                  "SVG: 1 shape was left out as invalid: its coordinates or size are too large to represent"}))
        << circle;
  }
}

// A spline costs its control points.
TEST(SvgImport, ASplineChargesItsControlPoints) {
  svg_import::SvgImportState state{doc::Drawing::new_default(), {}, "0", 0, 4, {}, 0};
  doc::Spline spline;
  static_cast<geom::BSpline&>(spline) = geom::BSpline::clamped_uniform({{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 3);
  ASSERT_FALSE(svg_import::add_svg_entity(state, spline).has_value());
  EXPECT_EQ(state.point_budget, 0u);
  doc::Line line;
  line.end = {1, 1, 0};
  auto over = svg_import::add_svg_entity(state, line);
  ASSERT_TRUE(over.has_value());
  EXPECT_EQ(over->display(), "SVG: too much generated geometry");
}

// Shapes whose numbers overflow are counted and reported, not failures of
// the file and not dropped without a word: an elliptical arc to an end point
// past the largest number, an ellipse whose mapped radii square to infinity,
// and a circle scaled past the largest number.
TEST(SvgImport, OverflowingArcsAndEllipsesAreReportedAsInvalid) {
  const std::string one = "SVG: 1 shape was left out as invalid: its coordinates or size are too large to represent";
  struct Case {
    const char* body;
    std::string notice;
  } cases[] = {
      {R"svg(<path d="M0 0 A5 10 0 0 1 1e999 0"/>)svg", one},
      {R"svg(<path d="M0 0 A0.01 0.02 0 0 1 0 -1e999"/>)svg", one},
      {R"svg(<ellipse rx="1e200" ry="1e199"/>)svg", one},
      {R"svg(<circle r="1e308" transform="scale(10)"/>)svg", one},
      {R"svg(<ellipse rx="1e200" ry="1e199"/><circle r="1e308" transform="scale(10)"/><line x2="1"/>)svg",
       "SVG: 2 shapes were left out as invalid: their coordinates or size are too large to represent"},
  };
  for (const Case& c : cases) {
    auto r = import(doc_of(c.body));
    ASSERT_TRUE(r.ok()) << c.body << ": " << r.error().display();
    for (const auto& e : entities(r.value())) EXPECT_NE(e->get_if<doc::Line>(), nullptr) << c.body;
    EXPECT_EQ(r.value().notices, (std::vector<std::string>{c.notice})) << c.body;
  }
}

// An elliptical arc starts where the segment before it ended, whatever that
// segment was: its first sample is its start point (10, 0), (10, 100) on the page.
TEST(SvgImport, SampledArcStartsWhereTheSegmentBeforeItEnded) {
  for (const char* d : {"M0 0 L10 0 A5 10 0 0 1 20 0", "M0 0 C1 1 2 1 10 0 A5 10 0 0 1 20 0",
                        "M0 0 A5 5 0 0 1 10 0 A5 10 0 0 1 20 0"}) {
    auto r = import(doc_of(std::string(R"svg(<path d=")svg") + d + "\"/>"));
    ASSERT_TRUE(r.ok()) << d << ": " << r.error().display();
    auto es = entities(r.value());
    ASSERT_EQ(es.size(), 2u) << d;
    const auto* arc = es[1]->get_if<doc::LwPolyline>();
    ASSERT_NE(arc, nullptr) << d;
    ASSERT_GT(arc->vertices.size(), 2u) << d;
    EXPECT_EQ(arc->vertices[0].x, 10) << d;
    EXPECT_EQ(arc->vertices[0].y, 100) << d;
    EXPECT_NEAR(arc->vertices[1].x, 10, 1e-9) << d;
    EXPECT_NEAR(arc->vertices[1].y, 100, 1e-9) << d;
    EXPECT_NEAR(arc->vertices.back().x, 20, 1e-9) << d;
    EXPECT_NEAR(arc->vertices.back().y, 100, 1e-9) << d;
  }
}


// Only data that begins with the two gzip bytes is inflated: a lone 1F byte
// goes to the XML reader, the two bytes alone are a damaged stream.
TEST(SvgImport, OnlyTheTwoGzipBytesMarkAGzipStream) {
  const std::vector<std::uint8_t> lone{0x1F}, pair{0x1F, 0x8B}, other{0x1F, 0x8C};
  for (const auto& bytes : {lone, other}) {
    auto r = import_svg(bytes);
    ASSERT_FALSE(r.ok()) << bytes.size();
    EXPECT_NE(r.error().display(), "this SVGZ file's gzip stream is damaged") << int(bytes.back());
  }
  auto r = import_svg(pair);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().display(), "this SVGZ file's gzip stream is damaged");
}

}  // namespace
}  // namespace vorn::io
