// Tables in the scene: a table whose file draws it through its own block
// shows the colours each cell sets for itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "vorn/color/color.h"
#include "vorn/io/open.h"
#include "text_p.h"
#include "vorn/doc/table_style.h"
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

// The table's block is placed so that its base point (2, 3) lands on the
// table's insertion point (100, 50): its line from (2, 3) to (6, 4.5) runs
// from (100, 50) to (104, 51.5).
TEST(Tables, TableBlockBasePointGoesToTheInsertionPoint) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::Block block;
  block.name = "*T7";
  block.base_point = {2, 3, 0};
  doc::Line line;
  line.start = {2, 3, 0};
  line.end = {6, 4.5, 0};
  block.store.insert(doc::Entity{line, {}, doc::Handle{0x30}});
  drawing.blocks.insert(std::move(block));
  doc::Table table;
  table.block = "*T7";
  table.insertion = {100, 50, 0};
  drawing.model.insert(doc::Entity{table, {}, doc::Handle{0x40}});
  const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
  ASSERT_EQ(scene.items.size(), 1u);
  const auto pts = scene.item_points(scene.items[0]);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_NEAR(pts[0].x, 100.0, 1e-12);
  EXPECT_NEAR(pts[0].y, 50.0, 1e-12);
  EXPECT_NEAR(pts[1].x, 104.0, 1e-12);
  EXPECT_NEAR(pts[1].y, 51.5, 1e-12);
}

// Cell texts of a table laid out from its grid (no block). The table style
// "Cells" draws no borders, so every scene item is a stroke of a cell text.
struct CellCase {
  std::optional<std::uint8_t> alignment = std::nullopt;
  std::uint8_t style_align = 4;
  std::string text = "HH";
  std::optional<double> cell_height = std::nullopt;
  double column_width = 10.0, row_height = 4.0;
  double margin = 0.5;
  double style_height = 1.0, table_height = 1.0;  // F = table / style height
  std::string covered_text = "";  // text of the other cells of a merged 2 x 2 range
};

doc::Drawing cell_table(const CellCase& c, bool merged_2x2 = false) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::TableStyle style;
  style.name = "Cells";
  style.text_height = c.style_height;
  doc::CellStyle data;
  data.textHeight = c.style_height;
  data.align = c.style_align;  // stored as read, unchecked
  data.marginH = data.marginV = c.margin;
  for (doc::CellBorder* b : {&data.borders.top, &data.borders.insideH, &data.borders.bottom, &data.borders.left,
                             &data.borders.insideV, &data.borders.right})
    b->visible = false;
  style.cell_styles.push_back(data);
  drawing.table_styles.push_back(style);
  doc::Table table;
  table.style = "Cells";
  table.insertion = {100, 50, 0};
  table.text_height = c.table_height;
  const std::size_t n = merged_2x2 ? 2 : 1;
  table.column_widths.assign(n, c.column_width);
  table.row_heights.assign(n, c.row_height);
  table.rows.assign(n, std::vector<doc::TableCell>(n));
  doc::TableCell& cell = table.rows[0][0];
  cell.text = c.text;
  cell.alignment = c.alignment;
  cell.text_height = c.cell_height;
  if (merged_2x2) {
    cell.merged = true;
    cell.row_span = cell.column_span = 2;
    table.rows[0][1].text = table.rows[1][0].text = table.rows[1][1].text = c.covered_text;
  }
  drawing.model.insert(doc::Entity{table, {}, doc::Handle{0x40}});
  return drawing;
}

Box ink(const doc::Drawing& drawing) {
  const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
  Box all;
  for (const SceneItem& item : scene.items) {
    const Box b = box_of(scene, item);
    all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
  }
  return all;
}

double ink_height(const CellCase& c) {
  const Box b = ink(cell_table(c));
  return b.y1 - b.y0;
}

