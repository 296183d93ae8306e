// The fixed defaults the readers start every table record and entity from,
// member by member, as a new drawing or a reader without the group sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "entities/cad_entity.h"
#include "objects/cad_object.h"
#include "tables/records.h"

using namespace kestrand;

namespace {

// A pointer to member lets one loop check fields that differ only in name and value. The name is
// there for the failure message, since the pointer itself would not say which field was wrong.
struct RealDefault {
  const char* name;
  double DimStyleRecord::*member;
  double value;
};

struct IntDefault {
  const char* name;
  // The pointer type must match the field's type exactly, so each field type needs its own struct;
  // a field declared with another width would not compile in this table.
  int16_t DimStyleRecord::*member;
  int16_t value;
};

struct FlagDefault {
  const char* name;
  bool DimStyleRecord::*member;
  bool value;
};

}  // namespace

TEST(RecordDefaults, DimensionStyleStartsFromTheListedValues) {
  // The style is const and built once, so the three tables below all read the same untouched
  // defaults.
  const DimStyleRecord style = DimStyleRecord::named("Standard");
  EXPECT_EQ(style.name, "Standard");
  EXPECT_EQ(style.dimpost, "<>");
  EXPECT_EQ(style.dimapost, "");
  // The joined string is empty only if all three names are, so one check covers them.
  EXPECT_EQ(style.dimblk_name + style.dimblk1_name + style.dimblk2_name, "");
  EXPECT_EQ(style.text_style_name, "Standard");

  // DIMTXT, DIMASZ and DIMCEN stay at the small values beside the larger
  // extension and gap values; neither side is scaled to the other.
  const RealDefault reals[] = {
      {"DIMSCALE", &DimStyleRecord::dimscale, 1.0},  {"DIMASZ", &DimStyleRecord::dimasz, 0.18},
      {"DIMEXO", &DimStyleRecord::dimexo, 0.625},    {"DIMDLI", &DimStyleRecord::dimdli, 3.75},
      {"DIMEXE", &DimStyleRecord::dimexe, 1.25},     {"DIMRND", &DimStyleRecord::dimrnd, 0.0},
      {"DIMDLE", &DimStyleRecord::dimdle, 0.0},      {"DIMTP", &DimStyleRecord::dimtp, 0.0},
      {"DIMTM", &DimStyleRecord::dimtm, 0.0},        {"DIMFXL", &DimStyleRecord::dimfxl, 1.0},
      {"DIMJOGANG", &DimStyleRecord::dimjogang, 0.7853981633974483},
      {"DIMTXT", &DimStyleRecord::dimtxt, 0.18},     {"DIMCEN", &DimStyleRecord::dimcen, 0.09},
      {"DIMTSZ", &DimStyleRecord::dimtsz, 0.0},      {"DIMALTF", &DimStyleRecord::dimaltf, 25.4},
      {"DIMLFAC", &DimStyleRecord::dimlfac, 1.0},    {"DIMTVP", &DimStyleRecord::dimtvp, 0.0},
      {"DIMTFAC", &DimStyleRecord::dimtfac, 1.0},    {"DIMGAP", &DimStyleRecord::dimgap, 0.625},
      {"DIMALTRND", &DimStyleRecord::dimaltrnd, 0.0},
  };
  // The comparison is exact because the defaults are plain constants and not computed results.
  // DIMJOGANG is pi / 4 written to full double precision, so it is held in radians.
  for (const RealDefault& entry : reals) EXPECT_EQ(style.*entry.member, entry.value) << entry.name;

  const IntDefault integers[] = {
      {"DIMTFILL", &DimStyleRecord::dimtfill, 0}, {"DIMTFILLCLR", &DimStyleRecord::dimtfillclr, 0},
      {"DIMTAD", &DimStyleRecord::dimtad, 1},     {"DIMZIN", &DimStyleRecord::dimzin, 8},
      {"DIMAZIN", &DimStyleRecord::dimazin, 0},   {"DIMARCSYM", &DimStyleRecord::dimarcsym, 0},
      {"DIMALTD", &DimStyleRecord::dimaltd, 3},   {"DIMCLRD", &DimStyleRecord::dimclrd, 0},
      {"DIMCLRE", &DimStyleRecord::dimclre, 0},   {"DIMCLRT", &DimStyleRecord::dimclrt, 0},
      {"DIMADEC", &DimStyleRecord::dimadec, 0},   {"DIMUNIT", &DimStyleRecord::dimunit, 2},
      {"DIMDEC", &DimStyleRecord::dimdec, 2},     {"DIMTDEC", &DimStyleRecord::dimtdec, 2},
      {"DIMALTU", &DimStyleRecord::dimaltu, 2},   {"DIMALTTD", &DimStyleRecord::dimalttd, 3},
      {"DIMAUNIT", &DimStyleRecord::dimaunit, 0}, {"DIMFRAC", &DimStyleRecord::dimfrac, 0},
      {"DIMLUNIT", &DimStyleRecord::dimlunit, 2}, {"DIMDSEP", &DimStyleRecord::dimdsep, '.'},
      {"DIMTMOVE", &DimStyleRecord::dimtmove, 0}, {"DIMJUST", &DimStyleRecord::dimjust, 0},
      {"DIMTOLJ", &DimStyleRecord::dimtolj, 0},   {"DIMTZIN", &DimStyleRecord::dimtzin, 8},
      {"DIMALTZ", &DimStyleRecord::dimaltz, 0},   {"DIMALTTZ", &DimStyleRecord::dimalttz, 0},
      {"DIMFIT", &DimStyleRecord::dimfit, 0},     {"DIMATFIT", &DimStyleRecord::dimatfit, 3},
      {"DIMLWD", &DimStyleRecord::dimlwd, -2},    {"DIMLWE", &DimStyleRecord::dimlwe, -2},
  };
  // The decimal separator sits in this table as a character code: '.' converts to 46. In the
  // expression, entry.member is taken first and then applied to the style.
  for (const IntDefault& entry : integers) EXPECT_EQ(style.*entry.member, entry.value) << entry.name;

  const FlagDefault flags[] = {
      {"DIMTOL", &DimStyleRecord::dimtol, false}, {"DIMLIM", &DimStyleRecord::dimlim, false},
      {"DIMTIH", &DimStyleRecord::dimtih, false}, {"DIMTOH", &DimStyleRecord::dimtoh, false},
      {"DIMSE1", &DimStyleRecord::dimse1, false}, {"DIMSE2", &DimStyleRecord::dimse2, false},
      {"DIMALT", &DimStyleRecord::dimalt, false}, {"DIMTOFL", &DimStyleRecord::dimtofl, false},
      {"DIMSAH", &DimStyleRecord::dimsah, true},  {"DIMTIX", &DimStyleRecord::dimtix, false},
      {"DIMSOXD", &DimStyleRecord::dimsoxd, false}, {"DIMSD1", &DimStyleRecord::dimsd1, false},
      {"DIMSD2", &DimStyleRecord::dimsd2, false}, {"DIMUPT", &DimStyleRecord::dimupt, false},
  };
  // DIMSAH is the one flag here that starts true, so clearing the flags as a group would break
  // this default.
  for (const FlagDefault& entry : flags) EXPECT_EQ(style.*entry.member, entry.value) << entry.name;
}

