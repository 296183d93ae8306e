// The one entry of scene building: build_scene turns a sheet of a drawing
// (model space or a paper-space layout) into a Scene. The result never depends
// on thread timing: large model spaces are built in chunks of records on the
// work pool and merged in record order, with the vertex budget charged in that
// order.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vorn/doc/drawing.h"
#include "vorn/doc/handle.h"
#include "vorn/doc/plot_style.h"
#include "vorn/render/scene.h"

namespace vorn::render {

// A rectangle in drawing units: min x, min y, max x, max y.
struct Rect {
  double min_x = 0.0;
  double min_y = 0.0;
  double max_x = 0.0;
  double max_y = 0.0;
  bool valid() const { return min_x <= max_x && min_y <= max_y; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Mode byte: 0 for the screen and SVG plots, 1 for the other plots (records
// per-item layer numbers and glyph references).
inline constexpr std::uint8_t kModeScreen = 0;
inline constexpr std::uint8_t kModePlot = 1;

struct SceneOptions {
  std::optional<Rect> window;                      // area of interest (hatches, references, clipped content)
  std::optional<doc::Handle> skip_viewport_content;  // that layout viewport is drawn without its content
  double chord_tolerance = 0.001;                  // largest chord deviation, drawing units
  double fine_tolerance = 0.0;                     // detail below this size is left out; 0 = tests off
  double point_reference_size = 0.0;               // reference length for relative point sizes; 0 = from the sheet
  std::shared_ptr<const doc::PlotStyleTable> plot_style_table;  // none: the layout's own when allowed
  std::shared_ptr<const std::atomic<bool>> cancel;
  // The drawing's folder: raster image files are looked up there (empty: no
  // image file is opened and images are drawn as frames).
  std::string image_folder;
  std::uint64_t vertex_budget = 1'000'000;
  bool draw_text = true;
  bool apply_linetypes = true;
  bool fill_areas = true;
  bool show_lineweights = false;
  bool show_transparency = true;
  bool fade_locked_layers = false;

  // The viewer's options for a view of `units_per_pixel` drawing units per pixel.
  static SceneOptions screen(double units_per_pixel);
  // SVG plots (mode 0) and the other plots (mode 1).
  static SceneOptions svg_plot(bool show_transparency);
  static SceneOptions plot(double chord_tolerance, bool show_lineweights, bool show_transparency);
};

// Builds the scene of a sheet: model space (Space::model()) or a layout by name.
Scene build_scene(const doc::Drawing& drawing, const doc::Space& sheet, const SceneOptions& options,
                  std::uint8_t mode);

// The paper of a layout (absent when no layout has that name, exactly or ignoring ASCII case).
SheetPaper scene_paper(const doc::Drawing& drawing, std::string_view layout_name);

}  // namespace vorn::render
