// The surface reader on short DXF texts: the kinds by type name, the subclass
// routing, the ACIS text, proxy graphics, matrices, embedded profiles, lofts
// and sweeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/cad_document.h"
#include "io/dwg/embedded_entity.h"
#include "io/dxf/reader/section_reader/entity_dispatch.h"
#include "io/dxf/reader/section_reader/entity_readers.h"
#include "reader_entity_test_support.h"

namespace kestrand {
namespace {

using reader_test::GroupPair;
using reader_test::PairSource;

// Reads one surface from its pairs, with the type name passed apart since it decides the kind. The
// surface comes back by value, so it outlives the local source that fed the reader.
Surface read_surface(const std::vector<GroupPair>& pairs, std::string_view name) {
  PairSource source(pairs);
  // AC1018 is also the version line_bits encodes with. Keep the two alike, so that embedded bits
  // are read under the version they were written for.
  return reader_test::read_ok(read_surface_entity(source.stream(), name, DwgVersion::AC1018));
}

// The hexadecimal text of bytes, as a 310 pair holds it.
std::string hex_of(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    // High half first: 0x2A gives '2' and then 'A'. Both indexes stay within 0 to 15, since the
    // byte is unsigned.
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 15]);
  }
  return text;
}

// A LINE written as embedded DWG bits: its type code, exact bit count and bytes.
EmbeddedBits line_bits(const Vector3& start, const Vector3& end) {
  Line line;
  line.start = start;
  line.end = end;
  const std::optional<EmbeddedBits> bits = encode_embedded_entity(EmbeddedEntity(CadEntity(line)), DwgVersion::AC1018);
  // An EXPECT and not an ASSERT, because a fatal assertion cannot stand in a function that returns
  // a value. A failed encoding is reported here and the caller goes on with empty bits.
  EXPECT_TRUE(bits);
  return bits.value_or(EmbeddedBits{});
}

// Builds the three parts of an embedded entity in the order the reader takes them: type code, size
// in bits, bytes. The opening code chooses the slot: 90 for a profile, cross section or swept
// entity, 91 for a loft guide or a sweep path. The size is sent on its own because the bytes alone
// only give a multiple of 8.
std::vector<GroupPair> embedded_pairs(int opening_code, const EmbeddedBits& bits) {
  return {{opening_code, std::to_string(bits.type_code)}, {90, std::to_string(bits.bit_count)}, {310, hex_of(bits.bytes)}};
}

// The second list must not be the first one itself: inserting a vector's own range into it is
// undefined.
void append(std::vector<GroupPair>& pairs, const std::vector<GroupPair>& more) {
  pairs.insert(pairs.end(), more.begin(), more.end());
}

// Looks through two layers that can each be empty, the optional and the shared handle in it, and
// then asks for a LINE. The pointer leads into the stored entity, so callers keep the surface in a
// named variable for as long as they use it.
const Line* line_of(const std::optional<SharedEmbeddedEntity>& entity) {
  return entity && *entity ? (*entity)->get_if<Line>() : nullptr;
}

// The name is matched whole and without regard to letter case. A longer name, or one with a
// trailing space, falls back to Generic instead of failing the read.
TEST(EntitySurfaceReader, KindFromTypeName) {
  const struct {
    const char* name;
    SurfaceKind kind;
    // Position of the alternative inside the data variant. Reordering the alternatives breaks this
    // table and also PlaneClassNumber, which fetches them by number.
    std::size_t data_index;
  } cases[] = {
      {"SURFACE", SurfaceKind::Generic, 0},          {"planesurface", SurfaceKind::Plane, 1},
      {"ExtrudedSurface", SurfaceKind::Extruded, 2}, {"LOFTEDSURFACE", SurfaceKind::Lofted, 3},
      {"REVOLVEDSURFACE", SurfaceKind::Revolved, 4}, {"SWEPTSURFACE", SurfaceKind::Swept, 5},
      {"NURBSURFACE", SurfaceKind::Nurb, 6},         {"SURFACEX", SurfaceKind::Generic, 0},
      {"PLANESURFACE ", SurfaceKind::Generic, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(surface_kind_from_type_name(c.name), c.kind) << c.name;
    // No pairs at all, so the name alone must set both the kind number and the data alternative.
    const Surface surface = read_surface({}, c.name);
    EXPECT_EQ(surface.surface_kind, static_cast<std::uint8_t>(c.kind)) << c.name;
    EXPECT_EQ(surface.data.index(), c.data_index) << c.name;
  }
}

// A pair with code 0 starts the next record. The surface reader has to stop in front of it without
// using it up, or the caller would lose the LINE.
TEST(EntitySurfaceReader, EmptySurfaceHasTheDefaultsAndLeavesTheNextRecord) {
  PairSource source({{0, "LINE"}});
  const Surface surface = reader_test::read_ok(read_surface_entity(source.stream(), "SURFACE", DwgVersion::AC1018));
  EXPECT_EQ(surface.u_isolines, 4);
  EXPECT_EQ(surface.v_isolines, 4);
  EXPECT_TRUE(surface.acis.sat_text.empty());
  EXPECT_EQ(surface.acis.version, 1);
  EXPECT_FALSE(surface.common.proxy_graphics());
  EXPECT_EQ(surface.common.layer.view(), "0");
  // Asks the same source again after the read: the pair that ended the surface must still be
  // there.
  const std::optional<DxfPair> next = source.next();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->text, "LINE");

  // Two good pairs come before the broken one. The read must report the failure and not hand back
  // the surface filled so far.
  PairSource broken(reader_test::dxf_text({{100, "AcDbSurface"}, {71, "2"}}) + reader_test::kBrokenPair);
  EXPECT_FALSE(read_surface_entity(broken.stream(), "SURFACE", DwgVersion::AC1018).ok());
}

