// The window's run: SDL2 + OpenGL 3.3 core + Dear ImGui set up on the main
// thread, the viewer state created once, then one frame after another until
// the window closes.
#include "vorn/ui/window.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "frame_p.h"
#include "frame_schedule_p.h"
#include "quit_signals_p.h"
#include "scene_buffers.h"
#include "vorn/base/text.h"
#include "vorn/base/utf8.h"
#include "vorn/dwg/bridge.h"
#include "vorn/ui/editor.h"
#include "vorn/ui/shortcuts.h"
#include "vorn/ui/startup.h"

namespace vorn::ui {

void apply_shortcut(ViewerApp& app, Shortcut shortcut, bool builtin_dialogs) {
  switch (shortcut) {
    case Shortcut::OpenFile:
      open_file_dialog(app, builtin_dialogs);
      break;
    case Shortcut::CloseDocument:
      if (!app.documents.empty()) close_current_document(app);
      break;
    case Shortcut::ShowSearch:
      app.show_search = true;
      break;
    case Shortcut::Print:
      if (const ViewerDocument* document = app.current()) app.print_job.refresh_from_document(*document);
      break;
    case Shortcut::ToggleLayers:
      app.show_layers = !app.show_layers;
      break;
    case Shortcut::Editor:
      editor_menu_entry(app);
      break;
    case Shortcut::About:
      app.show_about = true;
      break;
    case Shortcut::Fit:
      app.fit_requested = true;
      break;
    case Shortcut::FinishArea:
      if (app.measuring.measure_mode != kMeasureNone)
        if (const auto area = measured_area_text(app.measuring)) app.measuring.measurement = *area;
      break;
  }
}

void print_dialog_frame(ViewerApp& app, bool builtin_dialogs) {
  if (!app.print_job.open) return;
  if (ViewerDocument* document = app.current()) {
    if (auto message = print_dialog(app.print_job, *document, app.language, builtin_dialogs)) app.status_line = *message;
  } else {
    close_print_dialog(app.print_job);
  }
}

void take_file_choice(ViewerApp& app, FilePurpose purpose, std::vector<std::filesystem::path> paths) {
  if (paths.empty()) return;
  switch (purpose) {
    case FilePurpose::OpenDrawings:
      for (std::filesystem::path& path : paths) request_open(app, std::move(path));
      break;
    case FilePurpose::SavePdf:
      if (ViewerDocument* document = app.current())
        if (auto message = save_pdf_to(app.print_job, *document, app.language, paths.front())) app.status_line = *message;
      break;
    case FilePurpose::OpenPlotStyle: app.print_job.pending_file = PendingFile{0, paths.front()}; break;
    case FilePurpose::OpenPc3: app.print_job.pending_file = PendingFile{1, paths.front()}; break;
  }
}

std::string window_title(const ViewerApp& app) {
  std::string title(tr(app.language, 0));
  if (const ViewerDocument* document = app.current()) title = document_title(*document) + " — " + title;
  return title;
}

namespace {

bool key_pressed(SDL_Scancode code) { return ImGui::IsKeyPressed(static_cast<int>(code), true); }

void apply_shortcuts(ViewerApp& app, bool builtin_dialogs) {
  const ImGuiIO& io = ImGui::GetIO();
  static constexpr std::pair<ShortcutKey, SDL_Scancode> kKeys[] = {
      {ShortcutKey::O, SDL_SCANCODE_O},          {ShortcutKey::W, SDL_SCANCODE_W},
      {ShortcutKey::F, SDL_SCANCODE_F},          {ShortcutKey::P, SDL_SCANCODE_P},
      {ShortcutKey::L, SDL_SCANCODE_L},          {ShortcutKey::E, SDL_SCANCODE_E},
      {ShortcutKey::F1, SDL_SCANCODE_F1},        {ShortcutKey::Home, SDL_SCANCODE_HOME},
      {ShortcutKey::Enter, SDL_SCANCODE_RETURN}, {ShortcutKey::Enter, SDL_SCANCODE_KP_ENTER},
  };
  std::vector<ShortcutKey> pressed;
  for (const auto& [key, code] : kKeys)
    if (key_pressed(code)) pressed.push_back(key);
  if (pressed.empty()) return;
  const ShortcutInput input{pressed, io.KeyCtrl, io.KeyShift, io.WantTextInput};
  for (const Shortcut shortcut : triggered_shortcuts(input)) apply_shortcut(app, shortcut, builtin_dialogs);
}

ImGuiWindowFlags panel_flags() {
  return ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
         ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse;
}

// The frame's panels; gives the canvas rectangle.
CanvasFrame layout_panels(ViewerApp& app, bool builtin_dialogs) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 origin = viewport->WorkPos, size = viewport->WorkSize;
  float top = origin.y;
  const float bottom_bar = 24.0f;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 3));
  ImGui::SetNextWindowPos(ImVec2(origin.x, top));
  ImGui::SetNextWindowSize(ImVec2(size.x, 30));
  ImGui::Begin("viewer-toolbar", nullptr, panel_flags() | ImGuiWindowFlags_NoScrollbar);
  toolbar(app, builtin_dialogs);
  ImGui::End();
  top += 30;
  if (!app.documents.empty()) top += tab_panel(app, ImVec2(origin.x, top), size.x, panel_flags());
  ImGui::SetNextWindowPos(ImVec2(origin.x, origin.y + size.y - bottom_bar));
  ImGui::SetNextWindowSize(ImVec2(size.x, bottom_bar));
  ImGui::Begin("viewer-status", nullptr, panel_flags() | ImGuiWindowFlags_NoScrollbar);
  status_bar(app);
  ImGui::End();
  float right = origin.x + size.x;
  const float middle_h = std::max(origin.y + size.y - bottom_bar - top, 0.0f);
  if (app.show_layers || app.show_search) {
    // The toolkit's storage remembers the panel's width for the run.
    float& width = *ImGui::GetStateStorage()->GetFloatRef(ImGui::GetID("viewer-side-panel-width"), 300.0f);
    // At most the window width less 50 points: a wider panel would push its own
    // resize handle off the window, and it could never be made narrower again.
    width = std::clamp(width, 96.0f, std::max(96.0f, size.x - 50.0f));
    ImGui::SetNextWindowPos(ImVec2(right - width, top));
    ImGui::SetNextWindowSize(ImVec2(width, middle_h));
    ImGui::Begin("viewer-side-panel", nullptr, panel_flags() & ~ImGuiWindowFlags_NoScrollWithMouse);
    if (app.show_layers) layers_panel(app, app.language);
    if (app.show_layers && app.show_search) ImGui::Separator();
    if (app.show_search) search_panel(app, app.language);
    ImGui::End();
    // A handle on the panel's left edge changes its width.
    ImGui::SetNextWindowPos(ImVec2(right - width - 4, top));
    ImGui::SetNextWindowSize(ImVec2(6, middle_h));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("viewer-side-panel-handle", nullptr, panel_flags() | ImGuiWindowFlags_NoBackground);
    ImGui::InvisibleButton("resize", ImVec2(6, std::max(middle_h, 1.0f)));
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (ImGui::IsItemActive()) width -= ImGui::GetIO().MouseDelta.x;
    ImGui::End();
    ImGui::PopStyleVar();
    right -= width;
  }
  ImGui::SetNextWindowPos(ImVec2(origin.x, top));
  ImGui::SetNextWindowSize(ImVec2(std::max(right - origin.x, 0.0f), middle_h));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // The central panel is filled with the canvas colour, also while no drawing is open.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, to_u32(app.colors.canvas_background));
  ImGui::Begin("viewer-canvas-panel", nullptr, panel_flags() | ImGuiWindowFlags_NoScrollbar);
  const CanvasFrame canvas = draw_canvas(app, ImVec2(origin.x, top), ImVec2(right, top + middle_h));
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(4);
  return canvas;
}

