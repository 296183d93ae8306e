// Solid-history records: the root, node headers, bodies by class, sweep
// option bytes and loft profile lists.
#include <algorithm>
#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/objects/object_record_builder.h"
#include "support/acis_sab.h"

namespace kestrand {
namespace {

using testing::RecordBuilder;

void write_header(RecordBuilder& b) {
  b.main.write_bit_long(1);
  b.main.write_bit_long(0);
  b.main.write_bit_long(0);
  b.main.write_bit_short(0);
  b.main.write_bit_long(4);
  b.main.write_bit_long(20);
  b.main.write_bit_long(21);
  for (int k = 0; k < 16; ++k) b.main.write_bit_double(k);
  b.main.write_cmc_color(CadColor::index(1));
  b.main.write_bit_long(3);
  b.write_handle(0x47);
}

std::optional<SolidHistoryRecord> read_history_record(RecordBuilder& b, std::string_view name, MergedReader* keep = nullptr) {
  MergedReader r = b.reader();
  std::optional<SolidHistoryRecord> out;
  DwgObjectReader::read_solid_history_object(out, r, name, b.version_class(), b.version());
  if (keep) *keep = std::move(r);
  return out;
}

// The end of a loft body after its profiles (no guides, no path, four drafts
// of 0.5, eight clear switches, lofting type 9), then the record read and
// timed.
struct TimedLoftRead {
  ShLoftBody loft;
  MergedReader reader;
  double seconds = 0.0;
};

TimedLoftRead finish_and_read_loft(RecordBuilder& b) {
  b.main.write_bit_long(0);  // no guides
  b.main.write_bit_long(0);  // no path
  for (int i = 0; i < 4; ++i) b.main.write_bit_double(0.5);
  for (int i = 0; i < 8; ++i) b.main.write_bit(false);
  b.main.write_bit_long(9);
  TimedLoftRead read;
  const auto started = std::chrono::steady_clock::now();
  const auto out = read_history_record(b, "ACSH_LOFT_CLASS", &read.reader);
  read.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  read.loft = std::get<ShLoftBody>(std::get<ShNodeRecord>(*out).body);
  return read;
}

TEST(SolidHistoryReader, RootAndUnknownNames) {
  for (const auto& [first, second] : {std::pair{true, false}, std::pair{false, true}}) {
    RecordBuilder flags(DwgVersion::AC1018);
    // Bit-longs past 65,535 tell the widths and the neighbours apart.
    flags.main.write_bit_long(70001);
    flags.main.write_bit_long(70002);
    flags.write_handle(0x99);
    flags.main.write_bit_long(70005);
    flags.main.write_bit(first);
    flags.main.write_bit(second);
    const auto root = read_history_record(flags, "ACSH_HISTORY_CLASS");
    EXPECT_EQ(std::get<ShHistoryRoot>(*root), (ShHistoryRoot{70001, 70002, 0x99, 70005, first, second}));
  }
  RecordBuilder b(DwgVersion::AC1018);
  b.main.write_bit_long(1);

  for (const char* name : {"acsh_box_class", "ACSH_BOX", "ACSH_BOX_CLASSES", ""}) {
    MergedReader r;
    EXPECT_FALSE(read_history_record(b, name, &r).has_value()) << name;
    EXPECT_EQ(r.main().bit_position(), 0);
  }
}

TEST(SolidHistoryReader, BoxAndWedgeShareTheirLayout) {
  for (const auto& [name, kind] : {std::pair{"ACSH_BOX_CLASS", 1}, std::pair{"ACSH_WEDGE_CLASS", 2}}) {
    RecordBuilder b(DwgVersion::AC1024);
    write_header(b);
    b.main.write_bit_long(33);
    b.main.write_bit_long(34);
    for (double d : {1.0, 2.0, 3.0}) b.main.write_bit_double(d);
    MergedReader r;
    const auto out = read_history_record(b, name, &r);
    const auto& node = std::get<ShNodeRecord>(*out);
    EXPECT_EQ(node.node_kind, kind);
    EXPECT_EQ(node.header.expression.value, EvalValue{});
    EXPECT_EQ(node.header.expression.expr_id, 4);
    EXPECT_EQ(node.header.word1, 20);
    // Read row by row, kept column by column.
    EXPECT_EQ(node.header.transform[1], 4.0);
    EXPECT_EQ(node.header.transform[4], 1.0);
    EXPECT_EQ(node.header.color, CadColor::index(1));
    EXPECT_EQ(node.header.material, 0x47u);
    EXPECT_EQ(std::get<ShBoxBody>(node.body), (ShBoxBody{33, 34, {1.0, 2.0, 3.0}}));
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

template <typename Body>
std::function<bool(const ShNodeRecord&)> body_is(Body want) {
  return [want](const ShNodeRecord& node) {
    const Body* got = std::get_if<Body>(&node.body);
    return got != nullptr && *got == want;
  };
}

// A node header and the bodies of fixed layout with a value of its own in
// every field (bit-longs past 65,535, doubles other than 0 and 1), written in
// the documented order: each comes back whole and the stream ends with it.
TEST(SolidHistoryReader, WideHeaderAndFixedBodies) {
  ShNodeHeader header;
  header.expression = EvalExpr{80001, 80002, 80003, 90, std::int32_t{80004}, 80005};
  header.word1 = 80006;
  header.word2 = 80007;
  for (std::size_t k = 0; k < 16; ++k) header.transform[(k % 4) * 4 + k / 4] = 0.5 + static_cast<double>(k);
  header.color = CadColor::index(5);
  header.step_id = 80008;
  header.material = 0x4A4;
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::function<void(RecordBuilder&)> write_body;
    std::function<bool(const ShNodeRecord&)> has_body;
  };
  const Case cases[] = {
      {"ACSH_SPHERE_CLASS", 3,
       [](RecordBuilder& b) {
         b.main.write_bit_long(80101);
         b.main.write_bit_long(80102);
         b.main.write_bit_double(9.25);
       },
       body_is(ShSphereBody{80101, 80102, 9.25})},
      {"ACSH_CONE_CLASS", 5,
       [](RecordBuilder& b) {
         b.main.write_bit_long(80201);
         b.main.write_bit_long(80202);
         for (double d : {1.5, 2.5, 3.5, 4.5}) b.main.write_bit_double(d);
       },
       body_is(ShCylinderBody{80201, 80202, {1.5, 2.5, 3.5, 4.5}})},
      {"ACSH_PYRAMID_CLASS", 6,
       [](RecordBuilder& b) {
         b.main.write_bit_long(80301);
         b.main.write_bit_long(80302);
         b.main.write_bit_double(2.5);
         b.main.write_bit_long(80303);
         b.main.write_bit_double(3.5);
         b.main.write_bit_double(4.5);
       },
       body_is(ShPyramidBody{80301, 80302, 2.5, 80303, 3.5, 4.5})},
      {"ACSH_TORUS_CLASS", 7,
       [](RecordBuilder& b) {
         b.main.write_bit_long(80401);
         b.main.write_bit_long(80402);
         b.main.write_bit_double(10.5);
         b.main.write_bit_double(1.5);
       },
       body_is(ShTorusBody{80401, 80402, {10.5, 1.5}})},
      {"ACSH_BOOLEAN_CLASS", 8,
       [](RecordBuilder& b) {
         b.main.write_bit_long(80501);
         b.main.write_bit_long(80502);
         b.main.write_raw_char(200);
         b.main.write_bit_long(80503);
         b.main.write_bit_long(80504);
       },
       body_is(ShBooleanBody{80501, 80502, 200, 80503, 80504})},
      {"ACSH_CHAMFER_CLASS", 11,
       [](RecordBuilder& b) {
         b.main.write_bit_long(80601);
         b.main.write_bit_long(80602);
         b.main.write_bit_long(80603);
         b.main.write_bit_double(1.25);
         b.main.write_bit_double(2.25);
         b.main.write_bit_long(2);
         b.main.write_bit_long(80604);
         b.main.write_bit_long(80605);
         b.main.write_bit_long(80606);
       },
       body_is(ShChamferBody{80601, 80602, 80603, 1.25, 2.25, {80604, 80605}, 80606})},
  };
  for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1032}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      RecordBuilder b(version);
      b.main.write_bit_long(80001);
      b.main.write_bit_long(80002);
      b.main.write_bit_long(80003);
      b.main.write_bit_short(90);
      b.main.write_bit_long(80004);
      b.main.write_bit_long(80005);
      b.main.write_bit_long(80006);
      b.main.write_bit_long(80007);
      for (int k = 0; k < 16; ++k) b.main.write_bit_double(0.5 + k);
      b.main.write_cmc_color(CadColor::index(5));
      b.main.write_bit_long(80008);
      b.write_handle(0x4A4);
      c.write_body(b);
      MergedReader r;
      const auto out = read_history_record(b, c.name, &r);
      ASSERT_TRUE(out.has_value());
      const auto& node = std::get<ShNodeRecord>(*out);
      EXPECT_EQ(node.node_kind, c.kind);
      EXPECT_EQ(node.header, header);
      EXPECT_TRUE(c.has_body(node));
      EXPECT_EQ(r.main().bit_position(), static_cast<std::int64_t>(b.main.bit_position()));
      EXPECT_EQ(r.first_stream_error(), std::nullopt);
    }
  }
}