TEST(EntitySurfaceReader, PairsGoByTheSubclassInForce) {
  // 71 before any marker belongs to the kind; under AcDbSurface it is the
  // isoline count.
  const Surface before = read_surface({{71, "3"}, {100, "AcDbSurface"}, {72, "9"}}, "EXTRUDEDSURFACE");
  // The 3 went to the sweep options, so the U count keeps its default of 4 while the 72 after the
  // marker sets V to 9.
  EXPECT_EQ(before.u_isolines, 4);
  EXPECT_EQ(before.v_isolines, 9);
  EXPECT_EQ(std::get<ExtrudedSurfaceData>(before.data).sweep_options.option_71, 3);

  const Surface after = read_surface({{100, "AcDbSurface"}, {71, "7"}, {100, "AcDbExtrudedSurface"}, {71, "5"}},
                                     "EXTRUDEDSURFACE");
  // Code 71 occurs twice with different values. A reader that ignored the second marker would
  // overwrite 7 with 5.
  EXPECT_EQ(after.u_isolines, 7);
  EXPECT_EQ(std::get<ExtrudedSurfaceData>(after.data).sweep_options.option_71, 5);

  // The marker is compared with its letter case: acdbsurface is a kind section.
  const Surface lower = read_surface({{100, "acdbsurface"}, {71, "7"}}, "SURFACE");
  // With the marker not recognised, the 71 is no isoline count and the default of 4 stays.
  EXPECT_EQ(lower.u_isolines, 4);
}

TEST(EntitySurfaceReader, AcisTextIsDecodedOnlyForModelerVersionOne) {
  const Surface plain = read_surface({{100, "AcDbModelerGeometry"}, {70, "2"}, {1, "a"}, {3, "b"}}, "SURFACE");
  // Here a 3 ends up on a line of its own, unlike in embedded profiles and loft curves, where a 3
  // is joined to the line before it. The two paths must not share that rule. Version 2 text is
  // kept as it came.
  EXPECT_EQ(plain.acis.sat_text, "a\nb\n");
  EXPECT_EQ(plain.acis.version, 2);
  // Each character c of the DXF form stands for 159 - c; spaces stay.
  const Surface coded = read_surface({{100, "AcDbModelerGeometry"}, {70, "1"}, {1, "mogoo mj m o"}}, "SURFACE");
  // Traced: m is 109 and 159 - 109 = 50, the digit 2; o is 111 and gives 48, the digit 0; g is 103
  // and gives 56, the digit 8; j is 106 and gives 53, the digit 5. So mogoo becomes 20800.
  EXPECT_EQ(coded.acis.sat_text, "20800 25 2 0\n");
  EXPECT_EQ(coded.acis.version, 1);
  // 1 and 3 outside AcDbModelerGeometry are no ACIS text.
  EXPECT_TRUE(read_surface({{1, "mogoo"}}, "SURFACE").acis.sat_text.empty());
}

// The count comes in a 92 or a 160 and may follow the bytes, so the cut can't be made while the
// 310 is read. A count above the bytes present, 9 against 2, keeps what is there. Digits that are
// not hexadecimal are passed over: 0AZZ0B0C gives three bytes, with no zero in place of ZZ.
TEST(EntitySurfaceReader, ProxyGraphicsAreCutToTheirCount) {
  const struct {
    std::vector<GroupPair> pairs;
    // No value means the entity has no proxy graphic at all, which differs from a graphic of zero
    // bytes; two of the cases separate them.
    std::optional<std::vector<std::uint8_t>> expected;
  } cases[] = {
      {{{100, "AcDbEntity"}, {92, "4"}, {310, "010203040506"}}, std::vector<std::uint8_t>{1, 2, 3, 4}},
      {{{100, "AcDbEntity"}, {160, "9"}, {310, "0102"}}, std::vector<std::uint8_t>{1, 2}},
      {{{100, "AcDbEntity"}, {310, "0A0B0"}, {92, "2"}}, std::vector<std::uint8_t>{0x0A, 0x0B}},
      {{{100, "AcDbEntity"}, {92, "3"}, {310, "0AZZ0B0C"}}, std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C}},
      // Bytes without a count give an empty graphic, not the bytes.
      {{{100, "AcDbEntity"}, {310, "0102"}}, std::vector<std::uint8_t>{}},
      // 310 under another subclass is not proxy data.
      {{{310, "0102"}}, std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Surface surface = read_surface(cases[i].pairs, "SURFACE");
    EXPECT_EQ(surface.common.proxy_graphics(), cases[i].expected) << "case " << i;
  }
}

