#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "scene_fixture.h"
#include "vorn/render/underlay_page.h"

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

// The records a scene's items come from, in item order, with the items of one
// record folded into one entry. `record_of` names the record of an item from
// the item's first point.
template <typename RecordOf>
std::vector<std::string> record_order(const Scene& scene, RecordOf record_of) {
  std::vector<std::string> order;
  for (std::size_t i = 0; i < scene.items.size(); ++i) {
    const std::string record = record_of(testing::points_of(scene, i).front());
    if (order.empty() || order.back() != record) order.push_back(record);
  }
  return order;
}

// An underlay without its page, framed on the rectangle (x, y)-(x + 4, y + 2).
doc::Underlay missing_page_underlay(double x, double y, std::uint8_t draw_first, bool on) {
  doc::Underlay underlay;
  underlay.file_name = "missing.pdf";
  underlay.insertion = {x, y, 0};
  underlay.u = {4, 0, 0};
  underlay.v = {0, 2, 0};
  underlay.on = on;
  underlay.draw_first = draw_first;
  return underlay;
}

// Underlays whose draw-first byte is set are drawn before every other record
// of the sheet, once, when one underlay that is on has the byte 1; otherwise
// every record is drawn in its own place. The same holds on screen and in plots.
TEST(PdfUnderlay, DrawFirstUnderlaysComeBeforeTheOtherRecords) {
  struct Case {
    const char* what;
    std::uint8_t first_byte;
    bool first_on;
    std::uint8_t second_byte;
    bool drawn_first;
  };
  const Case cases[] = {
      {"byte 1 and on: both marked underlays first", 1, true, 2, true},
      {"byte 1 but off, and byte 2: in place", 1, false, 2, false},
      {"byte 2 alone: in place", 0, true, 2, false},
      {"no byte set: in place", 0, true, 0, false},
      {"byte 2 and off, and byte 1 on: the off one is drawn first too", 2, false, 1, true},
      {"byte 255 alone: in place", 0, true, 255, false},
  };
  for (const Case& c : cases) {
    for (const std::uint8_t mode : {kModeScreen, kModePlot}) {
      SCOPED_TRACE(::testing::Message() << c.what << ", mode " << int{mode});
      testing::DrawingBuilder b;
      const std::map<std::string, doc::Handle> handles = {
          {"line 1", b.add(testing::line(0, 10, 1, 10))},
          {"underlay 1", b.add(missing_page_underlay(0, 0, c.first_byte, c.first_on))},
          {"line 2", b.add(testing::line(0, 20, 1, 20))},
          {"underlay 2", b.add(missing_page_underlay(10, 0, c.second_byte, true))},
      };
      const SceneOptions options =
          mode == kModePlot ? SceneOptions::plot(0.001, true, true) : SceneOptions::svg_plot(true);
      const Scene scene = testing::build_model(b.drawing, options, mode);
      // The lines start at y 10 and 20, the frames and placeholders of the
      // underlays at x 0 to 4 and 10 to 14.
      const auto record_of = [](Vec2 p) {
        return p.y == 10 ? "line 1" : p.y == 20 ? "line 2" : p.x < 5 ? "underlay 1" : "underlay 2";
      };
      const std::vector<std::string> in_place = {"line 1", "underlay 1", "line 2", "underlay 2"};
      const std::vector<std::string> first_pass = {"underlay 1", "underlay 2", "line 1", "line 2"};
      EXPECT_EQ(record_order(scene, record_of), c.drawn_first ? first_pass : in_place);
      // Drawn first or in place, a top-level record's items carry its handle.
      for (std::size_t i = 0; i < scene.items.size(); ++i) {
        const std::string record = record_of(testing::points_of(scene, i).front());
        EXPECT_EQ(scene.items[i].source, handles.at(record).value) << "item " << i << " of " << record;
      }
    }
  }
}

