#include "vorn/doc/proxy_graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstring>

namespace vorn::doc {
namespace {


// Builds a proxy-graphics stream record by record.
class Stream {
 public:
  Stream() { m_bytes.assign(8, 0); }
  Stream& record(std::uint32_t type, const std::vector<std::uint8_t>& payload) {
    put_u32(m_bytes, static_cast<std::uint32_t>(payload.size() + 8));
    put_u32(m_bytes, type);
    m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    return *this;
  }
  const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

  static void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  static void put_real(std::vector<std::uint8_t>& out, double v) {
    std::uint8_t b[8];
    std::memcpy(b, &v, 8);
    out.insert(out.end(), b, b + 8);
  }

 private:
  std::vector<std::uint8_t> m_bytes;
};

struct Payload {
  std::vector<std::uint8_t> bytes;
  Payload& real(double v) {
    Stream::put_real(bytes, v);
    return *this;
  }
  Payload& point(double x, double y, double z = 0) { return real(x).real(y).real(z); }
  Payload& u32(std::uint32_t v) {
    Stream::put_u32(bytes, v);
    return *this;
  }
  Payload& text8(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    return *this;
  }
  // UTF-16LE units, a NUL unit, then fill bytes to a 4-byte boundary.
  Payload& text16(const std::vector<std::uint16_t>& units) {
    for (std::uint16_t u : units) {
      bytes.push_back(static_cast<std::uint8_t>(u));
      bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    return *this;
  }
  Payload& zeros(std::size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  operator const std::vector<std::uint8_t>&() const { return bytes; }
};

std::vector<Entity> decode(const Stream& s, const ProxyNameTables& tables = {}) {
  return decode_proxy_graphics(s.bytes(), tables, Handle{77});
}

Payload matrix(double sx, double sy) {
  Payload m;
  const double values[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (double v : values) m.real(v);
  return m;
}

TEST(ProxyGraphics, StreamLimits) {
  EXPECT_TRUE(decode_proxy_graphics(std::vector<std::uint8_t>(15, 0), {}, Handle{1}).empty());
  Stream ok;
  ok.record(2, Payload().point(1, 2, 3).real(1));
  std::vector<std::uint8_t> bytes = ok.bytes();
  // A record of size 7 ends decoding.
  Stream::put_u32(bytes, 7);
  Stream::put_u32(bytes, 2);
  bytes.resize(bytes.size() + 40, 0);
  EXPECT_EQ(decode_proxy_graphics(bytes, {}, Handle{1}).size(), 1u);
  // A record reaching past the end ends decoding, keeping what came before.
  std::vector<std::uint8_t> past = ok.bytes();
  Stream::put_u32(past, 1000);
  Stream::put_u32(past, 2);
  EXPECT_EQ(decode_proxy_graphics(past, {}, Handle{1}).size(), 1u);
}

TEST(ProxyGraphics, Circles) {
  EXPECT_TRUE(decode(Stream().record(2, Payload().point(0, 0).real(0))).empty());
  EXPECT_TRUE(decode(Stream().record(2, Payload().point(NAN, 0).real(1))).empty());
  auto out = decode(Stream().record(2, Payload().point(1, 2, 3).real(4)));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(kind_get<Circle>(out[0].kind), (Circle{{1, 2, 0}, 4}));
  EXPECT_EQ(out[0].handle.value, 77u);
  EXPECT_EQ(out[0].common.color, Color::by_block());
  EXPECT_EQ(out[0].common.linetype, "ByBlock");
  EXPECT_EQ(out[0].common.lineweight, Lineweight::by_block());

  out = decode(Stream().record(29, matrix(2, 1)).record(2, Payload().point(0, 0).real(1)));
  ASSERT_EQ(out.size(), 1u);
  const auto& e = kind_get<Ellipse>(out[0].kind);
  EXPECT_NEAR(std::fabs(e.major_axis.x), 2.0, 1e-12);
  EXPECT_NEAR(e.ratio, 0.5, 1e-12);
  EXPECT_EQ(e.start_param, 0.0);
  EXPECT_EQ(e.end_param, 2 * std::numbers::pi);

  out = decode(Stream().record(29, matrix(2, 0)).record(2, Payload().point(5, 0).real(1)));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(kind_get<Line>(out[0].kind), (Line{{8, 0, 0}, {12, 0, 0}}));  // the centre maps to (10, 0)
}

// A circle through three points, and a filled circle: its fill (two half
// circles) comes before the circle itself.
TEST(ProxyGraphics, CircleThroughPointsAndFilledCircle) {
  auto out = decode(Stream().record(3, Payload().point(3, 2).point(2, 3).point(1, 2)));
  ASSERT_EQ(out.size(), 1u);
  const auto& c = kind_get<Circle>(out[0].kind);
  EXPECT_NEAR(c.center.x, 2.0, 1e-12);
  EXPECT_NEAR(c.center.y, 2.0, 1e-12);
  EXPECT_NEAR(c.radius, 1.0, 1e-12);
  EXPECT_TRUE(decode(Stream().record(3, Payload().point(0, 0).point(1, 1).point(2, 2))).empty());

  out = decode(Stream().record(20, Payload().u32(1)).record(2, Payload().point(5, 0).real(2)));
  ASSERT_EQ(out.size(), 2u);
  const auto& fill = kind_get<Hatch>(out[0].kind);
  ASSERT_EQ(fill.loops.size(), 1u);
  EXPECT_EQ(fill.loops[0].vertices, (std::vector<LwVertex>{{7, 0, 1, 0, 0}, {3, 0, 1, 0, 0}}));
  EXPECT_EQ(kind_get<Circle>(out[1].kind), (Circle{{5, 0, 0}, 2}));
}

// A circle through three points in a tilted plane shows as the ellipse it
// projects to: the plane's normal leans 60 degrees from z, so the half axis
// across the tilt shrinks to a half.
TEST(ProxyGraphics, TiltedCircleThroughPointsProjectsToAnEllipse) {
  const double s = std::sqrt(3.0) / 2.0;
  auto out = decode(Stream().record(3, Payload().point(0.5, 0, -s).point(0, 1, 0).point(-0.5, 0, s)));
  ASSERT_EQ(out.size(), 1u);
  const auto& e = kind_get<Ellipse>(out[0].kind);
  EXPECT_NEAR(e.center.x, 0.0, 1e-12);
  EXPECT_NEAR(e.center.y, 0.0, 1e-12);
  EXPECT_NEAR(std::hypot(e.major_axis.x, e.major_axis.y), 1.0, 1e-12);
  EXPECT_NEAR(std::fabs(e.major_axis.y), 1.0, 1e-12);
  EXPECT_NEAR(e.ratio, 0.5, 1e-12);
}

// A point of a decoded ellipse at parameter t.
Vec2 ellipse_point(const Ellipse& e, double t) {
  const Vec2 m{e.major_axis.x, e.major_axis.y};
  return Vec2{e.center.x, e.center.y} + m * std::cos(t) + Vec2{-m.y, m.x} * (e.ratio * std::sin(t));
}

// A quarter arc from (1, 0) to (0, 1) under a matrix that stretches it into an
// elliptical arc: counter-clockwise from the first mapped end to the second,
// through the mapped middle, whether the matrix mirrors it (the minor axis is
// turned round) or stretches it most along y (the axes swap).
TEST(ProxyGraphics, StretchedArcsBecomeEllipticalArcs) {
  const double r = std::sqrt(0.5);
  const struct {
    const char* what;
    double sx, sy;
    Vec2 start, middle, end;
  } cases[] = {
      {"mirrored in x", -2, 1, {0, 1}, {-2 * r, r}, {-2, 0}},
      {"taller than wide", 1, 2, {1, 0}, {r, 2 * r}, {0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto out = decode(Stream()
                          .record(29, matrix(c.sx, c.sy))
                          .record(4, Payload().point(0, 0).real(1).point(0, 0, 1).point(1, 0).real(std::numbers::pi / 2)));
    ASSERT_EQ(out.size(), 1u);
    ASSERT_TRUE(out[0].is<Ellipse>());
    const auto& e = kind_get<Ellipse>(out[0].kind);
    EXPECT_NEAR(std::hypot(e.major_axis.x, e.major_axis.y), 2.0, 1e-12);
    EXPECT_NEAR(e.ratio, 0.5, 1e-12);
    double end = e.end_param;
    if (end < e.start_param) end += 2 * std::numbers::pi;
    for (const auto& [t, want] : {std::pair{e.start_param, c.start}, std::pair{(e.start_param + end) / 2, c.middle},
                                  std::pair{end, c.end}}) {
      const Vec2 p = ellipse_point(e, t);
      EXPECT_NEAR(p.x, want.x, 1e-9);
      EXPECT_NEAR(p.y, want.y, 1e-9);
    }
  }
}

// A filled circle under a stretching matrix: the fill is a ring of 72 points
// on the ellipse, and comes before the ellipse itself.
TEST(ProxyGraphics, FilledStretchedCircle) {
  auto out = decode(Stream().record(20, Payload().u32(1)).record(29, matrix(2, 1)).record(2, Payload().point(0, 0).real(1)));
  ASSERT_EQ(out.size(), 2u);
  const auto& fill = kind_get<Hatch>(out[0].kind);
  ASSERT_EQ(fill.loops.size(), 1u);
  ASSERT_EQ(fill.loops[0].vertices.size(), 72u);
  for (const LwVertex& v : fill.loops[0].vertices) EXPECT_NEAR(v.x * v.x / 4 + v.y * v.y, 1.0, 1e-9);
  EXPECT_NEAR(fill.loops[0].vertices[18].y, 1.0, 1e-9);  // a quarter of the way round
  EXPECT_TRUE(out[1].is<Ellipse>());
}

// Three points in a line out of the plane give the line from the first to
// the last.
TEST(ProxyGraphics, CollinearArcPointsInSpaceGiveALine) {
  auto out = decode(Stream().record(5, Payload().point(0, 0, 0).point(1, 1, 1).point(2, 2, 2)));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(kind_get<Line>(out[0].kind), (Line{{0, 0, 0}, {2, 2, 0}}));
}

TEST(ProxyGraphics, PolylinesAndFills) {
  auto tri = Payload().u32(3).point(0, 0).point(1, 0).point(0, 1);
  auto out = decode(Stream().record(20, Payload().u32(1)).record(7, tri));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(kind_get<Hatch>(out[0].kind).pattern_name, "SOLID");
  EXPECT_TRUE(kind_get<Hatch>(out[0].kind).solid);
  EXPECT_EQ(kind_get<Hatch>(out[0].kind).pattern_scale, 1.0);
  EXPECT_TRUE(kind_get<LwPolyline>(out[1].kind).closed);
  EXPECT_EQ(decode(Stream().record(7, tri)).size(), 1u);

  out = decode(Stream().record(6, Payload().u32(2).point(0, 0).point(1, 1)));
  EXPECT_EQ(kind_get<Line>(out.at(0).kind), (Line{{0, 0, 0}, {1, 1, 0}}));
  out = decode(Stream().record(6, Payload().u32(1).point(4, 4)));
  EXPECT_EQ(kind_get<LwPolyline>(out.at(0).kind).vertices.size(), 1u);
  out = decode(Stream().record(32, Payload().u32(5).point(0, 0).point(1, 0).point(2, 0)));
  EXPECT_EQ(kind_get<LwPolyline>(out.at(0).kind).vertices.size(), 3u);
}

TEST(ProxyGraphics, Arcs) {
  auto out = decode(Stream().record(4, Payload().point(0, 0).real(1).point(0, 0, -1).point(1, 0).real(std::numbers::pi / 2)));
  ASSERT_EQ(out.size(), 1u);
  const auto& arc = kind_get<Arc>(out[0].kind);
  EXPECT_NEAR(arc.start_angle, -std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(arc.end_angle, 0.0, 1e-12);
  EXPECT_NEAR(arc.radius, 1.0, 1e-12);

  out = decode(Stream().record(4, Payload().point(0, 0).real(1).point(0, 0, 1).point(1, 0).real(2 * std::numbers::pi - 1e-10)));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].is<Circle>());

  out = decode(Stream().record(5, Payload().point(1, 0).point(0, 1).point(-1, 0)));
  ASSERT_EQ(out.size(), 1u);
  const auto& upper = kind_get<Arc>(out[0].kind);
  EXPECT_NEAR(upper.start_angle, 0.0, 1e-12);
  EXPECT_NEAR(upper.end_angle, std::numbers::pi, 1e-12);
  // Three points in clockwise order give the same counter-clockwise arc.
  out = decode(Stream().record(5, Payload().point(-1, 0).point(0, 1).point(1, 0)));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(kind_get<Arc>(out[0].kind).start_angle, 0.0, 1e-12);
  EXPECT_NEAR(kind_get<Arc>(out[0].kind).end_angle, std::numbers::pi, 1e-12);
  out = decode(Stream().record(5, Payload().point(0, 0).point(1, 1).point(2, 2)));
  EXPECT_TRUE(out.at(0).is<Line>());
}

TEST(ProxyGraphics, Properties) {
  ProxyNameTables tables;
  tables.layers = {"0", "walls"};
  tables.linetypes = {"DASHED"};
  const auto circle = Payload().point(0, 0).real(1);
  auto out = decode(Stream()
                        .record(14, Payload().u32(300))
                        .record(2, circle)
                        .record(14, Payload().u32(0))
                        .record(16, Payload().u32(1))
                        .record(18, Payload().u32(32766))
                        .record(2, circle)
                        .record(22, Payload().u32(0xC3000000))
                        .record(16, Payload().u32(9))
                        .record(18, Payload().u32(9))
                        .record(23, Payload().u32(50))
                        .record(2, circle),
                    tables);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].common.color, Color::by_layer());
  EXPECT_EQ(out[1].common.color, Color::by_block());
  EXPECT_EQ(out[1].common.layer, "walls");
  EXPECT_EQ(out[1].common.linetype, "ByBlock");
  EXPECT_EQ(out[2].common.color, Color::by_block());
  EXPECT_EQ(out[2].common.layer, "walls");
  EXPECT_EQ(out[2].common.linetype, "ByLayer");
  EXPECT_EQ(out[2].common.lineweight, Lineweight::value(50));

  out = decode(Stream().record(22, Payload().u32(0xC20A141E)).record(2, circle));
  EXPECT_EQ(out.at(0).common.color, Color::true_color(10, 20, 30));
}

// Lineweight, colour number and linetype scale commands, value by value: each
// case sets one property and the circle after it carries the result.
TEST(ProxyGraphics, PropertyValueRanges) {
  const auto circle = Payload().point(0, 0).real(1);
  struct WeightCase {
    std::int32_t value;
    Lineweight expected;
  };
  const WeightCase weights[] = {
      {-3, Lineweight::default_weight()}, {-2, Lineweight::by_block()},  {-1, Lineweight::by_layer()},
      {0, Lineweight::value(0)},          {211, Lineweight::value(211)}, {212, Lineweight::by_layer()},
      {-4, Lineweight::by_layer()},
      // Outside 16 bits: counts as -1 (ByLayer), even when the low 16 bits read -3.
      {65536 - 3, Lineweight::by_layer()}, {65536 * 2 - 3, Lineweight::by_layer()},
  };
  for (const WeightCase& c : weights) {
    const auto out = decode(Stream().record(23, Payload().u32(static_cast<std::uint32_t>(c.value))).record(2, circle));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].common.lineweight, c.expected) << c.value;
  }
  struct ColorCase {
    std::uint32_t value;
    Color expected;
  };
  const ColorCase colors[] = {{0, Color::by_block()},      {1, Color::index(1)},     {255, Color::index(255)},
                              {256, Color::by_layer()},    {32767, Color::by_layer()}, {32768, Color::by_layer()},
                              {0xFFFFFFFFu, Color::by_layer()}};
  for (const ColorCase& c : colors) {
    const auto out = decode(Stream().record(14, Payload().u32(c.value)).record(2, circle));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].common.color, c.expected) << c.value;
  }
  // A linetype scale applies only when positive and finite.
  auto out = decode(Stream().record(24, Payload().real(2.5)).record(24, Payload().real(-1)).record(24, Payload().real(NAN)).record(2, circle));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].common.linetype_scale, 2.5);
}

