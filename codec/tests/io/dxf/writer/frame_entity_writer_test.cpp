// Viewports, images, wipeouts and lights: the groups whose presence or value
// depends on the record's state, the context's viewport numbers or the release.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>

#include "io/dxf/writer/section_writer.h"
#include "support/ole2frame_payload.h"
#include "writer_test_support.h"

namespace kestrand {
namespace {

using writer_test::Fixture;
using writer_test::has_group;

// The value of the first group with this code, or nullopt.
std::optional<std::string> first_value(const std::vector<std::string>& g, const std::string& code) {
  const auto at = std::find_if(g.begin(), g.end(), [&code](const std::string& s) { return s.starts_with(code + "|"); });
  if (at == g.end()) return std::nullopt;
  return at->substr(code.size() + 1);
}

TEST(ViewportEntity, StatusNumberFlagsAndOptionalGroups) {
  struct Case {
    const char* what;
    std::function<void(Viewport&, SectionWriterContext&)> set;
    DwgVersion version;
    std::vector<std::pair<std::string, std::optional<std::string>>> expected;  // code, value (nullopt: absent)
  };
  const auto on = [](Viewport& v) { v.status_flags[15] = true; };
  const Case cases[] = {
      {"a stored status", [](Viewport& v, SectionWriterContext&) { v.status = 7; v.viewport_id = 2; },
       DwgVersion::AC1024, {{"68", "7"}, {"69", "2"}}},
      {"an active viewport takes its number", [&](Viewport& v, SectionWriterContext&) { on(v); v.viewport_id = 2; },
       DwgVersion::AC1024, {{"68", "2"}, {"69", "2"}, {"90", "32768"}}},
      {"an active viewport off the screen",
       [&](Viewport& v, SectionWriterContext&) { on(v); v.viewport_id = 2; v.off_screen = true; },
       DwgVersion::AC1024, {{"68", "-1"}}},
      {"grid beyond limits is no off-screen mark",
       [&](Viewport& v, SectionWriterContext&) { on(v); v.viewport_id = 2; v.status_flags[18] = true; },
       DwgVersion::AC1024, {{"68", "2"}, {"90", "294912"}}},
      {"bits above 17 wait for AC1021",
       [&](Viewport& v, SectionWriterContext&) { on(v); v.viewport_id = 2; v.status_flags[18] = true; },
       DwgVersion::AC1018, {{"90", "32768"}, {"170", "0"}}},
      {"a viewport that is off", [&](Viewport& v, SectionWriterContext&) {
         on(v);
         v.viewport_id = 2;
         v.status_flags[17] = true;
       },
       DwgVersion::AC1024, {{"68", "0"}}},
      {"an inactive viewport", [](Viewport& v, SectionWriterContext&) { v.viewport_id = 2; }, DwgVersion::AC1024,
       {{"68", "0"}}},
      {"a number from the context",
       [&](Viewport& v, SectionWriterContext& c) { on(v); c.viewport_ids[v.common.handle] = 3; }, DwgVersion::AC1024,
       {{"68", "3"}, {"69", "3"}}},
      {"no number anywhere", [&](Viewport& v, SectionWriterContext&) { on(v); }, DwgVersion::AC1024,
       {{"68", "0"}, {"69", "0"}}},
      {"a zero UCS origin", [](Viewport& v, SectionWriterContext&) { v.ucs_origin = {}; }, DwgVersion::AC1024,
       {{"110", std::nullopt}, {"111", "1.0"}, {"112", "0.0"}}},
      {"shade plot mode before AC1018", [](Viewport&, SectionWriterContext&) {}, DwgVersion::AC1015,
       {{"170", std::nullopt}}},
      {"elevation and grid frequency of zero",
       [](Viewport& v, SectionWriterContext&) { v.elevation = 0.0; v.grid_major = 0; }, DwgVersion::AC1024,
       {{"146", std::nullopt}, {"61", std::nullopt}}},
  };
  for (const Case& c : cases) {
    Fixture f(c.version);
    Viewport viewport;
    viewport.common.handle = 0x44;
    c.set(viewport, f.context);
    ASSERT_TRUE(write_entity(f.context, CadEntity(viewport), 0x1F).ok()) << c.what;
    std::vector<std::string> g = f.groups();
    g.erase(g.begin(), std::find(g.begin(), g.end(), "100|AcDbViewport"));
    for (const auto& [code, value] : c.expected) EXPECT_EQ(first_value(g, code), value) << c.what << ", group " << code;
  }
}

// The view groups between the status word and the circle zoom, in file order,
// each taken from its own field.
TEST(ViewportEntity, ViewGroupsInOrder) {
  Fixture f;
  Viewport v;
  v.common.handle = 0x44;
  v.center = {1.0, 2.0, 3.0};
  v.width = 4.0;
  v.height = 5.0;
  v.viewport_id = 2;
  v.view_center = {6.0, 7.0, 0.0};
  v.snap_base = {8.0, 9.0, 0.0};
  v.snap_spacing = {0.5, 0.25, 0.0};
  v.grid_spacing = {1.5, 2.5, 0.0};
  v.view_direction = {0.0, 1.0, 0.0};
  v.view_target = {3.5, 4.5, 5.5};
  v.lens_length = 35.0;
  v.front_clip = 0.125;
  v.back_clip = -0.75;
  v.view_height = 12.0;
  v.snap_angle = std::acos(-1.0) / 2.0;
  v.circle_zoom = 500;
  ASSERT_TRUE(write_entity(f.context, CadEntity(v), 0x1F).ok());
  std::vector<std::string> g = f.groups();
  g.erase(g.begin(), std::find(g.begin(), g.end(), "100|AcDbViewport"));
  const auto zoom = std::find(g.begin(), g.end(), "72|500");
  ASSERT_NE(zoom, g.end());
  g.erase(zoom + 1, g.end());
  EXPECT_EQ(g, (std::vector<std::string>{"100|AcDbViewport", "10|1.0", "20|2.0", "30|3.0", "40|4.0", "41|5.0",
                                         "68|0", "69|2", "90|0", "12|6.0", "22|7.0", "13|8.0", "23|9.0", "14|0.5",
                                         "24|0.25", "15|1.5", "25|2.5", "16|0.0", "26|1.0", "36|0.0", "17|3.5",
                                         "27|4.5", "37|5.5", "42|35.0", "43|0.125", "44|-0.75", "45|12.0",
                                         "50|90.0", "51|0.0", "72|500"}));
}

TEST(ImageEntities, ClipModeOnlyForWipeoutsFromAC1024) {
  struct Case {
    bool wipeout;
    DwgVersion version;
    bool clip_mode_written;
  };
  const Case cases[] = {{true, DwgVersion::AC1021, false}, {true, DwgVersion::AC1024, true},
                        {false, DwgVersion::AC1024, false}};
  for (const Case& c : cases) {
    Fixture f(c.version);
    Wipeout wipeout;
    wipeout.common.handle = 0x45;
    wipeout.image_def_reactor_handle = 0x46;
    wipeout.clip_mode = true;
    RasterImage image;
    image.common.handle = 0x45;
    image.image_def_reactor_handle = 0x46;
    ASSERT_TRUE(write_entity(f.context, c.wipeout ? CadEntity(wipeout) : CadEntity(image), 0x1F).ok());
    const std::vector<std::string> g = f.groups();
    const auto reactor = std::find(g.begin(), g.end(), "360|46");
    ASSERT_LT(reactor + 2, g.end());
    if (c.clip_mode_written) {
      EXPECT_EQ(*(reactor + 1), "290|1");
      EXPECT_EQ(*(reactor + 2), "71|1");
    } else {
      EXPECT_EQ(*(reactor + 1), "71|1") << c.wipeout << " " << static_cast<int>(c.version);
    }
  }
}

TEST(LightEntity, TrueColourAddsItsRgbValue) {
  struct Case {
    CadColor color;
    std::string index;
    std::optional<std::string> rgb;
  };
  const Case cases[] = {{CadColor::index(3), "3", std::nullopt}, {CadColor::rgb(255, 0, 0), "1", "16711680"}};
  for (const Case& c : cases) {
    Fixture f;
    Light light;
    light.common.handle = 0x47;
    light.light_color = c.color;
    ASSERT_TRUE(write_entity(f.context, CadEntity(light), 0x1F).ok());
    const std::vector<std::string> g = f.groups();
    const auto colour = std::find(g.begin(), g.end(), "63|" + c.index);
    ASSERT_NE(colour, g.end()) << c.index;
    if (c.rgb) {
      EXPECT_EQ(*(colour + 1), "421|" + *c.rgb);
    } else {
      EXPECT_FALSE(first_value(g, "421").has_value());
      EXPECT_TRUE(has_group(g, "291|" + std::string(light.plot_glyph ? "1" : "0")));
    }
  }
}

// Integer groups go out through the 16-bit writer (value right-aligned in six
// columns) unless the kind marks them as bytes (the plain decimal value).
TEST(EntityValueWriters, ByteGroupsOnlyWhereTheKindMarksThem) {
  Light light;
  light.shadow_softness = 3;
  RasterImage image;
  image.brightness = 57;
  Viewport viewport;
  viewport.render_mode = 4;
  Helix helix;
  helix.constraint = 2;
  struct Case {
    const char* what;
    CadEntity entity;
    std::string group;
  };
  const Case cases[] = {{"light shadow softness, 16-bit", CadEntity(light), "280\r\n     3\r\n"},
                        {"image brightness, byte", CadEntity(image), "281\r\n57\r\n"},
                        {"viewport render mode, byte", CadEntity(viewport), "281\r\n4\r\n"},
                        {"helix constraint, byte", CadEntity(helix), "280\r\n2\r\n"}};
  for (const Case& c : cases) {
    Fixture f;
    ASSERT_TRUE(write_entity(f.context, c.entity, 0x1F).ok()) << c.what;
    EXPECT_NE(f.writer.output().find(c.group), std::string::npos) << c.what;
  }
}

// The OLE payload: its length in 90, then 310 pieces of at most 127 bytes
// in order; "OLE" closes the record also without a payload.
TEST(Ole2FrameEntity, PayloadInPiecesOf127Bytes) {
  std::vector<std::uint8_t> bytes(300);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x80 + i % 97);
  Ole2Frame frame;
  frame.common.handle = 0x48;
  frame.payload = parse_ole2frame_payload(bytes);
  ASSERT_EQ(build_ole2frame_payload(frame.payload), bytes);
  Fixture f;
  ASSERT_TRUE(write_entity(f.context, CadEntity(frame), 0x1F).ok());
  const std::vector<std::string> g = f.groups();
  const auto length = std::find(g.begin(), g.end(), "90|300");
  ASSERT_NE(length, g.end());
  ASSERT_LT(length + 4, g.end());
  std::string hex;
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE((length + i)->starts_with("310|"));
    hex += (length + i)->substr(4);
  }
  EXPECT_EQ((length + 1)->size(), 4u + 254u);
  EXPECT_EQ((length + 2)->size(), 4u + 254u);
  EXPECT_EQ((length + 3)->size(), 4u + 92u);
  EXPECT_EQ(hex.substr(0, 6), "808182");
  EXPECT_EQ(*(length + 4), "1|OLE");
  EXPECT_EQ(g.back(), "1|OLE");

