// VIEWPORT bodies: the window alone for R14, then the settings added by each
// later release.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/entities/entity_record_builder.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// One body grows with the version class: class 1 stops after centre, width and height, class 3
// adds the shade plot mode, and class 4 adds the major grid lines and the lighting fields. Each
// addition sits at its place in the stored order, so a wrong release check shifts the values after
// it or leaves bits unread.
TEST(ViewportReader, FieldsByRelease) {
  for (const DwgVersion version : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021,
                                   DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(version));
    EntityRecordBuilder b(version);
    const DwgVersionClass c = b.version_class();
    BitWriter& w = b.main;
    w.write_bd_point(5.0, 4.0, 0.0);
    w.write_bit_double(10.0);
    w.write_bit_double(7.5);
    if (c != 1) {
      w.write_bd_point(1.0, 2.0, 3.0);
      w.write_bd_point(0.0, 0.6, 0.8);
      // Twist, view height, lens length, front clip, back clip, snap angle.
      for (double v : {0.1, 20.0, 50.0, 3.5, -4.5, 0.2}) w.write_bit_double(v);
      // View centre, snap base, snap spacing and grid spacing share one form, so only their
      // distinct values reveal a swapped read.
      w.write_2rd(6.0, 7.0);
      w.write_2rd(2.0, 3.0);
      w.write_2rd(0.5, 0.75);
      w.write_2rd(1.0, 1.25);
      w.write_bit_short(256);  // BS code 3
      if (c >= 4) w.write_bit_short(300);
      // 70003 does not fit in 16 bits; cut to a word it would come back as 4467. The status flags
      // on the next line exceed a word too.
      w.write_bit_long(70003);  // frozen layers: the handles follow later
      w.write_bit_long(0x28040);
      b.write_text("monochrome.ctb");
      w.write_raw_char(2);
      // The two UCS bits are opposite, so reading them in the wrong order fails.
      w.write_bit(true);
      w.write_bit(false);
      w.write_bd_point(4.0, 5.0, 6.0);
      w.write_bd_point(1.0, 0.0, 0.0);
      w.write_bd_point(0.0, 1.0, 0.0);
      w.write_bit_double(2.25);
      w.write_bit_short(1);
      if (c >= 3) w.write_bit_short(3);
      if (c >= 4) {
        w.write_bit(true);
        w.write_raw_char(1);
        w.write_bit_double(0.6);
        w.write_bit_double(0.4);
        w.write_cmc_color(CadColor::rgb(10, 20, 30));
      }
    }
    MergedReader r = b.reader();
    ViewportRecord v;
    DwgObjectReader::read_viewport(v, r, c);
    EXPECT_EQ(v.center, (Vector3{5.0, 4.0, 0.0}));
    EXPECT_EQ(v.width, 10.0);
    EXPECT_EQ(v.height, 7.5);
    if (c == 1) {
      // Fields the R14 body lacks keep the record's starting values.
      EXPECT_EQ(v.view_height, 0.0);
      EXPECT_EQ(v.plot_style_sheet, "");
      EXPECT_EQ(v.frozen_layer_count, 0);
    } else {
      EXPECT_EQ(v.view_target, (Vector3{1.0, 2.0, 3.0}));
      EXPECT_EQ(v.view_direction, (Vector3{0.0, 0.6, 0.8}));
      EXPECT_EQ(v.twist_angle, 0.1);
      EXPECT_EQ(v.view_height, 20.0);
      EXPECT_EQ(v.lens_length, 50.0);
      EXPECT_EQ(v.front_clip_z, 3.5);
      EXPECT_EQ(v.back_clip_z, -4.5);
      EXPECT_EQ(v.snap_angle, 0.2);
      EXPECT_EQ(v.view_center, (Point2d{6.0, 7.0}));
      EXPECT_EQ(v.snap_base, (Point2d{2.0, 3.0}));
      EXPECT_EQ(v.snap_spacing, (Point2d{0.5, 0.75}));
      EXPECT_EQ(v.grid_spacing, (Point2d{1.0, 1.25}));
      EXPECT_EQ(v.circle_zoom, 256);
      EXPECT_EQ(v.major_grid_lines, c >= 4 ? 300 : 0);
      EXPECT_EQ(v.frozen_layer_count, 70003);
      EXPECT_EQ(v.status_flags, 0x28040);
      EXPECT_EQ(v.plot_style_sheet, "monochrome.ctb");
      EXPECT_EQ(v.render_mode, 2);
      EXPECT_TRUE(v.ucs_at_origin);
      EXPECT_FALSE(v.ucs_per_viewport);
      EXPECT_EQ(v.ucs_origin, (Vector3{4.0, 5.0, 6.0}));
      EXPECT_EQ(v.ucs_x_axis, (Vector3{1.0, 0.0, 0.0}));
      EXPECT_EQ(v.ucs_y_axis, (Vector3{0.0, 1.0, 0.0}));
      EXPECT_EQ(v.ucs_elevation, 2.25);
      EXPECT_EQ(v.ucs_ortho_type, 1);
      // From here on, fields newer than the release must still hold their defaults: AC1015 expects
      // a shade plot mode of 0, and AC1018 expects 3 but no lighting values.
      EXPECT_EQ(v.shade_plot_mode, c >= 3 ? 3 : 0);
      EXPECT_EQ(v.use_default_lights, c >= 4);
      EXPECT_EQ(v.default_lighting_type, c >= 4 ? 1 : 0);
      EXPECT_EQ(v.brightness, c >= 4 ? 0.6 : 0.0);
      EXPECT_EQ(v.contrast, c >= 4 ? 0.4 : 0.0);
      // Without a stored ambient colour the record stays ByLayer, not black.
      EXPECT_EQ(v.ambient_color, c >= 4 ? CadColor::rgb(10, 20, 30) : CadColor::by_layer());
    }
    // The frozen-layer handles announced by the count are neither written nor read here, so the
    // body ends cleanly without them.
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

}  // namespace
}  // namespace kestrand
