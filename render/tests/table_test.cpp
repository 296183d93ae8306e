// Tables in the scene: a table whose file draws it through its own block
// shows the colours each cell sets for itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "vorn/color/color.h"
#include "vorn/io/open.h"
#include "vorn/render/build.h"
#include "vorn_test_paths.h"

namespace vorn::render {
namespace {

std::string table_fixture() {
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/render/tests/fixtures/table_cell_colours.dxf",
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

doc::Drawing import_text(const std::string& text) {
  auto drawing = io::import_dxf({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  EXPECT_TRUE(drawing.ok());
  return std::move(drawing).value();
}

struct Box {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  bool inside(double ax, double ay, double bx, double by) const {
    return x0 > ax && y0 > ay && x1 < bx && y1 < by;
  }
};

Box box_of(const Scene& scene, const SceneItem& item) {
  Box b;
  for (const Vec2 p : scene.item_points(item)) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

std::array<std::uint8_t, 3> aci(int index) {
  const color::Rgb c = color::palette()[static_cast<std::size_t>(index)];
  return {c.r, c.g, c.b};
}

// The fixture: a 2 x 2 table at (10, 20) with 4-wide columns and 1-high rows,
// entity colour 5. Its first cell has its own fill 165, text colour 1 and top
// border colour 3; its block draws the rest in the entity's colour.
TEST(Tables, CellColoursOfTheTablesBlockReachTheScene) {
  const doc::Drawing drawing = import_text(table_fixture());
  const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
  std::size_t fills = 0, first_texts = 0, second_texts = 0, own_border = 0, lines = 0;
  for (const SceneItem& item : scene.items) {
    const Box b = box_of(scene, item);
    if (item.kind == SceneItemKind::Triangles && b.inside(9.99, 18.99, 14.01, 20.01) && b.x0 < 10.01 &&
        b.x1 > 13.99) {
      EXPECT_EQ(item.rgb, aci(165)) << "cell fill";
      ++fills;
    } else if (b.inside(10.0, 19.0, 14.0, 20.0)) {
      EXPECT_EQ(item.rgb, aci(1)) << "text of the first cell";
      ++first_texts;
    } else if (b.inside(14.0, 19.0, 18.0, 20.0)) {
      EXPECT_EQ(item.rgb, aci(5)) << "text of the second cell";
      ++second_texts;
    } else if (item.kind == SceneItemKind::Polyline && b.y0 == 20.0 && b.y1 == 20.0 && b.x0 == 10.0 &&
               b.x1 == 14.0) {
      EXPECT_EQ(item.rgb, aci(3)) << "top border of the first cell";
      ++own_border;
    } else {
      EXPECT_EQ(item.kind, SceneItemKind::Polyline);
      EXPECT_EQ(item.rgb, aci(5)) << "border " << b.x0 << "," << b.y0 << " - " << b.x1 << "," << b.y1;
      ++lines;
    }
  }
  EXPECT_EQ(fills, 1u);
  EXPECT_GT(first_texts, 0u);
  EXPECT_GT(second_texts, 0u);
  EXPECT_EQ(own_border, 1u);
  EXPECT_EQ(lines, 6u);
}

// Without its block (the file names a block it does not hold) the table is
// laid out from its grid and the table style: the standard style has no fill
// and draws every border in the entity's colour.
TEST(Tables, TableWithoutItsBlockIsLaidOutFromItsGrid) {
  std::string text = table_fixture();
  const std::size_t at = text.find("AcDbBlockReference\n  2\n*T1\n");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::string("AcDbBlockReference\n  2\n*T1\n").size(), "AcDbBlockReference\n  2\n*T2\n");
  const doc::Drawing drawing = import_text(text);
  const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
  std::size_t grid_lines = 0;
  for (const SceneItem& item : scene.items) {
    EXPECT_NE(item.kind, SceneItemKind::Triangles);
    EXPECT_EQ(item.rgb, aci(5));
    const Box b = box_of(scene, item);
    if (item.kind == SceneItemKind::Polyline && (b.x0 == b.x1 || b.y0 == b.y1)) ++grid_lines;
  }
  EXPECT_GE(grid_lines, 6u);
}

}  // namespace
}  // namespace vorn::render