TEST(EntitySurfaceReader, MatricesFillTheIdentityInReadingOrder) {
  std::vector<GroupPair> pairs{{100, "AcDbExtrudedSurface"}};
  // Ten values stop in the middle of the third row, so the other six entries show what the matrix
  // held beforehand.
  for (int i = 1; i <= 10; ++i) pairs.push_back({40, std::to_string(i) + ".0"});
  const Surface surface = read_surface(pairs, "EXTRUDEDSURFACE");
  const ColumnMajorMatrix& m = std::get<ExtrudedSurfaceData>(surface.data).transform;
  // Row 0 reads 1, 2, 3, 4: value 4r + c went to row r, column c (stored at
  // 4c + r), so the fourth value is the X translation.
  const ColumnMajorMatrix expected{1, 5, 9, 0, 2, 6, 10, 0, 3, 7, 1, 0, 4, 8, 0, 1};
  // The tenth value has r = 2 and c = 1 and is stored at 4 * 1 + 2 = 6. Entries 10 and 15 keep the
  // identity's 1, and the last row stays 0, 0, 0, 1.
  EXPECT_EQ(m, expected);
  EXPECT_EQ(m[0], 1.0);
  EXPECT_EQ(m[4], 2.0);
  EXPECT_EQ(m[8], 3.0);
  EXPECT_EQ(m[12], 4.0);

  // Values past the sixteenth are ignored; a text value counts as 0.
  std::vector<GroupPair> long_list{{100, "AcDbExtrudedSurface"}, {46, "x"}};
  // Together with the text value this makes twenty values for sixteen places; 17 to 20 have
  // nowhere to go.
  for (int i = 2; i <= 20; ++i) long_list.push_back({46, std::to_string(i) + ".0"});
  const Surface many = read_surface(long_list, "EXTRUDEDSURFACE");
  const ColumnMajorMatrix& sweep = std::get<ExtrudedSurfaceData>(many.data).sweep_options.sweep_entity_transform;
  // The text value still takes its place. Were it skipped, 2 would stand in entry 0 and 17 in
  // entry 15.
  EXPECT_EQ(sweep[0], 0.0);
  EXPECT_EQ(sweep[15], 16.0);
}

