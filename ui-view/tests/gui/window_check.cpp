// Runs the viewer window on a small drawing for a fixed number of frames and
// checks that the canvas shows it; a broken file leaves the window running.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "vorn/ui/window.h"

namespace {

const char* kDrawing =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n11\n100\n21\n100\n31\n0\n"
    "0\nLINE\n8\n0\n62\n3\n10\n0\n20\n100\n30\n0\n11\n100\n21\n0\n31\n0\n"
    "0\nCIRCLE\n8\n0\n62\n5\n10\n50\n20\n50\n30\n0\n40\n40\n"
    "0\nENDSEC\n0\nEOF\n";

int failures = 0;

void check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  if (!ok) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : "window_check";
  std::filesystem::create_directories(dir);
  const std::filesystem::path drawing = dir / "cross.dxf";
  std::ofstream(drawing, std::ios::binary) << kDrawing;
  const std::filesystem::path broken = dir / "notes.txt";
  std::ofstream(broken, std::ios::binary) << "not a drawing\n";

  vorn::ui::WindowRun run;
  run.files = {drawing};
  run.frame_limit = 240;
  const vorn::ui::WindowOutcome shown = vorn::ui::run_viewer_window(run);
  check(shown.status == 0, "the window ran");
  check(shown.open_documents == 1, "the drawing opened in a tab");
  check(shown.drawn_pixels > 200, "the canvas shows the drawing (" + std::to_string(shown.drawn_pixels) + " pixels)");

  run.files = {broken, dir / "missing.dxf", drawing};
  const vorn::ui::WindowOutcome after_errors = vorn::ui::run_viewer_window(run);
  check(after_errors.status == 0, "the window ran on after broken files");
  check(after_errors.open_documents == 1,
        "only the good drawing after two bad ones opened (" + std::to_string(after_errors.open_documents) + " tabs)");
  return failures == 0 ? 0 : 1;
}