TEST(SolidHistoryReader, SweepOptionWordsBecomeBytes) {
  struct Case {
    std::uint8_t code;
    std::int16_t raw;
    std::uint8_t expected;
  };
  const Case cases[] = {{0, 300, 255}, {0, 0, 0}, {0, -4, 0}, {0, 17, 17}, {1, 200, 200}, {2, 0, 0}, {3, 0, 255}};
  for (const Case& c : cases) {
    RecordBuilder b(DwgVersion::AC1018);
    write_header(b);
    b.main.write_bit_long(0);
    b.main.write_bit_long(0);
    b.main.write_bd_point(0.0, 0.0, 1.0);
    for (int i = 0; i < 6; ++i) b.main.write_bit_double(0.0);
    b.main.write_bit(true);
    b.main.write_2bits(c.code);
    if (c.code == 0) b.main.write_raw_short(c.raw);
    if (c.code == 1) b.main.write_raw_char(static_cast<std::uint8_t>(c.raw));
    b.main.write_bit_short(2);
    for (int i = 0; i < 3; ++i) b.main.write_bit(false);
    b.main.write_bd_point(1.0, 0.0, 0.0);
    b.main.write_bit(false);
    b.main.write_bit(true);
    for (int i = 0; i < 32; ++i) b.main.write_bit_double(0.0);
    b.main.write_bit_long(0);  // no sweep profile
    b.main.write_bit_long(0);  // no path profile
    MergedReader r;
    const auto out = read_history_record(b, "ACSH_EXTRUSION_CLASS", &r);
    const auto& node = std::get<ShNodeRecord>(*out);
    EXPECT_EQ(node.node_kind, 13);
    const auto& sweep = std::get<HistorySweepBase>(node.body);
    EXPECT_EQ(sweep.alignment_option, c.expected);
    EXPECT_EQ(sweep.second_option, 2);
    EXPECT_TRUE(sweep.path_transform_computed);
    EXPECT_EQ(sweep.sweep_profile, std::nullopt);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

// After the base-point flag come the twist reference and then the two
// transform flags. A zero vector between set flags, as the sample sweeps
// store it, would give (1, 1, 1) if read one bit late.
TEST(SolidHistoryReader, SweepTwistReferenceBeforeTheTransformFlags) {
  struct Case {
    Vector3 twist;
    bool sweep_computed;
    bool path_computed;
  };
  for (const Case& c : {Case{{0.0, 0.0, 0.0}, true, true}, Case{{0.5, -2.0, 1.0}, false, true},
                        Case{{1.0, 1.0, 1.0}, true, false}}) {
    SCOPED_TRACE(c.twist.x);
    RecordBuilder b(DwgVersion::AC1027);
    write_header(b);
    b.main.write_bit_long(0);
    b.main.write_bit_long(0);
    b.main.write_bd_point(0.0, 0.0, 1.0);
    for (int i = 0; i < 6; ++i) b.main.write_bit_double(0.0);
    b.main.write_bit(true);
    b.main.write_bit_short(2);
    b.main.write_bit_short(2);
    b.main.write_bit(true);
    b.main.write_bit(false);
    b.main.write_bit(true);
    b.main.write_bd_point(c.twist.x, c.twist.y, c.twist.z);
    b.main.write_bit(c.sweep_computed);
    b.main.write_bit(c.path_computed);
    for (int i = 0; i < 32; ++i) b.main.write_bit_double(i == 0 || i == 16 ? 1.0 : 0.0);
    b.main.write_bit_long(0);  // no sweep profile
    b.main.write_bit_long(0);  // no path profile
    MergedReader r;
    const auto out = read_history_record(b, "ACSH_SWEEP_CLASS", &r);
    const auto& sweep = std::get<HistorySweepBase>(std::get<ShNodeRecord>(*out).body);
    EXPECT_TRUE(sweep.base_point_set);
    EXPECT_EQ(sweep.twist_reference, c.twist);
    EXPECT_EQ(sweep.sweep_transform_computed, c.sweep_computed);
    EXPECT_EQ(sweep.path_transform_computed, c.path_computed);
    EXPECT_EQ(sweep.sweep_transform[0], 1.0);
    EXPECT_EQ(sweep.path_transform[0], 1.0);
    EXPECT_EQ(sweep.sweep_profile, std::nullopt);
    EXPECT_EQ(r.first_stream_error(), std::nullopt);
  }
}

TEST(SolidHistoryReader, LoftProfileLists) {
  // An embedded LINE profile: three 3BD.
  BitWriter line(DwgVersion::AC1018, CodePage::windows_1252());
  line.write_bd_point(0.0, 0.0, 0.0);
  line.write_bd_point(1.0, 0.0, 0.0);
  line.write_bd_point(0.0, 0.0, 1.0);
  const std::uint64_t line_bits = line.bit_position();
  const std::vector<std::uint8_t> line_bytes = line.to_bytes();

  RecordBuilder b(DwgVersion::AC1018);
  write_header(b);
  b.main.write_bit_long(2);  // cross sections: a LINE and a profile of type 0
  b.main.write_bit_long(19);
  b.main.write_bit_long(static_cast<std::int32_t>(line_bits));
  BitReader copy = BitReader::over_copy(line_bytes, DwgVersion::AC1018);
  for (std::uint64_t i = 0; i < line_bits; ++i) b.main.write_bit(copy.read_bit());
  b.main.write_bit_long(0);
  b.main.write_bit_long(1000000);  // guide count refused
  b.main.write_bit_long(0);        // the path: nothing
  MergedReader r;
  const auto out = read_history_record(b, "ACSH_LOFT_CLASS", &r);
  const auto& loft = std::get<ShLoftBody>(std::get<ShNodeRecord>(*out).body);
  ASSERT_EQ(loft.cross_sections.size(), 1u);
  EXPECT_EQ(loft.cross_sections[0].type_code, 19);
  EXPECT_TRUE(std::holds_alternative<EmbeddedEntity>(loft.cross_sections[0].value));
  EXPECT_TRUE(loft.guides.empty());
  EXPECT_EQ(loft.path, std::nullopt);
  ASSERT_TRUE(r.first_stream_error().has_value());
  EXPECT_NE(r.first_stream_error()->text().find("Invalid DWG array count 1000000"), std::string::npos);
}

// Many body profiles that look like the inline form up to its version word
// and then fail the tag: each attempt looks at the tag alone, so the record
// reads in time linear in its size instead of copying the rest of the record
// once per profile.
TEST(SolidHistoryReader, RejectedInlineProfilesDoNotCopyTheRestOfTheRecord) {
  constexpr std::int32_t kProfiles = 60000;
  RecordBuilder b(DwgVersion::AC1018);
  write_header(b);
  b.main.write_bit_long(kProfiles);
  for (std::int32_t i = 0; i < kProfiles; ++i) {
    b.main.write_bit_long(37);
    // Read again as the embedded form: a BL of code 1 whose byte is 64, then
    // the 64 entity bits.
    b.main.write_bit(false);
    b.main.write_bit(true);
    b.main.write_bit_short(2);
    for (int k = 0; k < 62; ++k) b.main.write_bit(false);
  }
  const TimedLoftRead read = finish_and_read_loft(b);
  const MergedReader& r = read.reader;
  const double seconds = read.seconds;
  const ShLoftBody& loft = read.loft;
  EXPECT_EQ(loft.lofting_type, 9);
  EXPECT_EQ(loft.draft[3], 0.5);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
  EXPECT_LT(seconds, 5.0);
}

TEST(SolidHistoryReader, BooleanFilletAndChamferBodies) {
  RecordBuilder b(DwgVersion::AC1027);
  write_header(b);
  b.main.write_bit_long(1);
  b.main.write_bit_long(2);
  b.main.write_raw_char(3);
  b.main.write_bit_long(7);
  b.main.write_bit_long(8);
  auto out = read_history_record(b, "ACSH_BOOLEAN_CLASS");
  EXPECT_EQ(std::get<ShBooleanBody>(std::get<ShNodeRecord>(*out).body), (ShBooleanBody{1, 2, 3, 7, 8}));

  RecordBuilder f(DwgVersion::AC1027);
  write_header(f);
  f.main.write_bit_long(1);
  f.main.write_bit_long(2);
  f.main.write_bit_long(3);
  f.main.write_bit_long(2);
  f.main.write_bit_long(10);
  f.main.write_bit_long(11);
  for (int list = 0; list < 3; ++list) {
    f.main.write_bit_long(1);
    f.main.write_bit_double(0.5 + list);
  }
  MergedReader r;
  out = read_history_record(f, "ACSH_FILLET_CLASS", &r);
  const auto& fillet = std::get<ShFilletBody>(std::get<ShNodeRecord>(*out).body);
  EXPECT_EQ(fillet.items94, (std::vector<std::int32_t>{10, 11}));
  EXPECT_EQ(fillet.values43, (std::vector<double>{2.5}));
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

// The profile of a revolve node, written by `write_profile` after the fixed
// fields; a sentinel BS follows the profile.
struct ProfileCase {
  const char* name;
  std::function<void(RecordBuilder&)> write_profile;
  std::function<void(const std::optional<SurfaceProfile>&)> check;
};

void write_revolve_fields(RecordBuilder& b) {
  write_header(b);
  b.main.write_bit_long(1);
  b.main.write_bit_long(2);
  b.main.write_bd_point(0.0, 0.0, 0.0);
  b.main.write_bd_point(0.0, 0.0, 1.0);
  for (int i = 0; i < 6; ++i) b.main.write_bit_double(0.0);
  b.main.write_bit(false);
  b.main.write_bit(false);
}

std::vector<std::uint8_t> sab_bytes() {
  AcisModel model;
  return write_sab(model);
}

class HistoryProfileCases : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(HistoryProfileCases, ReadsTheProfileAndStopsAfterIt) {
  const ProfileCase& c = GetParam();
  RecordBuilder b(DwgVersion::AC1027);
  write_revolve_fields(b);
  c.write_profile(b);
  b.main.write_bit_short(77);
  MergedReader r;
  const auto out = read_history_record(b, "ACSH_REVOLVE_CLASS", &r);
  const auto& revolve = std::get<ShRevolveBody>(std::get<ShNodeRecord>(*out).body);
  c.check(revolve.profile);
  EXPECT_EQ(r.read_bit_short(), 77);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

const ProfileCase kProfileCases[] = {
    {"TypeZeroIsNothing", [](RecordBuilder& b) { b.main.write_bit_long(0); },
     [](const std::optional<SurfaceProfile>& p) { EXPECT_EQ(p, std::nullopt); }},
    {"EmptyPolylineIsEmptyAcisText",
     [](RecordBuilder& b) {
       b.main.write_bit_long(15);
       b.main.write_bit(true);
     },
     [](const std::optional<SurfaceProfile>& p) {
       ASSERT_TRUE(p.has_value());
       EXPECT_EQ(p->type_code, 15);
       ASSERT_TRUE(std::holds_alternative<AcisData>(p->value));
       EXPECT_TRUE(std::get<AcisData>(p->value).is_empty());
     }},
    {"BodyWithFirstBitSetReadsTheBitLengthFromThatBit",
     [](RecordBuilder& b) {
       b.main.write_bit_long(37);
       b.main.write_2bits(2);  // a BL of 0 whose first bit is 1: no entity bits
     },
     [](const std::optional<SurfaceProfile>& p) { EXPECT_EQ(p, std::nullopt); }},
    {"BodyNotInlineIsReadAsEntityBits",
     [](RecordBuilder& b) {
       b.main.write_bit_long(38);
       b.main.write_bit_long(40);  // bit length, then 40 bits of entity data
       for (int i = 0; i < 5; ++i) b.main.write_raw_char(0x5A);
     },
     [](const std::optional<SurfaceProfile>& p) {
       ASSERT_TRUE(p.has_value());
       EXPECT_EQ(p->type_code, 38);
       EXPECT_TRUE(std::holds_alternative<EmbeddedEntity>(p->value));
     }},
    {"BodyWithTooFewBitsLeftIsReadAsEntityBits",
     [](RecordBuilder& b) {
       b.main.write_bit_long(38);
       // Read again as the embedded form: a BL of code 1 whose byte is 64,
       // then the 64 entity bits, of which the sentinel leaves fewer than
       // 128 after the version word.
       b.main.write_bit(false);
       b.main.write_bit(true);
       b.main.write_bit_short(2);
       for (int k = 0; k < 62; ++k) b.main.write_bit(false);
     },
     [](const std::optional<SurfaceProfile>& p) {
       ASSERT_TRUE(p.has_value());
       EXPECT_EQ(p->type_code, 38);
       EXPECT_TRUE(std::holds_alternative<EmbeddedEntity>(p->value));
     }},
    {"SolidInlineAsBinaryAcis",
     [](RecordBuilder& b) {
       b.main.write_bit_long(38);
       b.main.write_bit(false);
       b.main.write_bit(true);
       b.main.write_bit_short(2);
       b.main.write_raw_bytes(sab_bytes());
     },
     [](const std::optional<SurfaceProfile>& p) {
       ASSERT_TRUE(p.has_value());
       EXPECT_EQ(p->type_code, 38);
       ASSERT_TRUE(std::holds_alternative<AcisData>(p->value));
       const AcisData& acis = std::get<AcisData>(p->value);
       EXPECT_TRUE(acis.is_binary);
       EXPECT_EQ(acis.version, 2u);
       EXPECT_EQ(acis.sab_data, sab_bytes());
     }},
    {"RegionInlineBecomesARegionEntity",
     [](RecordBuilder& b) {
       b.main.write_bit_long(37);
       b.main.write_bit(false);
       b.main.write_bit(false);
       b.main.write_bit_short(2);
       b.main.write_raw_bytes(sab_bytes());
     },
     [](const std::optional<SurfaceProfile>& p) {
       ASSERT_TRUE(p.has_value());
       const auto* record = std::get_if<EmbeddedEntity>(&p->value);
       ASSERT_NE(record, nullptr);
       const auto* entity = std::get_if<CadEntity>(record);
       ASSERT_NE(entity, nullptr);
       const Region* region = entity->get_if<Region>();
       ASSERT_NE(region, nullptr);
       EXPECT_EQ(region->acis.sab_data, sab_bytes());
     }},
};

// A body profile whose first bit is 1 but whose following bits would pass as
// the inline form: the form is refused on that bit alone, and the bit length
// is read from it (bits 1, 0: a BL of 0, so no entity bits).
TEST(SolidHistoryReader, BodyWithFirstBitSetIsNotTakenInline) {
  RecordBuilder b(DwgVersion::AC1027);
  write_revolve_fields(b);
  b.main.write_bit_long(37);
  b.main.write_bit(true);
  b.main.write_bit(false);
  b.main.write_bit_short(2);
  b.main.write_raw_bytes(sab_bytes());
  MergedReader r;
  const auto out = read_history_record(b, "ACSH_REVOLVE_CLASS", &r);
  const auto& revolve = std::get<ShRevolveBody>(std::get<ShNodeRecord>(*out).body);
  EXPECT_EQ(revolve.profile, std::nullopt);
  EXPECT_EQ(r.read_bit_short(), 2);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Profiles, HistoryProfileCases, ::testing::ValuesIn(kProfileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Many body profiles stored inline: each parse copies about its own SAB data
// rather than the rest of the record, so a long loft reads in time linear in
// its size.
TEST(SolidHistoryReader, ManyInlineProfilesReadInLinearTime) {
  constexpr std::int32_t kProfiles = 20000;
  const std::vector<std::uint8_t> sab = sab_bytes();
  RecordBuilder b(DwgVersion::AC1018);
  write_header(b);
  b.main.write_bit_long(kProfiles);
  for (std::int32_t i = 0; i < kProfiles; ++i) {
    b.main.write_bit_long(i % 2 == 0 ? 38 : 39);
    b.main.write_bit(false);
    b.main.write_bit(true);
    b.main.write_bit_short(2);
    b.main.write_raw_bytes(sab);
  }
  const TimedLoftRead read = finish_and_read_loft(b);
  const MergedReader& r = read.reader;
  const double seconds = read.seconds;
  const ShLoftBody& loft = read.loft;
  ASSERT_EQ(loft.cross_sections.size(), static_cast<std::size_t>(kProfiles));
  EXPECT_EQ(loft.cross_sections.back().type_code, 39);
  EXPECT_EQ(std::get<AcisData>(loft.cross_sections.back().value).sab_data, sab);
  EXPECT_EQ(loft.lofting_type, 9);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
  EXPECT_LT(seconds, 10.0);
}

// Many body profiles that carry the SAB tag but whose data claims a text far
// longer than the record. Each is rejected and read again in the embedded
// form, whose bit length (64, taken from the version word) ends inside the
// tag; the tag's own bits then read as a profile of type 114 with 229 entity
// bits, which end right where the next tagged profile begins. The copies that
// such rejected profiles make are bounded, so the record reads in time linear
// in its size.
TEST(SolidHistoryReader, RejectedTaggedProfilesDoNotCopyTheRestOfTheRecord) {
  constexpr std::int32_t kTagged = 20000;
  std::vector<std::uint8_t> junk(36, 0);
  const std::string_view tag = "ASM BinaryFile";
  std::copy(tag.begin(), tag.end(), junk.begin());
  junk[31] = 9;  // a text whose four-byte length runs past the end
  std::fill(junk.begin() + 32, junk.end(), 0xFF);
  RecordBuilder b(DwgVersion::AC1018);
  write_header(b);
  b.main.write_bit_long(2 * kTagged);
  for (std::int32_t i = 0; i < kTagged; ++i) {
    b.main.write_bit_long(37);
    b.main.write_bit(false);
    b.main.write_bit(true);
    b.main.write_bit_short(2);
    b.main.write_raw_bytes(junk);
    // The rest of the type-114 profile's entity bits.
    for (int k = 0; k < 23; ++k) b.main.write_bit(false);
  }
  const TimedLoftRead read = finish_and_read_loft(b);
  const MergedReader& r = read.reader;
  const double seconds = read.seconds;
  const ShLoftBody& loft = read.loft;
  EXPECT_EQ(loft.lofting_type, 9);
  EXPECT_EQ(loft.draft[3], 0.5);
  EXPECT_EQ(r.first_stream_error(), std::nullopt);
  EXPECT_LT(seconds, 10.0);
}

// SAB bytes of an exact size: the header of an empty model, records of one
// padding text each ("pad", a text with a two-byte length) and, when asked,
// the end marker. Each padding record takes 9 bytes plus its text.
constexpr std::uint8_t kEndMarker[] = {14, 3, 'E', 'n', 'd', 14, 2, 'o', 'f', 14, 4, 'A', 'C',
                                       'I', 'S', 13, 4, 'd', 'a', 't', 'a'};

std::vector<std::uint8_t> sab_header() {
  std::vector<std::uint8_t> bytes = sab_bytes();
  const std::size_t marker = sizeof(kEndMarker);
  EXPECT_TRUE(bytes.size() > marker && std::equal(std::begin(kEndMarker), std::end(kEndMarker), bytes.end() - marker));
  bytes.resize(bytes.size() - marker);
  return bytes;
}

void append_padding_record(std::vector<std::uint8_t>& bytes, std::size_t record_size) {
  const std::size_t text = record_size - 9;
  for (std::uint8_t b : {std::uint8_t{13}, std::uint8_t{3}, std::uint8_t{'p'}, std::uint8_t{'a'}, std::uint8_t{'d'},
                         std::uint8_t{8}, static_cast<std::uint8_t>(text), static_cast<std::uint8_t>(text >> 8)})
    bytes.push_back(b);
  bytes.insert(bytes.end(), text, std::uint8_t{'x'});
  bytes.push_back(17);
}

// Inline body profiles whose SAB data ends around the sizes at which the
// reader widens what it parses: each reads as a parse of all the bytes left
// in the record does, accepted up to its end marker (the stream then just
// after it) or rejected and read as entity bits.
TEST(SolidHistoryReader, InlineProfilesEndingAroundTheParsedWindowReadAsAWholeParse) {
  struct Case {
    const char* name;
    std::vector<std::size_t> records;  // sizes of the padding records
    bool marker;                       // end marker after the records
    std::vector<std::uint8_t> after;   // bytes after the records (and marker)
    std::size_t accepted;              // SAB bytes kept; 0: rejected
  };
  const std::size_t head = sab_header().size();
  const std::size_t marker = sizeof(kEndMarker);
  const std::size_t to_4096 = 4096 - head - marker;  // one record that puts the marker's end at 4096
  const Case cases[] = {
      {"MarkerEndsOneByteBefore", {to_4096 - 1}, true, {}, 4095},
      {"MarkerEndsAtTheEnd", {to_4096}, true, {}, 4096},
      {"MarkerEndsOneBytePast", {to_4096 + 1}, true, {}, 4097},
      // The marker's first name part ends at 4096: the next type byte lies
      // beyond the first bytes parsed.
      {"MarkerCutAfterItsFirstPart", {to_4096 + marker - 5}, true, {}, head + to_4096 + 2 * marker - 5},
      {"MarkerInTheThirdWidening", {9000, 9000}, true, {}, head + 18000 + marker},
      // Records fill the first 4096 bytes exactly; a parse of those alone
      // ends without a marker, the whole parse goes on to the later ones.
      {"RecordsEndAtTheEndThenMore", {to_4096 + marker, 300}, true, {}, head + to_4096 + marker + 300 + marker},
      // The same, but the byte after the first 4096 is no SAB type: the whole
      // parse fails, so the profile is read as entity bits.
      {"RecordsEndAtTheEndThenABadByte", {to_4096 + marker}, false, {1, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> sab = sab_header();
    for (std::size_t size : c.records) append_padding_record(sab, size);
    if (c.marker) sab.insert(sab.end(), std::begin(kEndMarker), std::end(kEndMarker));
    sab.insert(sab.end(), c.after.begin(), c.after.end());
    RecordBuilder b(DwgVersion::AC1027);
    write_revolve_fields(b);
    b.main.write_bit_long(38);
    b.main.write_bit(false);
    b.main.write_bit(true);
    b.main.write_bit_short(2);
    b.main.write_raw_bytes(sab);
    b.main.write_bit_short(77);
    for (int k = 0; k < 64; ++k) b.main.write_raw_char(0xEE);  // more record after the profile
    MergedReader r;
    const auto out = read_history_record(b, "ACSH_REVOLVE_CLASS", &r);
    const auto& profile = std::get<ShRevolveBody>(std::get<ShNodeRecord>(*out).body).profile;
    ASSERT_TRUE(profile.has_value()) << c.name;
    if (c.accepted == 0) {
      EXPECT_TRUE(std::holds_alternative<EmbeddedEntity>(profile->value)) << c.name;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<AcisData>(profile->value)) << c.name;
    const std::vector<std::uint8_t>& kept = std::get<AcisData>(profile->value).sab_data;
    EXPECT_EQ(kept.size(), c.accepted) << c.name;
    EXPECT_TRUE(kept == std::vector<std::uint8_t>(sab.begin(), sab.begin() + static_cast<std::ptrdiff_t>(c.accepted)))
        << c.name;
    EXPECT_EQ(r.read_bit_short(), 77) << c.name;
    EXPECT_EQ(r.first_stream_error(), std::nullopt) << c.name;
  }
}

TEST(SolidHistoryReader, BrepNodeReadsModelerData) {
  RecordBuilder b(DwgVersion::AC1018);
  write_header(b);
  b.main.write_bit(true);  // empty ACIS data
  MergedReader r;
  const auto out = read_history_record(b, "ACSH_BREP_CLASS", &r);
  ASSERT_TRUE(out.has_value());
  const auto& brep = std::get<ShBrepBody>(std::get<ShNodeRecord>(*out).body);
  EXPECT_TRUE(brep.modeler.acis_empty);
}

TEST(SolidHistoryReader, TruncatedProfileLeavesTheErrorInTheStream) {
  RecordBuilder b(DwgVersion::AC1018);
  write_revolve_fields(b);
  b.main.write_bit_long(19);
  b.main.write_bit_long(5000);  // more entity bits than the record holds
  MergedReader r;
  const auto out = read_history_record(b, "ACSH_REVOLVE_CLASS", &r);
  const auto& revolve = std::get<ShRevolveBody>(std::get<ShNodeRecord>(*out).body);
  EXPECT_EQ(revolve.profile, std::nullopt);
  EXPECT_TRUE(r.first_stream_error().has_value());
}

}  // namespace
}  // namespace kestrand
