// The canvas's frame without a window: the toolkit runs in memory, the sheet's
// scene is given directly and its GPU buffers stay empty, and what the canvas
// painted is read back from the draw list's vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "headless_imgui.h"
#include "vorn/ui/texts.h"
#include "vorn/ui/viewer_state.h"
#include "window/frame_p.h"
#include "window/scene_buffers.h"

namespace vorn::ui {
namespace {

class CanvasContext {
 public:
  CanvasContext() {
    test_support::create_headless_imgui_context(1280, 900);
    // Lines as plain quads, so that every segment is four vertices of its own colour.
    ImGui::GetStyle().AntiAliasedLines = false;
    ImGui::GetStyle().AntiAliasedFill = false;
  }
  ~CanvasContext() { ImGui::DestroyContext(); }
  CanvasContext(const CanvasContext&) = delete;
  CanvasContext& operator=(const CanvasContext&) = delete;
};

// One frame with the canvas over [min, max]; the vertices drawn.
std::vector<ImDrawVert> canvas_frame(ViewerApp& app, ImVec2 min, ImVec2 max) {
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin("canvas-test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
  draw_canvas(app, min, max);
  ImGui::End();
  ImGui::Render();
  std::vector<ImDrawVert> vertices;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) vertices.push_back(v);
  end_canvas_frame();
  return vertices;
}

std::vector<ImDrawVert> of_colour(const std::vector<ImDrawVert>& vertices, Rgba colour) {
  std::vector<ImDrawVert> out;
  for (const ImDrawVert& v : vertices)
    if (v.col == to_u32(colour)) out.push_back(v);
  return out;
}

// The centres of the quads (four vertices each) of one colour: x of the vertical
// lines, y of the horizontal ones.
void line_centres(const std::vector<ImDrawVert>& quads, std::vector<float>& xs, std::vector<float>& ys) {
  for (std::size_t i = 0; i + 3 < quads.size(); i += 4) {
    float x0 = quads[i].pos.x, x1 = x0, y0 = quads[i].pos.y, y1 = y0;
    for (std::size_t k = 1; k < 4; ++k) {
      x0 = std::min(x0, quads[i + k].pos.x);
      x1 = std::max(x1, quads[i + k].pos.x);
      y0 = std::min(y0, quads[i + k].pos.y);
      y1 = std::max(y1, quads[i + k].pos.y);
    }
    if (x1 - x0 < y1 - y0)
      xs.push_back((x0 + x1) / 2);
    else
      ys.push_back((y0 + y1) / 2);
  }
}

// A document whose current sheet shows `scene` as given; its GPU buffers are
// empty, filled only with what the toolkit paints itself.
void show_scene(ViewerApp& app, render::Scene scene, bool layout = false) {
  doc::Drawing drawing;
  if (layout) drawing.layouts.push_back(doc::Layout("Sheet", 1));
  OpenedSheets opened;
  opened.path = "plan.dxf";
  opened.drawing = std::make_shared<doc::Drawing>(std::move(drawing));
  if (layout) opened.layouts.push_back("Sheet");
  add_document(app, make_document(std::move(opened)));
  ViewerDocument& document = *app.current();
  document.current_sheet = layout ? 1 : 0;
  SheetEntry& sheet = document.sheets[document.current_sheet];
  const SceneMesh mesh = scene_mesh(scene, 0);
  sheet.scene = std::move(scene);
  sheet.buffers = std::make_shared<SceneBuffers>();
  sheet.buffers->special_items = mesh.special_items;
  sheet.buffers->image_count = mesh.image_count;
  app.fit_requested = false;
}

TEST(CanvasFrame, GridStepsEveryHundredPixelsAndStopsBelowFour) {
  CanvasContext context;
  ViewerApp app;
  show_scene(app, render::Scene{});
  ViewerDocument& document = *app.current();
  // 8000 units over 800 pixels: u = 10, 1000-unit lines 100 pixels apart.
  document.view_height = 8000.0;
  std::vector<float> xs, ys;
  line_centres(of_colour(canvas_frame(app, ImVec2(0, 0), ImVec2(1000, 800)), app.colors.grid), xs, ys);
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  ASSERT_EQ(xs.size(), 11u);
  ASSERT_EQ(ys.size(), 9u);
  // The toolkit puts a 1-pixel line on the pixel centre, half a pixel on.
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], 100.0f * i + 0.5f, 1e-3f) << i;
  for (std::size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], 100.0f * i + 0.5f, 1e-3f) << i;

  // Off the grid the first line is the multiple of the step at or before the
  // canvas's edge: around (250, 250) the view runs from x = -4750, so the lines
  // start at -5000 (25 pixels left of the canvas) and end at 5000; from
  // y = -3750 they start at -4000 and end at 4000.
  document.view_center = {250, 250};
  xs.clear();
  ys.clear();
  line_centres(of_colour(canvas_frame(app, ImVec2(0, 0), ImVec2(1000, 800)), app.colors.grid), xs, ys);
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  ASSERT_EQ(xs.size(), 11u);
  ASSERT_EQ(ys.size(), 9u);
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], 100.0f * i - 25.0f + 0.5f, 1e-3f) << i;
  for (std::size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], 100.0f * i + 25.0f + 0.5f, 1e-3f) << i;
  document.view_center = {0, 0};

  // On a canvas 20 pixels high, 1000 units give 200-unit lines 4 pixels apart,
  // 1250 units the same lines 3.2 pixels apart: no grid.
  struct Case {
    double view_height;
    bool grid;
  };
  for (const Case c : {Case{1000.0, true}, Case{1250.0, false}}) {
    document.view_height = c.view_height;
    const auto drawn = of_colour(canvas_frame(app, ImVec2(0, 0), ImVec2(200, 20)), app.colors.grid);
    EXPECT_EQ(!drawn.empty(), c.grid) << c.view_height;
  }
}

