#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdio>
#include <numbers>

#include "hatch_p.h"
#include "scene_fixture.h"

namespace vorn::render {
namespace {

doc::BoundaryLoop square_loop(double x0, double y0, double size) {
  doc::BoundaryLoop loop;
  loop.vertices = {{x0, y0, 0, 0, 0}, {x0 + size, y0, 0, 0, 0}, {x0 + size, y0 + size, 0, 0, 0}, {x0, y0 + size, 0, 0, 0}};
  return loop;
}

TEST(HatchRings, DuplicatesAndIslandStyles) {
  doc::Hatch hatch;
  hatch.loops = {square_loop(0, 0, 10)};
  doc::BoundaryLoop reversed;
  const auto& v = hatch.loops[0].vertices;
  reversed.vertices = {v[2], v[1], v[0], v[3]};
  hatch.loops.push_back(reversed);
  EXPECT_EQ(hatch_boundary_rings(hatch, 0.01).size(), 1u);
  // Three nested squares: normal style keeps all, outer style the outer two,
  // ignore style the outer one; the same off the origin and off the diagonal.
  for (const Vec2 at : {Vec2{0, 0}, Vec2{100, 0}, Vec2{-40, 250}}) {
    SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
    doc::Hatch nested;
    nested.loops = {square_loop(at.x, at.y, 10), square_loop(at.x + 1, at.y + 1, 8), square_loop(at.x + 2, at.y + 2, 6)};
    nested.style = 0;
    EXPECT_EQ(hatch_boundary_rings(nested, 0.01).size(), 3u);
    nested.style = 1;
    EXPECT_EQ(hatch_boundary_rings(nested, 0.01).size(), 2u);
    nested.style = 2;
    EXPECT_EQ(hatch_boundary_rings(nested, 0.01).size(), 1u);
  }
}

TEST(HatchPattern, VisibilityTest) {
  const std::vector<doc::PatternLine> one{{0, 0, 0, 0, 1, {}}};
  EXPECT_TRUE(pattern_too_dense(one, 1.0, 2.0));
  EXPECT_FALSE(pattern_too_dense(one, 1.0, 0.5));
}

TEST(HatchPattern, DiagonalSpansEndOnTheSquare) {
  const std::vector<std::vector<Vec2>> rings{{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}};
  const std::vector<doc::PatternLine> lines{{45, 0, 0, 0, 0.125, {}}};
  const auto pieces = hatch_pattern_pieces(rings, lines, 1.0, 0.0, {0, 0}, 0.0, std::nullopt, nullptr);
  ASSERT_FALSE(pieces.empty());
  for (const auto& piece : pieces)
    for (const Vec2 p : piece) {
      const bool on_side = std::fabs(p.x) < 1e-9 || std::fabs(p.x - 1) < 1e-9 || std::fabs(p.y) < 1e-9 ||
                           std::fabs(p.y - 1) < 1e-9;
      EXPECT_TRUE(on_side) << p.x << ", " << p.y;
    }
  const std::vector<doc::PatternLine> gaps{{0, 0, 0, 0, 0.1, {-1, -1}}};
  EXPECT_TRUE(hatch_pattern_pieces(rings, gaps, 1.0, 0.0, {0, 0}, 0.0, std::nullopt, nullptr).empty());
}

// With a window region only the lines across the region are made, and each
// span is cut to the region's extent along the lines; a region beside the
// rings makes nothing.
TEST(HatchPattern, WindowRegionNarrowsTheLines) {
  const std::vector<std::vector<Vec2>> rings{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}};
  const std::vector<doc::PatternLine> lines{{0, 0, 0, 0, 1, {}}};
  const auto pieces = hatch_pattern_pieces(rings, lines, 1.0, 0.0, {0, 0}, 0.0, Rect{2, 3, 5, 6}, nullptr);
  std::vector<HatchPiece> want;
  for (double y = 3; y <= 6; ++y) want.push_back({{2, y}, {5, y}});
  EXPECT_EQ(pieces, want);
  EXPECT_TRUE(hatch_pattern_pieces(rings, lines, 1.0, 0.0, {0, 0}, 0.0, Rect{20, 3, 25, 6}, nullptr).empty());
}

// The scene's window is taken back into the hatch's own frame: inside a block
// reference scaled by 2 the window (4, 6)-(10, 12) is the region (2, 3)-(5, 6).
TEST(HatchScene, WindowIsTakenIntoTheEntityFrame) {
  testing::DrawingBuilder b;
  doc::Hatch hatch;
  hatch.pattern_name = "Lines";
  hatch.pattern_lines = {{0, 0, 0, 0, 1, {}}};
  hatch.loops = {square_loop(0, 0, 10)};
  doc::Block block;
  block.name = "H";
  block.store.insert(doc::Entity{doc::EntityKind{std::move(hatch)}, testing::common_on(), doc::Handle{0x50}});
  b.drawing.blocks.insert(std::move(block));
  doc::Insert ref;
  ref.block_name = "H";
  ref.scale = {2, 2, 1};
  b.add(ref);
  SceneOptions options = SceneOptions::svg_plot(true);
  options.window = Rect{4, 6, 10, 12};
  const Scene scene = testing::build_model(b.drawing, options);
  std::vector<std::vector<Vec2>> lines;
  for (std::size_t i = 0; i < scene.items.size(); ++i)
    if (scene.items[i].kind == SceneItemKind::Polyline) lines.push_back(testing::points_of(scene, i));
  std::vector<std::vector<Vec2>> want;
  for (double y = 6; y <= 12; y += 2) want.push_back({{4, y}, {10, y}});
  EXPECT_EQ(lines, want);
}

// The name "solid" in any letter case fills the hatch, even when it carries
// pattern lines; without filled areas it draws nothing.
TEST(HatchScene, SolidByNameAndFillAreasOff) {
  for (const char* name : {"Solid", "SOLID", "solid"}) {
    SCOPED_TRACE(name);
    testing::DrawingBuilder b;
    doc::Hatch hatch;
    hatch.pattern_name = name;
    doc::PatternLine line;
    line.angle = 45.0;
    line.offset_y = 1.0;
    hatch.pattern_lines = {line};
    hatch.loops = {square_loop(0, 0, 10)};
    b.add(hatch);
    Scene scene = testing::build_model(b.drawing);
    ASSERT_EQ(scene.items.size(), 1u);
    EXPECT_EQ(scene.items[0].kind, SceneItemKind::Triangles);
    SceneOptions off = SceneOptions::svg_plot(true);
    off.fill_areas = false;
    EXPECT_TRUE(testing::build_model(b.drawing, off).items.empty());
  }
}

TEST(HatchScene, GradientBands) {
  testing::DrawingBuilder b;
  doc::Hatch hatch;
  hatch.loops = {square_loop(0, 0, 10)};
  hatch.gradient = doc::HatchGradient{};
  hatch.gradient->name = "INVSPHERICAL";
  b.add(hatch);
  const Scene scene = testing::build_model(b.drawing);
  EXPECT_GT(scene.items.size(), 2u);  // the base fill, then the colour bands
}

TEST(HatchScene, UnknownPatternDrawsAnsi31Lines) {
  testing::DrawingBuilder b;
  doc::Hatch hatch;
  hatch.pattern_name = "NoSuchPattern";
  hatch.loops = {square_loop(0, 0, 1)};
  b.add(hatch);
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_FALSE(scene.items.empty());
  EXPECT_EQ(scene.items[0].kind, SceneItemKind::Polyline);
}

// The colour a gradient hatch shows at a point: the band item whose
// triangles hold the point (the base fill, item 0, is skipped).
std::array<std::uint8_t, 3> gradient_colour_at(const Scene& scene, Vec2 p) {
  for (std::size_t i = scene.items.size(); i-- > 1;) {
    const auto pts = testing::points_of(scene, i);
    for (std::size_t k = 0; k + 2 < pts.size(); k += 3) {
      const double d1 = cross(pts[k + 1] - pts[k], p - pts[k]);
      const double d2 = cross(pts[k + 2] - pts[k + 1], p - pts[k + 1]);
      const double d3 = cross(pts[k] - pts[k + 2], p - pts[k + 2]);
      if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return scene.items[i].rgb;
    }
  }
  return {1, 1, 1};
}

// Colour 1 is blue and colour 2 white: which end of the gradient shows where.
// A hemispherical gradient is centred on the low edge across the gradient
// direction; the gradient angle turns that direction.
TEST(HatchScene, GradientKindsPlaceTheirColours) {
  struct Case {
    const char* name;
    Vec2 probe;
    bool white;
    double angle = 0.0;
    bool centred = true;
  };
  const double up = std::numbers::pi / 2;
  const Case cases[] = {
      {"LINEAR", {0.2, 5}, false},          {"LINEAR", {9.8, 5}, true},         {"CYLINDER", {5, 5}, true},
      {"CYLINDER", {0.2, 5}, false},        {"CYLINDER", {9.8, 5}, false},      {"SPHERICAL", {5, 5}, true},
      {"INVSPHERICAL", {5, 5}, false},      {"INVSPHERICAL", {0.2, 0.2}, true}, {"curved", {9.8, 5}, true},
      {"HEMISPHERICAL", {5, 0.2}, true},    {"HEMISPHERICAL", {5, 9.8}, false}, {"LINEAR", {5, 0.2}, false, up},
      {"LINEAR", {5, 9.8}, true, up},       {"LINEAR", {0.2, 5}, true, up * 2},
      // Not centred: the split lies at 0.3 along the gradient direction and the
      // cross centre at 0.7 across it, (3, 7) unturned and (3, 3) turned by 90
      // degrees (across then runs towards -x).
      {"SPHERICAL", {3, 7}, true, 0.0, false}, {"SPHERICAL", {9.8, 0.2}, false, 0.0, false},
      {"SPHERICAL", {3, 3}, true, up, false},  {"SPHERICAL", {9.8, 9.8}, false, up, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.probe.x) + ", " + std::to_string(c.probe.y) +
                 ", angle " + std::to_string(c.angle));
    testing::DrawingBuilder b;
    doc::Hatch hatch;
    hatch.loops = {square_loop(0, 0, 10)};
    hatch.gradient = doc::HatchGradient{};
    hatch.gradient->name = c.name;
    hatch.gradient->angle = c.angle;
    hatch.gradient->centred = c.centred;
    hatch.gradient->color1 = Color::index(5);
    hatch.gradient->color2 = Color::index(7);
    b.add(hatch);
    const Scene scene = testing::build_model(b.drawing);
    ASSERT_GT(scene.items.size(), 2u);
    EXPECT_EQ(scene.items[0].rgb, (std::array<std::uint8_t, 3>{128, 128, 255}));  // the middle colour first
    const auto rgb = gradient_colour_at(scene, c.probe);
    if (c.white) {
      EXPECT_GT(rgb[0], 225);
    } else {
      EXPECT_LT(rgb[0], 30);
    }
    EXPECT_EQ(rgb[2], 255);
  }
}

