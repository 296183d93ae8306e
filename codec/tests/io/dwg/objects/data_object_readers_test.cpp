// SPATIAL_FILTER, DBCOLOR, GEODATA and MATERIAL bodies.
#include <gtest/gtest.h>

#include <functional>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/objects/object_record_builder.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

// Builds one whole record per pair of clip flags and reads it back. Across the four pairs both
// flags take the values 0, 1 and 256, so a reader that compared a flag with 1, or kept just its
// low byte, would miss the clip for 256 (low byte 0) and take the bits of the distance for the
// next field.
TEST(SpatialFilterReader, BoundaryClipsAndTransforms) {
  struct Case {
    std::int16_t front_flag;
    std::int16_t back_flag;
  };
  for (const Case c : {Case{0, 1}, Case{256, 0}, Case{1, 1}, Case{0, 256}}) {
    RecordBuilder b(DwgVersion::AC1018);
    b.main.write_bit_short(2);
    b.main.write_2rd(0.0, 0.0);
    b.main.write_2rd(10.0, 5.0);
    b.main.write_bd_point(0.0, 0.0, 1.0);
    b.main.write_bd_point(1.0, 2.0, 0.0);
    b.main.write_bit_short(1);
    b.main.write_bit_short(c.front_flag);
    // A clip distance is in the record only behind a nonzero flag, so the length of the record
    // changes with the case. Written without the condition, the distance of {0, 1} would be read
    // as the back flag and the values after it would slip.
    if (c.front_flag != 0) b.main.write_bit_double(3.0);
    b.main.write_bit_short(c.back_flag);
    if (c.back_flag != 0) b.main.write_bit_double(-3.0);
    // Twenty-four doubles give two transforms of twelve, the inverse block transform first. Value
    // 0 is 1.0 and value 12 is 0.25 (12 % 5 is 2), so the check on inverse_block_transform[0]
    // fails if the two are swapped. clip_transform[11] is value 23, the last double of the record.
    for (int i = 0; i < 24; ++i) b.main.write_bit_double(i % 5 == 0 ? 1.0 : 0.25);
    MergedReader r = b.reader();
    SpatialFilterBody out;
    DwgObjectReader::read_spatial_filter(out, r);
    EXPECT_EQ(out.boundary, (std::vector<Point2Value>{{0.0, 0.0}, {10.0, 5.0}}));
    EXPECT_EQ(out.origin, (Vector3{1.0, 2.0, 0.0}));
    EXPECT_TRUE(out.display_boundary);
    // The optional tells an absent clip from a clip at distance 0: with flag 0 no distance was
    // stored, and the field has to stay empty rather than become 0.0.
    EXPECT_EQ(out.front_clip, c.front_flag != 0 ? std::optional<double>(3.0) : std::nullopt);
    EXPECT_EQ(out.back_clip, c.back_flag != 0 ? std::optional<double>(-3.0) : std::nullopt);
    EXPECT_EQ(out.inverse_block_transform[0], 1.0);
    EXPECT_EQ(out.clip_transform[11], 0.25);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// A point count larger than the record reads no point and records the
// array-count message.
TEST(SpatialFilterReader, RejectedPointCountReadsNoPoint) {
  RecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_short(-1);  // 65535 points cannot fit in this record
  // The rest is a complete body for a record without points: two 3D points, the display flag, a
  // zero front flag, back flag 2 with its distance 7.5, and the transforms. The count is the one
  // value of this record that cannot be honoured.
  b.main.write_bd_point(0.0, 1.0, 0.0);
  b.main.write_bd_point(4.0, 5.0, 6.0);
  b.main.write_bit_short(0);
  b.main.write_bit_short(0);
  b.main.write_bit_short(2);
  b.main.write_bit_double(7.5);
  for (int i = 0; i < 24; ++i) b.main.write_bit_double(static_cast<double>(i));
  MergedReader r = b.reader();
  SpatialFilterBody out;
  DwgObjectReader::read_spatial_filter(out, r);
  EXPECT_TRUE(out.boundary.empty());
  // The next line dereferences the optional, so this has to be an ASSERT, which ends the test when
  // there is no message. The text names 65535 for the stored -1 because the count is taken as an
  // unsigned 16-bit number.
  ASSERT_TRUE(r.first_stream_error().has_value());
  EXPECT_NE(r.first_stream_error()->text().find("Invalid DWG array count 65535: "), std::string::npos);
}

// AC1015 rows hold a bare index: the sign is dropped (-3 gives 3) and 300 gives 7. In the later
// rows the 32-bit value decides and the index 1 beside it has no say. Top byte 0xC2 gives RGB
// bytes (0xC2FF8000 is 255, 128, 0), 0xC3 gives its low byte as an index (0x11 is 17) or by-block
// when that is 0, 0xC1 gives by-block even with a low byte of 5, and 0xC8 gives the special
// colour.
TEST(DbColorReader, ColoursByRelease) {
  struct Case {
    DwgVersion version;
    std::int16_t index;
    std::uint32_t value;
    std::uint8_t flags;
    CadColor expected;
  };
  const Case cases[] = {
      {DwgVersion::AC1015, 5, 0, 0, CadColor::index(5)},
      {DwgVersion::AC1015, -3, 0, 0, CadColor::index(3)},
      {DwgVersion::AC1015, 300, 0, 0, CadColor::index(7)},
      {DwgVersion::AC1018, 1, 0xC3000000u, 0, CadColor::by_block()},
      {DwgVersion::AC1018, 1, 0xC1000005u, 0, CadColor::by_block()},
      {DwgVersion::AC1024, 1, 0xC2FF8000u, 3, CadColor::rgb(255, 128, 0)},
      {DwgVersion::AC1032, 1, 0xC8000000u, 1, CadColor::special()},
      {DwgVersion::AC1021, 1, 0xC3000011u, 2, CadColor::index(17)},
  };
  for (const Case& c : cases) {
    RecordBuilder b(c.version);
    b.main.write_bit_short(c.index);
    if (b.version_class() >= 3) {
      b.main.write_bit_long(static_cast<std::int32_t>(c.value));
      b.main.write_raw_char(c.flags);
      // The flag byte announces the texts that follow it: bit 1 the colour name, bit 2 the book
      // name, in this order. Flags 3 writes both and flags 2 just the book, so a reader that took
      // the first text as the name without testing the bits would put BOOK into color_name.
      if (c.flags & 1) b.write_text("ORANGE 1");
      if (c.flags & 2) b.write_text("BOOK");
    }
    MergedReader r = b.reader();
    DbColorBody out;
    DwgObjectReader::read_dbcolor(out, r);
    EXPECT_EQ(out.color, c.expected);
    EXPECT_EQ(out.color_name, (c.flags & 1) ? "ORANGE 1" : "");
    EXPECT_EQ(out.book_name, (c.flags & 2) ? "BOOK" : "");
  }
}

// Writes the block that both GEODATA layouts share: three observation texts, a counted list of
// points and a counted list of triangles. Point i is four doubles, (i, 0) and then (i + 0.5, 1),
// so a destination x tells which point it belongs to. With zero faces just their count is written.
void write_mesh(RecordBuilder& b, std::int32_t points, std::int32_t faces) {
  b.write_text("from");
  b.write_text("to");
  b.write_text("cover");
  b.main.write_bit_long(points);
  for (std::int32_t i = 0; i < points; ++i) {
    b.main.write_2rd(i, 0.0);
    b.main.write_raw_double(i + 0.5);
    b.main.write_raw_double(1.0);
  }
  b.main.write_bit_long(faces);
  // Face indices past 16 bits: each is a BL.
  for (std::int32_t i = 0; i < faces; ++i) {
    // Face i holds 70000 + i to 70002 + i, so two faces give {70000, 70001, 70002} and {70001,
    // 70002, 70003}.
    for (std::int32_t k = 0; k < 3; ++k) b.main.write_bit_long(70000 + i + k);
  }
}

// Every object version but 1 takes this layout, 0 and one past 16 bits (a BL)
// included; each field has its own value, BLs past 16 bits and the BS past 8.
TEST(GeoDataReader, LaterLayoutAndTheMeshLimit) {
  for (const std::int32_t version : {70003, 0}) {
    SCOPED_TRACE(version);
    RecordBuilder b(DwgVersion::AC1024);
    b.main.write_bit_long(version);
    b.write_handle(0x1F);
    b.main.write_bit_short(302);
    // The design point comes before the reference point here; the version 1 layout stores them the
    // other way round, with the units between them. Both tests use (1, 2, 0) and (100, 200, 0) for
    // the same two fields, so a mix-up of the layouts shows in them.
    b.main.write_bd_point(1.0, 2.0, 0.0);
    b.main.write_bd_point(100.0, 200.0, 0.0);
    b.main.write_bit_double(1.5);
    b.main.write_bit_long(70006);
    b.main.write_bit_double(2.5);
    b.main.write_bit_long(70007);
    b.main.write_bd_point(0.0, 0.0, 1.0);
    b.main.write_2rd(0.0, 1.0);
    b.main.write_bit_long(70001);
    b.main.write_bit_double(1.25);
    b.main.write_bit(true);
    b.main.write_bit_double(12.0);
    b.main.write_bit_double(6378137.0);
    b.write_text("<xml/>");
    b.write_text("rss");
    // Three points more than the 50,000 the reader keeps. The surplus is counted in
    // dropped_mesh_points, but its bits still have to be consumed, because the face count comes
    // straight after the last point written.
    write_mesh(b, 50003, 2);
    b.main.write_bit_long(0x77);  // a field after the record
    MergedReader r = b.reader();
    GeoDataBody out;
    DwgObjectReader::read_geodata(out, r);
    EXPECT_EQ(out.object_version, version);
    EXPECT_EQ(out.coordinate_type, 302);
    EXPECT_EQ(out.design_point, (Vector3{1.0, 2.0, 0.0}));
    EXPECT_EQ(out.horizontal_unit_scale, 1.5);
    EXPECT_EQ(out.horizontal_units, 70006);
    EXPECT_EQ(out.vertical_unit_scale, 2.5);
    EXPECT_EQ(out.vertical_units, 70007);
    EXPECT_EQ(out.up_direction, (Vector3{0.0, 0.0, 1.0}));
    EXPECT_EQ(out.scale_estimation, 70001);
    EXPECT_EQ(out.user_scale, 1.25);
    EXPECT_EQ(out.sea_level_elevation, 12.0);
    EXPECT_EQ(out.projection_radius, 6378137.0);
    EXPECT_EQ(out.geo_rss_tag, "rss");
    EXPECT_EQ(out.observation_from, "from");
    EXPECT_EQ(out.observation_to, "to");
    EXPECT_EQ(out.host_block, 0x1Fu);
    EXPECT_EQ(out.reference_point, (Vector3{100.0, 200.0, 0.0}));
    EXPECT_EQ(out.north_direction, (Point2Value{0.0, 1.0}));
    EXPECT_TRUE(out.sea_level_correction);
    EXPECT_EQ(out.coordinate_system, "<xml/>");
    EXPECT_EQ(out.observation_coverage, "cover");
    ASSERT_EQ(out.mesh_points.size(), 50000u);
    EXPECT_EQ(out.dropped_mesh_points, 3u);
    // The last point kept is index 49999, whose destination x was written as 49999 + 0.5. The
    // first 50,000 points stay and the surplus is cut from the end.
    EXPECT_EQ(out.mesh_points[49999].destination_x, 49999.5);
    EXPECT_EQ(out.faces,
              (std::vector<std::array<std::int32_t, 3>>{{70000, 70001, 70002}, {70001, 70002, 70003}}));
    // Goes on with the same reader after the body. 0x77 comes back only if read_geodata stopped
    // exactly behind the last face index, with the bits of the dropped points passed over in full.
    EXPECT_EQ(r.read_bit_long(), 0x77);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// Version 1 has a single units value and a single unit scale, and the reader gives each to both
// axes: 70002 lands in horizontal_units and vertical_units, 0.5 in both unit scales. Fields
// without a place among the common members go to version1_texts and version1_tail, where the
// numbers differ from one another so that an exchange shows.
TEST(GeoDataReader, VersionOneLayout) {
  RecordBuilder b(DwgVersion::AC1021);
  b.main.write_bit_long(1);
  b.write_handle(0x1F);
  b.main.write_bit_short(1);
  b.main.write_bd_point(100.0, 200.0, 0.0);
  b.main.write_bit_long(70002);  // the units, past 16 bits: a BL
  b.main.write_bd_point(1.0, 2.0, 0.0);
  b.main.write_bd_point(3.0, 4.0, 0.0);
  b.main.write_bd_point(0.0, 0.0, 1.0);
  b.main.write_bit_double(0.0);  // north angle 0: north is (0, 1)
  b.main.write_bd_point(1.5, 2.5, 3.5);
  b.write_text("cs");
  b.write_text("rss");
  b.main.write_bit_double(0.5);
  b.write_text("t1");
  b.write_text("t2");
  write_mesh(b, 1, 0);
  // The version 1 tail mixes its types in the stream: two bits, two points, two longs, a bit, two
  // points, a bit, two doubles. The reader gathers them by type, so the flags come out as {true,
  // false, true, false} and the four points as one array. Reading all flags first would shift
  // everything behind the second bit.
  b.main.write_bit(true);
  b.main.write_bit(false);
  b.main.write_2rd(1.0, 2.0);
  b.main.write_2rd(3.0, 4.0);
  b.main.write_bit_long(70005);
  b.main.write_bit_long(70006);
  b.main.write_bit(true);
  b.main.write_2rd(5.0, 6.0);
  b.main.write_2rd(7.0, 8.0);
  b.main.write_bit(false);
  b.main.write_bit_double(9.0);
  b.main.write_bit_double(10.0);
  // These five fields (scale estimation, user scale, correction flag, elevation, radius) have the
  // same order as in the later layout. There they stand before the coordinate system text; here
  // they close the record, after the mesh and the tail.
  b.main.write_bit_long(70012);
  b.main.write_bit_double(1.5);
  b.main.write_bit(true);
  b.main.write_bit_double(4.0);
  b.main.write_bit_double(5.0);
  MergedReader r = b.reader();
  GeoDataBody out;
  DwgObjectReader::read_geodata(out, r);
  EXPECT_EQ(out.reference_point, (Vector3{100.0, 200.0, 0.0}));
  EXPECT_EQ(out.horizontal_units, 70002);
  EXPECT_EQ(out.vertical_units, 70002);
  EXPECT_EQ(out.design_point, (Vector3{1.0, 2.0, 0.0}));
  EXPECT_EQ(out.up_direction, (Vector3{0.0, 0.0, 1.0}));
  EXPECT_EQ(out.scale, (Vector3{1.5, 2.5, 3.5}));
  EXPECT_EQ(out.coordinate_system, "cs");
  EXPECT_EQ(out.geo_rss_tag, "rss");
  EXPECT_EQ(out.version1_texts[0], "t1");
  EXPECT_EQ(out.version1_tail, (GeoDataVersion1Tail{{true, false, true, false},
                                                    {{{1.0, 2.0}, {3.0, 4.0}, {5.0, 6.0}, {7.0, 8.0}}},
                                                    {70005, 70006},
                                                    {9.0, 10.0}}));
  EXPECT_TRUE(out.sea_level_correction);
  EXPECT_EQ(out.sea_level_elevation, 4.0);
  EXPECT_EQ(out.second_point, (Vector3{3.0, 4.0, 0.0}));
  EXPECT_EQ(out.north_direction, (Point2Value{0.0, 1.0}));
  EXPECT_EQ(out.horizontal_unit_scale, 0.5);
  EXPECT_EQ(out.vertical_unit_scale, 0.5);
  EXPECT_EQ(out.version1_texts[1], "t2");
  EXPECT_EQ(out.mesh_points.size(), 1u);
  EXPECT_EQ(out.version1_tail.points[3], (Point2Value{7.0, 8.0}));
  EXPECT_EQ(out.version1_tail.words[1], 70006);
  EXPECT_EQ(out.version1_tail.values[1], 10.0);
  EXPECT_EQ(out.scale_estimation, 70012);
  EXPECT_EQ(out.user_scale, 1.5);
  EXPECT_EQ(out.projection_radius, 5.0);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

// A colour is a method byte and a factor, followed by a 32-bit value for method 1 alone. For the
// other methods the value argument is dropped, which is why their expected MaterialColor holds
// std::nullopt and not 0.
void write_color(RecordBuilder& b, std::uint8_t method, std::int32_t value = 0, double factor = 0.75) {
  b.main.write_raw_char(method);
  b.main.write_bit_double(factor);
  if (method == 1) b.main.write_bit_long(value);
}

// A map whose blend factor, mapping bytes and transform follow from `seed`,
// so that no two maps of a material and no two of their fields are alike.
void write_map(RecordBuilder& b, std::uint8_t source, int seed = 0) {
  // Seed 0 gives factor 1.0, bytes 1, 2, 3 and an identity matrix. Seed 2 gives factor 1.25, bytes
  // 7, 8, 9 and, off the diagonal, 2 + i / 16, so element 1 is 2.0625. These fractions are exact
  // in binary, so the tests can compare with EXPECT_EQ.
  b.main.write_bit_double(1.0 + 0.125 * seed);
  b.main.write_raw_char(static_cast<std::uint8_t>(1 + 3 * seed));
  b.main.write_raw_char(static_cast<std::uint8_t>(2 + 3 * seed));
  b.main.write_raw_char(static_cast<std::uint8_t>(3 + 3 * seed));
  for (int i = 0; i < 16; ++i) b.main.write_bit_double(i % 5 == 0 ? 1.0 : seed == 0 ? 0.0 : seed + i / 16.0);
  b.main.write_raw_char(source);
  // The source byte decides what follows the map. Source 1 is followed by a file name written
  // here; source 2 is followed by a procedural texture, which the caller has to write directly
  // after this call.
  if (source == 1) b.write_text("wood.jpg");
}

// The map `write_map` writes with that seed (without its texture).
MaterialMapBody map_of_seed(std::uint8_t source, int seed) {
  // Repeats the formulas of write_map for the expected side, so a change to one needs the same
  // change in the other. The procedural member stays empty, even for source 2.
  MaterialMapBody map;
  map.blend_factor = 1.0 + 0.125 * seed;
  map.projection = static_cast<std::uint8_t>(1 + 3 * seed);
  map.tiling = static_cast<std::uint8_t>(2 + 3 * seed);
  map.auto_transform = static_cast<std::uint8_t>(3 + 3 * seed);
  for (std::size_t i = 0; i < 16; ++i) {
    map.transform[i] = i % 5 == 0 ? 1.0 : seed == 0 ? 0.0 : seed + static_cast<double>(i) / 16.0;
  }
  map.source = source;
  if (source == 1) map.file_name = "wood.jpg";
  return map;
}

// A generic texture holding `depth` nested named lists of one entry, the
// innermost entry a real value.
void write_nested_texture(RecordBuilder& b, int depth) {
  // Writes texture type 2, then the value kind as a hand-made BS: prefix 1 followed by one raw
  // byte. A depth of n gives n lists around one real, so depth 1 is a list with a single real in
  // it.
  b.main.write_bit_short(2);
  b.main.write_2bits(1);
  if (depth == 0) {
    b.main.write_raw_char(3);
    b.main.write_bit_double(0.5);
    return;
  }
  b.main.write_raw_char(6);
  b.main.write_bit_short(1);
  b.write_text("level");
  write_nested_texture(b, depth - 1);
  // The flag of a list stands behind its entries, so it is written after the recursion returns.
  // With nested lists the flags therefore pile up at the end, innermost first.
  b.main.write_bit(true);
}

// A material whose opacity map holds the procedural texture `texture` writes.
// Every colour factor, map and value differs from the others; the three
// integers need a full 32-bit BL.
void write_material(RecordBuilder& b, const std::function<void(RecordBuilder&)>& texture) {
  b.write_text("Wood");
  b.write_text("oak");
  write_color(b, 0, 0, 0.25);
  write_color(b, 1, 0x00FF00);
  write_map(b, 1, 1);
  write_color(b, 2, 0, 0.625);  // only method 1 carries a colour value
  write_map(b, 0, 2);
  b.main.write_bit_double(0.5);
  write_map(b, 3, 3);
  b.main.write_bit_double(0.9);
  write_map(b, 2);
  // The texture bits belong to the opacity map just written with source 2. The callback has to
  // write exactly one texture, because the bump map starts at the next bit.
  texture(b);
  write_map(b, 0, 4);
  b.main.write_bit_double(1.5);
  write_map(b, 0, 5);
  // Class 4 and up append three doubles and three longs. For an older release the record ends with
  // the refraction map, and the reader must not look for these fields.
  if (b.version_class() >= 4) {
    b.main.write_bit_double(0.1);
    b.main.write_bit_double(0.2);
    b.main.write_bit_double(0.3);
    b.main.write_bit_long(70001);
    b.main.write_bit_long(0x1003F);
    b.main.write_bit_long(0x20002);
  }
}

TEST(MaterialReader, MapsColoursAndReleaseFields) {
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1021}) {
    RecordBuilder b(version);
    write_material(b, [](RecordBuilder& t) { write_nested_texture(t, 1); });
    MergedReader r = b.reader();
    MaterialBody out;
    DwgObjectReader::read_material(out, r, b.version_class());
    EXPECT_EQ(out.name, "Wood");
    EXPECT_EQ(out.description, "oak");
    EXPECT_EQ(out.ambient, (MaterialColor{0, 0.25, std::nullopt}));
    EXPECT_EQ(out.diffuse, (MaterialColor{1, 0.75, 0x00FF00}));
    EXPECT_EQ(out.specular, (MaterialColor{2, 0.625, std::nullopt}));
    EXPECT_EQ(out.diffuse_map.file_name, "wood.jpg");
    EXPECT_EQ(out.diffuse_map.transform[15], 1.0);
    EXPECT_EQ(out.reflection_map.source, 3);
    EXPECT_EQ(out.gloss, 0.5);
    EXPECT_EQ(out.opacity, 0.9);
    EXPECT_EQ(out.refraction_index, 1.5);
    // Each map whole, in its place: the maps differ in every field.
    EXPECT_EQ(out.diffuse_map, map_of_seed(1, 1));
    EXPECT_EQ(out.specular_map, map_of_seed(0, 2));
    EXPECT_EQ(out.reflection_map, map_of_seed(3, 3));
    // Works on a copy without the procedural texture, because map_of_seed does not build one. The
    // other members can then be compared as a whole, and the texture is checked by itself below.
    MaterialMapBody opacity_map = out.opacity_map;
    opacity_map.procedural.reset();
    EXPECT_EQ(opacity_map, map_of_seed(2, 0));
    EXPECT_EQ(out.bump_map, map_of_seed(0, 4));
    EXPECT_EQ(out.refraction_map, map_of_seed(0, 5));
    ASSERT_TRUE(out.opacity_map.procedural.has_value());
    // The kind kept in the body is one less than the byte in the stream: byte 6 (a list) gives
    // kind 5 and byte 3 (a real) gives kind 2.
    const MaterialTypedValue& value = out.opacity_map.procedural->generic;
    EXPECT_EQ(value.kind, 5);
    const auto& list = std::get<NamedTextureList>(value.value);
    EXPECT_EQ(list.names, (std::vector<std::string>{"level"}));
    EXPECT_EQ(list.textures[0].generic.kind, 2);
    EXPECT_TRUE(list.flag);
    // AC1018 records lack the last six fields, and the body then shows its defaults. These are
    // zero except for channel_flags, whose default is 127.
    const bool late = version == DwgVersion::AC1021;
    EXPECT_EQ(out.translucence, late ? 0.1 : 0.0);
    EXPECT_EQ(out.self_illumination, late ? 0.2 : 0.0);
    EXPECT_EQ(out.reflectivity, late ? 0.3 : 0.0);
    EXPECT_EQ(out.illumination_model, late ? 70001 : 0);
    EXPECT_EQ(out.channel_flags, late ? 0x1003F : 127);
    EXPECT_EQ(out.mode, late ? 0x20002 : 0);
    EXPECT_EQ(out.dropped_nested_lists, 0u);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// Only BS codes 0 and 1 carry a value kind; two-colour textures read their two
// colours; a texture type of 256 (BS code 3) reads nothing more.
TEST(MaterialReader, ProceduralTexturesByTypeAndKindCode) {
  // Kind 255 stands for a texture without a generic value. The check further down ties the two
  // together: the variant holds std::monostate exactly when the expected kind is 255.
  struct Case {
    const char* name;
    std::function<void(RecordBuilder&)> texture;
    std::uint16_t type;
    std::uint8_t kind;
  };
  const Case cases[] = {
      {"kind in BS code 2", [](RecordBuilder& b) { b.main.write_bit_short(2); b.main.write_2bits(2); }, 2, 255},
      {"kind in BS code 3", [](RecordBuilder& b) { b.main.write_bit_short(2); b.main.write_2bits(3); }, 2, 255},
      {"kind 7 of no value", [](RecordBuilder& b) {
         b.main.write_bit_short(2);
         b.main.write_2bits(1);
         b.main.write_raw_char(7);
       }, 2, 255},
      {"boolean in a full BS", [](RecordBuilder& b) {
         // Prefix 0 is followed by a full 16-bit value, so kind byte and kind short are two
         // spellings of the same number. The stored 1 gives kind 0, a boolean, whose single bit
         // comes next.
         b.main.write_bit_short(2);
         b.main.write_2bits(0);
         b.main.write_raw_short(1);
         b.main.write_bit(true);
       }, 2, 0},
      {"two colours", [](RecordBuilder& b) {
         // Type 1 has no kind code: the two colours follow the type at once and land in first and
         // second. The first carries a value and the second does not, so their lengths differ.
         b.main.write_bit_short(1);
         write_color(b, 1, 0x0000FF);
         write_color(b, 0);
       }, 1, 255},
      {"type 256", [](RecordBuilder& b) { b.main.write_2bits(3); }, 256, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordBuilder b(DwgVersion::AC1024);
    write_material(b, c.texture);
    MergedReader r = b.reader();
    MaterialBody out;
    DwgObjectReader::read_material(out, r, b.version_class());
    ASSERT_TRUE(out.opacity_map.procedural.has_value());
    const ProceduralTexture& texture = *out.opacity_map.procedural;
    EXPECT_EQ(texture.texture_type, c.type);
    EXPECT_EQ(texture.generic.kind, c.kind);
    EXPECT_EQ(std::holds_alternative<std::monostate>(texture.generic.value), c.kind == 255);
    if (c.type == 1) {
      EXPECT_EQ(texture.first, (MaterialColor{1, 0.75, 0x0000FF}));
      EXPECT_EQ(texture.second, (MaterialColor{0, 0.75, std::nullopt}));
    }
    // The fields after the texture come from their place.
    EXPECT_EQ(out.refraction_index, 1.5);
    EXPECT_EQ(out.channel_flags, 0x1003F);
    EXPECT_EQ(out.mode, 0x20002);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// A list too deep to keep is still read value by value: each kind takes its
// own bits (flag, short, real, named colour, text, nested list, two colours),
// so the fields after the texture stay in place.
TEST(MaterialReader, DroppedListsReadEveryValueKindThrough) {
  const auto value_of_kind = [](RecordBuilder& b, std::uint8_t kind) {
    b.main.write_bit_short(2);
    b.main.write_2bits(1);
    b.main.write_raw_char(kind);
  };
  // A std::function is needed because the lambda calls itself by name. It writes `depth`
  // single-entry lists and, at depth 0, one more list with seven entries, so nest(t, 8) produces
  // nine lists inside one another.
  const std::function<void(RecordBuilder&, int)> nest = [&](RecordBuilder& b, int depth) {
    value_of_kind(b, 6);
    if (depth > 0) {
      b.main.write_bit_short(1);
      b.write_text("level");
      nest(b, depth - 1);
      b.main.write_bit(true);
      return;
    }
    b.main.write_bit_short(7);
    b.write_text("flag");
    value_of_kind(b, 1);
    b.main.write_bit(true);
    b.write_text("short");
    value_of_kind(b, 2);
    b.main.write_bit_short(-3);
    b.write_text("real");
    value_of_kind(b, 3);
    b.main.write_bit_double(2.5);
    b.write_text("colour");
    value_of_kind(b, 4);
    // A named colour takes the DBCOLOR layout of this release: index, 32-bit value, flag byte and,
    // as flag 1 says, the name text. Skipping it as a bare long would leave the reader inside the
    // colour.
    b.main.write_bit_short(0);
    b.main.write_bit_long(static_cast<std::int32_t>(0xC2102030u));
    b.main.write_raw_char(1);
    b.write_text("ORANGE");
    b.write_text("text");
    value_of_kind(b, 5);
    b.write_text("grain");
    b.write_text("empty list");
    value_of_kind(b, 6);
    b.main.write_bit_short(0);
    b.main.write_bit(false);
    b.write_text("colours");
    // The last entry is a type 1 texture, so it has no kind byte. It shows that dropped entries
    // are told apart by texture type as well as by value kind.
    b.main.write_bit_short(1);
    write_color(b, 1, 0x0000FF);
    write_color(b, 0);
    b.main.write_bit(false);
  };
  RecordBuilder b(DwgVersion::AC1024);
  write_material(b, [&](RecordBuilder& t) { nest(t, 8); });
  MergedReader r = b.reader();
  MaterialBody out;
  DwgObjectReader::read_material(out, r, b.version_class());
  // The ninth list is the one dropped. The empty list among its entries is read through as part of
  // it and does not raise the count to 2.
  EXPECT_EQ(out.dropped_nested_lists, 1u);
  EXPECT_EQ(out.refraction_index, 1.5);
  EXPECT_EQ(out.translucence, 0.1);
  EXPECT_EQ(out.channel_flags, 0x1003F);
  EXPECT_EQ(out.mode, 0x20002);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

// Depth 10 writes ten lists around a real. The ninth is dropped together with the tenth inside it,
// and the counter goes up by one for the pair.
TEST(MaterialReader, ListsNestedPastTheLimitAreReadThroughAndLeftOut) {
  RecordBuilder b(DwgVersion::AC1024);
  write_material(b, [](RecordBuilder& t) { write_nested_texture(t, 10); });
  MergedReader r = b.reader();
  MaterialBody out;
  DwgObjectReader::read_material(out, r, b.version_class());
  EXPECT_EQ(out.dropped_nested_lists, 1u);
  // Eight lists are kept; the ninth holds no value.
  const ProceduralTexture* texture = &*out.opacity_map.procedural;
  // Steps from each list to its first entry. After eight steps the pointer is at the texture where
  // the ninth list stood, which is kept as an entry but with kind 255.
  for (int level = 0; level < 8; ++level) {
    const auto* list = std::get_if<NamedTextureList>(&texture->generic.value);
    ASSERT_NE(list, nullptr) << level;
    texture = &list->textures[0];
  }
  EXPECT_EQ(texture->generic.kind, 255);
  // The fields after the texture are still in place.
  EXPECT_EQ(out.refraction_index, 1.5);
  EXPECT_EQ(out.channel_flags, 0x1003F);
  EXPECT_EQ(out.mode, 0x20002);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

}  // namespace
}  // namespace kestrand