// Far from the origin a grid step no longer moves a coordinate; the grid still
// ends, with no more lines than one per 4 pixels.
TEST(CanvasFrame, GridFarFromTheOriginIsBounded) {
  CanvasContext context;
  ViewerApp app;
  show_scene(app, render::Scene{});
  app.current()->view_center = {1e20, -1e20};
  app.current()->view_height = 1e-3;
  const auto grid = of_colour(canvas_frame(app, ImVec2(0, 0), ImVec2(400, 200)), app.colors.grid);
  EXPECT_LE(grid.size(), 4u * ((400 / 4 + 2) + (200 / 4 + 2)));
}

// A layout's paper runs from the origin to (W, H) over the grid; model space has
// none. Points are drawn on the canvas border but not a fraction outside it.
TEST(CanvasFrame, PaperAndPointsInsideTheCanvas) {
  CanvasContext context;
  for (const bool layout : {false, true}) {
    SCOPED_TRACE(layout);
    ViewerApp app;
    render::Scene scene;
    scene.paper.present = layout;
    scene.paper.size = {-40.0, 20.0};
    // Canvas 0..200 x 0..100, view 100 high around (0, 0): u = 1, the origin at (100, 50).
    // On the right, left and top borders, and a fraction of a pixel outside each.
    scene.points = {{100.0, 0.0}, {100.5, 10.0}, {-100.0, 0.0}, {-100.5, -10.0}, {0.0, 50.0}, {10.0, 50.5}};
    for (std::uint32_t i = 0; i < scene.points.size(); ++i) {
      render::SceneItem point;
      point.kind = render::SceneItemKind::Point;
      point.first = i;
      point.count = 1;
      point.rgb = {200, 10, 10};
      scene.items.push_back(point);
    }
    show_scene(app, std::move(scene), layout);
    app.current()->view_height = 100.0;
    const auto vertices = canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));

    const auto paper = of_colour(vertices, app.colors.paper);
    EXPECT_EQ(paper.empty(), !layout);
    if (layout) {
      float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
      for (const ImDrawVert& v : paper) {
        x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
        y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
      }
      EXPECT_NEAR(x0, 60.0f, 1e-3f);
      EXPECT_NEAR(x1, 100.0f, 1e-3f);
      EXPECT_NEAR(y0, 30.0f, 1e-3f);
      EXPECT_NEAR(y1, 50.0f, 1e-3f);
      EXPECT_FALSE(of_colour(vertices, app.colors.paper_outline).empty());
    }

    // Only the points on the borders (x = 0, x = 200, y = 0) get their circles of radius 2.
    float right = -1e9f, left = 1e9f, top = 1e9f;
    bool any = false;
    for (const ImDrawVert& v : vertices)
      if (v.col == IM_COL32(200, 10, 10, 255)) {
        any = true;
        left = std::min(left, v.pos.x);
        right = std::max(right, v.pos.x);
        top = std::min(top, v.pos.y);
      }
    ASSERT_TRUE(any);
    EXPECT_NEAR(left, -2.0f, 0.01f);
    EXPECT_NEAR(right, 202.0f, 0.01f);
    // (The circle's outline reaches y = -2 only between its tessellated points.)
    EXPECT_LT(top, -1.5f);
    EXPECT_GT(top, -2.01f);
  }
}

