/*
 * Tests entity records and the readers around them: handles, raw DXF groups, polyface faces, and
 * the JSON forms of colors and numbers. The raw-group tests build their input with one helper that
 * turns code and text pairs into records, then check which group a marker selects and what ends
 * its section. The color tests run a table of JSON texts through the reader and compare either the
 * value or the exact error message. The rest pin default values, deep copies, and equality between
 * entities whose optional data is stored or absent.
 */
#include "vorn/doc/entity.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vorn/doc/color_json.h"

namespace vorn::doc {
namespace {

TEST(Handle, ParsesHexText) {
  // Blanks around the digits are dropped, but a blank inside them, a sign or a 0x prefix makes the
  // text invalid. Overflow is judged by value and not by length: sixteen F digits fill 64 bits, a
  // 1 followed by sixteen zeros needs a 65th, and leading zeros cost nothing.
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"1F", 31},
      {" 1f ", 31},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+1F", std::nullopt},
      {"0x1F", std::nullopt},
      {"1 F", std::nullopt},
      {"FFFFFFFFFFFFFFFF", UINT64_MAX},
      {"10000000000000000", std::nullopt},
      {"00000000000000001F", 31},
      {"0", 0},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(parse_hex_handle(text), expected) << text;
}

// The debug forms print the value in decimal, while hex_text gives uppercase hex without a prefix,
// so 0x1f becomes 1F.
TEST(Handle, TextForms) {
  EXPECT_EQ(debug_string(Handle{26}), "Handle(26)");
  EXPECT_EQ(debug_string_pretty(Handle{26}), "Handle(\n    26,\n)");
  EXPECT_EQ(hex_text(Handle{0x1f}), "1F");
}

// The numeric values are pinned, so an enumerator inserted before the end shifts the later ones
// and fails here.
TEST(Entity, KindOrderAndNames) {
  EXPECT_EQ(static_cast<int>(EntityType::Line), 0);
  EXPECT_EQ(static_cast<int>(EntityType::Text), 11);
  EXPECT_EQ(static_cast<int>(EntityType::MLine), 16);
  EXPECT_EQ(static_cast<int>(EntityType::Viewport), 26);
  EXPECT_EQ(static_cast<int>(EntityType::Unsupported), 32);
  EXPECT_EQ(entity_type_name(EntityType::PolyfaceMesh), "PolyfaceMesh");
  EXPECT_EQ(entity_dxf_name(EntityType::Face3d), "3DFACE");
  // Only kind is assigned: type() follows from the payload, so the two need no separate update.
  Entity e;
  e.kind = Tolerance{};
  EXPECT_EQ(e.type(), EntityType::Tolerance);
}

TEST(Entity, CommonDefaults) {
  const EntityCommon c;
  EXPECT_EQ(c.layer, "0");
  EXPECT_EQ(c.linetype, "ByLayer");
  EXPECT_EQ(c.plot_style(), "ByLayer");
  EXPECT_EQ(c.linetype_scale, 1.0);
  EXPECT_EQ(c.extrusion(), (Point3{0, 0, 1}));
  EXPECT_EQ(c.lineweight, Lineweight::by_layer());
  EXPECT_EQ(c.color, Color::by_layer());
  EXPECT_EQ(c.transparency, Transparency::by_layer());
  EXPECT_TRUE(c.visible);
}

TEST(Entity, CloneIsDeepAndMakeMutCopiesWhenShared) {
  Entity child;
  child.kind = Line{{0, 0, 0}, {1, 1, 0}};
  Entity parent;
  // The child sits inside the payload, so the equality check below covers nested entities as well
  // as the parent's own fields.
  parent.kind = Unsupported{"ACAD_PROXY_ENTITY", {{"x", 1}}, {child}};
  parent.handle = Handle{9};
  const Entity copy = Entity::clone(parent);
  EXPECT_EQ(copy, parent);
  EXPECT_EQ(copy.handle.value, 9u);

  SharedEntity shared = std::make_shared<Entity>(parent);
  // A second owner raises the reference count to two, which is what forces the copy in the next
  // step.
  SharedEntity other = shared;
  // With two owners make_mut points shared at a fresh copy and returns a reference into it. The
  // old entity stays with other alone, so its layer is still "0" and its count falls to 1. Entity
  // pointers taken from shared before this call would still lead to the old entity.
  Entity& writable = Entity::make_mut(shared);
  EXPECT_NE(shared, other);
  writable.common.layer = "changed";
  EXPECT_EQ(other->common.layer, "0");
  EXPECT_EQ(other.use_count(), 1);
  Entity& again = Entity::make_mut(shared);
  EXPECT_EQ(&again, shared.get());  // sole reference: in place
}

// Pairs are written code first, as in a DXF file, while RawGroup takes its text first, hence the
// swap in push_back.
std::vector<RawGroup> groups(std::initializer_list<std::pair<std::int32_t, const char*>> list) {
  std::vector<RawGroup> out;
  for (auto [code, text] : list) out.push_back({text, code});
  return out;
}

// A size group, 92 or 160, gives the byte count, and the 310 chunks after it are decoded and
// joined until that count is reached. Which size group counts depends on the record name and the
// 100 markers.
TEST(ProxyGraphics, Extraction) {
  using Bytes = std::vector<std::uint8_t>;
  const Bytes six = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
  // The size says 10 but the chunks hold only six bytes: the result is what is there, neither
  // padded nor refused.
  EXPECT_EQ(extract_proxy_graphics("ACAD_PROXY_ENTITY",
                                   groups({{100, "AcDbProxyEntity"}, {92, "10"}, {310, "0A0B0C"}, {310, "0D0E0F"}})),
            six);
  // The record name matches in any case, and a proxy entity without its marker still has its size
  // group found. The chunks hold six bytes and the size is 4, so the second chunk is cut after its
  // first byte.
  EXPECT_EQ(extract_proxy_graphics("acad_proxy_entity", groups({{92, "4"}, {310, "0A0B0C"}, {310, "0D0E0F"}})),
            (Bytes{0x0A, 0x0B, 0x0C, 0x0D}));
  // A digit that is not hex, an odd number of digits, a negative size or a missing 310 group each
  // give an empty result, not a partial one.
  EXPECT_TRUE(extract_proxy_graphics("ACAD_PROXY_ENTITY", groups({{92, "10"}, {310, "0G"}})).empty());
  EXPECT_TRUE(extract_proxy_graphics("ACAD_PROXY_ENTITY", groups({{92, "10"}, {310, "ABC"}})).empty());
  EXPECT_TRUE(extract_proxy_graphics("ACAD_PROXY_ENTITY", groups({{92, "-3"}, {310, "0A"}})).empty());
  EXPECT_TRUE(extract_proxy_graphics("ACAD_PROXY_ENTITY", groups({{92, "10"}, {5, "0A"}})).empty());
  // Group 160 also serves as the size, and a leading plus sign is accepted; three bytes are cut to
  // two.
  EXPECT_EQ(extract_proxy_graphics("ACAD_PROXY_ENTITY", groups({{160, "+2"}, {310, "0A0B0C"}})), (Bytes{0x0A, 0x0B}));
  // A proxy entity's size group is the first one after its "AcDbProxyEntity" marker.
  EXPECT_EQ(extract_proxy_graphics("ACAD_PROXY_ENTITY", groups({{92, "1"}, {310, "AA"}, {100, "AcDbProxyEntity"},
                                                                {92, "2"}, {310, "BBCC"}})),
            (Bytes{0xBB, 0xCC}));
  // Chunks after the size is reached are not decoded, so a bad one there does no harm.
  EXPECT_EQ(extract_proxy_graphics("ACAD_PROXY_ENTITY", groups({{92, "3"}, {310, "0A0B0C"}, {310, "ZZ"}})),
            (Bytes{0x0A, 0x0B, 0x0C}));
  // Twenty nines do not fit in 64 bits; such a size gives no data instead of wrapping to some
  // smaller count.
  EXPECT_TRUE(extract_proxy_graphics("ACAD_PROXY_ENTITY", groups({{92, "99999999999999999999"}, {310, "0A"}})).empty());
  // Every decimal digit counts in the size, 9 included.
  EXPECT_EQ(extract_proxy_graphics("ACAD_PROXY_ENTITY", groups({{92, "9"}, {310, "00010203040506070809"}})),
            (Bytes{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}));
  // Other records: the size group must follow "AcDbEntity" before another 100 group.
  EXPECT_EQ(extract_proxy_graphics("FOO", groups({{100, "AcDbEntity"}, {8, "0"}, {92, "1"}, {310, "FF"}})),
            (Bytes{0xFF}));
  // The second 100 group ends the AcDbEntity section, so the size group behind it is not taken.
  EXPECT_TRUE(extract_proxy_graphics("FOO", groups({{100, "AcDbEntity"}, {100, "AcDbX"}, {92, "1"}, {310, "FF"}}))
                  .empty());
  // Without the marker nothing is read here, unlike for a proxy entity.
  EXPECT_TRUE(extract_proxy_graphics("FOO", groups({{92, "1"}, {310, "FF"}})).empty());
}

TEST(ProxyGraphics, HexChunk) {
  std::vector<std::uint8_t> buffer;
  // An empty chunk is a success that adds nothing. Decoded bytes are appended to what the buffer
  // holds, and digits of both cases may mix within one byte.
  EXPECT_TRUE(append_hex_chunk(buffer, ""));
  EXPECT_TRUE(append_hex_chunk(buffer, "aBcD"));
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{0xAB, 0xCD}));
  EXPECT_FALSE(append_hex_chunk(buffer, "0"));
}

