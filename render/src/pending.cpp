/*
 * Supplies bodies that do no work: the entity builders push nothing into the scene builder, and
 * the raster functions return no picture or leave the pixmap as it came.
 */
#include "dispatch_p.h"
#include "vorn/render/paper.h"
#include "vorn/render/raster.h"

namespace vorn::render {

void build_table_entity(SceneBuilder&, const EntityContext&, const doc::Table&, ItemColor, float) {}
void build_tolerance_entity(SceneBuilder&, const EntityContext&, const doc::Entity&, const doc::Tolerance&,
                            const EntityDraw&) {}
void build_pdf_underlay(SceneBuilder&, const EntityContext&, const doc::Entity&, const doc::Underlay&, ItemColor,
                        float) {}

// An empty optional means no picture, so the result must be tested before it is used.
std::optional<Pixmap> paint_scene_raster(const Scene&, const RasterTarget&, const RasterStyle&) { return std::nullopt; }
void mask_outside_rect(Pixmap&, double, double, double, double) {}
std::optional<std::vector<std::uint8_t>> scene_image_to_png(const Pixmap&) { return std::nullopt; }
std::optional<Pixmap> premultiply_rgba(const std::vector<std::uint8_t>&, std::uint32_t, std::uint32_t) {
  return std::nullopt;
}

}  // namespace vorn::render
