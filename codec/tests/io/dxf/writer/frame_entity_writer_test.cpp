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
  // The bar belongs to the search key: without it, looking for code "1" would also match "10|1.5"
  // or "100|AcDbViewport".
  const auto at = std::find_if(g.begin(), g.end(), [&code](const std::string& s) { return s.starts_with(code + "|"); });
  if (at == g.end()) return std::nullopt;
  return at->substr(code.size() + 1);
}

// The bytes of every group-310 hex text written, joined in order.
std::vector<std::uint8_t> bytes_of_310_groups(const std::vector<std::string>& groups) {
  // Joining the text before decoding lets the caller compare one byte run, wherever the writer
  // split the data into groups.
  std::string hex;
  for (const std::string& group : groups) {
    // The 4 is the length of "310|", so only the hex digits are appended.
    if (group.starts_with("310|")) hex += group.substr(4);
  }
  std::vector<std::uint8_t> bytes;
  // Two digits make one byte, so "808182" gives 0x80, 0x81, 0x82. The bound i + 1 keeps substr
  // from taking half a pair at the end of the text; a single leftover digit would be ignored,
  // which is why callers compare the decoded size with the input size first.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Each row changes a default viewport through its own function, writes it for one release and then
// checks only the groups that row names. A stored status is written as it is; without one, group
// 68 is worked out from the status bits, the off-screen mark and the viewport's number. A new rule
// for an optional group fits in as one more row.
TEST(ViewportEntity, StatusNumberFlagsAndOptionalGroups) {
  struct Case {
    const char* what;
    // The function receives the context as well as the viewport, because a viewport's number can
    // come from either of them.
    std::function<void(Viewport&, SectionWriterContext&)> set;
    DwgVersion version;
    std::vector<std::pair<std::string, std::optional<std::string>>> expected;  // code, value (nullopt: absent)
  };
  // Bit 15 is what makes a viewport count as active in these rows. Alone it gives the status word
  // 1 << 15 = 32768, the value expected under 90. With bit 18 the word is 32768 + 262144 = 294912.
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
      // Drawings of AC1015 and AC1018 keep the grid bits as well.
      {"bits above 17 before AC1021",
       [&](Viewport& v, SectionWriterContext&) {
         // Bits 15, 18 and 19 add up to 32768 + 262144 + 524288 = 819200, so a writer that masked
         // the word to its lower bits for this release would give a smaller number.
         on(v);
         v.viewport_id = 2;
         v.status_flags[18] = true;
         v.status_flags[19] = true;
       },
       DwgVersion::AC1015, {{"90", "819200"}}},
      {"bits above 17 at AC1018",
       [&](Viewport& v, SectionWriterContext&) { on(v); v.viewport_id = 2; v.status_flags[18] = true; },
       DwgVersion::AC1018, {{"90", "294912"}, {"170", "0"}}},
      {"a viewport that is off", [&](Viewport& v, SectionWriterContext&) {
         // Bit 17 overrules the active bit: the viewport is active and has the number 2, yet 68
         // must be 0.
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
    // The handle has to be set before the row's function runs, since the row that takes its number
    // from the context uses this handle as the key into viewport_ids.
    viewport.common.handle = 0x44;
    c.set(viewport, f.context);
    ASSERT_TRUE(write_entity(f.context, CadEntity(viewport), 0x1F).ok()) << c.what;
    std::vector<std::string> g = f.groups();
    // Everything before the subclass marker is dropped, so that a group of the common entity part
    // with the same code cannot be taken for the viewport's own value.
    g.erase(g.begin(), std::find(g.begin(), g.end(), "100|AcDbViewport"));
    // Both sides are optionals, so one comparison covers both kinds of expectation: nullopt equals
    // only nullopt, and a group that is written where none is expected fails just as a wrong value
    // does.
    for (const auto& [code, value] : c.expected) EXPECT_EQ(first_value(g, code), value) << c.what << ", group " << code;
  }
}

// The view groups between the status word and the circle zoom, in file order,
// each taken from its own field.
TEST(ViewportEntity, ViewGroupsInOrder) {
  // No status bit is set here, so 68 and 90 are both expected as 0 while 69 still carries the
  // number 2. The coordinates differ from one another, so that a swapped pair of points is
  // noticed.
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
  // Angles are held in radians and written in degrees: acos(-1) / 2 is half of pi and must come
  // out as "50|90.0".
  v.snap_angle = std::acos(-1.0) / 2.0;
  v.circle_zoom = 500;
  ASSERT_TRUE(write_entity(f.context, CadEntity(v), 0x1F).ok());
  std::vector<std::string> g = f.groups();
  g.erase(g.begin(), std::find(g.begin(), g.end(), "100|AcDbViewport"));
  // The circle zoom is the last group under test. Cutting the list after it keeps this test
  // independent of the groups that follow, which have their own checks.
  const auto zoom = std::find(g.begin(), g.end(), "72|500");
  ASSERT_NE(zoom, g.end());
  g.erase(zoom + 1, g.end());
  // The centre, the view direction and the view target have three coordinates, but the view
  // centre, snap base and both spacings go out with two. Their z values are therefore not expected
  // anywhere, and there is no 32, 33, 34 or 35 group.
  EXPECT_EQ(g, (std::vector<std::string>{"100|AcDbViewport", "10|1.0", "20|2.0", "30|3.0", "40|4.0", "41|5.0",
                                         "68|0", "69|2", "90|0", "12|6.0", "22|7.0", "13|8.0", "23|9.0", "14|0.5",
                                         "24|0.25", "15|1.5", "25|2.5", "16|0.0", "26|1.0", "36|0.0", "17|3.5",
                                         "27|4.5", "37|5.5", "42|35.0", "43|0.125", "44|-0.75", "45|12.0",
                                         "50|90.0", "51|0.0", "72|500"}));
}

// Whether group 290 is present is judged by position: it belongs directly between the reactor
// handle (360) and the clip boundary type (71). When it is not due, 71 must follow the handle at
// once. The two wipeout rows differ only in release, and the last two rows only in the kind of
// entity.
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
    // The mode is switched on in the AC1021 row too, so its absence there comes from the release
    // and not from a value of false.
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

// The index under 63 is written for both kinds of colour. For rgb(255, 0, 0) it is the matching
// index 1, and 421 comes directly after it with the packed value 255 * 65536 = 16711680. For a
// plain index no 421 may appear in the record.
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
      // The expected flag is taken from the light itself, so this check does not depend on what
      // plot_glyph defaults to. It also shows that the record goes on past the colour when 421 is
      // left out.
      EXPECT_TRUE(has_group(g, "291|" + std::string(light.plot_glyph ? "1" : "0")));
    }
  }
}

