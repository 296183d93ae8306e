// Runs the viewer window under a virtual X server and checks what it shows:
// the drawing on the canvas, a wide one up to the canvas's right edge;
// panning, zooming, switching a layer off and choosing another sheet each
// change the canvas pixels; measuring by clicks; the Russian texts have their
// glyphs; a broken file leaves the window running with its message.
#include <SDL.h>
#include <imgui.h>

// glcorearb.h declares functions such as glReadPixels only when this is defined before the
// include.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "vorn/ui/viewer_state.h"
#include "window/frame_p.h"
#include "window/scene_buffers.h"
#include "vorn/ui/window.h"

namespace {

// DXF text, a group code and its value on alternating lines: the two diagonals of a 100-unit
// square and a circle of radius 40 at its centre. Only the first line carries group 370, the
// lineweight in hundredths of a millimetre (211 is 2.11 mm), so it is the one that grows when
// lineweights are switched on.
const char* kDrawing =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n62\n1\n370\n211\n10\n0\n20\n0\n30\n0\n11\n100\n21\n100\n31\n0\n"
    "0\nLINE\n8\n0\n62\n3\n10\n0\n20\n100\n30\n0\n11\n100\n21\n0\n31\n0\n"
    "0\nCIRCLE\n8\n0\n62\n5\n10\n50\n20\n50\n30\n0\n40\n40\n"
    "0\nENDSEC\n0\nEOF\n";

// Two red lines in a drawing ten times wider than tall: fitted, they run
// across the canvas's whole width.
const char* kWideDrawing =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n11\n1000\n21\n0\n31\n0\n"
    "0\nLINE\n8\n0\n62\n1\n10\n0\n20\n100\n30\n0\n11\n1000\n21\n100\n31\n0\n"
    "0\nENDSEC\n0\nEOF\n";

int failures = 0;

// Reads the framebuffer, so it must be called from a probe, while the window's GL context is
// current. DisplaySize is used as the size in pixels, which holds when one toolkit unit is one
// framebuffer pixel.
void write_shot(const std::string& suffix) {
  const char* shot = std::getenv("VORN_WINDOW_SHOT");
  if (shot == nullptr || *shot == '\0') return;
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
  // The default alignment of 4 pads each row: 5 pixels take 15 bytes but would be written as 16,
  // running past the tightly sized buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  std::ofstream out(std::string(shot) + suffix, std::ios::binary);
  out << "P6\n" << w << " " << h << "\n255\n";
  // GL gives the bottom row first and PPM wants the top row first, so the rows are written in
  // reverse.
  for (int y = h - 1; y >= 0; --y)
    out.write(reinterpret_cast<const char*>(&rgb[static_cast<std::size_t>(y) * w * 3]), static_cast<std::streamsize>(w) * 3);
}

// A failed check is counted and the run goes on, so one run reports every failure it reaches; main
// turns the count into the exit status.
void check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  if (!ok) ++failures;
}

// Canvas pixels of each primary hue: a line of colour index 1, 3 or 5 shows in
// its own colour, so each count is well above zero. Only the canvas columns
// from `from_column` (counted from its left side) on are counted.
struct Hues {
  std::size_t red = 0, green = 0, blue = 0;
};

// Canvas coordinates count down from the top of the window while glReadPixels counts up from the
// bottom. With a display 800 high and a canvas at y 60 that is 700 high, the read starts at row
// 800 - 760 = 40.
Hues canvas_hues(const vorn::ui::FrameProbe& probe, int from_column = 0) {
  Hues hues;
  const int fb_h = static_cast<int>(ImGui::GetIO().DisplaySize.y);
  const int x = static_cast<int>(probe.canvas_x) + from_column, w = static_cast<int>(probe.canvas_w) - from_column;
  const int h = static_cast<int>(probe.canvas_h);
  const int y = std::max(fb_h - static_cast<int>(probe.canvas_y + probe.canvas_h), 0);
  // A from_column at or past the canvas width leaves nothing to count. Returning here also keeps a
  // negative width from becoming a huge buffer size in the cast below.
  if (w <= 0 || h <= 0) return hues;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
    // The limits let a pixel count for one hue at most: (255, 0, 0) is red, white is none, and an
    // edge pixel blended far towards the background is left out.
    if (r > 200 && g < 60 && b < 60) ++hues.red;
    if (g > 200 && r < 60 && b < 60) ++hues.green;
    if (b > 200 && r < 60 && g < 60) ++hues.blue;
  }
  return hues;
}