TEST(Entity, SmallHelpers) {
  EXPECT_TRUE(is_ole_frame("Ole2Frame"));
  EXPECT_FALSE(is_ole_frame("OLEFRAME"));
  // The group 2 before the AcDbDimension marker is passed over; only one inside that section names
  // the block.
  EXPECT_EQ(dimension_block_name(groups({{100, "AcDbEntity"}, {2, "x"}, {100, "AcDbDimension"}, {2, "*D1"}})),
            std::optional<std::string>("*D1"));
  // The next 100 group closes the section, so a name under AcDbAligned is not found.
  EXPECT_EQ(dimension_block_name(groups({{100, "AcDbDimension"}, {100, "AcDbAligned"}, {2, "*D1"}})), std::nullopt);
  EXPECT_EQ(dimension_block_name(groups({{100, "AcDbDimension"}, {2, ""}})), std::nullopt);
  // The marker is compared with its case, unlike the record name in the proxy graphics test.
  EXPECT_EQ(dimension_block_name(groups({{100, "acdbdimension"}, {2, "*D1"}})), std::nullopt);

  using Pts = std::vector<Vec2>;
  // A single point gets no closing copy, and a list that already ends where it starts is left
  // alone.
  EXPECT_EQ(close_polyline_points(Pts{{0, 0}}), (Pts{{0, 0}}));
  EXPECT_EQ(close_polyline_points(Pts{{0, 0}, {1, 0}, {0, 0}}), (Pts{{0, 0}, {1, 0}, {0, 0}}));
  EXPECT_EQ(close_polyline_points(Pts{{0, 0}, {1, 0}}), (Pts{{0, 0}, {1, 0}, {0, 0}}));
  // NaN is unequal to itself, so these ends never count as equal and the first point is appended:
  // two points become three.
  EXPECT_EQ(close_polyline_points(Pts{{NAN, 0}, {NAN, 0}}).size(), 3u);
  // Ends that share x but not y are different points.
  EXPECT_EQ(close_polyline_points(Pts{{0, 0}, {0, 1}}), (Pts{{0, 0}, {0, 1}, {0, 0}}));
}