TEST(RecordDefaults, ViewportConfigurationStartsFromTheListedValues) {
  const VPortRecord v = VPortRecord::named("*Active");
  EXPECT_EQ(v.name, "*Active");
  EXPECT_EQ(v.lower_left, (Point2{0, 0}));
  // With the lower left at the origin, the viewport starts out covering the whole unit square.
  EXPECT_EQ(v.upper_right, (Point2{1, 1}));
  EXPECT_EQ(v.view_center, (Point2{0, 0}));
  EXPECT_EQ(v.snap_base, (Point2{0, 0}));
  EXPECT_EQ(v.snap_spacing, (Point2{0.5, 0.5}));
  EXPECT_EQ(v.grid_spacing, (Point2{10, 10}));
  // The view starts on the positive Z side of the target and looks straight down at the XY plane.
  EXPECT_EQ(v.view_direction, (Point3{0, 0, 1}));
  EXPECT_EQ(v.view_target, (Point3{0, 0, 0}));
  EXPECT_EQ(v.view_height, 10.0);
  EXPECT_EQ(v.aspect_ratio, 1.0);
  EXPECT_EQ(v.lens_length, 50.0);
  EXPECT_EQ(v.front_clip + v.back_clip + v.snap_rotation + v.view_twist, 0.0);
  // Group 71 clear, 72 = 100, 73 = 1, 74 = 3 (icon on, at origin), 75-78 clear.
  EXPECT_FALSE(v.perspective || v.front_clip_on || v.back_clip_on || v.ucs_follow || v.front_clip_not_at_eye);
  // The zoom percentage here is 100, while the Viewport entity checked further down starts at
  // 1000; the two defaults are separate.
  EXPECT_EQ(v.circle_zoom_percent, 100);
  EXPECT_TRUE(v.fast_zoom);
  EXPECT_TRUE(v.ucs_icon_on && v.ucs_icon_at_origin);
  EXPECT_FALSE(v.snap_on || v.grid_on || v.snap_style);
  EXPECT_EQ(v.snap_isopair, 0);
  EXPECT_EQ(v.render_mode, 0);
  EXPECT_TRUE(v.ucs_per_viewport);
  EXPECT_EQ(v.ucs_origin, (Point3{0, 0, 0}));
  // X and Y are the world axes, so together with the zero origin the viewport's own coordinate
  // system starts equal to the world system.
  EXPECT_EQ(v.ucs_x_axis, (Point3{1, 0, 0}));
  EXPECT_EQ(v.ucs_y_axis, (Point3{0, 1, 0}));
  EXPECT_EQ(v.orthographic_type, 0);
  EXPECT_EQ(v.elevation, 0.0);
  // Or-ing the handles gives 0 only if each one is 0, so a new viewport refers to no other object.
  EXPECT_EQ(v.named_ucs_handle | v.base_ucs_handle | v.background_handle | v.visual_style_handle | v.sun_handle, 0u);
  // Group 60 = 2: the adaptive grid alone.
  EXPECT_FALSE(v.grid_beyond_limits || v.grid_subdivision || v.grid_follows_dynamic_ucs);
  EXPECT_TRUE(v.adaptive_grid);
  EXPECT_EQ(v.major_grid_lines, 5);
  EXPECT_TRUE(v.default_lighting_on);
  EXPECT_EQ(v.default_lighting_type, 1);
  EXPECT_EQ(v.brightness + v.contrast, 0.0);
  // The colour is compared as an index, so a true colour of the same shade would not pass.
  EXPECT_EQ(v.ambient_color, CadColor::index(250));
}