// The interactive run: each phase lasts a few frames; its input is played in
// and the canvas is summarised at its last frame.
void interactive_run(const std::filesystem::path& sample) {
  constexpr std::uint32_t kPhase = 12;
  // The order is the timeline: phase_of gets a phase by adding to Settle, and the checks at the
  // end compare a phase with the one before it. Moving an entry means changing those checks too.
  enum Phase { Load, Settle, Pan, Zoom, LayerOff, Sheet, MeasureStart, MeasureClicks, Done, PhaseCount };
  // Keyed by phase. A phase that was never summarised reads as 0 in the checks, so two missing
  // phases compare equal and a check for a difference fails.
  std::map<int, std::uint64_t> hashes;
  std::map<int, std::size_t> drawn;
  std::map<int, std::uint64_t> renders;
  bool opened = false, glyphs = false;
  std::uint32_t load_end = 0;
  float cx = 0, cy = 0, cw = 0, ch = 0;
  std::optional<vorn::ui::Measurement> measured;
  int min_w = 0, min_h = 0;  // the window's minimum inner size
  // Phases are counted from the frame after the drawing opened, however long loading took. With
  // load_end 20, frame 45 is 25 frames in, 25 / 12 = 2, so Settle + 2 gives Zoom. From 84 frames
  // in, the phase stays at Done.
  const auto phase_of = [&](std::uint32_t frame) -> int {
    if (!opened) return Load;
    const std::uint32_t since = frame - load_end;
    return std::min<int>(Settle + static_cast<int>(since / kPhase), Done);
  };

  vorn::ui::WindowRun run;
  run.files = {sample};
  // Done begins 84 frames after loading, so the rest of the limit is there for the sample to open.
  run.frame_limit = 600;
  run.builtin_file_dialog = true;
  run.find_text = "KITCHEN";
  run.script = [&](std::uint32_t frame, vorn::ui::ScriptedInput& input) {
    const int phase = phase_of(frame);
    const std::uint32_t step = opened ? (frame - load_end) % kPhase : 0;
    const float mx = cx + cw / 2, my = cy + ch / 2;
    if (phase == Pan) {
      // The pointer moves 15 right and 10 down a frame and stops after eight steps, 120 and 80
      // from the centre. The button is held for steps 1 to 8. Whole-pixel moves matter, as the
      // check on reusing the offscreen image depends on them.
      input.mouse_x = mx + static_cast<float>(std::min<std::uint32_t>(step, 8)) * 15.0f;
      input.mouse_y = my + static_cast<float>(std::min<std::uint32_t>(step, 8)) * 10.0f;
      input.left_down = step >= 1 && step < 9;
    } else if (phase == Zoom) {
      input.mouse_x = mx - 40;
      input.mouse_y = my;
      // The wheel turns on a single frame, which leaves the rest of the phase for the zoomed view
      // to be drawn before it is summarised.
      input.wheel = step == 2 ? 5.0f : 0.0f;
    } else if (phase == MeasureClicks) {
      // Two clicks 100 pixels apart: press on one frame, release on the next.
      input.mouse_x = step < 5 ? mx : mx + 100;
      input.mouse_y = my;
      // The button goes down at steps 1 and 6 and up at 2 and 7. The pointer jumps at step 5,
      // between the clicks, so neither click becomes a drag.
      input.left_down = step == 1 || step == 6;
    } else {
      input.mouse_x = mx;
      input.mouse_y = my;
    }
  };
  run.probe = [&](vorn::ui::FrameProbe& probe) {
    vorn::ui::ViewerApp& app = probe.app;
    // The window can only be asked while it exists, so its minimum size is fetched here, and only
    // until a value arrives.
    if (min_w == 0) {
      if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GetWindowMinimumSize(window, &min_w, &min_h);
    }
    // The canvas rectangle is taken once, on the first frame with a document, and the script aims
    // its pointer by it from then on. Returning here makes the next frame step 0 of Settle.
    if (!opened && !app.documents.empty()) {
      opened = true;
      load_end = probe.frame + 1;
      cx = probe.canvas_x, cy = probe.canvas_y, cw = probe.canvas_w, ch = probe.canvas_h;
      return;
    }
    if (!opened) return;
    const int phase = phase_of(probe.frame);
    const std::uint32_t step = (probe.frame - load_end) % kPhase;
    // Summarised at step 11, so that a change made at step 0 has had time to reach the canvas.
    if (step == kPhase - 1) {
      hashes[phase] = probe.canvas_hash;
      drawn[phase] = probe.drawn_pixels;
      renders[phase] = vorn::ui::scene_cache_renders();
    }
    // The hash differs from Zoom's only if the sample draws something on this layer within the
    // zoomed view.
    if (step == 0 && phase == LayerOff) vorn::ui::set_layer_visible(*app.current(), "Hatching", false);
    if (step == 0 && phase == Sheet) {
      app.current()->current_sheet = 1;
      app.fit_requested = true;
    }
    // Going back to the first sheet and fitting it gets a phase of its own, so the view is at rest
    // before the clicks land.
    if (step == 0 && phase == MeasureStart) {
      std::string status;
      vorn::ui::start_measuring(app.measuring, vorn::ui::kMeasureDistance, status);
      app.current()->current_sheet = 0;
      app.fit_requested = true;
    }
    // Copied out during the run because the check happens after the window has closed.
    if (phase == Done) measured = app.measuring.measurement;
    // VORN_WINDOW_SHOT names a PPM file that receives the whole window once.
    if (phase == Done && step == 0) write_shot("");
    const ImFont* font = ImGui::GetIO().FontDefault;
    // The lookup without fallback returns null for a missing character, where the ordinary one
    // would give the substitute glyph and hide the gap.
    glyphs = font != nullptr && font->FindGlyphNoFallback(0x0416) && font->FindGlyphNoFallback(0x2014) &&
             font->FindGlyphNoFallback(0x00D7) && font->FindGlyphNoFallback(0x25B8);
  };
  const vorn::ui::WindowOutcome outcome = vorn::ui::run_viewer_window(run);
  check(outcome.status == 0, "the window ran");
  check(opened, "the sample drawing opened");
  check(min_w == 640 && min_h == 400,
        "the window keeps at least 640 x 400 (" + std::to_string(min_w) + " x " + std::to_string(min_h) + ")");
  check(drawn[Settle] > 1000, "the canvas shows the drawing (" + std::to_string(drawn[Settle]) + " pixels)");
  check(hashes[Pan] != hashes[Settle], "dragging pans the view");
  // Equal counts mean the pan added no scene render, although the hash shows that the picture
  // moved.
  check(renders[Pan] == renders[Settle], "panning by whole pixels reuses the offscreen image of the scene");
  check(hashes[Zoom] != hashes[Pan], "the wheel zooms");
  check(renders[Zoom] > renders[Pan], "zooming draws the scene anew");
  check(hashes[LayerOff] != hashes[Zoom], "switching a layer off changes the canvas");
  check(hashes[Sheet] != hashes[LayerOff] && drawn[Sheet] > 1000, "another sheet shows its paper");
  // Only a positive value is asked for, since what 100 pixels measure depends on the fitted scale.
  check(measured.has_value() && measured->value > 0.0, "two clicks measure a distance");
  check(glyphs, "the interface font has Cyrillic, the em dash, the multiplication sign and the arrow");
}

}  // namespace