  Fixture empty;
  Ole2Frame bare;
  bare.common.handle = 0x49;
  ASSERT_TRUE(write_entity(empty.context, CadEntity(bare), 0x1F).ok());
  const std::vector<std::string> h = empty.groups();
  EXPECT_FALSE(first_value(h, "90").has_value());
  EXPECT_EQ(h.back(), "1|OLE");
  EXPECT_EQ(*(h.end() - 2), "73|0");
}

// The frame header in the 310 data carries the frame's corners as they are
// when written: a moved frame writes its new corners there too, as in 10 and 11.
TEST(Ole2FrameEntity, FrameHeaderFollowsTheMovedCorners) {
  std::vector<std::uint8_t> bytes = {0x34, 0x12};
  for (const double v : {0.0, 10.0, 0.0, 20.0, 10.0, 0.0, 20.0, 0.0, 0.0, 0.0, 0.0, 0.0}) {
    auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i, bits >>= 8) bytes.push_back(static_cast<std::uint8_t>(bits));
  }
  const std::vector<std::uint8_t> file = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  bytes.insert(bytes.end(), file.begin(), file.end());
  bytes.resize(bytes.size() + 600, 0x5A);
  Ole2Frame frame;
  frame.common.handle = 0x48;
  frame.payload = parse_ole2frame_payload(bytes);
  ASSERT_EQ(frame.payload.prefix.kind, OleFramePrefix::Kind::Parsed);
  frame.first_corner = frame.payload.upper_left;
  frame.second_corner = frame.payload.lower_right;
  CadEntity moved(frame);
  moved.as_entity_trait().translate({5, 5, 0});
  Fixture f;
  ASSERT_TRUE(write_entity(f.context, moved, 0x1F).ok());
  std::string hex;
  for (const std::string& group : f.groups()) {
    if (group.starts_with("310|")) hex += group.substr(4);
  }
  std::vector<std::uint8_t> written;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    written.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  ASSERT_EQ(written.size(), bytes.size());
  const Ole2FramePayload read_back = parse_ole2frame_payload(written);
  EXPECT_EQ(read_back.upper_left, Vector3(5, 15, 0));
  EXPECT_EQ(read_back.lower_right, Vector3(25, 5, 0));
  EXPECT_TRUE(std::equal(written.begin() + 98, written.end(), bytes.begin() + 98));
  EXPECT_EQ(first_value(f.groups(), "10"), "5.0");
}

