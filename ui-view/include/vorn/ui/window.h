// The viewer window: SDL2 + OpenGL 3.3 core + Dear ImGui, one tab per open
// drawing with its model space and layouts, the side panels, the canvas and
// the Print dialog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vorn/ui/print_job.h"

namespace vorn::ui {

struct ViewerApp;

// Pointer input a test plays into a frame in place of the real pointer.
struct ScriptedInput {
  std::optional<float> mouse_x, mouse_y;  // logical pixels
  bool left_down = false;
  float wheel = 0.0f;  // notches, positive zooms in
};

// What a test sees after each frame is drawn.
struct FrameProbe {
  ViewerApp& app;
  std::uint32_t frame = 0;
  std::uint64_t canvas_hash = 0;  // of the canvas pixels
  std::size_t drawn_pixels = 0;   // canvas pixels unlike the canvas background
  float canvas_x = 0, canvas_y = 0, canvas_w = 0, canvas_h = 0;
  bool stop = false;  // set by the probe to end the run after this frame
};

struct WindowRun {
  std::vector<std::filesystem::path> files;  // opened one after another in the background
  std::optional<std::string> find_text;      // loads the files first, then searches the last one
  bool open_print_dialog = false;            // loads the files first, then opens the Print dialog
  PrintTarget print_target = PrintTarget::Current;
  std::optional<std::string> printer_name;
  std::optional<std::filesystem::path> plot_style_file;
  std::optional<std::filesystem::path> pc3_file;
  std::uint32_t frame_limit = 0;  // 0: run until the window closes
  bool builtin_file_dialog = false;  // never ask the desktop for file dialogs
  std::function<void(std::uint32_t frame, ScriptedInput&)> script;
  std::function<void(FrameProbe&)> probe;
  bool probe_pixels = true;  // read the canvas back for the probe
};

struct WindowOutcome {
  int status = 0;                  // 0 closed normally, 1 the window could not run
  std::size_t drawn_pixels = 0;    // canvas pixels unlike the background in the last frame
  std::size_t open_documents = 0;
  std::string status_line;         // the status line at the end
  std::uint32_t frames = 0;        // frames drawn
  bool job_running = false;        // an opening job was still running when the window closed
};

// Runs the window on the calling (main) thread until it closes or the frame
// limit is reached. A failure to start is written to standard error as
// "Error: " and the toolkit's description.
WindowOutcome run_viewer_window(const WindowRun& run);

}  // namespace vorn::ui
