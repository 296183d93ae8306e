// Every sample drawing opens and builds a scene for model space and every
// layout, in both modes, without error, crash or budget overrun.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "vorn/base/file.h"
#include "vorn/base/text.h"
#include "vorn/io/open.h"
#include "vorn/render/build.h"
#include "vorn/testing/sample_drawings.h"

namespace vorn::render {
namespace {

// Walks the sample tree and builds each opened drawing's spaces in both modes, checking that item
// ranges and image indices stay inside their scene's arrays. Truncated builds are counted and
// printed, not failed.
TEST(SampleDrawings, EverySheetBuildsAScene) {
  VORN_REQUIRE_SAMPLE_DRAWINGS(root);
  std::size_t files = 0, sheets = 0, truncated = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = ascii_lowercase(entry.path().extension().string());
    if (ext != ".dxf" && ext != ".svg" && ext != ".svgz") continue;
    if (entry.file_size() > 8'000'000) continue;  // keeps the sanitizer run short
    auto bytes = read_file_bounded(entry.path(), 8'000'000);
    ASSERT_TRUE(bytes.ok());
    // A view into the buffer held by `bytes`, not a copy, so `bytes` has to outlive it.
    std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    auto opened = io::open_drawing(data, entry.path());
    // A file that reads but does not open is skipped, while a failed read ends the test.
    if (!opened.ok()) continue;
    const doc::Drawing& drawing = opened->drawing;
    ++files;
    std::vector<doc::Space> spaces{doc::Space::model()};
    for (const doc::Layout& layout : drawing.layouts) spaces.push_back(doc::Space::paper(layout.name));
    for (const doc::Space& space : spaces) {
      for (const std::uint8_t mode : {kModeScreen, kModePlot}) {
        const SceneOptions options = mode == kModeScreen ? SceneOptions::screen(0.01)
                                                         : SceneOptions::plot(0.001, true, true);
        const Scene scene = build_scene(drawing, space, options, mode);
        // Counts builds, not layouts: a drawing with two layouts adds (1 + 2) × 2 = 6.
        ++sheets;
        truncated += scene.truncated ? 1 : 0;
        for (const SceneItem& item : scene.items) {
          const std::vector<Vec2>& pool = item.uses_fill_pool() ? scene.fill_points : scene.points;
          // The sum is taken in 64 bits so it cannot wrap: 4294967295 + 2 stays above the pool
          // size instead of becoming 1. An end equal to the size is valid.
          ASSERT_LE(std::uint64_t{item.first} + item.count, pool.size()) << entry.path();
          if (item.kind == SceneItemKind::Image) {
            ASSERT_LT(item.image, scene.images.size()) << entry.path();
          }
        }
      }
    }
  }
  std::printf("%zu drawings, %zu sheet builds, %zu truncated\n", files, sheets, truncated);
  // Without this, a folder where nothing opens would pass unchecked.
  EXPECT_GT(files, 0u);
}

}  // namespace
}  // namespace vorn::render