// A model space large enough for the chunked build (600 lines, then one
// underlay) is still built in one pass with the draw-first underlay ahead of
// every line when the underlay is on and has the byte 1; otherwise the
// underlay comes last, where it is stored.
TEST(PdfUnderlay, DrawFirstUnderlayInALargeModelSpace) {
  struct Case {
    const char* what;
    std::uint8_t byte;
    bool on;
    bool drawn_first;
  };
  const Case cases[] = {
      {"byte 1 and on: first", 1, true, true},
      {"byte 1 but off: last", 1, false, false},
      {"byte 2 alone: last", 2, true, false},
      {"no byte: last", 0, true, false},
  };
  constexpr int kLines = 600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DrawingBuilder b;
    for (int i = 0; i < kLines; ++i) b.add(testing::line(100, i, 101, i));
    b.add(missing_page_underlay(0, 0, c.byte, c.on));
    const Scene scene = testing::build_model(b.drawing, SceneOptions::svg_plot(true), kModeScreen);
    // The underlay's outline is (0, 0), (4, 0), (4, 2), (0, 2): its frame
    // starts at corner 0 and, when it is on, its placeholder lines at corners
    // 0 and 1.
    std::vector<Vec2> underlay = {{0, 0}};
    if (c.on) underlay.insert(underlay.end(), {{0, 0}, {4, 0}});
    std::vector<Vec2> lines;
    for (int i = 0; i < kLines; ++i) lines.push_back({100, static_cast<double>(i)});
    std::vector<Vec2> expected = c.drawn_first ? underlay : lines;
    expected.insert(expected.end(), c.drawn_first ? lines.begin() : underlay.begin(),
                    c.drawn_first ? lines.end() : underlay.end());
    std::vector<Vec2> starts;
    for (std::size_t i = 0; i < scene.items.size(); ++i)
      starts.push_back(testing::points_of(scene, i).front());
    EXPECT_EQ(starts, expected);
  }
}

// On a layout the underlays of the layout's own records are drawn first, ahead
// of a viewport and the other records. The viewport's model-space content is
// drawn in model-space store order even when an underlay there has the byte 1,
// and so is the content of a block whose underlay has it.
TEST(PdfUnderlay, DrawFirstOnALayoutLeavesViewportContentAndBlocksInOrder) {
  testing::DrawingBuilder b;
  // Model space, shown by the viewport at scale 1 moved by (50, 50): a line
  // drawn at paper (42, 51) and an underlay framed from paper (50, 46).
  b.add(testing::line(-8, 1, -7, 1));
  b.add(missing_page_underlay(0, -4, 1, true));
  // A block holding an underlay with the byte 1 and a line after it.
  doc::Block block;
  block.name = "B";
  block.store.insert(doc::Entity{doc::EntityKind{missing_page_underlay(200, 0, 1, true)},
                                 testing::common_on(), doc::Handle{0x700}});
  block.store.insert(doc::Entity{doc::EntityKind{testing::line(200, 30, 201, 30)}, testing::common_on(),
                                 doc::Handle{0x701}});
  b.drawing.blocks.insert(std::move(block));

  const doc::Viewport vp = testing::window_viewport();
  doc::Insert insert;
  insert.block_name = "B";
  doc::Layout layout("L", 1);
  std::uint64_t handle = 0x800;
  auto add = [&](doc::EntityKind kind) {
    layout.store.insert(doc::Entity{std::move(kind), testing::common_on(), doc::Handle{handle++}});
  };
  add(testing::line(0, 10, 1, 10));
  add(vp);
  add(missing_page_underlay(100, 0, 2, true));
  add(insert);
  add(testing::line(0, 20, 1, 20));
  add(missing_page_underlay(110, 0, 1, true));
  b.drawing.layouts.items_mut().clear();
  b.drawing.layouts.push_back(std::move(layout));

  for (const std::uint8_t mode : {kModeScreen, kModePlot}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int{mode});
    const SceneOptions options =
        mode == kModePlot ? SceneOptions::plot(0.001, false, true) : SceneOptions::svg_plot(true);
    const Scene scene = build_scene(b.drawing, doc::Space::paper("L"), options, mode);
    const auto order = record_order(scene, [](Vec2 p) {
      if (p.y == 10) return "line 1";
      if (p.y == 20) return "line 2";
      if (p.y == 30) return "block line";
      if (p.x >= 200) return "block underlay";
      if (p.x >= 110) return "underlay 2";
      if (p.x >= 100) return "underlay 1";
      if (p == Vec2{42, 51}) return "model line";
      if (p.x >= 50 && p.x <= 54 && p.y >= 46 && p.y <= 48) return "model underlay";
      return "viewport frame";
    });
    const std::vector<std::string> expected = {"underlay 1",     "underlay 2", "line 1",
                                               "viewport frame", "model line", "model underlay",
                                               "block underlay", "block line", "line 2"};
    EXPECT_EQ(order, expected);
  }
}