// Copies found by their points (within 1e-4) in either direction and from any
// starting vertex, and paths too small to fill.
TEST(HatchRings, NearCopiesAndTinyPaths) {
  struct Case {
    const char* what;
    std::vector<doc::BoundaryLoop> loops;
    std::size_t rings;
  };
  // The near copy's vertices walked the other way from the same corner, or
  // started at its third corner.
  auto reversed = [](doc::BoundaryLoop loop) {
    std::reverse(loop.vertices.begin() + 1, loop.vertices.end());
    return loop;
  };
  auto from_third = [](doc::BoundaryLoop loop) {
    std::rotate(loop.vertices.begin(), loop.vertices.begin() + 2, loop.vertices.end());
    return loop;
  };
  const doc::BoundaryLoop near = square_loop(5e-5, 0, 10);
  doc::BoundaryLoop two_points;
  two_points.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
  doc::BoundaryLoop one_point;
  one_point.vertices = {{0, 0, 0, 0, 0}};
  const Case cases[] = {
      {"corners 5e-5 apart", {square_loop(0, 0, 10), square_loop(5e-5, 0, 10)}, 1},
      {"corners 2e-4 apart", {square_loop(0, 0, 10), square_loop(2e-4, 0, 10)}, 2},
      {"reversed, 5e-5 apart", {square_loop(0, 0, 10), reversed(near)}, 1},
      {"from the third corner, 5e-5 apart", {square_loop(0, 0, 10), from_third(near)}, 1},
      {"reversed from the third corner, 5e-5 apart", {square_loop(0, 0, 10), from_third(reversed(near))}, 1},
      {"from the third corner, 2e-4 apart", {square_loop(0, 0, 10), from_third(square_loop(2e-4, 0, 10))}, 2},
      {"two distinct vertices", {two_points}, 1},
      {"one vertex", {one_point}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc::Hatch hatch;
    hatch.loops = c.loops;
    EXPECT_EQ(hatch_boundary_rings(hatch, 0.01).size(), c.rings);
  }
}

// Duplicate paths by their vertex keys: a reversed arc keeps its shape only
// with the bulge of the vertex before it, negated; -0 counts as +0.
TEST(HatchRings, PathKeysOfRotatedAndReversedArcs) {
  auto path = [](std::vector<doc::LwVertex> vertices) {
    doc::BoundaryLoop loop;
    loop.vertices = std::move(vertices);
    return loop;
  };
  const doc::BoundaryLoop arc = path({{0, 0, 0.5, 0, 0}, {2, 0, 0, 0, 0}, {2, 2, 0, 0, 0}, {0, 2, 0, 0, 0}});
  struct Case {
    const char* what;
    doc::BoundaryLoop path;
    bool is_new;
  };
  const Case cases[] = {
      {"started at another vertex", path({{2, 0, 0, 0, 0}, {2, 2, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 0, 0.5, 0, 0}}), false},
      {"reversed", path({{0, 2, 0, 0, 0}, {2, 2, 0, 0, 0}, {2, 0, -0.5, 0, 0}, {0, 0, 0, 0, 0}}), false},
      {"negative zero", path({{-0.0, 0, 0.5, 0, 0}, {2, -0.0, -0.0, 0, 0}, {2, 2, 0, 0, 0}, {0, 2, 0, 0, 0}}), false},
      {"reversed with the bulge left on its vertex",
       path({{0, 2, 0, 0, 0}, {2, 2, 0, 0, 0}, {2, 0, 0, 0, 0}, {0, 0, -0.5, 0, 0}}), true},
      {"the arc bent the other way", path({{0, 0, -0.5, 0, 0}, {2, 0, 0, 0, 0}, {2, 2, 0, 0, 0}, {0, 2, 0, 0, 0}}), true},
  };
  for (const Case& c : cases) {
    SeenPaths seen;
    ASSERT_TRUE(is_new_boundary_path(seen, arc));
    EXPECT_EQ(is_new_boundary_path(seen, c.path), c.is_new) << c.what;
  }
}

// The key of a boundary path is its smallest rotation, found in time linear in
// its vertices: paths of one repeated vertex or of a short repeated run, where
// comparing every rotation with the best one so far costs the square, are keyed
// quickly and still match their rotated and reversed copies.
TEST(HatchRings, PathKeysOfRepeatingPathsInLinearTime) {
  constexpr std::size_t kVertices = 40002;  // a whole number of every period
  auto repeating = [&](std::size_t period, std::size_t shift) {
    doc::BoundaryLoop loop;
    loop.vertices.reserve(kVertices);
    for (std::size_t i = 0; i < kVertices; ++i)
      loop.vertices.push_back({static_cast<double>((i + shift) % period), 0, 0, 0, 0});
    return loop;
  };
  const auto start = std::chrono::steady_clock::now();
  for (const std::size_t period : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    SCOPED_TRACE(period);
    SeenPaths seen;
    const doc::BoundaryLoop path = repeating(period, 0);
    ASSERT_TRUE(is_new_boundary_path(seen, path));
    EXPECT_FALSE(is_new_boundary_path(seen, repeating(period, 1)));  // started at another vertex
    doc::BoundaryLoop reversed = path;
    std::reverse(reversed.vertices.begin(), reversed.vertices.end());
    EXPECT_FALSE(is_new_boundary_path(seen, reversed));
    doc::BoundaryLoop changed = path;
    changed.vertices[kVertices / 2].y = 1;
    EXPECT_TRUE(is_new_boundary_path(seen, changed));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("repeating paths keyed in %.3f s\n", seconds);
  // About 0.2 s here alone and 1.9 s under load; comparing every rotation with
  // the best so far took 354 s.
  EXPECT_LT(seconds, 10.0);

  // Short paths of two values, rich in ties: every rotation and the reversal of
  // a path find its key, and the paths of a length are told apart exactly.
  std::uint32_t state = 12345;
  for (std::size_t n = 1; n <= 10; ++n) {
    SeenPaths seen;
    std::size_t kept = 0;
    for (std::uint32_t bits = 0; bits < (1u << n); ++bits) {
      doc::BoundaryLoop loop;
      for (std::size_t i = 0; i < n; ++i) loop.vertices.push_back({static_cast<double>((bits >> i) & 1u), 0, 0, 0, 0});
      if (!is_new_boundary_path(seen, loop)) continue;
      ++kept;
      state = state * 1103515245u + 12345u;
      doc::BoundaryLoop turned = loop;
      std::rotate(turned.vertices.begin(), turned.vertices.begin() + static_cast<std::ptrdiff_t>(state % n),
                  turned.vertices.end());
      EXPECT_FALSE(is_new_boundary_path(seen, turned)) << n << " " << bits;
      std::reverse(turned.vertices.begin(), turned.vertices.end());
      EXPECT_FALSE(is_new_boundary_path(seen, turned)) << n << " " << bits;
    }
    // Two-colour bracelets (rotations and reversals counted once) of n beads.
    static constexpr std::size_t kBracelets[] = {0, 2, 3, 4, 6, 8, 13, 18, 30, 46, 78};
    EXPECT_EQ(kept, kBracelets[n]) << n;
  }
}

// The key of a path is exactly what comparing every rotation with the best one
// so far gives (the straightforward form, kept here as the reference): random
// short paths over a few vertices, so that runs and whole repeats are common,
// bulges signed and zero of both signs so the reversed direction takes part.
TEST(HatchRings, PathKeyIsTheSmallestRotationOfEitherDirection) {
  using Triple = std::array<std::uint64_t, 3>;
  auto bits = [](double v) {
    if (v == 0.0) v = 0.0;
    return std::bit_cast<std::uint64_t>(v);
  };
  auto reference_rotation = [](const std::vector<Triple>& seq) {
    const std::size_t n = seq.size();
    std::size_t best = 0;
    for (std::size_t r = 1; r < n; ++r) {
      for (std::size_t i = 0; i < n; ++i) {
        const Triple& a = seq[(r + i) % n];
        const Triple& b = seq[(best + i) % n];
        if (a != b) {
          if (a < b) best = r;
          break;
        }
      }
    }
    std::vector<std::uint64_t> key;
    for (std::size_t i = 0; i < n; ++i) key.insert(key.end(), seq[(best + i) % n].begin(), seq[(best + i) % n].end());
    return key;
  };
  static constexpr double kCoords[] = {0.0, 1.0, -1.0, -0.0};
  static constexpr double kBulges[] = {0.0, -0.0, 0.5, -0.5};
  std::uint64_t state = 0x9e3779b97f4a7c15ull;
  auto next = [&](std::uint64_t bound) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % bound;
  };
  for (int round = 0; round < 60000; ++round) {
    const std::size_t n = next(13);
    const std::uint64_t alphabet = 1 + next(4);  // vertices drawn from 1 to 4 distinct ones
    doc::BoundaryLoop loop;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t pick = next(alphabet);
      loop.vertices.push_back({kCoords[pick % 4], kCoords[(pick / 2) % 2], kBulges[next(alphabet)], 0, 0});
    }
    const auto& v = loop.vertices;
    std::vector<Triple> forward(n), reversed(n);
    for (std::size_t i = 0; i < n; ++i) {
      forward[i] = {bits(v[i].x), bits(v[i].y), bits(v[i].bulge)};
      const std::size_t k = n - 1 - i;
      reversed[i] = {bits(v[k].x), bits(v[k].y), bits(-v[(k + n - 1) % n].bulge)};
    }
    const auto expected = std::min(reference_rotation(forward), reference_rotation(reversed));
    SeenPaths seen;
    ASSERT_TRUE(is_new_boundary_path(seen, loop));
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(*seen.begin(), expected) << "round " << round << ", " << n << " vertices";
  }
}

