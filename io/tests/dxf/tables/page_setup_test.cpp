/*
 * Checks how read_plot_settings builds a doc::PageSetup from DXF groups. Group text becomes a tag
 * list, the reader turns it into a setup, and the result is compared with expected values. The
 * reader takes two lists, the settings and the whole record; they differ in the paper units test
 * alone, where the units come from extended data found in the second list.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dxf/driver/section_readers_p.h"
#include "dxf/tag_fixture.h"

namespace vorn::io {
namespace {

using testing::text_tags_of;

// Unusable numbers fall back field by field. A paper side of 0 or 100001 leaves the default size,
// yet group 73 beside it still clears rotated. Of the margins, abc reads as 0, -5 and 100001 give
// 6.35, and 100000 is still accepted. Groups 142 and 143 go before 147: 1 to 50 gives 0.02, while
// a 143 of 0 lets the 0.5 of group 147 through.
TEST(PageSetup, SettingsGroupsAndTheirFallbacks) {
  using Setup = doc::PageSetup;
  struct Case {
    const char* groups;
    // An empty lambda states that the groups must leave all the defaults alone.
    std::function<void(Setup&)> expect;  // applied to the defaults
  } cases[] = {
      {"44\n297\n45\n210\n", [](Setup& p) {
         // stored_paper keeps the sides in the order read, with rotation 0 when group 73 is
         // missing; paper_size puts the shorter side first.
         p.stored_paper = doc::StoredPaper{297, 210, 0};
         p.paper_size = {210, 297};
       }},
      {"44\n210\n45\n297\n73\n1\n", [](Setup& p) {
         p.stored_paper = doc::StoredPaper{210, 297, 1};
         p.paper_size = {210, 297};
       }},
      {"44\n210\n45\n297\n73\n2\n", [](Setup& p) {
         p.stored_paper = doc::StoredPaper{210, 297, 2};
         p.paper_size = {210, 297};
         // The same sheet with rotation 1 leaves rotated at its default; rotation 2 clears it.
         p.rotated = false;
       }},
      {"44\n297\n45\n210\n73\n7\n", [](Setup& p) {
         // Rotation 7 is not usable and is stored as 0, so the result equals that of the same
         // sheet without group 73.
         p.stored_paper = doc::StoredPaper{297, 210, 0};
         p.paper_size = {210, 297};
       }},
      {"44\n0\n45\n297\n", [](Setup&) {}},
      {"44\n210\n45\n100001\n73\n0\n", [](Setup& p) { p.rotated = false; }},
      {"40\nabc\n41\n-5\n42\n100000\n43\n100001\n", [](Setup& p) { p.margins = {0, 6.35, 100000, 6.35}; }},
      {"72\n0\n", [](Setup&) {}},
      {"72\n1\n", [](Setup& p) { p.paper_units = 1; }},
      {"72\n2\n", [](Setup&) {}},
      {"2\n None_DEVICE \n", [](Setup&) {}},
      {"2\n   \n", [](Setup&) {}},
      {"2\n Plotter.pc3 \n", [](Setup& p) { p.device = "Plotter.pc3"; }},
      {"4\nISO_A4_(210.00_x_297.00_MM)\n", [](Setup& p) { p.paper_name = "ISO A4 (210.00 x 297.00 MM)"; }},
      {"4\n\n", [](Setup&) {}},
      {"142\n1\n143\n0\n147\n0.5\n", [](Setup& p) { p.scale = 0.5; }},
      {"142\n1\n143\n50\n147\n0.5\n", [](Setup& p) { p.scale = 0.02; }},
      {"147\n-2\n", [](Setup&) {}},
      {"70\n16\n75\n0\n", [](Setup& p) {
         p.layout_flags = 16;
         // Layout flag 16 with a group 75 of 0 means fit to paper.
         p.fit_to_paper = true;
         p.print_lineweights = false;
       }},
      {"70\n16\n75\n16\n142\n1\n143\n50\n", [](Setup& p) {
         p.layout_flags = 16;
         p.print_lineweights = false;
         p.scale = 0.02;
         // With flag 16, a nonzero scale number is stored together with the ratio 1 / 50 = 0.02.
         p.standard_scale = doc::StandardScale{16, 0.02};
       }},
      {"70\n65686\n75\n33\n", [](Setup& p) {  // 0x10096: cut to 16 bits
         // 0x96 is 128 + 16 + 4 + 2: 128 prints lineweights, 4 centres and 2 shows plot styles.
         // Flag 16 is set too, but scale number 33 is past the last usable one, 32, so no standard
         // scale is stored.
         p.layout_flags = 0x96;
         p.show_plot_styles = true;
         p.centered = true;
         p.print_lineweights = true;
       }},
      // Each flag bit alone, and flags past one byte kept whole.
      {"70\n2\n", [](Setup& p) {
         p.layout_flags = 2;
         p.show_plot_styles = true;
         p.print_lineweights = false;
       }},
      {"70\n4\n", [](Setup& p) {
         p.layout_flags = 4;
         p.centered = true;
         p.print_lineweights = false;
       }},
      {"70\n4660\n", [](Setup& p) {  // 0x1234
         // 0x1234 contains bit 4 but neither 2 nor 128. Its bit 16 has no effect on the scale, as
         // there is no group 75.
         p.layout_flags = 0x1234;
         p.centered = true;
         p.print_lineweights = false;
       }},
      {"70\n16\n75\n32\n142\n1\n143\n4\n", [](Setup& p) {
         p.layout_flags = 16;
         p.print_lineweights = false;
         p.scale = 0.25;
         p.standard_scale = doc::StandardScale{32, 0.25};
       }},
      {"74\n4\n", [](Setup& p) { p.plot_area = "window"; }},
      {"74\n5\n", [](Setup&) {}},
      {"74\n-1\n", [](Setup&) {}},
      {"74\n3\n", [](Setup& p) { p.plot_area = "view"; }},
      {"74\n0\n", [](Setup& p) { p.plot_area = "display"; }},
      {"148\n0\n149\n0\n", [](Setup&) {}},
      {"148\n1e12\n149\n1\n", [](Setup&) {}},
      {"148\n2\n149\n0\n", [](Setup& p) { p.image_origin = std::pair{2.0, 0.0}; }},
      {"48\n1\n49\nx\n140\n3\n141\n4\n7\n mono.ctb\n", [](Setup& p) {
         // The unparsable group 49 reads as 0 and the rest of the window stands. The plot style
         // table keeps its leading blank, unlike the device name, which is trimmed.
         p.window = {1, 0, 3, 4};
         p.plot_style_table = " mono.ctb";
       }},
      // The first tag of a code counts.
      {"74\n1\n74\n2\n", [](Setup& p) { p.plot_area = "extents"; }},
  };
  for (const Case& c : cases) {
    const auto tags = text_tags_of(c.groups);
    Setup expected;
    c.expect(expected);
    // The whole setup is compared, so a change to a field the case does not name fails too.
    EXPECT_EQ(read_plot_settings(tags, tags), expected) << c.groups;
  }
}

// A PSUNITS value of 0 or 1 wins over group 72, under VORN or TOLVERIN. A value of 3, or one under
// another application, leaves group 72 in force.
TEST(PageSetup, ProgramsPaperUnitsOverrideGroup72) {
  struct Case {
    const char* settings;
    const char* xdata;
    std::uint8_t units;
  } cases[] = {
      {"72\n1\n", "1001\nVORN\n1000\nPSUNITS\n1002\n{\n1070\n0\n1002\n}\n", 0},
      {"72\n1\n", "1001\nVORN\n1000\nPSUNITS\n1002\n{\n1070\n3\n1002\n}\n", 1},
      {"72\n0\n", "1001\nTOLVERIN\n1000\nPSUNITS\n1002\n{\n1070\n1\n1002\n}\n", 1},
      {"72\n1\n", "1001\nOTHER\n1000\nPSUNITS\n1002\n{\n1070\n0\n1002\n}\n", 1},
      // Without the AcDbLayout marker no settings are read, but the units still are.
      {"", "1001\nVORN\n1000\nPSUNITS\n1002\n{\n1070\n1\n1002\n}\n", 1},
  };
  for (const Case& c : cases) {
    const auto settings = text_tags_of(c.settings);
    // The extended data go into the second list alone, so units taken from them prove that the
    // reader searches the whole record.
    const auto all = text_tags_of(std::string(c.settings) + "100\nAcDbLayout\n1\nSheet\n" + c.xdata);
    EXPECT_EQ(read_plot_settings(settings, all).paper_units, c.units) << c.settings << c.xdata;
  }
}

TEST(PageSetup, SourceKeepsTheSettingsAndTheTagsAfterItsMarker) {
  const auto tags = testing::tags_of("5\n2A\n100\nAcDbPlotSettings\n2\nPlotter\n74\n3\n100\nAcDbPlotSettings\n7\nx\n");
  const doc::PageSetup setup = read_plot_settings(tags, tags);
  ASSERT_TRUE(setup.source);
  EXPECT_EQ(setup.source->page_setup.device, "Plotter");
  EXPECT_EQ(setup.source->page_setup.plot_area, "view");
  EXPECT_EQ(setup.source->page_setup.plot_style_table, "x");
  // The kept copy has no source of its own, so the nesting ends after one level.
  EXPECT_FALSE(setup.source->page_setup.source);
  // The four tags are groups 2, 74, the second 100 and 7: the list starts after the first marker,
  // and a repeated marker is kept as an ordinary tag.
  ASSERT_EQ(setup.source->tags.size(), 4u);
  EXPECT_EQ(setup.source->tags.front().code, 2);
  EXPECT_EQ(setup.source->tags.front().text, "Plotter");
  EXPECT_EQ(setup.source->tags.back().text, "x");
  const auto without = testing::tags_of("2\nPlotter\n");
  EXPECT_FALSE(read_plot_settings(without, without).source);
}

}  // namespace
}  // namespace vorn::io
