#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace vorn::render {
namespace {

// Without its page an underlay shows its frame by PDFFRAME and, when on, the
// two placeholder lines from corner 0 to 3 and from corner 1 to 2.
TEST(PdfUnderlay, FrameAndPlaceholderWithoutThePage) {
  struct Case {
    const char* what;
    std::optional<std::int64_t> pdfframe;
    std::uint8_t mode;
    bool on;
    bool frame;
  };
  const Case cases[] = {
      {"frame setting missing, plot", std::nullopt, kModePlot, true, true},
      {"2 on screen", 2, kModeScreen, true, true},
      {"2 in a plot", 2, kModePlot, true, false},
      {"0", 0, kModeScreen, true, false},
      {"off: frame only", std::nullopt, kModeScreen, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DrawingBuilder b;
    doc::Underlay underlay;
    underlay.file_name = "missing.pdf";
    underlay.insertion = {1, 1, 0};
    underlay.u = {4, 0, 0};
    underlay.v = {0, 2, 0};
    underlay.on = c.on;
    b.add(underlay);
    if (c.pdfframe) b.drawing.header.set("PDFFRAME", doc::HeaderValue::integer(*c.pdfframe));
    const SceneOptions options =
        c.mode == kModePlot ? SceneOptions::plot(0.001, true, true) : SceneOptions::svg_plot(true);
    const Scene scene = testing::build_model(b.drawing, options, c.mode);
    std::vector<std::vector<Vec2>> lines;
    for (std::size_t i = 0; i < scene.items.size(); ++i) lines.push_back(testing::points_of(scene, i));
    std::vector<std::vector<Vec2>> expected;
    if (c.frame) expected.push_back({{1, 1}, {5, 1}, {5, 3}, {1, 3}, {1, 1}});
    if (c.on) {
      expected.push_back({{1, 1}, {1, 3}});
      expected.push_back({{5, 1}, {5, 3}});
    }
    EXPECT_EQ(lines, expected);
  }
}

}  // namespace
}  // namespace vorn::render
