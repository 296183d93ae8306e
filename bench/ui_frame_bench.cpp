// Frame time of the viewer window while a 1,000,000-vertex sheet is panned:
// the scene is uploaded once, every frame only moves the view. Needs an X
// display (run under xvfb-run); without one the benchmark reports an error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "vorn/ui/viewer_state.h"
#include "vorn/ui/window.h"
#include "window/scene_buffers.h"

namespace {

// 1000 polylines of 1000 vertices each.
std::filesystem::path million_vertex_drawing() {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "vorn-bench-million.dxf";
  // An earlier run's file is reused as it is, so a change to the loops below shows only after that
  // file is deleted or the name changes.
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  out << "0\nSECTION\n2\nENTITIES\n";
  for (int line = 0; line < 1000; ++line) {
    // Group 62 cycles through colours 1 to 7, and group 90 announces 1000 vertices, which must
    // equal the count of the inner loop.
    out << "0\nLWPOLYLINE\n8\n0\n62\n" << (line % 7 + 1) << "\n90\n1000\n70\n0\n";
    for (int i = 0; i < 1000; ++i) out << "10\n" << i << "\n20\n" << (line * 10 + (i % 2) * 5) << "\n";
  }
  out << "0\nENDSEC\n0\nEOF\n";
  return path;
}

void BM_PanMillionVertexSheet(benchmark::State& state) {
  const std::filesystem::path drawing = million_vertex_drawing();
  for (auto _ : state) {
    constexpr std::uint32_t kPanFrames = 120;
    std::uint32_t loaded_at = 0;
    bool loaded = false;
    std::chrono::steady_clock::time_point start, end, previous;
    double slowest_ms = 0.0;
    std::uint64_t renders_at_start = 0, renders_at_end = 0;
    vorn::ui::WindowRun run;
    run.files = {drawing};
    run.frame_limit = 100000;
    // The pointer moves 4 pixels a frame from 640 to 836, then jumps back every 50 frames. The
    // button goes down on the third frame after loading, so nothing is dragged before the scene
    // exists.
    run.script = [&](std::uint32_t frame, vorn::ui::ScriptedInput& input) {
      input.mouse_x = 640.0f + static_cast<float>((frame % 50) * 4);
      input.mouse_y = 400.0f;
      input.left_down = loaded && frame > loaded_at + 2;
    };
    run.probe = [&](vorn::ui::FrameProbe& probe) {
      const auto now = std::chrono::steady_clock::now();
      // Reads the previous frame's time before it is overwritten below; the frame that finds the
      // scene is left out, so loading does not count as a slow frame.
      if (loaded && probe.frame > loaded_at)
        slowest_ms = std::max(slowest_ms, std::chrono::duration<double, std::milli>(now - previous).count());
      previous = now;
      // The scene appears some frames after the window opens; timing starts at the first probe
      // that sees it.
      if (!loaded && !probe.app.documents.empty() && probe.app.documents[0]->sheets[0].scene) {
        loaded = true;
        loaded_at = probe.frame;
        start = now;
        renders_at_start = vorn::ui::scene_cache_renders();
      }
      if (loaded && probe.frame == loaded_at + kPanFrames) {
        end = std::chrono::steady_clock::now();
        renders_at_end = vorn::ui::scene_cache_renders();
        probe.stop = true;
      }
    };
    run.frame_limit = 4000;
    run.probe_pixels = false;
    const vorn::ui::WindowOutcome outcome = vorn::ui::run_viewer_window(run);
    if (outcome.status != 0 || !loaded) {
      state.SkipWithError("the window could not run (no display?)");
      return;
    }
    // From loaded_at to loaded_at + 120 there are exactly 120 intervals: 2,400 ms would give 20 ms
    // per frame.
    const double ms = std::chrono::duration<double, std::milli>(end - start).count() / kPanFrames;
    state.counters["ms_per_frame"] = ms;
    state.counters["slowest_frame_ms"] = slowest_ms;
    state.counters["scene_redraws"] = static_cast<double>(renders_at_end - renders_at_start);
  }
}
// One iteration opens a window, loads the file and pans, so the benchmark's own time includes
// loading; ms_per_frame holds the panning figure.
BENCHMARK(BM_PanMillionVertexSheet)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
