// Surface bodies (second ACIS block, isolines, kind data, profiles and
// matrices) and the RTEXT and ARCALIGNEDTEXT bodies.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "io/dwg/dwg_stream_readers/object_reader.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/modeler_fields_p.h"
#include "io/dwg/dwg_stream_readers/object_reader/entities/surface_records.h"
#include "io/dwg/entities/entity_record_builder.h"
#include "support/acis_sab.h"
#include "support/acis_sat.h"

namespace kestrand {
namespace {

using testing_support::EntityRecordBuilder;
using testing_support::error_of;

// Modeler data without ACIS data or wireframe (AC1018: two bits and the
// trailing bit).
void write_empty_modeler(BitWriter& w) {
  w.write_bit(true);
  w.write_bit(false);
  w.write_bit(true);
}

TEST(SurfaceReader, MatrixIsKeptColumnByColumn) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  for (int i = 1; i <= 16; ++i) b.main.write_bit_double(i);
  MergedReader r = b.reader();
  const ColumnMajorMatrix m = DwgObjectReader::read_matrix16(r);
  EXPECT_EQ(m, (ColumnMajorMatrix{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
}

TEST(SurfaceReader, IsolinesFollowTheModelerDataAndNurbsFieldsByRelease) {
  for (const DwgVersion version : {DwgVersion::AC1024, DwgVersion::AC1027}) {
    SCOPED_TRACE(static_cast<int>(version));
    EntityRecordBuilder b(version);
    BitWriter& w = b.main;
    if (version == DwgVersion::AC1024) {
      write_empty_modeler(w);
      w.write_bit_long(0);  // spare BL (no SAB version)
    } else {
      w.write_bit(false);   // no wireframe (AC1027: no first bit)
      w.write_bit_long(0);  // spare BL
      w.write_bit(false);
      w.write_bit_long(0);
      w.write_bit_short(0);
      w.write_bit_short(0);
      w.write_raw_bytes(std::vector<std::uint8_t>(8, 0));
      w.write_bit_long(0);
    }
    w.write_bit_short(6);
    w.write_bit_short(8);
    if (version == DwgVersion::AC1027) {
      w.write_bit_short(3);
      w.write_bit(true);
      for (int i = 0; i < 4; ++i) w.write_bd_point(i, 0.0, 0.0);
    }
    MergedReader r = b.reader();
    const SurfaceRecord s = DwgObjectReader::read_surface(r, b.version_class(), version, false, 6);
    EXPECT_EQ(s.u_isolines, 6);
    EXPECT_EQ(s.v_isolines, 8);
    const auto& nurbs = std::get<6>(s.kind_data);
    EXPECT_EQ(nurbs.option, version == DwgVersion::AC1027 ? 3 : 0);
    EXPECT_EQ(nurbs.points[3].x, version == DwgVersion::AC1027 ? 3.0 : 0.0);
    EXPECT_FALSE(s.modeler.trailing_acis.has_value());
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

// A stored SAT block of one line ("700 0 1 0").
void write_sat_block(BitWriter& w) {
  w.write_bit(false);
  w.write_bit_short(1);
  const std::string text = "700 0 1 0\n";
  w.write_bit_long(static_cast<std::int32_t>(text.size()));
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    w.write_raw_char(byte > 32 ? static_cast<std::uint8_t>(159 - byte) : byte);
  }
  w.write_bit_long(0);
}

TEST(SurfaceReader, SecondAcisBlockOnlyWithPlausibleIsolines) {
  for (const std::int16_t u : {4, 1000}) {
    SCOPED_TRACE(u);
    EntityRecordBuilder b(DwgVersion::AC1018);
    write_empty_modeler(b.main);
    write_sat_block(b.main);
    b.main.write_bit_short(u);
    b.main.write_bit_short(4);
    MergedReader r = b.reader();
    const SurfaceRecord s = DwgObjectReader::read_surface(r, b.version_class(), b.version, false, 0);
    if (u == 4) {
      ASSERT_TRUE(s.modeler.trailing_acis.has_value());
      EXPECT_EQ(s.modeler.trailing_acis->sat_text, "700 0 1 0\n");
      EXPECT_EQ(s.u_isolines, 4);
      EXPECT_EQ(r.main_bits_remaining(), 0u);
    } else {
      // The block is dropped and the counts are read from where it began.
      EXPECT_FALSE(s.modeler.trailing_acis.has_value());
      MergedReader twin = b.reader();
      DwgObjectReader::read_modeler_common(twin, b.version_class(), b.version, false, false, false, false, 0);
      const auto u_at_block = static_cast<std::uint16_t>(twin.read_bit_short());
      const auto v_at_block = static_cast<std::uint16_t>(twin.read_bit_short());
      EXPECT_EQ(s.u_isolines, u_at_block);
      EXPECT_EQ(s.v_isolines, v_at_block);
      EXPECT_EQ(r.main().bit_position(), twin.main().bit_position());
    }
  }
}

TEST(SurfaceReader, LoftProfilesAndPath) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  BitWriter& w = b.main;
  write_empty_modeler(w);
  w.write_bit_short(4);
  w.write_bit_short(4);
  for (int i = 0; i < 16; ++i) w.write_bit_double(i % 5 == 0 ? 1.0 : 0.0);
  w.write_bit_short(3);  // cross sections
  w.write_bit_short(0);  // guides
  w.write_bit(false);    // no path
  for (int i = 0; i < 4; ++i) w.write_bit_double(0.0);
  for (int i = 0; i < 8; ++i) w.write_bit(i == 1);
  w.write_bit_long(2);
  // A LINE profile of 3 x 3BD (all zero: 3 x 6 bits).
  w.write_bit_long(19);
  w.write_bit_long(18);
  for (int i = 0; i < 9; ++i) w.write_2bits(2);
  // A profile whose bit length is zero: read, but nothing.
  w.write_bit_long(19);
  w.write_bit_long(0);
  // A 3D polyline profile without ACIS data.
  w.write_bit_long(16);
  w.write_bit(true);
  MergedReader r = b.reader();
  const SurfaceRecord s = DwgObjectReader::read_surface(r, b.version_class(), b.version, false, 3);
  const auto& loft = std::get<3>(s.kind_data);
  EXPECT_TRUE(loft.no_twist);
  EXPECT_EQ(loft.plane_normal_lofting, 2);
  ASSERT_EQ(loft.cross_sections.size(), 2u);
  EXPECT_EQ(loft.cross_sections[0].type_code, 19);
  const auto* line = std::get_if<EmbeddedEntity>(&loft.cross_sections[0].value);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(std::holds_alternative<CadEntity>(*line));
  EXPECT_EQ(loft.cross_sections[1].type_code, 16);
  const auto* acis = std::get_if<AcisData>(&loft.cross_sections[1].value);
  ASSERT_NE(acis, nullptr);
  EXPECT_TRUE(acis->sat_text.empty());
  EXPECT_FALSE(acis->is_binary);
  EXPECT_FALSE(loft.path.has_value());
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  EXPECT_EQ(error_of(r), "");
}

// A refused bit length leaves that profile out and fails the stream: the
// profiles read before it stay, nothing after it is taken from the zeros a
// failed stream reads.
TEST(SurfaceReader, LoftKeepsProfilesBeforeARefusedOne) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  BitWriter& w = b.main;
  write_empty_modeler(w);
  w.write_bit_short(4);
  w.write_bit_short(4);
  for (int i = 0; i < 16; ++i) w.write_bit_double(0.0);
  w.write_bit_short(3);  // cross sections
  w.write_bit_short(0);  // guides
  w.write_bit(false);    // no path
  for (int i = 0; i < 4; ++i) w.write_bit_double(0.0);
  for (int i = 0; i < 8; ++i) w.write_bit(false);
  w.write_bit_long(0);
  w.write_bit_long(19);  // a LINE profile of 3 x 3BD, all zero
  w.write_bit_long(18);
  for (int i = 0; i < 9; ++i) w.write_2bits(2);
  w.write_bit_long(19);         // a LINE profile whose bit length is refused
  w.write_bit_long(1000000);
  w.write_bit_long(16);  // a 3D polyline profile without ACIS data
  w.write_bit(true);
  MergedReader r = b.reader();
  const SurfaceRecord s = DwgObjectReader::read_surface(r, b.version_class(), b.version, false, 3);
  const auto& loft = std::get<3>(s.kind_data);
  ASSERT_EQ(loft.cross_sections.size(), 1u);
  EXPECT_EQ(loft.cross_sections[0].type_code, 19);
  EXPECT_NE(error_of(r).find("Invalid DWG array count 1000000"), std::string::npos) << error_of(r);
}

// Swept surface: sweep options, the sweep-entity and path-entity matrices,
// then the two profiles.
TEST(SurfaceReader, SweptMatricesThenProfiles) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  BitWriter& w = b.main;
  write_empty_modeler(w);
  w.write_bit_short(4);
  w.write_bit_short(4);
  for (int i = 0; i < 6; ++i) w.write_bit_double(0.0);
  w.write_bit(false);
  w.write_bit_short(0);
  w.write_bit_short(0);
  for (int i = 0; i < 3; ++i) w.write_bit(false);
  w.write_bd_point(0.0, 0.0, 0.0);
  w.write_bit(false);
  w.write_bit(false);
  for (int i = 0; i < 32; ++i) w.write_bit_double(0.0);
  for (int i = 1; i <= 16; ++i) w.write_bit_double(200 + i);  // sweep entity
  for (int i = 1; i <= 16; ++i) w.write_bit_double(300 + i);  // path entity
  w.write_bit_long(15);  // sweep entity: 2D polyline without ACIS data
  w.write_bit(true);
  w.write_bit_long(16);  // path entity: 3D polyline without ACIS data
  w.write_bit(true);
  MergedReader r = b.reader();
  const SurfaceRecord s = DwgObjectReader::read_surface(r, b.version_class(), b.version, false, 5);
  const auto& swept = std::get<5>(s.kind_data);
  EXPECT_EQ(swept.sweep_entity_transform[1], 205.0);
  EXPECT_EQ(swept.path_entity_transform[1], 305.0);
  ASSERT_TRUE(swept.sweep_entity.has_value());
  ASSERT_TRUE(swept.path_entity.has_value());
  EXPECT_EQ(swept.sweep_entity->type_code, 15);
  EXPECT_EQ(swept.path_entity->type_code, 16);
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  EXPECT_EQ(error_of(r), "");
}

// Many polyline profiles whose ACIS data names format version 2 but holds no
// SAB header, ahead of a large rest of the record. Each rejected block looks
// at the header alone, so the loft reads in time linear in the record's size
// instead of copying the rest of the record once per profile.
TEST(SurfaceReader, RejectedSabProfilesDoNotCopyTheRestOfTheRecord) {
  constexpr int kUnits = 16000;
  EntityRecordBuilder b(DwgVersion::AC1018);
  BitWriter& w = b.main;
  write_empty_modeler(w);
  w.write_bit_short(4);
  w.write_bit_short(4);
  for (int i = 0; i < 16; ++i) w.write_bit_double(0.0);
  w.write_bit_short(2 * kUnits);  // cross sections
  w.write_bit_short(0);           // guides
  w.write_bit(false);             // no path
  for (int i = 0; i < 4; ++i) w.write_bit_double(0.0);
  for (int i = 0; i < 8; ++i) w.write_bit(false);
  w.write_bit_long(0);
  for (int i = 0; i < kUnits; ++i) {
    w.write_bit_long(16);   // a 3D polyline profile with ACIS data
    w.write_bit(false);
    w.write_bit(false);     // ACIS: spare bit, format version 2 (BS code 1)
    w.write_2bits(1);
    w.write_raw_char(2);
    // No SAB header follows: the block is refused and the stream goes back to
    // its spare bit, where the next profile reads an RL type code of 0x81 and
    // a bit length of 0.
    for (int k = 0; k < 23; ++k) w.write_bit(false);
    w.write_2bits(2);
  }
  w.write_raw_bytes(std::vector<std::uint8_t>(1 << 20, 0));
  MergedReader r = b.reader();
  const auto started = std::chrono::steady_clock::now();
  const SurfaceRecord s = DwgObjectReader::read_surface(r, b.version_class(), b.version, false, 3);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const auto& loft = std::get<3>(s.kind_data);
  ASSERT_EQ(loft.cross_sections.size(), static_cast<std::size_t>(kUnits));
  EXPECT_EQ(loft.cross_sections.back().type_code, 16);
  EXPECT_EQ(error_of(r), "");
  EXPECT_LT(seconds, 3.0);
}

// SAB blocks whose header is sound but whose first header string claims to
// run far past the record, read again and again as a loft's profile lists
// can: with one copy budget for the record the refusals stop copying the rest
// of the record once the budget is spent, and every one still gives nothing
// with the stream back where the block began.
TEST(SurfaceReader, RefusedSabBlocksSpendOneCopyBudget) {
  constexpr int kBlocks = 6000;
  EntityRecordBuilder b(DwgVersion::AC1018);
  BitWriter& w = b.main;
  w.write_bit(false);  // spare bit, format version 2 (BS code 1)
  w.write_2bits(1);
  w.write_raw_char(2);
  std::vector<std::uint8_t> head{'A', 'C', 'I', 'S', ' ', 'B', 'i', 'n', 'a', 'r', 'y', 'F', 'i', 'l', 'e'};
  head.resize(head.size() + 16, 0);
  const std::vector<std::uint8_t> string_start{9, 0x00, 0xFF, 0xFF, 0x7F};  // a 2 GB string
  head.insert(head.end(), string_start.begin(), string_start.end());
  w.write_raw_bytes(head);
  w.write_raw_bytes(std::vector<std::uint8_t>(1 << 20, 0));
  MergedReader r = b.reader();
  const std::int64_t start = r.main().bit_position();
  modeler_fields::AcisCopyBudget budget = modeler_fields::acis_copy_budget(r);
  const auto started = std::chrono::steady_clock::now();
  int accepted = 0;
  for (int i = 0; i < kBlocks; ++i) {
    if (modeler_fields::read_acis_data_within(r, 0, 0, &budget)) ++accepted;
    ASSERT_EQ(r.main().bit_position(), start);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(accepted, 0);
  EXPECT_EQ(budget.left, 0u);
  EXPECT_EQ(error_of(r), "");
  EXPECT_LT(seconds, 3.0);
}

// A truncated SAB block read over windows that double from 4 KiB up to the
// bytes available: the copy count is what the windows copied, no more, since
// the record's copy budget is spent by it.
TEST(SurfaceReader, SabWindowCountsTheBytesItCopied) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  BitWriter& w = b.main;
  std::vector<std::uint8_t> head{'A', 'C', 'I', 'S', ' ', 'B', 'i', 'n', 'a', 'r', 'y', 'F', 'i', 'l', 'e'};
  head.resize(head.size() + 16, 0);
  const std::vector<std::uint8_t> string_start{9, 0x00, 0xFF, 0xFF, 0x7F};  // a 2 GB string
  head.insert(head.end(), string_start.begin(), string_start.end());
  w.write_raw_bytes(head);
  w.write_raw_bytes(std::vector<std::uint8_t>(20000, 0));
  MergedReader r = b.reader();
  const std::int64_t start = r.main().bit_position();
  struct Case {
    std::uint64_t available;
    std::uint64_t copied;
  };
  for (const Case c : {Case{100, 100}, Case{4096, 4096}, Case{10000, 4096 + 8192 + 10000}}) {
    const modeler_fields::SabWindowRead read = modeler_fields::read_sab_window(r.main(), start, c.available);
    EXPECT_FALSE(read.end_position) << c.available;
    EXPECT_EQ(read.bytes.size(), c.available);
    EXPECT_EQ(read.copied, c.copied) << c.available;
  }
  EXPECT_EQ(error_of(r), "");
}

// Many polyline profiles stored as SAB data ahead of a large rest of the
// record: each block copies about its own bytes, not the rest of the record,
// and still ends where its data ends.
TEST(SurfaceReader, ManySabProfilesReadInLinearTime) {
  auto model = parse_sat(
      "700 0 1 0\n@8 kestrand @8 ACIS 7.0 @24 Thu Jan 01 00:00:00 2023\n1 1e-06 1e-10\n"
      "body $-1 -1 $-1 $-1 $-1 $-1 #\nEnd-of-ACIS-data\n");
  ASSERT_TRUE(model.ok());
  const std::vector<std::uint8_t> sab = write_sab(*model);
  constexpr int kProfiles = 4000;
  EntityRecordBuilder b(DwgVersion::AC1018);
  BitWriter& w = b.main;
  write_empty_modeler(w);
  w.write_bit_short(4);
  w.write_bit_short(4);
  for (int i = 0; i < 16; ++i) w.write_bit_double(0.0);
  w.write_bit_short(kProfiles);  // cross sections
  w.write_bit_short(0);          // guides
  w.write_bit(false);            // no path
  for (int i = 0; i < 4; ++i) w.write_bit_double(0.0);
  for (int i = 0; i < 8; ++i) w.write_bit(false);
  w.write_bit_long(0);
  for (int i = 0; i < kProfiles; ++i) {
    w.write_bit_long(16);
    w.write_bit(false);
    w.write_bit(false);
    w.write_bit_short(2);
    w.write_raw_bytes(sab);
  }
  w.write_bit_short(77);
  w.write_raw_bytes(std::vector<std::uint8_t>(1 << 20, 0));
  MergedReader r = b.reader();
  const auto started = std::chrono::steady_clock::now();
  const SurfaceRecord s = DwgObjectReader::read_surface(r, b.version_class(), b.version, false, 3);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const auto& loft = std::get<3>(s.kind_data);
  ASSERT_EQ(loft.cross_sections.size(), static_cast<std::size_t>(kProfiles));
  const auto* last = std::get_if<AcisData>(&loft.cross_sections.back().value);
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->is_binary);
  EXPECT_EQ(last->sab_data, sab);
  EXPECT_EQ(r.read_bit_short(), 77);
  EXPECT_EQ(error_of(r), "");
  EXPECT_LT(seconds, 3.0);
}

TEST(SurfaceReader, RevolvedFieldsInOrder) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  BitWriter& w = b.main;
  write_empty_modeler(w);
  w.write_bit_short(4);
  w.write_bit_short(5);
  for (const double v : {1.5, 2.5, 3.5, 4.5}) w.write_bit_double(v);
  w.write_bit(true);   // solid
  w.write_bit(false);  // close to axis
  w.write_bd_point(1.0, 2.0, 3.0);
  w.write_bd_point(4.0, 5.0, 6.0);
  w.write_bit_double(7.5);
  w.write_bit_double(8.5);
  for (int i = 1; i <= 16; ++i) w.write_bit_double(i);
  w.write_bit_long(16);  // a 3D polyline profile without ACIS data
  w.write_bit(true);
  MergedReader r = b.reader();
  const SurfaceRecord s = DwgObjectReader::read_surface(r, b.version_class(), b.version, false, 4);
  EXPECT_EQ(s.u_isolines, 4);
  EXPECT_EQ(s.v_isolines, 5);
  const auto& rev = std::get<4>(s.kind_data);
  EXPECT_EQ(rev.draft_angle, 1.5);
  EXPECT_EQ(rev.start_draft_distance, 2.5);
  EXPECT_EQ(rev.end_draft_distance, 3.5);
  EXPECT_EQ(rev.twist_angle, 4.5);
  EXPECT_TRUE(rev.solid);
  EXPECT_FALSE(rev.close_to_axis);
  EXPECT_EQ(rev.axis_point, (Vector3{1.0, 2.0, 3.0}));
  EXPECT_EQ(rev.axis_vector, (Vector3{4.0, 5.0, 6.0}));
  EXPECT_EQ(rev.revolve_angle, 7.5);
  EXPECT_EQ(rev.start_angle, 8.5);
  EXPECT_EQ(rev.transform[1], 5.0);
  ASSERT_TRUE(rev.profile.has_value());
  EXPECT_EQ(rev.profile->type_code, 16);
  const auto* acis = std::get_if<AcisData>(&rev.profile->value);
  ASSERT_NE(acis, nullptr);
  EXPECT_TRUE(acis->sat_text.empty());
  EXPECT_EQ(acis->version, 1);
  EXPECT_FALSE(acis->is_binary);
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  EXPECT_EQ(error_of(r), "");
}