// Integer groups go out through the 16-bit writer (value right-aligned in six
// columns) unless the kind marks them as bytes (the plain decimal value).
TEST(EntityValueWriters, ByteGroupsOnlyWhereTheKindMarksThem) {
  // This test searches the raw output, because the lists from groups() show a 16-bit value without
  // its padding: "280|9" would look the same from either writer. Each entity gets a value that
  // makes the searched code and value pair distinct.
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
  // The two rows with code 280 show that the code alone does not decide the form: the light pads
  // its value to six columns, the helix writes the bare digit.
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
  // With 300 bytes there are two full pieces and a shorter one: 127 + 127 + 46.
  std::vector<std::uint8_t> bytes(300);
  // The values run from 0x80 to 0x80 + 96 = 0xE0 and then start again, so each fits in a byte and
  // has two hex digits. The first three give the "808182" checked below.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x80 + i % 97);
  Ole2Frame frame;
  frame.common.handle = 0x48;
  frame.payload = parse_ole2frame_payload(bytes);
  // The payload must rebuild to the same bytes before the writer is involved. If this fails, the
  // fault lies in parsing or building, and the length 300 looked for below would mean nothing.
  ASSERT_EQ(build_ole2frame_payload(frame.payload), bytes);
  Fixture f;
  ASSERT_TRUE(write_entity(f.context, CadEntity(frame), 0x1F).ok());
  const std::vector<std::string> g = f.groups();
  const auto length = std::find(g.begin(), g.end(), "90|300");
  ASSERT_NE(length, g.end());
  // The four positions after the length are read below: three pieces and the closing "OLE".
  ASSERT_LT(length + 4, g.end());
  std::string hex;
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE((length + i)->starts_with("310|"));
    hex += (length + i)->substr(4);
  }
  // Each entry holds the 4 characters of "310|" and two hex digits per byte, so 127 bytes give 254
  // digits and the remaining 46 give 92.
  EXPECT_EQ((length + 1)->size(), 4u + 254u);
  EXPECT_EQ((length + 2)->size(), 4u + 254u);
  EXPECT_EQ((length + 3)->size(), 4u + 92u);
  EXPECT_EQ(hex.substr(0, 6), "808182");
  EXPECT_EQ(*(length + 4), "1|OLE");
  EXPECT_EQ(g.back(), "1|OLE");

  // The second half repeats the write with no payload. The length group must then be left out
  // completely, not written as 0, and group 73 comes right before the closing text.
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
  // The header built here is 98 bytes long: two leading bytes and twelve doubles, which are four
  // corners of three coordinates. The corners are (0,10,0), (20,10,0), (20,0,0) and (0,0,0); the
  // first is read as upper_left and the third as lower_right.
  std::vector<std::uint8_t> bytes = {0x34, 0x12};
  for (const double v : {0.0, 10.0, 0.0, 20.0, 10.0, 0.0, 20.0, 0.0, 0.0, 0.0, 0.0, 0.0}) {
    // Shifting the bits out from the low end gives little-endian doubles on any host, which
    // copying the memory of v would not.
    auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i, bits >>= 8) bytes.push_back(static_cast<std::uint8_t>(bits));
  }
  const std::vector<std::uint8_t> file = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  bytes.insert(bytes.end(), file.begin(), file.end());
  // With the 98 header bytes and the eight that follow, the filler brings the data to 706 bytes.
  // That spans six 310 groups, so the rewritten header is also tested together with the splitting.
  bytes.resize(bytes.size() + 600, 0x5A);
  Ole2Frame frame;
  frame.common.handle = 0x48;
  frame.payload = parse_ole2frame_payload(bytes);
  // The corners taken from the payload in the next lines are meaningful only if the header was
  // recognised.
  ASSERT_EQ(frame.payload.prefix.kind, OleFramePrefix::Kind::Parsed);
  // The entity starts with the header's own corners, so the translation is the only difference
  // between the two when the record is written.
  frame.first_corner = frame.payload.upper_left;
  frame.second_corner = frame.payload.lower_right;
  CadEntity moved(frame);
  // Moving by (5,5,0) turns (0,10,0) into (5,15,0) and (20,0,0) into (25,5,0), the corners
  // expected after reading back.
  moved.as_entity_trait().translate({5, 5, 0});
  Fixture f;
  ASSERT_TRUE(write_entity(f.context, moved, 0x1F).ok());
  const std::vector<std::uint8_t> written = bytes_of_310_groups(f.groups());
  // The header is replaced in place: new corners must not change the length of the data, and the
  // comparison of the tail below relies on equal sizes.
  ASSERT_EQ(written.size(), bytes.size());
  const Ole2FramePayload read_back = parse_ole2frame_payload(written);
  EXPECT_EQ(read_back.upper_left, Vector3(5, 15, 0));
  EXPECT_EQ(read_back.lower_right, Vector3(25, 5, 0));
  // The header ends at 2 + 12 * 8 = 98; from there on not one byte may differ from the input.
  EXPECT_TRUE(std::equal(written.begin() + 98, written.end(), bytes.begin() + 98));
  EXPECT_EQ(first_value(f.groups(), "10"), "5.0");
}