TEST(Tables, CellTextAttachmentFallsBackToTheStyleAndIsClamped) {
  // The cell's own alignment counts only from 1 to 9; otherwise the style's,
  // where 0 means top left and anything above 8 bottom right.
  struct Case {
    std::optional<std::uint8_t> cell;
    std::uint8_t style;
    std::uint8_t same_as;
  };
  const Case cases[] = {{std::nullopt, 0, 1}, {std::nullopt, 12, 9}, {std::nullopt, 10, 9}, {std::uint8_t{10}, 7, 7},
                        {std::uint8_t{0}, 3, 3},  {std::uint8_t{5}, 1, 5},    {std::nullopt, 6, 6}};
  for (const Case& k : cases) {
    const Box got = ink(cell_table({.alignment = k.cell, .style_align = k.style}));
    const Box want = ink(cell_table({.alignment = k.same_as, .style_align = 4}));
    EXPECT_NEAR(got.x0, want.x0, 1e-9) << int(k.style);
    EXPECT_NEAR(got.y0, want.y0, 1e-9) << int(k.style);
    EXPECT_NEAR(got.x1, want.x1, 1e-9) << int(k.style);
  }
  // Top left sits inside the margins at the top-left corner (100, 50), bottom
  // right at the bottom-right corner (110, 46), middle centre at the centre.
  const Box top_left = ink(cell_table({.alignment = 1}));
  EXPECT_NEAR(top_left.x0, 100.5, 0.25);
  EXPECT_LT(top_left.y1, 49.5 + 1e-9);
  EXPECT_GT(top_left.y1, 49.0);
  const Box bottom_right = ink(cell_table({.alignment = 9}));
  EXPECT_NEAR(bottom_right.x1, 109.5, 0.25);
  EXPECT_GT(bottom_right.y0, 46.5 - 0.35);
  EXPECT_LT(bottom_right.y0, 47.0);
  const Box middle = ink(cell_table({.alignment = 5}));
  EXPECT_NEAR((middle.x0 + middle.x1) / 2, 105.0, 0.1);
  EXPECT_NEAR((middle.y0 + middle.y1) / 2, 48.0, 0.35);
  // The alignment counts left to right within a row, rows from the top: 3 is
  // top right, 7 bottom left, 2 top centre and 4 middle left.
  struct Corner {
    std::uint8_t alignment;
    double x;  // the ink's left edge when `left`, else its right edge or centre
    bool left;
    bool centre_x;
    int row;  // 0 top, 1 middle, 2 bottom
  };
  const Corner corners[] = {{3, 109.5, false, false, 0}, {7, 100.5, true, false, 2},
                            {2, 105.0, false, true, 0},  {4, 100.5, true, false, 1}};
  for (const Corner& k : corners) {
    SCOPED_TRACE(int(k.alignment));
    const Box b = ink(cell_table({.alignment = k.alignment}));
    const double x = k.centre_x ? (b.x0 + b.x1) / 2 : (k.left ? b.x0 : b.x1);
    EXPECT_NEAR(x, k.x, 0.25);
    if (k.row == 0) {
      EXPECT_LT(b.y1, 49.5 + 1e-9);
      EXPECT_GT(b.y1, 49.0);
    } else if (k.row == 2) {
      EXPECT_GT(b.y0, 46.5 - 0.35);
      EXPECT_LT(b.y0, 47.0);
    } else {
      EXPECT_NEAR((b.y0 + b.y1) / 2, 48.0, 0.35);
    }
  }
}

// A cell text takes the width factor and the slant of its cell style's text
// style: "Wide" (width factor 2, slanted 0.3 rad) makes the text twice as
// wide and leans it.
TEST(Tables, CellTextTakesItsTextStyleWidthAndSlant) {
  auto width_of = [](bool wide, bool slanted) {
    doc::Drawing drawing = cell_table({.alignment = 1, .text = "HHHH"});
    doc::TextStyle style;
    style.name = "Wide";
    style.width_factor = wide ? 2.0 : 1.0;
    style.oblique_angle = slanted ? 0.3 : 0.0;
    drawing.text_styles.push_back(style);
    for (doc::TableStyle& table_style : drawing.table_styles)
      if (table_style.name == "Cells") table_style.cell_styles.at(0).textStyle = "Wide";
    const Box b = ink(drawing);
    return b.x1 - b.x0;
  };
  const double plain = width_of(false, false);
  ASSERT_GT(plain, 0.5);
  EXPECT_NEAR(width_of(true, false) / plain, 2.0, 0.05);
  // Slanting by 0.3 rad moves the top of the 1-high glyphs tan(0.3) = 0.31 to the right.
  EXPECT_NEAR(width_of(false, true) - plain, std::tan(0.3) * 0.7, 0.15);
}

TEST(Tables, MergedCellTextIsPlacedInTheWholeRange) {
  // A 2 x 2 range of 3-wide, 2-high cells at (100, 50): centre (103, 48).
  const Box b = ink(cell_table({.alignment = 5, .column_width = 3.0, .row_height = 2.0, .margin = 0.1,
                                .style_height = 0.5, .table_height = 0.5},
                               true));
  ASSERT_LT(b.x0, b.x1);
  EXPECT_NEAR((b.x0 + b.x1) / 2, 103.0, 0.1);
  EXPECT_NEAR((b.y0 + b.y1) / 2, 48.0, 0.2);
}

