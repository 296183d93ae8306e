#include "vorn/ui/window.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "opening_job.h"
#include "scene_buffers.h"
#include "vorn/render/build.h"

namespace vorn::ui {
namespace {

constexpr std::uint8_t kBackground[3] = {33, 40, 48};
constexpr std::uint32_t kBackgroundPacked = 33u | (40u << 8) | (48u << 16);
constexpr double kMinViewHeight = 1e-9;
constexpr double kMaxViewHeight = 1e18;

struct SheetEntry {
  std::optional<std::string> layout;  // none: model space
  std::optional<render::Scene> scene;
  std::unique_ptr<SceneBuffers> buffers;
};

struct ViewerDocument {
  std::filesystem::path path;
  std::shared_ptr<doc::Drawing> drawing;
  std::vector<SheetEntry> sheets;
  std::size_t current_sheet = 0;
  double centre_x = 0.0, centre_y = 0.0;
  double view_height = 1.0;
  bool needs_fit = true;
};

struct ViewerApp {
  std::vector<std::unique_ptr<ViewerDocument>> documents;
  std::size_t current_document = 0;
  std::optional<OpeningJob> opening_job;
  std::deque<std::filesystem::path> pending_paths;
  std::string status_line;
};

void request_open(ViewerApp& app, std::filesystem::path path) {
  if (app.opening_job) {
    app.pending_paths.push_back(std::move(path));
    return;
  }
  app.status_line.clear();
  app.opening_job.emplace(std::move(path));
}

void add_document(ViewerApp& app, OpenedSheets opened) {
  auto document = std::make_unique<ViewerDocument>();
  document->path = std::move(opened.path);
  document->drawing = std::move(opened.drawing);
  document->sheets.push_back(SheetEntry{});
  for (std::string& name : opened.layouts) {
    SheetEntry sheet;
    sheet.layout = std::move(name);
    document->sheets.push_back(std::move(sheet));
  }
  app.documents.push_back(std::move(document));
  app.current_document = app.documents.size() - 1;
}

void poll_opening(ViewerApp& app) {
  if (!app.opening_job) return;
  std::optional<OpeningOutcome> outcome = app.opening_job->take_outcome();
  if (!outcome) return;
  app.opening_job.reset();
  switch (outcome->kind) {
    case OpeningOutcome::Kind::Opened:
      add_document(app, std::move(*outcome->document));
      app.status_line.clear();
      break;
    case OpeningOutcome::Kind::Cancelled:
      app.status_line = "Opening cancelled";
      app.pending_paths.clear();
      break;
    case OpeningOutcome::Kind::Failed:
      app.status_line = "Could not open the drawing: " + outcome->message;
      break;
  }
  if (!app.pending_paths.empty()) {
    std::filesystem::path next = std::move(app.pending_paths.front());
    app.pending_paths.pop_front();
    request_open(app, std::move(next));
  }
}

const char* stage_text(int stage) {
  switch (stage) {
    case 1: return "Decoding the drawing…";
    case 2: return "Preparing the sheets…";
    default: return "Reading the file…";
  }
}

std::string sheet_label(const SheetEntry& sheet) { return sheet.layout ? *sheet.layout : std::string("Model"); }

// Builds and uploads the sheet's scene the first time it is shown.
void ensure_scene(ViewerDocument& document, SheetEntry& sheet) {
  if (sheet.scene) return;
  const doc::Space space = sheet.layout ? doc::Space::paper(*sheet.layout) : doc::Space::model();
  sheet.scene = render::build_scene(*document.drawing, space, render::SceneOptions{}, render::kModeScreen);
  sheet.buffers = std::make_unique<SceneBuffers>();
  sheet.buffers->upload(scene_mesh(*sheet.scene, kBackgroundPacked));
}

void fit(ViewerDocument& document, const SheetEntry& sheet, double aspect) {
  render::SceneBounds box = sheet.scene ? sheet.scene->bounds : render::SceneBounds{};
  if (sheet.scene && sheet.scene->paper.present) {
    box.add({0.0, 0.0});
    box.add(sheet.scene->paper.size);
  }
  if (!box.valid()) {
    document.centre_x = document.centre_y = 0.0;
    document.view_height = 1.0;
    return;
  }
  document.centre_x = (box.min_x + box.max_x) * 0.5;
  document.centre_y = (box.min_y + box.max_y) * 0.5;
  const double height = std::max(box.max_y - box.min_y, (box.max_x - box.min_x) / std::max(aspect, 1e-6)) * 1.05;
  document.view_height = std::clamp(height > 0.0 ? height : 1.0, kMinViewHeight, kMaxViewHeight);
}

struct CanvasRect {
  float x = 0, y = 0, w = 0, h = 0;
};

// Pan by dragging, zoom with the wheel about the pointer, Home fits.
void navigate(ViewerDocument& document, const SheetEntry& sheet, const CanvasRect& rect, bool hovered, bool active) {
  const ImGuiIO& io = ImGui::GetIO();
  if (rect.h <= 0.0f || rect.w <= 0.0f) return;
  const double upp = document.view_height / rect.h;
  if (active && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
    document.centre_x -= io.MouseDelta.x * upp;
    document.centre_y += io.MouseDelta.y * upp;
  }
  if (hovered && io.MouseWheel != 0.0f) {
    const double px = io.MousePos.x - (rect.x + rect.w * 0.5);
    const double py = (rect.y + rect.h * 0.5) - io.MousePos.y;
    const double wx = document.centre_x + px * upp;
    const double wy = document.centre_y + py * upp;
    const double factor = std::pow(1.2, -static_cast<double>(io.MouseWheel));
    document.view_height = std::clamp(document.view_height * factor, kMinViewHeight, kMaxViewHeight);
    const double new_upp = document.view_height / rect.h;
    document.centre_x = wx - px * new_upp;
    document.centre_y = wy - py * new_upp;
  }
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Home), false)) fit(document, sheet, rect.w / rect.h);
}