TEST(RecordDefaults, LayerAndPlotSettingsStartFromTheListedValues) {
  const LayerRecord layer = LayerRecord::named("0");
  EXPECT_EQ(layer.name, "0");
  // The flags are joined with ||, so a single one that starts set fails the check.
  EXPECT_FALSE(layer.frozen || layer.frozen_in_new_viewports || layer.locked || layer.xref_dependent || layer.off);
  EXPECT_EQ(layer.color, CadColor::index(7));
  EXPECT_EQ(layer.line_type, "Continuous");
  EXPECT_EQ(layer.line_weight, LineWeight::by_default());
  EXPECT_TRUE(layer.plot);
  EXPECT_EQ(layer.plot_style_handle, 0u);
  // The colour name must be absent altogether, which is a different state from a name that is
  // present but empty.
  EXPECT_FALSE(layer.color_name.has_value());
  // Kind and value are separate members: the kind starts at 2 even though the value is 0, so
  // zeroing the whole record would not give the same default.
  EXPECT_EQ(layer.transparency_kind, 2);
  EXPECT_EQ(layer.transparency_value, 0);
  EXPECT_EQ(layer.description, "");

  // The plot member is copied out of a temporary object, so it stays valid after that object is
  // gone at the end of the statement.
  const PlotSettingsData plot = PlotSettings::from_read_values("Setup 1").plot;
  EXPECT_EQ(plot.page_setup_name, "Setup 1");
  EXPECT_EQ(plot.printer_name + plot.paper_size + plot.plot_view_name + plot.style_sheet, "");
  for (double value : plot.margins) EXPECT_EQ(value, 0.0);
  for (double value : plot.window) EXPECT_EQ(value, 0.0);
  EXPECT_EQ(plot.paper_width + plot.paper_height + plot.origin_x + plot.origin_y, 0.0);
  // The scale is kept both as a ratio and as a factor, and the defaults have to agree: 1 / 1 = 1.
  EXPECT_EQ(plot.scale_numerator, 1.0);
  EXPECT_EQ(plot.scale_denominator, 1.0);
  EXPECT_EQ(plot.scale_factor, 1.0);
  EXPECT_EQ(plot.image_origin_x + plot.image_origin_y, 0.0);
  EXPECT_EQ(plot.layout_flags, 0);
  EXPECT_EQ(plot.paper_units, 0);
  EXPECT_EQ(plot.rotation, 0);
  EXPECT_EQ(plot.plot_type, 4);
  EXPECT_EQ(plot.standard_scale_type, 0);
  EXPECT_EQ(plot.shade_plot_mode, 0);
  EXPECT_EQ(plot.shade_plot_resolution, 2);
  // The 300 is set although the resolution member holds 2, so a reader must not expect the custom
  // value to be 0 when it is unused.
  EXPECT_EQ(plot.shade_plot_custom_dpi, 300);
  EXPECT_EQ(plot.shade_plot_handle, 0u);
}