// One frame of the viewer, in its fixed order.
CanvasFrame update(ViewerApp& app, SDL_Window* window, const std::vector<std::filesystem::path>& dropped,
                   bool builtin_dialogs) {
  poll_opening_job(app);
  for (const std::filesystem::path& path : dropped) request_open(app, path);
  if (!app.visuals_applied) {
    apply_viewer_visuals(app.colors);
    app.visuals_applied = true;
  }
  const std::string title = window_title(app);
  if (title != app.window_title) {
    SDL_SetWindowTitle(window, title.c_str());
    app.window_title = title;
  }
  apply_shortcuts(app, builtin_dialogs);
  const CanvasFrame canvas = layout_panels(app, builtin_dialogs);
  about_window(app);
  attribution_window(app);
  notes_window(app);
  print_dialog_frame(app, builtin_dialogs);
  if (auto chosen = file_browser_frame(app.language)) take_file_choice(app, chosen->first, std::move(chosen->second));
  if (ImGui::IsKeyPressed(static_cast<int>(SDL_SCANCODE_ESCAPE), true)) press_escape(app);
  return canvas;
}

// A fingerprint of what the frame drew: the toolkit's vertices, indices and
// commands and the current document's view. Equal fingerprints mean the frame
// looked like the one before.
std::uint64_t frame_fingerprint(const ImDrawData* data, const ViewerApp& app) {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix_bytes = [&h](const void* bytes, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      h = (h ^ word) * 1099511628211ull;
      h ^= h >> 29;
    }
    for (; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  if (data != nullptr) {
    for (int n = 0; n < data->CmdListsCount; ++n) {
      const ImDrawList* list = data->CmdLists[n];
      mix_bytes(list->VtxBuffer.Data, static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
      mix_bytes(list->IdxBuffer.Data, static_cast<std::size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        mix_bytes(&cmd.ClipRect, sizeof cmd.ClipRect);
        mix_bytes(&cmd.TextureId, sizeof cmd.TextureId);
        mix_bytes(&cmd.ElemCount, sizeof cmd.ElemCount);
        mix_bytes(&cmd.UserCallbackData, sizeof cmd.UserCallbackData);
      }
    }
  }
  if (const ViewerDocument* document = app.current()) {
    mix_bytes(&document->view_center, sizeof document->view_center);
    mix_bytes(&document->view_height, sizeof document->view_height);
    mix_bytes(&document->current_sheet, sizeof document->current_sheet);
  }
  mix_bytes(&app.current_document, sizeof app.current_document);
  return h;
}

struct PixelSummary {
  std::uint64_t hash = 1469598103934665603ull;
  std::size_t drawn = 0;
};

PixelSummary read_canvas(const CanvasFrame& canvas, int fb_height, float scale, Rgba background) {
  PixelSummary summary;
  const int x = static_cast<int>(canvas.min.x * scale), w = static_cast<int>((canvas.max.x - canvas.min.x) * scale);
  const int h = static_cast<int>((canvas.max.y - canvas.min.y) * scale);
  const int y = fb_height - static_cast<int>(canvas.max.y * scale);
  if (w <= 0 || h <= 0) return summary;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, std::max(y, 0), w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    for (int k = 0; k < 3; ++k) summary.hash = (summary.hash ^ pixels[i + k]) * 1099511628211ull;
    if (pixels[i] != background.r || pixels[i + 1] != background.g || pixels[i + 2] != background.b) ++summary.drawn;
  }
  return summary;
}

}  // namespace

