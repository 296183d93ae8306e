#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "vorn/ui/viewer_state.h"
#include "window/scene_buffers.h"

namespace vorn::ui {
namespace {

// Distance from p to the segment a-b.
double to_segment(geom::Vec2 p, geom::Vec2 a, geom::Vec2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  const double t = l2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

TEST(CanvasMesh, CoarseLevelsThinPolylinesWithinTheirTolerance) {
  // A fine zigzag of 2000 points, 0.01 unit apart and 0.05 high, on a sheet
  // 4000 units high.
  render::Scene scene;
  for (int i = 0; i < 2000; ++i) scene.points.push_back({i * 0.01, (i % 2) * 0.05});
  scene.points.push_back({0.0, 4000.0});
  scene.points.push_back({0.0, 4001.0});
  render::SceneItem zigzag;
  zigzag.count = 2000;
  render::SceneItem tick;
  tick.first = 2000;
  tick.count = 2;
  scene.items = {zigzag, tick};
  for (const geom::Vec2& p : scene.points) scene.bounds.add(p);

  const SceneMesh mesh = scene_mesh(scene, 0);
  EXPECT_EQ(mesh.vertices.size(), 2002u);
  EXPECT_EQ(mesh.line_indices.size(), 2u * (1999 + 1));
  std::size_t finer = mesh.line_indices.size();
  bool some_level = false;
  for (int level = 0; level < kLineLevels; ++level) {
    const std::vector<std::uint32_t>& indices = mesh.coarse_line_indices[level];
    const double t = mesh.level_tolerance[level];
    if (t == 0.0) {
      EXPECT_TRUE(indices.empty());
      continue;
    }
    some_level = true;
    EXPECT_LE(indices.size() * 4, finer * 3) << level;
    finer = indices.size();
    // Each polyline keeps its ends; every dropped point stays within the
    // tolerance of the drawn path.
    ASSERT_GE(indices.size(), 4u);
    EXPECT_EQ(indices.front(), 0u);
    EXPECT_EQ(indices[indices.size() - 3], 1999u);
    EXPECT_EQ(indices[indices.size() - 2], 2000u);
    EXPECT_EQ(indices.back(), 2001u);
    for (std::size_t k = 0; k + 3 < indices.size(); k += 2) {
      const std::uint32_t a = indices[k], b = indices[k + 1];
      for (std::uint32_t i = a + 1; i < b; ++i)
        EXPECT_LE(to_segment(scene.points[i], scene.points[a], scene.points[b]), t + 1e-9) << level << " " << i;
    }
  }
  EXPECT_TRUE(some_level);
}

// Colour 7 is white on the dark model space and black on a layout's light paper.
TEST(CanvasMesh, ContrastColourFollowsWhatTheSheetLiesOn) {
  const ViewerColors colors;
  const auto pack = [](Rgba c) { return c.r | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16); };
  for (const bool layout : {false, true}) {
    render::Scene scene;
    scene.points = {{0.0, 0.0}, {10.0, 0.0}};
    render::SceneItem line;
    line.count = 2;
    line.contrast = 1;
    scene.items = {line};
    for (const geom::Vec2& p : scene.points) scene.bounds.add(p);
    scene.paper.present = layout;
    const SceneMesh mesh =
        scene_mesh(scene, scene_ground(scene, pack(colors.canvas_background), pack(colors.paper)));
    ASSERT_FALSE(mesh.vertices.empty());
    EXPECT_EQ(mesh.vertices.front().rgba & 0xFFFFFFu, layout ? 0x000000u : 0xFFFFFFu) << layout;
  }
}

// Vertices sit about the centre of the scene's bounds: a polyline's points in
// order, each joined to the next, and a fill's points three to a triangle.
TEST(CanvasMesh, VerticesAreThePointsAboutTheBoundsCentre) {
  render::Scene scene;
  scene.points = {{0.0, 0.0}, {10.0, 0.0}, {10.0, 4.0}};
  scene.fill_points = {{2.0, 1.0}, {6.0, 1.0}, {2.0, 3.0}};
  render::SceneItem polyline;
  polyline.count = 3;
  render::SceneItem fill;
  fill.kind = render::SceneItemKind::Triangles;
  fill.count = 3;
  scene.items = {polyline, fill};
  for (const geom::Vec2& p : scene.points) scene.bounds.add(p);
  const SceneMesh mesh = scene_mesh(scene, 0);
  EXPECT_DOUBLE_EQ(mesh.origin_x, 5.0);
  EXPECT_DOUBLE_EQ(mesh.origin_y, 2.0);
  const std::vector<std::pair<float, float>> expected = {{-5, -2}, {5, -2}, {5, 2}, {-3, -1}, {1, -1}, {-3, 1}};
  ASSERT_EQ(mesh.vertices.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(mesh.vertices[i].x, expected[i].first) << i;
    EXPECT_EQ(mesh.vertices[i].y, expected[i].second) << i;
  }
  EXPECT_EQ(mesh.line_indices, (std::vector<std::uint32_t>{0, 1, 1, 2}));
  EXPECT_EQ(mesh.triangle_indices, (std::vector<std::uint32_t>{3, 4, 5}));
}

// Each line's vertices carry its opacity and its width in pixels: 1.2 per
// millimetre of lineweight, from 1 to 6; no positive finite lineweight gives 1.
TEST(CanvasMesh, VerticesCarryOpacityAndLineWidth) {
  struct Case {
    std::uint8_t transparency;
    float lineweight;
    std::uint32_t alpha;
    float width;
  };
  const std::vector<Case> cases = {
      {0, 0.25f, 255, 1.0f},  {50, 2.11f, 128, 2.532f}, {90, 10.0f, 26, 6.0f},
      {95, 0.0f, 26, 1.0f},   {100, -1.0f, 26, 1.0f},   {10, NAN, 230, 1.0f},
  };
  for (const Case& c : cases) {
    render::Scene scene;
    scene.points = {{0.0, 0.0}, {10.0, 0.0}};
    render::SceneItem line;
    line.count = 2;
    line.transparency = c.transparency;
    line.lineweight = c.lineweight;
    scene.items = {line};
    for (const geom::Vec2& p : scene.points) scene.bounds.add(p);
    const SceneMesh mesh = scene_mesh(scene, 0);
    ASSERT_FALSE(mesh.vertices.empty());
    EXPECT_EQ(mesh.vertices.front().rgba >> 24, c.alpha) << int{c.transparency};
    EXPECT_NEAR(mesh.vertices.front().width, c.width, 1e-5f) << c.lineweight;
  }
}

// Filled triangles take the item's colour and opacity; a mask takes the ground
// colour, opaque even when its entity is transparent. Only whole triangles count.
TEST(CanvasMesh, MasksAreOpaqueGroundColour) {
  constexpr std::uint32_t ground = 0x302010u;
  for (const auto kind : {render::SceneItemKind::Triangles, render::SceneItemKind::Mask}) {
    render::Scene scene;
    scene.fill_points = {{0, 0}, {10, 0}, {0, 10}, {10, 10}, {20, 10}};
    render::SceneItem item;
    item.kind = kind;
    item.count = 5;
    item.transparency = 50;
    item.rgb = {0xFF, 0x00, 0x00};
    scene.items = {item};
    for (const geom::Vec2& p : scene.fill_points) scene.bounds.add(p);
    const SceneMesh mesh = scene_mesh(scene, ground);
    ASSERT_EQ(mesh.triangle_indices.size(), 3u);
    const std::uint32_t rgba = mesh.vertices[mesh.triangle_indices[0]].rgba;
    if (kind == render::SceneItemKind::Mask) {
      EXPECT_EQ(rgba, ground | 0xFF000000u);
    } else {
      EXPECT_EQ(rgba >> 24, 128u);
      EXPECT_EQ(rgba & 0xFFFFFFu, 0x0000FFu);
    }
  }
}

// Items are drawn in list order: a mask after a line covers it, so the line,
// the mask and the next line are three runs in that order; consecutive items
// of one kind share a run, and an item without geometry starts none.
TEST(CanvasMesh, RunsKeepTheItemOrder) {
  render::Scene scene;
  scene.points = {{0, 0}, {10, 0}, {0, 5}, {10, 5}, {0, 9}, {10, 9}};
  scene.fill_points = {{0, 0}, {10, 0}, {0, 10}, {1, 1}};
  const auto line = [](std::uint32_t first) {
    render::SceneItem item;
    item.first = first;
    item.count = 2;
    return item;
  };
  render::SceneItem mask;
  mask.kind = render::SceneItemKind::Mask;
  mask.count = 3;
  render::SceneItem lone;  // one fill point: no triangle
  lone.kind = render::SceneItemKind::Triangles;
  lone.first = 3;
  lone.count = 1;
  scene.items = {line(0), line(2), lone, mask, line(4)};
  for (const geom::Vec2& p : scene.points) scene.bounds.add(p);
  const SceneMesh mesh = scene_mesh(scene, 0);
  ASSERT_EQ(mesh.runs.size(), 3u);
  EXPECT_FALSE(mesh.runs[0].triangles);
  EXPECT_EQ(mesh.runs[0].first, 0u);
  EXPECT_EQ(mesh.runs[0].count, 4u);  // two segments
  EXPECT_TRUE(mesh.runs[1].triangles);
  EXPECT_EQ(mesh.runs[1].first, 0u);
  EXPECT_EQ(mesh.runs[1].count, 3u);
  EXPECT_FALSE(mesh.runs[2].triangles);
  EXPECT_EQ(mesh.runs[2].first, 4u);
  EXPECT_EQ(mesh.runs[2].count, 2u);
  EXPECT_EQ(mesh.line_indices.size(), 6u);
  EXPECT_EQ(mesh.triangle_indices.size(), 3u);
  // Each coarse level kept splits at the same items.
  for (int level = 0; level < kLineLevels; ++level) {
    if (mesh.level_tolerance[level] == 0.0) continue;
    EXPECT_EQ(mesh.runs[0].level_first[level], 0u) << level;
    EXPECT_EQ(mesh.runs[2].level_first[level], mesh.runs[0].level_count[level]) << level;
    EXPECT_EQ(mesh.runs[0].level_count[level] + mesh.runs[2].level_count[level],
              mesh.coarse_line_indices[level].size())
        << level;
  }
}

// A fill that keeps clear of the lines drawn since the last run of fills joins
// that run (one draw call fewer) only while the lines' reach on screen stays
// within the gap; at a zoom where a line's pixels may reach the fill, and in
// strict order, it starts a run after the lines.
TEST(CanvasMesh, RunsJoinOnlyWhileTheGapExceedsTheLinesReach) {
  const auto triangle = [](render::Scene& scene, double x) {
    render::SceneItem item;
    item.kind = render::SceneItemKind::Triangles;
    item.first = static_cast<std::uint32_t>(scene.fill_points.size());
    item.count = 3;
    scene.fill_points.insert(scene.fill_points.end(), {{x, 0}, {x + 10, 0}, {x, 10}});
    scene.items.push_back(item);
  };
  // The line ends at x = 10; the second fill starts `gap` after it (0: touching).
  for (const double gap : {0.0, 0.05}) {
    SCOPED_TRACE(gap);
    render::Scene scene;
    triangle(scene, 100);
    scene.points = {{0, 5}, {10, 5}};
    render::SceneItem line;
    line.count = 2;
    scene.items.push_back(line);
    triangle(scene, 10 + gap);
    for (const geom::Vec2& p : scene.points) scene.bounds.add(p);
    for (const geom::Vec2& p : scene.fill_points) scene.bounds.add(p);
    const SceneMesh mesh = scene_mesh(scene, 0);
    ASSERT_EQ(mesh.runs.size(), 3u);  // strict order: fill, line, fill
    EXPECT_EQ(mesh.runs[0].count, 3u);
    EXPECT_TRUE(mesh.runs[2].triangles);
    EXPECT_EQ(mesh.runs[2].first, 3u);
    EXPECT_EQ(mesh.runs[2].count, 3u);

    struct Case {
      double pixel;  // drawing units per pixel
      bool lineweights;
      bool joined;
    };
    // 0.05 units are 500 pixels at the first zoom, a pixel at the second and a
    // tenth of one at the third.
    for (const Case c : {Case{1e-4, false, true}, Case{1e-4, true, true}, Case{0.05, false, false},
                         Case{0.01, true, false}, Case{0.5, false, false}, Case{1e3, false, false}}) {
      SCOPED_TRACE(c.pixel);
      const std::vector<MeshRun>& runs =
          runs_for_pixel(mesh.runs, mesh.joined_runs, mesh.join_reach, c.pixel, c.lineweights);
      if (c.joined && gap > 0.0) {
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_TRUE(runs[0].triangles);
        EXPECT_EQ(runs[0].count, 6u);
        EXPECT_FALSE(runs[1].triangles);
        EXPECT_EQ(runs[1].count, 2u);
      } else {
        ASSERT_EQ(runs.size(), 3u);
        EXPECT_TRUE(runs[2].triangles);
        EXPECT_EQ(runs[2].first, 3u);
      }
    }
  }
}

// Over many interleaved fills and lines a few pixels apart, at every zoom, an
// item drawn ahead of an earlier item of the other kind keeps farther from it
// than a line's reach on screen, so the picture is that of item order.
TEST(CanvasMesh, RunsReorderOnlyItemsThatCannotShareAPixel) {
  render::Scene scene;
  std::vector<render::SceneBounds> boxes;
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) & 0xFFFF) / 65536.0;
  };
  for (int i = 0; i < 200; ++i) {
    const double x = next() * 40.0, y = next() * 40.0;
    render::SceneItem item;
    render::SceneBounds box;
    if (next() < 0.5) {
      item.kind = next() < 0.5 ? render::SceneItemKind::Triangles : render::SceneItemKind::Mask;
      item.first = static_cast<std::uint32_t>(scene.fill_points.size());
      item.count = 3;
      scene.fill_points.insert(scene.fill_points.end(), {{x, y}, {x + 1, y}, {x, y + 1}});
      for (std::uint32_t k = 0; k < 3; ++k) box.add(scene.fill_points[item.first + k]);
    } else {
      item.first = static_cast<std::uint32_t>(scene.points.size());
      item.count = 2;
      scene.points.insert(scene.points.end(), {{x, y}, {x + 2 * next(), y + 2 * next()}});
      for (std::uint32_t k = 0; k < 2; ++k) box.add(scene.points[item.first + k]);
    }
    scene.items.push_back(item);
    boxes.push_back(box);
    scene.bounds.unite(box);
  }
  const SceneMesh mesh = scene_mesh(scene, 0);
  // Where each item's indices start in its kind's list.
  std::vector<std::uint32_t> start;
  std::uint32_t triangles = 0, lines = 0;
  for (const render::SceneItem& item : scene.items) {
    const bool fill = item.kind != render::SceneItemKind::Polyline;
    start.push_back(fill ? triangles : lines);
    (fill ? triangles : lines) += fill ? 3 : 2;
  }
  ASSERT_EQ(triangles, mesh.triangle_indices.size());
  ASSERT_EQ(lines, mesh.line_indices.size());

  std::size_t fewest = mesh.runs.size();
  for (const bool lineweights : {false, true}) {
    for (const double pixel : {1e-5, 1e-3, 0.01, 0.03, 0.1, 0.3, 1.0}) {
      SCOPED_TRACE(testing::Message() << pixel << " " << lineweights);
      const std::vector<MeshRun>& runs =
          runs_for_pixel(mesh.runs, mesh.joined_runs, mesh.join_reach, pixel, lineweights);
      fewest = std::min(fewest, runs.size());
      // The run each item is drawn in.
      std::vector<std::size_t> drawn_in;
      for (std::size_t i = 0; i < scene.items.size(); ++i) {
        const bool fill = scene.items[i].kind != render::SceneItemKind::Polyline;
        std::size_t found = runs.size();
        for (std::size_t r = 0; r < runs.size(); ++r)
          if (runs[r].triangles == fill && start[i] >= runs[r].first && start[i] < runs[r].first + runs[r].count)
            found = r;
        ASSERT_LT(found, runs.size()) << i;
        drawn_in.push_back(found);
      }
      const double reach = line_reach_pixels(lineweights) * pixel;
      for (std::size_t i = 0; i < scene.items.size(); ++i)
        for (std::size_t j = i + 1; j < scene.items.size(); ++j) {
          if (drawn_in[j] >= drawn_in[i]) continue;  // drawn in item order
          const render::SceneBounds &a = boxes[i], &b = boxes[j];
          const bool apart = a.min_x - reach > b.max_x || b.min_x - reach > a.max_x || a.min_y - reach > b.max_y ||
                             b.min_y - reach > a.max_y;
          EXPECT_TRUE(apart) << i << " drawn after " << j;
        }
    }
  }
  EXPECT_LT(fewest, mesh.runs.size() / 2);  // zoomed in, runs do join
}

}  // namespace
}  // namespace vorn::ui