// A frame read from DXF has corners parsed from 16-digit text, which may miss
// the last bits of the header's binary corners: unmoved, it writes the 310 data
// byte for byte as read; a corner moved by a real distance, or with a z away
// from the header's, puts its new values in the header.
TEST(Ole2FrameEntity, AnUnmovedFrameWritesItsDataAsRead) {
  const double x0 = 30.13602472538446, y0 = -18.988828294028693, x1 = 35.271881167532854, y1 = -22.39344715050545;
  std::vector<std::uint8_t> bytes = {0x80, 0x55};
  for (const double v : {x0, y0, 0.0, x1, y0, 0.0, x1, y1, 0.0, x0, y1, 0.0}) {
    auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i, bits >>= 8) bytes.push_back(static_cast<std::uint8_t>(bits));
  }
  const std::vector<std::uint8_t> file = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  bytes.insert(bytes.end(), file.begin(), file.end());
  bytes.resize(bytes.size() + 300, 0x5A);
  struct Case {
    Vector3 first, second;
    bool kept;
  };
  const Case cases[] = {
      {{x0, y0, 0}, {x1, y1, 0}, true},                                           // the header's own values
      {{30.13602472538446, -18.98882829402869, 0}, {35.27188116753285, y1, 0}, true},  // as 16-digit text
      {{x0 + 1e-3, y0, 0}, {x1, y1, 0}, false},                                   // moved
      {{x0, y0, 0}, {x1, y1, 1e-9}, false},                                       // a z away from 0
  };
  for (const Case& test : cases) {
    Ole2Frame frame;
    frame.common.handle = 0x48;
    frame.payload = parse_ole2frame_payload(bytes);
    ASSERT_EQ(frame.payload.prefix.kind, OleFramePrefix::Kind::Parsed);
    frame.first_corner = test.first;
    frame.second_corner = test.second;
    Fixture f;
    ASSERT_TRUE(write_entity(f.context, CadEntity(frame), 0x1F).ok());
    std::string hex;
    for (const std::string& group : f.groups()) {
      if (group.starts_with("310|")) hex += group.substr(4);
    }
    std::vector<std::uint8_t> written;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      written.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    ASSERT_EQ(written.size(), bytes.size());
    EXPECT_EQ(written == bytes, test.kept) << test.first.x << " " << test.second.z;
    if (!test.kept) {
      const Ole2FramePayload read_back = parse_ole2frame_payload(written);
      EXPECT_EQ(read_back.upper_left, test.first);
      EXPECT_EQ(read_back.lower_right, test.second);
    }
  }
}