// Construction lines: a ray runs from its point only, a line without the ray
// flag both ways, each by four times the larger canvas side; a zero direction
// draws nothing.
TEST(CanvasFrame, ConstructionLinesAndRays) {
  CanvasContext context;
  ViewerApp app;
  render::Scene scene;
  // Canvas 0..200 x 0..100, view 100 high around (0, 0): u = 1, the origin at (100, 50).
  scene.points = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 10.0}, {0.0, 3.0}, {0.0, -20.0}, {0.0, 0.0}};
  const std::pair<std::uint32_t, bool> lines[] = {{0, true}, {2, false}, {4, false}};
  const std::uint8_t reds[] = {201, 202, 203};
  for (std::size_t i = 0; i < 3; ++i) {
    render::SceneItem item;
    item.kind = render::SceneItemKind::ConstructionLine;
    item.first = lines[i].first;
    item.count = 2;
    item.construction_flags = lines[i].second ? 1u : 0u;
    item.rgb = {reds[i], 10, 10};
    scene.items.push_back(item);
  }
  show_scene(app, std::move(scene));
  app.current()->view_height = 100.0;
  const auto vertices = canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
  auto span_of = [&](std::uint8_t red) {
    std::array<float, 4> box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const ImDrawVert& v : vertices)
      if (v.col == IM_COL32(red, 10, 10, 255)) {
        box[0] = std::min(box[0], v.pos.x), box[1] = std::min(box[1], v.pos.y);
        box[2] = std::max(box[2], v.pos.x), box[3] = std::max(box[3], v.pos.y);
      }
    return box;
  };
  // The ray from (100, 50) to the right by 800 pixels.
  const auto ray = span_of(201);
  EXPECT_NEAR(ray[0], 100.0f, 1.0f);
  EXPECT_NEAR(ray[2], 900.0f, 1.0f);
  EXPECT_NEAR((ray[1] + ray[3]) / 2, 50.0f, 0.6f);  // the toolkit puts a 1-pixel line on the pixel centres
  // The line through (100, 40), upwards on screen, 800 pixels both ways.
  const auto both = span_of(202);
  EXPECT_NEAR((both[0] + both[2]) / 2, 100.0f, 0.6f);
  EXPECT_NEAR(both[1], 40.0f - 800.0f, 1.0f);
  EXPECT_NEAR(both[3], 40.0f + 800.0f, 1.0f);
  // Zero direction: nothing.
  EXPECT_EQ(span_of(203)[0], 1e9f);
}

// On a canvas taller than wide the lines reach four times its height; a ray
// pointing up in the drawing runs up the screen.
TEST(CanvasFrame, ARayUpwardsOnATallCanvas) {
  CanvasContext context;
  ViewerApp app;
  render::Scene scene;
  scene.points = {{0.0, 0.0}, {0.0, 1.0}};
  render::SceneItem item;
  item.kind = render::SceneItemKind::ConstructionLine;
  item.count = 2;
  item.construction_flags = 1u;
  item.rgb = {204, 10, 10};
  scene.items.push_back(item);
  show_scene(app, std::move(scene));
  // Canvas 0..100 x 0..200, view 200 high around (0, 0): u = 1, the origin at (50, 100).
  app.current()->view_height = 200.0;
  float top = 1e9f, bottom = -1e9f;
  for (const ImDrawVert& v : canvas_frame(app, ImVec2(0, 0), ImVec2(100, 200)))
    if (v.col == IM_COL32(204, 10, 10, 255)) top = std::min(top, v.pos.y), bottom = std::max(bottom, v.pos.y);
  EXPECT_NEAR(top, 100.0f - 800.0f, 1.0f);
  EXPECT_NEAR(bottom, 100.0f, 1.0f);
}