// A frame read from DXF has corners parsed from 16-digit text, which may miss
// the last bits of the header's binary corners: unmoved, it writes the 310 data
// byte for byte as read; a corner moved by a real distance, or with a z away
// from the header's, puts its new values in the header.
TEST(Ole2FrameEntity, AnUnmovedFrameWritesItsDataAsRead) {
  // These doubles are chosen for their digits: x0, y0 and x1 need more than 16 to be reproduced
  // exactly, so shortening them to 16 changes their last bits.
  const double x0 = 30.13602472538446, y0 = -18.988828294028693, x1 = 35.271881167532854, y1 = -22.39344715050545;
  std::vector<std::uint8_t> bytes = {0x80, 0x55};
  // The corners go round the rectangle from (x0,y0) by way of (x1,y0) to (x1,y1) and (x0,y1). The
  // first and the third are the ones the entity's two corners are held against.
  for (const double v : {x0, y0, 0.0, x1, y0, 0.0, x1, y1, 0.0, x0, y1, 0.0}) {
    auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i, bits >>= 8) bytes.push_back(static_cast<std::uint8_t>(bits));
  }
  const std::vector<std::uint8_t> file = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  bytes.insert(bytes.end(), file.begin(), file.end());
  bytes.resize(bytes.size() + 300, 0x5A);
  // A row gives the corners the entity holds when it is written and says whether the data must
  // stay as it was read.
  struct Case {
    Vector3 first, second;
    bool kept;
  };
  // The second row is off by only a few 1e-15, as in 35.27188116753285 against 35.271881167532854,
  // and must count as unmoved. The last row is off by 1e-9 in z and must count as changed, so the
  // tolerance has to lie between the two.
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
    // The corners are assigned directly, in the way a reader fills them from groups 10 and 11,
    // while the payload keeps the header's binary values.
    frame.first_corner = test.first;
    frame.second_corner = test.second;
    Fixture f;
    ASSERT_TRUE(write_entity(f.context, CadEntity(frame), 0x1F).ok());
    const std::vector<std::uint8_t> written = bytes_of_310_groups(f.groups());
    // The size must be unchanged whether or not the header is rewritten.
    ASSERT_EQ(written.size(), bytes.size());
    EXPECT_EQ(written == bytes, test.kept) << test.first.x << " " << test.second.z;
    if (!test.kept) {
      const Ole2FramePayload read_back = parse_ole2frame_payload(written);
      // Exact equality is right here: the header holds whole doubles, so a new corner comes back
      // without rounding, even the 1e-9 in z.
      EXPECT_EQ(read_back.upper_left, test.first);
      EXPECT_EQ(read_back.lower_right, test.second);
    }
  }
}