TEST(Tables, CellsCoveredByAMergedRangeDrawNoText) {
  // Every cell of the range but its top-left one is covered, those of its
  // first row and first column included: their own texts are not drawn.
  const doc::Drawing drawing = cell_table({.text = "", .covered_text = "ZZ"}, true);
  const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
  EXPECT_TRUE(scene.items.empty());
}

TEST(Tables, CellTextHeightFromTheCellOrTheStyle) {
  // Table height 2 over style height 1: F = 2. The style's height (2 after F)
  // applies unless the cell's own height is finite and above 0 (then it is
  // scaled by F too).
  const double unit = ink_height({.cell_height = 1.0, .column_width = 100, .row_height = 100, .style_height = 1,
                                  .table_height = 1});
  ASSERT_GT(unit, 0.0);
  struct Case {
    std::optional<double> cell;
    double height;
  };
  const Case cases[] = {{std::nullopt, 2.0}, {0.0, 2.0}, {-1.0, 2.0}, {NAN, 2.0}, {INFINITY, 2.0}, {0.75, 1.5}};
  for (const Case& k : cases) {
    const double h = ink_height({.cell_height = k.cell, .column_width = 100, .row_height = 100, .style_height = 1,
                                 .table_height = 2});
    EXPECT_NEAR(h / unit, k.height, 1e-9) << (k.cell ? *k.cell : -99.0);
  }
  // The margins follow F: a top-left text starts at 100 + 2 × 0.5.
  const Box b = ink(cell_table({.alignment = 1, .column_width = 100, .row_height = 100, .style_height = 1,
                                .table_height = 2}));
  EXPECT_NEAR(b.x0, 101.0, 0.4);
  EXPECT_LT(b.y1, 49.0 + 1e-9);
}

TEST(Tables, CellTextShrinksOnlyWhenItCannotFit) {
  const double full = ink_height({.column_width = 20, .row_height = 100, .margin = 0.1});
  ASSERT_GT(full, 0.0);
  // One line of height 1 in a cell 0.5 high inside its margins: height
  // 0.999 x 0.5 / m, m being the height of the text laid out at height 1.
  MTextParams params;
  params.height = 1.0;
  params.reference_width = 19.8;
  params.attachment = 4;
  SceneBounds box;
  for (const auto& f : layout_text(text_style_by_name(cell_table({}), "Standard"), "HH", params)) box.unite(f.layout.box);
  const double m = box.max_y - box.min_y;
  ASSERT_GT(m, 0.5);
  const double shrunk = ink_height({.column_width = 20, .row_height = 0.7, .margin = 0.1});
  EXPECT_NEAR(shrunk / full, 0.999 * 0.5 / m, 1e-9);
  EXPECT_LT(shrunk, 0.5);

  // Four paragraphs are measured only when the cell is lower than 4 x 1.45
  // of their height: just above, they keep their height even though they
  // overflow; just below they shrink.
  const CellCase four{.text = "H\\PH\\PH\\PH", .column_width = 20, .margin = 0.1};
  CellCase tall = four, fits = four, short_cell = four;
  tall.row_height = 100;
  fits.row_height = 4 * 1.45 + 0.2 + 0.01;
  short_cell.row_height = 4 * 1.45 + 0.2 - 0.01;
  const double tall_h = ink_height(tall);
  EXPECT_NEAR(ink_height(fits), tall_h, 1e-9);
  EXPECT_GT(tall_h, fits.row_height - 0.2);  // it does overflow
  EXPECT_LT(ink_height(short_cell), tall_h * 0.98);
}

// One paragraph is measured only when the cell is lower than its estimated
// lines x 1.45 of its height, a line holding W / (h / 2) printable characters:
// 35 characters in W = 9 at h = 1 make two lines (2.9). A cell of 3.0 inside
// its margins keeps the height even though the wrapped text overflows it;
// one of 2.5 shrinks it.
TEST(Tables, OneParagraphIsMeasuredByItsEstimatedLines) {
  const CellCase words{.text = "HHH HHH HHH HHH HHH HHH HHH HHH HHH", .column_width = 10, .margin = 0.5};
  CellCase tall = words, estimated_fit = words, short_cell = words;
  tall.row_height = 100;
  estimated_fit.row_height = 4.0;
  short_cell.row_height = 3.5;
  const double full = ink_height(tall);
  ASSERT_GT(full, 3.0);  // it wraps onto more lines than the estimate
  EXPECT_NEAR(ink_height(estimated_fit), full, 1e-9);
  EXPECT_LT(ink_height(short_cell), 2.5 + 1e-9);
}

