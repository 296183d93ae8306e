// LAYOUT, MLINESTYLE and MLEADERSTYLE records of the DWG object writer: the
// fields read straight from the written record and through the codec's DWG
// reader.
#include <gtest/gtest.h>

#include <algorithm>

#include "io/dwg/object_writer_record_split.h"
#include "vorn/base/text.h"

namespace kestrand {
namespace {

// The plot flags of a layout keep their raw bits and gain 1024 from the
// exact name "Model"; from AC1018 the plot view goes out as the handle of
// the view its name names (the name itself only before AC1018), and reads
// back with that view's name.
TEST(ObjectWriterLayouts, PlotFlagsAndPlotView) {
  struct Case {
    const char* name;
    std::int16_t flags;
    std::int16_t written;
  };
  const Case cases[] = {
      {"Model", 0, 1024},
      {"model", 0, 0},
      {"Sheet", static_cast<std::int16_t>(0x8000 | 256 | 1), static_cast<std::int16_t>(0x8000 | 257)}};
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1024}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(static_cast<int>(target));
      SCOPED_TRACE(c.name);
      CadDocument document = new_document();
      ViewRecord view;
      view.name = "FRONT";
      view.handle = document.take_handle();
      document.views.insert(view);
      Layout layout = Layout::with_name(c.name);
      layout.plot.layout_flags = c.flags;
      layout.plot.page_setup_name = "setup";
      layout.plot.printer_name = "plotter";
      layout.plot.plot_view_name = "Front";
      const std::uint64_t handle = insert_test_object(document, CadObject(layout));

      const ReadBack back = read_back_with_no_failure(document, target);
      WrittenRecord record = split_written_record(back, document, target, handle);
      EXPECT_EQ(record.body.read_text(), "setup");
      EXPECT_EQ(record.body.read_text(), "plotter");
      EXPECT_EQ(record.body.read_bit_short(), c.written);
      const Layout* read = back.document.objects.find_as<Layout>(handle);
      ASSERT_NE(read, nullptr);
      if (target == DwgVersion::AC1015) {
        EXPECT_EQ(read->plot.plot_view_name, "Front");
      } else {
        EXPECT_EQ(read->plot.plot_view_handle, view.handle);
        // Read by handle only, the plot view takes the name of the view it names.
        EXPECT_EQ(read->plot.plot_view_name, "FRONT");
      }
    }
  }
}