// A page 10 x 10 units wide holding one line across it at page height 5 that
// reaches 5 units past the page on both sides; the underlay maps the page onto
// the rectangle (1, 1)-(5, 3).
struct PageDrawing {
  testing::DrawingBuilder b;
  doc::Underlay underlay;
  std::shared_ptr<UnderlayPage> page = std::make_shared<UnderlayPage>();

  PageDrawing() {
    underlay.file_name = " plan.pdf ";  // the page key trims the name
    underlay.page = 0;                  // and reads page 0 as page 1
    underlay.insertion = {1, 1, 0};
    underlay.u = {4, 0, 0};
    underlay.v = {0, 2, 0};
    underlay.page_size = {10, 10};
    page->records.insert(doc::Entity{doc::EntityKind{testing::line(-5, 5, 15, 5)}, testing::common_on(),
                                     doc::Handle{0x900}});
    b.drawing.header.set("PDFFRAME", doc::HeaderValue::integer(0));
    b.drawing.underlay_pages["plan.pdf#1"] = underlay_page_entry(page);
  }
  Scene build(doc::EntityCommon common = testing::common_on()) {
    b.add(underlay, std::move(common));
    return testing::build_model(b.drawing);
  }
};

// The page's records are drawn through the page transform, cut to the page
// frame (no boundary stored) or to the stored boundary, and no placeholder is
// drawn for a page that is there.
TEST(PdfUnderlay, PageContentIsCutToTheOutline) {
  {
    PageDrawing d;
    const Scene scene = d.build();
    ASSERT_EQ(scene.items.size(), 1u);
    const auto line = testing::points_of(scene, 0);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[0].x, 1.0, 1e-9);
    EXPECT_NEAR(line[0].y, 2.0, 1e-9);
    EXPECT_NEAR(line[1].x, 5.0, 1e-9);
    EXPECT_NEAR(line[1].y, 2.0, 1e-9);
  }
  {
    // A two-point boundary is its rectangle: page x 2..6 maps to 1.8..3.4.
    PageDrawing d;
    d.underlay.clip = {{2, 0}, {6, 10}};
    const Scene scene = d.build();
    ASSERT_EQ(scene.items.size(), 1u);
    const auto line = testing::points_of(scene, 0);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(std::min(line[0].x, line[1].x), 1.8, 1e-9);
    EXPECT_NEAR(std::max(line[0].x, line[1].x), 3.4, 1e-9);
  }
  {
    // A page twice as wide as high: u spans the width and v the height, so
    // page (0, 5)-(15, 5) maps to (1, 2)-(4, 2).
    PageDrawing d;
    d.underlay.page_size = {20, 10};
    const Scene scene = d.build();
    ASSERT_EQ(scene.items.size(), 1u);
    const auto line = testing::points_of(scene, 0);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(std::min(line[0].x, line[1].x), 1.0, 1e-9);
    EXPECT_NEAR(std::max(line[0].x, line[1].x), 4.0, 1e-9);
    EXPECT_NEAR(line[0].y, 2.0, 1e-9);
    EXPECT_NEAR(line[1].y, 2.0, 1e-9);
  }
  {
    // Off: the page is not drawn; only the frame shows.
    PageDrawing d;
    d.underlay.on = false;
    d.b.drawing.header.set("PDFFRAME", doc::HeaderValue::integer(1));
    const Scene scene = d.build();
    ASSERT_EQ(scene.items.size(), 1u);
    EXPECT_EQ(testing::points_of(scene, 0).size(), 5u);
  }
  {
    // A page holding an underlay of itself nests only to the depth cap.
    PageDrawing d;
    d.page->records.insert(doc::Entity{doc::EntityKind{d.underlay}, testing::common_on(), doc::Handle{0x901}});
    EXPECT_EQ(d.build().items.size(), 16u);
  }
  {
    // A page of no width gives no clip region: the content is dropped.
    PageDrawing d;
    d.underlay.page_size = {0, 10};
    EXPECT_TRUE(d.build().items.empty());
  }
}

