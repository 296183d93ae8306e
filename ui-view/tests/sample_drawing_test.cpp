// The sample drawing the repository ships opens cleanly and shows the range of
// what the viewer draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "vorn/doc/extents.h"
#include "vorn/fonts/style_font.h"
#include "vorn/ui/opening_job.h"
#include "vorn_test_paths.h"

namespace vorn::ui {
namespace {

// The path starts at VORN_SOURCE_DIR, so the test does not depend on the folder it is run from.
const std::filesystem::path kSample = std::filesystem::path(VORN_SOURCE_DIR) / "samples" / "vorn-sample.dxf";

bool has_cyrillic(std::string_view text) {
  // Two-byte UTF-8 sequences led by 0xD0 to 0xD3 are the Cyrillic block.
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where plain char is signed, 0xD0 would be negative and the range check could never hold; the
    // cast prevents that.
    const auto b = static_cast<unsigned char>(c);
    // Continuation bytes lie in 0x80 to 0xBF and cannot match, so testing single bytes is enough:
    // "и" is 0xD0 0xB8 and matches on its first byte.
    return b >= 0xD0 && b <= 0xD3;
  });
}

TEST(SampleDrawing, OpensWithoutNoticesAndShowsTheViewersRange) {
  const JobOutcome outcome = open_job_inline(kSample);
  const OpenedSheets* opened = std::get_if<OpenedSheets>(&outcome);
  // The streamed message is evaluated only when the assertion fails. That matters because
  // std::get<JobError> throws when the outcome holds opened sheets.
  ASSERT_NE(opened, nullptr) << std::get<JobError>(outcome).to_string();
  const doc::Drawing& drawing = *opened->drawing;
  EXPECT_TRUE(opened->notes.empty()) << opened->notes.front();
  ASSERT_EQ(opened->layouts.size(), 2u);

  // Every text style's font is an outline face that is installed.
  for (const doc::TextStyle& style : drawing.text_styles)
    EXPECT_EQ(fonts::resolve_style_font(style.font, style.big_font, style.vertical).kind(),
              fonts::StyleFont::Kind::Outline)
        << style.name << ": " << style.font;

  std::map<std::string, int> kinds;
  // One record can raise several counters: a Cyrillic text on a layer with a dashed linetype
  // counts for both.
  const auto count = [&](const doc::ObjectStore& store) {
    for (const doc::SharedEntity& record : store) {
      if (record->is<doc::MText>()) ++kinds["paragraph"];
      if (record->is<doc::Hatch>()) ++kinds["hatch"];
      if (record->is<doc::Table>()) ++kinds["table"];
      if (const auto* insert = record->get_if<doc::Insert>(); insert && !insert->attributes.empty())
        ++kinds["block with attributes"];
      if (const auto* text = record->get_if<doc::Text>(); text && has_cyrillic(text->text))
        ++kinds["Cyrillic text"];
      // Both lookups go by name and may find nothing. The linetype tested is the layer's; one set
      // on the record itself is not looked at.
      if (const doc::Layer* layer = drawing.layers.find(record->common.layer);
          layer && drawing.linetypes.find(layer->linetype) &&
          !drawing.linetypes.find(layer->linetype)->pattern.empty())
        ++kinds["dashed linetype"];
    }
  };
  count(drawing.model);
  for (const doc::Layout& layout : drawing.layouts) count(layout.store);
  for (const char* kind :
       {"paragraph", "hatch", "table", "block with attributes", "Cyrillic text", "dashed linetype"})
    EXPECT_GT(kinds[kind], 0) << kind;

  // Each layout shows the plan through a viewport at a drawing scale.
  const geom::Extents plan = doc::space_extents(drawing);
  // An empty model space would leave plan_size without meaning for the checks below.
  ASSERT_GT(plan.max_x, plan.min_x);
  const double plan_size = std::max(plan.max_x - plan.min_x, plan.max_y - plan.min_y);
  for (const doc::Layout& layout : drawing.layouts) {
    int shown = 0;
    for (const doc::SharedEntity& record : layout.store) {
      const auto* vp = record->get_if<doc::Viewport>();
      // In DXF the viewport with id 1 is the paper space's own view, not a window onto the model.
      if (vp == nullptr || vp->id == 1) continue;
      // A viewport 200 high on paper that shows 10000 model units has scale 50, a 1:50 drawing.
      const double scale = vp->view_height / vp->height;  // model units per paper unit
      const double half_w = vp->view_height * vp->width / vp->height / 2, half_h = vp->view_height / 2;
      // The shown rectangle has to overlap the plan on both axes; touching along an edge does not
      // count.
      const bool on_plan = vp->view_center.x + half_w > plan.min_x &&
                           vp->view_center.x - half_w < plan.max_x &&
                           vp->view_center.y + half_h > plan.min_y && vp->view_center.y - half_h < plan.max_y;
      if (vp->on && on_plan && (std::abs(scale - 50.0) < 1e-9 || std::abs(scale - 20.0) < 1e-9)) ++shown;
    }
    EXPECT_GT(shown, 0) << layout.name;
  }

  // Dimension texts and arrows are a readable part of the plan once scaled.
  int dimensions = 0;
  for (const doc::SharedEntity& record : drawing.model) {
    const auto* dim = record->get_if<doc::Dimension>();
    if (dim == nullptr) continue;
    ++dimensions;
    const doc::DimStyle* style = drawing.dim_styles.find(dim->style_name);
    ASSERT_NE(style, nullptr) << dim->style_name;
    // For a plan 12000 units long, the scaled text must be higher than 100 units.
    EXPECT_GT(style->textHeight * style->scale, plan_size / 120) << "text height";
    EXPECT_GT(style->arrowSize * style->scale, plan_size / 120) << "arrow size";
  }
  // Without this count, a drawing with no dimensions would pass the loop above unchecked.
  EXPECT_GE(dimensions, 2);
}

}  // namespace
}  // namespace vorn::ui
