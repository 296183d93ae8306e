// The viewer window: SDL2 + OpenGL 3.3 core + Dear ImGui, one tab per open
// drawing with its model space and layouts, and the canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vorn::ui {

struct WindowRun {
  std::vector<std::filesystem::path> files;  // opened one after another in the background
  std::uint32_t frame_limit = 0;             // 0: run until the window closes
};

struct WindowOutcome {
  int status = 0;                  // 0 closed normally, 1 the window could not run
  std::size_t drawn_pixels = 0;    // canvas pixels unlike the background in the last frame
  std::size_t open_documents = 0;
};

// Runs the window on the calling (main) thread until it closes or the frame
// limit is reached. A failure to start is written to standard error as
// "Error: " and the toolkit's description.
WindowOutcome run_viewer_window(const WindowRun& run);

}  // namespace vorn::ui