// Near copies are found among the kept rings of the same point count, with
// rings of other sizes kept in between; once one comparison costs more than
// the comparison budget has left, later near copies are kept.
TEST(HatchRings, NearCopySearchAmongRingsOfOtherSizes) {
  auto polygon = [](std::size_t k, double radius) {
    doc::BoundaryLoop loop;
    for (std::size_t i = 0; i < k; ++i) {
      const double a = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(k);
      loop.vertices.push_back({std::cos(a) * radius, std::sin(a) * radius, 0, 0, 0});
    }
    return loop;
  };
  for (const bool spent : {false, true}) {
    SCOPED_TRACE(spent ? "budget spent" : "budget left");
    doc::Hatch hatch;
    // Two different rings of 5001 points: comparing them costs more than the
    // whole budget of 50,000,000.
    if (spent) hatch.loops = {polygon(5000, 1000), polygon(5000, 2000)};
    hatch.loops.push_back(square_loop(0, 0, 10));
    for (std::size_t k = 5; k < 40; ++k) hatch.loops.push_back(polygon(k, 100.0 + static_cast<double>(k)));
    hatch.loops.push_back(square_loop(5e-5, 0, 10));  // the first square, 5e-5 apart
    hatch.loops.push_back(polygon(7, 107.00002));        // the 7-gon, 2e-5 apart
    const std::size_t distinct = hatch.loops.size() - 2;
    EXPECT_EQ(hatch_boundary_rings(hatch, 0.01).size(), spent ? distinct + 2 : distinct);
  }
}

