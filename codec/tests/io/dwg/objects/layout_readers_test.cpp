// PLOTSETTINGS and LAYOUT bodies across releases.
#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/objects/object_record_builder.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

// Writes plot settings as each release stores them and checks that they read back alike, both as a
// record of their own and as the first part of a layout. The writer and expect_plot_settings
// branch on the same version class, so a change to one needs the same change to the other. Layout
// records add their sheet fields after the plot settings, and their handles come after those of
// the plot settings in the handle stream. The last test covers viewport counts that are refused.
void write_plot_settings(RecordBuilder& b) {
  const DwgVersionClass c = b.version_class();
  b.write_text("Setup A");
  b.write_text("printer.pc3");
  b.main.write_bit_short(688);
  for (double m : {1.0, 2.0, 3.0, 4.0}) b.main.write_bit_double(m);
  b.main.write_bit_double(297.0);
  b.main.write_bit_double(210.0);
  b.write_text("ISO_A4");
  b.main.write_bit_double(5.0);
  b.main.write_bit_double(6.0);
  b.main.write_bit_short(1);
  b.main.write_bit_short(2);
  b.main.write_bit_short(5);
  for (double w : {-1.0, -2.0, 10.0, 20.0}) b.main.write_bit_double(w);
  // Classes 1 and 2 store the plot view as a name. From class 3 on the name is absent and a
  // handle, 0x31, takes its place after the shade plot fields.
  if (c == 1 || c == 2) b.write_text("VIEW1");
  b.main.write_bit_double(1.0);
  b.main.write_bit_double(50.0);
  b.write_text("mono.ctb");
  b.main.write_bit_short(16);
  b.main.write_bit_double(0.02);
  b.main.write_bit_double(7.0);
  b.main.write_bit_double(8.0);
  if (c >= 3) {
    b.main.write_bit_short(2);
    b.main.write_bit_short(3);
    b.main.write_bit_short(150);
    b.write_handle(0x31);
  }
  // This second handle exists from class 4 on. Reading it for class 3 would take the layout's
  // first handle, 0x40, in its place and shift all that follow.
  if (c >= 4) b.write_handle(0x32);
}

// Fields that a release does not store must keep their defaults, zero or an empty text, so the
// expected value depends on the class as well.
void expect_plot_settings(const PlotSettingsBody& p, DwgVersionClass c) {
  EXPECT_EQ(p.page_setup_name, "Setup A");
  EXPECT_EQ(p.printer_name, "printer.pc3");
  EXPECT_EQ(p.layout_flags, 688);
  EXPECT_EQ(p.margins, (std::array<double, 4>{1.0, 2.0, 3.0, 4.0}));
  EXPECT_EQ(p.paper_width, 297.0);
  EXPECT_EQ(p.paper_height, 210.0);
  EXPECT_EQ(p.paper_size, "ISO_A4");
  EXPECT_EQ(p.origin_x, 5.0);
  EXPECT_EQ(p.origin_y, 6.0);
  EXPECT_EQ(p.paper_units, 1);
  EXPECT_EQ(p.rotation, 2);
  EXPECT_EQ(p.plot_type, 5);
  EXPECT_EQ(p.window, (std::array<double, 4>{-1.0, -2.0, 10.0, 20.0}));
  EXPECT_EQ(p.plot_view_name, c == 1 || c == 2 ? "VIEW1" : "");
  EXPECT_EQ(p.real_world_units, 1.0);
  EXPECT_EQ(p.drawing_units, 50.0);
  EXPECT_EQ(p.style_sheet, "mono.ctb");
  EXPECT_EQ(p.standard_scale_type, 16);
  EXPECT_EQ(p.scale_factor, 0.02);
  EXPECT_EQ(p.image_origin_x, 7.0);
  EXPECT_EQ(p.image_origin_y, 8.0);
  // The written values 2, 3 and 150 differ, so the three shade plot words can't be exchanged, and
  // 0 below class 3 shows that they weren't read at all.
  EXPECT_EQ(p.shade_plot_mode, c >= 3 ? 2 : 0);
  EXPECT_EQ(p.shade_plot_resolution, c >= 3 ? 3 : 0);
  EXPECT_EQ(p.shade_plot_custom_dpi, c >= 3 ? 150 : 0);
  EXPECT_EQ(p.plot_view_handle, c >= 3 ? 0x31u : 0u);
  EXPECT_EQ(p.shade_plot_handle, c >= 4 ? 0x32u : 0u);
}

// The releases fall on both sides of class 3 and class 4, where the stored fields change.
const DwgVersion kReleases[] = {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018,
                                DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1032};