// A drag pans the view unless a measurement is active; the wheel zooms about
// the pointer either way (one notch is 40 pixels: a factor of exp(0.08)).
TEST(CanvasFrame, DragPansOnlyWhileNotMeasuringAndTheWheelAlwaysZooms) {
  for (const bool measuring : {false, true}) {
    SCOPED_TRACE(measuring);
    CanvasContext context;
    ViewerApp app;
    show_scene(app, render::Scene{});
    ViewerDocument& document = *app.current();
    document.view_height = 100.0;  // u = 1 on the 100-pixel canvas, origin at (100, 50)
    if (measuring) app.measuring.measure_mode = kMeasureDistance;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(100, 50);
    canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));  // the window is hovered from the next frame on
    io.MouseDown[0] = true;
    canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
    io.MousePos = ImVec2(120, 40);
    canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
    if (measuring) {
      EXPECT_EQ(document.view_center, (geom::Vec2{0, 0}));
    } else {
      EXPECT_EQ(document.view_center, (geom::Vec2{-20, -10}));
    }
    io.MouseDown[0] = false;
    canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
    const geom::Vec2 before = document.view_center;
    // The drawing point under the pointer at (120, 40) stays there.
    const geom::Vec2 under{before.x + 20.0, before.y + 10.0};
    io.MouseWheel = 1.0f;
    canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
    io.MouseWheel = 0.0f;
    EXPECT_NEAR(document.view_height, 100.0 / std::exp(0.08), 1e-9);
    const double u = document.view_height / 100.0;
    EXPECT_NEAR(document.view_center.x + 20.0 * u, under.x, 1e-9);
    EXPECT_NEAR(document.view_center.y + 10.0 * u, under.y, 1e-9);

    // With the pointer off the canvas the wheel zooms nothing.
    const double height = document.view_height;
    io.MousePos = ImVec2(600, 400);
    canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
    io.MouseWheel = 1.0f;
    canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
    io.MouseWheel = 0.0f;
    EXPECT_EQ(document.view_height, height);
  }
}

// The frame that zooms paints with the zoomed view: a layout's paper 100 wide,
// seen 100 units high on a 100-pixel canvas, is 100 * exp(0.08) pixels wide
// after one notch about the canvas centre.
TEST(CanvasFrame, TheZoomingFramePaintsTheNewView) {
  CanvasContext context;
  ViewerApp app;
  render::Scene scene;
  scene.paper.present = true;
  scene.paper.size = {100.0, 50.0};
  show_scene(app, std::move(scene), true);
  app.current()->view_height = 100.0;
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(100, 50);
  canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
  io.MouseWheel = 1.0f;
  const auto vertices = canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
  io.MouseWheel = 0.0f;
  float right = -1e9f;
  for (const ImDrawVert& v : of_colour(vertices, app.colors.paper)) right = std::max(right, v.pos.x);
  EXPECT_NEAR(right, 100.0f + 100.0f * static_cast<float>(std::exp(0.08)), 1e-3f);
}

// The pointer over the canvas gives the drawing point under it; off the
// canvas there is none.
TEST(CanvasFrame, CursorPositionFollowsThePointer) {
  CanvasContext context;
  ViewerApp app;
  show_scene(app, render::Scene{});
  ViewerDocument& document = *app.current();
  document.view_center = {5, 7};
  document.view_height = 100.0;  // u = 1 on the 100-pixel canvas, the centre at (100, 50)
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(120, 40);
  canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
  canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
  ASSERT_TRUE(app.cursor_position);
  EXPECT_EQ(*app.cursor_position, (geom::Vec2{25, 17}));
  io.MousePos = ImVec2(600, 400);
  canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
  EXPECT_FALSE(app.cursor_position);
}