// Extruded surface: the sweep options, the sweep vector, the matrix, and a
// profile of type code 0 whose bits are read but give nothing.
TEST(SurfaceReader, ExtrudedSweepOptionsAndProfileOfTypeZero) {
  EntityRecordBuilder b(DwgVersion::AC1018);
  BitWriter& w = b.main;
  write_empty_modeler(w);
  w.write_bit_short(4);
  w.write_bit_short(4);
  for (const double v : {0.5, 1.5, 2.5, 3.5, 4.5, 5.5}) w.write_bit_double(v);
  w.write_bit(true);       // solid
  w.write_bit_short(3);    // alignment option
  w.write_bit_short(4);    // second option word
  w.write_bit(false);      // align start
  w.write_bit(true);       // bank
  w.write_bit(false);      // base point set
  w.write_bd_point(7.0, 8.0, 9.0);
  w.write_bit(true);       // sweep-entity transform computed
  w.write_bit(false);      // path-entity transform computed
  for (int i = 1; i <= 32; ++i) w.write_bit_double(i);
  w.write_bd_point(0.0, 0.0, 2.0);  // sweep vector
  for (int i = 1; i <= 16; ++i) w.write_bit_double(100 + i);
  w.write_bit_long(0);  // type code 0
  w.write_bit_long(3);  // three bits, read and dropped
  for (int i = 0; i < 3; ++i) w.write_bit(true);
  MergedReader r = b.reader();
  const SurfaceRecord s = DwgObjectReader::read_surface(r, b.version_class(), b.version, false, 2);
  const auto& ext = std::get<2>(s.kind_data);
  const SweepOptions& o = ext.sweep_options;
  EXPECT_EQ(o.draft_angle, 0.5);
  EXPECT_EQ(o.draft_start_distance, 1.5);
  EXPECT_EQ(o.draft_end_distance, 2.5);
  EXPECT_EQ(o.twist_angle, 3.5);
  EXPECT_EQ(o.scale_factor, 4.5);
  EXPECT_EQ(o.align_angle, 5.5);
  EXPECT_TRUE(o.solid);
  EXPECT_EQ(o.alignment_option, 3);
  EXPECT_EQ(o.option_71, 4);
  EXPECT_FALSE(o.align_start);
  EXPECT_TRUE(o.bank);
  EXPECT_FALSE(o.base_point_set);
  EXPECT_EQ(o.reference_vector, (Vector3{7.0, 8.0, 9.0}));
  EXPECT_TRUE(o.sweep_transform_computed);
  EXPECT_FALSE(o.path_transform_computed);
  EXPECT_EQ(o.sweep_entity_transform[4], 2.0);
  EXPECT_EQ(o.path_entity_transform[4], 18.0);
  EXPECT_EQ(ext.sweep_vector, (Vector3{0.0, 0.0, 2.0}));
  EXPECT_EQ(ext.transform[0], 101.0);
  EXPECT_EQ(ext.transform[1], 105.0);
  EXPECT_FALSE(ext.profile.has_value());
  EXPECT_EQ(r.main_bits_remaining(), 0u);
  EXPECT_EQ(error_of(r), "");
}