// Lays out the tabs, canvas and status bar; returns the canvas rectangle and
// the sheet to paint.
std::pair<CanvasRect, SheetEntry*> layout_frame(ViewerApp& app) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::Begin("##viewer", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoSavedSettings);
  ViewerDocument* document = nullptr;
  bool fit_clicked = ImGui::Button("Fit");
  if (!app.documents.empty() && ImGui::BeginTabBar("##documents")) {
    for (std::size_t i = 0; i < app.documents.size(); ++i) {
      const std::string label = app.documents[i]->path.filename().string() + "##doc" + std::to_string(i);
      if (ImGui::BeginTabItem(label.c_str())) {
        app.current_document = i;
        ImGui::EndTabItem();
      }
    }
    ImGui::EndTabBar();
    document = app.documents[app.current_document].get();
  }
  if (document && ImGui::BeginTabBar("##sheets")) {
    for (std::size_t i = 0; i < document->sheets.size(); ++i) {
      const std::string label = sheet_label(document->sheets[i]) + "##sheet" + std::to_string(i);
      if (ImGui::BeginTabItem(label.c_str())) {
        if (document->current_sheet != i) document->needs_fit = true;
        document->current_sheet = i;
        ImGui::EndTabItem();
      }
    }
    ImGui::EndTabBar();
  }
  const float status_height = ImGui::GetFrameHeightWithSpacing();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  CanvasRect rect{origin.x, origin.y, std::max(avail.x, 1.0f), std::max(avail.y - status_height, 1.0f)};
  ImGui::InvisibleButton("##canvas", ImVec2(rect.w, rect.h));
  const bool hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  SheetEntry* sheet = nullptr;
  if (document) {
    sheet = &document->sheets[document->current_sheet];
    ensure_scene(*document, *sheet);
    if (document->needs_fit || fit_clicked) {
      fit(*document, *sheet, rect.w / rect.h);
      document->needs_fit = false;
    }
    navigate(*document, *sheet, rect, hovered, active);
  }
  std::string status = app.status_line;
  if (app.opening_job) status = std::string(stage_text(app.opening_job->stage())) + " " + app.opening_job->path().string();
  ImGui::TextUnformatted(status.c_str());
  ImGui::End();
  return {rect, sheet};
}