// While the radius tool is on, a click picks a circle whose curve lies within
// four pixels of the pointer; one five pixels off gives only the prompt.
TEST(CanvasFrame, RadiusClickPicksWithinFourPixels) {
  struct Case {
    float x;  // the pointer's screen x on the canvas's middle row
    bool picked;
  };
  for (const Case c : {Case{123.0f, true}, Case{125.5f, false}}) {
    SCOPED_TRACE(c.x);
    CanvasContext context;
    ViewerApp app;
    doc::Drawing drawing;
    doc::Circle circle;
    circle.radius = 20.0;
    drawing.model.insert(doc::Entity{circle, {}, doc::Handle{0x30}});
    OpenedSheets opened;
    opened.path = "plan.dxf";
    opened.drawing = std::make_shared<doc::Drawing>(std::move(drawing));
    add_document(app, make_document(std::move(opened)));
    ViewerDocument& document = *app.current();
    document.sheets[0].scene = render::Scene{};
    document.sheets[0].buffers = std::make_shared<SceneBuffers>();
    app.fit_requested = false;
    document.view_height = 100.0;  // u = 1 on the 100-pixel canvas, the origin at (100, 50)
    app.measuring.measure_mode = kMeasureRadius;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(c.x, 50);
    canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
    io.MouseDown[0] = true;
    canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
    io.MouseDown[0] = false;
    canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
    if (c.picked) {
      ASSERT_TRUE(app.measuring.measurement);
      EXPECT_EQ(app.measuring.measurement->value, 20.0);
    } else {
      EXPECT_FALSE(app.measuring.measurement);
      EXPECT_EQ(app.status_line, std::string(tr(app.language, 59)));
    }
  }
}