// Values that cannot be read or are incomplete must leave usable options behind and not fail the
// surface.
TEST(EntitySurfaceReader, ExtrudedOptionsAndFallbacks) {
  const Surface surface = read_surface({{100, "AcDbExtrudedSurface"},
                                        {10, "1.0"},
                                        {20, "2.0"},
                                        {30, "3.0"},
                                        {42, "text"},
                                        {48, "text"},
                                        {43, "0.5"},
                                        {49, "0.25"},
                                        {70, "4"},
                                        {292, "1"},
                                        {296, "1"},
                                        {11, "0.0"}},
                                       "EXTRUDEDSURFACE");
  const auto& d = std::get<ExtrudedSurfaceData>(surface.data);
  EXPECT_EQ(d.sweep_vector, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(d.sweep_options.draft_angle, 0.0);
  // Unreadable text gives 1 for the scale and not the 0 that the draft angle gets from the same
  // text; a scale of 0 would shrink the profile to nothing.
  EXPECT_EQ(d.sweep_options.scale_factor, 1.0);
  EXPECT_EQ(d.sweep_options.draft_start_distance, 0.5);
  EXPECT_EQ(d.sweep_options.align_angle, 0.25);
  EXPECT_EQ(d.sweep_options.alignment_option, 4) << "a 70 before any 90 is the alignment option";
  EXPECT_TRUE(d.sweep_options.align_start);
  EXPECT_TRUE(d.sweep_options.path_transform_computed);
  // No 294 was given, so this switch stays off although its neighbours 292 and 296 are on.
  EXPECT_FALSE(d.sweep_options.bank);
  EXPECT_EQ(d.sweep_options.reference_vector, (Vector3{0.0, 0.0, 1.0})) << "an 11 without its 21 keeps the default";
  // Without a 90 no profile is ever opened.
  EXPECT_FALSE(d.profile);
}

// The sweep options both extruded and swept surfaces read, as the tests below
// set them: matrices 46 and 47 by their first entry, the six switches
// 290, 292-296 from the bits of `pattern`.
void expect_sweep_options(const SweepOptions& o, int pattern) {
  EXPECT_EQ(o.reference_vector, (Vector3{0, 1, 0}));
  EXPECT_EQ(o.sweep_entity_transform[0], 6.0);
  EXPECT_EQ(o.path_entity_transform[0], 7.0);
  EXPECT_EQ(o.draft_angle, 0.5);
  EXPECT_EQ(o.draft_start_distance, 1.5);
  EXPECT_EQ(o.draft_end_distance, 2.5);
  EXPECT_EQ(o.twist_angle, 3.5);
  EXPECT_EQ(o.scale_factor, 4.5);
  EXPECT_EQ(o.align_angle, 5.5);
  EXPECT_EQ(o.alignment_option, 8);
  EXPECT_EQ(o.option_71, 9);
  // The order is that of the codes below and of the code lists in the two tests that call this.
  // Bit n of the pattern stands for entry n in all of them, so a change to one list has to be made
  // in the others.
  const bool switches[] = {o.solid, o.align_start, o.bank, o.base_point_set, o.sweep_transform_computed,
                           o.path_transform_computed};
  const int codes[] = {290, 292, 293, 294, 295, 296};
  // For 0x15, binary 010101, bits 0, 2 and 4 are set: 290, 293 and 295 must be on and 292, 294 and
  // 296 off.
  for (int bit = 0; bit < 6; ++bit) EXPECT_EQ(switches[bit], ((pattern >> bit) & 1) != 0) << codes[bit];
}

// Every extruded-surface group at once, each with a value of its own; the
// matrices by their first entry and the six switches in three patterns, so
// that each switch differs from every other in one of them.
TEST(EntitySurfaceReader, EveryExtrudedGroupLandsInItsField) {
  // Read across the three patterns, the switches 290 to 296 give 100, 010, 110, 001, 101 and 011.
  // No two are alike and none is 000, so a swapped or a dropped switch fails in at least one
  // round.
  for (const int pattern : {0x15, 0x26, 0x38}) {
    SCOPED_TRACE(pattern);
    std::vector<GroupPair> pairs = {{100, "AcDbExtrudedSurface"}, {10, "1"},   {20, "2"},   {30, "3"},
                                    {11, "0"},    {21, "1"},    {31, "0"},    {40, "5"},    {46, "6"},
                                    {47, "7"},    {42, "0.5"},  {43, "1.5"},  {44, "2.5"},  {45, "3.5"},
                                    {48, "4.5"},  {49, "5.5"},  {70, "8"},    {71, "9"}};
    const int codes[] = {290, 292, 293, 294, 295, 296};
    // Switches that are off are written as 0 and not left out, so the result does not lean on
    // defaults.
    for (int bit = 0; bit < 6; ++bit) pairs.push_back({codes[bit], (pattern >> bit) & 1 ? "1" : "0"});
    const Surface surface = read_surface(pairs, "EXTRUDEDSURFACE");
    const auto& d = std::get<ExtrudedSurfaceData>(surface.data);
    const SweepOptions& o = d.sweep_options;
    EXPECT_EQ(d.sweep_vector, (Vector3{1, 2, 3}));
    EXPECT_EQ(d.transform[0], 5.0);
    expect_sweep_options(o, pattern);
  }
}

// Every revolved-surface group at once, each with a value of its own.
TEST(EntitySurfaceReader, EveryRevolvedGroupLandsInItsField) {
  // The codes mean other things here than for an extrusion: 40 is the revolve angle and 42 the
  // matrix, where an extrusion has its matrix in 40 and its draft angle in 42.
  const Surface surface = read_surface({{100, "AcDbRevolvedSurface"}, {10, "1"},  {20, "2"},  {30, "3"},
                                        {11, "0"},   {21, "1"},   {31, "0"},   {40, "0.5"}, {41, "1.5"},
                                        {42, "6"},   {43, "2.5"}, {44, "3.5"}, {45, "4.5"}, {46, "5.5"},
                                        {290, "0"},  {291, "1"}},
                                       "REVOLVEDSURFACE");
  const auto& d = std::get<RevolvedSurfaceData>(surface.data);
  EXPECT_EQ(d.axis_point, (Vector3{1, 2, 3}));
  EXPECT_EQ(d.axis_vector, (Vector3{0, 1, 0}));
  EXPECT_EQ(d.revolve_angle, 0.5);
  EXPECT_EQ(d.start_angle, 1.5);
  EXPECT_EQ(d.transform[0], 6.0);
  EXPECT_EQ(d.draft_angle, 2.5);
  EXPECT_EQ(d.start_taper, 3.5);
  EXPECT_EQ(d.end_taper, 4.5);
  EXPECT_EQ(d.twist_angle, 5.5);
  // The two flags have opposite values so that an exchange shows; RevolvedKeepsBareProfileValues
  // sets them the other way round.
  EXPECT_FALSE(d.solid);
  EXPECT_TRUE(d.close_to_axis);
}

// The four NURB points each of their own, with the isolines under their marker.
TEST(EntitySurfaceReader, EveryNurbGroupLandsInItsField) {
  // The last digit of the code picks the point, 10 for the first up to 13 for the fourth, and the
  // tens digit picks the axis. Twelve different coordinates make any mix-up visible.
  const Surface surface = read_surface({{100, "AcDbSurface"}, {71, "6"},   {72, "7"},   {100, "AcDbNurbSurface"},
                                        {10, "1"},   {20, "2"},   {30, "3"},   {11, "4"},   {21, "5"},
                                        {31, "6"},   {12, "7"},   {22, "8"},   {32, "9"},   {13, "10"},
                                        {23, "11"},  {33, "12"},  {170, "5"},  {290, "1"}},
                                       "NURBSURFACE");
  EXPECT_EQ(surface.u_isolines, 6);
  EXPECT_EQ(surface.v_isolines, 7);
  const auto& d = std::get<NurbsSurfaceData>(surface.data);
  EXPECT_EQ(d.points, (std::array<Vector3, 4>{Vector3{1, 2, 3}, Vector3{4, 5, 6}, Vector3{7, 8, 9},
                                              Vector3{10, 11, 12}}));
  EXPECT_EQ(d.option, 5);
  EXPECT_TRUE(d.flag);
}

// An embedded profile that cannot be built is left out and the surface itself is still read, so
// one bad profile does not cost the whole entity.
TEST(EntitySurfaceReader, EmbeddedProfiles) {
  const EmbeddedBits line = line_bits({1.0, 2.0, 0.0}, {4.0, 6.0, 0.0});
  std::vector<GroupPair> extruded{{100, "AcDbExtrudedSurface"}};
  append(extruded, embedded_pairs(90, line));
  const Surface with_line = read_surface(extruded, "EXTRUDEDSURFACE");
  const Line* profile = line_of(std::get<ExtrudedSurfaceData>(with_line.data).profile);
  // Fatal on purpose: the lines after it go through this pointer.
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->start, (Vector3{1.0, 2.0, 0.0}));
  EXPECT_EQ(profile->end, (Vector3{4.0, 6.0, 0.0}));

  // A size of 0, or bytes short of the size, give no profile.
  const Surface no_size = read_surface({{100, "AcDbExtrudedSurface"}, {90, "19"}, {90, "0"}, {310, hex_of(line.bytes)}},
                                       "EXTRUDEDSURFACE");
  // The bytes are complete here, yet the announced size of 0 alone is enough to give no profile.
  EXPECT_FALSE(std::get<ExtrudedSurfaceData>(no_size.data).profile);
  // Asks for 64 bits, or 8 bytes, more than the 310 supplies.
  const Surface short_bytes = read_surface(
      {{100, "AcDbExtrudedSurface"}, {90, "19"}, {90, std::to_string(line.bit_count + 64)}, {310, hex_of(line.bytes)}},
      "EXTRUDEDSURFACE");
  EXPECT_FALSE(std::get<ExtrudedSurfaceData>(short_bytes.data).profile);

  // A modeler profile: 1 starts a line (a line feed before it when text came),
  // 3 continues it.
  const Surface modeler = read_surface(
      {{100, "AcDbExtrudedSurface"}, {90, "38"}, {70, "1"}, {1, "mo"}, {3, "m"}, {1, "o"}}, "EXTRUDEDSURFACE");
  const auto& solid_profile = std::get<ExtrudedSurfaceData>(modeler.data).profile;
  ASSERT_TRUE(solid_profile && *solid_profile);
  const Solid3D* solid = (*solid_profile)->get_if<Solid3D>();
  ASSERT_TRUE(solid);
  // Traced: mo gives 20, the 3 adds m as 2 to make 202, and the next 1 breaks the line before o
  // gives 0. The text also ends with a line feed.
  EXPECT_EQ(solid->acis.sat_text, "202\n0\n");
  const Surface region = read_surface({{100, "AcDbRevolvedSurface"}, {90, "37"}, {70, "1"}, {1, "mo"}},
                                      "REVOLVEDSURFACE");
  const auto& region_profile = std::get<RevolvedSurfaceData>(region.data).profile;
  ASSERT_TRUE(region_profile && *region_profile);
  // The type code decides what holds the modeler text: 37 makes a Region, 38 a Solid3D.
  EXPECT_TRUE((*region_profile)->get_if<Region>());
}