TEST(Entity, PolyfaceFaceResolution) {
  const std::vector<Point3> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  // Indices count from 1, a negative one hides the edge that starts at its corner, and a 0 in
  // fourth place marks a triangle whose third corner is repeated. Here -2 means v[1] with its edge
  // hidden, which sets bit 1 and gives edge_bits 2.
  const auto tri = PolyfaceFace::resolve(PolyfaceFace{{1, -2, 3, 0}}, v);
  ASSERT_TRUE(tri.has_value());
  EXPECT_EQ(tri->corners[0], v[0]);
  EXPECT_EQ(tri->corners[2], v[2]);
  EXPECT_EQ(tri->corners[3], v[2]);
  EXPECT_EQ(tri->edge_bits, 2);
  // A hidden third edge of a triangle also hides the closing edge from the repeated corner.
  EXPECT_EQ(PolyfaceFace::resolve(PolyfaceFace{{1, 2, -3, 0}}, v)->edge_bits, 12);
  // Index 4 is past the three vertices, and 0 is allowed only in fourth place. Either way the
  // whole face is refused, not just the corner.
  EXPECT_FALSE(PolyfaceFace::resolve(PolyfaceFace{{1, 2, 4, 0}}, v).has_value());
  EXPECT_FALSE(PolyfaceFace::resolve(PolyfaceFace{{0, 2, 3, 0}}, v).has_value());
  // A negative fourth index is a real corner: -1 leads back to v[0] and hides the fourth edge, 1
  // << 3 = 8.
  const auto quad = PolyfaceFace::resolve(PolyfaceFace{{1, 2, 3, -1}}, v);
  ASSERT_TRUE(quad.has_value());
  EXPECT_EQ(quad->edge_bits, 8);
  // The range check uses the index without its sign, so -4 fails just as 4 does.
  EXPECT_FALSE(PolyfaceFace::resolve(PolyfaceFace{{1, 2, 3, -4}}, v).has_value());
  // The last vertex is in range as a fourth index too.
  const auto last = PolyfaceFace::resolve(PolyfaceFace{{1, 2, 3, -3}}, v);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->corners[3], v[2]);
  EXPECT_EQ(last->edge_bits, 8);
}