TEST(RecordDefaults, EntityConstructorsStartFromTheListedValues) {
  // Only the tag and the text come from the caller; the style, height and the rest are defaults
  // that a reader keeps for any group absent from the data.
  const Attrib attrib = Attrib::make("TAG", "value");
  EXPECT_EQ(attrib.tag, "TAG");
  EXPECT_EQ(attrib.text, "value");
  EXPECT_EQ(attrib.style_name, "Standard");
  EXPECT_EQ(attrib.height, 2.5);
  EXPECT_EQ(attrib.width_factor, 1.0);
  EXPECT_EQ(attrib.normal, (Vector3{0, 0, 1}));
  EXPECT_EQ(attrib.line_count, 1);
  EXPECT_EQ(attrib.attribute_flags(), 0);
  EXPECT_FALSE(attrib.embedded_mtext.has_value());
  // Layer and linetype scale are in the common part that entities carry, so this also checks that
  // the constructor leaves that part at its own defaults.
  EXPECT_EQ(attrib.common.layer, "0");
  EXPECT_EQ(attrib.common.linetype_scale, 1.0);

  const MText mtext = MText::make("note", {1, 2, 3});
  EXPECT_EQ(mtext.text, "note");
  EXPECT_EQ(mtext.insertion_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(mtext.style_name, "Standard");
  // A text made this way starts at height 1.0 while the attribute above starts at 2.5, so the two
  // must not be given one shared constant.
  EXPECT_EQ(mtext.height, 1.0);
  EXPECT_EQ(mtext.reference_width, 10.0);
  EXPECT_EQ(mtext.line_spacing_factor, 1.0);

  const Tolerance tolerance = Tolerance::new_default();
  EXPECT_EQ(tolerance.dimension_style_name, "Standard");
  EXPECT_EQ(tolerance.x_direction, (Vector3{1, 0, 0}));
  // The height equals the 0.18 of DIMTXT, but the gap is 0.09 and not the 0.625 of DIMGAP, so
  // these values cannot simply be copied from a default dimension style.
  EXPECT_EQ(tolerance.height, 0.18);
  EXPECT_EQ(tolerance.gap, 0.09);

  const Viewport viewport = Viewport::new_default();
  EXPECT_EQ(viewport.width, 297.0);
  EXPECT_EQ(viewport.height, 210.0);
  // The view height equals the viewport's height, so one drawing unit starts out as one paper
  // unit.
  EXPECT_EQ(viewport.view_height, 210.0);
  // Snap and grid spacing are three-dimensional vectors here with a Z of 0. Both start at 10,
  // where the table record's snap spacing starts at 0.5.
  EXPECT_EQ(viewport.snap_spacing, (Vector3{10, 10, 0}));
  EXPECT_EQ(viewport.grid_spacing, (Vector3{10, 10, 0}));
  EXPECT_EQ(viewport.lens_length, 50.0);
  EXPECT_EQ(viewport.circle_zoom, 1000);
  EXPECT_EQ(viewport.grid_major, 5);
  EXPECT_TRUE(viewport.default_lighting);
  EXPECT_EQ(viewport.default_lighting_type, 1);
  // No status flag starts set, so a caller must switch on whatever it needs, including those the
  // table record has on by default.
  for (bool flag : viewport.status_flags) EXPECT_FALSE(flag);

  const Helix helix = Helix::new_default();
  EXPECT_EQ(helix.major_release, 29);
  EXPECT_EQ(helix.axis_vector, (Vector3{0, 0, 1}));
  EXPECT_EQ(helix.radius, 1.0);
  EXPECT_EQ(helix.turns, 3.0);
  EXPECT_EQ(helix.turn_height, 1.0);
  EXPECT_TRUE(helix.handedness);
  EXPECT_EQ(helix.spline.degree, 3);
  // The degree is set but the curve has no points or knots. The radius, turns and height above do
  // not produce any geometry by themselves, so code that draws the spline must accept an empty
  // one.
  EXPECT_TRUE(helix.spline.knots.empty() && helix.spline.control_points.empty() && helix.spline.fit_points.empty());
  // The spline inside the helix has a common part of its own, which must start with layer "0" just
  // as a separate entity's does.
  EXPECT_EQ(helix.spline.common.layer, "0");
}