std::size_t count_drawn_pixels(const CanvasRect& rect, int fb_height, float scale) {
  const int x = static_cast<int>(rect.x * scale), w = static_cast<int>(rect.w * scale);
  const int h = static_cast<int>(rect.h * scale);
  const int y = fb_height - static_cast<int>((rect.y + rect.h) * scale);
  if (w <= 0 || h <= 0) return 0;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, std::max(y, 0), w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  std::size_t drawn = 0;
  for (std::size_t i = 0; i < pixels.size(); i += 4)
    if (pixels[i] != kBackground[0] || pixels[i + 1] != kBackground[1] || pixels[i + 2] != kBackground[2]) ++drawn;
  return drawn;
}

}  // namespace

WindowOutcome run_viewer_window(const WindowRun& run) {
  WindowOutcome outcome;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "Error: %s\n", SDL_GetError());
    outcome.status = 1;
    return outcome;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window =
      SDL_CreateWindow("Vorn Viewer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 800,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!window || !context) {
    std::fprintf(stderr, "Error: %s\n", SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    outcome.status = 1;
    return outcome;
  }
  SDL_SetWindowMinimumSize(window, 640, 400);
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(1);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // the viewer stores nothing between runs
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window, context);
  ImGui_ImplOpenGL3_Init("#version 330 core");

  {
    ViewerApp app;
    for (const std::filesystem::path& path : run.files) request_open(app, path);

    bool running = true;
    for (std::uint32_t frame = 0; running; ++frame) {
      const bool last = run.frame_limit != 0 && frame + 1 >= run.frame_limit;
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        ImGui_ImplSDL2_ProcessEvent(&event);
        if (event.type == SDL_QUIT) running = false;
        if (event.type == SDL_DROPFILE) {
          request_open(app, event.drop.file);
          SDL_free(event.drop.file);
        }
      }
      poll_opening(app);
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplSDL2_NewFrame();
      ImGui::NewFrame();
      if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) && app.opening_job) app.opening_job->cancel();
      auto [rect, sheet] = layout_frame(app);
      ImGui::Render();

      int fb_w = 0, fb_h = 0;
      SDL_GL_GetDrawableSize(window, &fb_w, &fb_h);
      const float scale = ImGui::GetIO().DisplaySize.x > 0 ? fb_w / ImGui::GetIO().DisplaySize.x : 1.0f;
      glViewport(0, 0, fb_w, fb_h);
      glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      if (sheet && sheet->buffers) {
        const ViewerDocument& document = *app.documents[app.current_document];
        const int vx = static_cast<int>(rect.x * scale), vw = static_cast<int>(rect.w * scale);
        const int vh = static_cast<int>(rect.h * scale);
        const int vy = fb_h - static_cast<int>((rect.y + rect.h) * scale);
        glViewport(vx, vy, vw, vh);
        const double sy = 2.0 / document.view_height;
        const double sx = sy * rect.h / rect.w;
        sheet->buffers->draw(document.centre_x, document.centre_y, sx, sy);
        if (last) outcome.drawn_pixels = count_drawn_pixels(rect, fb_h, scale);
        glViewport(0, 0, fb_w, fb_h);
      }
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      SDL_GL_SwapWindow(window);
      if (app.opening_job) SDL_Delay(1);
      if (last) running = false;
    }
    outcome.open_documents = app.documents.size();
    // A job still running keeps its own copy of the channel and finishes alone.
  }

  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return outcome;
}

}  // namespace vorn::ui