// The groups from a record's first subclass marker to its end.
std::vector<std::string> from_marker(const std::vector<std::string>& g, const std::string& marker) {
  const auto at = std::find(g.begin(), g.end(), marker);
  return std::vector<std::string>(at, g.end());
}

// A section line: the view-symbol part, the section-symbol values in stored
// order and one group set per label; a drawing view: its corners, then the
// scale and rotation before the reference point's two values.
TEST(ViewSymbolEntities, SectionLineAndDrawingViewGroupsInOrder) {
  SectionLine line;
  line.common.handle = 0x4A;
  line.symbol_flags_1 = 1;
  line.style_handle = 0x42;
  line.symbol_scale = 2.0;
  line.view_handle = 0x43;
  line.symbol_flags_2 = 4;
  line.section_flags = 5;
  line.int_value_1 = 6;
  line.int_value_2 = 7;
  line.vertex_count = 2;
  for (const auto& [label, position, value, offset, flag] :
       {std::tuple{"A", Vector3{1.0, 2.0, 0.0}, 0.5, Vector3{0.0, 1.0, 0.0}, std::uint8_t{1}},
        std::tuple{"B", Vector3{3.0, 4.0, 0.0}, 0.75, Vector3{1.0, 0.0, 0.0}, std::uint8_t{0}}}) {
    SectionLineVertex vertex;
    vertex.label = label;
    vertex.position = position;
    vertex.vertex_value = value;
    vertex.offset = offset;
    vertex.vertex_flag = flag;
    line.vertices.push_back(vertex);
  }
  Fixture f;
  ASSERT_TRUE(write_entity(f.context, CadEntity(line), 0x1F).ok());
  EXPECT_EQ(from_marker(f.groups(), "100|AcDbViewSymbol"),
            (std::vector<std::string>{"100|AcDbViewSymbol", "70|1", "340|42", "40|2.0", "330|43", "70|4",
                                      "100|AcDbSectionSymbol", "70|5", "90|6", "90|7", "90|2",
                                      "10|1.0", "20|2.0", "30|0.0", "40|0.5", "1|A", "11|0.0", "21|1.0", "31|0.0",
                                      "280|1", "10|3.0", "20|4.0", "30|0.0", "40|0.75", "1|B", "11|1.0", "21|0.0",
                                      "31|0.0", "280|0"}));

  DrawingView view;
  view.common.handle = 0x4B;
  view.flags = 3;
  view.border_min = {1.0, 2.0};
  view.border_max = {3.0, 4.0};
  view.reference_point = {5.0, 6.0};
  view.view_scale = 0.5;
  view.rotation = 0.25;
  view.handle_330 = 0x40;
  view.handle_340 = 0x41;
  Fixture d;
  ASSERT_TRUE(write_entity(d.context, CadEntity(view), 0x1F).ok());
  EXPECT_EQ(from_marker(d.groups(), "100|AcDbViewBorder"),
            (std::vector<std::string>{"100|AcDbViewBorder", "70|3", "10|1.0", "20|2.0", "10|3.0", "20|4.0", "330|40",
                                      "40|0.5", "40|0.25", "40|5.0", "40|6.0", "340|41"}));
}

}  // namespace
}  // namespace kestrand