// Every field of a layout and of its plot settings distinct from its
// neighbours and from its default, the 16-bit ones past 255: a field written
// at another width or from its neighbour shows.
TEST(ObjectWriterLayouts, EveryFieldComesBackDistinct) {
  CadDocument document = new_document();
  Layout layout = Layout::with_name("Sheet");
  layout.flags = 257;
  layout.tab_order = 302;
  layout.limits_min = {-1.5, -2.5};
  layout.limits_max = {420.5, 297.5};
  // The insertion base and the UCS origin differ, so a swap of the two shows.
  layout.insertion_base = {8.5, 9.5, 10.5};
  layout.extents_min = {-4.5, -5.5, -6.5};
  layout.extents_max = {40.5, 50.5, 60.5};
  layout.elevation = 7.75;
  layout.ucs_origin = {11.5, 12.5, 13.5};
  layout.ucs_x_axis = {0.0, 1.0, 0.0};
  layout.ucs_y_axis = {-1.0, 0.0, 0.0};
  layout.ucs_orthographic_type = 303;
  PlotSettingsData& plot = layout.plot;
  plot.paper_size = "ISO_A3";
  plot.style_sheet = "mono.ctb";
  plot.margins[0] = 0.5;
  plot.margins[1] = 0.75;
  plot.margins[2] = 1.25;
  plot.margins[3] = 1.5;
  plot.paper_width = 420.25;
  plot.paper_height = 297.25;
  plot.origin_x = 2.5;
  plot.origin_y = 3.5;
  plot.paper_units = 304;
  plot.rotation = 305;
  plot.plot_type = 306;
  plot.window[0] = 11.5;
  plot.window[1] = 12.5;
  plot.window[2] = 13.5;
  plot.window[3] = 14.5;
  plot.scale_numerator = 2.0;
  plot.scale_denominator = 5.0;
  plot.standard_scale_type = 307;
  plot.scale_factor = 0.4;
  plot.image_origin_x = 4.25;
  plot.image_origin_y = 5.25;
  plot.shade_plot_mode = 308;
  plot.shade_plot_resolution = 309;
  plot.shade_plot_custom_dpi = 600;
  const std::uint64_t handle = insert_test_object(document, CadObject(layout));
  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    const Layout* read = back.document.objects.find_as<Layout>(handle);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ((std::vector<int>{read->flags, read->tab_order, read->ucs_orthographic_type}),
              (std::vector<int>{257, 302, 303}));
    EXPECT_EQ((std::vector<Point2Value>{read->limits_min, read->limits_max}),
              (std::vector<Point2Value>{layout.limits_min, layout.limits_max}));
    EXPECT_EQ((std::vector<Vector3>{read->insertion_base, read->extents_min, read->extents_max,
                                    read->ucs_origin, read->ucs_x_axis, read->ucs_y_axis}),
              (std::vector<Vector3>{layout.insertion_base, layout.extents_min, layout.extents_max,
                                    layout.ucs_origin, layout.ucs_x_axis, layout.ucs_y_axis}));
    EXPECT_EQ(read->elevation, 7.75);
    const PlotSettingsData& p = read->plot;
    EXPECT_EQ(p.paper_size, "ISO_A3");
    EXPECT_EQ(p.style_sheet, "mono.ctb");
    EXPECT_EQ((std::vector<double>{p.margins[0], p.margins[1], p.margins[2], p.margins[3], p.paper_width,
                                   p.paper_height, p.origin_x, p.origin_y, p.window[0], p.window[1],
                                   p.window[2], p.window[3], p.scale_numerator, p.scale_denominator,
                                   p.scale_factor, p.image_origin_x, p.image_origin_y}),
              (std::vector<double>{0.5, 0.75, 1.25, 1.5, 420.25, 297.25, 2.5, 3.5, 11.5, 12.5, 13.5, 14.5,
                                   2.0, 5.0, 0.4, 4.25, 5.25}));
    EXPECT_EQ((std::vector<int>{p.paper_units, p.rotation, p.plot_type, p.standard_scale_type}),
              (std::vector<int>{304, 305, 306, 307}));
    // The shade plot settings travel from AC1018 on.
    if (target >= DwgVersion::AC1018) {
      EXPECT_EQ((std::vector<int>{p.shade_plot_mode, p.shade_plot_resolution, p.shade_plot_custom_dpi}),
                (std::vector<int>{308, 309, 600}));
    }
  }
}