TEST(Tables, EmptyCellTextDrawsNothing) {
  const doc::Drawing drawing = cell_table({.text = ""});
  const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
  EXPECT_TRUE(scene.items.empty());
  EXPECT_FALSE(ink(cell_table({.text = "H"})).x0 == INFINITY);
}

// A column width that is not a number counts as 0: the grid stays finite and
// the columns after it keep their places.
TEST(Tables, NonFiniteColumnWidthCountsAsZero) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::Table table;
  table.insertion = {100, 50, 0};
  table.column_widths = {4.0, std::numeric_limits<double>::quiet_NaN(), 4.0};
  table.row_heights = {1.0};
  table.rows.assign(1, std::vector<doc::TableCell>(3));
  drawing.model.insert(doc::Entity{table, {}, doc::Handle{0x40}});
  const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
  ASSERT_FALSE(scene.items.empty());
  Box all;
  for (const SceneItem& item : scene.items) {
    for (const Vec2 p : scene.item_points(item)) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    const Box b = box_of(scene, item);
    all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
  }
  EXPECT_DOUBLE_EQ(all.x0, 100.0);
  EXPECT_DOUBLE_EQ(all.x1, 108.0);
}


// The grid lines of a table laid out from its cells (default styles: every
// border visible), as the boxes of the scene's polylines.
std::vector<Box> grid_lines(const doc::Table& table) {
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.model.insert(doc::Entity{table, {}, doc::Handle{0x40}});
  const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
  std::vector<Box> out;
  for (const SceneItem& item : scene.items) {
    if (item.kind != SceneItemKind::Polyline) continue;
    out.push_back(box_of(scene, item));
  }
  return out;
}

doc::Table grid(std::size_t rows, std::size_t cols) {
  doc::Table table;
  table.column_widths.assign(cols, 4.0);
  table.row_heights.assign(rows, 1.0);
  table.rows.assign(std::min<std::size_t>(rows, 3), std::vector<doc::TableCell>(std::min<std::size_t>(cols, 3)));
  return table;
}

// A 2 x 2 grid of one style draws 3 horizontal and 3 vertical lines, joined
// across the cells; a merged 2 x 2 range of a 3 x 3 grid keeps only the part
// of its inner lines outside the range; a grid of 2,000 x 1,000 cells is its
// outer frame only.
TEST(Tables, GridLinesJoinSkipMergedRangesAndFallBackToTheFrame) {
  const std::vector<Box> two = grid_lines(grid(2, 2));
  ASSERT_EQ(two.size(), 6u);
  for (const Box& b : two) EXPECT_TRUE((b.x0 == 0 && b.x1 == 8) || (b.y0 == -2 && b.y1 == 0)) << b.x0 << " " << b.y0;

  doc::Table merged = grid(3, 3);
  merged.rows[0][0].merged = true;
  merged.rows[0][0].row_span = merged.rows[0][0].column_span = 2;
  const std::vector<Box> lines = grid_lines(merged);
  ASSERT_EQ(lines.size(), 8u);
  // The line between rows 0 and 1 and the one between columns 0 and 1 lie
  // outside the merged range only.
  const auto find = [&](bool horizontal, double at) -> std::optional<Box> {
    for (const Box& b : lines)
      if (horizontal ? (b.y0 == at && b.y1 == at) : (b.x0 == at && b.x1 == at)) return b;
    return std::nullopt;
  };
  const auto row_line = find(true, -1.0);
  ASSERT_TRUE(row_line);
  EXPECT_EQ(row_line->x0, 8.0);
  EXPECT_EQ(row_line->x1, 12.0);
  const auto column_line = find(false, 4.0);
  ASSERT_TRUE(column_line);
  EXPECT_EQ(column_line->y0, -3.0);
  EXPECT_EQ(column_line->y1, -2.0);

  const std::vector<Box> frame = grid_lines(grid(2000, 1000));
  ASSERT_EQ(frame.size(), 4u);
}