// The island filter costs (total points) x (rings); above 20,000,000 it is
// skipped and every ring is kept, even the one nested two deep.
TEST(HatchRings, IslandFilterSkippedAboveItsProductLimit) {
  for (const std::size_t rings : {std::size_t{2000}, std::size_t{2001}}) {
    doc::Hatch hatch;
    hatch.style = 1;
    hatch.loops = {square_loop(0, 0, 10), square_loop(1, 1, 8), square_loop(2, 2, 6)};
    // Separate unit squares, five ring points each, none inside another.
    for (std::size_t i = 3; i < rings; ++i) hatch.loops.push_back(square_loop(100.0 + 2.0 * static_cast<double>(i), 0, 1));
    const std::size_t kept = hatch_boundary_rings(hatch, 0.01).size();
    // 2000 rings of 5 points make exactly 20,000,000: the filter still runs.
    EXPECT_EQ(kept, rings == 2000 ? rings - 1 : rings) << rings << " rings";
  }
}

// Dashes and dots along each line, shifted along by the stagger from one
// line to the next; families too fine or too many lines are skipped.
TEST(HatchPattern, DashesDotsStaggerAndSkippedFamilies) {
  const std::vector<std::vector<Vec2>> rings{{{0, 0}, {3, 0}, {3, 2.5}, {0, 2.5}, {0, 0}}};
  const std::vector<doc::PatternLine> dashed{{0, 0, 0, 0.25, 1, {0.5, -0.25, 0, -0.25}}};
  const auto pieces = hatch_pattern_pieces(rings, dashed, 1.0, 0.0, {0, 0}, 0.0, std::nullopt, nullptr);
  std::vector<HatchPiece> line1;
  for (const HatchPiece& piece : pieces)
    if (piece.front().y == 1.0) line1.push_back(piece);
  // Line 1 starts its pattern at the stagger 0.25: the dot before it falls on 0.
  ASSERT_GE(line1.size(), 3u);
  EXPECT_EQ(line1[0], (HatchPiece{{0, 1}}));
  EXPECT_EQ(line1[1], (HatchPiece{{0.25, 1}, {0.75, 1}}));
  EXPECT_EQ(line1[2], (HatchPiece{{1.0, 1}}));
  const std::vector<doc::PatternLine> fine{{0, 0, 0, 0, 1e-10, {}}};
  EXPECT_TRUE(hatch_pattern_pieces(rings, fine, 1.0, 0.0, {0, 0}, 0.0, std::nullopt, nullptr).empty());
  const std::vector<std::vector<Vec2>> tall{{{0, 0}, {1, 0}, {1, 50'000}, {0, 50'000}, {0, 0}}};
  const std::vector<doc::PatternLine> many{{0, 0, 0, 0, 1, {}}};
  EXPECT_TRUE(hatch_pattern_pieces(tall, many, 1.0, 0.0, {0, 0}, 0.0, std::nullopt, nullptr).empty());
}