// Elements on ByLayer and ByBlock write linetype index 32767; one on "dashed"
// writes the position of DASHED among the other linetypes before AC1032 and
// its handle for AC1032. An RGB fill colour is the nearest palette index
// before AC1018.
TEST(ObjectWriterMlineStyles, ElementLinetypesAndFillColour) {
  CadDocument document = new_document();
  LineTypeRecord dashed;
  dashed.name = "DASHED";
  dashed.handle = document.take_handle();
  document.line_types.insert(dashed);
  MLineStyle style;
  style.name = "TRIPLE";
  style.description = "three lines";
  // Fill and miters with the end-cap bits past one byte (256 square, 1024 round).
  style.flags = 3 | 256 | 1024;
  style.fill_color = CadColor::rgb(255, 0, 0);
  style.elements = {{0.5, CadColor::by_layer(), "ByLayer"},
                    {0.0, CadColor::by_block(), "BYBLOCK"},
                    {-0.5, CadColor::index(3), "dashed"}};
  const std::uint64_t handle = insert_test_object(document, CadObject(style));

  for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1027}) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    WrittenRecord record = split_written_record(back, document, target, handle);
    EXPECT_EQ(record.body.read_text(), "TRIPLE");
    EXPECT_EQ(record.body.read_text(), "three lines");
    EXPECT_EQ(record.body.read_bit_short(), 3 | 256 | 1024);
    if (target == DwgVersion::AC1015) {
      EXPECT_EQ(record.body.read_bit_short(), 1);
    } else {
      EXPECT_EQ(record.body.read_color(), style.fill_color);
    }
    record.body.read_bit_double();
    record.body.read_bit_double();
    ASSERT_EQ(record.body.read_raw_char(), 3);
    const std::int16_t indices[] = {32767, 32767, 1};
    for (std::int16_t index : indices) {
      record.body.read_bit_double();
      if (target == DwgVersion::AC1015) {
        record.body.read_bit_short();
      } else {
        record.body.read_color();
      }
      EXPECT_EQ(record.body.read_bit_short(), index);
    }
    EXPECT_FALSE(record.body.any_failed());
  }

  const ReadBack latest = read_back_with_no_failure(document, DwgVersion::AC1032);
  const MLineStyle* read = latest.document.objects.find_as<MLineStyle>(handle);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->elements.size(), 3u);
  EXPECT_TRUE(vorn::equals_ignoring_ascii_case(read->elements[2].line_type, "DASHED"));
}

// A multileader style carries its attachment fields from AC1024 (before
// it they read back as 0) and one more flag from AC1027.
TEST(ObjectWriterMleaderStyles, AttachmentFieldsAndFlagByRelease) {
  CadDocument document = new_document();
  MLeaderStyle style;
  style.name = "Callout";
  style.text_attachment_direction = 1;
  style.extra.items = {{273, std::int16_t{3}}, {272, std::int16_t{5}}, {298, true}};
  const std::uint64_t handle = insert_test_object(document, CadObject(style));
  struct Case {
    DwgVersion target;
    std::int16_t top;
    std::int16_t bottom;
    bool flag;
  };
  for (const Case& c : {Case{DwgVersion::AC1018, 0, 0, false}, Case{DwgVersion::AC1024, 3, 5, false},
                        Case{DwgVersion::AC1027, 3, 5, true}, Case{DwgVersion::AC1032, 3, 5, true}}) {
    SCOPED_TRACE(static_cast<int>(c.target));
    const ReadBack back = read_back_with_no_failure(document, c.target);
    const MLeaderStyle* read = back.document.objects.find_as<MLeaderStyle>(handle);
    ASSERT_NE(read, nullptr);
    const auto item = [&](std::int32_t code) -> const DataItem::Value* {
      for (const DataItem& i : read->extra.items) {
        if (i.code == code) return &i.value;
      }
      return nullptr;
    };
    ASSERT_NE(item(273), nullptr);
    ASSERT_NE(item(272), nullptr);
    ASSERT_NE(item(298), nullptr);
    EXPECT_EQ(*item(273), DataItem::Value(c.top));
    EXPECT_EQ(*item(272), DataItem::Value(c.bottom));
    EXPECT_EQ(*item(298), DataItem::Value(c.flag));
  }
}

// The annotative flag (296) and the property-changed flag (295) sit side by
// side in the record: each reads back as itself, not as the other.
TEST(ObjectWriterMleaderStyles, AnnotativeAndPropertyChangedFlagsKeepTheirPlaces) {
  struct Case {
    bool annotative;
    bool property_changed;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    CadDocument document = new_document();
    MLeaderStyle style;
    style.name = "Callout";
    style.annotative = c.annotative;
    style.extra.items = {{295, c.property_changed}};
    const std::uint64_t handle = insert_test_object(document, CadObject(style));
    for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1032}) {
      SCOPED_TRACE(::testing::Message() << c.annotative << " " << static_cast<int>(target));
      const ReadBack back = read_back_with_no_failure(document, target);
      const MLeaderStyle* read = back.document.objects.find_as<MLeaderStyle>(handle);
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->annotative, c.annotative);
      const auto changed = std::find_if(read->extra.items.begin(), read->extra.items.end(),
                                        [](const DataItem& i) { return i.code == 295; });
      ASSERT_NE(changed, read->extra.items.end());
      EXPECT_EQ(changed->value, DataItem::Value(c.property_changed));
    }
  }
}