TEST(PlotSettingsReader, FieldsAcrossReleases) {
  for (const DwgVersion version : kReleases) {
    SCOPED_TRACE(testing::version_name(version));
    RecordBuilder b(version);
    write_plot_settings(b);
    MergedReader r = b.reader();
    PlotSettingsBody out;
    DwgObjectReader::read_plot_settings(out, r, b.version_class());
    expect_plot_settings(out, b.version_class());
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

TEST(LayoutReader, SheetDataAfterThePlotSettingsAcrossReleases) {
  for (const DwgVersion version : kReleases) {
    for (const std::int32_t viewports : {0, 3}) {
      SCOPED_TRACE(testing::version_name(version) + " viewports " + std::to_string(viewports));
      RecordBuilder b(version);
      const DwgVersionClass c = b.version_class();
      write_plot_settings(b);
      b.write_text("Layout1");
      b.main.write_bit_short(1);
      b.main.write_bit_short(0x5);
      b.main.write_bd_point(4.0, 5.0, 6.0);  // UCS origin, before the limits
      // The four limits are raw doubles of 64 bits each, while the points around them use the
      // shorter BD form. A BD read of 0.0 would not consume the right number of bits.
      for (double v : {0.0, 0.5, 420.0, 297.0}) b.main.write_raw_double(v);
      b.main.write_bd_point(1.0, 2.0, 3.0);  // insertion base, after them
      b.main.write_bd_point(1.0, 0.0, 0.0);
      b.main.write_bd_point(0.0, 1.0, 0.0);
      b.main.write_bit_double(2.5);
      b.main.write_bit_short(3);
      b.main.write_bd_point(-1.0, -1.0, 0.0);
      b.main.write_bd_point(9.0, 9.0, 0.0);
      // The count is in the main stream, but the viewport handles come only after the four fixed
      // ones in the handle stream, so the reader has to keep the count until then.
      if (c >= 3) b.main.write_bit_long(viewports);
      for (std::uint64_t h : {0x40, 0x41, 0x42, 0x43}) b.write_handle(h);
      if (c >= 3) {
        for (std::int32_t i = 0; i < viewports; ++i) b.write_handle(0x50 + static_cast<std::uint64_t>(i));
      }
      MergedReader r = b.reader();
      LayoutBody out;
      DwgObjectReader::read_layout(out, r, c);
      expect_plot_settings(out.plot, c);
      EXPECT_EQ(out.name, "Layout1");
      EXPECT_EQ(out.tab_order, 1);
      EXPECT_EQ(out.flags, 5);
      EXPECT_EQ(out.insertion_base, (Vector3{1.0, 2.0, 3.0}));
      EXPECT_EQ(out.limits, (std::array<double, 4>{0.0, 0.5, 420.0, 297.0}));
      EXPECT_EQ(out.ucs_origin, (Vector3{4.0, 5.0, 6.0}));
      EXPECT_EQ(out.ucs_x_axis, (Vector3{1.0, 0.0, 0.0}));
      EXPECT_EQ(out.ucs_y_axis, (Vector3{0.0, 1.0, 0.0}));
      EXPECT_EQ(out.elevation, 2.5);
      EXPECT_EQ(out.orthographic_type, 3);
      EXPECT_EQ(out.extents_min, (Vector3{-1.0, -1.0, 0.0}));
      EXPECT_EQ(out.extents_max, (Vector3{9.0, 9.0, 0.0}));
      EXPECT_EQ(out.block_record, 0x40u);
      EXPECT_EQ(out.last_active_viewport, 0x41u);
      EXPECT_EQ(out.base_ucs, 0x42u);
      EXPECT_EQ(out.named_ucs, 0x43u);
      // Below class 3 neither the count nor the handles are written, so the run with 3 viewports
      // must also give an empty list there.
      const std::int32_t expected_viewports = c >= 3 ? viewports : 0;
      EXPECT_EQ(out.viewport_count, expected_viewports);
      ASSERT_EQ(out.viewports.size(), static_cast<std::size_t>(expected_viewports));
      for (std::int32_t i = 0; i < expected_viewports; ++i) EXPECT_EQ(out.viewports[i], 0x50u + i);
      EXPECT_EQ(r.first_stream_error(), std::nullopt);
    }
  }
}

// A viewport count that the array-count check refuses (negative, or more than
// the record can hold) gives no viewport list and reads no handle for it; the
// four fixed handles are still read in their order.
TEST(LayoutReader, RefusedViewportCountReadsNoViewportHandles) {
  // Both releases are of class 3 or later, as earlier records hold no viewport count that could be
  // refused.
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    for (const std::int32_t count : {-2, 1000000}) {
      SCOPED_TRACE(testing::version_name(version) + " viewports " + std::to_string(count));
      RecordBuilder b(version);
      write_plot_settings(b);
      b.write_text("Layout2");
      b.main.write_bit_short(2);
      b.main.write_bit_short(0);
      b.main.write_bd_point(0.0, 0.0, 0.0);
      for (int i = 0; i < 4; ++i) b.main.write_raw_double(0.0);
      for (int i = 0; i < 3; ++i) b.main.write_bd_point(0.0, 0.0, 0.0);
      b.main.write_bit_double(0.0);
      b.main.write_bit_short(0);
      b.main.write_bd_point(0.0, 0.0, 0.0);
      b.main.write_bd_point(0.0, 0.0, 0.0);
      b.main.write_bit_long(count);
      // 0x50 and 0x51 stand where viewport handles would be. They are bait: a reader that went on
      // in spite of the refused count would pick them up.
      for (std::uint64_t h : {0x40, 0x41, 0x42, 0x43, 0x50, 0x51}) b.write_handle(h);
      MergedReader r = b.reader();
      LayoutBody out;
      DwgObjectReader::read_layout(out, r, b.version_class());
      EXPECT_EQ(out.name, "Layout2");
      EXPECT_EQ(out.tab_order, 2);
      // The stored count is reset to 0 and does not keep -2 or 1000000, so it agrees with the
      // empty list.
      EXPECT_EQ(out.viewport_count, 0);
      EXPECT_TRUE(out.viewports.empty());
      EXPECT_EQ(out.block_record, 0x40u);
      EXPECT_EQ(out.named_ucs, 0x43u);
      // The handles after the fixed four are left unread.
      EXPECT_EQ(r.read_handle_reference(), 0x50u);
      // The refusal is recorded on the reader while the layout itself is still filled. The handle
      // stream goes on working after it, as the fixed handles and the extra read above show.
      const std::optional<CadError> error = r.first_stream_error();
      ASSERT_TRUE(error.has_value());
      EXPECT_NE(error->message().find("Invalid DWG array count " + std::to_string(count) + ": "),
                std::string::npos)
          << error->message();
    }
  }
}

}  // namespace
}  // namespace kestrand