TEST(ColorJson, WritesAndReads) {
  EXPECT_EQ(color_to_json(Color::by_layer()), Json::parse(R"({"kind":"byLayer"})"));
  EXPECT_EQ(color_to_json(Color::by_block()), Json::parse(R"({"kind":"byBlock"})"));
  EXPECT_EQ(color_to_json(Color::index(5)), Json::parse(R"({"kind":"index","value":5})"));
  EXPECT_EQ(color_to_json(Color::true_color(1, 2, 3)), Json::parse(R"({"kind":"true","value":[1,2,3]})"));

  // A set color means the read must succeed with that value; otherwise error holds the exact
  // message expected.
  struct Case {
    const char* json;
    std::optional<Color> color;
    const char* error;
  };
  // An object may give its keys in either order and may carry unknown ones, while the array form
  // needs exactly a kind and a value. A null value counts as no payload for byLayer and byBlock.
  // Numbers are not converted: 7.0 is refused for an index although it is whole.
  const Case cases[] = {
      {R"({"value": 5, "kind": "index"})", Color::index(5), ""},
      {R"({"kind": "index"})", std::nullopt, "missing field `value`"},
      {R"({"kind": "byLayer", "value": null})", Color::by_layer(), ""},
      {R"({"kind": "byBlock", "other": 1})", Color::by_block(), ""},
      {R"({"kind": "byLayer", "value": 3})", std::nullopt, "invalid type: integer `3`, expected unit variant"},
      {R"({"kind": "ByLayer"})", std::nullopt,
       "unknown variant `ByLayer`, expected one of `byLayer`, `byBlock`, `index`, `true`"},
      {R"(["true", [1, 2, 3]])", Color::true_color(1, 2, 3), ""},
      {R"(["byLayer", null])", Color::by_layer(), ""},
      {R"(["byLayer"])", std::nullopt, "invalid length 1, expected adjacently tagged enum Color"},
      {R"([])", std::nullopt, "invalid length 0, expected adjacently tagged enum Color"},
      {R"(["index", 1, 2])", std::nullopt, "invalid length 3, expected fewer elements in array"},
      {R"({"kind": "true", "value": [1, 2]})", std::nullopt, "invalid length 2, expected tuple struct Rgb with 3 elements"},
      {R"({"kind": "true", "value": [1, 2, 3, 4]})", std::nullopt, "invalid length 4, expected fewer elements in array"},
      {R"({"kind": "true", "value": "red"})", std::nullopt, "invalid type: string \"red\", expected tuple struct Rgb"},
      {R"({"kind": "index", "value": 7.0})", std::nullopt, "invalid type: floating point `7.0`, expected u8"},
      {R"({"kind": "index", "value": 256})", std::nullopt, "invalid value: integer `256`, expected u8"},
      {R"({"kind": "index", "value": -1})", std::nullopt, "invalid value: integer `-1`, expected u8"},
      {R"({"kind": 3})", std::nullopt, "invalid type: integer `3`, expected variant identifier"},
      {R"("index")", std::nullopt, "invalid type: string \"index\", expected adjacently tagged enum Color"},
      {R"({"value": 1})", std::nullopt, "missing field `kind`"},
  };
  for (const Case& c : cases) {
    const Result<Color> got = color_from_json(Json::parse(c.json));
    if (c.color) {
      // The assertion must come before the dereference, since a failed result has no color to
      // compare.
      ASSERT_TRUE(got.ok()) << c.json << ": " << got.error().message;
      EXPECT_EQ(*got, *c.color) << c.json;
    } else {
      ASSERT_FALSE(got.ok()) << c.json;
      EXPECT_EQ(got.error().message, c.error) << c.json;
    }
  }
  // A kind without payload takes no value other than null.
  EXPECT_FALSE(color_from_json(Json::parse(R"({"kind": "byBlock", "value": 5})")).ok());
  EXPECT_FALSE(color_from_json(Json::parse(R"(["byLayer", [1, 2, 3]])")).ok());
  EXPECT_EQ(rgb_from_json(Json::parse("true")).error().message, "invalid type: boolean `true`, expected tuple struct Rgb");
  EXPECT_EQ(json_read_i16(Json::parse("40000")).error().message, "invalid value: integer `40000`, expected i16");
  EXPECT_EQ(*json_read_i16(Json::parse("-32768")), -32768);
  // Integer readers take their whole range, both ends included, and nothing outside it.
  EXPECT_EQ(*json_read_i16(Json::parse("32767")), 32767);
  EXPECT_FALSE(json_read_i16(Json::parse("-32769")).ok());
  EXPECT_EQ(*json_read_u64(Json::parse("18446744073709551615")), UINT64_MAX);
  EXPECT_EQ(*json_read_u64(Json::parse("0")), 0u);
  EXPECT_FALSE(json_read_u64(Json::parse("-1")).ok());
  EXPECT_EQ(*json_read_u8(Json::parse("255")), 255);
  // A tree built in code holds small integers as signed ones: the unsigned
  // readers still take their top value from them, and refuse one past it.
  const Json u8_top(std::int64_t{255}), u16_top(std::int64_t{65535}), u32_top(std::int64_t{4294967295});
  // Checks the premise of the lines below: were these values stored as unsigned, the readers'
  // handling of signed integers would go untested.
  ASSERT_TRUE(u8_top.is_number_integer() && !u8_top.is_number_unsigned());
  ASSERT_TRUE(json_read_u8(u8_top).ok());
  EXPECT_EQ(*json_read_u8(u8_top), 255);
  EXPECT_FALSE(json_read_u8(Json(std::int64_t{256})).ok());
  ASSERT_TRUE(json_read_u16(u16_top).ok());
  EXPECT_EQ(*json_read_u16(u16_top), 65535);
  EXPECT_FALSE(json_read_u16(Json(std::int64_t{65536})).ok());
  ASSERT_TRUE(json_read_u32(u32_top).ok());
  EXPECT_EQ(*json_read_u32(u32_top), 4294967295u);
  EXPECT_FALSE(json_read_u32(Json(std::int64_t{4294967296})).ok());
  EXPECT_EQ(json_read_bool(Json::parse("null")).error().message, "invalid type: null, expected a boolean");
  EXPECT_EQ(json_read_string(Json::parse("[1]")).error().message, "invalid type: sequence, expected a string");
  // A string in a message is quoted with its quote, backslash and control
  // characters escaped; other bytes are kept as they are.
  EXPECT_EQ(json_read_bool(Json("a\"b\\c\nd\re\tf \u00e9")).error().message,
            "invalid type: string \"a\\\"b\\\\c\\nd\\re\\tf \u00e9\", expected a boolean");
  EXPECT_FALSE(json_parse("{").ok());
  // Repeated keys are an error at any depth, not a silent overwrite. Keys are compared within one
  // object only, so two array elements may both have a kind.
  EXPECT_EQ(json_parse(R"({"kind": "index", "kind": "true"})").error().message, "duplicate field `kind`");
  EXPECT_EQ(json_parse(R"({"a": {"value": 1, "value": 2}})").error().message, "duplicate field `value`");
  EXPECT_TRUE(json_parse(R"([{"kind": 1}, {"kind": 2}])").ok());
  EXPECT_EQ(*color_from_json(*json_parse(R"({"value": 5, "kind": "index"})")), Color::index(5));
}