// A found entity that is a single point gets the 6 x 6 box grown around it with a
// 2-pixel stroke outside; the measuring points get their path and dots.
TEST(CanvasFrame, HighlightBoxAndMeasuringOverlay) {
  CanvasContext context;
  ViewerApp app;
  doc::Drawing drawing;
  doc::Line dot;
  dot.start = dot.end = {10.0, 5.0, 0.0};
  drawing.model.insert(doc::Entity{dot, {}, doc::Handle{0x2A}});
  doc::Line slant;
  slant.start = {10.0, 5.0, 0.0};
  slant.end = {30.0, 15.0, 0.0};
  drawing.model.insert(doc::Entity{slant, {}, doc::Handle{0x2C}});
  doc::Insert unknown;  // a reference to a block that is not there: no extents
  unknown.block_name = "missing";
  drawing.model.insert(doc::Entity{unknown, {}, doc::Handle{0x2D}});
  OpenedSheets opened;
  opened.path = "plan.dxf";
  opened.drawing = std::make_shared<doc::Drawing>(std::move(drawing));
  add_document(app, make_document(std::move(opened)));
  ViewerDocument& document = *app.current();
  document.sheets[0].scene = render::Scene{};
  document.sheets[0].buffers = std::make_shared<SceneBuffers>();
  app.fit_requested = false;
  document.view_height = 100.0;  // u = 1 on a 100-pixel canvas, origin at (100, 50)
  app.highlight = doc::Handle{0x2A};
  std::vector<ImDrawVert> accent = of_colour(canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100)), app.colors.accent);
  ASSERT_FALSE(accent.empty());
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const ImDrawVert& v : accent) {
    x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
    y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
  }
  // (10, 5) is at (110, 45): the box 107..113 x 42..48 with its stroke outside reaches
  // 105..115 x 40..50.
  EXPECT_NEAR(x0, 105.0f, 0.02f);
  EXPECT_NEAR(x1, 115.0f, 0.02f);
  EXPECT_NEAR(y0, 40.0f, 0.02f);
  EXPECT_NEAR(y1, 50.0f, 0.02f);
  // The box's corners are rounded by 2, so the stroke outside it is rounded by 4
  // on its outer edge: near the top-left corner no stroke vertex lies farther
  // than 4 pixels from the corner's centre (109, 44).
  for (const ImDrawVert& v : accent) {
    if (v.pos.x < 109.0f && v.pos.y < 44.0f) {
      EXPECT_LE(std::hypot(v.pos.x - 109.0f, v.pos.y - 44.0f), 4.0f + 0.02f) << v.pos.x << " " << v.pos.y;
    }
  }

  // A line from (10, 5) to (30, 15) lies at 110..130 x 35..45: its box with
  // the stroke outside reaches 105..135 x 30..50.
  app.highlight = doc::Handle{0x2C};
  accent = of_colour(canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100)), app.colors.accent);
  ASSERT_FALSE(accent.empty());
  x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const ImDrawVert& v : accent) {
    x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
    y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
  }
  EXPECT_NEAR(x0, 105.0f, 0.02f);
  EXPECT_NEAR(x1, 135.0f, 0.02f);
  EXPECT_NEAR(y0, 30.0f, 0.02f);
  EXPECT_NEAR(y1, 50.0f, 0.02f);

  app.highlight = doc::Handle{0x2B};  // not in this space: no box
  EXPECT_TRUE(of_colour(canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100)), app.colors.accent).empty());
  app.highlight = doc::Handle{0x2D};  // empty extents: no box
  EXPECT_TRUE(of_colour(canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100)), app.colors.accent).empty());

  app.highlight.reset();
  app.measuring.measure_points = {{-50.0, 0.0}};
  const std::size_t dot_only =
      of_colour(canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100)), app.colors.accent).size();
  EXPECT_GT(dot_only, 0u);
  app.measuring.measure_points.push_back({50.0, 0.0});
  const std::size_t with_path =
      of_colour(canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100)), app.colors.accent).size();
  EXPECT_GT(with_path, 2 * dot_only);  // two dots and the path between them
  // The dot at (-50, 0) is a circle of radius 3 around (50, 50).
  float left = 1e9f, right = -1e9f;
  app.measuring.measure_points = {{-50.0, 0.0}};
  for (const ImDrawVert& v : of_colour(canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100)), app.colors.accent))
    left = std::min(left, v.pos.x), right = std::max(right, v.pos.x);
  EXPECT_NEAR(left, 47.0f, 0.01f);
  EXPECT_NEAR(right, 53.0f, 0.01f);
  // Three points: an open path of two segments (four vertices each as plain
  // quads), not closed back to the first point, also in area mode.
  app.measuring.measure_mode = kMeasureArea;
  app.measuring.measure_points = {{-50.0, 0.0}, {0.0, 30.0}, {50.0, 0.0}};
  const std::size_t three =
      of_colour(canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100)), app.colors.accent).size();
  EXPECT_EQ(three, 3 * dot_only + 2 * 4);
}

// The values the status bar shows: written for a canvas at least a pixel each way,
// left alone for a thinner one; the notices of the scene in their order.
TEST(CanvasFrame, StatusValuesDisplayWindowAndNotices) {
  CanvasContext context;
  ViewerApp app;
  render::Scene scene;
  scene.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  render::SceneItem image;
  image.kind = render::SceneItemKind::Image;
  image.count = 4;
  scene.items = {image};
  scene.bounds.add({0, 0});
  scene.bounds.add({200, 50});
  show_scene(app, std::move(scene));
  ViewerDocument& document = *app.current();
  document.view_center = {10, 20};
  document.view_height = 105.0;

  app.zoom_percent = 42.0;
  for (const ImVec2 max : {ImVec2(200, 0.5f), ImVec2(0.5f, 100)}) {
    EXPECT_TRUE(canvas_frame(app, ImVec2(0, 0), max).empty());
    EXPECT_EQ(app.zoom_percent, 42.0);
    EXPECT_FALSE(document.display_window);
    EXPECT_EQ(app.status_line, "");
  }

  canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));  // aspect 2: a fit is 105 high
  EXPECT_NEAR(app.zoom_percent, 100.0, 1e-9);
  ASSERT_TRUE(document.display_window);
  EXPECT_EQ(*document.display_window, (std::array<double, 4>{-95, -32.5, 115, 72.5}));
  EXPECT_EQ(app.status_line, std::string(tr(app.language, 24)));
  EXPECT_FALSE(app.cursor_position);  // not hovered

  document.scene_incomplete = true;
  canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
  EXPECT_EQ(app.status_line, std::string(tr(app.language, 24)) + " " + std::string(tr(app.language, 23)));
}

