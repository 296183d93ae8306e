// A sheet's scene as GPU buffers: triangles and line segments with 32-bit
// indices, uploaded once per scene; pan and zoom only change the transform.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vorn/render/scene.h"

namespace vorn::ui {

struct CanvasVertex {
  float x = 0.0f;  // relative to the scene origin
  float y = 0.0f;
  std::uint32_t rgba = 0;
  float width = 1.0f;  // pixels when lineweights are shown: 1.2 per millimetre, 1 to 6
};

// Coarser copies of the line segments for views in which many of them fall
// within one pixel: polylines thinned so that no dropped point lies farther
// than the level's tolerance from the drawn path.
inline constexpr int kLineLevels = 4;

// A stretch of consecutive items of one kind, triangles or lines, in item
// order: positions in `triangle_indices` or in `line_indices` and in each
// coarse level. Runs are drawn in order, so a later fill or mask covers the
// lines of the items before it.
struct MeshRun {
  bool triangles = false;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  std::array<std::uint32_t, kLineLevels> level_first{};
  std::array<std::uint32_t, kLineLevels> level_count{};
};

// Run lists with fewer draw calls: in list k an item may join the last run of
// its own kind, ahead of the runs after it, when its box keeps more than
// join_reach[k] drawing units from every item of those runs. A list is drawn
// only while a line's reach on screen stays within its join reach, so that no
// pixel shows another item than in item order.
inline constexpr int kJoinLevels = 4;

// How far, in framebuffer pixels, a line may light pixels beyond its points:
// half its width (at most 3 pixels with lineweights, half a pixel without)
// and one pixel for rasterisation and rounding.
inline double line_reach_pixels(bool lineweights) { return lineweights ? 4.0 : 1.5; }

// The vertex and index lists of a scene: triangles and line segments, with
// the runs that give their drawing order.
struct SceneMesh {
  double origin_x = 0.0;
  double origin_y = 0.0;
  std::vector<CanvasVertex> vertices;
  std::vector<std::uint32_t> triangle_indices;
  std::vector<std::uint32_t> line_indices;
  // Level k (0 the finest) may be drawn while half a pixel spans at least
  // its tolerance in drawing units.
  std::array<std::vector<std::uint32_t>, kLineLevels> coarse_line_indices;
  std::array<double, kLineLevels> level_tolerance{};
  std::vector<MeshRun> runs;  // strict item order: a new run at every change of kind
  std::array<std::vector<MeshRun>, kJoinLevels> joined_runs;
  std::array<double, kJoinLevels> join_reach{};  // growing; 0 when the scene has no size
  std::vector<std::uint32_t> special_items;  // points and construction lines, painted by the toolkit
  std::uint64_t image_count = 0;             // image items, not painted yet
};

// `background` is packed R | G << 8 | B << 16.
SceneMesh scene_mesh(const render::Scene& scene, std::uint32_t background);

// The run list to draw when one framebuffer pixel spans `pixel` drawing units:
// the first joined list whose reach covers the lines' reach, else strict order.
const std::vector<MeshRun>& runs_for_pixel(const std::vector<MeshRun>& runs,
                                           const std::array<std::vector<MeshRun>, kJoinLevels>& joined_runs,
                                           const std::array<double, kJoinLevels>& join_reach, double pixel,
                                           bool lineweights);

// What a sheet's items are shown against: a layout's paper, else the canvas
// background (either packed as above), so that the contrast colour (7) is
// black on the light sheet, as it prints, and white on the dark model space.
inline std::uint32_t scene_ground(const render::Scene& scene, std::uint32_t canvas, std::uint32_t paper) {
  return scene.paper.present ? paper : canvas;
}

class SceneBuffers {
 public:
  SceneBuffers() = default;
  SceneBuffers(const SceneBuffers&) = delete;
  SceneBuffers& operator=(const SceneBuffers&) = delete;
  ~SceneBuffers();

  void upload(const SceneMesh& mesh);
  std::vector<std::uint32_t> special_items;
  std::uint64_t image_count = 0;
  // Draws with drawing units mapped to clip space by scale and centre.
  // With lineweights the lines are widened to their weights on the GPU.
  void draw(double centre_x, double centre_y, double scale_x, double scale_y, bool lineweights = false,
            float viewport_w = 1.0f, float viewport_h = 1.0f) const;

  // The same into the current viewport (x, y, w, h in framebuffer pixels)
  // through an offscreen image of the scene with a margin around the canvas:
  // while only the centre moves by whole pixels within the margin, a frame
  // copies that image shifted instead of drawing every primitive again.
  void draw_cached(double centre_x, double centre_y, double scale_x, double scale_y, bool lineweights, int x, int y,
                   int w, int h);

 private:
  bool premultiply_ = false;  // drawing into the offscreen image

  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0, program_ = 0, wide_program_ = 0;
  int u_offset_ = -1, u_scale_ = -1, w_offset_ = -1, w_scale_ = -1, w_viewport_ = -1;
  double origin_x_ = 0.0, origin_y_ = 0.0;
  std::uint32_t triangle_count_ = 0, line_count_ = 0;
  std::array<std::uint32_t, kLineLevels> level_first_{}, level_count_{};
  std::vector<MeshRun> runs_;
  std::array<std::vector<MeshRun>, kJoinLevels> joined_runs_;
  std::array<double, kJoinLevels> join_reach_{};
  std::array<double, kLineLevels> level_tolerance_{};
};

// The one offscreen image is shared by all scenes (the canvas shows one at a
// time). Released before the window's GL context goes.
void release_scene_cache();
// How many times the offscreen image was drawn anew.
std::uint64_t scene_cache_renders();

}  // namespace vorn::ui
