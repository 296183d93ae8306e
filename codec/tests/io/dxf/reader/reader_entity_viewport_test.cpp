/*
 * Feeds hand-written group code and value pairs to the viewport, image, wipeout and underlay
 * readers and checks the records that come back. Each test builds a PairSource, hands its stream
 * to one reader and unwraps the result with read_ok, so a failed read is kept apart from a wrong
 * field. Sparse inputs pin the defaults, malformed ones pin how a bad or incomplete value is
 * treated, and the tests that send every group at once catch groups landing in the wrong field.
 * Image and wipeout readers are run on the same pairs where their rules must agree or differ.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::PairSource;
using reader_test::read_ok;

TEST(ReaderEntityViewport, DefaultsAroundACentre) {
  // Group 12 comes without its 22, and the expected view centre is still zero: the lone x of 3.0
  // does not show up in the record.
  PairSource source({{10, "5"}, {20, "6"}, {12, "3.0"}});
  const Viewport viewport = read_ok(read_viewport_entity(source.stream()));
  EXPECT_EQ(viewport.center, (Vector3{5.0, 6.0, 0.0}));
  EXPECT_EQ(viewport.width, 297.0);
  EXPECT_EQ(viewport.height, 210.0);
  EXPECT_EQ(viewport.view_height, 210.0);
  EXPECT_EQ(viewport.view_center, Vector3{});
  EXPECT_TRUE(viewport.is_on);
  // status is an optional, so this checks that no value is held, which is not the same as holding
  // 0.
  EXPECT_FALSE(viewport.status);
}

TEST(ReaderEntityViewport, StatusAndStackOrder) {
  struct Case {
    std::vector<reader_test::GroupPair> pairs;
    // Compared with viewport.status. nullopt expects no stack order at all, while 0 is a real
    // value that goes with a viewport that is off.
    std::optional<std::int16_t> stack_order;
    bool is_on;
    bool off_screen;
  };
  // An equal 68 and 69 (2 and 2) leave the stack order empty but the viewport on, while 0 beside a
  // 69 of 2 is kept and turns it off. A 68 of -1 counts as on but off screen. Text that is no
  // number gives an empty order and an off viewport. In the last row 131072, which is 1 << 17,
  // comes first and the viewport reads as off although 68 is 1.
  const Case cases[] = {
      {{{68, "2"}, {69, "2"}}, std::nullopt, true, false},
      {{{68, "0"}, {69, "2"}}, std::int16_t{0}, false, false},
      {{{68, "1"}}, std::int16_t{1}, true, false},
      {{{68, "-1"}}, std::int16_t{-1}, true, true},
      {{{90, "0"}, {68, "x"}}, std::nullopt, false, false},
      {{{90, "131072"}, {68, "1"}}, std::int16_t{1}, false, false},
  };
  for (const Case& c : cases) {
    PairSource source(c.pairs);
    const Viewport viewport = read_ok(read_viewport_entity(source.stream()));
    EXPECT_EQ(viewport.status, c.stack_order);
    EXPECT_EQ(viewport.is_on, c.is_on);
    EXPECT_EQ(viewport.off_screen, c.off_screen);
  }
}

TEST(ReaderEntityViewport, SpacingComponentsAndLists) {
  // Covers incomplete and malformed values: a 14 without its 24, a second 15 that is no number, an
  // empty handle between good ones, a 281 of 9 and a handle padded with spaces.
  PairSource source({{14, "5.0"}, {15, "2"}, {25, "3"}, {15, "x"}, {331, "1A"}, {331, ""}, {331, "2B"},
                     {331, "3C"}, {281, "9"}, {340, " 4D "}, {50, "90"}});
  const Viewport viewport = read_ok(read_viewport_entity(source.stream()));
  // Only x was sent, so y keeps its default of 10. Unlike the view centre above, a lone spacing
  // component is stored.
  EXPECT_EQ(viewport.snap_spacing, (Vector3{5.0, 10.0, 0.0}));
  // The unreadable second 15 puts x back to the default 10 instead of leaving the 2 read before
  // it; y keeps its 3.
  EXPECT_EQ(viewport.grid_spacing, (Vector3{10.0, 3.0, 0.0}));
  // Handles are hexadecimal text. The empty 331 adds no entry, so no zero handle appears between
  // 0x1A and 0x2B.
  EXPECT_EQ(viewport.frozen_layers, (std::vector<std::uint64_t>{0x1A, 0x2B, 0x3C}));
  // 9 is not taken over as a render mode and gives 0, whereas the 4 sent in the test of every
  // group is kept.
  EXPECT_EQ(viewport.render_mode, 0);
  EXPECT_EQ(viewport.clip_boundary, 0x4Du);
  EXPECT_DOUBLE_EQ(viewport.snap_angle, 1.5707963267948966);
}

// Every group at once, each with a value of its own that differs from the
// field's default and from its neighbours, so a group read into a
// neighbouring field shows.
TEST(ReaderEntityViewport, EveryGroupLandsInItsField) {
  PairSource source({{8, "Frames"}, {62, "5"},     {10, "1"},     {20, "2"},     {30, "3"},     {40, "120"},
                     {41, "80"},    {12, "4"},     {22, "5"},     {13, "6"},     {23, "7"},     {14, "8"},
                     {24, "9"},     {15, "11"},    {25, "12"},    {16, "0"},     {26, "-1"},    {36, "0.5"},
                     {17, "13"},    {27, "14"},    {37, "15"},    {42, "35"},    {43, "1.5"},   {44, "2.5"},
                     {45, "60"},    {50, "30"},    {51, "45"},    {331, "1A"},   {340, "2B"},   {110, "16"},
                     {120, "17"},   {130, "18"},   {111, "0"},    {121, "1"},    {131, "0"},    {112, "0"},
                     {122, "0"},    {132, "1"},    {146, "3.5"},  {141, "0.25"}, {142, "0.75"}, {90, "2796202"},
                     {69, "3"},     {68, "4"},     {72, "250"},   {170, "2"},    {61, "7"},     {282, "2"},
                     {71, "1"},     {292, "0"},    {281, "4"}});
  const Viewport v = read_ok(read_viewport_entity(source.stream()));
  EXPECT_EQ(v.common.layer.view(), "Frames");
  EXPECT_EQ(v.common.color, CadColor::index(5));
  EXPECT_EQ(v.center, (Vector3{1, 2, 3}));
  EXPECT_EQ(v.width, 120.0);
  EXPECT_EQ(v.height, 80.0);
  EXPECT_EQ(v.view_center, (Vector3{4, 5, 0}));
  EXPECT_EQ(v.snap_base, (Vector3{6, 7, 0}));
  EXPECT_EQ(v.snap_spacing, (Vector3{8, 9, 0}));
  EXPECT_EQ(v.grid_spacing, (Vector3{11, 12, 0}));
  // The vector has a length of about 1.118, so this also shows that the direction is stored as
  // read and not normalised.
  EXPECT_EQ(v.view_direction, (Vector3{0, -1, 0.5}));
  EXPECT_EQ(v.view_target, (Vector3{13, 14, 15}));
  EXPECT_EQ(v.lens_length, 35.0);
  EXPECT_EQ(v.front_clip, 1.5);
  EXPECT_EQ(v.back_clip, 2.5);
  EXPECT_EQ(v.view_height, 60.0);
  // Angles arrive in degrees and are stored in radians. The product is rounded, hence the tolerant
  // comparison; the other decimals here, such as 0.25 and 3.5, are exact in binary and can use
  // EXPECT_EQ.
  EXPECT_DOUBLE_EQ(v.snap_angle, 30 * 0.017453292519943295);
  EXPECT_DOUBLE_EQ(v.twist_angle, 45 * 0.017453292519943295);
  EXPECT_EQ(v.frozen_layers, (std::vector<std::uint64_t>{0x1A}));
  EXPECT_EQ(v.clip_boundary, 0x2Bu);
  EXPECT_EQ(v.ucs_origin, (Vector3{16, 17, 18}));
  EXPECT_EQ(v.ucs_x_axis, (Vector3{0, 1, 0}));
  EXPECT_EQ(v.ucs_y_axis, (Vector3{0, 0, 1}));
  EXPECT_EQ(v.elevation, 3.5);
  EXPECT_EQ(v.brightness, 0.25);
  EXPECT_EQ(v.contrast, 0.75);
  // 2796202 is 0x2AAAAA: every odd bit of the 22 set, every even one clear.
  for (std::size_t bit = 0; bit < v.status_flags.size(); ++bit) EXPECT_EQ(v.status_flags[bit], bit % 2 == 1) << bit;
  EXPECT_EQ(v.viewport_id, 3);
  EXPECT_EQ(v.status, std::optional<std::int16_t>(4));
  // The mask above also has the 131072 bit set, yet with a 68 of 4 the viewport is on, so that bit
  // alone does not decide is_on.
  EXPECT_TRUE(v.is_on);
  EXPECT_FALSE(v.off_screen);
  EXPECT_EQ(v.circle_zoom, 250);
  EXPECT_EQ(v.shade_plot_mode, 2);
  EXPECT_EQ(v.grid_major, 7);
  EXPECT_EQ(v.default_lighting_type, 2);
  EXPECT_TRUE(v.ucs_per_viewport);
  EXPECT_FALSE(v.default_lighting);
  EXPECT_EQ(v.render_mode, 4);
}

// The same two groups are sent in both orders, and whichever colour group comes last wins.
TEST(ReaderEntityViewport, ColourOrder) {
  PairSource index_last({{420, "255"}, {62, "1"}});
  EXPECT_EQ(read_ok(read_viewport_entity(index_last.stream())).common.color, CadColor::index(1));
  PairSource rgb_last({{62, "1"}, {420, "255"}});
  // 255 is 0x0000FF, with red in the high byte and blue in the low one, hence rgb(0, 0, 255).
  EXPECT_EQ(read_ok(read_viewport_entity(rgb_last.stream())).common.color, CadColor::rgb(0, 0, 255));
}

}  // namespace
}  // namespace kestrand

namespace kestrand {
namespace {

TEST(ReaderEntityRaster, ImageAndWipeoutDefaults) {
  // Group 0 starts the next entity, so the reader meets no group of its own and returns its
  // defaults.
  reader_test::PairSource image_source({{0, "LINE"}});
  const RasterImage image = reader_test::read_ok(read_image_entity(image_source.stream()));
  EXPECT_EQ(image.u_vector, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(image.clip_boundary, (std::vector<Point2d>{{-0.5, -0.5}, {0.5, 0.5}}));
  EXPECT_EQ(image.display_flags, 5);
  EXPECT_FALSE(image.clipping);
  // The reader starts from a 1 x 1 image: without clip vertices the boundary
  // stays that of one pixel whatever the size read.
  reader_test::PairSource sized_source({{13, "640"}, {23, "480"}, {0, "LINE"}});
  const RasterImage sized = reader_test::read_ok(read_image_entity(sized_source.stream()));
  EXPECT_EQ(sized.width, 640);
  EXPECT_EQ(sized.height, 480);
  // A boundary worked out from the size would end at (639.5, 479.5) instead.
  EXPECT_EQ(sized.clip_boundary, (std::vector<Point2d>{{-0.5, -0.5}, {0.5, 0.5}}));
  EXPECT_EQ(sized.class_version, 0);
  reader_test::PairSource wipeout_source({{0, "LINE"}});
  const Wipeout wipeout = reader_test::read_ok(read_wipeout_entity(wipeout_source.stream()));
  // The defaults of the two records differ: a wipeout starts with flags 7 and clipping on, an
  // image with 5 and clipping off.
  EXPECT_EQ(wipeout.display_flags, 7);
  EXPECT_TRUE(wipeout.clipping);
  // No boundary groups: the unit square centred on the origin stays.
  EXPECT_EQ(wipeout.clip_boundary, (std::vector<Point2d>{{-0.5, -0.5}, {0.5, 0.5}}));
}

TEST(ReaderEntityRaster, ImageAndWipeoutDiffer) {
  // One set of awkward values for both readers: numbers outside 0 to 100, a zero handle, a handle
  // with a trailing space, and a 24 that comes before any 14.
  const std::vector<reader_test::GroupPair> pairs{{281, "300"}, {282, "-5"}, {340, "0"}, {360, "1F "},
                                                  {71, "2"},   {70, "31"},  {24, "9"}, {91, "2"},
                                                  {24, "9"},   {14, "1"},   {24, "2"}};
  reader_test::PairSource image_source(pairs);
  const RasterImage image = reader_test::read_ok(read_image_entity(image_source.stream()));
  // The image reader keeps the low byte, 300 - 256 = 44, where the wipeout reader below limits 300
  // to 100 and -5 to 0.
  EXPECT_EQ(image.brightness, 44);
  // The image keeps a handle of 0 as a value but drops "1F " for its trailing space. The wipeout
  // does the reverse on both.
  EXPECT_EQ(image.image_def_handle, std::optional<std::uint64_t>(0));
  EXPECT_FALSE(image.image_def_reactor_handle);
  EXPECT_EQ(image.clip_boundary_type, 2);
  // 31 is cut to its low four bits, 15.
  EXPECT_EQ(image.display_flags, 15);
  // Both 24 groups of 9 come before a 14 has opened a vertex and are ignored. The 91 of 2 does not
  // pad the list to two points.
  EXPECT_EQ(image.clip_boundary, (std::vector<Point2d>{{1.0, 2.0}}));
  reader_test::PairSource wipeout_source(pairs);
  const Wipeout wipeout = reader_test::read_ok(read_wipeout_entity(wipeout_source.stream()));
  EXPECT_EQ(wipeout.brightness, 100);
  EXPECT_EQ(wipeout.contrast, 0);
  EXPECT_FALSE(wipeout.image_def_handle);
  EXPECT_EQ(wipeout.image_def_reactor_handle, std::optional<std::uint64_t>(0x1F));
}

// Every IMAGE and WIPEOUT group at once, each with a value of its own that
// differs from the field's default and from its neighbours.
template <class Record>
void expect_every_raster_group(const Record& r) {
  // Instantiated for both RasterImage and Wipeout, so a field checked here must have the same name
  // in each. Clipping and class_version are left to the caller, since their expected values vary.
  EXPECT_EQ(r.common.layer.view(), "Images");
  EXPECT_EQ(r.common.color, CadColor::index(4));
  EXPECT_EQ(r.insertion_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(r.u_vector, (Vector3{0, 0.5, 0}));
  EXPECT_EQ(r.v_vector, (Vector3{0, 0, 0.25}));
  EXPECT_EQ(r.width, 640.0);
  EXPECT_EQ(r.height, 480.0);
  // Vertices that are read replace the two default corners instead of being added to them.
  EXPECT_EQ(r.clip_boundary, (std::vector<Point2d>{{4.0, 5.0}, {6.0, 7.0}}));
  EXPECT_EQ(r.display_flags, 3);
  EXPECT_EQ(r.clip_boundary_type, 2);
  EXPECT_EQ(r.brightness, 60);
  EXPECT_EQ(r.contrast, 70);
  EXPECT_EQ(r.fade, 80);
  EXPECT_TRUE(r.clip_mode);
  EXPECT_EQ(r.image_def_handle, 0x4Au);
  EXPECT_EQ(r.image_def_reactor_handle, 0x4Bu);
}

TEST(ReaderEntityRaster, EveryImageAndWipeoutGroupLandsInItsField) {
  // Clipping is off by default in an image and on in a wipeout, so either value alone would match
  // one default and could hide an ignored group 280.
  for (const char* clipping : {"0", "1"}) {
    SCOPED_TRACE(clipping);
    const std::vector<reader_test::GroupPair> pairs{
        {8, "Images"}, {62, "4"},   {10, "1"},   {20, "2"},   {30, "3"},   {11, "0"},   {21, "0.5"},
        {31, "0"},     {12, "0"},   {22, "0"},   {32, "0.25"}, {13, "640"}, {23, "480"}, {91, "2"},
        {14, "4"},     {24, "5"},   {14, "6"},   {24, "7"},   {70, "3"},   {71, "2"},   {280, clipping},
        {281, "60"},   {282, "70"}, {283, "80"}, {290, "1"},  {340, "4A"}, {360, "4B"}, {90, "9"}};
    // Going through string_view compares the characters; == on two const char pointers would
    // compare addresses.
    const bool on = std::string_view(clipping) == "1";
    reader_test::PairSource image_source(pairs);
    const RasterImage image = reader_test::read_ok(read_image_entity(image_source.stream()));
    expect_every_raster_group(image);
    EXPECT_EQ(image.clipping, on);
    EXPECT_EQ(image.class_version, 0) << "90 is no field of an IMAGE";
    reader_test::PairSource wipeout_source(pairs);
    const Wipeout wipeout = reader_test::read_ok(read_wipeout_entity(wipeout_source.stream()));
    expect_every_raster_group(wipeout);
    EXPECT_EQ(wipeout.clipping, on);
    EXPECT_EQ(wipeout.class_version, 9);
  }
}

// Every underlay group at once, each with a value of its own.
TEST(ReaderEntityRaster, EveryUnderlayGroupLandsInItsField) {
  reader_test::PairSource source({{8, "Plans"}, {62, "6"},   {370, "25"},  {10, "1"},   {20, "2"},
                                  {30, "3"},    {210, "0"},  {220, "1"},   {230, "0"},  {11, "4"},
                                  {21, "5"},    {11, "6"},   {21, "7"},    {41, "0.5"}, {42, "1.5"},
                                  {43, "2.5"},  {50, "30"},  {280, "21"},  {281, "40"}, {282, "30"},
                                  {340, "5C"}});
  // The entity name is passed beside the stream and selects kind: 1 here, 2 for DGNUNDERLAY and 0
  // for PDFUNDERLAY.
  const Underlay u = reader_test::read_ok(read_underlay_entity(source.stream(), "DWFUNDERLAY"));
  EXPECT_EQ(u.common.layer.view(), "Plans");
  EXPECT_EQ(u.common.color, CadColor::index(6));
  EXPECT_EQ(u.common.line_weight, LineWeight::of(25));
  EXPECT_EQ(u.insertion_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(u.normal, (Vector3{0, 1, 0}));
  EXPECT_EQ(u.clip_boundary, (std::vector<Point2d>{{4.0, 5.0}, {6.0, 7.0}}));
  EXPECT_EQ(u.scale_x, 0.5);
  EXPECT_EQ(u.scale_y, 1.5);
  EXPECT_EQ(u.scale_z, 2.5);
  EXPECT_DOUBLE_EQ(u.rotation, 30 * 0.017453292519943295);
  EXPECT_EQ(u.flags, 21);
  // Bits count from zero, so bit 4 is worth 16: 21 is 16 + 4 + 1 and has it set.
  EXPECT_TRUE(u.flags_bit4);
  EXPECT_EQ(u.contrast, 40);
  EXPECT_EQ(u.fade, 30);
  EXPECT_EQ(u.definition_handle, 0x5Cu);
  EXPECT_EQ(u.kind, 1);
}

TEST(ReaderEntityRaster, Underlays) {
  reader_test::PairSource source({{280, "19"}, {50, "90"}, {210, "1"}, {220, "0"}, {11, "1"}, {21, "2"},
                                  {340, "+2A"}});
  const Underlay underlay = reader_test::read_ok(read_underlay_entity(source.stream(), "DGNUNDERLAY"));
  EXPECT_EQ(underlay.kind, 2);
  EXPECT_EQ(underlay.flags, 19);
  EXPECT_TRUE(underlay.flags_bit4);
  EXPECT_DOUBLE_EQ(underlay.rotation, M_PI / 2.0);
  // No 230 was sent, and z is expected to be 0.
  EXPECT_EQ(underlay.normal, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(underlay.clip_boundary, (std::vector<Point2d>{{1.0, 2.0}}));
  // A leading plus sign is accepted in this handle.
  EXPECT_EQ(underlay.definition_handle, 0x2Au);
  reader_test::PairSource pdf({{280, "40"}});
  const Underlay plain = reader_test::read_ok(read_underlay_entity(pdf.stream(), "PDFUNDERLAY"));
  EXPECT_EQ(plain.kind, 0);
  // 40 is 32 + 8; the 32 is dropped and 8 remains, which leaves bit 4 clear.
  EXPECT_EQ(plain.flags, 8);
  EXPECT_FALSE(plain.flags_bit4);
}

}  // namespace
}  // namespace kestrand