TEST(RTextReader, FieldsAndEmptyStyleName) {
  EntityRecordBuilder b(DwgVersion::AC1024);
  b.main.write_bd_point(1.0, 2.0, 0.0);
  b.main.write_bd_point(0.0, 0.6, 0.8);
  b.main.write_bit_double(0.5);
  b.main.write_bit_double(2.5);
  b.main.write_bit_short(1);
  b.write_text("$(getvar, \"dwgname\")");
  b.write_handle(0x11);
  MergedReader r = b.reader();
  ExtendedRText t;
  DwgObjectReader::read_rtext(t, r);
  EXPECT_EQ(t.contents, "$(getvar, \"dwgname\")");
  EXPECT_TRUE(t.style_name.empty());
  EXPECT_EQ(t.insertion_point, (Vector3{1.0, 2.0, 0.0}));
  EXPECT_EQ(t.normal, (Vector3{0.0, 0.6, 0.8}));
  EXPECT_EQ(t.rotation, 0.5);
  EXPECT_EQ(t.height, 2.5);
  EXPECT_EQ(t.flags, 1);
  EXPECT_EQ(t.style_handle, 0x11u);
  EXPECT_EQ(r.main_bits_remaining(), 0u);
}

TEST(ArcAlignedTextReader, NumbersStoredAsText) {
  struct Case {
    const char* size_text;
    double expected;
  };
  const Case cases[] = {{"2.5", 2.5}, {" 2.5", 0.0}, {"2,5", 0.0}, {"", 0.0}, {"-", 0.0}, {"INF", INFINITY},
                        {"-infinity", -INFINITY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size_text);
    for (const DwgVersion version : {DwgVersion::AC1018, DwgVersion::AC1024}) {
      EntityRecordBuilder b(version);
      b.write_text(c.size_text);
      b.write_text("1.5");
      b.write_text("nan");
      b.write_text("Standard");
      b.write_text("txt.shx");
      b.write_text("");
      b.write_text("ARC TEXT");
      b.write_text("0.1");
      b.write_text("0.2");
      b.write_text("0.3");
      b.main.write_bd_point(0.0, 0.0, 0.0);
      b.main.write_bit_double(10.0);
      b.main.write_bit_double(0.0);
      b.main.write_bit_double(1.0);
      b.main.write_bd_point(0.0, 0.0, 1.0);
      b.main.write_bit_long(256);
      for (std::int16_t v : {77, 78, 256, 0, 1, 0, 72, 1, 0, 73, 71}) b.main.write_bit_short(v);
      b.write_handle(0x55);
      MergedReader r = b.reader();
      ExtendedArcAlignedText t;
      DwgObjectReader::read_arc_aligned_text(t, r);
      EXPECT_EQ(t.text_height, c.expected);
      EXPECT_EQ(t.width_factor, 1.5);
      EXPECT_TRUE(std::isnan(t.character_spacing));
      EXPECT_EQ(t.text, "ARC TEXT");
      EXPECT_EQ(t.left_offset, 0.3);
      EXPECT_EQ(t.radius, 10.0);
      EXPECT_EQ(t.color, 256);
      EXPECT_EQ(t.values, (std::array<std::int16_t, 5>{71, 72, 73, 77, 78}));
      EXPECT_EQ(t.flags, (std::array<bool, 6>{true, false, true, false, true, false}));
      EXPECT_EQ(t.arc_handle, 0x55u);
      EXPECT_EQ(r.main_bits_remaining(), 0u);
      EXPECT_EQ(error_of(r), "");
    }
  }
}

