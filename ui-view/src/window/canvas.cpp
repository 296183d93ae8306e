// The canvas: view mapping, pan and wheel zoom, the grid and paper, the GPU
// pass that draws the sheet's scene, the search highlight, the measuring
// overlay and the values the status bar shows.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>

#include "canvas_view_p.h"
#include "frame_p.h"
#include "scene_buffers.h"
#include "vorn/doc/extents.h"

namespace vorn::ui {
namespace {

constexpr float kHintSize = 16.0f;

std::uint32_t packed(Rgba c) { return c.r | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16); }

struct GpuPass {
  SceneBuffers* buffers = nullptr;
  double cx = 0, cy = 0, sx = 0, sy = 0;
  ImVec2 min, max;
  bool lineweights = false;
};

// Passes live until the frame's draw data is rendered.
std::deque<GpuPass> g_passes;

void draw_scene_pass(const ImDrawList*, const ImDrawCmd* cmd) {
  const GpuPass& pass = *static_cast<const GpuPass*>(cmd->UserCallbackData);
  const ImGuiIO& io = ImGui::GetIO();
  const float scale_x = io.DisplayFramebufferScale.x, scale_y = io.DisplayFramebufferScale.y;
  const int fb_h = static_cast<int>(io.DisplaySize.y * scale_y);
  const int x = static_cast<int>(pass.min.x * scale_x), w = static_cast<int>((pass.max.x - pass.min.x) * scale_x);
  const int h = static_cast<int>((pass.max.y - pass.min.y) * scale_y);
  const int y = fb_h - static_cast<int>(pass.max.y * scale_y);
  glViewport(x, y, w, h);
  glScissor(x, y, w, h);
  // Panning by whole pixels reuses the offscreen image of the scene.
  pass.buffers->draw_cached(pass.cx, pass.cy, pass.sx, pass.sy, pass.lineweights, x, y, w, h);
}

struct Mapping {
  double u, sx0, sy0, cx, cy;
  ImVec2 to_screen(double x, double y) const {
    return ImVec2(static_cast<float>(sx0 + (x - cx) / u), static_cast<float>(sy0 - (y - cy) / u));
  }
  geom::Vec2 to_drawing(double sx, double sy) const { return {cx + (sx - sx0) * u, cy + (sy0 - sy) * u}; }
};

Mapping mapping(const ViewerDocument& d, ImVec2 min, ImVec2 max) {
  Mapping m;
  const CanvasMapping c = canvas_mapping(d.view_height, min.x, min.y, max.x, max.y);
  m.u = c.u;
  m.sx0 = c.sx0;
  m.sy0 = c.sy0;
  m.cx = d.view_center.x;
  m.cy = d.view_center.y;
  return m;
}

void draw_grid(ImDrawList* list, const Mapping& m, const ViewerDocument& d, ImVec2 min, ImVec2 max, ImU32 color) {
  const double step = grid_step(d.view_height);
  if (!(step / m.u >= 4.0) || !std::isfinite(step)) return;
  const double half_w = (max.x - min.x) * m.u / 2.0, half_h = (max.y - min.y) * m.u / 2.0;
  // Lines are counted by index, at most one per 4 pixels: far from the origin x + step can
  // round back to x, and adding the step would then never reach the end.
  const auto lines = [&](double centre, double half, float pixels, auto&& draw) {
    const double first = std::floor((centre - half) / step) * step;
    const std::int64_t most = static_cast<std::int64_t>(pixels / 4.0f) + 2;
    for (std::int64_t k = 0; k < most; ++k) {
      const double v = first + static_cast<double>(k) * step;
      if (!(v <= centre + half)) break;
      draw(v);
    }
  };
  lines(m.cx, half_w, max.x - min.x, [&](double x) {
    const float sx = static_cast<float>((x - m.cx) / m.u + m.sx0);
    list->AddLine(ImVec2(sx, min.y), ImVec2(sx, max.y), color, 1.0f);
  });
  lines(m.cy, half_h, max.y - min.y, [&](double y) {
    const float sy = static_cast<float>(m.sy0 - (y - m.cy) / m.u);
    list->AddLine(ImVec2(min.x, sy), ImVec2(max.x, sy), color, 1.0f);
  });
}

ImU32 item_color(const render::SceneItem& item, Rgba background) {
  const std::uint32_t rgb = item.display_color(packed(background));
  return IM_COL32(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF, item_alpha(item.transparency));
}

// Points and construction lines: few, painted by the toolkit over the GPU pass
// (so after every line and fill of the scene, whatever their place in the list).
void draw_special_items(ImDrawList* list, const Mapping& m, const render::Scene& scene,
                        const std::vector<std::uint32_t>& items, Rgba background, ImVec2 min, ImVec2 max) {
  const float longest = 4.0f * std::max(max.x - min.x, max.y - min.y);
  for (std::uint32_t index : items) {
    const render::SceneItem& item = scene.items[index];
    const auto pts = scene.item_points(item);
    if (pts.empty()) continue;
    const ImU32 color = item_color(item, background);
    const ImVec2 p = m.to_screen(pts[0].x, pts[0].y);
    if (item.kind == render::SceneItemKind::Point) {
      if (p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y) list->AddCircleFilled(p, 2.0f, color);
      continue;
    }
    const geom::Vec2 d = pts.size() > 1 ? pts[1] : geom::Vec2{0.0, 0.0};
    if (d.x == 0.0 && d.y == 0.0) continue;
    const float ex = static_cast<float>(d.x / m.u), ey = static_cast<float>(-d.y / m.u);
    const float l = std::max(std::hypot(ex, ey), 1e-6f);
    const ImVec2 e(ex * longest / l, ey * longest / l);
    const bool ray = (item.construction_flags & 1u) != 0;
    list->AddLine(ray ? p : ImVec2(p.x - e.x, p.y - e.y), ImVec2(p.x + e.x, p.y + e.y), color, 1.0f);
  }
}

// Paints one sheet's scene: the background, the grid and the paper, its mesh
// (built on first use and kept with the sheet) as a GPU pass of the draw list,
// its points and construction lines, then the border; gives the number of
// image items it met. The lines and fills go to the GPU once rather than to
// the toolkit as shapes every frame, so that a drawing of millions of
// segments still pans and zooms at frame rate.
std::uint64_t paint_scene(ImDrawList* list, const Mapping& m, const ViewerDocument& document,
                          SheetEntry& sheet, const render::Scene& scene, const ViewerColors& colors,
                          bool lineweights, ImVec2 min, ImVec2 max) {
  list->AddRectFilled(min, max, to_u32(colors.canvas_background));
  draw_grid(list, m, document, min, max, to_u32(colors.grid));
  if (scene.paper.present) {
    const double W = scene.paper.size.x, H = scene.paper.size.y;
    const ImVec2 a = m.to_screen(std::min(W, 0.0), std::min(H, 0.0));
    const ImVec2 b = m.to_screen(std::max(W, 0.0), std::max(H, 0.0));
    const ImVec2 corners[4] = {a, ImVec2(b.x, a.y), b, ImVec2(a.x, b.y)};
    list->AddConvexPolyFilled(corners, 4, to_u32(colors.paper));
    list->AddPolyline(corners, 4, to_u32(colors.paper_outline), ImDrawFlags_Closed, 1.0f);
  }
  if (!sheet.buffers) {
    auto buffers = std::make_shared<SceneBuffers>();
    buffers->upload(
        scene_mesh(scene, scene_ground(scene, packed(colors.canvas_background), packed(colors.paper))));
    sheet.buffers = std::move(buffers);
  }
  const float w = max.x - min.x, h = max.y - min.y;
  const double sy = 2.0 / valid_view_height(document.view_height);
  g_passes.push_back(GpuPass{sheet.buffers.get(), document.view_center.x, document.view_center.y, sy * h / w,
                             sy, min, max, lineweights});
  list->AddCallback(draw_scene_pass, &g_passes.back());
  list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  // A layout's items, masks included, are shown against its paper.
  const Rgba ground = scene.paper.present ? colors.paper : colors.canvas_background;
  draw_special_items(list, m, scene, sheet.buffers->special_items, ground, min, max);
  // The border ends the painting; the highlight and the measuring overlay lie over it.
  list->AddRect(min, max, to_u32(colors.canvas_border), 0.0f, 0, 1.0f);
  return sheet.buffers->image_count;
}

}  // namespace