// The groups from a record's first subclass marker to its end.
std::vector<std::string> from_marker(const std::vector<std::string>& g, const std::string& marker) {
  // A marker that was not written gives an empty list, so the caller's comparison fails and shows
  // what is missing.
  const auto at = std::find(g.begin(), g.end(), marker);
  return std::vector<std::string>(at, g.end());
}

// A section line: the view-symbol part, the section-symbol values in stored
// order and one group set per label; a drawing view: its corners, then the
// scale and rotation before the reference point's two values.
TEST(ViewSymbolEntities, SectionLineAndDrawingViewGroupsInOrder) {
  // The symbol repeats codes: 70 appears in both subclasses, and 90 three times in a row for
  // int_value_1, int_value_2 and vertex_count. Only the order tells them apart, so each field has
  // a different number.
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
  // The count is a field of its own, set here to agree with the two labels added below.
  line.vertex_count = 2;
  // The two labels differ in every part, so the expected list shows that a label's groups stay
  // together: position, value, text, offset and flag of "A" all come before the position of "B".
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

  // Four values in a row share code 40: scale 0.5, rotation 0.25, then 5.0 and 6.0 from the
  // reference point. Exchanging two of them would still give a well-formed record, so only the
  // exact list catches it. The rotation is expected as stored, without a change to degrees.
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

// Every field of each kind holds a value that no other field holds, so a group
// written from the wrong field, under the wrong code or out of order shows.
// Flags that can only be 0 or 1 alternate between neighbours.
TEST(FrameEntities, EveryFieldFromItsOwnGroup) {
  // A row holds a filled entity and the full list expected from its own subclass marker to the end
  // of the record. Comparing whole lists also catches a group that is written twice or added at
  // the end. A field added to one of these kinds needs a distinct value here and its group in the
  // expected list.
  struct Case {
    const char* what;
    CadEntity entity;
    DwgVersion version;
    const char* marker;
    std::vector<std::string> expected;
  };
  std::vector<Case> cases;
  // Images and wipeouts share this list apart from the marker and whatever stands between the
  // reactor handle and the clip boundary type, which is passed in as after_reactor.
  const auto image_groups = [](const char* marker, std::vector<std::string> after_reactor) {
    std::vector<std::string> g = {marker,    "90|3",    "10|1.5",  "20|2.5", "30|3.5", "11|4.5",  "21|5.5",
                                  "31|6.5",  "12|7.5",  "22|8.5",  "32|9.5", "13|640.0", "23|480.0", "340|2A",
                                  "70|13",   "280|1",   "281|57",  "282|58", "283|59",  "360|2B"};
    g.insert(g.end(), after_reactor.begin(), after_reactor.end());
    // The 91 counts the boundary's points, three here, and has to agree with the number of 14 and
    // 24 pairs after it.
    g.insert(g.end(), {"71|2", "91|3", "14|0.25", "24|0.75", "14|1.25", "24|1.75", "14|2.25", "24|2.75"});
    return g;
  };
  // The parameter is generic because the function fills two separate types whose fields have the
  // same names.
  const auto fill_image = [](auto& image) {
    image.class_version = 3;
    image.insertion_point = {1.5, 2.5, 3.5};
    image.u_vector = {4.5, 5.5, 6.5};
    image.v_vector = {7.5, 8.5, 9.5};
    image.width = 640.0;
    image.height = 480.0;
    image.image_def_handle = 0x2A;
    image.display_flags = 13;
    image.clipping = true;
    image.brightness = 57;
    image.contrast = 58;
    image.fade = 59;
    image.image_def_reactor_handle = 0x2B;
    // The mode is set on the plain image as well. Its expected list has no 290, which shows that
    // the kind of entity decides, not the value.
    image.clip_mode = true;
    image.clip_boundary_type = 2;
    image.clip_boundary = {{0.25, 0.75}, {1.25, 1.75}, {2.25, 2.75}};
  };
  {
    RasterImage image;
    fill_image(image);
    cases.push_back({"image", image, DwgVersion::AC1024, "100|AcDbRasterImage",
                     image_groups("100|AcDbRasterImage", {})});
    Wipeout wipeout;
    fill_image(wipeout);
    cases.push_back({"wipeout", wipeout, DwgVersion::AC1024, "100|AcDbWipeout",
                     image_groups("100|AcDbWipeout", {"290|1"})});
  }
  {
    Underlay u = Underlay::default_of_kind(1);
    u.definition_handle = 0x2C;
    u.insertion_point = {1.5, 2.5, 3.5};
    u.scale_x = 4.5;
    u.scale_y = 5.5;
    u.scale_z = 6.5;
    u.rotation = M_PI / 2;
    u.normal = {0.125, 0.375, 0.625};
    // Group 280 combines two fields: 0x0B is 11, and flags_bit4 adds 16, giving the expected 27.
    u.flags = 0x0B;
    u.flags_bit4 = true;
    u.contrast = 71;
    u.fade = 72;
    // Unlike an image's boundary, this one is written without a count before its points.
    u.clip_boundary = {{0.25, 0.75}, {1.25, 1.75}};
    cases.push_back({"underlay", u, DwgVersion::AC1024, "100|AcDbUnderlayReference",
                     {"100|AcDbUnderlayReference", "340|2C", "10|1.5", "20|2.5", "30|3.5", "41|4.5", "42|5.5", "43|6.5",
                      "50|90.0", "210|0.125", "220|0.375", "230|0.625", "280|27", "281|71", "282|72", "11|0.25",
                      "21|0.75", "11|1.25", "21|1.75"}});
  }
  {
    // No payload is set, so the expected list goes from 73 straight to the closing text, with no
    // 90 or 310.
    Ole2Frame frame;
    frame.version = 5;
    frame.description = "Sheet";
    frame.first_corner = {1.5, 2.5, 3.5};
    frame.second_corner = {4.5, 5.5, 6.5};
    frame.object_type = 3;
    frame.tile_mode = {true, false};
    frame.group_73 = 7;
    cases.push_back({"OLE frame", frame, DwgVersion::AC1024, "100|AcDbOle2Frame",
                     {"100|AcDbOle2Frame", "70|5", "3|Sheet", "10|1.5", "20|2.5", "30|3.5", "11|4.5", "21|5.5",
                      "31|6.5", "71|3", "72|1", "73|7", "1|OLE"}});
  }
  {
    Viewport v;
    v.center = {1.5, 2.5, 3.5};
    v.width = 4.5;
    v.height = 5.5;
    // A stored status wins over one worked out from the bits: 68 must be 9 although bit 15 is not
    // set below and the viewport has the number 6.
    v.status = 9;
    v.viewport_id = 6;
    // Bits 0, 3 and 20 give 1 + 8 + 1048576 = 1048585 in group 90.
    v.status_flags[0] = true;
    v.status_flags[3] = true;
    v.status_flags[20] = true;
    v.view_center = {6.5, 7.5, 0.0};
    v.snap_base = {8.5, 9.5, 0.0};
    v.snap_spacing = {10.5, 11.5, 0.0};
    v.grid_spacing = {12.5, 13.5, 0.0};
    v.view_direction = {0.125, 0.375, 0.625};
    v.view_target = {14.5, 15.5, 16.5};
    v.lens_length = 17.5;
    v.front_clip = 18.5;
    v.back_clip = 19.5;
    v.view_height = 20.5;
    v.snap_angle = M_PI / 2;
    // A negative angle keeps its sign and is not brought into the range from 0 to 360: minus a
    // quarter of pi becomes -45.0.
    v.twist_angle = -M_PI / 4;
    v.circle_zoom = 500;
    // The zero in the middle names no layer and must be skipped, leaving two 331 groups in their
    // stored order.
    v.frozen_layers = {0x31, 0, 0x32};
    v.clip_boundary = 0x33;
    v.render_mode = 4;
    v.ucs_per_viewport = true;
    // An origin other than zero brings in 110, 120 and 130; in the same way the elevation and
    // grid_major below are written because they are not zero.
    v.ucs_origin = {21.5, 22.5, 23.5};
    v.ucs_x_axis = {24.5, 25.5, 26.5};
    v.ucs_y_axis = {27.5, 28.5, 29.5};
    v.elevation = 30.5;
    v.grid_major = 8;
    v.shade_plot_mode = 2;
    cases.push_back({"viewport", v, DwgVersion::AC1024, "100|AcDbViewport",
                     {"100|AcDbViewport", "10|1.5",   "20|2.5",   "30|3.5",   "40|4.5",   "41|5.5",   "68|9",
                      "69|6",             "90|1048585", "12|6.5", "22|7.5",   "13|8.5",   "23|9.5",   "14|10.5",
                      "24|11.5",          "15|12.5",  "25|13.5",  "16|0.125", "26|0.375", "36|0.625", "17|14.5",
                      "27|15.5",          "37|16.5",  "42|17.5",  "43|18.5",  "44|19.5",  "45|20.5",  "50|90.0",
                      "51|-45.0",         "72|500",   "331|31",   "331|32",   "340|33",   "281|4",    "71|1",
                      "110|21.5",         "120|22.5", "130|23.5", "111|24.5", "121|25.5", "131|26.5", "112|27.5",
                      "122|28.5",         "132|29.5", "146|30.5", "61|8",     "170|2"}});
  }
  {
    Light l;
    l.light_version = 3;
    l.light_name = "Lamp";
    l.light_type = 4;
    l.is_on = false;
    l.light_color = CadColor::index(5);
    l.plot_glyph = true;
    l.intensity = 1.5;
    l.position = {2.5, 3.5, 4.5};
    l.target = {5.5, 6.5, 7.5};
    l.attenuation_type = 6;
    l.use_attenuation_limits = false;
    l.attenuation_start = 8.5;
    l.attenuation_end = 9.5;
    // The light's two angles are expected exactly as stored, 0.25 and 0.75, unlike the viewport's,
    // which are converted to degrees.
    l.hotspot_angle = 0.25;
    l.falloff_angle = 0.75;
    l.cast_shadows = true;
    l.shadow_type = 7;
    l.shadow_map_size = 256;
    l.shadow_softness = 9;
    // This flag is group 295; the web data follows directly after it and closes the record.
    l.has_web = true;
    // The web data uses again codes that the light has already used, among them 290, 70, 40, 41,
    // 72 and 73. A search by code would find the light's value first, so these groups can be
    // checked only by their position.
    LightWebData web;
    web.flag_290 = true;
    web.web_file = "lamp.ies";
    web.int_70 = 11;
    web.real_40 = 10.5;
    web.real_41 = 11.5;
    web.int_71 = 12;
    web.real_42 = 12.5;
    web.int_72 = 13;
    // The three components go out under 43, 53 and 63. The last code thus holds the real 15.5
    // here, though earlier in the same record it holds the colour index 5.
    web.web_vector = {13.5, 14.5, 15.5};
    web.int_73 = 14;
    web.real_46 = 16.5;
    web.real_47 = 17.5;
    web.real_48 = 18.5;
    web.int_74 = 15;
    web.int_75 = 16;
    web.int_76 = 17;
    web.real_49 = 19.5;
    web.real_50 = 20.5;
    web.real_51 = 21.5;
    web.real_52 = 22.5;
    web.real_53 = 23.5;
    web.real_54 = 24.5;
    web.int_77 = 18;
    l.web = web;
    cases.push_back({"light", l, DwgVersion::AC1024, "100|AcDbLight",
                     {"100|AcDbLight", "90|3",    "1|Lamp",   "70|4",     "290|0",    "63|5",     "291|1",
                      "40|1.5",        "10|2.5",  "20|3.5",   "30|4.5",   "11|5.5",   "21|6.5",   "31|7.5",
                      "72|6",          "292|0",   "41|8.5",   "42|9.5",   "50|0.25",  "51|0.75",  "293|1",
                      "73|7",          "91|256",  "280|9",    "295|1",    "290|1",    "300|lamp.ies", "70|11",
                      "40|10.5",       "41|11.5", "71|12",    "42|12.5",  "72|13",    "43|13.5",  "53|14.5",
                      "63|15.5",       "73|14",   "46|16.5",  "47|17.5",  "48|18.5",  "74|15",    "75|16",
                      "76|17",         "49|19.5", "50|20.5",  "51|21.5",  "52|22.5",  "53|23.5",  "54|24.5",
                      "77|18"}});
  }
  for (const Case& c : cases) {
    Fixture f(c.version);
    ASSERT_TRUE(write_entity(f.context, c.entity, 0x1F).ok()) << c.what;
    EXPECT_EQ(from_marker(f.groups(), c.marker), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace kestrand
