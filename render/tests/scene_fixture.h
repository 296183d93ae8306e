// Small drawings for the scene tests: a default drawing with records added to
// model space, and one-call scene builds.
#pragma once

#include <utility>

#include "vorn/doc/drawing.h"
#include "vorn/render/build.h"

namespace vorn::render::testing {

inline doc::EntityCommon common_on(std::string layer = "0") {
  doc::EntityCommon common;
  common.layer = std::move(layer);
  return common;
}

struct DrawingBuilder {
  doc::Drawing drawing = doc::Drawing::new_default();
  std::uint64_t next = 0x100;

  template <typename Kind>
  doc::Handle add(Kind kind, doc::EntityCommon common = common_on()) {
    const doc::Handle handle{next++};
    drawing.model.insert(doc::Entity{doc::EntityKind{std::move(kind)}, std::move(common), handle});
    return handle;
  }
};

inline doc::Line line(double x0, double y0, double x1, double y1) {
  doc::Line l;
  l.start = {x0, y0, 0.0};
  l.end = {x1, y1, 0.0};
  return l;
}

// A viewport (id 2) 20 by 10 paper units centred on paper (50, 50), showing
// model space about the origin at scale 1 (a view 10 units high).
inline doc::Viewport window_viewport() {
  doc::Viewport vp;
  vp.id = 2;
  vp.center = {50, 50, 0};
  vp.width = 20;
  vp.height = 10;
  vp.view_center = {0, 0};
  vp.view_height = 10;
  return vp;
}

inline Scene build_model(const doc::Drawing& drawing, SceneOptions options = SceneOptions::svg_plot(true),
                         std::uint8_t mode = kModeScreen) {
  return build_scene(drawing, doc::Space::model(), options, mode);
}

inline std::vector<Vec2> points_of(const Scene& scene, std::size_t item) {
  const auto span = scene.item_points(scene.items.at(item));
  return {span.begin(), span.end()};
}

}  // namespace vorn::render::testing