// A layout sheet leaves the model's display window as it was; without a
// notice the status line keeps its text; a requested fit is done once.
TEST(CanvasFrame, LayoutKeepsTheDisplayWindowAndNoNoticeKeepsTheStatusLine) {
  CanvasContext context;
  ViewerApp app;
  render::Scene scene;
  scene.paper.present = true;
  scene.paper.size = {200.0, 50.0};
  scene.bounds.add({0, 0});
  scene.bounds.add({200, 50});
  show_scene(app, std::move(scene), true);
  ViewerDocument& document = *app.current();
  app.status_line = "Plotted";
  app.fit_requested = true;
  canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
  EXPECT_FALSE(app.fit_requested);
  EXPECT_FALSE(document.display_window);
  EXPECT_EQ(app.status_line, "Plotted");
  // The fit is not done again: the scene's fit is 105 units high at aspect 2.
  document.view_height = 52.5;
  canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
  EXPECT_EQ(document.view_height, 52.5);
  EXPECT_NEAR(app.zoom_percent, 200.0, 1e-9);
}

// The border closes the painting: a 1-pixel outline in the border colour on
// the inside of the canvas box.
TEST(CanvasFrame, BorderInsideTheCanvasBox) {
  CanvasContext context;
  ViewerApp app;
  show_scene(app, render::Scene{});
  app.current()->view_height = 1e9;  // no grid
  const auto border = of_colour(canvas_frame(app, ImVec2(10, 20), ImVec2(210, 120)), app.colors.canvas_border);
  ASSERT_FALSE(border.empty());
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const ImDrawVert& v : border) {
    x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
    y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
  }
  EXPECT_NEAR(x0, 10.0f, 0.05f);
  EXPECT_NEAR(x1, 210.0f, 0.05f);
  EXPECT_NEAR(y0, 20.0f, 0.05f);
  EXPECT_NEAR(y1, 120.0f, 0.05f);
}

// A point of the contrast colour is black on a layout's light paper and white
// on the dark model space, as the sheet's lines are.
TEST(CanvasFrame, ContrastPointsFollowWhatTheSheetLiesOn) {
  for (const bool layout : {false, true}) {
    SCOPED_TRACE(layout);
    CanvasContext context;
    ViewerApp app;
    render::Scene scene;
    scene.paper.present = layout;
    scene.paper.size = {10.0, 10.0};
    scene.points = {{-20.0, -20.0}};
    render::SceneItem point;
    point.kind = render::SceneItemKind::Point;
    point.count = 1;
    point.contrast = 1;
    scene.items.push_back(point);
    show_scene(app, std::move(scene), layout);
    app.current()->view_height = 100.0;
    const auto vertices = canvas_frame(app, ImVec2(0, 0), ImVec2(200, 100));
    const ImU32 expected = layout ? IM_COL32(0, 0, 0, 255) : IM_COL32(255, 255, 255, 255);
    const bool found = std::any_of(vertices.begin(), vertices.end(), [&](const ImDrawVert& v) {
      return v.col == expected && std::abs(v.pos.x - 80.0f) <= 2.01f && std::abs(v.pos.y - 70.0f) <= 2.01f;
    });
    EXPECT_TRUE(found);
  }
}

// With no drawing the two-line hint is drawn in the weak text colour and nothing
// else is written.
TEST(CanvasFrame, HintWithoutADrawing) {
  CanvasContext context;
  ViewerApp app;
  app.zoom_percent = 42.0;
  const auto vertices = canvas_frame(app, ImVec2(0, 0), ImVec2(400, 300));
  EXPECT_FALSE(of_colour(vertices, app.colors.weak_text).empty());
  EXPECT_EQ(app.zoom_percent, 42.0);
}

}  // namespace
}  // namespace vorn::ui