// True-colour commands by method: 0xC0 ByLayer, 0xC1 ByBlock, 0xC2 the RGB
// bits, 0xC3 the index of the low byte (ByBlock for 0); any other method
// leaves the colour as it was.
TEST(ProxyGraphics, TrueColourMethods) {
  const auto circle = Payload().point(0, 0).real(1);
  struct Case {
    std::uint32_t before;  // colour-number command setting the starting colour
    std::uint32_t value;
    Color expected;
  };
  const Case cases[] = {
      {5, 0xC0000000u, Color::by_layer()},       {5, 0xC1000000u, Color::by_block()},
      {5, 0xC2102030u, Color::true_color(0x10, 0x20, 0x30)}, {5, 0xC3000009u, Color::index(9)},
      {5, 0xC3000000u, Color::by_block()},      {5, 0x12345678u, Color::index(5)},
      {300, 0x00000001u, Color::by_layer()},
  };
  for (const Case& c : cases) {
    const auto out =
        decode(Stream().record(14, Payload().u32(c.before)).record(22, Payload().u32(c.value)).record(2, circle));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].common.color, c.expected) << std::hex << c.value;
  }
}

// The output stops at 100,000 entities, and fills are made only while fewer
// than 99,999 are out, so a fill never pushes its outline past the cap.
TEST(ProxyGraphics, OutputCapsOnEntitiesAndFills) {
  const auto circle = Payload().point(0, 0).real(1);
  const auto triangle = Payload().u32(3).point(0, 0).point(1, 0).point(0, 1);
  auto circles = [&](std::size_t n) {
    Stream s;
    for (std::size_t i = 0; i < n; ++i) s.record(2, circle);
    return s;
  };
  EXPECT_EQ(decode(circles(100'001)).size(), 100'000u);

  // 99,998 out: the fill and the outline both fit, making 100,000.
  Stream room = circles(99'998);
  room.record(20, Payload().u32(1)).record(7, triangle).record(2, circle);
  auto out = decode(room);
  ASSERT_EQ(out.size(), 100'000u);
  EXPECT_TRUE(out[99'998].is<Hatch>());
  EXPECT_TRUE(out[99'999].is<LwPolyline>());

  // 99,999 out: no fill, only the outline.
  Stream full = circles(99'999);
  full.record(20, Payload().u32(1)).record(7, triangle);
  out = decode(full);
  ASSERT_EQ(out.size(), 100'000u);
  EXPECT_TRUE(out.back().is<LwPolyline>());
}

TEST(ProxyGraphics, TransformStackIsBounded) {
  Stream s;
  for (int i = 0; i < 64; ++i) s.record(29, matrix(1, 1));
  s.record(29, matrix(3, 3));  // the 65th push is ignored
  s.record(31, {});            // pops the 64th
  s.record(2, Payload().point(1, 0).real(1));
  const auto out = decode(s);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(kind_get<Circle>(out[0].kind).radius, 1.0);
}

// Points go through the most recently pushed map first, then the ones below.
TEST(ProxyGraphics, NestedTransformsApplyTopMapFirst) {
  Payload shift;
  const double values[16] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 0, 0, 0, 0, 1};
  for (double v : values) shift.real(v);
  const auto out = decode(Stream()
                              .record(29, shift)
                              .record(29, matrix(2, 2))
                              .record(2, Payload().point(1, 0).real(1))
                              .record(6, Payload().u32(2).point(1, 0).point(1, 1)));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(kind_get<Circle>(out[0].kind).center, (Point3{12, 20, 0}));
  EXPECT_EQ(kind_get<Circle>(out[0].kind).radius, 2.0);
  EXPECT_EQ(kind_get<Line>(out[1].kind), (Line{{12, 20, 0}, {12, 22, 0}}));
}

TEST(ProxyGraphics, Texts) {
  ProxyNameTables tables;
  tables.text_styles = {{"Plain", "txt.shx"}, {"Roman", "romans.shx"}};
  auto text11 = [](const std::string& value, std::int32_t length, const std::string& font) {
    Payload p;
    p.point(1, 2).point(0, 0, 1).point(1, 0).text8(value).u32(static_cast<std::uint32_t>(length)).zeros(4);
    p.real(2.5).real(1).real(0).zeros(28).text8(font);
    return p;
  };
  auto out = decode(Stream().record(11, text11("HELLO", 3, "C:\\Fonts\\ROMANS.SHX")), tables);
  ASSERT_EQ(out.size(), 1u);
  const auto& t = kind_get<Text>(out[0].kind);
  EXPECT_EQ(t.text, "HEL");
  EXPECT_EQ(t.style, "Roman");
  EXPECT_EQ(t.height, 2.5);
  EXPECT_EQ(t.insertion, (Point3{1, 2, 0}));
  for (std::int32_t length : {0, -1}) {
    out = decode(Stream().record(11, text11("HELLO", length, "x")), tables);
    EXPECT_EQ(kind_get<Text>(out.at(0).kind).text, "HELLO");
    EXPECT_EQ(kind_get<Text>(out.at(0).kind).style, "Standard");
  }
  EXPECT_TRUE(decode(Stream().record(11, text11("", 0, "x")), tables).empty());
  // A record that stops before its font name gives no font: a style whose font
  // file is empty is not matched.
  ProxyNameTables unnamed_font;
  unnamed_font.text_styles = {{"NoFile", ""}};
  Payload short11;
  short11.point(1, 2).point(0, 0, 1).point(1, 0).text8("AB").u32(0).zeros(4).real(2.5).real(1).real(0);
  out = decode(Stream().record(11, short11), unnamed_font);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(kind_get<Text>(out[0].kind).style, "Standard");
  auto text10 = Payload().point(0, 0).point(0, 0, 1).point(0, 1).real(1).real(0).real(0).text8("\xE9");
  out = decode(Stream().record(10, text10));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(kind_get<Text>(out[0].kind).text, "\xC3\xA9");
  EXPECT_NEAR(kind_get<Text>(out[0].kind).rotation, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(kind_get<Text>(out[0].kind).width_factor, 1.0);
  // A text without a font name keeps the standard style, styles known or not.
  out = decode(Stream().record(10, text10), tables);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(kind_get<Text>(out[0].kind).style, "Standard");

  // A scaling transform scales the height and moves the position.
  out = decode(Stream().record(29, matrix(2, 2)).record(10, text10));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(kind_get<Text>(out[0].kind).height, 2.0);

  // UTF-16 texts: a surrogate pair is one character, an unpaired surrogate U+FFFD.
  const std::vector<std::uint16_t> units = {'A', 0xD83D, 0xDE00, 0xD800, 'B'};
  out = decode(Stream().record(36, Payload().point(0, 0).point(0, 0, 1).point(1, 0).real(1).real(0).real(0).text16(units)));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(kind_get<Text>(out[0].kind).text, "A\xF0\x9F\x98\x80\xEF\xBF\xBD" "B");
  // Characters on each side of the UTF-8 length steps: one byte up to U+007F,
  // two up to U+07FF, three from U+0800.
  const std::vector<std::uint16_t> edges = {0x7F, 0x80, 0x7FF, 0x800, 0xFFFE};
  out = decode(Stream().record(36, Payload().point(0, 0).point(0, 0, 1).point(1, 0).real(1).real(0).real(0).text16(edges)));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(kind_get<Text>(out[0].kind).text, "\x7F" "\xC2\x80" "\xDF\xBF" "\xE0\xA0\x80" "\xEF\xBF\xBE");
  Payload text38;
  text38.point(0, 0).point(0, 0, 1).point(1, 0).text16({'H', 'I', 'J'}).u32(2).zeros(4);
  text38.real(1).real(1).real(0).zeros(44).text16({'x'}).text16({'R', 'O', 'M', 'A', 'N', 'S', '.', 'S', 'H', 'X'});
  out = decode(Stream().record(38, text38), tables);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(kind_get<Text>(out[0].kind).text, "HI");
  EXPECT_EQ(kind_get<Text>(out[0].kind).style, "Roman");
}


// A map of twelve to sixteen reals, each finite when it must be.
Payload reals(const std::vector<double>& values) {
  Payload m;
  for (double v : values) m.real(v);
  return m;
}

// The fill flag is on only for the value 1, and a closed run needs more than
// two points to be filled; a closed run of two points stays a closed polyline.
TEST(ProxyGraphics, FillNeedsValueOneAndThreePoints) {
  const struct {
    const char* what;
    std::uint32_t fill;
    std::uint32_t points;
    bool hatch;
  } cases[] = {
      {"value 2 is off", 2, 3, false},
      {"value 1, three points", 1, 3, true},
      {"value 1, two points", 1, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Payload run = Payload().u32(c.points).point(0, 0).point(4, 0);
    if (c.points == 3) run.point(0, 4);
    const auto out = decode(Stream().record(20, Payload().u32(c.fill)).record(7, run));
    ASSERT_EQ(out.size(), c.hatch ? 2u : 1u);
    EXPECT_EQ(out[0].is<Hatch>(), c.hatch);
    ASSERT_TRUE(out.back().is<LwPolyline>());
    EXPECT_TRUE(kind_get<LwPolyline>(out.back().kind).closed);
    EXPECT_EQ(kind_get<LwPolyline>(out.back().kind).vertices.size(), c.points);
  }
}

// Layer and linetype indices that name an empty entry: the layer stays as it
// was, the linetype becomes ByLayer.
TEST(ProxyGraphics, EmptyTableNames) {
  ProxyNameTables tables;
  tables.layers = {"0", "walls", ""};
  tables.linetypes = {"DASHED", ""};
  const auto circle = Payload().point(0, 0).real(1);
  const auto out = decode(Stream()
                              .record(16, Payload().u32(1))
                              .record(18, Payload().u32(0))
                              .record(2, circle)
                              .record(16, Payload().u32(2))
                              .record(18, Payload().u32(1))
                              .record(2, circle),
                          tables);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].common.linetype, "DASHED");
  EXPECT_EQ(out[1].common.layer, "walls");
  EXPECT_EQ(out[1].common.linetype, "ByLayer");
}

// A map is pushed from its first twelve reals: twelve are enough, a
// non-finite one among them drops the map, one among the last four does not.
TEST(ProxyGraphics, MapPushNeedsTwelveFiniteReals) {
  const std::vector<double> shift = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 0};
  const struct {
    const char* what;
    std::vector<double> values;
    Point3 centre;
  } cases[] = {
      {"twelve reals", shift, {10, 20, 0}},
      {"eleven reals", {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1}, {0, 0, 0}},
      {"NaN in the first twelve", {1, 0, 0, NAN, 0, 1, 0, 20, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 0}},
      {"NaN in the last four", {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 0, NAN, 0, 0, 1}, {10, 20, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = decode(Stream().record(29, reals(c.values)).record(2, Payload().point(0, 0).real(1)));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(kind_get<Circle>(out[0].kind).center, c.centre);
  }
}

// Arc commands by their edge values: a start vector off the x axis gives the
// start angle, a full negative sweep is a full circle, a start vector with no
// x, y length draws nothing.
TEST(ProxyGraphics, ArcCommandStartAndSweep) {
  const double pi = std::numbers::pi;
  auto arc = [](Point3 start, double sweep) {
    return Payload().point(0, 0).real(1).point(0, 0, 1).point(start.x, start.y, start.z).real(sweep);
  };
  auto out = decode(Stream().record(4, arc({0, 1, 0}, pi / 2)));
  ASSERT_EQ(out.size(), 1u);
  ASSERT_TRUE(out[0].is<Arc>());
  EXPECT_NEAR(kind_get<Arc>(out[0].kind).start_angle, pi / 2, 1e-9);
  EXPECT_NEAR(std::fabs(kind_get<Arc>(out[0].kind).end_angle), pi, 1e-9);

  out = decode(Stream().record(4, arc({1, 0, 0}, -2 * pi)));
  ASSERT_EQ(out.size(), 1u);
  ASSERT_TRUE(out[0].is<Circle>());
  EXPECT_EQ(kind_get<Circle>(out[0].kind), (Circle{{0, 0, 0}, 1}));

  EXPECT_TRUE(decode(Stream().record(4, arc({0, 0, 1}, pi / 2))).empty());
}

// Three-point arcs once a map is pushed go through the map, and in clockwise
// order they give the counter-clockwise arc all the same.
TEST(ProxyGraphics, ThreePointArcsUnderAMap) {
  const double pi = std::numbers::pi;
  const struct {
    const char* what;
    double scale;
    double x1, x3;  // the first and last points are (x1, 0) and (x3, 0), the middle (0, 1)
    double radius;
  } cases[] = {
      {"scaled by 2", 2, 1, -1, 2},
      {"identity, clockwise", 1, -1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = decode(Stream()
                                .record(29, matrix(c.scale, c.scale))
                                .record(5, Payload().point(c.x1, 0).point(0, 1).point(c.x3, 0)));
    ASSERT_EQ(out.size(), 1u);
    ASSERT_TRUE(out[0].is<Arc>());
    const auto& a = kind_get<Arc>(out[0].kind);
    EXPECT_NEAR(a.center.x, 0.0, 1e-9);
    EXPECT_NEAR(a.center.y, 0.0, 1e-9);
    EXPECT_NEAR(a.radius, c.radius, 1e-9);
    EXPECT_NEAR(a.start_angle, 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(a.end_angle), pi, 1e-9);  // pi and -pi are the same end
  }
}

// Curves whose image is not a plain circle: a sheared circle with equal but
// skewed axes is an ellipse; a circle seen edge on is the segment it covers,
// from its lowest to its highest projection on its first axis.
TEST(ProxyGraphics, SkewedAndEdgeOnCircles) {
  // A = (1, 0), B = (0.6, 0.8): semi-axes sqrt(1.6) and sqrt(0.4).
  auto out = decode(Stream()
                        .record(29, reals({1, 0.6, 0, 0, 0, 0.8, 0, 0, 0, 0, 1, 0}))
                        .record(2, Payload().point(0, 0).real(1)));
  ASSERT_EQ(out.size(), 1u);
  ASSERT_TRUE(out[0].is<Ellipse>());
  EXPECT_NEAR(std::hypot(kind_get<Ellipse>(out[0].kind).major_axis.x, kind_get<Ellipse>(out[0].kind).major_axis.y),
              std::sqrt(1.6), 1e-9);
  EXPECT_NEAR(kind_get<Ellipse>(out[0].kind).ratio, 0.5, 1e-9);

  // A circle in the y-z plane: the x axis is along its normal, so its first
  // axis is y.
  out = decode(Stream().record(3, Payload().point(0, 1, 0).point(0, 0, 1).point(0, -1, 0)));
  ASSERT_EQ(out.size(), 1u);
  ASSERT_TRUE(out[0].is<Line>());
  const auto& edge = kind_get<Line>(out[0].kind);
  EXPECT_NEAR(edge.start.x, 0.0, 1e-9);
  EXPECT_NEAR(edge.start.y, -1.0, 1e-9);
  EXPECT_NEAR(edge.end.x, 0.0, 1e-9);
  EXPECT_NEAR(edge.end.y, 1.0, 1e-9);
}

// Text under a quarter-turn map: the height keeps its size (the map's
// determinant is 1 though its diagonal is 0), the direction turns with the
// map, and the oblique angle is kept.
TEST(ProxyGraphics, TextUnderARotation) {
  const auto out = decode(Stream()
                              .record(29, reals({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}))
                              .record(10, Payload().point(1, 0).point(0, 0, 1).point(1, 0).real(2).real(0.8).real(0.25).text8("A")));
  ASSERT_EQ(out.size(), 1u);
  const auto& t = kind_get<Text>(out[0].kind);
  EXPECT_NEAR(t.insertion.x, 0.0, 1e-12);
  EXPECT_NEAR(t.insertion.y, 1.0, 1e-12);
  EXPECT_NEAR(t.height, 2.0, 1e-12);
  EXPECT_NEAR(t.rotation, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(t.width_factor, 0.8);
  EXPECT_EQ(t.oblique, 0.25);
}

// Font names against style font files: white space is trimmed, the name is
// cut before its first dot, and the first style with the font wins. A text
// of four characters ends on a boundary, so its NUL takes a word of its own
// before the fields after it.
TEST(ProxyGraphics, FontNamesPickTheFirstMatchingStyle) {
  ProxyNameTables tables;
  tables.text_styles = {{"Plain", "txt.shx"}, {"Roman", "romans.shx"}, {"First", "gothic.shx"}, {"Second", "GOTHIC.ttf"}};
  const struct {
    const char* font;
    const char* style;
  } cases[] = {
      {"  romans.shx  ", "Roman"},
      {"romans.old.shx", "Roman"},
      {"Gothic.shx", "First"},
      {"roman.shx", "Standard"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    Payload p;
    p.point(1, 2).point(0, 0, 1).point(1, 0).text8("ABCD").u32(0).zeros(4);
    p.real(2.5).real(1).real(0).zeros(28).text8(c.font);
    const auto out = decode(Stream().record(11, p), tables);
    ASSERT_EQ(out.size(), 1u);
    const auto& t = kind_get<Text>(out[0].kind);
    EXPECT_EQ(t.text, "ABCD");
    EXPECT_EQ(t.height, 2.5);
    EXPECT_EQ(t.style, c.style);
  }
}

// The last high surrogate, U+DBFF, pairs with a low one: U+DBFF U+DFFF is
// U+10FFFF.
TEST(ProxyGraphics, HighestSurrogatePair) {
  const auto out = decode(
      Stream().record(36, Payload().point(0, 0).point(0, 0, 1).point(1, 0).real(1).real(0).real(0).text16({0xDBFF, 0xDFFF})));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(kind_get<Text>(out[0].kind).text, "\xF4\x8F\xBF\xBF");
}

}  // namespace
}  // namespace vorn::doc