// Two 90 values with no bytes after them make no profile, but the numbers themselves must survive
// on the surface.
TEST(EntitySurfaceReader, RevolvedKeepsBareProfileValues) {
  const Surface surface = read_surface({{100, "AcDbRevolvedSurface"},
                                        {90, "7"},
                                        {90, "9"},
                                        {10, "1.0"},
                                        {20, "2.0"},
                                        {40, "0.5"},
                                        {41, "0.25"},
                                        {44, "3.0"},
                                        {290, "2"},
                                        {291, "0"},
                                        {70, "1"}},
                                       "REVOLVEDSURFACE");
  const auto& d = std::get<RevolvedSurfaceData>(surface.data);
  EXPECT_FALSE(d.profile);
  EXPECT_EQ(d.profile_value_1, 7);
  EXPECT_EQ(d.profile_value_2, 9);
  // A point counts once its second coordinate is there; the missing 30 leaves Z at 0. Compare the
  // lone 11 in the extruded test, which changes nothing.
  EXPECT_EQ(d.axis_point, (Vector3{1.0, 2.0, 0.0}));
  // No 11 was given, so the axis keeps its default along Z.
  EXPECT_EQ(d.axis_vector, (Vector3{0.0, 0.0, 1.0}));
  EXPECT_EQ(d.revolve_angle, 0.5);
  EXPECT_EQ(d.start_angle, 0.25);
  EXPECT_EQ(d.start_taper, 3.0);
  // Any value but 0 switches a flag on; the 2 shows that the reader does not compare with 1.
  EXPECT_TRUE(d.solid);
  EXPECT_FALSE(d.close_to_axis);
}

TEST(EntitySurfaceReader, PlaneClassNumber) {
  // There is no subclass marker in these lists, so the 90 reaches the kind's own groups from the
  // start of the record.
  EXPECT_EQ(std::get<1>(read_surface({{90, "12"}}, "PLANESURFACE").data).class_id, 12);
  EXPECT_EQ(std::get<1>(read_surface({{90, "text"}}, "PLANESURFACE").data).class_id, 0);
  EXPECT_EQ(std::get<0>(read_surface({{90, "12"}}, "SURFACE").data).class_id, 0) << "SURFACE reads no 90";
}

TEST(EntitySurfaceReader, NurbPointsAndValues) {
  const Surface surface = read_surface(
      {{100, "AcDbNurbSurface"}, {170, "3"}, {290, "1"}, {13, "1.0"}, {23, "2.0"}, {33, "3.0"}, {11, "5.0"}},
      "NURBSURFACE");
  const auto& d = std::get<NurbsSurfaceData>(surface.data);
  EXPECT_EQ(d.option, 3);
  EXPECT_TRUE(d.flag);
  EXPECT_EQ(d.points[3], (Vector3{1.0, 2.0, 3.0}));
  // The 11 came without a 21, so the second point stays at the origin and does not become 5, 0, 0.
  EXPECT_EQ(d.points[1], (Vector3{}));
}

