// A sheet's scene as GPU buffers: triangles and line segments with 32-bit
// indices, uploaded once per scene; pan and zoom only change the transform.
#pragma once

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

// The vertex and index lists of a scene: triangles first, then line segments.
struct SceneMesh {
  double origin_x = 0.0;
  double origin_y = 0.0;
  std::vector<CanvasVertex> vertices;
  std::vector<std::uint32_t> triangle_indices;
  std::vector<std::uint32_t> line_indices;
  std::vector<std::uint32_t> special_items;  // points and construction lines, painted by the toolkit
  std::uint64_t image_count = 0;             // image items, not painted yet
};

// `background` is packed R | G << 8 | B << 16.
SceneMesh scene_mesh(const render::Scene& scene, std::uint32_t background);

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

 private:
  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0, program_ = 0, wide_program_ = 0;
  int u_offset_ = -1, u_scale_ = -1, w_offset_ = -1, w_scale_ = -1, w_viewport_ = -1;
  double origin_x_ = 0.0, origin_y_ = 0.0;
  std::uint32_t triangle_count_ = 0, line_count_ = 0;
};

}  // namespace vorn::ui