// A border of the default lineweight takes LWDEFAULT in hundredths of a
// millimetre when it lies in 0 to 211, else 0.25 mm.
TEST(Tables, DefaultBorderLineweightFollowsLwdefault) {
  doc::Table table = grid(1, 1);
  table.style = "Weights";
  const struct {
    std::optional<std::int64_t> lwdefault;
    float mm;
  } cases[] = {{25, 0.25f}, {50, 0.5f}, {300, 0.25f}, {std::nullopt, 0.25f}};
  for (const auto& c : cases) {
    doc::Drawing drawing = doc::Drawing::new_default();
    doc::TableStyle style;
    style.name = "Weights";
    doc::CellStyle data;
    for (doc::CellBorder* b : {&data.borders.top, &data.borders.insideH, &data.borders.bottom, &data.borders.left,
                               &data.borders.insideV, &data.borders.right})
      b->lineweight = doc::Lineweight::default_weight();
    style.cell_styles.push_back(data);
    drawing.table_styles.push_back(style);
    drawing.header.remove("LWDEFAULT");
    if (c.lwdefault) drawing.header.set("LWDEFAULT", doc::HeaderValue::integer(*c.lwdefault));
    drawing.model.insert(doc::Entity{table, {}, doc::Handle{0x40}});
    const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
    std::size_t lines = 0;
    for (const SceneItem& item : scene.items) {
      if (item.kind != SceneItemKind::Polyline) continue;
      ++lines;
      EXPECT_FLOAT_EQ(item.lineweight, c.mm) << (c.lwdefault ? *c.lwdefault : -1);
    }
    EXPECT_EQ(lines, 4u);
  }
}

// A table of one column whose rows use the named cell styles; every border of
// every style visible and drawn in the style's colour index.
doc::Drawing styled_rows(const std::vector<doc::CellStyle>& cell_styles, const std::vector<std::string>& cell_names,
                         bool title, bool header) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::TableStyle style;
  style.name = "Rows";
  style.cell_styles = cell_styles;
  drawing.table_styles.push_back(style);
  doc::Table table;
  table.style = "Rows";
  table.column_widths = {4.0};
  table.row_heights.assign(cell_names.size(), 1.0);
  table.rows.assign(cell_names.size(), std::vector<doc::TableCell>(1));
  for (std::size_t r = 0; r < cell_names.size(); ++r) table.rows[r][0].style = cell_names[r];
  table.has_title_row = title;
  table.has_header_row = header;
  drawing.model.insert(doc::Entity{table, {}, doc::Handle{0x40}});
  return drawing;
}

doc::CellStyle coloured_style(std::string name, int index) {
  doc::CellStyle cell;
  cell.name = std::move(name);
  cell.fill = color::Color::index(static_cast<std::uint8_t>(index));
  for (doc::CellBorder* b : {&cell.borders.top, &cell.borders.insideH, &cell.borders.bottom, &cell.borders.left,
                             &cell.borders.insideV, &cell.borders.right})
    b->color = color::Color::index(static_cast<std::uint8_t>(index));
  return cell;
}

// The edge shared by two cells of different styles is drawn only when the
// upper cell's bottom and the lower cell's top border are both visible, in the
// lower cell's top colour.
TEST(Tables, EdgeBetweenDifferentStylesNeedsBothBordersAndTakesTheLowerColour) {
  const struct {
    bool upper_bottom, lower_top;
  } cases[] = {{true, true}, {false, true}, {true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.upper_bottom << " " << c.lower_top);
    doc::CellStyle upper = coloured_style("Upper", 1);
    doc::CellStyle lower = coloured_style("Lower", 3);
    upper.borders.bottom.visible = c.upper_bottom;
    lower.borders.top.visible = c.lower_top;
    const doc::Drawing drawing = styled_rows({upper, lower}, {"Upper", "Lower"}, false, false);
    const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
    std::vector<std::array<std::uint8_t, 3>> middle;
    for (const SceneItem& item : scene.items) {
      const Box b = box_of(scene, item);
      if (item.kind == SceneItemKind::Polyline && b.y0 == -1.0 && b.y1 == -1.0) middle.push_back(item.rgb);
    }
    if (c.upper_bottom && c.lower_top) {
      ASSERT_EQ(middle.size(), 1u);
      EXPECT_EQ(middle[0], aci(3));
    } else {
      EXPECT_TRUE(middle.empty());
    }
  }
}