// Every modelled field of a multileader style distinct from its neighbours
// and from its default (the 16-bit codes within the ranges the reader keeps,
// the point count past 65,535): a field written at another width or from its
// neighbour shows.
TEST(ObjectWriterMleaderStyles, EveryModelledFieldComesBackDistinct) {
  CadDocument document = new_document();
  MLeaderStyle style;
  style.name = "Distinct";
  style.description = "every field its own";
  style.default_text = "note";
  style.content_type = 3;
  style.draw_order = 1;
  style.leader_type = 2;
  style.max_points = 70001;
  style.first_segment_angle = 0.25;
  style.second_segment_angle = 0.5;
  style.leader_line_color = CadColor::index(1);
  style.leader_line_weight = LineWeight::from_dxf(35);
  style.landing_enabled = false;
  style.landing_gap = 1.25;
  style.dogleg_enabled = false;
  style.dogleg_length = 1.5;
  style.arrow_size = 1.75;
  style.text_left_attachment = 7;
  style.text_right_attachment = 9;
  style.text_angle_type = 0;
  style.text_alignment = 2;
  style.text_color = CadColor::index(2);
  style.text_height = 2.25;
  style.frame_text = true;
  style.align_space = 2.5;
  style.block_color = CadColor::index(3);
  style.block_scale_x = 2.75;
  style.block_scale_y = 3.25;
  style.block_scale_z = 3.5;
  style.block_rotation = 0.75;
  style.block_connection = 1;
  style.scale = 3.75;
  style.break_gap = 4.25;
  style.text_attachment_direction = 0;
  const std::uint64_t handle = insert_test_object(document, CadObject(style));
  for (DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(target));
    const ReadBack back = read_back_with_no_failure(document, target);
    const MLeaderStyle* read = back.document.objects.find_as<MLeaderStyle>(handle);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->description, style.description);
    EXPECT_EQ(read->default_text, style.default_text);
    EXPECT_EQ((std::vector<int>{read->content_type, read->draw_order, read->leader_type,
                                read->text_left_attachment, read->text_right_attachment,
                                read->text_angle_type, read->text_alignment, read->block_connection}),
              (std::vector<int>{3, 1, 2, 7, 9, 0, 2, 1}));
    EXPECT_EQ(read->max_points, 70001);
    EXPECT_EQ(
        (std::vector<double>{read->first_segment_angle, read->second_segment_angle, read->landing_gap,
                             read->dogleg_length, read->arrow_size, read->text_height, read->align_space,
                             read->block_scale_x, read->block_scale_y, read->block_scale_z,
                             read->block_rotation, read->scale, read->break_gap}),
        (std::vector<double>{0.25, 0.5, 1.25, 1.5, 1.75, 2.25, 2.5, 2.75, 3.25, 3.5, 0.75, 3.75, 4.25}));
    EXPECT_EQ((std::vector<CadColor>{read->leader_line_color, read->text_color, read->block_color}),
              (std::vector<CadColor>{CadColor::index(1), CadColor::index(2), CadColor::index(3)}));
    EXPECT_EQ(read->leader_line_weight, style.leader_line_weight);
    EXPECT_FALSE(read->landing_enabled);
    EXPECT_FALSE(read->dogleg_enabled);
    EXPECT_TRUE(read->frame_text);
    if (target == DwgVersion::AC1032) {
      EXPECT_EQ(read->text_attachment_direction, 0);
    }
  }
}

}  // namespace
}  // namespace kestrand