// Rarely used properties live in optional extras. Setting one to its default must not create them,
// so plain entities stay without.
TEST(Entity, CommonExtrasStayUnsetForDefaults) {
  EntityCommon c;
  c.set_thickness(0.0);
  c.set_extrusion({0, 0, 1});
  c.set_plot_style(SharedName::by_layer());
  c.set_xdata({});
  c.set_annotation_scales({});
  c.set_annotation_offsets({});
  EXPECT_FALSE(c.has_extras());
  EXPECT_EQ(c, EntityCommon{});

  // Values that differ from the defaults, down to the sign of zero, are kept.
  c.set_thickness(-0.0);
  EXPECT_TRUE(c.has_extras());
  // The setter cannot use == to detect a default, because -0.0 == 0.0 would drop the sign.
  EXPECT_TRUE(std::signbit(c.thickness()));
  EXPECT_EQ(c, EntityCommon{});  // -0.0 == 0.0, as the fields compare

  // Extras that hold only defaults compare equal to none; copies are deep.
  EntityCommon d;
  // Asking for writable xdata creates the extras even if nothing is then written, unlike set_xdata
  // with an empty list. Equality therefore has to compare values and not whether extras exist.
  d.xdata_mut();
  EXPECT_TRUE(d.has_extras());
  EXPECT_EQ(d, EntityCommon{});
  d.set_xdata({{"APP", 1001}});
  d.set_extrusion({0, 0, -1});
  EntityCommon copy = d;
  copy.xdata_mut()[0].text = "OTHER";
  EXPECT_EQ(d.xdata()[0].text, "APP");
  EXPECT_NE(copy, d);
  // This assigns over an object that already has extras, a different path from the copy
  // construction above; the changed text must be replaced.
  copy = d;
  EXPECT_EQ(copy, d);
  EXPECT_EQ(copy.extrusion(), (Point3{0, 0, -1}));
}

