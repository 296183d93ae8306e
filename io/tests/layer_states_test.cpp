/*
 * Builds an ObjectsContext from record texts and checks how apply_layer_states turns it into
 * drawing.layer_states. The path runs from the dictionary entry ACAD_LAYERSTATES to a second
 * dictionary, and from there by handle to the XRECORDs. A separate test covers the resolvers that
 * turn handles into names.
 */
#include <gtest/gtest.h>

#include "dxf_read/layer_states_p.h"
#include "tag_fixture.h"

namespace vorn::io {
namespace {

// The body starts after the record's 0 group, since the type is passed separately. The tags die on
// return, so the context has to own whatever it keeps.
void collect(ObjectsContext& ctx, std::string_view type, std::string_view body) {
  auto tags = testing::tags_of(body);
  collect_object_record(ctx, type, tags);
}

TEST(LayerStates, ResolversNormaliseHandlesAndLayerNames) {
  doc::Drawing drawing;
  drawing.layers.push_back(doc::Layer::named("WALLS"));
  ImportReferences refs;
  refs.layer_names["2A"] = "Walls";
  refs.linetype_names["2A"] = "Dashed";
  const LayerStateResolvers r(drawing, refs);
  EXPECT_EQ(r.linetype_name_for_handle(" 2a "), "Dashed");
  ASSERT_TRUE(r.layer_for_handle("2a"));
  // The handle leads to "Walls" in refs, which then finds the drawing's layer without regard to
  // case; the result carries the drawing's spelling.
  EXPECT_EQ(r.layer_for_handle("2a")->name, "WALLS");
  EXPECT_FALSE(r.layer_for_handle("2B"));
  EXPECT_FALSE(r.plot_style_name_for_handle("2A"));
}

TEST(LayerStates, CaseDuplicatesGiveOneStateAndForeignOwnersAreSkipped) {
  ObjectsContext ctx;
  collect(ctx, "DICTIONARY", "5\nD0\n3\nACAD_LAYERSTATES\n360\nD1\n");
  // "Plan" and "PLAN" are one state: it takes the name of the first entry and the content of the
  // last, so A1 is never read. A3 is dropped because its group 330 names FF as owner, not D1.
  collect(ctx, "DICTIONARY", "5\nD1\n3\nPlan\n350\nA1\n3\nPLAN\n350\nA2\n3\nOther\n350\nA3\n");
  collect(ctx, "XRECORD", "5\nA1\n330\nD1\n100\nAcDbXrecord\n1\nfirst\n");
  collect(ctx, "XRECORD", "5\nA2\n330\nD1\n100\nAcDbXrecord\n1\nsecond\n");
  collect(ctx, "XRECORD", "5\nA3\n330\nFF\n100\nAcDbXrecord\n1\nforeign\n");
  doc::Drawing drawing;
  drawing.layer_states.emplace_back().name = "old";
  ImportReferences refs;
  std::vector<std::string> read_texts;
  apply_layer_states(ctx, drawing, refs,
                     [&](const std::string& name, std::span<const dxf::DxfTag> tags, const LayerStateResolvers&, bool,
                         std::uint64_t&) -> doc::LayerState {
                       read_texts.push_back(tags.back().text());
                       doc::LayerState state;
                       state.name = name;
                       return state;
                     });
  ASSERT_EQ(drawing.layer_states.size(), 1u);
  EXPECT_EQ(drawing.layer_states[0].name, "Plan");
  EXPECT_EQ(read_texts, (std::vector<std::string>{"second"}));

  doc::Drawing empty;
  empty.layer_states.emplace_back().name = "old";
  // The old list is replaced even when the context holds no layer states.
  apply_layer_states(ObjectsContext{}, empty, refs);
  EXPECT_TRUE(empty.layer_states.empty());
}

}  // namespace
}  // namespace vorn::io