// Every text, point and real in its own slot, and each of the six flags given
// a distinct pattern over three records, so that two flags read into each
// other's group show in at least one of them.
TEST(ArcAlignedTextReader, FieldsAndFlagsInTheirOwnGroups) {
  // Flags in file order: 79, 74, 75, 76, 70, 280.
  const std::array<std::array<bool, 6>, 3> stored = {{
      {true, false, true, false, true, false},
      {false, true, true, false, false, true},
      {false, false, false, true, true, true},
  }};
  for (const auto& flags : stored) {
    EntityRecordBuilder b(DwgVersion::AC1024);
    b.write_text("2.5");
    b.write_text("1.5");
    b.write_text("0.75");
    b.write_text("Standard");
    b.write_text("txt.shx");
    b.write_text("big.shx");
    b.write_text("ARC TEXT");
    b.write_text("0.1");
    b.write_text("0.2");
    b.write_text("0.3");
    b.main.write_bd_point(4.0, 5.0, 6.0);
    b.main.write_bit_double(10.0);
    b.main.write_bit_double(0.25);
    b.main.write_bit_double(1.75);
    b.main.write_bd_point(0.0, 0.6, 0.8);
    b.main.write_bit_long(70000);
    b.main.write_bit_short(77);
    b.main.write_bit_short(78);
    for (int i = 0; i < 4; ++i) b.main.write_bit_short(flags[i]);
    b.main.write_bit_short(72);
    b.main.write_bit_short(flags[4]);
    b.main.write_bit_short(flags[5]);
    b.main.write_bit_short(73);
    b.main.write_bit_short(71);
    b.write_handle(0x155);
    MergedReader r = b.reader();
    ExtendedArcAlignedText t;
    DwgObjectReader::read_arc_aligned_text(t, r);
    EXPECT_EQ(t.text_height, 2.5);
    EXPECT_EQ(t.width_factor, 1.5);
    EXPECT_EQ(t.character_spacing, 0.75);
    EXPECT_EQ(t.style_name, "Standard");
    EXPECT_EQ(t.font_name, "txt.shx");
    EXPECT_EQ(t.bigfont_name, "big.shx");
    EXPECT_EQ(t.text, "ARC TEXT");
    EXPECT_EQ(t.offset_from_arc, 0.1);
    EXPECT_EQ(t.right_offset, 0.2);
    EXPECT_EQ(t.left_offset, 0.3);
    EXPECT_EQ(t.center, (Vector3{4.0, 5.0, 6.0}));
    EXPECT_EQ(t.radius, 10.0);
    EXPECT_EQ(t.start_angle, 0.25);
    EXPECT_EQ(t.end_angle, 1.75);
    EXPECT_EQ(t.normal, (Vector3{0.0, 0.6, 0.8}));
    EXPECT_EQ(t.color, 70000);
    EXPECT_EQ(t.values, (std::array<std::int16_t, 5>{71, 72, 73, 77, 78}));
    // Groups 70, 74, 75, 76, 79, 280.
    EXPECT_EQ(t.flags, (std::array<bool, 6>{flags[4], flags[1], flags[2], flags[3], flags[0], flags[5]}));
    EXPECT_EQ(t.arc_handle, 0x155u);
    EXPECT_EQ(r.main_bits_remaining(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
}

}  // namespace
}  // namespace kestrand