// The edge between two cells of one style is its inside border: drawn when
// that is visible, whatever the outer borders say, and in its colour (3).
TEST(Tables, EdgeInsideOneStyleIsItsInsideBorder) {
  const struct {
    bool inside_visible, outer_visible;
  } cases[] = {{true, true}, {true, false}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.inside_visible << " " << c.outer_visible);
    doc::CellStyle same = coloured_style("Same", 1);
    same.borders.insideH.color = color::Color::index(3);
    same.borders.insideH.visible = c.inside_visible;
    same.borders.top.visible = c.outer_visible;
    same.borders.bottom.visible = c.outer_visible;
    const doc::Drawing drawing = styled_rows({same}, {"Same", "Same"}, false, false);
    const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
    std::vector<std::array<std::uint8_t, 3>> middle;
    for (const SceneItem& item : scene.items) {
      const Box b = box_of(scene, item);
      if (item.kind == SceneItemKind::Polyline && b.y0 == -1.0 && b.y1 == -1.0) middle.push_back(item.rgb);
    }
    if (c.inside_visible) {
      ASSERT_EQ(middle.size(), 1u);
      EXPECT_EQ(middle[0], aci(3));
    } else {
      EXPECT_TRUE(middle.empty());
    }
  }
}

// Collinear borders that meet join only in one colour: a ByLayer left border
// above a red (ACI 1) one stays two lines, the first in the entity's colour
// (ByLayer on layer 0: ACI 7); two red ones become one line.
TEST(Tables, BordersJoinOnlyInTheSameColour) {
  doc::CellStyle upper = coloured_style("Upper", 1);
  upper.borders.left.color = color::Color::by_layer();
  const doc::CellStyle lower = coloured_style("Lower", 1);
  const struct {
    const char* what;
    doc::CellStyle first;
    std::vector<std::pair<Box, std::array<std::uint8_t, 3>>> left;
  } cases[] = {
      {"ByLayer above red", upper, {{{0, -1, 0, 0}, aci(7)}, {{0, -2, 0, -1}, aci(1)}}},
      {"red above red", lower, {{{0, -2, 0, 0}, aci(1)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const doc::Drawing drawing = styled_rows({c.first, lower}, {c.first.name, "Lower"}, false, false);
    const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
    std::vector<std::pair<Box, std::array<std::uint8_t, 3>>> left;
    for (const SceneItem& item : scene.items) {
      const Box b = box_of(scene, item);
      if (item.kind == SceneItemKind::Polyline && b.x0 == 0.0 && b.x1 == 0.0) left.push_back({b, item.rgb});
    }
    std::sort(left.begin(), left.end(), [](const auto& a, const auto& b) { return a.first.y0 > b.first.y0; });
    ASSERT_EQ(left.size(), c.left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
      EXPECT_EQ(left[i].first.y0, c.left[i].first.y0) << i;
      EXPECT_EQ(left[i].first.y1, c.left[i].first.y1) << i;
      EXPECT_EQ(left[i].second, c.left[i].second) << i;
    }
  }
}

// Cells without a style name take "Title" for row 0 of a table with the
// title flag, "Header" for the row after it (or row 0 without a title) when
// the header flag is set, else "Data"; the fill colour shows which was used.
TEST(Tables, RowsWithoutStyleNamesFallBackToTitleHeaderAndData) {
  const std::vector<doc::CellStyle> styles = {coloured_style("Title", 1), coloured_style("Header", 2),
                                              coloured_style("Data", 3)};
  const struct {
    bool title, header;
    std::array<int, 3> fills;
  } cases[] = {{true, true, {1, 2, 3}}, {false, true, {2, 3, 3}}, {true, false, {1, 3, 3}}, {false, false, {3, 3, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.title << " " << c.header);
    const doc::Drawing drawing = styled_rows(styles, {"", " ", ""}, c.title, c.header);
    const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
    std::vector<std::array<std::uint8_t, 3>> fills;
    for (const SceneItem& item : scene.items)
      if (item.kind == SceneItemKind::Triangles) fills.push_back(item.rgb);
    ASSERT_EQ(fills.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(fills[r], aci(c.fills[r])) << "row " << r;
  }
  // Without area fills no cell background is drawn; the grid lines still are.
  SceneOptions options = SceneOptions::svg_plot(true);
  options.fill_areas = false;
  const Scene bare = build_scene(styled_rows(styles, {"", "", ""}, true, true), doc::Space::model(), options,
                                 kModeScreen);
  std::size_t lines = 0;
  for (const SceneItem& item : bare.items) {
    EXPECT_NE(item.kind, SceneItemKind::Triangles);
    if (item.kind == SceneItemKind::Polyline) ++lines;
  }
  EXPECT_GT(lines, 0u);
}

// A broken table repeats its header row at the top of every fragment in the
// header style, and a merged cell is cut where the fragment's rows stop
// following each other: the header merged over two rows covers row 1 in the
// first fragment (rows 0, 1, 2) but only itself in the second (rows 0, 3, 4).
TEST(Tables, FragmentsRepeatTheHeaderAndCutMergedCellsAtTheBreak) {
  const std::vector<doc::CellStyle> styles = {coloured_style("Header", 2), coloured_style("Data", 3)};
  doc::Drawing drawing = styled_rows(styles, {"", "", "", "", ""}, false, true);
  ASSERT_TRUE(drawing.model.modify_record(doc::Handle{0x40}, [&](doc::Entity& e) {
    doc::Table& table = *e.get_if<doc::Table>();
    table.rows[0][0].merged = true;
    table.rows[0][0].row_span = 2;
    table.breaks = doc::TableBreak{};
    table.breaks->enabled = true;
    table.breaks->height = 3.0;
    table.breaks->repeat_top = true;
  }));
  const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
  struct Fill {
    std::array<std::uint8_t, 3> rgb;
    double height;
  };
  std::vector<Fill> fills;
  for (const SceneItem& item : scene.items) {
    if (item.kind != SceneItemKind::Triangles) continue;
    const Box b = box_of(scene, item);
    fills.push_back({item.rgb, b.y1 - b.y0});
  }
  const Fill expected[] = {{aci(2), 2.0}, {aci(3), 1.0}, {aci(2), 1.0}, {aci(3), 1.0}, {aci(3), 1.0}};
  ASSERT_EQ(fills.size(), std::size(expected));
  for (std::size_t i = 0; i < fills.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fills[i].rgb, expected[i].rgb);
    EXPECT_NEAR(fills[i].height, expected[i].height, 1e-9);
  }
}

// Border colours: by layer and by block take the entity's colour, an index
// its own colour, and ACI 7 is marked as the contrast colour.
TEST(Tables, BorderColoursByLayerAndByBlockTakeTheEntityColour) {
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::TableStyle style;
  style.name = "Borders";
  doc::CellStyle data;
  data.name = "Data";
  data.borders.top.color = color::Color::by_layer();
  data.borders.bottom.color = color::Color::by_block();
  data.borders.left.color = color::Color::index(7);
  data.borders.right.color = color::Color::index(1);
  style.cell_styles.push_back(data);
  drawing.table_styles.push_back(style);
  doc::Table table;
  table.style = "Borders";
  table.column_widths = {4.0};
  table.row_heights = {1.0};
  table.rows.assign(1, std::vector<doc::TableCell>(1));
  doc::EntityCommon common;
  common.color = color::Color::index(3);
  drawing.model.insert(doc::Entity{table, common, doc::Handle{0x40}});
  const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
  struct Edge {
    const char* what;
    double x0, y0, x1, y1;
    std::array<std::uint8_t, 3> rgb;
    bool contrast;
  };
  const Edge edges[] = {{"top", 0, 0, 4, 0, aci(3), false},
                        {"bottom", 0, -1, 4, -1, aci(3), false},
                        {"left", 0, -1, 0, 0, aci(7), true},
                        {"right", 4, -1, 4, 0, aci(1), false}};
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.what);
    const SceneItem* found = nullptr;
    for (const SceneItem& item : scene.items) {
      const Box b = box_of(scene, item);
      if (item.kind == SceneItemKind::Polyline && b.x0 == e.x0 && b.y0 == e.y0 && b.x1 == e.x1 && b.y1 == e.y1)
        found = &item;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->rgb, e.rgb);
    EXPECT_EQ(found->contrast != 0, e.contrast);
  }
}

// A colour code inside a cell text does not recolour it: every stroke of the
// text takes the cell style's text colour.
TEST(Tables, InlineColourCodesKeepTheCellTextColour) {
  CellCase c;
  c.text = "{\\C1;HH}\\C5;H";
  doc::Drawing drawing = cell_table(c);
  for (doc::TableStyle& style : drawing.table_styles)
    if (style.name == "Cells") style.cell_styles.at(0).textColor = color::Color::index(3);
  const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
  ASSERT_FALSE(scene.items.empty());
  for (const SceneItem& item : scene.items) EXPECT_EQ(item.rgb, aci(3));
}

// Cell and row style names are trimmed of white space (tabs, line breaks and
// the other control blanks as well as spaces) before they name a cell style.
TEST(Tables, StyleNamesAreTrimmedOfAllWhiteSpace) {
  const std::vector<doc::CellStyle> styles = {coloured_style("Title", 1), coloured_style("Header", 2),
                                              coloured_style("Data", 3)};
  doc::Drawing drawing = doc::Drawing::new_default();
  doc::TableStyle style;
  style.name = "Rows";
  style.cell_styles = styles;
  drawing.table_styles.push_back(style);
  doc::Table table;
  table.style = "Rows";
  table.column_widths = {4.0};
  table.row_heights.assign(3, 1.0);
  table.rows.assign(3, std::vector<doc::TableCell>(1));
  table.rows[0][0].style = "\tHeader\t";
  table.rows[1][0].style = "\n\rTitle\v\f";
  table.row_styles = {"", "", "\t Header\r\n"};
  drawing.model.insert(doc::Entity{table, {}, doc::Handle{0x40}});
  const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
  std::vector<std::array<std::uint8_t, 3>> fills;
  for (const SceneItem& item : scene.items)
    if (item.kind == SceneItemKind::Triangles) fills.push_back(item.rgb);
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0], aci(2));
  EXPECT_EQ(fills[1], aci(1));
  EXPECT_EQ(fills[2], aci(2));
}

