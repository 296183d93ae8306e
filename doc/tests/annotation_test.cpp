/*
 * Checks how a drawing's annotation scales decide whether an annotative entity is shown and at
 * what size. The current scale comes from the header variable CANNOSCALE, looked up in the
 * drawing's scale list. That scale, ANNOALLVISIBLE and the store holding the entity give a
 * visibility answer paired with a ratio. The ratio then goes to annotation_scaled_entity, which
 * returns an enlarged copy and leaves its argument as it was. Two small builders supply the
 * drawing and the annotative text, and one test also bounds the time taken over many layouts.
 */
#include "vorn/doc/annotation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "vorn/doc/drawing.h"

namespace vorn::doc {
namespace {

// The last scale has 0 as its first number, so no ratio can be formed from it; the lookups must
// fall back to 1:1 instead. One layout is added so that a test can place an entity in paper space.
Drawing drawing_with_scales() {
  Drawing d;
  d.annotation_scales = {{"1:1", 1, 1}, {"1:50", 1, 50}, {"bad", 0, 10}};
  d.layouts.push_back(Layout("Layout1", 1));
  return d;
}

// Tests that put several entities into one drawing pass different handles, so that each entity can
// be told from the others.
Entity annotative_text(std::vector<AnnoScale> scales, std::uint64_t handle = 10) {
  Entity e;
  Text t;
  t.height = 2.5;
  e.kind = t;
  e.common.set_annotation_scales(std::move(scales));
  e.handle = Handle{handle};
  return e;
}

TEST(Annotation, CurrentScale) {
  Drawing d;
  // With an empty scale list and no CANNOSCALE set, the answer is a built-in 1:1.
  EXPECT_EQ(current_annotation_scale(d), (CurrentAnnotationScale{"1:1", 1, 1}));
  d = drawing_with_scales();
  // The trailing space in the header value must not stop it from matching the list entry "1:50".
  d.header.set("CANNOSCALE", HeaderValue::text("1:50 "));
  EXPECT_EQ(current_annotation_scale(d), (CurrentAnnotationScale{"1:50", 1, 50}));
  // Asking for the entry with the 0 in it gives 1:1, not a ratio of 10 / 0.
  d.header.set("CANNOSCALE", HeaderValue::text("BAD"));
  EXPECT_EQ(current_annotation_scale(d).name, "1:1");
  EXPECT_EQ(anno_scale_ratio({"x", 0, 5}), 1.0);
  // The tolerance at 50 is 50 * 1e-9 = 5e-8: a difference of 1e-8 is inside it, one of 1e-3 is far
  // outside.
  EXPECT_TRUE(annotation_ratios_match(50, 50.00000001));
  EXPECT_FALSE(annotation_ratios_match(50, 50.001));
}

// Two ratios match when they differ by at most 1e-9 of the larger one, the
// larger taken as at least 1e-12 (a NaN side leaves the other for the maximum).
TEST(Annotation, RatioMatchTolerance) {
  struct Case {
    double s, r;
    bool match;
  };
  // Next to 0 the floor of 1e-12 sets the tolerance: 1e-12 * 1e-9 = 1e-21, so 5e-22 matches and
  // 1e-20 does not. At 1e6 the tolerance is 1e-3, which lies between the last two differences.
  const Case cases[] = {
      {50, 50, true},          {50, 50 + 4e-8, true},    {50, 50 + 1e-7, false}, {1, 1 + 2e-9, false},
      {0, 5e-22, true},        {0, 1e-20, false},        {NAN, 1, false},        {1e6, 1e6 + 5e-4, true},
      {1e6, 1e6 + 2e-3, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(annotation_ratios_match(c.s, c.r), c.match) << c.s << " " << c.r;
    // The sides are swapped as well, because the answer must not depend on the argument order.
    EXPECT_EQ(annotation_ratios_match(c.r, c.s), c.match) << c.r << " " << c.s;
  }
}

TEST(Annotation, VisibilityAnswers) {
  Drawing d = drawing_with_scales();
  d.header.set("CANNOSCALE", HeaderValue::text("1:50"));
  const Entity both = annotative_text({{"1:1", 1, 1}, {"1:50", 1, 50}});
  d.model.insert(both);
  auto [answer, ratio] = is_hidden_by_annotation_scale(d, both);
  EXPECT_EQ(answer, AnnotationVisibility::Shown);
  EXPECT_EQ(ratio, 50.0);
  // The text is 2.5 high and the ratio is 50 / 1, so the copy is 2.5 * 50 = 125 high.
  EXPECT_EQ(kind_get<Text>(annotation_scaled_entity(both, ratio).kind).height, 125.0);

  const Entity only_one = annotative_text({{"1:1", 1, 1}}, 11);
  d.header.set("ANNOALLVISIBLE", HeaderValue::integer(0));
  EXPECT_EQ(is_hidden_by_annotation_scale(d, only_one).first, AnnotationVisibility::Hidden);
  // With ANNOALLVISIBLE at 1 an entity lacking the current scale is still shown, but at the ratio
  // of the scale it does have: 1.0 here, not the current 50.
  d.header.set("ANNOALLVISIBLE", HeaderValue::integer(1));
  EXPECT_EQ(is_hidden_by_annotation_scale(d, only_one), std::make_pair(AnnotationVisibility::Shown, 1.0));

  // The kind decides whether an entity is annotative: a line stays NotAnnotative even though it
  // carries a scale list.
  Entity line;
  line.kind = Line{};
  line.common.set_annotation_scales({{"1:1", 1, 1}});
  EXPECT_EQ(is_hidden_by_annotation_scale(d, line).first, AnnotationVisibility::NotAnnotative);

  const Entity on_paper = annotative_text({{"1:1", 1, 1}}, 12);
  d.layouts.items_mut()[0].store.insert(on_paper);
  EXPECT_EQ(is_hidden_by_annotation_scale(d, on_paper), std::make_pair(AnnotationVisibility::Shown, 1.0));
}

// A paper-space entity is told from a model one through the drawing's index of
// layout records: every entity of many layouts is answered without a walk
// over the layouts before its own.
TEST(Annotation, EntitiesOfManyLayoutsAreAnsweredInLinearTime) {
  constexpr std::uint64_t kLayouts = 2000;
  constexpr std::uint64_t kPerLayout = 50;
  Drawing d = drawing_with_scales();
  d.header.set("CANNOSCALE", HeaderValue::text("1:50"));
  // With the current scale at 1:50 and this variable at 0, an entity that has only 1:1 is hidden
  // in model space. An answer of Shown in the loop below therefore proves that the entity was
  // recognised as lying on a layout.
  d.header.set("ANNOALLVISIBLE", HeaderValue::integer(0));
  // Removes the builder's own layout, so that the layouts hold exactly 2000 * 50 = 100000
  // entities, the count expected below.
  d.layouts.items_mut().clear();
  // One counter runs through the layouts, the model entity and the uninserted one, so no handle
  // occurs twice.
  std::uint64_t handle = 0x100;
  for (std::uint64_t i = 0; i < kLayouts; ++i) {
    Layout layout("L" + std::to_string(i), static_cast<std::int32_t>(i + 1));
    for (std::uint64_t k = 0; k < kPerLayout; ++k) layout.store.insert(annotative_text({{"1:1", 1, 1}}, handle++));
    d.layouts.push_back(std::move(layout));
  }
  const Entity in_model = annotative_text({{"1:1", 1, 1}}, handle++);
  d.model.insert(in_model);
  // This entity is never inserted into a store; it must get the same answer as one in model space.
  const Entity nowhere = annotative_text({{"1:1", 1, 1}}, handle++);
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t shown = 0;
  for (const Layout& layout : d.layouts)
    for (const SharedEntity& e : layout.store)
      if (is_hidden_by_annotation_scale(d, *e) == std::make_pair(AnnotationVisibility::Shown, 1.0)) ++shown;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%llu layout entities answered in %.3f s\n", static_cast<unsigned long long>(shown), seconds);
  EXPECT_EQ(shown, kLayouts * kPerLayout);
  EXPECT_EQ(is_hidden_by_annotation_scale(d, in_model).first, AnnotationVisibility::Hidden);
  EXPECT_EQ(is_hidden_by_annotation_scale(d, nowhere).first, AnnotationVisibility::Hidden);
  // About 0.1 s here alone and 0.36 s under load; a walk of the layouts per entity took 22 s.
  EXPECT_LT(seconds, 4.0);
}

TEST(Annotation, ScaledCopies) {
  // A negative or NaN ratio counts as 1: the text keeps its height of 2.5 and the dimension gets a
  // scale of 1.0.
  for (double bad : {-2.0, double(NAN)}) {
    const Entity text = annotative_text({{"1:1", 1, 1}});
    EXPECT_EQ(kind_get<Text>(annotation_scaled_entity(text, bad).kind).height, 2.5);
    Entity dim;
    Dimension d;
    // The copy must lose its block name, even when the ratio falls back to 1.
    d.block_name = "*D2";
    dim.kind = d;
    const Entity scaled = annotation_scaled_entity(dim, bad);
    EXPECT_EQ(kind_get<Dimension>(scaled.kind).style_overrides.at("scale"), 1.0);
    EXPECT_FALSE(kind_get<Dimension>(scaled.kind).block_name.has_value());
  }
  Entity dim;
  dim.kind = Dimension{};
  EXPECT_EQ(kind_get<Dimension>(annotation_scaled_entity(dim, 20).kind).style_overrides.at("scale"), 20.0);

  // The offset is picked by the scale whose ratio equals the one passed in: 50 selects "1:50" and
  // its (0, 5), although "1:1" is listed too.
  Entity offset = annotative_text({{"1:1", 1, 1}, {"1:50", 1, 50}});
  offset.common.set_annotation_offsets({{"1:50", {0, 5}}, {"1:1", {9, 9}}});
  EXPECT_EQ(kind_get<Text>(annotation_scaled_entity(offset, 50).kind).insertion, (Point3{0, 5, 0}));
  offset.common.set_annotation_offsets({{"1:1", {9, 9}}});
  EXPECT_EQ(kind_get<Text>(annotation_scaled_entity(offset, 50).kind).insertion, (Point3{0, 0, 0}));
  // Only the first offset naming the chosen scale counts: a later entry for the
  // same scale is not added to it, and a first entry of (0, 0) leaves the copy
  // where it is even when a later one for that scale would move it.
  const struct {
    std::vector<AnnoOffset> offsets;
    Point3 expected;
  } first_offset_cases[] = {
      {{{"1:50", {0, 5}}, {"1:50", {2, 0}}}, {0, 5, 0}},
      {{{"1:50", {0, 0}}, {"1:50", {2, 0}}}, {0, 0, 0}},
      {{{"1:1", {9, 9}}, {"1:50", {2, 0}}, {"1:50", {0, 7}}}, {2, 0, 0}},
  };
  for (const auto& c : first_offset_cases) {
    offset.common.set_annotation_offsets(c.offsets);
    EXPECT_EQ(kind_get<Text>(annotation_scaled_entity(offset, 50).kind).insertion, c.expected);
  }

  Entity ml;
  MultiLeader m;
  m.leaders.push_back(LeaderLine{{{{0, 0, 0}, {1, 1, 0}}}, {1, 1, 0}, 2.0});
  m.content = MTextData{};
  m.content->insertion = {3, 1, 0};
  ml.kind = m;
  // The copy gets a name of its own so that the reference taken into its kind on the next line
  // stays valid for the checks.
  const Entity scaled_entity = annotation_scaled_entity(ml, 2);
  const auto& scaled_ml = kind_get<MultiLeader>(scaled_entity.kind);
  // The content grows away from the leader's end at (1, 1, 0): x becomes 1 + 2 * (3 - 1) = 5, and
  // y stays 1. The leader's vertices do not move; only the dogleg doubles, from 2 to 4.
  EXPECT_EQ(scaled_ml.content->insertion, (Point3{5, 1, 0}));
  EXPECT_EQ(scaled_ml.leaders[0].lines[0][1], (Point3{1, 1, 0}));
  EXPECT_EQ(scaled_ml.leaders[0].dogleg_length, 4.0);

  Entity lonely;
  MultiLeader no_leaders;
  no_leaders.content = MTextData{};
  no_leaders.content->insertion = {3, 1, 0};
  lonely.kind = no_leaders;
  const Entity grown_entity = annotation_scaled_entity(lonely, 2);
  const auto& grown = kind_get<MultiLeader>(grown_entity.kind);
  // Without a leader the content is scaled about the origin, (3, 1) becoming (6, 2), and the copy
  // gains one leader that has no lines.
  ASSERT_EQ(grown.leaders.size(), 1u);
  EXPECT_TRUE(grown.leaders[0].lines.empty());
  EXPECT_EQ(grown.content->insertion, (Point3{6, 2, 0}));

  // A block reference scales its sizes and spacings, and its attributes about its insertion point.
  Insert ins;
  ins.insertion = {10, 0, 0};
  ins.scale = {1, 2, 1};
  ins.column_spacing = 3;
  ins.row_spacing = 4;
  AttributeRecord att;
  att.insertion = {11, 1, 1};
  att.alignment_point = Point3{12, 0, 0};
  att.height = 1;
  MTextData att_form;
  att_form.insertion = {11, 1, 0};
  att_form.height = 1;
  att_form.reference_width = 4;
  att.multiline = std::make_pair(att_form, std::string());
  ins.attributes.push_back(att);
  Entity reference;
  reference.kind = ins;
  const Entity scaled_ref = annotation_scaled_entity(reference, 2);
  const auto& big = kind_get<Insert>(scaled_ref.kind);
  EXPECT_EQ(big.insertion, (Point3{10, 0, 0}));
  EXPECT_EQ(big.scale, (Point3{2, 4, 2}));
  EXPECT_EQ(big.column_spacing, 6.0);
  EXPECT_EQ(big.row_spacing, 8.0);
  // Measured from the insertion point (10, 0, 0), the attribute at (11, 1, 1) is (1, 1, 1) away;
  // doubled, that gives (12, 2, 2). The alignment point goes from 12 to 14 in the same way.
  EXPECT_EQ(big.attributes[0].insertion, (Point3{12, 2, 2}));
  EXPECT_EQ(big.attributes[0].alignment_point, (Point3{14, 0, 0}));
  EXPECT_EQ(big.attributes[0].height, 2.0);
  EXPECT_EQ(big.attributes[0].multiline->first.insertion, (Point3{12, 2, 0}));
  EXPECT_EQ(big.attributes[0].multiline->first.height, 2.0);
  EXPECT_EQ(big.attributes[0].multiline->first.reference_width, 8.0);

  // MTEXT scales its height, width and column sizes; its position stays.
  MTextData mt;
  mt.insertion = {1, 1, 0};
  mt.height = 1;
  mt.reference_width = 2;
  mt.columns = MTextColumns{};
  mt.columns->gutter = 0.5;
  mt.columns->height = 3;
  mt.columns->heights = {1, 2};
  Entity mtext;
  mtext.kind = MText{mt};
  const Entity scaled_mtext = annotation_scaled_entity(mtext, 3);
  const MTextData& grown_mt = kind_get<MText>(scaled_mtext.kind);
  EXPECT_EQ(grown_mt.insertion, (Point3{1, 1, 0}));
  EXPECT_EQ(grown_mt.height, 3.0);
  EXPECT_EQ(grown_mt.reference_width, 6.0);
  EXPECT_EQ(grown_mt.columns->gutter, 1.5);
  EXPECT_EQ(grown_mt.columns->height, 9.0);
  EXPECT_EQ(grown_mt.columns->heights, (std::vector<double>{3, 6}));

  Entity hatch;
  Hatch h;
  h.pattern_scale = 2;
  h.solid = true;
  hatch.kind = h;
  // A solid hatch keeps its pattern scale of 2; once it is not solid, the same call gives 2 * 3 =
  // 6.
  EXPECT_EQ(kind_get<Hatch>(annotation_scaled_entity(hatch, 3).kind).pattern_scale, 2.0);
  kind_get<Hatch>(hatch.kind).solid = false;
  EXPECT_EQ(kind_get<Hatch>(annotation_scaled_entity(hatch, 3).kind).pattern_scale, 6.0);
}

TEST(Annotation, ViewportRatio) {
  Drawing d = drawing_with_scales();
  Viewport vp;
  vp.height = 10;
  vp.view_height = 500;
  // With no scale named on the viewport, the ratio is the view height over the paper height: 500 /
  // 10 = 50.
  EXPECT_EQ(viewport_annotation_ratio(d, vp), std::make_pair(true, 50.0));
  // A named scale wins over the heights, and the spaces around the name are ignored.
  vp.annotation_scale = " 1:1 ";
  EXPECT_EQ(viewport_annotation_ratio(d, vp), std::make_pair(true, 1.0));
  // Neither source is usable now: the name is not in the list and the view height is 0. The first
  // member reports this as false, and the ratio is a harmless 1.0.
  vp.annotation_scale = "unknown";
  vp.view_height = 0;
  EXPECT_EQ(viewport_annotation_ratio(d, vp), std::make_pair(false, 1.0));
}

}  // namespace
}  // namespace vorn::doc