WindowOutcome run_viewer_window(const WindowRun& run) {
  WindowOutcome outcome;
  // The window handles SIGTERM and SIGINT itself (see QuitSignals).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The application's name, and the identifier under which the desktop groups
  // its windows (the Wayland application id, the X11 window class); a value
  // the user set in the environment is kept.
  SDL_SetHint(SDL_HINT_APP_NAME, "Vorn Viewer");
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", "org.vorn.Viewer", 0);
  ::setenv("SDL_VIDEO_X11_WMCLASS", "org.vorn.Viewer", 0);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "Error: %s\n", SDL_GetError());
    outcome.status = 1;
    return outcome;
  }
  // SIGTERM and SIGINT close the window like its close button. Should the
  // frame being drawn not end in time, the process ends without it: the
  // viewer holds nothing that needs saving. The handlers are in place before
  // the window shows, so a signal during start-up also ends the run cleanly
  // (the quit request waits in the event queue for the first frame).
  std::optional<QuitSignals> quit_signals;
  quit_signals.emplace(
      [] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      },
      std::chrono::milliseconds(600),
      [] {
        dwg::stop_running_workers();
        std::fflush(nullptr);
        std::_Exit(0);
      });
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_Window* window = SDL_CreateWindow("Vorn Viewer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 800,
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
  SDL_GL_SetSwapInterval(run.frame_limit ? 0 : 1);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // the viewer stores nothing between runs
  // Frames are drawn only when something changes, so a blinking cursor
  // would stop half way; it stays shown.
  ImGui::GetIO().ConfigInputTextCursorBlink = false;
  ImGui::StyleColorsDark();
  load_viewer_fonts();
  ImGui_ImplSDL2_InitForOpenGL(window, context);
  ImGui_ImplOpenGL3_Init("#version 330 core");

  {
    ViewerApp app = create_viewer_app(run);
    FrameSchedule schedule;
    schedule.note_event();  // the first frame
    std::uint64_t last_look = 0;
    bool running = true;
    std::vector<std::filesystem::path> dropped;
    const auto handle = [&](SDL_Event& event) {
      ImGui_ImplSDL2_ProcessEvent(&event);
      schedule.note_event();
      if (event.type == SDL_QUIT) running = false;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
          event.window.windowID == SDL_GetWindowID(window))
        running = false;
      if (event.type == SDL_DROPFILE) {
        dropped.emplace_back(event.drop.file);
        SDL_free(event.drop.file);
      }
    };
    for (std::uint32_t frame = 0; running;) {
      SDL_Event event;
      // Without a frame to draw the loop sleeps in the event wait: input, a
      // window event or the quit request wakes it, a running job's repaint
      // request ends the wait in time.
      if (run.frame_limit == 0 && !schedule.due(FrameSchedule::Clock::now())) {
        const std::optional<FrameSchedule::Clock::time_point> wake = schedule.wake_at();
        int got = 0;
        if (!wake) {
          got = SDL_WaitEvent(&event);
        } else {
          const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wake - FrameSchedule::Clock::now());
          got = SDL_WaitEventTimeout(&event, static_cast<int>(std::max<long long>(left.count(), 1)));
        }
        if (got) handle(event);
      }
      while (SDL_PollEvent(&event)) handle(event);
      // A quit request ends the run before another frame is drawn.
      if (!running) break;
      if (run.frame_limit == 0 && !schedule.due(FrameSchedule::Clock::now())) continue;
      const bool last = run.frame_limit != 0 && frame + 1 >= run.frame_limit;
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplSDL2_NewFrame();
      if (run.script) {
        ScriptedInput input;
        run.script(frame, input);
        ImGuiIO& io = ImGui::GetIO();
        if (input.mouse_x && input.mouse_y) io.MousePos = ImVec2(*input.mouse_x, *input.mouse_y);
        io.MouseDown[0] = input.left_down;
        io.MouseWheel = input.wheel;
      }
      ImGui::NewFrame();
      const CanvasFrame canvas = update(app, window, dropped, run.builtin_file_dialog);
      dropped.clear();
      ImGui::Render();
      int fb_w = 0, fb_h = 0;
      SDL_GL_GetDrawableSize(window, &fb_w, &fb_h);
      glViewport(0, 0, fb_w, fb_h);
      const Rgba bg = app.colors.canvas_background;
      glClearColor(bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      const std::uint64_t look = frame_fingerprint(ImGui::GetDrawData(), app);
      end_canvas_frame();
      if (run.probe || last) {
        const float scale = ImGui::GetIO().DisplaySize.x > 0 ? fb_w / ImGui::GetIO().DisplaySize.x : 1.0f;
        const bool read = canvas.shown && (last || run.probe_pixels);
        const PixelSummary pixels = read ? read_canvas(canvas, fb_h, scale, bg) : PixelSummary{};
        outcome.drawn_pixels = pixels.drawn;
        if (run.probe) {
          FrameProbe probe{app, frame, pixels.hash, pixels.drawn, canvas.min.x, canvas.min.y,
                           canvas.max.x - canvas.min.x, canvas.max.y - canvas.min.y};
          run.probe(probe);
          if (probe.stop) running = false;
        }
      }
      SDL_GL_SwapWindow(window);
      const FrameSchedule::Clock::time_point now = FrameSchedule::Clock::now();
      schedule.drawn(now, look != last_look);
      last_look = look;
      // The job is polled again within 100 ms, so its progress and its
      // outcome show without input.
      if (app.opening_job) schedule.request_within(now, std::chrono::milliseconds(100));
      if (app.opening_job && run.frame_limit != 0) SDL_Delay(1);
      ++frame;
      outcome.frames = frame;
      if (last) running = false;
    }
    // Quitting waits for no job: a running one is asked to stop, and a DWG
    // worker it waits for is killed.
    outcome.job_running = app.opening_job.has_value();
    if (app.opening_job) cancel_opening(app);
    dwg::stop_running_workers();
    outcome.open_documents = app.documents.size();
    outcome.status_line = app.status_line;
    release_preview(app.print_job);
    // Scenes' GPU buffers are released with the documents, while the context lives.
    app.documents.clear();
    release_scene_cache();
  }
  quit_signals.reset();

  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return outcome;
}

}  // namespace vorn::ui