// Refining a gradient stops once the hatch holds 200,000 triangles.
TEST(HatchScene, GradientRefinementStopsAtItsCap) {
  testing::DrawingBuilder b;
  doc::Hatch hatch;
  doc::BoundaryLoop circle;  // two half circles of radius 1000
  circle.vertices = {{-1000, 0, 1, 0, 0}, {1000, 0, 1, 0, 0}};
  hatch.loops = {circle};
  hatch.gradient = doc::HatchGradient{};
  b.add(hatch);
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_GT(scene.items.size(), 2u);
  std::uint64_t band_points = 0;
  for (std::size_t i = 1; i < scene.items.size(); ++i) band_points += scene.items[i].count;
  EXPECT_EQ(band_points, 3u * 200'000u);
}

// A pattern hatch with a background colour fills its rings in that colour
// first, then draws its lines; with fill_areas off only the lines remain.
TEST(HatchScene, PatternBackgroundGoesFirstAndNeedsFillAreas) {
  testing::DrawingBuilder b;
  doc::Hatch hatch;
  hatch.pattern_name = "Lines";
  hatch.pattern_lines = {{0, 0, 0, 0, 1, {}}};
  hatch.loops = {square_loop(0, 0, 10)};
  hatch.fill_color = Color::index(1);
  b.add(hatch);
  const Scene filled = testing::build_model(b.drawing);
  ASSERT_GT(filled.items.size(), 1u);
  EXPECT_EQ(filled.items[0].kind, SceneItemKind::Triangles);
  EXPECT_EQ(filled.items[0].rgb, (std::array<std::uint8_t, 3>{255, 0, 0}));
  for (std::size_t i = 1; i < filled.items.size(); ++i) EXPECT_EQ(filled.items[i].kind, SceneItemKind::Polyline);
  SceneOptions off = SceneOptions::svg_plot(true);
  off.fill_areas = false;
  const Scene lines = testing::build_model(b.drawing, off);
  ASSERT_FALSE(lines.items.empty());
  for (const SceneItem& item : lines.items) EXPECT_EQ(item.kind, SceneItemKind::Polyline);
}

// A pattern of dots (a zero dash and a gap of 1, lines 1 apart) draws point
// items: at least the 9 x 9 inside the square 10 wide.
TEST(HatchScene, DotPatternsDrawPoints) {
  testing::DrawingBuilder b;
  doc::Hatch hatch;
  hatch.pattern_name = "Dots";
  hatch.pattern_lines = {{0, 0, 0, 0, 1, {0.0, -1.0}}};
  hatch.loops = {square_loop(0, 0, 10)};
  b.add(hatch);
  const Scene scene = testing::build_model(b.drawing);
  EXPECT_GE(scene.items.size(), 81u);
  for (const SceneItem& item : scene.items) EXPECT_EQ(item.kind, SceneItemKind::Point);
}

// Colour 1 blue, colour 2 white, linear: the centred split lies at the middle,
// the other at 0.3 of the width, where the colour is then half way.
TEST(HatchScene, GradientSplitFollowsTheCentredFlag) {
  for (const bool centred : {true, false}) {
    SCOPED_TRACE(centred);
    testing::DrawingBuilder b;
    doc::Hatch hatch;
    hatch.loops = {square_loop(0, 0, 10)};
    hatch.gradient = doc::HatchGradient{};
    hatch.gradient->centred = centred;
    b.add(hatch);
    const Scene scene = testing::build_model(b.drawing);
    const auto at_third = gradient_colour_at(scene, {3.0, 5.0});
    const auto at_half = gradient_colour_at(scene, {5.0, 5.0});
    EXPECT_NEAR(at_third[0], centred ? 77 : 128, 12);
    EXPECT_NEAR(at_half[0], centred ? 128 : 164, 12);
  }
}

// Layer "0" inside a block reference takes the reference's layer, so a
// ByLayer gradient colour is that layer's green, mixed with white.
TEST(HatchScene, ByLayerGradientInsideABlockUsesTheReferenceLayer) {
  testing::DrawingBuilder b;
  doc::Layer walls = doc::Layer::named("Walls");
  walls.color = Color::index(3);
  b.drawing.layers.push_back(walls);
  doc::Hatch hatch;
  hatch.loops = {square_loop(0, 0, 10)};
  hatch.gradient = doc::HatchGradient{};
  hatch.gradient->color1 = Color::by_layer();
  doc::Block block;
  block.name = "B";
  block.store.insert(doc::Entity{doc::EntityKind{hatch}, testing::common_on("0"), doc::Handle{0x10}});
  b.drawing.blocks.insert(std::move(block));
  doc::Insert insert;
  insert.block_name = "B";
  b.add(insert, testing::common_on("Walls"));
  const Scene scene = testing::build_model(b.drawing);
  ASSERT_GT(scene.items.size(), 2u);
  EXPECT_EQ(scene.items[0].rgb, (std::array<std::uint8_t, 3>{128, 255, 128}));  // the middle colour
}

// A layer the drawing does not know counts as colour index 7 for ByLayer: a
// ByLayer gradient colour 1 mixed half-way with blue (0, 0, 255) is
// (128, 128, 255), and a ByLayer pattern background is plain white.
TEST(HatchScene, ByLayerColoursOnAnUnknownLayerCountAsIndexSeven) {
  testing::DrawingBuilder b;
  doc::Hatch gradient;
  gradient.loops = {square_loop(0, 0, 10)};
  gradient.gradient = doc::HatchGradient{};
  gradient.gradient->color1 = Color::by_layer();
  gradient.gradient->color2 = Color::index(5);
  b.add(gradient, testing::common_on("Nowhere"));
  const Scene blend = testing::build_model(b.drawing);
  ASSERT_GT(blend.items.size(), 2u);
  EXPECT_EQ(blend.items[0].rgb, (std::array<std::uint8_t, 3>{128, 128, 255}));  // the middle colour

  testing::DrawingBuilder p;
  doc::Hatch pattern;
  pattern.pattern_name = "Lines";
  pattern.pattern_lines = {{0, 0, 0, 0, 1, {}}};
  pattern.loops = {square_loop(0, 0, 10)};
  pattern.fill_color = Color::by_layer();
  p.add(pattern, testing::common_on("Nowhere"));
  const Scene lines = testing::build_model(p.drawing);
  ASSERT_GT(lines.items.size(), 1u);
  EXPECT_EQ(lines.items[0].kind, SceneItemKind::Triangles);
  EXPECT_EQ(lines.items[0].rgb, (std::array<std::uint8_t, 3>{255, 255, 255}));
}

// A pattern finer than half the view's fine tolerance is filled solid.
TEST(HatchScene, PatternTooFineForTheViewIsFilled) {
  struct Case {
    double fine_tolerance;
    bool filled;
  };
  for (const Case c : {Case{4.0, true}, Case{2.0, false}, Case{0.0, false}}) {
    SCOPED_TRACE(c.fine_tolerance);
    testing::DrawingBuilder b;
    doc::Hatch hatch;
    hatch.pattern_name = "Lines";
    hatch.pattern_lines = {{0, 0, 0, 0, 1, {}}};  // spacing 1
    hatch.loops = {square_loop(0, 0, 10)};
    b.add(hatch);
    SceneOptions options = SceneOptions::svg_plot(true);
    options.fine_tolerance = c.fine_tolerance;
    const Scene scene = testing::build_model(b.drawing, options);
    ASSERT_FALSE(scene.items.empty());
    EXPECT_EQ(scene.items[0].kind == SceneItemKind::Triangles, c.filled);
  }
}

// One span of a pattern line takes at most 100,000 pattern steps: a solid
// dash of 0.01 across a 2000-long strip stops after exactly 100,000 dashes.
TEST(HatchPattern, OneSpanStopsAfterOneHundredThousandSteps) {
  const std::vector<std::vector<Vec2>> strip{{{0, -0.5}, {2000, -0.5}, {2000, 0.5}, {0, 0.5}, {0, -0.5}}};
  const std::vector<doc::PatternLine> fine_dashes{{0, 0, 0, 0, 10, {0.01}}};
  const auto pieces = hatch_pattern_pieces(strip, fine_dashes, 1.0, 0.0, {0, 0}, 0.0, std::nullopt, nullptr);
  ASSERT_EQ(pieces.size(), 100'000u);
  EXPECT_EQ(pieces.front(), (HatchPiece{{0, 0}, {0.01, 0}}));
  ASSERT_EQ(pieces.back().size(), 2u);
  EXPECT_NEAR(pieces.back()[1].x, 1000.0, 1e-6);
  EXPECT_EQ(pieces.back()[1].y, 0.0);
}

// Dashed families: too dense when closer than px and either nearly all ink
// or with no gap of px; otherwise their coverages add up.
TEST(HatchPattern, VisibilityOfDashedAndSeveralFamilies) {
  using Lines = std::vector<doc::PatternLine>;
  auto family = [](double spacing, std::vector<double> dashes) {
    return doc::PatternLine{0, 0, 0, 0, spacing, std::move(dashes)};
  };
  struct Case {
    const char* name;
    Lines lines;
    double scale;
    double px;
    bool dense;
  };
  const Case cases[] = {
      {"short pattern counts as all ink", {family(1, {0.5, -0.5})}, 1.0, 2.0, true},
      {"gap below px", {family(1, {3, -1})}, 1.0, 2.0, true},
      {"gap of px or more", {family(1, {3, -2.5})}, 1.0, 2.0, false},
      {"wide spacing", {family(4, {3, -1})}, 1.0, 2.0, false},
      {"gaps only", {family(1, {-3, -3})}, 1.0, 2.0, false},
      {"coverage 2.7", {family(1, {}), family(1, {}), family(1, {})}, 1.0, 0.9, true},
      {"coverage 1.8", {family(1, {}), family(1, {})}, 1.0, 0.9, false},
      {"scale makes it fine", {family(1, {})}, 0.5, 0.9, true},
      {"zero spacing ignored", {family(0, {})}, 1.0, 0.9, false},
      // A dot inks a pixel: tight dotted lines with gaps below px are too dense, and
      // three dotted families of spacing 0.6 cover 3 x 0.5 / 0.6 = 2.5.
      {"tight dots", {family(0.5, {0, -0.4})}, 1.0, 1.0, true},
      {"three dotted families", {family(0.6, {0, -0.4}), family(0.6, {0, -0.4}), family(0.6, {0, -0.4})}, 1.0,
       0.5, true},
      {"two dotted families", {family(0.6, {0, -0.4}), family(0.6, {0, -0.4})}, 1.0, 0.5, false},
  };
  for (const Case& c : cases) EXPECT_EQ(pattern_too_dense(c.lines, c.scale, c.px), c.dense) << c.name;
}

// One family placed by every field at once: the base point (1.5, 0.5) turns
// with the pattern angle (90 degrees) to (-0.5, 1.5), doubles with the scale
// to (-1, 3) and moves by the origin (10, 20) to O = (9, 23); the lines run
// along +y, one every 2 units towards -x, and line k starts its dashes (2 on,
// 2 off, from O) k * 0.6 further along.
TEST(HatchPattern, BasePointStaggerAndAngleFollowScaleRotationAndOrigin) {
  const std::vector<std::vector<Vec2>> rings{{{0, 20}, {10, 20}, {10, 30}, {0, 30}, {0, 20}}};
  const std::vector<doc::PatternLine> family{{0, 1.5, 0.5, 0.3, 1, {1, -1}}};
  const auto pieces =
      hatch_pattern_pieces(rings, family, 2.0, std::numbers::pi / 2, {10, 20}, 0.0, std::nullopt, nullptr);
  struct Line {
    double x;
    std::vector<std::pair<double, double>> spans;  // y from, y to
  };
  const Line lines[] = {
      {9, {{20, 21}, {23, 25}, {27, 29}}},
      {7, {{20, 21.6}, {23.6, 25.6}, {27.6, 29.6}}},
      {5, {{20.2, 22.2}, {24.2, 26.2}, {28.2, 30}}},
      {3, {{20.8, 22.8}, {24.8, 26.8}, {28.8, 30}}},
      {1, {{21.4, 23.4}, {25.4, 27.4}, {29.4, 30}}},
  };
  std::size_t next = 0;
  for (const Line& line : lines) {
    for (const auto& [y0, y1] : line.spans) {
      SCOPED_TRACE("x " + std::to_string(line.x) + ", y " + std::to_string(y0));
      ASSERT_LT(next, pieces.size());
      const HatchPiece& piece = pieces[next++];
      ASSERT_EQ(piece.size(), 2u);
      EXPECT_NEAR(piece[0].x, line.x, 1e-9);
      EXPECT_NEAR(piece[0].y, y0, 1e-9);
      EXPECT_NEAR(piece[1].x, line.x, 1e-9);
      EXPECT_NEAR(piece[1].y, y1, 1e-9);
    }
  }
  EXPECT_EQ(next, pieces.size());
}

// A pattern scale of 0, below 1e-9 or NaN draws the pattern at scale 1.
TEST(HatchScene, UnusablePatternScaleDrawsAtScaleOne) {
  auto lines_at = [](double scale) {
    testing::DrawingBuilder b;
    doc::Hatch hatch;
    hatch.pattern_name = "Lines";
    hatch.pattern_lines = {{0, 0, 0, 0, 1, {}}};
    hatch.pattern_scale = scale;
    hatch.loops = {square_loop(0.5, 0.5, 10)};
    b.add(hatch);
    return testing::build_model(b.drawing).items.size();
  };
  const std::size_t at_one = lines_at(1.0);
  EXPECT_EQ(at_one, 10u);
  EXPECT_EQ(lines_at(2.0), 5u);
  for (const double scale : {0.0, 1e-10, -2.0, std::nan("")}) EXPECT_EQ(lines_at(scale), at_one) << scale;
}

// Plot styles map a gradient's bands by the palette index that goes with
// them: colour 1's for the first half of the bands, colour 2's for the rest.
TEST(HatchScene, GradientBandsTakeTheirEndsPaletteIndexForPlotStyles) {
  testing::DrawingBuilder b;
  doc::Hatch hatch;
  hatch.loops = {square_loop(0, 0, 10)};
  hatch.gradient = doc::HatchGradient{};
  hatch.gradient->color1 = Color::index(1);
  hatch.gradient->color2 = Color::index(3);
  b.add(hatch);
  auto table = std::make_shared<doc::PlotStyleTable>();
  table->kind = doc::PlotStyleTableKind::ColorDependent;
  table->styles.resize(255);
  table->styles[0].color = Rgb{10, 20, 30};
  table->styles[2].color = Rgb{200, 210, 220};
  SceneOptions options = SceneOptions::svg_plot(true);
  options.plot_style_table = table;
  const Scene scene = testing::build_model(b.drawing, options);
  ASSERT_GT(scene.items.size(), 2u);
  struct Probe {
    Vec2 at;
    std::array<std::uint8_t, 3> rgb;
  };
  for (const Probe& p : {Probe{{0.2, 5}, {10, 20, 30}}, Probe{{4.0, 5}, {10, 20, 30}}, Probe{{6.0, 5}, {200, 210, 220}},
                         Probe{{9.8, 5}, {200, 210, 220}}})
    EXPECT_EQ(gradient_colour_at(scene, p.at), p.rgb) << p.at.x;
}

// A hatch's own pattern lines are used up to the first 1024 families.
TEST(HatchPattern, OwnPatternLinesAreCutAt1024Families) {
  const doc::Drawing drawing = doc::Drawing::new_default();
  doc::Hatch hatch;
  hatch.pattern_name = "ANSI31";
  for (int i = 0; i < 1100; ++i) hatch.pattern_lines.push_back({static_cast<double>(i), 0, 0, 0, 1, {}});
  const std::vector<doc::PatternLine> lines = hatch_pattern_by_name(drawing, hatch);
  ASSERT_EQ(lines.size(), 1024u);
  EXPECT_EQ(lines.front().angle, 0.0);
  EXPECT_EQ(lines.back().angle, 1023.0);
}

// The work budget of one hatch: each line of a family costs
// (P + P * ceil(log2 P)) / 8 + 1 units against 50,000,000, P the ring points.
// With 100,000 ring points a line costs 225,001 and the family's start
// 12,501, so 222 of the 1001 lines across the square are drawn.
TEST(HatchPattern, WorkBudgetEndsTheLinesOfALargeRing) {
  constexpr int kPerSide = 25'000;
  std::vector<Vec2> ring;
  ring.reserve(4 * kPerSide);
  const double step = 10.0 / kPerSide;
  for (int i = 0; i < kPerSide; ++i) ring.push_back({i * step, 0});
  for (int i = 0; i < kPerSide; ++i) ring.push_back({10, i * step});
  for (int i = 0; i < kPerSide; ++i) ring.push_back({10 - i * step, 10});
  for (int i = 0; i < kPerSide; ++i) ring.push_back({0, 10 - i * step});
  const std::vector<std::vector<Vec2>> rings{ring};
  const std::vector<doc::PatternLine> lines{{0, 0, 0, 0, 0.01, {}}};
  const auto pieces = hatch_pattern_pieces(rings, lines, 1.0, 0.0, {0, 0}, 0.0, std::nullopt, nullptr);
  ASSERT_EQ(pieces.size(), 222u);
  // The lines are drawn from the lowest on: the last one is line 221.
  ASSERT_EQ(pieces.back().size(), 2u);
  EXPECT_NEAR(pieces.back()[0].y, 2.21, 1e-9);
  EXPECT_NEAR(pieces.back()[0].x, 0.0, 1e-9);
  EXPECT_NEAR(pieces.back()[1].x, 10.0, 1e-9);
}

}  // namespace
}  // namespace vorn::render