// Inside a block reference the page content is cut where the frame is drawn:
// both go through the reference's transform (here a shift by (10, 0) and a
// scale of 2, so the frame runs from (12, 2) to (20, 6)).
TEST(PdfUnderlay, InsideABlockReferenceTheClipFollowsTheFrame) {
  PageDrawing d;
  d.b.drawing.header.set("PDFFRAME", doc::HeaderValue::integer(1));
  doc::Block block;
  block.name = "U";
  block.store.insert(doc::Entity{doc::EntityKind{d.underlay}, testing::common_on(), doc::Handle{0x10}});
  d.b.drawing.blocks.insert(std::move(block));
  doc::Insert insert;
  insert.block_name = "U";
  insert.insertion = {10, 0, 0};
  insert.scale = {2, 2, 1};
  d.b.add(insert);
  const Scene scene = testing::build_model(d.b.drawing);
  ASSERT_EQ(scene.items.size(), 2u);
  const auto line = testing::points_of(scene, 0);
  ASSERT_EQ(line.size(), 2u);
  EXPECT_NEAR(std::min(line[0].x, line[1].x), 12.0, 1e-9);
  EXPECT_NEAR(std::max(line[0].x, line[1].x), 20.0, 1e-9);
  EXPECT_NEAR(line[0].y, 4.0, 1e-9);
  const auto frame = testing::points_of(scene, 1);
  ASSERT_EQ(frame.size(), 5u);
  EXPECT_NEAR(frame[0].x, 12.0, 1e-9);
  EXPECT_NEAR(frame[0].y, 2.0, 1e-9);
  EXPECT_NEAR(frame[2].x, 20.0, 1e-9);
  EXPECT_NEAR(frame[2].y, 6.0, 1e-9);
}

// Contrast becomes the intensity of the page items (at most 100); the fade
// raises their transparency to at most 90, and an underlay more transparent
// than its fade keeps its own transparency for the page.
TEST(PdfUnderlay, ContrastAndFade) {
  struct Case {
    std::uint8_t contrast;
    std::uint8_t fade;
    std::uint8_t own;
    std::uint8_t intensity;
    std::uint8_t transparency;
  };
  const Case cases[] = {{40, 0, 0, 40, 0}, {150, 0, 0, 100, 0}, {100, 95, 0, 100, 90}, {100, 10, 50, 100, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.contrast} << " " << int{c.fade} << " " << int{c.own});
    PageDrawing d;
    d.underlay.contrast = c.contrast;
    d.underlay.fade = c.fade;
    doc::EntityCommon common = testing::common_on();
    common.transparency = doc::Transparency::percentage(c.own);
    const Scene scene = d.build(common);
    ASSERT_EQ(scene.items.size(), 1u);
    EXPECT_EQ(scene.items[0].intensity, c.intensity);
    EXPECT_EQ(scene.items[0].transparency, c.transparency);
  }
}

}  // namespace
}  // namespace vorn::render
