#include <gtest/gtest.h>

#include "dxf/driver/driver_p.h"
#include "dxf/entity_fixture.h"

namespace vorn::io {
namespace {

using testing::entity_of;

doc::Entity viewport(std::uint64_t handle, std::uint32_t id) {
  doc::Viewport vp;
  vp.id = id;
  return entity_of(handle, std::move(vp));
}

std::vector<std::uint32_t> viewport_ids(const doc::Layout& layout) {
  std::vector<std::uint32_t> ids;
  for (const doc::SharedEntity& e : layout.store)
    if (const auto* vp = e->get_if<doc::Viewport>()) ids.push_back(vp->id);
  return ids;
}

TEST(ImportFixups, ViewportIdsOfSheetsWithoutAPaperView) {
  struct Case {
    const char* name;
    std::vector<doc::Entity> entities;
    bool paper_view;
    std::vector<std::uint32_t> ids;
  } cases[] = {
      // Numbering counts every entity, not only the viewports.
      {"unnumbered", {entity_of(0x10, doc::Line{}), viewport(0x11, 0), viewport(0x12, 0)}, false, {2, 3}},
      {"first unnumbered", {viewport(0x20, 0), viewport(0x21, 2)}, false, {1, 2}},
      {"first is a line", {entity_of(0x30, doc::Line{}), viewport(0x31, 3), viewport(0x32, 4)}, false, {3, 4}},
      {"first numbered", {viewport(0x40, 5), viewport(0x41, 0)}, false, {5, 0}},
      {"has id 1", {viewport(0x50, 0), viewport(0x51, 1)}, false, {0, 1}},
      {"paper view", {entity_of(0x60, doc::Line{}), viewport(0x61, 0), viewport(0x62, 0)}, true, {0, 0}},
  };
  doc::Drawing drawing = doc::Drawing::new_default();
  drawing.layouts = {};
  std::set<std::string> paper_views;
  for (Case& c : cases) {
    doc::Layout sheet(c.name, static_cast<int>(drawing.layouts.size()) + 1);
    for (doc::Entity& e : c.entities) sheet.store.insert(std::move(e));
    drawing.layouts.items_mut().push_back(std::move(sheet));
    if (c.paper_view) paper_views.insert(c.name);
  }
  fix_viewport_ids(drawing, paper_views);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(viewport_ids(drawing.layouts[i]), cases[i].ids) << cases[i].name;
  }
}

TEST(ImportFixups, LayerZeroLeadsWhenMissingAndStaysWhereItIs) {
  doc::Drawing drawing = doc::Drawing::new_default();
  auto& layers = drawing.layers.items_mut();
  layers.clear();
  doc::Layer walls;
  walls.name = "Walls";
  layers.push_back(walls);
  fix_layer_zero(drawing);
  ASSERT_EQ(drawing.layers.size(), 2u);
  EXPECT_EQ(drawing.layers[0], doc::Layer{});
  EXPECT_EQ(drawing.layers[0].name, "0");
  EXPECT_TRUE(drawing.layers.find("0"));

  // An existing layer "0" keeps its place; a layer named "00" is not it.
  auto& again = drawing.layers.items_mut();
  std::rotate(again.begin(), again.begin() + 1, again.end());
  doc::Layer zeros;
  zeros.name = "00";
  again.insert(again.begin(), zeros);
  fix_layer_zero(drawing);
  ASSERT_EQ(drawing.layers.size(), 3u);
  EXPECT_EQ(drawing.layers[0].name, "00");
  EXPECT_EQ(drawing.layers[2].name, "0");
}

}  // namespace
}  // namespace vorn::io