// A table broken into fragments is laid out cell by cell up to 1,000,000 cells
// in all its fragments; one more and each fragment is drawn as its frame only.
TEST(Tables, BrokenTableLaysOutUpToAMillionCells) {
  const struct {
    std::size_t rows;
    bool laid_out;
  } cases[] = {{1000, true}, {1001, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    CellCase cell;
    cell.column_width = 2.0;
    cell.row_height = 1.0;
    doc::Drawing drawing = cell_table(cell);
    // 1000 columns; fragments of 500 rows: two fragments hold exactly a
    // million cells, the one row of a third fragment tips it over.
    ASSERT_TRUE(drawing.model.modify_record(doc::Handle{0x40}, [&](doc::Entity& e) {
      doc::Table& table = *e.get_if<doc::Table>();
      table.column_widths.assign(1000, 2.0);
      table.row_heights.assign(c.rows, 1.0);
      table.breaks = doc::TableBreak{};
      table.breaks->enabled = true;
      table.breaks->height = 500.0;
    }));
    const Box b = ink(drawing);
    if (c.laid_out) {
      // Only the first cell's text has ink: the style draws no borders.
      EXPECT_TRUE(b.inside(99.0, 0.0, 103.0, 51.0)) << b.x0 << " " << b.x1;
    } else {
      EXPECT_GE(b.x1 - b.x0, 2000.0) << "frames span the fragments' width";
    }
  }
}

// Each table finds its style by name (ASCII case ignored) in one look-up: with
// many table styles and many tables the build stays linear. Of two styles of
// one name the first is used, and a table of an unknown style name gets the
// default style (no fill). Each "Picked" table shows one fill of colour 1.
TEST(Tables, ManyTablesFindTheirStyleAmongManyStylesInLinearTime) {
  constexpr std::size_t kStyles = 80'000, kTables = 80'000;
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.table_styles.reserve(kStyles + 2);
  for (std::size_t i = 0; i < kStyles; ++i) {
    doc::TableStyle filler;
    char name[16];
    std::snprintf(name, sizeof name, "F%05zu", i);  // as long as "Picked", so no comparison stops at the length
    filler.name = name;
    filler.cell_styles.push_back(coloured_style("Data", 5));
    drawing.table_styles.push_back(std::move(filler));
  }
  for (const int fill : {1, 3}) {
    doc::TableStyle picked;
    picked.name = fill == 1 ? "Picked" : "PICKED";
    picked.cell_styles.push_back(coloured_style("Data", fill));
    drawing.table_styles.push_back(std::move(picked));
  }
  std::size_t expected_fills = 0;
  for (std::size_t i = 0; i < kTables; ++i) {
    doc::Table table;
    table.style = i % 4 == 3 ? "Pickex" : "pICKED";
    if (i % 4 != 3) ++expected_fills;
    table.insertion = {static_cast<double>(i) * 5.0, 0.0, 0.0};
    table.column_widths = {4.0};
    table.row_heights = {1.0};
    table.rows.assign(1, std::vector<doc::TableCell>(1));
    drawing.model.insert(doc::Entity{table, {}, doc::Handle{0x100 + i}});
  }
  const auto start = std::chrono::steady_clock::now();
  const Scene scene = build_scene(drawing, doc::Space::model(), SceneOptions::svg_plot(true), kModeScreen);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::size_t fills = 0;
  for (const SceneItem& item : scene.items) {
    if (item.kind != SceneItemKind::Triangles) continue;
    ++fills;
    EXPECT_EQ(item.rgb, aci(1));
  }
  EXPECT_EQ(fills, expected_fills);
  EXPECT_LT(seconds, 5.0);
}

}  // namespace
}  // namespace vorn::render