// The code that opens a curve says what it is: 90 a cross section, 91 a guide, 92 the path. The
// kinds are mixed on purpose, to show that a guide between two sections neither ends the list nor
// changes its order.
TEST(EntitySurfaceReader, LoftCurvesByOpeningCode) {
  const EmbeddedBits first = line_bits({0.0, 0.0, 0.0}, {1.0, 0.0, 0.0});
  const EmbeddedBits guide = line_bits({0.0, 0.0, 0.0}, {0.0, 1.0, 0.0});
  const EmbeddedBits third = line_bits({0.0, 0.0, 5.0}, {1.0, 0.0, 5.0});
  std::vector<GroupPair> pairs{{100, "AcDbLoftedSurface"}};
  append(pairs, embedded_pairs(90, first));
  // This cross section announces more bits than its bytes hold: dropped.
  append(pairs, {{90, "19"}, {90, "640"}, {310, "00112233"}});
  append(pairs, embedded_pairs(91, guide));
  append(pairs, embedded_pairs(90, third));
  // The path comes last among the curves and has no later curve to close it; it must be stored all
  // the same, and the values after its text still go to their loft fields.
  append(pairs, {{92, "38"}, {70, "1"}, {1, "mo"}, {41, "0.5"}, {291, "1"}, {297, "1"}});
  const Surface surface = read_surface(pairs, "LOFTEDSURFACE");
  const auto& d = std::get<LoftedSurfaceData>(surface.data);
  // The section in the middle asked for 640 bits, which is 80 bytes, and had 4. It leaves no empty
  // entry, so the third section moves up to index 1.
  ASSERT_EQ(d.cross_sections.size(), 2u);
  EXPECT_EQ(d.cross_sections[0]->get_if<Line>()->end, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(d.cross_sections[1]->get_if<Line>()->start, (Vector3{0.0, 0.0, 5.0}));
  ASSERT_EQ(d.guides.size(), 1u);
  EXPECT_EQ(d.guides[0]->get_if<Line>()->end, (Vector3{0.0, 1.0, 0.0}));
  ASSERT_TRUE(d.path && *d.path);
  ASSERT_TRUE((*d.path)->get_if<Solid3D>());
  EXPECT_EQ((*d.path)->get_if<Solid3D>()->acis.sat_text, "20\n");
  EXPECT_EQ(d.start_draft_angle, 0.5);
  EXPECT_TRUE(d.no_twist);
  EXPECT_TRUE(d.virtual_guide);
  EXPECT_FALSE(d.solid);
}

// A group-3 SAT line inside a loft curve continues the line before it with no
// break; a 3 before any curve opened belongs to no curve and is left alone.
TEST(EntitySurfaceReader, LoftSatContinuationJoinsTheLineBefore) {
  // Traced: mo gives 20, the 3 adds o as 0 to make 200, and n, 110, gives 159 - 110 = 49, the
  // digit 1, on a new line. The x at the front must not appear in the text.
  const Surface surface = read_surface(
      {{100, "AcDbLoftedSurface"}, {3, "x"}, {92, "38"}, {70, "1"}, {1, "mo"}, {3, "o"}, {1, "n"}}, "LOFTEDSURFACE");
  const auto& d = std::get<LoftedSurfaceData>(surface.data);
  ASSERT_TRUE(d.path && *d.path);
  ASSERT_TRUE((*d.path)->get_if<Solid3D>());
  EXPECT_EQ((*d.path)->get_if<Solid3D>()->acis.sat_text, "200\n1\n");
}

// Every loft value group at once, each with a value of its own, and each of
// the switches 290 to 297 alone, so that it lands in its own field and no other.
TEST(EntitySurfaceReader, EveryLoftGroupLandsInItsField) {
  // No curve is open in this list, so the 70 is the lofting type.
  const Surface surface = read_surface(
      {{100, "AcDbLoftedSurface"}, {40, "5"}, {41, "0.5"}, {42, "1.5"}, {43, "2.5"}, {44, "3.5"}, {70, "3"}},
      "LOFTEDSURFACE");
  const auto& d = std::get<LoftedSurfaceData>(surface.data);
  EXPECT_EQ(d.loft_matrix[0], 5.0);
  EXPECT_EQ(d.start_draft_angle, 0.5);
  EXPECT_EQ(d.end_draft_angle, 1.5);
  EXPECT_EQ(d.start_draft_magnitude, 2.5);
  EXPECT_EQ(d.end_draft_magnitude, 3.5);
  EXPECT_EQ(d.plane_normal_lofting, 3);

  // Entry n belongs to code 290 + n. The checks below rest on this order, so a new switch has to
  // go in at the place of its code.
  constexpr bool LoftedSurfaceData::*kSwitches[] = {
      &LoftedSurfaceData::arc_length_parameterization, &LoftedSurfaceData::no_twist,
      &LoftedSurfaceData::align_direction,             &LoftedSurfaceData::simple_surfaces,
      &LoftedSurfaceData::closed_surfaces,             &LoftedSurfaceData::solid,
      &LoftedSurfaceData::ruled_surface,               &LoftedSurfaceData::virtual_guide};
  for (int on = 0; on < 8; ++on) {
    SCOPED_TRACE(290 + on);
    std::vector<GroupPair> pairs{{100, "AcDbLoftedSurface"}};
    for (int code = 0; code < 8; ++code) pairs.push_back({290 + code, code == on ? "1" : "0"});
    const Surface lofted = read_surface(pairs, "LOFTEDSURFACE");
    const auto& loft = std::get<LoftedSurfaceData>(lofted.data);
    // All eight fields are compared in every round: a value sent to the wrong field fails twice,
    // once where it is missing and once where it landed.
    for (int field = 0; field < 8; ++field) EXPECT_EQ(loft.*kSwitches[field], field == on) << "field " << field;
  }
}

// Every sweep option group at once, each with a value of its own; the six
// switches in three patterns, so that each differs from every other in one.
TEST(EntitySurfaceReader, EverySweepOptionGroupLandsInItsField) {
  for (const int pattern : {0x15, 0x26, 0x38}) {
    SCOPED_TRACE(pattern);
    // A sweep has four matrices: 40 and 41 belong to the surface itself, 46 and 47 to its options.
    // Four different first entries, 4 to 7, keep them apart.
    std::vector<GroupPair> pairs = {{100, "AcDbSweptSurface"}, {70, "8"},   {40, "4"},    {41, "5"},
                                    {46, "6"},    {47, "7"},    {42, "0.5"},  {43, "1.5"},  {44, "2.5"},
                                    {45, "3.5"},  {48, "4.5"},  {49, "5.5"},  {71, "9"},    {11, "0"},
                                    {21, "1"},    {31, "0"}};
    const int codes[] = {290, 292, 293, 294, 295, 296};
    for (int bit = 0; bit < 6; ++bit) pairs.push_back({codes[bit], (pattern >> bit) & 1 ? "1" : "0"});
    const Surface swept = read_surface(pairs, "SWEPTSURFACE");
    const auto& d = std::get<SweptSurfaceData>(swept.data);
    const SweepOptions& o = d.sweep_options;
    EXPECT_EQ(d.sweep_entity_transform[0], 4.0);
    EXPECT_EQ(d.path_entity_transform[0], 5.0);
    expect_sweep_options(o, pattern);
  }
}

// After the lofting type a 310 is a handle in hexadecimal and no longer curve bytes. The 350
// separates the two uses of 310: the one before it is a cross section, the one after it a guide.
TEST(EntitySurfaceReader, LoftHandlesAfterTheLoftingType) {
  const Surface surface = read_surface(
      {{100, "AcDbLoftedSurface"}, {70, "2"}, {310, "2A"}, {350, "2B"}, {310, "2C"}, {90, "19"}}, "LOFTEDSURFACE");
  const auto& d = std::get<LoftedSurfaceData>(surface.data);
  EXPECT_EQ(d.plane_normal_lofting, 2);
  EXPECT_EQ(d.cross_section_handles, (std::vector<std::uint64_t>{0x2A}));
  EXPECT_EQ(d.path_handle, std::optional<std::uint64_t>(0x2B));
  EXPECT_EQ(d.guide_handles, (std::vector<std::uint64_t>{0x2C}));
  EXPECT_TRUE(d.cross_sections.empty()) << "a 90 after the lofting type opens no cross section";
}

TEST(EntitySurfaceReader, LoftReferencesFromExtendedData) {
  // The three 1071 values count the sections, guides and paths, here 2, 1 and 1, and the 1005
  // handles follow in that same order. This list has three handles where four are announced.
  const std::vector<GroupPair> head{{100, "AcDbLoftedSurface"}, {70, "0"}, {310, "77"},
                                    {1001, "QUORVANE_LOFT_REFERENCES"}, {1070, "1"}, {1071, "2"}, {1071, "1"},
                                    {1071, "1"}, {1005, "A"}, {1005, "B"}, {1005, "C"}};
  std::vector<GroupPair> full = head;
  full.push_back({1005, "D"});
  const Surface surface = read_surface(full, "LOFTEDSURFACE");
  const auto& d = std::get<LoftedSurfaceData>(surface.data);
  // The handles of the extended data replace the 0x77 from the pairs and are not added to it.
  EXPECT_EQ(d.cross_section_handles, (std::vector<std::uint64_t>{0xA, 0xB}));
  EXPECT_EQ(d.guide_handles, (std::vector<std::uint64_t>{0xC}));
  EXPECT_EQ(d.path_handle, std::optional<std::uint64_t>(0xD));

  // One handle short: the pairs' own handles stay.
  const Surface short_list = read_surface(head, "LOFTEDSURFACE");
  const auto& s = std::get<LoftedSurfaceData>(short_list.data);
  // The record is taken whole or not at all: the three handles that did come are not used in part.
  EXPECT_EQ(s.cross_section_handles, (std::vector<std::uint64_t>{0x77}));
  EXPECT_TRUE(s.guide_handles.empty());
  EXPECT_FALSE(s.path_handle);
  EXPECT_FALSE(short_list.common.extended_data.empty()) << "the record stays on the entity";
}

TEST(EntitySurfaceReader, LoftReferencesPathCount) {
  // The path count is 0 or 1: 0 takes the handles with no path, any other
  // count leaves the pairs' own handles.
  struct Case {
    const char* path_count;
    // Chosen to agree with the announced total, 2 sections + 0 guides + the path count: 2, 3, 4
    // and, for -1, 1. The last two records are therefore refused for the path count itself and not
    // for a wrong number of handles.
    std::size_t handles;
    std::vector<std::uint64_t> sections;
    std::optional<std::uint64_t> path;
  };
  const Case cases[] = {{"0", 2, {0xA, 0xB}, std::nullopt},
                        {"1", 3, {0xA, 0xB}, 0xC},
                        {"2", 4, {0x77}, std::nullopt},
                        {"-1", 1, {0x77}, std::nullopt}};
  for (const Case& c : cases) {
    std::vector<GroupPair> pairs{{100, "AcDbLoftedSurface"}, {70, "0"}, {310, "77"},
                                 {1001, "QUORVANE_LOFT_REFERENCES"}, {1070, "1"}, {1071, "2"}, {1071, "0"},
                                 {1071, c.path_count}};
    const char* names[] = {"A", "B", "C", "D"};
    for (std::size_t i = 0; i < c.handles; ++i) pairs.push_back({1005, names[i]});
    const Surface surface = read_surface(pairs, "LOFTEDSURFACE");
    const auto& d = std::get<LoftedSurfaceData>(surface.data);
    EXPECT_EQ(d.cross_section_handles, c.sections) << c.path_count;
    EXPECT_TRUE(d.guide_handles.empty()) << c.path_count;
    EXPECT_EQ(d.path_handle, c.path) << c.path_count;
  }
}

// A sweep holds two embedded entities, and files lay them out in different ways. Each layout must
// end in the same two lines, told apart by their end points.
TEST(EntitySurfaceReader, SweepLayouts) {
  const EmbeddedBits sweep = line_bits({0.0, 0.0, 0.0}, {2.0, 0.0, 0.0});
  const EmbeddedBits path = line_bits({0.0, 0.0, 0.0}, {0.0, 0.0, 3.0});
  // The DXF layout: 90, 90, 310 for each; and the codec's with the path opened
  // by 91; and a leading prefix value.
  std::vector<GroupPair> dxf_layout{{100, "AcDbSweptSurface"}};
  append(dxf_layout, embedded_pairs(90, sweep));
  // The second entity is opened by a 90 again, so the reader has to tell from the first one being
  // complete that this is the path.
  append(dxf_layout, embedded_pairs(90, path));
  std::vector<GroupPair> own_layout{{100, "AcDbSweptSurface"}};
  append(own_layout, embedded_pairs(90, sweep));
  append(own_layout, embedded_pairs(91, path));
  // Three 90 values now stand before the first bytes. The first is the prefix, and the other two
  // are the type code and the size as before.
  std::vector<GroupPair> prefixed{{100, "AcDbSweptSurface"}, {90, "5"}};
  append(prefixed, embedded_pairs(90, sweep));
  append(prefixed, embedded_pairs(91, path));
  for (const auto* layout : {&dxf_layout, &own_layout, &prefixed}) {
    const Surface surface = read_surface(*layout, "SWEPTSURFACE");
    const auto& d = std::get<SweptSurfaceData>(surface.data);
    // The addresses are compared to find out which layout is being read; the two without a prefix
    // must report 0 and not a type code.
    EXPECT_EQ(d.sweep_prefix, layout == &prefixed ? 5 : 0);
    const Line* sweep_line = line_of(d.sweep_entity);
    const Line* path_line = line_of(d.path_entity);
    ASSERT_TRUE(sweep_line && path_line);
    EXPECT_EQ(sweep_line->end, (Vector3{2.0, 0.0, 0.0}));
    EXPECT_EQ(path_line->end, (Vector3{0.0, 0.0, 3.0}));
  }

  const Surface none = read_surface({{100, "AcDbSweptSurface"}, {90, "0"}, {90, "0"}, {91, "0"}, {90, "0"}},
                                    "SWEPTSURFACE");
  // Zeros in every place open nothing, and the read still succeeds.
  EXPECT_FALSE(std::get<SweptSurfaceData>(none.data).sweep_entity);
  EXPECT_FALSE(std::get<SweptSurfaceData>(none.data).path_entity);

  const Surface modeler = read_surface({{100, "AcDbSweptSurface"}, {90, "38"}, {70, "1"}, {1, "mo"}, {91, "37"},
                                        {70, "1"}, {1, "o"}, {3, "m"}},
                                       "SWEPTSURFACE");
  const auto& m = std::get<SweptSurfaceData>(modeler.data);
  // Both layers of both entities are checked before the lines below go through them.
  ASSERT_TRUE(m.sweep_entity && *m.sweep_entity && m.path_entity && *m.path_entity);
  ASSERT_TRUE((*m.sweep_entity)->get_if<Solid3D>());
  EXPECT_EQ((*m.sweep_entity)->get_if<Solid3D>()->acis.sat_text, "20\n");
  ASSERT_TRUE((*m.path_entity)->get_if<Region>());
  // The 3 joins m to the o before it, giving 02. The 91 must also have closed the solid, or this
  // text would have run on into it.
  EXPECT_EQ((*m.path_entity)->get_if<Region>()->acis.sat_text, "02\n");

  const Surface aligned = read_surface({{100, "AcDbSweptSurface"}, {70, "3"}, {41, "7.0"}}, "SWEPTSURFACE");
  const auto& a = std::get<SweptSurfaceData>(aligned.data);
  EXPECT_EQ(a.sweep_options.alignment_option, 3) << "a 70 before any 90 is the alignment option";
  EXPECT_EQ(a.path_entity_transform[0], 7.0);
  // In a sweep the 41 is a matrix entry, so the options keep their default scale of 1.
  EXPECT_EQ(a.sweep_options.scale_factor, 1.0);
}

// Pairs of the sweep section that are not the sweep's own go on to the common
// entity groups: a layer and extended data after the sweep data stay on the entity.
TEST(EntitySurfaceReader, SweepLeavesOtherPairsToTheCommonGroups) {
  // The layer and the extended data arrive while the sweep's marker is still in force, so the
  // sweep groups have to hand on the codes they do not know.
  const Surface surface = read_surface({{100, "AcDbSweptSurface"}, {70, "3"}, {8, "Walls"},
                                        {1001, "QUORVANE_NOTE"}, {1000, "kept"}},
                                       "SWEPTSURFACE");
  EXPECT_EQ(std::get<SweptSurfaceData>(surface.data).sweep_options.alignment_option, 3);
  EXPECT_EQ(surface.common.layer, "Walls");
  EXPECT_FALSE(surface.common.extended_data.empty());
}

// The dispatcher compares names with their letter case, while surface_kind_from_type_name does
// not. A name in small letters therefore never reaches the surface reader here, though that reader
// would know its kind.
TEST(EntitySurfaceReader, EntitiesSectionDispatchesSurfacesByExactName) {
  const struct {
    const char* name;
    bool surface;
  } cases[] = {{"SURFACE", true},       {"PLANESURFACE", true}, {"EXTRUDEDSURFACE", true},
               {"LOFTEDSURFACE", true}, {"REVOLVEDSURFACE", true}, {"SWEPTSURFACE", true},
               {"NURBSURFACE", true},   {"loftedsurface", false}};
  for (const auto& c : cases) {
    CadDocument document = new_document();
    PairSource source({{100, "AcDbSurface"}, {71, "8"}});
    DxfSectionReader reader(source.stream());
    ASSERT_TRUE(section_reader::read_entity(c.name, reader, document).ok()) << c.name;
    // Fatal, since back() on an empty list is undefined. It also shows that the name in small
    // letters still adds an entity, just not a surface.
    ASSERT_FALSE(document.entities.empty()) << c.name;
    const Surface* surface = document.entities.back()->get_if<Surface>();
    EXPECT_EQ(surface != nullptr, c.surface) << c.name;
    if (surface != nullptr) {
      // Proves that the pairs went through to the surface reader, as the default would be 4.
      EXPECT_EQ(surface->u_isolines, 8) << c.name;
    }
  }
}

}  // namespace
}  // namespace kestrand
