#include "support/entity_defaults.h"

#include <gtest/gtest.h>

#include "entities/annotation_entities.h"
#include "entities/frame_entities.h"
#include "entities/modeler_entities.h"

namespace kestrand {
namespace {

TEST(EntityDefaults, TextMTextAndAttDef) {
  const Text text;
  EXPECT_FALSE(text.alignment_point);
  EXPECT_EQ(text.style_name, "Standard");
  EXPECT_EQ(text.height, 1.0);
  EXPECT_EQ(text.width_factor, 1.0);
  EXPECT_EQ(text.normal, Vector3(0, 0, 1));
  EXPECT_EQ(text.common.layer, "0");
  const MText mtext;
  EXPECT_EQ(mtext.reference_width, 10.0);
  EXPECT_EQ(mtext.background_scale, 1.5);
  EXPECT_EQ(mtext.attachment_point, 1);
  EXPECT_EQ(mtext.drawing_direction, 1);
  EXPECT_EQ(mtext.line_spacing_style, 1);
  EXPECT_EQ(mtext.further_flag, 0);
  EXPECT_FALSE(mtext.defined_height);
  EXPECT_FALSE(mtext.x_axis_direction);
  const AttDef attdef = AttDef::make("", "P", "");
  EXPECT_EQ(attdef.tag, "");
  EXPECT_EQ(attdef.prompt, "P");
  EXPECT_EQ(attdef.height, 2.5);
  EXPECT_EQ(attdef.line_count, 1);
  EXPECT_FALSE(attdef.embedded_mtext);
  EXPECT_FALSE(attdef.invisible || attdef.constant || attdef.verify || attdef.preset);
  // The three strings are kept as given, in tag, prompt, value order; the
  // line count stays 1 whatever the value holds.
  const AttDef lines = AttDef::make("TAG", "", "first\nsecond");
  EXPECT_EQ(lines.tag, "TAG");
  EXPECT_EQ(lines.prompt, "");
  EXPECT_EQ(lines.text, "first\nsecond");
  EXPECT_EQ(lines.line_count, 1);
  EXPECT_EQ(lines.style_name, "Standard");
}

TEST(EntityDefaults, DimensionConstructors) {
  const Dimension diameter = Dimension::new_diameter({0, 0, 0}, {3, 4, 0});
  EXPECT_EQ(diameter.data().measurement, 5);
  EXPECT_EQ(diameter.data().attachment_point, 5);
  EXPECT_EQ(diameter.data().style_name, "Standard");
  EXPECT_EQ(std::get<DimensionDiameter>(diameter.value).leader_length, 0);
  // The point on the arc first (kept in `chord_point`), then the definition
  // point (group 10, kept in `far_chord_point`).
  const Dimension across = Dimension::new_diameter({3, 4, 0}, {0, 0, 0});
  EXPECT_EQ(across.data().measurement, 5);
  EXPECT_EQ(across.data().definition_point, Vector3(0, 0, 0));
  EXPECT_EQ(across.definition_point(), Vector3(0, 0, 0));
  EXPECT_EQ(std::get<DimensionDiameter>(across.value).chord_point, Vector3(3, 4, 0));
  EXPECT_EQ(std::get<DimensionDiameter>(across.value).far_chord_point, Vector3(0, 0, 0));
  // The radius from the same two points: centre first; its definition point
  // stays at the origin until the dimension is moved.
  const Dimension radius = Dimension::new_radius({0, 0, 0}, {4, 3, 0});
  EXPECT_EQ(std::get<DimensionRadius>(radius.value).center, Vector3(0, 0, 0));
  EXPECT_EQ(std::get<DimensionRadius>(radius.value).chord_point, Vector3(4, 3, 0));
  EXPECT_EQ(radius.data().measurement, 5);
  EXPECT_EQ(radius.data().definition_point, Vector3(0, 0, 0));
  const Dimension x = Dimension::new_ordinate({3, -4, 0}, {5, 5, 0}, true);
  EXPECT_EQ(x.data().measurement, 3);
  EXPECT_EQ(x.data().definition_point, Vector3(0, 0, 0));
  // The two points and the flag land in their own fields, the kind's
  // definition point stays at the origin.
  const auto& ordinate = std::get<DimensionOrdinate>(x.value);
  EXPECT_EQ(ordinate.feature_point, Vector3(3, -4, 0));
  EXPECT_EQ(ordinate.leader_end, Vector3(5, 5, 0));
  EXPECT_TRUE(ordinate.x_type);
  EXPECT_EQ(ordinate.origin, Vector3(0, 0, 0));
  EXPECT_EQ(Dimension::new_ordinate({3, -4, 0}, {5, 5, 0}, false).data().measurement, 4);
  const Dimension base = Dimension::default_of_type(1);
  EXPECT_EQ(base.data().insertion_scale, Vector3(1, 1, 1));
  EXPECT_EQ(base.data().line_spacing_style, 1);
  EXPECT_EQ(base.data().dwg_flags, 1);
}

TEST(EntityDefaults, MLineUnderlayWipeoutSurface) {
  const MLine mline;
  EXPECT_EQ(mline.mline_style_name, "Standard");
  EXPECT_EQ(mline.element_count, 2u);
  EXPECT_EQ(mline.justification, 1);
  EXPECT_EQ(mline.mline_flags, 1);
  const Underlay dwf = Underlay::default_of_kind(1);
  EXPECT_EQ(dwf.kind, 1);
  EXPECT_EQ(dwf.flags, 2);
  EXPECT_EQ(dwf.contrast, 100);
  const Wipeout wipeout;
  ASSERT_EQ(wipeout.clip_boundary.size(), 2u);
  EXPECT_EQ(wipeout.clip_boundary[0], (Point2d{-0.5, -0.5}));
  EXPECT_EQ(wipeout.display_flags, 7);
  EXPECT_TRUE(wipeout.clipping);
  const Surface lofted = Surface::default_of_kind(3);
  EXPECT_EQ(lofted.surface_kind, 3);
  EXPECT_EQ(lofted.u_isolines, 4);
  EXPECT_EQ(lofted.reserved_short, 1);
  EXPECT_TRUE(lofted.acis.is_empty());
  EXPECT_EQ(lofted.acis.version, 1);
  // Each sub-kind keeps its number and writes its own name; a number past the
  // seven sub-kinds gives the plain SURFACE.
  struct SurfaceCase {
    std::uint8_t kind;
    std::uint8_t stored;
    std::size_t data;
    const char* name;
  };
  for (const SurfaceCase& c : {SurfaceCase{0, 0, 0, "SURFACE"}, SurfaceCase{1, 1, 1, "PLANESURFACE"},
                               SurfaceCase{6, 6, 6, "NURBSURFACE"}, SurfaceCase{7, 0, 0, "SURFACE"},
                               SurfaceCase{200, 0, 0, "SURFACE"}}) {
    const Surface surface = Surface::default_of_kind(c.kind);
    EXPECT_EQ(surface.surface_kind, c.stored) << int(c.kind);
    EXPECT_EQ(surface.data.index(), c.data) << int(c.kind);
    EXPECT_STREQ(surface.dxf_name(), c.name) << int(c.kind);
  }

  // Sweep options start at scale 1 with the twist reference along Z; a
  // revolved surface turns about Z.
  const Surface extruded = Surface::default_of_kind(2);
  const Surface swept = Surface::default_of_kind(5);
  for (const SweepOptions* options : {&std::get<ExtrudedSurfaceData>(extruded.data).sweep_options,
                                      &std::get<SweptSurfaceData>(swept.data).sweep_options}) {
    EXPECT_EQ(options->scale_factor, 1.0);
    EXPECT_EQ(options->reference_vector, Vector3(0, 0, 1));
    EXPECT_EQ(options->sweep_entity_transform, kColumnMajorIdentity);
    EXPECT_EQ(options->draft_angle, 0.0);
    EXPECT_FALSE(options->solid || options->bank || options->align_start);
  }
  const Surface revolved_surface = Surface::default_of_kind(4);
  const auto& revolved = std::get<RevolvedSurfaceData>(revolved_surface.data);
  EXPECT_EQ(revolved.axis_point, Vector3(0, 0, 0));
  EXPECT_EQ(revolved.axis_vector, Vector3(0, 0, 1));
  EXPECT_EQ(revolved.transform, kColumnMajorIdentity);
}

}  // namespace
}  // namespace kestrand