CanvasFrame draw_canvas(ViewerApp& app, ImVec2 min, ImVec2 max) {
  CanvasFrame frame{min, max, false};
  const float w = max.x - min.x, h = max.y - min.y;
  if (w < 1.0f || h < 1.0f) return frame;
  ImGui::SetCursorScreenPos(min);
  ImGui::InvisibleButton("viewer-canvas", ImVec2(w, h));
  const bool hovered = ImGui::IsItemHovered();
  const bool dragged = ImGui::IsItemActive();
  const ImGuiIO& io = ImGui::GetIO();
  const bool clicked = ImGui::IsItemDeactivated() && io.MouseDragMaxDistanceSqr[0] < io.MouseDragThreshold * io.MouseDragThreshold;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->PushClipRect(min, max, true);
  const ViewerColors& colors = app.colors;
  ViewerDocument* document = app.current();
  if (document == nullptr) {
    const std::string hint = std::string(tr(app.language, 15)) + "\n" + std::string(tr(app.language, 16));
    // The hint is laid out at 16 pixels in the proportional font, centred in the canvas.
    ImFont* font = ImGui::GetFont();
    const ImVec2 size = font->CalcTextSizeA(kHintSize, FLT_MAX, 0.0f, hint.c_str());
    list->AddText(font, kHintSize, ImVec2((min.x + max.x - size.x) / 2, (min.y + max.y - size.y) / 2),
                  to_u32(colors.weak_text), hint.c_str());
    list->PopClipRect();
    return frame;
  }
  frame.shown = true;
  const double aspect = static_cast<double>(w) / static_cast<double>(h);
  if (app.fit_requested) {
    fit_view(*document, aspect);
    app.fit_requested = false;
  }
  Mapping m = mapping(*document, min, max);
  if (dragged && app.measuring.measure_mode == kMeasureNone)
    drag_pan(document->view_center, io.MouseDelta.x, io.MouseDelta.y, m.u);
  // One wheel notch counts as 40 pixels of scrolling.
  if (const double dy = hovered ? static_cast<double>(io.MouseWheel) * 40.0 : 0.0; std::abs(dy) > 1.1920929e-7) {
    const geom::Vec2 centre{m.sx0, m.sy0};
    const geom::Vec2 anchor = ImGui::IsMousePosValid() ? geom::Vec2{io.MousePos.x, io.MousePos.y} : centre;
    wheel_zoom(document->view_center, document->view_height, dy, anchor, centre, static_cast<double>(h));
  }
  m = mapping(*document, min, max);
  if (app.measuring.measure_mode != kMeasureNone && clicked && ImGui::IsMousePosValid()) {
    const geom::Vec2 p = m.to_drawing(io.MousePos.x, io.MousePos.y);
    measure_click(app.measuring, sheet_store(*document), p, 4.0 * m.u, app.language, app.status_line);
  }
  std::optional<geom::Extents> highlight;
  if (app.highlight && document->current_sheet < document->sheets.size()) {
    if (const doc::ObjectStore* store = sheet_store(*document)) {
      if (const doc::SharedEntity entity = store->get(*app.highlight)) {
        doc::BlockSummaryCache cache;
        highlight = doc::entity_extents(*document->drawing, *entity, 0, false, cache);
      }
    }
  }
  const render::Scene& scene = sheet_scene(*document);
  SheetEntry& sheet = document->sheets[current_sheet_index(*document)];
  const std::uint64_t image_count =
      paint_scene(list, m, *document, sheet, scene, colors, app.show_lineweights, min, max);
  if (highlight && highlight->max_x >= highlight->min_x && highlight->max_y >= highlight->min_y) {
    const ImVec2 a = m.to_screen(highlight->min_x, highlight->max_y);
    const ImVec2 b = m.to_screen(highlight->max_x, highlight->min_y);
    // The box grown by 3 pixels with a 2-pixel stroke outside it: the toolkit centres strokes on
    // the path and runs a rectangle's path half a pixel inside the corners it is given, so the
    // corners go 4.5 pixels out for a path 4 pixels out; that path's corners are rounded by 3
    // so that the stroke's inner edge keeps the box's corner radius of 2.
    list->AddRect(ImVec2(a.x - 4.5f, a.y - 4.5f), ImVec2(b.x + 4.5f, b.y + 4.5f), to_u32(colors.accent), 3.0f, 0,
                  2.0f);
  }
  if (!app.measuring.measure_points.empty()) {
    std::vector<ImVec2> pts;
    for (const geom::Vec2& p : app.measuring.measure_points) pts.push_back(m.to_screen(p.x, p.y));
    if (pts.size() >= 2) list->AddPolyline(pts.data(), static_cast<int>(pts.size()), to_u32(colors.accent), 0, 1.5f);
    for (const ImVec2& p : pts) list->AddCircleFilled(p, 3.0f, to_u32(colors.accent));
  }
  list->PopClipRect();

  if (hovered && ImGui::IsMousePosValid())
    app.cursor_position = m.to_drawing(io.MousePos.x, io.MousePos.y);
  else
    app.cursor_position.reset();
  app.zoom_percent = zoom_percent(scene.bounds, aspect, document->view_height);
  if (!sheet.layout) document->display_window = visible_window(document->view_center, document->view_height, aspect);
  std::string notices;
  if (image_count > 0) notices = std::string(tr(app.language, 24));
  if (document->scene_incomplete) notices += (notices.empty() ? "" : " ") + std::string(tr(app.language, 23));
  if (!notices.empty()) app.status_line = notices;
  return frame;
}

void end_canvas_frame() { g_passes.clear(); }

}  // namespace vorn::ui