// The first argument is the folder for the files made here, the second a sample drawing. Without
// the second, the interactive run and the Print dialog check are left out.
int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : "window_check";
  std::filesystem::create_directories(dir);
  const std::filesystem::path drawing = dir / "cross.dxf";
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // window opens it.
  std::ofstream(drawing, std::ios::binary) << kDrawing;
  const std::filesystem::path broken = dir / "notes.txt";
  std::ofstream(broken, std::ios::binary) << "not a drawing\n";

  vorn::ui::WindowRun run;
  run.files = {drawing};
  run.frame_limit = 240;
  std::size_t thin = 0, wide = 0;
  Hues hues;
  run.probe = [&](vorn::ui::FrameProbe& probe) {
    // The thin count and the hues are taken before lineweights go on; frame 200 then counts the
    // same view with them. The drawing must have opened by frame 150, or the colour check fails.
    if (probe.frame == 150) {
      thin = probe.drawn_pixels;
      hues = canvas_hues(probe);
      probe.app.show_lineweights = true;
    }
    if (probe.frame == 200) {
      wide = probe.drawn_pixels;
      write_shot(".lineweights.ppm");
    }
  };
  const vorn::ui::WindowOutcome shown = vorn::ui::run_viewer_window(run);
  // This run is used again below with other files; with the probe left in place, those runs would
  // switch lineweights on and overwrite the screenshot.
  run.probe = nullptr;
  check(wide > thin + 500, "lineweights widen the heavy line (" + std::to_string(thin) + " to " + std::to_string(wide) +
                              " pixels)");
  check(shown.status == 0, "the window ran");
  check(hues.red > 50 && hues.green > 50 && hues.blue > 50,
        "the red and green lines and the blue circle show in their colours (" + std::to_string(hues.red) + ", " +
            std::to_string(hues.green) + ", " + std::to_string(hues.blue) + " pixels)");
  check(shown.open_documents == 1, "the drawing opened in a tab");
  check(shown.drawn_pixels > 200, "the canvas shows the drawing (" + std::to_string(shown.drawn_pixels) + " pixels)");

  // A drawing as wide as the canvas shows up to the canvas's right edge: the
  // scene is clipped to the whole canvas, not to a square of its height.
  const std::filesystem::path wide_drawing = dir / "wide.dxf";
  std::ofstream(wide_drawing, std::ios::binary) << kWideDrawing;
  vorn::ui::WindowRun across;
  across.files = {wide_drawing};
  across.frame_limit = 240;
  float canvas_w = 0, canvas_h = 0;
  std::size_t right_red = 0;
  std::optional<std::uint32_t> opened_at;
  across.probe = [&](vorn::ui::FrameProbe& probe) {
    if (probe.app.documents.empty()) return;
    if (!opened_at) opened_at = probe.frame;
    // A few frames after the fit, once the scene's offscreen image is reused.
    if (probe.frame < *opened_at + 10) return;
    canvas_w = probe.canvas_w;
    canvas_h = probe.canvas_h;
    // Counting starts at the column equal to the canvas height, so only what lies beyond a square
    // of that height counts. On a canvas of 1000 by 700 those are the last 300 columns, which both
    // red lines cross.
    right_red = canvas_hues(probe, static_cast<int>(canvas_h)).red;
    probe.stop = true;
  };
  const bool across_ran = vorn::ui::run_viewer_window(across).status == 0;
  // If the drawing never opens, the sizes and the red count stay 0 and both checks fail.
  check(across_ran && canvas_w > canvas_h + 100,
        "the canvas is wider than it is tall (" + std::to_string(static_cast<int>(canvas_w)) + " by " +
            std::to_string(static_cast<int>(canvas_h)) + ")");
  check(right_red > 100, "a wide drawing shows beyond the canvas's height from its left side (" +
                             std::to_string(right_red) + " red pixels)");

  // The good drawing comes last, so it opens only if the two failures before it do not stop the
  // rest of the list.
  run.files = {broken, dir / "missing.dxf", drawing};
  const vorn::ui::WindowOutcome after_errors = vorn::ui::run_viewer_window(run);
  check(after_errors.status == 0, "the window ran on after broken files");
  check(after_errors.open_documents == 1,
        "only the good drawing after two bad ones opened (" + std::to_string(after_errors.open_documents) + " tabs)");

  // The built-in file browser opens a drawing chosen in it.
  vorn::ui::WindowRun browse;
  browse.frame_limit = 120;
  browse.builtin_file_dialog = true;
  bool browser_seen = false;
  browse.probe = [&](vorn::ui::FrameProbe& probe) {
    // The browser is asked for at frame 2 and answered at frame 4, so it has been drawn in
    // between. The remaining frames are for the chosen drawing to load.
    if (probe.frame == 2) vorn::ui::open_file_dialog(probe.app, true);
    if (probe.frame == 4) {
      browser_seen = vorn::ui::file_browser_open();
      vorn::ui::choose_in_file_browser(drawing);
    }
  };
  const vorn::ui::WindowOutcome browsed = vorn::ui::run_viewer_window(browse);
  check(browser_seen && browsed.open_documents == 1, "a drawing chosen in the built-in file browser opens");

  run.files = {broken};
  const vorn::ui::WindowOutcome failed = vorn::ui::run_viewer_window(run);
  check(failed.status == 0 && failed.open_documents == 0, "a broken file alone leaves the window running");
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // The text is looked up in the current interface language, so the check holds in each of them.
  check(failed.status_line.rfind(std::string(vorn::ui::tr(vorn::ui::ui_language(), 30)) + ": ", 0) == 0,
        "the status line says why (" + failed.status_line + ")");

  // With no drawing open the central panel still shows the canvas colour.
  vorn::ui::WindowRun empty;
  empty.frame_limit = 6;
  std::vector<unsigned char> corner(3, 0);
  vorn::ui::Rgba background{};
  empty.probe = [&](vorn::ui::FrameProbe& probe) {
    if (probe.frame != 4) return;
    background = probe.app.colors.canvas_background;
    const int h = static_cast<int>(ImGui::GetIO().DisplaySize.y);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // One pixel, 5 in from the canvas's top left corner, with the row flipped for GL: a display
    // 800 high and a canvas at y 60 give row 799 - 65 = 734.
    glReadPixels(static_cast<int>(probe.canvas_x) + 5, h - 1 - (static_cast<int>(probe.canvas_y) + 5), 1, 1, GL_RGB,
                 GL_UNSIGNED_BYTE, corner.data());
  };
  // The alpha test proves that the probe ran. Without it, the zeroed corner and the zeroed
  // background would match even if nothing had been read.
  const bool empty_ran = vorn::ui::run_viewer_window(empty).status == 0 && background.a != 0;
  check(empty_ran && corner[0] == background.r && corner[1] == background.g && corner[2] == background.b,
        "the empty canvas is filled with the canvas colour (" + std::to_string(corner[0]) + ", " +
            std::to_string(corner[1]) + ", " + std::to_string(corner[2]) + ")");

  if (argc > 2) {
    interactive_run(argv[2]);
    // The Print dialog opened from the start shows the sheet's preview.
    vorn::ui::WindowRun print;
    print.files = {argv[2]};
    print.open_print_dialog = true;
    print.frame_limit = 30;
    print.builtin_file_dialog = true;
    bool previewed = false;
    print.probe = [&](vorn::ui::FrameProbe& probe) {
      const auto& job = probe.app.print_job;
      // Once seen, the preview stays noted, whichever frame it arrives on. The order of the tests
      // keeps job.preview from being followed before it exists.
      previewed = previewed || (job.open && job.preview && job.preview->width > 0 && job.preview->texture_id != 0);
      if (probe.frame == 25) write_shot(".print.ppm");
    };
    // The window runs in the left operand, so previewed is read only after the probe has set it.
    check(vorn::ui::run_viewer_window(print).status == 0 && previewed, "the Print dialog shows its preview");
  }
  return failures == 0 ? 0 : 1;
}