TEST(AreaPayloads, MpolygonDrawsAsAHatchOfItsOwnPattern) {
  MPolygon mp;
  mp.pattern_name = "ANSI31";
  BoundaryLoop loop;
  loop.path_flags = 1;
  // The vertices and pattern values are mostly nonzero and differ from each other, so a dropped or
  // swapped field shows up in the comparisons.
  loop.vertices = {LwVertex{0, 0, 0, 0, 0.5}, LwVertex{4, 0, 0, 0, 0}, LwVertex{4, 3, 0, 0, 0}};
  loop.sources = {Handle{0x2A}};
  loop.external = true;
  mp.loops = {loop};
  mp.pattern_lines = {PatternLine{45, 1, 2, 0, 0.125, {0.5, -0.25}}};
  mp.pattern_scale = 2.5;
  mp.pattern_angle = 0.75;
  mp.origin = {3, -4};
  mp.elevation = 7;
  mp.solid = true;
  mp.associative = true;

  const Hatch hatch = mpolygon_as_hatch(mp);
  EXPECT_EQ(hatch.pattern_name, "ANSI31");
  EXPECT_EQ(hatch.loops, mp.loops);
  EXPECT_EQ(hatch.pattern_lines, mp.pattern_lines);
  EXPECT_EQ(hatch.pattern_scale, 2.5);
  EXPECT_EQ(hatch.pattern_angle, 0.75);
  EXPECT_EQ(hatch.origin, (Vec2{3, -4}));
  EXPECT_EQ(hatch.elevation, 7.0);
  EXPECT_TRUE(hatch.solid);
  EXPECT_FALSE(hatch.gradient);
  EXPECT_FALSE(hatch.fill_color);
  // Set to true in the source above, so this proves that the flag is not carried over to the
  // hatch.
  EXPECT_FALSE(hatch.associative);
  EXPECT_EQ(hatch.style, 0);

  // The hatch owns its loops: changing it leaves the MPOLYGON as it was.
  Hatch changed = hatch;
  changed.loops[0].vertices.clear();
  EXPECT_EQ(mp.loops[0].vertices.size(), 3u);
}

// Pins the values a reader starts from when a drawing leaves them out: no rows or columns, the
// Standard style and a text height of 0.18.
TEST(AreaPayloads, NewTableAndCell) {
  const Table table;
  EXPECT_TRUE(table.column_widths.empty());
  EXPECT_TRUE(table.row_heights.empty());
  EXPECT_TRUE(table.rows.empty());
  EXPECT_TRUE(table.row_styles.empty());
  EXPECT_EQ(table.style, "Standard");
  EXPECT_FALSE(table.breaks);
  EXPECT_FALSE(table.link);
  EXPECT_EQ(table.insertion, (Point3{0, 0, 0}));
  EXPECT_EQ(table.text_height, 0.18);
  EXPECT_FALSE(table.has_title_row);
  EXPECT_FALSE(table.has_header_row);
  // Spelling out each member also fixes their order and number for code that builds cells with
  // braces.
  EXPECT_EQ(TableCell{}, (TableCell{std::nullopt, "", "", std::nullopt, false, 0, 0, std::nullopt}));
}

}  // namespace
}  // namespace vorn::doc
